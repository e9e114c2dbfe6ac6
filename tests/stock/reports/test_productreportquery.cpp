// The product reports' reads without their window: one small shop, and for each report a
// choice of filters and the rows that report gets.
#include "stock/reports/productreportquery.h"

#include "frame/datamodule.h"
#include "platform/report/rowsource.h"
#include "stockreportfixture.h"

#include <functional>
#include <tuple>
#include <utility>

namespace kd::testing {
namespace {

using namespace stock::reports;

// Builds a moment in 2026, at 10:00 unless told otherwise. The rows on a period's edge pass the
// hour: at(4, 1, 0) is midnight, the first moment outside March, while at(3, 31, 23, 30) still
// belongs to it.
QDateTime at(int month, int day, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// The cells as the tests write them: numbers plain, moments to the minute, null as "-".
QStringList cells(const report::RowSet *rows, const QStringList &columns)
{
    if (!rows)
        return {QStringLiteral("<none>")};
    QStringList out;
    for (int i = 0; i < rows->rowCount(); ++i) {
        QStringList line;
        for (const QString &c : columns) {
            const QVariant v = rows->at(i, c);
            // Tested before the type, because a null can still carry a column type and would then
            // be written as 0 or as an empty cell.
            if (v.isNull()) {
                line << QStringLiteral("-");
                continue;
            }
            switch (v.metaType().id()) {
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::LongLong:
                // Integers and doubles share one form with at most six significant digits, so 20.0
                // is written "20" and 3.5 stays "3.5". Expected rows need not know the column's
                // numeric type.
                line << QString::number(v.toDouble());
                break;
            case QMetaType::QDateTime:
                line << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
                break;
            case QMetaType::QDate:
                line << v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
                break;
            default:
                // Trimming keeps the padding of fixed-width text columns out of the comparison.
                line << v.toString().trimmed();
            }
        }
        // One space parts the cells, so a text that itself holds a space looks like two cells. The
        // columns of each case are best chosen with that in mind.
        out << line.join(QLatin1Char(' '));
    }
    return out;
}

// Fills the workstation's database with one small shop before each test and puts a
// ProductReportQuery over it. The quantities and dates are picked so that each filter, period edge
// and computed column gives a result that can be worked out by hand. A changed row here usually
// shifts the expected rows of several cases.
class ProductReportQueryTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as everything below works through m_modulo.
        WorkstationTest::SetUp();
        db::Connection &c = m_modulo->Conexao;
        stockRegisters(c);
        // The update sets the rates on whatever rows exist and does nothing on an empty table,
        // which the insert below then covers. Either way the tax cases count on 1.65 and 7.6.
        sql(QStringLiteral("UPDATE c000004 SET PIS = 1.65, COFINS = 7.6"));
        if (value(QStringLiteral("SELECT COUNT(*) FROM c000004")).toInt() == 0)
            Row(QStringLiteral("C000004"))
                .set("CODIGO", QStringLiteral("000001"))
                .set("COD_EMP", 1)
                .set("CAMINHO_BANCO", QStringLiteral("LOJA.FDB"))
                .set("PIS", 1.65)
                .set("COFINS", 7.6)
                .insert(c);
        // The function given to stockProduct runs before the insert, so its values replace the
        // defaults set there. This product carries most of the special marks: the minimum of 10
        // against the later balance of 4 gives a REPOSICAO of 6, and the validity of 30 days turns
        // the entry of 5 March into 4 April.
        stockProduct(c, "000040", "ARROZ", 0, [](Row &r) {
            r.set("CST", QStringLiteral("060"))
                .set("ALIQUOTA", 17.0)
                .set("ESTOQUEMINIMO", 10.0)
                .set("USA_BALANCA", 1)
                .set("USA_GRADE", 1)
                .set("VALIDADE", QStringLiteral("30"))
                .set("PISCOFINS", QStringLiteral("S"))
                .set("DATA_REMARCACAO_VENDA", at(3, 15));
        });
        // Supplier 000013 is not among those stockRegisters adds, so this product shows that a
        // report keeps a product whose supplier is missing, with "-" as FORNECEDOR.
        stockProduct(c, "000041", "FEIJAO", 0, [](Row &r) {
            r.set("CODFORNECEDOR", QStringLiteral("000013"))
                .set("PRECOCUSTO", 3.5)
                .set("PRECOVENDA", 6.0)
                .set("PISCOFINS", QStringLiteral("N"))
                // The first moment after the period.
                .set("DATA_REMARCACAO_VENDA", at(4, 1, 0));
        });
        // The one product outside group 000001. Its sale is also the one that counts as without
        // PIS/COFINS.
        stockProduct(c, "000042", "SABAO", 0, [](Row &r) {
            r.set("CODGRUPO", QStringLiteral("000002"))
                .set("CODSUBGRUPO", QStringLiteral("000021"))
                .set("PISCOFINS", QStringLiteral("N"));
        });
        // Stays in group 000001 and subgroup 000011 by default, so it turns up as soon as a choice
        // or a report stops asking for active products alone.
        stockProduct(c, "000043", "INATIVO", 0, [](Row &r) { r.set("SITUACAO", 1); });

        // Kind 1 reads back as COMPRA and kind 2 as VENDA, with the signed quantity after the
        // plain one. In March 000040 moves 5 - 3 = 2. The February purchase of 000041 is its
        // earlier balance of 2, and its April one must stay out of the period.
        stockMove(c, "0000000001", "000040", 1, 5, 5, at(3, 5));
        stockMove(c, "0000000002", "000040", 2, 3, -3, at(3, 20));
        stockMove(c, "0000000003", "000041", 1, 2, 2, at(2, 10));
        stockMove(c, "0000000004", "000042", 2, 2, -2, at(3, 31, 23, 30));
        stockMove(c, "0000000005", "000041", 1, 1, 1, at(4, 1, 0));
        // Replaces the zero balances given with the products. They are not the sums of the
        // movements above, so a report using the wrong source shows it. The suggestion is sales
        // less balance: 3 - 4 = -1 for 000040 and 2 - (-2) = 4 for 000042. At the end of March
        // 000041 stands at 0 - 1 = -1, its April purchase taken back, which at a cost of 3.5 makes
        // -3.5.
        for (const auto &[code, balance] : {std::pair{"000040", 4.0}, std::pair{"000041", 0.0},
                                            std::pair{"000042", -2.0}, std::pair{"000043", 1.0}})
            setBalance(c, QString::fromLatin1(code), balance);

        // Two serials of one product differing in SITUACAO; the sold ones are those with 2, so
        // that case expects BBB alone.
        for (const auto &[code, serial, situacao] :
             {std::tuple{"000001", "AAA", 1}, std::tuple{"000002", "BBB", 2}})
            Row(QStringLiteral("C000022"))
                .set("CODIGO", QString::fromLatin1(code))
                .set("CODPRODUTO", QStringLiteral("000042"))
                .set("SERIAL", QString::fromLatin1(serial))
                .set("SITUACAO", situacao)
                .insert(c);
        Row(QStringLiteral("C000021"))
            .set("CODIGO", QStringLiteral("000001"))
            .set("CODPRODUTO", QStringLiteral("000040"))
            .set("NUMERACAO", QStringLiteral("M"))
            .set("ESTOQUE", 3.0)
            .insert(c);
        // The two costs belong to products of different groups, so the case choosing group 000002
        // must leave out the 2.0 and keep 1.5.
        for (const auto &[code, product, cost] :
             {std::tuple{"000001", "000040", 2.0}, std::tuple{"000002", "000042", 1.5}})
            Row(QStringLiteral("C000142"))
                .set("CODIGO", QString::fromLatin1(code))
                .set("COD_PRODUTO", QString::fromLatin1(product))
                .set("PRECO_CUSTO", cost)
                .set("DATA", QDate(2026, 3, 5))
                .insert(c);

        // A purchase note of the period and an invoice of the period, each with two products.
        Row(QStringLiteral("C000087"))
            .set("CODIGO", QStringLiteral("000001"))
            .set("NUMERO", QStringLiteral("123"))
            .set("DATA_EMISSAO", at(3, 4))
            .set("DATA_LANCAMENTO", at(3, 6))
            .insert(c);
        Row(QStringLiteral("C000061"))
            .set("CODIGO", QStringLiteral("000001"))
            .set("NUMERO", QStringLiteral("000456"))
            .set("DATA", at(3, 21))
            .set("INDPRES", 1)
            .insert(c);
        // Both headers above have the code 000001, so the same lines can serve the purchase note
        // and the invoice. The second line, for 000041, is there to be left out when a report asks
        // for product 000040.
        for (const char *table : {"C000088", "C000062"})
            for (const auto &[code, product, qtde] :
                 {std::tuple{"000001", "000040", 5.0}, std::tuple{"000002", "000041", 2.0}})
                Row(QString::fromLatin1(table))
                    .set("CODIGO", QString::fromLatin1(code))
                    .set("CODNOTA", QStringLiteral("000001"))
                    .set("CODPRODUTO", QString::fromLatin1(product))
                    .set("QTDE", qtde)
                    .set("UNITARIO", 2.0)
                    .set("TOTAL", 2.0 * qtde)
                    .insert(c);

        m_query = std::make_unique<ProductReportQuery>(m_modulo->Conexao, m_modulo->econexao2);
    }
    void TearDown() override
    {
        // The query works over m_modulo's connections, so it goes before the base class takes the
        // workstation down.
        m_query.reset();
        WorkstationTest::TearDown();
    }

