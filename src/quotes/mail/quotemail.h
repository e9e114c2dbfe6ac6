#pragma once

// "F11 | Email" of the quote window: the quote as a PDF (the A4 quote, exported into "PDF/"
// under the base folder and overwritten), sent to the customer through the account of the
// section [Email] of ini/com.ini. The connection is always encrypted (implicit TLS on port
// 465, STARTTLS on any other), so the password never travels in clear; it is read from the
// per-user settings first and never shown or logged.

#include <QString>

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::quotes::mail {

// Writes the A4 quote of that code as a PDF at path; false with the reason.
using PdfExporter = std::function<bool(const QString &quote, const QString &path, QString *error)>;

// [Email] of ini/com.ini.
struct QuoteMailAccount
{
    QString host, port, user, password, assunto, mensagem, padrao;

    // PassOrc from the per-user settings when they hold one, else from the file.
    static QuoteMailAccount read(const QString &iniPath);
};

// The per-user setting that holds PassOrc ("\Software\Varentis\Kardomir\Email").
QString storedQuotePassword();
bool storeQuotePassword(const QString &password);

// number + "-" + name + ".pdf", with the characters a file name cannot hold as "_".
QString quotePdfName(const QString &number, const QString &customerName);

struct QuoteMailServices
{
    frame::Tfrmmodulo *modulo = nullptr;
    QString programFolder; // ini/com.ini, with its trailing "/"
    QString baseFolder;    // the PDF folder's parent, with its trailing "/"
    PdfExporter exportPdf;
    // The server's certificate check (tests trust their own authority).
    QString caFile;
    // The port spoken with TLS from the first byte; every other port must offer STARTTLS.
    int implicitTlsPort = 465;
};

enum class MailOutcome { Sent, NotConfigured, NoRecipient, PdfFailed, Failed };

// Sends the quote to its customer; every message is shown here.
MailOutcome sendQuote(const QuoteMailServices &services, const QString &quote);

} // namespace kd::quotes::mail
