/*
 * Gives each customer test its own installation in a temporary folder: a database, a settings
 * file, the main module and a logged-in user. SetUp builds these in order of dependence, since
 * access control, the user log and the services all rest on the module's connection, and TearDown
 * releases them in reverse. The services hand codes and audit lines to the real module, while
 * keeping a record of authorisation requests and log writes. The helpers sql and value use the
 * module's connection too.
 */
#include "clientefixture.h"

#include "frame/schema/schemaupdate.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/db/query.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>

namespace kd::testing {

// Appends text and level as one string, so ("X", 3) is kept as "X/3", and answers with whatever
// the test has put in authorised.
bool ClienteTestServices::authorise(const QString &text, int level)
{
    authorisations << QStringLiteral("%1/%2").arg(text).arg(level);
    return authorised;
}

// Records, ahead of the log entry itself, whether the customer's row is in the table at that
// moment. There is one answer per call, so the list runs parallel to the calls.
void ClienteTestServices::writeUserLog(const QString &text, int kind)
{
    // The code comes from the dataset's current record, so the answer concerns whichever row it
    // stands on.
    const QString code = m_modulo.qrcliente->field(QStringLiteral("CODIGO")).asString();
    rowPresentAtUserLog << (db::scalar(m_modulo.Conexao,
                                       QStringLiteral("select count(*) from c000007 where "
                                                      "codigo = ?"),
                                       {code})
                                .toInt()
                            > 0);
    m_userLog.logUC(text, kind);
}

void ClienteTestServices::writeAudit(const QString &table, const QString &history,
                                     const QString &function, const QString &record)
{
    m_modulo.log(m_modulo.codigo_usuario, table, history, function, record);
}

QString ClienteTestServices::takeCode(const QString &counter)
{
    return m_modulo.codifica(counter);
}

bool ClienteTestServices::giveCodeBack(const QString &counter, const QString &code)
{
    return m_modulo.devolveCodigo(counter, code);
}

void ClienteFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    QDir(m_folder.path()).mkpath(QStringLiteral("ini"));
    QDir(m_folder.path()).mkpath(QStringLiteral("BD"));
    // The variable belongs to the whole process; TearDown removes it so that later tests don't
    // inherit this folder.
    qputenv("KARDOMIR_HOME", m_folder.path().toLocal8Bit());
    const QString database = m_folder.path() + QStringLiteral("/BD/BASE.fdb");
    TestDatabase::copyTemplate(QStringLiteral("catalogue"),
                               [](db::Connection &c) { schema::updateSchema(c); }, database);
    QFile settings(m_folder.path() + QStringLiteral("/ini/com.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write((QStringLiteral("999-001 ") + database + QStringLiteral("\r\n")).toLatin1());
    // Closing flushes the buffered line to disk before the module is created.
    settings.close();

    m_modulo = std::make_unique<frame::Tfrmmodulo>();
    ASSERT_FALSE(m_modulo->DataModuleCreate().endProgram);
    frame::Tfrmmodulo::setCurrent(m_modulo.get());
    m_modulo->codigo_usuario = QStringLiteral("admin");

    access::AccessSettings accessSettings;
    accessSettings.hashIterations = 1000;
    m_access = std::make_unique<access::AccessControl>(m_modulo->Conexao, accessSettings);
    m_access->initialise();
    ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
    // The counter stands past the codes that the tests write by hand.
    sql(QStringLiteral("delete from c000000 where codigo = '000007'"));
    // The delete just before leaves a single row for this counter, so counter("000007") reads 101
    // until a code is taken.
    sql(QStringLiteral("insert into c000000 (codigo, tabela, sequencia) values ('000007', "
                       "'CLIENTES', 101)"));
    m_userLog = std::make_unique<frame::UserLog>(*m_access);
    m_services = std::make_unique<ClienteTestServices>(*m_modulo, *m_userLog);
}

// Runs even when an assertion stopped SetUp halfway; resetting an empty pointer does nothing. The
// current module is cleared before its destruction, so no dangling pointer stays behind.
void ClienteFixture::TearDown()
{
    m_services.reset();
    m_userLog.reset();
    m_access.reset();
    frame::Tfrmmodulo::setCurrent(nullptr);
    m_modulo.reset();
    qunsetenv("KARDOMIR_HOME");
}

// Commits whatever is pending on the shared connection, including changes made there before this
// call.
void ClienteFixture::sql(const QString &statement, const QVariantList &params)
{
    db::exec(m_modulo->Conexao, statement, params);
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
}

QVariant ClienteFixture::value(const QString &statement, const QVariantList &params)
{
    return db::scalar(m_modulo->Conexao, statement, params);
}

// An empty cpf is stored as null, not as an empty string. The counter is not advanced.
QString ClienteFixture::addCustomer(const QString &code, const QString &name, const QString &cpf)
{
    sql(QStringLiteral("insert into c000007 (codigo, nome, uf, cpf, tipo, situacao, endereco) "
                       "values (?, ?, 'AL', ?, 1, 1, 'RUA DAS FLORES, 10')"),
        {code, name, cpf.isEmpty() ? QVariant() : QVariant(cpf)});
    return code;
}

int ClienteFixture::counter(const QString &name)
{
    return value(QStringLiteral("select sequencia from c000000 where codigo = ?"), {name})
        .toInt();
}

} // namespace kd::testing
