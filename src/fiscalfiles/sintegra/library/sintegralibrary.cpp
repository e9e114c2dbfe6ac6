/*
 * Turns lists of typed texts into the fixed-width lines of a SINTEGRA file, or into an error text
 * that starts with a minus sign. The Registro methods, except those for record 90, pass their
 * arguments in field order to record(), which looks up the layout, lets LineBuilder normalise and
 * check the values, writes the line and counts it. Inicia_SIntegra() must come first; an accepted
 * record 10 then sets the period that later dates are checked against and the company identity.
 * Registro90Lines() closes the file from the counts gathered so far.
 */
#include "fiscalfiles/sintegra/library/sintegralibrary.h"

#include "fiscalfiles/sintegra/library/sintegrarecords.h"
#include "platform/text/decimal4.h"
#include "platform/text/fixedwidth.h"
#include "validators/tfisvalidador.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace kd::fiscalfiles::sintegra {

namespace {

using K = SintegraKind;
using C = SintegraCheck;

// Our error codes; the text after the code names the record, the field and the value.
enum class Fault {
    // The numbers reach the caller through errorText(), so changing one changes the interface.
    // They run in groups: 1 to 3 for the state of the run or the call, 10 to 14 for raw values, 20
    // to 23 for dates, 30 to 32 for registrations and states, 40 to 45 for codes.
    FieldCount = 1,
    NotStarted = 2,
    NoHeader = 3,
    Missing = 10,
    NotDigits = 11,
    TooWide = 12,
    Negative = 13,
    NotAmount = 14,
    BadDate = 20,
    OutsidePeriod = 21,
    BadPeriod = 22,
    BadMonth = 23,
    BadCnpj = 30,
    BadStateRegistration = 31,
    BadState = 32,
    BadModel = 40,
    BadIssuer = 41,
    BadSituation = 42,
    BadCfop = 43,
    BadTaxCode = 44,
    BadCode = 45,
};

// One refused value. An empty optional of this type means success throughout LineBuilder; record()
// turns a filled one into the returned error text.
struct Refusal
{
    Fault fault;
    QString text;
};

QString errorText(Fault fault, const QString &message)
{
    // Fault::BadDate with its number 20 gives "-0020" followed by the message. The minus sign is
    // what tells an error from a record line, which starts with two digits. The message is
    // inserted last, so a "%1" typed in a value is not taken for a place marker.
    return QStringLiteral("-%1%2")
        .arg(static_cast<int>(fault), 4, 10, QLatin1Char('0'))
        .arg(message);
}

// The 26 states, the Federal District and EX for abroad. EX also loosens crossCheck(): the CNPJ
// may then be empty or zeros and the state registration empty. Entries are upper case, so a text
// is converted before the lookup.
const QSet<QString> &states()
{
    static const QSet<QString> all = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA",
                                      "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR", "RJ", "RN",
                                      "RO", "RR", "RS", "SC", "SE", "SP", "TO", "EX"};
    return all;
}

// The Manual's table of document models.
const QSet<QString> &models()
{
    // Codes have two characters, so a typed model goes through modelCode() first; "1" itself is
    // not found here. The coupon models 2B, 2C and 2D are not in this table and have their own
    // check in normaliseText().
    static const QSet<QString> all = {"01", "02", "03", "04", "06", "07", "08", "09", "10",
                                      "11", "13", "14", "15", "16", "17", "18", "20", "21",
                                      "22", "24", "25", "26", "27", "55", "57", "67"};
    return all;
}

bool isDigit(QChar c)
{
    // ASCII digits only. QChar::isDigit() would also accept the decimal digits of other scripts,
    // which would then end up in the line.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allZeros(const QString &digits)
{
    // True for an empty text as well, so a caller that must tell "nothing" from "zeros" has to
    // test for empty itself, as crossCheck() does.
    for (QChar c : digits) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

// The digits of an N code; "./-()" and blanks are the marks of a typed number. Empty optional
// for any other character.
std::optional<QString> digitsOf(const QString &text)
{
    // An empty text passes here and comes back empty, not as a failure; whether a field may be
    // empty is decided in normalise(). "12.345-6" goes through the loop below and gives "123456",
    // while "12A" gives an empty optional.
    if (std::all_of(text.begin(), text.end(), isDigit))
        return text; // shared, not copied
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (isDigit(c))
            digits.append(c);
        else if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-')
                 && c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char(' '))
            return std::nullopt;
    }
    return digits;
}

// Most texts have no blank at either end: they are shared, not copied.
QString trimmedText(const QString &text)
{
    // The test for empty has to come first: front() and back() need at least one character.
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return text.trimmed();
}

// "1A" and "1" as the table writes them.
QString modelCode(const QString &text)
{
    // " 1a " becomes "1A" and then "01"; "6" becomes "06"; "55" stays as it is. An unknown code is
    // returned unchanged apart from case and blanks, so the table lookup is still up to the
    // caller.
    QString code = text.trimmed().toUpper();
    if (code == QLatin1String("1A"))
        return QStringLiteral("01");
    if (code.size() == 1 && isDigit(code[0]))
        code.prepend(QLatin1Char('0'));
    return code;
}

