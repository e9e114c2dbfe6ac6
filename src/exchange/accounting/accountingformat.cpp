/*
 * Turns values into the fixed-width fields from which the accounting lines are put together. The
 * two padding routines cut as well as fill, so a padded field keeps its width whatever the length
 * of its text. A stored date becomes text in dateText, and the three rebuilders pick day, month
 * and year out of such text by position. Amounts are formatted, reduced to digits and zero-filled.
 * The routines keep no state, so they can be called in any order.
 */
#include "exchange/accounting/accountingformat.h"

#include "platform/text/fixedwidth.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QDateTime>

#include <cmath>

namespace kd::exchange::accounting {

// A width of zero or less neither cuts nor fills: the text comes back as it is.
QString PreencheDireita(const QString &text, int width, QChar fill)
{
    if (width > 0 && text.size() > width)
        return text.left(width);
    QString out = text;
    if (out.size() < width)
        out.append(QString(width - out.size(), fill));
    return out;
}

QString PreencheEsquerda(const QString &text, int width, QChar fill)
{
    if (width > 0 && text.size() > width)
        return text.left(width);
    QString out = text;
    if (out.size() < width)
        out.prepend(QString(width - out.size(), fill));
    return out;
}

QString FormataDataExporta(const QDate &date)
{
    const QDate d = date.isValid() ? date : QDate(1899, 12, 30);
    return d.toString(QStringLiteral("yyyyMMdd"));
}

QString RegEmpresa(const QString &CNPJ, const QString &InscEstadual, const QString &RazaoSocial,
                   const QString &Municipio, const QString &UF, const QString &Fax,
                   const QDate &DataInicial, const QDate &Datafinal, const QString &Endereco,
                   const QString &Numero, const QString &Complemento, const QString &Bairro,
                   const QString &CEp, const QString &Responsavel, const QString &Fone)
{
    const QChar z = QLatin1Char('0');
    const QChar b = QLatin1Char(' ');
    return QStringLiteral("10") + PreencheEsquerda(CNPJ, 14, z)
           + PreencheDireita(InscEstadual, 14, b) + PreencheDireita(RazaoSocial, 35, b)
           + PreencheDireita(Municipio, 30, b) + UF + PreencheEsquerda(Fax, 10, z)
           + FormataDataExporta(DataInicial) + FormataDataExporta(Datafinal)
           + PreencheDireita(Endereco, 34, b) + PreencheEsquerda(Numero, 5, z)
           + PreencheDireita(Complemento, 22, b) + PreencheDireita(Bairro, 15, b)
           + PreencheEsquerda(CEp, 8, z) + PreencheDireita(Responsavel, 28, b)
           + PreencheEsquerda(Fone, 12, z);
}

// The column type decides: a date-time loses its time of day, and a value that is neither
// date-time nor date comes back as its plain text, unchecked.
QString dateText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    QDate d;
    if (value.typeId() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        d = value.toDate();
    else
        return value.toString();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The whole text must match. The last form is what dateText returns for the zero date, so a stored
// zero date ends as blanks in rebuiltDate.
bool missingDate(const QString &text)
{
    return text == QLatin1String(" / /") || text == QLatin1String("  /  /    ")
           || text == QLatin1String("30/12/1899");
}

namespace {

// Joins the character ranges listed in `shape`, counted from 1 with both ends included. For
// "05/03/2024", the shape "7-10,4-5,1-2" takes "2024", "03" and "05" and gives "20240305". `width`
// serves the blank result alone, so it must equal the sum of the ranges, here 4 + 2 + 2 = 8.
QString rebuiltDate(const QString &text, int width, const QString &shape)
{
    if (text.trimmed().isEmpty() || missingDate(text))
        return QString(width, QLatin1Char(' '));
    // Filled to ten characters, so a short text still yields full ranges, with blanks for what it
    // lacks.
    const QString t = text.leftJustified(10, QLatin1Char(' '));
    QString out;
    for (const QString &part : shape.split(QLatin1Char(','))) {
        const int from = part.section(QLatin1Char('-'), 0, 0).toInt();
        const int to = part.section(QLatin1Char('-'), 1, 1).toInt();
        out += t.mid(from - 1, to - from + 1);
    }
    return out;
}

} // namespace

QString ddmmyy(const QString &text)
{
    return rebuiltDate(text, 6, QStringLiteral("1-2,4-5,9-10"));
}

QString ddmmyyyy(const QString &text)
{
    return rebuiltDate(text, 8, QStringLiteral("1-2,4-5,7-10"));
}

QString yyyymmdd(const QString &text)
{
    return rebuiltDate(text, 8, QStringLiteral("7-10,4-5,1-2"));
}

QString prosoftText(const QString &text, int width)
{
    return PreencheDireita(text::plainAscii(text), width, QLatin1Char(' '));
}

QString zeroFilled(const QString &digits, int width)
{
    return PreencheEsquerda(digits, width, QLatin1Char('0'));
}

// The point takes one column, so the digits get width - 1. With width 10, the digits 123450 become
// 000123450 and then 0001234.50. The point goes in two places from the end, which needs a width of
// at least 3.
QString prosoftAmount(int width, double value)
{
    QString digits = text::somenteNumero(text::FormataValorProsoft(width, value));
    if (digits.size() > width - 1)
        digits.truncate(width - 1);
    digits = zeroFilled(digits, width - 1);
    digits.insert(digits.size() - 2, QLatin1Char('.'));
    return digits;
}

// The separator is dropped after the padding, so the result is one character shorter than
// `padded`: 1234.5 becomes 1234.50, then 00000001234.50, then 0000000123450.
QString mastermaqAmount(double value, int padded)
{
    const QString formatted = text::formatFloat(QStringLiteral("0.00"),
                                                text::Arredondar(2, value));
    return text::somenteNumero(PreencheEsquerda(formatted, padded, QLatin1Char('0')));
}

} // namespace kd::exchange::accounting
