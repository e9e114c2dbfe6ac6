/*
 * Checks how the FTP settings are saved and loaded, above all that the proxy password survives the
 * round trip without standing in the ini file. Each test points KARDOMIR_HOME at its own temporary
 * folder, then saves, loads or writes the file by hand and compares.
 */
#include "frame/settings/ftpsettings.h"

#include "platform/os/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kd::frame::FtpSettings;

class FtpSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("KARDOMIR_HOME", m_folder.path().toLocal8Bit()); }
    void TearDown() override { qunsetenv("KARDOMIR_HOME"); }
    QString file() const { return m_folder.path() + QStringLiteral("/ini/FTPConfig.ini"); }

    QTemporaryDir m_folder;
};

TEST_F(FtpSettingsTest, EmptyFileGivesTheDefaults)
{
    // Neither the file nor its folder has been created here, so a missing file has to load like an
    // empty one.
    const FtpSettings s = FtpSettings::load(file());
    EXPECT_EQ(s.port, QStringLiteral("21"));
    EXPECT_EQ(s.proxyPort, QStringLiteral("0"));
    EXPECT_EQ(s.proxyTipo, QStringLiteral("fpcmNone"));
}

TEST_F(FtpSettingsTest, ProxyPasswordIsKeptOutOfTheFile)
{
    FtpSettings s;
    s.ftp = QStringLiteral("ftp.loja.com.br");
    s.passivo = QStringLiteral("S");
    s.proxyPassword = QStringLiteral("segredo");
    s.proxyTipo = QStringLiteral("fpcmUserPass");
    // Nothing before this has made the ini folder, so save has to create it.
    ASSERT_TRUE(s.save(file()));

    QFile raw(file());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes are searched, and not the parsed keys, so the password would be found under
    // any key or section.
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("[CONEXAO]"));
    EXPECT_TRUE(bytes.contains("FTP=ftp.loja.com.br"));
    EXPECT_FALSE(bytes.contains("segredo"));

    // The file was just shown not to hold the password, so the value that comes back must have
    // been kept elsewhere.
    const FtpSettings back = FtpSettings::load(file());
    EXPECT_EQ(back.proxyPassword, QStringLiteral("segredo"));
    EXPECT_EQ(back.passivo, QStringLiteral("S"));
    EXPECT_EQ(back.proxyTipo, QStringLiteral("fpcmUserPass"));
}

TEST_F(FtpSettingsTest, ClearPasswordOfAnOlderFileIsReadAndMovedOnSave)
{
    QDir().mkpath(m_folder.path() + QStringLiteral("/ini"));
    QFile old(file());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[CONEXAO]\r\nFTP=srv\r\nProxyPassword=antiga\r\n");
    // Closing flushes the text to disk; without it the load below could find an empty file.
    old.close();

    FtpSettings s = FtpSettings::load(file());
    EXPECT_EQ(s.proxyPassword, QStringLiteral("antiga"));
    // Saving is what moves the password: the key is gone from the file afterwards, yet another
    // load still returns the same value.
    ASSERT_TRUE(s.save(file()));
    kd::text::IniFile ini;
    ASSERT_TRUE(ini.load(file()));
    EXPECT_FALSE(ini.contains(QStringLiteral("CONEXAO"), QStringLiteral("ProxyPassword")));
    EXPECT_EQ(FtpSettings::load(file()).proxyPassword, QStringLiteral("antiga"));
}

} // namespace
