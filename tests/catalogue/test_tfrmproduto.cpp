/*
 * Follows the product register from a key, click or method call to the rows it leaves in the
 * product, stock, movement, price and history tables. A test seeds products by SQL, opens the
 * window on the shared m_modulo and m_services, and drives it by widget names or public methods.
 * Messages are answered from m_script, further windows come from a form registry, and a
 * ModalRunner acts inside a window while the call that opened it is blocked; all three must be
 * prepared before that call. Two further fixtures change the database that the register starts on.
 */
#include "catalogue/product/productforms.h"
#include "catalogue/product/productregister.h"
#include "catalogue/product/productrules.h"
#include "catalogue/product/tfrmproduto.h"
#include "catalogue/tools/registerforms.h"
#include "catalogue/tools/tfrmproduto_serial_ficha.h"
#include "eventwait.h"
#include "frame/branchswitch.h"
#include "frame/commands.h"
#include "frame/schema/schemaupdate.h"
#include "frame/startup.h"
#include "frame/tfrmprincipal.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "platform/ui/lookupwindow.h"
#include "platform/ui/modalrunner.h"
#include "registers/companies/tfrmmultiloja_selecao.h"
#include "registers/lookups/lookupforms.h"
#include "stock/ledger/produto_movimentar.h"
#include "support/catalogue_template.h"
#include "support/testdatabase.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <utility>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

class ProdutoRegisterTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // Gives the default tax group '0' a CFOP and an NCM, so that accepting the default in a
        // save can supply 5102. FirstProductTest does not inherit this and works with the group as
        // it is seeded.
        sql("update c000143 set CFOP = '5102', NCM = '12345678' where CODIGO = '0'");
    }

    // The caller owns the window. Held as a local of the test, it is destroyed before TearDown
    // runs. It is given the address of m_forms, so the forms a test needs are registered in that
    // object.
    std::unique_ptr<Tfrmproduto> openRegister()
    {
        auto window = std::make_unique<Tfrmproduto>(*m_modulo, *m_services, &m_forms);
        window->show();
        return window;
    }

    void product(const QString &code, const QString &name, double venda = 10.0,
                 const QString &barcode = {})
    {
        // The CFOP is filled in so that later saves of such a product raise no taxation question.
        // The cost is fixed at 5, and the grid and serial flags start at 0; a test that needs them
        // turns them on by an update.
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
            " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, IND_CFOP_VENDA_DENTRO)"
            " values (?, ?, 'UN', 5, ?, ?, 2, 0, 0, 0, '5102')",
            {code, name, venda, barcode});
    }

    void movement(const QString &code, const QString &product, int kind, double qtde,
                  const QDateTime &when)
    {
        // Kind 2 is stored with a negative stock effect: a quantity of 3 gives QTDE 3 and
        // MOVIMENTO_ESTOQUE -3. The other kinds, 22 included, keep the sign of the quantity.
        sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, DATA)"
            " values (?, ?, ?, ?, ?, ?)",
            {code, product, kind, qtde, kind == 2 ? -qtde : qtde, when});
    }

    // Collects the texts of the messages recorded so far, so a comparison with a full list also
    // proves that no other message appeared. After m_script.clear() the list starts again from
    // empty.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &call : m_script.calls())
            out << call.text;
        return out;
    }
};

TEST_F(ProdutoRegisterTest, ANewProductIsSavedOnlyWithAPriceAndATaxationAndThenWhole)
{
    // The counter holds the next number to be given out, so 123 makes the first new product
    // 000123.
    setCounter("000025", "c000025", 123);
    setCounter("000142", "c000142", 15);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    ASSERT_TRUE(window->isEditing());
    const QString code = driver.child<QLineEdit>("ecodigo")->text();
    ASSERT_EQ(code, "000123");
    // Leaving the empty barcode box fills in an EAN-13 that ends in the product code and a check
    // digit. For 978100000123 the digits in odd places add up to 19 and those in even places to
    // 12; 19 + 3 x 12 = 55, and 5 more makes a multiple of ten, hence the final 5.
    EXPECT_TRUE(window->sairCodbarra());
    EXPECT_EQ(driver.child<QLineEdit>("ecodbarra")->text(), "9781000001235");
    driver.type("eproduto", "CANETA AZUL");
    // The price is refused first and alone: the taxation is missing too at this point, but its
    // question comes only once a price is there.
    driver.type("evenda", "0");
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts(), QStringList{"Favor Informar O Preço de Venda!"});
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 0);

    driver.type("evenda", "10");
    driver.type("eestoque", "5");
    // Yes copies the default taxation into the form but does not save. The edit stays open with
    // 5102 to be looked at, and nothing is in the table until the button is clicked again.
    m_script.answer(Button::Yes);
    driver.click("bgravar");
    EXPECT_EQ(texts().last(), "Tributação Não Encontrada!, Deseja utilizar a Padrão?");
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>("eind_cfop_venda_dentro")->text(), "5102");
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 0);

    // No answer is queued, since the taxation filled in by the first click leaves nothing to ask.
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = ?", {code}).toString(),
              "CANETA AZUL");
    // The opening stock of 5 has to show up in three places that must agree: ESTOQUE of the
    // product, ESTOQUE_ATUAL in c000100 and one movement of kind 0 in c000032.
    EXPECT_EQ(value("select ESTOQUE from c000025 where CODIGO = ?", {code}).toDouble(), 5.0);
    EXPECT_EQ(value("select count(*) from c000100 where CODPRODUTO = ?", {code}).toInt(), 1);
    EXPECT_EQ(value("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = ?", {code}).toDouble(),
              5.0);
    EXPECT_EQ(value("select count(*) from c000032 where CODPRODUTO = ? and MOVIMENTO = 0"
                    " and QTDE = 5",
                    {code})
                  .toInt(),
              1);
    const QString history
        = value("select CODIGO from c000142 where COD_PRODUTO = ?", {code}).toString();
    // Converting to a number and back gives the same text only if there are no leading zeros, so
    // the history code is stored as 15 and not as 000015, unlike the product code.
    EXPECT_EQ(history, QString::number(history.toInt()));
    EXPECT_EQ(value("select PORCENTAGEM from c000142 where COD_PRODUTO = ?", {code}).toInt(),
              99900);
    EXPECT_EQ(userLogEntries("Incluiu Produto - CANETA AZUL", 1), 1);
    EXPECT_EQ(driver.child<QLabel>("lestoque_atual")->text(), "5,000");
}

// The embedded database as the program's first start makes it, with no product yet.
class ProgramDatabaseProdutoTest : public ProdutoRegisterTest
{
protected:
    // This override is the whole difference to the base fixture: the helpers stay the same, but
    // the database comes from the program's own creation.
    bool programCreatedDatabase() const override { return true; }
};

// Money in browse mode reads as the shop reads it: "0.01" is a thousands separator there.
TEST_F(ProgramDatabaseProdutoTest, TheCostSavedShowsWithADecimalCommaAndAfterReopening)
{
    setCounter("000025", "c000025", 123);
    setCounter("000142", "c000142", 15);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    ASSERT_TRUE(window->isEditing());
    const QString code = driver.child<QLineEdit>("ecodigo")->text();
    driver.type("eproduto", "CANETA AZUL");
    // Typed as a person does: into the focused box, then left for the next.
    window->activateWindow();
    // Qt sends focus events only within an active window. Without this wait the setFocus calls
    // below would not make the boxes act as if they were entered and left.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const auto &[box, text] : {std::pair{"ecusto", "0,01"}, std::pair{"evenda", "10"}}) {
        auto *edit = driver.child<QLineEdit>(box);
        edit->setFocus(Qt::TabFocusReason);
        driver.type(box, text);
    }
    // Moves the cursor out of the price box, so that the last value typed is also left like the
    // one before it.
    driver.child<QLineEdit>("eproduto")->setFocus(Qt::TabFocusReason);
    // The first click asks about the missing taxation and fills it in, the second one saves. One
    // answer is enough for both.
    m_script.answer(Button::Yes);
    driver.click("bgravar");
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), code);
    // On failure the type of the field's value is printed, which tells whether the database handed
    // over a number or a text.
    EXPECT_EQ(driver.child<QLineEdit>("ecusto")->text(), "0,01")
        << window->dataset().field("PRECOCUSTO").value().metaType().name();
    // The first window is gone before the second opens, so the cost checked there is the one a
    // fresh opening reads and shows.
    window.reset();

    window = openRegister();
    kd::testing::WindowDriver again(*window, &m_script);
    again.click("bultimo");
    ASSERT_EQ(again.child<QLineEdit>("ecodigo")->text(), code);
    EXPECT_EQ(again.child<QLineEdit>("ecusto")->text(), "0,01")
        << window->dataset().field("PRECOCUSTO").value().metaType().name();
}

// A fresh database: the seeded code lists and the seeded default tax group, which has no
// NCM, CST, CSOSN or CFOP of its own.
class FirstProductTest :
    public kd::testing::WorkstationTest,
    public ::testing::WithParamInterface<Button>
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        kd::schema::updateSchema(m_modulo->Conexao);
        // Whatever the schema update leaves uncommitted is committed here, so that the window does
        // not start inside an open transaction.
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
    }

    // The register shown with a new product being included: its name and price typed.
    std::unique_ptr<Tfrmproduto> newPen(QString *code)
    {
        // The tax fields are left empty, so the first save of this product has to ask about the
        // default taxation.
        auto window = std::make_unique<Tfrmproduto>(*m_modulo, *m_services, &m_forms);
        window->show();
        kd::testing::WindowDriver driver(*window, &m_script);
        driver.click("bincluir");
        // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
        // value. The caller checks isEditing again where it matters.
        EXPECT_TRUE(window->isEditing());
        *code = driver.child<QLineEdit>("ecodigo")->text();
        driver.type("eproduto", "CANETA AZUL");
        driver.type("evenda", "2,50");
        return window;
    }
};

