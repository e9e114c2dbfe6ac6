/*
 * Checks three product pickers: what they list for a given text, and what they hand back when a
 * line is chosen or the window is left. The main look-up joins products to their balance rows, so
 * a product held in two branches appears twice, and a long result is read page by page as the list
 * is scrolled. Choices come back through fields of the shared m_modulo, and for the two smaller
 * pickers also through the window itself. Several tests open a second window after a first choice,
 * to show that old results do not survive.
 */
#include "catalogue/product/tfrmloc_produto_auto.h"
#include "catalogue/product/tfrmloc_produto_ligth.h"
#include "catalogue/product/tfrmxloc_produto.h"
#include "platform/db/dataset.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

// A product with balance rows in two branches, an inactive one, a gridded one and one of a
// supplier and brand of its own.
class ProductLookupTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // Inserting a product also brings its c000100 row into being, which is why the next
        // statement updates that row and the one after only has to add the second branch.
        product("000001", "ARROZ TIPO 1", 0, "7891000000011");
        sql("update c000100 set CODFILIAL = '000001', ESTOQUE_ATUAL = 5"
            " where CODPRODUTO = '000001'");
        sql("insert into c000100 (CODPRODUTO, CODFILIAL, ESTOQUE_ATUAL) values"
            " ('000001', '000002', 7)");
        product("000002", "FEIJAO COM ARROZ", 0, "7891000000028");
        product("000003", "ARROZ VELHO", 1, "7891000000035");
        product("000004", "TENIS CORRIDA", 0, "7891000000042");
        // The barcode of this size belongs to c000021, not to the product, and shares no prefix
        // with the product's own. A search on 978000004 can therefore succeed only through the
        // grid row.
        sql("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE) values"
            " ('000001', '000004', '38', '9780000040012', 1)");
        product("000005", "PASTILHA FREIO", 0, "PF-2210");
        sql("insert into c000009 (CODIGO, NOME) values ('000009', 'BOSCH LTDA')");
        sql("insert into c000019 (CODIGO, NOME) values ('000019', 'BOSCH')");
        // Supplier and brand have different codes and slightly different names, so a test can tell
        // which of the two was used or shown.
        sql("update c000025 set CODFORNECEDOR = '000009', CODMARCA = '000019',"
            " AUTO_APLICACAO = 'GOL 1.0 2010', PRECOVENDA = 89.9 where CODIGO = '000005'");
    }

    // A situacao of 1 marks the product inactive. The price of 10.5 is what the tests on returned
    // results expect to get back.
    void product(const char *code, const char *name, int situacao, const char *barcode)
    {
        sql("insert into c000025 (CODIGO, PRODUTO, SITUACAO, CODBARRA, UNIDADE, PRECOVENDA,"
            " INVERTE_PRECO_QTD) values (?, ?, ?, ?, 'UN', 10.5, 2)",
            {code, name, situacao, barcode});
    }

    // Opens the look-up with a rights check that gives a fixed answer and notes each function
    // asked for. The check refers to the fixture, so the window must not outlive it. It is shown
    // at once because the tests send it keys.
    std::unique_ptr<Tfrmxloc_produto> lookup(QString acessoAnswer = QStringLiteral("SIM"))
    {
        auto window = std::make_unique<Tfrmxloc_produto>(
            *m_modulo,
            [this, acessoAnswer](const QString &, const QString &funcao) {
                m_asked << funcao;
                return acessoAnswer;
            },
            &m_forms);
        window->show();
        return window;
    }

    // The codes listed, one per line, in order.
    static QStringList listed(const kd::db::Dataset &query)
    {
        QStringList codes;
        // recordCount() covers the lines read so far. For a long result this gives the pages
        // fetched up to now, not everything that matches.
        for (int row = 0; row < query.recordCount(); ++row)
            codes << query.rowValue(row, query.fieldIndex("CODIGO")).toString();
        return codes;
    }

    // By default it looks for active products with the text anywhere in the name.
    void searchFor(Tfrmxloc_produto &window, const QString &text, int reference = 1, int by = 0,
                   int situation = 0)
    {
        // The three choices are made before the text is typed and Return pressed, so that the
        // search runs with them.
        window.findChild<QComboBox *>("combo_localizar")->setCurrentIndex(by);
        window.findChild<QComboBox *>("combo_referencia")->setCurrentIndex(reference);
        window.findChild<QComboBox *>("combo_situacao")->setCurrentIndex(situation);
        kd::testing::WindowDriver driver(window, &m_script);
        driver.type("loc", text);
        QTest::keyClick(driver.child<QLineEdit>("loc"), Qt::Key_Return);
    }

    QStringList m_asked;
};

