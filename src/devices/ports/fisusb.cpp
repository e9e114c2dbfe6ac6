/*
 * Finds USB printers and USB-serial adapters through sysfs, names them from an ID database and
 * sends bytes to their device nodes. FindUSBPrinters fills the device list; Connect picks an entry
 * from it, or takes a path directly, and opens the node that SendData writes to and Close
 * releases. Descriptions are read from the database only when first asked for. Serial adapters
 * carry their node in parentheses in their name, and the matching code depends on that form.
 * TFisDeviceWinUSB ties all this to TFisDevice.
 */
#include "devices/ports/fisusb.h"

#include "devices/ports/portnames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kd::devices {

namespace {

// An empty string fails too, as at least one digit is required.
bool isHexId(const QString &s)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    return hex.match(s).hasMatch();
}

void checkIds(const QString &VendorID, const QString &ProductID)
{
    if (!isHexId(VendorID))
        throw kd::Error(QStringLiteral(u"VendorID inválido [%1]").arg(VendorID));
    if (!isHexId(ProductID))
        throw kd::Error(QStringLiteral(u"ProductID inválido [%1]").arg(ProductID));
}

// Returns an empty string when the attribute cannot be read, which callers treat as absent. The
// text ends at the first NUL, and trimming removes the newline sysfs adds.
QString readSysfs(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString s = QString::fromUtf8(f.readAll());
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return s.trimmed();
}

// Eight hexadecimal digits in capitals: errno 13 gives "0000000D".
QString errorCode(int e)
{
    return QStringLiteral("%1").arg(uint(e), 8, 16, QLatin1Char('0')).toUpper();
}

// Where the "(" of a serial port name in parentheses stands, and its length; -1 when none.
qsizetype serialInName(const QString &name, qsizetype *length)
{
    // Accepts a COM name or a path starting with "/", so both "(COM3)" and "(/dev/ttyUSB0)" are
    // found.
    static const QRegularExpression inParens(QStringLiteral("\\((COM[0-9]+|/[^)]+)\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = inParens.match(name);
    if (!m.hasMatch())
        return -1;
    *length = m.capturedLength(1);
    // The position is that of the captured port, just after the parenthesis. In "Adapter (COM3)"
    // it is 9 with length 4, so the caller cuts out "COM3".
    return m.capturedStart(1);
}

} // namespace

QString serialPortInName(const QString &name)
{
    qsizetype len = 0;
    const qsizetype at = serialInName(name, &len);
    return at < 0 ? QString() : name.mid(at, len);
}

// Replaces the port number by a fixed word so that names compare equal whichever port the adapter
// received: "Adapter (COM3)" and "Adapter (COM7)" both become "Adapter (VCOM)".
QString withVirtualCom(const QString &name)
{
    const QString port = serialPortInName(name);
    if (port.isEmpty())
        return name;
    QString out = name;
    out.replace(port, QStringLiteral("VCOM"), Qt::CaseInsensitive);
    return out;
}

// ---- ID database

TFisUSBIDDataBase::TFisUSBIDDataBase()
    : FFileName(QCoreApplication::applicationDirPath() + QStringLiteral("/FisUSBID.ini"))
{
}

// Reads the ID file into m_ini by section and key, both in lower case so that IDs match in either
// case. Values keep their case, and a repeated key keeps its last value.
void TFisUSBIDDataBase::Load()
{
    QFile file(FFileName);
    // A file beside the program takes precedence over the built-in resource and replaces it
    // entirely; the two are not merged.
    if (!file.exists())
        file.setFileName(QStringLiteral(":/devices/FisUSBID.ini"));
    m_ini.clear();
    if (file.open(QIODevice::ReadOnly)) {
        QString section;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2).trimmed().toLower();
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Lines without "=" or with nothing before it are skipped.
            if (eq > 0)
                m_ini[section][line.left(eq).trimmed().toLower()] = line.mid(eq + 1).trimmed();
        }
    }
    // Set even when no file could be opened, so the lookups do not try again each time.
    FLoaded = true;
}

// The section "vendors" maps a vendor ID to its name; a section named after the vendor ID maps
// each product ID to "model;kind;protocol". An unknown ID is no error: it yields empty names,
// htUnknown and protocol 0.
TFisUSBIDDataBase::Entry TFisUSBIDDataBase::FindDeviceByID(const QString &VendorID,
                                                           const QString &ProductID)
{
    checkIds(VendorID, ProductID);
    if (!FLoaded)
        Load();
    Entry e;
    e.VendorName = m_ini.value(QStringLiteral("vendors")).value(VendorID.toLower());
    const QStringList parts
        = m_ini.value(VendorID.toLower()).value(ProductID.toLower()).split(QLatin1Char(';'));
    // "Model X;1;3" gives the model "Model X", kind 1 (htPOSPrinter) and protocol 3. Missing or
    // non-numeric parts count as 0.
    e.ProductModel = parts.value(0);
    const int kind = parts.value(1).trimmed().toInt();
    // A number outside the enum becomes htUnknown instead of an invalid value.
    e.DeviceKind = kind >= htUnknown && kind <= htFiscal ? TFisUSBHardwareType(kind) : htUnknown;
    e.FisProtocol = parts.value(2).trimmed().toInt();
    return e;
}

