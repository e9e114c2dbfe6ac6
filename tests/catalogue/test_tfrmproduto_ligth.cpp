/*
 * Runs the lighter product register window against its database tables, from typed keys to stored
 * columns. A test seeds products, movements or extra barcodes, opens the window, and drives it by
 * box and button names or by calling its public steps. It then compares table values, recorded
 * dialogs and what the boxes show. Dialog answers are queued before the click that needs them, and
 * the end of an edit is often waited for on the event loop before the next step. Saving rules,
 * dates, search, extra barcodes, the movement period, deletion, the menu and the change mode are
 * covered.
 */
#include "catalogue/variants/tfrmproduto_ligth.h"
#include "eventwait.h"
#include "frame/commands.h"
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
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

class LigthRegisterTest : public kd::testing::WorkstationTest
{
protected:
    // Settings that the window takes on opening, such as the registered forms and the change mode,
    // have to be in place before this call.
    std::unique_ptr<Tfrmproduto_ligth> openRegister()
    {
        auto window = std::make_unique<Tfrmproduto_ligth>(*m_modulo, *m_services, &m_forms);
        window->show();
        return window;
    }

    // PISCOFINS is filled because the save refuses a product without it, so a seeded row can be
    // changed and saved at once. The type is a parameter to allow values this register does not
    // write itself.
    void product(const QString &code, const QString &name, const QString &tipo = "VENDA",
                 const QString &barcode = {})
    {
        sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA, CODBARRA,"
            " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, TIPO, PISCOFINS)"
            " values (?, ?, 'UN', 5, 10, ?, 2, 0, 0, 0, ?, 'S')",
            {code, name, barcode, tipo});
    }

    QStringList texts() const
    {
        QStringList out;
        for (const auto &call : m_script.calls())
            out << call.text;
        return out;
    }

    // A new product with what a save needs, not yet saved.
    void fillNew(kd::testing::WindowDriver &driver, const QString &name)
    {
        // Inclusion comes first, as it opens the new record that the boxes fill. Price, name and
        // PIS/COFINS are the three things the save checks.
        driver.click("bincluir");
        driver.type("eproduto", name);
        driver.type("evenda", "4,50");
        driver.child<QComboBox>("episcofins")->setCurrentIndex(0);
    }
};

