/*
 * Turns a port string into a device type, routes jobs to the matching back-end and provides the
 * bounded write that descriptor back-ends share. setPorta deduces the type and selects
 * fsDeviceAtivo, Ativar connects it, EnviaString passes bytes on and Desativar releases it. The
 * port may change only while the device is inactive. The back-ends are built once with the device
 * and live as long as it does, so serial settings survive a change of port.
 */
#include "devices/ports/fisdevice.h"

#include "devices/ports/backends.h"
#include "devices/ports/fisusb.h"
#include "devices/ports/portnames.h"

#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace kd::devices {

// Derived back-ends use fpOwner without testing it, so a null owner is refused here.
TFisDeviceClass::TFisDeviceClass(TFisDevice *AOwner)
    : fpOwner(AOwner)
{
    if (!AOwner)
        throw kd::Error(QStringLiteral("Dono de TFisDeviceClass deve ser TFisDevice"));
}

void TFisDeviceClass::Conectar(const QString &APorta, int)
{
    fpPorta = APorta;
}

void TFisDeviceClass::Desconectar(bool) {}

void TFisDeviceClass::EnviaString(const QByteArray &) {}

// Members are initialised in the order the header declares them, so fsDeviceNenhum exists by the
// time fsDeviceAtivo takes its address.
TFisDevice::TFisDevice()
    : fsDeviceNenhum(std::make_unique<TFisDeviceClass>(this))
    , fsDeviceSerial(std::make_unique<TFisDeviceSerial>(this))
    , fsDeviceTCP(std::make_unique<TFisDeviceTCP>(this))
    , fsDeviceLPT(std::make_unique<TFisDeviceLPT>(this))
    , fsDeviceHook(std::make_unique<TFisDeviceHook>(this))
    , fsDeviceRaw(std::make_unique<TFisDeviceRaw>(this))
    , fsDeviceWinUSB(std::make_unique<TFisDeviceWinUSB>(this))
    , fsDeviceAtivo(fsDeviceNenhum.get())
{
}

// Defined here because the header only forward-declares the back-ends, and unique_ptr needs their
// full types to delete them.
TFisDevice::~TFisDevice() = default;

TFisUSBWinDeviceAPI &TFisDevice::WinUSB()
{
    return fsDeviceWinUSB->WinUSB();
}

// The order of the tests matters. ".TXT" comes before "LPT" and "COM", so "lpt1.txt" is a file and
// not a parallel port. The printer lookup, which asks CUPS, comes only after the prefixes and
// device nodes have failed to match.
TFisDeviceType TFisDevice::DeduzirTipoPorta(const QString &APorta) const
{
    const QString U = APorta.toUpper();
    if (APorta == QLatin1String("*"))
        return dtRawPrinter;
    if (U.startsWith(QLatin1String("NULL")))
        return dtNenhum;
    if (U.startsWith(QLatin1String("TCP:")))
        return dtTCP;
    if (U.startsWith(QLatin1String("RAW:")))
        return dtRawPrinter;
    if (U.startsWith(QLatin1String("BTH:")))
        return dtBlueTooth;
    if (U.endsWith(QLatin1String(".TXT")))
        return dtFile;
    if (U.startsWith(QLatin1String("FILE:")))
        return dtFile;
    if (U.startsWith(QLatin1String("LPT")))
        return dtParallel;
    if (U.startsWith(QLatin1String("COM")))
        return dtSerial;
    // The prefix is \\.\, the Windows form for a device path.
    if (APorta.startsWith(QLatin1String("\\\\.\\")))
        return dtSerial;
    if (U.startsWith(QLatin1String("DLL")))
        return dtHook;
    if (U.startsWith(QLatin1String("USB")))
        return dtUSB;
    if (APorta.left(7).toLower() == QLatin1String("\\\\?\\usb"))
        return dtUSB;
    // The device nodes of this system, before the printer names.
    if (isLinuxSerialPath(APorta))
        return dtSerial;
    if (isLinuxParallelPath(APorta))
        return dtParallel;
    if (fsDeviceRaw->GetLabelPrinterIndex(APorta) >= 0)
        return dtRawPrinter;
    // "\\host\NAME" is a shared printer: a CUPS queue here, never a file named with
    // backslashes.
    if (APorta.contains(QLatin1Char('\\')))
        return dtRawPrinter;
    // Only an absolute path is taken for a file without a prefix or the .TXT ending; a relative
    // name needs one of these.
    if (APorta.startsWith(QLatin1Char('/')))
        return dtFile;
    return dtNenhum;
}

