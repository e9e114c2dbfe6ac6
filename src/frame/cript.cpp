/*
 * Turns text into a reversible hexadecimal form and back, and moves stored values from one key to
 * another. Scrambling is chained: each result goes into the next step, starting from a random
 * value written first, so unscrambling walks the pairs from the left with the same key. The key
 * change reads the key in use from the settings file, converts the rows inside a transaction,
 * saves the file and commits last.
 */
#include "frame/cript.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"
#include "platform/text/codepage.h"
#include "platform/text/inifile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace kd::frame {

// Values scrambled with this text can be read only with the same text, so a changed character cuts
// off whatever was stored under the default key.
QString Cript::defaultKey()
{
    // 67 capital letters, 26 digits and one blank.
    return QStringLiteral("TB7W0OBIIH8AD6PQW1KYYJGSJABLRNDEFEIOCV4M35196T9"
                          "7OXJFSHEN5U2NCL2A MD8GCPHZ4Z20QXMR10LKVU5GK343F");
}

// The key is held as Windows-1252 bytes, the form in which scramble and unscramble combine it with
// the text. It must not end up empty, because both loops take the position modulo its length.
Cript::Cript(const QString &key)
    : m_key(kd::text::toWindows1252(key.isEmpty() ? defaultKey() : key))
{
}

Cript Cript::fromSettings(const QString &comIniPath)
{
    kd::text::IniFile ini;
    ini.load(comIniPath);
    return Cript(ini.value(QStringLiteral("Cript"), QStringLiteral("Chave")));
}

// An unknown action, an empty input and a failed unscrambling come back as the same empty text, so
// a caller cannot tell them apart by the result.
QString Cript::operator()(const QString &Action, const QString &Src) const
{
    if (Src.isEmpty())
        return QString();
    if (Action == u"C")
        return scramble(Src);
    if (Action == u"D")
        return unscramble(Src);
    return QString();
}

QString Cript::scramble(const QString &plain) const
{
    if (plain.isEmpty())
        return QString();
    const QByteArray bytes = kd::text::toWindows1252(plain);
    // The start value usually makes the same text come out differently from call to call; it is
    // written in front because unscramble needs it.
    int s = int(QRandomGenerator::global()->bounded(256));
    QString out = QString::asprintf("%02X", s);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int code = uchar(bytes.at(i));
        const int k = uchar(m_key.at(i % m_key.size()));
        // With s = 16, code 65 and key byte 84: (16 + 65) % 255 = 81 and 81 ^ 84 = 5, so "05"
        // follows "10". The new s enters the next step.
        s = ((s + code) % 255) ^ k;
        out += QString::asprintf("%02X", s);
    }
    return out;
}

QString Cript::unscramble(const QString &scrambled) const
{
    if (scrambled.size() < 2)
        return QString();
    // Strictly hexadecimal digits: no sign, blank or prefix slips through.
    auto pair = [&scrambled](qsizetype at, bool *ok) {
        const QString digits = scrambled.mid(at, 2);
        *ok = true;
        for (const QChar c : digits)
            *ok = *ok
                  && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')
                      || (c >= u'a' && c <= u'f'));
        return *ok ? digits.toInt(nullptr, 16) : 0;
    };
    bool ok = false;
    int v = pair(0, &ok);
    if (!ok)
        return QString();
    QByteArray bytes;
    for (qsizetype at = 2, p = 0; at < scrambled.size(); at += 2, ++p) {
        const int b = pair(at, &ok);
        if (!ok)
            return QString();
        const int c = b ^ uchar(m_key.at(p % m_key.size()));
        // Undoes the modulo: a c that is not above v means the sum wrapped, so 255 is added back.
        // With v = 16 and c = 81 the code is 65; with v = 200 and c = 45 it is 45 - 200 + 255 =
        // 100.
        bytes.append(char(v < c ? c - v : c - v + 255));
        v = b;
    }
    return kd::text::fromWindows1252(bytes);
}

int changeCriptKey(db::Connection &connection, const QString &comIniPath, const QString &newKey)
{
    if (newKey.size() < 8 || newKey.contains(QLatin1Char('\n'))
        || newKey.contains(QLatin1Char('\r')))
        throw kd::Error(QStringLiteral("A chave deve ter ao menos 8 caracteres, numa linha só."));
    kd::text::IniFile ini;
    const bool existed = ini.load(comIniPath);
    const kd::text::IniFile original = ini;
    const Cript old(ini.value(QStringLiteral("Cript"), QStringLiteral("Chave")));
    const Cript fresh(newKey);
    if (!ini.setValue(QStringLiteral("Cript"), QStringLiteral("Chave"), newKey))
        throw kd::Error(QStringLiteral("A chave não cabe numa linha do arquivo de configuração."));
    // Table, key column, scrambled column, and the rows that hold a scrambled form.
    static const struct
    {
        const char *table, *key, *value, *where;
    } kept[] = {
        {"UCTabUsers", "UCIdUser", "UCPasswordCript", "UCPasswordCript is not null"},
        {"c000008", "codigo", "senha", "senha is not null and senha <> ''"},
        {"c000045", "codigo", "senha",
         "senha is not null and senha <> '' and senha not like 'pbkdf2-%'"},
    };
    int changed = 0;
    const QStringList present = connection.sql().tables(QSql::Tables);
    db::Transaction work(connection);
    for (const auto &k : kept) {
        // A database whose access tables are not made yet has no copies to keep.
        const bool there = std::any_of(present.cbegin(), present.cend(), [&](const QString &t) {
            // Firebird reports unquoted names in capitals, so C000008 has to match c000008.
            return t.compare(QLatin1String(k.table), Qt::CaseInsensitive) == 0;
        });
        if (!there)
            continue;
        QSqlQuery rows = db::exec(connection,
                                  QStringLiteral("select %1, %2 from %3 where %4")
                                      .arg(QLatin1String(k.key), QLatin1String(k.value),
                                           QLatin1String(k.table), QLatin1String(k.where)));
        // Gathered first and updated afterwards, so that no update runs while the select on the
        // same table is still being read. A value that unscrambles to nothing stays as stored and
        // is not counted.
        QList<std::pair<QVariant, QString>> again;
        while (rows.next()) {
            const QString plain = old.unscramble(rows.value(1).toString());
            if (!plain.isEmpty())
                again.append({rows.value(0), fresh.scramble(plain)});
        }
        for (const auto &[key, scrambled] : again)
            db::exec(
                connection,
                QStringLiteral("update %1 set %2 = ? where %3 = ?")
                    .arg(QLatin1String(k.table), QLatin1String(k.value), QLatin1String(k.key)),
                {scrambled, key});
        changed += int(again.size());
    }
    // The file last but before the commit: a file that refuses the key leaves the rows as
    // they were, and a failed commit is put right by writing the old key back.
    if (!ini.save(comIniPath))
        throw kd::Error(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(comIniPath));
    try {
        work.commit();
    } catch (...) {
        if (existed)
            original.save(comIniPath);
        else
            QFile::remove(comIniPath);
        throw;
    }
    return changed;
}

} // namespace kd::frame
