/*
 * Turns the user's choices into the datasets of one product report. read() drops the previous run,
 * loads the two tax rates and passes control to one method per family of reports; that method
 * builds its conditions, runs its statements, adds computed columns and hands the results over by
 * name. The rows are owned by m_sets and the master-detail views by m_details, while m_datasets
 * holds plain pointers into both. Header texts and single totals travel beside them in m_lines and
 * m_values. All of it lasts until the next read().
 */
#include "stock/reports/productreportquery.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "registers/lookups/reportconditions.h"
#include "stock/reports/detailrows.h"
#include "stock/reports/readingscope.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <algorithm>
#include <array>

namespace kd::stock::reports {

using lookups::ReportConditions;

namespace {

report::RowSet rowsOf(db::Connection &c, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = db::exec(c, sql, values);
    return report::RowSet::fromQuery(query);
}

// A null or non-numeric value reads as 0, so callers can calculate with it without a test of their
// own.
double number(const report::RowSet &rows, int row, const char *column)
{
    return rows.at(row, QString::fromLatin1(column)).toDouble();
}

// "##0.00": two decimals, a decimal comma, no thousands separator.
QString twoDecimals(double v)
{
    return text::formatFloat(QStringLiteral("##0.00"), v);
}

// The movement kinds 0 to 10 by name; other kinds have none here.
QString movementName(int kind)
{
    // The position in the array is the movement kind itself, so the order must not change: 2 gives
    // VENDA, the same kind the sales sums select with MOVIMENTO = 2.
    static const std::array<const char *, 11> names = {
        "IMPLANTAÇÃO DE SALDO", "COMPRA",          "VENDA",           "DEVOLUÇÃO DE COMPRA",
        "OUTRAS SAÍDAS",        "BAIXA DE SERIAL", "EXCLUSÃO SERIAL", "DEVOLUÇÃO DE VENDA",
        "RETORNO SERIAL",       "VENDA EM O.S",    "ACERTO ESTOQUE",
    };
    // The range test comes first because kinds above 10 do occur, as in the list that entries()
    // selects; they get an empty name instead of a read past the array.
    return kind >= 0 && kind < int(names.size()) ? QString::fromUtf8(names[size_t(kind)])
                                                 : QString();
}

// The products with their balance and the look-up names; %1 more columns, %2 more joins.
const QString kProductSelect = QStringLiteral(
    "SELECT P.CODIGO, P.CODBARRA, P.PRODUTO, P.UNIDADE, P.ESTOQUE, P.PRECOVENDA, "
    "P.DATA_CADASTRO, P.CODGRUPO, P.CODSUBGRUPO, P.CODFORNECEDOR, P.CODMARCA, "
    "P.DATA_ULTIMACOMPRA, P.NOTAFISCAL, P.PRECOCUSTO, P.DATA_ULTIMAVENDA, P.ESTOQUEMINIMO, "
    "P.APLICACAO, P.LOCALICAZAO, P.PESO, P.VALIDADE, P.COMISSAO, P.USA_BALANCA, P.USA_SERIAL, "
    "P.USA_GRADE, P.CODRECEITA, P.FOTO, P.DATA_ULTIMACOMPRA_ANTERIOR, P.NOTAFISCAL_ANTERIOR, "
    "P.CODFORNECEDOR_ANTERIOR, P.PRECOCUSTO_ANTERIOR, P.PRECOVENDA_ANTERIOR, P.CUSTOMEDIO, "
    "P.AUTO_APLICACAO, P.AUTO_COMPLEMENTO, P.DATA_REMARCACAO_CUSTO, P.DATA_REMARCACAO_VENDA, "
    "P.PRECO_PROMOCAO, P.DATA_PROMOCAO, P.FIM_PROMOCAO, P.CODALIQUOTA, P.DATA_INVENTARIO, "
    "P.ESTOQUE_INVENTARIO, P.CUSTO_INVENTARIO, P.ALIQUOTA, P.CST, P.TIPO, P.SITUACAO, "
    "B.ESTOQUE_INICIAL, B.ENTRADAS, B.SAIDAS, B.ESTOQUE_ATUAL, B.ULTIMA_ENTRADA, "
    "B.ULTIMA_SAIDA, B.NOTA_FISCAL, B.CODFILIAL, F.NOME AS FORNECEDOR, M.NOME AS MARCA, "
    "G.GRUPO AS GRUPO, S.SUBGRUPO AS SUBGRUPO, T.SITUACAO AS situacaotributaria%1 "
    "FROM c000025 P "
    "LEFT JOIN c000100 B ON B.CODPRODUTO = P.CODIGO "
    "LEFT JOIN c000009 F ON F.CODIGO = P.CODFORNECEDOR "
    "LEFT JOIN c000019 M ON M.CODIGO = P.CODMARCA "
    "LEFT JOIN c000017 G ON G.CODIGO = P.CODGRUPO "
    "LEFT JOIN c000018 S ON S.CODIGO = P.CODSUBGRUPO "
    "LEFT JOIN c000083 T ON T.CODIGO = P.CST%2 "
    "WHERE 1 = 1");

// Works only in a statement that joins c000100 under the alias B. A product without a balance row
// counts as 0 and so passes the "< 1" test; without the COALESCE the comparison with null would
// drop it.
const QString kBalance = QStringLiteral("COALESCE(B.ESTOQUE_ATUAL, 0)");

// The sums of one grouped statement by product code (its first column), for merging into
// the product rows: one pass over the movements instead of one statement per product.
QHash<QString, QVariantList> sumsByProduct(db::Connection &c, const QString &sql,
                                           const QVariantList &values)
{
    // The key is trimmed, so whoever looks a product up must trim its code too. The code is not
    // part of the stored list: value(0) is the statement's second column. A product without
    // movements has no entry at all, which lets a caller tell "no movement" from a sum of 0.
    QHash<QString, QVariantList> sums;
    QSqlQuery q = db::exec(c, sql, values);
    const int width = q.record().count();
    while (q.next()) {
        QVariantList row;
        for (int i = 1; i < width; ++i)
            row << q.value(i);
        sums.insert(q.value(0).toString().trimmed(), row);
    }
    return sums;
}

using Choices = ProductReportChoices;

// No choice adds no condition, but a choice that is set to an empty string is still compared. The
// column goes into the SQL text as it stands and must come from a constant in the code; the value
// is bound.
void code(ReportConditions &c, const std::optional<QString> &value, const QString &column)
{
    if (value)
        c.add(column + QStringLiteral(" = ?"), {*value});
}

void stock(const Choices &f, ReportConditions &c, const QString &expression)
{
    // The choice is the index into the table: 3 with kBalance gives "COALESCE(B.ESTOQUE_ATUAL, 0)
    // < 1", which takes in negative stock as well as zero. Entry 0 stands for no stock filter and
    // holds no text, so the range test below must keep it from being read.
    static const char *const tests[] = {nullptr, " > 0", " < 0", " < 1"};
    if (f.estoque > 0 && f.estoque < 4)
        c.add(expression + QString::fromLatin1(tests[f.estoque]));
}

// Group, subgroup, supplier, brand, type and situation.
void registerConditions(const Choices &f, ReportConditions &c)
{
    code(c, f.grupo, QStringLiteral("P.CODGRUPO"));
    code(c, f.subgrupo, QStringLiteral("P.CODSUBGRUPO"));
    code(c, f.fornecedor, QStringLiteral("P.CODFORNECEDOR"));
    code(c, f.marca, QStringLiteral("P.CODMARCA"));
    // Here an empty text means no choice, unlike the optional codes above. For the situation
    // further down, a value other than 0 or 1 adds no condition, so active and inactive products
    // are both listed.
    if (!f.tipo.isEmpty())
        c.add(QStringLiteral("P.TIPO = ?"), {f.tipo});
    // A product without a state is an active one.
    if (f.situacao == 0)
        c.add(QStringLiteral("COALESCE(P.SITUACAO, 0) <> 1"));
    else if (f.situacao == 1)
        c.add(QStringLiteral("P.SITUACAO = 1"));
}

// The product (by that column), its group and subgroup: all some reports offer.
void productGroupSubgroup(const Choices &f, ReportConditions &c, const QString &productColumn)
{
    // The product column is a parameter because the code stands in another table from report to
    // report: P.CODIGO, M.CODPRODUTO or H.COD_PRODUTO. Group and subgroup are read from P, so the
    // statement must join c000025 under that alias.
    code(c, f.produto, productColumn);
    code(c, f.grupo, QStringLiteral("P.CODGRUPO"));
    code(c, f.subgrupo, QStringLiteral("P.CODSUBGRUPO"));
}

// Stock, group, subgroup, supplier, brand, type and situation.
void standard(const Choices &f, ReportConditions &c, const QString &stockExpression = kBalance)
{
    // The default expression needs the balance table joined as B. A report that must not test the
    // current balance calls registerConditions() directly.
    stock(f, c, stockExpression);
    registerConditions(f, c);
}

// An order outside 0 to 2 falls to the nearest end: -1 sorts by description and 7 by bar code. The
// text ends without a comma, so grid() and costHistory() can append further sort keys. The
// statement must name the product table P.
QString orderBy(const Choices &f)
{
    static const char *const columns[] = {"P.PRODUTO", "P.CODIGO", "P.CODBARRA"};
    return QStringLiteral(" ORDER BY ") + QString::fromLatin1(columns[std::clamp(f.ordem, 0, 2)]);
}

// Two values, start and end, which the statements here bind in that order to ">=" and "<".
// Statements that need only one of them take it by position.
QVariantList periodValues(const Choices &f)
{
    return ReportConditions::periodValues(f.first, f.last);
}

// The start of the day after the end date: the end of the period.
QDateTime periodEnd(const Choices &f)
{
    // With "<" against midnight of the following day, a movement at 23:59 on the end date still
    // belongs to the period, whatever time its timestamp carries.
    return QDateTime(f.last.addDays(1), QTime(0, 0));
}

} // namespace

// The second connection serves stockPosition() alone; the other reports, and the tax rates that
// read() loads for each run, go through the first.
ProductReportQuery::ProductReportQuery(db::Connection &main, db::Connection &committed)
    : m_main(main)
    , m_committed(committed)
{
}

// Defined here, where detailrows.h is included, because destroying the owned DetailRows needs the
// complete class.
ProductReportQuery::~ProductReportQuery() = default;

// Gives the whole set under that name, even where the report hands out a DetailRows view of it:
// for "fsmovimento" this is every movement read, not those of one product. A name the last run did
// not build gives null. The pointer is good until the next read().
const report::RowSet *ProductReportQuery::rows(const QString &datasetName) const
{
    const auto it = m_sets.find(datasetName);
    return it == m_sets.end() ? nullptr : &it->second;
}

// Creates an empty set at the first use of a name and returns the same one afterwards. serials()
// relies on this to reach the products that products() has just filled.
report::RowSet &ProductReportQuery::set(const QString &name)
{
    return m_sets[name];
}

// The result is assigned into the existing entry instead of replacing the entry, so a reference to
// the set already taken stays on the same object.
report::RowSet &ProductReportQuery::selectInto(db::Connection &c, const QString &name,
                                               const QString &sql, const QVariantList &values)
{
    report::RowSet &rows = set(name);
    rows = rowsOf(c, sql, values);
    return rows;
}

// m_details keeps the view alive after the report method returns, since m_datasets only points to
// it. A second view under the same name destroys the first, so a name is used once per run.
DetailRows &ProductReportQuery::detail(const QString &name, std::unique_ptr<DetailRows> rows)
{
    auto &slot = m_details[name];
    slot = std::move(rows);
    return *slot;
}

// Only the address is kept. What is handed over must therefore live in m_sets or m_details, never
// in a local row set such as the one prices() reads from. Masters are handed before their details.
void ProductReportQuery::hand(const QString &name, report::RowSource &rows)
{
    m_datasets.append({name, &rows});
}

// The callback is optional; without one the run goes on silently.
void ProductReportQuery::progress(int done, int total) const
{
    if (m_progress)
        m_progress(done, total);
}

// Reads the dates that read() has stored, not a parameter, so it is meaningful only within or
// after a run.
QString ProductReportQuery::periodLine() const
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QString::fromUtf8("PERÍODO: ") + m_first.toString(format) + QStringLiteral(" a ")
           + m_last.toString(format);
}

