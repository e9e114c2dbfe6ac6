/*
 * Builds a complete mail in memory from a MailMessage. compose() checks the addresses, encodes the
 * text, reads and encodes the attachments, and only then writes the headers, so a refusal leaves
 * the caller's output untouched. Malformed addresses are refused, while names, subject and file
 * names are cleaned and encoded, which keeps each value inside its own header. The functions share
 * only constants, so one call does not depend on another.
 */
#include "platform/net/mimewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

namespace kd::net {

namespace {

const QByteArray crlf = "\r\n";

bool isPlainAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Each control character becomes one blank, so a value cannot start a new header line: "a\r\nb"
// becomes "a", two blanks and "b".
QString withoutLineBreaks(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return text;
}

QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toLatin1();
    // Backslashes go first; done after the quotes, this step would double the ones just added and
    // the string would close early.
    bytes.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + bytes + '"';
}

QByteArray mailbox(const QString &name, const QString &address)
{
    const QString cleanName = withoutLineBreaks(name).trimmed();
    if (cleanName.isEmpty())
        return address.toLatin1();
    // A plain name is quoted so that a comma in it is not read as the end of the address; an
    // encoded one holds only base64 and its markers.
    const QByteArray shown = isPlainAscii(cleanName) ? quoted(cleanName)
                                                     : MimeWriter::encodeHeaderText(cleanName);
    return shown + " <" + address.toLatin1() + '>';
}

QByteArray addressList(const QStringList &addresses)
{
    QByteArray out;
    for (const QString &address : addresses) {
        if (!out.isEmpty())
            out += "," + crlf + ' ';
        out += address.toLatin1();
    }
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for one CRLF per full line and one for a shorter last line: 100 bytes give 136
    // characters, written as 76 and 60, and 136 + 2 + 2 = 140 is the exact size.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + crlf;
    return out;
}

// The name a recipient sees: no folders, no quotes or control characters.
QString safeFileName(const QString &name)
{
    QString clean = withoutLineBreaks(QFileInfo(name).fileName());
    clean.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    return clean.trimmed().isEmpty() ? QStringLiteral("anexo") : clean.trimmed();
}

QByteArray fileNameParameter(const QString &name)
{
    if (isPlainAscii(name))
        return quoted(name);
    return '"' + MimeWriter::encodeHeaderText(name).replace(crlf + ' ', " ") + '"';
}

bool validAddresses(const QStringList &addresses, QString *error)
{
    // Stops at the first bad address. An empty list passes, so compose() checks separately that
    // there is a recipient.
    for (const QString &address : addresses) {
        if (!MimeWriter::isValidAddress(address)) {
            *error = QStringLiteral("Endereço de e-mail inválido: \"%1\"")
                         .arg(withoutLineBreaks(address));
            return false;
        }
    }
    return true;
}

} // namespace

bool MimeWriter::isValidAddress(const QString &address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Exactly one @, with text on both sides: a missing one gives -1, a leading one 0, and with
    // two the first and last positions differ.
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    if (address.size() > 254)
        return false;
    static const QString forbidden = QStringLiteral("<>()[]\\,;:\"");
    for (QChar c : address) {
        // Blanks, line breaks, commas and angle brackets could turn one address into several or
        // open a new header. Non-ASCII is refused too, so the later toLatin1() calls lose nothing.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || forbidden.contains(c))
            return false;
    }
    const QString domain = address.mid(at + 1);
    return !domain.startsWith(QLatin1Char('.')) && !domain.endsWith(QLatin1Char('.'));
}

QByteArray MimeWriter::encodeHeaderText(const QString &text)
{
    const QString clean = withoutLineBreaks(text);
    if (isPlainAscii(clean))
        return clean.toLatin1();
    // Each word stays under 76 characters: at most 45 bytes give 60 of base64.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        qsizetype length = 1;
        // A character outside the basic plane takes two UTF-16 units; they are converted together
        // so that its UTF-8 bytes stay in one word.
        if (clean.at(i).isHighSurrogate() && i + 1 < clean.size())
            length = 2;
        const QByteArray bytes = clean.mid(i, length).toUtf8();
        i += length - 1;
        // With "é" at 2 bytes, 22 of them make 44 and the 23rd opens a new word. A full word takes
        // 60 characters of base64 plus 12 of markers, 72 in all.
        if (chunk.size() + bytes.size() > 45) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words.append(chunk);
    QByteArray out;
    for (const QByteArray &word : words) {
        // Decoders drop the white space between neighbouring encoded words, so the fold adds no
        // blank to the text.
        if (!out.isEmpty())
            out += crlf + ' ';
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

// Takes '\n' as the line end and writes CRLF. A '\r' in the input would come out as =0D, which is
// why encodeBody() normalises first. The Latin-1 byte 0xE9 becomes =E9.
QByteArray MimeWriter::quotedPrintable(const QByteArray &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (l > 0)
            out += crlf;
        const QByteArray &line = lines.at(l);
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar b = uchar(line.at(i));
            const bool last = i == line.size() - 1;
            QByteArray piece;
            const bool blank = b == ' ' || b == '\t';
            // A blank that ends a line is written as =20 or =09, because mail transport may strip
            // trailing white space.
            const bool literal = (b >= 33 && b <= 126 && b != '=') || (blank && !last);
            // A dot opening a line would meet the SMTP end-of-data rule.
            if (literal && !(b == '.' && column == 0))
                piece = QByteArray(1, char(b));
            else
                piece = QByteArray{"="} + hex[b >> 4] + hex[b & 0x0f];
            // 75 leaves room for the '=' of the soft break within the 76 characters allowed. An
            // escape is never split: at column 73 its three characters would reach 76, so it moves
            // to the next line.
            if (column + piece.size() > 75) {
                out += "=" + crlf;
                column = 0;
                // A dot that stood in mid-line when its piece was chosen now opens a line, so it
                // needs the escape after all.
                if (b == '.')
                    piece = "=2E";
            }
            out += piece;
            column += int(piece.size());
        }
    }
    return out;
}

