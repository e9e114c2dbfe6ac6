/*
 * Brings the access control's tables on a connection up to a schema held as static data, and
 * collects the statements that did so. The table list drives one pass: a table the database lacks
 * is created whole, while one it has is compared column by column and gains what is missing. Once
 * the columns are in place, a last update clears reversible password copies. Each call compares
 * against the database itself, so repeating it finds nothing left to do.
 */
#include "platform/access/accesstables.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QList>
#include <QSqlRecord>

namespace kd::access {

namespace {

struct Column
{
    const char *name;
    const char *type;
};

struct Table
{
    const char *name;
    QList<Column> columns;
    const char *primaryKey; // nullptr: none
    const char *index;      // a column to index, nullptr: none
};

// The list is built on the first call and shared afterwards. A column appended here reaches
// existing databases through ensure(), but a changed type, primary key or index does not, since
// existing tables are compared by column name alone.
const QList<Table> &tables()
{
    static const QList<Table> list = {
        {"UCTabUsers",
         {{"UCIdUser", "INTEGER NOT NULL"},
          {"UCUserName", "VARCHAR(30)"},
          {"UCLogin", "VARCHAR(30)"},
          {"UCPassword", "VARCHAR(250)"},
          {"UCEmail", "VARCHAR(150)"},
          {"UCPrivileged", "INTEGER"},
          {"UCTypeRec", "CHAR(1)"},
          {"UCProfile", "INTEGER"},
          {"UCKey", "VARCHAR(250)"},
          {"UCPASSEXPIRED", "CHAR(1)"},
          {"UCUserExpired", "INTEGER"},
          {"UCUserDaysSun", "INTEGER"},
          {"UCInative", "INTEGER"},
          {"UCLevel", "INTEGER"},
          {"UCResetCode", "VARCHAR(64)"},
          {"UCResetExpires", "VARCHAR(14)"},
          {"UCPasswordCript", "VARCHAR(250)"},
          {"UCOperadorPDV", "INTEGER"}},
         "UCIdUser",
         nullptr},
        {"UCTabRights",
         {{"UCIdUser", "INTEGER"},
          {"UCModule", "VARCHAR(50)"},
          {"UCCompName", "VARCHAR(80)"},
          {"UCFormName", "VARCHAR(80)"},
          {"UCKey", "VARCHAR(250)"}},
         nullptr,
         "UCIdUser"},
        {"UCTabRightsEX",
         {{"UCIdUser", "INTEGER"},
          {"UCModule", "VARCHAR(50)"},
          {"UCCompName", "VARCHAR(80)"},
          {"UCFormName", "VARCHAR(80)"},
          {"UCKey", "VARCHAR(250)"}},
         nullptr,
         "UCIdUser"},
        {"UCTabUsersLogged",
         {{"UCIdLogon", "VARCHAR(38) NOT NULL"},
          {"UCIdUser", "INTEGER"},
          {"UCApplicationId", "VARCHAR(50)"},
          {"UCMachineName", "VARCHAR(80)"},
          {"UCData", "VARCHAR(14)"}},
         "UCIdLogon",
         nullptr},
        {"UCLog",
         {{"APPLICATIONID", "VARCHAR(50)"},
          {"IDUSER", "INTEGER"},
          {"MSG", "VARCHAR(250)"},
          {"DATA", "VARCHAR(14)"},
          {"NIVEL", "INTEGER"}},
         nullptr,
         nullptr},
    };
    return list;
}

// Returns the database's own spelling of the name, or an empty string when there is no match. Case
// is ignored because Firebird folds unquoted names to upper case: UCTABUSERS must count as
// UCTabUsers, or the table would be created again.
QString existingName(const QStringList &names, const QString &wanted)
{
    for (const QString &name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

} // namespace

QStringList AccessTables::ensure(db::Connection &connection)
{
    QStringList executed;
    auto run = [&](const QString &sql) {
        // Runs before the append, so a statement that throws is not listed and ends the whole
        // pass.
        db::exec(connection, sql);
        executed << sql;
    };
    const QStringList present = connection.sql().tables(QSql::Tables);
    for (const Table &table : tables()) {
        const QString name = QString::fromLatin1(table.name);
        const QString found = existingName(present, name);
        if (found.isEmpty()) {
            QStringList parts;
            for (const Column &column : table.columns)
                parts << QStringLiteral("%1 %2").arg(QLatin1String(column.name),
                                                     QLatin1String(column.type));
            if (table.primaryKey)
                parts << QStringLiteral("PRIMARY KEY (%1)").arg(QLatin1String(table.primaryKey));
            run(QStringLiteral("CREATE TABLE %1 (%2)")
                    .arg(name, parts.join(QStringLiteral(", "))));
            // Indexes are made only along with their table, for example CREATE INDEX
            // IX_UCTabRights ON UCTabRights (UCIdUser).
            if (table.index)
                run(QStringLiteral("CREATE INDEX IX_%1 ON %1 (%2)")
                        .arg(name, QLatin1String(table.index)));
            // A table just created already has every listed column, so the comparison below is
            // skipped.
            continue;
        }
        // Looks the table up by the spelling the driver reported, which may differ in case from
        // the listed name.
        const QSqlRecord record = connection.sql().record(found);
        for (const Column &column : table.columns) {
            const QString columnName = QString::fromLatin1(column.name);
            bool has = false;
            for (int i = 0; i < record.count() && !has; ++i)
                has = record.fieldName(i).compare(columnName, Qt::CaseInsensitive) == 0;
            if (!has) {
                // A column added later cannot be NOT NULL over rows that exist.
                QString type = QString::fromLatin1(column.type);
                // For example, VARCHAR(38) NOT NULL becomes VARCHAR(38).
                type.remove(QStringLiteral(" NOT NULL"));
                run(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(name, columnName, type));
            }
        }
    }
    // The reversible copy is kept for the checkouts' operators alone: a copy of the database
    // must not give the other users' passwords back.
    const QString clear = QStringLiteral(
        "UPDATE UCTabUsers SET UCPasswordCript = NULL WHERE UCPasswordCript IS NOT NULL "
        "AND COALESCE(UCOperadorPDV, 0) = 0");
    // Must follow the column loop, which may just have added UCOperadorPDV. Rows that predate that
    // column hold NULL there, which COALESCE turns into 0, so their copies are cleared too. The
    // statement is reported only when it changed rows, which keeps the result empty on an
    // up-to-date database.
    if (db::exec(connection, clear).numRowsAffected() > 0)
        executed << clear;
    return executed;
}

} // namespace kd::access