TEST_F(LigthRegisterTest, TheBoxesStoreTheirColumnsAndTheDisplayReadsThemBack)
{
    setCounter("000025", "c000025", 40);
    // Written in capitals with an accent, unlike the Materia-Prima that this register stores, yet
    // it must select the same item at index 2.
    product("000010", "FARINHA", "MATÉRIA-PRIMA");
    // A type that matches no item leaves the box without a selection, index -1.
    product("000011", "SABAO", "OUTRA COISA");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    auto *tipo = driver.child<QComboBox>("combo_tipo");
    EXPECT_EQ(tipo->currentIndex(), 2) << "a product stored by the auto-parts register";
    window->dataset().next();
    EXPECT_EQ(tipo->currentIndex(), -1);
    // Changed without choosing an item: saved as a sale item.
    window->alterar();
    driver.click("bgravar");
    EXPECT_EQ(value("select TIPO from c000025 where CODIGO = '000011'").toString(), "VENDA");

    fillNew(driver, "ACUCAR MASCAVO");
    // Counter 40 gives code 000040, under which the saved row is looked up below.
    EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), "000040");
    tipo->setCurrentIndex(2);
    driver.type("eestoque", "3");
    driver.type("epreco_promocao", "3,99");
    driver.type("einicio_promocao", "01/12/2026");
    driver.type("efim_promocao", "20/12/2026");
    driver.click("bgravar");
    // Fatal, because the queries below need the saved row. The dialog texts show what stopped the
    // save.
    ASSERT_FALSE(window->isEditing()) << texts().join('|').toStdString();
    EXPECT_EQ(value("select TIPO from c000025 where CODIGO = '000040'").toString(),
              "Materia-Prima");
    // The scale box was left unticked, which is stored as 2 and not 0. Ticking it further down
    // stores 1.
    EXPECT_EQ(value("select USA_BALANCA from c000025 where CODIGO = '000040'").toInt(), 2);
    EXPECT_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000040'").toDouble(), 4.5);
    EXPECT_EQ(value("select ESTOQUE from c000025 where CODIGO = '000040'").toDouble(), 3.0);
    // The stock of 3 typed at inclusion must also leave one movement of kind 0 for the same
    // quantity.
    EXPECT_EQ(value("select count(*) from c000032 where CODPRODUTO = '000040' and MOVIMENTO = 0"
                    " and QTDE = 3")
                  .toInt(),
              1);
    // The time of the last change is already set by the inclusion, not just by later changes.
    EXPECT_FALSE(value("select ULTIMA_ALTERACAO from c000025 where CODIGO = '000040'").isNull());
    EXPECT_EQ(userLogEntries("Incluiu Produto - ACUCAR MASCAVO", 1), 1);
    // After the save the window stays on the new product and shows what was stored.
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "ACUCAR MASCAVO");
    EXPECT_EQ(tipo->currentIndex(), 2);
    EXPECT_EQ(driver.child<QLineEdit>("efim_promocao")->text(), "20/12/2026");

    // Clearing the promotion price empties both dates.
    window->alterar();
    driver.type("epreco_promocao", "0");
    // Called directly in place of leaving the price box. A price of zero means no promotion, so
    // its dates have no meaning any more.
    window->sairPromocao();
    EXPECT_TRUE(driver.child<QLineEdit>("einicio_promocao")->text().isEmpty());
    EXPECT_TRUE(driver.child<QLineEdit>("efim_promocao")->text().isEmpty());
    driver.child<QCheckBox>("ebalanca")->setChecked(true);
    driver.click("bgravar");
    // The emptied box must be stored as null, not as some default date.
    EXPECT_TRUE(value("select DATA_PROMOCAO from c000025 where CODIGO = '000040'").isNull());
    EXPECT_EQ(value("select USA_BALANCA from c000025 where CODIGO = '000040'").toInt(), 1);
}