// Runs one report from start to end. The caller collects the datasets, lines and values
// afterwards; calling it again discards them.
void ProductReportQuery::read(ProductReport position, const Choices &f)
{
    // The old results go before anything is read, so a failure later on cannot leave rows of the
    // previous report behind. Pointers a caller took from that run are invalid from here on.
    m_sets.clear();
    m_details.clear();
    m_datasets.clear();
    m_lines.clear();
    m_values.clear();
    // Stored before the report methods are called, because periodLine() formats these two members.
    m_first = f.first;
    m_last = f.last;
    db::Connection &c = m_main;
    // Lives until read() returns, so it spans the rates as well as the statements the report runs
    // on this connection.
    ReadingScope scope(c);
    {
        // The rates of the PIS/COFINS reports, read at every run.
        QSqlQuery q = db::exec(
            c, db::Dialect(c).firstRows(QStringLiteral("SELECT PIS, COFINS FROM c000004 "
                                                       "ORDER BY CODIGO"),
                                        1));
        // Without a row in the table both rates are 0, and the tax columns come out as 0 instead
        // of the report failing. isValid() below asks whether next() reached a row, without moving
        // the cursor again.
        m_pis = q.next() ? q.value(0).toDouble() : 0;
        m_cofins = q.isValid() ? q.value(1).toDouble() : 0;
    }

    switch (position) {
    case EstoqueGrupo:
    case PrecosGrupo:
        nested(f, position);
        break;
    case ProdutosMovimentacao:
    case Compras:
        movements(f, position);
        break;
    case SugestaoCompras:
        suggestion(f);
        break;
    case PosicaoEstoque:
        stockPosition(f);
        break;
    case InventarioPeriodo:
        inventoryAtDate(f);
        break;
    case ResumoFiscal:
        taxSummary(f);
        break;
    case Entradas:
        entries(f);
        break;
    case EstoqueGrade:
        grid(f);
        break;
    case EstoqueSeriais:
        serials(f);
        break;
    case PrecosCustoVendaLucro:
        prices(f);
        break;
    case Validade:
        validity();
        break;
    case HistoricoCusto:
        costHistory(f);
        break;
    case SemPisCofins:
        pisCofins(f, false);
        break;
    case ComPisCofins:
        pisCofins(f, true);
        break;
    case ControleProducao:
        production(f);
        break;
    // Reports that differ only in filter, order or computed price need no case here; products()
    // tells them apart by position.
    default:
        products(f, position);
        break;
    }
}

