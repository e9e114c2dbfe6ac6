/*
 * Sets up a complete workstation for each test: a folder with settings, a database from a
 * template, the data module, a logged-in user and services that record calls before passing them
 * on. SetUp() builds these in order of dependence and TearDown() takes them down in reverse. The
 * helpers after them prepare and read rows on the module's own connection, and those that write
 * also commit. committedJoined() reads through a second connection instead, so it tells saved data
 * from pending data.
 */
#include "support/workstation.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "support/engine.h"
#include "support/mariadbtestserver.h"
#include "support/missing.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace kd::testing {

RecordingRegisterServices::RecordingRegisterServices(frame::Tfrmmodulo &modulo,
                                                     frame::UserLog &userLog)
    : m_modulo(modulo)
    , m_userLog(userLog)
{
}

// The request is noted before the answer is given, so refused ones are listed too: text "delete"
// with level 3 is kept as "delete/3". The answer is whatever the test put in authorised.
bool RecordingRegisterServices::authorise(const QString &text, int level)
{
    authorisations << QStringLiteral("%1/%2").arg(text).arg(level);
    return authorised;
}

void RecordingRegisterServices::writeUserLog(const QString &text, int kind)
{
    // With a dataset watched, notes whether the row of its current CODIGO is in the table just
    // before the log entry is written. A test can thus check the order of logging and of saving or
    // deleting.
    if (m_watched) {
        const QString code = m_watched->field(QStringLiteral("CODIGO")).asString();
        // The table is one the test names, never input.
        const QString sql
            = QStringLiteral("select count(*) from %1 where codigo = ?").arg(m_watchedTable);
        // Asked on the module's own connection, so changes not yet committed count as well.
        rowPresentAtUserLog << (db::scalar(m_modulo.Conexao, sql, {code}).toInt() > 0);
    }
    m_userLog.logUC(text, kind);
}

// Only the table's name is recorded; the full entry goes to the module under the current user's
// code.
void RecordingRegisterServices::writeAudit(const QString &table, const QString &history,
                                           const QString &function, const QString &record)
{
    audits << table;
    m_modulo.log(m_modulo.codigo_usuario, table, history, function, record);
}

QString RecordingRegisterServices::takeCode(const QString &counter)
{
    return m_modulo.codifica(counter);
}

// The code is listed even when the module then reports that it was not taken back.
bool RecordingRegisterServices::giveCodeBack(const QString &counter, const QString &code)
{
    givenBack << code;
    return m_modulo.devolveCodigo(counter, code);
}

// Keeps the dataset's address, not a copy, so the dataset must outlive every later call of
// writeUserLog().
void RecordingRegisterServices::watchRowAtUserLog(const db::Dataset &dataset, const QString &table)
{
    m_watched = &dataset;
    m_watchedTable = table;
}