// The register's dates are typed by keys: read without separators, kept blank as no date, and
// an impossible one (a fifth digit of the year included) refused by its caption with nothing
// stored, instead of being cut by a mask or stored as none.
TEST_F(LigthRegisterTest, TheDatesAreStoredAsTypedOrRefusedByTheirCaption)
{
    // One date box to type into, the column it is stored in, and the outcome expected: a stored
    // date, none, or a refusal naming the box's caption.
    struct Case
    {
        const char *box;
        const char *column;
        const char *typed;
        QDate stored; // null: none stored, or refused when there is a refusal
        const char *refusal;
    };
    // 31/02/2027 is a day that does not exist, and 28/12/20262 would be valid if its last digit
    // were cut off. Both have to be refused rather than mended.
    const Case cases[] = {
        {"edata_cadastro", "DATA_CADASTRO", "15032027", QDate(2027, 3, 15), nullptr},
        {"efim_promocao", "FIM_PROMOCAO", "15032027", QDate(2027, 3, 15), nullptr},
        {"einicio_promocao", "DATA_PROMOCAO", "", QDate(), nullptr},
        {"edata_cadastro", "DATA_CADASTRO", "31/02/2027", QDate(), "Data Cad.:"},
        {"edata_cadastro", "DATA_CADASTRO", "28/12/20262", QDate(), "Data Cad.:"},
        {"efim_promocao", "FIM_PROMOCAO", "31/02/2027", QDate(), "Até:"},
    };
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        m_script.clear();
        // Taken before each case, because accepted cases leave their rows behind and the count
        // grows as the loop runs.
        const int before = value("select count(*) from c000025").toInt();
        // Each case gets its own name, so the later query by PRODUTO finds this case's row and not
        // an earlier one.
        const QString name = QStringLiteral("CAMISETA GOLA %1").arg(++made);
        fillNew(driver, name);
        // A promotion price is needed, since a zero price would empty the promotion dates by
        // itself and hide the result of the typing.
        driver.type("epreco_promocao", "3,99");
        // Gives the start box a date first, so the blank case proves that a filled date can be
        // removed again.
        driver.type("einicio_promocao", "01/03/2027");
        auto *box = driver.child<kd::ui::DateBox>(QString::fromLatin1(c.box));
        // Clears what the box already holds, such as the start date just typed. With an empty text
        // no key follows and the box stays blank.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        if (c.refusal) {
            m_script.answer(Button::Ok);
            driver.click("bgravar");
            // The message quotes both the caption and the text exactly as typed, so the user sees
            // which box to correct.
            EXPECT_EQ(
                texts(),
                QStringList{
                    QStringLiteral(u"A data digitada em \"%1\" não é uma data válida: \"%2\"!")
                        .arg(QString::fromUtf8(c.refusal), QString::fromLatin1(c.typed))});
            // A refused save leaves the edit open with the typed text in place, and no row has
            // been added.
            EXPECT_TRUE(window->isEditing());
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(value("select count(*) from c000025").toInt(), before);
            // Gives up the refused product so that the next case can begin a new inclusion.
            window->cancelar();
            continue;
        }
        driver.click("bgravar");
        ASSERT_FALSE(window->isEditing()) << texts().join('|').toStdString();
        // A column name cannot be bound as a parameter, so it is put into the text, while the
        // product name is bound.
        const QVariant stored = value(QStringLiteral("select %1 from c000025 where PRODUTO = ?")
                                          .arg(QLatin1String(c.column)),
                                      {name});
        // A null column converts to an invalid QDate, which equals the QDate() of the blank case.
        EXPECT_EQ(stored.toDate(), c.stored);
    }
}

TEST_F(LigthRegisterTest, TheSaveChecksThePriceFirstThenTheNameThenPisCofins)
{
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    // Takes away any selection, so that price, name and PIS/COFINS are all missing at once and the
    // first message shows which is checked first.
    driver.child<QComboBox>("episcofins")->setCurrentIndex(-1);
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts(), QStringList{"Favor Informar O Preço de Venda!"});
    // Each round supplies just the value last asked for, so the next message must come from the
    // next check in order.
    driver.type("evenda", "2");
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts().last(), "Favor informar o nome do produto!");
    driver.type("eproduto", "SAL");
    m_script.answer(Button::Ok);
    driver.click("bgravar");
    EXPECT_EQ(texts().last(), "Favor informar o PIS/COFINS do produto!");
    EXPECT_EQ(m_script.calls().last().title, "Atenção");
    EXPECT_TRUE(window->isEditing());
    // Three refused saves must leave no row at all, not even a partial one.
    EXPECT_EQ(value("select count(*) from c000025").toInt(), 0);
}