// "dd/mm/yyyy" (one or two digits for day and month).
QDate dateOf(QStringView text)
{
    const QStringView t = text.trimmed();
    const qsizetype a = t.indexOf(QLatin1Char('/'));
    const qsizetype b = a < 0 ? -1 : t.indexOf(QLatin1Char('/'), a + 1);
    // Requires one or two characters for the day, one or two for the month and exactly four for
    // the year. For "5/3/2024" a is 1, b is 3 and 8 - 3 - 1 leaves 4, so it passes; "05/03/24"
    // leaves 2 and is refused. An empty text has no slash and fails too.
    if (a < 1 || b < 0 || t.size() - b - 1 != 4 || a > 2 || b - a - 1 < 1 || b - a - 1 > 2)
        return QDate();
    bool okDay = false, okMonth = false, okYear = false;
    const int day = t.left(a).toInt(&okDay);
    const int month = t.mid(a + 1, b - a - 1).toInt(&okMonth);
    const int year = t.mid(b + 1).toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return QDate();
    // An impossible day such as 31/02 gives an invalid QDate, so callers need to test isValid()
    // and nothing else.
    return QDate(year, month, day);
}

// AAAAMMDD without a format string: every document line has a date.
QString yearMonthDay(const QDate &d)
{
    QString text(8, Qt::Uninitialized);
    QChar *p = text.data();
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    // 5 March 2024 becomes the number 20240305, whose digits are written from the last place to
    // the first. The loop fills all eight places, which it must, as the string starts
    // uninitialised. The date has to be valid with a year of at most four digits, which dateOf()
    // ensures.
    int value = year * 10000 + month * 100 + day;
    for (int i = 7; i >= 0; --i, value /= 10)
        p[i] = QLatin1Char(static_cast<char>('0' + value % 10));
    return text;
}

bool cfopValid(const QString &digits)
{
    if (digits.size() != 4)
        return false;
    // The first digit may be 1 to 3 or 5 to 7: "5102" passes, "4102" does not. The other three
    // digits are not looked up in a table, and the caller has already reduced the text to digits.
    const QChar first = digits[0];
    return (first >= QLatin1Char('1') && first <= QLatin1Char('3'))
           || (first >= QLatin1Char('5') && first <= QLatin1Char('7'));
}

bool taxCodeValid(const QString &code)
{
    // The words are compared in upper case, so the caller converts first. Otherwise four digits
    // are enough; their value is not checked.
    static const QSet<QString> words = {"F", "I", "N", "CANC", "DESC", "ISS"};
    if (words.contains(code))
        return true;
    return code.size() == 4 && std::all_of(code.begin(), code.end(), isDigit);
}

// Builds one line: every handed text brought into its field, then the checks across fields.
class LineBuilder
{
public:
    // Both arguments are kept as references and must outlive the builder; in record() they do. The
    // number of handed texts must already equal the layout's count, because build() indexes the
    // list without a check. A builder serves one record.
    LineBuilder(const SintegraRecordLayout &layout, const QStringList &handed)
        : m_layout(layout)
        , m_handed(handed)
    {
    }

    // The field contents, or the first refusal.
    std::optional<Refusal> build(const QDate &first, const QDate &last)
    {
        // Two passes are needed because a check may depend on a field further to the right: in
        // record 50 the state is handed after the registration it governs. The second pass starts
        // only when each field has its final content.
        const QList<SintegraField> &fields = m_layout.fields;
        m_values.resize(fields.size());
        // Counts handed texts apart from fields. A fixed field takes its content from the layout
        // and uses up no text, so with a fixed first field the first handed text goes to the
        // second field.
        qsizetype next = 0;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const SintegraField &f = fields[i];
            if (f.kind == K::Fixed) {
                m_values[i] = f.fixedText;
                continue;
            }
            if (auto refused = normalise(static_cast<int>(i), m_handed[next++]))
                return refused;
        }
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (auto refused = crossCheck(static_cast<int>(i), first, last))
                return refused;
        }
        return std::nullopt;
    }

    // Contents by field, fixed ones included, ready for the line writer. They are complete only
    // after build() returned no refusal.
    const QStringList &values() const { return m_values; }

