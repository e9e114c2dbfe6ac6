/*
 * Builds the tax authority's SOAP replies as byte strings, with the caller's key, status, reason
 * and digest joined in between fixed XML. An authorisation takes two replies: the lot's reply
 * hands out a receipt number, and the receipt's reply then says either that the lot is still being
 * processed or how the note fared. Cancellation and other events have a reply of their own, and a
 * consult can report a note as already cancelled. Receipt and protocol numbers are repeated across
 * the replies so that they tell one consistent story. Arguments go in as they are, so they must
 * already be valid XML text.
 */
#pragma once

// The tax authority's replies to the invoice list's calls, written from the layout; the
// receipt and the events carry the note's own key (and the receipt its DigestValue).

#include <QByteArray>

namespace kd::invoicing::test {

inline const QByteArray kLote = "/ws/NFeAutorizacao4.asmx";
inline const QByteArray kRecibo = "/ws/NFeRetAutorizacao4.asmx";

// The wrapper shared by the lot's reply and both receipt replies. The event and consult replies
// write their own envelope because their nfeResultMsg names another service.
inline QByteArray issueEnvelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"
           + body + "</nfeResultMsg></soap12:Body></soap12:Envelope>";
}

// Status 103 only says that the lot was received; the note's fate comes with the receipt. The nRec
// given here is the same number that both receipt replies carry, so a change to it has to be made
// in all three.
inline QByteArray issueRetEnvi103()
{
    return issueEnvelope(
        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
        "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2026-03-10T14:06:00-03:00</dhRecbto><infRec><nRec>351000000000001</nRec>"
        "<tMed>1</tMed></infRec></retEnviNFe>");
}

// retConsReciNFe 105: the lot is still being processed.
inline QByteArray issueRetReci105()
{
    // There is no protNFe in this reply: the lot has no result yet, so the caller has to query the
    // receipt again.
    return issueEnvelope(
        "<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000000001</nRec>"
        "<cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2026-03-10T14:06:01-03:00</dhRecbto></retConsReciNFe>");
}

// retConsReciNFe 104 with the note's protNFe, written from the layout with its own key and
// DigestValue.
inline QByteArray issueRetReci(const QByteArray &key, int cStat, const QByteArray &motivo,
                               const QByteArray &digest)
{
    // Only an authorised (100) or denied (302) note gets a protocol number. With any other status,
    // say 204, the nProt element is left out altogether rather than written empty.
    const bool withProtocol = cStat == 100 || cStat == 302;
    // This inner cStat is the note's own result. The outer one below stays 104, lot processed,
    // even when the note is rejected, so a reader that stops at the outer status would take a
    // rejection for a success.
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

// The outer status is fixed at 128, event lot processed, and `cStat` is the result of the single
// event inside it. The defaults describe a first cancellation: type 110111, sequence 1. Status
// 573, a duplicate event, comes without a protocol number; every other status carries one,
// including rejections.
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

// retConsSitNFe 101 of a note the authority holds cancelled, with its cancellation event and
// the justification registered.
inline QByteArray consultRetCancelled(const QByteArray &key, const QByteArray &justificativa)
{
    // The key appears four times: in the consult's own chNFe, in the event's Id, in the event and
    // in its registration. The Id is the letters ID, the event type 110111, the 44-digit key and
    // the two-digit sequence 01, which makes 54 characters. The event quotes protocol
    // 135260000000001, the one the receipt's reply gives an authorised note, and is registered
    // under 135260000000077, the same as in the event reply above.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
           "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>101</cStat>"
           "<xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>35</cUF>"
           "<dhRecbto>2026-03-10T15:00:01-03:00</dhRecbto><chNFe>"
           + key
           + "</chNFe><procEventoNFe versao=\"1.00\"><evento versao=\"1.00\">"
             "<infEvento Id=\"ID110111"
           + key + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>"
           + key
           + "</chNFe><dhEvento>2026-03-10T14:59:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
             "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
             "<descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt><xJust>"
           + justificativa
           + "</xJust></detEvento></infEvento></evento><retEvento versao=\"1.00\">"
             "<infEvento Id=\"ID135260000000077\"><tpAmb>2</tpAmb>"
             "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
             "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>"
           + key
           + "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
             "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-03-10T15:00:00-03:00</dhRegEvento>"
             "<nProt>135260000000077</nProt></infEvento></retEvento></procEventoNFe>"
             "</retConsSitNFe></nfeResultMsg></soap12:Body></soap12:Envelope>";
}

} // namespace kd::invoicing::test
