// Printouts draw with the Liberation files the program loads itself, whatever fonts the
// machine has: the family a template names never goes through the machine's substitution.
#include "platform/report/printfonts.h"
#include "platform/report/report.h"

#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace kd::report;

namespace {

TEST(PrintFontsTest, TemplateFamiliesDrawWithTheirMetricCompatibleLiberationFiles)
{
    ASSERT_EQ(printFontsProblem(), QString());
    struct Case
    {
        const char *family;
        const char *file;
        bool bold;
    };
    const Case cases[] = {
        {"Arial", "LiberationSans-Regular", false},
        {"Arial", "LiberationSans-Bold", true},
        {"Helvetica", "LiberationSans-Regular", false},
        {"Times New Roman", "LiberationSerif-Regular", false},
        {"Courier New", "LiberationMono-Bold", true},
        {"Arial Narrow", "LiberationSansNarrow-Regular", false},
        {"Comic Sans MS", "LiberationSans-Regular", false}, // any other family
        {"Nimbus Sans", "LiberationSans-Regular", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        QByteArray xml = R"(<report name="f"><page size="A4"><data name="D" height="6">)"
                         R"(<text left="0" top="0" width="190" height="6" size="9" font=")";
        xml += QByteArray(c.family) + "\" bold=\"" + (c.bold ? "true" : "false")
               + R"(">Nota Fiscal Eletrônica</text></data></page></report>)";
        Report report;
        ASSERT_TRUE(report.loadFromText(xml)) << report.errorString().toStdString();
        ASSERT_TRUE(report.prepare());
        ASSERT_EQ(report.pages().size(), 1);
        const QFont font = report.pages()[0].items.at(0).font;
        EXPECT_EQ(QFontInfo(font).family(), font.family());
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 9);
        // The outlines drawn are those of the file itself: its header table (version,
        // checksum, dates) is the file's own.
        const QRawFont drawn = QRawFont::fromFont(font);
        const QRawFont file(QStringLiteral("/usr/share/fonts/truetype/liberation/%1.ttf")
                                .arg(QLatin1String(c.file)),
                            12);
        ASSERT_TRUE(file.isValid());
        EXPECT_EQ(drawn.familyName(), file.familyName());
        EXPECT_EQ(drawn.styleName(), file.styleName());
        EXPECT_EQ(drawn.fontTable("head"), file.fontTable("head"));
    }
}

} // namespace
