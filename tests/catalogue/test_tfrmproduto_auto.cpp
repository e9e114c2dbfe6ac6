/*
 * Drives the auto parts register end to end: each fixture test prepares rows in the test database,
 * drives windows by clicks, typed keys or direct slot calls, then reads the result back with SQL.
 * Dialog answers are queued in m_script before the action that raises the question, and its
 * recorded calls give the texts that were shown. The price arithmetic is tested first on plain
 * SimplePrice values, without window or database. Rows and module settings that decide how the
 * register opens must be in place before openRegister(), and a cancel finishes in the event loop,
 * so checks after it usually have to wait for it.
 */
#include "catalogue/product/tfrmloc_produto_auto.h"
#include "catalogue/tools/tfrmwebcam.h"
#include "catalogue/variants/simpleprice.h"
#include "catalogue/variants/tfrmproduto_auto.h"
#include "eventwait.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/ui/modalrunner.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QCameraDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

// The percentages are shares of the sale price, not of the cost, so the price is the cost divided
// by what they leave. Here 90 + 10 gives a cost of 100, 18 + 20 gives 38 %, and 100 / 0.62 =
// 161.29; 18 % of that is 29.03 and 20 % is 32.26, together 61.29.
TEST(SimplePriceTest, TheSalePriceLeavesThePercentagesOfItself)
{
    SimplePrice sheet;
    sheet.valorUltimaCompra = 90;
    sheet.freteIpiOutras = 10;
    ASSERT_TRUE(simpleprice::costLeft(sheet));
    EXPECT_DOUBLE_EQ(sheet.custoCompra, 100);
    EXPECT_DOUBLE_EQ(sheet.precoVenda, 0) << "no percentage yet: the price stays";
    sheet.icmsSaidaP = 18;
    sheet.lucroP = 20;
    ASSERT_TRUE(simpleprice::percentLeft(sheet));
    EXPECT_DOUBLE_EQ(sheet.totalCustoP, 38);
    EXPECT_NEAR(sheet.precoVenda, 161.29, 0.005);
    EXPECT_NEAR(sheet.icmsSaida, 29.03, 0.005);
    EXPECT_NEAR(sheet.lucro, 32.26, 0.005);
    EXPECT_NEAR(sheet.totalCusto, 61.29, 0.005);

    // A percentage set back to 0 keeps its amount, in R$ and in the total.
    sheet.lucroP = 0;
    // Only the 18 % is left in the divisor, so the price falls to 100 / 0.82 = 121.95 while the
    // old profit of 32.26 stays as an amount.
    ASSERT_TRUE(simpleprice::percentLeft(sheet));
    EXPECT_NEAR(sheet.lucro, 32.26, 0.005);
    EXPECT_NEAR(sheet.precoVenda, 100 / 0.82, 1e-9);
    // The total adds the recalculated 18 % of the new price, 21.95, to the kept 32.26, which makes
    // 54.21.
    EXPECT_NEAR(sheet.totalCusto, 0.18 * 100 / 0.82 + 32.26, 0.005);

    // Every percentage 0: the price keeps its old value.
    sheet.icmsSaidaP = 0;
    // With nothing left to divide by but 1, a recalculation would give the bare cost of 100;
    // comparing with the price of about 121.95 shows that the step is skipped.
    const double before = sheet.precoVenda;
    ASSERT_TRUE(simpleprice::percentLeft(sheet));
    EXPECT_DOUBLE_EQ(sheet.precoVenda, before);

    // The ICMS of the purchase is a share of the cost and lowers the total.
    sheet.icmsEntradaP = 10;
    // 10 % of the cost of 100 is 10, and it enters the total with a minus sign: 0 - 10 = -10.
    ASSERT_TRUE(simpleprice::percentLeft(sheet));
    EXPECT_DOUBLE_EQ(sheet.icmsEntrada, 10);
    EXPECT_DOUBLE_EQ(sheet.totalCustoP, -10);
}

// The divisor would be 0 at 18 + 82 = 100 % and negative at 18 + 90 = 108 %. Both entry points
// must return false and leave every column as it was, including a cost that could still have been
// summed.
TEST(SimplePriceTest, ATotalOfAHundredPercentIsRefusedAndChangesNothing)
{
    for (double lucro : {82.0, 90.0}) {
        SimplePrice sheet;
        sheet.custoCompra = sheet.valorUltimaCompra = 100;
        sheet.icmsSaidaP = 18;
        sheet.lucroP = lucro;
        // A price that no calculation here would give, so that any write to it shows up when the
        // columns are compared.
        sheet.precoVenda = 5;
        const QVariantMap before = sheet.columns();
        EXPECT_FALSE(simpleprice::percentLeft(sheet)) << lucro;
        EXPECT_FALSE(simpleprice::costLeft(sheet)) << lucro;
        EXPECT_EQ(sheet.columns(), before) << lucro;
    }
    // Column names match whatever their case, a null reads as 0 and a column the sheet doesn't
    // know is ignored.
    const SimplePrice read = SimplePrice::fromColumns(
        {{"lucro_p", 20}, {"PRECO_VENDA", QVariant()}, {"OUTRA", 1}});
    EXPECT_DOUBLE_EQ(read.lucroP, 20);
    EXPECT_DOUBLE_EQ(read.precoVenda, 0);
}