// ---- one device

TFisUSBWinDevice::TFisUSBWinDevice(TFisUSBIDDataBase *db, const QString &VendorID,
                                   const QString &ProductID)
    : m_db(db)
    , FVendorID(VendorID.toLower())
    , FProductID(ProductID.toLower())
{
    checkIds(VendorID, ProductID);
}

void TFisUSBWinDevice::loadDescriptions()
{
    // Looked up once per device. The ID file is therefore not read until some description is
    // needed, and the result is kept for the later getters.
    if (!FDescriptionsLoaded) {
        m_entry = m_db->FindDeviceByID(FVendorID, FProductID);
        FDescriptionsLoaded = true;
    }
}

QString TFisUSBWinDevice::VendorName()
{
    loadDescriptions();
    return m_entry.VendorName;
}

QString TFisUSBWinDevice::ProductModel()
{
    loadDescriptions();
    return m_entry.ProductModel;
}

TFisUSBHardwareType TFisUSBWinDevice::DeviceKind()
{
    loadDescriptions();
    return m_entry.DeviceKind;
}

int TFisUSBWinDevice::FisProtocol()
{
    loadDescriptions();
    return m_entry.FisProtocol;
}

QString TFisUSBWinDevice::DeviceFisName()
{
    loadDescriptions();
    const QString model = m_entry.ProductModel;
    // A model containing a comma is taken to name its vendor already, so the vendor is not put in
    // front again.
    const QString vendor = model.contains(QLatin1Char(',')) ? QString() : m_entry.VendorName;
    // With nothing in the database, the two IDs serve as the name, so the result is not empty.
    if (vendor.isEmpty() && model.isEmpty())
        return FVendorID + QStringLiteral(", ") + FProductID;
    if (vendor.isEmpty())
        return model;
    if (model.isEmpty())
        return vendor;
    return vendor + QStringLiteral(", ") + model;
}

QString TFisUSBWinDevice::DeviceName()
{
    return FrendlyName.isEmpty() ? DeviceFisName() : FrendlyName;
}

// ---- list

TFisUSBWinDevice &TFisUSBWinDeviceList::New(const QString &VendorID, const QString &ProductID)
{
    // Each device is allocated separately, so the returned reference stays valid when the list
    // grows.
    m_items.push_back(std::make_unique<TFisUSBWinDevice>(&FDataBase, VendorID, ProductID));
    return *m_items.back();
}

// Finds the first device whose name begins with the given text, without regard to case or COM
// number. A short prefix can match several devices; the first in the list wins. Returns -1 when
// there is none.
int TFisUSBWinDeviceList::FindDeviceByDescription(const QString &Name)
{
    const QString wanted = withVirtualCom(Name).toUpper();
    for (int i = 0; i < Count(); ++i)
        if (withVirtualCom((*this)[i].DeviceName()).toUpper().left(wanted.size()) == wanted)
            return i;
    return -1;
}

// ---- access object

TFisUSBWinDeviceAPI::TFisUSBWinDeviceAPI() = default;

