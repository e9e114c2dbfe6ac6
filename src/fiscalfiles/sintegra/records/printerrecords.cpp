/*
 * Turns the printer rows of SINTEGRA_REG60 and the run's coupon items into the lines of records
 * 60M, 60A, 60D, 60I and 60R. The first builder walks the Z rows in date and serial order and
 * writes 60M and 60A from the row itself, then 60D and 60I from the coupon items that share its
 * day and serial. The second builder ignores the Z rows and folds the coupon items by month. Both
 * hand each line to a LineSink, which counts it as accepted or failed, so one refused line does
 * not stop the rest. Sums stay in Decimal4 until a group is complete, and rounding to the printed
 * decimals comes last.
 */
#include "fiscalfiles/sintegra/records/printerrecords.h"

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/records/recordsupport.h"
#include "platform/db/query.h"
#include "platform/text/decimal4.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <span>

#include <tuple>

namespace kd::fiscalfiles::sintegra::records {

namespace {

using text::Decimal4;
using text::Rounding;

// Rounds ties to even in both steps, unlike the other staging of amountText: 0.125 prints as
// "0,12", not "0,13".
QString money60(double v)
{
    return amountText(v, Staging::EvenTwice);
}

// Three decimals with a comma, ties to even: 1.0625 prints as "1,062".
QString quantity60(double v)
{
    return QString::fromStdString(
        Decimal4::fromDouble(v, Rounding::HalfEven).picture("0.000", Rounding::HalfEven, ','));
}

// The column name must be in upper case, because selectRows stores the names that way.
QString zText(const RecordRow &row, const QString &column)
{
    return rawText(row.value(column));
}

// One group of coupon items with its rate, code, base and ICMS value.
struct CouponGroup
{
    // In percent, 18 for 18%; a null rate arrives here as 0.
    double rate = 0;
    QString code;
    double value = 0;
    double quantity = 0;
    // Worked out from the group's summed value, not added up item by item.
    double icms = 0;
};

using CouponItem = SintegraCouponItem;

// A day and printer serial, the serial without its trailing blanks (as the text compares).
QString couponDayKey(const QDate &day, QString serial)
{
    // A serial padded with blanks in one source and not in the other must still give the same key,
    // or the Z row would find none of its coupon items.
    while (serial.endsWith(QLatin1Char(' ')))
        serial.chop(1);
    return day.toString(Qt::ISODate) + QLatin1Char('|') + serial;
}

// Collects the run's coupon items under couponDayKey, the key the Z rows are looked up with. Items
// keep their reading order within a day, which the stable sort in couponGroups later relies on for
// ties.
QHash<QString, QList<CouponItem>> couponItemsByDay(SintegraRun &run)
{
    // Nothing is filtered here: items whose day and serial match no Z row stay in the hash and are
    // simply not looked up.
    QHash<QString, QList<CouponItem>> byDay;
    for (const CouponItem &c : run.couponItems())
        byDay[couponDayKey(c.day, c.serial.toString())].append(c);
    return byDay;
}

// A null rate comes before any number and is not equal to 0, so items with a null rate and items
// with a rate of 0 form separate groups, although couponGroup later reads both as 0.
bool rateBefore(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    return a.toDouble() < b.toDouble();
}

// The day's items summed by product, rate and tax situation in that order (60D), or also by
// coupon, item and model, ordered by coupon, item and product (60I).
QList<RecordRow> couponGroups(QList<CouponItem> items, bool byCoupon)
{
    // One comparison serves both the sort and the search for the end of a group, so the two cannot
    // disagree. Two items belong together when neither comes before the other; a field added here
    // therefore splits groups as well as ordering them.
    const auto before = [byCoupon](const CouponItem &a, const CouponItem &b) {
        const QVariant CouponItem::*texts60D[] = {&CouponItem::product};
        const QVariant CouponItem::*texts60I[] = {&CouponItem::coupon, &CouponItem::item,
                                                  &CouponItem::product};
        using Texts = std::span<const QVariant CouponItem::*const>;
        // The text members are compared first, in array order. With byCoupon the coupon and item
        // lead, so the 60I lines follow the coupons; without it the product leads.
        for (const auto member : byCoupon ? Texts(texts60I) : Texts(texts60D)) {
            if (textBefore(a.*member, b.*member))
                return true;
            if (textBefore(b.*member, a.*member))
                return false;
        }
        if (rateBefore(a.rate, b.rate))
            return true;
        if (rateBefore(b.rate, a.rate))
            return false;
        if (textBefore(a.cst, b.cst))
            return true;
        // For 60D the comparison ends at the tax situation; the model separates groups for 60I
        // alone.
        if (textBefore(b.cst, a.cst) || !byCoupon)
            return false;
        return textBefore(a.model, b.model);
    };
    // Texts that differ in trailing blanks compare as equal, so the stable sort decides which
    // spelling a group shows: that of the item read first.
    std::stable_sort(items.begin(), items.end(), before);
    QList<RecordRow> groups;
    qsizetype next = 0;
    while (next < items.size()) {
        // The first item of the group stands for it and gives the row its product, rate and tax
        // situation. The reference stays valid because the list is not changed after the sort.
        const CouponItem &g = items[next];
        Decimal4 quantity, total;
        // The first pass compares g with itself, which is before neither way, so each group takes
        // at least one item and the outer loop moves on.
        for (; next < items.size() && !before(g, items[next]) && !before(items[next], g); ++next) {
            quantity += items[next].quantity;
            total += items[next].total;
        }
        RecordRow row;
        row.insert(QStringLiteral("CODPRODUTO"), g.product);
        row.insert(QStringLiteral("ALIQUOTA"), g.rate);
        row.insert(QStringLiteral("CST"), g.cst);
        if (byCoupon) {
            row.insert(QStringLiteral("CUPOM_NUMERO"), g.coupon);
            row.insert(QStringLiteral("CUPOM_ITEM"), g.item);
            row.insert(QStringLiteral("CUPOM_MODELO"), g.model);
        }
        // The exact sums become doubles here, after the last addition, so that binary rounding
        // does not build up over the items.
        row.insert(QStringLiteral("QUANTIDADE"), quantity.toDouble());
        row.insert(QStringLiteral("VALOR"), total.toDouble());
        groups.append(std::move(row));
    }
    return groups;
}

// Reads back a row made by couponGroups and derives what the line needs beyond the sums: the code
// from tax situation and rate, and the ICMS value.
CouponGroup couponGroup(const RecordRow &row)
{
    CouponGroup g;
    const QVariant rate = row.value("ALIQUOTA");
    g.rate = rate.isNull() ? 0.0 : rate.toDouble();
    // With monthly false, tax situation "000" at a rate of 0 gives the code "0000" here, where 60R
    // gives "I".
    g.code = printerTaxCode(rawText(row.value("CST")), g.rate, false);
    g.value = row.value("VALOR").toDouble();
    g.quantity = row.value("QUANTIDADE").toDouble();
    // A rate of 18 on a value of 50 gives 9; a rate of 0 or less gives no ICMS.
    g.icms = g.rate > 0 ? g.rate / 100 * g.value : 0.0;
    return g;
}

} // namespace

// The tax situation is tested before the rate, so "060" gives "F" even with a rate of 18. The
// match is on the exact text: a code missing from the three sets, or one with a trailing blank,
// falls through to the rate.
QString printerTaxCode(const QString &cst, double rate, bool monthly)
{
    static const QSet<QString> substitution = {"010", "020", "060", "070", "110", "210"};
    static const QSet<QString> exempt = {"040", "030"};
    static const QSet<QString> notTaxed = {"041", "050", "051", "090"};
    if (substitution.contains(cst))
        return QStringLiteral("F");
    if (exempt.contains(cst))
        return QStringLiteral("I");
    if (notTaxed.contains(cst))
        return QStringLiteral("N");
    // The limit of 0.01 takes in rates that would print as zero or nearly so, not just an exact 0.
    if (monthly && cst == QLatin1String("000") && rate < 0.01)
        return QStringLiteral("I");
    // A rate of 7 becomes "07,00" and then "0700"; 18 becomes "1800". Ties round away from zero
    // here, unlike the amounts: 8.125 gives "0813".
    QString code = QString::fromStdString(Decimal4::fromDouble(rate, Rounding::HalfEven)
                                              .picture("00.00", Rounding::HalfAwayFromZero, ','));
    // The code has no separator, so that it has the same form as the rate codes built for 60A.
    code.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    return code;
}

// Writes the lines of one Z row completely before going to the next, so 60D and 60I follow the 60M
// and 60A they belong to. A failed line makes the result false without ending the loop; an abort
// ends it early but does not by itself make the result false.
bool Registro60Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    // The two counters live in the run and start again at each build, while qnt_ok and qnt_erro go
    // on from the caller's values.
    run.qnt_60D = 0;
    run.qnt_60I = 0;
    // Three sinks share the error text and the error count but count accepted lines apart: qnt_ok
    // receives 60M and 60A, and the run's own counters receive 60D and 60I.
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    LineSink sinkD(run, Err_Msg, run.qnt_60D, qnt_erro);
    LineSink sinkI(run, Err_Msg, run.qnt_60I, qnt_erro);
    // Asks all three sinks, since each remembers its own failures alone.
    const auto result = [&] { return sink.result() && sinkD.result() && sinkI.result(); };
    const SintegraRunOptions &o = run.options();
    const bool with60D = o.ticked.contains(QStringLiteral("60D"));
    const bool with60I = o.ticked.contains(QStringLiteral("60I"));
    // The upper bound is midnight after the last day, excluded, so a row stamped late on the last
    // day is still read. The order of this statement is the order of the lines in the file.
    const auto zs = selectRows(
        run.connection(),
        QStringLiteral("SELECT * FROM SINTEGRA_REG60 WHERE DATA_EMISSAO >= "
                       "? AND DATA_EMISSAO < ? ORDER BY DATA_EMISSAO, "
                       "NRO_SERIE_EQP"),
        {QDateTime(o.first, QTime(0, 0)), QDateTime(dayAfter(o.last), QTime(0, 0))});
    if (!zs.isEmpty())
        run.Gauge(0, int(zs.size()), true);
    // The coupon items of the period read once, by day and printer; each Z row's 60D and 60I
    // group its day's items as a statement grouped and ordered them.
    QHash<QString, QList<CouponItem>> couponsByDay;
    // The coupon items are not asked for when neither record is ticked or no Z row exists.
    if ((with60D || with60I) && !zs.isEmpty())
        couponsByDay = couponItemsByDay(run);
    // A second Z row of a day and printer repeats its 60M and 60A, not the day's items.
    QSet<QString> daysDone;
    int done = 0;
    // The way out after an abort: clears the gauge and reports on the lines handed over so far,
    // which are not taken back.
    const auto stop = [&] {
        run.Gauge(0, 0, false);
        return result();
    };
    for (const RecordRow &z : zs) {
        // The time of day is dropped, so that Z rows of one day share a key with each other and
        // with the coupon items.
        const QDate day = z.value("DATA_EMISSAO").toDate();
        const QString date = dateText(day);
        const QString serial = zText(z, "NRO_SERIE_EQP");
        const QString brancos = zText(z, "BRANCOS");
        // The second function runs when the line fails, so the error text costs nothing for
        // accepted lines. Both capture by reference, which holds because hand calls them before it
        // returns.
        sink.hand(
            [&] {
                return run.library().Registro60M(
                    date, serial, zText(z, "NRO_ORDEM_EQP"), zText(z, "MODELO_DOC"),
                    zText(z, "NRO_CONTADOR_INICIO"), zText(z, "NRO_CONTADOR_FIM"),
                    zText(z, "NRO_CONTADOR_Z"), zText(z, "CONTADOR_REINICIO"),
                    money60(z.value("VALOR_VENDA_BRUTA").toDouble()),
                    money60(z.value("VALOR_TOTAL_GERAL").toDouble()), brancos);
            },
            [&] {
                return errorBlock({
                    QStringLiteral("    Cod_Sintegra_R60M: ") + zText(z, "COD_SINTEGRA_R60"),
                    QStringLiteral("    Emissao...........: ") + date,
                    QStringLiteral("    Nº Serie..........: ") + serial,
                    QStringLiteral("    Nº Ordem..........: ") + zText(z, "NRO_ORDEM_EQP"),
                    QStringLiteral("    Modelo............: ") + zText(z, "MODELO_DOC"),
                    QStringLiteral("    Nº Contador Inicio: ") + zText(z, "NRO_CONTADOR_INICIO"),
                    QStringLiteral("    Nº Contador Fim...: ") + zText(z, "NRO_CONTADOR_FIM"),
                    QStringLiteral("    Nº Contador Z.....: ") + zText(z, "NRO_CONTADOR_Z"),
                    QStringLiteral("    Contador Reinicio.: ") + zText(z, "CONTADOR_REINICIO"),
                    QStringLiteral("    Venda Bruta.......: ") + zText(z, "VALOR_VENDA_BRUTA"),
                    QStringLiteral("    Total Geral.......: ") + zText(z, "TOTAL_FINAL_DIA"),
                    QStringLiteral("    Brancos...........: ") + brancos,
                });
            });

        // 60A: the special totalisers, then the five rates.
        struct Total
        {
            // The code is what the line carries and shownCode what the error block shows. They
            // differ for the rates: a rate of 18 is written as "1800" but shown as it was read.
            // The column holds the amount and the filler column the line's last field.
            QString code;
            QString column;
            QString filler;
            QString shownCode;
        };
        // The list order is the order of the 60A lines: these six first, then the rates from 1 to
        // 5.
        QList<Total> totals = {
            {"CANC", "CANCELAMENTO", "BRANCOS", "CANC"},
            {"DESC", "DESCONTO", "BRANCOS", "DESC"},
            {"ISS", "ISSQN", "BRANCOS", "ISS"},
            {"F", "SUBSTITUICAO_TRIBUTARIA", "BRANCOS", "F"},
            {"I", "ISENTO", "BRANCOS", "I"},
            {"N", "NAO_INCIDENCIA", "BRANCOS", "N"},
        };
        for (int n = 1; n <= 5; ++n) {
            const QString rateColumn = QStringLiteral("ALIQUOTA0%1").arg(n);
            const double rate = z.value(rateColumn).toDouble();
            // A null rate reads as 0, so an unused rate column adds no entry and its base is not
            // looked at.
            if (rate <= 0)
                continue;
            // The rate is in percent: 18 times 100 is 1800, and 7 gives "0700", padded to four
            // digits.
            const QString code = QString::fromStdString(
                Decimal4::fromDouble(rate * 100, Rounding::HalfEven)
                    .picture("0000", Rounding::HalfEven, ','));
            totals.append({code, QStringLiteral("BASE0%1").arg(n),
                           QStringLiteral("BRANCOS_60A0%1").arg(n), zText(z, rateColumn)});
        }
        for (const Total &t : totals) {
            // Null, zero and negative totals give no line, so a Z row without movement has a 60M
            // and no 60A.
            const double amount = z.value(t.column).toDouble();
            if (amount <= 0)
                continue;
            sink.hand(
                [&] {
                    return run.library().Registro60A(date, serial, t.code, money60(amount),
                                                     zText(z, t.filler));
                },
                [&] {
                    return errorBlock({
                        QStringLiteral("    Cod_Sintegra_R60: ") + zText(z, "COD_SINTEGRA_R60"),
                        QStringLiteral("    Emissao.........: ") + date,
                        QStringLiteral("    Nº PDV..........: ") + serial,
                        QStringLiteral("    Aliquota........: ") + t.shownCode,
                        QStringLiteral("    Total Parcial...: ") + zText(z, t.column),
                        QStringLiteral("    Brancos.........: ") + zText(z, t.filler),
                    });
                });
        }

        const QString dayKey = couponDayKey(day, serial);
        // Tested before the key is inserted below; in the other order no Z row would count as the
        // first of its day.
        const bool firstOfDay = !daysDone.contains(dayKey);
        daysDone.insert(dayKey);
        if (with60D && firstOfDay) {
            // The list is passed by value, so sorting it leaves the hash as it was for the 60I
            // pass, which sorts the same items in another order. A day without coupon items gives
            // an empty list and no lines.
            const auto groups = couponGroups(couponsByDay.value(dayKey), false);
            for (const RecordRow &row : groups) {
                const CouponGroup g = couponGroup(row);
                // Groups whose values add up to zero or less are left out of 60D. The 60I loop has
                // no such test and writes them.
                if (g.value <= 0)
                    continue;
                const QString product = rawText(row.value("CODPRODUTO"));
                sinkD.hand(
                    [&] {
                        // The group's value goes in twice, as the product value and as the ICMS
                        // base; no separate base is summed for 60D and 60I.
                        return run.library().Registro60D(date, serial, product,
                                                         quantity60(g.quantity), money60(g.value),
                                                         money60(g.value), g.code, money60(g.icms),
                                                         QString(19, QLatin1Char(' ')));
                    },
                    [&] {
                        return errorBlock({
                            QStringLiteral("Emissao..........: ") + date,
                            QStringLiteral("Nº Serie.........: ") + serial,
                            QStringLiteral("Cód Produto......: ") + product,
                            QStringLiteral("Quantidade.......: ") + quantity60(g.quantity),
                            QStringLiteral("Valor do Produto.: ") + money60(g.value),
                            QStringLiteral("Base de Cálc ICMS: ") + money60(g.value),
                            QStringLiteral("Alíquota ICMS....: ") + money60(g.rate),
                            QStringLiteral("Valor ICMS.......: ") + money60(g.icms),
                            QStringLiteral("Brancos..........: "),
                        });
                    });
            }
            // Checked once per Z row and record, not per line, so an abort lets the groups of the
            // current day finish.
            if (run.abortRequested())
                return stop();
        }
        if (with60I && firstOfDay) {
            const auto groups = couponGroups(couponsByDay.value(dayKey), true);
            for (const RecordRow &row : groups) {
                // Each group is one coupon item; lines that repeat the same coupon, item, product,
                // rate, tax situation and model are summed into one.
                const CouponGroup g = couponGroup(row);
                const QString product = rawText(row.value("CODPRODUTO"));
                const QString model = rawText(row.value("CUPOM_MODELO"));
                const QString coupon = rawText(row.value("CUPOM_NUMERO"));
                const QString item = rawText(row.value("CUPOM_ITEM"));
                sinkI.hand(
                    [&] {
                        return run.library().Registro60I(
                            date, serial, model, coupon, item, product, quantity60(g.quantity),
                            money60(g.value), money60(g.value), g.code, money60(g.icms),
                            QString(19, QLatin1Char(' ')));
                    },
                    [&] {
                        // The group has no code of its own: the coupon and item stand for it.
                        return errorBlock({
                            QStringLiteral("    Cod_Sintegra_R60I: ") + coupon + QLatin1Char('/')
                                + item,
                            QStringLiteral("    Emissao: ") + date,
                            QStringLiteral("    Nº Serie: ") + serial,
                            QStringLiteral("    Modelo NF: ") + model,
                            QStringLiteral("    Cupom : ") + coupon,
                            QStringLiteral("    N.Item: ") + item,
                            QStringLiteral(" Cód Produto: ") + product,
                            QStringLiteral("  Quantidade: ") + quantity60(g.quantity),
                            QStringLiteral("    Valor do Produto: ") + money60(g.value),
                            QStringLiteral("    Base de Cálc ICMS: ") + money60(g.value),
                            QStringLiteral("    Alíquota ICMS: ") + money60(g.rate),
                            QStringLiteral("    Valor ICMS: ") + money60(g.icms),
                            QStringLiteral("    Brancos: "),
                        });
                    });
            }
            if (run.abortRequested())
                return stop();
        }
        // The row counts as done after its last line, so the gauge reaches its end with the last Z
        // row.
        run.Gauge(++done, int(zs.size()), true);
        if (run.abortRequested())
            return stop();
    }
    run.Gauge(0, 0, false);
    return result();
}

