/*
 * Builds the SQL that makes the database itself log changes: a sequence, a trigger that completes
 * new C000058 rows, and triggers on three tables that append such a row for every insert, update
 * and delete. Nothing is executed here; the caller gets the statements as text. The completing
 * trigger draws its codes from the sequence, so the sequence has to exist before rows are logged.
 * Firebird and MariaDB get different triggers that record the same values.
 */
#include "frame/schema/changelog.h"

#include <QStringList>

namespace kd::schema {

namespace {

struct LoggedTable
{
    // The kind is written to TIPOREGISTRO and tells which table the logged code belongs to.
    const char *table;
    int kind;
};

constexpr LoggedTable kLoggedTables[] = {
    {"C000025", 1},
    {"C000055", 2},
    {"C000007", 4},
};

// Gives "C01, C02, ... C30"; the number is padded to two digits, so 7 becomes C07. The range must
// match zeros(), or the insert would list more columns than values or the reverse.
QString terminalColumns()
{
    QStringList columns;
    for (int c = 1; c <= 30; ++c)
        columns << QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0'));
    return columns.join(QStringLiteral(", "));
}

QString zeros()
{
    QStringList values;
    for (int c = 1; c <= 30; ++c)
        values << QStringLiteral("0");
    return values.join(QStringLiteral(", "));
}

// The row a change appends; `movement` and `code` are expressions over NEW or OLD.
QString appendRow(int kind, const QString &movement, const QString &code, const QString &now)
{
    // CODIGO is left out on purpose: the BEFORE INSERT trigger of C000058 finds it null and fills
    // it. All texts go into one arg() call, which replaces in a single pass and leaves any %
    // inside them alone.
    return QStringLiteral("INSERT INTO C000058 (TIPOREGISTRO, MOVIMENTO, CODREGISTRO, SITUACAO,"
                          " DATA, %1) VALUES (%2, %3, %4, 0, %5, %6)")
        .arg(terminalColumns(), QString::number(kind), movement, code, now, zeros());
}

QString firebirdDefaults()
{
    QString body;
    for (int c = 1; c <= 30; ++c) {
        const QString column = QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0'));
        // Both %1 marks are filled by the one arg(). The leading space separates each statement
        // from the text it is appended to.
        body += QStringLiteral(" IF (NEW.%1 IS NULL) THEN NEW.%1 = 0;").arg(column);
    }
    return body;
}

QString mariaDbDefaults()
{
    QStringList sets;
    for (int c = 1; c <= 30; ++c) {
        const QString column = QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0'));
        sets << QStringLiteral("NEW.%1 = COALESCE(NEW.%1, 0)").arg(column);
    }
    // Joined with commas because the MariaDB trigger body is one SET statement whose list these
    // assignments continue.
    return sets.join(QStringLiteral(", "));
}

} // namespace

QString changeLogGenerator()
{
    return QStringLiteral("GEN_C000058_CODIGO");
}

QStringList changeLogGeneratorStatements(Dialect dialect, qint64 next)
{
    // With next = 42, MariaDB starts at 42, while Firebird is set to 41 so that its next value is
    // 42.
    if (dialect == Dialect::MariaDb)
        return {QStringLiteral("CREATE SEQUENCE %1 START WITH %2 MINVALUE 1")
                    .arg(changeLogGenerator())
                    .arg(next)};
    // SET GENERATOR gives the current value, whose successor comes next, on every version.
    QStringList statements{QStringLiteral("CREATE SEQUENCE %1").arg(changeLogGenerator())};
    // A new Firebird sequence already yields 1 first, so it needs setting only for higher numbers.
    if (next > 1)
        statements
            << QStringLiteral("SET GENERATOR %1 TO %2").arg(changeLogGenerator()).arg(next - 1);
    return statements;
}

QString changeLogGeneratorExistsQuery(Dialect dialect)
{
    // Firebird stores unquoted names in upper case, so the name is compared as it is; on MariaDB
    // the stored name is raised to upper case first. Either query counts 1 when the sequence
    // exists.
    if (dialect == Dialect::Firebird)
        return QStringLiteral(
                   "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = '%1'")
            .arg(changeLogGenerator());
    return QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES"
                          " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'SEQUENCE'"
                          " AND UPPER(TABLE_NAME) = '%1'")
        .arg(changeLogGenerator());
}

