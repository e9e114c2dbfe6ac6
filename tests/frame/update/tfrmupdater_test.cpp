/*
 * Runs the updater against a local FTP server that serves a scratch folder, with files signed by
 * keys made for the test run. The fixture builds the server's release folders, an older program
 * folder and the settings file; runUpdate() then picks a channel, starts the download, waits for
 * its end and returns the dialogs shown. The tests compare the program folder before and after,
 * the log and the number of restarts. They cover signatures, the choice of a version, failures,
 * cancelling and the limit of the log, while two plain tests look at the progress figures and the
 * window alone.
 */
#include "ftpstandin.h"
#include "testfiles.h"

#include "frame/update/packageverifier.h"
#include "frame/update/tfrmupdater.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace kd::frame;
using namespace kd::frame::test;
using kd::dialogs::DialogCall;
using kd::dialogs::ScopedDialogScript;

namespace {

const QString kUser = QStringLiteral("atualiza");
const QString kPassword = QStringLiteral("Ftp#Segredo42");

// File times are given in UTC so that they name the same instant whatever the time zone of the
// machine.
QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// The publisher's key pair and a stranger's, made once with the openssl command.
struct Keys
{
    QString publisherPrivate, publisherPublic, strangerPrivate;
    QString error;
};

// Both statics are set up on the first call, so the slow key generation happens once and later
// tests reuse the files. dir is static as well because the folder, and the keys in it, would go
// with the object. Failures are collected in error, since a fatal assertion cannot be used in a
// function that returns a value; SetUp() checks it.
const Keys &keys()
{
    static std::unique_ptr<QTemporaryDir> dir = scratch(QStringLiteral("chaves"));
    static const Keys made = [] {
        Keys k;
        const QString base = dir->path() + u'/';
        k.publisherPrivate = base + QStringLiteral("fornecedor.pem");
        k.publisherPublic = base + QStringLiteral("fornecedor_publica.pem");
        k.strangerPrivate = base + QStringLiteral("estranho.pem");
        QString out;
        for (const QString &key : {k.publisherPrivate, k.strangerPrivate}) {
            if (!run(QStringLiteral("openssl"),
                     {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                      key},
                     &out))
                k.error += out;
        }
        if (!run(QStringLiteral("openssl"),
                 {"pkey", "-in", k.publisherPrivate, "-pubout", "-out", k.publisherPublic}, &out))
            k.error += out;
        return k;
    }();
    return made;
}

// The names and contents of every file under a folder (the log aside).
std::map<QString, QByteArray> snapshot(const QString &folder)
{
    // Hidden files are included so that leftovers of a run show up. Times are not part of the
    // result. The log is left out because a run writes to it even when it installs nothing.
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String("logUpdate.txt")))
            files[QDir(folder).relativeFilePath(path)] = readFile(path);
    }
    return files;
}

// The log's texts without their time stamps, which must all be of the right form.
QStringList logTexts(const QString &path)
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\] : "));
    QStringList texts;
    // The log is read as Latin-1, one byte for each character, which the accented texts in the
    // tests depend on. Lines are split at the line feed alone, so a carriage return would stay in
    // the text and spoil a comparison. The empty piece after the last line feed is skipped.
    for (const QString &line : QString::fromLatin1(readFile(path)).split(u'\n')) {
        if (line.isEmpty())
            continue;
        const auto match = stamp.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        texts << line.mid(match.capturedLength());
    }
    return texts;
}