// Adds the register window and short row builders to the workstation fixture. The window, the
// tests and the SQL helpers work on the same database, so a row changed by sql() while a window is
// open is seen there only after a refresh.
class AutoRegisterTest : public kd::testing::WorkstationTest
{
protected:
    // The caller owns the window. It is shown at once because several tests check isVisible() or
    // send mouse clicks, which need a visible window.
    std::unique_ptr<Tfrmproduto_auto> openRegister()
    {
        auto window = std::make_unique<Tfrmproduto_auto>(*m_modulo, *m_services, &m_forms);
        window->show();
        return window;
    }

    void product(const QString &code, const QString &name, const QString &barcode = {},
                 double price = 10)
    {
        // The cost is fixed at 5, which the price page test reads back as the last purchase value.
        // Grid and serial control start switched off and SITUACAO at 0, the active state; tests
        // that need something else update the row before opening the window.
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
            " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO)"
            " values (?, ?, 'UN', 5, ?, ?, 2, 0, 0, 0, 'VENDA')",
            {code, name, price, barcode});
    }

    // A purchase of the product 000009 today.
    void movement(double qtde)
    {
        // Code and product are fixed, so this fits only a test that has created the product
        // 000009.
        sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, DATA) values"
            " ('000090', '000009', 1, ?, ?)",
            {qtde, QDateTime::currentDateTime()});
    }

    void config(const QString &column, const QString &value)
    {
        // A column name can't be bound as a parameter, so it is put into the statement text; only
        // the value is bound.
        sql(QStringLiteral("update c000001 set %1 = ?").arg(column), {value});
        // The module holds the configuration in an open dataset; without the refresh the window
        // would go on following the old setting.
        m_modulo->qrconfig->refresh();
    }

    // A figure as a paste puts it in: typed key by key into an edit without the focus, a
    // half-typed "18," would be read as it stands.
    static void put(QWidget &window, const char *name, const QString &text)
    {
        // The function returns void because ASSERT_NE leaves with a plain return. A missing edit
        // therefore ends only this helper, and the calling test runs on with the failure recorded.
        auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }

    // Gives the dialog texts in the order they were shown since the last m_script.clear(), so a
    // test that compares the whole list also proves that no other question came up.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &call : m_script.calls())
            out << call.text;
        return out;
    }
};

TEST_F(AutoRegisterTest, ANewPartIsSavedWithItsVehicleFlagReferenceAndOpeningStock)
{
    // The next number is 123, which the register shows padded to six digits as 000123.
    setCounter("000025", "c000025", 123);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit1")->text(), "000123");
    EXPECT_TRUE(driver.child<QLineEdit>("eestoque")->isVisibleTo(window.get()));
    // The reference was left empty, so leaving the field fills it with the product's code without
    // its leading zeros: 000123 becomes 123.
    EXPECT_TRUE(window->sairReferencia());
    EXPECT_EQ(driver.child<QComboBox>("combocodbarra")->currentText(), "123");
    // Leaving the name trims the leading blanks and turns it into capitals. The application and
    // the location are typed in small letters too and are checked in capitals after the save.
    driver.type("DBEdit2", "  pastilha de freio");
    EXPECT_TRUE(window->sairDescricao());
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit2")->text(), "PASTILHA DE FREIO");
    driver.type("DBEdit4", "gol 1.0");
    driver.type("DBEdit10", "a3");
    put(*window, "evenda", "45,90");
    driver.type("eestoque", "4");
    // Only one box is clicked; the second must follow because both show the same column,
    // CODRECEITA, stored as the text SIM or NAO.
    driver.child<QCheckBox>("cveiculo")->setChecked(true);
    EXPECT_TRUE(driver.child<QCheckBox>("cveiculo2")->isChecked()) << "both boxes show the flag";
    driver.click("bgravar");
    // No answer was queued, so a complete part must save without any dialog. If one appears, its
    // text is printed with the failure.
    EXPECT_TRUE(m_script.calls().isEmpty()) << texts().join('|').toStdString();
    EXPECT_FALSE(window->isEditing());
    const QString row = "select %1 from c000025 where CODIGO = '000123'";
    EXPECT_EQ(value(row.arg("CODRECEITA")).toString(), "SIM");
    EXPECT_EQ(value(row.arg("CODBARRA")).toString(), "123");
    EXPECT_DOUBLE_EQ(value(row.arg("PRECOVENDA")).toDouble(), 45.9);
    EXPECT_EQ(value(row.arg("TIPO")).toString(), "VENDA");
    EXPECT_EQ(value(row.arg("AUTO_APLICACAO")).toString(), "GOL 1.0");
    EXPECT_EQ(value(row.arg("LOCALICAZAO")).toString(), "A3");
    EXPECT_EQ(value(row.arg("ESTOQUE")).toDouble(), 4.0);
    EXPECT_EQ(value(row.arg("cast(DATA_REMARCACAO_VENDA as date)")).toDate(),
              QDate::currentDate());
    EXPECT_EQ(value(row.arg("cast(DATA_CADASTRO as date)")).toDate(), QDate::currentDate());
    EXPECT_EQ(value("select MOVIMENTO from c000032 where CODPRODUTO = '000123'").toInt(), 0);
    // Quantities are shown with a decimal comma and three places, so 4 reads 4,000.
    EXPECT_EQ(driver.child<QLabel>("restoque")->text(), "4,000");
    EXPECT_TRUE(userLog().isEmpty()) << "this register writes no user log";

    // Unticked: "NAO"; an unchanged price keeps the repricing date.
    sql("update c000025 set DATA_REMARCACAO_VENDA = '2020-01-01' where CODIGO = '000123'");
    // The date was changed behind the window's back. Without the refresh the dataset would still
    // hold today's date from the first save.
    window->dataset().refresh();
    window->alterar();
    driver.child<QCheckBox>("cveiculo2")->setChecked(false);
    driver.click("bgravar");
    EXPECT_EQ(value(row.arg("CODRECEITA")).toString(), "NAO");
    // The first save leaves the price at 45.90 and must keep the date of 2020; the next one
    // changes it to 47 and must set today's date.
    EXPECT_EQ(value(row.arg("cast(DATA_REMARCACAO_VENDA as date)")).toDate(), QDate(2020, 1, 1));
    window->alterar();
    driver.type("evenda", "47");
    driver.click("bgravar");
    EXPECT_EQ(value(row.arg("cast(DATA_REMARCACAO_VENDA as date)")).toDate(),
              QDate::currentDate());
}

