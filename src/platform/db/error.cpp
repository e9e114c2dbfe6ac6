/*
 * Turns database errors into exceptions that hold two texts: a Portuguese sentence for the clerk
 * and the engine's own words for the log and later checks. A driver error is joined into one text,
 * then tried as a message signalled by a trigger, as a broken link, and last through the general
 * wording. That wording asks a phrase table first, then the conflict check, then two patterns, and
 * ends in a neutral sentence with the code. A failed opening takes its own entry, so that it isn't
 * told as a link lost. The native code travels along, since some cases are recognised by it alone.
 */
#include "platform/db/error.h"

#include "platform/db/connection.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace kd::db {

namespace {
Q_LOGGING_CATEGORY(engineLog, "kardomir.db.engine")

// A refusal the database's own code raised, with its message.
QString refusedBy(const QString &message)
{
    return QStringLiteral("O banco de dados recusou a operação: ") + message.trimmed();
}
} // namespace

// Leaves m_engineText empty and m_linkLost false; the static builders below set them afterwards,
// before they hand the error out.
Error::Error(const QString &text, const QString &nativeCode)
    : kd::Error(text)
    , m_nativeCode(nativeCode)
{
}

Error Error::fromSql(const QSqlError &error, const QString &context)
{
    QStringList parts;
    if (!context.isEmpty())
        parts << context;
    const QString driverText = error.databaseText().trimmed();
    if (!driverText.isEmpty())
        parts << driverText;
    const QString qtText = error.driverText().trimmed();
    // Leaves the driver's text out when the database text already contains it, so that the log
    // doesn't carry the same words twice.
    if (!qtText.isEmpty() && !driverText.contains(qtText))
        parts << qtText;
    // The line breaks matter to engineMessage: its exception pattern stops at a line's end, which
    // keeps text appended on the next line out of the clerk's message.
    const QString engine = parts.join(QLatin1Char('\n'));
    // MariaDB's SIGNAL in a trigger (1644) carries a message written for the user, as a
    // Firebird exception does: told alike, without the statement around it.
    if (error.nativeErrorCode() == QLatin1String("1644") && !driverText.isEmpty()) {
        qCWarning(engineLog).noquote() << engine;
        Error e(refusedBy(driverText), error.nativeErrorCode());
        e.m_engineText = engine;
        return e;
    }
    // Has to come before engineMessage: "Unable to complete network request" is also in
    // userMessage's table, where it would be told as a server that did not answer, with m_linkLost
    // left false.
    if (kd::db::isConnectionLost(engine, error.nativeErrorCode())) {
        qCWarning(engineLog).noquote() << "conexão com o servidor perdida:" << engine;
        Connection::noteLinkLost();
        Error e(linkLostText(), error.nativeErrorCode());
        e.m_engineText = engine;
        e.m_linkLost = true;
        return e;
    }
    // Needs no log line of its own, because engineMessage, or the userMessage it calls, writes the
    // engine's text.
    Error e(engineMessage(engine, error.nativeErrorCode()), error.nativeErrorCode());
    e.m_engineText = engine;
    return e;
}

Error Error::fromConnect(const QSqlError &error)
{
    const QString engine = error.databaseText().trimmed();
    if (!kd::db::isConnectionLost(engine, error.nativeErrorCode()))
        return fromSql(error);
    // Out of reach before any work began: nothing was lost, the server is said to be away.
    Error refused(engineMessage(engine, error.nativeErrorCode()), error.nativeErrorCode());
    // m_linkLost stays false and noteLinkLost is not called on this path, so isConnectionLost()
    // answers false for a server that was never reached.
    refused.m_engineText = engine;
    return refused;
}

QString Error::linkLostText()
{
    return QStringLiteral("A conexão com o servidor do banco de dados foi perdida. A operação "
                          "não foi gravada.");
}

Error Error::linkLost(const Error &cause)
{
    // The cause's engineText() falls back to its plain text when it kept no engine words, so the
    // new error still tells what went wrong underneath.
    Error e(linkLostText(), cause.nativeCode());
    e.m_engineText = cause.engineText();
    e.m_linkLost = true;
    return e;
}

bool Error::isUpdateConflict() const
{
    // Reads engineText() and not text(), which for an engine error usually holds the Portuguese
    // sentence, where the English phrases can't be found.
    return kd::db::isUpdateConflict(engineText(), m_nativeCode);
}