TEST_P(FirstProductTest, TheDefaultTaxationIsAskedOnceAndBlanksNothingTyped)
{
    // The whole test runs once with Yes and once with No: either answer must keep what was typed
    // and must be asked for a single time.
    const Button answer = GetParam();
    // Both counts are preconditions. An empty NCM table makes the typed code unknown, and the
    // seeded CST 060 makes the next code known; otherwise the message counts below would mean
    // something else.
    ASSERT_EQ(value("select count(*) from NCM").toInt(), 0);
    ASSERT_EQ(value("select count(*) from c000083 where CODIGO = '060'").toInt(), 1);
    QString code;
    auto window = newPen(&code);
    ASSERT_TRUE(window->isEditing());
    kd::testing::WindowDriver driver(*window, &m_script);
    // The NCM table is empty until the settings tools import it: the typed code is kept.
    m_script.answer(Button::Yes);
    driver.type("eclassificacao_fiscal", "96081000");
    // Calls the check for the column directly, in place of moving the cursor out of the box.
    window->taxFieldLeft("CLASSIFICACAO_FISCAL");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls().first().text.contains("96081000"));
    driver.type("ecst", "060");
    window->taxFieldLeft("CST");
    EXPECT_EQ(m_script.calls().size(), 1) << "a seeded CST opens no look-up";
    driver.type("ecsosn", "500");
    window->taxFieldLeft("CSOSN");

    m_script.answer(answer);
    // No brings a further message that is closed with Ok. The check that no answers are pending at
    // the end proves that it did appear.
    if (answer == Button::No)
        m_script.answer(Button::Ok);
    driver.click("bgravar");
    // With either answer the first click does not save, so the form can be compared with what was
    // typed before the second click writes it.
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>("eclassificacao_fiscal")->text(), "96081000");
    EXPECT_EQ(driver.child<QLineEdit>("ecst")->text(), "060");
    EXPECT_EQ(driver.child<QLineEdit>("ecsosn")->text(), "500");

    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    // The two checks cover both directions: no message came without an answer ready, and no answer
    // was left without its message.
    EXPECT_TRUE(m_script.unanswered().isEmpty());
    EXPECT_EQ(m_script.pendingAnswers(), 0);
    QStringList texts;
    for (const auto &call : m_script.calls())
        texts << call.text;
    EXPECT_EQ(texts.count("Tributação Não Encontrada!, Deseja utilizar a Padrão?"), 1);
    EXPECT_EQ(value("select CLASSIFICACAO_FISCAL from c000025 where CODIGO = ?", {code}),
              "96081000");
    EXPECT_EQ(value("select CST from c000025 where CODIGO = ?", {code}).toString(), "060");
    EXPECT_EQ(value("select CSOSN from c000025 where CODIGO = ?", {code}).toString(), "500");
    // The letter was typed nowhere; it follows from CST 060.
    EXPECT_EQ(value("select SITUACAO_TRIBUTARIA from c000025 where CODIGO = ?", {code}).toString(),
              "F");
}

// The default taxation fills what the product lacks; the ICMS the clerk sees (17) is never
// turned into the default's 0 behind the question.
TEST_P(FirstProductTest, TheDefaultTaxationKeepsTheIcmsShown)
{
    const Button answer = GetParam();
    // The default rate has to differ from the 17 typed below, or the test could not tell a kept
    // rate from a copied one.
    ASSERT_EQ(value("select ICMS from c000143 where CODIGO = '0'").toDouble(), 0.0);
    QString code;
    auto window = newPen(&code);
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.type("ealiquota", "17");
    m_script.answer(answer);
    if (answer == Button::No)
        m_script.answer(Button::Ok);
    driver.click("bgravar");
    // Checked on the form between the two clicks, where the default has just been applied, and
    // again in the table after the save.
    EXPECT_EQ(driver.child<QLineEdit>("ealiquota")->text(), "17");
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    EXPECT_DOUBLE_EQ(value("select ALIQUOTA from c000025 where CODIGO = ?", {code}).toDouble(),
                     17.0);
}

// Enter in the NCM box moves on to the CST before the unknown code is asked about: the keys
// typed after the answer go into the CST, not onto the end of the NCM.
TEST_F(FirstProductTest, TheUnknownNcmQuestionLeavesTheNextKeysToTheNextField)
{
    // A plain TEST_F on the parameterised fixture runs once and has no parameter, so GetParam must
    // not be called here.
    QString code;
    auto window = newPen(&code);
    QApplication::setActiveWindow(window.get());
    kd::testing::WindowDriver driver(*window, &m_script);
    auto *ncm = driver.child<QLineEdit>("eclassificacao_fiscal");
    ncm->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(ncm, "96081000");
    // Queued before Return is pressed, because the question comes up by itself while the wait
    // below runs the event loop.
    m_script.answer(Button::Yes); // keep the code typed
    QTest::keyClick(ncm, Qt::Key_Return);
    // The question is asked once the cursor has moved on, from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return !m_script.calls().isEmpty() && m_script.calls().last().text.contains("96081000");
    }));
    EXPECT_TRUE(m_script.calls().last().text.contains("96081000"));
    // Guards the dereference that follows, as focusWidget returns null when no child has had the
    // focus.
    ASSERT_NE(window->focusWidget(), nullptr);
    EXPECT_EQ(window->focusWidget()->objectName(), "ecst");
    auto *cst = driver.child<QLineEdit>("ecst");
    cst->selectAll();
    // The keys go to whichever widget has the focus and not to the CST box by name. Had the cursor
    // stayed behind, the NCM would now read 96081000060.
    QTest::keyClicks(window->focusWidget(), "060");
    EXPECT_EQ(cst->text(), "060");
    EXPECT_EQ(ncm->text(), "96081000");
}

INSTANTIATE_TEST_SUITE_P(EitherAnswer, FirstProductTest,
                         ::testing::Values(Button::Yes, Button::No), [](const auto &info) {
                             // The returned text becomes part of the test's name, where gtest
                             // accepts letters, digits and underscores. A third button value would
                             // be named No here and clash.
                             return std::string(info.param == Button::Yes ? "Yes" : "No");
                         });

TEST_F(ProdutoRegisterTest, AnUnknownWholeNcmRefusedGoesBackToTheNcmList)
{
    product("000025", "REFRI");
    int listOpened = 0;
    // Stands in for the NCM list: the creator counts how often it is asked for and returns no
    // window, so the test does not have to close one.
    m_forms.add("TfrmNcm", [&listOpened](QWidget *) -> QDialog * {
        ++listOpened;
        return nullptr;
    });
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    m_script.answer(Button::No);
    // Eight digits are treated as a whole code, which brings up the question. The shorter 2202 in
    // the tax code test is just reported as not found.
    driver.type("eclassificacao_fiscal", "22021000");
    window->taxFieldLeft("CLASSIFICACAO_FISCAL");
    // No clears the box and opens the list once, where Yes keeps the typed code.
    EXPECT_EQ(driver.child<QLineEdit>("eclassificacao_fiscal")->text(), "");
    EXPECT_EQ(listOpened, 1);
}

TEST_F(ProdutoRegisterTest, AFailureAtTheHistoryRowLeavesNoProductAndKeepsTheEdit)
{
    // Codes 1 to 11 surround the counter's 7, so the number drawn from it is taken, and so are its
    // neighbours.
    setCounter("000142", "c000142", 7);
    // The next history code is already taken: the insert fails.
    for (int code = 1; code < 12; ++code)
        sql("insert into c000142 (CODIGO, COD_PRODUTO) values (?, '999999')",
            {QString::number(code)});
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    driver.type("eproduto", "LAPIS");
    driver.type("evenda", "2");
    // With the CFOP typed there is no taxation question, so the one message recorded can only be
    // the error from the save.
    driver.type("eind_cfop_venda_dentro", "5102");
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Erro");
    // The failure comes at the history row, so whatever the save wrote before it has to be taken
    // back as well, the stock row included.
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000100").toInt(), 0);
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "LAPIS");
    // The dataset must still be inserting. If it had moved on to browsing or editing, saving again
    // would not insert the product that never reached the table.
    EXPECT_EQ(window->dataset().state(), kd::db::DatasetState::Insert);
}

TEST_F(ProdutoRegisterTest, AProductWithoutMovementsGoesWithItsExtraBarcodes)
{
    product("000002", "CADERNO");
    // An extra barcode points at the product by its code and would be left without an owner if the
    // deletion removed the product row alone.
    sql("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000001', '000002', '123')");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // No answer is queued: with the authorisation granted, the deletion is not expected to show a
    // message box.
    driver.click("bexcluir");
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000055").toInt(), 0);
    EXPECT_EQ(userLogEntries("Excluiu Produto - CADERNO", 3), 1);
}

TEST_F(ProdutoRegisterTest, ARefusedAuthorisationDeletesNothing)
{
    product("000002", "CADERNO");
    m_services->authorised = false;
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    m_script.answer(Button::Ok);
    driver.click("bexcluir");
    EXPECT_EQ(texts(), QStringList{"Acesso não permitido!"});
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 1);
}