namespace {

// The computed fields of the product rows, by the report of the run.
void computeProductFields(report::RowSet &rows, int position, bool custo, double descontoAvista)
{
    // Built once and kept, because the loop below uses these names for every product of the shop.
    static const QString cPreco = QStringLiteral("PRECO"), cTotal = QStringLiteral("TOTAL"),
                         cReposicao = QStringLiteral("REPOSICAO"),
                         cNome = QStringLiteral("NOME_ALIQUOTA"), cCst = QStringLiteral("CST"),
                         cAliquota = QStringLiteral("ALIQUOTA"),
                         cEstoque = QStringLiteral("ESTOQUE_ATUAL"),
                         cVenda = QStringLiteral("PRECOVENDA"),
                         cCusto = QStringLiteral("PRECOCUSTO"),
                         cInventario = QStringLiteral("CUSTO_INVENTARIO"),
                         cMinimo = QStringLiteral("ESTOQUEMINIMO");
    // The columns are added for every report, whether or not it fills them, so a template shared
    // between reports finds the field and prints it empty.
    for (const char *column :
         {"PRECO", "TOTAL", "REPOSICAO", "NOME_ALIQUOTA", "vendas", "sugestao"})
        rows.addColumn(QString::fromLatin1(column));
    const QString percent = QStringLiteral("%");
    for (int i = 0; i < rows.rowCount(); ++i) {
        // The tax situation and the rate are joined without a separator: CST 060 at a rate of 17
        // gives "06017,00%".
        rows.setValue(i, cNome,
                      rows.at(i, cCst).toString() + twoDecimals(rows.at(i, cAliquota).toDouble())
                          + percent);
        switch (position) {
        case InventarioAtual:
        case InventarioPeriodo:
        case ProdutosAliquota: {
            // The two inventories value the stock at PRECOCUSTO, the listing by rate at
            // CUSTO_INVENTARIO. That choice counts only when cost was asked for; otherwise all
            // three use the sale price. A stock of 3 at 2.50 gives a TOTAL of 7.50. ESTOQUE_ATUAL
            // must already hold the stock to be valued, which is why inventoryAtDate() corrects it
            // before calling this.
            const double cost
                = rows.at(i, position == ProdutosAliquota ? cInventario : cCusto).toDouble();
            const double preco = custo ? cost : rows.at(i, cVenda).toDouble();
            rows.setValue(i, cPreco, preco);
            rows.setValue(i, cTotal, text::Arredondar(2, rows.at(i, cEstoque).toDouble() * preco));
            break;
        }
        case PrecosAPrazo: {
            const double venda = rows.at(i, cVenda).toDouble();
            // The discount is a percentage taken off the sale price: 200 with a discount of 5
            // gives 200 - 5 * 200 / 100 = 190.
            rows.setValue(i, cPreco, text::Arredondar(2, venda - descontoAvista * venda / 100));
            break;
        }
        case EstoqueMinimo:
            // What is lacking to reach the minimum: a minimum of 10 with 4 in stock gives 6. Three
            // decimals keep fractional quantities, where prices are rounded to two.
            rows.setValue(i, cReposicao,
                          text::Arredondar(3, rows.at(i, cMinimo).toDouble()
                                                  - rows.at(i, cEstoque).toDouble()));
            break;
        default:
            break;
        }
    }
}

} // namespace

// Serves the reports that list products in one flat dataset, and gives serials() its master rows.
// Each case decides which choices apply and whether the user's order is kept; the statement and
// the computed columns are common to all.
void ProductReportQuery::products(const Choices &f, ProductReport position)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    QString order = orderBy(f);
    switch (position) {
    case EstoqueSintetica:
        standard(f, cond);
        code(cond, f.cst, QStringLiteral("P.CST"));
        break;
    case EstoqueFornecedor:
    case PrecosFornecedor:
        standard(f, cond);
        // The chosen order gives way to the supplier code, so that the products of one supplier
        // follow each other and can be printed as a group. The brand and rate cases below do the
        // same with their own column.
        order = QStringLiteral(" ORDER BY P.CODFORNECEDOR, P.PRODUTO");
        break;
    case EstoqueMarca:
    case PrecosMarca:
        standard(f, cond);
        order = QStringLiteral(" ORDER BY P.CODMARCA, P.PRODUTO");
        break;
    case EstoqueMinimo:
        // A minimum of 0 means none was set, and a product exactly at its minimum is not listed:
        // 10 - 10 is not above 0. The stock choice is left out, since this comparison is already
        // the stock condition of the report.
        cond.add(QStringLiteral("P.ESTOQUEMINIMO > 0"));
        cond.add(QStringLiteral("P.ESTOQUEMINIMO - ") + kBalance + QStringLiteral(" > 0"));
        registerConditions(f, cond);
        break;
    case ProdutosBalanca:
        cond.add(QStringLiteral("P.USA_BALANCA = 1"));
        standard(f, cond);
        break;
    case ProdutosAliquota:
        standard(f, cond);
        order = QStringLiteral(" ORDER BY P.ALIQUOTA, P.PRODUTO");
        break;
    case Etiquetas: {
        // Labels can be printed for a single product; the other choices still apply on top of it.
        code(cond, f.produto, QStringLiteral("P.CODIGO"));
        standard(f, cond);
        const double r = f.juros;
        // f.juros is a fraction taken off the price, turned here into the rate on what remains:
        // 0.05 gives 10 / 9.5 - 1, that is 5.26 percent. The result is only printed in the header
        // line and changes no price.
        const double monthly = (10.0 / (10.0 - 10.0 * r) - 1.0) * 100.0;
        m_lines.insert(2, QStringLiteral("Taxa de Juros ")
                              + text::formatFloat(QStringLiteral("###,###,##0.00"), monthly)
                              + QStringLiteral("% a.m."));
        break;
    }
    case Remarcados:
        // The period is the only condition; the register and stock choices do not narrow this
        // report. The chosen order still applies.
        cond.addPeriod(QStringLiteral("P.DATA_REMARCACAO_VENDA"), f.first, f.last);
        m_lines.insert(2, periodLine());
        break;
    default:
        standard(f, cond);
        break;
    }
    double descontoAvista = 0;
    // The shop's discount is read only for the report that uses it; elsewhere it stays 0. A
    // missing settings row also gives 0, and the price is then the sale price itself.
    if (position == PrecosAPrazo) {
        QSqlQuery q = db::exec(
            c, db::Dialect(c).firstRows(QStringLiteral("SELECT DESCONTO_AVISTA FROM c000001"), 1));
        descontoAvista = q.next() ? q.value(0).toDouble() : 0;
    }
    // Both markers of the select are emptied, as no report in this method needs more columns or
    // joins. The conditions go in as AND terms because the select already ends in "WHERE 1 = 1",
    // so an empty set of conditions still leaves valid SQL.
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fsproduto"),
        kProductSelect.arg(QString(), QString()) + cond.andClause() + order, cond.values());
    computeProductFields(rows, position, f.custo, descontoAvista);
    hand(QStringLiteral("fsproduto"), rows);
}

