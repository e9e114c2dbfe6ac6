/*
 * Writes the query for a note's situation and reads its reply. The reader takes the header first,
 * and the header's cStat then decides whether the authorisation protocol and the old cancellation
 * record are looked for; registered events are collected whatever the status. Between these parts
 * the reader is set back to the whole reply, since each search narrows it to one element. The raw
 * XML of the protocol and of each event is kept beside the fields read from it.
 */
#include "nfe/services/sitmessages.h"

#include "nfe/model/xml/replylog.h"
#include "nfe/services/statusmessages.h"

namespace kd::nfe::services {

using codes::TnfeTipoCampo;

namespace {

// The code tested is that of the reply, not the one inside the protocol. For a status outside this
// list protNFe stays empty even if the reply carries the element.
bool temProtocolo(int cStat)
{
    switch (cStat) {
    case 100:
    case 101:
    case 104:
    case 110:
    case 150:
    case 151:
    case 155:
    case 301:
    case 302:
    case 303:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TConsSitNFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.wGrupo("consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + Versao
                   + "\"");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "EP03", "tpAmb", 1, 1, 1, codes::TipoAmbienteToStr(tpAmb),
                   "Identificação do Ambiente");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "EP04", "xServ", 9, 9, 1, std::string("CONSULTAR"),
                   "Descrição do serviço");
    Gerador.wCampo(TnfeTipoCampo::tcEsp, "EP05", "chNFe", 44, 44, 1, chNFe, "Chave da NFe");
    Gerador.wGrupo("/consSitNFe");
    // As with the receipt query, an alert raised while the fields are written makes the result
    // false although the message has been generated.
    return Gerador.ListaDeAlertas.empty();
}

std::string TConsSitNFe::ObterNomeArquivo() const
{
    std::string digitos;
    // Letters are dropped, so a key written with the prefix "NFe" gives the same file name as the
    // bare key: "NFe3519" becomes "3519-ped-sit.xml".
    for (const char c : chNFe)
        if (c >= '0' && c <= '9')
            digitos += c;
    return digitos + "-ped-sit.xml";
}

bool TRetConsSitNFe::LerXml()
{
    try {
        // Both forms of the protocol are emptied before the root is looked for, so even a text
        // that gives false leaves no old protocol behind.
        protNFe = {};
        XMLprotNFe.clear();
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, "retConsSitNFe").empty())
            return false;
        versao = Leitor.rAtributo("versao", "retConsSitNFe");
        tpAmb = lerTipoAmbiente(Leitor);
        verAplic = Leitor.rCampo(TnfeTipoCampo::tcStr, "verAplic").AsString();
        nRec = Leitor.rCampo(TnfeTipoCampo::tcStr, "nRec").AsString();
        cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
        xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
        cUF = Leitor.rCampo(TnfeTipoCampo::tcInt, "cUF").AsInteger();
        dhRecbto = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
        chNfe = Leitor.rCampo(TnfeTipoCampo::tcStr, "chNFe").AsString();

        if (temProtocolo(cStat)) {
            // The header was read inside the root element; the protocol is searched from the whole
            // reply again.
            Leitor.Grupo = Leitor.Arquivo;
            const std::string grupo = Leitor.rExtrai(1, "protNFe");
            if (!grupo.empty()) {
                // The element is kept before infProt is looked up. Without infProt the XML is
                // there while the fields of protNFe stay empty.
                XMLprotNFe = grupo;
                if (!Leitor.rExtrai(2, "infProt").empty()) {
                    protNFe.tpAmb = lerTipoAmbiente(Leitor);
                    protNFe.verAplic = Leitor.rCampo(TnfeTipoCampo::tcStr, "verAplic").AsString();
                    protNFe.chNFe = Leitor.rCampo(TnfeTipoCampo::tcStr, "chNFe").AsString();
                    protNFe.dhRecbto
                        = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
                    protNFe.nProt = Leitor.rCampo(TnfeTipoCampo::tcStr, "nProt").AsString();
                    protNFe.digVal = Leitor.rCampo(TnfeTipoCampo::tcStr, "digVal").AsString();
                    protNFe.cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
                    protNFe.xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
                    protNFe.cMsg = Leitor.rCampo(TnfeTipoCampo::tcInt, "cMsg").AsInteger();
                    protNFe.xMsg = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMsg").AsString();
                }
            }
        }

