/*
 * Checks the supplier report form and the registration of the partner windows. A preview runner
 * takes the place of the preview and keeps the texts of each prepared report, so the tests can
 * search them beside the form's records and the user log. Choosing a supplier goes through a
 * replaced lookup that leaves its answer in the shared data module. The last test creates windows
 * by class name from a form registry and checks which of them count as registers.
 */
#include "fornecedorfixture.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/report/report.h"
#include "platform/ui/formregistry.h"
#include "registers/partners/lista_fornecedor2.h"
#include "registers/partners/registerforms.h"

#include <QComboBox>
#include <QPointer>

namespace {

using kd::partners::Tfrmlista_fornecedor2;

// Flattens the prepared pages into one list, in page order and then item order. Items that are not
// text, and empty texts, are skipped.
QStringList pageTexts(const kd::report::Report &report)
{
    QStringList out;
    for (const kd::report::PreparedPage &page : report.pages()) {
        for (const kd::report::PageItem &item : page.items) {
            if (item.kind == kd::report::PageItem::Text && !item.text().isEmpty())
                out << item.text();
        }
    }
    return out;
}

class FornecedorListaTest : public kd::testing::FornecedorFixture
{
protected:
    void SetUp() override
    {
        FornecedorFixture::SetUp();
        if (HasFatalFailure())
            return;
        addSupplier(QStringLiteral("000001"), QStringLiteral("ZETA INDUSTRIA"),
                    QStringLiteral("11.222.333/0001-81"), 2);
        addSupplier(QStringLiteral("000002"), QStringLiteral("ANTONIO PRODUTOR"),
                    QStringLiteral("529.982.247-25"), 3);
        // A supplier without a name: the reports leave it out, which is why the total below is 2
        // and not 3.
        addSupplier(QStringLiteral("000003"), QString());
        m_form = std::make_unique<Tfrmlista_fornecedor2>(*m_modulo, *m_reports);
        // Each successful preview adds one string, its texts joined by "|", so m_previews[0] is
        // the first report and m_previews[1] the second.
        m_form->setPreviewRunner([this](kd::report::Report &report) {
            m_previews << pageTexts(report).join(QLatin1Char('|'));
        });
    }

    QStringList listed(const QString &field)
    {
        QStringList out;
        kd::db::Dataset &rows = m_form->records();
        for (int r = 0; r < rows.recordCount(); ++r) {
            // Record numbers start at 1, so index 0 is record 1. Reading moves the dataset's
            // cursor and leaves it on the last row.
            rows.setRecNo(r + 1);
            out << rows.field(field).asString();
        }
        return out;
    }

