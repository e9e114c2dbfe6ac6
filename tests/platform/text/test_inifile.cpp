/*
 * Checks an INI document that keeps the lines it was given and changes only what it is asked to
 * change. Text comes from a string or a file, is searched by section and key without regard to
 * case, and goes back out with comments, blank lines and unknown lines in their places. Names and
 * values that would break the line structure are refused. Files are read and written in
 * Windows-1252 unless UTF-8 is asked for.
 */
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using kd::text::IniFile;

namespace {

// Holds the awkward cases together: blanks around the equals sign, a quoted value with blanks at
// its ends, a line that is no key at all, and one key given twice in different case.
const char *const kSample = "; written by hand\r\n"
                            "[CONEXAO]\r\n"
                            "Host = ftp.example.com \r\n"
                            "Porta=21\r\n"
                            "Pasta=\"  com blanks  \"\r\n"
                            "free text of another reader\r\n"
                            "\r\n"
                            "[Email]\r\n"
                            "HostOrc=smtp.example.com\r\n"
                            "HOSTORC=second\r\n";

// Gives each caller its own document, so changes made in one test do not reach another.
IniFile sample()
{
    IniFile ini;
    ini.setText(QString::fromLatin1(kSample));
    return ini;
}

// Makes the folder but does not clear it, so a file of an earlier run may still be there under the
// returned name.
QString scratch(const QString &name)
{
    const QString dir = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

} // namespace

TEST(IniFile, FindsSectionsAndKeysWithoutRegardToCase)
{
    const IniFile ini = sample();
    EXPECT_EQ(ini.value(QStringLiteral("conexao"), QStringLiteral("HOST")),
              QStringLiteral("ftp.example.com"));
    EXPECT_EQ(ini.intValue(QStringLiteral("Conexao"), QStringLiteral("porta"), 0), 21);
    // Quotes are taken off and protect the blanks inside them, whereas the unquoted Host loses the
    // blanks around it.
    EXPECT_EQ(ini.value(QStringLiteral("CONEXAO"), QStringLiteral("Pasta")),
              QStringLiteral("  com blanks  "));
    EXPECT_EQ(ini.value(QStringLiteral("email"), QStringLiteral("hostorc")),
              QStringLiteral("smtp.example.com")); // the first of two wins
    EXPECT_EQ(ini.value(QStringLiteral("Email"), QStringLiteral("Nada"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Text that is not a number gives the default, just as a missing key does.
    EXPECT_EQ(ini.intValue(QStringLiteral("CONEXAO"), QStringLiteral("Host"), 7), 7);
    EXPECT_FALSE(ini.contains(QStringLiteral("Outra"), QStringLiteral("Host")));
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("CONEXAO"), QStringLiteral("Email")}));
    // The repeated key is listed once, in the spelling of its first line.
    EXPECT_EQ(ini.keys(QStringLiteral("email")), QStringList{QStringLiteral("HostOrc")});
}

TEST(IniFile, WritesKeepEveryOtherLineInPlace)
{
    IniFile ini = sample();
    ASSERT_TRUE(
        ini.setValue(QStringLiteral("conexao"), QStringLiteral("PORTA"), QStringLiteral("2121")));
    ASSERT_TRUE(ini.setValue(QStringLiteral("CONEXAO"), QStringLiteral("Usuario"),
                             QStringLiteral("anon")));
    ASSERT_TRUE(
        ini.setValue(QStringLiteral("Nova"), QStringLiteral("Chave"), QStringLiteral(" x ")));
    // A changed key keeps its own spelling: PORTA was asked for, but the line still says Porta. A
    // new key goes after the last line of its section that is not blank, so the gap before [Email]
    // stays. A new section goes to the end after a blank line, and a value with blanks at its ends
    // is quoted so that they survive reading.
    EXPECT_EQ(ini.text(), QStringLiteral("; written by hand\r\n"
                                         "[CONEXAO]\r\n"
                                         "Host = ftp.example.com \r\n"
                                         "Porta=2121\r\n"
                                         "Pasta=\"  com blanks  \"\r\n"
                                         "free text of another reader\r\n"
                                         "Usuario=anon\r\n"
                                         "\r\n"
                                         "[Email]\r\n"
                                         "HostOrc=smtp.example.com\r\n"
                                         "HOSTORC=second\r\n"
                                         "\r\n"
                                         "[Nova]\r\n"
                                         "Chave=\" x \"\r\n"));
    EXPECT_EQ(ini.value(QStringLiteral("nova"), QStringLiteral("chave")), QStringLiteral(" x "));
}

TEST(IniFile, RefusesNamesAndValuesThatWouldForgeLines)
{
    IniFile ini = sample();
    const QString before = ini.text();
    // Written as it is, this value would end its line and open another section. An equals sign in
    // a key or a closing bracket in a section name would likewise be read back as something else.
    // A refusal leaves the text exactly as it was.
    EXPECT_FALSE(ini.setValue(QStringLiteral("CONEXAO"), QStringLiteral("Host"),
                              QStringLiteral("x\r\n[Email]\r\nHostOrc=evil")));
    EXPECT_FALSE(
        ini.setValue(QStringLiteral("CONEXAO"), QStringLiteral("a=b"), QStringLiteral("1")));
    EXPECT_FALSE(ini.setValue(QStringLiteral("A]B"), QStringLiteral("k"), QStringLiteral("1")));
    EXPECT_FALSE(
        ini.setValue(QStringLiteral("CONEXAO"), QStringLiteral(" "), QStringLiteral("1")));
    EXPECT_EQ(ini.text(), before);
}

TEST(IniFile, RemovesKeysAndSections)
{
    IniFile ini = sample();
    // Both HostOrc lines must go. If only the first did, the second would take its place and the
    // key would still be found.
    ini.removeKey(QStringLiteral("email"), QStringLiteral("hostorc"));
    EXPECT_FALSE(ini.contains(QStringLiteral("Email"), QStringLiteral("HostOrc")));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("Email")));
    ini.removeSection(QStringLiteral("conexao"));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("CONEXAO")));
    // Removing a section takes its unknown and blank lines too, up to the next header. The comment
    // above the first header belongs to no section and stays.
    EXPECT_EQ(ini.text(), QStringLiteral("; written by hand\r\n[Email]\r\n"));
}