private:
    Refusal refuse(int field, Fault fault, const QString &what) const
    {
        // Fields are numbered from one in messages: index 3 appears as "campo 04". The field name
        // and the reason go in with one arg() call, which replaces both markers in a single pass,
        // so a percent sign in the typed value does no harm.
        const SintegraField &f = m_layout.fields[field];
        return {fault, QStringLiteral("Registro %1, campo %2 (%3): %4")
                           .arg(QLatin1String(m_layout.name))
                           .arg(field + 1, 2, 10, QLatin1Char('0'))
                           .arg(QString::fromUtf8(f.name), what)};
    }

    std::optional<Refusal> normalise(int i, const QString &text)
    {
        // Brings one handed text into the form its field kind needs and stores it in m_values,
        // with the date also in m_dates. Nothing is padded here; the contents may be shorter than
        // the field.
        const SintegraField &f = m_layout.fields[i];
        QString &out = m_values[i];
        const QString trimmed = trimmedText(text);
        // Tested before the kinds, so the branches below meet an empty text only in optional
        // fields or blanks. A blanks field is exempt because its text is dropped anyway.
        if (f.required && trimmed.isEmpty() && f.kind != K::Blanks)
            return refuse(i, Fault::Missing, QStringLiteral("não informado"));
        switch (f.kind) {
        case K::Fixed:
            break;
        case K::Blanks:
            // Whatever was handed is discarded, but the field still uses up one text, so the
            // caller has to pass something in its place.
            out.clear();
            break;
        case K::Text:
            return normaliseText(i, trimmed);
        case K::Digits:
        case K::DocNumber: {
            if (f.check == C::Model) {
                // Only the form is settled here; crossCheck() looks the code up in models() for
                // both the digit and the text kind of field.
                out = modelCode(trimmed);
                break;
            }
            if (f.check == C::Freight) {
                // This code never causes a refusal: anything other than 1 or 2 is written as 0.
                out = trimmed == QLatin1String("1") || trimmed == QLatin1String("2")
                          ? trimmed
                          : QStringLiteral("0");
                break;
            }
            const auto digits = digitsOf(trimmed);
            if (!digits)
                return refuse(i, Fault::NotDigits,
                              QStringLiteral("\"%1\" não é numérico").arg(text));
            out = *digits;
            // The cut comes before the width test, so a document number cannot fail it: 1234567 in
            // a field of six becomes 234567. In a plain digits field the same text is refused,
            // since dropping digits there would change the value.
            if (f.kind == K::DocNumber && out.size() > f.width)
                out = out.right(f.width); // the Manual keeps the last digits of a long number
            if (out.size() > f.width)
                return refuse(i, Fault::TooWide,
                              QStringLiteral("\"%1\" passa de %2 dígitos").arg(text).arg(f.width));
            // Checked on the bare digits, so a typed "5.102" is accepted as 5102.
            if (f.check == C::Cfop && !cfopValid(out))
                return refuse(i, Fault::BadCfop, QStringLiteral("CFOP \"%1\" inválido").arg(text));
            break;
        }
        case K::Date: {
            // An empty text gives an invalid date, so a date field is refused when empty even if
            // the layout does not mark it as required.
            const QDate d = dateOf(trimmed);
            if (!d.isValid())
                return refuse(i, Fault::BadDate, QStringLiteral("data \"%1\" inválida").arg(text));
            // Kept as a QDate beside the written text, so the period check in crossCheck() need
            // not parse it again.
            m_dates[i] = d;
            out = yearMonthDay(d);
            break;
        }
        case K::MonthYear: {
            const auto digits = digitsOf(trimmed);
            // Six digits are needed, month first: "03/2024" gives 032024 and month 3, while
            // "3/2024" has five digits and ends as month 0, which is refused. Past that test
            // digits is known to hold a value.
            const int month = digits && digits->size() == 6 ? digits->left(2).toInt() : 0;
            if (month < 1 || month > 12)
                return refuse(i, Fault::BadMonth,
                              QStringLiteral("mês e ano \"%1\" inválidos").arg(text));
            out = *digits;
            // A month is represented by its first day; crossCheck() allows for that when the
            // period starts later in the month.
            m_dates[i] = QDate(digits->mid(2).toInt(), month, 1);
            break;
        }
        case K::Amount:
            return normaliseAmount(i, trimmed, text);
        }
        return std::nullopt;
    }

    std::optional<Refusal> normaliseText(int i, const QString &trimmed)
    {
        // Each case leaves its result in out and falls to the common width test at the end. The
        // codes are put in upper case before the lookup, so lower-case typing is accepted.
        const SintegraField &f = m_layout.fields[i];
        QString &out = m_values[i];
        switch (f.check) {
        case C::StateRegistration: {
            // Punctuation goes, letters stay: "12.345.678" becomes "12345678". The validity of the
            // number depends on the state, which may come later in the record, so crossCheck()
            // decides that, and also whether an empty one is allowed.
            const QString upper = trimmed.toUpper();
            if (upper == QLatin1String("ISENTO") || upper.isEmpty()) {
                out = upper;
            } else {
                out.clear();
                for (QChar c : upper) {
                    if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-')
                        && c != QLatin1Char(' '))
                        out.append(c);
                }
            }
            break;
        }
        case C::State:
            out = trimmed.toUpper();
            if (!states().contains(out))
                return refuse(i, Fault::BadState,
                              QStringLiteral("UF \"%1\" inválida").arg(trimmed));
            break;
        case C::Model:
            out = modelCode(trimmed);
            break;
        case C::CouponModel:
            out = trimmed.toUpper();
            if (out != QLatin1String("2B") && out != QLatin1String("2C")
                && out != QLatin1String("2D"))
                return refuse(i, Fault::BadModel,
                              QStringLiteral("modelo \"%1\" inválido").arg(trimmed));
            break;
        case C::Issuer:
            out = trimmed.toUpper();
            if (out != QLatin1String("P") && out != QLatin1String("T"))
                return refuse(i, Fault::BadIssuer,
                              QStringLiteral("emitente \"%1\" inválido").arg(trimmed));
            break;
        case C::Situation: {
            static const QSet<QString> codes = {"N", "S", "E", "X", "2", "4"};
            out = trimmed.toUpper();
            if (!codes.contains(out))
                return refuse(i, Fault::BadSituation,
                              QStringLiteral("situação \"%1\" inválida").arg(trimmed));
            break;
        }
        case C::TaxCode:
            out = trimmed.toUpper();
            if (!taxCodeValid(out))
                return refuse(i, Fault::BadTaxCode,
                              QStringLiteral("situação tributária \"%1\" inválida").arg(trimmed));
            break;
        case C::Structure:
        case C::Nature:
        case C::Purpose:
        case C::Anticipation:
        case C::Possession: {
            out = trimmed;
            // The form offers "4- Desfazimento"; the national table has it as 5.
            if (f.check == C::Purpose && out == QLatin1String("4"))
                out = QStringLiteral("5");
            static const QSet<QString> three = {"1", "2", "3"};
            static const QSet<QString> purposes = {"1", "2", "3", "5"};
            static const QSet<QString> anticipation = {"", "1", "2", "3", "4", "5", "6"};
            // The lookup uses the converted code: a purpose of 4 has become 5 by now, and 4 itself
            // is not in the table of purposes. Structure, nature and possession share the table of
            // 1 to 3.
            const QSet<QString> &table = f.check == C::Purpose        ? purposes
                                         : f.check == C::Anticipation ? anticipation
                                                                      : three;
            if (!table.contains(out))
                return refuse(i, Fault::BadCode,
                              QStringLiteral("código \"%1\" fora da tabela").arg(trimmed));
            break;
        }
        default:
            // Free text is cut to the field and never refused for its length. The cut follows the
            // conversion, so the width counts the characters that will be written.
            out = kd::text::plainAscii(trimmed).left(f.width);
            break;
        }
        // Meant for the cases that do not cut, such as a long state registration; the default case
        // has already limited itself.
        if (out.size() > f.width)
            return refuse(
                i, Fault::TooWide,
                QStringLiteral("\"%1\" passa de %2 caracteres").arg(trimmed).arg(f.width));
        return std::nullopt;
    }

    std::optional<Refusal> normaliseAmount(int i, const QString &trimmed, const QString &text)
    {
        const SintegraField &f = m_layout.fields[i];
        QString &out = m_values[i];
        // A rate given as one of these three letters has no number to write and goes out as zero.
        // Other texts carry on as ordinary amounts.
        if (f.check == C::Rate61R) {
            const QString upper = trimmed.toUpper();
            if (upper == QLatin1String("F") || upper == QLatin1String("I")
                || upper == QLatin1String("N")) {
                out = QStringLiteral("0");
                return std::nullopt;
            }
        }
        // A required amount was already refused in normalise(), so an empty text here belongs to
        // an optional field and counts as zero.
        if (trimmed.isEmpty()) {
            out = QStringLiteral("0");
            return std::nullopt;
        }
        // QChar and char16_t have the same size, so the view reads the string in place without a
        // copy. It owns nothing and is used only within this call.
        const auto amount = kd::text::readDecimal(
            std::u16string_view(reinterpret_cast<const char16_t *>(trimmed.constData()),
                                static_cast<std::size_t>(trimmed.size())));
        if (!amount)
            return refuse(i, Fault::NotAmount, QStringLiteral("\"%1\" não é um valor").arg(text));
        // Zero passes; a negative amount is refused, as the content is made of digits without room
        // in the layout for a sign.
        if (*amount < kd::text::Decimal4())
            return refuse(i, Fault::Negative, QStringLiteral("valor \"%1\" negativo").arg(text));
        // Decimal4 counts in ten-thousandths, and the step is how many of them make one unit of
        // the field's last decimal. The index is not checked, so a layout may ask for 0 to 4
        // decimals.
        static constexpr std::array<std::int64_t, 5> steps = {10000, 1000, 100, 10, 1};
        const std::int64_t step = steps[f.decimals];
        const std::int64_t units = amount->units();
        // Most amounts come with no more decimals than the field holds: no rounding to do.
        const std::int64_t scaled = units % step == 0 ? units / step
                                                      : amount->rounded(f.decimals).units() / step;
        out = QString::number(scaled);
        // The width counts the implied decimals: 123456.78 with two decimals is 12345678 and needs
        // eight places.
        if (out.size() > f.width)
            return refuse(i, Fault::TooWide,
                          QStringLiteral("valor \"%1\" não cabe em %2 dígitos com %3 decimais")
                              .arg(text)
                              .arg(f.width)
                              .arg(f.decimals));
        return std::nullopt;
    }

    QString stateOf(const SintegraField &f) const
    {
        // stateField counts fields from one and 0 means the field has no state; the index into
        // m_values is therefore one less. The result is right only after the first pass of
        // build().
        return f.stateField > 0 ? m_values[f.stateField - 1] : QString();
    }

    std::optional<Refusal> crossCheck(int i, const QDate &first, const QDate &last)
    {
        // Runs after all fields are normalised and changes none of them. It holds the rules that
        // need another field, the period or the final form of a code.
        const SintegraField &f = m_layout.fields[i];
        const QString &v = m_values[i];
        // Record 74: the holder's documents are empty exactly when the informant holds the goods.
        const bool inventory = m_layout.id == SintegraRecord::R74;
        // Index 5 is the possession code of record 74: the fifth handed text, behind the fixed
        // type field. The test for the record comes first, so other records are not read this way.
        const bool ownGoods = inventory && m_values[5] == QLatin1String("1");
        if (f.check == C::Cnpj) {
            const bool foreign = stateOf(f) == QLatin1String("EX");
            if (v.isEmpty() || allZeros(v)) {
                // Empty or all zeros passes for a party abroad, for the informant's own goods, or
                // where the layout allows zeros. Record 74 ignores that last permission, because
                // there the possession code decides.
                if (foreign || ownGoods || (f.zerosAllowed && !inventory))
                    return std::nullopt;
                return refuse(i, v.isEmpty() ? Fault::Missing : Fault::BadCnpj,
                              v.isEmpty() ? QStringLiteral("não informado")
                                          : QStringLiteral("CNPJ/CPF \"%1\" inválido").arg(v));
            }
            const std::string digits = v.toStdString();
            // The validators return an empty text for a valid number. Eleven digits are taken as a
            // CPF; twelve or thirteen as a CNPJ that lost its leading zeros, so twelve digits get
            // two zeros in front. Ten or fewer are refused. The count of zeros relies on the field
            // being no wider than 14.
            const bool valid = v.size() == 11
                                   ? kd::validators::ValidarCPF(digits).empty()
                                   : v.size() >= 12
                                         && kd::validators::ValidarCNPJ(
                                                std::string(14 - v.size(), '0') + digits)
                                                .empty();
            if (!valid)
                return refuse(i, Fault::BadCnpj,
                              QStringLiteral("CNPJ/CPF \"%1\" inválido").arg(v));
        } else if (f.check == C::StateRegistration) {
            const QString state = stateOf(f);
            // ISENTO is accepted for any state. An empty registration passes only for own goods or
            // a party abroad; otherwise it is reported as missing rather than as invalid.
            if (v == QLatin1String("ISENTO") || (v.isEmpty() && (ownGoods || state == "EX")))
                return std::nullopt;
            if (v.isEmpty())
                return refuse(i, Fault::Missing, QStringLiteral("não informada"));
            if (!kd::validators::ValidarIE(v.toStdString(), state.toStdString()).empty())
                return refuse(
                    i, Fault::BadStateRegistration,
                    QStringLiteral("inscrição estadual \"%1\" inválida para %2").arg(v, state));
        } else if (f.check == C::Model) {
            if (!models().contains(v))
                return refuse(i, Fault::BadModel, QStringLiteral("modelo \"%1\" inválido").arg(v));
        }
        // Before a record 10 has been accepted there is no valid start date and the check is
        // skipped. The flag in the layout picks the fields it applies to; both ends of the period
        // are included.
        if (f.inPeriod && first.isValid() && m_dates[i].isValid()) {
            const QDate d = m_dates[i];
            // A month is stored as its first day. With a period from 15 March, March itself would
            // lie before the start, so for months the start moves back to 1 March.
            const QDate from = f.kind == K::MonthYear ? QDate(first.year(), first.month(), 1)
                                                      : first;
            if (d < from || d > last)
                return refuse(i, Fault::OutsidePeriod,
                              QStringLiteral("\"%1\" fora do período de %2 a %3")
                                  .arg(m_handed.value(handedIndex(i)),
                                       first.toString(QStringLiteral("dd/MM/yyyy")),
                                       last.toString(QStringLiteral("dd/MM/yyyy"))));
        }
        return std::nullopt;
    }

    int handedIndex(int field) const
    {
        // Follows the same count as build(): the handed texts before this field are the fields
        // that are not fixed. With a fixed first field, field index 3 gives 2. It serves the
        // message, which quotes the value as it was typed.
        int n = 0;
        for (int i = 0; i < field; ++i) {
            if (m_layout.fields[i].kind != K::Fixed)
                ++n;
        }
        return n;
    }

    const SintegraRecordLayout &m_layout;
    const QStringList &m_handed;
    // Indexed by field, fixed fields included, unlike m_handed, which has no entry for them.
    QStringList m_values;
    // Indexed by field number without a check, so a layout must not have more than 20 fields.
    // Fields that are not dates keep an invalid QDate, which makes the period check pass over
    // them.
    std::array<QDate, 20> m_dates; // the dates read, by field
};

} // namespace

