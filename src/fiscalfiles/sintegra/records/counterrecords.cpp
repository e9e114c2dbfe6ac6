/*
 * Writes the record 61 and 61R lines for exit documents of models 02, 13, 14, 15 and 16. Both
 * builders follow the same path: get rows in an order that puts equal keys side by side, walk each
 * run of equal keys while summing in Decimal4, then hand one line per group to a LineSink. Record
 * 61 selects its documents through selectDocuments, while 61R filters and sorts the item rows the
 * run already holds in memory. An abort request is looked at after each line and ends the build
 * with what the sink has so far.
 */
#include "fiscalfiles/sintegra/records/counterrecords.h"

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/records/printerrecords.h"
#include "fiscalfiles/sintegra/records/recordsupport.h"
#include "platform/text/decimal4.h"

#include <algorithm>

namespace kd::fiscalfiles::sintegra::records {

namespace {

using text::Decimal4;
using text::Rounding;

QString money61(const Decimal4 &v)
{
    return amountText(v.toDouble(), Staging::EvenTwice);
}

// Three decimals with a decimal comma, so 1.5 becomes "1,500"; this agrees with the three decimals
// of the quantity field in record 61R.
QString quantity61(double v)
{
    return QString::fromStdString(
        Decimal4::fromDouble(v, Rounding::HalfEven).picture("0.000", Rounding::HalfEven, ','));
}

Decimal4 held(const QVariant &v)
{
    // A null column counts as zero and so adds nothing to a sum. Converting each value before
    // adding keeps the totals free of the drift that summing doubles would bring.
    return Decimal4::fromDouble(v.isNull() ? 0.0 : v.toDouble(), Rounding::HalfEven);
}

QString number61(const QVariant &v)
{
    // Keeps the last seven characters, "12345678" giving "2345678". The number field of the record
    // has six places and itself keeps the last digits, so the line ends up with "345678".
    return v.toString().trimmed().right(7);
}

} // namespace

bool Registro61Builder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    using D = DocumentColumn;
    DocumentSelection s;
    s.tipo = QStringLiteral("S");
    s.models = {"14", "15", "16", "13", "02"};
    s.columns = {D::DATA,
                 D::MODELO_NF,
                 D::SERIE,
                 D::SUBSERIE,
                 D::VALOR_ICMS_ISENTAS,
                 D::BASE_SUBSTITUICAO,
                 D::ALIQUOTA_ICMS,
                 D::VALOR_CONTABIL,
                 D::BASE_ICMS,
                 D::VALOR_ICMS_CREDITADO,
                 D::NOTAFISCAL};
    // The first five columns repeat the group key, which is what makes equal keys adjacent for the
    // loop below. NOTAFISCAL comes last so that the first and last row of a group give its number
    // range. Dropping or moving a key column would split groups into several lines.
    s.order = {D::DATA, D::MODELO_NF, D::SERIE, D::SUBSERIE, D::ALIQUOTA_ICMS, D::NOTAFISCAL};
    const auto docs = selectDocuments(run, s);
    // A day's documents of a second model, series or rate make a line of their own.
    const auto keyOf = [](const RecordRow &d) {
        // The rate is compared as its printed amount, so a null rate and a rate of zero count as
        // the same key.
        return QStringList{dateText(d.value("DATA")), rawText(d.value("MODELO_NF")),
                           rawText(d.value("SERIE")), rawText(d.value("SUBSERIE")),
                           money61(held(d.value("ALIQUOTA_ICMS")))};
    };
    qsizetype i = 0;
    while (i < docs.size()) {
        const QStringList key = keyOf(docs[i]);
        Decimal4 total, base, icms, isenta, outras;
        const QString first = number61(docs[i].value("NOTAFISCAL"));
        QString last = first;
        double rate = 0;
        // The first row always matches the key taken from it, so each round of the outer loop
        // moves i forward by at least one and the loop ends.
        for (; i < docs.size() && keyOf(docs[i]) == key; ++i) {
            const RecordRow &d = docs[i];
            total += held(d.value("VALOR_CONTABIL"));
            base += held(d.value("BASE_ICMS"));
            icms += held(d.value("VALOR_ICMS_CREDITADO"));
            isenta += held(d.value("VALOR_ICMS_ISENTAS"));
            outras += held(d.value("BASE_SUBSTITUICAO"));
            // The last row's rate stands for the group, because all its rows print the same rate.
            rate = d.value("ALIQUOTA_ICMS").toDouble();
            last = number61(d.value("NOTAFISCAL"));
        }
        const QString rateText = money61(Decimal4::fromDouble(rate, Rounding::HalfEven));
        const QString spaces(14, QLatin1Char(' '));
        sink.hand(
            [&] {
                return run.library().Registro61(spaces, spaces, key[0], key[1], key[2], key[3],
                                                first, last, money61(total), money61(base),
                                                money61(icms), money61(isenta), money61(outras),
                                                rateText, QStringLiteral(" "));
            },
            [&] {
                return errorBlock({
                    hyphenHeader(QStringLiteral("-REGISTRO 61 - Saida")),
                    QStringLiteral("    Emissao....: ") + key[0],
                    QStringLiteral("    Modelo.....: ") + key[1],
                    QStringLiteral("    Serie......: ") + key[2],
                    QStringLiteral("    Sub-Serie..: ") + key[3],
                    QStringLiteral("    NF Inicial.: ") + first,
                    QStringLiteral("    NF Final...: ") + last,
                    QStringLiteral("    Valor_Total: ") + money61(total),
                    QStringLiteral("    Base ICMS..: ") + money61(base),
                    QStringLiteral("    Valor ICMS.: ") + money61(icms),
                    QStringLiteral("    Isenta.....: ") + money61(isenta),
                    QStringLiteral("    Outras.....: ") + money61(outras),
                    QStringLiteral("    Aliquota...: ") + QString::number(rate * 100, 'g', 15),
                    hyphenLine(),
                });
            });
        if (run.abortRequested())
            return sink.result();
    }
    return sink.result();
}

