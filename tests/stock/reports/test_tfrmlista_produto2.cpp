// The product reports window over a small catalogue: header lines and filters, the enabling
// rules, the computed fields, the period reports' bounds and sums, and the golden exports.
#include "stock/reports/tfrmlista_produto2.h"

#include "frame/datamodule.h"
#include "platform/db/transaction.h"
#include "stock/reports/productreports.h"
#include "stockreportfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>

#include <set>
#include <tuple>

namespace kd::testing {
namespace {

using namespace stock::reports;

// Fixture that keeps one report window open for a whole test. A test stores its data, sets filters
// on m_window, calls run() and then reads what was captured: header lines, template name and
// printed rows. Filters stay set between runs until the test changes them.
class ProductReportsTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // These registers hold the groups, subgroups, supplier and brand whose names the tests
        // expect without inserting them, such as 000001 MERCEARIA and 000012 DOCES.
        stockRegisters(db());
        m_reports = std::make_unique<StockReportServices>(*m_modulo);
        m_window = std::make_unique<Tfrmlista_produto2>(*m_modulo, *m_reports);
        // Called directly, without show(). A test that asks for isVisible() has to show the window
        // itself, since a child of a hidden window reports false.
        m_window->FormShow();
        period(QDate(2026, 3, 1), QDate(2026, 3, 31));
    }
    void TearDown() override
    {
        // The window works on m_modulo and goes before the base teardown.
        m_window.reset();
        WorkstationTest::TearDown();
    }

    db::Connection &db() { return m_modulo->Conexao; }
    // Sets the window's two date fields. Both days are meant as whole days, the last one up to its
    // evening.
    void period(const QDate &first, const QDate &last)
    {
        m_window->ldataini_remarcado()->setDate(first);
        m_window->ldatafim_remarcado()->setDate(last);
    }
    static QDateTime at(int year, int month, int day, int hour = 10, int minute = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }
    // Runs the report through "Visualizar"; keeps the header row and the template's name.
    bool run(int position)
    {
        // Changing the position also applies the enabling rules of the chosen report. Choosing the
        // position already shown sends no change.
        m_window->combo_relatorio()->setCurrentIndex(position);
        // What the last run captured is cleared first. A report that fails before its preview then
        // leaves these empty and cannot pass on old values.
        m_header = report::RowSet();
        m_template.clear();
        m_pages.clear();
        // The runner takes the place of the preview and is called with the finished report during
        // visualizar(). It is set again on each run and fills the three members by reference.
        m_window->setPreviewRunner([&](report::Report &r) {
            // The header is copied so that it can be read once the preview is over. If the dataset
            // is missing or of another type, m_header stays empty.
            if (auto *h = dynamic_cast<report::RowSet *>(r.dataset(QStringLiteral("fxrelatorio"))))
                m_header = *h;
            m_template = r.fileName();
            for (const report::SpreadsheetRow &row : r.spreadsheetRows()) {
                QStringList texts;
                for (const report::SpreadsheetCell &cell : row)
                    texts << cell.text;
                // Each printed row becomes one text with its cells parted by bars, for instance
                // "000040|ARROZ|UN|1,000|3,000|2,000".
                m_pages << texts.join(QLatin1Char('|'));
            }
        });
        return m_window->visualizar();
    }
    QString line(int n) const
    {
        // The header dataset has one row; n picks its column, so line(3) reads LINHA3.
        return m_header.at(0, QStringLiteral("LINHA%1").arg(n)).toString();
    }
    QVariant headerValue(const char *column) const
    {
        return m_header.at(0, QString::fromLatin1(column));
    }
    QStringList rowsOf(const char *dataset, const QStringList &columns) const
    {
        const report::RowSet *rows = m_window->rows(QString::fromLatin1(dataset));
        return rows ? cellsOf(*rows, columns) : QStringList{QStringLiteral("<none>")};
    }
    // Prepares what a search window will return, under that window's name. It must be called
    // before selecionar() opens the search.
    void answer(const char *lookup, const char *code, const char *name)
    {
        m_reports->answers.insert(QString::fromLatin1(lookup),
                                  {QString::fromLatin1(code), QString::fromLatin1(name)});
    }

    // Declared before m_window, which is built on it, so that members are destroyed in the right
    // order: the window first.
    std::unique_ptr<StockReportServices> m_reports;
    std::unique_ptr<Tfrmlista_produto2> m_window;
    // Copy of the last run's header row, read through line() and headerValue().
    report::RowSet m_header;
    // File name of the template the last run used; empty if the run did not reach its preview.
    QString m_template;
    // Printed rows of the last run, in print order.
    QStringList m_pages;
};

