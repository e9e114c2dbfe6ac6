/*
 * Checks how a typed port name becomes an open device and which bytes reach its far end. The usual
 * path is setPorta, Ativar, EnviaString, Desativar, then a comparison with what arrived in a
 * scratch file, a pseudo-terminal, a loopback TCP listener or a private CUPS queue. JobDelivery
 * repeats that path with golden label jobs, and UsbPorts runs device detection over a fake sysfs
 * tree. The registry's port table and the choice of CUPS server are shared between tests, so a
 * test that needs a certain mapping or server sets it up before opening the port.
 */
#include "deviceenv.h"
#include "devices/ports/backends.h"
#include "devices/ports/fisdevice.h"
#include "devices/ports/fisusb.h"
#include "devices/ports/portnames.h"
#include "platform/os/registry.h"
#include "support/devicepeers.h"
#include "support/missing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <termios.h>

using namespace kd::devices;
using kd::testing::devicesScratch;
using kd::testing::goldenJob;
using kd::testing::keepArtifact;

namespace {

// A call that throws nothing gives a null string, so comparing the result with a message also
// fails when the expected error never came. Exceptions other than kd::Error pass through to
// GoogleTest.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kd::Error &e) {
        return e.text();
    }
    return {};
}

// A file that cannot be opened reads as empty, just like one that holds no bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One row: the text given to setPorta, the text Porta() must return, and the type derived from it.
struct PortCase
{
    const char *typed;
    const char *stored;
    TFisDeviceType kind;
};

class PortTable : public ::testing::TestWithParam<PortCase>
{};

// Nothing is opened here, so the paths and printers in the rows need not exist on the machine.
TEST_P(PortTable, StoresAndClassifies)
{
    TFisDevice device;
    device.setPorta(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(device.Porta(), QString::fromUtf8(GetParam().stored));
    EXPECT_EQ(device.DeviceType(), GetParam().kind);
}

// Only bare device names are trimmed and upper-cased: " lpt1 " becomes "LPT1" and "com2:" becomes
// "COM2:", while "usb:zeb" stays as typed. An extension is enough to turn a device name into a
// file, as "com1.TXT" shows. XYZ and NULL share dtNenhum, although only NULL can be opened.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortTable,
    ::testing::Values(PortCase{" lpt1 ", "LPT1", dtParallel}, PortCase{"com3", "COM3", dtSerial},
                      PortCase{"tcp:127.0.0.1:9100", "tcp:127.0.0.1:9100", dtTCP},
                      // A file is kept as typed: upper-cased it would be another one.
                      PortCase{"LPT1.txt", "LPT1.txt", dtFile},
                      PortCase{"com1.TXT", "com1.TXT", dtFile},
                      PortCase{"Comandas.txt", "Comandas.txt", dtFile},
                      PortCase{"com2:", "COM2:", dtSerial},
                      PortCase{"FILE:LPT1", "FILE:LPT1", dtFile},
                      PortCase{"\\\\.\\COM10", "\\\\.\\COM10", dtSerial},
                      PortCase{"/dev/ttyUSB0", "/dev/ttyUSB0", dtSerial},
                      PortCase{"/dev/usb/lp0", "/dev/usb/lp0", dtParallel},
                      PortCase{"/tmp/rotulos.prn", "/tmp/rotulos.prn", dtFile},
                      PortCase{"\\\\localhost\\ZEBRA", "\\\\localhost\\ZEBRA", dtRawPrinter},
                      PortCase{"*", "*", dtRawPrinter}, PortCase{"RAW:*", "RAW:*", dtRawPrinter},
                      PortCase{"usb:zeb", "usb:zeb", dtUSB}, PortCase{"XYZ", "XYZ", dtNenhum},
                      PortCase{"NULL", "NULL", dtNenhum}, PortCase{"BTH:x", "BTH:x", dtBlueTooth},
                      PortCase{"DLL1", "DLL1", dtHook}));

