/*
 * Builds the text of one continuous invoice form from top to bottom. Values are taken from the
 * header and customer maps by name, turned into text, stripped of accents, cut or padded to a
 * fixed width and joined into print lines. Horizontal position comes from these widths and
 * vertical position from the count of lines sent before, so the order of the calls and each blank
 * count are part of the layout. Printer codes at the start set the line spacing and narrow pitch,
 * and a code near the end puts the spacing back.
 */
#include "invoicing/printing/continuousform.h"

#include "invoicing/printing/printlines.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "platform/textprint/controlcodes.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>

namespace kd::invoicing::printing {

namespace {

// The form prints plain letters: accents are dropped before the columns are cut.
QString leftAligned(const QString &text, int width)
{
    return textprint::leftAligned(text::RemoveAcentos(text), width);
}

QString rightAligned(const QString &text, int width)
{
    return textprint::rightAligned(text::RemoveAcentos(text), width);
}

// The exact name is tried first, then a scan in key order that ignores case, so "cfop" finds a
// CFOP entry. If two keys differ only in case, the exact one wins. A name that is not found gives
// an invalid value, which textOf and money turn into blank text.
QVariant field(const QVariantMap &map, const QString &name)
{
    auto it = map.constFind(name);
    if (it != map.cend())
        return it.value();
    for (auto i = map.cbegin(); i != map.cend(); ++i) {
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i.value();
    }
    return {};
}

// The column's text: dates as dd/MM/yyyy, numbers with the Brazilian comma.
QString textOf(const QVariant &v)
{
    // Null is tested before the type, because a null date or number still carries its type and
    // would otherwise be formatted as one.
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The time part is dropped so a timestamp column fits the same 10 characters as a date.
    case QMetaType::QDateTime:
        return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
    case QMetaType::Float:
        return text::formatFloat(QString(), v.toDouble());
    default:
        return v.toString().trimmed();
    }
}

// Money of the bills and totals; blank for 0.
QString money(const QVariant &v)
{
    // Null, missing and non-numeric values convert to 0 and so print blank as well; negative
    // amounts are printed.
    const double d = v.toDouble();
    return d == 0 ? QString() : text::formatFloat(InvoicePrintLines::kMoneyMask, d);
}

// The separator adds one character between fields, so fields of 41 and 6 take 48 columns. Count it
// when changing a width.
QString joined(const QStringList &fields)
{
    return fields.join(QLatin1Char(' '));
}

} // namespace

