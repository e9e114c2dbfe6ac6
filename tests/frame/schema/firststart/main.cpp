// A start on an embedded database: creates the file when it is missing, then brings it up to
// the catalogue. Reads the file's path and the moment at which it says "step" and waits to be
// killed: "file" (the file made, nothing else), "CREATE TABLE:<n>" or "INSERT INTO:<n>" (after
// the n-th statement of that kind), "none" (runs to the end and says "done"). With a leading
// "~" it says "step" and goes on, so that the kill lands while the engine works on the next
// statements. With a leading "fresh " it builds the file as the program's first start does
// (buildFreshDatabase), stopping at the same statements.
#include "frame/schema/freshdatabase.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/firebirdfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    kd::db::ConnectionParams params;
    params.protocol = QStringLiteral("firebird");
    params.user = QStringLiteral("SYSDBA");
    params.database = in.readLine();
    QString stopAt = in.readLine();
    const bool fresh = stopAt.startsWith(QLatin1String("fresh "));
    if (fresh)
        stopAt = stopAt.mid(6);
    const bool goOn = stopAt.startsWith(QLatin1Char('~'));
    const QString kind = stopAt.mid(goOn ? 1 : 0).section(QLatin1Char(':'), 0, 0);
    const int wanted = stopAt.section(QLatin1Char(':'), 1, 1).toInt();
    const auto waitToBeKilled = [&] {
        say("step");
        in.readLine();
        std::_Exit(3); // the parent never lets it come here
    };
    int seen = 0;
    const auto afterStatement = [&](const QString &sql) {
        if (kind.isEmpty() || !sql.startsWith(kind) || ++seen != wanted)
            return;
        if (goOn)
            say("step");
        else
            waitToBeKilled();
    };
    try {
        if (fresh) {
            kd::schema::buildFreshDatabase(params, QStringLiteral("none"), afterStatement);
            say("done");
            return 0;
        }
        if (!QFileInfo::exists(params.database)) {
            kd::db::createFirebirdDatabase(params);
            // A killed process loses no write the system holds already; only a power cut
            // would, and this start is not about one.
            kd::db::setFirebirdForcedWrites(params, false);
            if (stopAt == QLatin1String("file"))
                waitToBeKilled();
        }
        kd::db::Connection connection(QStringLiteral("first-start"), params);
        connection.open();
        kd::schema::SchemaUpdate update(connection.sql(), kd::schema::Dialect::Firebird);
        update.setAfterStatement(afterStatement);
        update.run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    say("done");
    return 0;
}
