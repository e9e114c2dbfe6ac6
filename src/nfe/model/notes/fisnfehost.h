#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/timezone.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <string>

class QIODevice;

// What the note collection and the DANFE printer reach of the NF-e component, which lives
// above them (src/nfe/services implements it): they include this header, never the
// component's. Failures raise kd::nfe::EFisDFeException through the component's error rule.
namespace kd::nfe::notes {

class TFisDFeDANFeReport;
class TNotasFiscais;

// The settings a note reads, as they stand at the moment of asking. The CSRT is a secret:
// it only reaches the writer, which writes its hash.
struct TConfiguracoesNotas
{
    int ModeloDF = 55;
    codes::TnfeVersaoDF VersaoDF = codes::TnfeVersaoDF::ve400;
    codes::TnfeTipoEmissao FormaEmissao = codes::TnfeTipoEmissao::teNormal;
    codes::TnfeTipoAmbiente Ambiente = codes::TnfeTipoAmbiente::taHomologacao;
    std::string FormatoAlerta;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ExibirErroSchema = true;
    bool CamposFatObrigatorios = true;
    codes::TForcarGeracaoTag ForcarGerarTagRejeicao938 = codes::TForcarGeracaoTag::fgtNunca;
    bool NormatizarMunicipios = false;
    std::string PathArquivoMunicipios;
    bool Salvar = true;
    bool SalvarApenasNFeProcessadas = false;
    bool EmissaoPathNFe = false;
    bool AdicionarLiteral = false;
    QString PathSalvar; // ends with "/"
    xml::TTimeZoneConf TimeZoneConf;
    int IdCSRT = 0;
    std::string CSRT;
};

class FisNFeHost
{
public:
    virtual ~FisNFeHost() = default;

    // "NFe" or "NFCe", by the settings' model.
    virtual QString GetNomeModeloDFe() const = 0;
    virtual TConfiguracoesNotas ConfiguracoesNotas() const = 0;
    // The component's file writer (UTF-8, complete or not at all); false when handled.
    virtual bool Gravar(const QString &nomeArquivo, const QByteArray &conteudoXML,
                        const QString &aPath = {}, bool conteudoEhUTF8 = true)
        = 0;
    // The NF-e folder of the settings for a note (created), without a final "/".
    virtual QString GetPathNFe(const QDateTime &data, const QString &cnpj, const QString &ie,
                               int modelo)
        = 0;
    // The file settings' folder rule over a given folder (created), without a final "/".
    virtual QString GetPath(const QString &aPath, const QString &aLiteral, const QString &cnpj,
                            const QString &ie, const QDateTime &data, const QString &modeloDescr)
        = 0;

    // The component's notes: what a printer asked for "every note" prints.
    virtual TNotasFiscais &NotasFiscais() = 0;

    virtual TFisDFeDANFeReport *DANFE() const = 0;
    virtual void setDANFE(TFisDFeDANFeReport *printer) = 0;

    // Signing and checking through the certificate facade.
    virtual bool TemAntesDeAssinar() = 0;
    virtual void ValidarCNPJCertificado(const QString &cnpjDocumento) = 0;
    virtual QByteArray AssinarXML(const QByteArray &xml, const QString &docElement,
                                  const QString &infElement)
        = 0;
    virtual bool ValidarXML(const QByteArray &xml, const QString &arqSchema, QString &msg) = 0;
    virtual bool VerificarAssinaturaXML(const QByteArray &xml, QString &msg,
                                        const QString &infElement)
        = 0;
    virtual QString GerarNomeArqSchema(codes::TLayOut aLayOut, double versaoServico) = 0;
    // Whether a note of this version, model and UF goes to the authorisation service.
    virtual bool VaiParaAutorizacao(codes::TnfeVersaoDF versao, codes::TnfeModeloDF modelo,
                                    int cUF) const = 0;
    virtual bool StatusConfirmado(int cStat) const = 0;
    virtual bool StatusProcessado(int cStat) const = 0;
    virtual bool StatusCancelado(int cStat) const = 0;

    // The printed codes of the NFC-e and of a DANFE in contingency.
    virtual QString GetURLQRCode(int cUF, codes::TnfeTipoAmbiente tipoAmbiente,
                                 const QString &aChaveNFe, const QString &destinatario,
                                 document::DateTime dataHoraEmissao,
                                 document::Decimal4 valorTotalNF,
                                 document::Decimal4 valorTotalICMS, const QString &digestValue,
                                 double versao)
        = 0;
    virtual QString GetURLConsultaNFCe(int cUF, codes::TnfeTipoAmbiente tipoAmbiente,
                                       double versao)
        = 0;
    virtual QString GerarChaveContingencia(const document::TNFe &fNFe) const = 0;

    // Mail through the linked mail component, which must be there.
    virtual bool TemMAIL() const = 0;
    virtual void EnviarEmail(const QString &sPara, const QString &sAssunto,
                             const QStringList &sMensagem, const QStringList &sCC,
                             const QStringList &anexos, QIODevice *streamNFe,
                             const QString &nomeArq, const QStringList &sReplyTo)
        = 0;
};

} // namespace kd::nfe::notes
