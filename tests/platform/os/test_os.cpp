/*
 * Exercises the operating-system layer: program folder and file lookup, a registry kept in a file,
 * versions read from executables, file times, starting processes and the local time zone. Most
 * tests share a fixture that points KARDOMIR_HOME at an empty folder of their own, and the
 * functions under test find their files through that variable. Files written by a test therefore
 * decide what the code sees, and the real installation is not touched. The time zone test stands
 * apart and restores TZ itself.
 */
#include "platform/os/fileversion.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/registry.h"
#include "platform/os/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <time.h>

#include <gtest/gtest.h>

using namespace kd::os;

namespace {

// A fresh program folder named by KARDOMIR_HOME for each test.
class OsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // KARDOMIR_TEST_TMP lets a run choose where the folders go; otherwise the system's
        // temporary folder is used.
        const QString base = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath());
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_home = base + QStringLiteral("/os-") + QString::fromLatin1(info->name());
        // Cleared at the start and not at the end, so leftovers of an earlier run cannot affect
        // this one, and the files of a failed test stay for inspection.
        QDir(m_home).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_home));
        // Read before it is overwritten, so that TearDown can put the caller's value back.
        m_savedHome = qgetenv("KARDOMIR_HOME");
        qputenv("KARDOMIR_HOME", m_home.toUtf8());
    }
    void TearDown() override
    {
        // An unset variable reads as empty. Putting an empty value back would leave it set, so it
        // is removed instead.
        if (m_savedHome.isEmpty())
            qunsetenv("KARDOMIR_HOME");
        else
            qputenv("KARDOMIR_HOME", m_savedHome);
    }
    // Creates a file below the test's home, with its parent folders, and returns the full path. An
    // existing file is replaced.
    QString write(const QString &relative, const QByteArray &content)
    {
        const QString path = m_home + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }

    QString m_home;
    QByteArray m_savedHome;
};

} // namespace

TEST_F(OsTest, ProgramFolderComesFromKardomirHomeWithTrailingSlash)
{
    EXPECT_EQ(sDiretorioAplicacao(), m_home + u'/');
    // Without the variable, the folder of the running executable is used. TearDown restores the
    // variable even if a check here fails.
    qunsetenv("KARDOMIR_HOME");
    // The entry under /proc is a symbolic link; the canonical path is the real executable, whose
    // folder is then taken.
    const QString exeDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    EXPECT_EQ(sDiretorioAplicacao(), QFileInfo(exeDir).absolutePath() + u'/');
}

TEST_F(OsTest, ProgramFilesAreFoundWithoutRegardToCase)
{
    const QString ini = write(QStringLiteral("ini/com.ini"), "x");
    write(QStringLiteral("rel/F000001.fr3"), "x");
    // Backslashes and wrong case both lead to the one file on disk, and the path returned has the
    // spelling found there.
    EXPECT_EQ(programPath(QStringLiteral("ini\\com.ini")), ini);
    EXPECT_EQ(programPath(QStringLiteral("INI\\COM.INI")), ini);
    EXPECT_EQ(programPath(QStringLiteral("rel/f000001.fr3")),
              m_home + QStringLiteral("/rel/F000001.fr3"));
    // A file not there yet keeps the name it was asked by, in the folder that exists.
    EXPECT_EQ(programPath(QStringLiteral("INI\\novo.ini")),
              m_home + QStringLiteral("/ini/novo.ini"));
}

TEST_F(OsTest, VarentisFoldersLiveUnderTheBaseFolderSetting)
{
    write(QStringLiteral("Server/BD/BASE.fdb"), "x");
    // With no setting stored, the base folder is the program folder itself.
    EXPECT_EQ(baseFolder(), m_home + u'/');
    EXPECT_EQ(varentisPath(QStringLiteral("C:\\Varentis\\SERVER\\BD\\BASE.fdb")),
              m_home + QStringLiteral("/Server/BD/BASE.fdb"));
    // The file does not exist, but its folder does: "SERVER" becomes the "Server" found on disk,
    // while the file name stays as asked.
    EXPECT_EQ(varentisPath(QStringLiteral("c:\\varentis\\SERVER\\update_structure.look")),
              m_home + QStringLiteral("/Server/update_structure.look"));

    const QString other = m_home + QStringLiteral("/outra");
    ASSERT_TRUE(QDir().mkpath(other));
    // The registry file lies in the test's home, so this setting ends with the test.
    ASSERT_TRUE(Registry().writeString(QStringLiteral("\\Software\\Varentis\\Kardomir"),
                                       QStringLiteral("PastaBase"), other));
    EXPECT_EQ(baseFolder(), other + u'/');
    // Nothing exists below this new base, so the path keeps the spelling it was asked by.
    EXPECT_EQ(varentisPath(QStringLiteral("C:\\Varentis\\Server\\BD\\BASE.fdb")),
              other + QStringLiteral("/Server/BD/BASE.fdb"));
}