class UpdaterTest : public ::testing::Test
{
public: // the rows of a table spoil the fixture's server
    // Lays out one file for each way through the update: kardomir.zip is missing locally,
    // leia-me.txt has the same time on both sides but another text, nota.txt is newer on the
    // server, and ferramenta.txt belongs to the support files. It can be called again within a
    // test, and then starts over with a new folder, new server and a counter at zero.
    void SetUp() override
    {
        ASSERT_TRUE(keys().error.isEmpty()) << keys().error.toStdString();
        ASSERT_FALSE(sevenZip().isEmpty());
        // The chosen version is static and outlives a window, so one left by an earlier test must
        // be cleared.
        TFrmUpdater::setVersaoEscolhida(QString());
        restarts = 0;
        dir = scratch(QStringLiteral("atualizador"));
        root = dir->path() + QStringLiteral("/servidor");
        program = dir->path() + QStringLiteral("/programa/");
        beta = root + QStringLiteral("/release/Beta/SERVER/");
        tools = root + QStringLiteral("/release/Ferramentas/");

        oldProgram = programBytes("1.0.0.0", "antigo");
        newProgram = programBytes("2.0.0.0", "novo");
        buildPackage(beta + QStringLiteral("kardomir.zip"), newProgram,
                     utc(2024, 3, 5, 14, 30, 15));
        sign(beta + QStringLiteral("kardomir.zip"));
        writeFile(beta + QStringLiteral("leia-me.txt"), "leia-me novo", leiaMeTime);
        sign(beta + QStringLiteral("leia-me.txt"));
        // This file gets no ".sig" of its own. Its hash stands in SHA256SUMS, and the signature of
        // that list vouches for it.
        writeFile(beta + QStringLiteral("nota.txt"), "nota nova", utc(2024, 2, 1, 9, 0, 0));
        writeChecksums(beta, {QStringLiteral("nota.txt")});
        writeFile(tools + QStringLiteral("ferramenta.txt"), "ferramenta",
                  utc(2024, 1, 1, 0, 0, 0));
        sign(tools + QStringLiteral("ferramenta.txt"));

        writeFile(program + QStringLiteral("kardomir"), oldProgram, utc(2023, 1, 1, 0, 0, 0));
        writeFile(program + QStringLiteral("leia-me.txt"), "leia-me local", leiaMeTime);
        writeFile(program + QStringLiteral("nota.txt"), "nota velha", utc(2023, 1, 1, 0, 0, 0));

        server = std::make_unique<kd::net::test::FtpStandin>(root, kUser, kPassword);
        ASSERT_TRUE(server->error().isEmpty()) << server->error().toStdString();
        // Comes after the server is made, because the settings hold its port.
        writeSettings(kPassword, keys().publisherPublic);
    }

    // 7-Zip runs inside the work folder, so the archive holds plain "kardomir" without a path and
    // unpacks straight into the program folder.
    void buildPackage(const QString &zip, const QByteArray &programFile, const QDateTime &when)
    {
        const auto work = scratch(QStringLiteral("pacote"));
        writeFile(work->path() + QStringLiteral("/kardomir"), programFile);
        QString out;
        ASSERT_TRUE(run(sevenZip(), {"a", "-tzip", "-bd", zip, "kardomir"}, &out, work->path()))
            << out.toStdString();
        QFile file(zip);
        // ReadWrite opens the finished archive without emptying it, which is all that setting its
        // time needs. Without this step the package would carry the moment of the test run.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(when, QFileDevice::FileModificationTime);
    }

    // Writes a detached signature next to the file, under its full name plus ".sig". Signing again
    // replaces it, which lets a test put a stranger's signature in place of the publisher's.
    static void sign(const QString &path, const QString &key = keys().publisherPrivate)
    {
        QString out;
        ASSERT_TRUE(run(QStringLiteral("openssl"),
                        {"dgst", "-sha256", "-sign", key, "-out", path + ".sig", path}, &out))
            << out.toStdString();
    }

