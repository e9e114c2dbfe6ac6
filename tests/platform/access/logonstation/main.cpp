// A workstation's log-in as a program of its own, for the test of stations that start
// together: reads the database from its standard input (no password in the process list),
// then for each line "go" clears the leftover log-ons of its machine and logs the
// administrator in, as the start does, and says "in" or "failed <text>". Any other line ends it.
#include "../../../sales/terminalprocess.h"
#include "platform/access/accesscontrol.h"
#include "platform/error/error.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    kd::db::Connection connection(QStringLiteral("station"), params);
    connection.open();
    kd::access::AccessSettings settings;
    settings.machineName = QStringLiteral("CAIXA-LOJA");
    settings.hashIterations = 1000;
    kd::access::AccessControl control(connection, settings);
    kd::testing::say(QStringLiteral("ready"));
    while (in.readLine().trimmed() == u"go") {
        try {
            control.clearStaleLogons();
            kd::testing::say(control.logIn(QStringLiteral("admin"), QStringLiteral("123456"))
                                 ? QStringLiteral("in")
                                 : QStringLiteral("failed refused"));
        } catch (const kd::Error &error) {
            kd::testing::say(QStringLiteral("failed ") + error.text());
        }
    }
    return 0;
}
