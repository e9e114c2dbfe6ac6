/*
 * Checks the promotion window against table c000139, and the kit editor, whose value is one string
 * of code;quantity; pairs. Each fixture test gets a fresh window over a seeded counter and three
 * products, calls the window's methods, types through a WindowDriver, then reads back rows, log
 * entries and widget states. An answer to a message box must be queued before the call that opens
 * the box. The last test needs no window and checks only the parsing and joining of the pairs.
 */
#include "catalogue/tools/tfrmpromocao.h"
#include "platform/db/dataset.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using kd::dialogs::Button;
using namespace kd::catalogue;

namespace {

class TfrmPromocaoTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        setCounter("000139", "Promocoes", 7);
        // The kit test's picker returns no name, yet its list shows "ITEM 000002", the PRODUTO
        // seeded here.
        for (const char *code : {"000001", "000002", "000003"}) {
            sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, INVERTE_PRECO_QTD)"
                " values (?, ?, 'UN', 2)",
                {code, QStringLiteral("ITEM ") + code});
        }
        m_window = std::make_unique<TfrmPromocao>(*m_modulo, *m_services, &m_forms);
        m_window->show();
    }

    void TearDown() override
    {
        // The window was given references to the fixture's module and services, so it goes before
        // the base class tears down.
        m_window.reset();
        WorkstationTest::TearDown();
    }

    std::unique_ptr<TfrmPromocao> m_window;
};

TEST_F(TfrmPromocaoTest, ANewPromotionIsNumberedAndStartsAndEndsNow)
{
    // A second of slack on both sides allows for a stored time that has lost its fraction:
    // 10:00:00.7 kept as 10:00:00 still passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    m_window->incluir();
    kd::testing::WindowDriver driver(*m_window, &m_script);
    driver.type("edescricao", "leve tres");
    m_window->gravar();
    ASSERT_FALSE(m_window->isEditing());
    EXPECT_EQ(value("select CODIGO from c000139").toString(), "000007");
    EXPECT_EQ(value("select DESCRICAO from c000139").toString(), "LEVE TRES");
    EXPECT_DOUBLE_EQ(value("select C_MAIORQUE from c000139").toDouble(), 0);
    const QDateTime start = value("select DATA_INICIO from c000139").toDateTime();
    const QDateTime end = value("select DATA_FIM from c000139").toDateTime();
    EXPECT_GE(start, before);
    EXPECT_LE(start, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(start, end);
    EXPECT_EQ(userLogEntries("Incluiu Promoção - LEVE TRES", 1), 1);

    m_window->alterar();
    driver.type("edescricao", "leve 3");
    m_window->gravar();
    EXPECT_EQ(userLogEntries("Alterou Promoção - LEVE 3", 2), 1);

    // A refused log-in leaves the promotion.
    m_services->authorised = false;
    // Queued first, because the refusal message opens inside excluir.
    m_script.answer(Button::Ok);
    m_window->excluir();
    EXPECT_EQ(m_services->authorisations.last(), "Excluir Promo/4");
    EXPECT_EQ(m_script.calls().last().text, "Acesso não permitido!");
    EXPECT_EQ(value("select count(*) from c000139").toInt(), 1);
    m_services->authorised = true;
    m_window->excluir();
    EXPECT_EQ(value("select count(*) from c000139").toInt(), 0);
    EXPECT_EQ(userLogEntries("Excluiu Promoção - LEVE 3", 3), 1);
}

TEST_F(TfrmPromocaoTest, TriggerNameAndKitEditor)
{
    // Stands in for the product search: it fills the two return fields and gives back no dialog,
    // so escolherEntrada finds a picked product without any window being shown.
    m_forms.add("Tfrmxloc_produto", [this](QWidget *) -> QDialog * {
        m_modulo->loc_retorno1 = "000002";
        m_modulo->loc_retorno2 = "ITEM 000002";
        return nullptr;
    });
    m_window->incluir();
    kd::testing::WindowDriver driver(*m_window, &m_script);
    driver.type("edescricao", "kit");
    m_window->escolherEntrada();
    EXPECT_EQ(m_window->dataset().field("ENTRADA").asString(), "000002");
    EXPECT_EQ(driver.child<QLineEdit>("enome_entrada")->text(), "ITEM 000002");
    EXPECT_TRUE(driver.child<QLineEdit>("eqt_entrada")->isVisible());
    EXPECT_FALSE(driver.child<QPushButton>("bkit")->isVisible());

    driver.child<QComboBox>("ctipo_entrada")->setCurrentIndex(3);
    EXPECT_FALSE(driver.child<QLineEdit>("eqt_entrada")->isVisible());
    EXPECT_FALSE(driver.child<QLineEdit>("enome_entrada")->isVisible());
    EXPECT_TRUE(driver.child<QPushButton>("bkit")->isVisible());
    m_window->escolherEntrada(); // a kit starts empty
    EXPECT_EQ(m_window->dataset().field("ENTRADA").asString(), "");

    // Each escolher takes one code off this list, so it must hold as many codes as the loop below
    // has turns.
    QStringList picks = {"000001", "000002", "000003"};
    Tfrmpromocao_kit kit(*m_modulo, "", [&picks](QWidget *) {
        return QPair<QString, QString>(picks.takeFirst(), {});
    });
    QString written;
    // Keeps only the last string sent, which shows that a change sends the whole kit and not just
    // the changed pair.
    QObject::connect(&kit, &Tfrmpromocao_kit::entradaChanged,
                     [&written](const QString &e) { written = e; });
    kd::testing::WindowDriver k(kit);
    for (const char *qt : {"2", "1", "5"}) {
        kit.escolher();
        EXPECT_TRUE(k.child<QPushButton>("badicionar")->isEnabled());
        k.child<QLineEdit>("eqt")->setText(qt);
        kit.adicionar();
        EXPECT_FALSE(k.child<QPushButton>("badicionar")->isEnabled());
    }
    EXPECT_EQ(written, "000001;2;000002;1;000003;5;");
    EXPECT_EQ(kit.lista()->item(1)->text(), "1 ITEM 000002");
    kit.remover(); // nothing selected
    EXPECT_EQ(kit.entrada(), "000001;2;000002;1;000003;5;");
    // Row 1 is the pair 000002;1, so 000003 moves up from row 2 to row 1.
    kit.lista()->setCurrentRow(1);
    kit.remover();
    EXPECT_EQ(written, "000001;2;000003;5;");
    ASSERT_EQ(kit.lista()->count(), 2);
    EXPECT_EQ(kit.lista()->item(0)->text(), "2 ITEM 000001");
    EXPECT_EQ(kit.lista()->item(1)->text(), "5 ITEM 000003");
    m_window->cancelar();
}

TEST(PromotionKit, ParsesAndJoinsPairs)
{
    // The closing semicolon must not produce a third, empty pair.
    const auto pairs = promokit::parse("000001;2;000003;5;");
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[1], (promokit::Pair{"000003", "5"}));
    EXPECT_EQ(promokit::join(pairs), "000001;2;000003;5;");
    EXPECT_TRUE(promokit::parse("").isEmpty());
}

} // namespace