// The parts register takes a free code typed over the proposed one as the main register does.
TEST_F(AutoRegisterTest, ANewPartKeepsAFreeCodeTypedOverTheProposedOne)
{
    // Occupies the code 000004, which is typed later as 4 to bring about the clash.
    product("000004", "FILTRO DE OLEO", "4");
    setCounter("000025", "c000025", 20);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    auto *ecodigo = driver.child<QLineEdit>("DBEdit1");
    // Selects the whole proposed code before typing, so the new text replaces 000020 instead of
    // being added to it.
    const auto typeCode = [ecodigo](const char *text) {
        QTest::mouseClick(ecodigo, Qt::LeftButton);
        QTest::keyClick(ecodigo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ecodigo, QString::fromLatin1(text));
    };
    driver.click("bincluir");
    ASSERT_EQ(ecodigo->text(), "000020");
    typeCode("5");
    driver.click("bcancelar");
    // Lets the cancel finish; the counter is given back there and is read on the next line.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter("000025"), 20) << "the proposed number goes back, not the typed one";

    driver.click("bincluir");
    ASSERT_EQ(ecodigo->text(), "000020");
    driver.type("DBEdit2", "correia dentada");
    put(*window, "evenda", "89,90");
    // 4 is padded to 000004, which the oil filter holds. The save must be refused without
    // overwriting that row, and the insert must stay open so that the code can be corrected.
    typeCode("4");
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts(),
              QStringList{"Já existe um registro com este código: confira o código informado."});
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = '000004'").toString(),
              "FILTRO DE OLEO");
    // Same insert, second attempt: only the code changes, and the name and price entered before
    // the refusal must have survived it.
    typeCode("5");
    driver.click("bgravar");
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = '000005'").toString(),
              "CORREIA DENTADA");
    // One row from the setup and one from the save; the refused attempt must not have left a
    // third.
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 2);
    // The code can be typed only during the insert. Once saved it is fixed, since other tables
    // refer to the product by it.
    EXPECT_TRUE(ecodigo->isReadOnly());
}

TEST_F(AutoRegisterTest, SaveAndFieldChecksSayWhatIsMissing)
{
    setCounter("000025", "c000025", 7);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    // The answer has to be queued before the click, because the message is raised and answered
    // inside it.
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts(), QStringList{"Favor Informar O Preço de Venda!"});
    // The price is checked before the name, so this one has to be filled in for the name's message
    // to appear. -3 passes: the check asks for a price, not for a positive one.
    driver.type("evenda", "-3");
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts().last(), "Favor Informar O Nome do Produto!");
    EXPECT_TRUE(window->isEditing());

    struct Rate
    {
        const char *typed;
        bool accepted;
    };
    // Accepted and refused rates take turns. 12,5 comes straight after the accepted 12, so the 0
    // expected in ALIQUOTA shows that a refusal resets the field and doesn't go back to the last
    // good rate.
    for (const Rate &rate :
         {Rate{"12", true}, Rate{"12,5", false}, Rate{"0", true}, Rate{"19", false}}) {
        m_script.clear();
        m_script.answer(Button::Ok);
        // Put in whole, because 12,5 typed key by key could be read at the half-typed stage.
        put(*window, "ealiquota", rate.typed);
        EXPECT_EQ(window->sairAliquota(), rate.accepted) << rate.typed;
        if (!rate.accepted) {
            EXPECT_EQ(texts(), QStringList{"Aliquota fora da faixa!"});
            EXPECT_EQ(window->dataset().field("ALIQUOTA").asDouble(), 0.0);
        }
    }
    m_script.clear();
    // Empties the unit, so the check runs into its missing value.
    driver.type("DBEdit7", "");
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window->sairUnidade());
    EXPECT_EQ(texts(), QStringList{"Favor Informar a Unidade do Produto..."});

    // A negative price is accepted; the cancel gives the code back.
    m_script.clear();
    driver.click("bcancelar");
    // The insert ends only in the event loop; clicking bincluir earlier would meet a window that
    // is still editing.
    ASSERT_TRUE(kd::testing::processEventsUntil([&] { return !window->isEditing(); }));
    driver.click("bincluir");
    // The cancelled insert had taken 7 from the counter. Getting 000007 again shows that the
    // number went back and no gap is left.
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit1")->text(), "000007");
    driver.type("DBEdit2", "JUNTA");
    driver.type("DBEdit7", "PC");
    driver.type("evenda", "-3");
    driver.click("bgravar");
    EXPECT_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000007'").toDouble(), -3.0);
}

