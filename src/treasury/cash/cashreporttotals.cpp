/*
 * Computes the numbered totals of the cash reports. One grouped query over c000044 brings the sums
 * per kind and status, a loop splits them into valid, cancelled and overall sums, and the VALORn
 * values are then put together from lists of kinds. Two further queries add the sales' discounts
 * and additions and the terminals' events, and a last one reuses the first query's conditions for
 * the drawers' bleeds and supplies.
 */
#include "treasury/cash/cashreporttotals.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

#include <initializer_list>

namespace kd::cash {

namespace {

// Filled by the row loop of compute and read through codes; cashSalesInHours replaces the sum of
// kind 3 only when the hour window is asked for.
struct KindSums
{
    QHash<int, double> valid; // sum of VALOR of the valid rows by kind
    double cashSalesInHours = 0.0;
};

// Adds first and rounds once, so small parts are not lost: 0.004 and 0.004 give 0.01, where
// rounding each would give 0. A kind without rows counts as zero.
double codes(const KindSums &sums, std::initializer_list<int> kinds)
{
    double total = 0.0;
    for (int k : kinds)
        total += sums.valid.value(k, 0.0);
    return text::Arredondar(2, total);
}

QVariant rounded(double value)
{
    return text::Arredondar(2, value);
}

} // namespace

// The numbers are the MOVIMENTO values that compute groups by. Gaps such as 24 or 28 to 39 fall to
// the default and give an empty name.
QString CashReportTotals::movementName(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("IMPLANTAÇÃO DE SALDO");
    case 1:
        return QStringLiteral("LANCTO. ENTRADA");
    case 2:
        return QStringLiteral("LANCTO. SAÍDA");
    case 3:
        return QStringLiteral("VENDA DINHEIRO");
    case 4:
        return QStringLiteral("VENDA CREDIÁRIO");
    case 5:
        return QStringLiteral("VENDA CHEQUE À VISTA");
    case 6:
        return QStringLiteral("VENDA CHEQUE À PRAZO");
    case 7:
        return QStringLiteral("VENDA CARTÃO CRÉDITO");
    case 8:
        return QStringLiteral("VENDA CARTÃO DÉBITO");
    case 9:
        return QStringLiteral("RECEBTO. DINHEIRO");
    case 10:
        return QStringLiteral("RECEBTO. CHEQUE A.V.");
    case 11:
        return QStringLiteral("RECEBTO. CHEQUE A.P.");
    case 12:
        return QStringLiteral("RECEBTO. CARTAO");
    case 13:
        return QStringLiteral("RECEBTO. JUROS");
    case 14:
        return QStringLiteral("DESCONTO NO RECEBTO");
    case 15:
        return QStringLiteral("RECEBTO. BOLETO");
    case 16:
        return QStringLiteral("OUTRAS ENTRADAS");
    case 17:
        return QStringLiteral("OUTRAS SAÍDAS");
    case 18:
        return QStringLiteral("O.S. DINHEIRO");
    case 19:
        return QStringLiteral("O.S. CREDIÁRIO");
    case 20:
        return QStringLiteral("O.S. CHEQUE À VISTA");
    case 21:
        return QStringLiteral("O.S. CHEQUE À PRAZO");
    case 22:
        return QStringLiteral("O.S. CARTÃO CRÉDITO");
    case 23:
        return QStringLiteral("O.S. CARTÃO DÉBITO");
    case 25:
        return QStringLiteral("PAGTO - CAIXA");
    case 26:
        return QStringLiteral("PAGTO - BANCO");
    case 27:
        return QStringLiteral("PAGTO - CHEQUE TERC.");
    case 40:
        return QStringLiteral("VENDA CONVÊNIO");
    case 41:
        return QStringLiteral("VENDA CONVÊNIO VIDALINK");
    case 42:
        return QStringLiteral("VENDA FINANCEIRA");
    case 59:
        return QStringLiteral("VALE ALIMENTAÇÃO");
    case 60:
        return QStringLiteral("VALE REFEIÇÃO");
    case 61:
        return QStringLiteral("VALE COMBUSTÍVEL");
    case 62:
        return QStringLiteral("VALE PRESENTE");
    case 63:
        return QStringLiteral("OUTRAS FORMAS");
    default:
        return {};
    }
}