    // Each line is the hash in hex, two blanks and the name, the layout of the sha256sum command.
    // The list has to be signed after it is written, since the signature covers its exact bytes.
    static void writeChecksums(const QString &folder, const QStringList &names)
    {
        QByteArray list;
        for (const QString &name : names) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(readFile(folder + name));
            list += hash.result().toHex() + "  " + name.toUtf8() + "\n";
        }
        writeFile(folder + QStringLiteral("SHA256SUMS"), list);
        sign(folder + QStringLiteral("SHA256SUMS"));
    }

    void writeSettings(const QString &password, const QString &publicKey)
    {
        const QString ini = program + QStringLiteral("ini/FTPConfig.ini");
        writeFile(ini, QStringLiteral("[CONEXAO]\r\nFTP=127.0.0.1\r\nUSUARIO=%1\r\nSENHA=%2\r\n"
                                      "Port=%3\r\nPASSIVO=S\r\nCHAVEPUBLICA=%4\r\n")
                           .arg(kUser, password, QString::number(server->port()), publicKey)
                           .toUtf8());
        // The file starts out readable by group and others, so that a test can see the updater
        // take those rights away.
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }

    // One run of the channel; the messages it shows are answered and returned.
    QList<DialogCall> runUpdate(int canal, std::function<void(TFrmUpdater &)> before = {})
    {
        ScopedDialogScript script;
        // Set before the window runs, so that the messages at the end of the run do not wait for a
        // user.
        script.accept();
        TFrmUpdater::Options options;
        options.programFolder = program;
        options.executable = program + QStringLiteral("kardomir");
        options.sevenZip = sevenZip();
        // Counts the restart instead of starting a program.
        options.restartProgram = [this] { ++restarts; };
        TFrmUpdater window(options);
        // Runs before the channel is chosen below. A test that picks a version here has to choose
        // channel 2 itself first, and the second rg_versaoClick(2) must leave that choice alone.
        if (before)
            before(window);
        window.rg_versaoClick(canal);
        window.btnVerificaClick();
        EXPECT_TRUE(window.aguardarFim(60000));
        // isHidden() looks at the button's own state, so it gives an answer even when the window
        // is not on the screen. It is read here because the window ends with this function.
        image2Shown = !window.findChild<QToolButton *>(QStringLiteral("Image2"))->isHidden();
        return script.calls();
    }

    // Declared before server, so on destruction the server goes first and the folder it serves
    // afterwards.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<kd::net::test::FtpStandin> server;
    QString root, program, beta, tools;
    QByteArray oldProgram, newProgram;
    const QDateTime leiaMeTime = utc(2024, 4, 10, 11, 12, 13);
    int restarts = 0;
    bool image2Shown = false;
};

} // namespace