TFisDeviceClass &TFisDevice::backEndOf(TFisDeviceType t)
{
    switch (t) {
    case dtFile:
    case dtParallel:
        return *fsDeviceLPT;
    case dtSerial:
        return *fsDeviceSerial;
    case dtTCP:
        return *fsDeviceTCP;
    case dtRawPrinter:
        return *fsDeviceRaw;
    case dtHook:
        return *fsDeviceHook;
    case dtUSB:
        return *fsDeviceWinUSB;
    case dtNenhum:
    case dtBlueTooth:
        break;
    }
    return *fsDeviceNenhum;
}

// Setting the same string again is accepted even while active, as the comparison comes first; a
// different one throws until Desativar.
void TFisDevice::setPorta(const QString &Value)
{
    if (Value == fsPorta)
        return;
    if (fsAtivo)
        throw kd::Error(QStringLiteral(u"Não é possível mudar a Porta com o Dispositivo Ativo"));
    QString p = Value.trimmed();
    // Port names are written in capitals; a file path is kept as typed ("lpt1.txt" or
    // "Comandas.txt" upper-cased would name another file on this system).
    static const QRegularExpression portName(QStringLiteral("^(LPT|COM)[0-9]+:?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // "com3" becomes "COM3" and "lpt1:" becomes "LPT1:", while "lpt1.txt" fails the pattern and
    // keeps its case.
    if (portName.match(p).hasMatch())
        p = p.toUpper();
    fsPorta = p;
    const TFisDeviceType t = DeduzirTipoPorta(p);
    // fsDeviceAtivo always matches fsDeviceType, so it needs replacing only when the type changes.
    if (t != fsDeviceType) {
        fsDeviceType = t;
        fsDeviceAtivo = &backEndOf(t);
    }
}

// Calling it on an active device does nothing. fsAtivo is set only after Conectar returns, so a
// failed connection leaves the device inactive and its port free to change.
void TFisDevice::Ativar()
{
    if (fsAtivo)
        return;
    // An unrecognised name also deduces to dtNenhum, so only an explicit "NULL" port may use the
    // null device; otherwise a mistyped port would swallow jobs silently.
    if (fsPorta.isEmpty()
        || (fsDeviceType == dtNenhum && !fsPorta.toUpper().startsWith(QLatin1String("NULL"))))
        throw kd::Error(QStringLiteral(u"Porta não definida"));
    fsDeviceAtivo->Conectar(fsPorta, fsTimeOutMilissegundos);
    fsAtivo = true;
}

void TFisDevice::Desativar()
{
    if (!fsAtivo)
        return;
    // Runs before the flag is cleared: if a back-end throws while closing, the device still counts
    // as active.
    fsDeviceAtivo->Desconectar(true);
    fsAtivo = false;
}

// Does not test fsAtivo. Serial, TCP and USB throw when they hold no open descriptor, while the
// file and printer back-ends open their target for each job from the port given at the last
// Conectar.
void TFisDevice::EnviaString(const QByteArray &AString)
{
    fsDeviceAtivo->EnviaString(AString);
}

// Stores the default name on first use, so an empty name never reaches the print job.
QString TFisDevice::NomeDocumento()
{
    if (fsNomeDocumento.isEmpty())
        fsNomeDocumento = QStringLiteral("TFisDevice");
    return fsNomeDocumento;
}

// Builds a list of KEY=value items separated by spaces. With OnlyException, items at their default
// are left out: 19200 baud and nothing else changed gives "BAUD=19200".
QString TFisDevice::DeviceToString(bool OnlyException) const
{
    const TFisDeviceSerial &s = *fsDeviceSerial;
    QStringList items;
    auto add = [&](bool isDefault, const QString &item) {
        if (!(OnlyException && isDefault))
            items << item;
    };
    add(s.fsBaud == 9600, QStringLiteral("BAUD=%1").arg(s.fsBaud));
    add(s.fsData == 8, QStringLiteral("DATA=%1").arg(s.fsData));
    add(s.fsParity == 'N', QStringLiteral("PARITY=") + QLatin1Char(s.fsParity));
    // Indexed by the stop setting in the order of TFisSerialStop; qBound keeps a stray number
    // inside the array.
    const char *stop[] = {"1", "1,5", "2"};
    add(s.fsStop == 0, QStringLiteral("STOP=") + QLatin1String(stop[qBound(0, s.fsStop, 2)]));
    // Must keep the order of TFisHandShake, whose value is the index.
    const char *hs[] = {"", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
    add(s.fsHandShake == hsNenhum,
        QStringLiteral("HANDSHAKE=") + QLatin1String(hs[s.fsHandShake]));
    if (s.fsHardFlow)
        items << QStringLiteral("HARDFLOW");
    if (s.fsSoftFlow)
        items << QStringLiteral("SOFTFLOW");
    const int band = fsDeviceAtivo->MaxSendBandwidth();
    add(band == 0, QStringLiteral("MAXBANDWIDTH=%1").arg(band));
    add(fsSendBytesCount == 0, QStringLiteral("SENDBYTESCOUNT=%1").arg(fsSendBytesCount));
    add(fsSendBytesInterval == 0, QStringLiteral("SENDBYTESINTERVAL=%1").arg(fsSendBytesInterval));
    return items.join(QLatin1Char(' ')).trimmed();
}

void TFisDevice::DetectarTipoEProtocoloDispositivoUSB(TFisUSBHardwareType &TipoHardware,
                                                      int &ProtocoloFis)
{
    // Only the protocol is reset. TipoHardware keeps the caller's value when no device matches, so
    // it has to be set before the call.
    ProtocoloFis = 0;
    if (fsDeviceType == dtSerial || fsDeviceType == dtUSB)
        fsDeviceWinUSB->DetectarTipoEProtocoloDispositivoUSB(fsPorta, TipoHardware, ProtocoloFis);
}

void writeBounded(int fd, const QByteArray &bytes, const TFisDevice &device, int timeoutMs,
                  const QString &timeoutMessage)
{
    // With a count of 64, 150 bytes go as 64, 64 and 22; with 0 they form a single piece. Empty
    // input skips the loop altogether.
    const qsizetype piece = device.SendBytesCount() > 0 ? device.SendBytesCount() : bytes.size();
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype end = qMin(bytes.size(), pos + piece);
        while (pos < end) {
            pollfd p{fd, POLLOUT, 0};
            // The limit applies to each wait, not to the whole job, so a slow device that keeps
            // accepting bytes does not time out.
            const int r = ::poll(&p, 1, timeoutMs);
            if (r < 0 && errno == EINTR)
                continue;
            if (r == 0)
                throw kd::Error(timeoutMessage);
            if (r < 0 || (p.revents & (POLLERR | POLLNVAL)))
                throw kd::Error(timeoutMessage + QStringLiteral(" (")
                                + QString::fromLocal8Bit(std::strerror(r < 0 ? errno : EIO))
                                + QLatin1Char(')'));
            // write may take fewer bytes than asked; pos advances by what was taken and the inner
            // loop sends the rest. On an exception, bytes already written stay sent.
            const ssize_t w = ::write(fd, bytes.constData() + pos, size_t(end - pos));
            if (w < 0) {
                // The device filled up after poll, or a signal arrived: wait again rather than
                // fail.
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                throw kd::Error(timeoutMessage + QStringLiteral(" (")
                                + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
            }
            pos += w;
        }
        // The pause follows each piece, the last one included, which also spaces out consecutive
        // jobs.
        if (device.SendBytesInterval() > 0)
            QThread::msleep(ulong(device.SendBytesInterval()));
    }
}

} // namespace kd::devices
