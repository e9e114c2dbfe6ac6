#pragma once

#include "nfe/model/codes/eventcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/danfe/fisnfedocumentos.h"
#include "nfe/model/notes/fisnfehost.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/voiding/tinutnfe.h"
#include "nfe/services/tfisdfe.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace kd::nfe::notes {
class TFisDFeDANFeReport;
} // namespace kd::nfe::notes
namespace kd::nfe::events {
class TEventoNFe;
struct TCartaCorrecao;
} // namespace kd::nfe::events

// The NF-e component: the one object through which the program issues and manages NF-e.
// It owns the NF-e settings and answers the base's questions for the NF-e (model name,
// namespace, schema names, services-table section by form of issue); the note collection,
// events and the web-service operations build on it. Errors: see TFisDFe.
namespace kd::nfe::services {

class TWebServices;

class TFisNFe : public TFisDFe, public notes::FisNFeHost, public danfe::FisNFeDocumentosHost
{
public:
    TFisNFe();
    ~TFisNFe() override;

    TConfiguracoesNFe &Configuracoes()
    {
        return static_cast<TConfiguracoesNFe &>(TFisDFe::Configuracoes());
    }
    const TConfiguracoesNFe &Configuracoes() const
    {
        return static_cast<const TConfiguracoesNFe &>(TFisDFe::Configuracoes());
    }

    // The notes of the issue at hand.
    notes::TNotasFiscais &NotasFiscais() override { return *m_notasFiscais; }

    // The events the event service sends, and the correction letter copied into them.
    events::TEventoNFe &EventoNFe() { return *m_eventoNFe; }
    events::TCartaCorrecao &CartaCorrecao() { return *m_cartaCorrecao; }
    // The number voiding at hand: the last one granted, or one loaded for its printout.
    voiding::TinutNFe &InutNFe() { return m_inutNFe; }

    // The web-service objects; their reply fields stay readable after each call.
    TWebServices &WebServices() { return *m_webServices; }

    codes::TStatusFisNFe Status() const { return m_status; }
    // Calls OnStatusChange only when the state changes.
    void setStatus(codes::TStatusFisNFe value);
    std::function<void(TFisNFe &sender)> OnStatusChange;

    notes::TFisDFeDANFeReport *DANFE() const override { return m_danfe; }
    void setDANFE(notes::TFisDFeDANFeReport *printer) override;

    QString GetNomeModeloDFe() const override;
    QString GetNameSpaceURI() const override;
    QString NomeSchemaDoServico(const QString &servico) const override;

    bool Gravar(const QString &nomeArquivo, const QByteArray &conteudoXML,
                const QString &aPath = {}, bool conteudoEhUTF8 = true) override
    {
        return TFisDFe::Gravar(nomeArquivo, conteudoXML, aPath, conteudoEhUTF8);
    }
    QString GetPathNFe(const QDateTime &data, const QString &cnpj, const QString &ie,
                       int modelo) override
    {
        return Configuracoes().Arquivos().GetPathNFe(data, cnpj, ie, modelo);
    }
    QString GetPath(const QString &aPath, const QString &aLiteral, const QString &cnpj,
                    const QString &ie, const QDateTime &data, const QString &modeloDescr) override
    {
        return Configuracoes().Arquivos().GetPath(aPath, aLiteral, cnpj, ie, data, modeloDescr);
    }

    static bool CstatConfirmada(int aValue);
    static bool CstatProcessado(int aValue);
    static bool CstatCancelada(int aValue);
    static bool EhAutorizacao(codes::TnfeVersaoDF aVersao, codes::TnfeModeloDF aModelo,
                              int aUFCodigo);
    static codes::TSchemaNFe IdentificaSchema(const QByteArray &aXML);

    QString GerarNomeArqSchema(codes::TLayOut aLayOut, double versaoServico) override;
    QString GerarNomeArqSchemaEvento(codes::TSchemaNFe aSchemaEventoNFe, double versaoServico);

    // The section by form of issue: "SVC-AN", "SVC-RS", or the settings' UF.
    void LerServicoDeParams(codes::TLayOut layOutServico, double &versao, QString &url,
                            QString &servico, QString &soapAction);
    void LerServicoDeParams(codes::TLayOut layOutServico, double &versao, QString &url);
    // "0.00" for the settings' UF (never the contingency section).
    QString LerVersaoDeParams(codes::TLayOut layOutServico);
    using TFisDFe::LerServicoDeParams;
    using TFisDFe::LerVersaoDeParams;

    // Status stNFeEmail around the base's mail, back to stIdle also on failure.
    void EnviarEmail(const QString &sPara, const QString &sAssunto, const QStringList &sMensagem,
                     const QStringList &sCC, const QStringList &anexos, QIODevice *streamNFe,
                     const QString &nomeArq, const QStringList &sReplyTo) override;

    // The printed codes: the FS-DA contingency key and the NFC-e addresses. The CSC is a
    // secret: it only enters the hash.
    QString GerarChaveContingencia(const document::TNFe &fNFe) const override;
    static codes::TnfeVersaoQrCode AjustarVersaoQRCode(codes::TnfeVersaoQrCode aVersaoQRCode,
                                                       codes::TnfeVersaoDF aVersaoXML);
    QString GetURLConsultaNFCe(int cUF, codes::TnfeTipoAmbiente tipoAmbiente,
                               double versao) override;
    // Raises "CSC da NFC-e não informado." without a CSC.
    QString GetURLQRCode(int cUF, codes::TnfeTipoAmbiente tipoAmbiente, const QString &aChaveNFe,
                         const QString &destinatario, document::DateTime dataHoraEmissao,
                         document::Decimal4 valorTotalNF, document::Decimal4 valorTotalICMS,
                         const QString &digestValue, double versao) override;

