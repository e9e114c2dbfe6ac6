/*
 * Works out values of a product record from the arguments alone: barcodes, the tax letter, the
 * columns a tax profile fills and the clash of two options. Both barcode builders pass the product
 * code through the same zero-filling check, then join twelve digits and have the check digit
 * appended. An input that fails on the way comes out as an empty string, so callers must test for
 * it. Nothing is kept between calls, and their order does not matter.
 */
#include "catalogue/product/productrules.h"

#include "platform/text/text.h"

#include <cmath>

namespace kd::catalogue {

namespace {

// The digits of a code of at most `width` digits, zero-filled; empty when it is no such code.
QString digits(const QString &code, int width)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > width)
        return {};
    for (QChar c : trimmed) {
        // QChar::isDigit also accepts digits of other scripts, hence the second test; a sign or a
        // decimal point is refused too.
        if (!c.isDigit() || c.unicode() > 127)
            return {};
    }
    return trimmed.rightJustified(width, QLatin1Char('0'));
}

QString withCheckDigit(const QString &twelve)
{
    // Without a check digit the whole barcode is dropped, so twelve bare digits never pass for a
    // finished one.
    const QString digit = text::CalculaDigEAN13(twelve);
    return digit.isEmpty() ? QString() : twelve + digit;
}

// QVariantMap keys are case-sensitive, so the map is walked instead of looked up; a column not
// found gives an invalid QVariant.
QVariant profileValue(const QVariantMap &profile, const QString &column)
{
    for (auto it = profile.cbegin(); it != profile.cend(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

QVariant wholeNumber(const QVariant &value)
{
    // Null goes through untouched, so that a missing rate does not become 0.
    if (value.isNull() || !value.isValid())
        return value;
    bool ok = false;
    const double d = value.toDouble(&ok);
    // Cuts towards zero without rounding: 17.9 gives 17. Text that is no number stays as it is.
    return ok ? QVariant(std::trunc(d)) : value;
}

} // namespace

QString internalBarcode(const QString &productCode, bool firstFormTaken)
{
    const QString code = digits(productCode, 6);
    if (code.isEmpty())
        return {};
    return withCheckDigit((firstFormTaken ? QStringLiteral("999100") : QStringLiteral("978100"))
                          + code);
}

QString gridCellBarcode(const QString &productCode, int ordem)
{
    const QString code = digits(productCode, 6);
    // rightJustified pads but does not shorten, so an order of 1000 would make thirteen digits
    // before the check digit. Code 25 with order 3 gives 978, 000025, 003.
    if (code.isEmpty() || ordem < 0 || ordem > 999)
        return {};
    return withCheckDigit(QStringLiteral("978") + code
                          + QString::number(ordem).rightJustified(3, QLatin1Char('0')));
}

QString situacaoTributaria(const QString &cst)
{
    const QString c = cst.trimmed();
    if (c == QLatin1String("060") || c == QLatin1String("010") || c == QLatin1String("070"))
        return QStringLiteral("F");
    if (c == QLatin1String("040") || c == QLatin1String("030"))
        return QStringLiteral("I");
    if (c == QLatin1String("041") || c == QLatin1String("050") || c == QLatin1String("051")
        || c == QLatin1String("090"))
        return QStringLiteral("N");
    // An empty CST ends here too.
    return QStringLiteral("T");
}

ColumnValues taxProfileCopy(const QVariantMap &profile)
{
    struct Mapping
    {
        const char *from;
        const char *to;
        bool whole;
    };
    static const Mapping kMappings[] = {
        {"NCM", "CLASSIFICACAO_FISCAL", false},
        {"CEST", "CEST", false},
        {"CST", "CST", false},
        {"CFOP", "IND_CFOP_VENDA_DENTRO", false},
        {"ST", "SITUACAO_TRIBUTARIA", false},
        {"ICMS", "ALIQUOTA", true},
        {"IPI", "IPI", true},
        {"MVA", "MARGEM_AGREGADA", true},
        {"CSOSN", "CSOSN", false},
        {"IAT", "IAT", false},
        {"IPPT", "IPPT", false},
        {"USA_PIS_COFINS", "PISCOFINS", false},
        {"INCIDENCIA", "INCIDENCIA_PISCOFINS", false},
        {"BENE_FISCAL", "C_BENEF", false},
        {"F_COMB_POBREZA", "FCP_PERCENT", false},
        {"COD_ANP", "COMB_COD_ANP", false},
        {"DESCRI_ANP", "COMB_DESC_ANP", false},
        {"DESCRICAO", "TRIBUTOS", false},
    };
    ColumnValues values;
    for (const Mapping &m : kMappings) {
        const QVariant v = profileValue(profile, QString::fromLatin1(m.from));
        // A column the profile lacks is still appended, with an invalid value, so the list has one
        // entry per mapping.
        values.append({QString::fromLatin1(m.to), m.whole ? wholeNumber(v) : v});
    }
    return values;
}

QString exclusiveOptionConflict(ExclusiveOption ticked, bool usaGrade, bool usaSerial)
{
    // Only the other option's flag counts; the ticked one's own flag is ignored.
    if (ticked == ExclusiveOption::Grade && usaSerial)
        return QStringLiteral("Este produto utiliza controle de seriais! Impossível usar grade!");
    if (ticked == ExclusiveOption::Serial && usaGrade)
        return QStringLiteral(
            "Este produto utiliza grade de preços, impossível usar controle de seriais!");
    return {};
}

} // namespace kd::catalogue