TEST_F(ProdutoRegisterTest, TheGridOfASubgroupGivesOneCellPerSizeAndAHigherSumStopsTheSave)
{
    product("000045", "TENIS", 99.9, "7891234567895");
    // The sizes hang on the subgroup, so the product needs its code before a grid can be generated
    // for it.
    sql("update c000025 set CODSUBGRUPO = '000003' where CODIGO = '000045'");
    int order = 1;
    for (const char *size : {"34", "36", "38"}) {
        sql("insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values (?, '000003', ?, "
            "?)",
            {QString::asprintf("%06d", order), size, order});
        ++order;
    }
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    // The grid is switched on first and filled second; gerarGrade then makes one cell for each of
    // the three sizes.
    window->usarGrade(true);
    window->gerarGrade();
    QStringList barcodes;
    for (int o = 1; o <= 3; ++o)
        barcodes << gridCellBarcode("000045", o);
    // The twelve digits are 978, the product code 000045 and the size's order 001. What follows
    // them is left out of this comparison.
    EXPECT_EQ(barcodes.first().left(12), "978000045001");
    for (const QString &barcode : barcodes) {
        // Each new cell starts with a stock of 1 and takes over the product's price as DIFERENCA.
        // Three cells make a sum of 3 for a product without any stock movement, which is why the
        // save below is refused.
        EXPECT_EQ(value("select count(*) from c000021 where CODPRODUTO = '000045' and"
                        " CODBARRA = ? and ESTOQUE = 1 and DIFERENCA = 99.9",
                        {barcode})
                      .toInt(),
                  1)
            << barcode.toStdString();
    }
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts(), QStringList{"A somatório do Estoque da Grade está MAIOR que o Estoque "
                                   "atual do Produto! Correção obrigatória."});
    EXPECT_TRUE(window->isEditing());
    // The refusal also turns to another page of the tab widget, so the index is part of what the
    // clerk sees.
    EXPECT_EQ(window->findChild<QTabWidget *>("PageView1")->currentIndex(), 2);
}

TEST_F(ProdutoRegisterTest, ALowerGridSumAsksAndMaySave)
{
    product("000045", "TENIS");
    sql("update c000025 set USA_GRADE = 1 where CODIGO = '000045'");
    // An entry of 4 gives the product its stock, while the single cell below holds 1. The sum is
    // lower, which may be left as it is, unlike a higher one.
    movement("000001", "000045", 1, 4, QDateTime::currentDateTime());
    sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values ('000001', '000045',"
        " '34', 1)");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    // The question is whether to correct the difference, so No means save as it stands and Yes
    // would keep the edit open.
    m_script.answer(Button::No);
    driver.click("bgravar");
    EXPECT_EQ(texts(), QStringList{"A somatório do Estoque da Grade está MENOR que o Estoque "
                                   "atual do Produto! Deseja corrigir?"});
    EXPECT_FALSE(window->isEditing());
}

TEST_F(ProdutoRegisterTest, UntickingTheGridAndCancellingRestoresTheCells)
{
    product("000045", "TENIS");
    sql("update c000025 set USA_GRADE = 1 where CODIGO = '000045'");
    for (const char *cell : {"000001", "000002"})
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values (?, '000045',"
            " '34', 0)",
            {cell});
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    // Switching the grid off takes its cells with it, but within the edit. The cancel has to bring
    // back both rows and the flag in the product.
    window->usarGrade(false);
    driver.click("bcancelar");
    // Gives anything the cancel has queued a chance to run before the tables are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(value("select count(*) from c000021 where CODPRODUTO = '000045'").toInt(), 2);
    EXPECT_EQ(value("select USA_GRADE from c000025 where CODIGO = '000045'").toInt(), 1);
}

TEST_F(ProdutoRegisterTest, ASerialWrittenOffAndReturnedLeavesTheStockAsItWas)
{
    product("000007", "CELULAR");
    sql("update c000025 set USA_SERIAL = 1 where CODIGO = '000007'");
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA) values ('000001',"
        " '000007', 'SN-1', 1, 'AVULSO')");
    // An entry of 1 matches the one serial in stock, so the stock can be followed from 1 to 0 and
    // back to 1.
    movement("000001", "000007", 1, 1, QDateTime::currentDateTime());
    // New movement codes have to start beyond the 000001 seeded above.
    setCounter("000032", "c000032", 10);
    auto window = openRegister();
    // The serial buttons act on the list of this page, so it is brought up before they are
    // clicked.
    window->findChild<QTabWidget *>("PageView1")->setCurrentIndex(3);
    kd::testing::WindowDriver driver(*window, &m_script);
    m_script.answer(Button::Yes);
    driver.click("bbaixar_serial");
    EXPECT_EQ(value("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 3);
    EXPECT_EQ(value("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000007'").toDouble(),
              0.0);
    // The same button works both ways, depending on the serial's SITUACAO: 1 is written off to 3,
    // and 3 goes back to 1. The question differs, so the two texts are compared in order.
    m_script.answer(Button::Yes);
    driver.click("bbaixar_serial");
    EXPECT_EQ(texts(),
              (QStringList{"Tem certeza que deseja BAIXAR este serial do Estoque?",
                           "Tem certeza que deseja RETORNAR este serial para o Estoque?"}));
    EXPECT_EQ(value("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 1);
    // The return does not erase the write-off. Both movements stay on record, kind 5 with -1 and
    // kind 8 with +1, and their sum leaves the stock unchanged.
    EXPECT_EQ(value("select count(*) from c000032 where MOVIMENTO = 5 and MOVIMENTO_ESTOQUE = -1")
                  .toInt(),
              1);
    EXPECT_EQ(value("select count(*) from c000032 where MOVIMENTO = 8 and MOVIMENTO_ESTOQUE = 1")
                  .toInt(),
              1);
    EXPECT_EQ(value("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000007'").toDouble(),
              1.0);
    // Each direction asks for its own authorisation; the first one does not cover the return.
    EXPECT_EQ(m_services->authorisations, (QStringList{"Baixar Serial/4", "Baixar Serial/4"}));
}

TEST_F(ProdutoRegisterTest, TaxCodesAreCheckedAndTheCstGivesItsTaxLetter)
{
    product("000025", "REFRI");
    sql("insert into c000083 (CODIGO, SITUACAO) values ('060', 'ST')");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    driver.type("ecst", "060");
    window->taxFieldLeft("CST");
    EXPECT_EQ(window->dataset().field("SITUACAO_TRIBUTARIA").asString(), "F");
    // Two answers for two messages: the NCM and the CSOSN are unknown, while the CST was seeded
    // above and raises nothing.
    m_script.answer(Button::Ok);
    m_script.answer(Button::Ok);
    driver.type("eclassificacao_fiscal", "2202");
    window->taxFieldLeft("CLASSIFICACAO_FISCAL");
    driver.type("ecsosn", "9");
    window->taxFieldLeft("CSOSN");
    EXPECT_EQ(texts(), (QStringList{"NCM não encontrado!", "CSOSN não cadastrada!"}));
    // Short codes are filled up with zeros even when they are not found: 2202 becomes 002202 and 9
    // becomes 009. They stay in their boxes after the message.
    EXPECT_EQ(driver.child<QLineEdit>("eclassificacao_fiscal")->text(), "002202");
    EXPECT_EQ(driver.child<QLineEdit>("ecsosn")->text(), "009");
}

TEST_F(ProdutoRegisterTest, OnlyAHandEnteredSerialIsDeleted)
{
    product("000007", "CELULAR");
    // The two serials differ in CODNOTA. SN-1 carries a note number, SN-2 carries AVULSO, the mark
    // that the serial card writes for entries made by hand.
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA) values ('000001',"
        " '000007', 'SN-1', 1, '000123')");
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA) values ('000002',"
        " '000007', 'SN-2', 1, 'AVULSO')");
    auto window = openRegister();
    window->findChild<QTabWidget *>("PageView1")->setCurrentIndex(3);
    kd::testing::WindowDriver driver(*window, &m_script);
    // The deletion is confirmed before the serial is examined, so the refused one needs a Yes for
    // the question and an Ok for the message after it.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    driver.click("bexcluir_serial");
    EXPECT_EQ(texts().last(), "Este serial não pode ser excluído!");
    // Typing in the search box moves the list to the serial, and small letters find SN-2. The next
    // click therefore acts on a different row.
    driver.type("elocalizar_serial", "sn-2");
    m_script.answer(Button::Yes);
    driver.click("bexcluir_serial");
    EXPECT_EQ(value("select count(*) from c000022").toInt(), 1);
    EXPECT_EQ(value("select SERIAL from c000022").toString(), "SN-1");
}

TEST_F(ProdutoRegisterTest, TheMonthsEntriesAndExitsAreListedToTheEndOfItsLastDay)
{
    product("000009", "CAFE");
    const QDate today = QDate::currentDate();
    const QDate last(today.year(), today.month(), today.daysInMonth());
    const QDateTime first(QDate(today.year(), today.month(), 1), QTime(8, 0));
    // The sums expected below are 10 + 2 = 12 for entries and 3 + 1 = 4 for exits. The exit at
    // 18:00 on the last day would drop out if the period ended at that day's midnight, and the
    // entry of 50 at midnight of the next day must not come in.
    movement("000001", "000009", 1, 10, first);
    movement("000002", "000009", 7, 2, first);
    movement("000003", "000009", 2, 3, QDateTime(last, QTime(18, 0)));
    movement("000004", "000009", 1, 50, QDateTime(last.addDays(1), QTime(0, 0)));
    movement("000005", "000009", 22, 1, first);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    window->filtrarEntradas();
    window->filtrarSaidas();
    EXPECT_EQ(driver.child<QLabel>("eentrada")->text(), "12,000");
    EXPECT_EQ(driver.child<QLabel>("esaida")->text(), "4,000");
    // This choice narrows the entries to kind 7, so 2 of the 12 remain.
    driver.child<QComboBox>("combo_entrada")->setCurrentIndex(3);
    window->filtrarEntradas();
    EXPECT_EQ(driver.child<QLabel>("eentrada")->text(), "2,000");
}

TEST_F(ProdutoRegisterTest, MovementNamesDifferOnlyForTheSupplierCodesAnd99)
{
    // The flag selects between two wordings. Kind 22 has no name when it is false, so a caller has
    // to cope with an empty text.
    EXPECT_EQ(ProductRegister::movementName(22, true), "DEVOLUCAO P/ FORNECEDOR");
    EXPECT_EQ(ProductRegister::movementName(22, false), "");
    EXPECT_EQ(ProductRegister::movementName(99, true), "SAÍDA SEM BAIXAR ESTOQUE");
    EXPECT_EQ(ProductRegister::movementName(99, false), "SEM BAIXA DE ESTOQUE");
    EXPECT_EQ(ProductRegister::movementName(7, false), "DEVOLUÇÃO DE VENDA");
}

TEST_F(ProdutoRegisterTest, ThePriceSheetFollowsTheMainPagesCost)
{
    product("000010", "ARROZ", 15);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    window->criarCalculo();
    kd::db::Dataset &sheet = window->qrpreco();
    // The sheet starts from the product's stored cost, which product() sets to 5.
    EXPECT_EQ(sheet.field("VALOR_ULTIMA_COMPRA").asDouble(), 5.0);
    EXPECT_EQ(sheet.field("ALTERA_AUTOMATICO").asInt(), 2);
    const std::pair<const char *, double> typed[] = {{"VALOR_ULTIMA_COMPRA", 100},
                                                     {"ICMS_ENTRADA_P", 12},
                                                     {"DESCONTO", 3},
                                                     {"FRETE", 5},
                                                     {"IPI_P", 10},
                                                     {"ICMS_SAIDA_P", 18},
                                                     {"PIS_P", 0.65},
                                                     {"COFINS_P", 3},
                                                     {"CONTRIBUICAO_SOCIAL_P", 0},
                                                     {"CUSTO_OPERACIONAL_P", 5},
                                                     {"COMISSAO_P", 2},
                                                     {"LUCRO_P", 30}};
    // Each value is followed by the call that reacts to leaving its column, so the sheet is
    // recalculated step by step in the order of the list.
    for (const auto &[column, number] : typed) {
        sheet.field(column).setValue(number);
        window->precoCampoSaiu(column);
    }
    // On the entry side the values cancel out: 100 - 12 - 3 + 5 + 10 = 100. The exit percentages
    // add up to 18 + 0.65 + 3 + 0 + 5 + 2 + 30 = 58.65, and put on top of 100 they give 158.65.
    EXPECT_NEAR(sheet.field("NOVO_PRECO_VENDA").asDouble(), 158.65, 1e-9);
    driver.type("ecusto", "100");
    window->custoSaiu();
    // Here the same 58.65 counts as a share of the price instead of the cost: 100 / (1 - 0.5865) =
    // 241.84. The profit is 30 percent of that price, 72.55.
    EXPECT_NEAR(sheet.field("PRECO_VENDA").asDouble(), 241.84, 0.005);
    EXPECT_NEAR(sheet.field("LUCRO").asDouble(), 72.55, 0.005);
    // Carries the sheet's price over to the product. The save then has to write the price, one
    // sheet row in c000026 and one history row in c000142.
    window->atualizarPrecos();
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    EXPECT_NEAR(value("select PRECOVENDA from c000025 where CODIGO = '000010'").toDouble(), 241.84,
                0.005);
    EXPECT_EQ(value("select count(*) from c000026 where CODPRODUTO = '000010'").toInt(), 1);
    EXPECT_EQ(value("select count(*) from c000142 where COD_PRODUTO = '000010'").toInt(), 1);
}

TEST_F(ProdutoRegisterTest, ANameAlreadyRegisteredIsAskedAndNoLeavesTheNewOne)
{
    product("000011", "FEIJAO");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    driver.type("eproduto", "feijao");
    // No gives up the new product: the insertion ends and the register shows the existing 000011
    // instead.
    m_script.answer(Button::No);
    window->sairDescricao();
    ASSERT_EQ(m_script.calls().size(), 1);
    // Compares just the beginning of the text, so the wording of the question after the price is
    // left open.
    EXPECT_TRUE(m_script.calls()[0].text.startsWith("Existe um produto cadastrado com este nome!\n"
                                                    "000011 - FEIJAO\nPreço de Venda: 10,00!"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), "000011");
}

TEST_F(ProdutoRegisterTest, TheRecordButtonsWalkTheWholeCatalogueBeyondTheRowsHeld)
{
    for (int n = 1; n <= 150; ++n)
        product(QString::asprintf("%06d", n), QString::asprintf("ITEM %03d", n));
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // Fewer rows than products are held, so the walk below has to cross the edge of the loaded
    // part. With all 150 loaded the test would prove nothing.
    EXPECT_LT(window->dataset().recordCount(), 150);
    // The register opens on the first item, so 119 steps forward lead to item 120.
    for (int n = 1; n < 120; ++n)
        driver.click("bproximo");
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "ITEM 120");
    driver.click("bultimo");
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "ITEM 150");
    // A jump to a code in the middle, followed by 45 steps back: 140 - 45 = 95. Loading has to
    // work backwards from there too.
    ASSERT_TRUE(window->posicionar("000140"));
    for (int n = 0; n < 45; ++n)
        driver.click("banterior");
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "ITEM 095");
    driver.click("bprimeiro");
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "ITEM 001");
}