QList<ChangeLogRoutine> changeLogTriggers(Dialect dialect)
{
    QList<ChangeLogRoutine> routines;
    const QString width = QString::number(kChangeLogCodeWidth);
    if (dialect == Dialect::Firebird) {
        // A code given by the inserter is kept; only a null or blank one is drawn from the
        // sequence and padded with zeros on the left. With a width of 6, for example, 42 would
        // become 000042.
        routines << ChangeLogRoutine{
            QStringLiteral("TR_C000058_CODIGO"),
            QStringLiteral("CREATE TRIGGER TR_C000058_CODIGO FOR C000058 ACTIVE BEFORE INSERT"
                           " POSITION 0 AS BEGIN"
                           " IF (NEW.CODIGO IS NULL OR TRIM(NEW.CODIGO) = '') THEN"
                           " NEW.CODIGO = LPAD(NEXT VALUE FOR %1, %2, '0');"
                           " IF (NEW.SITUACAO IS NULL) THEN NEW.SITUACAO = 0;"
                           " IF (NEW.DATA IS NULL) THEN NEW.DATA = CURRENT_TIMESTAMP;"
                           "%3 END")
                .arg(changeLogGenerator(), width, firebirdDefaults())};
        for (const LoggedTable &t : kLoggedTables) {
            const QString table = QString::fromLatin1(t.table);
            const QString name = QStringLiteral("TR_%1_LOG").arg(table);
            // One Firebird trigger serves all three events, so the movement is worked out when it
            // fires: 1 insert, 2 update, 3 delete.
            const QString movement = QStringLiteral(
                "CASE WHEN INSERTING THEN 1 WHEN UPDATING THEN 2 ELSE 3 END");
            // A deleted row has no NEW values, so its code must come from OLD.
            const QString code = QStringLiteral(
                "CASE WHEN DELETING THEN OLD.CODIGO ELSE NEW.CODIGO END");
            routines << ChangeLogRoutine{
                name,
                QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR UPDATE OR"
                               " DELETE POSITION 10 AS BEGIN %3; END")
                    .arg(name, table,
                         appendRow(t.kind, movement, code, QStringLiteral("CURRENT_TIMESTAMP")))};
        }
        return routines;
    }
    routines << ChangeLogRoutine{
        QStringLiteral("TR_C000058_CODIGO"),
        QStringLiteral("CREATE TRIGGER TR_C000058_CODIGO BEFORE INSERT ON C000058 FOR EACH ROW"
                       " SET NEW.CODIGO = IF(NEW.CODIGO IS NULL OR TRIM(NEW.CODIGO) = '',"
                       " LPAD(NEXTVAL(%1), %2, '0'), NEW.CODIGO),"
                       " NEW.SITUACAO = COALESCE(NEW.SITUACAO, 0),"
                       " NEW.DATA = COALESCE(NEW.DATA, NOW(3)), %3")
            .arg(changeLogGenerator(), width, mariaDbDefaults())};
    // A MariaDB trigger created this way handles a single event, so each table needs three, with
    // the movement and the row to read fixed in the text.
    struct Event
    {
        const char *suffix;
        const char *event;
        int movement;
        const char *row;
    };
    constexpr Event events[] = {
        {"I", "INSERT", 1, "NEW"},
        {"U", "UPDATE", 2, "NEW"},
        {"D", "DELETE", 3, "OLD"},
    };
    for (const LoggedTable &t : kLoggedTables) {
        const QString table = QString::fromLatin1(t.table);
        for (const Event &e : events) {
            const QString name
                = QStringLiteral("TR_%1_LOG_%2").arg(table, QLatin1String(e.suffix));
            // An update of C000055 makes TR_C000055_LOG_U, which inserts kind 2, movement 2,
            // NEW.CODIGO, state 0, the time in milliseconds and thirty zeros.
            routines << ChangeLogRoutine{
                name, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW %4")
                          .arg(name, QLatin1String(e.event), table,
                               appendRow(t.kind, QString::number(e.movement),
                                         QStringLiteral("%1.CODIGO").arg(QLatin1String(e.row)),
                                         QStringLiteral("NOW(3)")))};
        }
    }
    return routines;
}

} // namespace kd::schema
