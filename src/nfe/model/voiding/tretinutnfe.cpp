/*
 * Reads the outcome of a number voiding from the text the caller has placed in Leitor.Arquivo.
 * LerXml makes separate searches over that text, resetting Leitor.Grupo before each: the request
 * for its Id, the reply for most fields, and the first infInut for the justification.
 * lerAmbienteInutilizacao is shared with the request's loader, so both treat the environment code
 * alike.
 */
#include "nfe/model/voiding/tretinutnfe.h"

#include "nfe/model/xml/replylog.h"

namespace kd::nfe::voiding {

using codes::TnfeTipoCampo;

codes::TnfeTipoAmbiente lerAmbienteInutilizacao(const xml::TLeitor &leitor)
{
    bool ok = false;
    const std::string codigo = leitor.rCampo(TnfeTipoCampo::tcStr, "tpAmb").AsString();
    const codes::TnfeTipoAmbiente valor = codes::StrToTipoAmbiente(ok, codigo);
    // The converted value counts only when the conversion set ok.
    return ok ? valor : codes::TnfeTipoAmbiente::taProducao;
}

bool TRetInutNFe::LerXml()
{
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (!Leitor.rExtrai(1, "inutNFe").empty())
            Id = Leitor.rAtributo("Id", "infInut");

        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, "retInutNFe").empty()) {
            // Without a reply group, the fields are taken from infInut, and only the lack of both
            // makes the read fail here.
            Leitor.Grupo = Leitor.Arquivo;
            if (Leitor.rExtrai(1, "infInut").empty())
                return false;
        }
        versao = Leitor.rAtributo("versao");
        tpAmb = lerAmbienteInutilizacao(Leitor);
        verAplic = Leitor.rCampo(TnfeTipoCampo::tcStr, "verAplic").AsString();
        cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
        xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
        cUF = Leitor.rCampo(TnfeTipoCampo::tcInt, "cUF").AsInteger();
        ano = Leitor.rCampo(TnfeTipoCampo::tcInt, "ano").AsInteger();
        CNPJ = Leitor.rCampo(TnfeTipoCampo::tcStr, "CNPJ").AsString();
        // The state must be read before this test, which decides whether a CPF may stand in.
        if (cUF == 51 && CNPJ.empty())
            CNPJ = Leitor.rCampo(TnfeTipoCampo::tcStr, "CPF").AsString();
        Modelo = Leitor.rCampo(TnfeTipoCampo::tcInt, "mod").AsInteger();
        Serie = Leitor.rCampo(TnfeTipoCampo::tcInt, "serie").AsInteger();
        nNFIni = Leitor.rCampo(TnfeTipoCampo::tcInt, "nNFIni").AsInteger();
        nNFFin = Leitor.rCampo(TnfeTipoCampo::tcInt, "nNFFin").AsInteger();
        dhRecbto = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
        nProt = Leitor.rCampo(TnfeTipoCampo::tcStr, "nProt").AsString();

        // In a procInutNFe the request's justification, not the reply's.
        Leitor.Grupo = Leitor.Arquivo;
        if (!Leitor.rExtrai(1, "infInut").empty())
            xJust = Leitor.rCampo(TnfeTipoCampo::tcStr, "xJust").AsString();
        return true;
    } catch (const std::exception &e) {
        // The exception is logged and does not reach the caller; fields assigned before it keep
        // their new values.
        xml::logUnreadableReply("retInutNFe", e);
        return false;
    }
}

} // namespace kd::nfe::voiding
