#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kd::net {

// A file sent with a message: read from `path`, or `data` as it stands when `path` is
// empty. `fileName` is the name the recipient sees (default: the path's file name).
struct MailAttachment
{
    QString path;
    QString fileName;
    QByteArray data;
    QByteArray contentType; // empty: guessed from the file name
};

struct MailMessage
{
    QString fromAddress;
    QString fromName;
    QString replyTo;
    QStringList to;
    QStringList cc;
    QStringList bcc; // get the message but appear in no header
    QString subject;
    QString body;
    QByteArray charset = "iso-8859-1"; // of the text part: "iso-8859-1" or "utf-8"
    // The message marked of the highest priority (X-Priority 1, Importance high).
    bool highestPriority = false;
    QList<MailAttachment> attachments;
};

} // namespace kd::net