// Closes directly rather than through Close, which can throw, and a destructor must not.
TFisUSBWinDeviceAPI::~TFisUSBWinDeviceAPI()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Printers are the interfaces of class 07 (their node /dev/usb/lpN); the other known devices
// are USB-serial adapters (/dev/ttyUSBn, /dev/ttyACMn), named with their node in parentheses.
void TFisUSBWinDeviceAPI::enumerate(bool printers)
{
    QDir devices(SysfsRoot + QStringLiteral("/bus/usb/devices"));
    const QStringList entries = devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString dir = devices.filePath(entry);
        const QString vid = readSysfs(dir + QStringLiteral("/idVendor"));
        const QString pid = readSysfs(dir + QStringLiteral("/idProduct"));
        // Skips entries without IDs, such as the interface directories listed beside the devices.
        // The hexadecimal test also keeps the constructor called by New from throwing.
        if (vid.isEmpty() || pid.isEmpty() || !isHexId(vid) || !isHexId(pid))
            continue;
        // Interface directories repeat the device's name before a colon: device "1-2" has
        // "1-2:1.0".
        const QStringList ifaces = QDir(dir).entryList({entry + QStringLiteral(":*")}, QDir::Dirs,
                                                       QDir::Name);
        for (const QString &iface : ifaces) {
            const QString idir = dir + QLatin1Char('/') + iface;
            QString node;
            if (printers) {
                if (readSysfs(idir + QStringLiteral("/bInterfaceClass")) != QLatin1String("07"))
                    continue;
                const QStringList lp = QDir(idir + QStringLiteral("/usbmisc"))
                                           .entryList({QStringLiteral("lp*")},
                                                      QDir::Dirs | QDir::Files);
                if (!lp.isEmpty())
                    node = DevRoot + QStringLiteral("/usb/") + lp.first();
            } else {
                // A ttyUSB directory sits directly in the interface directory, a ttyACM one under
                // its "tty" subdirectory.
                QStringList tty = QDir(idir).entryList({QStringLiteral("ttyUSB*")}, QDir::Dirs);
                if (tty.isEmpty())
                    tty = QDir(idir + QStringLiteral("/tty"))
                              .entryList({QStringLiteral("ttyACM*")}, QDir::Dirs);
                if (!tty.isEmpty())
                    node = DevRoot + QLatin1Char('/') + tty.first();
            }
            // An interface without a node, for instance with no driver bound, offers nothing to
            // open.
            if (node.isEmpty())
                continue;
            TFisUSBWinDevice &d = FDeviceList.New(vid, pid);
            d.ClassGUID = printers ? QStringLiteral("{28d78fad-5a12-11d1-ae5b-0000f803a8c2}")
                                   : QStringLiteral("{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
            d.DeviceInterface = node;
            d.USBPort = entry;
            d.GUID = d.ClassGUID;
            d.HardwareID = QStringLiteral("USB\\VID_%1&PID_%2").arg(vid.toUpper(), pid.toUpper());
            if (!printers) {
                const QString product = readSysfs(dir + QStringLiteral("/product"));
                // The node in parentheses is what serialPortInName later extracts, as in "Adapter
                // (/dev/ttyUSB0)". Printers get no such name and fall back to DeviceFisName.
                d.FrendlyName = (product.isEmpty() ? d.DeviceFisName() : product)
                                + QStringLiteral(" (") + node + QLatin1Char(')');
            }
            // One entry per device and pass: the first interface with a usable node is taken.
            break;
        }
    }
}

// Rebuilds the list, so earlier indexes and references to its devices no longer hold. Printers
// come first and serial adapters after them; the result counts both.
int TFisUSBWinDeviceAPI::FindUSBPrinters()
{
    FDeviceList.Clear();
    enumerate(true);
    const int printers = FDeviceList.Count();
    return printers + FindUSBKnownDevices();
}

int TFisUSBWinDeviceAPI::FindUSBKnownDevices()
{
    // Adapters are appended, so only entries from n onwards are filtered and the printers before
    // them stay untouched.
    const int n = FDeviceList.Count();
    enumerate(false);
    // Runs backwards because Delete shifts the entries after i, which have already been checked.
    for (int i = FDeviceList.Count() - 1; i >= n; --i) {
        TFisUSBWinDevice &d = FDeviceList[i];
        // htUnknown in HardwareType means no filter on the kind. A vendor missing from the
        // database still drops the adapter.
        const bool kindOk = HardwareType == htUnknown || d.DeviceKind() == HardwareType;
        if (!kindOk || d.VendorName().isEmpty())
            FDeviceList.Delete(i);
    }
    return FDeviceList.Count() - n;
}

void TFisUSBWinDeviceAPI::setDeviceIndex(int i)
{
    // Closes before the range check, so a refused index also leaves the device closed while the
    // previous index stays.
    Close();
    if (i >= FDeviceList.Count())
        throw kd::Error(QStringLiteral(u"Dispositivo USB num: %1 não existe").arg(i));
    FDeviceIndex = i;
}