TEST_F(ProductLookupTest, NameSearchesListOneLinePerBalanceRowOfActiveProducts)
{
    struct Case
    {
        const char *text;
        int reference; // 0 INÍCIO, 1 PARTE
        int by;        // 0 NOME, 1 CODIGO, 2 CÓD.BARRAS
        int situation; // 0 active, 1 inactive, 2 all
        // A code is repeated once per balance row, so 000001 is expected twice.
        QStringList codes;
    };
    // ARROZ at the start leaves out 000002, which has it further on, and 000003, which is
    // inactive. Anywhere in the name it also finds 000002. A barcode typed while searching by name
    // still finds its product. An empty text lists nothing, while an asterisk lists everything in
    // the chosen situation.
    const Case cases[] = {
        {"ARROZ", 0, 0, 0, {"000001", "000001"}},
        {"arroz", 1, 0, 0, {"000001", "000001", "000002"}},
        {"ARROZ", 1, 0, 1, {"000003"}},
        {"ARROZ", 0, 0, 2, {"000001", "000001", "000003"}},
        {"000002", 0, 1, 0, {"000002"}},
        {"789100000004", 0, 2, 0, {"000004"}},
        {"978000004", 0, 2, 0, {"000004"}}, // a grid cell's barcode finds its product
        {"978000004", 0, 0, 0, {"000004"}},
        {"XYZ", 1, 0, 0, {}}, // nothing found: an empty list
        {"", 1, 0, 0, {}},
        {"*", 1, 0, 1, {"000003"}},
    };
    auto window = lookup();
    // One window serves all the cases, so each search also has to replace the list left by the one
    // before, down to an empty one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        searchFor(*window, QString::fromUtf8(c.text), c.reference, c.by, c.situation);
        QStringList got = listed(window->query());
        if (QString::fromLatin1(c.text) == "*")
            got.sort();
        // Compares order and repetitions as well as the codes found.
        EXPECT_EQ(got, c.codes);
    }
}

// Whatever way the look-up finds its lines, they must equal those of a plain LIKE over the whole
// table. The expected list is therefore computed for each term instead of being written out.
TEST_F(ProductLookupTest, ASearchByPartListsTheLinesOfAScanOfEveryProduct)
{
    product("000006", "Açúcar Cristal", 0, "7891000000059");
    product("000007", "ACUCAR MASCAVO", 0, "7891000000066");
    product("000008", "CONTRAPARTE do Eixo", 0, "7891000000073");
    product("000009", "PARTE ELÉTRICA", 1, "7891000000080");
    product("000010", "100% ALGODÃO", 0, "7891000000097");
    // Chosen for the awkward spots: lower case, accents, a trailing space, a match in mid-word,
    // text as short as two letters and text that matches nothing. The % and _ are left unescaped
    // in the comparison query, so they act as wildcards: OZ_V matches ARROZ VELHO, the underscore
    // standing for the space.
    const char *const terms[] = {"ARROZ", "rroz",  "RROZ T", "açúcar",  "AÇÚ",      "ACUCAR",
                                 "çúc",   "parte", "PARTE ", "ARTE DO", "elétrica", "ALGODÃO",
                                 "0% A",  "OZ_V",  "EIJ",    "XYZW",    "FE"};
    auto window = lookup();
    for (int situation : {0, 1, 2}) {
        for (const char *term : terms) {
            SCOPED_TRACE(term);
            SCOPED_TRACE(situation);
            const QString text = QString::fromUtf8(term);
            // One line per balance row, ordered by name then code as the look-up lists them.
            QStringList plain;
            // A query of its own on the same connection, so the expected lines owe nothing to the
            // window's dataset.
            QSqlQuery q(m_modulo->Conexao.sql());
            // The cast gives the pattern a length of its own instead of that of the column it is
            // compared with. The situation is tested in three places: 2 lets everything through, 1
            // takes the inactive and 0 the rest.
            ASSERT_TRUE(q.prepare(
                "select P.CODIGO from c000025 P join c000100 E on E.CODPRODUTO = P.CODIGO"
                " where upper(P.PRODUTO) like cast(? as varchar(1024))"
                " and (? = 2 or (? = 1 and P.SITUACAO = 1) or (? = 0 and P.SITUACAO <> 1))"
                " order by upper(P.PRODUTO), P.CODIGO"));
            // Bound by position, so the order matters: the pattern first, then the situation once
            // for each of its three placeholders. The term is put in upper case here to match
            // upper(P.PRODUTO).
            for (const QVariant &v :
                 {QVariant(QLatin1Char('%') + text.toUpper() + QLatin1Char('%')),
                  QVariant(situation), QVariant(situation), QVariant(situation)})
                q.addBindValue(v);
            ASSERT_TRUE(q.exec());
            while (q.next())
                plain << q.value(0).toString();
            // Set rather than typed: the key simulation knows no accented letters.
            window->findChild<QComboBox *>("combo_localizar")->setCurrentIndex(0);
            window->findChild<QComboBox *>("combo_referencia")->setCurrentIndex(1);
            window->findChild<QComboBox *>("combo_situacao")->setCurrentIndex(situation);
            kd::testing::WindowDriver driver(*window, &m_script);
            driver.child<QLineEdit>("loc")->setText(text);
            QTest::keyClick(driver.child<QLineEdit>("loc"), Qt::Key_Return);
            EXPECT_EQ(listed(window->query()), plain);
        }
    }
}