TEST_F(AutoRegisterTest, RepeatedReferencesAndNamesFollowTheConfiguration)
{
    // Name, reference and price all matter: the reference and the name are repeated below, and the
    // 30 appears in the question as 30,00.
    product("000001", "FILTRO DE OLEO", "FO-200", 30);
    setCounter("000025", "c000025", 2);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);

    // Allowed: no question at all.
    config("VERIFICA_COD_BARRA", "1");
    driver.click("bincluir");
    driver.type("combocodbarra", "FO-200");
    EXPECT_TRUE(window->sairReferencia());
    EXPECT_TRUE(m_script.calls().isEmpty());

    // Not allowed: No keeps the insert and the focus; Yes drops it for the stored product.
    config("VERIFICA_COD_BARRA", "0");
    m_script.answer(Button::No);
    // False means that the field may not be left, so the user stays on the repeated reference with
    // the insert still open.
    EXPECT_FALSE(window->sairReferencia());
    EXPECT_EQ(texts(), QStringList{"Existe um produto cadastrado com este código de barras! "
                                   "Deseja visualiza-lo?"});
    EXPECT_TRUE(window->isEditing());
    m_script.answer(Button::Yes);
    // The return value isn't checked. What counts is that Yes drops the insert and moves to the
    // stored product, which happens later in the event loop.
    window->sairReferencia();
    EXPECT_TRUE(kd::testing::processEventsUntil([&] { return !window->isEditing(); }));
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit1")->text(), "000001");

    // The name: asked with No preselected unless repeated names are allowed.
    m_script.clear();
    driver.click("bincluir");
    // Typed in small letters and still found as a repeat of the stored name in capitals.
    driver.type("DBEdit2", "filtro de oleo");
    m_script.answer(Button::Yes);
    // Yes lets the repeated name stand. Here it means going on with the insert, while for a
    // repeated reference Yes means leaving it.
    EXPECT_TRUE(window->sairDescricao());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              "Existe um produto cadastrado com este nome!\n000001 - "
              "FILTRO DE OLEO\nPreço de Venda: 30,00!\nDeseja prosseguir?");
    m_script.clear();
    config("VERIFICA_NOME_PRODUTO", "1");
    EXPECT_TRUE(window->sairDescricao());
    EXPECT_TRUE(m_script.calls().isEmpty());
    driver.click("bcancelar");
}

TEST_F(AutoRegisterTest, ThePricePageCalculatesAndUpdatesTheSalePrice)
{
    product("000004", "AMORTECEDOR");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // Until a calculation is started the price page is hidden behind the ptampapreco panel.
    window->pages()->setCurrentIndex(1);
    EXPECT_TRUE(driver.child<QWidget>("ptampapreco")->isVisible());
    window->criarCalculo();
    ASSERT_TRUE(window->isEditing()) << "the sheet puts the product into its change";
    EXPECT_FALSE(driver.child<QWidget>("ptampapreco")->isVisible());
    // A new sheet starts from the product's own cost, the 5 written by product().
    EXPECT_EQ(window->qrpreco().field("VALOR_ULTIMA_COMPRA").asDouble(), 5.0);
    driver.type("evalor_ultima_compra", "100");
    // The slots for leaving a field are called directly, so the recalculation doesn't depend on
    // which widget holds the focus.
    window->custoCompraSaiu();
    driver.type("eicms_saida_p", "18");
    driver.type("elucro_p", "20");
    window->percentualSaiu();
    EXPECT_NEAR(window->qrpreco().field("PRECO_VENDA").asDouble(), 161.29, 0.005);
    EXPECT_DOUBLE_EQ(window->qrpreco().field("TOTAL_CUSTO_P").asDouble(), 38.0);

    // A total of 100 % stores nothing new.
    driver.type("elucro_p", "82");
    // 18 + 82 makes 100 %, which the calculation refuses, so the sheet must still hold the price
    // worked out from 18 + 20.
    window->percentualSaiu();
    EXPECT_NEAR(window->qrpreco().field("PRECO_VENDA").asDouble(), 161.29, 0.005);
    // Back to a total of 38 %, so that the price taken over below comes from a valid sheet.
    driver.type("elucro_p", "20");
    window->percentualSaiu();

    // Copies the sheet's price and cost into the product being edited. Nothing is stored yet; the
    // save then writes the product and its sheet in c000026 together.
    driver.click("batualizar_preco");
    EXPECT_NEAR(window->dataset().field("PRECOVENDA").asDouble(), 161.29, 0.005);
    EXPECT_DOUBLE_EQ(window->dataset().field("PRECOCUSTO").asDouble(), 100.0);
    driver.click("bgravar");
    EXPECT_FALSE(window->isEditing());
    EXPECT_NEAR(value("select PRECOVENDA from c000025 where CODIGO = '000004'").toDouble(), 161.29,
                0.005);
    EXPECT_NEAR(value("select PRECO_VENDA from c000026 where CODPRODUTO = '000004'").toDouble(),
                161.29, 0.005);

    // A sheet started and cancelled leaves nothing.
    sql("delete from c000026");
    // The sheet's row was deleted directly, so the window has to read the product again before a
    // new one is started.
    window->dataset().refresh();
    window->criarCalculo();
    driver.click("bcancelar");
    ASSERT_TRUE(kd::testing::processEventsUntil([&] { return !window->isEditing(); }));
    EXPECT_EQ(value("select count(*) from c000026").toInt(), 0);
}

