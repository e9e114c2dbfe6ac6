/*
 * Runs the pharmacy product register window against the database tables it edits. A test seeds
 * rows with the fixture's helpers, opens the window, works it through a driver or by calling its
 * leave checks directly, and then reads back columns, recorded dialog texts and user log entries.
 * Dialog answers are queued before the action that raises the dialog, and rows that the window
 * should see are inserted before it opens or are followed by a refresh. Charts, saving, field
 * checks, deletion, lots and the tools menu are covered, and an optional last test saves a
 * picture.
 */
#include "catalogue/variants/movementmonths.h"
#include "catalogue/variants/tfrmproduto_farma.h"
#include "eventwait.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

class FarmaRegisterTest : public kd::testing::WorkstationTest
{
protected:
    // The caller owns the window, which holds references into the fixture. Keeping it in a local
    // of the test body destroys it before the fixture's members go.
    std::unique_ptr<Tfrmproduto_farma> openRegister()
    {
        auto window = std::make_unique<Tfrmproduto_farma>(*m_modulo, *m_services, &m_forms);
        window->show();
        return window;
    }

    // SITUACAO starts at 0, the value the deletion test expects to find again when inactivation is
    // declined.
    void product(const QString &code, const QString &name, const QString &barcode = {})
    {
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
            " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO)"
            " values (?, ?, 'CX', 5, 12.5, ?, 2, 0, 0, 0, '00 - Mercadoria para Revenda')",
            {code, name, barcode});
    }

    // The kind goes into MOVIMENTO. The chart test shows how kinds are sorted: 2 and 9 count as
    // sales, 1 as a purchase, and 7 as neither.
    void movement(const QString &code, const QString &product, int kind, double qtde,
                  const QDateTime &when)
    {
        sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, DATA) values (?, ?, ?, ?, "
            "?)",
            {code, product, kind, qtde, when});
    }

    // A figure as a paste puts it in: typed key by key into an edit without the focus, a
    // half-typed "18," would be read as it stands.
    static void put(QWidget &window, const char *name, const QString &text)
    {
        auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name));
        // A fatal assertion leaves this helper but not the test that called it, so the test still
        // runs on after a missing edit.
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }

    // Dialog texts in the order recorded. Tests clear the script between steps so that a
    // comparison with a whole list sees the latest step alone.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &call : m_script.calls())
            out << call.text;
        return out;
    }
};

TEST_F(FarmaRegisterTest, TheChartsCoverTheTwelveMonthsEndingThisMonth)
{
    product("000001", "DIPIRONA 500MG");
    product("000002", "PARACETAMOL 750MG");
    const QDate today = QDate::currentDate();
    // All dates are counted from the first of the month, because addMonths on a day such as the
    // 31st would be cut to a shorter month's last day.
    const QDate thisMonth(today.year(), today.month(), 1);
    // Midnight on the first day already belongs to the month, so these 3 units must land in the
    // last bar.
    movement("000001", "000001", 2, 3, QDateTime(thisMonth, QTime(0, 0)));
    // Eleven months back is the oldest month shown, index 0. Kind 9 is used here to prove that it
    // is added to the sales too.
    movement("000002", "000001", 9, 2, QDateTime(thisMonth.addMonths(-11), QTime(8, 0)));
    // The first instant after the range. An upper bound that included it would add 100 to the
    // sales.
    movement("000003", "000001", 2, 100, QDateTime(thisMonth.addMonths(1), QTime(0, 0)));
    // One minute before the oldest month begins, just outside the lower bound.
    movement("000004", "000001", 2, 50,
             QDateTime(thisMonth.addMonths(-11).addDays(-1), QTime(23, 59)));
    // The last second of the month two back. With this month at index 11 it belongs at index 9,
    // and a bound that dropped times late on the last day would lose it.
    movement("000005", "000001", 1, 5,
             QDateTime(thisMonth.addMonths(-1).addDays(-1), QTime(23, 59, 59)));
    movement("000006", "000001", 7, 9, QDateTime(thisMonth, QTime(9, 0)));
    // Another product's sale, which must stay out of the first product's bars and appears once the
    // dataset moves on.
    movement("000007", "000002", 2, 40, QDateTime(thisMonth, QTime(9, 0)));

    auto window = openRegister();
    window->pages()->setCurrentIndex(2);
    const QStringList labels = window->monthLabels();
    // Fatal, because first() and last() below need a list that is not empty.
    ASSERT_EQ(labels.size(), 12);
    EXPECT_EQ(labels.first(), thisMonth.addMonths(-11).toString("MM/yyyy"));
    EXPECT_EQ(labels.last(), thisMonth.toString("MM/yyyy"));
    QList<double> sales(12, 0.0);
    sales[0] = 2;
    sales[11] = 3;
    EXPECT_EQ(window->salesBars(), sales) << "next month's first day and older sales are out";
    QList<double> purchases(12, 0.0);
    purchases[9] = 5;
    EXPECT_EQ(window->purchaseBars(), purchases);

    // Moving to another product redraws the page.
    window->dataset().next();
    // The 40 units of product 000002 sit in this month's bar, and the purchase of product 000001
    // must be gone.
    EXPECT_EQ(window->salesBars().last(), 40.0);
    EXPECT_EQ(window->purchaseBars(), QList<double>(12, 0.0));

    // Across a year's end.
    const MovementMonths january = movementMonths(m_modulo->Conexao, "000001", true,
                                                  QDate(2027, 1, 15));
    EXPECT_EQ(january.labels.first(), "02/2026");
    EXPECT_EQ(january.labels.last(), "01/2027");
}