TEST_F(ProdutoRegisterTest, OpenedToChangeOneProductItSavesOnceAndCloses)
{
    product("000020", "MACARRAO");
    product("000021", "MOLHO");
    // Mode 1 together with a code tells the register to open straight in the edit of that product.
    // Both are set before the window exists, and the edit begins once the event loop has run.
    m_modulo->modo_cadastro_produto = "1";
    m_modulo->codigo_produto_editar = "000021";
    auto window = openRegister();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isEditing());
    kd::testing::WindowDriver driver(*window, &m_script);
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "MOLHO");
    driver.type("evenda", "8");
    driver.click("bgravar");
    // The window closes itself after the save, which needs the event loop. The mode must then be
    // back at 0, or the next opening would start in an edit again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(m_modulo->modo_cadastro_produto, "0");
    EXPECT_DOUBLE_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000021'").toDouble(),
                     8.0);
    EXPECT_EQ(userLogEntries("Alterou Produto - MOLHO", 2), 1);
}

TEST_F(ProdutoRegisterTest, InASupermarketANewProductGetsItsShelfPrice)
{
    sql("update c000001 set RAMO_ATIVIDADE = 2");
    // qrconfig was read before the update, so it is refreshed to let the register see the new line
    // of business.
    m_modulo->qrconfig->refresh();
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    const QString code = driver.child<QLineEdit>("ecodigo")->text();
    driver.type("eproduto", "LEITE");
    driver.type("evenda", "4");
    driver.type("eind_cfop_venda_dentro", "5102");
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    // No price label step is made by hand: the save copies the sales price into PRECOVENDA_NOVO
    // and sets today's date beside it.
    EXPECT_DOUBLE_EQ(
        value("select PRECOVENDA_NOVO from c000025 where CODIGO = ?", {code}).toDouble(), 4.0);
    EXPECT_EQ(value("select DATA_REMARCACAO_VENDA from c000025 where CODIGO = ?", {code}).toDate(),
              QDate::currentDate());
}

TEST_F(ProdutoRegisterTest, OpeningEndsExpiredFlashPromotionCopiesOnly)
{
    product("000040", "SUCO");
    product("000041", "SUCO PROMO");
    product("000042", "SUCO PROMO 2");
    // Three cases side by side: 000040 has no end moment, 000041 ended an hour ago and 000042 ends
    // tomorrow. Only the middle one may change.
    sql("update c000025 set DATA_PROMO_RELAMPAGO = ? where CODIGO = '000041'",
        {QDateTime::currentDateTime().addSecs(-3600)});
    sql("update c000025 set DATA_PROMO_RELAMPAGO = ? where CODIGO = '000042'",
        {QDateTime::currentDateTime().addDays(1)});
    auto window = openRegister();
    QCoreApplication::processEvents();
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000040'").toInt(), 0);
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000041'").toInt(), 1);
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000042'").toInt(), 0);
    // An ended copy gets SITUACAO 1 but stays in the table, so the count is still 3.
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 3);
}

TEST_F(ProdutoRegisterTest, CancellingANewProductGivesItsCodeBack)
{
    setCounter("000025", "c000025", 30);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    // The proposed code is remembered and compared with the next one, so the test holds however
    // the counter turns into a code.
    const QString first = driver.child<QLineEdit>("ecodigo")->text();
    driver.click("bcancelar");
    QCoreApplication::processEvents();
    driver.click("bincluir");
    EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), first);
}

