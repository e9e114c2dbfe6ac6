#pragma once

#include "platform/error/error.h"
#include "platform/textprint/printsink.h"
#include "platform/textprint/textdocument.h"

#include <QString>

#include <memory>

namespace kd::textprint {

// A failed print job: the path and the system's reason, ready to be shown.
class PrintError : public kd::Error
{
public:
    PrintError(const QString &path, const QString &reason);

    QString path() const { return m_path; }
    QString reason() const { return m_reason; }
    QString message() const;

private:
    QString m_path;
    QString m_reason;
};

// One print: open, lines, close. Every step is checked at once and the first failure
// throws PrintError; the device is released on every path (the destructor closes a job
// left open by an exception). Nothing survives from one job to the next.
class PrintJob
{
public:
    explicit PrintJob(std::unique_ptr<PrintSink> sink);
    // The sink of a configured path; an empty or meaningless path throws PrintError.
    explicit PrintJob(const QString &path);
    ~PrintJob();

    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    void open();
    void line(QByteArrayView prefix, const QString &text);
    void bare();
    void formFeed();
    // Lines already made into bytes (each with its CR LF).
    void write(const TextDocument &document);
    void close();

    PrintSink &sink() { return *m_sink; }
    bool isOpen() const { return m_open; }

private:
    void send(QByteArrayView bytes);
    [[noreturn]] void fail(const QString &reason);

    std::unique_ptr<PrintSink> m_sink;
    bool m_open = false;
};

// Opens the sink, sends the document line by line and closes it; an empty document only
// opens and closes the device. Throws PrintError.
void printDocument(PrintSink &sink, const TextDocument &document);
void printDocument(std::unique_ptr<PrintSink> sink, const TextDocument &document);

} // namespace kd::textprint