TEST_F(UpdaterTest, BetaInstallsTheSignedNewerFilesAndRestarts)
{
    const QList<DialogCall> calls = runUpdate(1);

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, DialogCall::Kind::Dialogo);
    EXPECT_EQ(calls[0].text, QStringLiteral("Sistema atualizado com sucesso, e irá reiniciar."));
    EXPECT_EQ(calls[0].title, QStringLiteral("Varentis"));
    EXPECT_EQ(calls[0].dialogoTipo, kd::dialogs::tdtInfo);
    EXPECT_EQ(restarts, 1);

    // The program was moved aside and the package unpacked over the folder, and kept.
    EXPECT_EQ(readFile(program + "kardomir"), newProgram);
    EXPECT_EQ(readFile(program + "kardomir_Backup"), oldProgram);
    EXPECT_EQ(readFile(program + "kardomir.zip"), readFile(beta + "kardomir.zip"));
    // Same server time as the local file: not downloaded.
    EXPECT_EQ(readFile(program + "leia-me.txt"), "leia-me local");
    // Signed through the checksum list.
    EXPECT_EQ(readFile(program + "nota.txt"), "nota nova");
    EXPECT_EQ(readFile(program + "Ferramentas/ferramenta.txt"), "ferramenta");
    // Signatures and the list serve the check only; nothing is left half way.
    EXPECT_FALSE(QFile::exists(program + "kardomir.zip.sig"));
    // The list must not remain in the program folder, although nota.txt could be accepted only
    // through it.
    EXPECT_FALSE(QFile::exists(program + "SHA256SUMS"));
    EXPECT_TRUE(
        QDir(program).entryList({".atualizacao-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

    QStringList texts = logTexts(program + "logUpdate.txt");
    QStringList checked;
    for (const QString &text : texts) {
        if (text.startsWith(QLatin1String("Verificando: ")))
            checked << text;
    }
    // The lines for single files are taken out and compared on their own, sorted, so the test does
    // not depend on the order in which the files are visited. The order of the remaining lines is
    // checked exactly.
    texts.removeIf([](const QString &t) { return t.startsWith(QLatin1String("Verificando: ")); });
    EXPECT_EQ(texts, (QStringList{"Verificando atualizações....", "Atualizando arquivos na Raiz.",
                                  "Arquivos Atualizados.", "Atualizado arquivos na Raiz.",
                                  "Atualizando arquivos de suporte.", "Arquivos Atualizados.",
                                  "Atualizado arquivos de suporte."}));
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"Verificando: " + program + "Ferramentas/ferramenta.txt",
                                    "Verificando: " + program + "kardomir.zip",
                                    "Verificando: " + program + "leia-me.txt",
                                    "Verificando: " + program + "nota.txt"}));
    EXPECT_FALSE(readFile(program + "logUpdate.txt").contains(kPassword.toUtf8()));
    // The file holding the password is kept for its owner alone.
    EXPECT_EQ(QFile::permissions(program + "ini/FTPConfig.ini")
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // A second run finds nothing newer and downloads nothing.
    const auto before = snapshot(program);
    // Now the message speaks of no restart and the counter stays at 1, because the package was not
    // fetched a second time. The equal snapshots also show that kardomir_Backup was not
    // overwritten with the new program.
    const QList<DialogCall> again = runUpdate(1);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].text, QStringLiteral("Sistema atualizado com sucesso!"));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(snapshot(program), before);
    EXPECT_TRUE(image2Shown);
}