textprint::TextDocument continuousFormDocument(const ContinuousForm &form,
                                               const report::RowSet &lines,
                                               const ContinuousFormOptions &options)
{
    using namespace textprint::escp;
    const QVariantMap &h = form.header;
    const QVariantMap &c = form.customer;
    // H and C read header and customer fields as text, M reads a header field as money. All three
    // tolerate a missing name.
    auto H = [&h](const char *name) { return textOf(field(h, QString::fromLatin1(name))); };
    auto C = [&c](const char *name) { return textOf(field(c, QString::fromLatin1(name))); };
    auto M = [&h](const char *name) { return money(field(h, QString::fromLatin1(name))); };

    textprint::TextDocument doc;
    // Each empty line moves the paper by one step of the spacing set below.
    auto blanks = [&doc](int n) {
        for (int i = 0; i < n; ++i)
            doc.bare();
    };
    // The printer takes the CR after ESC 3 as its parameter: 13/216 inch.
    doc.rawLine(QByteArray("\x1B") + '3');
    // SI selects condensed pitch, which the column widths below count on; bold and double width
    // are switched off in case an earlier job left them on.
    doc.rawLine(QByteArray(1, SI) + kBoldOff.toByteArray() + DC4);
    blanks(1);
    // A number longer than 6 keeps its first 6 characters.
    const QByteArray numberLine = QByteArray(125, ' ') + QByteArray(1, DC2) + kBoldOn.toByteArray()
                                  + DC4
                                  + textprint::printerBytes(textprint::zeroFilled(H("NUMERO"), 6))
                                  + SI + kBoldOff.toByteArray() + DC4;
    doc.rawLine(numberLine);
    // Only the exact text "E" marks an entry, with the X in column 99. Anything else, a blank
    // included, marks an exit, with the X in column 84.
    const bool entrada = H("MOVIMENTO") == QLatin1String("E");
    doc.line({}, QString(entrada ? 98 : 83, QLatin1Char(' ')) + QLatin1Char('X'));
    blanks(12);
    doc.line({}, joined({leftAligned(H("natureza"), 41), leftAligned(H("CFOP"), 6)}));
    blanks(8);
    // The widths here put DATA at column 125 (90 + 1 + 32 + 1, then the date). The address line
    // reaches the same column through 68 + 1 + 24 + 1 + 29 + 1.
    doc.line({}, joined({leftAligned(C("NOME"), 90), leftAligned(C("CPF"), 32),
                         leftAligned(H("DATA"), 10)}));
    blanks(5);
    doc.line({}, joined({leftAligned(C("ENDERECO"), 68), leftAligned(C("BAIRRO"), 24),
                         leftAligned(C("CEP"), 29), leftAligned(H("DATA"), 10)}));
    blanks(4);
    doc.line({}, joined({leftAligned(C("CIDADE"), 50),
                         leftAligned(C("TELEFONE1") + QStringLiteral("  ") + C("TELEFONE2"), 27),
                         leftAligned(C("UF"), 6), leftAligned(C("RG"), 38),
                         leftAligned(form.hora, 10)}));
    blanks(5);
    // Prints two bills side by side, with `a` and `b` as the number suffixes of the header
    // columns. The left half takes 31 + 1 + 15 + 5 + 17 + 1 = 70 characters, so the right half
    // starts at column 71. A missing bill leaves its padding, which keeps the other in place.
    auto bills = [&](int a, int b) {
        auto n = [&](const char *base, int i) {
            return QString::fromLatin1(base) + QString::number(i);
        };
        const QString five(5, QLatin1Char(' '));
        doc.line(
            {},
            leftAligned(textOf(field(h, n("FATURAMENTO_NUMERO", a))), 31) + QLatin1Char(' ')
                + rightAligned(money(field(h, n("FATURAMENTO_VALOR", a))), 15) + five
                + leftAligned(textOf(field(h, n("FATURAMENTO_DATA", a))), 17) + QLatin1Char(' ')
                + leftAligned(textOf(field(h, n("FATURAMENTO_NUMERO", b))), 31) + QLatin1Char(' ')
                + rightAligned(money(field(h, n("FATURAMENTO_VALOR", b))), 16) + five
                + leftAligned(textOf(field(h, n("FATURAMENTO_DATA", b))), 10));
    };
    bills(1, 2);
    blanks(1);
    bills(3, 4);
    blanks(2);
    // The cells are already laid out as text, so they skip textOf and money. Every row uses two
    // printed lines: 20 rows take 40, and one row more or less moves everything below by two
    // lines.
    for (int r = 0; r < lines.rowCount(); ++r) {
        auto L = [&](const char *col) { return lines.at(r, QString::fromLatin1(col)).toString(); };
        doc.line({}, joined({leftAligned(L("CODPRODUTO"), 9), leftAligned(L("PRODUTO"), 59),
                             leftAligned(L("CF"), 0), leftAligned(L("STR"), 5),
                             leftAligned(L("UN"), 3), rightAligned(L("QTDE"), 9),
                             rightAligned(L("UNITARIO"), 13), rightAligned(L("TOTAL"), 18),
                             rightAligned(L("ICMS"), 4), rightAligned(L("IPI"), 3)}));
        blanks(1);
    }
    const QString end = options.totalsEndWithBlank ? QStringLiteral(" ") : QString();
    // A suppressed amount becomes empty text that is still padded to its width, so VALOR_PRODUTOS
    // stays in its column.
    auto icms = [&](const char *name) { return options.icmsAmounts ? M(name) : QString(); };
    doc.line({},
             joined({rightAligned(icms("BASE_CALCULO"), 24), rightAligned(icms("VALOR_ICMS"), 25),
                     rightAligned(icms("BASE_SUB"), 25), rightAligned(icms("ICMS_SUB"), 25),
                     rightAligned(M("VALOR_PRODUTOS"), 25)})
                 + end);
    blanks(4);
    doc.line({},
             joined({rightAligned(M("FRETE"), 24), rightAligned(M("SEGURO"), 25),
                     rightAligned(M("OUTRAS_DESPESAS"), 25),
                     rightAligned(M("VALOR_TOTAL_IPI"), 25), rightAligned(M("TOTAL_NOTA"), 25)})
                 + end);
    blanks(9);
    doc.line({}, joined({leftAligned(H("TRANSPORTADOR"), 74), leftAligned(H("FRETE_CONTA"), 4),
                         leftAligned(H("PLACA"), 18), leftAligned(H("PLACA_UF"), 8),
                         leftAligned(H("transp_cpf"), 25)}));
    blanks(4);
    doc.line({},
             joined({leftAligned(H("transp_endereco"), 59), leftAligned(H("transp_cidade"), 37),
                     leftAligned(H("transp_uf"), 15), leftAligned(H("transp_rg"), 25)}));
    blanks(4);
    doc.line({}, joined({leftAligned(H("VOL_QTDE"), 22), leftAligned(H("VOL_ESPECIE"), 25),
                         leftAligned(H("VOL_MARCA"), 20), leftAligned(H("VOL_NUMERO"), 25),
                         leftAligned(H("PESO_BRUTO"), 20), leftAligned(H("PESO_LIQUIDO"), 20)}));
    blanks(8);
    const char *inf[] = {"INF1", "INF2", "INF3", "INF4", "INF5"};
    // An empty INF field still prints its line, so the block is always 9 lines high: five texts
    // and four gaps.
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            blanks(1);
        doc.line({}, leftAligned(H(inf[i]), 80));
    }
    blanks(17);
    // The number is repeated at the foot. The line switches to normal pitch for the number only
    // and returns to condensed by itself, so it can be sent at either place.
    doc.rawLine(numberLine);
    // ESC 2 restores the 1/6 inch spacing, so the 14 closing blank lines are taller than those
    // above and the next job does not inherit the narrow step.
    doc.rawLine(QByteArray("\x1B") + '2');
    blanks(14);
    return doc;
}

} // namespace kd::invoicing::printing