// Sets six filters, runs, clears them and runs again, all in one window, since a header line left
// over from an earlier run shows up only when the window is used twice.
TEST_F(ProductReportsTest, FiltersWriteTheirHeaderLinesAndNoLineOutlivesItsRun)
{
    stockProduct(db(), "000040", "ARROZ", 10, [](Row &r) { r.set("CST", QStringLiteral("060")); });
    answer("Tfrmxloc_produto", "000040", "ARROZ");
    answer("Tfrmxloc_grupo", "000001", "MERCEARIA");
    answer("Tfrmxloc_subgrupo", "000011", "GRAOS");
    answer("Tfrmxloc_fornecedor", "000012", "DISTRIBUIDORA");
    answer("Tfrmxloc_marca", "000003", "TIO JOAO");
    answer("Tfrmxloc_cst", "060", "TRIBUTADA POR ST");
    // Each call puts the prepared answer into its list as "code name" and selects it, which makes
    // it the filter of the next run.
    for (QComboBox *c :
         {m_window->combo_produto(), m_window->combo_grupo(), m_window->combo_subgrupo(),
          m_window->combo_fornecedor(), m_window->combo_marca(), m_window->combo_cst()})
        m_window->selecionar(c);

    ASSERT_TRUE(run(EstoqueSintetica));
    EXPECT_EQ(line(1), QStringLiteral("RELAÇÃO DE PRODUTOS - SINTÉTICA"));
    // The group line replaces the product line, the CST line the brand line.
    EXPECT_EQ(line(3), QStringLiteral("GRUPO: 000001 MERCEARIA"));
    EXPECT_EQ(line(4), QStringLiteral("SUBGRUPO: 000011 GRAOS"));
    // The three trailing blanks here and on the CST line belong to the expected text.
    EXPECT_EQ(line(5), QStringLiteral("FORNECEDOR: 000012 DISTRIBUIDORA   "));
    EXPECT_EQ(line(6), QStringLiteral("CST: 060 TRIBUTADA POR ST   "));
    EXPECT_EQ(line(7), QString());
    // The names come from the registers by the product's own codes. The product also has to pass
    // the five other filters to be listed at all.
    EXPECT_EQ(rowsOf("fsproduto", {"CODIGO", "FORNECEDOR", "MARCA", "GRUPO", "SUBGRUPO"}),
              QStringList{"000040 DISTRIBUIDORA TIO JOAO MERCEARIA GRAOS"});
    EXPECT_TRUE(m_template.endsWith(QStringLiteral("f000025.xml"))) << m_template.toStdString();
    // The log uses its own title, without accents and worded differently from LINHA1.
    EXPECT_EQ(m_reports->log.last(),
              QStringLiteral("0:Abriu Relatorio Produtos - RELACAO DE ESTOQUE - SINTETICA"));

    // Index 0 means no filter. The entries chosen before stay in the lists, which the last step of
    // this test relies on.
    for (QComboBox *c :
         {m_window->combo_produto(), m_window->combo_grupo(), m_window->combo_subgrupo(),
          m_window->combo_fornecedor(), m_window->combo_marca(), m_window->combo_cst()})
        c->setCurrentIndex(0);
    ASSERT_TRUE(run(InventarioAtual));
    EXPECT_EQ(line(1), QStringLiteral("INVENTÁRIO DE ESTOQUE ATUAL"));
    // LINHA2 to LINHA7 must be empty now; the six filter texts of the first run were written into
    // this range.
    for (int n = 2; n <= 7; ++n)
        EXPECT_EQ(line(n), QString()) << "LINHA" << n;

    // A product chosen alone names it; the production register writes no title at all.
    m_window->combo_produto()->setCurrentIndex(2);
    // Index 2 still holds 000040 from the earlier search. With no group chosen, the product keeps
    // LINHA3 for itself.
    ASSERT_TRUE(run(ControleProducao));
    EXPECT_EQ(line(1), QString());
    EXPECT_EQ(line(3), QStringLiteral("PRODUTO: 000040 ARROZ"));
}

// Walks through all report positions and compares every control with lists kept in the test. A
// rule changed in the window has to be changed here too, which makes an accidental change visible.
TEST_F(ProductReportsTest, EnablingRulesOverTheThirtyPositions)
{
    // The rules as lists of positions, written apart from the window's own table.
    const std::set<int> inventario{1, 3, 4, 10, 26};
    const std::set<int> cst{0, 2, 21, 22};
    const std::set<int> periodo{9, 11, 17, 18, 19, 20, 21, 22, 24, 26, 29};
    const std::set<int> semGrupo{21, 22};
    const std::set<int> semFornecedor{21, 22, 29, 18};
    const std::set<int> semMarca{21, 22, 28, 29, 18};
    const std::set<int> produto{25, 16, 28, 29, 18};
    const std::set<int> semOrdem{29, 18};
    const std::set<int> semEstoque{29, 18, 28};
    // Shown for real because isVisible() is checked below.
    m_window->show();
    // The rules apply on a change of the report, so the walk starts from the last one.
    m_window->combo_relatorio()->setCurrentIndex(kProductReportCount - 1);
    auto in = [](const std::set<int> &s, int p) { return s.count(p) > 0; };
    // Position 18 as an example: the period group is shown and the product list enabled, the group
    // list stays enabled, while supplier, brand, order, type, situation and stock are disabled, as
    // are inventory and CST.
    for (int p = 0; p < kProductReportCount; ++p) {
        SCOPED_TRACE(p);
        m_window->combo_relatorio()->setCurrentIndex(p);
        EXPECT_EQ(m_window->combo_inventario()->isEnabled(), in(inventario, p));
        EXPECT_EQ(m_window->combo_cst()->isEnabled(), in(cst, p));
        EXPECT_EQ(m_window->grem()->isVisible(), in(periodo, p));
        EXPECT_EQ(m_window->grem()->isEnabled(), in(periodo, p));
        EXPECT_EQ(m_window->combo_grupo()->isEnabled(), !in(semGrupo, p));
        EXPECT_EQ(m_window->combo_fornecedor()->isEnabled(), !in(semFornecedor, p));
        EXPECT_EQ(m_window->combo_marca()->isEnabled(), !in(semMarca, p));
        EXPECT_EQ(m_window->combo_produto()->isEnabled(), in(produto, p));
        EXPECT_EQ(m_window->pdesconto()->isVisible(), p == Etiquetas);
        auto *caption = m_window->findChild<QLabel *>(QStringLiteral("ltext_remarcado"));
        // The caption is found by its object name and dereferenced next, so a renamed label must
        // stop the test here.
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->isVisible(), p == ResumoFiscal);
        for (QComboBox *c :
             {m_window->COMBO_ORDEM(), m_window->combo_tipo(), m_window->combo_situacao()})
            EXPECT_EQ(c->isEnabled(), !in(semOrdem, p)) << c->objectName().toStdString();
        // The stock list has a set of its own: position 28 disables it but leaves order, type and
        // situation enabled.
        EXPECT_EQ(m_window->combo_estoque()->isEnabled(), !in(semEstoque, p));
    }
    // Back from the entries to the first report: the four lists are enabled again.
    m_window->combo_relatorio()->setCurrentIndex(Entradas);
    m_window->combo_relatorio()->setCurrentIndex(EstoqueSintetica);
    for (QComboBox *c : {m_window->combo_estoque(), m_window->COMBO_ORDEM(),
                         m_window->combo_tipo(), m_window->combo_situacao()})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
}