// One bad file stops the whole update. In the row for nota.txt the package itself is properly
// signed, yet it may not be installed either, so files have to be checked before the first one is
// put in place.
TEST_F(UpdaterTest, AFileWithoutAValidSignatureRefusesTheUpdateAndChangesNothing)
{
    struct Row
    {
        const char *name;
        const char *refused;
        std::function<void(UpdaterTest &)> spoil;
    };
    // Each row names the file the message must blame. In the row for nota.txt the signature of
    // SHA256SUMS still holds, but the hash listed there no longer fits the changed text. In the
    // last row the settings point to a key file that does not exist, and the missing key must lead
    // to a refusal, not to a skipped check.
    const Row rows[] = {
        {"package altered after signing", "kardomir.zip",
         [](UpdaterTest &t) {
             QFile zip(t.beta + "kardomir.zip");
             zip.open(QIODevice::Append);
             zip.write("x");
             zip.close();
             zip.setFileTime(utc(2024, 3, 5, 14, 30, 15), QFileDevice::FileModificationTime);
         }},
        {"package signed by another key", "kardomir.zip",
         [](UpdaterTest &t) { sign(t.beta + "kardomir.zip", keys().strangerPrivate); }},
        {"package without signature", "kardomir.zip",
         [](UpdaterTest &t) { QFile::remove(t.beta + "kardomir.zip.sig"); }},
        {"file altered after the checksum list was signed", "nota.txt",
         [](UpdaterTest &t) {
             writeFile(t.beta + "nota.txt", "nota trocada", utc(2024, 2, 1, 9, 0, 0));
         }},
        {"no public key in the settings", "kardomir.zip",
         [](UpdaterTest &t) { t.writeSettings(kPassword, t.dir->path() + "/nenhuma.pem"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The damage done by a row stays in the server folder, so each row needs a new one. The
        // fixture has already run this once before the first row.
        SetUp();
        row.spoil(*this);
        // Taken after spoil(), since one row rewrites the settings file inside the program folder.
        const auto before = snapshot(program);

        const QList<DialogCall> calls = runUpdate(1);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].dialogoTipo, kd::dialogs::tdtErro);
        EXPECT_TRUE(calls[0].text.startsWith(
            QStringLiteral("Atualização recusada: o arquivo %1 ").arg(row.refused)))
            << calls[0].text.toStdString();
        EXPECT_TRUE(calls[0].text.endsWith(QStringLiteral("Nenhum arquivo foi substituído.")));
        EXPECT_EQ(restarts, 0);
        EXPECT_TRUE(image2Shown);
        EXPECT_EQ(snapshot(program), before);
        // Exactly one line, so the refusal is neither missing from the log nor written twice.
        EXPECT_TRUE(logTexts(program + "logUpdate.txt")
                        .filter(QStringLiteral("Arquivo recusado: %1 | Motivo: ").arg(row.refused))
                        .size()
                    == 1);
    }
}

// Version folders compare as numbers. Among "3", "10" and "9" the greatest text would be "9", but
// 10 must win, so estavel.txt arrives and antiga.txt does not. No package of the program itself is
// in that folder, hence no restart.
TEST_F(UpdaterTest, StableChannelTakesTheGreatestVersionNumber)
{
    const QString stable = root + QStringLiteral("/release/Estavel/");
    for (const char *version : {"3", "10", "9"})
        QDir().mkpath(stable + version + "/SERVER");
    writeFile(stable + "10/SERVER/estavel.txt", "versao 10", utc(2024, 5, 1, 0, 0, 0));
    sign(stable + "10/SERVER/estavel.txt");
    writeFile(stable + "9/SERVER/antiga.txt", "versao 9", utc(2024, 5, 1, 0, 0, 0));
    sign(stable + "9/SERVER/antiga.txt");

    const QList<DialogCall> calls = runUpdate(0);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].text, QStringLiteral("Sistema atualizado com sucesso!"));
    EXPECT_EQ(calls[0].dialogoTipo, kd::dialogs::tdtInfo);
    EXPECT_EQ(TFrmUpdater::versaoEscolhida(), QStringLiteral("10"));
    EXPECT_EQ(readFile(program + "estavel.txt"), "versao 10");
    EXPECT_FALSE(QFile::exists(program + "antiga.txt"));
    EXPECT_EQ(restarts, 0);
    const QStringList texts = logTexts(program + "logUpdate.txt");
    ASSERT_GE(texts.size(), 4);
    // Only the opening lines are compared; they show that the search for a version comes before
    // the first download.
    EXPECT_EQ(texts.mid(0, 4),
              (QStringList{"Verificando atualizações....", "Procurando versão mais nova.",
                           "Versão mais nova encontrada e selecionada.",
                           "Atualizando arquivos na Raiz."}));

    // A version picked from the list: pressed twice, the list holds each version twice.
    QStringList listed;
    const QList<DialogCall> chosen = runUpdate(2, [&](TFrmUpdater &window) {
        window.rg_versaoClick(2);
        auto *select = window.findChild<QGroupBox *>(QStringLiteral("rg_select"));
        auto *download = window.findChild<QPushButton *>(QStringLiteral("btnVerifica"));
        EXPECT_FALSE(select->isHidden());
        // Channel 2 has no version yet, so the download stays blocked until one is picked from the
        // list.
        EXPECT_FALSE(download->isEnabled());
        window.btn_buscarClick();
        window.btn_buscarClick();
        const auto radios = select->findChildren<QRadioButton *>();
        for (QRadioButton *radio : radios)
            listed << radio->text();
        const auto nine = std::find_if(radios.begin(), radios.end(), [](QRadioButton *r) {
            return r->text() == QLatin1String("9");
        });
        ASSERT_NE(nine, radios.end());
        // The version is chosen by its position among the radio buttons. Since the list holds "9"
        // twice, find_if takes the first, and either would mean the same version.
        window.rg_selectClick(int(nine - radios.begin()));
        EXPECT_TRUE(download->isEnabled());
    });
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"10", "10", "3", "3", "9", "9"}));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].text, QStringLiteral("Sistema atualizado com sucesso!"));
    // The choice by hand replaces the "10" that the stable run before had left in the static
    // value.
    EXPECT_EQ(TFrmUpdater::versaoEscolhida(), QStringLiteral("9"));
    EXPECT_EQ(readFile(program + "antiga.txt"), "versao 9");
}

