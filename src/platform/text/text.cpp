/*
 * Converts, pads and checks short texts one character at a time, with no state beyond constant
 * tables; each function works on a copy and leaves its argument alone. Padding first runs through
 * tiraacento, which swaps characters one for one, so widths can be measured after it. Amounts are
 * rounded and formatted first, then stripped by somenteNumero, which the postal code also uses.
 * Input that does not fit gives an empty text, 0 or false, so callers must test the result
 * themselves.
 */
#include "platform/text/text.h"

#include "platform/text/codepage.h"
#include "platform/text/numberformat.h"

#include <QRegularExpression>

#include <array>

namespace kd::text {

namespace {

// Output of tiraacento for U+00A0..U+00FF: a code page 437 byte (>= 0x80), a plain
// letter, or 0 for "unchanged".
constexpr std::array<char16_t, 96> makeAccentTable()
{
    std::array<char16_t, 96> t{};
    // Entries are indexed from U+00A0, so "Ç" (U+00C7) lands in slot 0x27. The table is built at
    // compile time, so a character outside U+00A0..U+00FF would stop the build.
    auto set = [&t](char16_t in, char16_t out) { t[in - 0xA0] = out; };
    set(u'ª', 0xA6);
    set(u'º', 0xA7);
    set(u'À', u'A');
    set(u'Á', u'A');
    set(u'Ã', u'A');
    set(u'Ä', u'A');
    set(u'Â', 0x8F);
    set(u'Ç', 0x80);
    set(u'È', u'E');
    set(u'Ê', u'E');
    set(u'Ë', u'E');
    set(u'É', 0x90);
    set(u'Ì', u'I');
    set(u'Í', u'I');
    set(u'Î', u'I');
    set(u'Ï', u'I');
    set(u'Ñ', 0xA5);
    set(u'Ò', u'O');
    set(u'Ó', u'O');
    set(u'Ô', u'O');
    set(u'Õ', u'O');
    set(u'Ö', u'O');
    set(u'Ù', u'U');
    set(u'Ú', u'U');
    set(u'Û', u'U');
    set(u'Ü', 0x9A);
    set(u'à', 0x85);
    set(u'á', 0xA0);
    set(u'â', 0x83);
    set(u'ã', 0x86);
    set(u'ä', 0x84);
    set(u'ç', 0x87);
    set(u'è', u'e');
    set(u'é', 0x82);
    set(u'ê', 0x88);
    set(u'ë', 0x89);
    set(u'ì', u'i');
    set(u'í', 0xA1);
    set(u'î', u'i');
    set(u'ï', 0x8B);
    set(u'ñ', 0xA4);
    set(u'ò', 0x95);
    set(u'ó', 0xA2);
    set(u'ô', 0x93);
    set(u'õ', u'o');
    set(u'ö', 0x94);
    set(u'ù', u'u');
    set(u'ú', 0xA3);
    set(u'û', u'u');
    set(u'ü', 0x81);
    return t;
}

constexpr std::array<char16_t, 96> kAccents = makeAccentTable();

} // namespace

QString tiraacento(const QString &Str)
{
    QString out = Str;
    QChar *d = out.data();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = d[i].unicode();
        if (c < 0xA0 || c > 0xFF)
            continue;
        const char16_t r = kAccents[c - 0xA0];
        // Plain letters lie below 0x80 and printer codes at or above it, so this one test tells
        // the two kinds of entry apart.
        if (r >= 0x80)
            d[i] = windows1252Char(uchar(r));
        else if (r != 0)
            d[i] = QChar(r);
    }
    return out;
}

QString texto_justifica(const QString &Texto, int qtde_caracteres, const QString &tipo,
                        QChar caracter)
{
    QString text = tiraacento(Texto);
    int width = qtde_caracteres;
    if (tipo == u"E") {
        if (text.size() < width)
            text.prepend(QString(width - text.size(), caracter));
    } else if (tipo == u"D") {
        if (text.size() < width)
            text.append(QString(width - text.size(), caracter));
    } else if (tipo == u"C") {
        if (width % 2 != 0)
            --width;
        // Pairs keep the text centred but can overshoot by one: "abc" at width 6 grows to 5, then
        // 7, and the truncation below drops the last fill character, leaving two on the left and
        // one on the right.
        while (text.size() < width) {
            text.prepend(caracter);
            text.append(caracter);
        }
    } else {
        return text;
    }
    text.truncate(std::max(0, width));
    return text;
}

QString RemoveAcentos(const QString &Str)
{
    // The two strings run in parallel: a letter's position in the first picks its replacement in
    // the second, so both must be extended together.
    static const QString from = QStringLiteral(u"àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString to = QStringLiteral(u"aaeouaoaeioucuAAEOUAOAEIOUCU");
    QString out = Str;
    for (QChar &c : out) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to.at(at);
    }
    return out;
}

QString somenteNumero(const QString &sNum)
{
    QString out;
    out.reserve(sNum.size());
    for (const QChar c : sNum) {
        if (c >= u'0' && c <= u'9')
            out += c;
    }
    return out;
}

QString tira_ponto(const QString &Texto)
{
    QString out = Texto;
    out.remove(u'.');
    out.remove(u',');
    return out;
}

QString tira_aspa(const QString &Texto)
{
    QString out = Texto;
    out.remove(u'\'');
    return out;
}

QString Space(int Len)
{
    return tbReplChar(u' ', Len);
}

QString tbReplChar(QChar Ch, int Len)
{
    return Len > 0 ? QString(Len, Ch) : QString();
}

QString FormataValorProsoft(int fQtde, double fValor)
{
    // The mask gives at least three digits (0.5 becomes "0,50", then "050"), so the insert
    // position below is never negative. Padding to fQtde - 1 leaves room for the point; a longer
    // amount is not cut and exceeds fQtde.
    QString digits = somenteNumero(formatFloat(QStringLiteral("0.00"), Arredondar(2, fValor)));
    if (digits.size() < fQtde - 1)
        digits.prepend(QString(fQtde - 1 - digits.size(), u'0'));
    digits.insert(digits.size() - 2, u'.');
    return digits;
}

double isFloat(const QString &Str)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(Str).hasMatch())
        return 0;
    QString c = Str.trimmed();
    c.replace(u',', u'.');
    return c.toDouble();
}

QString FormataCEP(const QString &cep)
{
    const QString digits = somenteNumero(cep);
    if (digits.isEmpty())
        return QString();
    // Digits past the eighth are dropped, and fewer than eight are not padded: "123" gives "123-".
    return digits.left(5) + u'-' + digits.mid(5, 3);
}

bool ChecaEstado(const QString &Dado)
{
    static const QString states = QStringLiteral(
        "SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRROEX");
    if (Dado.isEmpty())
        return true;
    // Only a pair can be a state: "S" or "SPMG" also occur at odd positions.
    if (Dado.size() != 2)
        return false;
    // Only the first occurrence is examined, so in this list no state may appear across two
    // neighbours before its own entry. "MA" also occurs inside "AMAP", but its own entry comes
    // earlier at an even position.
    const qsizetype at = states.indexOf(Dado.toUpper());
    return at >= 0 && at % 2 == 0;
}

QString CalculaDigEAN13(const QString &Cod)
{
    if (Cod.size() < 12)
        return QString();
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = Cod.at(i);
        if (c < u'0' || c > u'9')
            return QString();
        sum += (c.unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    }
    // For "123456789012" the sum is 26 + 3 * 22 = 92, which gives 8. The outer remainder turns 10
    // into 0 when the sum is a multiple of ten.
    return QString::number((10 - sum % 10) % 10);
}

} // namespace kd::text