// The device type does not decide whether opening works: NULL opens and XYZ is refused, yet both
// are dtNenhum. The decision has to come from the name itself.
TEST(FisDevice, PortsThatDropDataOpenAndAnUnknownNameDoesNot)
{
    for (const char *port : {"NULL", "BTH:x", "DLL1"}) {
        TFisDevice device;
        device.setPorta(QString::fromLatin1(port));
        ASSERT_NO_THROW(device.Ativar()) << port;
        EXPECT_TRUE(device.Ativo());
        // The hex escape ends at L, which is not a hex digit, so three bytes are sent: 0x02, L and
        // a carriage return.
        EXPECT_NO_THROW(device.EnviaString("\x02L\r"));
        device.Desativar();
        EXPECT_FALSE(device.Ativo());
    }
    TFisDevice device;
    device.setPorta(QStringLiteral("XYZ"));
    EXPECT_EQ(errorOf([&] { device.Ativar(); }), QStringLiteral(u"Porta não definida"));
    EXPECT_FALSE(device.Ativo());
    // The failed open left the device inactive, so the port can still be changed. An empty name is
    // refused with the same message as an unknown one.
    device.setPorta(QString());
    EXPECT_EQ(errorOf([&] { device.Ativar(); }), QStringLiteral(u"Porta não definida"));
}

// Setting the current name again is harmless while open; only a different name throws. COM1 would
// have been classified as dtSerial, so the unchanged type shows that the refusal comes before any
// state is touched.
TEST(FisDevice, PortChangeWhileOpenIsRefusedAndTheOldPortKept)
{
    TFisDevice device;
    device.setPorta(QStringLiteral("NULL"));
    device.Ativar();
    EXPECT_NO_THROW(device.setPorta(QStringLiteral("NULL")));
    EXPECT_EQ(errorOf([&] { device.setPorta(QStringLiteral("COM1")); }),
              QStringLiteral(u"Não é possível mudar a Porta com o Dispositivo Ativo"));
    EXPECT_EQ(device.Porta(), QStringLiteral("NULL"));
    EXPECT_EQ(device.DeviceType(), dtNenhum);
}

TEST(FisDevice, SettingsTextAndDocumentName)
{
    TFisDevice device;
    // With false the text lists the settings at their defaults too; with true it holds only those
    // that differ. A new device therefore gives an empty text, and a count of 64 gives that one
    // entry.
    EXPECT_EQ(device.DeviceToString(false),
              QStringLiteral("BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 "
                             "SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0"));
    EXPECT_EQ(device.DeviceToString(true), QString());
    device.setSendBytesCount(64);
    EXPECT_EQ(device.DeviceToString(true), QStringLiteral("SENDBYTESCOUNT=64"));
    EXPECT_EQ(device.NomeDocumento(), QStringLiteral("TFisDevice"));
}

