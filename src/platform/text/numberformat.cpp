#include "platform/text/numberformat.h"

#include <QHash>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace kd::text {

namespace {

constexpr QChar kDecimalSep = u',';
constexpr QChar kThousandSep = u'.';

// |v| to 15 significant digits: "d" followed by 14 more, and the decimal exponent of the
// first; correctly rounded, as its text would read.
struct Significant
{
    char digits[15];
    int exponent = 0;
};

Significant significantDigits(double v)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(v),
                                       std::chars_format::scientific, 14); // d.ddd…e+XX
    Significant s;
    s.digits[0] = text[0];
    std::memcpy(s.digits + 1, text + 2, 14);
    const char *exponent = text + 17; // past "d.", 14 digits and "e"
    if (*exponent == '+')
        ++exponent;
    std::from_chars(exponent, written.ptr, s.exponent);
    return s;
}

// |v| as decimal digits, rounded half up at `decimals` decimals on its 15-digit text.
struct Digits
{
    QString integer;  // no leading zeros; empty for a zero integer part
    QString fraction; // exactly `decimals` digits
};

Digits decimalDigits(double v, int decimals)
{
    const Significant sig = significantDigits(v);
    std::string digits(sig.digits, sizeof sig.digits);
    int point = sig.exponent + 1; // digits before the decimal point
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    const std::size_t keep = static_cast<std::size_t>(point + decimals);
    if (digits.size() <= keep)
        digits.append(keep + 1 - digits.size(), '0');
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        std::size_t i = keep;
        for (; i > 0; --i) {
            if (digits[i - 1] == '9') {
                digits[i - 1] = '0';
            } else {
                ++digits[i - 1];
                break;
            }
        }
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    std::size_t lead = 0;
    while (lead < static_cast<std::size_t>(point) && digits[lead] == '0')
        ++lead;
    Digits d;
    d.integer = QString::fromLatin1(digits.data() + lead, point - static_cast<qsizetype>(lead));
    d.fraction = QString::fromLatin1(digits.data() + point, decimals);
    return d;
}

bool isZero(const Digits &d)
{
    if (!d.integer.isEmpty())
        return false;
    for (const QChar c : d.fraction) {
        if (c != u'0')
            return false;
    }
    return true;
}

// One mask section, split into its parts.
struct Section
{
    QString text;
    int intPlaces = 0; // "0"/"#" before the point
    int intZeros = 0;  // places from the first "0" before the point up to the point
    int fracPlaces = 0;
    int fracZeros = 0; // places up to the last "0" after the point
    bool thousands = false;
    bool scientific = false;
};

Section analyse(const QString &text)
{
    Section s;
    s.text = text;
    bool afterPoint = false;
    int firstIntZero = -1;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if ((c == u'E' || c == u'e') && i + 1 < text.size()
                   && (text.at(i + 1) == u'+' || text.at(i + 1) == u'-')) {
            s.scientific = true;
            break; // the exponent's own zeros are not places of the number
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++s.fracPlaces;
                if (c == u'0')
                    s.fracZeros = s.fracPlaces;
            } else {
                if (c == u'0' && firstIntZero < 0)
                    firstIntZero = s.intPlaces;
                ++s.intPlaces;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c == u',') {
            s.thousands = true;
        }
    }
    if (firstIntZero >= 0)
        s.intZeros = s.intPlaces - firstIntZero;
    return s;
}

void appendDigit(QString &out, const QString &digits, qsizetype index, bool thousands)
{
    out += digits.at(index);
    const qsizetype fromRight = digits.size() - 1 - index;
    if (thousands && fromRight > 0 && fromRight % 3 == 0)
        out += kThousandSep;
}

