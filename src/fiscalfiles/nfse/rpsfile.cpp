/*
 * Turns the sales movements of a period into the lines of an RPS text file: a header, one detail
 * line per group and a trailer with count and total. RpsFile::build checks the options, reads the
 * movements, looks up their products in batches, groups them in a sorted map and formats each
 * group. Positions in a line are fixed, so the field helpers pad with zeros and throw RpsRefused
 * when a value does not fit. The lines are returned only at the end, so a refusal leaves no
 * partial result.
 */
#include "fiscalfiles/nfse/rpsfile.h"

#include "platform/db/query.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace kd::fiscalfiles::nfse {

using text::Decimal4;

namespace {

// One detail line: the movements of a note, ECF serial, product rate and day.
struct RpsGroupKey
{
    // The order of these fields is the order of the detail lines: day first, then note. The note
    // compares as text, so "10" comes before "9".
    QDate data;
    QString numeronota;
    QString ecfSerie;
    // Held as a whole number so that equal rates compare exactly; build turns it back with
    // fromUnits.
    std::int64_t aliquota = 0; // units of Decimal4

    bool operator<(const RpsGroupKey &o) const
    {
        return std::tie(data, numeronota, ecfSerie, aliquota)
               < std::tie(o.data, o.numeronota, o.ecfSerie, o.aliquota);
    }
};

// A product sold twice on a note appears twice in names, since nothing removes duplicates.
struct RpsGroup
{
    Decimal4 total;
    // (product code, name) of each movement, as the list aggregate would give them.
    std::vector<std::pair<QString, QString>> names;
};

struct RpsProduct
{
    // Tells a code missing from C000025 apart from a product whose rate is zero; build skips only
    // the first.
    bool found = false;
    Decimal4 aliquota;
    QString nome;
};

// The rate and name of every product asked, a few hundred codes a statement.
void readRpsProducts(db::Connection &connection, QHash<QString, RpsProduct> &products)
{
    // The keys are copied before the loop because the hash is written to inside it.
    const QStringList codes = products.keys();
    constexpr qsizetype kBatch = 200;
    // The batches keep the number of placeholders bounded: 450 codes make three statements of 200,
    // 200 and 50. With no codes the loop does not run, which avoids an empty IN list.
    for (qsizetype from = 0; from < codes.size(); from += kBatch) {
        const QStringList batch = codes.mid(from, kBatch);
        QStringList marks;
        QVariantList values;
        for (const QString &code : batch) {
            marks << QStringLiteral("?");
            values << code;
        }
        QSqlQuery q = db::exec(connection,
                               QStringLiteral("SELECT CODIGO, ALIQUOTA, PRODUTO FROM C000025 "
                                              "WHERE CODIGO IN (%1)")
                                   .arg(marks.join(QLatin1Char(','))),
                               values);
        while (q.next()) {
            RpsProduct &p = products[q.value(0).toString()];
            p.found = true;
            p.aliquota = Decimal4(q.value(1).toDouble());
            p.nome = q.value(2).toString();
        }
    }
}

QString rpsDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// A field that must hold exactly `width` characters.
QString rpsNumberField(const QString &name, const QString &value, int width)
{
    // FormataNumeroRPS pads but does not cut, so a result longer than width means too many digits.
    // "123456" in 5 positions is refused rather than shortened, which would change the number.
    const QString out = RpsFile::FormataNumeroRPS(value, width);
    if (out.size() > width)
        throw RpsRefused(QStringLiteral("O campo \"%1\" (%2) não cabe nas %3 posições do "
                                        "arquivo RPS.")
                             .arg(name, value)
                             .arg(width));
    return out;
}

QString rpsValueField(const QString &name, Decimal4 amount, int width)
{
    if (amount < Decimal4())
        throw RpsRefused(QStringLiteral("O campo \"%1\" (%2) é negativo: o arquivo RPS não "
                                        "leva sinal.")
                             .arg(name, QString::fromStdString(amount.toString(2))));
    const QString out = RpsFile::FormataValorRPS(width, amount);
    if (out.size() > width)
        throw RpsRefused(QStringLiteral("O campo \"%1\" (%2) não cabe nas %3 posições do "
                                        "arquivo RPS.")
                             .arg(name, QString::fromStdString(amount.toString(2)))
                             .arg(width));
    return out;
}

} // namespace

