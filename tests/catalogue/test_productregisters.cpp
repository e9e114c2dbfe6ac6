// What the four product registers do alike, each through its own window: a product with
// movements is made inactive instead of deleted, the search brings the product found onto
// the register, and a save that the database refuses is shown, leaves nothing and keeps what
// was typed for the save that follows.
#include "catalogue/product/tfrmloc_produto_auto.h"
#include "catalogue/product/tfrmproduto.h"
#include "catalogue/product/tfrmxloc_produto.h"
#include "catalogue/variants/tfrmproduto_auto.h"
#include "catalogue/variants/tfrmproduto_farma.h"
#include "catalogue/variants/tfrmproduto_ligth.h"
#include "platform/db/dataset.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/modalrunner.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

// One row for each register window: how to open it, what its boxes are called and the steps that
// differ. The test bodies use only these fields, so the same checks run unchanged on all the
// windows.
struct Register
{
    const char *name;
    // Gives the window as its base class and hands its ownership to the caller. The module,
    // services and forms are taken by reference and have to outlive the window.
    std::function<std::unique_ptr<kd::ui::RegisterWindow>(
        kd::frame::Tfrmmodulo &, kd::ui::RegisterServices &, kd::ui::FormRegistry &)>
        open;
    // The name box, and what a new product needs besides its name and barcode.
    const char *nameBox;
    const char *barcodeBox;
    std::function<void(kd::testing::WindowDriver &)> fill;
    // Looks for "DISCO" the register's way (its look-up window, or its own search box).
    std::function<void(kd::ui::RegisterWindow &, kd::testing::WindowDriver &)> search;
    // The barcode box is left; false keeps the focus there.
    std::function<bool(kd::ui::RegisterWindow &)> leaveBarcode;
};

// gtest names a failing row by its register.
void PrintTo(const Register &reg, std::ostream *out)
{
    *out << reg.name;
}

// Wraps a window's own leave rule, a member function, so that it can be called through the base
// class. The cast is not checked at run time: Window must be the type that the opener of the same
// row creates.
template<typename Window, typename Rule>
auto rule(Rule leave)
{
    // The member pointer is captured by value because the lambda is stored in kRegisters long
    // after this call has returned.
    return [leave](kd::ui::RegisterWindow &window) {
        return (static_cast<Window &>(window).*leave)();
    };
}

// The general look-up, opened by class name: the text typed, Enter, Enter on the first line.
void searchByLookUp(kd::ui::RegisterWindow &, kd::testing::WindowDriver &driver)
{
    // The handler is registered before the click, since the look-up appears while the click is
    // being handled and has to be answered there.
    kd::ui::ModalRunner runner;
    runner.whenShown<Tfrmxloc_produto>([](Tfrmxloc_produto &lookUp) {
        lookUp.findChild<QLineEdit *>("loc")->setText("DISCO");
        lookUp.search();
        lookUp.chooseCurrent();
    });
    driver.click("blocalizar");
    // Without this check a look-up that never opened would pass unnoticed here and show only as a
    // wrong product later.
    EXPECT_TRUE(runner.called());
}

// Gives a factory for one window type. The declared return type turns the pointer into one to the
// base class, so that different windows fit the same field of Register.
template<typename Window>
auto opener()
{
    return [](kd::frame::Tfrmmodulo &modulo, kd::ui::RegisterServices &services,
              kd::ui::FormRegistry &forms) -> std::unique_ptr<kd::ui::RegisterWindow> {
        return std::make_unique<Window>(modulo, services, &forms);
    };
}

