#pragma once

// A CUPS scheduler of the test's own: its configuration, spool, cache, state and logs in a
// scratch folder, listening on a free loopback port, with one raw pass-through queue, the
// server's default, whose device is a file. The machine's own CUPS is never touched. Needs root, like cupsd.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kd::testing {

class PrivateCups
{
public:
    static constexpr const char *kDaemon = "/usr/sbin/cupsd";

    // Starts the scheduler under `folder` (emptied first); false with *reason on failure.
    bool start(const QString &folder, QString *reason)
    {
        m_folder = folder;
        QDir(folder).removeRecursively();
        for (const char *sub : {"etc/ppd", "spool/tmp", "cache", "state", "log"})
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        // The scheduler runs as lp: its spool must be writable by it.
        for (const char *sub : {".", "spool", "spool/tmp", "cache", "state", "log"})
            QFile::setPermissions(folder + QLatin1Char('/') + QLatin1String(sub),
                                  QFileDevice::Permissions(0x7777));
        m_port = freePort();
        m_output = folder + QStringLiteral("/saida.prn");

        write(QStringLiteral("etc/cupsd.conf"),
              QStringLiteral("Listen 127.0.0.1:%1\nLogLevel info\nBrowsing No\nWebInterface No\n"
                             "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                             "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                             "    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(m_port));
        write(QStringLiteral("etc/cups-files.conf"),
              QStringLiteral(
                  "FileDevice Yes\nServerRoot %1/etc\nRequestRoot %1/spool\n"
                  "TempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                  "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                  "PageLog %1/log/page_log\nPrintcap %1/state/printcap\nServerBin /usr/lib/cups\n"
                  "DataDir /usr/share/cups\nUser lp\nGroup lp\nSystemGroup root\n")
                  .arg(folder));
        write(QStringLiteral("etc/printers.conf"),
              QStringLiteral("<DefaultPrinter %1>\nDeviceURI file:%2\nState Idle\nAccepting Yes\n"
                             "Shared No\n</DefaultPrinter>\n")
                  .arg(queue(), m_output));
        // Raw jobs pass untouched through the scheduler's copy filter to the device.
        write(
            QStringLiteral("etc/ppd/%1.ppd").arg(queue()),
            QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                           "*PCFileName: \"KDTEXTO.PPD\"\n*Manufacturer: \"Generic\"\n"
                           "*Product: \"(Text printer)\"\n*ModelName: \"Generic text printer\"\n"
                           "*ShortNickName: \"Generic text printer\"\n"
                           "*NickName: \"Generic text printer\"\n"
                           "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                           "*ColorDevice: False\n*DefaultColorSpace: Gray\n"
                           "*FileSystem: False\n*Throughput: \"1\"\n"
                           "*cupsFilter: \"application/vnd.cups-raw 0 gziptoany\"\n"
                           "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: Letter\n"
                           "*PageSize Letter/Letter: \"\"\n*CloseUI: *PageSize\n"
                           "*DefaultImageableArea: Letter\n"
                           "*ImageableArea Letter/Letter: \"0 0 612 792\"\n"
                           "*DefaultPaperDimension: Letter\n"
                           "*PaperDimension Letter/Letter: \"612 792\"\n"));

        m_process.setProgram(QString::fromLatin1(kDaemon));
        m_process.setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                                folder + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                                folder + QStringLiteral("/etc/cups-files.conf")});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            *reason = QStringLiteral("cupsd did not start: ") + m_process.errorString();
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (accepting())
                return true;
            if (m_process.state() != QProcess::Running)
                break;
            QThread::msleep(100);
        }
        *reason = QStringLiteral("cupsd is not answering: ")
                  + QString::fromLocal8Bit(m_process.readAll()) + log();
        return false;
    }

    ~PrivateCups()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(2000);
            }
        }
    }

    QString queue() const { return QStringLiteral("kdtexto"); }
    // The server as CUPS_SERVER names it.
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The path a workstation would configure for this queue.
    QString printerPath() const
    {
        return QStringLiteral("cups://127.0.0.1:%1/%2").arg(m_port).arg(queue());
    }

    // Every job replaces the device file: remove it before a job to wait for that job alone.
    void clearOutput() const { QFile::remove(m_output); }

    // The device file once it holds `size` bytes (the job done), or what it holds after 20 s.
    QByteArray waitForOutput(qsizetype size) const
    {
        QByteArray bytes;
        for (int i = 0; i < 200; ++i) {
            QFile f(m_output);
            if (f.open(QIODevice::ReadOnly)) {
                bytes = f.readAll();
                if (bytes.size() >= size)
                    break;
            }
            QThread::msleep(100);
        }
        return bytes;
    }

    QString log() const
    {
        QFile f(m_folder + QStringLiteral("/log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    void write(const QString &relative, const QString &content)
    {
        QFile f(m_folder + QLatin1Char('/') + relative);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(content.toUtf8());
    }

    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    bool accepting() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(m_port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    QString m_folder;
    QString m_output;
    int m_port = 0;
    QProcess m_process;
};

} // namespace kd::testing
