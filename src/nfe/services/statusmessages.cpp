/*
 * Writes the status request as XML text and reads the status reply back into plain fields. The
 * request object puts its elements through Gerador and reports by the alert list whether they were
 * accepted. The reply object expects its text in Leitor.Arquivo before LerXml is called, and its
 * fields are meant for use after LerXml has answered true. Both take a tag suffix that is joined
 * to the root element's name, so the same code serves roots that differ in that suffix.
 */
#include "nfe/services/statusmessages.h"

#include "nfe/model/xml/replylog.h"

#include <QDateTime>

namespace kd::nfe::services {

using codes::TnfeTipoCampo;

codes::TnfeTipoAmbiente lerTipoAmbiente(const xml::TLeitor &leitor)
{
    bool ok = false;
    // Takes tpAmb from the reader as it stands, which is why LerXml extracts the root group first.
    const codes::TnfeTipoAmbiente valor = codes::StrToTipoAmbiente(
        ok, leitor.rCampo(TnfeTipoCampo::tcStr, "tpAmb").AsString());
    return ok ? valor : codes::TnfeTipoAmbiente::taProducao;
}

std::string carimboAgora()
{
    // In a Qt pattern MM is the month and mm the minute, and hh runs to 23 because no AP mark is
    // present.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toStdString();
}

TConsStatServ::TConsStatServ(std::string versao, bool gerarcUF, std::string tagGrupoMsg,
                             std::string nameSpace)
    : m_versao(std::move(versao))
    , m_gerarcUF(gerarcUF)
    , m_tagGrupoMsg(std::move(tagGrupoMsg))
    , m_nameSpace(std::move(nameSpace))
{
}

bool TConsStatServ::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    // The root's attributes travel inside the group name. With no suffix and version 4.00 the text
    // is consStatServ, a space, the xmlns attribute, then versao="4.00".
    Gerador.wGrupo("consStatServ" + m_tagGrupoMsg + " " + m_nameSpace + " versao=\"" + m_versao
                   + "\"");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "FP03", "tpAmb", 1, 1, 1, codes::TipoAmbienteToStr(tpAmb),
                   "Identificação do Ambiente");
    // cUF stands between tpAmb and xServ because the schema fixes the order of the elements.
    if (m_gerarcUF)
        Gerador.wCampo(TnfeTipoCampo::tcInt, "FP04", "cUF", 2, 2, 1, cUF,
                       "Código do UF (Unidade da Federação)");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "FP05", "xServ", 6, 6, 1, "STATUS",
                   "Descrição do serviço");
    Gerador.wGrupo("/consStatServ" + m_tagGrupoMsg);
    return Gerador.ListaDeAlertas.empty();
}

std::string TConsStatServ::ObterNomeArquivo() const
{
    return carimboAgora() + "-ped-sta.xml";
}

TRetConsStatServ::TRetConsStatServ(std::string tagGrupoMsg)
    : m_tagGrupoMsg(std::move(tagGrupoMsg))
{
}

bool TRetConsStatServ::LerXml()
{
    try {
        // Starting from the whole text lets LerXml run again after an earlier call has narrowed
        // Grupo.
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, "retConsStatServ" + m_tagGrupoMsg).empty())
            return false;
        // The fields are filled one after another, so a failure halfway leaves new values beside
        // old ones.
        versao = Leitor.rAtributo("versao", "retConsStatServ" + m_tagGrupoMsg);
        tpAmb = lerTipoAmbiente(Leitor);
        verAplic = Leitor.rCampo(TnfeTipoCampo::tcStr, "verAplic").AsString();
        cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
        xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
        cUF = Leitor.rCampo(TnfeTipoCampo::tcInt, "cUF").AsInteger();
        dhRecbto = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
        tMed = Leitor.rCampo(TnfeTipoCampo::tcInt, "tMed").AsInteger();
        dhRetorno = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhRetorno").AsDateTime();
        xObs = Leitor.rCampo(TnfeTipoCampo::tcStr, "xObs").AsString();
        return true;
    } catch (const std::exception &e) {
        xml::logUnreadableReply("retConsStatServ", e);
        return false;
    }
}

} // namespace kd::nfe::services