// Four active products at 0.5, 0, -1 and 5 mark the limits of the stock filters, and two more
// cover a missing and an inactive situation.
TEST_F(ProductReportsTest, StockAndSituationFiltersKeepTheRightProducts)
{
    stockProduct(db(), "000001", "MEIO", 0.5);
    stockProduct(db(), "000002", "ZERO", 0);
    stockProduct(db(), "000003", "NEGATIVO", -1);
    stockProduct(db(), "000004", "CHEIO", 5);
    // A product whose situation is null counts as active: it is listed under "Ativo" and missing
    // under "Inativo". Its stock of 3 keeps it out of the two shortage cases.
    stockProduct(db(), "000005", "SEM SITUACAO", 3, [](Row &r) { r.set("SITUACAO", QVariant()); });
    stockProduct(db(), "000006", "INATIVO", 3, [](Row &r) { r.set("SITUACAO", 1); });
    struct Case
    {
        const char *estoque;
        const char *situacao;
        QStringList codes;
    };
    // The filters overlap on purpose. 0.5 is listed both without stock and with stock, and -1 both
    // as without stock and as negative, while 0 is never "COM ESTOQUE".
    const Case cases[] = {
        {"SEM ESTOQUE", "Ativo", {"000001", "000002", "000003"}},
        {"ESTOQUE NEGATIVO", "Ativo", {"000003"}},
        {"COM ESTOQUE", "Ativo", {"000001", "000004", "000005"}},
        {"TODOS", "Inativo", {"000006"}},
        {"TODOS", "Todos", {"000001", "000002", "000003", "000004", "000005", "000006"}},
    };
    // The expected lists are in code order, so the report's order is fixed before the loop; the
    // filters set in the loop do not change it.
    m_window->COMBO_ORDEM()->setCurrentIndex(1); // by code
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.estoque) + " / " + c.situacao);
        m_window->combo_estoque()->setCurrentText(QString::fromUtf8(c.estoque));
        m_window->combo_situacao()->setCurrentText(QString::fromUtf8(c.situacao));
        ASSERT_TRUE(run(EstoqueSintetica));
        EXPECT_EQ(rowsOf("fsproduto", {"CODIGO"}), c.codes);
    }
}

TEST_F(ProductReportsTest, SerialsWithoutStockAreTheSoldOnes)
{
    // The product has 1 in stock during both runs. The filter therefore has to go by the situation
    // of each serial, 1 for in stock and 2 for sold, and not by the product's balance.
    stockProduct(db(), "000040", "CELULAR", 1);
    for (const auto &[code, serial, situacao] :
         {std::tuple{"000001", "AAA", 1}, std::tuple{"000002", "BBB", 2}})
        Row(QStringLiteral("C000022"))
            .set("CODIGO", QString::fromLatin1(code))
            .set("CODPRODUTO", QStringLiteral("000040"))
            .set("SERIAL", QString::fromLatin1(serial))
            .set("SITUACAO", situacao)
            .insert(db());
    m_window->combo_estoque()->setCurrentText(QStringLiteral("SEM ESTOQUE"));
    ASSERT_TRUE(run(EstoqueSeriais));
    EXPECT_EQ(rowsOf("fsproduto_serial", {"SERIAL"}), QStringList{"BBB"});
    m_window->combo_estoque()->setCurrentText(QStringLiteral("COM ESTOQUE"));
    ASSERT_TRUE(run(EstoqueSeriais));
    EXPECT_EQ(rowsOf("fsproduto_serial", {"SERIAL"}), QStringList{"AAA"});
}

// Follows one product with 4 in stock, a sale price of 100 and a minimum of 10 through several
// reports, each of which derives other fields from the same row.
TEST_F(ProductReportsTest, ComputedFieldsOfTheProductRows)
{
    // The cash discount is a setting of the shop, not of the product, so it is written before the
    // first run.
    sql(QStringLiteral("UPDATE c000001 SET DESCONTO_AVISTA = 10"));
    stockProduct(db(), "000040", "ARROZ", 4, [](Row &r) {
        r.set("PRECOVENDA", 100.0)
            .set("ESTOQUEMINIMO", 10.0)
            .set("CST", QStringLiteral("060"))
            .set("ALIQUOTA", 17.0);
    });
    ASSERT_TRUE(run(PrecosAPrazo));
    // 100 less the 10 percent discount gives 90. NOME_ALIQUOTA joins the CST and the rate with
    // nothing between them: "060" and "17,00%".
    EXPECT_EQ(rowsOf("fsproduto", {"PRECOVENDA", "PRECO", "NOME_ALIQUOTA"}),
              QStringList{"100 90 06017,00%"});
    ASSERT_TRUE(run(EstoqueMinimo));
    // Minimum 10 less stock 4.
    EXPECT_EQ(rowsOf("fsproduto", {"REPOSICAO"}), QStringList{"6"});
    // Inventory by the cost or the sale price.
    ASSERT_TRUE(run(InventarioAtual));
    // By cost: 2 each times 4 in stock is 8. The cost of 2 is what stockProduct() gives a product
    // that sets none.
    EXPECT_EQ(rowsOf("fsproduto", {"PRECO", "TOTAL"}), QStringList{"2 8"});
    m_window->combo_inventario()->setCurrentIndex(1);
    ASSERT_TRUE(run(InventarioAtual));
    // By sale price: 100 times 4.
    EXPECT_EQ(rowsOf("fsproduto", {"PRECO", "TOTAL"}), QStringList{"100 400"});

    // The label report's monthly rate: zero until the panel is confirmed.
    ASSERT_TRUE(run(Etiquetas));
    EXPECT_EQ(line(2), QStringLiteral("Taxa de Juros 0,00% a.m."));
    // The typed 10 is a discount on the price, and the printed rate is that discount over what
    // remains: 10 / (100 - 10) = 11,11%. Typing alone changes nothing; bdescontoClick() confirms
    // it.
    m_window->edesconto()->setValue(10);
    m_window->bdescontoClick();
    ASSERT_TRUE(run(Etiquetas));
    EXPECT_EQ(line(2), QStringLiteral("Taxa de Juros 11,11% a.m."));
}

