#pragma once

#include "nfe/model/codes/eventcodes.h"
#include "nfe/services/tnfewebservice.h"

#include <memory>

// The NFC-e security codes (CSC) held at the state authority: list the active ones, ask for
// a new one, or revoke one. Executar answers true for 150 to 153; any other answer gives false
// with Msg = the authority's reason. The codes are secrets: the request and reply files the
// frame saves carry them masked. Transport failures raise as in TDFeWebService.
namespace kd::nfe::services {

class TRetAdmCSCNFCe;

class TAdministrarCSCNFCe : public TNFeWebService
{
public:
    explicit TAdministrarCSCNFCe(TFisNFe &owner);
    ~TAdministrarCSCNFCe() override;

    QString className() const override { return QStringLiteral("TAdministrarCSCNFCe"); }

    QString RaizCNPJ;
    codes::TnfeIndOperacao indOP = codes::TnfeIndOperacao::ioConsultaCSC;
    int idCsc = 0;
    QString codigoCsc;
    TRetAdmCSCNFCe &retAdmCSCNFCe() const { return *m_retAdmCSCNFCe; }

    void Clear() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    void GravarEnvio() override;
    void GravarResposta() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;

    // The text with the content of every codigoCsc element replaced by asterisks.
    static QByteArray SemCodigos(const QByteArray &xml);

private:
    std::unique_ptr<TRetAdmCSCNFCe> m_retAdmCSCNFCe;
};

} // namespace kd::nfe::services