// Two runs that fail at different points. In the first, the folder "novidades" is no number and
// ends the run although "10" beside it would be usable. In the second the server refuses the
// log-in, and the message may not repeat the password that was tried.
TEST_F(UpdaterTest, ServerAndListingErrorsEndTheRunWithTheirMessage)
{
    const QString stable = root + QStringLiteral("/release/Estavel/");
    QDir().mkpath(stable + "10/SERVER");
    QDir().mkpath(stable + "novidades/SERVER");
    const auto before = snapshot(program);

    const QList<DialogCall> listing = runUpdate(0);
    ASSERT_EQ(listing.size(), 1);
    EXPECT_EQ(listing[0].text,
              QStringLiteral("Erro na Atualização: 'novidades' não é um número de versão válido"));
    EXPECT_EQ(listing[0].dialogoTipo, kd::dialogs::tdtErro);
    EXPECT_TRUE(image2Shown);

    writeSettings(QStringLiteral("senha errada"), keys().publisherPublic);
    const QList<DialogCall> refused = runUpdate(1);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].text.startsWith(
        QStringLiteral("Erro ao acessar o servidor de atualização: \r\nMensagem de Erro: ")));
    EXPECT_FALSE(refused[0].text.contains(QStringLiteral("senha errada")));
    EXPECT_EQ(refused[0].title, QStringLiteral("Varentis"));
    EXPECT_EQ(refused[0].dialogoTipo, kd::dialogs::tdtErro);
    EXPECT_TRUE(image2Shown);
    EXPECT_EQ(restarts, 0);
    auto after = snapshot(program);
    // The settings file was rewritten with the wrong password between the two snapshots, so it is
    // taken out of both before they are compared.
    after.erase("ini/FTPConfig.ini");
    auto expected = before;
    expected.erase("ini/FTPConfig.ini");
    EXPECT_EQ(after, expected);
}

// The own package is recognised for the restart without regard to case, while moving the program
// aside and unpacking depend on the exact name. The message and the restart therefore come, but
// the program file stays as it was.
TEST_F(UpdaterTest, OwnPackageInAnotherCaseAsksForRestartWithoutMovingTheProgram)
{
    QFile::rename(beta + "kardomir.zip", beta + "KARDOMIR.ZIP");
    // The signature is looked up under the file's name plus ".sig", so it has to be renamed along
    // with the package or the update would be refused.
    QFile::rename(beta + "kardomir.zip.sig", beta + "KARDOMIR.ZIP.sig");
    const QList<DialogCall> calls = runUpdate(1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].text, QStringLiteral("Sistema atualizado com sucesso, e irá reiniciar."));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(QFile::exists(program + "KARDOMIR.ZIP"));
    EXPECT_FALSE(QFile::exists(program + "kardomir_Backup"));
    EXPECT_EQ(readFile(program + "kardomir"), oldProgram); // ".ZIP" is not unpacked
}