// Builds three levels: groups, the subgroups of the current group and the products of the current
// subgroup. A product is placed by its subgroup alone; its own group code filters it but does not
// decide where it appears.
void ProductReportQuery::nested(const Choices &f, ProductReport position)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    standard(f, cond);
    // DetailRows needs the rows of one key to be contiguous, so the subgroup must stay the first
    // sort column. The user's order is not applied for that reason.
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fsproduto"),
        kProductSelect.arg(QString(), QString()) + cond.andClause()
            + QStringLiteral(" ORDER BY P.CODSUBGRUPO, P.PRODUTO, P.CODIGO"),
        cond.values());
    computeProductFields(rows, position, f.custo, 0);
    report::RowSet &grupos = selectInto(
        c, QStringLiteral("fsgrupo"),
        QStringLiteral("SELECT CODIGO, GRUPO FROM c000017 ORDER BY CODIGO"), {});
    // Sorted by CODGROUP first for the same contiguity, and then by name for printing.
    report::RowSet &subgrupos = selectInto(
        c, QStringLiteral("fssubgrupo"),
        QStringLiteral("SELECT CODIGO, CODGRUPO, SUBGRUPO, ALTERA_PRECO_ABCFARMA, "
                       "COMISSAO, DESCONTO FROM c000018 "
                       "ORDER BY CODGRUPO, SUBGRUPO"),
        {});
    // Group → its subgroups → their products, each product under its own subgroup.
    DetailRows &sub = detail(QStringLiteral("fssubgrupo"),
                             std::make_unique<DetailRows>(subgrupos, QStringLiteral("CODGRUPO"),
                                                          grupos, QStringLiteral("CODIGO")));
    // The master here is the view of subgroups, not the full set, so the products follow the
    // subgroup being printed. The chain is moved from the top down: after the group moves, first()
    // on the subgroups has to come before first() on the products.
    DetailRows &prod = detail(QStringLiteral("fsproduto"),
                              std::make_unique<DetailRows>(rows, QStringLiteral("CODSUBGRUPO"),
                                                           sub, QStringLiteral("CODIGO")));
    hand(QStringLiteral("fsgrupo"), grupos);
    hand(QStringLiteral("fssubgrupo"), sub);
    hand(QStringLiteral("fsproduto"), prod);
}

// Lists products as masters with the movements of the period under each one. The purchase report
// shares the structure but has fewer filters, a fixed order and a single movement kind.
void ProductReportQuery::movements(const Choices &f, ProductReport position)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    QString order = orderBy(f);
    if (position == Compras) {
        // The filters this report offers: product, group and subgroup.
        productGroupSubgroup(f, cond, QStringLiteral("P.CODIGO"));
        order = QStringLiteral(" ORDER BY P.PRODUTO");
        m_lines.insert(2, periodLine());
    } else {
        standard(f, cond);
    }
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fsproduto"),
        kProductSelect.arg(QString(), QString()) + cond.andClause() + order, cond.values());
    computeProductFields(rows, position, f.custo, 0);

    // The product filters are not repeated on the movements. Movements of a product that is not
    // listed are read too, but no master row reaches them.
    ReportConditions moveCond;
    moveCond.addPeriod(QStringLiteral("M.DATA"), f.first, f.last);
    if (position == Compras)
        moveCond.add(QStringLiteral("M.MOVIMENTO = 1"));
    // CODPRODUTO comes first in the order because DetailRows keeps one contiguous range per
    // product. The date and then the code give a stable sequence within it.
    report::RowSet &moves = selectInto(
        c, QStringLiteral("fsmovimento"),
        QStringLiteral("SELECT M.CODIGO, M.CODNOTA, M.CODPRODUTO, M.UNITARIO, M.TOTAL, "
                       "M.ICMS, M.IPI, M.CFOP, M.DATA, M.NUMERONOTA, M.CODCLIENTE, "
                       "M.DESCONTO, M.ACRESCIMO, M.MOVIMENTO, M.CODVENDEDOR, "
                       "M.CODGRADE, M.SERIAL, M.UNIDADE, M.QTDE, M.VALOR_ICMS, "
                       "M.ICMS_REDUZIDO, M.BASE_CALCULO, M.VALOR_IPI, "
                       "P.PRODUTO, C.NOME AS CLIENTE FROM c000032 M "
                       "LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
                       "LEFT JOIN c000007 C ON C.CODIGO = M.CODCLIENTE ")
            + moveCond.whereClause() + QStringLiteral(" ORDER BY M.CODPRODUTO, M.DATA, M.CODIGO"),
        moveCond.values());
    moves.addColumn(QStringLiteral("MOV"));
    for (int i = 0; i < moves.rowCount(); ++i) {
        const QVariant kind = moves.at(i, QStringLiteral("MOVIMENTO"));
        // A movement without a kind keeps MOV empty. The test is needed because null would convert
        // to 0 and be given the name of kind 0.
        if (!kind.isNull())
            moves.setValue(i, QStringLiteral("MOV"), movementName(kind.toInt()));
    }
    DetailRows &under = detail(QStringLiteral("fsmovimento"),
                               std::make_unique<DetailRows>(moves, QStringLiteral("CODPRODUTO"),
                                                            rows, QStringLiteral("CODIGO")));
    hand(QStringLiteral("fsproduto"), rows);
    hand(QStringLiteral("fsmovimento"), under);
}

// Proposes a purchase quantity per product from the sales of the period and the current balance.
// Sales are summed in one statement and matched in memory, and progress is reported because the
// list can cover the whole register.
void ProductReportQuery::suggestion(const Choices &f)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    standard(f, cond);
    // The narrow row when the template prints nothing else: the wide product row with its
    // look-ups would be fetched, sorted and copied for every product of the shop. A template
    // that prints any other product field (or one that cannot be read) gets the wide row.
    static const QSet<QString> narrow{
        QStringLiteral("CODIGO"),        QStringLiteral("PRODUTO"),
        QStringLiteral("UNIDADE"),       QStringLiteral("CODFORNECEDOR"),
        QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("FORNECEDOR"),
        QStringLiteral("VENDAS"),        QStringLiteral("SUGESTAO")};
    const std::optional<QSet<QString>> &printed = f.printed;
    // An unknown field list counts as wide, so a template never misses a column. The names are
    // compared with case, so printed has to hold them in upper case; a name in lower case only
    // costs the wider statement, not a wrong result.
    const bool wide = !printed || !(*printed - narrow).isEmpty();
    // Both forms keep the aliases P and B, which the conditions refer to, and deliver the columns
    // used below under the same names.
    const QString select = wide ? kProductSelect.arg(QString(), QString())
                                : QStringLiteral(
                                    "SELECT P.CODIGO, P.PRODUTO, P.UNIDADE, P.CODFORNECEDOR, "
                                    "B.ESTOQUE_ATUAL, F.NOME AS FORNECEDOR FROM c000025 P "
                                    "LEFT JOIN c000100 B ON B.CODPRODUTO = P.CODIGO "
                                    "LEFT JOIN c000009 F ON F.CODIGO = P.CODFORNECEDOR "
                                    "WHERE 1 = 1");
    report::RowSet &rows = selectInto(c, QStringLiteral("fsproduto"),
                                      select + cond.andClause()
                                          + QStringLiteral(" ORDER BY P.CODFORNECEDOR, P.PRODUTO"),
                                      cond.values());
    // The columns are resolved once to their positions, which saves a look-up by name for each
    // cell in the loop.
    const int cCodigo = rows.fieldIndex(QStringLiteral("CODIGO"));
    const int cEstoque = rows.fieldIndex(QStringLiteral("ESTOQUE_ATUAL"));
    const int cVendas = rows.addColumn(QStringLiteral("vendas"));
    const int cSugestao = rows.addColumn(QStringLiteral("sugestao"));
    // The period's sales of every product in one grouped statement.
    const QHash<QString, QVariantList> sales = sumsByProduct(
        c,
        QStringLiteral("SELECT CODPRODUTO, SUM(QTDE) FROM c000032 WHERE MOVIMENTO = 2 "
                       "AND DATA >= ? AND DATA < ? GROUP BY CODPRODUTO"),
        periodValues(f));
    progress(0, rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        const auto sold = sales.constFind(rows.at(i, cCodigo).toString().trimmed());
        const double vendas = sold == sales.constEnd() ? 0 : sold->value(0).toDouble();
        rows.setValue(i, cVendas, vendas);
        // Sales of 12 with 5 in stock suggest 7. With 20 in stock the result is -8, which is kept:
        // the product stays in the list. A missing balance counts as 0, so the suggestion then
        // equals the sales.
        rows.setValue(i, cSugestao, text::Arredondar(3, vendas - rows.at(i, cEstoque).toDouble()));
        // Reported in steps of 500 to keep the callback cheap: 1,200 rows report 0, 500 and 1,000.
        if ((i + 1) % 500 == 0)
            progress(i + 1, rows.rowCount());
    }
    m_lines.insert(3, periodLine());
    m_lines.insert(
        4, QStringLiteral("REFERENTE AS VENDAS DOS ULTIMOS %1 DIAS").arg(f.first.daysTo(f.last)));
    hand(QStringLiteral("fsproduto"), rows);
}

