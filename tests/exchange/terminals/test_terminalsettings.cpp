/*
 * Checks how terminal settings and rows turn stored text into usable values: a folder into a local
 * path, a host with an optional port into connection parameters, and a terminal number into a log
 * column name. No database is needed.
 */
#include "exchange/terminals/terminalsettings.h"
#include "exchange/terminals/terminaltable.h"

#include <gtest/gtest.h>

using namespace kd::exchange::terminals;

namespace {

TEST(TerminalSettings, PickUpFoldersInWindowsOrUncFormAreFoundThroughTheMapping)
{
    TerminalSettings s;
    // The first two prefixes overlap on purpose: \\CAIXA1\carga\novo\x fits both and has to become
    // /mnt/novo/x, not /srv/pdv/caixa1/novo/x.
    s.folderMap = {{QStringLiteral("\\\\CAIXA1\\carga"), QStringLiteral("/srv/pdv/caixa1")},
                   {QStringLiteral("\\\\CAIXA1\\carga\\novo"), QStringLiteral("/mnt/novo")},
                   {QStringLiteral("D:\\PDV"), QStringLiteral("/srv/pdv/d")}};
    struct Case
    {
        const char *caminho;
        const char *local;
    };
    // Matching ignores case and ends at a folder boundary. A path without a match still gets its
    // backslashes turned into slashes.
    const Case cases[] = {
        {"\\\\caixa1\\CARGA", "/srv/pdv/caixa1"},
        {"\\\\CAIXA1\\carga\\hoje", "/srv/pdv/caixa1/hoje"},
        {"\\\\CAIXA1\\carga\\novo\\x", "/mnt/novo/x"}, // the longest prefix wins
        {"\\\\CAIXA1\\cargas", "//CAIXA1/cargas"},     // a longer name is no match
        {"d:\\pdv\\01", "/srv/pdv/d/01"},
        {"/var/pdv/caixa3", "/var/pdv/caixa3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.localFolder(QString::fromLatin1(c.caminho)).toStdString(), c.local)
            << c.caminho;
}

TEST(TerminalSettings, HostMayCarryItsPortAndTheAccountComesFromTheSettings)
{
    TerminalSettings s;
    s.password = QStringLiteral("segredo");
    s.port = 3050;
    const auto own = s.connectionParams(QStringLiteral("caixa1/3051"),
                                        QStringLiteral("c:\\b.fdb"));
    // The port in the host text wins over the setting, 3051 over 3050. The user was never set, so
    // it shows the default.
    EXPECT_EQ(own.host, QStringLiteral("caixa1"));
    EXPECT_EQ(own.port, 3051);
    EXPECT_EQ(own.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(own.password, QStringLiteral("segredo"));
    EXPECT_EQ(s.connectionParams(QStringLiteral("caixa2"), {}).port, 3050);
}

TEST(TerminalRow, OnlyTerminalNumbersOneToThirtyNameALogColumn)
{
    // Numbers are padded to two digits; anything outside 1 to 30 gives an empty name.
    const std::pair<const char *, const char *> cases[] = {
        {"1", "C01"}, {"03", "C03"}, {"30", "C30"}, {"0", ""}, {"31", ""}, {"A", ""}, {"", ""},
    };
    for (const auto &[cx, column] : cases) {
        TerminalRow row;
        row.cx = QString::fromLatin1(cx);
        EXPECT_EQ(row.logColumn().toStdString(), column) << cx;
    }
}

} // namespace
