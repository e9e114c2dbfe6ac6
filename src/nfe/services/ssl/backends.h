#pragma once

#include "nfe/services/ssl/tdfessl.h"

// The back-ends the facade installs; their classes stay in their own files.
namespace kd::nfe::ssl {

std::unique_ptr<TDFeSSLCryptClass> newOpenSSLCrypt(TDFeSSL &owner, bool winCrypt);
std::unique_ptr<TDFeSSLXmlSignClass> newLibXml2Sign(TDFeSSL &owner);

// The data of a DER certificate, without key kind; empty when it does not parse.
TDadosCertificado dadosDoCertificado(const QByteArray &der);

// The value of the signed element's Id, and the empty signature around "#" + it.
QByteArray uriReferencia(const QByteArray &xml, const QByteArray &docElement,
                         const QString &idAttr);
QByteArray montarElementoAssinatura(const QByteArray &uri, const QString &idSignature,
                                    TSSLDgst digest);

// Which reader took the last signing or check of this thread: the plain form's own or
// libxml2's. A thread may send every document to libxml2, so that tests compare the two.
enum class LeitorAssinatura { Simples, LibXml2 };
LeitorAssinatura ultimoLeitorAssinatura();
void usarSoLibXml2(bool soLibXml2);

} // namespace kd::nfe::ssl
