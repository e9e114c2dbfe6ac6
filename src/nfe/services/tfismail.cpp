/*
 * Gathers one message over several calls and hands a copy of it to the SMTP client, turning a
 * failed result into an exception.
 */
#include "nfe/services/tfismail.h"

#include "nfe/model/xml/fisexception.h"

#include <QFileInfo>

namespace kd::nfe::services {

TFisMail::TFisMail(QObject *parent)
    : QObject(parent)
{
}

void TFisMail::Clear()
{
    // Servidor, From and FromName are left alone, so one sender setup serves successive messages.
    Mensagem = net::MailMessage();
    AltBody.clear();
}

void TFisMail::AddAttachment(const QByteArray &dados, const QString &nome)
{
    net::MailAttachment anexo;
    anexo.fileName = nome;
    anexo.data = dados;
    Mensagem.attachments.append(anexo);
}

void TFisMail::AddAttachment(const QString &arquivo)
{
    net::MailAttachment anexo;
    anexo.path = arquivo;
    anexo.fileName = QFileInfo(arquivo).fileName();
    Mensagem.attachments.append(anexo);
}

void TFisMail::Enviar()
{
    // Sender and charset go into the copy, leaving Mensagem as the caller built it.
    net::MailMessage mensagem = Mensagem;
    mensagem.fromAddress = From;
    mensagem.fromName = FromName;
    mensagem.charset = "utf-8";
    const net::NetResult resultado = net::sendMail(Servidor, mensagem);
    if (!resultado.ok())
        throw EFisDFeException(resultado.message.toStdString());
}

} // namespace kd::nfe::services