TEST_F(OsTest, RegistryKeepsKeyPathsAndValuesPerUser)
{
    // Used below as a value name too, so the backslashes in it must survive storage in the file.
    const QString key = QStringLiteral("\\Software\\Varentis\\Kardomir\\Terminal");
    Registry reg;
    EXPECT_EQ(reg.filePath(), m_home + QStringLiteral("/registry.ini"));
    EXPECT_FALSE(reg.keyExists(key));
    EXPECT_EQ(reg.readString(key, key), QString());

    ASSERT_TRUE(reg.createKey(key));
    EXPECT_TRUE(reg.keyExists(key));
    // Creating a key gives it no values.
    EXPECT_FALSE(reg.valueExists(key, key));

    ASSERT_TRUE(reg.writeString(key, key, QStringLiteral("001")));
    // A second instance reads the file again: another program of the same user.
    const Registry again;
    // Key and value names match in any case, and the key is found without its leading backslash
    // and with a trailing one.
    EXPECT_EQ(again.readString(QStringLiteral("software\\varentis\\kardomir\\terminal\\"),
                               QStringLiteral("\\SOFTWARE\\Varentis\\Kardomir\\Terminal")),
              QStringLiteral("001"));
    // Names are listed in the spelling they were written with, whatever spelling later reads use.
    EXPECT_EQ(again.valueNames(key), QStringList{key});
    // Other users and the group must not be able to read the file, so both bits have to be clear.
    EXPECT_EQ(QFileInfo(reg.filePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFileDevice::Permissions());

    // An empty name is a valid value of its own, separate from the named ones.
    EXPECT_TRUE(reg.writeString(key, QString(), QStringLiteral("padrao")));
    EXPECT_EQ(reg.readString(key, QString()), QStringLiteral("padrao"));
    // A line break in a value could start a new section in the file. The write is refused, and the
    // next line shows that the old value stays.
    EXPECT_FALSE(reg.writeString(key, key, QStringLiteral("1\n[Outra]")));
    EXPECT_EQ(reg.readString(key, key), QStringLiteral("001"));

    EXPECT_TRUE(reg.deleteValue(key, key));
    EXPECT_FALSE(reg.valueExists(key, key));
    EXPECT_TRUE(reg.deleteKey(key));
    EXPECT_FALSE(reg.keyExists(key));
}

TEST_F(OsTest, FileVersionIsReadFromTheCompiledMarker)
{
    // Put together at run time: whole markers written here would sit in this very binary.
    const QByteArray tag = QByteArray("KARDOMIR-FILE-") + QByteArray("VERSION:");
    struct Row
    {
        const char *name;
        QByteArray content;
        const char *expected;
    };
    const Row rows[] = {
        {"plain.exe", QByteArray("MZ\0\0 no version here", 21), ""},
        {"marker.exe", QByteArray("MZ\0\0", 4) + tag + QByteArray("1.2.10.0\0tail", 13),
         "1.2.10.0"},
        {"zeros.exe", tag + "01.2.3.4", "1.2.3.4"},
        // The bare prefix (the text searched for) comes before the real marker.
        {"both.exe", tag + QByteArray(1, '\0') + tag + "2.0.0.7", "2.0.0.7"},
        {"short.exe", tag + "1.2.3", ""},
        {"empty.exe", QByteArray(), ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VersaoExe(write(QString::fromLatin1(row.name), row.content)),
                  QString::fromLatin1(row.expected));
    }
    // A missing file gives an empty version, just like a file without a marker.
    EXPECT_EQ(VersaoExe(m_home + QStringLiteral("/missing.exe")), QString());
    // This very executable carries the marker of the program it is built with.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(programVersion())
                    .hasMatch());
    // Reading the running binary from disk must agree with the version the program reports about
    // itself.
    EXPECT_EQ(VersaoExe(QStringLiteral("/proc/self/exe")), programVersion());
}

TEST_F(OsTest, VersionsCompareNumberByNumber)
{
    EXPECT_GT(compareVersions(QStringLiteral("1.2.10.0"), QStringLiteral("1.2.9.0")), 0);
    EXPECT_LT(compareVersions(QStringLiteral("1.2.9.0"), QStringLiteral("1.2.10.0")), 0);
    // Missing numbers count as zero, so lengths may differ; an empty version is below 0.0.0.1.
    EXPECT_EQ(compareVersions(QStringLiteral("1.0.0.0"), QStringLiteral("1.0")), 0);
    EXPECT_LT(compareVersions(QString(), QStringLiteral("0.0.0.1")), 0);
}

