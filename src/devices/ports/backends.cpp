/*
 * Implements the back-ends for serial lines, TCP sockets, parallel ports and files, hooks and CUPS
 * printers. TFisDevice picks one by port string, then calls Conectar, EnviaString for each job and
 * Desconectar. Serial and TCP hold a non-blocking descriptor in m_fd from Conectar to Desconectar,
 * with -1 meaning closed. The LPT and raw printer back-ends hold nothing between jobs: they
 * resolve their target again from fpPorta, which the base Conectar stores and which must therefore
 * be set first. Apart from hooks and printers, bytes leave through writeBounded, and failures
 * surface as kd::Error.
 */
#include "devices/ports/backends.h"

#include "devices/ports/portnames.h"
#include "platform/textprint/printsink.h"

#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace kd::devices {

namespace {

QString sysReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// termios takes speed codes, not plain numbers, so the rate has to be mapped. A rate outside the
// list, such as 14400, gives B9600.
speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B9600;
    }
}

} // namespace

// ---- serial

TFisDeviceSerial::TFisDeviceSerial(TFisDevice *AOwner)
    : TFisDeviceClass(AOwner)
{
}

TFisDeviceSerial::~TFisDeviceSerial()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Opens and configures the line, and stores the descriptor in m_fd only once every setting has
// been accepted. A failure on the way closes the local descriptor and leaves the object
// disconnected.
void TFisDeviceSerial::Conectar(const QString &APorta, int ATimeOutMilissegundos)
{
    TFisDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    Desconectar(true);
    m_deadlockTimeout = ATimeOutMilissegundos;
    const QByteArray path = QFile::encodeName(devicePathForPort(APorta));
    // O_NONBLOCK keeps open from waiting for a carrier and lets writeBounded time out; O_NOCTTY
    // keeps the line from becoming the program's controlling terminal; O_CLOEXEC keeps child
    // programs from inheriting it.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once, because building the message may overwrite it.
        const int e = errno;
        if (e == ENOENT)
            throw kd::Error(QStringLiteral(u"Porta %1 não encontrada").arg(APorta));
        if (e == EACCES)
            throw kd::Error(QStringLiteral(u"Sem permissão para a porta %1").arg(APorta));
        throw kd::Error(QStringLiteral("Porta %1: %2").arg(APorta, sysReason(e)));
    }
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        // Saved before close, which may set errno itself.
        const int e = errno;
        ::close(fd);
        throw kd::Error(
            QStringLiteral(u"Porta %1 não é uma porta serial: %2").arg(APorta, sysReason(e)));
    }
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, speedOf(fsBaud));
    ::cfsetospeed(&t, speedOf(fsBaud));
    // cfmakeraw has already selected CS8, and CSIZE is a field of several bits. Without clearing
    // it, or-ing in CS7 would still read as 8 data bits.
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem status lines, so a device that raises no carrier still works; CREAD
    // enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    // Sizes 5, 6 and 7 are honoured; any other value means 8 bits.
    t.c_cflag |= fsData == 7 ? CS7 : fsData == 6 ? CS6 : fsData == 5 ? CS5 : CS8;
    // CMSPAR turns parity into a fixed bit: with PARODD it is mark, without it space. It starts
    // cleared, so 'O' and 'E' get real parity and a letter outside O, E, M and S leaves parity
    // off.
    t.c_cflag &= ~tcflag_t(CMSPAR);
    if (fsParity == 'O')
        t.c_cflag |= PARENB | PARODD;
    else if (fsParity == 'E')
        t.c_cflag |= PARENB;
    else if (fsParity == 'M')
        t.c_cflag |= PARENB | CMSPAR | PARODD;
    else if (fsParity == 'S')
        t.c_cflag |= PARENB | CMSPAR;
    // termios knows only one or two stop bits, so both 1 (s1eMeio) and 2 (s2) select two.
    if (fsStop != 0)
        t.c_cflag |= CSTOPB;
    if (fsHardFlow)
        t.c_cflag |= CRTSCTS;
    // cfmakeraw clears IXON but not IXOFF or IXANY, so all three are cleared before software flow
    // control is chosen.
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    if (fsSoftFlow)
        t.c_iflag |= IXON | IXOFF;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        const int e = errno;
        ::close(fd);
        throw kd::Error(QStringLiteral("Porta %1: %2").arg(APorta, sysReason(e)));
    }
    m_fd = fd;
    // Must follow the assignment of m_fd, as Limpar does nothing on a closed port. It discards
    // whatever was still queued in either direction.
    Limpar();
}

void TFisDeviceSerial::Desconectar(bool)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TFisDeviceSerial::Limpar()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIOFLUSH);
}

void TFisDeviceSerial::EnviaString(const QByteArray &AString)
{
    const QString failed = QStringLiteral("Erro ao enviar dados para a porta: %1").arg(fpPorta);
    if (m_fd < 0)
        throw kd::Error(failed);
    // The limit is the one given at Conectar unless setDeadlockTimeout has changed it since.
    writeBounded(m_fd, AString, *fpOwner, m_deadlockTimeout, failed);
}