TEST_F(AutoRegisterTest, AGridSumApartFromTheStockAsksAndNoLetsTheSaveGoOn)
{
    product("000009", "PNEU ARO 14");
    sql("update c000025 set USA_GRADE = 1 where CODIGO = '000009'");
    // The grid holds 3 pieces while the product has no movement, hence a stock of 0: 3 against 0
    // brings the question with MAIOR.
    sql("insert into c000021 (CODIGO, CODPRODUTO, ESTOQUE) values ('000001', '000009', 3)");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    window->alterar();
    driver.type("evenda", "300");
    m_script.answer(Button::Yes);
    driver.click("bgravar");
    EXPECT_TRUE(window->isEditing()) << "Yes: the grid is to be corrected first";
    EXPECT_EQ(texts(), QStringList{"A somatório do Estoque da Grade está MAIOR que o Estoque "
                                   "atual do Produto! Deseja corrigir?"});
    // The save starts afresh and asks the same question again, so it needs an answer of its own.
    m_script.answer(Button::No);
    driver.click("bgravar");
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000009'").toDouble(), 300.0);

    // Below the stock: the other question, No saves as well.
    m_script.clear();
    // The purchase raises the stock to 5 while the grid still holds 3, so the same check now ends
    // in MENOR.
    movement(5);
    window->alterar();
    driver.type("evenda", "310");
    m_script.answer(Button::No);
    driver.click("bgravar");
    EXPECT_EQ(texts(), QStringList{"A somatório do Estoque da Grade está MENOR que o Estoque "
                                   "atual do Produto! Deseja corrigir?"});
    EXPECT_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000009'").toDouble(), 310.0);
}

TEST_F(AutoRegisterTest, TheSearchHistoryAndPictureFollowTheProduct)
{
    product("000001", "CABO DE VELA");
    product("000002", "DISCO DE FREIO", "DF-88");
    // The two exits differ in MOVIMENTO, 17 and 99. The history has to turn these numbers into the
    // descriptions checked below.
    sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, DATA) values"
        " ('000001', '000002', 17, 1, ?)",
        {QDateTime::currentDateTime()});
    sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, DATA) values"
        " ('000002', '000002', 99, 2, ?)",
        {QDateTime::currentDateTime()});
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);

    // The search window is modal and the click on blocalizar returns only once it is closed, so
    // what to do inside it has to be registered beforehand.
    kd::ui::ModalRunner runner;
    runner.whenShown<Tfrmloc_produto_auto>([](Tfrmloc_produto_auto &search) {
        search.findChild<QLineEdit *>("ereferencia")->setText("DF-88");
        search.search();
        search.choose();
    });
    driver.click("blocalizar");
    // Without this check a search window that never opened would show up only as a wrong product
    // below.
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit1")->text(), "000002");
    EXPECT_EQ(driver.child<QComboBox>("combocodbarra")->currentText(), "DF-88");

    driver.child<QTabWidget>("PageView2")->setCurrentIndex(2);
    kd::db::Dataset *exits = &window->qrmov_saida();
    ASSERT_EQ(exits->recordCount(), 2);
    exits->first();
    EXPECT_EQ(exits->field("DESCRICAO").asString(), "INSTALAÇÃO");
    exits->next();
    EXPECT_EQ(exits->field("DESCRICAO").asString(), "SAÍDA SEM BAIXAR ESTOQUE");
    // The sum takes in both rows, 1 + 2, although the second is described as not lowering the
    // stock.
    EXPECT_EQ(driver.child<QLabel>("esaida")->text(), "3,000");

    // The picture's path goes with the record, and only while editing.
    window->inserirFoto("/tmp/nada.png");
    // The register isn't editing yet, so the path is ignored and the field stays null.
    EXPECT_TRUE(window->dataset().field("FOTO").isNull());
    window->alterar();
    window->inserirFoto("/tmp/disco.png");
    driver.click("bgravar");
    // The column holds the path itself, not the contents of the picture.
    EXPECT_EQ(value("select FOTO from c000025 where CODIGO = '000002'").toByteArray(),
              QByteArray("/tmp/disco.png"));
    window->alterar();
    window->excluirFoto();
    driver.click("bgravar");
    EXPECT_TRUE(value("select FOTO from c000025 where CODIGO = '000002'").isNull());
}