// Products that came in with their own codes leave gaps the clerk may fill by hand.
TEST_F(ProdutoRegisterTest, ANewProductKeepsAFreeCodeTypedOverTheProposedOne)
{
    for (const char *code : {"000001", "000002", "000003", "000004", "000005", "000006"})
        product(QString::fromLatin1(code), QStringLiteral("IMPORTADO ") + code);
    // The counter stands at 12 while codes 1 to 6 are in use, which leaves 7 to 11 as the gap to
    // fill.
    setCounter("000025", "c000025", 12);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    auto *ecodigo = driver.child<QLineEdit>("ecodigo");
    // Clicks into the box and selects its content, so that the keys replace the proposed code
    // instead of adding to it.
    const auto typeCode = [ecodigo](const char *text) {
        QTest::mouseClick(ecodigo, Qt::LeftButton);
        QTest::keyClick(ecodigo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ecodigo, QString::fromLatin1(text));
    };
    driver.click("balterar");
    EXPECT_TRUE(ecodigo->isReadOnly()) << "a saved product keeps its code";
    driver.click("bcancelar");
    QCoreApplication::processEvents();

    // A cancel gives back the number the counter proposed, not the one typed.
    driver.click("bincluir");
    ASSERT_EQ(ecodigo->text(), "000012");
    typeCode("7");
    EXPECT_EQ(ecodigo->text(), "7");
    driver.click("bcancelar");
    QCoreApplication::processEvents();
    EXPECT_EQ(counter("000025"), 12);
    driver.click("bincluir");
    ASSERT_EQ(ecodigo->text(), "000012");

    driver.type("eproduto", "REGUA 30CM");
    driver.type("evenda", "4,50");
    driver.type("eind_cfop_venda_dentro", "5102");
    // Code 3 is taken. The other fields are complete, so the code is the one reason left for the
    // save to be refused.
    typeCode("3");
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts(),
              QStringList{"Já existe um registro com este código: confira o código informado."});
    EXPECT_TRUE(window->isEditing());
    // The cursor is put back into the code box, and the product that owns the code must be
    // untouched.
    EXPECT_EQ(window->focusWidget(), ecodigo);
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = '000003'").toString(),
              "IMPORTADO 000003");

    typeCode("7");
    // Typed as 7 and stored as 000007: the save fills up the code like the other code boxes do.
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = '000007'").toString(),
              "REGUA 30CM");
    // The product must exist under the typed code alone: nothing under the proposed 000012, and 6
    // + 1 = 7 rows in all.
    EXPECT_EQ(value("select count(*) from c000025 where CODIGO = '000012'").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 7);
    EXPECT_EQ(userLogEntries("Incluiu Produto - REGUA 30CM", 1), 1);
    EXPECT_TRUE(ecodigo->isReadOnly());
}

TEST_F(ProdutoRegisterTest, ThePickersTakeATypedCodeAndRefuseAnUnknownOne)
{
    product("000022", "SABAO");
    sql("insert into c000017 (CODIGO, GRUPO) values ('000004', 'LIMPEZA')");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    kd::ui::CodeField *grupo = window->picker("CODGRUPO");
    ASSERT_NE(grupo, nullptr);
    grupo->setText("4");
    // Leaving the field completes 4 to 000004 and looks up the name for the label beside it.
    grupo->leave();
    EXPECT_EQ(grupo->text(), "000004");
    EXPECT_EQ(driver.child<QLabel>("lcodgrupo")->text(), "LIMPEZA");
    // An unknown code brings two messages in a row, a general one and one that names the group, so
    // two answers are needed.
    m_script.answer(Button::Ok);
    m_script.answer(Button::Ok);
    grupo->setText("9");
    grupo->leave();
    EXPECT_EQ(texts(), (QStringList{"Registro não encontrado!!", "Grupo não cadastrado!"}));
    // The unknown 9 is replaced by a known code before the save, so the stored value shows that
    // the picker writes through to the product.
    grupo->setText("000004");
    grupo->leave();
    driver.click("bgravar");
    EXPECT_EQ(value("select CODGRUPO from c000025 where CODIGO = '000022'").toString(), "000004");
}

TEST_F(ProdutoRegisterTest, NutritionFactsCreatedOnTheirPageAreWrittenByTheSave)
{
    product("000023", "BOLACHA");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    window->findChild<QTabWidget *>("PageView1")->setCurrentIndex(5);
    // With no facts stored yet the page is covered by this panel. isVisibleTo asks whether it
    // would show within the window, whatever the state of the window itself.
    EXPECT_TRUE(driver.child<QWidget>("ptamponutricional")->isVisibleTo(window.get()));
    // The button puts the register into an edit by itself; balterar is not clicked before it.
    driver.click("bcriar_nutricional");
    ASSERT_TRUE(window->isEditing());
    driver.type("eporcao", "30g");
    // The value is beyond 32767, so it would not survive in a signed 16-bit number.
    driver.type("esodio", "65533");
    // The row for the facts waits for the product's save, so nothing may be in the table yet.
    EXPECT_EQ(value("select count(*) from c000028").toInt(), 0);
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    EXPECT_EQ(value("select PORCAO from c000028 where CODPRODUTO = '000023'").toString(), "30g");
    EXPECT_EQ(value("select SODIO from c000028 where CODPRODUTO = '000023'").toInt(), 65533);
}