TEST_F(FarmaRegisterTest, ANewMedicineIsSavedWithThePharmacyColumnsAndAUserLogEntry)
{
    // The counter holds the next code to hand out: 50 is shown as 000050, padded to six digits.
    setCounter("000025", "c000025", 50);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit1")->text(), "000050");
    driver.type("combocodbarra", "7896004700014");
    // The leave check is called directly, so the result does not depend on the focus really moving
    // between the boxes.
    EXPECT_TRUE(window->sairReferencia());
    driver.type("DBEdit2", "amoxicilina 500mg");
    EXPECT_TRUE(window->sairDescricao());
    driver.type("eprincipio_ativo", "amoxicilina");
    put(*window, "evenda", "18,90");
    driver.type("eestoque", "10");
    driver.child<QComboBox>("egenerico")->setCurrentText("SIM");
    driver.child<QComboBox>("econtrolado")->setCurrentText("N");
    driver.type("efracao", "12");
    put(*window, "epmc", "22,40");
    // Eight digits without separators, read as day, month and year: 31 March 2027.
    QTest::keyClicks(driver.child<kd::ui::DateBox>("elote_validade"), QStringLiteral("31032027"));
    driver.child<QPlainTextEdit>("eobservacoes")->setPlainText("Tomar de 8 em 8 horas");
    driver.type("eregistro_ms", "1004300010012");
    driver.click("bgravar");
    // No answer was queued, so a clean save must raise no dialog. On failure the texts say which
    // check refused.
    EXPECT_TRUE(m_script.calls().isEmpty()) << texts().join('|').toStdString();
    // The placeholder takes a column or a whole expression, such as a cast to date that drops the
    // time. Some boxes land in columns with other names: the active ingredient in AUTO_APLICACAO,
    // egenerico in CODRECEITA, efracao in PRECO_PROMOCAO and the notes in APLICACAO.
    const QString row = "select %1 from c000025 where CODIGO = '000050'";
    EXPECT_EQ(value(row.arg("PRODUTO")).toString(), "AMOXICILINA 500MG");
    EXPECT_EQ(value(row.arg("AUTO_APLICACAO")).toString(), "AMOXICILINA");
    EXPECT_EQ(value(row.arg("CODBARRA")).toString(), "7896004700014");
    // Neither the group nor the type below was entered, so these are the values the register fills
    // in for a new product.
    EXPECT_EQ(value(row.arg("CODGRUPO")).toString(), "000001");
    EXPECT_EQ(value(row.arg("TIPO")).toString(), "00 - Mercadoria para Revenda");
    EXPECT_EQ(value(row.arg("CODRECEITA")).toString(), "SIM");
    EXPECT_EQ(value(row.arg("FARMACIA_CONTROLADO")).toString(), "N");
    EXPECT_EQ(value(row.arg("PRECO_PROMOCAO")).toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(value(row.arg("FARMACIA_PMC")).toDouble(), 22.4);
    EXPECT_DOUBLE_EQ(value(row.arg("PRECOVENDA")).toDouble(), 18.9);
    EXPECT_EQ(value(row.arg("ESTOQUE")).toDouble(), 10.0);
    EXPECT_EQ(value(row.arg("cast(LOTE_VALIDADE as date)")).toDate(), QDate(2027, 3, 31));
    EXPECT_EQ(value(row.arg("APLICACAO")).toString(), "Tomar de 8 em 8 horas");
    EXPECT_EQ(value(row.arg("cast(DATA_CADASTRO as date)")).toDate(), QDate::currentDate());
    // The opening stock is also written as a movement of kind 0 with the same quantity.
    EXPECT_EQ(
        value("select QTDE from c000032 where CODPRODUTO = '000050' and MOVIMENTO = 0").toDouble(),
        10.0);
    // The number before the colon tells the action: 1 for an inclusion, 2 for a change and 3 for a
    // deletion. The name is logged in capitals, as it was stored.
    EXPECT_EQ(userLog(), QStringList{"1:Incluiu Produto - AMOXICILINA 500MG"});

    window->alterar();
    put(*window, "evenda", "19,90");
    driver.click("bgravar");
    EXPECT_EQ(userLog().last(), "2:Alterou Produto - AMOXICILINA 500MG");
}

TEST_F(FarmaRegisterTest, ChecksOfTheRateReferenceAndNameAndTheCodeGivenBack)
{
    product("000001", "SORO FISIOLOGICO", "7891234567895");
    setCounter("000025", "c000025", 9);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    m_script.answer(Button::Ok);
    // 12,5 is refused and 12 is accepted further down. The refused rate must not reach the
    // dataset, whose field stays at 0.
    put(*window, "ealiquota", "12,5");
    EXPECT_FALSE(window->sairAliquota());
    EXPECT_EQ(texts(), QStringList{"Aliquota fora da faixa!"});
    EXPECT_EQ(window->dataset().field("ALIQUOTA").asDouble(), 0.0);
    m_script.clear();
    driver.type("ealiquota", "12");
    EXPECT_TRUE(window->sairAliquota());

    m_script.answer(Button::Ok);
    driver.type("combocodbarra", "7891234567895");
    EXPECT_FALSE(window->sairReferencia());
    EXPECT_EQ(texts(), QStringList{"Já existe um produto cadastro com este código de barra! "
                                   "Verifique"});
    m_script.clear();
    // Both begin with the stored 13 digits and run to 14 and 19. They must pass, so the comparison
    // has to take the whole text, not a prefix or a cut value.
    for (const char *longer : {"78912345678951", "7891234567895123456"}) {
        driver.type("combocodbarra", longer);
        EXPECT_TRUE(window->sairReferencia()) << longer << ": not the stored barcode";
    }
    EXPECT_TRUE(m_script.calls().isEmpty());
    driver.type("combocodbarra", "");
    EXPECT_TRUE(window->sairReferencia());
    // An empty barcode is replaced by the product's own code without its leading zeros: 000009
    // becomes 9.
    EXPECT_EQ(driver.child<QComboBox>("combocodbarra")->currentText(), "9");

    // Typed in small letters, yet it must match the name stored in capitals.
    driver.type("DBEdit2", "soro fisiologico");
    m_script.answer(Button::No);
    EXPECT_FALSE(window->sairDescricao());
    EXPECT_FALSE(window->isEditing()) << "No gives the insert up";
    // Waits on the event loop, since the code need not be back in the counter when the check
    // returns.
    EXPECT_TRUE(kd::testing::processEventsUntil([&] { return counter("000025") == 9; }))
        << "the code went back";
    // The same code must come up twice, once after the answer No and once after the cancel button.
    // A code not given back would show as 000010.
    driver.click("bincluir");
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit1")->text(), "000009");
    driver.click("bcancelar");
    ASSERT_TRUE(kd::testing::processEventsUntil([&] { return !window->isEditing(); }));
    driver.click("bincluir");
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit1")->text(), "000009");
    driver.click("bcancelar");

    // A change is held against the other products as well.
    m_script.clear();
    product("000002", "AGUA OXIGENADA", "7890000000017");
    // The row was inserted behind the window's back, so the dataset must be read again before it
    // can be positioned on it.
    window->dataset().refresh();
    ASSERT_TRUE(window->posicionar("000002"));
    window->alterar();
    m_script.answer(Button::Ok);
    driver.type("combocodbarra", "7891234567895");
    EXPECT_FALSE(window->sairReferencia());
    // The check has to leave out the row being changed, or a product could not keep its own
    // barcode.
    driver.type("combocodbarra", "7890000000017");
    EXPECT_TRUE(window->sairReferencia()) << "its own barcode";
    driver.click("bcancelar");
}

TEST_F(FarmaRegisterTest, DeletionAndTheLotPage)
{
    product("000001", "GAZE ESTERIL");
    product("000002", "ESPARADRAPO");
    movement("000001", "000001", 1, 3, QDateTime::currentDateTime());
    // Lot codes run opposite to product codes, so a lot page matching on the wrong column would
    // show the other lot.
    sql("insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values ('000001', '000002',"
        " 'L-77', 4)");
    sql("insert into c000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values ('000002', '000001',"
        " 'L-01', 9)");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    ASSERT_TRUE(window->posicionar("000002"));
    window->pages()->setCurrentIndex(5);
    ASSERT_EQ(window->qrlote().recordCount(), 1);
    EXPECT_EQ(window->qrlote().field("LOTE").asString(), "L-77");

    ASSERT_TRUE(window->posicionar("000001"));
    // Product 000001 has a movement, so it cannot simply be deleted: Ok closes a first notice and
    // No declines the offer to inactivate it.
    m_script.answer(Button::Ok);
    m_script.answer(Button::No);
    driver.click("bexcluir");
    EXPECT_EQ(texts().last(), "Deseja inativar este produto?");
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000001'").toInt(), 0);

    m_script.clear();
    ASSERT_TRUE(window->posicionar("000002"));
    driver.click("bexcluir");
    EXPECT_EQ(value("select count(*) from c000025 where CODIGO = '000002'").toInt(), 0);
    // A single entry in the whole log also proves that the declined deletion above left none.
    EXPECT_EQ(userLog(), QStringList{"3:Excluiu Produto - ESPARADRAPO"});
}

TEST_F(FarmaRegisterTest, TheToolsMenuListsItsEntriesInOrder)
{
    auto window = openRegister();
    QStringList captions;
    // The menu's actions include separators, whose text is empty, so one added to this menu would
    // also break the comparison.
    for (QAction *action : window->tabelas()->actions())
        captions << action->text();
    EXPECT_EQ(captions,
              (QStringList{"Inventário", "Controle de Validades", "Movimentar Estoque",
                           "Baixa no Estoque", "Serviços", "Grupo / Subgrupo", "Fornecedor",
                           "Laboratórios", "Natureza de Operação - CFOP", "Exportar para arquivo",
                           "Importar de Arquivo", "Totalizar estoque", "Consulta Serial",
                           "Atualização de Preços", "Importação de Preços"}));
}

TEST_F(FarmaRegisterTest, PictureOfTheRegister)
{
    // Without the variable the test is skipped, so an ordinary run writes no picture.
    const QByteArray folder = qgetenv("KARDOMIR_SCREENS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENS names the folder for the picture";
    product("000030", "DIPIRONA SODICA 500MG 10 COMP", "7896422500015");
    const QDate start(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Sales run from 10 this month up to 43 eleven months back, purchases from 40 down to 18.
    // Purchase codes start at 000101 to keep clear of the sales codes 000001 to 000012.
    for (int m = 0; m < 12; ++m) {
        movement(QString("%1").arg(m + 1, 6, 10, QChar('0')), "000030", 2, 10 + 3 * m,
                 QDateTime(start.addMonths(-m), QTime(10, 0)));
        movement(QString("%1").arg(m + 101, 6, 10, QChar('0')), "000030", 1, 40 - 2 * m,
                 QDateTime(start.addMonths(-m), QTime(9, 0)));
    }
    auto window = openRegister();
    window->pages()->setCurrentIndex(2);
    // The window must be on screen before it is grabbed, or the picture could be taken before it
    // is painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/tfrmproduto_farma.png"));
}

} // namespace