bool isUpdateConflict(const QString &text, const QString &nativeCode)
{
    // MariaDB: 1213 deadlock, 1205 lock wait timeout.
    if (nativeCode == QLatin1String("1213") || nativeCode == QLatin1String("1205"))
        return true;
    // Phrases are sought anywhere in the text and in any case, so "Deadlock found" counts through
    // "deadlock" whatever the code is. Codes are compared whole: "1213" is enough with an empty
    // text.
    static const char *const phrases[] = {
        "update conflicts with concurrent update",
        "deadlock",
        "lock conflict",
        "lock wait timeout exceeded",
    };
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Either sign is enough, the code or a phrase. fromSql and fromConnect both ask here but draw
// different conclusions, so a phrase added to the list changes the outcome of both.
bool isConnectionLost(const QString &text, const QString &nativeCode)
{
    // MariaDB client: 2006 gone away, 2013 lost during a query, 2055 lost at reading.
    if (nativeCode == QLatin1String("2006") || nativeCode == QLatin1String("2013")
        || nativeCode == QLatin1String("2055"))
        return true;
    static const char *const phrases[] = {
        "connection lost to database",
        "error reading data from the connection",
        "error writing data to the connection",
        "unable to complete network request",
        "connection shutdown",
        "server has gone away",
        "lost connection to",
    };
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString userMessage(const QString &text, const QString &nativeCode)
{
    // A row whose phrase contains another row's phrase must stand before it: a text with I/O error
    // during "lock" also contains "I/O error", and would get the advice about file permissions if
    // the two rows were swapped.
    struct Known
    {
        const char *phrase;
        const char *message;
    };
    // Checked in this order: the first phrase found in the engine's text decides.
    static const Known known[] = {
        {"I/O error during \"lock\"",
         "O banco de dados já está aberto por outro programa neste computador (outra cópia do "
         "sistema?). Feche-o e abra o sistema de novo; para usar o banco em várias estações, "
         "aponte-as para um servidor Firebird."},
        {"I/O error",
         "Não foi possível ler ou gravar o arquivo do banco de dados. Verifique se ele existe e "
         "se o usuário tem permissão sobre a pasta."},
        {"Unable to complete network request",
         "O servidor do banco de dados não respondeu. Verifique se ele está ligado e se o "
         "endereço nas configurações da estação está correto."},
        {"Can't connect to",
         "O servidor do banco de dados não respondeu. Verifique se ele está ligado e se o "
         "endereço nas configurações da estação está correto."},
        {"user name and password are not defined",
         "O servidor recusou o usuário ou a senha do banco de dados das configurações da "
         "estação."},
        {"Access denied for user",
         "O servidor recusou o usuário ou a senha do banco de dados das configurações da "
         "estação."},
        {"violation of PRIMARY or UNIQUE KEY",
         "Já existe um registro com este código. Consulte os dados e tente de novo."},
        {"Duplicate entry",
         "Já existe um registro com este código. Consulte os dados e tente de novo."},
        {"violation of FOREIGN KEY",
         "O registro está ligado a outros dados e não pode ser gravado ou excluído assim."},
        {"string right truncation",
         "Um dos campos tem mais caracteres do que o banco de dados aceita."},
    };
    // The engine's own words go to the log, never to the clerk.
    for (const Known &k : known) {
        if (text.contains(QLatin1String(k.phrase), Qt::CaseInsensitive)) {
            qCWarning(engineLog).noquote() << text;
            // The messages hold accented letters as UTF-8, so they are decoded as such; the
            // phrases are plain ASCII, for which QLatin1String is enough.
            return QString::fromUtf8(k.message);
        }
    }
    // Looks at the code as well as the text, so "1205" gets this sentence even when no phrase
    // matches. A text that also matches a row of the table never gets here.
    if (isUpdateConflict(text, nativeCode)) {
        qCWarning(engineLog).noquote() << text;
        return QStringLiteral("O registro está sendo alterado em outra estação neste momento. "
                              "Aguarde um instante e repita a operação.");
    }
    // Handing the text back unchanged is how engineMessage learns that nothing matched, so it must
    // not be trimmed or reworded here.
    return text;
}

QString engineMessage(const QString &engineText, const QString &nativeCode)
{
    const QString known = userMessage(engineText, nativeCode);
    if (known != engineText)
        return known;
    qCWarning(engineLog).noquote() << engineText;
    // A database exception raised by a trigger carries a message written for the user.
    static const QRegularExpression raised(
        QStringLiteral("exception \\d+\\s*-\\s*[A-Za-z0-9_$]+\\s*-\\s*(.+?)"
                       "(?:\\s*-\\s*At (?:trigger|procedure|block)\\b.*)?$"),
        QRegularExpression::MultilineOption);
    // For "exception 7 - E_STOCK - Estoque insuficiente - At trigger 'T1'" the lazy group captures
    // "Estoque insuficiente": the number and name before it and the "At trigger" tail are matched
    // outside the group.
    const QRegularExpressionMatch own = raised.match(engineText);
    if (own.hasMatch())
        return refusedBy(own.captured(1));
    // A table or column the catalogue lacks: name it, the clerk can tell support which.
    static const QRegularExpression missing(
        QStringLiteral("(Table|Column) unknown\\s*-\\s*([A-Za-z0-9_$.]+)"));
    // The name may stand on the line after "unknown", since \s* also crosses line breaks. "Table
    // unknown - PEDIDO" gives "não tem a tabela PEDIDO"; with "Column" it would read "o campo".
    const QRegularExpressionMatch lacking = missing.match(engineText);
    if (lacking.hasMatch())
        return QStringLiteral("O banco de dados não tem %1 %2. Reinicie o sistema para que ele "
                              "complete o banco de dados; se a mensagem voltar, chame o suporte.")
            .arg(lacking.captured(1) == u"Table" ? QStringLiteral("a tabela")
                                                 : QStringLiteral("o campo"),
                 lacking.captured(2));
    // Code "1146" makes the sentence read "recusou a operação (código 1146), que não foi
    // concluída"; an empty or blank code drops the brackets altogether.
    const QString code = nativeCode.trimmed();
    return QStringLiteral("O banco de dados recusou a operação%1, que não foi concluída. O "
                          "detalhe técnico foi gravado no registro do sistema.")
        .arg(code.isEmpty() ? QString() : QStringLiteral(" (código %1)").arg(code));
}

} // namespace kd::db
