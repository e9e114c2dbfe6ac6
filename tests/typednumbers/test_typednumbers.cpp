// Every number a person types is read by the one reader in platform/text (parseFloat,
// readNumber). This test reads the sources of src/ and fails on a statement that turns text
// into a double another way:
//
//   1. a text handed to toDouble(...): QLocale's reading ("brazil.toDouble(box->text())");
//      QString's and QVariant's toDouble() take no text, only an optional &ok;
//   2. a widget's text() / currentText() / displayText() / toPlainText() / cleanText() read
//      with toDouble in the same statement ("edit->text().toDouble(&ok)");
//   3. QString editing right before toDouble ("s.trimmed().toDouble()",
//      "s.remove('.').toDouble()"): the hand-made separator rules the reader replaces.
//
// Comments and the text of string and character literals are left out; a statement is what
// stands between two semicolons, so a call split over lines is seen whole. Values read from
// the database (QVariant::toDouble()) are not text and pass. The few files below read text
// that no person types, each for the reason given.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Exempt
{
    const char *file;
    const char *reason;
};

const Exempt kExempt[] = {
    {"src/nfe/services/tfisdfe.cpp", "layout versions of the tax authority's files (\"4.00\")"},
    {"src/platform/report/reporttemplate.cpp", "attributes of our own template files"},
    {"src/frame/update/versionfolders.cpp", "version folder names on the update server"},
};

bool exempt(const QString &relative)
{
    for (const Exempt &e : kExempt) {
        if (relative == QLatin1String(e.file))
            return true;
    }
    return false;
}

// The code of a file with comments and the text of literals taken out.
QString codeOnly(QString text)
{
    static const QRegularExpression block(QStringLiteral(R"(/\*.*?\*/)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression literal(
        QStringLiteral(R"("(\\.|[^"\\\n])*"|'(\\.|[^'\\\n])')"));
    static const QRegularExpression line(QStringLiteral(R"(//[^\n]*)"));
    text.replace(literal, QStringLiteral("\"\""));
    text.replace(block, QStringLiteral(" "));
    text.replace(line, QString());
    return text;
}

struct Finding
{
    QString where;
    QString statement;
};

// Every statement of the code that reads text as a double; where: "file:line".
QList<Finding> typedTextReadAsDouble(const QString &file, const QString &source)
{
    static const QRegularExpression rules[] = {
        QRegularExpression(QStringLiteral(R"(\btoDouble\(\s*(?!\)|&|nullptr))")),
        QRegularExpression(QStringLiteral(
            R"(\b(text|currentText|displayText|toPlainText|cleanText)\(\)[^;]*\btoDouble\()")),
        QRegularExpression(QStringLiteral(R"(\.(trimmed|simplified)\(\)\s*\.toDouble\()")),
        QRegularExpression(QStringLiteral(
            R"(\.(remove|replace|chopped|mid|left|right)\([^;]*?\)\s*\.toDouble\()")),
    };
    QList<Finding> found;
    const QString code = codeOnly(source);
    int start = 0;
    while (start < code.size()) {
        int end = code.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            end = int(code.size());
        const QString statement = code.mid(start, end - start).simplified();
        for (const QRegularExpression &rule : rules) {
            if (rule.match(statement).hasMatch()) {
                // The line where the statement's own text begins.
                int first = start;
                while (first < end && code.at(first).isSpace())
                    ++first;
                const int line = int(code.left(first).count(QLatin1Char('\n'))) + 1;
                found.append({file + QLatin1Char(':') + QString::number(line), statement});
                break;
            }
        }
        start = end + 1;
    }
    return found;
}

TEST(TypedNumbers, TheRulesTellTypedTextFromDatabaseValues)
{
    struct Row
    {
        const char *code;
        bool found;
    };
    const Row rows[] = {
        {"double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(e->text().trimmed());",
         true},
        {"const double v = brazil().toDouble(\n    box->text().remove(QLatin1Char('.')));", true},
        {"double v = br.toDouble(price, &ok);", true},
        {"double v = m_edit->text().toDouble(&ok);", true},
        {"double v = combo->currentText().replace(',', '.').toDouble();", true},
        {"double v = typed.trimmed().toDouble(&ok);", true},
        {"double v = q.value(3).toDouble();", false},
        {"double v = value.toDouble(&ok);", false},
        {"label->setText(money(q.value(4).toDouble()));", false},
        {"// brazil.toDouble(box->text()) was the old reading\ndouble v = 0;", false},
        {"QString s = \"x.toDouble(y)\";", false},
        {"return {sale.value(0).toString().trimmed(), toCents(sale.value(1).toDouble())};", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(
            !typedTextReadAsDouble(QStringLiteral("x.cpp"), QString::fromUtf8(row.code)).isEmpty(),
            row.found);
    }
}

TEST(TypedNumbers, NoSourceOutsideTheReaderTurnsTypedTextIntoADouble)
{
    const QDir root(QStringLiteral(KARDOMIR_SOURCE_DIR));
    ASSERT_TRUE(root.exists(QStringLiteral("src")));
    QStringList faults;
    int files = 0;
    QDirIterator it(root.filePath(QStringLiteral("src")), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("src/platform/text/")) || exempt(relative))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        ++files;
        for (const Finding &f : typedTextReadAsDouble(relative, QString::fromUtf8(file.readAll())))
            faults << f.where + QStringLiteral(": ") + f.statement.left(160);
    }
    ASSERT_GT(files, 0) << "no source read";
    EXPECT_TRUE(faults.isEmpty()) << "typed text read without kd::text::parseFloat/readNumber:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
