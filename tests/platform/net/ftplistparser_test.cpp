/*
 * Feeds raw directory listings to the parser as bytes, with no server involved, and checks the
 * entries that come out. parseList() handles Unix and DOS style LIST lines, parseMlsd() the fact
 * lines of MLSD. The last test holds both to the same rule: an entry whose name could point
 * outside the download folder never reaches the caller.
 */
#include "platform/net/ftplistparser.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace kd::net;

namespace {

// Seconds default to 0 because the LIST lines used here stop at the minute.
QDateTime utcAt(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

} // namespace

TEST(FtpListParser, ListLinesOfUnixAndDosServers)
{
    // A fixed date keeps the year guess repeatable: seen from 10 February 2025, Jan 31 falls in
    // 2025, while Dec 24 would lie ahead and so becomes 2024.
    const QDateTime now = utcAt(2025, 2, 10, 12, 0);
    struct Row
    {
        const char *line;
        const char *name;
        qint64 size;
        QDateTime modified;
        bool isDirectory;
    };
    const Row rows[] = {
        {"-rw-r--r--   1 ftp ftp   123456 Jan 31 12:05 Kardomir.zip", "Kardomir.zip", 123456,
         utcAt(2025, 1, 31, 12, 5), false},
        {"-rw-r--r--   1 ftp ftp       10 Nov 20  2023 leia me.txt", "leia me.txt", 10,
         utcAt(2023, 11, 20, 0, 0), false},
        // Without a year, a date after today belongs to last year.
        {"-rw-r--r--   1 ftp ftp       10 Dec 24 18:00 natal.txt", "natal.txt", 10,
         utcAt(2024, 12, 24, 18, 0), false},
        {"drwxr-xr-x   2 ftp ftp     4096 Feb  1 09:00 Schemas", "Schemas", 4096,
         utcAt(2025, 2, 1, 9, 0), true},
        {"lrwxrwxrwx   1 ftp ftp        7 Feb  1 09:00 atual -> 1,52", "atual", 7,
         utcAt(2025, 2, 1, 9, 0), false},
        {"01-31-25  02:05PM               123456 Kardomir.exe", "Kardomir.exe", 123456,
         utcAt(2025, 1, 31, 14, 5), false},
        {"02-01-25  12:00AM       <DIR>          Ferramentas", "Ferramentas", -1,
         utcAt(2025, 2, 1, 0, 0), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const QList<FtpEntry> entries = FtpListParser::parseList(row.line, now);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].name, QString::fromUtf8(row.name));
        EXPECT_EQ(entries[0].size, row.size);
        EXPECT_EQ(entries[0].modified, row.modified);
        EXPECT_EQ(entries[0].isDirectory, row.isDirectory);
    }
}

TEST(FtpListParser, MlsdFactsAndNamesWithBlanks)
{
    // Five lines give three entries, as cdir and pdir stand for the folder itself and its parent.
    // Fact names match in either case, the fraction .250 is dropped, and the name starts after the
    // first blank, so a later semicolon belongs to it.
    const QByteArray listing
        = "type=cdir;modify=20250101000000; .\r\n"
          "type=pdir;modify=20250101000000; ..\r\n"
          "type=file;size=300000;modify=20240305143015.250;perm=r; Kardomir.zip\r\n"
          "Type=dir;Modify=20250201090000; Schemas\r\n"
          "type=file;size=6;modify=20250102030405; nota fiscal; final.xml\r\n";
    const QList<FtpEntry> entries = FtpListParser::parseMlsd(listing);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, QStringLiteral("Kardomir.zip"));
    EXPECT_EQ(entries[0].size, 300000);
    EXPECT_EQ(entries[0].modified, utcAt(2024, 3, 5, 14, 30, 15));
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, QStringLiteral("nota fiscal; final.xml"));
}

TEST(FtpListParser, NamesThatWouldLeaveTheLocalFolderAreDropped)
{
    // Both slash and backslash count as separators, whatever system the test runs on. Such entries
    // are dropped whole, not trimmed to their last part, and the good line after them still has to
    // come through.
    const QByteArray mlsd = "type=file;size=1; ../../etc/passwd\r\n"
                            "type=file;size=1; ..\\Kardomir.exe\r\n"
                            "type=file;size=1; ..\r\n"
                            "type=file;size=1; ok.txt\r\n";
    const QList<FtpEntry> fromMlsd = FtpListParser::parseMlsd(mlsd);
    ASSERT_EQ(fromMlsd.size(), 1);
    EXPECT_EQ(fromMlsd[0].name, QStringLiteral("ok.txt"));

    const QByteArray list = "-rw-r--r-- 1 ftp ftp 1 Jan 31 12:05 ../evil.dll\r\n"
                            "-rw-r--r-- 1 ftp ftp 1 Jan 31 12:05 ok.txt\r\n";
    // No reference date is passed, so the year depends on the day of the run and only the name is
    // checked.
    const QList<FtpEntry> fromList = FtpListParser::parseList(list);
    ASSERT_EQ(fromList.size(), 1);
    EXPECT_EQ(fromList[0].name, QStringLiteral("ok.txt"));
}
