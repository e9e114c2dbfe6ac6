#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/identification.h"
#include "nfe/services/sitmessages.h"
#include "nfe/services/tnfewebservice.h"

#include <vector>

// The protocol query: the situation of one NF-e by its access key (authorised, cancelled,
// denied, unknown), with its protocol and registered events. When the note is in the
// component, the answer is attached to it: its nfeProc made again and saved, the combined
// note-and-events document written, and the events saved one file each when asked.
namespace kd::nfe::services {

class TNFeConsulta : public TNFeWebService
{
public:
    explicit TNFeConsulta(TFisNFe &owner);

    QString className() const override { return QStringLiteral("TNFeConsulta"); }

    QString NFeChave() const { return m_chave; }
    // Keeps the digits; raises "Chave \"<value>\" inválida." when they are no access key.
    void setNFeChave(const QString &value);
    bool ExtrairEventos = false;

    QString Protocolo;
    document::DateTime DhRecbto;
    QString XMotivo;
    QString versao;
    codes::TnfeTipoAmbiente TpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString RetNFeDFe;
    document::TProcNFe protNFe;
    TRetCancNFe retCancNFe;
    std::vector<TEventoDaSituacao> procEventoNFe;

    void Clear() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString CabecalhoUF() const override;
    bool TratarResposta() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;
    QString PrefixoArquivo() const override;

    // Each procEventoNFe of the text saved in its events folder, named by its identifier.
    void SalvarEventosDaConsulta(const std::string &eventos);

private:
    QString m_chave;
};

} // namespace kd::nfe::services
