#pragma once

#include "nfe/model/document/datetime.h"
#include "nfe/services/tnfewebservice.h"

#include <memory>

// A state's taxpayer registry: the entries of one state registration, CNPJ or CPF (setting
// one clears the other two). Executar answers true for 111 and 112; any other answer gives
// false with cStat, xMotivo and Msg filled. At 4.00 Mato Grosso takes the request wrapped in
// nfeDadosMsg inside the body element consultaCadastro, which is put back after the call.
// Transport failures raise as in TDFeWebService.
namespace kd::nfe::services {

class TRetConsCad;

class TNFeConsultaCadastro : public TNFeWebService
{
public:
    explicit TNFeConsultaCadastro(TFisNFe &owner);
    ~TNFeConsultaCadastro() override;

    QString className() const override { return QStringLiteral("TNFeConsultaCadastro"); }

    QString UF; // empty: the settings' state, kept afterwards
    QString CNPJ() const { return m_cnpj; }
    void setCNPJ(const QString &value);
    QString CPF() const { return m_cpf; }
    void setCPF(const QString &value);
    QString IE() const { return m_ie; }
    void setIE(const QString &value);

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    document::DateTime DhCons;
    TRetConsCad &RetConsCad() const { return *m_retConsCad; }

    void Clear() override;
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString CabecalhoUF() const override;
    bool TratarResposta() override;
    void EncerrarServico() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;

private:
    bool mtEm400() const;

    QString m_cnpj, m_cpf, m_ie;
    QString m_bodyElementInicial;
    std::unique_ptr<TRetConsCad> m_retConsCad;
};

} // namespace kd::nfe::services
