/*
 * Computes the figures of the sales reports from row sets already loaded, without touching the
 * database. The four public functions are independent of each other: commissions per seller, ABC
 * classes by profit, totals with extremes and average, and sales by hour. classifyAbc changes the
 * rows it is given, while the others return new results. Sums run on unrounded values and are
 * rounded to two places with text::Arredondar once complete.
 */
#include "salesdocs/reports/salesfigures.h"

#include "platform/text/numberformat.h"

#include <QDateTime>
#include <QHash>
#include <QTime>

#include <map>

namespace kd::salesdocs::reports {

namespace {

// A null or non-numeric value reads as 0, so an empty payment column counts as nothing paid.
double number(const report::RowSet &rows, int row, const char *column)
{
    return rows.at(row, QString::fromLatin1(column)).toDouble();
}

// Holds the bases the commission is worked out from, not the commission; commissionRows applies
// the 5% and 3% at the end.
struct Amounts
{
    double v5 = 0;
    double v3 = 0;
};

// A share of an amount by P5 and P3 (percent); shares of 0 or less add nothing.
void addShares(Amounts &amounts, double base, double p5, double p3)
{
    // With a base of 200, p5 = 60 and p3 = 40, v5 grows by 120 and v3 by 80.
    if (p3 > 0)
        amounts.v3 += p3 / 100.0 * base;
    if (p5 > 0)
        amounts.v5 += p5 / 100.0 * base;
}

} // namespace

// Gathers cash sales and receipts by seller code first, then walks the sellers, so the result
// follows their order with at most two rows each. Amounts under a code missing from sellers do not
// appear.
report::RowSet commissionRows(const QList<QPair<QString, QString>> &sellers,
                              const report::RowSet &sales, const report::RowSet &receipts)
{
    QHash<QString, Amounts> cash;
    for (int i = 0; i < sales.rowCount(); ++i) {
        const double paid = number(sales, i, "MEIO_DINHEIRO") + number(sales, i, "MEIO_CHEQUEAV")
                            + number(sales, i, "MEIO_CHEQUEAP")
                            + number(sales, i, "MEIO_CARTAOCRED")
                            + number(sales, i, "MEIO_CARTAODEB")
                            + number(sales, i, "MEIO_FINANCEIRA");
        // A sale wholly on crediário stops here; its share comes through the receipts as they are
        // paid.
        if (paid <= 0)
            continue;
        // With a crediário part only what was paid at once counts now.
        const double base = number(sales, i, "MEIO_CREDIARIO") <= 0 ? number(sales, i, "SUBTOTAL")
                                                                    : paid;
        if (base > 0)
            addShares(cash[sales.at(i, QStringLiteral("CODVENDEDOR")).toString()], base,
                      number(sales, i, "P5"), number(sales, i, "P3"));
    }
    QHash<QString, Amounts> received;
    for (int i = 0; i < receipts.rowCount(); ++i)
        addShares(received[receipts.at(i, QStringLiteral("CODVENDEDOR")).toString()],
                  number(receipts, i, "VALOR_PAGO"), number(receipts, i, "P5"),
                  number(receipts, i, "P3"));

    report::RowSet rows({QStringLiteral("CODVENDEDOR"), QStringLiteral("VENDEDOR"),
                         QStringLiteral("NOME_VENDEDOR"), QStringLiteral("VALOR_5"),
                         QStringLiteral("VALOR_3"), QStringLiteral("COMISSAO_5"),
                         QStringLiteral("COMISSAO_3"), QStringLiteral("TIPO"),
                         QStringLiteral("TOTAL_COMISSAO")});
    auto append = [&rows](const QPair<QString, QString> &seller, const Amounts &a,
                          const QString &kind) {
        const double v5 = text::Arredondar(2, a.v5);
        const double v3 = text::Arredondar(2, a.v3);
        if (v5 + v3 <= 0)
            return;
        // Worked out from the unrounded bases, not from v5 and v3. Bases of 1000 and 500 give 50
        // and 15, a total of 65.
        const double c5 = text::Arredondar(2, a.v5 * 0.05);
        const double c3 = text::Arredondar(2, a.v3 * 0.03);
        // The values must follow the order of the column list above; VENDEDOR is left null.
        rows.appendRow({seller.first, QVariant(), seller.second, v5, v3, c5, c3, kind,
                        text::Arredondar(2, c5 + c3)});
    };
    for (const auto &seller : sellers) {
        // value() yields zero amounts for a seller without an entry, and append then adds no row.
        append(seller, cash.value(seller.first), QStringLiteral("VENDA A VISTA"));
        append(seller, received.value(seller.first), QStringLiteral("RECEBIMENTOS"));
    }
    return rows;
}

// Each row is classed by its own share of the total, not by a running sum. Profits of 140, 50 and
// 10 make 200, so the shares are 70, 25 and 5 and the classes A, B and C.
void classifyAbc(report::RowSet &rows)
{
    double total = 0;
    for (int i = 0; i < rows.rowCount(); ++i)
        total += rows.at(i, QStringLiteral("VALOR2")).toDouble();
    total = text::Arredondar(2, total);
    // A zero total would divide by zero; the rows then keep their VALOR3 and CAMPO3 and are still
    // sorted.
    if (total != 0) {
        for (int i = 0; i < rows.rowCount(); ++i) {
            const double profit = rows.at(i, QStringLiteral("VALOR2")).toDouble();
            // A row without profit gets neither share nor class.
            if (profit == 0)
                continue;
            // Compared to the hundredth, so that a share of exactly 70 is not 69.999…
            const double share = text::Arredondar(2, profit * 100.0 / total);
            rows.setValue(i, QStringLiteral("VALOR3"), share);
            const char *kind = share >= 70 ? "A" : share >= 20 ? "B" : "C";
            rows.setValue(i, QStringLiteral("CAMPO3"), QString::fromLatin1(kind));
        }
    }
    rows.sort(QStringLiteral("VALOR3"), Qt::DescendingOrder);
}

SaleStatistics saleStatistics(const report::RowSet &totals)
{
    SaleStatistics s;
    for (int i = 0; i < totals.rowCount(); ++i) {
        const double value = totals.at(i, QStringLiteral("TOTAL")).toDouble();
        // The first row sets both extremes. Starting from the 0 defaults, sales of 30 and 10 would
        // report a smallest of 0.
        s.largest = s.count == 0 ? value : std::max(s.largest, value);
        s.smallest = s.count == 0 ? value : std::min(s.smallest, value);
        s.total += value;
        ++s.count;
    }
    s.total = text::Arredondar(2, s.total);
    // Uses the rounded total, and gives 0 for no rows instead of dividing by zero: 25 over 3 sales
    // is 8.33.
    s.average = s.count == 0 ? 0 : text::Arredondar(2, s.total / s.count);
    return s;
}

// The result has the header's columns. Its first row carries the header's values beside the
// figures, and later rows hold figures alone.
report::RowSet hourRows(const report::RowSet &sales, const report::RowSet &header)
{
    struct Bucket
    {
        double total = 0;
        int count = 0;
    };
    // Whatever day a sale is of, its hour of the day is its bucket.
    std::map<int, Bucket, std::greater<int>> buckets;
    for (int i = 0; i < sales.rowCount(); ++i) {
        const QVariant hora = sales.at(i, QStringLiteral("HORA"));
        // HORA may arrive as a time or as a date with time; a value that gives no valid time
        // leaves the sale out.
        const QTime time = hora.typeId() == QMetaType::QTime ? hora.toTime()
                                                             : hora.toDateTime().time();
        if (!time.isValid())
            continue;
        Bucket &bucket = buckets[time.hour()];
        bucket.total += sales.at(i, QStringLiteral("TOTAL")).toDouble();
        ++bucket.count;
    }
    const QStringList columns = header.columns();
    report::RowSet rows(columns);
    QVariantList first;
    for (const QString &column : columns)
        first << header.at(0, column);
    // Without any timed sale the header values still make one row.
    if (buckets.empty()) {
        rows.appendRow(first);
        return rows;
    }
    bool isFirst = true;
    // The map is ordered by std::greater, so the rows run from the latest hour to the earliest.
    for (const auto &[hour, bucket] : buckets) {
        rows.appendRow(isFirst ? first : QVariantList());
        const int row = rows.rowCount() - 1;
        rows.setValue(row, QStringLiteral("VALOR25"), hour);
        rows.setValue(row, QStringLiteral("VALOR26"), text::Arredondar(2, bucket.total));
        rows.setValue(row, QStringLiteral("VALOR27"), bucket.count);
        // A bucket is created together with its first sale, so count is at least 1 here.
        rows.setValue(row, QStringLiteral("VALOR28"),
                      text::Arredondar(2, bucket.total / bucket.count));
        // Sales per minute over the hour, left unrounded: 30 sales give 0.5.
        rows.setValue(row, QStringLiteral("VALOR29"), bucket.count / 60.0);
        isFirst = false;
    }
    return rows;
}

} // namespace kd::salesdocs::reports