TEST(PortNames, WindowsNamesGoThroughTheUsersTable)
{
    // The port name is the value name under kPortTableKey and the device path is its data. This
    // row takes precedence over the numbering rule checked below.
    kd::os::Registry().writeString(QLatin1String(kPortTableKey), QStringLiteral("COM7"),
                                   QStringLiteral("/dev/ttyACM3"));
    EXPECT_EQ(devicePathForPort(QStringLiteral("COM7")), QStringLiteral("/dev/ttyACM3"));
    EXPECT_EQ(devicePathForPort(QStringLiteral("\\\\.\\COM10")), QStringLiteral("/dev/ttyS9"));
    EXPECT_EQ(devicePathForPort(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    const QString lpt = devicePathForPort(QStringLiteral("LPT2"));
    // Linux names USB and legacy parallel printer nodes differently, so either passes. Both count
    // from zero, which makes LPT2 number 1.
    EXPECT_TRUE(lpt == QStringLiteral("/dev/usb/lp1") || lpt == QStringLiteral("/dev/lp1"))
        << lpt.toStdString();
    // A name that is already a Unix path comes back unchanged.
    EXPECT_EQ(devicePathForPort(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
}

TEST(FisDeviceTcp, HostAloneMeansPort9100AndALongPortIsCut)
{
    // The port text keeps at most five characters, so 1234567 becomes 12345, the first five digits
    // and not the last.
    for (const auto &[typed, port] :
         {std::pair{"TCP:127.0.0.1", "9100"}, std::pair{"TCP:127.0.0.1:1234567", "12345"}}) {
        TFisDevice device;
        // Nothing has to listen on these ports. The short time-out bounds the attempt, and its
        // error is dropped because only the parsed address matters here.
        device.setTimeOutMilissegundos(300);
        device.setPorta(QString::fromLatin1(typed));
        (void)errorOf([&] { device.Ativar(); });
        // Closing is called whether or not the connection was made; the address must still be
        // readable afterwards.
        device.Desativar();
        EXPECT_EQ(device.TCP().IP(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(device.TCP().PortaTCP(), QString::fromLatin1(port));
    }
}

TEST(FisDeviceSerial, MissingPortIsNamedAndLeftClosed)
{
    TFisDevice device;
    device.setPorta(QStringLiteral("/dev/ttyKD9"));
    EXPECT_EQ(errorOf([&] { device.Ativar(); }),
              QStringLiteral(u"Porta /dev/ttyKD9 não encontrada"));
    EXPECT_FALSE(device.Ativo());
}

// The test holds the master side of the pseudo-terminal but never reads it, so the kernel buffer
// fills and the writes stall until the device gives up.
TEST(FisDeviceSerial, APortNeverReadFailsWithinTheTimeOut)
{
    kd::testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    TFisDevice device;
    device.setTimeOutMilissegundos(400);
    device.setPorta(pty.slavePath());
    device.Ativar();
    // The refusal comes from the port's own time-out: not before it, and long before anything
    // else could end the wait (the bound is loose for a loaded machine, far below the test
    // runner's time-out).
    QElapsedTimer clock;
    clock.start();
    // 4 << 20 is 4 MiB, far more than a pseudo-terminal buffers, so the send cannot finish without
    // a reader.
    EXPECT_EQ(errorOf([&] { device.EnviaString(QByteArray(4 << 20, 'x')); }),
              QStringLiteral("Erro ao enviar dados para a porta: ") + pty.slavePath());
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 30000);
    device.Desativar();
}

TEST(FisDevicePrinter, NoDestinationsMeansNoDefaultPrinter)
{
    // This must come before Ativar, or a printer installed on the machine could satisfy the
    // lookup. The two ports then fail differently: RAW:* lacks a default printer, while the share
    // is a named queue that cannot be found.
    kd::testing::useServerWithoutPrinters();
    TFisDevice device;
    device.setPorta(QStringLiteral("RAW:*"));
    EXPECT_EQ(errorOf([&] { device.Ativar(); }),
              QStringLiteral(u"Erro Nenhuma impressora Padrão foi detectada"));
    TFisDevice shared;
    shared.setPorta(QStringLiteral("\\\\localhost\\ZEBRA"));
    EXPECT_EQ(errorOf([&] { shared.Ativar(); }),
              QStringLiteral(u"Impressora não encontrada [\\\\localhost\\ZEBRA]"));
    EXPECT_FALSE(shared.Ativo());
}

// Every golden label job, byte for byte, through each kind of port.
class JobDelivery : public ::testing::TestWithParam<const char *>
{
protected:
    QByteArray job() const { return goldenJob(QString::fromLatin1(GetParam())); }
};

TEST_P(JobDelivery, FilePortIsEmptiedAtOpenAndTakesJobsBackToBack)
{
    // An empty job would make the final comparison hold even if nothing had been delivered.
    ASSERT_FALSE(job().isEmpty());
    const QString path = devicesScratch(QStringLiteral("file")) + QStringLiteral("/rotulos.prn");
    // Leftover content is written first, so that the emptiness seen after opening can only come
    // from Ativar.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("restos de outro trabalho");
    old.close();
    TFisDevice device;
    device.setPorta(QStringLiteral("FILE:") + path);
    device.Ativar();
    // Checked before the first send: the file is emptied by opening it, not by writing to it.
    EXPECT_TRUE(readFile(path).isEmpty());
    device.EnviaString(job());
    device.EnviaString(job());
    device.Desativar();
    const QByteArray got = readFile(path);
    keepArtifact(QString::fromLatin1(GetParam()), got);
    // Both copies must be there, since emptying happens once per opening and not once per job.
    EXPECT_EQ(got, job() + job());
}

TEST_P(JobDelivery, SerialPortMappedFromComTakesTheJobAt9600_8N1)
{
    kd::testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    // The row is stored as COM3 while the port is typed as com3, so the lookup depends on setPorta
    // having upper-cased the name.
    kd::os::Registry().writeString(QLatin1String(kPortTableKey), QStringLiteral("COM3"),
                                   pty.slavePath());
    TFisDevice device;
    device.setPorta(QStringLiteral("com3"));
    ASSERT_EQ(device.DeviceType(), dtSerial);
    device.Ativar();

    // Line settings belong to the terminal and not to one descriptor, so a second descriptor sees
    // what the open device has set. O_NOCTTY keeps the pseudo-terminal from becoming the test's
    // controlling terminal.
    const int fd = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDONLY | O_NOCTTY);
    termios t{};
    // This also fails when the open above returned -1, so the checks below never run on an empty
    // structure.
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    // With these bits clear there is no parity, one stop bit and no hardware flow control.
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
    // Output processing must be off, because it could rewrite job bytes, for example a line feed
    // into carriage return and line feed.
    EXPECT_EQ(t.c_oflag & OPOST, tcflag_t(0));

    device.EnviaString(job());
    const QByteArray got = pty.read(job().size());
    device.Desativar();
    keepArtifact(QString::fromLatin1(GetParam()), got);
    EXPECT_EQ(got, job());
}

// Two jobs sent through one activation must both arrive whole and in order, so handling the port
// afresh per job may neither lose nor repeat bytes.
TEST_P(JobDelivery, ParallelPortMappedFromLptIsOpenedForEveryJob)
{
    kd::testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    kd::os::Registry().writeString(QLatin1String(kPortTableKey), QStringLiteral("LPT2"),
                                   pty.slavePath());
    TFisDevice device;
    device.setPorta(QStringLiteral("lpt2"));
    ASSERT_EQ(device.DeviceType(), dtParallel);
    device.Ativar();
    device.EnviaString(job());
    device.EnviaString(job());
    device.Desativar();
    const QByteArray got = pty.read(2 * job().size());
    keepArtifact(QString::fromLatin1(GetParam()), got);
    EXPECT_EQ(got, job() + job());
}

TEST_P(JobDelivery, NetworkPrinterTakesTheJob)
{
    kd::testing::LoopbackPrinter printer;
    TFisDevice device;
    device.setPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(printer.port()));
    device.Ativar();
    device.EnviaString(job());
    device.Desativar();
    const QByteArray got = printer.received(job().size());
    keepArtifact(QString::fromLatin1(GetParam()), got);
    EXPECT_EQ(got, job());
}

TEST_P(JobDelivery, PrinterQueueTakesOneRawJob)
{
    QString reason;
    // A null result means that no private CUPS server is available, and reason then says why.
    kd::testing::PrivateCups *cups = kd::testing::devicesCups(&reason);
    if (!cups)
        KARDOMIR_MISSING(reason);
    // The queue in another case, as a shop would type it; then the shared-printer spelling.
    for (const QString &port :
         {cups->queue().toUpper(), QStringLiteral("\\\\localhost\\") + cups->queue()}) {
        TFisDevice device;
        device.setPorta(port);
        ASSERT_EQ(device.DeviceType(), dtRawPrinter) << port.toStdString();
        device.Ativar();
        // Emptied before each send, so the second spelling is judged by its own output and not by
        // the first job's.
        cups->clearOutput();
        device.EnviaString(job());
        device.Desativar();
        const QByteArray got = cups->waitForOutput(job().size());
        keepArtifact(QString::fromLatin1(GetParam()), got);
        EXPECT_EQ(got, job()) << port.toStdString() << cups->log().toStdString();
        cups_job_t *jobs = nullptr;
        // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished ones,
        // because the job may be complete by now. On failure n is -1, the loop does not run and
        // the title stays empty.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, cups->queue().toUtf8().constData(), 0,
                                   CUPS_WHICHJOBS_ALL);
        QString title; // of the newest job
        // The newest job is the one with the highest id, so the order of the list does not matter.
        // The title is copied into a QString before cupsFreeJobs releases the strings.
        for (int i = 0, newest = 0; i < n; ++i)
            if (jobs[i].id > newest) {
                newest = jobs[i].id;
                title = QString::fromUtf8(jobs[i].title);
            }
        cupsFreeJobs(n, jobs);
        EXPECT_EQ(title, QStringLiteral("TFisDevice"));
    }
    // The server choice outlives this test, so it is set to one without printers before other
    // tests run.
    kd::testing::useServerWithoutPrinters();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, JobDelivery,
    ::testing::Values("ppla_um_rotulo.prn", "zpl_um_rotulo.prn", "epl2_um_rotulo.prn"),
    [](const auto &info) {
        // GoogleTest allows no dot in a test name, so only the text before the first underscore is
        // used: ppla_um_rotulo.prn becomes ppla. These prefixes must stay distinct, because test
        // names have to be unique.
        return QString::fromLatin1(info.param).section(QLatin1Char('_'), 0, 0).toStdString();
    });

// ---- USB on a fake sysfs tree whose nodes are pty slaves

class UsbPorts : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so tests can use tree without
    // checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        tree = std::make_unique<kd::testing::FakeSysfs>(devicesScratch(QStringLiteral("usb")));
    }
    // Call this before opening or detecting, so that the search goes through the fake tree and not
    // the machine's own devices. Tests that want another HardwareType set it afterwards.
    void point(TFisDevice &device)
    {
        device.WinUSB().SysfsRoot = tree->sysfs();
        device.WinUSB().DevRoot = tree->dev();
        device.WinUSB().HardwareType = htLabelPrinter;
    }

    // The fake nodes of a test all lead to this one pseudo-terminal, so what is sent to any of
    // them is read here.
    kd::testing::PtyPeer pty;
    std::unique_ptr<kd::testing::FakeSysfs> tree;
};