TEST_F(ProdutoRegisterTest, APictureIsStoredAt260By260AndExcluirEmptiesIt)
{
    product("000024", "VASO");
    // Twice as wide as it is high, so the square size expected later cannot come from the
    // picture's own proportions.
    QImage big(800, 400, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString file = m_folder.filePath("vaso.png");
    ASSERT_TRUE(big.save(file));
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // The picture is taken from the file without balterar, and bgravar then stores it, so
    // inserting it has to start the edit.
    ASSERT_TRUE(window->inserirFoto(file));
    driver.click("bgravar");
    QImage stored;
    stored.loadFromData(value("select FOTO from c000025 where CODIGO = '000024'").toByteArray());
    EXPECT_EQ(stored.size(), QSize(260, 260));
    window->excluirFoto();
    driver.click("bgravar");
    // The column has to be null after removal and not an empty picture.
    EXPECT_TRUE(value("select FOTO from c000025 where CODIGO = '000024'").isNull());
}

TEST_F(ProdutoRegisterTest, MovimentarEstoqueOpensOnTheProductShownAndTheFiguresFollow)
{
    product("000012", "ACUCAR");
    product("000013", "BALA");
    // The stock window is created with a check that grants every request, as authorisation is not
    // the subject here.
    m_forms.add("Tfrmproduto_movimentar", [this](QWidget *owner) -> QDialog * {
        auto *window = new kd::stock::Tfrmproduto_movimentar(
            *m_modulo, [](const QString &, int) { return true; }, owner);
        // The creator hands over a bare pointer, so the window frees itself when it closes.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    auto window = openRegister();
    // The second product is chosen, so a stock window opened on the first record would be noticed.
    ASSERT_TRUE(window->posicionar("000013"));
    QString shownCode;
    kd::ui::ModalRunner runner;
    // movimentarEstoque does not return until the stock window closes, so the typing and saving
    // are registered beforehand and run inside it.
    runner.whenShown<kd::stock::Tfrmproduto_movimentar>(
        [&shownCode](kd::stock::Tfrmproduto_movimentar &movement) {
            shownCode = movement.findChild<QLabel *>("LCODIGO")->text();
            auto *qtde = movement.findChild<QLineEdit *>("rqtde");
            qtde->clear();
            QTest::keyClicks(qtde, "4");
            movement.findChild<QPushButton *>("bgravar")->click();
        });
    window->movimentarEstoque();
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(shownCode, "000013");
    EXPECT_EQ(value("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000013'").toDouble(),
              4.0);
    // The label has to be read again after the other window saved; the product itself was not
    // edited here.
    EXPECT_EQ(window->findChild<QLabel *>("lestoque_atual")->text(), "4,000");
}

TEST_F(ProdutoRegisterTest, WithTheExportSwitchASavedProductIsCopiedToTheAdditionalDatabase)
{
    kd::testing::TestDatabase additional = kd::testing::catalogueDatabase();
    // The export needs two things, an open second connection and the switch on the next line.
    m_modulo->conexao_adic.open(additional.params());
    m_modulo->exporta_produto = true;
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    const QString code = driver.child<QLineEdit>("ecodigo")->text();
    driver.type("eproduto", "COPIA");
    driver.type("evenda", "3");
    driver.type("eind_cfop_venda_dentro", "5102");
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    kd::db::Connection &other = additional.connection();
    EXPECT_EQ(
        kd::db::scalar(other, "select TIPO from c000025 where CODIGO = ?", {code}).toString(),
        "VENDAS");
    // The copy gets its opening movement too, but with quantity 0, and its TIPO is VENDAS.
    EXPECT_EQ(kd::db::scalar(other,
                             "select count(*) from c000032 where CODPRODUTO = ? and"
                             " MOVIMENTO = 0 and QTDE = 0",
                             {code})
                  .toInt(),
              1);
    // A second save of the same product has to update the copy instead of adding one.
    driver.click("balterar");
    driver.type("eproduto", "COPIA NOVA");
    driver.click("bgravar");
    EXPECT_EQ(
        kd::db::scalar(other, "select PRODUTO from c000025 where CODIGO = ?", {code}).toString(),
        "COPIA NOVA");
    // Closed before the local TestDatabase goes out of scope, because m_modulo lives longer than
    // this test body.
    m_modulo->conexao_adic.close();
}

TEST_F(ProdutoRegisterTest, PictureOfTheRegister)
{
    const QByteArray folder = qgetenv("KARDOMIR_SCREENS");
    // Without the variable the test ends here as skipped, so a normal run writes no picture.
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENS names the folder for the picture";
    product("000030", "CAFE TORRADO 500G", 18.9, "7891234567895");
    auto window = openRegister();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/tfrmproduto.png"));
    window->findChild<QTabWidget *>("PageView1")->setCurrentIndex(1);
    // Lets the newly chosen page lay itself out before it is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/tfrmproduto_preco.png"));
}

// Answers yes to each login, right and authorisation it is asked for and does nothing for the
// rest, so that tests which build forms through FrameServices are not held up by user rights.
class RegisterOpeningAccess : public kd::frame::MainWindowAccess
{
public:
    bool login(QWidget *) override { return true; }
    bool isLoggedIn() const override { return true; }
    QString currentLogin() const override { return QStringLiteral("admin"); }
    QString currentUserCode() const override { return QStringLiteral("000001"); }
    bool hasRight(const QString &) const override { return true; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    bool autentica(const QString &, int) override { return true; }
    QString acesso(const QString &, const QString &) override { return QStringLiteral("SIM"); }
};

TEST_F(ProdutoRegisterTest, TheRegistryOpensTheRegisterAndALookUpsInsertStartsANewProduct)
{
    RegisterOpeningAccess access;
    kd::frame::FrameServices services{*m_modulo, access};
    // A plain pointer: the services stay owned by the fixture, which outlives this local struct.
    services.registerServices = m_services.get();
    kd::ui::FormRegistry forms;
    registerProductForms(forms, services);
    ASSERT_TRUE(forms.contains("Tfrmproduto"));
    // Mode 2 asks for a new product as soon as the register opens, in the way a look-up does when
    // its insert is used.
    m_modulo->modo_cadastro_produto = "2";
    bool inserting = false;
    kd::ui::ModalRunner runner;
    runner.whenShown<Tfrmproduto>([&inserting](Tfrmproduto &window) {
        QCoreApplication::processEvents();
        // The state is noted while the window is still up, since it is closed by the time
        // forms.open returns.
        inserting = window.isEditing() && window.dataset().state() == kd::db::DatasetState::Insert;
        // The insertion is cancelled before the window is rejected, so closing does not meet an
        // unfinished edit.
        window.cancelar();
        QCoreApplication::processEvents();
        window.reject();
    });
    EXPECT_TRUE(forms.open("Tfrmproduto", nullptr));
    EXPECT_TRUE(runner.called());
    EXPECT_TRUE(inserting);
    EXPECT_EQ(m_modulo->modo_cadastro_produto, "0");
}

// Every look-up of the catalogue closes on Esc as it opens, on an empty catalogue: one Esc
// from the search text, a second when the first only left the list.
TEST_F(ProdutoRegisterTest, EveryCatalogueLookUpClosesOnEsc)
{
    RegisterOpeningAccess access;
    kd::frame::FrameServices services{*m_modulo, access};
    services.registerServices = m_services.get();
    kd::ui::FormRegistry forms;
    kd::catalogue::registerForms(forms, services);
    const QStringList registers = forms.registerClassNames();
    // Look-ups are picked by the loc_ in their class name, leaving out the registers, so a new
    // look-up named that way is tested without a change here.
    for (const QString &name : forms.classNames()) {
        if (registers.contains(name) || !name.contains(QLatin1String("loc_")))
            continue;
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QDialog> form(forms.create(name, nullptr));
        ASSERT_TRUE(form);
        // The unique_ptr owns the form. If closing deleted it as well, the visibility checks would
        // touch a dead object and it would be freed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        for (int press = 0; press < 2 && form->isVisible(); ++press) {
            QWidget *focus = QApplication::focusWidget();
            // The key goes to the focused widget, as it would for a person, but falls back to the
            // form when the focus is nowhere or in another window.
            QTest::keyClick(focus && form->isAncestorOf(focus) ? focus : form.get(),
                            Qt::Key_Escape);
        }
        EXPECT_FALSE(form->isVisible());
    }
}

// An unknown CST on an empty CST table opens "CST | Localizar"; Esc closes it for good and
// the code typed stays.
TEST_F(ProdutoRegisterTest, TheEmptyCstSearchOpenedByAnUnknownCodeClosesOnEsc)
{
    product("000025", "REFRI");
    kd::lookups::registerForms(m_forms, *m_modulo);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    driver.type("ecst", "999");
    // Counts the openings. A search that came up again after being closed by Esc would raise this
    // to 2.
    int shown = 0;
    bool closed = false;
    kd::ui::ModalRunner runner;
    runner.whenShown<QDialog>([&shown, &closed](QDialog &search) {
        ++shown;
        EXPECT_EQ(search.objectName(), "Tfrmxloc_cst");
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && search.isAncestorOf(focus) ? focus : &search, Qt::Key_Escape);
        // The second Esc is for the case where the first one just left the list.
        if (search.isVisible())
            QTest::keyClick(&search, Qt::Key_Escape);
        closed = !search.isVisible();
    });
    window->taxFieldLeft("CST");
    QCoreApplication::processEvents();
    EXPECT_TRUE(runner.called());
    EXPECT_FALSE(runner.timedOut());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(closed);
    // Closing the search must neither end the edit nor touch the code that started it.
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>("ecst")->text(), "999");
}

TEST_F(ProdutoRegisterTest, IncluirSerialOpensTheCardOnTheProductShown)
{
    product("000007", "CELULAR");
    product("000008", "TABLET");
    sql("insert into c000009 (CODIGO, NOME) values ('000012', 'DISTRIBUIDORA')");
    RegisterOpeningAccess access;
    kd::frame::FrameServices services{*m_modulo, access};
    services.registerServices = m_services.get();
    kd::catalogue::registerForms(m_forms, services);
    auto window = openRegister();
    // Positioned on the second product, so that a card opened on the first one would store the
    // wrong code.
    ASSERT_TRUE(window->posicionar("000008"));
    window->findChild<QTabWidget *>("PageView1")->setCurrentIndex(3);
    kd::ui::ModalRunner runner;
    runner.whenShown<TfrmProduto_serial_ficha>([](TfrmProduto_serial_ficha &card) {
        // Each box is emptied before typing, so a value the card puts there by itself does not mix
        // with the keys.
        for (const auto &[name, text] :
             {std::pair{"enota", "77"}, {"efornecedor", "000012"}, {"eserial", "SN-77"}}) {
            auto *edit = card.findChild<QLineEdit *>(name);
            edit->clear();
            QTest::keyClicks(edit, text);
        }
        card.findChild<QPushButton *>("bgravar")->click();
    });
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir_serial");
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(value("select CODPRODUTO from c000022 where SERIAL = 'SN-77'").toString(), "000008");
    // The list in the register has to be read again after the card closes, without leaving the
    // page.
    EXPECT_EQ(window->findChild<QTableView *>("grid_serial")->model()->rowCount(), 1);
}

TEST_F(ProdutoRegisterTest, AFlashPromotionCopyIsANewProductThatEndsByItself)
{
    product("000123", "CAFE 500G", 18.90, "7891234000019");
    setCounter("000025", "c000025", 124);
    auto window = openRegister();
    QCoreApplication::processEvents();
    kd::testing::WindowDriver driver(*window, &m_script);
    ASSERT_TRUE(window->posicionar("000123"));
    // Starts a new product from the one shown: name and price are copied, while the code and
    // barcode are its own, so the original stays as it is.
    window->promocaoRelampago();
    ASSERT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), "000124");
    // The check digit again: for 978100000124 the odd places give 19 and the even places 13; 19 +
    // 3 x 13 = 58, so the last digit is 2.
    EXPECT_EQ(driver.child<QLineEdit>("ecodbarra")->text(), "9781000001242");
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "CAFE 500G");
    EXPECT_TRUE(driver.child<QWidget>("gpromo_relampago")->isVisible());
    const QDateTime end = QDateTime::currentDateTime().addSecs(2);
    // The end moment is spread over a date box and a time box, and the save has to join them into
    // one column.
    driver.child<kd::ui::DateBox>("dtpdatapromo")->setDate(end.date());
    driver.child<QTimeEdit>("dtptimepromo")->setTime(end.time());
    window->gravar();
    ASSERT_FALSE(window->isEditing()) << texts().join("\n").toStdString();
    EXPECT_DOUBLE_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000124'").toDouble(),
                     18.90);
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = '000124'").toString(),
              "CAFE 500G");
    EXPECT_EQ(value("select CODBARRA from c000025 where CODIGO = '000124'").toString(),
              "9781000001242");
    // Compared down to the second, because end also carries milliseconds that the comparison
    // should not depend on.
    EXPECT_EQ(value("select DATA_PROMO_RELAMPAGO from c000025 where CODIGO = '000124'")
                  .toDateTime()
                  .toString("dd/MM/yyyy hh:mm:ss"),
              end.toString("dd/MM/yyyy hh:mm:ss"));
    EXPECT_EQ(value("select CODBARRA from c000025 where CODIGO = '000123'").toString(),
              "7891234000019");

    // Plain editing hides the group again.
    window->alterar();
    EXPECT_FALSE(driver.child<QWidget>("gpromo_relampago")->isVisible());
    window->cancelar();
    window.reset();

    // After its end moment the next opening ends the copy, never the original.
    sql("update c000025 set DATA_PROMO_RELAMPAGO = ? where CODIGO = '000124'",
        {QDateTime::currentDateTime().addSecs(-60)});
    // The copy is ended by the next opening of the register and not at the moment itself, so the
    // window has to be opened anew.
    window = openRegister();
    QCoreApplication::processEvents();
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000124'").toInt(), 1);
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000123'").toInt(), 0);
}

TEST_F(ProdutoRegisterTest, ThePromotionPeriodMustNotEndBeforeItStarts)
{
    product("000001", "ARROZ");
    auto window = openRegister();
    QCoreApplication::processEvents();
    kd::testing::WindowDriver driver(*window, &m_script);
    window->alterar();
    auto *inicio = driver.child<kd::ui::DateBox>("edata_promocao");
    auto *fim = driver.child<kd::ui::DateBox>("efim_promocao");
    // Equal days are allowed. An empty end after a filled start counts as too early, while an
    // empty start sets no lower limit.
    struct Case
    {
        QDate start, end;
        bool passes;
    } const cases[] = {
        {QDate(2026, 5, 10), QDate(2026, 5, 9), false},
        {QDate(2026, 5, 10), QDate(2026, 5, 10), true},
        {QDate(2026, 5, 10), QDate(), false}, // an empty end
        {QDate(), QDate(2026, 5, 9), true},   // an empty start
    };
    // Typed by keys; an empty day is the box emptied.
    const auto type = [](kd::ui::DateBox *box, const QDate &day) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        // An invalid QDate gives an empty text, so nothing is typed after the deletion. A valid
        // one such as 10 May 2026 becomes 10052026, without separators.
        QTest::keyClicks(box, day.toString(QStringLiteral("ddMMyyyy")));
    };
    for (const Case &c : cases) {
        m_script.clear();
        type(inicio, c.start);
        type(fim, c.end);
        if (!c.passes)
            m_script.answer(Button::Ok);
        EXPECT_EQ(window->fimPromocaoSaiu(), c.passes) << c.start.toString().toStdString();
        EXPECT_EQ(texts(), c.passes ? QStringList()
                                    : QStringList{"Data final não pode ser menor que a data"
                                                  " inicial!"});
    }
    window->cancelar();
}

