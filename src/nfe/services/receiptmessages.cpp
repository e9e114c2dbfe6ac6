/*
 * Writes the query for a lot's receipt and reads two replies, the one to the sending of the lot
 * and the one to that query. A reader expects the reply in Leitor.Arquivo, enters the root
 * element, copies the header fields and, for the query, goes on to the protocols. The query and
 * its reply build their element names from the tagGrupoMsg given to the constructor, so both need
 * the same suffix to belong together. An exception during reading is logged and becomes a false
 * result.
 */
#include "nfe/services/receiptmessages.h"

#include "nfe/model/xml/replylog.h"
#include "nfe/services/statusmessages.h"

namespace kd::nfe::services {

using codes::TnfeTipoCampo;

bool TretEnvNFe::LerXml()
{
    try {
        // Searching starts again from the whole text, wherever an earlier read left the reader.
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, "retEnviNFe").empty())
            return false;
        versao = Leitor.rAtributo("versao", "retEnviNFe");
        tpAmb = lerTipoAmbiente(Leitor);
        verAplic = Leitor.rCampo(TnfeTipoCampo::tcStr, "verAplic").AsString();
        cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
        xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
        cUF = Leitor.rCampo(TnfeTipoCampo::tcInt, "cUF").AsInteger();
        // Looked up in the whole reply, without entering infRec first.
        infRec.nRec = Leitor.rCampo(TnfeTipoCampo::tcStr, "nRec").AsString();
        infRec.dhRecbto = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
        infRec.tMed = Leitor.rCampo(TnfeTipoCampo::tcInt, "tMed").AsInteger();
        return true;
    } catch (const std::exception &e) {
        // Fields copied before the exception keep their new values, so after false the object may
        // be partly filled and should not be used.
        xml::logUnreadableReply("retEnviNFe", e);
        return false;
    }
}

TConsReciDFe::TConsReciDFe(std::string versao, std::string tagGrupoMsg, std::string nameSpace)
    : m_versao(std::move(versao))
    , m_tagGrupoMsg(std::move(tagGrupoMsg))
    , m_nameSpace(std::move(nameSpace))
{
}

bool TConsReciDFe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    // The namespace is inserted as it stands, so it must be a complete attribute, xmlns and quotes
    // included, not the bare address. With the suffix "NFe" the element is consReciNFe.
    Gerador.wGrupo("consReci" + m_tagGrupoMsg + " " + m_nameSpace + " versao=\"" + m_versao
                   + "\"");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "BP03", "tpAmb", 1, 1, 1, codes::TipoAmbienteToStr(tpAmb),
                   "Identificação do Ambiente");
    Gerador.wCampo(TnfeTipoCampo::tcEsp, "BP04", "nRec", 15, 15, 1, nRec, "Numero do recibo");
    Gerador.wGrupo("/consReci" + m_tagGrupoMsg);
    // The alerts are consulted after the whole message has been generated, so false does not mean
    // that nothing was written.
    return Gerador.ListaDeAlertas.empty();
}

std::string TConsReciDFe::ObterNomeArquivo() const
{
    std::string digitos;
    // Keeping only digits leaves no character in the name that a path could misread: "35-0012"
    // gives "350012-ped-rec.xml". An empty nRec leaves just the suffix.
    for (const char c : nRec)
        if (c >= '0' && c <= '9')
            digitos += c;
    return digitos + "-ped-rec.xml";
}

TRetConsReciDFe::TRetConsReciDFe(std::string tagGrupoMsg)
    : m_tagGrupoMsg(std::move(tagGrupoMsg))
{
}

bool TRetConsReciDFe::LerXML()
{
    try {
        Leitor.Grupo = Leitor.Arquivo;
        const std::string raiz = "retConsReci" + m_tagGrupoMsg;
        if (Leitor.rExtrai(1, raiz).empty())
            return false;
        versao = Leitor.rAtributo("versao", raiz);
        tpAmb = lerTipoAmbiente(Leitor);
        verAplic = Leitor.rCampo(TnfeTipoCampo::tcStr, "verAplic").AsString();
        nRec = Leitor.rCampo(TnfeTipoCampo::tcStr, "nRec").AsString();
        cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
        xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
        cUF = Leitor.rCampo(TnfeTipoCampo::tcInt, "cUF").AsInteger();
        cMsg = Leitor.rCampo(TnfeTipoCampo::tcInt, "cMsg").AsInteger();
        xMsg = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMsg").AsString();
        // The result tells whether the reply could be read, not whether the lot was processed:
        // another status also gives true, with no protocol added.
        if (cStat != 104)
            return true;
        const std::string prot = "prot" + m_tagGrupoMsg;
        // The counter asks for the first, second, third protocol until an extraction comes back
        // empty. With two protocols, n = 1 and n = 2 each add an item and n = 3 ends the loop.
        for (int n = 1;; ++n) {
            const std::string grupo = Leitor.rExtrai(1, prot, "", n);
            if (grupo.empty())
                break;
            TProtDFeCollectionItem &item = ProtDFe.New();
            item.XMLprotDFe = grupo;
            // The item is already in the list at this point, so a protocol without infProt stays
            // there with its XML alone and cStat 0.
            if (Leitor.rExtrai(2, "infProt").empty())
                continue;
            item.Id = Leitor.rAtributo("Id", "infProt");
            item.tpAmb = lerTipoAmbiente(Leitor);
            item.verAplic = Leitor.rCampo(TnfeTipoCampo::tcStr, "verAplic").AsString();
            // The key's tag follows the suffix too: "NFe" reads chNFe.
            item.chDFe = Leitor.rCampo(TnfeTipoCampo::tcStr, "ch" + m_tagGrupoMsg).AsString();
            item.dhRecbto = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
            item.nProt = Leitor.rCampo(TnfeTipoCampo::tcStr, "nProt").AsString();
            item.digVal = Leitor.rCampo(TnfeTipoCampo::tcStr, "digVal").AsString();
            item.cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
            item.xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
            item.cMsg = Leitor.rCampo(TnfeTipoCampo::tcInt, "cMsg").AsInteger();
            item.xMsg = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMsg").AsString();
        }
        return true;
    } catch (const std::exception &e) {
        xml::logUnreadableReply("retConsReci", e);
        return false;
    }
}

} // namespace kd::nfe::services
