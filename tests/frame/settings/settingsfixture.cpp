/*
 * Builds a small workstation around each test: a temporary folder, a database copied from a
 * template, an ini file that points to it, and the data module started on top. The helpers then
 * send their SQL through the module's own connection, so a test sees the same database as the code
 * it runs.
 */
#include "settingsfixture.h"

#include "frame/schema/schemaupdate.h"
#include "platform/text/codepage.h"
#include "support/testdatabase.h"

#include <QDateTime>

namespace kd::testing {

void SettingsFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    QDir(m_folder.path()).mkpath(QStringLiteral("ini"));
    QDir(m_folder.path()).mkpath(QStringLiteral("BD"));
    // The home folder and com.ini have to be in place before the module is created and started.
    qputenv("KARDOMIR_HOME", m_folder.path().toLocal8Bit());
    m_database = m_folder.path() + QStringLiteral("/BD/BASE.fdb");
    // The callback builds the schema for the template, and this test's database is a copy of it,
    // so changes made here do not reach the template.
    TestDatabase::copyTemplate(
        QStringLiteral("catalogue"),
        [](db::Connection &c) { schema::updateSchema(c, {}, schema::ReferenceLists::Left); },
        m_database);
    writeFile(QStringLiteral("ini/com.ini"), QStringLiteral("999-001 ") + m_database + "\r\n");
    m_modulo = std::make_unique<frame::Tfrmmodulo>();
    frame::Tfrmmodulo::setCurrent(m_modulo.get());
    ASSERT_FALSE(m_modulo->DataModuleCreate().endProgram);
}

void SettingsFixture::TearDown()
{
    // The module goes first, while its folder and database still exist; the temporary folder is
    // removed later, with the fixture object.
    m_modulo.reset();
    qunsetenv("KARDOMIR_HOME");
}

QString SettingsFixture::writeFile(const QString &name, const QString &text) const
{
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text::toWindows1252(text));
    return file.fileName();
}

QVariant SettingsFixture::value(const QString &sql, const QVariantList &params)
{
    return db::scalar(m_modulo->Conexao, sql, params);
}

int SettingsFixture::count(const QString &sql, const QVariantList &params)
{
    // A NULL or missing value converts to 0, so a column read this way cannot be told from a
    // stored zero.
    return value(sql, params).toInt();
}

void SettingsFixture::exec(const QString &sql, const QVariantList &params)
{
    db::exec(m_modulo->Conexao, sql, params);
}

void SettingsFixture::movement(const QString &code, const QString &product, int kind,
                               double quantity)
{
    // Neither branch nor signed quantity is given, so the movement counts for no branch.
    exec(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, DATA)"
                        " values (?, ?, ?, ?, ?)"),
         {code, product, kind, quantity, QDateTime::currentDateTime()});
}

} // namespace kd::testing