TEST_F(ProdutoRegisterTest, RepricingDateByLineOfBusiness)
{
    const QDateTime old(QDate(2025, 1, 2), QTime());
    for (int ramo : {2, 1}) {
        SCOPED_TRACE(ramo);
        sql("delete from c000025");
        sql("update c000001 set RAMO_ATIVIDADE = ?", {ramo});
        m_modulo->qrconfig->refresh();
        product("000001", "LEITE", 4.0);
        // 3.5 differs from the old price 4 and the new price 5, so it is clear whether the column
        // was left alone or rewritten.
        sql("update c000025 set DATA_REMARCACAO_VENDA = ?, PRECOVENDA_NOVO = 3.5", {old});
        auto window = openRegister();
        QCoreApplication::processEvents();
        kd::testing::WindowDriver driver(*window, &m_script);
        ASSERT_TRUE(window->posicionar("000001"));
        // A save without a change of price must leave the old date and the old shelf price as they
        // are.
        window->alterar();
        window->gravar();
        ASSERT_FALSE(window->isEditing());
        EXPECT_EQ(value("select DATA_REMARCACAO_VENDA from c000025").toDateTime(), old);
        EXPECT_DOUBLE_EQ(value("select PRECOVENDA_NOVO from c000025").toDouble(), 3.5);

        window->alterar();
        driver.type("evenda", "5");
        window->gravar();
        ASSERT_FALSE(window->isEditing());
        // The date moves to today in both lines of business once the price changes; the new shelf
        // price is what tells them apart.
        EXPECT_EQ(value("select DATA_REMARCACAO_VENDA from c000025").toDate(),
                  QDate::currentDate());
        EXPECT_DOUBLE_EQ(value("select PRECOVENDA_NOVO from c000025").toDouble(),
                         ramo == 2 ? 5.0 : 3.5);
    }
}

TEST_F(ProdutoRegisterTest, YieldRowsFollowTheProductsUnitOfWork)
{
    product("000001", "BOI INTEIRO", 30);
    product("000002", "PICANHA", 80);
    product("000003", "ALCATRA", 50);
    setCounter("000078", "c000078", 1);
    auto window = openRegister();
    QCoreApplication::processEvents();
    kd::testing::WindowDriver driver(*window, &m_script);
    ASSERT_TRUE(window->posicionar("000001"));
    driver.child<QTabWidget>("PageView1")->setCurrentIndex(6);

    // Unticked: nothing is added.
    m_script.answer(Button::Ok);
    // The product has not been marked as using yield rows, so the attempt ends in a message and
    // does not even start an edit.
    window->gravarRentabilidade();
    EXPECT_EQ(texts(), QStringList{"Este produto não utiliza rentabilidade! Favor verificar!"});
    EXPECT_FALSE(window->isEditing());

    window->alterar();
    driver.child<QCheckBox>("check_rentabilidade")->click();
    // The code has to be resolved before the share is entered, since gravarRentabilidade adds the
    // row for the product found. ASSERT_TRUE here leaves the lambda only.
    const auto addRow = [&](const char *code, const char *share) {
        driver.child<QLineEdit>("elocproduto")->setText(code);
        ASSERT_TRUE(window->rentabilidadeCodigo());
        driver.child<QLineEdit>("erentabilidade")->setText(share);
        window->gravarRentabilidade();
    };
    addRow("2", "60,00");
    // The short code 2 was completed to 000002, and the row can already be read before the product
    // is saved.
    EXPECT_EQ(value("select PRODUTO from c000078 where CODPRODUTO = '000002'").toString(),
              "PICANHA");
    addRow("000003", "35,00");
    // The loss is kept as a row of its own under product code 000000. With it the shares come to
    // 60 + 35 + 5 = 100.
    window->rentabilidadePerda();
    driver.child<QLineEdit>("erentabilidade")->setText("5,00");
    window->gravarRentabilidade();
    EXPECT_EQ(driver.child<QLabel>("ltotal_rentabilidade")->text(), "100,00%");
    EXPECT_EQ(window->qrrentabilidade().recordCount(), 3);
    EXPECT_EQ(value("select PRODUTO from c000078 where CODPRODUTO = '000000'").toString(),
              "P E R D A");

    // Clears the refusal recorded at the start, so that the list of texts holds the new message
    // alone.
    m_script.clear();
    driver.child<QLineEdit>("elocproduto")->setText("000099");
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window->rentabilidadeCodigo());
    EXPECT_EQ(texts(), QStringList{"Produto não cadastrado!"});

    ASSERT_TRUE(window->qrrentabilidade().locate("CODPRODUTO", "000003"));
    window->excluirRentabilidade();
    EXPECT_EQ(m_services->authorisations.last(), "Excluir RENTABILIDADE/4");
    // Taking out the 35 leaves 60 + 5 = 65, and the label has to follow at once.
    EXPECT_EQ(driver.child<QLabel>("ltotal_rentabilidade")->text(), "65,00%");
    window->gravar();
    ASSERT_FALSE(window->isEditing());
    // RENTABILIDADE holds the code of the product that is divided up, CODPRODUTO that of the part.
    EXPECT_EQ(value("select count(*) from c000078 where RENTABILIDADE = '000001'").toInt(), 2);
    EXPECT_EQ(value("select USA_RENTABILIDADE from c000025 where CODIGO = '000001'").toInt(), 1);

    // Rows added in an edit that is cancelled go with it.
    driver.child<QLineEdit>("elocproduto")->setText("000003");
    ASSERT_TRUE(window->rentabilidadeCodigo());
    driver.child<QLineEdit>("erentabilidade")->setText("10");
    // The tick was saved with the product, so adding a row now starts an edit by itself. The row
    // counts towards the label at once, 65 + 10 = 75.
    window->gravarRentabilidade();
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLabel>("ltotal_rentabilidade")->text(), "75,00%");
    window->cancelar();
    QCoreApplication::processEvents();
    EXPECT_EQ(value("select count(*) from c000078").toInt(), 2);
    // The page is chosen again after the cancel before its total is read, which must be back at
    // 65.
    driver.child<QTabWidget>("PageView1")->setCurrentIndex(6);
    EXPECT_EQ(driver.child<QLabel>("ltotal_rentabilidade")->text(), "65,00%");

    // A refused log-in clears nothing.
    m_services->authorised = false;
    // Switched off this late, so that the deletion above is still allowed and the refusal meets
    // the clearing of the rows.
    m_script.clear();
    m_script.answer(Button::Ok);
    window->limparRentabilidade();
    EXPECT_EQ(texts(), QStringList{"Acesso não permitido!"});
    EXPECT_EQ(value("select count(*) from c000078").toInt(), 2);
}

} // namespace

// The item type is chosen and kept: flour as raw material, petrol as fuel.
TEST_F(ProdutoRegisterTest, TheItemTypeIsChosenSavedAndShownAgain)
{
    setCounter("000025", "c000025", 200);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    auto *tipo = driver.child<QComboBox>("combo_tipo");
    // Ties the box to the list of types it is filled from, so an entry missing in the form is
    // noticed.
    EXPECT_EQ(tipo->count(), Tfrmproduto::itemTypes().size());
    struct Caso
    {
        const char *nome;
        const char *tipo;
    };
    QStringList codes;
    for (const Caso c : {Caso{"FARINHA DE TRIGO", "01 - Materia-Prima"},
                         Caso{"GASOLINA COMUM", "09 - Combustíveis"}}) {
        SCOPED_TRACE(c.nome);
        driver.click("bincluir");
        ASSERT_TRUE(window->isEditing());
        // Checked for the second product as well: a new product starts from the first type and
        // does not inherit Materia-Prima from the one before.
        EXPECT_EQ(tipo->currentText(), "00 - Mercadoria para Revenda");
        codes << driver.child<QLineEdit>("ecodigo")->text();
        driver.type("eproduto", c.nome);
        driver.type("evenda", "5");
        tipo->setCurrentIndex(tipo->findText(QString::fromUtf8(c.tipo)));
        m_script.answer(Button::Yes);
        driver.click("bgravar");
        // The first click may stop after filling in the default taxation, and then a second one is
        // needed to save.
        if (window->isEditing())
            driver.click("bgravar");
        ASSERT_FALSE(window->isEditing()) << texts().join(" | ").toStdString();
        EXPECT_EQ(value("select TIPO from c000025 where CODIGO = ?", {codes.last()}).toString(),
                  QString::fromUtf8(c.tipo));
    }
    // The register stands on the petrol product, so going back to the first shows that the box
    // follows the record.
    ASSERT_TRUE(window->posicionar(codes.first()));
    EXPECT_EQ(tipo->currentText(), "01 - Materia-Prima");
}

