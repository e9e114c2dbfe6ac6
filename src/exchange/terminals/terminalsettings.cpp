/*
 * Loads the settings for reaching the checkouts and turns a terminal's folder or host text into
 * something this workstation can open. fromRegistry() starts from the defaults in the struct and
 * replaces only what holds a usable value. localFolder() and connectionParams() then work from
 * those fields without changing them.
 */
#include "exchange/terminals/terminalsettings.h"

#include "platform/os/paths.h"
#include "platform/os/registry.h"

#include <QRegularExpression>

namespace kd::exchange::terminals {

namespace {

const QString kKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\PDV");

// Prefix and path both pass through here, so either kind of separator compares equal.
QString slashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

TerminalSettings TerminalSettings::fromRegistry()
{
    TerminalSettings s;
    const os::Registry registry;
    const auto text = [&](const char *name, QString &target) {
        const QString value = registry.readString(kKey, QString::fromLatin1(name));
        if (!value.isEmpty())
            target = value;
    };
    // Text that is no number, or a negative one, leaves the default in place; 0 is accepted.
    const auto number = [&](const char *name, int &target) {
        bool ok = false;
        const int value
            = registry.readString(kKey, QString::fromLatin1(name)).trimmed().toInt(&ok);
        if (ok && value >= 0)
            target = value;
    };
    text("UsuarioPDV", s.user);
    text("SenhaPDV", s.password);
    text("BancoPDV", s.databasePath);
    number("PortaPDV", s.port);
    number("TentativasPDV", s.attempts);
    number("PausaPDV", s.retryPauseMs);
    number("EsperaPDV", s.lockWaitMs);
    const QString folders = kKey + QStringLiteral("\\Pastas");
    for (const QString &name : registry.valueNames(folders)) {
        const QString value = registry.readString(folders, name);
        const qsizetype bar = value.indexOf(QLatin1Char('|'));
        // The bar must have something before it: an entry with no bar or an empty prefix is
        // skipped.
        if (bar > 0)
            s.folderMap.append({value.left(bar).trimmed(), value.mid(bar + 1).trimmed()});
    }
    // A stored 0 gets past number(), and attemptWithRetries() would then never try the write.
    if (s.attempts < 1)
        s.attempts = 1;
    return s;
}

QString TerminalSettings::localFolder(const QString &caminho) const
{
    const QString path = slashes(caminho.trimmed());
    qsizetype best = -1;
    QString folder;
    for (const auto &[prefix, local] : folderMap) {
        QString p = slashes(prefix);
        // Trailing separators go so that the boundary test below finds the "/" in the path, not in
        // the prefix.
        while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
            p.chop(1);
        // Only a longer prefix replaces the best so far; of two equally long matches the first
        // listed stays.
        if (p.isEmpty() || p.size() <= best)
            continue;
        // The match must end at a folder boundary: "//CAIXA1" fits "//CAIXA1/carga" but not
        // "//CAIXA10/carga", where the next character is "0".
        const bool matches = path.startsWith(p, Qt::CaseInsensitive)
                             && (path.size() == p.size() || path.at(p.size()) == QLatin1Char('/'));
        if (matches) {
            best = p.size();
            folder = local + path.mid(p.size());
        }
    }
    if (best >= 0)
        return folder;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    if (drive.match(path).hasMatch())
        return os::varentisPath(caminho.trimmed());
    return path;
}

db::ConnectionParams TerminalSettings::connectionParams(const QString &host,
                                                        const QString &database) const
{
    db::ConnectionParams params;
    params.protocol = QStringLiteral("firebird");
    params.host = host.trimmed();
    params.port = port;
    const qsizetype slash = params.host.indexOf(QLatin1Char('/'));
    // For "caixa1/3051" the slash is at 6: the port is read from position 7 on, then the host is
    // cut to "caixa1". The port must be taken first, as the cut drops it.
    if (slash > 0) {
        params.port = params.host.mid(slash + 1).toInt();
        params.host = params.host.left(slash);
    }
    params.database = database.trimmed();
    params.user = user;
    params.password = password;
    return params;
}

} // namespace kd::exchange::terminals