// Starts a new run by assigning a fresh object, which drops the counts, the period and the
// identity of an earlier run. The flag has to be set after that assignment, or it would be lost
// with the rest.
void SintegraLibrary::Inicia_SIntegra()
{
    *this = SintegraLibrary();
    m_active = true;
}

// Keys are two-digit types, so the variants of record 60 share the key "60" and 61R is counted
// with 61. Types without a line are left out. Works after Finaliza_SIntegra() too.
QMap<QString, int> SintegraLibrary::counts() const
{
    QMap<QString, int> result;
    for (int type = 0; type < 100; ++type) {
        if (m_counts[type] > 0)
            result.insert(QStringLiteral("%1").arg(type, 2, 10, QLatin1Char('0')), m_counts[type]);
    }
    return result;
}

void SintegraLibrary::Finaliza_SIntegra()
{
    // Only blocks further records; the counts and the header data stay until the next
    // Inicia_SIntegra().
    m_active = false;
}

// The common path of the Registro methods, apart from record 90. The object changes only after the
// line has been built and accepted, so a refused record leaves no trace in the counts or the
// period and can be handed in again. Errors come back as text in place of the line.
QString SintegraLibrary::record(int which, const QStringList &values)
{
    const auto id = static_cast<SintegraRecord>(which);
    const SintegraRecordLayout &layout = sintegraLayout(id);
    if (!m_active)
        return errorText(Fault::NotStarted,
                         QStringLiteral("Registro %1: geração não iniciada (Inicia_SIntegra)")
                             .arg(QLatin1String(layout.name)));
    // Guards the unchecked indexing in LineBuilder::build(), so it must stay ahead of it.
    if (values.size() != layout.handed)
        return errorText(Fault::FieldCount, QStringLiteral("Registro %1: %2 campos, esperados %3")
                                                .arg(QLatin1String(layout.name))
                                                .arg(values.size())
                                                .arg(layout.handed));
    LineBuilder builder(layout, values);
    if (auto refused = builder.build(m_first, m_last))
        return errorText(refused->fault, refused->text);
    QString line;
    // A width error of the writer is turned into the same kind of error text as a refused field,
    // so it does not reach the caller as an exception.
    try {
        line = layout.line.write(builder.values());
    } catch (const kd::text::FixedWidthError &e) {
        return errorText(
            Fault::TooWide,
            QStringLiteral("Registro %1: %2").arg(QLatin1String(layout.name), e.text()));
    }
    if (id == SintegraRecord::R10) {
        // Fields 7 and 8 are the handed texts 6 and 7 moved by the fixed type field. They were
        // stored as year, month and day, hence the format. Equal dates are allowed and make a
        // period of one day.
        const QDate first = QDate::fromString(builder.values()[7], QStringLiteral("yyyyMMdd"));
        const QDate last = QDate::fromString(builder.values()[8], QStringLiteral("yyyyMMdd"));
        if (first > last)
            return errorText(Fault::BadPeriod,
                             QStringLiteral("Registro 10: data inicial %1 depois da data final %2")
                                 .arg(values[6], values[7]));
        m_first = first;
        m_last = last;
        // Cut from the finished line: two characters of type, then 14 of CNPJ and 14 of state
        // registration. Record 90 therefore repeats the identity as the header wrote it, not as it
        // was typed.
        m_cnpj = line.mid(2, 14);
        m_ie = line.mid(16, 14);
        m_haveHeader = true;
    }
    // The type is read from the first two characters: a line starting with "50" adds to entry 50.
    ++m_counts[line[0].digitValue() * 10 + line[1].digitValue()];
    return line;
}