// Works in two folds. The first sums the items by their stored product, rate, tax situation and
// month; the second joins the groups whose tax situation and rate lead to the same code. The base
// is chosen between the folds, so the two cannot be merged into one without changing amounts.
bool Registro60RBuilder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    // The coupon items of printers with a serial, summed by product, rate, tax situation and
    // month; a sum of bases of 0 takes the value.
    struct Group
    {
        QVariant rate;
        QVariant cst;
        QVariant product;
        int month = 0;
        Decimal4 quantity;
        Decimal4 value;
        Decimal4 base;
    };
    QHash<QString, Group> byGroup;
    QList<QString> order;
    for (const SintegraCouponItem &c : run.couponItems()) {
        // A serial made of blanks equals the empty text in this comparison, so it is left out just
        // as "000000" is.
        if (sameText(c.serial, QString()) || sameText(c.serial, QStringLiteral("000000")))
            continue;
        // The form yyyymm keeps the same month of two years apart and sorts by time.
        const int month = c.day.year() * 100 + c.day.month();
        const auto trimmed = [](const QVariant &v) {
            // A null character stands for null, so that a null product or tax situation does not
            // fall into the group of an empty one.
            QString t = v.isNull() ? QString(QChar(0)) : v.toString(); // null is a group
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            return t;
        };
        // Seventeen digits tell any two different doubles apart, and "-" keeps a null rate away
        // from a rate of 0.
        const QString key = trimmed(c.product) + QLatin1Char('|')
                            + (c.rate.isNull() ? QStringLiteral("-")
                                               : QString::number(c.rate.toDouble(), 'g', 17))
                            + QLatin1Char('|') + trimmed(c.cst) + QLatin1Char('|')
                            + QString::number(month);
        auto it = byGroup.find(key);
        if (it == byGroup.end()) {
            it = byGroup.insert(key, Group{c.rate, c.cst, c.product, month, {}, {}, {}});
            // The hash has no fixed order of its own; this list makes the second fold run in the
            // order the groups were first seen.
            order.append(key);
        }
        it->quantity += c.quantity;
        it->value += c.total;
        // A null base adds nothing; if the whole group has none, its sum stays 0 and the value is
        // used instead.
        if (!c.base.isNull())
            it->base += Decimal4::fromDouble(c.base.toDouble(), Rounding::HalfEven);
    }
    // One line per product, month and code: days and printers of a month fold together.
    struct Monthly
    {
        Decimal4 quantity;
        Decimal4 value;
        Decimal4 base;
        double rate = 0;
    };
    using Key = std::tuple<QString, int, QString>; // product, yyyymm, code
    QMap<Key, Monthly> months;
    for (const QString &key : order) {
        const Group &g = byGroup[key];
        const double rate = g.rate.isNull() ? 0.0 : g.rate.toDouble();
        const QString code = printerTaxCode(rawText(g.cst), rate, true);
        // Decided per group, before the fold: a group with value 10 and base 0 and another with
        // value 40 and base 30 give a base of 10 + 30 = 40, whereas a test on the folded sum would
        // give 30.
        const Decimal4 base = g.base.isZero() ? g.value : g.base;
        // A key seen for the first time starts with zero sums. Tax situations "010" and "060" both
        // give "F" and so share a line.
        Monthly &m = months[Key(rawText(g.product), g.month, code)];
        m.quantity += g.quantity;
        m.value += g.value;
        m.base += base;
        // The last group folded in wins. Groups under "F", "I" or "N" may have different rates,
        // but this value appears in the error block alone, not in the line.
        m.rate = rate;
    }
    // The map is sorted by its key, so the lines come out by product, then month, then code.
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        const auto &[product, month, code] = it.key();
        const Monthly &m = it.value();
        // Turns yyyymm into mmyyyy: the remainder by 100 is the month, padded to two digits, and
        // the quotient is the year.
        const QString mesAno
            = QStringLiteral("%1%2").arg(month % 100, 2, 10, QLatin1Char('0')).arg(month / 100);
        // Rounded once, after both folds; rounding each group first could shift the printed sums.
        const QString quantity = quantity60(m.quantity.toDouble());
        const QString value = money60(m.value.toDouble());
        const QString base = money60(m.base.toDouble());
        sink.hand(
            [&] {
                return run.library().Registro60R(mesAno, product, quantity, value, base, code,
                                                 QString(19, QLatin1Char(' ')));
            },
            [&] {
                return errorBlock({
                    QStringLiteral(" Cod_Sintegra_R60R: ") + QStringLiteral(" Emissao..........: ")
                        + mesAno,
                    QStringLiteral(" Cód Produto......: ") + product,
                    QStringLiteral(" Quantidade.......: ") + quantity,
                    QStringLiteral(" Valor do Produto.: ") + value,
                    QStringLiteral(" Base de Cálc ICMS: ") + base,
                    QStringLiteral(" Alíquota ICMS....: ") + money60(m.rate),
                    QStringLiteral(" Brancos..........: "),
                });
            });
        if (run.abortRequested())
            return sink.result();
    }
    return sink.result();
}

} // namespace kd::fiscalfiles::sintegra::records