// Holds only the recipes, no window, so nothing here needs a running application. The values are
// matched to the fields of Register by position: a field added there in the middle shifts each row
// here.
const Register kRegisters[] = {
    {"standard", opener<Tfrmproduto>(), "eproduto", "ecodbarra",
     [](kd::testing::WindowDriver &driver) {
         // This register gets a CFOP besides the price. Prices are typed with a decimal comma, as
         // text in the box, so the window's own conversion is tested as well.
         driver.type("eind_cfop_venda_dentro", "5102");
         driver.type("evenda", "4,50");
     },
     searchByLookUp, rule<Tfrmproduto>(&Tfrmproduto::sairCodbarra)},
    {"supermarket", opener<Tfrmproduto_ligth>(), "eproduto", "combocodbarra",
     [](kd::testing::WindowDriver &driver) {
         // Chosen by position and not by text, so the case depends on the list having at least one
         // item.
         driver.child<QComboBox>("episcofins")->setCurrentIndex(0);
         driver.type("evenda", "4,50");
     },
     [](kd::ui::RegisterWindow &window, kd::testing::WindowDriver &driver) {
         // No look-up window opens here: the text goes into the register's own search box and the
         // search is called directly, so no ModalRunner is needed.
         driver.type("elocalizar", "DISCO");
         static_cast<Tfrmproduto_ligth &>(window).pesquisar();
     },
     rule<Tfrmproduto_ligth>(&Tfrmproduto_ligth::sairCodbarra)},
    {"autoparts", opener<Tfrmproduto_auto>(), "DBEdit2", "combocodbarra",
     [](kd::testing::WindowDriver &driver) { driver.type("evenda", "4,50"); },
     [](kd::ui::RegisterWindow &, kd::testing::WindowDriver &driver) {
         // This look-up is searched by reference and not by description. DF-88 is the value the
         // search test stores in CODBARRA for DISCO DE FREIO, so the two must be changed together.
         kd::ui::ModalRunner runner;
         runner.whenShown<Tfrmloc_produto_auto>([](Tfrmloc_produto_auto &lookUp) {
             lookUp.findChild<QLineEdit *>("ereferencia")->setText("DF-88");
             lookUp.search();
             lookUp.choose();
         });
         driver.click("blocalizar");
         EXPECT_TRUE(runner.called());
     },
     rule<Tfrmproduto_auto>(&Tfrmproduto_auto::sairReferencia)},
    {"pharmacy", opener<Tfrmproduto_farma>(), "DBEdit2", "combocodbarra",
     [](kd::testing::WindowDriver &driver) { driver.type("evenda", "4,50"); }, searchByLookUp,
     rule<Tfrmproduto_farma>(&Tfrmproduto_farma::sairReferencia)},
};

// Joins the workstation fixture to gtest's parameters: each TEST_P below runs once for each row of
// kRegisters, and GetParam() gives the row in use.
class ProductRegistersTest :
    public kd::testing::WorkstationTest,
    public ::testing::WithParamInterface<Register>
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // An update and not an insert: it counts on row '0' being there already, and would change
        // nothing, without an error, if it were not.
        sql("update c000143 set CFOP = '5102', NCM = '12345678' where CODIGO = '0'");
    }

    std::unique_ptr<kd::ui::RegisterWindow> openRegister()
    {
        // A test may open several windows in turn, as the barcode cases do, but the look-up has to
        // be registered only once.
        if (!m_forms.contains(QStringLiteral("Tfrmxloc_produto"))) {
            // The factory keeps the fixture's this and reads its members when the look-up is
            // opened, so the forms must not be used once the fixture is gone. The owner is handed
            // on to the dialog's constructor.
            m_forms.add(QStringLiteral("Tfrmxloc_produto"), [this](QWidget *owner) -> QDialog * {
                return new Tfrmxloc_produto(*m_modulo, {}, &m_forms, owner);
            });
        }
        auto window = GetParam().open(*m_modulo, *m_services, m_forms);
        window->show();
        return window;
    }

    // The messages shown since the script was last cleared, in the order they appeared. Also used
    // to print what was shown when an expectation fails.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &call : m_script.calls())
            out << call.text;
        return out;
    }
};

TEST_P(ProductRegistersTest, AProductWithMovementsIsMadeInactiveInsteadOfDeleted)
{
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA,"
        " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO, IND_CFOP_VENDA_DENTRO)"
        " values ('000001', 'BORRACHA', 'UN', 5, 10, 2, 0, 0, 0, 'VENDA', '5102')");
    // This single movement is what stands in the way of the deletion.
    sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, DATA)"
        " values ('000001', '000001', 1, 3, 3, ?)",
        {QDateTime::currentDateTime()});
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // Kept when the offer is refused.
    m_script.answer(Button::Ok);
    // Answers are given in the order of the questions: Ok closes the notice that deletion is
    // impossible, No turns down the offer to make the product inactive.
    m_script.answer(Button::No);
    driver.click("bexcluir");
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000001'").toInt(), 0);
    // Drops the messages of the first round; otherwise the comparison below would find four texts
    // instead of two.
    m_script.clear();
    m_script.answer(Button::Ok);
    m_script.answer(Button::Yes);
    driver.click("bexcluir");
    EXPECT_EQ(texts(), (QStringList{"Este produto possue movimentações entradas/saídas! "
                                    "Impossível excluí-lo!",
                                    "Deseja inativar este produto?"}));
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000001'").toInt(), 1);
    // Making the product inactive must not touch its history: the movement is still there.
    EXPECT_EQ(value("select count(*) from c000032").toInt(), 1);
}