QString SintegraLibrary::Registro10(const QString &cnpj, const QString &ie, const QString &nome,
                                    const QString &municipio, const QString &uf,
                                    const QString &fax, const QString &dataInicial,
                                    const QString &dataFinal, const QString &estrutura,
                                    const QString &natureza, const QString &finalidade)
{
    // Here and in the methods below the order of the list is the order of the layout's fields
    // without the fixed ones. As the arguments are all strings, two swapped names compile and put
    // values in the wrong columns.
    return record(int(SintegraRecord::R10), {cnpj, ie, nome, municipio, uf, fax, dataInicial,
                                             dataFinal, estrutura, natureza, finalidade});
}

QString SintegraLibrary::Registro11(const QString &logradouro, const QString &numero,
                                    const QString &complemento, const QString &bairro,
                                    const QString &cep, const QString &contato,
                                    const QString &telefone)
{
    return record(int(SintegraRecord::R11),
                  {logradouro, numero, complemento, bairro, cep, contato, telefone});
}

QString SintegraLibrary::Registro50(const QString &cnpj, const QString &ie, const QString &data,
                                    const QString &uf, const QString &modelo, const QString &serie,
                                    const QString &numero, const QString &cfop,
                                    const QString &emitente, const QString &valorTotal,
                                    const QString &baseIcms, const QString &valorIcms,
                                    const QString &isenta, const QString &outras,
                                    const QString &aliquota, const QString &situacao)
{
    return record(int(SintegraRecord::R50),
                  {cnpj, ie, data, uf, modelo, serie, numero, cfop, emitente, valorTotal, baseIcms,
                   valorIcms, isenta, outras, aliquota, situacao});
}