// A word many products carry: the first page comes at once, and the list scrolled to its end
// reads on until it holds every line, in the order of a plain read.
TEST_F(ProductLookupTest, ACommonWordListsAPageAtOnceAndTheRestAsTheListIsScrolledToItsEnd)
{
    for (int i = 1; i <= 2300; ++i) {
        // Codes run from 000101 to 002400, clear of the five products SetUp() made.
        const QString code = QStringLiteral("%1").arg(100 + i, 6, 10, QLatin1Char('0'));
        // Names out of the codes' order, and a fifth of them an inactive product.
        sql("insert into c000025 (CODIGO, PRODUTO, SITUACAO, UNIDADE, PRECOVENDA,"
            " INVERTE_PRECO_QTD) values (?, ?, ?, 'UN', 1, 2)",
            {code,
             QStringLiteral("%1 ARROZ %2").arg(i % 2 ? "SACO" : "FARDO").arg(7919 * i % 2300),
             i % 5 == 0 ? 1 : 0});
    }
    // Both kinds of search have to page: first text anywhere in the name, then text at its start.
    for (int reference : {1, 0}) {
        SCOPED_TRACE(reference);
        const QString text = reference == 1 ? QStringLiteral("ARROZ") : QStringLiteral("SACO ARR");
        QStringList plain;
        QSqlQuery q(m_modulo->Conexao.sql());
        ASSERT_TRUE(
            q.prepare("select P.CODIGO from c000025 P join c000100 E on E.CODPRODUTO = P.CODIGO"
                      " where upper(P.PRODUTO) like cast(? as varchar(1024)) and P.SITUACAO <> 1"
                      " order by upper(P.PRODUTO), P.CODIGO"));
        // The leading wildcard is what makes it a search by part; without it the name has to begin
        // with the text.
        q.addBindValue(reference == 1 ? "%" + text + "%" : text + "%");
        ASSERT_TRUE(q.exec());
        while (q.next())
            plain << q.value(0).toString();
        // Guards the test itself, which shows nothing unless the result outgrows a page. The
        // shorter list is SACO ARR: 1150 odd numbers less the 230 inactive among them leave 920.
        ASSERT_GT(plain.size(), 900);

        auto window = lookup();
        searchFor(*window, text, reference);
        const int firstPage = window->query().recordCount();
        EXPECT_LT(firstPage, plain.size());
        // The first page must be the beginning of the full ordered list, not just some of its
        // lines.
        EXPECT_EQ(listed(window->query()), plain.mid(0, firstPage));
        auto *grid = window->findChild<QWidget *>("GRID");
        // Ten rounds at most, so a list that stops growing fails the final comparison instead of
        // looping for ever.
        for (int read = 0; read < 10 && window->query().recordCount() < plain.size(); ++read) {
            // Taken before the key is sent: the count is also the number of the last line, which
            // Ctrl+End makes the current one.
            const int line = window->query().recordCount();
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            // Lets work the key press has queued run before the position is checked.
            QCoreApplication::processEvents();
            // The line reached stays the current one while more are read behind it.
            EXPECT_EQ(window->query().recNo(), line);
        }
        // Equal to the plain read, so no line was lost or repeated where two pages meet.
        EXPECT_EQ(listed(window->query()), plain);
    }
}

