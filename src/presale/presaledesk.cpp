#include "presale/presaledesk.h"

#include "frame/codehelpers.h"
#include "platform/db/connection.h"
#include "platform/db/nativerows.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "stock/ledger/ledger.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace kd::presale {

namespace {

// Past the header's columns, where pendingSql() puts the record version when asked.
constexpr int kVersionColumn = 19;

QString pendingSql(const QString &extra = QString())
{
    return QStringLiteral(
               "select h.CODIGO, h.DATA, h.CODCLIENTE, c.NOME, h.CODVENDEDOR, f.NOME, h.SUBTOTAL, "
               "h.DESCONTO, h.ACRESCIMO, h.TOTAL, h.MEIO_DINHEIRO, h.MEIO_CHEQUEAV, "
               "h.MEIO_CHEQUEAP, "
               "h.MEIO_CARTAOCRED, h.MEIO_CARTAODEB, h.MEIO_CREDIARIO, h.MEIO_CONVENIO, h.OBS, "
               "h.RETIRADO")
           + extra
           + QStringLiteral(" from c000074 h left join c000007 c on c.CODIGO = h.CODCLIENTE "
                            "left join c000008 f on f.CODIGO = h.CODVENDEDOR");
}

// The header from a row of pendingSql(), through a reader of its values by column.
template<typename Value>
PreSaleHeader headerFrom(const Value &value)
{
    PreSaleHeader h;
    h.codigo = value(0).toString();
    h.data = value(1).toDateTime();
    h.codcliente = value(2).toString();
    h.cliente = value(3).toString();
    h.codvendedor = value(4).toString();
    h.vendedor = value(5).toString();
    double *amounts[] = {&h.subtotal,  &h.desconto,  &h.acrescimo, &h.total,
                         &h.dinheiro,  &h.chequeav,  &h.chequeap,  &h.cartaocred,
                         &h.cartaodeb, &h.crediario, &h.convenio};
    for (int i = 0; i < 11; ++i)
        *amounts[i] = text::roundToCents(value(6 + i).toDouble());
    h.obs = value(17).toString();
    h.retirado = value(18).toString();
    return h;
}

// An amount to the cent: an exact column is taken as cents, anything else rounded as Money
// rounds a double (the same cents either way).
double amountAt(const db::RawRow &row, int column)
{
    if (const std::optional<qint64> cents = row.cents(column))
        return double(*cents) / 100.0;
    return text::roundToCents(row.number(column));
}

// The engine compares texts as if the shorter were padded with blanks.
QString withoutTrailingBlanks(const QString &code)
{
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == code.size() ? code : code.left(n);
}

// The query for the names of a register (c000007 or c000008) under the codes the list holds
// in `column`, tagged with `tag`; each code looked up once however many pre-sales name it (a
// join looks it up row by row): a few codes by their keys, many through the distinct codes of
// the pending pre-sales. Empty when the list names nobody.
struct NameQuery
{
    QString sql;
    QVariantList codes;
};

NameQuery nameQuery(int tag, const QString &table, const QString &column,
                    const QVector<PreSaleHeader> &list, QString PreSaleHeader::*codeOf)
{
    constexpr qsizetype kFewCodes = 32;
    QStringList codes;
    QSet<QString> seen;
    QString previous;
    for (const PreSaleHeader &h : list) {
        const QString &code = h.*codeOf;
        // Runs of one customer are usual.
        if (code.isNull() || (!previous.isNull() && code == previous))
            continue;
        previous = code;
        const QString key = withoutTrailingBlanks(code);
        if (!seen.contains(key)) {
            seen.insert(key);
            codes << key;
            if (codes.size() > kFewCodes)
                break;
        }
    }
    if (codes.isEmpty())
        return {};
    if (codes.size() <= kFewCodes) {
        const QStringList marks(codes.size(), QStringLiteral("?"));
        return {QStringLiteral("select %1, CODIGO, NOME from %2 where CODIGO in (%3)")
                    .arg(QString::number(tag), table, marks.join(QLatin1Char(','))),
                QVariantList(codes.cbegin(), codes.cend())};
    }
    return {QStringLiteral("select %1, n.CODIGO, n.NOME from (select distinct %2 from c000074 "
                           "where TIPO <> 9) d join %3 n on n.CODIGO = d.%2")
                .arg(QString::number(tag), column, table),
            {}};
}

// The customers' and the sellers' names of the list, in one round trip to the server.
std::pair<QHash<QString, QString>, QHash<QString, QString>> namesOf(
    db::Connection &connection, const QVector<PreSaleHeader> &list)
{
    const NameQuery parts[] = {
        nameQuery(0, QStringLiteral("c000007"), QStringLiteral("CODCLIENTE"), list,
                  &PreSaleHeader::codcliente),
        nameQuery(1, QStringLiteral("c000008"), QStringLiteral("CODVENDEDOR"), list,
                  &PreSaleHeader::codvendedor)};
    QStringList sql;
    QVariantList codes;
    for (const NameQuery &part : parts) {
        if (!part.sql.isEmpty()) {
            sql << part.sql;
            codes << part.codes;
        }
    }
    std::pair<QHash<QString, QString>, QHash<QString, QString>> names;
    if (sql.isEmpty())
        return names;
    QSqlQuery q = db::exec(connection, sql.join(QStringLiteral(" union all ")), codes);
    const auto add = [&names](qint64 tag, const QString &code, const QString &name) {
        (tag == 0 ? names.first : names.second).insert(withoutTrailingBlanks(code), name);
    };
    if (!db::readRawRowsNatively(
            q, [&](const db::RawRow &row) { add(row.integer(0), row.text(1), row.text(2)); })) {
        while (q.next())
            add(q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString());
    }
    return names;
}

// A null code names nobody, as the join it stands for.
QString nameOf(const QHash<QString, QString> &names, const QString &code)
{
    if (code.isNull() || names.isEmpty())
        return {};
    return names.value(withoutTrailingBlanks(code));
}

// The list in the order of its codes, each version beside its header. The server would sort
// every column of every row for an order by; the codes come mostly in the order they were
// written, so here there is little or nothing to sort. Codes compare as the engine's UTF-8
// texts do: by character, blanks at the end ignored.
void inCodeOrder(QVector<PreSaleHeader> &list, std::vector<qint64> &versions)
{
    const auto key = [&list](qsizetype i) {
        QStringView code(list[i].codigo);
        while (code.endsWith(QLatin1Char(' ')))
            code.chop(1);
        return code;
    };
    const auto before = [&key](qsizetype a, qsizetype b) { return key(a) < key(b); };
    bool sorted = true;
    for (qsizetype i = 1; i < list.size() && sorted; ++i)
        sorted = !before(i, i - 1);
    if (sorted)
        return;
    std::vector<qsizetype> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), before);
    QVector<PreSaleHeader> headers;
    headers.reserve(list.size());
    std::vector<qint64> sortedVersions;
    sortedVersions.reserve(versions.size());
    for (const qsizetype i : order) {
        headers.push_back(std::move(list[i]));
        sortedVersions.push_back(versions[size_t(i)]);
    }
    list = std::move(headers);
    versions = std::move(sortedVersions);
}

