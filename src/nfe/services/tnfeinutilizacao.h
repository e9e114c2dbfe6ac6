#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/services/tnfewebservice.h"

// The number voiding service: the request inutNFe signed over infInut and sent to the
// settings' state (never a contingency authority). A granted voiding (102), and a range
// already voided (563), become a ProcInutNFe that is kept in XML_ProcInutNFe and saved in the
// voiding folder; Executar answers true for 102 only. Before anything is sent it raises
// "Modelo Inválido: <code>", the writer's alerts, or "Falha ao assinar Inutilização Nota
// Fiscal Eletrônica <cause>"; transport failures raise as in TDFeWebService.
namespace kd::nfe::services {

class TNFeInutilizacao : public TNFeWebService
{
public:
    explicit TNFeInutilizacao(TFisNFe &owner);

    QString className() const override { return QStringLiteral("TNFeInutilizacao"); }

    // The request.
    QString CNPJ; // digits
    int Modelo = 55;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString Justificativa() const { return m_justificativa; }
    // Trimmed and kept when it has 15 characters or more; otherwise the refusal goes through
    // LevantarErro and the call answers false when the log hook handled it.
    bool setJustificativa(const QString &value);
    QString ID; // formed by the request writer

    // The answer.
    QString versao;
    codes::TnfeTipoAmbiente TpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    document::DateTime dhRecbto;
    QString Protocolo;
    QByteArray XML_ProcInutNFe;
    QString NomeArquivo;

    // The voiding folder, under the CNPJ when the settings separate by CNPJ.
    QString PastaInutilizacao();

    void Clear() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;
    QString PrefixoArquivo() const override;

private:
    QString m_justificativa;
    bool m_pedidoRecusado = false;
};

} // namespace kd::nfe::services
