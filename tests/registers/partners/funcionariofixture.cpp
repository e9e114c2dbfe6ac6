/*
 * Builds a complete installation for the register tests and fills the form registry, so that
 * windows can find their look-ups. A database copy and com.ini come first, then the module, the
 * login, the user log and the services; the query helpers work on the module's connection once
 * SetUp is through.
 */
#include "funcionariofixture.h"

#include "frame/schema/schemaupdate.h"
#include "registers/lookups/lookupforms.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>

namespace kd::testing {

// Each assertion leaves SetUp at once, so later members stay null after a failure and the test
// body is not run.
void CadastroFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    QDir(m_folder.path()).mkpath(QStringLiteral("ini"));
    QDir(m_folder.path()).mkpath(QStringLiteral("BD"));
    qputenv("KARDOMIR_HOME", m_folder.path().toLocal8Bit());
    const QString database = m_folder.path() + QStringLiteral("/BD/BASE.fdb");
    // The lambda brings a database to the current schema under the template's name; the copy lands
    // at the path that com.ini names below.
    TestDatabase::copyTemplate(QStringLiteral("catalogue"),
                               [](db::Connection &c) { schema::updateSchema(c); }, database);
    QFile settings(m_folder.path() + QStringLiteral("/ini/com.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write((QStringLiteral("999-001 ") + database + QStringLiteral("\r\n")).toLatin1());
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
    // Ends any transaction left open by initialise and logIn, so the tests start with none
    // pending.
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
    m_userLog = std::make_unique<frame::UserLog>(*m_access);
    m_services = std::make_unique<CadastroTestServices>(*m_modulo, *m_userLog);
    lookups::registerForms(m_forms, *m_modulo);
}

// Releases users before what they use: services, log, access control, then the module with its
// connection.
void CadastroFixture::TearDown()
{
    m_services.reset();
    m_userLog.reset();
    m_access.reset();
    frame::Tfrmmodulo::setCurrent(nullptr);
    m_modulo.reset();
    qunsetenv("KARDOMIR_HOME");
}

// Commits at once, so the written rows do not hang on a later rollback.
void CadastroFixture::sql(const QString &statement, const QVariantList &params)
{
    db::exec(m_modulo->Conexao, statement, params);
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
}

QVariant CadastroFixture::value(const QString &statement, const QVariantList &params)
{
    return db::scalar(m_modulo->Conexao, statement, params);
}

// A null result turns into 0 through toInt.
int CadastroFixture::counter(const QString &name)
{
    return value(QStringLiteral("select sequencia from c000000 where codigo = ?"), {name})
        .toInt();
}

// Counts entries where both text and kind match exactly: the same text logged twice gives 2, and
// one under another kind is left out.
int CadastroFixture::userLogEntries(const QString &text, int kind)
{
    return value(QStringLiteral("select count(*) from UCLog where msg = ? and nivel = ?"),
                 {text, kind})
        .toInt();
}

} // namespace kd::testing
