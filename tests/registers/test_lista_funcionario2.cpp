/*
 * Drives the employee report window over a seeded catalogue database and checks what it lists,
 * prints and logs. SetUp adds three employees, one of them without a name, and has the previews
 * captured, so visualizar() leaves the page texts in m_previews, one joined string per preview.
 * The tests then compare the window's dataset with those texts. The last test leaves that window
 * aside and creates list windows by class name through a registry.
 */
#include "registers/lookups/lista_funcionario2.h"

#include "test_lista_fixture.h"

#include "platform/db/dataset.h"
#include "platform/ui/formregistry.h"
#include "registers/lookups/lista_forms.h"
#include "support/qtprinters.h"

#include <QComboBox>
#include <QPushButton>

using kd::lookups::Tfrmlista_funcionario2;

namespace {

class FuncionarioListTest : public kd::testing::ListFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it opens the connection the inserts use and creates m_services, which
        // the window is built on.
        ListFixture::SetUp();
        sql("INSERT INTO c000008 (CODIGO, NOME, FUNCAO, SALARIO) "
            "VALUES ('000001', 'ZECA', 'CAIXA', 1500.5)");
        sql("INSERT INTO c000008 (CODIGO, NOME, FUNCAO) VALUES ('000002', 'ALICE', 'GERENTE')");
        // The nameless row is the one the lists must leave out, hence two codes and a total of 2
        // below.
        sql("INSERT INTO c000008 (CODIGO, NOME) VALUES ('000003', NULL)");
        m_form = std::make_unique<Tfrmlista_funcionario2>(m_modulo, *m_services);
        capturePreviews(*m_form);
    }

    QStringList listedCodes()
    {
        QStringList codes;
        kd::db::Dataset &rows = m_form->records();
        for (int r = 0; r < rows.recordCount(); ++r)
            codes << rows.rowValue(r, rows.fieldIndex("CODIGO")).toString();
        return codes;
    }

    // Declared in the derived class, so it is destroyed before the m_modulo and m_services it was
    // built with.
    std::unique_ptr<Tfrmlista_funcionario2> m_form;
};

} // namespace

TEST_F(FuncionarioListTest, RelationAndCardListNamedEmployeesWithoutUserLog)
{
    EXPECT_EQ(m_form->windowTitle(), "FUNCIONÁRIOS | Relatórios");
    EXPECT_EQ(m_form->combo_funcionario()->currentText(), "TODOS");
    EXPECT_EQ(m_form->combo_ordem()->currentText(), "NOME");

    ASSERT_TRUE(m_form->visualizar());
    // By name ALICE precedes ZECA, so 000002 comes first; by code the order reverses.
    EXPECT_EQ(listedCodes(), QStringList({"000002", "000001"}));
    EXPECT_TRUE(m_previews[0].contains("RELAÇÃO DE FUNCIONÁRIOS"));
    EXPECT_TRUE(m_previews[0].contains("Total de funcionários: 2"));

    m_form->combo_relatorio()->setCurrentIndex(1);
    m_form->combo_ordem()->setCurrentIndex(1);
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(listedCodes(), QStringList({"000001", "000002"}));
    EXPECT_TRUE(m_previews[1].contains("FICHA CADASTRAL DE FUNCIONÁRIOS"));
    EXPECT_TRUE(m_previews[1].contains("000001 - ZECA"));
    EXPECT_TRUE(m_previews[1].contains("1.500,50"));
    EXPECT_TRUE(userLog().isEmpty());
    EXPECT_EQ(m_form->report().warnings(), QStringList());
}

TEST_F(FuncionarioListTest, TheChosenEmployeeNarrowsAndHeadsTheList)
{
    // The scripted look-up leaves its answer in the shared module's return fields.
    m_services->forms["Tfrmxloc_Funcionario"] = [this] {
        m_modulo.loc_retorno1 = "000001";
        m_modulo.loc_retorno2 = "ZECA";
    };
    QComboBox *combo = m_form->combo_funcionario();
    combo->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex.
    emit combo->activated(1);
    ASSERT_EQ(combo->currentText(), "000001 ZECA");
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(listedCodes(), QStringList({"000001"}));
    EXPECT_TRUE(m_previews[0].contains("FUNCIONÁRIO: 000001 ZECA"));
}

TEST_F(FuncionarioListTest, ListsAreRegisteredByClassNameAndFreeThemselves)
{
    kd::ui::FormRegistry forms;
    kd::lookups::registerListForms(forms, m_modulo, *m_services);
    for (const char *name : {"Tfrmlista_cliente2", "Tfrmlista_funcionario2"}) {
        SCOPED_TRACE(name);
        QPointer<QDialog> form = forms.create(QString::fromLatin1(name), nullptr);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
        // The window is never closed here, so it is deleted by hand.
        delete form;
    }
}