// Products are stored out of name order and across two groups, so the nesting has to come from the
// report's own sorting. Those that set no group land in 000001 and subgroup 000011.
TEST_F(ProductReportsTest, GroupReportsNestGroupSubgroupAndProduct)
{
    stockProduct(db(), "000040", "FEIJAO", 1);
    stockProduct(db(), "000041", "ARROZ", 2);
    stockProduct(db(), "000042", "BALA", 3,
                 [](Row &r) { r.set("CODSUBGRUPO", QStringLiteral("000012")); });
    stockProduct(db(), "000043", "SABAO", 4, [](Row &r) {
        r.set("CODGRUPO", QStringLiteral("000002")).set("CODSUBGRUPO", QStringLiteral("000021"));
    });
    ASSERT_TRUE(run(EstoqueGrupo));
    QStringList names;
    for (const QString &row : m_pages) {
        for (const char *text :
             {"GRUPO: 0000", "SUBGRUPO: 0000", "ARROZ", "FEIJAO", "BALA", "SABAO"})
            if (row.contains(QString::fromLatin1(text)) && !row.contains(QStringLiteral("LINHA")))
                names << row.section(QLatin1Char('|'), 0, 1);
    }
    // Each product under its own subgroup, by name; the subgroups by name under the group.
    const QString joined = m_pages.join(QLatin1Char('\n'));
    // A text that is not found gives -1. Since no position is lower than -1, the comparison with
    // the text before it then fails.
    const auto pos = [&](const char *t) { return joined.indexOf(QString::fromLatin1(t)); };
    // DOCES comes before GRAOS although its code 000012 is the higher one, which shows that
    // subgroups are sorted by name.
    EXPECT_LT(pos("GRUPO: 000001 - MERCEARIA"), pos("SUBGRUPO: 000012 - DOCES"));
    EXPECT_LT(pos("SUBGRUPO: 000012 - DOCES"), pos("BALA"));
    EXPECT_LT(pos("BALA"), pos("SUBGRUPO: 000011 - GRAOS"));
    EXPECT_LT(pos("SUBGRUPO: 000011 - GRAOS"), pos("ARROZ"));
    EXPECT_LT(pos("ARROZ"), pos("FEIJAO"));
    EXPECT_LT(pos("FEIJAO"), pos("GRUPO: 000002 - LIMPEZA"));
    EXPECT_LT(pos("GRUPO: 000002 - LIMPEZA"), pos("SABAO"));
    // A product printed under more than one subgroup would be counted twice here.
    EXPECT_EQ(joined.count(QStringLiteral("ARROZ")), 1);
}

// locSql keeps the condition each search window was opened with. The test searches without a
// group, with one, and again after the group was cleared.
TEST_F(ProductReportsTest, TheSubgroupSearchIsKeptToTheChosenGroup)
{
    answer("Tfrmxloc_grupo", "000002", "LIMPEZA");
    answer("Tfrmxloc_subgrupo", "000021", "SABOES");
    // With no group chosen the subgroup search must be unrestricted.
    m_window->selecionar(m_window->combo_subgrupo());
    EXPECT_EQ(m_reports->locSql.value("Tfrmxloc_subgrupo"), QString());

    // The group has to be chosen before the subgroup, because the condition is built from the
    // group selected at the moment of the search.
    m_window->selecionar(m_window->combo_grupo());
    m_window->selecionar(m_window->combo_subgrupo());
    EXPECT_EQ(m_reports->locSql.value("Tfrmxloc_subgrupo"), QStringLiteral("CODGRUPO = '000002'"));
    EXPECT_EQ(m_window->combo_subgrupo()->currentText(), QStringLiteral("000021 SABOES"));
    // The condition was for that search alone.
    EXPECT_EQ(m_modulo->loc_sql, QString());
    // Another search right after the restricted one must not inherit its condition; CODGRUPO
    // belongs to the subgroup search alone.
    m_window->selecionar(m_window->combo_produto());
    EXPECT_EQ(m_reports->locSql.value("Tfrmxloc_produto"), QString());

    // Back at index 0 there is no group, so the condition has to disappear with it.
    m_window->combo_grupo()->setCurrentIndex(0);
    m_window->selecionar(m_window->combo_subgrupo());
    EXPECT_EQ(m_reports->locSql.value("Tfrmxloc_subgrupo"), QString());
}

