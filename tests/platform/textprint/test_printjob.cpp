/*
 * A print job carries the bytes of a TextDocument to a PrintSink: a file, a device, a CUPS queue
 * or a network socket, chosen by sinkForPath from the configured path. printDocument opens the
 * sink, writes the document line by line and closes it, and a failure surfaces as a PrintError
 * with the path and the system's reason. The tests compare whole byte streams through byteDiff,
 * whose empty result means equality. Real targets are used where possible, with files in a scratch
 * folder, a private CUPS scheduler and a local listener; FailingSink stands in for a device that
 * breaks halfway.
 */
#include "platform/textprint/controlcodes.h"
#include "platform/textprint/golden.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"
#include "platform/textprint/textdocument.h"

#include "support/missing.h"
#include "support/privatecups.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kd::textprint;

namespace {

// Creates the folder but not the file, and files from an earlier run may still be there.
QString scratch(const QString &name)
{
    const QString folder = kd::testing::scratchFolder() + QStringLiteral("/textprint");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// A file that cannot be opened reads as empty, so a test that expects an empty file has to check
// separately that it exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Small but varied: two prefixes, accents, a line without a prefix and a form feed. Several tests
// send this same document to different sinks, so a difference points at the sink.
TextDocument sample()
{
    TextDocument d;
    d.line(escp::kNormalBold, centred(QStringLiteral(u"JOÃO & CIA"), 14));
    d.line(escp::kCondensedPlain, leftAligned(QStringLiteral(u"ação"), 6) + QLatin1Char('|'));
    d.bare();
    d.formFeed();
    return d;
}

// Fails the write that carries its n-th line; records everything else.
class FailingSink final : public PrintSink
{
public:
    // failAt counts from 1, because the write counter is raised before it is compared.
    explicit FailingSink(int failAt)
        : m_failAt(failAt)
    {
    }
    QString path() const override { return QStringLiteral("/dev/usb/lp0"); }
    // The assignment is the return value: opening is recorded and succeeds.
    bool open(QString *) override { return opened = true; }
    bool write(QByteArrayView bytes, QString *error) override
    {
        if (++m_writes == m_failAt) {
            *error = QStringLiteral("Input/output error");
            // Returning before the append keeps the failed bytes out of written, which therefore
            // holds what got through.
            return false;
        }
        written += bytes;
        return true;
    }
    bool close(QString *) override
    {
        ++closes;
        return true;
    }

    bool opened = false;
    int closes = 0;
    QByteArray written;

private:
    int m_failAt;
    int m_writes = 0;
};

} // namespace

TEST(TextDocument, LinesArePrefixWindows1252TextAndCrLf)
{
    // JOÃO & CIA has 10 characters, so centring in 14 puts two spaces on each side. Ã prints as a
    // plain A, while ç and ã have bytes 87 and 86. The literal is split after \x14 because the a
    // of ação would otherwise be read as part of the hex escape.
    const QByteArray expected = QByteArray("\x12\x1B\x47\x14  JOAO & CIA  \r\n"
                                           "\x0F\x1B\x48\x14"
                                           "a\x87\x86o  |\r\n"
                                           "\r\n"
                                           "\x0C\r\n");
    EXPECT_EQ(byteDiff(expected, sample().bytes()), QString());
    // The bare line and the form feed count as lines, each with its own CR LF.
    EXPECT_EQ(sample().lines().size(), 4);
}

TEST(TextDocument, FieldsFitTheirColumnsAndAmountsAreNeverCut)
{
    EXPECT_EQ(zeroFilled(QStringLiteral("42"), 6), QStringLiteral("000042"));
    // Other fields lose what does not fit on the right, which for an amount would print a
    // different number; amountField fills the column with asterisks instead.
    EXPECT_EQ(zeroFilled(QStringLiteral("1234567"), 6), QStringLiteral("123456"));
    EXPECT_EQ(rightAligned(QStringLiteral("5,00"), 7), QStringLiteral("   5,00"));
    EXPECT_EQ(leftAligned(QStringLiteral("MARIA"), 7), QStringLiteral("MARIA  "));
    EXPECT_EQ(leftAligned(QStringLiteral("MARIA"), -3), QString());
    EXPECT_EQ(centred(QStringLiteral("AB"), 6), QStringLiteral("  AB  "));
    // A wrong amount is never printed: 1.234.567,89 does not fit ten columns.
    EXPECT_EQ(amountField(QStringLiteral("1.234.567,89"), 10), QStringLiteral("**********"));
    // Exactly ten characters still fit in ten columns.
    EXPECT_EQ(amountField(QStringLiteral("234.567,89"), 10), QStringLiteral("234.567,89"));
    EXPECT_EQ(amountField(QStringLiteral("0,00"), 10), QStringLiteral("      0,00"));
}

TEST(PrintJob, AFileIsCreatedOrEmptiedAndHoldsExactlyThePrinterBytes)
{
    const QString path = scratch(QStringLiteral("arquivo.prn"));
    {
        // The old content is longer than the sample, so bytes left over from a missing truncation
        // would show up at the end. The block closes the file before the sink opens it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write(QByteArray(5000, 'x'));
    }
    printDocument(std::make_unique<FileSink>(path), sample());
    EXPECT_EQ(byteDiff(sample().bytes(), readFile(path)), QString());

    // An empty document (copies 0) opens and closes the device: the file is emptied.
    printDocument(std::make_unique<FileSink>(path), TextDocument());
    // readFile gives an empty result for a missing file as well, so the size alone would not prove
    // that the file is there.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readFile(path).size(), 0);
}

// A receipt holds the customer's CPF: the file is its owner's only, whether the sink
// creates it or empties one that others could read.
TEST(PrintJob, AReceiptFileIsTheOwnersOnly)
{
    // The mask drops the file type bits and keeps the permissions. A failed stat gives -1, which
    // matches no mode.
    auto modeOf = [](const QString &path) {
        struct stat st
        {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString fresh = scratch(QStringLiteral("novo.prn"));
    // A file left by an earlier run would turn this into the case of an existing file; removing it
    // makes the sink create one.
    QFile::remove(fresh);
    printDocument(std::make_unique<FileSink>(fresh), sample());
    EXPECT_EQ(modeOf(fresh), 0600);

    const QString shared = scratch(QStringLiteral("aberto.prn"));
    {
        QFile old(shared);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    // This confirms the starting point: had the file not been readable by others, finding 0600
    // afterwards would prove nothing.
    ASSERT_EQ(modeOf(shared), 0644);
    printDocument(std::make_unique<FileSink>(shared), sample());
    // The mode given to open applies only to a file being created, so an existing one has to be
    // narrowed explicitly.
    EXPECT_EQ(modeOf(shared), 0600);
    EXPECT_EQ(byteDiff(sample().bytes(), readFile(shared)), QString());
}

TEST(PrintJob, ACharacterDeviceIsWrittenAsItIs)
{
    QString error;
    // /dev/null accepts the bytes and keeps nothing, so the check is that a character device
    // causes no error.
    std::unique_ptr<PrintSink> sink = sinkForPath(QStringLiteral("/dev/null"), &error);
    ASSERT_TRUE(sink) << error.toStdString();
    EXPECT_NO_THROW(printDocument(std::move(sink), sample()));
}

TEST(PrintJob, FailuresNameThePathAndTheSystemsReason)
{
    // scratch creates its own folder but not the one inside the name, so opening fails with the
    // system's "No such file or directory".
    const QString missing = scratch(QStringLiteral("nao-existe/recibo.prn"));
    try {
        printDocument(std::make_unique<FileSink>(missing), sample());
        FAIL() << "printed into a missing folder";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.path(), missing);
        EXPECT_EQ(e.message(), QStringLiteral(u"Erro ao imprimir em \"%1\": No such file or "
                                              u"directory")
                                   .arg(missing));
    }

    // The fifth line fails: the job ends there, the device is released, nothing follows.
    TextDocument eight;
    for (int i = 1; i <= 8; ++i)
        eight.line(escp::kNormalPlain, QString::number(i));
    // This call passes the sink by reference, not as a unique_ptr, so the test still owns it and
    // can inspect it after the exception.
    FailingSink sink(5);
    try {
        printDocument(sink, eight);
        FAIL() << "the failure went unnoticed";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral(u"Erro ao imprimir em \"/dev/usb/lp0\": Input/output error"));
    }
    // The device is closed exactly once even though the job ended in an exception.
    EXPECT_EQ(sink.closes, 1);
    QByteArray fourLines;
    for (int i = 0; i < 4; ++i)
        fourLines += eight.lines()[i];
    // Each line is one write, so a failure at the fifth leaves precisely the first four in the
    // sink.
    EXPECT_EQ(sink.written, fourLines);
}

TEST(PrintJob, PathsThatNameNoPrinterHereAreRefused)
{
    struct Row
    {
        const char *path;
        const char16_t *message;
    };
    // A path of blanks gets the same message as an empty one. The Windows forms, a port name and a
    // share, are refused with a list of what works here instead of becoming files with those
    // names.
    const Row rows[] = {
        {"", u"O caminho da impressora matricial não foi configurado. Informe-o em "
             u"Configurações, página Faturamento, quadro Impressora Matricial, campo Caminho: "
             u"um arquivo, um dispositivo (/dev/usb/lp0) ou uma fila do CUPS (cups:FILA)."},
        {"   ", u"O caminho da impressora matricial não foi configurado. Informe-o em "
                u"Configurações, página Faturamento, quadro Impressora Matricial, campo "
                u"Caminho: um arquivo, um dispositivo (/dev/usb/lp0) ou uma fila do CUPS "
                u"(cups:FILA)."},
        {"LPT1", u"\"LPT1\" não é um caminho de impressora neste sistema. Informe um arquivo ou "
                 u"dispositivo (/dev/usb/lp0), uma fila do CUPS (cups:FILA) ou uma impressora "
                 u"de rede (socket://endereco:9100)."},
        {"\\\\CAIXA\\EPSON", u"\"\\\\CAIXA\\EPSON\" não é um caminho de impressora neste "
                             u"sistema. Informe um arquivo ou dispositivo (/dev/usb/lp0), uma "
                             u"fila do CUPS (cups:FILA) ou uma impressora de rede "
                             u"(socket://endereco:9100)."},
        {"cups:", u"\"cups:\" não é um endereço de impressora válido."},
        {"cups://127.0.0.1:631/", u"\"cups://127.0.0.1:631/\" não é um endereço de impressora "
                                  u"válido."},
    };
    for (const Row &row : rows) {
        QString error;
        EXPECT_FALSE(sinkForPath(QString::fromLatin1(row.path), &error)) << row.path;
        EXPECT_EQ(error, QString::fromUtf16(row.message)) << row.path;
        try {
            // The constructor refuses the path itself, before anything is printed, and its reason
            // is the text sinkForPath reports.
            PrintJob job{QString::fromLatin1(row.path)};
            FAIL() << row.path;
        } catch (const PrintError &e) {
            EXPECT_EQ(e.reason(), QString::fromUtf16(row.message));
        }
    }
    QString error;
    // The temporary unique_ptr lives until the end of the full expression, so the raw pointer is
    // still valid for the cast. Nothing is printed in these three checks; they look at the kind of
    // sink alone.
    EXPECT_TRUE(dynamic_cast<CupsSink *>(sinkForPath(QStringLiteral("cups:EPSON"), &error).get()));
    EXPECT_TRUE(dynamic_cast<SocketSink *>(
        sinkForPath(QStringLiteral("socket://192.168.0.50"), &error).get()));
    EXPECT_TRUE(
        dynamic_cast<FileSink *>(sinkForPath(QStringLiteral("/dev/usb/lp0"), &error).get()));
}

// The queue name a clerk reads in lpstat, typed bare, prints there; a bare name the server
// does not know stays a file.
TEST(PrintJob, ABareCupsQueueNameReceivesTheBytes)
{
    if (::geteuid() != 0)
        KARDOMIR_MISSING(QStringLiteral("a CUPS scheduler of the test's own, which runs as root"));
    // QTemporaryDir makes a folder open to its owner alone. Qt writes permissions as hex digits
    // for owner, user, group and other, so 0x7755 below corresponds to mode 0755. Declared before
    // cups, the folder is also destroyed after it.
    QTemporaryDir folder;
    // The scheduler's lp user passes through it to its spool.
    QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7755));
    kd::testing::PrivateCups cups;
    QString reason;
    ASSERT_TRUE(cups.start(folder.filePath(QStringLiteral("cups")), &reason))
        << reason.toStdString();
    // The CUPS client library takes its server from this variable. The old value is kept so that
    // later tests in the process see it again.
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", cups.server().toUtf8());
    QString error;
    std::unique_ptr<PrintSink> sink = sinkForPath(cups.queue(), &error);
    ASSERT_TRUE(sink) << error.toStdString();
    EXPECT_NE(dynamic_cast<CupsSink *>(sink.get()), nullptr);
    EXPECT_NO_THROW(printDocument(std::move(sink), sample()));
    // The scheduler passes a job on after accepting it, so the output may arrive later than the
    // return of printDocument; the wait is for the number of bytes expected.
    const QByteArray received = cups.waitForOutput(sample().bytes().size());
    EXPECT_EQ(byteDiff(sample().bytes(), received), QString()) << cups.log().toStdString();
    // This has to run while the variable still points at the private scheduler, because that
    // server decides whether the bare name is a queue.
    std::unique_ptr<PrintSink> other = sinkForPath(QStringLiteral("impressora_da_loja"), &error);
    EXPECT_NE(dynamic_cast<FileSink *>(other.get()), nullptr);
    // qgetenv returns an empty value for an unset variable, which is then removed again instead of
    // being set to nothing.
    if (server.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", server);
}

TEST(PrintJob, ANetworkPrintersRawPortReceivesTheBytes)
{
    // The port stays 0 in the zeroed address, so the system picks a free one, and getsockname
    // reads it back for the socket path.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    // Listening starts before the thread does, so a connection made before accept is reached waits
    // in the queue instead of being refused.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    QByteArray received;
    std::thread printer([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        char buf[4096];
        ssize_t n;
        // read returns 0 when the other side closes, so the loop ends only after the sink has
        // released its connection.
        while ((n = ::read(c, buf, sizeof buf)) > 0)
            received.append(buf, n);
        ::close(c);
    });
    QString error;
    std::unique_ptr<PrintSink> sink = sinkForPath(
        QStringLiteral("socket://127.0.0.1:%1").arg(ntohs(a.sin_port)), &error);
    ASSERT_TRUE(sink);
    EXPECT_NO_THROW(printDocument(std::move(sink), sample()));
    // After the join the thread no longer touches received, so it can be compared without a lock.
    printer.join();
    ::close(listener);
    EXPECT_EQ(byteDiff(sample().bytes(), received), QString());

    // Nobody listening any more: the reason is the system's.
    try {
        // The listener is closed but its port number is still in a, so connecting to the same
        // address is now refused.
        printDocument(
            sinkForPath(QStringLiteral("socket://127.0.0.1:%1").arg(ntohs(a.sin_port)), &error),
            sample());
        FAIL();
    } catch (const PrintError &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Connection refused"));
    }
}

TEST(Golden, TheDiffShowsTheFirstDifferingLineReadably)
{
    // The literals are split after \x47 because the A that follows is a hex digit and would be
    // taken into the escape.
    const QByteArray expected("\x1B\x47"
                              "ABC\r\nlinha 2\r\n");
    const QByteArray actual("\x1B\x47"
                            "ABC\r\nlinha\x87 2\r\n");
    EXPECT_EQ(byteDiff(expected, expected), QString());
    // The first line has 7 bytes and the second 9, making 16, and the inserted \x87 makes 17.
    // Positions count from 1 within the line: linha takes bytes 1 to 5, so the lines part at byte
    // 6. Control and high bytes are spelled out so that the message stays readable.
    EXPECT_EQ(byteDiff(expected, actual),
              QStringLiteral("16 bytes expected, 17 written (2 and 2 lines); first difference at "
                             "line 2, byte 6:\n  expected: linha 2<CR><LF>\n"
                             "  actual:   linha\\x87 2<CR><LF>"));
}