// The button of "Tributos:" opens the tax groups; the one chosen there fills the product's
// taxation without a question, the rates as whole numbers.
TEST_F(ProgramDatabaseProdutoTest, TheTaxGroupButtonCopiesTheChosenGroupsTaxation)
{
    product("000031", "BALDE PLASTICO 12L");
    // Only this group's NCM begins with 3924. The second group differs in each tax value, so
    // taking the wrong one could not pass.
    sql("insert into c000143 (CODIGO, DESCRICAO, NCM, CEST, CST, CFOP, ICMS, IPI, MVA) values "
        "('7', 'UTILIDADES PA', '39241000', '1400300', '060', '5405', 19, 5, 40)");
    sql("insert into c000143 (CODIGO, DESCRICAO, NCM, CST, ICMS) values "
        "('8', 'FERRAMENTAS', '82055900', '000', 12)");
    kd::lookups::registerForms(m_forms, *m_modulo);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    kd::ui::ModalRunner picker;
    picker.whenShown<kd::ui::LocateWindow>([](kd::ui::LocateWindow &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Grupo Tributário"));
        QTest::keyClicks(w.searchEdit(), QStringLiteral("3924"));
        // The first Return leaves the search text, the second, sent to the grid, chooses the row.
        // The window is closed by that choice.
        QTest::keyClick(w.searchEdit(), Qt::Key_Return);
        QTest::keyClick(w.grid(), Qt::Key_Return);
    });
    driver.click("balterar");
    driver.click("btributos");
    ASSERT_TRUE(picker.called());
    ASSERT_TRUE(window->isEditing());
    EXPECT_TRUE(m_script.calls().isEmpty());
    const kd::db::Dataset &p = window->dataset();
    EXPECT_EQ(p.field("CLASSIFICACAO_FISCAL").asString(), "39241000");
    EXPECT_EQ(p.field("CEST").asString(), "1400300");
    EXPECT_EQ(p.field("CST").asString(), "060");
    // The letter is not part of the tax group; it is derived from the CST that was copied.
    EXPECT_EQ(p.field("SITUACAO_TRIBUTARIA").asString(), "F");
    EXPECT_EQ(p.field("IND_CFOP_VENDA_DENTRO").asString(), "5405");
    EXPECT_DOUBLE_EQ(p.field("ALIQUOTA").asDouble(), 19.0);
    EXPECT_DOUBLE_EQ(p.field("IPI").asDouble(), 5.0);
    EXPECT_DOUBLE_EQ(p.field("MARGEM_AGREGADA").asDouble(), 40.0);
    EXPECT_EQ(driver.child<QLineEdit>("etributos")->text(), "UTILIDADES PA");
    driver.click("bgravar");
    // Joined into one text, so one comparison covers four columns. A null among them makes the
    // whole result null in SQL and fails the test.
    EXPECT_EQ(value("select CLASSIFICACAO_FISCAL || '|' || CEST || '|' || CST || '|' || TRIBUTOS "
                    "from c000025 where CODIGO = '000031'")
                  .toString(),
              "39241000|1400300|060|UTILIDADES PA");
}

// The fuel box shows in the fuel-station line of business only, the composition lines when
// the configuration asks for them.
TEST_F(ProdutoRegisterTest, TheFuelBoxAndTheCompositionLinesFollowTheConfiguration)
{
    const struct
    {
        int ramo;
        int composicao;
        bool fuel;
        bool lines;
    } cases[] = {{1, 0, false, false}, {4, 0, true, false}, {2, 1, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ramo * 10 + c.composicao);
        sql("update c000001 set RAMO_ATIVIDADE = ?, IND_MOSTRA_COMPOSICAO = ?",
            {c.ramo, c.composicao});
        // The configuration dataset is closed and opened again so that the next window reads the
        // values just written.
        m_modulo->qrconfig->close();
        m_modulo->qrconfig->open();
        auto window = openRegister();
        kd::testing::WindowDriver driver(*window, &m_script);
        // isHidden reports whether the box itself was hidden. isVisible would also be false when
        // the box merely lies on a page that is not showing.
        EXPECT_EQ(!driver.child<QWidget>("gbcombustivel")->isHidden(), c.fuel);
        EXPECT_EQ(!driver.child<QWidget>("gbcomposicao")->isHidden(), c.lines);
    }
}

// A shop with two branches deletes a product in both: the selection opens on "Del | Excluir",
// both branches are ticked and "F2 | Gravar" takes the product and its extra barcode from
// each branch's database.
TEST_F(ProgramDatabaseProdutoTest, WithTwoBranchesTickedTheProductGoesFromBoth)
{
    const QStringList cnpjs{QStringLiteral("04252011000110"), QStringLiteral("04252011000200")};
    // The branch files have to lie where the program itself looks for them, so both the folder and
    // the file names come from the frame's own functions.
    const QString folder = kd::frame::branchFolder();
    QDir().mkpath(folder);
    for (const QString &cnpj : cnpjs) {
        const QString file = kd::frame::branchDatabaseFile(folder, cnpj);
        kd::testing::TestDatabase::copyTemplate(
            QStringLiteral("catalogue"),
            [](kd::db::Connection &c) {
                kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
            },
            file);
        // A local of the loop, so the connection is gone before the register opens the same file.
        // The names differ by branch here and by prefix in the check below.
        kd::db::Connection branch(QStringLiteral("branch-") + cnpj,
                                  kd::testing::TestDatabase::embeddedParams(file));
        branch.open();
        // Two products in each branch: 000044 is to be deleted, 000045 has to stay and shows that
        // just the selected one goes.
        for (const char *code : {"000044", "000045"}) {
            kd::db::exec(branch,
                         QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, "
                                        "INVERTE_PRECO_QTD) values (?, 'TELHA ONDULADA', 39, 2)"),
                         {QString::fromLatin1(code)});
        }
        kd::db::exec(branch, QStringLiteral("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) "
                                            "values ('000001', '000044', '7891234500017')"));
    }
    product("000044", "TELHA ONDULADA", 39.0);

    RegisterOpeningAccess access;
    kd::frame::FrameServices services{*m_modulo, access};
    services.registerServices = m_services.get();
    kd::ui::FormRegistry forms;
    kd::catalogue::registerProductForms(forms, services);
    // The register is created with this main window as its parent, and the branch list is set on
    // it beforehand.
    kd::frame::TfrmPrincipal main(forms, &access);
    main.multiloja = true;
    main.multiloja_cnpjs = cnpjs;
    main.MultilojaIndexAtual = 0;
    // Declared after main and therefore destroyed before it, so the parent no longer has this
    // child when its own turn to delete children comes.
    std::unique_ptr<QDialog> window(forms.create(QStringLiteral("Tfrmproduto"), &main));
    ASSERT_NE(window, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    kd::testing::WindowDriver driver(*window, &m_script);
    kd::ui::ModalRunner selection;
    selection.whenShown<kd::companies::Tfrmmultiloja_selecao>(
        [](kd::companies::Tfrmmultiloja_selecao &w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Multi Loja - Seleção"));
            QListWidget *lojas = w.lojas();
            ASSERT_EQ(lojas->count(), 2);
            for (int i = 0; i < lojas->count(); ++i) {
                QListWidgetItem *item = lojas->item(i);
                // A branch that is already ticked is left alone, because a click would take the
                // tick away.
                if (item->checkState() != Qt::Checked) {
                    const QRect box = lojas->visualItemRect(item);
                    // The tick box sits at the left end of the row, so the click goes half a row
                    // height in from the left: 10 pixels for a row 20 high. A click in the middle
                    // would hit the text.
                    QTest::mouseClick(lojas->viewport(), Qt::LeftButton, {},
                                      QPoint(box.left() + box.height() / 2, box.center().y()));
                }
                EXPECT_EQ(item->checkState(), Qt::Checked) << i;
            }
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bgravar")),
                              Qt::LeftButton);
        });
    m_script.answer(Button::Ok); // "Procedimento concluído com sucesso!"
    driver.click("bexcluir");
    ASSERT_TRUE(selection.called());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Procedimento concluído com sucesso!")});
    for (const QString &cnpj : cnpjs) {
        SCOPED_TRACE(cnpj.toStdString());
        kd::db::Connection branch(QStringLiteral("check-") + cnpj,
                                  kd::testing::TestDatabase::embeddedParams(
                                      kd::frame::branchDatabaseFile(folder, cnpj)));
        branch.open();
        // list() joins the remaining codes into one text, so equality proves that 000045 is still
        // there and nothing else is.
        EXPECT_EQ(
            kd::db::scalar(branch, QStringLiteral("select list(CODIGO) from c000025")).toString(),
            QStringLiteral("000045"));
        EXPECT_EQ(kd::db::scalar(branch, QStringLiteral("select count(*) from c000055")).toInt(),
                  0);
    }
    // Two databases were changed, but the user log has one entry for the deletion and not one for
    // each branch.
    EXPECT_EQ(userLogEntries("Excluiu Produto - TELHA ONDULADA", 3), 1);
}

// The button of "Cód.Alíquota:" opens the rate list; the rate the clerk stands on there is the
// product's rate code.
TEST_F(ProdutoRegisterTest, TheRateButtonTakesTheRateChosenInTheList)
{
    product("000032", "CIMENTO CP II 50KG");
    // Two rates are needed: with the cursor on the first row by default, a mere Return would bring
    // T07 and hide whether the chosen row counts.
    sql("insert into c000023 (CODIGO, TRIBUTADO, PA) values ('T07', 'S', 7)");
    sql("insert into c000023 (CODIGO, TRIBUTADO, PA) values ('T19', 'S', 19)");
    kd::lookups::registerForms(m_forms, *m_modulo);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("balterar");
    kd::ui::ModalRunner rates;
    rates.whenShown<kd::ui::LocateWindow>([](kd::ui::LocateWindow &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Alíquotas"));
        w.grid()->setFocus();
        // Ctrl+End goes to the last cell of the grid, and so to the row of T19.
        QTest::keyClick(w.grid(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w.grid(), Qt::Key_Return);
    });
    driver.click("blocaliquota");
    ASSERT_TRUE(rates.called());
    EXPECT_EQ(driver.child<QLineEdit>("ecodaliquota")->text(), "T19");
    driver.click("bgravar");
    EXPECT_EQ(value("select CODALIQUOTA from c000025 where CODIGO = '000032'").toString(), "T19");
}
