#pragma once

// The tax authority's replies to the invoice list's calls, written from the layout; the
// receipt and the events carry the note's own key (and the receipt its DigestValue).

#include <QByteArray>

namespace kd::invoicing::test {

inline const QByteArray kLote = "/ws/NFeAutorizacao4.asmx";
inline const QByteArray kRecibo = "/ws/NFeRetAutorizacao4.asmx";

inline QByteArray issueEnvelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"
           + body + "</nfeResultMsg></soap12:Body></soap12:Envelope>";
}

inline QByteArray issueRetEnvi103()
{
    return issueEnvelope(
        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
        "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2026-03-10T14:06:00-03:00</dhRecbto><infRec><nRec>351000000000001</nRec>"
        "<tMed>1</tMed></infRec></retEnviNFe>");
}

// retConsReciNFe 104 with the note's protNFe, written from the layout with its own key and
// DigestValue.
inline QByteArray issueRetReci(const QByteArray &key, int cStat, const QByteArray &motivo,
                               const QByteArray &digest)
{
    const bool withProtocol = cStat == 100 || cStat == 302;
    const QByteArray prot
        = "<protNFe versao=\"4.00\"><infProt Id=\"ID135260000000001\"><tpAmb>2</tpAmb>"
          "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>"
          + key + "</chNFe><dhRecbto>2026-03-10T14:06:01-03:00</dhRecbto>"
          + (withProtocol ? QByteArray("<nProt>135260000000001</nProt>") : QByteArray())
          + "<digVal>" + digest + "</digVal><cStat>" + QByteArray::number(cStat)
          + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
    return issueEnvelope(
        "<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000000001</nRec>"
        "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2026-03-10T14:06:01-03:00</dhRecbto>"
        + prot + "</retConsReciNFe>");
}

inline QByteArray issueRetEnvEvento(const QByteArray &key, int cStat, const QByteArray &motivo,
                                    const QByteArray &type = "110111", int sequence = 1)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">"
           "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<idLote>7</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
           "<cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
           "<retEvento versao=\"1.00\"><infEvento Id=\"ID135260000000077\"><tpAmb>2</tpAmb>"
           "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><chNFe>" + key
           + "</chNFe><tpEvento>" + type + "</tpEvento><nSeqEvento>" + QByteArray::number(sequence)
           + "</nSeqEvento>"
             "<dhRegEvento>2026-03-10T15:00:00-03:00</dhRegEvento>"
           + (cStat == 573 ? QByteArray() : QByteArray("<nProt>135260000000077</nProt>"))
           + "</infEvento></retEvento></retEnvEvento></nfeResultMsg></soap12:Body>"
             "</soap12:Envelope>";
}

} // namespace kd::invoicing::test
