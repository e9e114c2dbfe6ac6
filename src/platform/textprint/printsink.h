#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Where a text printout goes. Each call answers false with the system's reason in *error;
// the print job stops at the first failure.
namespace kd::textprint {

class PrintSink
{
public:
    virtual ~PrintSink() = default;

    // The path as the user configured it; every error names it.
    virtual QString path() const = 0;
    virtual bool open(QString *error) = 0;
    virtual bool write(QByteArrayView bytes, QString *error) = 0;
    // Sends what is still buffered and releases the device.
    virtual bool close(QString *error) = 0;
};

// A file (created or emptied) or a character device node (/dev/usb/lp0, /dev/ttyS0).
class FileSink final : public PrintSink
{
public:
    explicit FileSink(QString path);
    ~FileSink() override;

    QString path() const override { return m_path; }
    bool open(QString *error) override;
    bool write(QByteArrayView bytes, QString *error) override;
    bool close(QString *error) override;

private:
    QString m_path;
    int m_fd = -1;
};

// A raw CUPS queue: "cups:QUEUE" on the default server (CUPS_SERVER, client.conf), or
// "cups://HOST:PORT/QUEUE". The bytes reach the printer untouched (raw format).
class CupsSink final : public PrintSink
{
public:
    CupsSink(QString path, QString host, int port, QString queue);
    ~CupsSink() override;

    QString path() const override { return m_path; }
    bool open(QString *error) override;
    bool write(QByteArrayView bytes, QString *error) override;
    bool close(QString *error) override;
    // The job's name in the queue; "Kardomir" unless set.
    void setDocumentName(const QString &name) { m_documentName = name.toUtf8(); }

private:
    void abandon();

    QByteArray m_documentName = "Kardomir";
    QString m_path;
    QString m_host;
    int m_port = 0;
    QString m_queue;
    void *m_http = nullptr; // http_t
    int m_jobId = 0;
    bool m_started = false;
};

// A network printer's raw port: "socket://HOST[:PORT]", port 9100 by default.
class SocketSink final : public PrintSink
{
public:
    SocketSink(QString path, QString host, int port, int timeoutMs = 10000);
    ~SocketSink() override;

    QString path() const override { return m_path; }
    bool open(QString *error) override;
    bool write(QByteArrayView bytes, QString *error) override;
    bool close(QString *error) override;

private:
    QString m_path;
    QString m_host;
    int m_port;
    int m_timeoutMs;
    int m_fd = -1;
};

// Keeps the bytes in memory (previews and tests).
class CaptureSink final : public PrintSink
{
public:
    explicit CaptureSink(QString path = QStringLiteral("captura"))
        : m_path(std::move(path))
    {
    }

    QString path() const override { return m_path; }
    bool open(QString *) override;
    bool write(QByteArrayView bytes, QString *) override;
    bool close(QString *) override;

    const QByteArray &bytes() const { return m_bytes; }
    int opens() const { return m_opens; }
    int closes() const { return m_closes; }
    bool isOpen() const { return m_open; }

private:
    QString m_path;
    QByteArray m_bytes;
    int m_opens = 0;
    int m_closes = 0;
    bool m_open = false;
};

// The sink a configured path names: "cups:" and "cups://" a CUPS queue, "socket://" a
// printer's raw port, a bare name the CUPS server has as a queue that queue, anything else a
// file or device node. Null, with the reason in
// *error, for an empty path and for Windows names that mean nothing here (LPT1, COM1,
// PRN, "\\computer\share").
std::unique_ptr<PrintSink> sinkForPath(const QString &path, QString *error);
// The reason given for an empty path: where the path is set.
QString emptyPathText();

// The default queue of the workstation's CUPS server (CUPS_SERVER, client.conf, lpoptions)
// as a path for sinkForPath ("cups:QUEUE"); empty when the server names none or cannot be
// reached.
QString defaultCupsQueuePath();

} // namespace kd::textprint