// Lists for each product the opening stock, the movement before the period and the movement within
// it, as separate columns; they are not added together here.
void ProductReportQuery::stockPosition(const Choices &f)
{
    // On the second connection: what the main connection has not committed stays out.
    db::Connection &c = m_committed;
    // The scope opened by read() belongs to the main connection, so this one needs its own.
    ReadingScope scope(c);
    m_lines.insert(2, periodLine());
    ReportConditions cond;
    // Registered on or before the end date; one without a date is not listed.
    cond.add(QStringLiteral("P.DATA_CADASTRO < ?"), {periodEnd(f)});
    // The stock choice is not applied in this report, as the statement returns the parts of a
    // balance and not the balance itself.
    registerConditions(f, cond);
    report::RowSet &rows = selectInto(
        c,
        QStringLiteral(
            "fsposicao"), // A product without a balance row is listed with an opening stock of 0.
        QStringLiteral("SELECT P.CODIGO, P.PRODUTO, P.UNIDADE, "
                       "COALESCE(B.ESTOQUE_INICIAL, 0) AS ESTOQUE_INICIAL "
                       "FROM c000025 P LEFT JOIN c000100 B ON B.CODPRODUTO = P.CODIGO "
                       "WHERE 1 = 1")
            + cond.andClause() + QStringLiteral(" ORDER BY P.PRODUTO, P.CODIGO"),
        cond.values());
    // Both sums in one grouped pass over the movements up to the end of the period; a sum
    // over no movement stays empty, not 0.
    const QVariantList period = periodValues(f);
    // The values follow the order of the markers in the text: the start twice, for the two CASE
    // tests, then the end. Having no ELSE, each CASE yields null outside its range, so that SUM
    // returns null when nothing falls in it.
    const QHash<QString, QVariantList> sums = sumsByProduct(
        c,
        QStringLiteral("SELECT CODPRODUTO, SUM(CASE WHEN DATA < ? THEN MOVIMENTO_ESTOQUE END), "
                       "SUM(CASE WHEN DATA >= ? THEN MOVIMENTO_ESTOQUE END) FROM c000032 "
                       "WHERE DATA < ? GROUP BY CODPRODUTO"),
        {period.value(0), period.value(0), period.value(1)});
    rows.addColumn(QStringLiteral("SALDO_ANTERIOR"));
    rows.addColumn(QStringLiteral("MOVIMENTO"));
    for (int i = 0; i < rows.rowCount(); ++i) {
        const auto it = sums.constFind(rows.at(i, QStringLiteral("CODIGO")).toString().trimmed());
        // A product without any movement up to the end date keeps both columns empty. For one with
        // 8 and -3 before the start and 4 in the period, SALDO_ANTERIOR is 5 and MOVIMENTO is 4.
        if (it == sums.constEnd())
            continue;
        rows.setValue(i, QStringLiteral("SALDO_ANTERIOR"), it->value(0));
        rows.setValue(i, QStringLiteral("MOVIMENTO"), it->value(1));
    }
    hand(QStringLiteral("fsposicao"), rows);
}

// Works backwards from the current balance to the stock at a past date, then filters and values
// that stock. The order matters: the restated quantity must be in place before the filter is set
// and the totals are calculated.
void ProductReportQuery::inventoryAtDate(const Choices &f)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    // The full product conditions without the stock test, which in SQL could only see today's
    // balance.
    registerConditions(f, cond);
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fsproduto"),
        kProductSelect.arg(QString(), QString()) + cond.andClause() + orderBy(f), cond.values());
    // The stock at the end of the end date: what came after it taken back out.
    const QHash<QString, QVariantList> after = sumsByProduct(
        c,
        QStringLiteral("SELECT CODPRODUTO, SUM(MOVIMENTO_ESTOQUE) FROM c000032 "
                       "WHERE DATA >= ? GROUP BY CODPRODUTO"),
        {periodEnd(f)});
    for (int i = 0; i < rows.rowCount(); ++i) {
        // A product without later movements gives an empty list, whose value(0) converts to 0, so
        // its balance is left as it is. With 10 now and later movements of 6 in and 2 out, the sum
        // is 4 and the stock at the date was 6.
        const double later = after.value(rows.at(i, QStringLiteral("CODIGO")).toString().trimmed())
                                 .value(0)
                                 .toDouble();
        rows.setValue(i, QStringLiteral("ESTOQUE_ATUAL"),
                      text::Arredondar(3, number(rows, i, "ESTOQUE_ATUAL") - later));
    }
    // The stock filter reads that stock, not the current balance.
    if (f.estoque > 0) {
        const int column = rows.fieldIndex(QStringLiteral("ESTOQUE_ATUAL"));
        const int kind = f.estoque;
        // The filter stays with the rows after this method has returned, so it holds its own
        // copies of the column position and the choice. Its three tests mirror those of stock().
        rows.setFilter([column, kind](const QVariantList &values) {
            const double stock = values.value(column).toDouble();
            return kind == 1 ? stock > 0 : kind == 2 ? stock < 0 : stock < 1;
        });
    }
    computeProductFields(rows, InventarioPeriodo, f.custo, 0);
    hand(QStringLiteral("fsproduto"), rows);
}