// Takes the port with or without "USB:" and resolves what follows: nothing means the first device,
// a path is opened directly, and other text is matched against the device names.
void TFisUSBWinDeviceAPI::Connect(const QString &APorta)
{
    Close();
    QString name = APorta.trimmed();
    if (name.left(3).toUpper() == QLatin1String("USB"))
        name = APorta.mid(4);
    // Searches only while the list is empty; to see a device plugged in later, FindUSBPrinters has
    // to be called again.
    if (FDeviceList.Count() == 0)
        FindUSBPrinters();
    QString path;
    if (name.isEmpty()) {
        if (FDeviceList.Count() == 0)
            throw kd::Error(QStringLiteral("Nenhum dispositivo USB encontrado"));
        // Entry 0 is a printer whenever one was found, as printers are listed ahead of serial
        // adapters.
        FDeviceIndex = 0;
    } else if (name.startsWith(QLatin1String("\\\\")) || name.startsWith(QLatin1Char('/'))) {
        // A path belongs to no list entry, and -1 keeps the lookup below from replacing it.
        FDeviceIndex = -1;
        path = name;
    } else {
        FDeviceIndex = FDeviceList.FindDeviceByDescription(name);
        if (FDeviceIndex < 0)
            throw kd::Error(QStringLiteral(u"Erro, dispositivo [%1] não encontrado").arg(APorta));
    }
    if (FDeviceIndex >= 0)
        path = FDeviceList[FDeviceIndex].DeviceInterface;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw kd::Error(
            QStringLiteral("Erro %1 ao abrir o Porta USB %2").arg(errorCode(errno), APorta));
    // A USB-serial node is a terminal: its bytes must pass untouched.
    if (::isatty(fd)) {
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    m_fd = fd;
    // Kept for the message Close gives when it fails.
    FInterfaceName = APorta;
}

void TFisUSBWinDeviceAPI::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before closing, so a failed close is reported once and the same number is not closed
    // a second time.
    m_fd = -1;
    if (::close(fd) != 0)
        throw kd::Error(QStringLiteral("Erro %1 ao fechar a Porta USB %2")
                            .arg(errorCode(errno), FInterfaceName));
}

void TFisUSBWinDeviceAPI::SendData(const QByteArray &AData, int ATimeOut, const TFisDevice &device)
{
    if (m_fd < 0)
        throw kd::Error(QStringLiteral(u"Dispositivo USB não está aberto"));
    // A timeout of 0 or less falls back to the TimeOut field.
    writeBounded(m_fd, AData, device, ATimeOut > 0 ? ATimeOut : TimeOut,
                 QStringLiteral("Erro TimeOut, ao enviar %1 bytes para USB").arg(AData.size()));
}

// ---- back-end

void TFisDeviceWinUSB::Conectar(const QString &APorta, int ATimeOutMilissegundos)
{
    TFisDeviceClass::Conectar(APorta, ATimeOutMilissegundos);
    fsWinUSB.Connect(APorta);
    // Set after Connect succeeds; EnviaString passes 0 as its timeout and so relies on this value.
    fsWinUSB.TimeOut = ATimeOutMilissegundos;
}

void TFisDeviceWinUSB::Desconectar(bool)
{
    fsWinUSB.Close();
}

void TFisDeviceWinUSB::EnviaString(const QByteArray &AString)
{
    fsWinUSB.SendData(AString, 0, *fpOwner);
}

// Looks the port up among the USB devices and reports the kind and protocol of the first match.
// Without a match, both outputs keep the values they came with.
void TFisDeviceWinUSB::DetectarTipoEProtocoloDispositivoUSB(const QString &APorta,
                                                            TFisUSBHardwareType &TipoHardware,
                                                            int &ProtocoloFis)
{
    TFisUSBWinDeviceList &list = fsWinUSB.DeviceList();
    if (list.Count() == 0)
        fsWinUSB.FindUSBPrinters();
    if (list.Count() == 0)
        return;
    const QString U = APorta.toUpper();
    const QString P = U.left(3);
    // Drops "USB:" and hides the COM number, the same form given to the device names below. With
    // nothing after the prefix, R is empty and matches the first device, just as Connect takes
    // entry 0.
    const QString R = withVirtualCom(U.mid(4));
    const bool serial = fpOwner->DeviceType() == dtSerial;
    // Lets a port name also match an adapter listed under its device node.
    const QString node = devicePathForPort(APorta).toUpper();
    for (int i = 0; i < list.Count(); ++i) {
        TFisUSBWinDevice &d = list[i];
        bool match = false;
        // The parentheses are part of the search, so "COM1" does not match a name holding
        // "(COM10)".
        if (serial)
            match = d.FrendlyName.toUpper().contains(QLatin1Char('(') + U + QLatin1Char(')'))
                    || d.FrendlyName.toUpper().contains(QLatin1Char('(') + node
                                                        + QLatin1Char(')'));
        else if (P == QLatin1String("USB"))
            match = withVirtualCom(d.DeviceName()).toUpper().left(R.size()) == R;
        else if (P == QLatin1String("\\\\?"))
            match = d.DeviceInterface.toUpper().left(U.size()) == U;
        if (!match)
            continue;
        TipoHardware = d.DeviceKind();
        ProtocoloFis = d.FisProtocol();
        // A USB port that turns out to be a serial adapter is exchanged for its serial port.
        // setPorta then deduces the type again and switches the back-end, and it throws if the
        // device is active, so detection belongs before Ativar.
        const QString port = serialPortInName(d.DeviceName());
        if (fpOwner->DeviceType() == dtUSB && !port.isEmpty())
            fpOwner->setPorta(port);
        return;
    }
}

} // namespace kd::devices
