#include "catalogue/product/productsearch.h"

#include "frame/schema/searchindex.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>

#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>

namespace kd::catalogue {

namespace {

// Firebird gives a parameter the type of the column it is compared with; a pattern longer
// than the column would not fit, so it is cast to a text wide enough for anything typed.
constexpr int kPatternLength = 1024;

// The candidates of a short key read for a page of n rows (at least the shortest head), so
// that some may fail the listing conditions and the page still fills.
constexpr int kHeadPerRow = 4;
constexpr int kShortestHead = 400;

// The columns and the join, around the products' source (the table, or the candidates that
// the search index narrows it to).
QString baseOver(const QString &products)
{
    return QStringLiteral(
               "SELECT PROD.CODIGO, PROD.PRODUTO, PROD.UNIDADE, PROD.PRECOVENDA, PROD.CODBARRA,"
               " PROD.CODGRUPO, PROD.CODSUBGRUPO, PROD.CODMARCA, PROD.CODFORNECEDOR,"
               " ESTQ.CODPRODUTO, ESTQ.CODFILIAL, ESTQ.ESTOQUE_INICIAL, ESTQ.ENTRADAS,"
               " ESTQ.SAIDAS, ESTQ.ESTOQUE_ATUAL, ESTQ.ULTIMA_ENTRADA, ESTQ.ULTIMA_SAIDA,"
               " ESTQ.NOTA_FISCAL FROM %1 JOIN C000100 ESTQ ON PROD.CODIGO = ESTQ.CODPRODUTO")
        .arg(products);
}

const QString kBase = baseOver(QStringLiteral("C000025 PROD"));

QString situationCondition(Situation situation, const QString &prefix)
{
    switch (situation) {
    case Situation::Ativos:
        return QStringLiteral(" AND %1SITUACAO <> 1").arg(prefix);
    case Situation::Inativos:
        return QStringLiteral(" AND %1SITUACAO = 1").arg(prefix);
    case Situation::Todos:
        break;
    }
    return {};
}

QString columnOf(SearchBy by)
{
    switch (by) {
    case SearchBy::Codigo:
        return QStringLiteral("PROD.CODIGO");
    case SearchBy::CodBarras:
        return QStringLiteral("PROD.CODBARRA");
    default:
        return QStringLiteral("PROD.PRODUTO");
    }
}

} // namespace

QStringList searchByTexts()
{
    return {QStringLiteral("NOME"), QStringLiteral("CODIGO"), QStringLiteral("CÓD.BARRAS"),
            QStringLiteral("FORNECEDOR"), QStringLiteral("MARCA")};
}

QStringList referenceTexts()
{
    return {QStringLiteral("INÍCIO"), QStringLiteral("PARTE")};
}

QStringList situationTexts()
{
    return {QStringLiteral("Somente Ativos"), QStringLiteral("Somente Inativos"),
            QStringLiteral("Todos")};
}

ProductSearch::ProductSearch(db::Connection &connection)
    : m_connection(connection)
{
}

SearchStatement ProductSearch::nothing()
{
    return {kBase + QStringLiteral(" WHERE 1 = 0"), {}};
}

QString ProductSearch::textCondition(const QString &column, const QString &param,
                                     bool beginning) const
{
    // The beginning is written so that an index serves it (the index on upper(column) on
    // Firebird, the column's own on MariaDB).
    const db::Dialect d(m_connection);
    const QString parameter = QLatin1Char(':') + param;
    if (beginning)
        return d.startsWith(d.caseless(column), parameter, kPatternLength);
    return QStringLiteral("UPPER(%1) LIKE %2").arg(column, d.text(parameter, kPatternLength));
}

QString ProductSearch::textValue(const QString &text, bool beginning) const
{
    const QString upper = text.toUpper();
    return beginning ? upper : QLatin1Char('%') + upper + QLatin1Char('%');
}

SearchStatement ProductSearch::byText(SearchBy by, Reference reference, Situation situation,
                                      const QString &text) const
{
    if (text.isEmpty())
        return nothing();
    const QString column = columnOf(by);
    const bool beginning = reference == Reference::Inicio;
    // A part of the description is looked up in the index first; the condition below still
    // decides which candidates are listed.
    QVariantMap params;
    QString base = kBase;
    QString indexedCodes;
    if (by == SearchBy::Nome && !beginning && text != QLatin1String("*")) {
        if (const auto indexed = schema::indexedSource(
                QStringLiteral("C000025"), QStringLiteral("PRODUTO"), text.toUpper(),
                m_connection.isMySql(), QStringLiteral("PROD"))) {
            base = baseOver(indexed->from);
            indexedCodes = indexed->codes;
            params = indexed->params;
        }
    }
    QString sql = base + QStringLiteral(" WHERE 1 = 1") + situationCondition(situation, "PROD.");
    if (text == QLatin1String("*"))
        return {sql, {}};
    QString condition;
    QString value;
    QString order = column;
    if (by == SearchBy::Nome) {
        condition = textCondition(column, QStringLiteral("TEXTO"), beginning);
        value = textValue(text, beginning);
        // Walked along the index in this order instead of sorting.
        order = db::Dialect(m_connection).caseless(column);
    } else if (beginning) {
        // Codes and barcodes are compared as stored, so that their own index serves.
        condition = db::Dialect(m_connection).startsWith(column, ":TEXTO", kPatternLength);
        value = text;
    } else {
        condition = textCondition(column, QStringLiteral("TEXTO"), false);
        value = textValue(text, false);
    }
    // The whole of a "contains" search reads every candidate whatever the order: they are read
    // fastest as they come (from the search index, or in storage order) and what matched
    // sorted; walking the names' index instead would reach a common word that sorts late only
    // after most of the names. Its first pages are read apart (below).
    if (!beginning) {
        // The code settles equal names, so that a longer page begins with the shorter one.
        order = QStringLiteral("%1 || '', PROD.CODIGO").arg(order);
    }
    sql += QStringLiteral(" AND ") + condition + QStringLiteral(" ORDER BY ") + order;
    params.insert(QStringLiteral("TEXTO"), value);
    SearchStatement statement{sql, params, {}};
    if (!indexedCodes.isEmpty()) {
        // The candidates are cut to the page by their codes and names alone (a sort row
        // carries every column it names, and a product has nearly two hundred), and only then
        // read whole with their balance rows. A product without one is not listed, so it takes
        // no place in the page.
        const QString listed = situationCondition(situation, "PROD.") + QStringLiteral(" AND ")
                               + condition;
        const QString balance = QStringLiteral(
            " AND EXISTS (SELECT 1 FROM C000100 ESTQ WHERE ESTQ.CODPRODUTO = B.CODIGO)");
        QString page;
        const auto ordered = schema::orderedPieces(QStringLiteral("C000025"),
                                                   QStringLiteral("PRODUTO"), text.toUpper(),
                                                   m_connection.isMySql());
        if (ordered) {
            // The key's pieces come in the names' order: the page stops at its last row
            // instead of sorting every candidate.
            page = QStringLiteral("SELECT B.CODIGO FROM ") + ordered->from
                   + QStringLiteral(" WHERE ") + ordered->where
                   + QStringLiteral(" AND EXISTS (SELECT 1 FROM C000025 PROD WHERE PROD.CODIGO"
                                    " = B.CODIGO")
                   + listed + QLatin1Char(')') + balance + QStringLiteral(" ORDER BY ")
                   + ordered->order;
            statement.params.insert(ordered->params);
        } else {
            page = QStringLiteral("SELECT PROD.CODIGO FROM ") + indexedCodes
                   + QStringLiteral(" JOIN C000025 PROD ON PROD.CODIGO = B.CODIGO WHERE 1 = 1")
                   + listed + balance + QStringLiteral(" ORDER BY ") + order;
        }
        const db::Dialect dialect(m_connection);
        const auto cut = [dialect, order](const QString &page, int rows) {
            return baseOver(
                       QLatin1Char('(') + dialect.firstRows(page, rows)
                       + QStringLiteral(") PAGE JOIN C000025 PROD ON PROD.CODIGO = PAGE.CODIGO"))
                   + QStringLiteral(" ORDER BY ") + order;
        };
        const auto names = ordered ? std::nullopt
                                   : schema::pieceNames(QStringLiteral("C000025"),
                                                        QStringLiteral("PRODUTO"), text.toUpper(),
                                                        m_connection.isMySql());
        if (!names) {
            statement.productPage = [cut, page](int rows) { return cut(page, rows); };
            return statement;
        }
        // A key shorter than a piece begins many pieces, whose rows no index gives in the
        // names' order: the first candidates are sorted from the pieces alone, and only those
        // are read and held to the conditions. When enough of them are listed they are the
        // head of the whole search; else the page sorts every candidate as above.
        statement.params.insert(names->params);
        statement.anyRow = dialect.firstRows(
            names->unsorted
                + QStringLiteral(" AND EXISTS (SELECT 1 FROM C000025 PROD WHERE PROD.CODIGO"
                                 " = B.CODIGO")
                + listed + QLatin1Char(')') + balance,
            1);
        const QString head = names->select;
        const QString listedHead = QStringLiteral(
                                       " JOIN C000025 PROD ON PROD.CODIGO = B.CODIGO WHERE 1 = 1")
                                   + listed + balance;
        if (!m_connection.isMySql()) {
            // Firebird reads a union's parts one after another and stops at the page's last
            // row: the listed head comes first, whole when it fills the page and else not at
            // all, so that only then is every candidate sorted.
            statement.productPage = [=](int rows) {
                const int candidates = std::max(kHeadPerRow * rows, kShortestHead);
                const QString listedFirst
                    = QStringLiteral("SELECT H.CODIGO FROM (SELECT PROD.CODIGO, COUNT(*) OVER ()"
                                     " AS LISTADOS FROM (")
                      + dialect.firstRows(head, candidates) + QStringLiteral(") B") + listedHead
                      + QStringLiteral(" ORDER BY B.NOME, B.CODIGO) H WHERE H.LISTADOS >= %1")
                            .arg(rows);
                return cut(QStringLiteral("SELECT U.CODIGO FROM (") + listedFirst
                               + QStringLiteral(" UNION ALL SELECT F.CODIGO FROM (") + page
                               + QStringLiteral(") F) U"),
                           rows);
            };
            return statement;
        }
        const QString counted
            = QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN EXISTS (SELECT 1 FROM C000025 PROD"
                             " WHERE PROD.CODIGO = B.CODIGO")
              + listed + QStringLiteral(")") + balance
              + QStringLiteral(" THEN 1 ELSE 0 END) FROM (");
        db::Connection *connection = &m_connection;
        const QVariantMap params = statement.params;
        // The window reads a page, then pages twice as long: each length is asked once.
        auto served = std::make_shared<QHash<int, bool>>();
        statement.productPage = [=](int rows) {
            const int candidates = std::max(kHeadPerRow * rows, kShortestHead);
            const QString first = QLatin1Char('(') + dialect.firstRows(head, candidates)
                                  + QStringLiteral(") B");
            auto known = served->constFind(candidates);
            if (known == served->cend()) {
                QSqlQuery q = db::execNamed(*connection, counted + first.mid(1), params);
                const bool enough = q.next()
                                    && (q.value(0).toInt() < candidates
                                        || q.value(1).toInt() >= rows);
                known = served->insert(candidates, enough);
            }
            if (!*known)
                return cut(page, rows);
            return cut(QStringLiteral("SELECT PROD.CODIGO FROM ") + first + listedHead
                           + QStringLiteral(" ORDER BY ") + order,
                       rows);
        };
    }
    return statement;
}

SearchStatement ProductSearch::byOwner(SearchBy by, Situation situation,
                                       const QString &ownerCode) const
{
    const QString column = by == SearchBy::Marca ? QStringLiteral("PROD.CODMARCA")
                                                 : QStringLiteral("PROD.CODFORNECEDOR");
    return {kBase + QStringLiteral(" WHERE %1 = :DONO").arg(column)
                + situationCondition(situation, "PROD.")
                + QStringLiteral(" ORDER BY PROD.PRODUTO"),
            {{QStringLiteral("DONO"), ownerCode}}};
}

SearchStatement ProductSearch::owners(SearchBy by, Reference reference, const QString &text) const
{
    const QString table = by == SearchBy::Marca ? QStringLiteral("C000019")
                                                : QStringLiteral("C000009");
    if (text.isEmpty())
        return {QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE 1 = 0").arg(table), {}};
    const bool beginning = reference == Reference::Inicio;
    return {
        QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE %2 ORDER BY NOME")
            .arg(table, textCondition(QStringLiteral("NOME"), QStringLiteral("TEXTO"), beginning)),
        {{QStringLiteral("TEXTO"), textValue(text, beginning)}}};
}

QString ProductSearch::productOfGridCell(const QString &text) const
{
    if (text.isEmpty() || text == QLatin1String("*"))
        return {};
    const QString condition
        = db::Dialect(m_connection).startsWith("CODBARRA", "?", kPatternLength);
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT CODPRODUTO FROM C000021 WHERE %1 ORDER BY CODBARRA").arg(condition),
        {text});
    return q.next() ? q.value(0).toString() : QString();
}

QString firstPage(const db::Connection &connection, const SearchStatement &statement, int rows)
{
    if (statement.productPage)
        return statement.productPage(rows);
    return db::Dialect(connection).firstRows(statement.sql, rows);
}

bool ProductSearch::hasRows(const SearchStatement &statement) const
{
    // One row tells: the statement is not read to its end.
    QSqlQuery q = db::prepare(m_connection, statement.anyRow.isEmpty()
                                                ? firstPage(m_connection, statement, 1)
                                                : statement.anyRow);
    db::bindAndExecNamed(q, statement.params);
    return q.next();
}

std::optional<SearchStatement> ProductSearch::gridCell(Situation situation,
                                                       const QString &text) const
{
    const QString cellProduct = productOfGridCell(text);
    if (cellProduct.isEmpty())
        return std::nullopt;
    return SearchStatement{kBase + QStringLiteral(" WHERE PROD.CODIGO = :CODIGO")
                               + situationCondition(situation, "PROD.")
                               + QStringLiteral(" ORDER BY PROD.CODIGO"),
                           {{QStringLiteral("CODIGO"), cellProduct}}};
}

SearchStatement ProductSearch::search(SearchBy by, Reference reference, Situation situation,
                                      const QString &text) const
{
    SearchStatement statement = byText(by, reference, situation, text);
    if (text.isEmpty() || text == QLatin1String("*") || hasRows(statement))
        return statement;
    return gridCell(situation, text).value_or(nothing());
}

SearchStatement ProductSearch::autoParts(const AutoFields &f) const
{
    QStringList conditions;
    QVariantMap params;
    const auto contains = [&](const QString &column, const QString &value, const QString &name) {
        if (value.isEmpty())
            return;
        conditions << textCondition(column, name, false);
        params.insert(name, textValue(value, false));
    };
    if (f.produto.isEmpty()) {
        conditions << QStringLiteral("PRODUTO IS NOT NULL AND PRODUTO <> ''");
    } else {
        const bool beginning = f.reference == Reference::Inicio;
        conditions << textCondition(QStringLiteral("PRODUTO"), QStringLiteral("PRODUTO"),
                                    beginning);
        params.insert(QStringLiteral("PRODUTO"), textValue(f.produto, beginning));
    }
    contains(QStringLiteral("CODIGO"), f.codigo, QStringLiteral("CODIGO"));
    contains(QStringLiteral("CODBARRA"), f.referencia, QStringLiteral("REFERENCIA"));
    contains(QStringLiteral("AUTO_APLICACAO"), f.aplicacao, QStringLiteral("APLICACAO"));
    contains(QStringLiteral("AUTO_COMPLEMENTO"), f.complemento, QStringLiteral("COMPLEMENTO"));
    if (!f.fornecedor.isEmpty()) {
        conditions << QStringLiteral("CODFORNECEDOR = :FORNECEDOR");
        params.insert(QStringLiteral("FORNECEDOR"), f.fornecedor);
    }
    if (!f.marca.isEmpty()) {
        conditions << QStringLiteral("CODMARCA = :MARCA");
        params.insert(QStringLiteral("MARCA"), f.marca);
    }
    return {QStringLiteral("SELECT * FROM C000025 WHERE ")
                + conditions.join(QStringLiteral(" AND ")) + situationCondition(f.situation, {})
                + QStringLiteral(" ORDER BY PRODUTO"),
            params};
}

} // namespace kd::catalogue