    // What the notes ask of the component.
    notes::TConfiguracoesNotas ConfiguracoesNotas() const override;
    bool TemAntesDeAssinar() override;
    void ValidarCNPJCertificado(const QString &cnpjDocumento) override;
    QByteArray AssinarXML(const QByteArray &xml, const QString &docElement,
                          const QString &infElement) override;
    bool ValidarXML(const QByteArray &xml, const QString &arqSchema, QString &msg) override;
    bool VerificarAssinaturaXML(const QByteArray &xml, QString &msg,
                                const QString &infElement) override;
    bool VaiParaAutorizacao(codes::TnfeVersaoDF versao, codes::TnfeModeloDF modelo,
                            int cUF) const override
    {
        return EhAutorizacao(versao, modelo, cUF);
    }
    bool StatusConfirmado(int cStat) const override { return CstatConfirmada(cStat); }
    bool StatusProcessado(int cStat) const override { return CstatProcessado(cStat); }
    bool StatusCancelado(int cStat) const override { return CstatCancelada(cStat); }
    bool TemMAIL() const override { return MAIL() != nullptr; }

    // Signs and validates every note, sends the lot, waits for its result and prints the
    // authorised notes. Raises without notes, above 50 notes, and with the authority's reason.
    bool Enviar(const QString &aLote, bool imprimir = true, bool sincrono = false,
                bool zipado = false);
    bool Enviar(std::int64_t aLote, bool imprimir = true, bool sincrono = false,
                bool zipado = false)
    {
        return Enviar(QString::number(aLote), imprimir, sincrono, zipado);
    }

    // The situation of the note of that key (the loaded notes emptied first), or of each
    // loaded note without a key; the query service attaches the answers.
    bool Consultar(const QString &aChave = {}, bool aExtrairEventos = false);

    // Sends the events of EventoNFe (at most 20), filling each from the loaded note of its
    // key; raises the count messages, "Não existe NFe com a chave [...] carregada" and the
    // service's message.
    bool EnviarEvento(std::int64_t idLote);
    // One voiding event lot per loaded note, after a protocol query of it; a failure raises
    // the authority's reason.
    bool Cancelamento(const QString &aJustificativa, std::int64_t aLote = 0);
    // Sends the correction letter's events as correction letters.
    bool EnviarCartaCorrecao(std::int64_t idLote);
    // The event request (written first when empty) in Windows-1252, replacing the device's
    // content.
    bool GravarStream(QIODevice &aStream);
    // Voids the range for the settings' model through WebServices().Inutiliza; true, or a
    // raise with the reason.
    bool Inutilizar(const QString &ACNPJ, const QString &AJustificativa, int AAno, int ASerie,
                    int ANumInicial, int ANumFinal);

    // The documents addressed to ACNPJCPF from the national environment: by one NSU, else by
    // one key, else from the last NSU received; a refusal raises the authority's reason.
    bool DistribuicaoDFe(int AcUFAutor, const QString &ACNPJCPF, const QString &AultNSU,
                         const QString &ANSU, const QString &AchNFe = {});
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const QString &ACNPJCPF, const QString &AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const QString &ACNPJCPF, const QString &ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString &ACNPJCPF, const QString &AchNFe);
    // Lists, creates or revokes an NFC-e security code; a refusal raises the reason.
    bool AdministrarCSC(const QString &ARaizCNPJ, codes::TnfeIndOperacao AIndOP, int AIdCSC,
                        const QString &ACodigoCSC);

    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();

    // Mails the event request as "<first event's identifier digits>-procEventoNFe.xml" with
    // its PDF (printed through the DANFE printer) added to the attachments.
    void EnviarEmailEvento(const QString &sPara, const QString &sAssunto,
                           const QStringList &sMensagem = {}, const QStringList &sCC = {},
                           const QStringList &anexos = {}, const QStringList &sReplyTo = {});

    // What the event and voiding printouts read.
    const events::TEventoNFe *EventoParaImpressao() override;
    const voiding::TinutNFe *InutilizacaoParaImpressao() override;
    QString QuebraDeLinhaDosEventos() const override;

private:
    // The linked printer; none raises (a handled raise gives null).
    notes::TFisDFeDANFeReport *danfeAssociado();

    std::unique_ptr<notes::TNotasFiscais> m_notasFiscais;
    std::unique_ptr<events::TCartaCorrecao> m_cartaCorrecao;
    std::unique_ptr<events::TEventoNFe> m_eventoNFe;
    voiding::TinutNFe m_inutNFe;
    // Set by a worker thread while the window reads it.
    std::atomic<codes::TStatusFisNFe> m_status = codes::TStatusFisNFe::stIdle;
    notes::TFisDFeDANFeReport *m_danfe = nullptr;
    std::unique_ptr<TWebServices> m_webServices;
};

} // namespace kd::nfe::services