// Bytes become whole kilobytes first, and the percentage follows from those: 1023 of 2048 bytes is
// nearly half, but 0 KB of 2 KB gives 0%. A file under one kilobyte would have a maximum of 0, so
// it gets 1, and the position goes from 0 to 1 when the file is complete. 1536000 / 1024 = 1500
// shows the dot between thousands.
TEST(UpdaterFigures, WholeKilobytesAndFilesUnderOneKilobyte)
{
    struct Row
    {
        qint64 done, total;
        const char *percent, *kb;
        int position, maximum;
    };
    const Row rows[] = {
        {0, 500, "0%", "0 KB de 0 KB", 0, 1},
        {500, 500, "100%", "0 KB de 0 KB", 1, 1},
        {1536000, 3072000, "50%", "1.500 KB de 3.000 KB", 1500, 3000},
        {1023, 2048, "0%", "0 KB de 2 KB", 0, 2},
        {5 * 1024 * 1024 * 1024LL, 5 * 1024 * 1024 * 1024LL, "100%",
         "5.242.880 KB de 5.242.880 KB", 5242880, 5242880},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.done);
        const TFrmUpdater::Figures f = TFrmUpdater::figures(row.done, row.total);
        EXPECT_EQ(f.porcentagem, QLatin1String(row.percent));
        EXPECT_EQ(f.kbTransferidos, QLatin1String(row.kb));
        EXPECT_EQ(f.posicao, row.position);
        EXPECT_EQ(f.maximo, row.maximum);
    }
}

// The list and its search button belong to channel 2. Going back to channel 1 hides the list and
// frees the download again, as no version has to be picked there.
TEST(UpdaterWindow, ChannelChoiceShowsTheVersionList)
{
    ScopedDialogScript script;
    TFrmUpdater window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Atualização Varentis"));
    auto *select = window.findChild<QGroupBox *>(QStringLiteral("rg_select"));
    auto *search = window.findChild<QPushButton *>(QStringLiteral("btn_buscar"));
    auto *download = window.findChild<QPushButton *>(QStringLiteral("btnVerifica"));
    ASSERT_TRUE(select && search && download);
    EXPECT_TRUE(select->isHidden());
    EXPECT_EQ(download->text(), QStringLiteral("Baixar Atualizações"));
    window.rg_versaoClick(2);
    EXPECT_EQ(window.canal(), 2);
    EXPECT_FALSE(select->isHidden());
    EXPECT_FALSE(search->isHidden());
    EXPECT_FALSE(download->isEnabled());
    window.rg_versaoClick(1);
    EXPECT_TRUE(select->isHidden());
    EXPECT_TRUE(download->isEnabled());
}

// Does without runUpdate(), because the cancel has to fall between the start and the wait for the
// end. The run still ends in the ordinary way, with one message and Image2 shown, but without a
// restart or a changed file.
TEST_F(UpdaterTest, CancelledRunInstallsNothing)
{
    const auto before = snapshot(program);
    ScopedDialogScript script;
    script.accept();
    TFrmUpdater::Options options;
    options.programFolder = program;
    options.executable = program + QStringLiteral("kardomir");
    options.sevenZip = sevenZip();
    options.restartProgram = [this] { ++restarts; };
    TFrmUpdater window(options);
    window.rg_versaoClick(1);
    window.btnVerificaClick();
    // Long before the run can reach its installation step.
    window.cancelar();
    ASSERT_TRUE(window.aguardarFim(60000));
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text, QStringLiteral("Atualização cancelada."));
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(window.findChild<QToolButton *>(QStringLiteral("Image2"))->isHidden());
    EXPECT_EQ(snapshot(program), before);
}

// A log that already holds 3000 lines is emptied before the next entry, and a note about it
// becomes the first line. The wrong password ends the run early, so only one more text follows and
// the whole log can be compared.
TEST_F(UpdaterTest, LogRestartsAfter3000Lines)
{
    QByteArray full;
    // The lines carry a stamp of the usual form, so that logTexts() would accept them if they were
    // still there.
    for (int i = 0; i < 3000; ++i)
        full += "[01/01/2024 00:00:00] : linha\n";
    writeFile(program + "logUpdate.txt", full);
    writeSettings(QStringLiteral("senha errada"), keys().publisherPublic);
    runUpdate(1);
    EXPECT_EQ(logTexts(program + "logUpdate.txt"),
              (QStringList{"Limite de Linhas Atingido! Limpando log...",
                           "Verificando atualizações...."}));
}