TEST_F(UsbPorts, LabelPrinterOpensByUsbAloneAndByTheStartOfItsName)
{
    tree->addPrinter(QStringLiteral("1-1"), QStringLiteral("0a5f"), QStringLiteral("00d3"), 0,
                     pty.slavePath());
    const QByteArray job = goldenJob(QStringLiteral("zpl_um_rotulo.prn"));
    QByteArray expected;
    // USB alone takes the label printer that is found; USB:zeb selects it by the start of its
    // name.
    for (const char *port : {"USB", "USB:zeb"}) {
        TFisDevice device;
        point(device);
        device.setPorta(QString::fromLatin1(port));
        TFisUSBHardwareType kind = htLabelPrinter;
        // Starts at a value that is not expected, so the 0 must come from the detection.
        int protocol = -1;
        device.DetectarTipoEProtocoloDispositivoUSB(kind, protocol);
        EXPECT_EQ(kind, htLabelPrinter);
        EXPECT_EQ(protocol, 0);
        device.Ativar();
        device.EnviaString(job);
        device.Desativar();
        expected += job;
    }
    // Both passes wrote to the same pseudo-terminal, so it is read once for the two jobs together.
    const QByteArray got = pty.read(expected.size());
    keepArtifact(QStringLiteral("zpl_um_rotulo.prn"), got);
    EXPECT_EQ(got, expected);
}