// ---- network

TFisDeviceTCP::TFisDeviceTCP(TFisDevice *AOwner)
    : TFisDeviceClass(AOwner)
{
}

TFisDeviceTCP::~TFisDeviceTCP()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Splits the port string, resolves the host and tries its addresses in turn until one accepts.
void TFisDeviceTCP::Conectar(const QString &APorta, int ATimeOutMilissegundos)
{
    TFisDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    // Skips the four characters of "TCP:". "TCP:host:9101" gives fsIP "host" and fsPorta "9101";
    // "TCP:host" leaves fsPorta empty, which becomes 9100.
    const QString rest = APorta.mid(4, 255);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    fsIP = colon >= 0 ? rest.left(colon) : rest;
    fsPorta = colon >= 0 ? rest.mid(colon + 1, 5) : QString();
    if (fsPorta.isEmpty())
        fsPorta = QStringLiteral("9100");
    // Besides dropping the old connection, this brings m_fd to -1, which the loop below needs in
    // order to run at all.
    Desconectar(true);
    m_timeout = ATimeOutMilissegundos;

    const QString where = fsIP + QLatin1Char(':') + fsPorta;
    addrinfo hints{};
    // Accepts IPv4 and IPv6 addresses alike.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int g = ::getaddrinfo(fsIP.toUtf8().constData(), fsPorta.toUtf8().constData(), &hints,
                                &found);
    if (g != 0 || !found)
        throw kd::Error(QStringLiteral(u"Endereço %1 não encontrado: %2")
                            .arg(where, QString::fromLocal8Bit(gai_strerror(g))));
    // Keeps the latest recorded failure, for the message when no address could be reached.
    QString reason;
    // Stops at the first address that connects. The timeout applies to each attempt, so a host
    // with three silent addresses can take three times as long.
    for (addrinfo *a = found; a && m_fd < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                a->ai_protocol);
        if (fd < 0)
            continue;
        // On a non-blocking socket connect usually returns at once with EINPROGRESS, and the
        // outcome comes later.
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            r = ::poll(&p, 1, ATimeOutMilissegundos);
            if (r == 0) {
                reason = QStringLiteral("tempo esgotado");
                r = -1;
            } else {
                // Writability only says that the attempt has ended; SO_ERROR tells whether it
                // succeeded (0) or why it failed.
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                r = err == 0 ? 0 : -1;
                if (err)
                    reason = sysReason(err);
            }
        } else if (r != 0) {
            reason = sysReason(errno);
        }
        if (r == 0)
            m_fd = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_fd < 0)
        throw kd::Error(QStringLiteral(u"Não foi possível conectar a %1: %2").arg(where, reason));
}

void TFisDeviceTCP::Desconectar(bool)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TFisDeviceTCP::EnviaString(const QByteArray &AString)
{
    const QString failed = QStringLiteral("Erro ao enviar dados para %1:%2").arg(fsIP, fsPorta);
    if (m_fd < 0)
        throw kd::Error(failed);
    writeBounded(m_fd, AString, *fpOwner, m_timeout, failed);
}

// ---- parallel port and file

QString TFisDeviceLPT::Target() const
{
    // "FILE:/tmp/out.prn" becomes "/tmp/out.prn"; a name without the prefix is kept whole.
    QString target = fpPorta;
    if (target.left(5).toUpper() == QLatin1String("FILE:"))
        target = target.mid(5);
    // Only a parallel port name is translated to a device node; a file name is used as it is.
    return fpOwner->DeviceType() == dtParallel ? devicePathForPort(target) : target;
}