PreSaleHeader headerAt(const QSqlQuery &q)
{
    return headerFrom([&q](int i) { return q.value(i); });
}

QString plain(double value)
{
    return QString::number(value, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace

QString paymentLabel(const PreSaleHeader &h)
{
    const std::pair<double, const char *> kinds[] = {
        {h.convenio, "CONVÊNIO"},      {h.crediario, "CREDIÁRIO"},
        {h.dinheiro, "DINHEIRO"},      {h.chequeav, "CH.VISTA"},
        {h.chequeap, "CH.PRAZO"},      {h.cartaocred, "CARTÃO CRÉDITO"},
        {h.cartaodeb, "CARTÃO DÉBITO"}};
    for (const auto &[amount, label] : kinds) {
        if (amount > 0)
            return QString::fromUtf8(label);
    }
    return {};
}

PreSaleDesk::PreSaleDesk(db::Connection &connection)
    : m_connection(connection)
{
}

QVector<PreSaleHeader> PreSaleDesk::pending() const
{
    if (m_connection.isFirebird()) {
        if (std::optional<QVector<PreSaleHeader>> list = pendingRaw())
            return *std::move(list);
    }
    const QString version = m_connection.isFirebird() ? QStringLiteral(", h.RDB$RECORD_VERSION")
                                                      : QString();
    QSqlQuery q = db::exec(m_connection,
                           pendingSql(version)
                               + QStringLiteral(" where h.TIPO <> 9 order by h.CODIGO"));
    // The last read's size is the likely size of this one: no growth of the list or the
    // cache row after row.
    const qsizetype expected = std::max(m_cache.size(), qsizetype(64));
    QVector<PreSaleHeader> list;
    list.reserve(expected);
    QHash<QString, Cached> cache;
    if (!version.isEmpty())
        cache.reserve(expected);
    const auto add = [&](const auto &value) {
        list << headerFrom(value);
        if (!version.isEmpty())
            cache.emplace(list.last().codigo,
                          Cached{value(kVersionColumn).toLongLong(), list.last()});
    };
    // Thousands of rows: read past Qt's work per value when the driver allows it. The row
    // holds the query's columns at least, so its values are read in place, not copied.
    const bool native = db::readRowsNatively(q, [&](QVariantList &&row) {
        add([&row](int i) -> const QVariant & { return row.at(i); });
    });
    if (!native) {
        while (q.next())
            add([&q](int i) { return q.value(i); });
    }
    m_cache = std::move(cache);
    return list;
}

std::optional<QVector<PreSaleHeader>> PreSaleDesk::pendingRaw() const
{
    // The list and its names from one snapshot.
    db::ReadScope read(m_connection);
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, "
                       "ACRESCIMO, TOTAL, MEIO_DINHEIRO, MEIO_CHEQUEAV, MEIO_CHEQUEAP, "
                       "MEIO_CARTAOCRED, MEIO_CARTAODEB, MEIO_CREDIARIO, MEIO_CONVENIO, OBS, "
                       "RETIRADO, RDB$RECORD_VERSION from c000074 where TIPO <> 9"));
    const qsizetype expected = std::max(m_cache.size(), qsizetype(64));
    QVector<PreSaleHeader> list;
    list.reserve(expected);
    std::vector<qint64> versions;
    versions.reserve(size_t(expected));
    const bool raw = db::readRawRowsNatively(q, [&](const db::RawRow &row) {
        PreSaleHeader &h = list.emplace_back();
        h.codigo = row.text(0);
        h.data = row.timestamp(1);
        h.codcliente = row.text(2);
        h.codvendedor = row.text(3);
        double *amounts[] = {&h.subtotal,  &h.desconto,  &h.acrescimo, &h.total,
                             &h.dinheiro,  &h.chequeav,  &h.chequeap,  &h.cartaocred,
                             &h.cartaodeb, &h.crediario, &h.convenio};
        for (int i = 0; i < 11; ++i)
            *amounts[i] = amountAt(row, 4 + i);
        h.obs = row.text(15);
        h.retirado = row.text(16);
        versions.push_back(row.integer(17));
    });
    if (!raw)
        return std::nullopt;
    inCodeOrder(list, versions);
    const auto [customers, sellers] = namesOf(m_connection, list);
    // The name of the previous row's code, taken again while the code repeats.
    std::pair<QString, QString> lastCustomer, lastSeller;
    const auto named = [](const QHash<QString, QString> &names, const QString &code,
                          std::pair<QString, QString> &last) {
        if (code != last.first || code.isNull() != last.first.isNull())
            last = {code, nameOf(names, code)};
        return last.second;
    };
    QHash<QString, Cached> cache;
    cache.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        PreSaleHeader &h = list[i];
        h.cliente = named(customers, h.codcliente, lastCustomer);
        h.vendedor = named(sellers, h.codvendedor, lastSeller);
        cache.emplace(h.codigo, Cached{versions[size_t(i)], h});
    }
    m_cache = std::move(cache);
    return list;
}