QString SintegraLibrary::Registro51(const QString &cnpj, const QString &ie, const QString &data,
                                    const QString &uf, const QString &serie, const QString &numero,
                                    const QString &cfop, const QString &valorTotal,
                                    const QString &valorIpi, const QString &isentaIpi,
                                    const QString &outrasIpi, const QString &brancos,
                                    const QString &situacao)
{
    return record(int(SintegraRecord::R51), {cnpj, ie, data, uf, serie, numero, cfop, valorTotal,
                                             valorIpi, isentaIpi, outrasIpi, brancos, situacao});
}

QString SintegraLibrary::Registro53(const QString &cnpj, const QString &ie, const QString &data,
                                    const QString &uf, const QString &modelo, const QString &serie,
                                    const QString &numero, const QString &cfop,
                                    const QString &emitente, const QString &baseSubstituicao,
                                    const QString &icmsRetido, const QString &despesas,
                                    const QString &situacao, const QString &antecipacao,
                                    const QString &brancos)
{
    return record(int(SintegraRecord::R53),
                  {cnpj, ie, data, uf, modelo, serie, numero, cfop, emitente, baseSubstituicao,
                   icmsRetido, despesas, situacao, antecipacao, brancos});
}

QString SintegraLibrary::Registro54(const QString &cnpj, const QString &modelo,
                                    const QString &serie, const QString &numero,
                                    const QString &cfop, const QString &cst, const QString &item,
                                    const QString &produto, const QString &quantidade,
                                    const QString &valorProduto, const QString &desconto,
                                    const QString &baseIcms, const QString &baseSubstituicao,
                                    const QString &valorIpi, const QString &aliquota)
{
    return record(int(SintegraRecord::R54),
                  {cnpj, modelo, serie, numero, cfop, cst, item, produto, quantidade, valorProduto,
                   desconto, baseIcms, baseSubstituicao, valorIpi, aliquota});
}