TEST_F(OsTest, FileTimeHasTwoSecondResolution)
{
    const QString path = write(QStringLiteral("arquivo.txt"), "x");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // An odd second with a fraction: 10:20:31.500 must come back as 10:20:30, rounded down to an
    // even second.
    const QDateTime odd(QDate(2024, 5, 6), QTime(10, 20, 31, 500));
    ASSERT_TRUE(f.setFileTime(odd, QFileDevice::FileModificationTime));
    // Closed before the time is read, so no later write through this handle can change it.
    f.close();
    EXPECT_EQ(DataDeCriacao(path), QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30)));
    EXPECT_FALSE(DataDeCriacao(m_home + QStringLiteral("/nada.txt")).isValid());
}

TEST_F(OsTest, ProcessesTakeArgumentsAsAListNeverThroughAShell)
{
    // Starts at a value that the script does not return, so 3 can only come from the finished
    // process.
    int code = -1;
    ASSERT_TRUE(WinExecAndWait(QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("exit 3")}, true, &code));
    EXPECT_EQ(code, 3);
    // The argument arrives as one word; its ";" starts nothing.
    const QString marker = m_home + QStringLiteral("/injected");
    const QString hostile = QStringLiteral("x; touch ") + marker;
    // After the script, "sh" becomes $0 and the two copies become $1 and $2. The test exits with 0
    // only if both arrive whole and equal.
    ASSERT_TRUE(WinExecAndWait(QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"), QStringLiteral("test \"$1\" = \"$2\""),
                                QStringLiteral("sh"), hostile, hostile},
                               true, &code));
    EXPECT_EQ(code, 0);
    // This program ignores its arguments, so the marker file could appear only if a shell had read
    // the text after the ";".
    ASSERT_TRUE(WinExecAndWait(QStringLiteral("/bin/true"), {hostile}, true, &code));
    EXPECT_FALSE(QFileInfo::exists(marker));
    // A program that cannot be started gives false, and the exit code argument may be left out.
    EXPECT_FALSE(WinExecAndWait(m_home + QStringLiteral("/no-such-program"), {}, true));
}

TEST_F(OsTest, ExecFileOfAMissingFileSaysWhereItLooked)
{
    const QString path = m_home + QStringLiteral("/ajuda.pdf");
    const int result = Exec_File(path);
    EXPECT_EQ(result, ExecFileNotFound);
    EXPECT_EQ(execFileMessage(result, path),
              QStringLiteral(u"Erro: Arquivo não encontrado em - ") + path);
    // A successful start has no message, so callers can show whatever text comes back if it is not
    // empty.
    EXPECT_EQ(execFileMessage(ExecFileStarted, path), QString());
    EXPECT_EQ(execFileMessage(26, path), QStringLiteral(u"Erro: Violação de Compartilhamento."));
}

TEST_F(OsTest, ExecFileRunsAnExecutableProgramItself)
{
    const QString marker = m_home + QStringLiteral("/ran");
    const QString program = write(QStringLiteral("carga.sh"),
                                  "#!/bin/sh\necho ok > \"" + marker.toUtf8() + "\"\n");
    // A newly written file has no execute permission, and without it the script could not be run
    // as a program.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    EXPECT_EQ(Exec_File(program), ExecFileStarted);
    // Exec_File returns without waiting for the program, so the marker is polled for up to 100
    // times 20 ms, about two seconds.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST_F(OsTest, ComputerNameAndAddress)
{
    EXPECT_FALSE(NomeComputador().isEmpty());
    const QString ip = GetIP();
    // A machine without a network may have no address, so empty is accepted. Otherwise only the
    // dotted shape is checked, not the range of each number.
    if (!ip.isEmpty()) {
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$")).match(ip).hasMatch());
    }
    EXPECT_EQ(sUnidadeSistema(), QStringLiteral("/"));
}

TEST(LocalTimeZone, NamedOnceWhenUnsetAndLeftAloneWhenSet)
{
    const QByteArray before = qgetenv("TZ");
    // Kept apart from the value, because a variable set to empty and one not set read the same.
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    kd::os::settleLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/Sao_Paulo"));
    // With TZ unset, the function names the system's zone file if there is one. Otherwise it must
    // leave the variable unset.
    qunsetenv("TZ");
    kd::os::settleLocalTimeZone();
    if (QFileInfo::exists(QStringLiteral("/etc/localtime")))
        EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    else
        EXPECT_FALSE(qEnvironmentVariableIsSet("TZ"));
    if (wasSet)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    // The C library keeps the zone it last read; this makes it read the restored TZ, so later
    // tests in the same process get the right local time.
    tzset();
}
