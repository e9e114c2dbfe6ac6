/*
 * Sends text documents to a print sink and turns each failure the sink reports into a PrintError.
 * A job must be opened before anything is sent; m_open records that a close is still owed, and
 * send, fail, close and the destructor all rely on it. Lines go out one by one, so a failure
 * midway leaves the earlier ones already handed to the sink.
 */
#include "platform/textprint/printjob.h"

namespace kd::textprint {

namespace {

// Borrows a sink the caller keeps.
class BorrowedSink final : public PrintSink
{
public:
    explicit BorrowedSink(PrintSink &sink)
        : m_sink(sink)
    {
    }
    QString path() const override { return m_sink.path(); }
    bool open(QString *error) override { return m_sink.open(error); }
    bool write(QByteArrayView bytes, QString *error) override
    {
        return m_sink.write(bytes, error);
    }
    bool close(QString *error) override { return m_sink.close(error); }

private:
    PrintSink &m_sink;
};

std::unique_ptr<PrintSink> sinkOrThrow(const QString &path)
{
    QString error;
    std::unique_ptr<PrintSink> sink = sinkForPath(path, &error);
    if (!sink)
        throw PrintError(path, error);
    return sink;
}

} // namespace

PrintError::PrintError(const QString &path, const QString &reason)
    : kd::Error(QStringLiteral("%1: %2").arg(path, reason))
    , m_path(path)
    , m_reason(reason)
{
}

QString PrintError::message() const
{
    // Without a usable path there is nothing to name, so the reason stands alone.
    if (m_path.trimmed().isEmpty())
        return m_reason;
    return QStringLiteral(u"Erro ao imprimir em \"%1\": %2").arg(m_path, m_reason);
}

PrintJob::PrintJob(std::unique_ptr<PrintSink> sink)
    : m_sink(std::move(sink))
{
}

PrintJob::PrintJob(const QString &path)
    : m_sink(sinkOrThrow(path))
{
}

PrintJob::~PrintJob()
{
    // Reached with m_open set when an exception cuts a job short. A destructor must not throw, so
    // the close error is dropped.
    if (m_open) {
        QString ignored;
        m_sink->close(&ignored);
    }
}

void PrintJob::open()
{
    QString error;
    if (!m_sink->open(&error))
        throw PrintError(m_sink->path(), error);
    // Set only after success, so a sink that failed to open is not closed later.
    m_open = true;
}

void PrintJob::fail(const QString &reason)
{
    if (m_open) {
        // Cleared before closing so the destructor does not close again. The close error is
        // ignored in favour of the reason that led here.
        m_open = false;
        QString ignored;
        m_sink->close(&ignored);
    }
    throw PrintError(m_sink->path(), reason);
}

void PrintJob::send(QByteArrayView bytes)
{
    if (!m_open)
        fail(QStringLiteral(u"a impressão não foi aberta"));
    QString error;
    if (!m_sink->write(bytes, &error))
        fail(error);
}

void PrintJob::line(QByteArrayView prefix, const QString &text)
{
    // A throwaway document builds the line, so single lines get the same layout as those of a
    // whole document.
    TextDocument d;
    d.line(prefix, text);
    send(d.lines().first());
}

void PrintJob::bare()
{
    send("\r\n");
}

void PrintJob::formFeed()
{
    send("\x0C\r\n");
}

void PrintJob::write(const TextDocument &document)
{
    for (const QByteArray &l : document.lines())
        send(l);
}

void PrintJob::close()
{
    if (!m_open)
        return;
    // Cleared first, so a failing close is not repeated by the destructor.
    m_open = false;
    QString error;
    if (!m_sink->close(&error))
        throw PrintError(m_sink->path(), error);
}

void printDocument(PrintSink &sink, const TextDocument &document)
{
    printDocument(std::make_unique<BorrowedSink>(sink), document);
}

void printDocument(std::unique_ptr<PrintSink> sink, const TextDocument &document)
{
    PrintJob job(std::move(sink));
    job.open();
    job.write(document);
    // Closed explicitly because only this call reports a close error; the destructor would swallow
    // it.
    job.close();
}

} // namespace kd::textprint
