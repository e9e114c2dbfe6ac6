/*
 * Fills an empty city table from a tab-separated list and answers how many rows it wrote. The list
 * is read and checked in full before the transaction opens, so a malformed line throws with
 * nothing written. The inserts and the move of the code counter then share one transaction, which
 * keeps the counter from lagging behind the codes given.
 */
#include "frame/schema/cityseed.h"

#include "frame/schema/schemaerror.h"
#include "platform/db/error.h"
#include "platform/db/handletransaction.h"
#include "platform/os/paths.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kd::schema {

namespace {

// The look-up searches by the start of the name as a clerk types it: no accents.
QString plainUpper(const QString &text)
{
    // Decomposition splits an accented letter into its base letter and a combining mark, and the
    // marks are then dropped: "São" becomes S, a, tilde, o and ends as "SAO". A cedilla goes the
    // same way.
    QString plain;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c);
    }
    return plain.toUpper();
}

struct City
{
    QString cidade, uf, estado, ibge, municipio;
};

QList<City> readCities(const QString &path)
{
    QFile file(path);
    // A list that can't be opened counts as an empty one, which seedCities answers with 0 rather
    // than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QList<City> cities;
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // Trimming has already taken off a carriage return and any trailing tabs, so a line whose
        // last field is empty arrives with fewer than five fields and is refused. The message
        // counts lines from 1, as an editor shows them.
        if (f.size() < 5 || f.at(0).size() != 7 || f.at(2).size() != 2) {
            throw SchemaError(
                QStringLiteral("Linha %1 inválida na lista de municípios").arg(i + 1), path);
        }
        // ESTADO holds ten characters: the state's name as far as it fits.
        cities.append({plainUpper(f.at(1)).left(40), f.at(2).toUpper(),
                       plainUpper(f.at(4)).left(10), f.at(3), f.at(0)});
    }
    return cities;
}

} // namespace

QString defaultCitiesFile()
{
    return os::programPath(QStringLiteral("dados/municipios-ibge.tsv"));
}

int seedCities(const QSqlDatabase &constDb, Dialect dialect, const QString &path)
{
    QSqlDatabase db = constDb;
    const QString table = quoted(QStringLiteral("C000006"), dialect);
    QSqlQuery count(db);
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!count.exec(countSql))
        throw SchemaError(count.lastError().text(), countSql);
    // A table with any row is left alone, so a second run changes nothing.
    if (count.next() && count.value(0).toLongLong() > 0)
        return 0;
    count.finish();
    const QList<City> cities = readCities(path);
    if (cities.isEmpty())
        return 0;

    // Held in an optional so that a failed start can be caught here while the transaction itself
    // lives until the function ends.
    std::optional<db::HandleTransaction> work;
    try {
        work.emplace(db);
    } catch (const db::Error &e) {
        throw SchemaError(e.text(), QStringLiteral("transaction"));
    }
    // Leaving the scope rolls the seed back.
    const auto fail = [](const QSqlQuery &q, const QString &sql) {
        throw SchemaError(q.lastError().text(), sql);
    };
    const QString insertSql = QStringLiteral("INSERT INTO %1 (CODIGO, CIDADE, UF, ESTADO, IBGE, "
                                             "MUNICIPIO) VALUES (?, ?, ?, ?, ?, ?)")
                                  .arg(table);
    QSqlQuery insert(db);
    if (!insert.prepare(insertSql))
        fail(insert, insertSql);
    int code = 0;
    for (const City &city : cities) {
        // Codes are numbered from 000001 in file order; after the loop, code equals the number of
        // rows written.
        insert.bindValue(0, QStringLiteral("%1").arg(++code, 6, 10, QLatin1Char('0')));
        insert.bindValue(1, city.cidade);
        insert.bindValue(2, city.uf);
        insert.bindValue(3, city.estado);
        insert.bindValue(4, city.ibge);
        insert.bindValue(5, city.municipio);
        if (!insert.exec())
            fail(insert, insertSql);
    }
    insert.finish();
    // New cities typed in later take the codes after the list.
    const QString counters = quoted(QStringLiteral("C000000"), dialect);
    const QString readSql
        = QStringLiteral("SELECT SEQUENCIA FROM %1 WHERE CODIGO = '000006'").arg(counters);
    QSqlQuery counter(db);
    if (!counter.exec(readSql))
        fail(counter, readSql);
    const bool exists = counter.next();
    // SEQUENCIA holds the next code to give. After three cities code is 3: a counter at 3 or less
    // moves to 4, one at 4 or more stays, and a missing one is inserted with 4.
    const qint64 next = exists ? counter.value(0).toLongLong() : 0;
    counter.finish();
    QString moveSql;
    if (!exists)
        moveSql = QStringLiteral("INSERT INTO %1 (CODIGO, TABELA, SEQUENCIA) VALUES ('000006', "
                                 "'CIDADES', ?)");
    else if (next <= code)
        moveSql = QStringLiteral("UPDATE %1 SET SEQUENCIA = ? WHERE CODIGO = '000006'");
    if (!moveSql.isEmpty()) {
        moveSql = moveSql.arg(counters);
        QSqlQuery move(db);
        if (!move.prepare(moveSql))
            fail(move, moveSql);
        move.addBindValue(code + 1);
        if (!move.exec())
            fail(move, moveSql);
    }
    try {
        work->commit();
    } catch (const db::Error &e) {
        throw SchemaError(e.text(), QStringLiteral("commit"));
    }
    return code;
}

} // namespace kd::schema