TEST_F(ProductReportsTest, TheGridReportsGroupListCarriesSubgroupsAndTheirSizes)
{
    // The order numbers differ from both the insertion order (P, G, M) and the alphabet (G, M, P),
    // so the expected P, M, G can only come from ORDEM.
    for (const auto &[code, subgroup, size, order] :
         {std::tuple{"000001", "000011", "P", 1}, std::tuple{"000002", "000011", "G", 3},
          std::tuple{"000003", "000011", "M", 2}, std::tuple{"000004", "000021", "500ML", 1}})
        Row(QStringLiteral("C000020"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("CODSUBGRUPO"), QString::fromLatin1(subgroup))
            .set(QStringLiteral("NUMERACAO"), QString::fromLatin1(size))
            .set(QStringLiteral("ORDEM"), order)
            .insert(db());
    // USA_GRADE marks the product as kept by size; the row below then gives the stock of size M.
    stockProduct(db(), "000040", "CAMISETA", 3, [](Row &r) { r.set("USA_GRADE", 1); });
    Row(QStringLiteral("C000021"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
        .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000040"))
        .set(QStringLiteral("NUMERACAO"), QStringLiteral("M"))
        .set(QStringLiteral("ESTOQUE"), 3.0)
        .insert(db());
    ASSERT_TRUE(run(EstoqueGrade));
    // The product's stock per size comes from C000021, while the group list below comes from the
    // sizes defined per subgroup.
    EXPECT_EQ(rowsOf("fsproduto_grade", {"CODIGO", "NUMERACAO", "ESTOQUE_1"}),
              QStringList{"000040 M 3"});
    // A subgroup without sizes (DOCES) has no row; the sizes in their order.
    EXPECT_EQ(rowsOf("fsgrupo", {"CODIGO", "GRUPO", "CODIGO_1", "SUBGRUPO", "NUMERACAO", "ORDEM"}),
              (QStringList{
                  "000001 MERCEARIA 000011 GRAOS P 1", "000001 MERCEARIA 000011 GRAOS M 2",
                  "000001 MERCEARIA 000011 GRAOS G 3", "000002 LIMPEZA 000021 SABOES 500ML 1"}));
}

// Splits the moves of 000040 at the period's bounds. The 5 of February go into the earlier
// balance, +3 and -1 make a movement of 2, and the 7 sold in April count nowhere.
TEST_F(ProductReportsTest, StockPositionCountsThePeriodToItsLastEvening)
{
    stockProduct(db(), "000040", "ARROZ", 0);
    stockProduct(db(), "000041", "PARADO", 0);
    // Registered on the day after the period ends, so the product did not exist yet and is left
    // out.
    stockProduct(db(), "000042", "NOVO", 0, [](Row &r) {
        r.set("DATA_CADASTRO", QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
    });
    // A product without a registration date is left out as well.
    stockProduct(db(), "000043", "SEM DATA", 0,
                 [](Row &r) { r.set("DATA_CADASTRO", QVariant()); });
    // The last minute before the period and, in the next move, its first instant: a bound off by a
    // minute would shift 5 or 3 to the wrong column.
    stockMove(db(), "0000000001", "000040", 1, 5, 5, at(2026, 2, 28, 23, 59));
    stockMove(db(), "0000000002", "000040", 1, 3, 3, at(2026, 3, 1, 0, 0));
    // The evening of the last day counts. Comparing against midnight of 31 March would lose this
    // sale and give 3 instead of 2.
    stockMove(db(), "0000000003", "000040", 2, 1, -1, at(2026, 3, 31, 18, 30));
    stockMove(db(), "0000000004", "000040", 2, 7, -7, at(2026, 4, 1, 0, 0));
    // A product without a balance row is listed at 0.
    stockProduct(db(), "000044", "SEM SALDO", 0);
    // Without a balance row, an inner join would drop the product from the list; it has to stay,
    // at 0.
    sql(QStringLiteral("DELETE FROM c000100 WHERE CODPRODUTO = '000044'"));
    ASSERT_TRUE(run(PosicaoEstoque));
    EXPECT_EQ(line(2), QStringLiteral("PERÍODO: 01/03/2026 a 31/03/2026"));
    // A dash stands where a product has no moves to sum, unlike the 0 of its starting stock.
    EXPECT_EQ(rowsOf("fsposicao", {"CODIGO", "ESTOQUE_INICIAL", "SALDO_ANTERIOR", "MOVIMENTO"}),
              (QStringList{"000040 0 5 2", "000041 0 - -", "000044 0 - -"}));
}

TEST_F(ProductReportsTest, TheStockPositionReadsOnTheSecondConnection)
{
    // Stored before the transaction opens, so the other connection can see it.
    stockProduct(db(), "000040", "ARROZ", 0);
    // Typed on the main connection and not yet committed: the position does not see it.
    db::Transaction open(db());
    // Stored inside the transaction, which must stay open until the report has run. If the report
    // read on the main connection, 000041 would be listed too.
    stockProduct(db(), "000041", "NAO GRAVADO", 0);
    ASSERT_TRUE(run(PosicaoEstoque));
    EXPECT_EQ(rowsOf("fsposicao", {"CODIGO"}), QStringList{"000040"});
}

// Stock at a past date is worked out backwards from today's balance of 10. The sale of 2 January
// came after the date and is added back, 10 + 1 = 11, at a cost of 2 making 22.
TEST_F(ProductReportsTest, InventoryAtADateTakesBackOnlyWhatCameAfterIt)
{
    stockProduct(db(), "000040", "ARROZ", 0);
    // Sold on the last day itself, in the afternoon, so it already belongs to the stock at that
    // date. Taking it back as well would give 13.
    stockMove(db(), "0000000001", "000040", 2, 2, -2, at(2025, 12, 31, 15, 0));
    stockMove(db(), "0000000002", "000040", 2, 1, -1, at(2026, 1, 2, 9, 0));
    // Set after both sales, so 10 is the stock of today with both of them already taken off.
    setBalance(db(), QStringLiteral("000040"), 10);
    period(QDate(2025, 12, 1), QDate(2025, 12, 31));
    ASSERT_TRUE(run(InventarioPeriodo));
    EXPECT_EQ(rowsOf("fsproduto", {"ESTOQUE_ATUAL", "PRECO", "TOTAL"}), QStringList{"11 2 22"});
    // The stock filter reads the stock at the date.
    m_window->combo_estoque()->setCurrentText(QStringLiteral("ESTOQUE NEGATIVO"));
    ASSERT_TRUE(run(InventarioPeriodo));
    // The empty list means that the dataset was built and no product passed the filter.
    EXPECT_EQ(rowsOf("fsproduto", {"CODIGO"}), QStringList{});
    // The stock at the date is a computed figure; the stored balance must still be 10 after two
    // runs.
    EXPECT_EQ(
        value(QStringLiteral("SELECT ESTOQUE_ATUAL FROM c000100 WHERE CODPRODUTO = '000040'"))
            .toDouble(),
        10);
}

// Six moves of different kinds and signs, of which three are entries: kind 1, the upward
// adjustment of kind 10, and kind 13. The sale of kind 2 and the downward adjustment are left out.
TEST_F(ProductReportsTest, EntriesListOnlyStockComingIn)
{
    stockProduct(db(), "000040", "ARROZ", 0);
    // The signed quantity is what the move does to the stock; the plain quantity stored beside it
    // is derived from it in the loop.
    struct Move
    {
        const char *code;
        int kind;
        double signedQtde;
    };
    // Kind 3 raises the stock by 2 and is still not listed, so a positive sign alone does not make
    // an entry.
    const Move moves[] = {{"0000000001", 1, 4},  {"0000000002", 3, 2},   {"0000000003", 2, -1},
                          {"0000000004", 10, 6}, {"0000000005", 10, -2}, {"0000000006", 13, 3}};
    // The sale of -1 is stored with quantity 1 and signed -1, while the adjustment of -2 keeps -2
    // in both columns.
    for (const Move &m : moves)
        // An adjustment down is a negative quantity of kind 10.
        stockMove(db(), m.code, "000040", m.kind,
                  m.kind == 10 ? m.signedQtde : std::abs(m.signedQtde), m.signedQtde,
                  at(2026, 3, 5));
    ASSERT_TRUE(run(Entradas));
    EXPECT_EQ(rowsOf("fx_entrada", {"qtde"}), (QStringList{"4", "6", "3"}));
}

// The suggestion is the period's sales less the stock. 000040 sold 3 and has 1, so 2 are
// suggested; 000041 sold nothing and has 4, which gives -4 and is not cut off at zero.
TEST_F(ProductReportsTest, PurchaseSuggestionSumsThePeriodsSales)
{
    stockProduct(db(), "000040", "ARROZ", 0);
    stockProduct(db(), "000041", "PARADO", 0);
    // Supplier 000013 is not in the registers, and the next product has no supplier at all. Both
    // must still be listed.
    stockProduct(db(), "000039", "ABACATE", 0,
                 [](Row &r) { r.set("CODFORNECEDOR", QStringLiteral("000013")); });
    stockProduct(db(), "000038", "ZIMBRO", 0, [](Row &r) { r.set("CODFORNECEDOR", QVariant()); });
    stockMove(db(), "0000000001", "000040", 2, 3, -3, at(2026, 3, 10, 20, 0));
    // A purchase on the same day must not be added to the sales, otherwise 12 would appear instead
    // of 3.
    stockMove(db(), "0000000002", "000040", 1, 9, 9, at(2026, 3, 10, 9, 0));
    setBalance(db(), QStringLiteral("000040"), 1);
    setBalance(db(), QStringLiteral("000041"), 4);
    // First and last day are the same. The header counts the difference between them, hence 0
    // days, yet the sale at 20:00 is still found.
    period(QDate(2026, 3, 10), QDate(2026, 3, 10));
    ASSERT_TRUE(run(SugestaoCompras));
    EXPECT_EQ(line(4), QStringLiteral("REFERENTE AS VENDAS DOS ULTIMOS 0 DIAS"));
    // Sorted by supplier first: no supplier, then 000012, then 000013. That is why ZIMBRO leads
    // and ABACATE closes the list.
    EXPECT_EQ(rowsOf("fsproduto", {"CODIGO", "vendas", "sugestao"}),
              (QStringList{"000038 0 0", "000040 3 2", "000041 0 -4", "000039 0 0"}));
    // What the list prints: the supplier's name by its code, the unit and the balance.
    QStringList printed;
    // Keeps the supplier headings and the product rows, which start with a code, and drops titles
    // and column heads.
    for (const QString &row : m_pages)
        if (row.startsWith(QStringLiteral("Fornecedor:"))
            || row.startsWith(QStringLiteral("0000")))
            printed << row;
    // A product without a supplier gets a heading with neither code nor name; an unknown supplier
    // keeps its code with an empty name.
    EXPECT_EQ(printed, (QStringList{"Fornecedor:  - ", "000038|ZIMBRO|UN|0,000|0,000|0,000",
                                    "Fornecedor: 000012 - DISTRIBUIDORA",
                                    "000040|ARROZ|UN|1,000|3,000|2,000",
                                    "000041|PARADO|UN|4,000|0,000|-4,000", "Fornecedor: 000013 - ",
                                    "000039|ABACATE|UN|0,000|0,000|0,000"}));
}

// The template decides what is printed, and a shop may edit it. The edited copy asks for one more
// field, and the report must then supply the full product row.
TEST_F(ProductReportsTest, ASuggestionTemplateThatPrintsMoreGetsEveryProductField)
{
    stockProduct(db(), "000040", "ARROZ", 0);
    const QString artifacts = stockArtifactFolder();
    // The copy lies in a rel folder because templates are looked up as rel/ plus the name below
    // the services' folder.
    QDir(artifacts).mkpath(QStringLiteral("rel"));
    QFile original(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/f000130.xml"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(original.readAll());
    // The same list printing the sale price after the product's name.
    text.replace(QStringLiteral("[fsproduto.PRODUTO]"),
                 QStringLiteral("[fsproduto.PRODUTO] [fsproduto.PRECOVENDA]"));
    QFile edited(artifacts + QStringLiteral("/rel/f000130.xml"));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(text.toUtf8());
    // Closed before the run so that the whole text is on disk when the report loads it.
    edited.close();
    // The folder is given with its closing slash.
    m_reports->folder = artifacts + QLatin1Char('/');
    ASSERT_TRUE(run(SugestaoCompras));
    // GRUPO was not added to the template, so finding it filled shows that the whole product row
    // was read and not just the price. The 5 is stockProduct()'s default sale price.
    EXPECT_EQ(rowsOf("fsproduto", {"CODIGO", "PRECOVENDA", "GRUPO"}),
              QStringList{"000040 5 MERCEARIA"});
}

// Two purchases of the same product at different prices have to stay two lines, each with its own
// tax amounts.
TEST_F(ProductReportsTest, PisCofinsLinesPerPurchasePrice)
{
    sql(QStringLiteral("UPDATE c000004 SET PIS = 1.65, COFINS = 7.6"));
    // An UPDATE on an empty table changes nothing, so the row with the rates is inserted when none
    // exists.
    if (value(QStringLiteral("SELECT COUNT(*) FROM c000004")).toInt() == 0)
        Row(QStringLiteral("C000004"))
            .set("CODIGO", QStringLiteral("000001"))
            .set("COD_EMP", 1)
            .set("CAMINHO_BANCO", QStringLiteral("LOJA.FDB"))
            .set("PIS", 1.65)
            .set("COFINS", 7.6)
            .insert(db());
    stockProduct(db(), "000040", "ARROZ", 0,
                 [](Row &r) { r.set("PISCOFINS", QStringLiteral("S")); });
    stockMove(db(), "0000000001", "000040", 1, 10, 10, at(2026, 3, 5),
              [](Row &r) { r.set("UNITARIO", 2.0); });
    stockMove(db(), "0000000002", "000040", 1, 10, 10, at(2026, 3, 6),
              [](Row &r) { r.set("UNITARIO", 3.0); });
    ASSERT_TRUE(run(ComPisCofins));
    // 2 x 10 = 20 gives 0.33 at 1.65% and 1.52 at 7.6%. 3 x 10 = 30 gives 2.28, and 0.495, which
    // is rounded to 0.5.
    EXPECT_EQ(rowsOf("fspis_entrada", {"UNITARIO", "QTDE", "pis", "cofins"}),
              (QStringList{"2 10 0.33 1.52", "3 10 0.5 2.28"}));
}

// The summary is run for one day, for the month and for a month without data. Each result must
// depend on its own period and not on the run before.
TEST_F(ProductReportsTest, TaxSummaryMatchesRoundedRatesAndRepeats)
{
    struct Record
    {
        int id;
        double base1, rate1, base2, rate2;
    };
    // The second rate is 17 as an inexact stored number. An exact comparison would miss it and
    // lose its base of 30.
    const Record records[] = {{1, 100, 17, 50, 18}, {2, 30, 16.9999999, 0, 0}};
    // The id also sets the day: record 1 falls on 11 March, record 2 on the 12th.
    for (const Record &r : records)
        Row(QStringLiteral("SINTEGRA_REG60"))
            .set("ID", r.id)
            .set("DATA_EMISSAO", at(2026, 3, 10 + r.id))
            .set("NRO_SERIE_EQP", QStringLiteral("ECF1"))
            .set("BASE01", r.base1)
            .set("ALIQUOTA01", r.rate1)
            .set("BASE02", r.base2)
            .set("ALIQUOTA02", r.rate2)
            .insert(db());
    // The first day alone: 100 at 17 counts, 50 at 18 does not; twice the same.
    period(QDate(2026, 3, 11), QDate(2026, 3, 11));
    // Run twice because totals that are not reset would show 200 the second time.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(run(ResumoFiscal));
        EXPECT_EQ(rowsOf("fsicms", {"aliquota", "total", "imposto"}), QStringList{"17 100 17"});
        EXPECT_DOUBLE_EQ(headerValue("VALOR4").toDouble(), 17);
    }
    // A rate stored as 16.9999999 counts at 17.
    period(QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_TRUE(run(ResumoFiscal));
    // Both days together: 100 + 30 = 130, and 17% of that is 22.1. The two records end up in one
    // line, not in two with nearly equal rates.
    EXPECT_EQ(rowsOf("fsicms", {"aliquota", "total", "imposto"}), QStringList{"17 130 22.1"});
    EXPECT_DOUBLE_EQ(headerValue("VALOR4").toDouble(), 22.1);
    // Outside the period: no rows, VALOR4 0.
    period(QDate(2026, 4, 1), QDate(2026, 4, 30));
    ASSERT_TRUE(run(ResumoFiscal));
    EXPECT_EQ(rowsOf("fsicms", {"aliquota"}), QStringList{});
    // The total has to fall back to 0 instead of keeping the 22.1 of the previous run.
    EXPECT_DOUBLE_EQ(headerValue("VALOR4").toDouble(), 0);
}

// Runs every position in the same window, one after the other, so that what one report leaves
// behind cannot stop the next.
TEST_F(ProductReportsTest, EveryReportRunsOverTheFixture)
{
    // The product is given sizes, scale use, a shelf life and a minimum above its stock, so that
    // reports restricted to such products have something to list.
    stockProduct(db(), "000040", "ARROZ", 4, [](Row &r) {
        r.set("USA_GRADE", 1)
            .set("USA_BALANCA", 1)
            .set("VALIDADE", QStringLiteral("30"))
            .set("ESTOQUEMINIMO", 10.0);
    });
    stockMove(db(), "0000000001", "000040", 1, 5, 5, at(2026, 3, 5));
    // The cost history has its own table, so the purchase above does not fill it; the date lies
    // inside the period.
    Row(QStringLiteral("C000142"))
        .set("CODIGO", QStringLiteral("000001"))
        .set("COD_PRODUTO", QStringLiteral("000040"))
        .set("PRECO_CUSTO", 2.0)
        .set("DATA", QDate(2026, 3, 5))
        .insert(db());
    for (int p = 0; p < kProductReportCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(run(p));
        // run() clears the template name first, so a name here means that the report reached its
        // preview.
        EXPECT_FALSE(m_template.isEmpty());
    }
    EXPECT_EQ(rowsOf("fx_entrada", {"codproduto"}), QStringList{"000040"});
    ASSERT_TRUE(run(HistoricoCusto));
    EXPECT_TRUE(m_template.endsWith(QStringLiteral("f000217_1.xml"))) << m_template.toStdString();
    // The history row stores a product code; the name beside it is looked up from the product.
    EXPECT_EQ(rowsOf("fs_custo", {"COD_PRODUTO", "PRODUTO"}), QStringList{"000040 ARROZ"});
}

// Exports seven reports over one small stock and compares them with stored workbooks, then checks
// the inventory by adding it up as a reader of the sheet would.
TEST_F(ProductReportsTest, GoldenExportsReadBackByAnIndependentReader)
{
    const QString folder = stockArtifactFolder();
    stockProduct(db(), "000040", "ARROZ", 0, [](Row &r) { r.set("CST", QStringLiteral("000")); });
    stockProduct(db(), "000041", "FEIJAO", 0, [](Row &r) { r.set("PRECOCUSTO", 3.5); });
    stockProduct(db(), "000042", "BALA", 0,
                 [](Row &r) { r.set("CODSUBGRUPO", QStringLiteral("000012")); });
    stockMove(db(), "0000000001", "000040", 1, 10, 10, at(2026, 3, 2));
    stockMove(db(), "0000000002", "000040", 2, 3, -3, at(2026, 3, 20));
    // An evening on the last day and a quantity with a fraction, so that the period's end and the
    // number format both show in the files.
    stockMove(db(), "0000000003", "000041", 1, 1250.5, 1250.5, at(2026, 3, 31, 18, 30));
    // The balances agree with the moves: 10 - 3 = 7 for the first product and 1250.5 for the
    // second. The third has 2 and no moves.
    setBalance(db(), QStringLiteral("000040"), 7);
    setBalance(db(), QStringLiteral("000041"), 1250.5);
    setBalance(db(), QStringLiteral("000042"), 2);
    Row(QStringLiteral("SINTEGRA_REG60"))
        .set("ID", 1)
        .set("DATA_EMISSAO", at(2026, 3, 20))
        .set("BASE01", 100.0)
        .set("ALIQUOTA01", 17.0)
        .insert(db());
    // The number in each name is the report's position in the list. Changing the order of the
    // positions means renaming the golden files too.
    const std::pair<int, const char *> reports[] = {
        {EstoqueSintetica, "position00"},  {InventarioAtual, "position01"},
        {EstoqueGrupo, "position04"},      {ProdutosMovimentacao, "position09"},
        {PosicaoEstoque, "position20"},    {ResumoFiscal, "position24"},
        {InventarioPeriodo, "position26"},
    };
    for (const auto &[position, name] : reports) {
        // The position is chosen here because expectStockGolden() receives the window and not a
        // position.
        m_window->combo_relatorio()->setCurrentIndex(position);
        expectStockGolden(*m_window, m_script, folder, QString::fromLatin1(name));
    }
    // A user sums the value column of the inventory and gets the report's total.
    double products = 0;
    // Optional, so that a workbook without a total line is told apart from a total of 0.
    std::optional<double> total;
    for (const QString &row :
         readWorkbook(folder + QStringLiteral("/position26.xlsx")).split('\n')) {
        // Two kinds of row matter: the total line begins with "Itens:" and has its amount in
        // column E, while product lines begin with a code starting with 0 and have theirs in
        // column G.
        if (row.startsWith(QStringLiteral("A=S:Itens:")))
            total = workbookNumber(row, QStringLiteral("E"));
        else if (row.startsWith(QStringLiteral("A=S:0")))
            products += workbookNumber(row, QStringLiteral("G")).value_or(0);
    }
    // Checked before the value is read on the next line.
    ASSERT_TRUE(total.has_value());
    EXPECT_DOUBLE_EQ(products, *total);
    // 7 x 2 = 14, 1250.5 x 3.5 = 4376.75 and 2 x 2 = 4. The figure is written out so that a sum
    // and total that are wrong in the same way still fail.
    EXPECT_DOUBLE_EQ(products, 4394.75);
}

} // namespace
} // namespace kd::testing