void WorkstationTest::SetUp()
{
    // A message box the test did not answer, or an answer it scripted for a box that never
    // came, fails the test whatever main() the executable has.
    m_script.setFailureHandler(
        [](const QString &problem) { ADD_FAILURE() << "message box: " << problem.toStdString(); });
    ASSERT_TRUE(m_folder.isValid());
    QDir(m_folder.path()).mkpath(QStringLiteral("ini"));
    QDir(m_folder.path()).mkpath(QStringLiteral("BD"));
    qputenv("KARDOMIR_HOME", m_folder.path().toLocal8Bit());
    // The two cases need different template names, since a template is reused by name whichever
    // builder is passed.
    const QString templateName = programCreatedDatabase() ? QStringLiteral("program")
                                                          : QStringLiteral("catalogue");
    const DatabaseBuilder builder
        = programCreatedDatabase() ? DatabaseBuilder([](db::Connection &c) {
              // The list of municipalities the program ships
              // beside it.
              schema::updateSchema(c, QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/dados/"
                                                                         "municipios-ibge.tsv"));
          })
                                   : DatabaseBuilder([](db::Connection &c) {
                                         schema::updateSchema(c, {}, schema::ReferenceLists::Left);
                                     });
    QString lines;
    frame::DataModuleOptions options;
    if (onMariaDb()) {
        QString reason;
        MariaDbTestServer *server = MariaDbTestServer::shared(&reason);
        if (!server)
            KARDOMIR_MISSING(reason);
        // Kept in a member, because TearDown() needs the parameters to drop the database.
        m_mariaDb = server->createDatabase(templateName, builder);
        // The shop's server as its workstations name it: host/port, database, "mysql".
        lines = QStringLiteral("999-001 %1\r\n999-002 %2/%3\r\n999-003 mysql\r\n")
                    .arg(m_mariaDb.database, m_mariaDb.host)
                    .arg(m_mariaDb.port);
        // The account is handed over in the options, so it does not appear in the settings file.
        options.accounts.mysqlUser = m_mariaDb.user;
        options.accounts.mysqlPassword = m_mariaDb.password;
    } else {
        const QString database = m_folder.path() + QStringLiteral("/BD/BASE.fdb");
        TestDatabase::copyTemplate(templateName, builder, database);
        lines = QStringLiteral("999-001 ") + database + QStringLiteral("\r\n");
    }
    QFile settings(m_folder.path() + QStringLiteral("/ini/com.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(lines.toLatin1());
    // Closed here so that the text has left the buffer before DataModuleCreate() runs.
    settings.close();

    m_modulo = std::make_unique<frame::Tfrmmodulo>();
    ASSERT_FALSE(m_modulo->DataModuleCreate(options).endProgram);
    frame::Tfrmmodulo::setCurrent(m_modulo.get());
    m_modulo->codigo_usuario = QStringLiteral("admin");

    access::AccessSettings accessSettings;
    // The log-in is repeated for each test, so the cost of hashing a password adds up over a run.
    accessSettings.hashIterations = 1000;
    m_access = std::make_unique<access::AccessControl>(m_modulo->Conexao, accessSettings);
    m_access->initialise();
    ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    // Ends what the log-in may have left open, so the test starts without a transaction and other
    // connections can see those rows.
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
    m_userLog = std::make_unique<frame::UserLog>(*m_access);
    m_services = std::make_unique<RecordingRegisterServices>(*m_modulo, *m_userLog);
}

// GoogleTest calls this even when an assertion stopped SetUp() halfway, so each step has to cope
// with members that were never filled: resetting a null pointer does nothing, and an empty
// database name skips the drop.
void WorkstationTest::TearDown()
{
    // Answers left over are told here, while the test still owns its windows.
    for (const QString &problem : m_script.unusedAnswers())
        ADD_FAILURE() << "message box: " << problem.toStdString();
    m_script.clear();
    // The services use the user log and the log uses the access control, which works on the
    // module's connection, so the users go before what they use.
    m_services.reset();
    m_userLog.reset();
    m_access.reset();
    // Cleared before the module is destroyed, so the current module is never a dangling pointer.
    frame::Tfrmmodulo::setCurrent(nullptr);
    m_modulo.reset();
    qunsetenv("KARDOMIR_HOME");
    if (!m_mariaDb.database.isEmpty()) {
        if (MariaDbTestServer *server = MariaDbTestServer::shared(nullptr))
            server->dropDatabase(m_mariaDb);
        m_mariaDb = {};
    }
}

// The commit makes the change visible to other connections. It also commits anything else still
// pending on the module's connection.
void WorkstationTest::sql(const QString &statement, const QVariantList &params)
{
    execStatement(m_modulo->Conexao, statement, params);
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
}

// The first pair is the key that decides between update and insert, so the list must not be empty
// and its order matters.
void WorkstationTest::upsert(const QString &table, const QList<QPair<QString, QVariant>> &columns)
{
    Row row(table);
    for (const auto &column : columns)
        row.set(column.first, column.second);
    row.upsert(m_modulo->Conexao, columns.first().first);
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
}

QVariant WorkstationTest::value(const QString &statement, const QVariantList &params)
{
    return db::scalar(m_modulo->Conexao, statement, params);
}

// The second connection sees only what has been committed, so a row that a window wrote but did
// not commit is absent here though value() finds it.
QString WorkstationTest::committedJoined(const QString &select, const QString &separator,
                                         const QVariantList &params)
{
    db::Connection other(QStringLiteral("committed"), m_modulo->Conexao.params());
    other.open();
    return joined(other, select, separator, params);
}

// Only wraps the expression in the cast of the current engine; the caller puts the result into a
// statement.
QString WorkstationTest::asDouble(const QString &expression) const
{
    return db::Dialect(m_modulo->Conexao).cast(expression, db::Dialect::Type::Double);
}

int WorkstationTest::counter(const QString &name)
{
    return value(QStringLiteral("select sequencia from c000000 where codigo = ?"), {name}).toInt();
}

// Deleting first makes this work whether or not the counter exists. Each statement commits by
// itself.
void WorkstationTest::setCounter(const QString &name, const QString &table, int next)
{
    sql(QStringLiteral("delete from c000000 where codigo = ?"), {name});
    sql(QStringLiteral("insert into c000000 (codigo, tabela, sequencia) values (?, ?, ?)"),
        {name, table, next});
}

int WorkstationTest::userLogEntries(const QString &text, int kind)
{
    return value(QStringLiteral("select count(*) from UCLog where msg = ? and nivel = ?"),
                 {text, kind})
        .toInt();
}

// Sorted by level and then text, not by time, so a test can compare the whole list without
// depending on the order of writing. An entry "saved" of level 2 reads "2:saved".
QStringList WorkstationTest::userLog()
{
    QStringList out;
    QSqlQuery rows = db::exec(m_modulo->Conexao,
                              QStringLiteral("select nivel, msg from UCLog order by nivel, msg"));
    while (rows.next())
        out << rows.value(0).toString() + QLatin1Char(':') + rows.value(1).toString();
    return out;
}

} // namespace kd::testing
