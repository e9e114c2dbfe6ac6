#pragma once

// The far ends of the device ports in tests: a pseudo-terminal pair for serial lines and
// USB nodes, a loopback listener for network printers, and a fake sysfs tree.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kd::testing {

// A pty: the program opens slavePath() as its serial port; the test reads the master.
class PtyPeer
{
public:
    PtyPeer()
    {
        char name[256] = {};
        termios t{};
        ::cfmakeraw(&t);
        if (::openpty(&m_master, &m_slave, name, &t, nullptr) == 0)
            m_path = QString::fromLocal8Bit(name);
    }
    ~PtyPeer()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    QString slavePath() const { return m_path; }

    // What arrived until `size` bytes are in or nothing more comes for `quietMs`.
    QByteArray read(qsizetype size, int quietMs = 1000)
    {
        while (m_received.size() < size) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            m_received.append(buf, n);
        }
        return m_received;
    }

private:
    int m_master = -1;
    int m_slave = -1; // kept open so the slave side stays usable between opens
    QString m_path;
    QByteArray m_received;
};

// Accepts one connection after another on 127.0.0.1 and keeps what each sent; bounded: it
// gives up after `lifeMs`.
class LoopbackPrinter
{
public:
    explicit LoopbackPrinter(int lifeMs = 10000)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_fd, 4);
        m_thread = std::thread([this, lifeMs] { serve(lifeMs); });
    }
    ~LoopbackPrinter()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }

    int port() const { return m_port; }
    // Everything received once `size` bytes are in, or after 5 s.
    QByteArray received(qsizetype size)
    {
        for (int i = 0; i < 500 && bytes().size() < size; ++i)
            ::usleep(10000);
        return bytes();
    }

private:
    QByteArray bytes()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    void serve(int lifeMs)
    {
        for (int waited = 0; !m_stop && waited < lifeMs;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                waited += 50;
                continue;
            }
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                continue;
            for (;;) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0)
                    break;
                char buf[4096];
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                std::lock_guard lock(m_mutex);
                m_bytes.append(buf, n);
            }
            ::close(c);
        }
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QByteArray m_bytes;
    std::thread m_thread;
};

// A sysfs tree under `root` with USB devices, and their nodes under `root`/dev as links to
// pty slaves.
class FakeSysfs
{
public:
    explicit FakeSysfs(QString root)
        : m_root(std::move(root))
    {
        QDir(m_root).removeRecursively();
        QDir().mkpath(sysfs() + QStringLiteral("/bus/usb/devices"));
        QDir().mkpath(dev() + QStringLiteral("/usb"));
    }
    QString sysfs() const { return m_root + QStringLiteral("/sys"); }
    QString dev() const { return m_root + QStringLiteral("/dev"); }

    // A printer interface (class 07) whose node /dev/usb/lpN leads to `node`.
    void addPrinter(const QString &entry, const QString &vid, const QString &pid, int lp,
                    const QString &node)
    {
        const QString i = device(entry, vid, pid, QStringLiteral("07"));
        QDir().mkpath(i + QStringLiteral("/usbmisc/lp%1").arg(lp));
        QFile::link(node, dev() + QStringLiteral("/usb/lp%1").arg(lp));
    }
    // A USB-serial interface whose node /dev/ttyUSBn leads to `node`.
    void addSerial(const QString &entry, const QString &vid, const QString &pid, int n,
                   const QString &node, const QString &product)
    {
        const QString i = device(entry, vid, pid, QStringLiteral("ff"));
        QDir().mkpath(i + QStringLiteral("/ttyUSB%1").arg(n));
        put(i + QStringLiteral("/../product"), product);
        QFile::link(node, dev() + QStringLiteral("/ttyUSB%1").arg(n));
    }

private:
    // The device's folder with its one interface; answers the interface's folder.
    QString device(const QString &entry, const QString &vid, const QString &pid,
                   const QString &cls)
    {
        const QString d = sysfs() + QStringLiteral("/bus/usb/devices/") + entry;
        const QString i = d + QStringLiteral("/") + entry + QStringLiteral(":1.0");
        QDir().mkpath(i);
        put(d + QStringLiteral("/idVendor"), vid);
        put(d + QStringLiteral("/idProduct"), pid);
        put(i + QStringLiteral("/bInterfaceClass"), cls);
        return i;
    }
    static void put(const QString &path, const QString &text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8() + '\n');
    }

    QString m_root;
};

} // namespace kd::testing