TEST_F(AutoRegisterTest, DeletionInactivatesAMovedPartAndDeletesAnUnmovedOne)
{
    product("000001", "CORREIA DENTADA");
    product("000002", "ROLAMENTO");
    // This movement is what prevents the deletion of 000001; 000002 has none and may go.
    sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, DATA)"
        " values ('000001', '000001', 0, 3, 3, ?)",
        {QDateTime::currentDateTime()});
    // A dependent row of 000002, which must be deleted along with the product.
    sql("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000001', '000002',"
        " '7890000000017')");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // Two dialogs follow each other, first the refusal and then the offer to inactivate, and the
    // answers are used in that order.
    m_script.answer(Button::Ok);
    m_script.answer(Button::Yes);
    driver.click("bexcluir");
    EXPECT_EQ(texts(), (QStringList{"Este produto possue movimentações entradas/saídas! "
                                    "Impossível excluí-lo!",
                                    "Deseja inativar este produto?"}));
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000001'").toInt(), 1);
    EXPECT_TRUE(driver.child<QCheckBox>("RzDBCheckBox1")->isChecked());
    // Inactivating changes the row but isn't audited as a deletion; the audit entry comes only
    // with the real one further down.
    EXPECT_TRUE(m_services->audits.isEmpty());

    m_script.clear();
    ASSERT_TRUE(window->posicionar("000002"));
    driver.click("bexcluir");
    EXPECT_EQ(value("select count(*) from c000025 where CODIGO = '000002'").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000055").toInt(), 0);
    EXPECT_EQ(m_services->audits, QStringList{"PRODUTO"});
    EXPECT_TRUE(userLog().isEmpty());
    // The authorisation is asked for on both clicks, so it comes before the check for movements
    // and even when the part is only inactivated.
    EXPECT_EQ(m_services->authorisations, QStringList({"Excluir PRODUTO/4", "Excluir PRODUTO/4"}));
}