TEST_F(LigthRegisterTest, FieldRulesOfBarcodeRateAndCancel)
{
    setCounter("000025", "c000025", 1);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.click("bincluir");
    EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), "000001");
    EXPECT_TRUE(window->sairCodbarra());
    // An empty barcode takes the product's code without leading zeros: 000001 gives 1.
    EXPECT_EQ(driver.child<QComboBox>("combocodbarra")->currentText(), "1");

    struct Rate
    {
        const char *typed;
        bool accepted;
    };
    // Covers a number outside the accepted rates, zero, an accepted rate and a text that is no
    // number.
    for (const Rate &rate :
         {Rate{"4", false}, Rate{"0", true}, Rate{"18", true}, Rate{"x", false}}) {
        // Queued for the accepted rates as well, though no dialog is expected to use it there.
        m_script.answer(Button::Ok);
        driver.type("ealiq", rate.typed);
        EXPECT_EQ(window->sairAliquota(), rate.accepted) << rate.typed;
        if (!rate.accepted) {
            EXPECT_EQ(texts().last(), "Aliquota fora da faixa!");
            // A refused rate is put back to 0, so it cannot stay in the box and be saved later.
            EXPECT_EQ(driver.child<QLineEdit>("ealiq")->text(), "0");
        }
    }
    m_script.clear();

    // Cancelling gives the code back: the next inclusion shows the same code.
    driver.click("bcancelar");
    // The cancel is waited for, since clicking for a new inclusion while the old one is still open
    // would not test the returned code.
    EXPECT_TRUE(kd::testing::processEventsUntil([&] { return !window->isEditing(); }));
    driver.click("bincluir");
    EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), "000001");
}

TEST_F(LigthRegisterTest, TheSearchFindsByBarcodeExtraBarcodeOrName)
{
    product("000001", "ARROZ TIPO 1", "VENDA", "7891000100103");
    product("000002", "FEIJAO PRETO", "VENDA", "7891000200209");
    product("000003", "FEIJAO CARIOCA");
    // Product 000003 has no barcode of its own, so the second search can find it through this
    // extra barcode table alone.
    sql("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000001', '000003',"
        " '7890000000017')");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    struct Search
    {
        const char *text;
        const char *product;
    };
    // Four ways to the same result: main barcode, extra barcode, the beginning of a name in small
    // letters, and the product code.
    for (const Search &s : {Search{"7891000200209", "000002"}, Search{"7890000000017", "000003"},
                            Search{"arr", "000001"}, Search{"000002", "000002"}}) {
        driver.type("elocalizar", s.text);
        window->pesquisar();
        // A hit opens the product for change at once and narrows the dataset to that one record.
        EXPECT_TRUE(window->isEditing()) << s.text;
        EXPECT_EQ(driver.child<QLineEdit>("ecodigo")->text(), s.product) << s.text;
        EXPECT_EQ(window->dataset().recordCount(), 1) << s.text;
        // Ends the change that the hit began, so the next search starts from a window that is not
        // editing.
        driver.click("bcancelar");
        ASSERT_TRUE(kd::testing::processEventsUntil([&] { return !window->isEditing(); }))
            << s.text;
    }
    EXPECT_TRUE(m_script.calls().isEmpty());

    m_script.answer(Button::Ok);
    // Twenty digits are more than a 64-bit integer can hold, so the text must end in the not-found
    // message and not in a failed conversion. Digits and names have separate messages, ending in
    // three exclamation marks and in one.
    driver.type("elocalizar", "99999999999999999999");
    window->pesquisar();
    EXPECT_EQ(texts(), QStringList{"Produto não encontrado!!!"});
    EXPECT_EQ(m_script.calls().last().title, "AViso");
    m_script.answer(Button::Ok);
    driver.type("elocalizar", "MACARRAO");
    window->pesquisar();
    EXPECT_EQ(texts().last(), "Produto não encontrado!");
    EXPECT_FALSE(window->isEditing());
}

