/*
 * Takes a finished mail apart so that tests can look at its headers and parts. readMime() reads
 * the whole mail as one part, then cuts it at the boundary named in its content type and sends
 * each piece through the same readPart(). Bodies come out with their transfer encoding undone but
 * still as bytes; header words are turned into text only when header() is called.
 */
#include "mimereader.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace kd::net::test {

namespace {

// The first empty line separates headers from body. Without one, everything counts as headers and
// the body is empty.
MimePart readPart(const QByteArray &data)
{
    MimePart part;
    qsizetype split = data.indexOf("\r\n\r\n");
    const QByteArray head = split < 0 ? data : data.left(split);
    QByteArray body = split < 0 ? QByteArray() : data.mid(split + 4);
    QByteArray current;
    // A header is stored only when the next one begins, since folded lines may still extend it;
    // hence the extra call after the loop. The test for colon > 0 also discards the empty start
    // value.
    auto flush = [&] {
        const qsizetype colon = current.indexOf(':');
        if (colon > 0)
            part.headers.insert(current.left(colon).trimmed().toLower(),
                                current.mid(colon + 1).trimmed());
        current.clear();
    };
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray clean = line.endsWith('\r') ? line.chopped(1) : line;
        if (clean.startsWith(' ') || clean.startsWith('\t')) {
            current += clean; // folded: the line break goes, the blank stays
        } else {
            flush();
            current = clean;
        }
    }
    flush();
    const QByteArray encoding = part.headers.value("content-transfer-encoding").toLower();
    if (encoding == "base64")
        part.body = QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""));
    else if (encoding == "quoted-printable")
        part.body = decodeQuotedPrintable(body);
    else
        part.body = body;
    return part;
}

} // namespace

QString MimePart::header(const QByteArray &name) const
{
    return decodeHeaderWords(headers.value(name));
}

// Yields bytes, not text: "=C3=A3" becomes the two bytes C3 A3, which only a UTF-8 decoder turns
// into one letter. An equals sign at the line end vanishes with its line break, so "a=\r\nb" gives
// "ab".
QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '=') {
            out += c;
        } else if (text.mid(i + 1, 2) == "\r\n") {
            i += 2; // soft line break
        } else {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

QString decodeHeaderWords(const QByteArray &value)
{
    // The last group swallows the blanks between two encoded words, as they only separate them:
    // "=?UTF-8?Q?a?= =?UTF-8?Q?b?=" gives "ab". The lookahead keeps a blank that is followed by
    // plain text.
    static const QRegularExpression word(
        QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?=(\\s+(?==\\?))?"));
    QString text = QString::fromLatin1(value);
    QString out;
    qsizetype last = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QByteArray payload = m.captured(3).toLatin1();
        QByteArray bytes;
        // In the Q form an underscore means a blank. It is replaced before decoding, so a real
        // underscore written as =5F survives.
        if (m.captured(2).toUpper() == QLatin1String("B"))
            bytes = QByteArray::fromBase64(payload);
        else
            bytes = decodeQuotedPrintable(QByteArray(payload).replace('_', ' '));
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        // A charset that Qt does not know falls back to Latin-1, so the word still appears.
        out += decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

MimeMail readMime(const QByteArray &data)
{
    MimeMail mail;
    mail.top = readPart(data);
    static const QRegularExpression boundaryParameter(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto m = boundaryParameter.match(
        QString::fromLatin1(mail.top.headers.value("content-type")));
    if (!m.hasMatch())
        return mail;
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    const QByteArray whole = data;
    // The line break is part of the search, so the closing delimiter, which ends in two more
    // dashes, does not start another part.
    qsizetype at = whole.indexOf(delimiter + "\r\n");
    while (at >= 0) {
        const qsizetype start = at + delimiter.size() + 2;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // part. Searching on from next + 2 lands on that same delimiter, which may open the
        // following part.
        const qsizetype next = whole.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        mail.parts.append(readPart(whole.mid(start, next - start)));
        at = whole.indexOf(delimiter + "\r\n", next + 2);
    }
    return mail;
}

} // namespace kd::net::test