    // The period shared by the tests, both days included; all other choices keep their defaults.
    // The cases that change nothing therefore also pin what those defaults give.
    static ProductReportChoices march()
    {
        ProductReportChoices choices;
        choices.first = QDate(2026, 3, 1);
        choices.last = QDate(2026, 3, 31);
        return choices;
    }

    std::unique_ptr<ProductReportQuery> m_query;
};

// Runs a table of cases through one query object. Each case starts from a new march(), applies its
// own change, reads the report and compares the chosen columns of one dataset. To cover another
// filter, add an entry to the table and, if needed, a row to SetUp.
TEST_F(ProductReportQueryTest, EachReportGetsTheRowsItsChoicesAsk)
{
    using Choose = std::function<void(ProductReportChoices &)>;
    // For the cases that take the period as it is; an empty std::function would throw when the
    // loop calls it.
    const Choose none = [](ProductReportChoices &) {};
    struct Case
    {
        const char *name;
        ProductReport report;
        Choose choose;
        const char *dataset;
        QStringList columns;
        // In the form cells() writes, and in the order the report must return them: the sequence
        // is compared too.
        QStringList rows;
    };
    // Amounts come from a unit price of 2 in the movements. The sale of 000042 totals 2 × 2 = 4,
    // on which 1.65% is 0.066 and 7.6% is 0.304, expected as 0.07 and 0.3. The sale of 000040
    // totals 3 × 2 = 6, giving 0.099 and 0.456, expected as 0.1 and 0.46.
    const Case cases[] = {
        {"the active products by name",
         EstoqueSintetica,
         none,
         "fsproduto",
         {"CODIGO", "GRUPO", "FORNECEDOR"},
         {"000040 MERCEARIA DISTRIBUIDORA", "000041 MERCEARIA -", "000042 LIMPEZA DISTRIBUIDORA"}},
        {"a CST",
         EstoqueSintetica,
         [](ProductReportChoices &c) { c.cst = QStringLiteral("060"); },
         "fsproduto",
         {"CODIGO", "NOME_ALIQUOTA"},
         {"000040 06017,00%"}},
        {"a group, by code, every situation",
         EstoqueSintetica,
         [](ProductReportChoices &c) {
             c.grupo = QStringLiteral("000001");
             // The value 2 lifts the filter on the situation, which is what brings in the inactive
             // 000043.
             c.situacao = 2;
             c.ordem = 1;
         },
         "fsproduto",
         {"CODIGO"},
         {"000040", "000041", "000043"}},
        {"the inactive ones in stock",
         InventarioAtual,
         [](ProductReportChoices &c) {
             // Situation 1 asks for the inactive products and stock 1 for balances above zero:
             // 000043 has 1 unit at a cost of 2.
             c.situacao = 1;
             c.estoque = 1;
         },
         "fsproduto",
         {"CODIGO", "PRECO", "TOTAL"},
         {"000043 2 2"}},
        {"the inventory at the sale price",
         InventarioAtual,
         [](ProductReportChoices &c) {
             // Switches the price from cost to sale, so 000040 is worth 4 × 5 = 20. The
             // positive-stock filter drops 000041 at 0 and 000042 at -2.
             c.custo = false;
             c.estoque = 1;
         },
         "fsproduto",
         {"CODIGO", "PRECO", "TOTAL"},
         {"000040 5 20"}},
        {"under the minimum",
         EstoqueMinimo,
         none,
         "fsproduto",
         {"CODIGO", "REPOSICAO"},
         {"000040 6"}},
        {"the scale's products", ProdutosBalanca, none, "fsproduto", {"CODIGO"}, {"000040"}},
        {"by supplier",
         EstoqueFornecedor,
         none,
         "fsproduto",
         {"CODIGO"},
         {"000040", "000042", "000041"}},
        {"the group report's products by subgroup",
         EstoqueGrupo,
         none,
         "fsproduto",
         {"CODSUBGRUPO", "CODIGO"},
         {"000011 000040", "000011 000041", "000021 000042"}},
        {"repriced in the period, up to its last evening",
         Remarcados,
         none,
         "fsproduto",
         {"CODIGO"},
         {"000040"}},
        {"the period's movements under their products",
         ProdutosMovimentacao,
         none,
         "fsmovimento",
         {"CODPRODUTO", "MOV", "QTDE"},
         {"000040 COMPRA 5", "000040 VENDA 3", "000042 VENDA 2"}},
        {"the purchases alone",
         Compras,
         none,
         "fsmovimento",
         {"CODPRODUTO", "MOV", "QTDE"},
         {"000040 COMPRA 5"}},
        {"the purchases' products by subgroup, whatever their situation",
         Compras,
         [](ProductReportChoices &c) { c.subgrupo = QStringLiteral("000011"); },
         "fsproduto",
         {"CODIGO"},
         {"000040", "000041", "000043"}},
        {"the suggestion from the period's sales",
         SugestaoCompras,
         none,
         "fsproduto",
         {"CODIGO", "vendas", "sugestao"},
         {"000040 3 -1", "000042 2 4", "000041 0 0"}},
        {"the suggestion's wide row when the template prints more",
         SugestaoCompras,
         [](ProductReportChoices &c) { c.printed = QSet<QString>{QStringLiteral("GRUPO")}; },
         "fsproduto",
         {"CODIGO", "GRUPO"},
         {"000040 MERCEARIA", "000042 LIMPEZA", "000041 MERCEARIA"}},
        {"the stock position to the last evening",
         PosicaoEstoque,
         none,
         "fsposicao",
         {"CODIGO", "SALDO_ANTERIOR", "MOVIMENTO"},
         {"000040 - 2", "000041 2 -", "000042 - -2"}},
        {"the negative stock at the period's end",
         InventarioPeriodo,
         [](ProductReportChoices &c) { c.estoque = 2; },
         "fsproduto",
         {"CODIGO", "ESTOQUE_ATUAL", "TOTAL"},
         {"000041 -1 -3.5", "000042 -2 -4"}},
        {"the entries of a subgroup",
         Entradas,
         [](ProductReportChoices &c) { c.subgrupo = QStringLiteral("000011"); },
         "fx_entrada",
         {"codproduto", "qtde", "numeronota"},
         {"000040 5 -"}},
        {"the grid's sizes",
         EstoqueGrade,
         none,
         "fsproduto_grade",
         {"CODIGO", "NUMERACAO", "ESTOQUE_1"},
         {"000040 M 3"}},
        {"the sold serials",
         EstoqueSeriais,
         [](ProductReportChoices &c) { c.estoque = 3; },
         "fsproduto_serial",
         {"CODPRODUTO", "SERIAL"},
         {"000042 BBB"}},
        {"the profit of each price",
         PrecosCustoVendaLucro,
         none,
         "fs_produto_preco",
         {"CODIGO", "precocusto", "PRECOVENDA", "LUCRO"},
         {"000040 2 5 3", "000041 3.5 6 2.5", "000042 2 5 3"}},
        {"the validity from each entry",
         Validade,
         none,
         "fsvalidade",
         {"CODIGO", "DATA_ENTRADA", "DATA_VALIDADE"},
         {"000040 2026-03-05 10:00 2026-04-04 10:00"}},
        {"the cost history of a group",
         HistoricoCusto,
         [](ProductReportChoices &c) { c.grupo = QStringLiteral("000002"); },
         "fs_custo",
         {"COD_PRODUTO", "PRECO_CUSTO"},
         {"000042 1.5"}},
        {"the sales without PIS/COFINS by day",
         SemPisCofins,
         none,
         "fspis_saida_resumo",
         {"TOTAL", "DATA", "pis", "cofins"},
         {"4 2026-03-31 0.07 0.3"}},
        {"the sales with PIS/COFINS",
         ComPisCofins,
         none,
         "fspis_saida",
         {"CODPRODUTO", "QTDE", "TOTAL", "pis", "cofins"},
         {"000040 3 6 0.1 0.46"}},
        {"a product's purchases and invoices",
         ControleProducao,
         [](ProductReportChoices &c) { c.produto = QStringLiteral("000040"); },
         "fsproducao",
         {"CODIGO", "NUMERO", "QTDE", "NUMERO_1", "QTDE_1"},
         {"000040 123 5 - -", "000040 - - 000456 5"}},
        {"the sales of the tax summary",
         ResumoFiscal,
         none,
         "FSimposto_vendas",
         {"TOTAL"},
         {"10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so that one case's filters don't reach the next.
        ProductReportChoices choices = march();
        c.choose(choices);
        m_query->read(c.report, choices);
        const QString sep = QStringLiteral(" | ");
        // Joining the rows into one string makes a failure print the whole expected and actual
        // result, rather than only the first differing cell.
        EXPECT_EQ(cells(m_query->rows(QString::fromLatin1(c.dataset)), c.columns)
                      .join(sep)
                      .toStdString(),
                  c.rows.join(sep).toStdString());
    }
}

// Reads several reports in a row with the same object and checks that datasets and printed lines
// are replaced by each read, not added to those of the read before.
TEST_F(ProductReportQueryTest, AReadHandsOverOnlyItsOwnDatasetsAndLines)
{
    ProductReportChoices choices = march();
    m_query->read(ProductReport::ProdutosMovimentacao, choices);
    // Without this check the null expected after the next read would prove nothing, as the dataset
    // might never have been there.
    ASSERT_NE(m_query->rows(QStringLiteral("fsmovimento")), nullptr);

    m_query->read(ProductReport::EstoqueSeriais, choices);
    EXPECT_EQ(m_query->rows(QStringLiteral("fsmovimento")), nullptr);
    QStringList names;
    for (const auto &[name, rows] : m_query->datasets())
        names << name;
    // The serials come under their product, as the detail band reads them.
    EXPECT_EQ(names, (QStringList{"fsproduto", "fsproduto_serial"}));
    EXPECT_TRUE(m_query->lines().isEmpty());

    // A rate of 0.1 is printed as 11,11%, which is 0.1 / (1 - 0.1), not as 10%. The choice stays
    // set for the read that follows, whose lines must not show it.
    choices.juros = 0.1;
    m_query->read(ProductReport::Etiquetas, choices);
    EXPECT_EQ(m_query->lines().value(2), QStringLiteral("Taxa de Juros 11,11% a.m."));
    m_query->read(ProductReport::PosicaoEstoque, choices);
    // Compares the whole map, so the interest text under the same key 2 must be gone and no other
    // line may remain.
    EXPECT_EQ(m_query->lines(), (QMap<int, QString>{{2, "PERÍODO: 01/03/2026 a 31/03/2026"}}));
    EXPECT_TRUE(m_query->values().isEmpty());
}

} // namespace
} // namespace kd::testing