TEST_P(ProductRegistersTest, TheSearchBringsTheProductFoundOntoTheRegister)
{
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
        " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO) values"
        " ('000001', 'CABO DE VELA', 'UN', 5, 10, '7891234567895', 2, 0, 0, 0, 'VENDA')");
    // The name answers the searches for "DISCO" and the CODBARRA answers the autoparts search by
    // reference, so one row serves all the registers.
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
        " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO) values"
        " ('000002', 'DISCO DE FREIO', 'UN', 5, 10, 'DF-88', 2, 0, 0, 0, 'VENDA')");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // The register has to start on the other product, or the check after the search would pass
    // without any search.
    ASSERT_EQ(window->dataset().field("CODIGO").asString(), "000001");
    GetParam().search(*window, driver);
    EXPECT_EQ(window->dataset().field("CODIGO").asString(), "000002");
    // The box is checked besides the dataset, because the record could move while the window went
    // on showing the old name.
    EXPECT_EQ(driver.child<QLineEdit>(GetParam().nameBox)->text(), "DISCO DE FREIO");
}

TEST_P(ProductRegistersTest, ARefusedSaveLeavesNothingAndTheNextSaveStoresWhatWasTyped)
{
    const Register &reg = GetParam();
    setCounter("000025", "c000025", 3);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    ASSERT_TRUE(window->isEditing());
    // Read while the new row is still being edited. The queries at the end look for this same
    // code, so the second save has to keep the number given at the start.
    const QString code = window->dataset().field("CODIGO").asString();
    driver.type(reg.nameBox, "VELA DE IGNICAO");
    reg.fill(driver);
    // An opening stock makes the save write a movement as well as the product, which gives the
    // refused save more than one table to undo.
    driver.type("eestoque", "2");
    // Longer than the column: the database refuses the row.
    driver.type(reg.barcodeBox, QString(80, QLatin1Char('9')));
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    // An assertion that stops, because the next line reads the first call. Exactly one message
    // also means the failure is not reported twice.
    ASSERT_EQ(m_script.calls().size(), 1) << texts().join('|').toStdString();
    EXPECT_EQ(m_script.calls()[0].title, "Erro");
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(driver.child<QLineEdit>(reg.nameBox)->text(), "VELA DE IGNICAO");
    // The product, its movement and the row in c000142 belong to one save: after the refusal none
    // of the three tables may hold anything.
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000032").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000142").toInt(), 0);

    // No answer is prepared for the second save, which must go through without showing a message.
    m_script.clear();
    // Only the barcode is typed again. Name, price and stock have to come from what the window
    // kept after the refusal.
    driver.type(reg.barcodeBox, "7891234567895");
    driver.click("bgravar");
    EXPECT_TRUE(m_script.calls().isEmpty()) << texts().join('|').toStdString();
    ASSERT_FALSE(window->isEditing());
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = ?", {code}).toString(),
              "VELA DE IGNICAO");
    EXPECT_EQ(value("select CODBARRA from c000025 where CODIGO = ?", {code}).toString(),
              "7891234567895");
    // The quantity 2 typed before the refused save must arrive exactly once, as the movement of
    // type 0.
    EXPECT_EQ(value("select count(*) from c000032 where CODPRODUTO = ? and MOVIMENTO = 0 and"
                    " QTDE = 2",
                    {code})
                  .toInt(),
              1)
        << "one opening movement, none left by the refused save";
}