TEST_F(AutoRegisterTest, SerialsAreWrittenOffAndReturnedWithTheSave)
{
    product("000005", "ALTERNADOR");
    sql("update c000025 set USA_SERIAL = 1 where CODIGO = '000005'");
    // The serial starts with SITUACAO 1, in stock; writing it off is to bring it to 3.
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000001', '000005',"
        " 'ALT-1', 1)");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    window->pages()->setCurrentIndex(2);
    window->alterar();
    m_script.answer(Button::Yes);
    // One method serves both directions: the serial's state decides whether it is written off or
    // returned.
    window->baixarRetornarSerial();
    EXPECT_EQ(texts(), QStringList{"Tem certeza que deseja BAIXAR este serial do Estoque?"});
    driver.click("bgravar");
    // The serial's new state and its stock movement are both in the database after the save.
    EXPECT_EQ(value("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 3);
    EXPECT_EQ(value("select MOVIMENTO from c000032 where CODPRODUTO = '000005'").toInt(), 5);

    // Returned, then cancelled: the serial stays written off.
    m_script.clear();
    window->alterar();
    m_script.answer(Button::Yes);
    window->baixarRetornarSerial();
    // The return was confirmed in its dialog but belongs to the open change, so the cancel must
    // undo it too.
    driver.click("bcancelar");
    ASSERT_TRUE(kd::testing::processEventsUntil([&] { return !window->isEditing(); }));
    EXPECT_EQ(value("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 3);
    // Only the movement of the write-off remains; the cancelled return must not have booked a
    // second one.
    EXPECT_EQ(value("select count(*) from c000032").toInt(), 1);
}

TEST_F(AutoRegisterTest, TheSubgroupBoxOffersTheSubgroupsOfTheProductsGroup)
{
    sql("insert into c000017 (CODIGO, GRUPO) values ('000001', 'MOTOR')");
    sql("insert into c000017 (CODIGO, GRUPO) values ('000002', 'FREIO')");
    sql("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values ('000001', '000001', 'JUNTAS')");
    sql("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values ('000002', '000002', "
        "'PASTILHAS')");
    product("000003", "JUNTA DO CABECOTE");
    sql("update c000025 set CODGRUPO = '000001' where CODIGO = '000003'");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // The subgroups sit in a dataset of the shared module, which offers both rows until a window
    // narrows it.
    kd::db::Dataset &subgroups = m_modulo->dataset("qrsubgrupo");
    EXPECT_EQ(subgroups.recordCount(), 2);
    window->alterar();
    // The event is sent straight to the edit, so the test works even if the system doesn't give
    // the window the focus.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(driver.child<QLineEdit>("esubgrupo"), &focus);
    // Entering the box limits the list to the product's group 000001, which leaves JUNTAS and
    // drops PASTILHAS.
    ASSERT_EQ(subgroups.recordCount(), 1);
    EXPECT_EQ(subgroups.field("SUBGRUPO").asString(), "JUNTAS");
    driver.click("bcancelar");
}

TEST_F(AutoRegisterTest, TabelasEntriesOfLaterWindowsStayDisabled)
{
    // Only this one name is registered. The factory may return null because the test looks at the
    // entry's state and never opens the window.
    m_forms.add(QStringLiteral("Tfrmgrupo"), [](QWidget *) -> QDialog * { return nullptr; });
    auto window = openRegister();
    QMenu *menu = window->tabelas();
    ASSERT_NE(menu, nullptr);
    // The entries are enabled or disabled when the menu is about to show. Emitting the signal runs
    // that step without opening a popup.
    emit menu->aboutToShow();
    QStringList captions;
    for (QAction *action : menu->actions()) {
        captions << action->text();
        // This entry doesn't follow the rule checked below, that an entry is enabled only if its
        // window is registered.
        if (action->objectName() == QLatin1String("Tfrmproduto_movimentar"))
            continue;
        const bool registered = action->objectName() == QLatin1String("Tfrmgrupo");
        EXPECT_EQ(action->isEnabled(), registered) << action->text().toStdString();
    }
    EXPECT_EQ(captions.size(), 13);
    EXPECT_TRUE(captions.contains("Atualização de Preços"));
    EXPECT_TRUE(captions.contains("Consulta Serial"));
    EXPECT_TRUE(captions.contains("Totalizar estoque"));
}

TEST_F(AutoRegisterTest, ChangeModeOpensOnThePartAndCancelCloses)
{
    product("000007", "BOMBA D AGUA");
    product("000008", "BOMBA DE COMBUSTIVEL");
    // The mode and the code are handed over through the module and read while the register opens,
    // so they must be set first. The second product is chosen, so that merely opening on the first
    // row would fail.
    m_modulo->modo_cadastro_produto = "1";
    m_modulo->codigo_produto_editar = "000008";
    auto window = openRegister();
    // The change starts from the event loop after the window is shown, not within openRegister().
    ASSERT_TRUE(kd::testing::processEventsUntil([&] { return window->isEditing(); }));
    kd::testing::WindowDriver driver(*window, &m_script);
    EXPECT_EQ(driver.child<QLineEdit>("DBEdit2")->text(), "BOMBA DE COMBUSTIVEL");
    driver.click("bcancelar");
    // Opened for a single change, the register closes on cancel instead of going back to browsing.
    EXPECT_TRUE(kd::testing::processEventsUntil([&] { return !window->isVisible(); }));
    // The mode is put back, otherwise the next opening would start in a change again.
    EXPECT_EQ(m_modulo->modo_cadastro_produto, "0");
}

TEST_F(AutoRegisterTest, PictureOfTheRegister)
{
    const QByteArray folder = qgetenv("KARDOMIR_SCREENS");
    // Runs only on request: it is meant for looking at the picture, and saving the file is nearly
    // all it checks.
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENS names the folder for the picture";
    product("000030", "KIT EMBREAGEM", "KE-3040", 890);
    sql("update c000025 set AUTO_APLICACAO = 'GOL/PARATI 1.6', LOCALICAZAO = 'B-12' where"
        " CODIGO = '000030'");
    sql("update c000025 set USA_SERIAL = 1 where CODIGO = '000030'");
    // One serial for each state from 1 to 3, so that the picture shows them all.
    for (int state = 1; state <= 3; ++state)
        sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values (?, '000030', ?, "
            "?)",
            {QString("00000%1").arg(state), QString("KE-%1").arg(state), state});
    auto window = openRegister();
    // Grabbing before the window is exposed could give a picture without its final layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/tfrmproduto_auto.png"));
    window->pages()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        window->grab().save(QString::fromLocal8Bit(folder) + "/tfrmproduto_auto_seriais.png"));
}

} // namespace

// "Capturar por uma Web Cam" on the picture page opens the webcam window modally over the
// register: without a camera it says so and "Fechar" closes it; a camera's frame (here an
// image standing in for one) is written by "Gravar" into the pictures' folder.
TEST_F(AutoRegisterTest, TheWebcamWindowOpensOverTheRegisterAndClosesOrWritesItsFrame)
{
    product("000061", "FAROL DIANTEIRO GOL G5");
    const QString pictures = m_folder.path() + QStringLiteral("/fotos");
    const QString still = m_folder.path() + QStringLiteral("/camera.png");
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(QColor(20, 120, 200));
    ASSERT_TRUE(frame.save(still));
    // A path to an image takes the place of a capture device; camera tells whether a frame can be
    // expected from it.
    struct Case
    {
        const char *name;
        QString device;
        bool camera;
    };
    // The order matters: the pass without a camera expects an empty pictures' folder, which the
    // second pass then fills. The first path names an image that is never created.
    const Case cases[] = {
        {"no camera", m_folder.path() + QStringLiteral("/sem-camera.png"), false},
        {"camera", still, true}};
    QString device;
    // The device is captured by reference, so the factory, registered once, opens whichever one
    // the current pass has set.
    m_forms.add(QStringLiteral("Tfrmwebcam"), [&device, pictures](QWidget *owner) -> QDialog * {
        auto *window = new kd::catalogue::Tfrmwebcam(device, pictures, owner);
        // The window deletes itself after closing, so nothing may touch it once the click that
        // opened it has returned.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device = c.device;
        auto window = openRegister();
        kd::testing::WindowDriver driver(*window, &m_script);
        driver.click("balterar");
        auto *webcam = driver.child<QPushButton>("bwebcam");
        QTabWidget *pages = window->pages();
        // Looks for the page that contains the button instead of relying on a fixed index, and
        // clicks its tab, since a button on a hidden page would not take the mouse click.
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(webcam))
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                                  pages->tabBar()->tabRect(i).center());
        }
        ASSERT_TRUE(webcam->isVisible());
        // The window's state is copied into variables out here, because the window is gone by the
        // time it is checked.
        bool modal = false;
        QString shown;
        kd::ui::ModalRunner runner;
        runner.whenShown<kd::catalogue::Tfrmwebcam>([&](kd::catalogue::Tfrmwebcam &w) {
            modal = w.isModal() && w.parentWidget() == window.get();
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Webcam - Aquisição de Imagem"));
            shown = w.findChild<QLabel *>(QStringLiteral("Video1"))->text();
            // KARDOMIR_SCREENS names a folder for the window's picture, to look at.
            if (const QString screens = qEnvironmentVariable("KARDOMIR_SCREENS");
                !screens.isEmpty() && QDir().mkpath(screens))
                w.grab().save(screens + QStringLiteral("/Tfrmwebcam-")
                              + QString::fromLatin1(c.name) + QStringLiteral(".png"));
            auto *gravar = w.findChild<QPushButton *>(QStringLiteral("bgravar"));
            // Without a frame there is nothing to save, so the button must be disabled.
            EXPECT_EQ(gravar->isEnabled(), c.camera);
            if (c.camera) {
                m_script.answer(Button::Ok); // "Imagem gravada em ..."
                QTest::mouseClick(gravar, Qt::LeftButton);
            } else {
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bfechar")),
                                  Qt::LeftButton);
            }
            // Both ways out have to close the window: bfechar directly, bgravar after its message.
            EXPECT_FALSE(w.isVisible());
        });
        // Blocks until the modal window is closed; the function registered above runs meanwhile.
        QTest::mouseClick(webcam, Qt::LeftButton);
        ASSERT_TRUE(runner.called());
        EXPECT_TRUE(modal);
        const QStringList written = QDir(pictures).entryList({QStringLiteral("*.jpg")});
        if (c.camera) {
            ASSERT_EQ(written.size(), 1);
            // Only the size of 64 by 48 is compared, since JPEG is lossy and the colours may
            // differ slightly.
            EXPECT_EQ(QImage(QDir(pictures).filePath(written.first())).size(), frame.size());
        } else {
            EXPECT_EQ(shown, kd::catalogue::Tfrmwebcam::noCameraText());
            EXPECT_TRUE(written.isEmpty());
        }
    }
}