bool MimeWriter::encodeBody(const QString &text, const QByteArray &charset, QByteArray *out)
{
    QString normalised = text;
    // CRLF goes before the lone CR, or each CRLF would turn into two line breaks.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray name = charset.toLower();
    QByteArray bytes;
    if (name == "iso-8859-1" || name == "iso8859-1" || name == "latin1")
        bytes = normalised.toLatin1(); // what Latin-1 cannot hold becomes '?'
    else if (name == "utf-8" || name == "utf8")
        bytes = normalised.toUtf8();
    else
        return false;
    *out = quotedPrintable(bytes);
    return true;
}

bool MimeWriter::compose(const MailMessage &message, QByteArray *out, QString *error,
                         const QDateTime &date)
{
    if (!isValidAddress(message.fromAddress)) {
        *error = QStringLiteral("O e-mail do remetente não é válido (\"%1\"). "
                                "Informe o e-mail da empresa nas configurações de e-mail.")
                     .arg(withoutLineBreaks(message.fromAddress));
        return false;
    }
    if (message.to.isEmpty() && message.cc.isEmpty() && message.bcc.isEmpty()) {
        *error = QStringLiteral("A mensagem não tem destinatário.");
        return false;
    }
    if (!validAddresses(message.to, error) || !validAddresses(message.cc, error)
        || !validAddresses(message.bcc, error))
        return false;
    if (!message.replyTo.isEmpty() && !validAddresses({message.replyTo}, error))
        return false;

    QByteArray body;
    if (!encodeBody(message.body, message.charset, &body)) {
        *error = QStringLiteral("Conjunto de caracteres desconhecido: %1")
                     .arg(QString::fromLatin1(message.charset));
        return false;
    }

    QByteArray parts;
    // The "=_" cannot occur in an encoded part: quoted-printable follows '=' only with hex digits
    // or a line end, and base64 has no underscore. The boundary therefore cannot match content.
    const QByteArray boundary = "=_kd_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    for (const MailAttachment &attachment : message.attachments) {
        QByteArray data = attachment.data;
        if (!attachment.path.isEmpty()) {
            QFile file(attachment.path);
            if (!file.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("Cannot read the attachment \"%1\": %2")
                             .arg(attachment.path, file.errorString());
                return false;
            }
            data = file.readAll();
        }
        const QString name = safeFileName(attachment.fileName.isEmpty() ? attachment.path
                                                                        : attachment.fileName);
        QByteArray type = attachment.contentType;
        if (type.isEmpty())
            type = QMimeDatabase()
                       .mimeTypeForFile(name, QMimeDatabase::MatchExtension)
                       .name()
                       .toLatin1();
        // A line break in a type given by the caller would add header lines, so such a type gives
        // way to the generic one.
        if (type.isEmpty() || type.contains('\r') || type.contains('\n'))
            type = "application/octet-stream";
        const QByteArray param = fileNameParameter(name);
        parts += "--" + boundary + crlf;
        parts += "Content-Type: " + type + "; name=" + param + crlf;
        parts += "Content-Transfer-Encoding: base64" + crlf;
        parts += "Content-Disposition: attachment; filename=" + param + crlf + crlf;
        parts += base64Lines(data);
    }

    const QByteArray textType = "text/plain; charset=" + message.charset.toLower();
    QByteArray mime;
    mime += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + crlf;
    mime += "From: " + mailbox(message.fromName, message.fromAddress) + crlf;
    if (!message.replyTo.isEmpty())
        mime += "Reply-To: " + message.replyTo.toLatin1() + crlf;
    if (!message.to.isEmpty())
        mime += "To: " + addressList(message.to) + crlf;
    // Blind copies get no header line here; SmtpClient::send() passes them to the server as
    // envelope recipients.
    if (!message.cc.isEmpty())
        mime += "Cc: " + addressList(message.cc) + crlf;
    mime += "Subject: " + encodeHeaderText(message.subject) + crlf;
    if (message.highestPriority) {
        mime += "X-Priority: 1 (Highest)" + crlf;
        mime += "Importance: high" + crlf;
    }
    const QString domain = message.fromAddress.mid(message.fromAddress.indexOf('@') + 1);
    mime += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + '@'
            + domain.toLatin1() + '>' + crlf;
    mime += "MIME-Version: 1.0" + crlf;
    if (message.attachments.isEmpty()) {
        mime += "Content-Type: " + textType + crlf;
        mime += "Content-Transfer-Encoding: quoted-printable" + crlf + crlf;
        mime += body + crlf;
    } else {
        mime += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + crlf + crlf;
        mime += "This is a multi-part message in MIME format." + crlf;
        mime += "--" + boundary + crlf;
        mime += "Content-Type: " + textType + crlf;
        mime += "Content-Transfer-Encoding: quoted-printable" + crlf + crlf;
        // The CRLF after the text belongs to the delimiter that follows; without it a text with no
        // final line break would run into the boundary.
        mime += body + crlf;
        mime += parts;
        mime += "--" + boundary + "--" + crlf;
    }
    *out = mime;
    return true;
}

} // namespace kd::net