// Gathers three datasets and six totals for the period: VALOR1 to VALOR3 come from the purchase
// notes, VALOR4 from the day records, VALOR5 and VALOR6 from the sales.
void ProductReportQuery::taxSummary(const Choices &f)
{
    db::Connection &c = m_main;
    const QVariantList period = periodValues(f);
    // The items are summed per note inside the subquery, so the join adds at most one row per note
    // and a note is never repeated. SUBTOTAL covers only items that carry PIS or COFINS. The
    // aliases sum and column are quoted because they are SQL keywords; both are empty text
    // columns, cast so that they have a type.
    report::RowSet &notas = selectInto(
        c, QStringLiteral("fscredito_icms"),
        QStringLiteral("SELECT N.CODIGO, N.CODEMPRESA, N.CODFORNECEDOR, N.NUMERO, "
                       "N.TOTAL_NOTA, N.BASE_ICMS, N.VALOR_ICMS, N.CREDITO_ICMS, N.PIS, "
                       "N.COFINS, N.DATA_LANCAMENTO, N.DATA_EMISSAO, I.SUBTOTAL, "
                       "F.NOME AS fornecedor, F.CNPJ AS cnpj, "
                       "%1 AS \"sum\", "
                       "%1 AS \"column\" FROM c000087 N "
                       "LEFT JOIN (SELECT CODNOTA, SUM(TOTAL) AS SUBTOTAL FROM c000088 "
                       "WHERE COALESCE(PIS, 0) + COALESCE(COFINS, 0) > 0 "
                       "GROUP BY CODNOTA) I ON I.CODNOTA = N.CODIGO "
                       "LEFT JOIN c000009 F ON F.CODIGO = N.CODFORNECEDOR "
                       "WHERE N.DATA_LANCAMENTO >= ? AND N.DATA_LANCAMENTO < ? "
                       "ORDER BY N.DATA_LANCAMENTO, N.CODIGO")
            .arg(db::Dialect(c).cast("NULL", db::Dialect::Type::Text, 1)),
        period);

    // The day records' taxable bases by rate. Rates are stored as floats: each is rounded to
    // two decimals before it is matched, so 16.9999999 counts at 17.
    static const double kRates[] = {7, 12, 17, 25, 27};
    double sums[5] = {0, 0, 0, 0, 0};
    {
        QSqlQuery q = db::exec(c,
                               QStringLiteral("SELECT BASE01, ALIQUOTA01, BASE02, ALIQUOTA02, "
                                              "BASE03, ALIQUOTA03, BASE04, ALIQUOTA04, BASE05, "
                                              "ALIQUOTA05 FROM SINTEGRA_REG60 "
                                              "WHERE DATA_EMISSAO >= ? AND DATA_EMISSAO < ? "
                                              "ORDER BY DATA_EMISSAO, NRO_SERIE_EQP"),
                               period);
        while (q.next()) {
            // Each record holds five pairs of base and rate, so pair n sits at columns 2n and 2n +
            // 1. A pair may hold any of the rates, hence the search through all five. An empty
            // pair has a rate of 0 and matches none.
            for (int slot = 0; slot < 5; ++slot) {
                const double rate = text::Arredondar(2, q.value(slot * 2 + 1).toDouble());
                for (int r = 0; r < 5; ++r) {
                    if (rate == kRates[r])
                        sums[r] += q.value(slot * 2).toDouble();
                }
            }
        }
    }
    report::RowSet &icms = set(QStringLiteral("fsicms"));
    icms = report::RowSet(
        {QStringLiteral("aliquota"), QStringLiteral("total"), QStringLiteral("imposto")});
    double imposto = 0;
    for (int r = 0; r < 5; ++r) {
        const double total = text::Arredondar(2, sums[r]);
        // A rate without a positive base gets no row, so the dataset has between none and five.
        if (total > 0) {
            // A base of 1,000 at 17 gives 170. The tax is rounded before it is added up, so the
            // total agrees with the sum of the printed rows.
            const double tax = text::Arredondar(2, total * kRates[r] / 100);
            icms.appendRow({kRates[r], total, tax});
            imposto += tax;
        }
    }

    report::RowSet &vendas = selectInto(
        c, QStringLiteral("FSimposto_vendas"),
        QStringLiteral("SELECT SUM(TOTAL) AS TOTAL, SUM(CREDITO_ICMS) AS CREDITO_ICMS, "
                       "SUM(PIS) AS PIS, SUM(COFINS) AS COFINS FROM c000032 "
                       "WHERE MOVIMENTO = 2 AND DATA >= ? AND DATA < ?"),
        period);
    QSqlQuery compras = db::exec(c,
                                 QStringLiteral("SELECT SUM(CREDITO_ICMS), SUM(PIS), SUM(COFINS) "
                                                "FROM c000087 WHERE DATA_LANCAMENTO >= ? "
                                                "AND DATA_LANCAMENTO < ?"),
                                 period);
    // A SUM without GROUP BY returns one row even when nothing matches, so a row can be expected
    // here and at index 0 of vendas. In an empty period the sums are null and read as 0.
    compras.next();
    m_values.insert(QStringLiteral("VALOR1"), text::Arredondar(2, compras.value(0).toDouble()));
    m_values.insert(QStringLiteral("VALOR2"), text::Arredondar(2, compras.value(1).toDouble()));
    m_values.insert(QStringLiteral("VALOR3"), text::Arredondar(2, compras.value(2).toDouble()));
    m_values.insert(QStringLiteral("VALOR4"), text::Arredondar(2, imposto));
    m_values.insert(QStringLiteral("VALOR5"),
                    text::Arredondar(2, vendas.at(0, QStringLiteral("PIS")).toDouble()));
    m_values.insert(QStringLiteral("VALOR6"),
                    text::Arredondar(2, vendas.at(0, QStringLiteral("COFINS")).toDouble()));
    m_lines.insert(2, periodLine());
    hand(QStringLiteral("fscredito_icms"), notas);
    hand(QStringLiteral("fsicms"), icms);
    hand(QStringLiteral("FSimposto_vendas"), vendas);
}

// One row per stock entry of the period, in order of date.
void ProductReportQuery::entries(const Choices &f)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    // The kind alone is not enough: the next condition also requires that the movement raised the
    // stock, so a correction of kind 10 that lowered it is left out.
    cond.add(QStringLiteral("M.MOVIMENTO IN (0, 1, 7, 8, 10, 13, 16)"));
    cond.add(QStringLiteral("M.MOVIMENTO_ESTOQUE > 0"));
    cond.addPeriod(QStringLiteral("M.DATA"), f.first, f.last);
    productGroupSubgroup(f, cond, QStringLiteral("M.CODPRODUTO"));
    // The left join keeps an entry whose product is no longer in the register, with an empty
    // description; a group or subgroup choice excludes it, as it has no group to compare.
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fx_entrada"),
        QStringLiteral("SELECT M.DATA AS data, M.NUMERONOTA AS numeronota, "
                       "M.CODPRODUTO AS codproduto, P.PRODUTO AS produto, "
                       "M.UNIDADE AS unidade, M.QTDE AS qtde, M.TOTAL AS total "
                       "FROM c000032 M LEFT JOIN c000025 P ON P.CODIGO = M.CODPRODUTO ")
            + cond.whereClause() + QStringLiteral(" ORDER BY M.DATA, M.CODIGO"),
        cond.values());
    hand(QStringLiteral("fx_entrada"), rows);
}

// One row per grid cell, with the product's columns repeated on each. The second dataset is
// independent of the choices and of the first.
void ProductReportQuery::grid(const Choices &f)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    cond.add(QStringLiteral("P.USA_GRADE = 1"));
    standard(f, cond);
    code(cond, f.cst, QStringLiteral("P.CST"));
    // The grid columns get the suffix _1 where P.* already brings the same name, so that a look-up
    // by name stays unambiguous. c000100 delivers no column; it is joined for the stock condition.
    // A product without cells drops out through the inner join.
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fsproduto_grade"),
        QStringLiteral("SELECT P.*, G.CODIGO AS CODIGO_1, G.CODPRODUTO, G.NUMERACAO, "
                       "G.CODBARRA AS CODBARRA_1, G.ESTOQUE AS ESTOQUE_1, "
                       "G.COR AS COR_1 FROM c000025 P "
                       "JOIN c000021 G ON G.CODPRODUTO = P.CODIGO "
                       "LEFT JOIN c000100 B ON B.CODPRODUTO = P.CODIGO WHERE 1 = 1")
            + cond.andClause() + orderBy(f) + QStringLiteral(", G.NUMERACAO"),
        cond.values());
    // Every group with its subgroups and their size lists, for a template that heads the
    // grid by the sizes of a subgroup.
    report::RowSet &grupos = selectInto(
        c, QStringLiteral("fsgrupo"),
        QStringLiteral("SELECT G.CODIGO, G.GRUPO, S.CODIGO AS CODIGO_1, S.CODGRUPO, "
                       "S.SUBGRUPO, Z.CODIGO AS CODIGO_2, Z.CODSUBGRUPO, "
                       "Z.NUMERACAO, Z.ORDEM FROM c000017 G "
                       "JOIN c000018 S ON S.CODGRUPO = G.CODIGO "
                       "JOIN c000020 Z ON Z.CODSUBGRUPO = S.CODIGO "
                       "ORDER BY G.CODIGO, S.SUBGRUPO, Z.ORDEM, Z.CODIGO"),
        {});
    hand(QStringLiteral("fsproduto_grade"), rows);
    hand(QStringLiteral("fsgrupo"), grupos);
}

