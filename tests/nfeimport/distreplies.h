/*
 * Builds service replies from the inside out: a document such as resNFe goes through docZip, the
 * results are joined and passed to retDist as its items, and soapDist wraps that in the envelope.
 * Text is inserted as given, without escaping, so arguments must already be valid inside XML.
 */
#pragma once

// Replies of the national distribution service as the tests build them: documents packed as
// the service packs them (gzip, then Base64 in a docZip) inside the SOAP answer.

#include <QByteArray>

#include <zlib.h>

namespace kd::testing {

inline QByteArray gzipOf(const QByteArray &data)
{
    z_stream z{};
    // Window bits of 31 are 15 for the largest window plus 16, which makes zlib write a gzip
    // header and trailer in place of its own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, as the bound depends on its settings. With room
    // for the worst case, a single deflate call with Z_FINISH can complete the stream.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from its worst-case size to the bytes actually produced.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// The number is padded to 15 digits, so 7 becomes 000000000000007.
inline QByteArray docZip(int nsu, const char *schema, const QByteArray &document)
{
    return "<docZip NSU=\"" + QByteArray::number(nsu).rightJustified(15, '0') + "\" schema=\""
           + schema + "\">" + gzipOf(document).toBase64() + "</docZip>";
}

inline QByteArray soapDist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<nfeDistDFeInteresseResponse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
           "NFeDistribuicaoDFe\"><nfeDistDFeInteresseResult>"
           + body
           + "</nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse></soap:Body>"
             "</soap:Envelope>";
}

// The summary of one NF-e; `situacao` is the service's cSitNFe (1 authorised, 3 cancelled).
inline QByteArray resNFe(const QByteArray &chave, const QByteArray &nome, const QByteArray &valor,
                         int situacao = 1)
{
    return "<resNFe versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><chNFe>" + chave
           + "</chNFe><CNPJ>22333444000190</CNPJ><xNome>" + nome
           + "</xNome><IE>123456789110</IE><dhEmi>2022-05-19T08:00:00-03:00</dhEmi><tpNF>1</tpNF>"
             "<vNF>"
           + valor
           + "</vNF><digVal>q1w2e3r4t5y6u7i8o9p0a1s2d3f=</digVal>"
             "<dhRecbto>2022-05-19T08:01:00-03:00</dhRecbto><nProt>135220000000777</nProt>"
             "<cSitNFe>"
           + QByteArray::number(situacao) + "</cSitNFe></resNFe>";
}

// 138 and 137 get their own reason texts and any other code gets the rejection text. Without items
// the loteDistDFeInt element is left out altogether, not sent empty.
inline QByteArray retDist(int cStat, int ultNSU, int maxNSU, const QByteArray &items = {})
{
    const QByteArray motivo = cStat == 138   ? "Documento localizado"
                              : cStat == 137 ? "Nenhum documento localizado"
                                             : "Rejeicao: Consumo Indevido";
    return "<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<tpAmb>2</tpAmb><verAplic>1.4.0</verAplic><cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo
           + "</xMotivo><dhResp>2022-05-20T10:00:00-03:00</dhResp><ultNSU>"
           + QByteArray::number(ultNSU).rightJustified(15, '0') + "</ultNSU><maxNSU>"
           + QByteArray::number(maxNSU).rightJustified(15, '0') + "</maxNSU>"
           + (items.isEmpty() ? QByteArray() : "<loteDistDFeInt>" + items + "</loteDistDFeInt>")
           + "</retDistDFeInt>";
}

} // namespace kd::testing
