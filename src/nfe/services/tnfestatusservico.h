#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/services/tnfewebservice.h"

// The status service: whether the tax authority's NF-e service is in operation. Executar
// answers true for cStat 107; any other code answers false with cStat and xMotivo filled
// (no exception). A failed call raises "WebService Consulta Status serviço:" CR LF
// "- Inativo ou Inoperante tente novamente." with the cause (TDFeWebService).
namespace kd::nfe::services {

class TNFeStatusServico : public TNFeWebService
{
public:
    explicit TNFeStatusServico(TFisNFe &owner);

    QString className() const override { return QStringLiteral("TNFeStatusServico"); }

    QString versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    document::DateTime dhRecbto;
    int TMed = 0;
    document::DateTime dhRetorno;
    QString xObs;

    void Clear() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;
};

} // namespace kd::nfe::services