QVector<PreSaleHeader> PreSaleDesk::poll() const
{
    if (!m_connection.isFirebird() || m_cache.isEmpty())
        return pending();
    QSqlQuery versions = db::exec(m_connection,
                                  QStringLiteral("select CODIGO, RDB$RECORD_VERSION from c000074 "
                                                 "where TIPO <> 9 order by CODIGO"));
    QVector<QPair<QString, qint64>> now;
    int moved = 0;
    while (versions.next()) {
        now.append({versions.value(0).toString(), versions.value(1).toLongLong()});
        const auto it = m_cache.constFind(now.last().first);
        if (it == m_cache.constEnd() || it->version != now.last().second)
            ++moved;
    }
    // Past a few hundred changed rows one whole read is cheaper than one read each.
    if (moved > 200)
        return pending();
    QHash<QString, Cached> cache;
    cache.reserve(now.size());
    QVector<PreSaleHeader> list;
    list.reserve(now.size());
    for (const auto &[codigo, version] : now) {
        auto it = m_cache.constFind(codigo);
        if (it != m_cache.constEnd() && it->version == version) {
            list << it->header;
            cache.insert(codigo, *it);
            continue;
        }
        QSqlQuery q = db::exec(m_connection,
                               pendingSql(QStringLiteral(", h.RDB$RECORD_VERSION"))
                                   + QStringLiteral(" where h.CODIGO = ? and h.TIPO <> 9"),
                               {codigo});
        // Gone or turned into a quote between the two reads: the next poll settles it.
        if (!q.next())
            continue;
        list << headerAt(q);
        cache.insert(codigo, {q.value(kVersionColumn).toLongLong(), list.last()});
    }
    m_cache = std::move(cache);
    return list;
}