    std::unique_ptr<Tfrmlista_fornecedor2> m_form;
    QStringList m_previews;
};

TEST_F(FornecedorListaTest, BothReportsPreviewNamedSuppliersAndLogWithoutAccents)
{
    EXPECT_EQ(m_form->windowTitle(), "FORNECEDOR | Relatórios");
    EXPECT_EQ(m_form->combo_relatorio()->currentText(), "RELAÇÃO");
    EXPECT_EQ(m_form->combo_fornecedor()->currentText(), "TODOS");
    ASSERT_TRUE(m_form->visualizar()) << m_script.problems().join('\n').toStdString();
    // The order the form starts with is by name, ANTONIO before ZETA; entry 1 of the order combo,
    // chosen further down, sorts by code.
    EXPECT_EQ(listed(QStringLiteral("CODIGO")), QStringList({"000002", "000001"}));
    // In the same row order: 000002 has a CPF and is FISICA, 000001 has a CNPJ and is JURIDICA.
    EXPECT_EQ(listed(QStringLiteral("pessoa")), QStringList({"FISICA", "JURIDICA"}));
    ASSERT_EQ(m_previews.size(), 1);
    EXPECT_TRUE(m_previews[0].contains("RELAÇÃO DE FORNECEDORES"));
    EXPECT_TRUE(m_previews[0].contains("ZETA INDUSTRIA"));
    EXPECT_TRUE(m_previews[0].contains("Total de fornecedores: 2"));

    m_form->combo_relatorio()->setCurrentIndex(1);
    m_form->combo_ordem()->setCurrentIndex(1);
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(listed(QStringLiteral("CODIGO")), QStringList({"000001", "000002"}));
    EXPECT_TRUE(m_previews[1].contains("FICHA CADASTRAL DE FORNECEDORES"));
    EXPECT_TRUE(m_previews[1].contains("000001 - ZETA INDUSTRIA"));
    EXPECT_EQ(m_form->report().warnings(), QStringList());
    // The entries carry the report's name as in the combo but stripped of accents, RELACAO for
    // RELAÇÃO. The report opened second is listed first.
    EXPECT_EQ(userLog(), QStringList({"0:Abriu Relatorio Fornecedor - FICHA CADASTRAL",
                                      "0:Abriu Relatorio Fornecedor - RELACAO"}));
}

TEST_F(FornecedorListaTest, ChosenSupplierNarrowsAndHeadsTheReport)
{
    // Answers at once in place of a search window, by leaving the code and the name in the two
    // return fields of the data module.
    m_reports->lookup = [this] {
        m_modulo->loc_retorno1 = QStringLiteral("000001");
        m_modulo->loc_retorno2 = QStringLiteral("ZETA INDUSTRIA");
    };
    QComboBox *combo = m_form->combo_fornecedor();
    // The same supplier is chosen twice to settle what a repeat does: the combo ends with four
    // entries and stands on the last one.
    for (int pass = 0; pass < 2; ++pass) {
        combo->setCurrentIndex(1);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // test emits it itself.
        emit combo->activated(1);
    }
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentIndex(), 3);
    ASSERT_EQ(combo->currentText(), "000001 ZETA INDUSTRIA");
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(listed(QStringLiteral("CODIGO")), QStringList({"000001"}));
    EXPECT_TRUE(m_previews[0].contains("FORNECEDOR: 000001 ZETA INDUSTRIA"));
}

// The partner windows ask nothing of the main window's access.
class NoAccess : public kd::frame::MainWindowAccess
{
public:
    // Every answer in this class is a refusal or empty, so a window that needed a login or a right
    // could not get one here.
    bool login(QWidget *) override { return false; }
    bool isLoggedIn() const override { return false; }
    QString currentLogin() const override { return {}; }
    QString currentUserCode() const override { return {}; }
    bool hasRight(const QString &) const override { return false; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    bool autentica(const QString &, int) override { return false; }
    QString acesso(const QString &, const QString &) override { return {}; }
};

TEST_F(FornecedorListaTest, SupplierWindowsAreRegisteredByClassNameAndFreeThemselves)
{
    kd::ui::FormRegistry forms;
    NoAccess access;
    kd::frame::FrameServices frame{*m_modulo, access};
    // get() passes a plain pointer, so the fixture goes on owning the services, which have to
    // outlive the windows created below.
    frame.registerServices = m_services.get();
    kd::partners::registerForms(forms, frame, m_reports.get());
    for (const char *name :
         {"Tfrmfornecedor", "Tfrmfornecedor_compras", "Tfrmlista_fornecedor2"}) {
        SCOPED_TRACE(name);
        // Created without a parent and never closed, so neither a parent nor WA_DeleteOnClose
        // would free the window: the test deletes it. QPointer turns null should the window go
        // away earlier.
        QPointer<QDialog> form = forms.create(QString::fromLatin1(name), nullptr);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
        delete form;
    }
    // The rights tree learns the registers' controls, and builds no other window for it.
    const QStringList registers = forms.registerClassNames();
    for (const char *name : {"Tfrmfornecedor", "Tfrmtransportador", "Tfrmfuncionario"})
        EXPECT_TRUE(registers.contains(QString::fromLatin1(name))) << name;
    for (const char *name : {"Tfrmfornecedor_compras", "Tfrmlista_fornecedor2"})
        EXPECT_FALSE(registers.contains(QString::fromLatin1(name))) << name;
}

} // namespace
