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
//
// Outside platform/text it also fails on
//
//   4. a refusal turned into a value in a function that reads a widget's text (a person's
//      "abc" becomes 0 without a word): parseFloat(...).value_or(...), or any parser of the
//      file's own answering 0 when it fails ("parseMoney(e->text(), &v) ? v : 0.0");
//   5. '.' stripped from text in a function that reads typed text or turns text into a
//      number ("10.25" becomes 1025): the reader knows the separators;
//   6. a window (a class deriving from QDialog, QWidget, QMainWindow or another window of
//      src/) that reads one of its line edits as a number by hand instead of through the box
//      (ui::boxNumber/boxMoney/NumberBoxes, numberIn);
//   7. a local cent helper (a function or lambda named cents, centavos, roundCents...):
//      amounts are text::Money and roundToCents lives in platform/text.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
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

// Files whose text is no person's typing, each for the reason given.
const Exempt kUnboxed[] = {
    {"src/platform/report/report.cpp", "a printed report's own cells, read for a spreadsheet"},
    {"src/boleto/valores.cpp", "the slips' whole cents of a remittance field; rounded by "
                               "text::divideRounded"},
    {"src/boleto/valores.h", "the slips' whole cents of a remittance field (valores.cpp)"},
};

bool boxed(const QString &relative)
{
    if (relative.startsWith(QLatin1String("src/platform/text/")))
        return false;
    for (const Exempt &e : kUnboxed) {
        if (relative == QLatin1String(e.file))
            return false;
    }
    return relative.startsWith(QLatin1String("src/"));
}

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

// The code with comments and string literals taken out but character literals kept, so
// remove('.') can be told from remove('/').
QString codeWithCharacters(QString text)
{
    static const QRegularExpression block(QStringLiteral(R"(/\*.*?\*/)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression literal(QStringLiteral(R"("(\\.|[^"\\\n])*")"));
    static const QRegularExpression line(QStringLiteral(R"(//[^\n]*)"));
    text.replace(literal, QStringLiteral("\"\""));
    text.replace(block, QStringLiteral(" "));
    text.replace(line, QString());
    return text;
}

struct Chunk
{
    int line; // where it begins
    QString code;
};

// The code cut where a line holds a lone "}" or "};" (the end of a function or class of the
// file's top level, in the house style), so a chunk is about one function.
QList<Chunk> chunksOf(const QString &code)
{
    QList<Chunk> chunks;
    int start = 0;
    int line = 1;
    int startLine = 1;
    for (int i = 0; i < code.size(); ++i) {
        if (code.at(i) != QLatin1Char('\n'))
            continue;
        ++line;
        const QString next = code.mid(i + 1, 3);
        if (next.startsWith(QLatin1String("}\n")) || next.startsWith(QLatin1String("};"))
            || next == QLatin1String("}")) {
            chunks.append({startLine, code.mid(start, i + 3 - start)});
            start = i + 3;
            startLine = line;
        }
    }
    chunks.append({startLine, code.mid(start)});
    return chunks;
}

const QRegularExpression &widgetText()
{
    static const QRegularExpression re(
        QStringLiteral(R"(\b(text|currentText|displayText|toPlainText|cleanText)\(\))"));
    return re;
}