TEST(IniFile, FileRoundTripInWindows1252AndUtf8)
{
    const QString path = scratch(QStringLiteral("inifile-ansi.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The literal is split after the escape because the "a" that follows is a hex digit and
        // would be taken into it.
        f.write("[Loja]\nNome=Cal\xE7"
                "ados S\xE3o Jo\xE3o\n");
    }
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.value(QStringLiteral("LOJA"), QStringLiteral("nome")),
              QStringLiteral(u"Calçados São João"));
    ASSERT_TRUE(
        ini.setValue(QStringLiteral("Loja"), QStringLiteral("Cidade"), QStringLiteral(u"Maceió")));
    ASSERT_TRUE(ini.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file came with bare line feeds, so the added line ends the same way, and the accent of
    // the new value is a single byte.
    EXPECT_EQ(f.readAll(), QByteArray("[Loja]\nNome=Cal\xE7"
                                      "ados S\xE3o Jo\xE3o\nCidade=Macei\xF3\n"));

    IniFile utf8(IniFile::Encoding::Utf8);
    ASSERT_TRUE(utf8.setValue(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral(u"ção")));
    const QString upath = scratch(QStringLiteral("inifile-utf8.ini"));
    ASSERT_TRUE(utf8.save(upath));
    // The encoding belongs to the object and is not found out from the file, so the reader has to
    // be given the same one as the writer.
    IniFile back(IniFile::Encoding::Utf8);
    ASSERT_TRUE(back.load(upath));
    EXPECT_EQ(back.value(QStringLiteral("a"), QStringLiteral("B")), QStringLiteral(u"ção"));

    IniFile missing;
    // A file that cannot be read gives false and leaves an empty document that can still be asked
    // for its sections.
    EXPECT_FALSE(missing.load(scratch(QStringLiteral("no-such-file.ini"))));
    EXPECT_TRUE(missing.sections().isEmpty());
}