bool Registro61RBuilder::build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro)
{
    LineSink sink(run, Err_Msg, qnt_ok, qnt_erro);
    const SintegraRunOptions &o = run.options();
    // The run's exit items of the period and models with a quantity, summed by product, rate,
    // tax situation, model and month, in the order of product, month, model, situation, rate.
    using I = ItemColumn;
    // Holds pointers into the run's own rows instead of copies, so those rows must stay unchanged
    // until the build is done.
    QList<const ItemRow *> items;
    for (const ItemRow &item : run.workRows().exitItems) {
        // The period is tested on DATAHORA without its time, so the whole last day counts. The
        // month printed on the line comes from another column, DATA_EMISSAO.
        const QDate day = item.value(I::DATAHORA).toDateTime().date();
        if (sameText(item.value(I::TIPO), QStringLiteral("S")) && day.isValid() && day >= o.first
            && day <= o.last && !item.value(I::QUANTIDADE).isNull()
            && item.value(I::QUANTIDADE).toDouble() > 0
            && textIn(item.value(I::MODELO_NF), {"14", "15", "16", "13", "02"}))
            items.append(&item);
    }
    // Null rates first, as the statement ordered them.
    const auto rateBefore = [](const QVariant &a, const QVariant &b) {
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        return a.toDouble() < b.toDouble();
    };
    const I textKeys[] = {I::CD_PRODUTO, I::DATA_EMISSAO, I::MODELO_NF, I::S_TRIB};
    const auto before = [&](const ItemRow *a, const ItemRow *b) {
        for (const I c : textKeys) {
            // Each key is compared both ways: only when neither text comes before the other does
            // the next key, and in the end the rate, decide.
            if (textBefore(a->value(c), b->value(c)))
                return true;
            if (textBefore(b->value(c), a->value(c)))
                return false;
        }
        return rateBefore(a->value(I::ALIQUOTA_ICMS), b->value(I::ALIQUOTA_ICMS));
    };
    std::stable_sort(items.begin(), items.end(), before);
    qsizetype next = 0;
    while (next < items.size()) {
        const ItemRow &g = *items[next];
        Decimal4 quantitySum, valueSum;
        // Two items belong together when neither sorts before the other. Using the comparison of
        // the sort guarantees that groups are contiguous. Unlike in record 61, a null rate and a
        // zero rate form separate groups here, although both are then printed with rate 0.
        for (; next < items.size() && !before(&g, items[next]) && !before(items[next], &g);
             ++next) {
            quantitySum += held(items[next]->value(I::QUANTIDADE));
            valueSum += held(items[next]->value(I::TOTAL));
        }
        const QVariant rateValue = g.value(I::ALIQUOTA_ICMS);
        const double rate = rateValue.isNull() ? 0.0 : rateValue.toDouble();
        QString code = printerTaxCode(rawText(g.value(I::S_TRIB)), rate, false);
        // The library reads 61R's rate field as an amount: "1700" goes as "17,00" (the
        // letters it writes as 0000 itself).
        if (code.size() == 4 && code.at(0).isDigit())
            code.insert(2, QLatin1Char(','));
        const QString mesAno = rawText(g.value(I::DATA_EMISSAO));
        const QString product = rawText(g.value(I::CD_PRODUTO));
        const QString quantity = quantity61(quantitySum.toDouble());
        // The same sum is handed twice below, as the gross value and as the ICMS base.
        const QString value = money61(valueSum);
        sink.hand(
            [&] {
                return run.library().Registro61R(mesAno, product, quantity, value, value, code,
                                                 QString(19, QLatin1Char(' ')));
            },
            [&] {
                return errorBlock({
                    QStringLiteral("    Cod_Sintegra_R61R: ?"),
                    QStringLiteral("    Emissao: ") + mesAno,
                    QStringLiteral(" Cód Produto: ") + product,
                    QStringLiteral("  Quantidade: ") + quantity,
                    QStringLiteral("    Valor do Produto: ") + value,
                    QStringLiteral("    Base de Cálc ICMS: ") + value,
                    QStringLiteral("    Alíquota ICMS: ")
                        + money61(Decimal4::fromDouble(rate, Rounding::HalfEven)),
                    QStringLiteral("    Brancos: "),
                });
            });
        if (run.abortRequested())
            return sink.result();
    }
    return sink.result();
}

} // namespace kd::fiscalfiles::sintegra::records