QString SintegraLibrary::Registro55(const QString &cnpj, const QString &ie,
                                    const QString &dataGnre, const QString &ufSubstituto,
                                    const QString &ufFavorecida, const QString &banco,
                                    const QString &agencia, const QString &numeroGnre,
                                    const QString &valor, const QString &vencimento,
                                    const QString &mesAnoReferencia, const QString &convenio)
{
    // Two states are handed, the substitute's and the favoured one's, so the layout has to tell
    // which of them governs the registration. The reference month needs six digits, such as
    // 032024.
    return record(int(SintegraRecord::R55),
                  {cnpj, ie, dataGnre, ufSubstituto, ufFavorecida, banco, agencia, numeroGnre,
                   valor, vencimento, mesAnoReferencia, convenio});
}

QString SintegraLibrary::Registro60M(const QString &data, const QString &serie,
                                     const QString &ordem, const QString &modelo,
                                     const QString &cooInicial, const QString &cooFinal,
                                     const QString &crz, const QString &cro,
                                     const QString &vendaBruta, const QString &totalGeral,
                                     const QString &brancos)
{
    return record(int(SintegraRecord::R60M), {data, serie, ordem, modelo, cooInicial, cooFinal,
                                              crz, cro, vendaBruta, totalGeral, brancos});
}

QString SintegraLibrary::Registro60A(const QString &data, const QString &serie,
                                     const QString &situacao, const QString &valor,
                                     const QString &brancos)
{
    return record(int(SintegraRecord::R60A), {data, serie, situacao, valor, brancos});
}

QString SintegraLibrary::Registro60D(const QString &data, const QString &serie,
                                     const QString &produto, const QString &quantidade,
                                     const QString &valor, const QString &base,
                                     const QString &situacao, const QString &valorIcms,
                                     const QString &brancos)
{
    return record(int(SintegraRecord::R60D),
                  {data, serie, produto, quantidade, valor, base, situacao, valorIcms, brancos});
}

QString SintegraLibrary::Registro60I(const QString &data, const QString &serie,
                                     const QString &modelo, const QString &coo,
                                     const QString &item, const QString &produto,
                                     const QString &quantidade, const QString &valor,
                                     const QString &base, const QString &situacao,
                                     const QString &valorIcms, const QString &brancos)
{
    return record(int(SintegraRecord::R60I), {data, serie, modelo, coo, item, produto, quantidade,
                                              valor, base, situacao, valorIcms, brancos});
}

QString SintegraLibrary::Registro60R(const QString &mesAno, const QString &produto,
                                     const QString &quantidade, const QString &valor,
                                     const QString &base, const QString &situacao,
                                     const QString &brancos)
{
    return record(int(SintegraRecord::R60R),
                  {mesAno, produto, quantidade, valor, base, situacao, brancos});
}

QString SintegraLibrary::Registro61(const QString &brancos1, const QString &brancos2,
                                    const QString &data, const QString &modelo,
                                    const QString &serie, const QString &subserie,
                                    const QString &numeroInicial, const QString &numeroFinal,
                                    const QString &valorTotal, const QString &baseIcms,
                                    const QString &valorIcms, const QString &isenta,
                                    const QString &outras, const QString &aliquota,
                                    const QString &branco)
{
    return record(int(SintegraRecord::R61),
                  {brancos1, brancos2, data, modelo, serie, subserie, numeroInicial, numeroFinal,
                   valorTotal, baseIcms, valorIcms, isenta, outras, aliquota, branco});
}

QString SintegraLibrary::Registro61R(const QString &mesAno, const QString &produto,
                                     const QString &quantidade, const QString &valor,
                                     const QString &base, const QString &aliquota,
                                     const QString &brancos)
{
    // Has a layout of its own, yet is counted under type 61 together with the lines of
    // Registro61().
    return record(int(SintegraRecord::R61R),
                  {mesAno, produto, quantidade, valor, base, aliquota, brancos});
}

QString SintegraLibrary::Registro70(const QString &cnpj, const QString &ie, const QString &data,
                                    const QString &uf, const QString &modelo, const QString &serie,
                                    const QString &subserie, const QString &numero,
                                    const QString &cfop, const QString &valorTotal,
                                    const QString &baseIcms, const QString &valorIcms,
                                    const QString &isenta, const QString &outras,
                                    const QString &frete, const QString &situacao)
{
    return record(int(SintegraRecord::R70),
                  {cnpj, ie, data, uf, modelo, serie, subserie, numero, cfop, valorTotal, baseIcms,
                   valorIcms, isenta, outras, frete, situacao});
}

QString SintegraLibrary::Registro71(
    const QString &cnpjTomador, const QString &ieTomador, const QString &data,
    const QString &ufTomador, const QString &modelo, const QString &serie, const QString &subserie,
    const QString &numero, const QString &ufNota, const QString &cnpjNota, const QString &ieNota,
    const QString &dataNota, const QString &modeloNota, const QString &serieNota,
    const QString &numeroNota, const QString &valorNota, const QString &brancos)
{
    // Two parties in one record: the taker's state follows its registration, while the note's
    // state stands before it. This is why a field finds its state through the layout's stateField
    // and not by its position.
    return record(int(SintegraRecord::R71),
                  {cnpjTomador, ieTomador, data, ufTomador, modelo, serie, subserie, numero,
                   ufNota, cnpjNota, ieNota, dataNota, modeloNota, serieNota, numeroNota,
                   valorNota, brancos});
}

