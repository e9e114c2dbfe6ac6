/*
 * Checks the window that brings a newer program file from a server folder into the local program
 * folder. The fixture lays out both folders in a scratch directory; executar() then compares the
 * version marked in the server's file with that of the kept copy, asks before replacing an
 * existing one and copies. A dialog script supplies the answers and records the questions.
 * CopyFile() is also called directly, to watch the gauge and to see what a failed copy leaves
 * behind.
 */
#include "testfiles.h"

#include "frame/update/tfrmcopia_arquivo.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <optional>

using namespace kd::frame;
using namespace kd::frame::test;
using kd::dialogs::Button;
using kd::dialogs::ScopedDialogScript;

namespace {

const QString kQuestion = QStringLiteral(
    "O arquivo-destino da cópia de segurança já existe \r\nDeseja sobrepôr o mesmo com a "
    "nova cópia ?");

class CopiaArquivoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = scratch(QStringLiteral("copia"));
        ASSERT_TRUE(dir->isValid());
        program = dir->path() + QStringLiteral("/programa/");
        QDir().mkpath(program);
        options.programFolder = program;
        // "<host>" stands for the host name given to the window; with "servidor" the path becomes
        // the one in serverFile.
        options.serverFolder = dir->path() + QStringLiteral("/mnt/<host>/atualizacao/");
        serverFile = dir->path() + QStringLiteral("/mnt/servidor/atualizacao/kardomir");
        kept = program + QStringLiteral("atualizacao/kardomir");
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString program;
    QString serverFile;
    QString kept;
    Tfrmcopia_arquivo::Options options;
    const QDateTime serverTime{QDate(2024, 6, 1), QTime(10, 20, 31, 700)};
    const QDateTime keptTime{QDate(2023, 1, 2), QTime(8, 0, 0)};
};

} // namespace