        // Zero marks that this reply brought no cancellation record. The other fields of
        // retCancNFe are not reset, so cStat has to be checked before they are used.
        retCancNFe.cStat = 0;
        // These three codes are also in temProtocolo, so such a reply can fill both the protocol
        // and the cancellation; with 100 only the protocol is read.
        if (cStat == 101 || cStat == 151 || cStat == 155) {
            Leitor.Grupo = Leitor.Arquivo;
            if (!Leitor.rExtrai(1, "infCanc").empty()) {
                retCancNFe.tpAmb = lerTipoAmbiente(Leitor);
                retCancNFe.verAplic = Leitor.rCampo(TnfeTipoCampo::tcStr, "verAplic").AsString();
                retCancNFe.cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
                retCancNFe.xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
                retCancNFe.cUF = Leitor.rCampo(TnfeTipoCampo::tcInt, "cUF").AsInteger();
                retCancNFe.chNFE = Leitor.rCampo(TnfeTipoCampo::tcStr, "chNFe").AsString();
                retCancNFe.dhRecbto
                    = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
                retCancNFe.nProt = Leitor.rCampo(TnfeTipoCampo::tcStr, "nProt").AsString();
            }
        }
        procEventoNFe.clear();
        // Each pass starts from the whole reply and asks for the event numbered n, so the list
        // follows the order of the answer. With one event, n = 1 adds it and n = 2 finds nothing
        // and ends the loop.
        for (int n = 1;; ++n) {
            Leitor.Grupo = Leitor.Arquivo;
            const std::string grupo = Leitor.rExtrai(1, "procEventoNFe", "", n);
            if (grupo.empty())
                break;
            // The reference stays valid for the rest of the pass because nothing else is added to
            // the vector until the next one.
            TEventoDaSituacao &ev = procEventoNFe.emplace_back();
            ev.XML = grupo;
            // The event as sent and its registration share tag names such as tpEvento and nProt.
            // Entering each element separately keeps them apart: here nProt goes to nProtEvento,
            // and under retEvento to nProt.
            if (!Leitor.rExtrai(2, "evento").empty()) {
                ev.Id = Leitor.rAtributo("Id", "infEvento");
                ev.chNFe = Leitor.rCampo(TnfeTipoCampo::tcStr, "chNFe").AsString();
                ev.CNPJ = Leitor.rCampo(TnfeTipoCampo::tcStr, "CNPJ").AsString();
                ev.tpEvento = Leitor.rCampo(TnfeTipoCampo::tcStr, "tpEvento").AsString();
                ev.nSeqEvento = Leitor.rCampo(TnfeTipoCampo::tcInt, "nSeqEvento").AsInteger();
                ev.nProtEvento = Leitor.rCampo(TnfeTipoCampo::tcStr, "nProt").AsString();
                ev.xJust = Leitor.rCampo(TnfeTipoCampo::tcStr, "xJust").AsString();
            }
            // retEvento stands beside evento, not inside it, so the reader goes back to this
            // event's whole element. Using grupo and not the full reply keeps the search within
            // the current event.
            Leitor.Grupo = grupo;
            // An event without a registration remains in the list with cStat 0 and an empty nProt.
            if (!Leitor.rExtrai(2, "retEvento").empty()) {
                ev.cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
                ev.xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
                ev.xEvento = Leitor.rCampo(TnfeTipoCampo::tcStr, "xEvento").AsString();
                ev.tpEventoRegistrado = Leitor.rCampo(TnfeTipoCampo::tcStr, "tpEvento").AsString();
                ev.dhRegEvento
                    = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRegEvento").AsDateTime();
                ev.nProt = Leitor.rCampo(TnfeTipoCampo::tcStr, "nProt").AsString();
            }
        }
        // True says that the reply was read; it may still hold neither protocol nor events, so
        // callers look at cStat and the lists.
        return true;
    } catch (const std::exception &e) {
        xml::logUnreadableReply("retConsSitNFe", e);
        return false;
    }
}

} // namespace kd::nfe::services
