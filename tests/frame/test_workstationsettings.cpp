/*
 * Checks how the text of com.ini becomes workstation settings. Most tests hand lines to parse(),
 * where a key opens the line, one separator column follows and the value is cut from fixed
 * columns; the others go through a real file with load() and readKey(). Together they fix the
 * defaults, the width and trimming of values, the caption made from the server name and the input
 * that raises SettingsError.
 */
#include "frame/workstationsettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using kd::frame::SettingsError;
using kd::frame::WorkstationSettings;

namespace {

WorkstationSettings parse(const char *text)
{
    return WorkstationSettings::parse(QString::fromLatin1(text));
}

// Writes the bytes as given, so the test chooses the encoding. The file is closed when f goes out
// of scope, before the caller reads it. Truncate clears what an earlier run left, as the folder is
// not removed.
QString scratchFile(const QString &name, const QByteArray &content)
{
    const QString dir = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
                        + QStringLiteral("/workstationsettings");
    QDir().mkpath(dir);
    QFile f(dir + u'/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    return f.fileName();
}

} // namespace

// An empty text sets no key, so the values seen here are the initial ones. The caption stays empty
// too, since no server was named.
TEST(WorkstationSettings, AbsentKeysKeepTheirDefaults)
{
    const WorkstationSettings s = parse("");
    EXPECT_EQ(s.pdv_loja, QStringLiteral("2"));
    EXPECT_EQ(s.nivel_autorizacao, 4);
    EXPECT_EQ(s.usa_nfe, QStringLiteral("1"));
    EXPECT_EQ(s.multiloja_nuvem, 0);
    EXPECT_TRUE(s.conexao_database.isEmpty());
    EXPECT_TRUE(s.caption.isEmpty());
    EXPECT_EQ(s.ignorados.value(QStringLiteral("prg-bal")),
              QStringLiteral("\\Filizola\\TSC\\TSC.exe"));
}

// Many keys in one text with CRLF line ends. In "999-003=mysql" the key takes columns 1 to 7,
// column 8 is skipped whether it holds a blank or '=', and the value starts at column 9. The
// blanks around 42 in the line of 999-005 must not spoil the number.
TEST(WorkstationSettings, EachKeyTakesItsColumnsWidthAndTrimming)
{
    const QString longPath = QStringLiteral("/dados/") + QString(43, u'x'); // 50: it fits
    const WorkstationSettings s = WorkstationSettings::parse(
        QStringLiteral("999-001 ") + longPath
        + QStringLiteral("\r\n"
                         "999-003=mysql\r\n"
                         "999-004 1\r\n"
                         "999-005   42  \r\n"
                         "loc-001 /local/BASE.fdb\r\n"
                         "loc-002 127.0.0.1\r\n"
                         "img-001  /fotos/produtos  \r\n"
                         "img-002 /fotos/clientes\r\n"
                         "tipo MySQL\r\n"
                         "ver-dad 1\r\n"
                         "aju-usu 37\r\n" // one character wide: 3
                         "ver_deb 1\r\n"
                         "alt_cus 1\r\n"
                         "des_cli 1\r\n"
                         "lan_tot 1\r\n"
                         "imp-qnt 2\r\n"
                         "cod_nfi 1\r\n"
                         "usa-nfe 0\r\n"
                         "usa-002 1\r\n"
                         "ecf_imp 3\r\n"
                         "lan-mcc 1\r\n"
                         "porta 9100\r\n"
                         "senha segredo\r\n"
                         "ali-007 18,00\r\n"));
    EXPECT_EQ(s.conexao_database, longPath);
    EXPECT_EQ(s.protocolo, QStringLiteral("mysql"));
    EXPECT_EQ(s.multiloja_nuvem, 1);
    EXPECT_EQ(s.id_cliente_nuvem, 42);
    EXPECT_EQ(s.local_database, QStringLiteral("/local/BASE.fdb"));
    EXPECT_EQ(s.local_hostname, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.pasta_foto_produto, QStringLiteral("/fotos/produtos"));
    EXPECT_EQ(s.pasta_foto_cliente, QStringLiteral("/fotos/clientes"));
    EXPECT_EQ(s.tipo_conexao, QStringLiteral("MySQL"));
    EXPECT_EQ(s.ver_dad, QStringLiteral("1"));
    EXPECT_EQ(s.nivel_autorizacao, 3);
    EXPECT_EQ(s.verifica_debito, QStringLiteral("1"));
    EXPECT_EQ(s.altera_custo, 1);
    EXPECT_EQ(s.config_des_cli, 1);
    EXPECT_EQ(s.lancar_pelo_total, 1);
    EXPECT_EQ(s.etiqueta_qtde_modo, 2);
    EXPECT_EQ(s.config_cod_nfi, 1);
    EXPECT_EQ(s.usa_nfe, QStringLiteral("0"));
    EXPECT_EQ(s.oslibera, QStringLiteral("1"));
    EXPECT_EQ(s.ecf_impressao, 3);
    EXPECT_TRUE(s.lanca_mov_cartao_aut);
    // porta and ali-007 set no field; their text is kept in ignorados under the key. senha is left
    // out of that map, so its value cannot be read back from there.
    EXPECT_EQ(s.ignorados.value(QStringLiteral("porta")), QStringLiteral("9100"));
    EXPECT_EQ(s.ignorados.value(QStringLiteral("ali-007")), QStringLiteral("18,00"));
    EXPECT_FALSE(s.ignorados.contains(QStringLiteral("senha")));
}

// In "pdv-loj  1" column 9 holds the second blank and the 1 stands in column 10, so the value is a
// blank. A key with nothing after it gives an empty value and does not fall back to the default
// "2". ver_deb is one character wide too, but trimmed, so the same blank becomes empty.
TEST(WorkstationSettings, OneCharacterValuesAreTakenFromColumnNineUntrimmed)
{
    EXPECT_EQ(parse("pdv-loj 1").pdv_loja, QStringLiteral("1"));
    EXPECT_EQ(parse("pdv-loj  1").pdv_loja, QStringLiteral(" "));
    EXPECT_EQ(parse("pdv-loj").pdv_loja, QString()); // line shorter than column 9
    EXPECT_EQ(parse("ver-dad  1").ver_dad, QStringLiteral(" "));
    EXPECT_EQ(parse("ver_deb  1").verifica_debito, QString()); // trimmed key
}

// These keys are shorter than seven characters, so their values start earlier. After "tipo" column
// 5 is skipped, whatever it holds, and the value begins at column 6; after "porta" it begins at
// column 7.
TEST(WorkstationSettings, TipoPortaAndSenhaHaveTheirOwnColumns)
{
    EXPECT_EQ(parse("tipo MySQL").tipo_conexao, QStringLiteral("MySQL"));
    EXPECT_EQ(parse("tipo=Firebird").tipo_conexao, QStringLiteral("Firebird"));
    EXPECT_EQ(parse("tipoXMySQL").tipo_conexao, QStringLiteral("MySQL"));
    EXPECT_EQ(parse("porta 3050").ignorados.value(QStringLiteral("porta")),
              QStringLiteral("3050"));
    EXPECT_THROW(parse("porta abc"), SettingsError); // numeric although without effect
    EXPECT_NO_THROW(parse("senha abc"));
    EXPECT_EQ(parse("TIPO MySQL").tipo_conexao, QString()); // keys compare with case
}

// A repeated key overwrites the earlier value, and the caption has to follow: SERVIDOR01 comes
// first, yet the later LOCALHOST decides it.
TEST(WorkstationSettings, LastOccurrenceWins)
{
    const WorkstationSettings s = parse("999-001 /primeiro/BASE.fdb\n"
                                        "999-002 SERVIDOR01\n"
                                        "999-001 /segundo/BASE.fdb\n"
                                        "999-002 LOCALHOST\n");
    EXPECT_EQ(s.conexao_database, QStringLiteral("/segundo/BASE.fdb"));
    EXPECT_EQ(s.conexao_hostname, QStringLiteral("LOCALHOST"));
    EXPECT_EQ(s.caption,
              QStringLiteral("SISTEMA KARDOMIR | ENTERPRISE                 [ SERVIDOR LOCAL ]"));
}

// The name is compared after trimming and with case. "  LOCALHOST  " therefore counts as the local
// server, while "localhost" is shown like the name of another machine.
TEST(WorkstationSettings, CaptionNamesTheServerUnlessItIsExactlyLocalhost)
{
    struct Row
    {
        const char *line;
        const char *caption;
    };
    const Row rows[] = {
        {"999-002 SERVIDOR01",
         "SISTEMA KARDOMIR  | CLIENTE                 [ SERVIDOR: SERVIDOR01 ]"},
        {"999-002 localhost",
         "SISTEMA KARDOMIR  | CLIENTE                 [ SERVIDOR: localhost ]"},
        {"999-002   LOCALHOST  ",
         "SISTEMA KARDOMIR | ENTERPRISE                 [ SERVIDOR LOCAL ]"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(parse(row.line).caption, QString::fromLatin1(row.caption));
    }
}

// A section heading does not limit where a key counts: aju-usu is read although it stands below
// [Email]. The mail lines and the six-character "999-00" match no key and leave nothing in
// ignorados.
TEST(WorkstationSettings, EmailSectionAndUnknownLinesArePassedOver)
{
    const WorkstationSettings s = parse("[Email]\n"
                                        "HostOrc=smtp.example.com\n"
                                        "PortOrc=465\n"
                                        "PassOrc=abc\n"
                                        "999-00\n"
                                        "aju-usu 2\n");
    EXPECT_EQ(s.nivel_autorizacao, 2);
    EXPECT_EQ(s.ignorados.size(), 1); // only the default of prg-bal
}

// A numeric key without a value is an error as well: "alt_cus" alone throws, whereas the text key
// pdv-loj accepts an empty value.
TEST(WorkstationSettings, NumericKeyThatIsNotAWholeNumberStopsTheReading)
{
    const char *const bad[] = {"aju-usu x", "999-004 1,5", "999-005 12a", "alt_cus", "tim-tef ?"};
    for (const char *line : bad) {
        SCOPED_TRACE(line);
        EXPECT_THROW(parse(line), SettingsError);
    }
    // The loop has already shown that this line throws, so no failure branch is needed here. The
    // accented letters are spelled as the UTF-8 bytes that what() delivers.
    try {
        parse("aju-usu x");
    } catch (const SettingsError &e) {
        EXPECT_STREQ(e.what(),
                     "'x' n\xC3\xA3o \xC3\xA9 um valor inteiro v\xC3\xA1lido (chave aju-usu)");
    }
}

// "/dados/" has 7 characters and 53 follow, which makes 60; the three blanks at the end are not
// counted, so the message must not say 63. The reading stops instead of cutting the path to 50
// characters, which would name another file.
TEST(WorkstationSettings, ADatabasePathLongerThanItsColumnsStopsTheReading)
{
    for (const char *key : {"999-001", "loc-001"}) {
        SCOPED_TRACE(key);
        const QString line = QLatin1String(key) + QStringLiteral(" /dados/") + QString(53, u'x')
                             + QStringLiteral("   ");
        try {
            parse(line.toUtf8().constData());
            ADD_FAILURE() << "a path of 60 characters was taken";
        } catch (const SettingsError &e) {
            EXPECT_EQ(e.text(),
                      QStringLiteral(u"O caminho do banco de dados da linha %1 do arquivo "
                                     u"ini/com.ini tem 60 caracteres; o limite é 50. Mova o "
                                     u"banco de dados para um caminho mais curto.")
                          .arg(QLatin1String(key)));
        }
    }
}

// The bytes E7 and E3 are ç and ã in Windows-1252. Read as UTF-8 they would be invalid and the
// folder name would be damaged.
TEST(WorkstationSettings, FileIsReadInTheWindowsCodePage)
{
    const QString path = scratchFile(QStringLiteral("com.ini"),
                                     "999-001 C:\\Varentis\\Server\\BD\\BASE.fdb\r\n"
                                     "999-002 SERVIDOR01\r\n"
                                     "img-001 /fotos/Produ\xE7\xE3o\r\n");
    const WorkstationSettings s = WorkstationSettings::load(path);
    EXPECT_EQ(s.conexao_database, QStringLiteral("C:\\Varentis\\Server\\BD\\BASE.fdb"));
    EXPECT_EQ(s.pasta_foto_produto, QStringLiteral(u"/fotos/Produção"));
    EXPECT_EQ(WorkstationSettings::readKey(path, QStringLiteral("999-002")),
              QStringLiteral("SERVIDOR01"));
    EXPECT_EQ(WorkstationSettings::readKey(path, QStringLiteral("999-004")), QString());
}

// load() cannot do without the file, while readKey() answers with an empty text. A caller of
// readKey() therefore cannot tell a missing file from a missing key.
TEST(WorkstationSettings, MissingFileIsAnErrorForTheDataModuleOnly)
{
    const QString path = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
                         + QStringLiteral("/workstationsettings/nao-existe.ini");
    EXPECT_THROW(WorkstationSettings::load(path), SettingsError);
    EXPECT_EQ(WorkstationSettings::readKey(path, QStringLiteral("999-002")), QString());
}