// The main barcode is refused when another product holds it, on insert and on change alike,
// a change that keeps the product's own barcode saves, and a shop that lets products share a
// barcode is let.
TEST_P(ProductRegistersTest, ABarcodeOfAnotherProductIsRefusedOnInsertAndOnChange)
{
    const Register &reg = GetParam();
    struct Case
    {
        const char *name;
        bool inserting;
        const char *barcode;
        // Written to VERIFICA_COD_BARRA: 1 lets products share a barcode, 0 does not.
        bool repeatAllowed;
        bool refused;
    };
    // The order matters because the cases share one database. A refused case expects no product
    // named ARRUELA LISA, and the third case stores that name on 000001, so the refused cases must
    // come before those that save.
    const Case cases[] = {
        {"insert with a taken barcode", true, "7891234567895", false, true},
        {"change to a taken barcode", false, "7891234567895", false, true},
        {"change keeping its own barcode", false, "7890000000007", false, false},
        {"insert with a taken barcode the shop allows", true, "7891234567895", true, false},
    };
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
        " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO, IND_CFOP_VENDA_DENTRO,"
        " PISCOFINS) values ('000001', 'ARRUELA', 'UN', 5, 10, '7890000000007', 2, 0, 0, 0,"
        " 'VENDA', '5102', 'N')");
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
        " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO, IND_CFOP_VENDA_DENTRO,"
        " PISCOFINS) values ('000002', 'CABO DE VELA', 'UN', 5, 10, '7891234567895', 2, 0, 0,"
        " 0, 'VENDA', '5102', 'N')");
    // Codes 000001 and 000002 are taken by the rows above, so new products start at 3.
    setCounter("000025", "c000025", 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_script.clear();
        sql("update c000001 set VERIFICA_COD_BARRA = ?", {c.repeatAllowed ? 1 : 0});
        // The module holds the configuration row it has already read; without the refresh the
        // window would still follow the previous case's setting.
        m_modulo->qrconfig->refresh();
        auto window = openRegister();
        kd::testing::WindowDriver driver(*window, &m_script);
        ASSERT_EQ(window->dataset().field("CODIGO").asString(), "000001");
        driver.click(c.inserting ? "bincluir" : "balterar");
        ASSERT_TRUE(window->isEditing());
        driver.type(reg.nameBox, "ARRUELA LISA");
        // A change starts from values that are already stored, so only an insert has to fill the
        // rest. The stock of 0 is typed for the insert alone.
        if (c.inserting) {
            reg.fill(driver);
            driver.type("eestoque", "0");
        }
        driver.type(reg.barcodeBox, c.barcode);
        // An answer is prepared only where a message is expected, so that a case which should save
        // has none waiting.
        if (c.refused)
            m_script.answer(Button::Ok);
        driver.click("bgravar");
        if (c.refused) {
            ASSERT_EQ(texts(), (QStringList{"Já existe um produto cadastro com este código de "
                                            "barra! Verifique"}));
            EXPECT_EQ(m_script.calls()[0].title, "Atenção");
            EXPECT_TRUE(window->isEditing());
            // The barcode box may be a combo box whose inner edit holds the focus, so a focused
            // child counts as the box itself.
            auto *box = driver.child<QWidget>(reg.barcodeBox);
            QWidget *focused = window->focusWidget();
            EXPECT_TRUE(focused == box || box->isAncestorOf(focused));
            EXPECT_EQ(value("select count(*) from c000025 where PRODUTO = 'ARRUELA LISA'").toInt(),
                      0);
        } else {
            EXPECT_TRUE(m_script.calls().isEmpty()) << texts().join('|').toStdString();
            ASSERT_FALSE(window->isEditing());
            const QString code = window->dataset().field("CODIGO").asString();
            // True for both kinds of case: a change must still be on 000001, and an insert must
            // have got some other code.
            EXPECT_EQ(code == "000001", !c.inserting);
            EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = ?", {code}).toString(),
                      "ARRUELA LISA");
            EXPECT_EQ(value("select CODBARRA from c000025 where CODIGO = ?", {code}).toString(),
                      c.barcode);
        }
    }
}

// A database that fails when the barcode box is left must not let through a barcode another
// product holds: the failure is shown and the box keeps the focus.
TEST_P(ProductRegistersTest, ABarcodeIsNotTakenWhenTheDatabaseCannotSayWhoseItIs)
{
    const Register &reg = GetParam();
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
        " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO, IND_CFOP_VENDA_DENTRO,"
        " PISCOFINS) values ('000001', 'CABO DE VELA', 'UN', 5, 10, '7891234567895', 2, 0, 0,"
        " 0, 'VENDA', '5102', 'N')");
    setCounter("000025", "c000025", 2);
    // With sharing off, the rule has to ask the database who holds the barcode, and that is the
    // question made to fail below.
    sql("update c000001 set VERIFICA_COD_BARRA = 0");
    m_modulo->qrconfig->refresh();
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    ASSERT_TRUE(window->isEditing());
    driver.type(reg.barcodeBox, "7891234567895");
    // Closed only after the typing, so that the failure falls on the leave rule and not on opening
    // the window or starting the insert.
    m_modulo->Conexao.close();
    m_script.answer(Button::Ok);
    // The result is kept and the connection opened again before anything is checked, because a
    // failing ASSERT would leave the test at once with the database still closed.
    const bool accepted = reg.leaveBarcode(*window);
    m_modulo->Conexao.open();
    EXPECT_FALSE(accepted);
    ASSERT_EQ(m_script.calls().size(), 1) << texts().join('|').toStdString();
    // The title tells the two refusals apart: "Erro" is the failed query, while a barcode found on
    // another product is announced under "Atenção".
    EXPECT_EQ(m_script.calls()[0].title, "Erro");
    EXPECT_TRUE(window->isEditing());
}

// The register's name becomes the end of the test name. gtest accepts only letters, digits and
// underscores there, and no name twice, which limits what kRegisters may use.
INSTANTIATE_TEST_SUITE_P(ProductRegisters, ProductRegistersTest, ::testing::ValuesIn(kRegisters),
                         [](const ::testing::TestParamInfo<Register> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