// The workstation's own capture device: a frame where the machine has a camera; on the CI
// machine, which has none, the window says so in Portuguese.
TEST_F(AutoRegisterTest, TheWebcamWindowTakesAFrameFromTheMachinesCamera)
{
    const bool hasCamera = !QMediaDevices::videoInputs().isEmpty();
    // A developer's machine without a camera skips the test, while with CI set to true it goes on
    // and checks the message instead.
    if (!hasCamera && qgetenv("CI") != "true")
        GTEST_SKIP() << "no camera on this machine";
    // Lives on the stack and has no WA_DeleteOnClose, so file() can still be read after saving has
    // closed the window.
    kd::catalogue::Tfrmwebcam w(QString(), m_folder.path() + QStringLiteral("/fotos"));
    w.show();
    if (!hasCamera) {
        EXPECT_FALSE(w.hasCamera());
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Video1"))->text(),
                  kd::catalogue::Tfrmwebcam::noCameraText());
        return;
    }
    auto *gravar = w.findChild<QPushButton *>(QStringLiteral("bgravar"));
    // A real camera needs a while to deliver its first frame, and bgravar is enabled only then.
    ASSERT_TRUE(kd::testing::processEventsUntil([&] { return gravar->isEnabled(); }));
    m_script.answer(Button::Ok);
    QTest::mouseClick(gravar, Qt::LeftButton);
    EXPECT_FALSE(w.file().isEmpty());
    // Reading the file back shows that it holds a picture that can be decoded, not just that a
    // name was set.
    EXPECT_FALSE(QImage(w.file()).isNull());
}
