#include "fiscalfiles/nfse/rpsfile.h"

#include "platform/db/query.h"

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
    QDate data;
    QString numeronota;
    QString ecfSerie;
    std::int64_t aliquota = 0; // units of Decimal4

    bool operator<(const RpsGroupKey &o) const
    {
        return std::tie(data, numeronota, ecfSerie, aliquota)
               < std::tie(o.data, o.numeronota, o.ecfSerie, o.aliquota);
    }
};

struct RpsGroup
{
    Decimal4 total;
    // (product code, name) of each movement, as the list aggregate would give them.
    std::vector<std::pair<QString, QString>> names;
};

QString rpsDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// A field that must hold exactly `width` characters.
QString rpsNumberField(const QString &name, const QString &value, int width)
{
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

QString RpsFile::FormataValorRPS(int width, Decimal4 amount)
{
    const std::string cents = amount.picture("0.00", text::Rounding::HalfAwayFromZero, ',');
    return FormataNumeroRPS(QString::fromStdString(cents), width);
}

QStringList RpsFile::build(db::Connection &connection, const RpsOptions &o)
{
    if (o.opcaoSimples < 0 || o.opcaoSimples > 3)
        throw RpsRefused(QStringLiteral("Selecione a opção pelo simples"));
    const QString cnpj = FormataNumeroRPS(o.cnpj, 0);
    if (cnpj.size() != 14)
        throw RpsRefused(
            QStringLiteral("O CNPJ da empresa (%1) deve ter 14 dígitos.").arg(o.cnpj));
    const QString servFed = rpsNumberField(QStringLiteral("Código do Serviço Federal"), o.servFed,
                                           4);
    const QString servMun = rpsNumberField(QStringLiteral("Código do Serviço Municipal"),
                                           o.servMun, 20);

    QString header = QStringLiteral("100032") + cnpj;
    header += rpsNumberField(QStringLiteral("Inscrição Municipal"), o.inscMunicipal, 15);
    header += rpsDate(o.dtinicio) + rpsDate(o.dtfim);
    QStringList lines{header};

    // The time window applies to the time of day of every date, so it is tested here: the
    // same statement then runs on either engine.
    QSqlQuery rows = db::exec(
        connection,
        QStringLiteral("SELECT mov.ECF_SERIE, mov.NUMERONOTA, produto.ALIQUOTA, mov.TOTAL, "
                       "produto.PRODUTO, mov.DATA, mov.HORA, mov.CODPRODUTO "
                       "FROM c000048 cupom "
                       "JOIN c000032 mov ON cupom.CODIGO = mov.CODNOTA "
                       "JOIN c000025 produto ON produto.CODIGO = mov.CODPRODUTO "
                       "WHERE cupom.SITUACAO = 1 AND mov.DATA >= ? AND mov.DATA < ?"),
        {QDateTime(o.dtinicio, QTime(0, 0)), QDateTime(o.dtfim.addDays(1), QTime(0, 0))});
    rows.setForwardOnly(true);
    std::map<RpsGroupKey, RpsGroup> groups;
    while (rows.next()) {
        const QVariant hora = rows.value(6);
        if (hora.isNull())
            continue;
        const QTime time = hora.toDateTime().time();
        if (time < o.hrinicio || time > o.hrfim)
            continue;
        RpsGroupKey key;
        key.data = rows.value(5).toDateTime().date();
        key.numeronota = rows.value(1).toString();
        key.ecfSerie = rows.value(0).toString();
        key.aliquota = Decimal4(rows.value(2).toDouble()).units();
        RpsGroup &group = groups[key];
        group.total += Decimal4(rows.value(3).toDouble());
        group.names.emplace_back(rows.value(7).toString(), rows.value(4).toString());
    }

    Decimal4 sum;
    int count = 0;
    for (auto &[key, group] : groups) {
        const Decimal4 rate = Decimal4::fromUnits(key.aliquota);
        const Decimal4 iss = group.total * rate / Decimal4(100);
        std::stable_sort(group.names.begin(), group.names.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList names;
        for (const auto &name : group.names)
            names << name.second;
        const QString date = rpsDate(key.data);
        const QString nota = QStringLiteral("nota %1").arg(key.numeronota);
        // Field by field, so a refusal names the first field that does not fit.
        QString line;
        line.reserve(256);
        line += QStringLiteral("302");
        line += rpsNumberField(QStringLiteral("ECF_SERIE da ") + nota, key.ecfSerie, 5);
        line += rpsNumberField(QStringLiteral("NUMERONOTA"), key.numeronota, 15);
        line += date + QStringLiteral("13") + QString(14, QLatin1Char('0'));
        line += QString::number(o.opcaoSimples) + servFed + servMun;
        line += rpsValueField(QStringLiteral("ALIQUOTA da ") + nota, rate, 5);
        line += rpsValueField(QStringLiteral("TOTAL da ") + nota, group.total, 15);
        line += QString(45, QLatin1Char('0'));
        line += rpsValueField(QStringLiteral("ISS da ") + nota, iss, 15);
        line += QStringLiteral("0") + date + QString(50, QLatin1Char('0'));
        line += names.join(QLatin1Char(','));
        lines << line;
        sum += group.total;
        ++count;
    }
    QString trailer = QStringLiteral("90");
    trailer += rpsNumberField(QStringLiteral("quantidade de registros 30"), QString::number(count),
                              8);
    trailer += rpsValueField(QStringLiteral("total do arquivo"), sum, 15);
    trailer += QString(45, QLatin1Char('0'));
    lines << trailer;
    return lines;
}

} // namespace kd::fiscalfiles::nfse
