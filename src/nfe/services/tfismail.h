#pragma once

#include "platform/net/mailmessage.h"
#include "platform/net/netresult.h"
#include "platform/net/smtpclient.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The e-mail component a fiscal-document component may link to: one message built up by
// its caller and sent over kd::net's SMTP client. A refused send raises
// kd::nfe::EFisDFeException with the client's message (which never holds the password).
namespace kd::nfe::services {

class TFisMail : public QObject
{
    Q_OBJECT

public:
    explicit TFisMail(QObject *parent = nullptr);

    net::SmtpSettings Servidor;
    QString From;
    QString FromName;
    net::MailMessage Mensagem;
    QString AltBody; // the body without tags

    void Clear();
    void AddAddress(const QString &endereco) { Mensagem.to.append(endereco); }
    void AddCC(const QString &endereco) { Mensagem.cc.append(endereco); }
    void AddReplyTo(const QString &endereco) { Mensagem.replyTo = endereco; }
    void setSubject(const QString &assunto) { Mensagem.subject = assunto; }
    void setBody(const QString &texto) { Mensagem.body = texto; }
    void ClearAttachments() { Mensagem.attachments.clear(); }
    void AddAttachment(const QByteArray &dados, const QString &nome);
    void AddAttachment(const QString &arquivo);
    void Enviar();
};

} // namespace kd::nfe::services