TEST_F(ProductLookupTest, TheTwoBranchLinesCarryEachBranchsStock)
{
    auto window = lookup();
    searchFor(*window, "ARROZ TIPO", 0);
    ASSERT_EQ(window->query().recordCount(), 2);
    QStringList stocks;
    for (int row = 0; row < 2; ++row)
        stocks << window->query().rowValue(row, window->query().fieldIndex("CODFILIAL")).toString()
                      + "="
                      + QString::number(
                          window->query()
                              .rowValue(row, window->query().fieldIndex("ESTOQUE_ATUAL"))
                              .toDouble());
    // Both lines have the same name and code, so the list's order does not settle which branch
    // comes first. Sorting keeps the test from depending on it.
    stocks.sort();
    EXPECT_EQ(stocks, QStringList({"000001=5", "000002=7"}));
}

TEST_F(ProductLookupTest, EnterInTheListGivesTheFiveResultsAndEscFromTheTextGivesNone)
{
    {
        auto window = lookup();
        searchFor(*window, "FEIJAO", 0);
        // Only one name begins with FEIJAO, so the current line is the product wanted without
        // moving in the grid.
        QTest::keyClick(window->findChild<QWidget *>("GRID"), Qt::Key_Return);
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_EQ(QStringList({m_modulo->loc_retorno1, m_modulo->loc_retorno2,
                               m_modulo->loc_retorno3, m_modulo->loc_retorno4}),
                  QStringList({"000002", "FEIJAO COM ARROZ", "7891000000028", "UN"}));
        // The price comes back as text with a decimal comma and no padding zeros.
        EXPECT_EQ(m_modulo->loc_retorno5, "10,5");
    }
    // The module still holds the results of the choice above. Finding them empty after Esc shows
    // that the look-up clears them, so a caller cannot take an old choice for a new one.
    auto window = lookup();
    searchFor(*window, "FEIJAO", 0);
    QTest::keyClick(window->findChild<QWidget *>("loc"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(m_modulo->loc_retorno1.isEmpty());
    EXPECT_TRUE(m_modulo->loc_retorno5.isEmpty());
}

TEST_F(ProductLookupTest, TheChosenSalePriceGoesBackAsANumberAndEscLeavesNone)
{
    // Three places, as the catalogue keeps a sale price.
    sql("update c000025 set PRECOVENDA = 10.125 where CODIGO = '000002'");
    m_modulo->loc_valor5 = 1.0; // what an earlier look-up left
    {
        auto window = lookup();
        searchFor(*window, "FEIJAO", 0);
        QTest::keyClick(window->findChild<QWidget *>("GRID"), Qt::Key_Return);
        ASSERT_TRUE(m_modulo->loc_valor5.has_value());
        // The number carries the full three places. 10.125 is exact in binary, so the comparison
        // does not hide a rounding.
        EXPECT_DOUBLE_EQ(*m_modulo->loc_valor5, 10.125);
        EXPECT_EQ(m_modulo->loc_retorno5, "10,125");
    }
    auto window = lookup();
    searchFor(*window, "FEIJAO", 0);
    QTest::keyClick(window->findChild<QWidget *>("loc"), Qt::Key_Escape);
    // It held 10.125 from the choice above. An empty optional lets the caller tell no choice from
    // a price of zero.
    EXPECT_FALSE(m_modulo->loc_valor5.has_value());
}

TEST_F(ProductLookupTest, AGivenTextListsTheNamesThatBeginWithIt)
{
    Tfrmxloc_produto window(*m_modulo, {}, &m_forms);
    // Set before the window is shown: the opening itself runs the search, with no Return pressed.
    // It goes by the start of the name, so 000002, with ARROZ further on, is missing.
    window.findChild<QLineEdit *>("loc")->setText("arroz");
    window.show();
    EXPECT_EQ(listed(window.query()), QStringList({"000001", "000001"}));
}

TEST_F(ProductLookupTest, ASupplierChosenInTheSideListListsItsProducts)
{
    auto window = lookup();
    window->findChild<QComboBox *>("combo_localizar")->setCurrentIndex(3); // FORNECEDOR
    kd::testing::WindowDriver driver(*window, &m_script);
    // When searching by supplier the text does not list products: it brings up a side list of
    // suppliers. Return there picks one, hides the side list and fills the main one with that
    // supplier's products.
    driver.type("loc", "bos");
    auto *side = driver.child<QWidget>("grid_lista");
    ASSERT_TRUE(side->isVisible());
    QTest::keyClick(side, Qt::Key_Return);
    EXPECT_FALSE(side->isVisible());
    EXPECT_EQ(listed(window->query()), QStringList({"000005"}));
}

TEST_F(ProductLookupTest, ARefusedRightOpensNoRegister)
{
    auto window = lookup(QStringLiteral("NAO"));
    bool opened = false;
    m_forms.add("Tfrmproduto", [&opened](QWidget *) -> QDialog * {
        opened = true;
        return nullptr;
    });
    m_script.answer(Button::Ok);
    QTest::keyClick(window->findChild<QWidget *>("loc"), Qt::Key_F2);
    // The right is asked for once, before anything opens; the refusal then gives one message and
    // leaves the module's changed flag alone.
    EXPECT_EQ(m_asked, QStringList({"02.01"}));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Acesso não permitido!");
    EXPECT_EQ(m_script.calls()[0].title, "Atenção");
    EXPECT_FALSE(opened);
    EXPECT_FALSE(m_modulo->produto_alterado);
}

TEST_F(ProductLookupTest, TheAutoPartsSearchFindsByReferenceAndApplication)
{
    Tfrmloc_produto_auto window(*m_modulo);
    window.show();
    kd::testing::WindowDriver driver(window, &m_script);
    // This window searches as the text is typed, without Return. The reference is matched against
    // the barcode column, regardless of case: pf-22 finds PF-2210.
    driver.type("ereferencia", "pf-22");
    EXPECT_EQ(listed(window.query()), QStringList({"000005"}));
    // Emptied so that the next search rests on the application text alone.
    driver.type("ereferencia", "");
    driver.type("eaplicacao", "gol");
    EXPECT_EQ(listed(window.query()), QStringList({"000005"}));
    EXPECT_EQ(driver.child<QLabel>("lmarca")->text(), "BOSCH");
    driver.type("eaplicacao", "palio");
    EXPECT_TRUE(listed(window.query()).isEmpty());
    // The search before it found nothing, so the list is filled again to have a line to choose.
    driver.type("eaplicacao", "gol");

    QTest::keyClick(driver.child<QWidget>("GRID"), Qt::Key_Return);
    // A choice is reported in three places: the general result, the module's product code and the
    // window's own code.
    EXPECT_EQ(m_modulo->loc_retorno1, "000005");
    EXPECT_EQ(m_modulo->codigo_produto_loc, "000005");
    EXPECT_EQ(window.codigoProdutoAuto(), "000005");
}

TEST_F(ProductLookupTest, LeavingTheAutoPartsSearchKeepsTheHighlightedProductOnly)
{
    Tfrmloc_produto_auto window(*m_modulo);
    window.show();
    kd::testing::WindowDriver driver(window, &m_script);
    driver.type("eproduto", "tenis");
    driver.click("bsair");
    // Leaving by the button still gives the highlighted product through the window, but not
    // through the module. A caller that reads the module's code therefore sees no choice.
    EXPECT_EQ(window.codigoProdutoAuto(), "000004");
    EXPECT_TRUE(m_modulo->codigo_produto_loc.isEmpty());
}

TEST_F(ProductLookupTest, TheLightPickerGivesTheCodeOrNothing)
{
    Tfrmloc_produto_ligth picker(m_modulo->Conexao);
    // The caller supplies the statement and opens the query; the picker works on the lines it is
    // given.
    picker.query().setSql("select CODIGO, PRODUTO, UNIDADE, PRECOVENDA from c000025"
                          " order by CODIGO");
    picker.query().open();
    // Record numbers start at 1, so 2 is the second line, product 000002.
    picker.query().setRecNo(2);
    picker.show();
    kd::testing::WindowDriver driver(picker, &m_script);
    driver.click("bselecionar");
    EXPECT_EQ(picker.codigoProdutoLigth(), "000002");
    // Selecting closes the query, so it has to be opened again before the picker is shown a second
    // time.
    EXPECT_FALSE(picker.query().isOpen());

    picker.query().open();
    picker.show();
    driver.click("bcancelar");
    // The code kept from the first use must go as well, or cancelling would look like choosing
    // 000002 again.
    EXPECT_TRUE(picker.codigoProdutoLigth().isEmpty());
}

} // namespace