QHash<QString, QVariant> CashReportTotals::compute(db::Connection &connection,
                                                   const CashReportFilter &filter)
{
    const QVariant from = filter.start.startOfDay();
    // The end day is included by stopping before the next midnight: an end of 31 March takes rows
    // with DATA before 1 April 00:00, whatever their time of day.
    const QVariant until = filter.end.addDays(1).startOfDay();
    // Hours are bound as text so that the engine compares times, not the date of today.
    QString where = QStringLiteral(" FROM C000044 WHERE DATA >= ? AND DATA < ?");
    // The values must follow the order of the question marks in the condition. The drawers' query
    // below uses the same pair of text and list, so a filter added here applies to both.
    QVariantList whereParams{from, until};
    if (!filter.registerCode.isEmpty()) {
        where += QStringLiteral(" AND CODOPERADOR = ?");
        whereParams << filter.registerCode;
    }
    if (!filter.account.isEmpty()) {
        where += QStringLiteral(" AND CODCONTA = ?");
        whereParams << filter.account;
    }
    // Grouping by status as well as kind lets one pass serve valid and cancelled rows; a null
    // SITUACAO counts as 1. The hour test is inclusive at both ends, and a row without HORA adds
    // nothing to that sum.
    QString sql = QStringLiteral(
                      "SELECT MOVIMENTO, COALESCE(SITUACAO, 1), SUM(VALOR), SUM(ENTRADA), "
                      "SUM(SAIDA), SUM(CASE WHEN HORA >= CAST(? AS TIME) AND HORA <= CAST(? AS "
                      "TIME) THEN VALOR ELSE 0 END)")
                  + where + QStringLiteral(" GROUP BY MOVIMENTO, COALESCE(SITUACAO, 1)");
    // A missing limit opens the window on its side, down to 00:00:00 or up to 23:59:59.
    const QTime low = filter.hourMin.isValid() ? filter.hourMin : QTime(0, 0);
    const QTime high = filter.hourMax.isValid() ? filter.hourMax : QTime(23, 59, 59);
    // The hours come first because their question marks stand in the SELECT list, ahead of those
    // in the WHERE clause.
    QVariantList params{low.toString(QStringLiteral("HH:mm:ss")),
                        high.toString(QStringLiteral("HH:mm:ss"))};
    params << whereParams;

    KindSums sums;
    double allValor = 0.0, allSaida = 0.0, cancelled = 0.0, validEntrada = 0.0, validSaida = 0.0;
    QSqlQuery rows = db::exec(connection, sql, params);
    while (rows.next()) {
        const int kind = rows.value(0).toInt();
        const bool valid = rows.value(1).toInt() == 1;
        const double valor = rows.value(2).toDouble();
        // Summed before the status is tested, so VALOR1 and VALOR2 include cancelled rows, unlike
        // the totals by kind.
        allValor += valor;
        allSaida += rows.value(4).toDouble();
        // Status 2 alone makes up VALOR34. A row with any other status besides 1 reaches only the
        // two overall sums.
        if (rows.value(1).toInt() == 2)
            cancelled += valor;
        if (!valid)
            continue;
        sums.valid[kind] += valor;
        validEntrada += rows.value(3).toDouble();
        validSaida += rows.value(4).toDouble();
        if (kind == 3)
            sums.cashSalesInHours += rows.value(5).toDouble();
    }
    // Must come before the totals are put together, because VALOR4 and VALOR10 both read kind 3.
    // With cash sales of 500, of which 120 fall within the hours, both use 120, while VALOR1 and
    // VALOR3 keep the 500.
    if (filter.hourWindow)
        sums.valid[3] = sums.cashSalesInHours;

    QHash<QString, QVariant> v;
    auto set = [&v](int n, const QVariant &value) {
        v.insert(QStringLiteral("VALOR%1").arg(n), value);
    };
    set(1, rounded(allValor));
    set(2, rounded(allSaida));
    // The drawer balance of the valid rows, as the cash book shows it.
    set(3, rounded(validEntrada - validSaida));
    // Kinds 3 to 8 go to VALOR4 to VALOR9 in this order.
    const int sales[] = {3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 6; ++i)
        set(4 + i, codes(sums, {sales[i]}));
    set(10, codes(sums, {3, 4, 5, 6, 7, 8, 40, 42, 59, 60, 61, 62, 63}));
    if (filter.receivables) {
        // Kinds 9 to 15 go to VALOR11 to VALOR17. The total in VALOR18 leaves out 13 and 14, the
        // interest and the discount, and takes only the forms of payment.
        for (int i = 0; i < 7; ++i)
            set(11 + i, codes(sums, {9 + i}));
        set(18, codes(sums, {9, 10, 11, 12, 15}));
    } else {
        // Null and not zero, so the report can tell a group left out from one without movements.
        for (int n = 11; n <= 18; ++n)
            set(n, QVariant());
    }
    if (filter.payables) {
        set(19, codes(sums, {25}));
        set(20, codes(sums, {26}));
        set(21, codes(sums, {27}));
        set(22, codes(sums, {25, 26, 27}));
    } else {
        for (int n = 19; n <= 22; ++n)
            set(n, QVariant());
    }
    set(23, codes(sums, {2}));
    set(24, codes(sums, {17}));
    set(25, codes(sums, {2, 17}));
    // The order differs from the numeric one: service orders on credit, kind 19, come last and
    // land in VALOR31, after the cards in VALOR29 and VALOR30.
    const int orders[] = {18, 20, 21, 22, 23, 19};
    for (int i = 0; i < 6; ++i)
        set(26 + i, codes(sums, {orders[i]}));
    set(32, codes(sums, {18, 19, 20, 21, 22, 23}));
    set(34, rounded(cancelled));
    set(35, codes(sums, {40, 42}));
    // The voucher kinds 59 to 63 go to VALOR38 to VALOR42.
    for (int i = 0; i < 5; ++i)
        set(38 + i, codes(sums, {59 + i}));

    QSqlQuery sales48 = db::exec(connection,
                                 QStringLiteral("SELECT COALESCE(SUM(DESCONTO), 0), "
                                                "COALESCE(SUM(ACRESCIMO), 0) FROM C000048 WHERE "
                                                "SITUACAO = 1 AND DATA >= ? AND DATA < ?"),
                                 {from, until});
    // A sum without GROUP BY always returns one row, so the result of next needs no test; the same
    // holds for the two queries below.
    sales48.next();
    set(36, rounded(sales48.value(0).toDouble()));
    set(37, rounded(sales48.value(1).toDouble()));
    QSqlQuery terminals = db::exec(connection,
                                   QStringLiteral("SELECT COALESCE(SUM(CASE WHEN TIPO = 29 THEN "
                                                  "VALOR ELSE 0 END), 0), COALESCE(SUM(CASE "
                                                  "WHEN TIPO = 30 THEN VALOR ELSE 0 END), 0) "
                                                  "FROM C000144 WHERE DATA >= ? AND DATA < ?"),
                                   {filter.start, filter.end.addDays(1)});
    terminals.next();
    // The drawers' own bleeds and supplies of the day count beside the terminals' events.
    QSqlQuery drawers = db::exec(
        connection,
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN MOVIMENTO = 2 AND CODCONTA = ? THEN SAIDA "
                       "ELSE 0 END), 0), COALESCE(SUM(CASE WHEN MOVIMENTO = 1 AND CODCONTA = ? "
                       "THEN ENTRADA ELSE 0 END), 0)")
            + where + QStringLiteral(" AND COALESCE(SITUACAO, 1) = 1"),
        QVariantList{QString::fromLatin1(kBleedAccount), QString::fromLatin1(kSupplyAccount)}
            + whereParams);
    // The two accounts are bound ahead of the shared values because they stand in the SELECT list.
    // The filter's register and account also narrow this part: with account "199999" the drawers
    // add nothing to VALOR50.
    drawers.next();
    set(50, rounded(terminals.value(0).toDouble() + drawers.value(0).toDouble()));
    set(51, rounded(terminals.value(1).toDouble() + drawers.value(1).toDouble()));
    return v;
}

} // namespace kd::cash