// Keeps the digits 0 to 9 and fills up with zeros on the left: "12-34" with width 5 gives "01234".
// Empty text gives all zeros. Longer input comes back at full length, and width 0 merely strips
// the other characters.
QString RpsFile::FormataNumeroRPS(const QString &text, int width)
{
    QString digits;
    digits.reserve(std::max<qsizetype>(width, text.size()));
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return digits;
}

// Writes the amount in cents without a separator. 12.345 rounds half away from zero to "12,35",
// the comma is dropped with the other non-digits, and width 5 gives "01235".
QString RpsFile::FormataValorRPS(int width, Decimal4 amount)
{
    const std::string cents = amount.picture("0.00", text::Rounding::HalfAwayFromZero, ',');
    return FormataNumeroRPS(QString::fromStdString(cents), width);
}

// Settings are checked before the query, so a bad one is refused without reading sales. The day
// range is half open: it ends before midnight of the day after dtfim, so the whole last day
// counts. The time window is compared in seconds, 08:30 being 30600, and includes both ends; it
// does not wrap past midnight, so a start later than the end selects nothing. A period without
// sales still yields a header and a trailer of zeros.
QStringList RpsFile::build(db::Connection &connection, const RpsOptions &o)
{
    // The option is written later as a bare number in a single position; a value of two digits
    // would shift every field after it.
    if (o.opcaoSimples < 0 || o.opcaoSimples > 3)
        throw RpsRefused(QStringLiteral("Selecione a opção pelo simples"));
    // Width 0 asks for no padding, so a CNPJ that is too short is noticed by the size test instead
    // of being filled with zeros.
    const QString cnpj = FormataNumeroRPS(o.cnpj, 0);
    if (cnpj.size() != 14)
        throw RpsRefused(
            QStringLiteral("O CNPJ da empresa (%1) deve ter 14 dígitos.").arg(o.cnpj));
    const QString servFed = rpsNumberField(QStringLiteral("Código do Serviço Federal"), o.servFed,
                                           4);
    const QString servMun = rpsNumberField(QStringLiteral("Código do Serviço Municipal"),
                                           o.servMun, 20);

    // Always 51 characters: 6 fixed, 14 of CNPJ, 15 of registration and two dates of 8.
    QString header = QStringLiteral("100032") + cnpj;
    header += rpsNumberField(QStringLiteral("Inscrição Municipal"), o.inscMunicipal, 15);
    header += rpsDate(o.dtinicio) + rpsDate(o.dtfim);
    QStringList lines{header};

    // Both engines run this statement: the time window is on the time of day of every
    // date, and the products are read apart, once each, instead of joined to every row.
    // Back-office sales write their time on the sale only, never on its movements.
    QSqlQuery rows = db::exec(
        connection,
        QStringLiteral("SELECT mov.ECF_SERIE, mov.NUMERONOTA, mov.TOTAL, CAST(mov.DATA AS DATE), "
                       "mov.CODPRODUTO FROM C000048 cupom "
                       "JOIN C000032 mov ON cupom.CODIGO = mov.CODNOTA "
                       "WHERE cupom.SITUACAO = 1 AND mov.DATA >= ? AND mov.DATA < ? AND "
                       "EXTRACT(HOUR FROM COALESCE(mov.HORA, cupom.HORA)) * 3600 + "
                       "EXTRACT(MINUTE FROM COALESCE(mov.HORA, cupom.HORA)) * 60 + "
                       "EXTRACT(SECOND FROM COALESCE(mov.HORA, cupom.HORA)) BETWEEN ? AND ?"),
        {QDateTime(o.dtinicio, QTime(0, 0)), QDateTime(o.dtfim.addDays(1), QTime(0, 0)),
         o.hrinicio.msecsSinceStartOfDay() / 1000, o.hrfim.msecsSinceStartOfDay() / 1000});
    rows.setForwardOnly(true);
    // The movements are held in memory because their rates, which are part of the group key, are
    // known only after the product lookup.
    struct RpsMovement
    {
        QString ecfSerie;
        QString numeronota;
        Decimal4 total;
        QDate data;
        QString produto;
    };
    std::vector<RpsMovement> movements;
    QHash<QString, RpsProduct> products;
    while (rows.next()) {
        RpsMovement m{rows.value(0).toString(), rows.value(1).toString(),
                      Decimal4(rows.value(2).toDouble()), rows.value(3).toDate(),
                      rows.value(4).toString()};
        // The hash collects each code once, however many movements carry it. It has to happen
        // before the move on the next line, which leaves m.produto unspecified.
        products.insert(m.produto, {});
        movements.push_back(std::move(m));
    }
    // Releases the result set before further statements run on the same connection.
    rows.finish();
    readRpsProducts(connection, products);

    std::map<RpsGroupKey, RpsGroup> groups;
    for (const RpsMovement &m : movements) {
        const RpsProduct &product = products[m.produto];
        if (!product.found)
            continue; // a movement of no product is no service
        // The rate is in the key, so a note with products at two rates gives two detail lines.
        RpsGroupKey key{m.data, m.numeronota, m.ecfSerie, product.aliquota.units()};
        RpsGroup &group = groups[key];
        group.total += m.total;
        group.names.emplace_back(m.produto, product.nome);
    }

    Decimal4 sum;
    int count = 0;
    for (auto &[key, group] : groups) {
        const Decimal4 rate = Decimal4::fromUnits(key.aliquota);
        // The tax is worked out once on the group's total, not per movement: 150.00 at 5 gives
        // 7.50, written as "000000000000750".
        const Decimal4 iss = group.total * rate / Decimal4(100);
        // The query sets no order, so sorting by code keeps the list of names from depending on
        // how the rows arrived.
        std::stable_sort(group.names.begin(), group.names.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList names;
        for (const auto &name : group.names)
            names << name.second;
        const QString date = rpsDate(key.data);
        const QString nota = QStringLiteral("nota %1").arg(key.numeronota);
        // Field by field, so a refusal names the first field that does not fit.
        QString line;
        // The part before the names is 211 characters long. The names have no fixed width and
        // therefore come last, where they cannot shift another field.
        line.reserve(256);
        line += QStringLiteral("302");
        line += rpsNumberField(QStringLiteral("ECF_SERIE da ") + nota, key.ecfSerie, 5);
        line += rpsNumberField(QStringLiteral("NUMERONOTA"), key.numeronota, 15);
        line += date + QStringLiteral("13") + QString(14, QLatin1Char('0'));
        line += QString::number(o.opcaoSimples) + servFed + servMun;
        // Five digits with two of them decimals: a rate of 5 becomes "00500", and 999.99 is the
        // largest that fits.
        line += rpsValueField(QStringLiteral("ALIQUOTA da ") + nota, rate, 5);
        line += rpsValueField(QStringLiteral("TOTAL da ") + nota, group.total, 15);
        line += QString(45, QLatin1Char('0'));
        line += rpsValueField(QStringLiteral("ISS da ") + nota, iss, 15);
        line += QStringLiteral("0") + date + QString(50, QLatin1Char('0'));
        line += names.join(QLatin1Char(','));
        lines << line;
        sum += group.total;
        // Counts detail lines, not movements; header and trailer are left out.
        ++count;
    }
    // The trailer has 70 characters. A sum of group totals can outgrow its 15 digits even when
    // each line fitted, so it goes through the same check.
    QString trailer = QStringLiteral("90");
    trailer += rpsNumberField(QStringLiteral("quantidade de registros 30"), QString::number(count),
                              8);
    trailer += rpsValueField(QStringLiteral("total do arquivo"), sum, 15);
    trailer += QString(45, QLatin1Char('0'));
    lines << trailer;
    return lines;
}

} // namespace kd::fiscalfiles::nfse
