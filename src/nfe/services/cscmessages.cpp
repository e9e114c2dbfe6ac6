/*
 * Builds the request as text in Gerador and takes the reply apart through Leitor. GerarXML starts
 * from an empty text and alert list, so one object can write several requests in turn. LerXml
 * expects the caller to have put the reply in Leitor.Arquivo, and turns an exception raised while
 * reading into a log entry and a false result.
 */
#include "nfe/services/cscmessages.h"

#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/replylog.h"
#include "nfe/services/statusmessages.h"

#include <QDateTime>

namespace kd::nfe::services {

using codes::TnfeTipoCampo;

bool TAdmCSCNFCe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + Versao
                   + "\"");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "AP03", "tpAmb", 1, 1, 1, codes::TipoAmbienteToStr(tpAmb),
                   "Identificação do Ambiente");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "AP04", "indOp", 1, 1, 1, codes::IndOperacaoToStr(indOP),
                   "Indicador de Operação");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "AP05", "raizCNPJ", 8, 8, 1, raizCNPJ, "Raiz do CNPJ");
    if (indOP == codes::TnfeIndOperacao::ioRevogaCSC) {
        Gerador.wGrupo("dadosCsc");
        // The id is padded to the six characters the field demands: 7 is written as 000007.
        Gerador.wCampo(TnfeTipoCampo::tcStr, "AP07", "idCsc", 6, 6, 1,
                       xml::ZerosAEsquerda(idCsc, 6), "Identificador do CSC");
        Gerador.wCampo(TnfeTipoCampo::tcStr, "AP08", "codigoCsc", 16, 16, 1, codigoCsc,
                       "Código do CSC");
        Gerador.wGrupo("/dadosCsc");
    }
    Gerador.wGrupo("/admCscNFCe");
    return Gerador.ListaDeAlertas.empty();
}

std::string TAdmCSCNFCe::ObterNomeArquivo() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toStdString()
           + "-ped-csc.xml";
}

bool TRetAdmCSCNFCe::LerXml()
{
    // Emptied before the root is looked for, so a failed read does not leave the codes of an
    // earlier reply.
    dadosCsc.clear();
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, "retAdmCscNFCe").empty())
            return false;
        versao = Leitor.rAtributo("versao", "retAdmCscNFCe");
        tpAmb = lerTipoAmbiente(Leitor);
        bool ok = false;
        const auto operacao = codes::StrToIndOperacao(
            ok, Leitor.rCampo(TnfeTipoCampo::tcStr, "indOp").AsString());
        // An indOp that maps to no operation leaves indOP at its previous value.
        if (ok)
            indOP = operacao;
        cStat = Leitor.rCampo(TnfeTipoCampo::tcInt, "cStat").AsInteger();
        xMotivo = Leitor.rCampo(TnfeTipoCampo::tcStr, "xMotivo").AsString();
        // Occurrences are counted from 1; the first empty extraction ends the list.
        for (int n = 1;; ++n) {
            if (Leitor.rExtrai(2, "dadosCsc", "", n).empty())
                break;
            TRetdadosCscCollectionItem &item = dadosCsc.emplace_back();
            item.idCsc = Leitor.rCampo(TnfeTipoCampo::tcInt, "idCsc").AsInteger();
            item.codigoCsc = Leitor.rCampo(TnfeTipoCampo::tcStr, "codigoCsc").AsString();
        }
        // A reply without codes gets one blank item, which lets callers use dadosCsc[0] after a
        // successful read.
        if (dadosCsc.empty())
            dadosCsc.emplace_back();
        return true;
    } catch (const std::exception &e) {
        xml::logUnreadableReply("retAdmCscNFCe", e);
        return false;
    }
}

} // namespace kd::nfe::services
