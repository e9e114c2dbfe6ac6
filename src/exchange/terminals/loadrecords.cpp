/*
 * Turns database rows into the fixed-width lines of a load file. Each record function reads its
 * columns, formats amounts, rates and dates as text, and gives the values to record(), which fills
 * or cuts them by a field table. Values and fields are matched by position alone, so a table and
 * the function that fills it have to change together, and a changed width moves every field after
 * it.
 */
#include "exchange/terminals/loadrecords.h"

#include "platform/text/decimal4.h"
#include "platform/text/fixedwidth.h"
#include "platform/text/text.h"

#include <QVariant>

#include <initializer_list>

namespace kd::exchange::terminals {

namespace {

enum class Side { Left, Right };

// The name takes no part in the matching; width, fill and side decide what is written.
struct LoadField
{
    const char *name;
    int width;
    char fill;
    Side side; // where the fill goes
};

using FieldTable = std::initializer_list<LoadField>;

// PRECO takes positions 83 to 94 and PRECO_PROMOCAO 116 to 127; the widths add up to 147.
const FieldTable kProduct = {
    {"REGISTRO", 10, ' ', Side::Right},
    {"MOVIMENTO", 1, '0', Side::Left},
    {"CODIGO", 6, '0', Side::Left},
    {"PRODUTO", 60, ' ', Side::Right},
    {"UNIDADE", 5, ' ', Side::Right},
    {"PRECO", 12, ' ', Side::Left},
    {"CST", 3, '0', Side::Left},
    {"ALIQUOTA", 5, '0', Side::Left},
    {"CODBARRA", 13, ' ', Side::Right},
    {"PRECO_PROMOCAO", 12, ' ', Side::Left},
    {"DATA_PROMOCAO", 10, ' ', Side::Left},
    {"FIM_PROMOCAO", 10, ' ', Side::Left},
};

// The same first three fields as kProduct, at the same positions: 10 + 1 + 6 = 17 characters.
const FieldTable kDeletedProduct = {
    {"REGISTRO", 10, ' ', Side::Right},
    {"MOVIMENTO", 1, '0', Side::Left},
    {"CODIGO", 6, '0', Side::Left},
};

// SITUACAO stands at position 78, CREDITO at 79 to 90 and LIMITE at 264 to 275.
const FieldTable kCustomer = {
    {"REGISTRO", 10, ' ', Side::Right},  {"MOVIMENTO", 1, '0', Side::Left},
    {"CODIGO", 6, '0', Side::Left},      {"NOME", 60, ' ', Side::Right},
    {"SITUACAO", 1, ' ', Side::Right},   {"CREDITO", 12, ' ', Side::Left},
    {"CPF", 20, ' ', Side::Right},       {"RG", 25, ' ', Side::Right},
    {"ENDERECO", 60, ' ', Side::Right},  {"BAIRRO", 30, ' ', Side::Right},
    {"CIDADE", 30, ' ', Side::Right},    {"UF", 2, ' ', Side::Right},
    {"CODCONVENIO", 6, '0', Side::Left}, {"LIMITE", 12, ' ', Side::Left},
};

// There is no MOVIMENTO here, so CODIGO starts at position 11 instead of 12.
const FieldTable kOperator = {
    {"REGISTRO", 10, ' ', Side::Right}, {"CODIGO", 6, '0', Side::Left},
    {"USUARIO", 15, ' ', Side::Right},  {"SENHA", kOperatorPasswordWidth, ' ', Side::Right},
    {"NIVEL", 1, ' ', Side::Left},      {"CODVENDEDOR", 6, ' ', Side::Left},
};

// Builds the line field by field. A missing or empty value leaves only the fill, so an empty
// CODIGO becomes "000000", and values beyond the end of the table are ignored.
QString record(const FieldTable &table, std::initializer_list<QString> values)
{
    QString line;
    auto value = values.begin();
    for (const LoadField &f : table) {
        // The width is measured on the converted text, since that is what goes into the line.
        QString v = text::plainAscii(value != values.end() ? *value++ : QString());
        if (v.size() > f.width)
            v.truncate(f.width);
        // Never negative after the cut. "12,5000" in a left-filled field of 12 gets five blanks
        // before it.
        const QString fill(f.width - v.size(), QLatin1Char(f.fill));
        line += f.side == Side::Left ? fill + v : v + fill;
    }
    return line;
}

// A null column gives empty text, which record() turns into a field of pure fill.
QString fieldText(const QSqlRecord &r, const char *column)
{
    return r.value(QString::fromLatin1(column)).toString().trimmed();
}

double numberOf(const QSqlRecord &r, const char *column)
{
    return r.value(QString::fromLatin1(column)).toDouble();
}

// An invalid date means "no date" to both users of the result: productRecord takes it as an open
// end of the promotion, loadDate as ten blanks.
QDate dateOf(const QSqlRecord &r, const char *column)
{
    const QVariant v = r.value(QString::fromLatin1(column));
    if (v.isNull())
        return {};
    const QDate d = v.toDate();
    // The zero date of the older programs stands for none.
    return d == QDate(1899, 12, 30) ? QDate() : d;
}

QString decimals(double value, int places)
{
    const text::Decimal4 d = text::Decimal4::fromDouble(value, text::Rounding::HalfAwayFromZero);
    return QString::fromStdString(d.toString(places)).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString loadAmount(double value)
{
    return decimals(value, 4);
}

// 7 becomes "7,00" and then "07,00", while "18,00" already has its two digits. The sign is taken
// off first so that the zeros go behind it: -7 gives "-07,00".
QString loadRate(double value)
{
    QString s = decimals(value, 2);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    // The loop relies on the comma being there: without one indexOf gives -1 and zeros would be
    // added without end.
    while (s.indexOf(QLatin1Char(',')) < 2)
        s.prepend(QLatin1Char('0'));
    return negative ? QLatin1Char('-') + s : s;
}

QString loadDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString(10, u' ');
}

// 5 March 2024 at 09:07:03 gives "CG202435_973".
QString loadFileName(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return QStringLiteral("CG%1%2%3_%4%5%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString productRecord(const QSqlRecord &p, int movement, const QDate &fullLoadDay)
{
    const double promotion = numberOf(p, "PRECO_PROMOCAO");
    const QDate from = dateOf(p, "DATA_PROMOCAO");
    const QDate until = dateOf(p, "FIM_PROMOCAO");
    double price = numberOf(p, "PRECOVENDA");
    // Both limits are inclusive and a missing one is open. With PRECOVENDA 10, PRECO_PROMOCAO 8
    // and a promotion from 1 to 5 March, a full load on the 5th carries 8,0000 and one on the 6th
    // 10,0000. Without a full load day the normal price stays, and the checkout still gets the
    // promotion in the last three fields.
    if (fullLoadDay.isValid() && promotion != 0.0 && (!from.isValid() || fullLoadDay >= from)
        && (!until.isValid() || fullLoadDay <= until))
        price = promotion;
    return record(kProduct, {QStringLiteral("PRODUTOS"), QString::number(movement),
                             fieldText(p, "CODIGO"), fieldText(p, "PRODUTO"),
                             fieldText(p, "UNIDADE"), loadAmount(price), fieldText(p, "CST"),
                             loadRate(numberOf(p, "ALIQUOTA")), fieldText(p, "CODBARRA"),
                             loadAmount(promotion), loadDate(from), loadDate(until)});
}

QString deletedProductRecord(const QString &code, int movement)
{
    return record(kDeletedProduct,
                  {QStringLiteral("PRODUTOS"), QString::number(movement), code.trimmed()});
}

QString customerRecord(const QSqlRecord &c, int movement, double openAmount)
{
    const double limit = numberOf(c, "LIMITE");
    // Both amounts are rounded before the subtraction, which keeps binary fractions out of the
    // result: 100 less 30.25 gives "69,7500". An open amount above the limit gives a negative
    // credit.
    const text::Decimal4 credit = text::Decimal4::fromDouble(limit,
                                                             text::Rounding::HalfAwayFromZero)
                                  - text::Decimal4::fromDouble(openAmount,
                                                               text::Rounding::HalfAwayFromZero);
    const QVariant situacao = c.value(QStringLiteral("SITUACAO"));
    return record(kCustomer,
                  {QStringLiteral("CLIENTES"), QString::number(movement), fieldText(c, "CODIGO"),
                   fieldText(c, "NOME"), situacao.isNull() ? QString() : situacao.toString(),
                   loadAmount(credit.toDouble()), fieldText(c, "CPF"), fieldText(c, "RG"),
                   fieldText(c, "ENDERECO"), fieldText(c, "BAIRRO"), fieldText(c, "CIDADE"),
                   fieldText(c, "UF"), fieldText(c, "CODCONVENIO"), loadAmount(limit)});
}

// SENHA is read without trimming, unlike the other texts, and NIVEL stays a QVariant so that null
// can be told from 0.
QString operatorRecord(const QSqlRecord &u)
{
    return operatorRecord(fieldText(u, "CODIGO"), fieldText(u, "USUARIO"),
                          u.value(QStringLiteral("SENHA")).toString(),
                          u.value(QStringLiteral("NIVEL")), fieldText(u, "CODVENDEDOR"));
}

QString operatorRecord(const QString &codigo, const QString &usuario, const QString &senha,
                       const QVariant &nivel, const QString &codvendedor)
{
    // A null level would read as 0 through toInt, hence the test. CODVENDEDOR is filled with
    // blanks, so an empty one does not turn into "000000".
    return record(kOperator, {QStringLiteral("OPERADOR"), codigo, usuario, senha,
                              nivel.isNull() ? QString() : QString::number(nivel.toInt()),
                              text::somenteNumero(codvendedor)});
}

} // namespace kd::exchange::terminals
