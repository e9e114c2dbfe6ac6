// Qt's file chooser, started as the program starts on a machine left at another language:
// its labels, buttons, headers, types and dates are Portuguese. Its picture is left under
// build/test-artifacts/ to look at.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The language settings of a machine, applied on top of the environment the tests run in.
struct Machine
{
    const char *name;
    QList<QPair<QString, QString>> environment; // empty value: unset
};

TEST(QtDialogsInPortuguese, TheFileChooserSpeaksPortugueseOnAMachineLeftAtC)
{
    // LC_ALL overrides LANG and the other LC_ variables. The first machine therefore has it unset,
    // so that LANG counts, and the second has it at C over an English LANG.
    const Machine machines[] = {
        {"LANG_C", {{"LANG", "C"}, {"LC_ALL", ""}, {"LC_TIME", ""}, {"LANGUAGE", ""}}},
        {"LC_ALL_C", {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C"}, {"LANGUAGE", "en_US"}}},
    };
    const QString artifacts = QStringLiteral(KARDOMIR_BINARY_DIR
                                             "/test-artifacts/"
                                             "QtDialogsInPortuguese.TheFileChooser");
    // Unlike the temporary folder below, this one is kept, and the program that draws the picture
    // gets a path inside it.
    QDir().mkpath(artifacts);
    // English a person would see in the chooser, and its dates in English.
    static const QRegularExpression english(
        QStringLiteral("\\b(Folder|Look in|File name|Files of type|Open|Cancel|Save|Name|Size|"
                       "Type|Date Modified|Computer|Drive|File|Dec|Jan)\\b"));
    // Day, month and four-digit year followed by the time, as in "07/03/2025 09:05". The pattern
    // has no end mark, so seconds may follow.
    static const QRegularExpression shortDate(
        QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}"));
    for (const Machine &machine : machines) {
        SCOPED_TRACE(machine.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // Starts from the full environment, so that the program still finds its libraries, and
        // then changes just the variables listed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : machine.environment) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        // Draws without a screen, so the test also runs where there is no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A process of its own, because these variables must be in place before the program
        // starts. Changing them in the running test would come too late.
        QProcess picture;
        picture.setProcessEnvironment(environment);
        const QString png = artifacts + QLatin1Char('/') + QString::fromLatin1(machine.name)
                            + QStringLiteral(".png");
        picture.start(QStringLiteral(FILEDIALOG_PICTURE), {folder.path(), png});
        // Fails both when the program does not start and when it takes longer than a minute.
        ASSERT_TRUE(picture.waitForFinished(60000));
        ASSERT_EQ(picture.exitCode(), 0) << picture.readAllStandardError().toStdString();
        // Shortcut marks ("&Abrir") are no part of what is read.
        const QStringList lines = QString::fromUtf8(picture.readAllStandardOutput())
                                      .remove(QLatin1Char('&'))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_TRUE(QFile::exists(png));
        // Without these two flags a program that printed no entries would pass the loop below.
        bool folderShown = false;
        bool fileShown = false;
        for (const QString &line : lines) {
            SCOPED_TRACE(line.toStdString());
            // A line is a kind followed by its texts, separated by tabs. For an entry these are
            // the name, the type and the date. The kind is the program's own mark and not part of
            // the chooser, so the search for English skips it.
            const QStringList cells = line.split(QLatin1Char('\t'));
            for (const QString &cell : cells.mid(1))
                EXPECT_FALSE(english.match(cell).hasMatch());
            if (cells.value(0) != QLatin1String("entry"))
                continue;
            // value() gives an empty text for a missing cell, so a short line fails the check and
            // does not crash the test.
            EXPECT_TRUE(shortDate.match(cells.value(3)).hasMatch());
            if (cells.value(1) == QLatin1String("NOTAS")) {
                folderShown = true;
                EXPECT_EQ(cells.value(2), QStringLiteral("Pasta"));
            } else if (cells.value(1) == QLatin1String("estoque.txt")) {
                fileShown = true;
            }
        }
        EXPECT_TRUE(folderShown && fileShown) << lines.join(QLatin1Char('\n')).toStdString();
        // The expected label has no shortcut mark, since all of them were removed from the output
        // above.
        EXPECT_TRUE(lines.contains(QStringLiteral("label\tNome do arquivo:")))
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("header\tTipo")));
    }
}

} // namespace