QString SintegraLibrary::Registro74(const QString &data, const QString &produto,
                                    const QString &quantidade, const QString &valor,
                                    const QString &posse, const QString &cnpj, const QString &ie,
                                    const QString &uf, const QString &brancos)
{
    // The possession code posse decides about the later arguments: with "1" the CNPJ and the
    // registration may be empty, with another code they are needed unless the state is EX.
    return record(int(SintegraRecord::R74),
                  {data, produto, quantidade, valor, posse, cnpj, ie, uf, brancos});
}

QString SintegraLibrary::Registro75(const QString &dataInicial, const QString &dataFinal,
                                    const QString &produto, const QString &ncm,
                                    const QString &descricao, const QString &unidade,
                                    const QString &aliquotaIpi, const QString &aliquotaIcms,
                                    const QString &reducaoBase, const QString &baseSubstituicao)
{
    return record(int(SintegraRecord::R75),
                  {dataInicial, dataFinal, produto, ncm, descricao, unidade, aliquotaIpi,
                   aliquotaIcms, reducaoBase, baseSubstituicao});
}

// Makes the closing lines from the counts, so it belongs after the last other record. On failure
// the list holds a single error text instead of lines.
QStringList SintegraLibrary::Registro90Lines()
{
    if (!m_active)
        return {errorText(Fault::NotStarted,
                          QStringLiteral("Registro 90: geração não iniciada (Inicia_SIntegra)"))};
    if (!m_haveHeader)
        return {errorText(Fault::NoHeader,
                          QStringLiteral("Registro 90: nenhum registro 10 aceito nesta geração"))};
    QStringList pairs;
    int total = 0;
    for (int type = 0; type < 100; ++type) {
        const int count = m_counts[type];
        total += count;
        // Types 10, 11 and 90 enter the total but get no pair of their own.
        if (count == 0 || type == 10 || type == 11 || type == 90)
            continue;
        // A pair is the type followed by the count in eight digits, ten characters in all: 12
        // lines of type 50 give 5000000012.
        pairs << QStringLiteral("%1%2")
                     .arg(type, 2, 10, QLatin1Char('0'))
                     .arg(count, 8, 10, QLatin1Char('0'));
    }
    // Rounds up to nine pairs a line. Eight types plus the closing 99 pair give 17 / 9 = 1 line;
    // nine types plus that pair give 18 / 9 = 2.
    const int lines90 = static_cast<int>((pairs.size() + 1 + 8) / 9); // the 99 pair included
    // The total includes the closing lines themselves, so their number had to be known first: 120
    // lines before and one of type 90 give 9900000121.
    pairs << QStringLiteral("99%1").arg(total + lines90, 8, 10, QLatin1Char('0'));
    const SintegraRecordLayout &layout = sintegraLayout(SintegraRecord::R90);
    QStringList result;
    for (int n = 0; n < lines90; ++n) {
        // mid() returns what is left when fewer than nine pairs remain, so the last chunk may be
        // shorter. Each line repeats the identity and ends with the number of type 90 lines.
        const QString chunk = QStringList(pairs.mid(n * 9, 9)).join(QString());
        result << layout.line.write({QStringLiteral("90"), m_cnpj, m_ie.trimmed(), chunk,
                                     QString(), QString::number(lines90)});
    }
    // Added after the total was used. A further call in the same run would find these lines in the
    // total, so the record is made once, at the end.
    m_counts[90] += lines90;
    return result;
}

QString SintegraLibrary::Registro90()
{
    // The break stands between the lines and not after the last one. An error text comes through
    // unchanged, as the only entry of the list.
    return Registro90Lines().join(QStringLiteral("\r\n"));
}

bool SintegraLibrary::Verifica_CNPJ(const QString &cnpj) const
{
    // Needs no started run and reads no member. The marks "./-" are ignored, so a formatted number
    // can be checked as typed.
    kd::validators::TFisValidador val;
    val.setIgnorarChar("./-");
    val.setTipoDocto(kd::validators::TFisValTipoDocto::docCNPJ);
    val.setDocumento(cnpj.left(255).toStdString());
    return val.Validar();
}

bool SintegraLibrary::Verifica_InscEst(const QString &ie, const QString &uf) const
{
    kd::validators::TFisValidador val;
    val.setIgnorarChar("./-");
    val.setTipoDocto(kd::validators::TFisValTipoDocto::docInscEst);
    val.setDocumento(ie.toStdString());
    // The rule for a registration differs by state, so the state goes in as the complement, in
    // upper case and without blanks as the state table writes it.
    val.setComplemento(uf.trimmed().toUpper().toStdString());
    return val.Validar();
}

bool SintegraLibrary::Verifica_Modelo(const QString &modelo) const
{
    // Uses the same conversion as the records, so "1", "1A" and "01" are all accepted. The coupon
    // models such as 2D are not in this table and give false.
    return models().contains(modelCode(modelo));
}

} // namespace kd::fiscalfiles::sintegra