// Writes `d` into the section's places; literals stay where they stand.
QString render(const Section &s, QString integer, QString fraction, const QString &exponentPart)
{
    if (integer.size() < s.intZeros)
        integer.prepend(QString(s.intZeros - integer.size(), u'0'));
    while (fraction.size() > s.fracZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    const qsizetype n = integer.size();
    QString out;
    out.reserve(s.text.size() + n + n / 3 + exponentPart.size());
    int intPlace = 0;
    int fracPlace = 0;
    bool afterPoint = false;
    QChar quote;
    for (qsizetype i = 0; i < s.text.size(); ++i) {
        const QChar c = s.text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (s.scientific && (c == u'E' || c == u'e') && i + 1 < s.text.size()
                   && (s.text.at(i + 1) == u'+' || s.text.at(i + 1) == u'-')) {
            out += exponentPart;
            ++i;
            while (i + 1 < s.text.size() && s.text.at(i + 1) == u'0')
                ++i;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                if (fracPlace < fraction.size())
                    out += fraction.at(fracPlace);
                ++fracPlace;
            } else {
                const qsizetype j = intPlace - (s.intPlaces - n);
                if (intPlace == 0 && j > 0) {
                    for (qsizetype k = 0; k <= j; ++k)
                        appendDigit(out, integer, k, s.thousands);
                } else if (j >= 0) {
                    appendDigit(out, integer, j, s.thousands);
                }
                ++intPlace;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            if (!fraction.isEmpty())
                out += kDecimalSep;
        } else if (c != u',') {
            out += c;
        }
    }
    return out;
}

QString formatScientific(const Section &s, double v)
{
    const int lead = std::max(1, s.intPlaces);
    const int significant = std::min(lead + s.fracPlaces, 15);
    int exponent = 0;
    QString mantissa(significant, u'0');
    if (v != 0) {
        // Rounded half up on the 15-digit text, as the fixed forms are.
        const Significant sig = significantDigits(v);
        QString digits = QString::fromLatin1(sig.digits, sizeof sig.digits);
        exponent = sig.exponent;
        const bool up = significant < digits.size() && digits.at(significant) >= u'5';
        digits.truncate(significant);
        if (up) {
            int i = significant - 1;
            for (; i >= 0 && digits[i] == u'9'; --i)
                digits[i] = u'0';
            if (i >= 0) {
                digits[i] = QChar(digits[i].unicode() + 1);
            } else {
                digits = u'1' + digits.left(significant - 1);
                ++exponent;
            }
        }
        mantissa = digits;
        exponent -= lead - 1;
    }
    QString integer = mantissa.left(lead);
    while (!integer.isEmpty() && integer.front() == u'0')
        integer.remove(0, 1);
    const qsizetype plusAt = std::max(s.text.indexOf(u"E+"), s.text.indexOf(u"e+"));
    const bool alwaysSign = plusAt >= 0;
    const qsizetype signAt = alwaysSign ? plusAt
                                        : std::max(s.text.indexOf(u"E-"), s.text.indexOf(u"e-"));
    int zeros = 0;
    for (qsizetype i = signAt + 2; i < s.text.size() && s.text.at(i) == u'0'; ++i)
        ++zeros;
    QString exp = QString::number(std::abs(exponent)).rightJustified(zeros, u'0');
    exp.prepend(exponent < 0 ? u"-" : (alwaysSign ? u"+" : u""));
    exp.prepend(s.text.at(signAt));
    return render(s, integer, mantissa.mid(lead), exp);
}

QStringList sectionsOf(const QString &mask)
{
    QStringList parts;
    QString current;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

QString generalForm(double v)
{
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', kDecimalSep);
    s.replace(u'e', u'E');
    return s;
}

// A mask's sections, analysed once: a DANFE fill formats thousands of values through a
// handful of masks.
struct ParsedMask
{
    Section positive;
    std::optional<Section> negative; // a second section that is not empty
    std::optional<Section> zero;     // a third section that is not empty
};

ParsedMask parseMask(const QString &mask)
{
    const QStringList parts = sectionsOf(mask);
    ParsedMask parsed;
    parsed.positive = analyse(parts.at(0));
    if (parts.size() > 1 && !parts.at(1).isEmpty())
        parsed.negative = analyse(parts.at(1));
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        parsed.zero = analyse(parts.at(2));
    return parsed;
}

// Each thread keeps its own few masks, so no lock is taken; a program uses a few dozen.
const ParsedMask &parsedMask(const QString &mask)
{
    thread_local QHash<QString, ParsedMask> cache;
    auto found = cache.constFind(mask);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= 256)
        cache.clear(); // masks built from data: start over rather than grow without end
    return *cache.insert(mask, parseMask(mask));
}

// The 15 significant digits of `v`, read back: what its shortest text at that precision is.
double fifteenDigits(double v)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::general,
                                       15);
    double y = v;
    std::from_chars(text, written.ptr, y);
    return y;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

double Arredondar(int Decimals, double Value)
{
    if (!std::isfinite(Value))
        return Value;
    const int places = std::abs(Decimals);
    const double power = places < int(std::size(kPowersOfTen)) ? kPowersOfTen[places]
                                                               : std::pow(10.0, places);
    const double scaled = Decimals >= 0 ? Value * power : Value / power;
    // Decided on the 15-digit value: 1.005 * 100 is 100.49999999999999 in binary, 100.5 there.
    // Dropping the digits beyond the 15th moves a value by less than |scaled| * 1e-14, so only
    // a value that close to a half (or too large for a fraction to count) needs the text.
    double y = scaled;
    const double magnitude = std::fabs(scaled);
    if (magnitude >= 1e14
        || std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) <= magnitude * 1e-14)
        y = fifteenDigits(scaled);
    double whole = std::trunc(y);
    const double fraction = y - whole;
    if (fraction >= 0.5)
        whole += 1;
    else if (fraction <= -0.5)
        whole -= 1;
    return Decimals >= 0 ? whole / power : whole * power;
}