namespace {

// A file is appended to (created when missing); a device node must exist.
int openLptTarget(const QString &target, bool file)
{
    const QByteArray path = QFile::encodeName(target);
    const int flags = file ? (O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC)
                           : (O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The mode 0644 counts only when O_CREAT makes a new file, and is narrowed by the process's
    // umask.
    const int fd = ::open(path.constData(), flags, 0644);
    if (fd < 0)
        throw kd::Error(QStringLiteral(u"Erro de E/S: não foi possível abrir %1: %2")
                            .arg(target, sysReason(errno)));
    // A terminal node would otherwise translate some bytes, such as line feeds, on their way out.
    if (!file && ::isatty(fd)) {
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    return fd;
}

} // namespace

// Opens, writes and closes for each job, so the target may disappear and return between jobs.
void TFisDeviceLPT::EnviaString(const QByteArray &AString)
{
    const QString target = Target();
    const int fd = openLptTarget(target, fpOwner->DeviceType() == dtFile);
    try {
        writeBounded(fd, AString, *fpOwner, m_timeout,
                     QStringLiteral(u"Erro de E/S: escrita em %1 não terminou").arg(target));
    } catch (...) {
        ::close(fd);
        // Rethrown after closing, so a stalled write does not leak the descriptor.
        throw;
    }
    ::close(fd);
}

// Checks that the target can be opened without sending anything. Target reads fpPorta, so the base
// call has to come first.
void TFisDeviceLPT::Conectar(const QString &APorta, int ATimeOutMilissegundos)
{
    TFisDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    m_timeout = ATimeOutMilissegundos;
    try {
        const QString target = Target();
        // Jobs are appended, so an existing file is removed here to start empty. The isFile test
        // leaves alone targets that are not regular files.
        if (fpOwner->DeviceType() == dtFile && QFileInfo(target).isFile()
            && !QFile::remove(target))
            throw kd::Error(
                QStringLiteral(u"Erro de E/S: não foi possível esvaziar %1").arg(target));
        // An empty job only opens and closes the target, which reports an unreachable port now
        // and, for a file, creates it.
        EnviaString(QByteArray());
    } catch (const kd::Error &e) {
        throw kd::Error(QStringLiteral("EInOutError: ") + e.text());
    }
}

// Nothing to release: each job closes its own descriptor.
void TFisDeviceLPT::Desconectar(bool) {}

// ---- hook

void TFisDeviceHook::Conectar(const QString &APorta, int ATimeOutMilissegundos)
{
    TFisDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    if (HookAtivar)
        HookAtivar(APorta);
}

void TFisDeviceHook::Desconectar(bool)
{
    if (HookDesativar)
        HookDesativar();
}

void TFisDeviceHook::EnviaString(const QByteArray &AString)
{
    // Calling an empty std::function throws, so an unset hook is tested for and the job is
    // dropped.
    if (HookEnviaString)
        HookEnviaString(AString);
}

// ---- printers

PrinterList TFisDeviceRaw::installedPrinters()
{
    PrinterList list;
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        // An entry with an instance is a saved set of options for a queue, not another printer,
        // and would list the name twice.
        if (dests[i].instance)
            continue;
        // The index counts names kept so far, not i, as skipped instances shift the positions:
        // with one skipped before it, the entry at i = 2 has index 1.
        if (dests[i].is_default)
            list.defaultIndex = int(list.names.size());
        list.names << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(n, dests);
    return list;
}

// Reads the printer list afresh, so the position holds only as long as the installed printers stay
// the same.
int TFisDeviceRaw::GetLabelPrinterIndex(const QString &APrinterName) const
{
    if (APrinterName.isEmpty())
        return -1;
    const PrinterList list = installedPrinters();
    for (int i = 0; i < list.names.size(); ++i)
        if (list.names[i].compare(APrinterName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Resolves in order: "*" to the default printer, then the full name without regard to case, then
// the last part of a shared name. The result is spelled as CUPS spells it, whatever the case in
// the port string.
QString TFisDeviceRaw::FindPrinter(const QString &APorta) const
{
    QString name = APorta;
    if (name.left(4).toUpper() == QLatin1String("RAW:"))
        name = name.mid(4);
    const PrinterList list = installedPrinters();
    if (name == QLatin1String("*")) {
        if (list.names.isEmpty())
            throw kd::Error(QStringLiteral(u"Erro Nenhuma impressora Padrão foi detectada"));
        // With no default marked, the first printer stands in.
        return list.names[list.defaultIndex >= 0 ? list.defaultIndex : 0];
    }
    for (const QString &p : list.names)
        if (p.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    // A shared printer, "\\host\NAME", is the queue NAME.
    if (name.startsWith(QLatin1String("\\\\"))) {
        // "\\host\NAME" gives "NAME".
        const QString shortName = name.section(QLatin1Char('\\'), -1);
        for (const QString &p : list.names)
            if (p.compare(shortName, Qt::CaseInsensitive) == 0)
                return p;
    }
    throw kd::Error(QStringLiteral(u"Impressora não encontrada [%1]").arg(name));
}

// Only proves that the queue exists; the name found is not kept.
void TFisDeviceRaw::Conectar(const QString &APorta, int ATimeOutMilissegundos)
{
    TFisDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    FindPrinter(APorta);
}

void TFisDeviceRaw::EnviaString(const QByteArray &AString)
{
    // Looked up again for each job, so "*" follows a default printer changed since Conectar.
    const QString queue = FindPrinter(fpPorta);
    kd::textprint::CupsSink sink(QStringLiteral("cups:") + queue, QString(), 0, queue);
    sink.setDocumentName(fpOwner->NomeDocumento());
    QString error;
    if (!sink.open(&error))
        throw kd::Error(QStringLiteral(u"Impressora não encontrada [%1]").arg(queue)
                        + QStringLiteral(": ") + error);
    if (!sink.write(AString, &error) || !sink.close(&error))
        throw kd::Error(QStringLiteral("Impressora %1: %2").arg(queue, error));
}

} // namespace kd::devices
