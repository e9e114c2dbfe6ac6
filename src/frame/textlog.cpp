/*
 * Keeps a plain text log of time-stamped lines and, while a TextLogWarnings object lives, copies
 * the program's own Qt warnings into it. Qt calls the handler with each message; it passes the
 * message on to the previous handler first, then lets the shared TextLog write the ones that
 * qualify. The shared log and the previous handler are file-wide state, so one TextLogWarnings at
 * a time is expected.
 */
#include "frame/textlog.h"

#include "platform/os/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringList>

#include <memory>

namespace kd::frame {

namespace {

QMutex s_warningsMutex;
std::unique_ptr<TextLog> s_warningsLog;
QtMessageHandler s_previousHandler = nullptr;
// Set while this thread is writing a warning. A warning raised by that write comes back to the
// handler on the same thread and would wait forever on the mutex it already holds.
thread_local bool s_inHandler = false;

void toTextLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt hands back its default handler when none was installed before.
    if (s_previousHandler)
        s_previousHandler(type, context, message);
    if (type == QtDebugMsg || type == QtInfoMsg || s_inHandler || !context.category
        || !QByteArray(context.category).startsWith("kardomir."))
        return;
    s_inHandler = true;
    {
        QMutexLocker lock(&s_warningsMutex);
        try {
            if (s_warningsLog)
                s_warningsLog->Logtxt(QString::fromLatin1(context.category) + QStringLiteral(": ")
                                      + message);
        } catch (const kd::Error &) {
            // Said on standard error above; a log folder that refuses writes stops nothing.
        }
    }
    s_inHandler = false;
}

} // namespace

TextLogWarnings::TextLogWarnings(const QString &filePath)
{
    QMutexLocker lock(&s_warningsMutex);
    // The log is ready before the handler is installed, so the first message already finds it.
    s_warningsLog = std::make_unique<TextLog>(filePath);
    s_previousHandler = qInstallMessageHandler(toTextLog);
}

TextLogWarnings::~TextLogWarnings()
{
    // The handler goes first; taking the mutex afterwards waits for a write still under way before
    // the log is destroyed.
    qInstallMessageHandler(s_previousHandler);
    QMutexLocker lock(&s_warningsMutex);
    s_warningsLog.reset();
    s_previousHandler = nullptr;
}

TextLog::TextLog(const QString &filePath, Clock clock)
    : m_path(filePath)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QString TextLog::defaultPath()
{
    return kd::os::sDiretorioAplicacao() + QStringLiteral("logMANAGER.txt");
}

QString TextLog::stamp() const
{
    return u'[' + kd::text::formatDateTime(m_clock()) + QStringLiteral("] : ");
}

void TextLog::Logtxt(const QString &Texto) const
{
    QStringList lines;
    QFile existing(m_path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw TextLogError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                   .arg(m_path, existing.errorString()));
        QString content = kd::text::fromWindows1252(existing.readAll());
        content.remove(u'\r');
        lines = content.split(u'\n');
        // The closing line break yields an empty last entry: "a\nb\n" splits into "a", "b" and "".
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        existing.close();
        // With 2999 lines the next event makes 3000; the one after that leaves two lines, the
        // notice and itself.
        if (lines.size() >= kMaxLines) {
            lines.clear();
            lines << stamp() + QStringLiteral("Limite de Linhas Atingido! Limpando log...");
        }
    }
    QString text = Texto;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    lines << stamp() + text;

    const QByteArray bytes = kd::text::toWindows1252(lines.join(u'\n') + u'\n');
    // QSaveFile replaces the log only on commit, so a failed write leaves the earlier contents
    // whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TextLogError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                               .arg(m_path, file.errorString()));
}

} // namespace kd::frame
