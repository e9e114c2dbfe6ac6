/*
 * Reads event XML held in Leitor.Arquivo into the fields of TRetEventoNFe. LerXml drives two
 * passes over the same text: lerEvento takes the event itself and its signature, then the second
 * pass takes the service's answer, handing each infEvento group to lerResultado. Both passes share
 * the Leitor and its current group, so the order of the rExtrai and rCampo calls matters, and each
 * pass starts by putting the whole text back in Leitor.Grupo. Codes that cannot be converted leave
 * the field's earlier value in place.
 */
#include "nfe/model/events/tretevento.h"

#include "nfe/model/codes/nfeeventcodes.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/replylog.h"

#include <cstdio>

namespace kd::nfe::events {

using codes::TnfeTipoCampo;

namespace {

// Converts the tag's text with the given code table function. When the function reports failure
// through its bool, padrao is returned; callers in this reader pass the field's present value, so
// an unknown or absent code does not overwrite it.
template<typename E>
E codigoLido(const xml::TLeitor &l, const char *tag, E (*conversao)(bool &, std::string_view),
             E padrao)
{
    bool ok = false;
    const E valor = conversao(ok, l.rCampo(TnfeTipoCampo::tcStr, tag).AsString());
    return ok ? valor : padrao;
}

std::string textoLido(const xml::TLeitor &l, const char *tag)
{
    return l.rCampo(TnfeTipoCampo::tcStr, tag).AsString();
}

int inteiroLido(const xml::TLeitor &l, const char *tag)
{
    return l.rCampo(TnfeTipoCampo::tcInt, tag).AsInteger();
}

DateTime dataHoraLida(const xml::TLeitor &l, const char *tag)
{
    return l.rCampo(TnfeTipoCampo::tcDatHor, tag).AsDateTime();
}

// "1.00" read as a number and kept as its shortest decimal text.
std::string versaoComoNumero(const std::string &texto)
{
    // Without this an absent version would go through strtod and become "0" instead of staying
    // empty.
    if (texto.empty())
        return {};
    char buffer[32];
    // %g drops trailing zeros, so "1.00" becomes "1" and "1.10" becomes "1.1"; the result must not
    // be compared with the text as written in the XML.
    std::snprintf(buffer, sizeof buffer, "%g", std::strtod(texto.c_str(), nullptr));
    return buffer;
}

bool declaraUtf8(const std::string &texto)
{
    // Only the head of the text is examined, in upper case so that "utf-8" matches too. The usual
    // declaration with version and encoding is 38 characters long and fits in the 50.
    const std::string inicio = xml::detail::upper(texto.substr(0, 50));
    const auto encoding = inicio.find("ENCODING");
    // The search for UTF-8 starts at ENCODING, so the same letters earlier in the text do not
    // count.
    return encoding != std::string::npos && inicio.find("UTF-8", encoding) != std::string::npos;
}

} // namespace

// Reads the evento element, if there is one, into InfEvento and signature. The numbers given to
// rExtrai follow the nesting: evento 1, infEvento 2, detEvento 3, and the groups inside detEvento
// 4. Without an evento, lido and the fields stay as they were.
void TRetEventoNFe::lerEvento(bool &lido)
{
    Leitor.Grupo = Leitor.Arquivo;
    if (Leitor.rExtrai(1, "evento").empty())
        return;
    if (!Leitor.rExtrai(2, "infEvento").empty()) {
        TInfEvento &ev = InfEvento;
        ev.id = Leitor.rAtributo("Id", "infEvento");
        ev.setcOrgao(inteiroLido(Leitor, "cOrgao"));
        ev.tpAmb = codigoLido(Leitor, "tpAmb", codes::StrToTipoAmbiente, ev.tpAmb);
        ev.CNPJ = textoLido(Leitor, "CNPJ");
        // The author is identified by one of two tags; CPF is consulted only when CNPJ gave
        // nothing, and both end up in the same field.
        if (ev.CNPJ.empty())
            ev.CNPJ = textoLido(Leitor, "CPF");
        ev.chNFe = textoLido(Leitor, "chNFe");
        ev.dhEvento = dataHoraLida(Leitor, "dhEvento");
        ev.tpEvento = codigoLido(Leitor, "tpEvento", codes::StrToTpEvento, ev.tpEvento);
        ev.nSeqEvento = inteiroLido(Leitor, "nSeqEvento");
        ev.versaoEvento = versaoComoNumero(textoLido(Leitor, "verEvento"));

        if (!Leitor.rExtrai(3, "detEvento").empty()) {
            TDetEvento &det = ev.detEvento;
            det.versao = Leitor.rAtributo("versao", "detEvento");
            det.descEvento = textoLido(Leitor, "descEvento");
            det.xCorrecao = textoLido(Leitor, "xCorrecao");
            det.setxCondUso(textoLido(Leitor, "xCondUso"));
            det.nProt = textoLido(Leitor, "nProt");
            det.xJust = textoLido(Leitor, "xJust");
            det.cOrgaoAutor = inteiroLido(Leitor, "cOrgaoAutor");
            det.tpAutor = codigoLido(Leitor, "tpAutor", codes::StrToTipoAutor, det.tpAutor);
            det.verAplic = textoLido(Leitor, "verAplic");
            det.chNFeRef = textoLido(Leitor, "chNFeRef");
            det.dhEmi = dataHoraLida(Leitor, "dhEmi");
            det.tpNF = codigoLido(Leitor, "tpNF", codes::StrToTipoNFe, det.tpNF);
            det.IE = textoLido(Leitor, "IE");
            det.dhEntrega = dataHoraLida(Leitor, "dhEntrega");
            det.nDoc = textoLido(Leitor, "nDoc");
            det.xNome = textoLido(Leitor, "xNome");
            det.latGPS = Leitor.rCampo(TnfeTipoCampo::tcDe6, "latGPS").AsFloat();
            det.longGPS = Leitor.rCampo(TnfeTipoCampo::tcDe6, "longGPS").AsFloat();
            det.hashComprovante = textoLido(Leitor, "hashComprovante");
            det.dhHashComprovante = dataHoraLida(Leitor, "dhHashComprovante");
            det.nProtEvento = textoLido(Leitor, "nProtEvento");
            det.tpAutorizacao = codigoLido(Leitor, "tpAutorizacao", codes::StrToAutorizacao,
                                           det.tpAutorizacao);
            // Inside dest for an NF-e's EPEC, after it for an NFC-e's.
            det.vNF = Leitor.rCampo(TnfeTipoCampo::tcDe2, "vNF").AsDecimal();
            det.vICMS = Leitor.rCampo(TnfeTipoCampo::tcDe2, "vICMS").AsDecimal();
            det.vST = Leitor.rCampo(TnfeTipoCampo::tcDe2, "vST").AsDecimal();
            det.idPedidoCancelado = textoLido(Leitor, "idPedidoCancelado");
            // From here on narrower groups are extracted, so the plain fields of detEvento have to
            // be read before this point.
            if (!Leitor.rExtrai(4, "dest").empty()) {
                det.dest.UF = textoLido(Leitor, "UF");
                det.dest.CNPJCPF = Leitor.rCampoCNPJCPF();
                det.dest.idEstrangeiro = textoLido(Leitor, "idEstrangeiro");
                det.dest.IE = textoLido(Leitor, "IE");
            }
            // Occurrences are numbered from 1 and the first empty one ends the loop: with two
            // autXML groups, m = 1 and 2 add items and m = 3 stops.
            for (int m = 1;; ++m) {
                if (Leitor.rExtrai(4, "autXML", "", m).empty())
                    break;
                det.autXML.New().CNPJCPF = Leitor.rCampoCNPJCPF();
            }
            for (int m = 1;; ++m) {
                if (Leitor.rExtrai(4, "itemPedido", "", m).empty())
                    break;
                TitemPedidoCollectionItem &item = det.itemPedido.New();
                // atoi yields 0 when the attribute has no leading number, so such an item is still
                // added, with numItem 0.
                item.numItem = std::atoi(Leitor.rAtributo("numItem", "itemPedido").c_str());
                item.qtdeItem = Leitor.rCampo(TnfeTipoCampo::tcDe2, "qtdeItem").AsDecimal();
            }
        }
    }
    // An evento element is enough to count as read, even if infEvento was not found in it.
    lido = true;
    // The signature stands beside infEvento, not inside it, hence level 2 again.
    if (!Leitor.rExtrai(2, "Signature").empty()) {
        signature.URI = Leitor.rAtributo("Reference URI=");
        signature.DigestValue = textoLido(Leitor, "DigestValue");
        signature.SignatureValue = textoLido(Leitor, "SignatureValue");
        signature.X509Certificate = textoLido(Leitor, "X509Certificate");
    }
}

// Fills one result from the infEvento group the caller has just extracted; grupo is that group's
// text and is kept in r.XML, while the fields come through Leitor. It must therefore be called
// before any other extraction.
void TRetEventoNFe::lerResultado(TRetInfEvento &r, const std::string &grupo)
{
    // The group is cut from a larger text and normally has no declaration of its own, so one is
    // put in front to let it stand as a document; a group that already declares UTF-8 is kept
    // unchanged.
    r.XML = declaraUtf8(grupo) ? grupo : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + grupo;
    r.Id = Leitor.rAtributo("Id", "infEvento");
    r.tpAmb = codigoLido(Leitor, "tpAmb", codes::StrToTipoAmbiente, r.tpAmb);
    r.verAplic = textoLido(Leitor, "verAplic");
    r.cOrgao = inteiroLido(Leitor, "cOrgao");
    r.cStat = inteiroLido(Leitor, "cStat");
    r.xMotivo = textoLido(Leitor, "xMotivo");
    r.chNFe = textoLido(Leitor, "chNFe");
    r.tpEvento = codigoLido(Leitor, "tpEvento", codes::StrToTpEvento, r.tpEvento);
    r.xEvento = textoLido(Leitor, "xEvento");
    r.nSeqEvento = inteiroLido(Leitor, "nSeqEvento");
    r.CNPJDest = textoLido(Leitor, "CNPJDest");
    if (r.CNPJDest.empty())
        r.CNPJDest = textoLido(Leitor, "CPFDest");
    r.emailDest = textoLido(Leitor, "emailDest");
    r.cOrgaoAutor = inteiroLido(Leitor, "cOrgaoAutor");
    r.dhRegEvento = dataHoraLida(Leitor, "dhRegEvento");
    r.nProt = textoLido(Leitor, "nProt");
    // Pending keys come last because each extraction moves the reader away from the infEvento
    // fields read above.
    for (int m = 1;; ++m) {
        if (Leitor.rExtrai(3, "chNFePend", "", m).empty())
            break;
        r.chNFePend.New().ChavePend = textoLido(Leitor, "chNFePend");
    }
}

// The result is true when an event, an answer or both were found. An exception from either pass is
// logged and turned into false, even if the event had already been read.
bool TRetEventoNFe::LerXml()
{
    bool resultado = false;
    try {
        lerEvento(resultado);

        Leitor.Grupo = Leitor.Arquivo;
        std::string raiz = Leitor.rExtrai(1, "retEnvEvento");
        std::string nomeRaiz = "retEnvEvento";
        // A service reply is tried first, then a single result; nomeRaiz remembers which one
        // matched, because the versao attribute is looked up by element name.
        if (raiz.empty()) {
            raiz = Leitor.rExtrai(1, "retEvento");
            nomeRaiz = "retEvento";
        }
        // No answer in the text: a stored event alone still gives true, through what lerEvento
        // reported.
        if (raiz.empty())
            return resultado;

        versao = Leitor.rAtributo("versao", nomeRaiz);
        idLote = Leitor.rCampo(TnfeTipoCampo::tcInt64, "idLote").AsInt64();
        tpAmb = codigoLido(Leitor, "tpAmb", codes::StrToTipoAmbiente, tpAmb);
        verAplic = textoLido(Leitor, "verAplic");
        cOrgao = inteiroLido(Leitor, "cOrgao");
        cStat = inteiroLido(Leitor, "cStat");
        xMotivo = textoLido(Leitor, "xMotivo");

        for (int n = 1;; ++n) {
            const std::string grupo = Leitor.rExtrai(2, "infEvento", "", n);
            if (grupo.empty())
                break;
            // The entry is added before it is filled, so a failure in the middle of a result
            // leaves a partly filled last entry in retEvento.
            lerResultado(retEvento.New(), grupo);
        }
        return true;
    } catch (const std::exception &e) {
        xml::logUnreadableReply("retEnvEvento", e);
        return false;
    }
}

} // namespace kd::nfe::events