QString formatFloat(const QString &mask, double v)
{
    if (mask.isEmpty() || !std::isfinite(v))
        return generalForm(v);
    const ParsedMask &parsed = parsedMask(mask);
    const Section &section = parsed.positive;
    if (section.scientific) {
        if (v < 0 && parsed.negative)
            return formatScientific(*parsed.negative, v);
        return (v < 0 ? QStringLiteral("-") : QString()) + formatScientific(section, v);
    }
    const Digits d = decimalDigits(v, section.fracPlaces);
    if (isZero(d)) {
        // no "-0,00"
        if (parsed.zero) {
            const Digits z = decimalDigits(0, parsed.zero->fracPlaces);
            return render(*parsed.zero, z.integer, z.fraction, QString());
        }
        return render(section, d.integer, d.fraction, QString());
    }
    if (v < 0 && parsed.negative) {
        const Digits nd = decimalDigits(v, parsed.negative->fracPlaces);
        return render(*parsed.negative, nd.integer, nd.fraction, QString());
    }
    const QString body = render(section, d.integer, d.fraction, QString());
    return v < 0 ? u'-' + body : body;
}

namespace {

// The digits and separators of a typed number as the amount a Brazilian user means: the
// last of "," and "." present in both is the decimal separator, and the other must group
// thousands by three; "," alone is the decimal comma; "." alone groups thousands when every
// group after the first has three digits and the first does not start with 0 ("1.500",
// "1.234.567"), and is a decimal point otherwise ("10.25", "0.500"). Nothing for anything
// else ("10.2.5", "1,2,3", "1.23,4").
std::optional<QString> canonicalDigits(const QString &core)
{
    static const QRegularExpression grouped(QStringLiteral("^[1-9]\\d{0,2}(?:\\.\\d{3})+$"));
    static const QRegularExpression dotThousandsCommaDecimals(
        QStringLiteral("^\\d{1,3}(?:\\.\\d{3})+,\\d*$"));
    static const QRegularExpression commaThousandsDotDecimals(
        QStringLiteral("^\\d{1,3}(?:,\\d{3})+\\.\\d*$"));
    static const QRegularExpression oneSeparator(QStringLiteral("^(?:\\d+[.,]?\\d*|[.,]\\d+)$"));
    const bool comma = core.contains(u',');
    const bool dot = core.contains(u'.');
    QString digits = core;
    if (comma && dot) {
        if (dotThousandsCommaDecimals.match(core).hasMatch())
            return digits.remove(u'.').replace(u',', u'.');
        if (commaThousandsDotDecimals.match(core).hasMatch())
            return digits.remove(u',');
        return std::nullopt;
    }
    if (dot && grouped.match(core).hasMatch())
        return digits.remove(u'.');
    if (!oneSeparator.match(core).hasMatch())
        return std::nullopt;
    return digits.replace(u',', u'.');
}

} // namespace

std::optional<double> parseFloat(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([^0-9,.+-]*?)\\s*([+-]?)\\s*([^0-9,.+-]*?)\\s*"
                       "([0-9.,]*[0-9][0-9.,]*)"
                       "\\s*([^0-9,.+-]*)\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<QString> digits = canonicalDigits(m.captured(4));
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = digits->toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return m.captured(2) == u"-" ? -value : value;
}

NumberError::NumberError(const QString &field, const QString &typed, Why why)
    : Error((why == Why::Negative
                 ? QStringLiteral("O valor digitado em \"%1\" não pode ser negativo: \"%2\"!")
                 : QStringLiteral("O valor digitado em \"%1\" não é um número válido: \"%2\"!"))
                .arg(field, typed.trimmed()))
    , m_field(field)
{
}

double readNumber(const QString &text, const QString &field, double whenEmpty)
{
    if (text.trimmed().isEmpty())
        return whenEmpty;
    const std::optional<double> value = parseFloat(text);
    if (!value)
        throw NumberError(field, text);
    return *value;
}

double readNumber(const QString &text, const QString &field, NumberRule rule, double whenEmpty)
{
    if (text.trimmed().isEmpty())
        return whenEmpty;
    double value = readNumber(text, field, whenEmpty);
    if (rule.decimals >= 0)
        value = Arredondar(rule.decimals, value);
    if (value < 0 && !rule.negative)
        throw NumberError(field, text, NumberError::Why::Negative);
    return value == 0 ? 0.0 : value; // no "-0,00"
}

Money readMoney(const QString &text, const QString &field, Money whenEmpty, NumberRule rule)
{
    if (text.trimmed().isEmpty())
        return whenEmpty;
    return Money::fromDouble(readNumber(text, field, rule));
}

Decimal4 readDecimal4(const QString &text, const QString &field, NumberRule rule,
                      Decimal4 whenEmpty)
{
    if (text.trimmed().isEmpty())
        return whenEmpty;
    return Decimal4(readNumber(text, field, rule));
}

} // namespace kd::text