PreSaleHeader PreSaleDesk::header(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection, pendingSql() + QStringLiteral(" where h.CODIGO = ?"),
                           {codigo});
    return q.next() ? headerAt(q) : PreSaleHeader{};
}

QVector<PreSaleItem> PreSaleDesk::items(const PreSaleHeader &header) const
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral(
            "select i.CODIGO, i.DATA, i.CODPRODUTO, p.PRODUTO, p.CODBARRA, i.UNIDADE, "
            "p.CST, i.SERIAL, i.QTDE, i.UNITARIO, i.TOTAL, i.DESCONTO, i.ACRESCIMO, "
            "p.ALIQUOTA, p.COMISSAO, i.CODGRADE, p.UNIDADE from c000075 i join c000025 p "
            "on p.CODIGO = i.CODPRODUTO where i.NUMERONOTA = ? and i.DATA = ? "
            "order by i.CODIGO"),
        {header.codigo, header.data});
    QVector<PreSaleItem> items;
    while (q.next()) {
        PreSaleItem item;
        item.codigo = q.value(0).toString();
        item.data = q.value(1).toDateTime();
        item.codproduto = q.value(2).toString();
        item.produto = q.value(3).toString();
        item.codbarra = q.value(4).toString();
        item.unidade = q.value(5).toString();
        item.cst = q.value(6).toString();
        item.serial = q.value(7).toString();
        item.qtde = q.value(8).toDouble();
        item.unitario = q.value(9).toDouble();
        item.total = text::roundToCents(q.value(10).toDouble());
        item.desconto = text::roundToCents(q.value(11).toDouble());
        item.acrescimo = text::roundToCents(q.value(12).toDouble());
        item.aliquota = q.value(13).toDouble();
        item.comissao = q.value(14).toDouble();
        item.codgrade = q.value(15).toString().trimmed();
        item.unidadeProduto = q.value(16).toString();
        items << item;
    }
    return items;
}

QString PreSaleDesk::stockShortfall(const QVector<PreSaleItem> &items) const
{
    // Several rows of one product draw on one balance: their quantities count together.
    QStringList order;
    QMap<QString, double> wanted;
    QMap<QString, QString> names;
    for (const PreSaleItem &item : items) {
        if (!wanted.contains(item.codproduto))
            order << item.codproduto;
        wanted[item.codproduto] += item.qtde;
        names[item.codproduto] = item.produto;
    }
    const stock::Ledger ledger(m_connection, {});
    for (const QString &product : order) {
        const stock::StockBalance balance = ledger.balance(product);
        const double stock = balance.exists ? balance.estoqueAtual : 0.0;
        if (wanted[product] > stock + 1e-9)
            return QStringLiteral("O produto ") + product + QStringLiteral(" - ") + names[product]
                   + QStringLiteral(" não possue estoque suficiente!\r")
                   + QStringLiteral("Quantidade vendida: ") + plain(wanted[product])
                   + QStringLiteral("\rQuantidade em Estoque: ")
                   + (balance.exists ? plain(stock) : QString());
    }
    return {};
}

void PreSaleDesk::changeCustomer(const PreSaleHeader &header, const QString &customer)
{
    db::Transaction tx(m_connection);
    db::exec(m_connection, QStringLiteral("update c000074 set CODCLIENTE = ? where CODIGO = ?"),
             {customer, header.codigo});
    db::exec(m_connection,
             QStringLiteral("update c000075 set CODCLIENTE = ? where NUMERONOTA = ? and DATA = ?"),
             {customer, header.codigo, header.data});
    tx.commit();
}

void PreSaleDesk::remove(const PreSaleHeader &header)
{
    db::Transaction tx(m_connection);
    db::exec(m_connection, QStringLiteral("delete from c000075 where CODNOTA = ?"),
             {header.codigo});
    db::exec(m_connection, QStringLiteral("delete from c000074 where CODIGO = ?"),
             {header.codigo});
    tx.commit();
}

int PreSaleDesk::findByNumber(const QVector<PreSaleHeader> &list, const QString &typed)
{
    const QString wanted = frame::zerarcodigo(typed.trimmed(), 6);
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).codigo.startsWith(wanted))
            return i;
    }
    return -1;
}

int PreSaleDesk::rowOf(const QVector<PreSaleHeader> &list, const QString &codigo)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).codigo == codigo)
            return i;
    }
    return -1;
}

} // namespace kd::presale
