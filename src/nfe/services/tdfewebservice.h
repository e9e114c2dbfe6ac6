#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kd::nfe::xml {
class TGeradorOpcoes;
} // namespace kd::nfe::xml

// One tax-authority web service call, the frame every service derives from: prepare, build
// the message, wrap it in the SOAP 1.2 envelope, save it, transmit it (the owner's OnTransmit
// or the facade's HTTPS post, with OnTransmitError deciding retries), read the reply, save it,
// log, clean up. A failure inside the transmission or the reading raises
// kd::nfe::EFisDFeException with the service's TextoErro, a line break and the cause, unless
// the owner's log hook marks it handled (then Executar answers false). Failures before the
// transmission (no address, no namespace, no action) reach the caller unchanged.
namespace kd::nfe::services {

class TFisDFe;
class TConfiguracoes;

class TDFeWebService
{
public:
    explicit TDFeWebService(TFisDFe &owner);
    virtual ~TDFeWebService();
    TDFeWebService(const TDFeWebService &) = delete;
    TDFeWebService &operator=(const TDFeWebService &) = delete;

    virtual QString className() const { return QStringLiteral("TDFeWebService"); }

    QString SoapVersion;
    QString SoapEnvelopeAtributtes;
    QString HeaderElement;
    QString BodyElement;
    QString Servico;
    QString SoapAction;
    QString MimeType;            // empty: the facade's SOAP 1.2 content type
    QString AuthorizationHeader; // empty: none
    QString URL;
    QString VersaoServico;
    QByteArray CabMsg;
    QByteArray DadosMsg; // the request message, UTF-8
    QByteArray EnvelopeSoap;
    QByteArray RetornoWS; // the whole reply as received
    QByteArray RetWS;     // the part the service reads
    QString Msg;
    QString ArqEnv; // middle part of the saved request's name; empty: not saved
    QString ArqResp;

    TFisDFe &FisDFe() const { return m_owner; }
    TConfiguracoes &Configuracoes() const;

    virtual void RegistrarLog(const QString &msg, bool exibir = false);
    virtual void LevantarErro(const QString &msg, const std::exception *e = nullptr);
    virtual void PrepararServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void MontarEnvelope();
    virtual void GravarEnvio();
    virtual void Transmitir();
    virtual bool TratarResposta();
    virtual void GravarResposta();
    virtual void EncerrarServico() {}
    virtual void ConferirResposta();
    virtual QString UrlWsdl() const;
    virtual void AssinarMensagem(const QByteArray &xml, const QString &docElement,
                                 const QString &infElement, const QString &msgErro,
                                 const QString &signatureNode = {},
                                 const QString &selectionNamespaces = {},
                                 const QString &idSignature = {});
    virtual QString TextoLog() const { return {}; }
    virtual QString TextoErro(const std::exception &) const { return {}; }
    virtual QString MontarCabecalho();
    virtual QString GerarVersaoDadosSoap();
    virtual QString CabecalhoUF() const;
    virtual QString PrefixoArquivo() const;
    virtual void Clear();
    virtual bool Executar();

    // The writer's options from the settings, and the process-wide time zone.
    void AplicarOpcoesGerador(xml::TGeradorOpcoes &opcoes) const;

    // The trimmed content of the first element of that local name ("nfeResultMsg" and
    // "ns2:nfeResultMsg" alike); empty when absent.
    static QByteArray ConteudoDoElemento(const QByteArray &xml, const QString &nomeLocal);
    // A reply as the readers take it: numeric character references replaced by their
    // characters (those that would make markup stay as they are).
    static QByteArray SemReferencias(const QByteArray &xml);

protected:
    [[noreturn]] void naoImplementado(const char *passo) const;
    // The facade takes the settings' proxy, time-out, TLS version, CA file and back-end.
    void AplicarConfiguracoesHTTP();

private:
    void gravar(const QString &ending, const QByteArray &conteudo);

    TFisDFe &m_owner;
};

} // namespace kd::nfe::services