TEST_F(LigthRegisterTest, ExtraBarcodesAreKeptWithTheSaveAndRefusedWhenTaken)
{
    product("000005", "REFRIGERANTE", "VENDA", "VARIOS");
    // Belongs to product 000009, which is not in the product table. The barcode counts as taken
    // all the same.
    sql("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000001', '000009',"
        " '7890000000024')");
    // Row 000001 is in use, so the counter starts at 2 to keep a new extra barcode from getting
    // the same code.
    setCounter("000055", "c000055", 2);
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    window->alterar();
    // The list of extra barcodes is opened before one is added, both here and after the cancel.
    window->verCodigos();
    EXPECT_TRUE(window->incluirCodigo("7890000000031"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window->incluirCodigo("7890000000024"));
    EXPECT_EQ(texts(), QStringList{"Existe um produto cadastrado com este Código"});
    driver.click("bcancelar");
    ASSERT_TRUE(kd::testing::processEventsUntil([&] { return !window->isEditing(); }));
    // The barcode was accepted, but it belongs to the edit: cancelling must drop it together with
    // the other changes.
    EXPECT_EQ(value("select count(*) from c000055 where CODPRODUTO = '000005'").toInt(), 0);

    window->alterar();
    window->verCodigos();
    EXPECT_TRUE(window->incluirCodigo("7890000000031"));
    driver.click("bgravar");
    // The same barcode is accepted again after the cancel, and this time the save writes it.
    EXPECT_EQ(value("select count(*) from c000055 where CODPRODUTO = '000005'").toInt(), 1);
}

// The movement period is typed as a date box reads it; a date that cannot be is refused by
// the period's caption and the list stays as it was, never read as "no limit".
TEST_F(LigthRegisterTest, TheMovementPeriodIsReadAsTypedOrRefusedByItsCaption)
{
    product("000001", "BISCOITO");
    // Two entries, 3 in March and 5 in April. A period that let both through would total 8, so the
    // total tells whether the filter worked.
    for (const auto &[code, qtde, day] :
         {std::tuple{"000001", 3, QDate(2027, 3, 15)}, {"000002", 5, QDate(2027, 4, 20)}})
        sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, DATA)"
            " values (?, '000001', 1, ?, ?, ?)",
            {QString::fromLatin1(code), qtde, qtde, QDateTime(day, QTime(9, 0))});
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    driver.child<QTabWidget>("PageView1")->setCurrentIndex(2);
    // Typed without separators. The first and last day of March leave out the April entry, for a
    // total of 3,000.
    driver.type("di_entrada", "01032027");
    driver.type("df_entrada", "31032027");
    driver.click("bfiltrar_entrada");
    EXPECT_TRUE(m_script.calls().isEmpty()) << texts().join(" | ").toStdString();
    EXPECT_EQ(driver.child<QLabel>("eentrada")->text(), "3,000");

    // April has 30 days, and the second text has a fifth digit in its year. Taken as no limit,
    // either would let the April entry in and turn the total into 8,000.
    for (const char *impossible : {"31/04/2027", "30/04/20272"}) {
        SCOPED_TRACE(impossible);
        m_script.clear();
        driver.type("df_entrada", QString::fromLatin1(impossible));
        m_script.answer(Button::Ok);
        driver.click("bfiltrar_entrada");
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_TRUE(m_script.calls()[0].text.contains("Período:"));
        // The total from the last good period must still be shown after a refusal.
        EXPECT_EQ(driver.child<QLabel>("eentrada")->text(), "3,000");
    }
}

TEST_F(LigthRegisterTest, DeletionInactivatesAMovedProductAndDeletesAnUnmovedOne)
{
    product("000001", "BISCOITO");
    product("000002", "BOLACHA");
    sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, DATA)"
        " values ('000001', '000001', 1, 3, 3, ?)",
        {QDateTime::currentDateTime()});
    // Product 000002 has an extra barcode but no movement. The barcode must not stop the deletion
    // and has to go with it.
    sql("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000001', '000002',"
        " '7890000000017')");
    auto window = openRegister();
    kd::testing::WindowDriver driver(*window, &m_script);
    // The first answer closes the notice that the product has movements, the second accepts making
    // it inactive instead.
    m_script.answer(Button::Ok);
    m_script.answer(Button::Yes);
    driver.click("bexcluir");
    EXPECT_EQ(texts(), (QStringList{"Este produto possue movimentações entradas/saídas! "
                                    "Impossível excluí-lo!",
                                    "Deseja inativar este produto?"}));
    // The row is kept with SITUACAO 1, and the window shows the new state without being opened
    // again.
    EXPECT_EQ(value("select SITUACAO from c000025 where CODIGO = '000001'").toInt(), 1);
    EXPECT_TRUE(driver.child<QCheckBox>("rsituacao")->isChecked());

    m_script.clear();
    // Moves on to product 000002, as the inactive product is still in the dataset.
    window->dataset().next();
    driver.click("bexcluir");
    EXPECT_EQ(value("select count(*) from c000025 where CODIGO = '000002'").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000055").toInt(), 0);
    EXPECT_EQ(userLogEntries("Excluiu Produto - BOLACHA", 3), 1);
}