TEST_F(CopiaArquivoTest, CopiesAHigherServerVersionAndTakesItsTime)
{
    struct Row
    {
        const char *name;
        const char *serverVersion;
        std::optional<const char *> keptVersion; // none: no kept copy yet
        std::optional<Button> answer;            // none: no question expected
        bool copied;
        bool timeTaken;
    };
    const Row rows[] = {
        {"no kept copy yet", "5.9.0.1", std::nullopt, std::nullopt, true, true},
        {"lower kept copy, user keeps it", "5.9.0.2", "5.9.0.1", Button::No, false, true},
        {"5.10.0.1 over 5.9.0.1", "5.10.0.1", "5.9.0.1", Button::Yes, true, true},
        {"equal versions", "5.9.0.1", "5.9.0.1", std::nullopt, false, false},
        {"kept copy is higher", "5.9.0.1", "5.10.0.0", std::nullopt, false, false},
        {"kept copy without version", "1.0.0.0", "", Button::Yes, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one folder, so the copy left by the row before must go, or the row
        // without a kept copy could find one.
        QFile::remove(kept);
        QDir(program + QStringLiteral("atualizacao")).removeRecursively();
        const QByteArray serverBytes = programBytes(row.serverVersion, "servidor");
        writeFile(serverFile, serverBytes, serverTime);
        QByteArray keptBytes;
        if (row.keptVersion) {
            keptBytes = QByteArray(*row.keptVersion).isEmpty()
                            ? QByteArray("sem versao")
                            : programBytes(*row.keptVersion, "antigo");
            writeFile(kept, keptBytes, keptTime);
        }

        ScopedDialogScript script;
        if (row.answer)
            script.answer(*row.answer);
        Tfrmcopia_arquivo window(QStringLiteral("servidor"), options);
        window.executar();

        if (row.answer) {
            ASSERT_EQ(script.calls().size(), 1);
            EXPECT_EQ(script.calls()[0].title, QStringLiteral("Segurança"));
            EXPECT_EQ(script.calls()[0].text, kQuestion);
            EXPECT_EQ(script.calls()[0].icon, kd::dialogs::Icon::Question);
            EXPECT_EQ(script.calls()[0].buttons, Button::Yes | Button::No);
        } else {
            EXPECT_TRUE(script.calls().isEmpty());
        }
        EXPECT_EQ(readFile(kept), row.copied ? serverBytes : keptBytes);
        // The time is taken in whole seconds: 10:20:31.700 on the server becomes 10:20:31.000 on
        // the kept copy.
        const QDateTime expected = row.timeTaken ? serverTime.addMSecs(-serverTime.time().msec())
                                                 : keptTime;
        if (row.keptVersion || row.copied) {
            EXPECT_EQ(modified(kept), expected);
        }
    }
}

// "servidor/../servidor" would lead back to the folder where the file does exist. That nothing is
// copied there shows that the host name itself is refused, not merely that a file was missing.
TEST_F(CopiaArquivoTest, NothingHappensWithoutAServerFileOrWithAHostThatLeavesTheFolder)
{
    for (const QString &host :
         {QStringLiteral("outro"), QStringLiteral(".."), QStringLiteral("servidor/../servidor")}) {
        SCOPED_TRACE(host.toStdString());
        writeFile(serverFile, programBytes("9.0.0.0"), serverTime);
        ScopedDialogScript script;
        Tfrmcopia_arquivo window(host, options);
        window.executar();
        EXPECT_FALSE(QFile::exists(kept));
        EXPECT_TRUE(script.calls().isEmpty());
    }
    Tfrmcopia_arquivo window(QStringLiteral("servidor"), options);
    EXPECT_EQ(window.sourcePath(), serverFile);
    EXPECT_EQ(window.keptCopyPath(), kept);
}

// The gauge moves once for each block, and the last block may be short: 3 * 8194 + 5 = 24587 bytes
// are three full blocks and one of 5 bytes, so 4 steps. An empty file gives no step.
TEST_F(CopiaArquivoTest, CopiesInBlocksOf8194BytesWithTheGauge)
{
    struct Row
    {
        qint64 size;
        int blocks;
    };
    for (const Row row : {Row{0, 0}, Row{8194, 1}, Row{8195, 2}, Row{3 * 8194 + 5, 4}}) {
        SCOPED_TRACE(row.size);
        QByteArray bytes;
        // The pattern repeats after 251 bytes and 8194 is no multiple of 251, so a block written
        // twice or out of order would change the content.
        for (qint64 i = 0; i < row.size; ++i)
            bytes += char(i * 7 % 251);
        const QString source = dir->path() + QStringLiteral("/origem.bin");
        const QString target = dir->path() + QStringLiteral("/destino-%1/copia.bin").arg(row.size);
        writeFile(source, bytes);

        Tfrmcopia_arquivo window(QStringLiteral("servidor"), options);
        auto *gauge = window.findChild<QProgressBar *>(QStringLiteral("ga_copia"));
        ASSERT_NE(gauge, nullptr);
        QList<int> steps;
        QObject::connect(gauge, &QProgressBar::valueChanged, [&](int v) {
            // Setting the gauge back to 0 is not a copied block.
            if (v > 0)
                steps << v;
        });
        ScopedDialogScript script; // a missing folder is created without a question
        EXPECT_TRUE(window.CopyFile(source, target));
        EXPECT_EQ(readFile(target), bytes);
        EXPECT_EQ(steps.size(), row.blocks);
        EXPECT_EQ(gauge->maximum(), row.size);
        EXPECT_EQ(gauge->value(), row.size);
    }
}

// A folder in place of the source cannot be read as a file, so CopyFile() fails while the target
// already exists. The old copy must survive byte for byte, so the target may not be emptied before
// the new content is complete.
TEST_F(CopiaArquivoTest, AFailedCopyLeavesTheKeptCopyWhole)
{
    writeFile(kept, programBytes("1.0.0.0", "antigo"), keptTime);
    const QString unreadable = dir->path() + QStringLiteral("/pasta");
    QDir().mkpath(unreadable);
    ScopedDialogScript script;
    // Ready for a question about overwriting, since the target exists.
    script.answer(Button::Yes);
    Tfrmcopia_arquivo window(QStringLiteral("servidor"), options);
    EXPECT_THROW(window.CopyFile(unreadable, kept), CopyError);
    EXPECT_EQ(readFile(kept), programBytes("1.0.0.0", "antigo"));
}

TEST(CopiaArquivoWindow, CaptionLabelAndGauge)
{
    ScopedDialogScript script;
    Tfrmcopia_arquivo window(QStringLiteral("servidor"), {});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Atualizando Sistema..."));
    EXPECT_NE(window.findChild<QProgressBar *>(QStringLiteral("ga_copia")), nullptr);
    bool labelFound = false;
    for (auto *label : window.findChildren<QLabel *>())
        labelFound |= label->text() == QStringLiteral("Aguarde... Copiando Arquivo....");
    EXPECT_TRUE(labelFound);
    // 230 / 255 is about 0.902; the tolerance leaves room for rounding of the opacity.
    EXPECT_NEAR(window.windowOpacity(), 230.0 / 255.0, 0.01);
}