// point() asks for label printers, yet a receipt printer is still found and its real kind replaces
// the one passed in.
TEST_F(UsbPorts, ReceiptPrinterIsReportedAsOne)
{
    tree->addPrinter(QStringLiteral("1-2"), QStringLiteral("04b8"), QStringLiteral("0e03"), 0,
                     pty.slavePath());
    TFisDevice device;
    point(device);
    device.setPorta(QStringLiteral("USB"));
    TFisUSBHardwareType kind = htLabelPrinter;
    int protocol = 0;
    device.DetectarTipoEProtocoloDispositivoUSB(kind, protocol);
    EXPECT_EQ(kind, htPOSPrinter);
    EXPECT_EQ(protocol, 1);
    // The display name is the vendor, a comma and the model, both looked up from the identifiers.
    EXPECT_EQ(device.WinUSB().DeviceList()[0].DeviceName(), QStringLiteral("Epson, TM-T20"));
}

TEST_F(UsbPorts, NoDeviceAndAnUnknownName)
{
    TFisDevice device;
    point(device);
    device.setPorta(QStringLiteral("USB"));
    // An empty tree and a name that matches nothing are separate errors. The second, tested below
    // with a printer present, quotes the port as typed.
    EXPECT_EQ(errorOf([&] { device.Ativar(); }),
              QStringLiteral("Nenhum dispositivo USB encontrado"));
    EXPECT_FALSE(device.Ativo());

    tree->addPrinter(QStringLiteral("1-1"), QStringLiteral("0a5f"), QStringLiteral("00d3"), 0,
                     pty.slavePath());
    TFisDevice named;
    point(named);
    named.setPorta(QStringLiteral("USB:Elgin"));
    EXPECT_EQ(errorOf([&] { named.Ativar(); }),
              QStringLiteral(u"Erro, dispositivo [USB:Elgin] não encontrado"));
}

