#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Reads back what a mail server received, independently of the code that wrote it:
// headers (unfolded, RFC 2047 words decoded), multipart bodies, quoted-printable and base64.
namespace kd::net::test {

struct MimePart
{
    QMap<QByteArray, QByteArray> headers;         // names in lower case, values unfolded
    QByteArray body;                              // decoded by its transfer encoding
    QString header(const QByteArray &name) const; // RFC 2047 words decoded
};

struct MimeMail
{
    MimePart top;
    QList<MimePart> parts; // empty for a single-part message
};

MimeMail readMime(const QByteArray &data);
QByteArray decodeQuotedPrintable(const QByteArray &text);
QString decodeHeaderWords(const QByteArray &value);

} // namespace kd::net::test