// Products as masters with their serials as details. products() must run first, since it fills and
// hands over the set that is used as master below.
void ProductReportQuery::serials(const Choices &f)
{
    products(f, EstoqueSeriais);
    db::Connection &c = m_main;
    ReportConditions cond;
    // The stock choice acts twice: on the products through their balance, and here on the
    // situation of the serials. Without a choice the serials of both situations are read.
    if (f.estoque == 1)
        cond.add(QStringLiteral("S.SITUACAO = 1")); // available
    else if (f.estoque == 2 || f.estoque == 3)
        cond.add(QStringLiteral("S.SITUACAO = 2")); // sold
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fsproduto_serial"),
        QStringLiteral("SELECT S.*, F.NOME AS fornecedor FROM c000022 S "
                       "LEFT JOIN c000009 F ON F.CODIGO = S.CODFORNECEDOR ")
            + cond.whereClause() + QStringLiteral(" ORDER BY S.CODPRODUTO, S.SERIAL"),
        cond.values());
    // Each product's serials under it.
    DetailRows &under = detail(QStringLiteral("fsproduto_serial"),
                               std::make_unique<DetailRows>(rows, QStringLiteral("CODPRODUTO"),
                                                            set(QStringLiteral("fsproduto")),
                                                            QStringLiteral("CODIGO")));
    hand(QStringLiteral("fsproduto_serial"), under);
}

// A price list with the profit per unit, built row by row because some products are left out after
// reading. The stock choice does not apply, and no balance is joined.
void ProductReportQuery::prices(const Choices &f)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    registerConditions(f, cond);
    // This set is local and gone at the end of the method; only the rows copied into the named set
    // are handed over.
    report::RowSet all = rowsOf(c,
                                QStringLiteral("SELECT P.CODIGO, P.CODBARRA, P.PRODUTO, "
                                               "P.PRECOVENDA, P.PRECOCUSTO, P.UNIDADE "
                                               "FROM c000025 P WHERE 1 = 1")
                                    + cond.andClause() + orderBy(f),
                                cond.values());
    report::RowSet &rows = set(QStringLiteral("fs_produto_preco"));
    rows = report::RowSet({QStringLiteral("CODIGO"), QStringLiteral("CODBARRA"),
                           QStringLiteral("PRODUTO"), QStringLiteral("PRECOVENDA"),
                           QStringLiteral("precocusto"), QStringLiteral("UNIDADE"),
                           QStringLiteral("LUCRO")});
    for (int i = 0; i < all.rowCount(); ++i) {
        // A code that reads as zero (an empty or placeholder product) is left out.
        if (all.at(i, QStringLiteral("CODIGO")).toString().trimmed().toLongLong() == 0)
            continue;
        const double venda = number(all, i, "PRECOVENDA");
        const double custo = number(all, i, "PRECOCUSTO");
        // The values are placed by position and must follow the column list above. The profit is
        // the plain difference: sold at 10 with a cost of 7.50 gives 2.50, and a cost above the
        // price gives a negative figure.
        rows.appendRow({all.at(i, QStringLiteral("CODIGO")), all.at(i, QStringLiteral("CODBARRA")),
                        all.at(i, QStringLiteral("PRODUTO")), venda, custo,
                        all.at(i, QStringLiteral("UNIDADE")), text::Arredondar(2, venda - custo)});
    }
    m_lines.insert(3, periodLine());
    hand(QStringLiteral("fs_produto_preco"), rows);
}

// Lists when the goods of each stock entry expire. It takes no choices and covers every entry of a
// product with a shelf life, so one product can appear many times.
void ProductReportQuery::validity()
{
    db::Connection &c = m_main;
    report::RowSet all = rowsOf(c,
                                QStringLiteral("SELECT P.CODIGO, P.PRODUTO, P.VALIDADE, M.DATA "
                                               "FROM c000032 M JOIN c000025 P "
                                               "ON P.CODIGO = M.CODPRODUTO "
                                               "WHERE M.MOVIMENTO_ESTOQUE > 0 "
                                               "AND P.VALIDADE IS NOT NULL "
                                               "ORDER BY M.DATA, M.CODIGO"),
                                {});
    report::RowSet &rows = set(QStringLiteral("fsvalidade"));
    rows = report::RowSet({QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"),
                           QStringLiteral("VALIDADE"), QStringLiteral("DATA_ENTRADA"),
                           QStringLiteral("DATA_VALIDADE")});
    for (int i = 0; i < all.rowCount(); ++i) {
        bool ok = false;
        // VALIDADE is read as a number of days. Text that is not a whole number, zero and negative
        // values all skip the entry, since no expiry date follows from them.
        const int days = all.at(i, QStringLiteral("VALIDADE")).toString().trimmed().toInt(&ok);
        if (!ok || days <= 0)
            continue;
        const QDateTime entrada = all.at(i, QStringLiteral("DATA")).toDateTime();
        // The days count from the entry: goods received on the 1st with 10 days expire on the
        // 11th.
        rows.appendRow({all.at(i, QStringLiteral("CODIGO")), all.at(i, QStringLiteral("PRODUTO")),
                        days, entrada, entrada.addDays(days)});
    }
    hand(QStringLiteral("fsvalidade"), rows);
}

// The recorded prices of each product in time order. The inner join leaves out records whose
// product no longer exists.
void ProductReportQuery::costHistory(const Choices &f)
{
    db::Connection &c = m_main;
    ReportConditions cond;
    productGroupSubgroup(f, cond, QStringLiteral("H.COD_PRODUTO"));
    // The date and the code follow the chosen product order, so the records of one product stay in
    // sequence.
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fs_custo"),
        QStringLiteral("SELECT P.PRODUTO, H.CODIGO, H.COD_PRODUTO, H.PRECO_CUSTO, "
                       "H.PRECO_VENDA, H.PORCENTAGEM, H.DATA FROM c000142 H "
                       "JOIN c000025 P ON P.CODIGO = H.COD_PRODUTO ")
            + cond.whereClause() + orderBy(f) + QStringLiteral(", H.DATA, H.CODIGO"),
        cond.values());
    hand(QStringLiteral("fs_custo"), rows);
}