TEST_F(UsbPorts, UsbSerialAdapterTurnsTheUsbPortIntoItsSerialPort)
{
    tree->addSerial(QStringLiteral("2-1"), QStringLiteral("067b"), QStringLiteral("2303"), 0,
                    pty.slavePath(), QStringLiteral("USB-Serial Controller"));
    TFisDevice device;
    point(device);
    // Replaces the label printer kind set by point(), so the search is not tied to one kind of
    // hardware.
    device.WinUSB().HardwareType = htUnknown;
    device.setPorta(QStringLiteral("USB"));
    TFisUSBHardwareType kind = htLabelPrinter;
    int protocol = 5;
    device.DetectarTipoEProtocoloDispositivoUSB(kind, protocol);
    EXPECT_EQ(kind, htUnknown);
    EXPECT_EQ(protocol, 0);
    // Detection rewrites the port itself: USB becomes the path of the serial node. A caller that
    // kept the old name must read Porta() again.
    EXPECT_EQ(device.Porta(), tree->dev() + QStringLiteral("/ttyUSB0"));
}

TEST_F(UsbPorts, ComPortOfAUsbReceiptPrinterIsReportedAsOne)
{
    tree->addSerial(QStringLiteral("2-1"), QStringLiteral("0b1b"), QStringLiteral("0003"), 0,
                    pty.slavePath(), QStringLiteral("MP-4200 TH"));
    // COM4 leads to the fake serial node, through which detection can reach the USB identifiers
    // behind it.
    kd::os::Registry().writeString(QLatin1String(kPortTableKey), QStringLiteral("COM4"),
                                   tree->dev() + QStringLiteral("/ttyUSB0"));
    struct Case
    {
        const char *port;
        TFisUSBHardwareType kind;
        int protocol;
    };
    // COM9 has no row in the table and no USB device behind it: the kind comes back as it was
    // passed in, while protocol goes from 7 to 0.
    for (const Case c : {Case{"COM4", htPOSPrinter, 2}, Case{"COM9", htLabelPrinter, 0}}) {
        TFisDevice device;
        point(device);
        device.WinUSB().HardwareType = htUnknown;
        device.setPorta(QString::fromLatin1(c.port));
        TFisUSBHardwareType kind = htLabelPrinter;
        int protocol = 7;
        device.DetectarTipoEProtocoloDispositivoUSB(kind, protocol);
        EXPECT_EQ(kind, c.kind) << c.port;
        EXPECT_EQ(protocol, c.protocol) << c.port;
        // Unlike the plain USB port, a COM name is kept after detection.
        EXPECT_EQ(device.Porta(), QString::fromLatin1(c.port));
    }
}

TEST_F(UsbPorts, IdTableBesideTheProgramReplacesTheBuiltInOne)
{
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/FisUSBID.ini");
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The letter case of identifiers is mixed on purpose: section 0A5F and key 00D3 must match
    // 0a5f and 00d3 from the tree. The last field of the model entry comes back as protocol 3.
    ini.write("[Vendors]\n0a5f=Rotuladoras\n[0A5F]\n00D3=Modelo X;2;3\n");
    ini.close();
    // The destructor deletes the table even when a failed assertion leaves the test early. Left
    // behind, it would replace the built-in names for other tests too.
    struct Remove
    {
        QString f;
        ~Remove() { QFile::remove(f); }
    } remove{file};

    tree->addPrinter(QStringLiteral("1-1"), QStringLiteral("0a5f"), QStringLiteral("00d3"), 0,
                     pty.slavePath());
    tree->addPrinter(QStringLiteral("1-2"), QStringLiteral("04b8"), QStringLiteral("0e03"), 1,
                     pty.slavePath());
    TFisDevice device;
    point(device);
    // Matches the vendor Rotuladoras from the new table, by its start and without regard to case.
    device.setPorta(QStringLiteral("USB:rotul"));
    TFisUSBHardwareType kind = htUnknown;
    int protocol = 0;
    device.DetectarTipoEProtocoloDispositivoUSB(kind, protocol);
    EXPECT_EQ(kind, htLabelPrinter);
    EXPECT_EQ(protocol, 3);
    // Epson is no longer known: named by its identifiers alone.
    EXPECT_EQ(device.WinUSB().DeviceList()[1].DeviceName(), QStringLiteral("04b8, 0e03"));
}

} // namespace