// Rules 4, 5 and 7 over one file: where and what.
QList<Finding> boxRules(const QString &file, const QString &source)
{
    static const QRegularExpression valueOr(
        QStringLiteral(R"(\b(parseFloat|readDecimal)\s*\([^;]*\)\s*\.\s*value_or\s*\()"));
    // A parser's failure answered with a zero: "parseMoney(t, &v) ? v : 0.0".
    static const QRegularExpression zeroOnFailure(QStringLiteral(
        R"(\b\w*(parse|read)\w*\s*\([^;?]*\)\s*\?[^;:]*:\s*[-+]?0(\.0*)?[fF]?\s*[;)])"));
    static const QRegularExpression dot(QStringLiteral(
        R"(\bremove\s*\(\s*(QLatin1Char\s*\(\s*'\.'\s*\)|QChar\s*\(\s*'\.'\s*\)|'\.')\s*\))"));
    static const QRegularExpression number(QStringLiteral(
        R"(\b(toDouble|toFloat|parseFloat|readNumber|readMoney|readDecimal)\s*\()"));
    static const QRegularExpression centHelper(QStringLiteral(
        R"((^|\n)\s*(static\s+|inline\s+|constexpr\s+)*(double|float|qint64|qlonglong|long long|std::int64_t|int64_t|text::Money|Money)\s+(\w*[Cc]ents|\w*[Cc]entavos|round2|arredonda\w*)\s*\(|\bauto\s+(\w*[Cc]ents|\w*[Cc]entavos|round2)\s*=\s*\[)"));
    QList<Finding> found;
    const QString code = codeWithCharacters(source);
    for (const Chunk &chunk : chunksOf(code)) {
        const auto at = [&](int offset) {
            return file + QLatin1Char(':')
                   + QString::number(chunk.line
                                     + int(chunk.code.left(offset).count(QLatin1Char('\n'))));
        };
        const bool readsTyped = widgetText().match(chunk.code).hasMatch();
        if (readsTyped) {
            for (const QRegularExpression *rule : {&valueOr, &zeroOnFailure}) {
                const QRegularExpressionMatch m = rule->match(chunk.code);
                if (m.hasMatch())
                    found.append({at(int(m.capturedStart())), m.captured().simplified()});
            }
        }
        const QRegularExpressionMatch d = dot.match(chunk.code);
        if (d.hasMatch() && (readsTyped || number.match(chunk.code).hasMatch()))
            found.append({at(int(d.capturedStart())), d.captured().simplified()});
        const QRegularExpressionMatch c = centHelper.match(chunk.code);
        if (c.hasMatch())
            found.append({at(int(c.capturedStart(0))), c.captured().simplified()});
    }
    return found;
}

// The window classes of the sources: those deriving from QDialog, QWidget or QMainWindow,
// and from any of those, found by their base classes in every header.
QStringList windowClasses(const QMap<QString, QString> &headers)
{
    static const QRegularExpression decl(
        QStringLiteral(R"(\bclass\s+(?:[A-Z_]+_EXPORT\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{)"));
    QMap<QString, QStringList> bases;
    for (const QString &text : headers) {
        QRegularExpressionMatchIterator it = decl.globalMatch(codeOnly(text));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            QStringList list;
            for (QString base : m.captured(2).split(QLatin1Char(','))) {
                base = base.trimmed();
                base.remove(
                    QRegularExpression(QStringLiteral(R"(^(public|protected|private)\s+)")));
                base = base.section(QLatin1String("::"), -1).section(QLatin1Char('<'), 0, 0);
                list << base.trimmed();
            }
            bases[m.captured(1)] << list;
        }
    }
    QStringList windows{QStringLiteral("QDialog"), QStringLiteral("QWidget"),
                        QStringLiteral("QMainWindow")};
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
            if (windows.contains(it.key()))
                continue;
            for (const QString &b : it.value()) {
                if (windows.contains(b)) {
                    windows << it.key();
                    grew = true;
                    break;
                }
            }
        }
    }
    return windows.mid(3);
}