// The two forms differ in detail: with is true for one row per product and unit price, false for
// one row per day. Each form hands over one dataset for purchases, kind 1, and one for sales, kind
// 2.
void ProductReportQuery::pisCofins(const Choices &f, bool with)
{
    db::Connection &c = m_main;
    const QVariantList period = periodValues(f);
    // Copied to locals so that the lambda captures two numbers and not the object.
    const double pis = m_pis;
    const double cofins = m_cofins;
    // Adds both tax columns to a set; base says which amount of a row is taxed. A base of 200 at a
    // rate of 2 gives 4.00. Each tax is rounded per row, so totals made from the rows match what
    // is printed.
    auto addTaxes = [pis, cofins](report::RowSet &rows, const std::function<double(int)> &base) {
        rows.addColumn(QStringLiteral("pis"));
        rows.addColumn(QStringLiteral("cofins"));
        for (int i = 0; i < rows.rowCount(); ++i) {
            rows.setValue(i, QStringLiteral("pis"), text::Arredondar(2, base(i) * pis / 100));
            rows.setValue(i, QStringLiteral("cofins"),
                          text::Arredondar(2, base(i) * cofins / 100));
        }
    };
    m_lines.insert(3, periodLine());
    if (with) {
        // Only subgroup and tax situation narrow this form, and the daily form below uses neither
        // of them.
        ReportConditions cond;
        code(cond, f.subgrupo, QStringLiteral("P.CODSUBGRUPO"));
        code(cond, f.cst, QStringLiteral("P.CST"));
        const QString select = QStringLiteral(
            "SELECT SUM(M.QTDE) AS QTDE, M.MOVIMENTO, M.CODPRODUTO, M.UNITARIO, P.CODIGO, "
            "P.PRODUTO, P.CODSUBGRUPO, P.PRECOCUSTO, P.PISCOFINS, P.CST, P.ALIQUOTA, "
            "S.SUBGRUPO AS subgrupo%1 FROM c000032 M JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
            "LEFT JOIN c000018 S ON S.CODIGO = P.CODSUBGRUPO "
            "WHERE M.MOVIMENTO = %2 AND M.DATA >= ? AND M.DATA < ? AND P.PISCOFINS = 'S'%3 "
            "GROUP BY M.MOVIMENTO, M.CODPRODUTO, M.UNITARIO, P.CODIGO, P.PRODUTO, "
            "P.CODSUBGRUPO, P.PRECOCUSTO, P.PISCOFINS, P.CST, P.ALIQUOTA, S.SUBGRUPO "
            "ORDER BY M.MOVIMENTO, P.CODSUBGRUPO, P.PRODUTO, M.UNITARIO");
        // The dates are bound before the condition values because their markers stand earlier in
        // the text; the conditions enter at %3, after them.
        report::RowSet &entrada = selectInto(
            c, QStringLiteral("fspis_entrada"),
            select.arg(QString(), QStringLiteral("1"), cond.andClause()), period + cond.values());
        // The unit price is one of the grouping columns, so a row holds a single price and
        // multiplying it by the summed quantity gives the exact amount.
        addTaxes(entrada, [&entrada](int i) {
            return number(entrada, i, "UNITARIO") * number(entrada, i, "QTDE");
        });
        // Sales are taxed on their total less the discount. The COALESCE keeps a line without a
        // discount in the sum; null would remove the whole line from it.
        report::RowSet &saida = selectInto(
            c, QStringLiteral("fspis_saida"),
            select.arg(QStringLiteral(", SUM(M.TOTAL - COALESCE(M.DESCONTO, 0)) AS "
                                      "TOTAL, SUM(M.DESCONTO) AS DESCONTO"),
                       QStringLiteral("2"), cond.andClause()),
            period + cond.values());
        addTaxes(saida, [&saida](int i) { return number(saida, i, "TOTAL"); });
        hand(QStringLiteral("fspis_entrada"), entrada);
        hand(QStringLiteral("fspis_saida"), saida);
        return;
    }
    // Movements are valued at the product's registered cost for purchases and sales alike. The
    // cast drops the time of day, so all movements of one day fall into one row, and "3" sorts by
    // that day.
    const QString select = QStringLiteral(
        "SELECT SUM(M.QTDE * P.PRECOCUSTO) AS TOTAL, M.MOVIMENTO, CAST(M.DATA AS DATE) AS DATA "
        "FROM c000032 M JOIN c000025 P ON P.CODIGO = M.CODPRODUTO "
        "WHERE M.MOVIMENTO = %1 AND M.DATA >= ? AND M.DATA < ? AND P.PISCOFINS = 'N' "
        "GROUP BY M.MOVIMENTO, CAST(M.DATA AS DATE) ORDER BY M.MOVIMENTO, 3");
    report::RowSet &entrada = selectInto(c, QStringLiteral("fspis_entrada_resumo"), select.arg(1),
                                         period);
    addTaxes(entrada, [&entrada](int i) { return number(entrada, i, "TOTAL"); });
    report::RowSet &saida = selectInto(c, QStringLiteral("fspis_saida_resumo"), select.arg(2),
                                       period);
    addTaxes(saida, [&saida](int i) { return number(saida, i, "TOTAL"); });
    hand(QStringLiteral("fspis_entrada_resumo"), entrada);
    hand(QStringLiteral("fspis_saida_resumo"), saida);
}

// Puts purchases and sales of each product into one list. Both halves of the UNION fill the same
// 24 columns: a purchase leaves the invoice columns empty, and an invoice leaves the purchase
// columns empty.
void ProductReportQuery::production(const Choices &f)
{
    db::Connection &c = m_main;
    // One row per purchase item and one per invoice item of the period, by product and date.
    const QVariantList period = periodValues(f);
    // The same condition on both sides' items.
    ReportConditions item;
    // Both halves call their item table I, so one condition fits either of them.
    code(item, f.produto, QStringLiteral("I.CODPRODUTO"));
    // The sort refers to positions: 1 is the product code and 24 the date in ORDEM, which each
    // half fills with its own date. A column added to one half must be added to the other at the
    // same place, and the 24 adjusted. UNION ALL keeps identical items, which a plain UNION would
    // merge into one.
    const QString sql = QStringLiteral(
        "SELECT P.CODIGO, P.PRODUTO, P.UNIDADE, P.CLASSIFICACAO_FISCAL, "
        "I.CODNOTA, I.CODPRODUTO, I.QTDE, I.UNITARIO, I.TOTAL, I.IPI_VALOR AS IPI, "
        "N.CODIGO AS CODIGO_1, N.NUMERO, N.DATA_EMISSAO, N.DATA_LANCAMENTO, "
        "%3 AS CODIGO_2, %3 AS NUMERO_1, %4 AS DATA, %3 AS CODNOTA_1, %5 AS CODPRODUTO_1, "
        "%6 AS QTDE_1, %6 AS UNITARIO_1, %6 AS TOTAL_1, %6 AS IPI_1, "
        "N.DATA_LANCAMENTO AS ORDEM "
        "FROM c000088 I JOIN c000087 N ON N.CODIGO = I.CODNOTA "
        "JOIN c000025 P ON P.CODIGO = I.CODPRODUTO "
        "WHERE N.DATA_LANCAMENTO >= ? AND N.DATA_LANCAMENTO < ?%1 "
        "UNION ALL "
        "SELECT P.CODIGO, P.PRODUTO, P.UNIDADE, P.CLASSIFICACAO_FISCAL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "N.CODIGO, N.NUMERO, N.DATA, I.CODNOTA, I.CODPRODUTO, I.QTDE, I.UNITARIO, I.TOTAL, "
        "I.VALOR_IPI, N.DATA FROM c000062 I JOIN c000061 N ON N.CODIGO = I.CODNOTA "
        "JOIN c000025 P ON P.CODIGO = I.CODPRODUTO "
        "WHERE N.DATA >= ? AND N.DATA < ?%2 "
        "ORDER BY 1, 24");
    const db::Dialect d(c);
    using Type = db::Dialect::Type;
    // The first half gives the result its column names, so its empty columns are cast to the types
    // that the second half delivers. The dates and item conditions are bound twice, once for each
    // half, in the order of the text.
    report::RowSet &rows = selectInto(
        c, QStringLiteral("fsproducao"),
        sql.arg(item.andClause(), item.andClause(), d.cast("NULL", Type::Text, 15),
                d.cast("NULL", Type::Timestamp), d.cast("NULL", Type::Text, 6),
                d.cast("NULL", Type::Double)),
        period + item.values() + period + item.values());
    for (const char *column : {"saldo", "ESPECIE", "QUANTIDADE", "TIPO", "SERIE"})
        rows.addColumn(QString::fromLatin1(column));
    hand(QStringLiteral("fsproducao"), rows);
}

} // namespace kd::stock::reports