TEST_F(LigthRegisterTest, MenuEntriesOfLaterWindowsStayDisabledUntilRegistered)
{
    // The factory returns null because no entry is triggered here. Having the name registered
    // before the window opens is enough to enable its entry.
    m_forms.add(QStringLiteral("Tfrmgrupo"), [](QWidget *) -> QDialog * { return nullptr; });
    auto window = openRegister();
    QMenu *menu = window->funcoes();
    ASSERT_NE(menu, nullptr);
    for (QAction *action : menu->actions()) {
        // Entries are tied to forms by object name, so the one named like the registered form must
        // be enabled and the others must carry the not-available tip.
        const bool registered = action->objectName() == QLatin1String("Tfrmgrupo");
        EXPECT_EQ(action->isEnabled(), registered) << action->text().toStdString();
        EXPECT_EQ(action->toolTip() == kd::frame::notAvailableText(), !registered)
            << action->text().toStdString();
    }
    QStringList captions;
    for (QAction *action : menu->actions())
        captions << action->text();
    EXPECT_TRUE(captions.contains("Atualizar Check-Out (PDV)"));
    EXPECT_TRUE(captions.contains("Natureza de Operação - CFOP"));
}

TEST_F(LigthRegisterTest, ChangeModeOpensOnTheProductAndClosesAfterTheSave)
{
    product("000007", "LEITE INTEGRAL");
    product("000008", "LEITE DESNATADO");
    // Mode 1 with a product code asks the window to open in change mode. Both are set before it is
    // built.
    m_modulo->modo_cadastro_produto = "1";
    m_modulo->codigo_produto_editar = "000008";
    auto window = openRegister();
    // The window enters the change through the event loop after it is shown, so the boxes must not
    // be read before this wait ends.
    ASSERT_TRUE(kd::testing::processEventsUntil([&] { return window->isEditing(); }));
    kd::testing::WindowDriver driver(*window, &m_script);
    // The second product is asked for, so a window that merely stayed on its first record would
    // fail here.
    EXPECT_EQ(driver.child<QLineEdit>("eproduto")->text(), "LEITE DESNATADO");
    driver.type("evenda", "6,20");
    driver.click("bgravar");
    // The window closes itself after the save, but the local pointer still owns the object.
    EXPECT_TRUE(kd::testing::processEventsUntil([&] { return !window->isVisible(); }));
    // The mode is put back to 0, so the next opening is an ordinary one.
    EXPECT_EQ(m_modulo->modo_cadastro_produto, "0");
    EXPECT_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000008'").toDouble(), 6.2);
    // The neighbouring product keeps its seeded price of 10, proof that the change went to the
    // chosen row.
    EXPECT_EQ(value("select PRECOVENDA from c000025 where CODIGO = '000007'").toDouble(), 10.0);
}

TEST_F(LigthRegisterTest, PictureOfTheRegister)
{
    // Skipped unless the variable is set, so an ordinary run writes nothing to disk.
    const QByteArray folder = qgetenv("KARDOMIR_SCREENS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENS names the folder for the picture";
    product("000030", "CAFE TORRADO 500G", "VENDA", "7891234567895");
    auto window = openRegister();
    // Grabbing before the window is exposed could save an unpainted picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(folder) + "/tfrmproduto_ligth.png"));
}

} // namespace
