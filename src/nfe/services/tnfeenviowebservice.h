#pragma once

#include "nfe/services/tnfewebservice.h"

namespace kd::nfe::services {

// Posts a ready message to a given address under a given SOAP action and hands back the SOAP
// body of the answer uninterpreted; no files are saved. Executar answers true whenever the
// answer has a body; an empty address or action stops the call with the frame's message.
class TNFeEnvioWebService : public TNFeWebService
{
public:
    explicit TNFeEnvioWebService(TFisNFe &owner);

    QString className() const override { return QStringLiteral("TNFeEnvioWebService"); }

    QByteArray XMLEnvio;
    QString URLEnvio;
    QString SoapActionEnvio;
    QString Versao; // the versao attribute of XMLEnvio, read at each call

    void Clear() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString GerarVersaoDadosSoap() override;
    bool TratarResposta() override;
    QString TextoErro(const std::exception &e) const override;
};

} // namespace kd::nfe::services