// Rule 6 over one file: a statement of a window's member that reads a line edit's text as a
// number with the reader instead of through the box.
QList<Finding> handReadBoxes(const QString &file, const QString &source,
                             const QStringList &windows)
{
    static const QRegularExpression member(QStringLiteral(R"(\b(\w+)::\w+\s*\()"));
    static const QRegularExpression handRead(QStringLiteral(
        R"(\b(parseFloat|readNumber|readMoney|readDecimal4?)\s*\([^;]*\b(text|displayText)\(\))"));
    QList<Finding> found;
    const QString code = codeOnly(source);
    bool isWindow = false;
    QRegularExpressionMatchIterator it = member.globalMatch(code);
    while (it.hasNext() && !isWindow)
        isWindow = windows.contains(it.next().captured(1));
    if (!isWindow)
        return found;
    QRegularExpressionMatchIterator reads = handRead.globalMatch(code);
    while (reads.hasNext()) {
        const QRegularExpressionMatch m = reads.next();
        const int line = int(code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
        found.append({file + QLatin1Char(':') + QString::number(line), m.captured().simplified()});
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

TEST(TypedNumbers, TheBoxRulesFindRefusalsTurnedIntoValuesStrippedPointsAndCentHelpers)
{
    struct Row
    {
        const char *code;
        bool found;
    };
    const Row rows[] = {
        {"void f()\n{\n    double v = text::parseFloat(edit->text()).value_or(0);\n}\n", true},
        {"void f()\n{\n    const QString t = m_box->text();\n    x = "
         "parseFloat(t).value_or(0.0);\n}\n",
         true},
        {"void f(const QVariant &v)\n{\n    x = parseFloat(v.toString()).value_or(0);\n}\n",
         false},
        {"double F::amount(QLineEdit *e) const\n{\n    double v = 0;\n    return "
         "parseMoney(e->text(), &v) ? v : 0.0;\n}\n",
         true},
        {"void f()\n{\n    const double v = readValor(m_e->text()) ? last : 0;\n}\n", true},
        {"void f()\n{\n    if (!parseMoney(m_e->text(), &v))\n        return;\n    x = v > 0 ? v "
         ": 0;\n}\n",
         false},
        {"double n(const QString &typed)\n{\n    QString t = typed;\n    "
         "t.remove(QLatin1Char('.'));\n"
         "    return t.toDouble();\n}\n",
         true},
        {"void f()\n{\n    QString c = e->text();\n    c.remove('.');\n}\n", true},
        {"QString digits(QString cnpj)\n{\n    return cnpj.remove('/');\n}\n", false},
        {"double cents(double v)\n{\n    return v;\n}\n", true},
        {"    const auto cents = [](double v) { return v; };\n", true},
        {"double total(double v)\n{\n    return roundToCents(v);\n}\n", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(!boxRules(QStringLiteral("x.cpp"), QString::fromUtf8(row.code)).isEmpty(),
                  row.found);
    }
    const QMap<QString, QString> headers{
        {QStringLiteral("a.h"), QStringLiteral("class Pay : public QDialog\n{\n};\n"
                                               "class Sub final : public kd::Pay\n{\n};\n"
                                               "class Plain\n{\n};\n")}};
    const QStringList windows = windowClasses(headers);
    EXPECT_TRUE(windows.contains(QStringLiteral("Pay")));
    EXPECT_TRUE(windows.contains(QStringLiteral("Sub")));
    EXPECT_FALSE(windows.contains(QStringLiteral("Plain")));
    EXPECT_FALSE(
        handReadBoxes(QStringLiteral("s.cpp"),
                      QStringLiteral("void Sub::go()\n{\n    v = text::readNumber(m_e->text(), "
                                     "\"Valor\");\n}\n"),
                      windows)
            .isEmpty());
    EXPECT_TRUE(handReadBoxes(QStringLiteral("p.cpp"),
                              QStringLiteral("void Plain::go()\n{\n    v = text::readNumber(t, "
                                             "\"Valor\");\n    w = ui::boxMoney(m_e);\n}\n"),
                              windows)
                    .isEmpty());
}

TEST(TypedNumbers, EveryFolderReadsTypedNumbersThroughTheBox)
{
    const QDir root(QStringLiteral(KARDOMIR_SOURCE_DIR));
    ASSERT_TRUE(root.exists(QStringLiteral("src")));
    QMap<QString, QString> sources;
    QDirIterator it(root.filePath(QStringLiteral("src")), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        sources.insert(root.relativeFilePath(path), QString::fromUtf8(file.readAll()));
    }
    QMap<QString, QString> headers;
    for (auto s = sources.cbegin(); s != sources.cend(); ++s) {
        if (s.key().endsWith(QLatin1String(".h")))
            headers.insert(s.key(), s.value());
    }
    const QStringList windows = windowClasses(headers);
    ASSERT_TRUE(windows.contains(QStringLiteral("RegisterWindow"))) << "no window class found";
    QStringList faults;
    for (auto s = sources.cbegin(); s != sources.cend(); ++s) {
        if (!boxed(s.key()) || exempt(s.key()))
            continue;
        QList<Finding> found = boxRules(s.key(), s.value());
        found << handReadBoxes(s.key(), s.value(), windows);
        for (const Finding &f : found)
            faults << f.where + QStringLiteral(": ") + f.statement.left(160);
    }
    EXPECT_TRUE(faults.isEmpty()) << "typed numbers not through the box:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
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
