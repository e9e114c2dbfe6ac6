#pragma once

#include "platform/net/mailmessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Writes a message as the bytes an SMTP server receives after DATA: headers (non-ASCII
// words as RFC 2047), a text part in the message's charset as quoted-printable, and each
// attachment as a base64 part. Refuses addresses that could add headers or recipients and
// attachments it cannot read.
namespace kd::net {

class MimeWriter
{
public:
    // False with `error` set when an address is malformed, no recipient is given, the
    // charset is unknown or an attachment cannot be read.
    static bool compose(const MailMessage &message, QByteArray *out, QString *error,
                        const QDateTime &date = QDateTime::currentDateTime());

    static bool isValidAddress(const QString &address);
    // RFC 2047 encoded words ("=?UTF-8?B?...?=") when the text is not plain ASCII, else
    // the text as it is; line breaks become blanks.
    static QByteArray encodeHeaderText(const QString &text);
    static QByteArray quotedPrintable(const QByteArray &bytes);
    static bool encodeBody(const QString &text, const QByteArray &charset, QByteArray *out);
};

} // namespace kd::net
