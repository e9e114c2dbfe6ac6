#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "nfe/services/ssl/tdfesslhttp.h"

// The company's certificate and everything that needs it: loading the PKCS#12 file or
// the certificate on a token, digests and RSA signatures, the enveloped signature of an XML element and its check,
// and schema validation. Failures raise kd::nfe::EFisDFeException.
struct evp_pkey_st;

namespace kd::nfe::ssl {

namespace pkcs11 {
struct CertificadoToken;
} // namespace pkcs11

enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
enum TSSLHashOutput { outHexa, outBase64, outBinary };
enum TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

struct TDadosCertificado
{
    QString ThumbPrint;
    QString Certificadora;
    QString CNPJ;
    QDateTime DataVenc;
    QString IssuerName;
    QString NumeroSerie;
    QString RazaoSocial;
    QString SubjectName;
    TSSLTipoCertificado Tipo = tpcDesconhecido;
    QString DERBase64;

    // Derive RazaoSocial and CNPJ, or Certificadora.
    void setSubjectName(const QString &value);
    void setIssuerName(const QString &value);
    void Clear() { *this = TDadosCertificado(); }
};

class TDFeSSL;

// Lets the owner sign instead of the XML back-end: a changed text is taken as signed.
using TDFeSSLAntesDeAssinar = std::function<void(
    QByteArray &conteudoXML, const QString &docElement, const QString &infElement,
    const QString &signatureNode, const QString &selectionNamespaces, const QString &idSignature)>;

// Shows the certificates of the store and returns the index chosen, -1 on cancel.
using TDFeSSLSeletor = std::function<int(const QList<TDadosCertificado> &certificados)>;

class TDFeSSLCryptClass
{
public:
    explicit TDFeSSLCryptClass(TDFeSSL &owner)
        : m_owner(owner)
    {
    }
    virtual ~TDFeSSLCryptClass() = default;
    virtual QString className() const { return QStringLiteral("TDFeSSLCryptClass"); }

    TDadosCertificado DadosCertificado;
    bool CertificadoLido = false;

    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void PreencherDadosCertificado() {}
    virtual QByteArray CalcHash(const QByteArray &data, TSSLDgst digest, bool assina);
    virtual bool ValidarHash(const QByteArray &data, TSSLDgst digest, const QByteArray &hash,
                             bool assinado);
    virtual void DescarregarCertificado();
    virtual QString SelecionarCertificado();
    virtual void LerCertificadosStore();
    virtual bool CarregarCertificadoPublico(const QByteArray &dadosX509Base64);
    // The private key as PEM, for the XML signer; empty without a key.
    virtual QByteArray privateKeyPem() const { return {}; }
    // The key to sign with, on a token a handle to its key there; none without a key.
    // Raises when the token does not let the key be reached (no PIN handed over).
    virtual evp_pkey_st *chavePrivada() { return nullptr; }
    virtual void CarregarCertificadoDoToken(const pkcs11::CertificadoToken &certificado);

protected:
    [[noreturn]] void naoSuportado(const char *operation) const;
    TDFeSSL &m_owner;
};

class TDFeSSLXmlSignClass
{
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL &owner)
        : m_owner(owner)
    {
    }
    virtual ~TDFeSSLXmlSignClass() = default;
    virtual QString className() const { return QStringLiteral("TDFeSSLXmlSignClass"); }

    virtual QByteArray Assinar(const QByteArray &conteudoXML, const QString &docElement,
                               const QString &infElement, const QString &idSignature,
                               const QString &idAttr);
    virtual bool Validar(const QByteArray &conteudoXML, const QString &arqSchema,
                         QString &msgErro);
    virtual bool VerificarAssinatura(const QByteArray &conteudoXML, QString &msgErro,
                                     const QString &infElement, const QString &idAttr);

    // Text-level helpers for a back-end that signs through a platform service.
    QByteArray InserirElementoAssinatura(const QByteArray &conteudoXML, bool addX509Data,
                                         const QString &docElement,
                                         const QString &idSignature = QString(),
                                         const QString &idAttr = QString());
    static QByteArray AjustarTextoAssinado(const QByteArray &xmlAssinado,
                                           const QByteArray &x509Certificado = QByteArray());
    static bool PosicaoAssinatura(const QByteArray &xml);

protected:
    TDFeSSL &m_owner;
};

class TDFeSSL
{
public:
    TDFeSSL();
    ~TDFeSSL();
    TDFeSSL(const TDFeSSL &) = delete;
    TDFeSSL &operator=(const TDFeSSL &) = delete;

    void Clear();

    TSSLCryptLib SSLCryptLib() const { return m_cryptLib; }
    void setSSLCryptLib(TSSLCryptLib value);
    TSSLXmlSignLib SSLXmlSignLib() const { return m_xmlSignLib; }
    void setSSLXmlSignLib(TSSLXmlSignLib value);
    TSSLDgst SSLDgst = dgstSHA1;

    QString ArquivoPFX() const { return m_arquivoPFX; }
    void setArquivoPFX(const QString &value);
    QByteArray DadosPFX() const { return m_dadosPFX; }
    void setDadosPFX(const QByteArray &value);
    QString URLPFX() const { return m_urlPFX; }
    void setURLPFX(const QString &value);
    QString NumeroSerie() const { return m_numeroSerie; }
    void setNumeroSerie(const QString &value);
    // Held scrambled under a key renewed on every change; read only when used.
    QByteArray Senha() const;
    void setSenha(const QByteArray &value);

    bool CertificadoLido() const;
    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void DescarregarCertificado();
    bool CarregarCertificadoPublico(const QByteArray &dadosX509Base64);

    QString CertNumeroSerie();
    QDateTime CertDataVenc();
    QString CertCertificadora();
    QString CertIssuerName();
    QString CertSubjectName();
    QString CertRazaoSocial();
    QString CertCNPJ();
    TSSLTipoCertificado CertTipo();
    const TDadosCertificado &DadosCertificado() const { return m_crypt->DadosCertificado; }

    QByteArray CalcHash(const QByteArray &data, TSSLDgst digest, TSSLHashOutput modoSaida,
                        bool assina = false);
    bool ValidarHash(const QByteArray &data, TSSLDgst digest, const QByteArray &hash,
                     bool assinado = false);

    QByteArray Assinar(const QByteArray &conteudoXML, const QString &docElement,
                       const QString &infElement, const QString &idSignature = QString(),
                       const QString &idAttr = QString());
    bool Validar(const QByteArray &conteudoXML, const QString &arqSchema, QString &msgErro);
    bool VerificarAssinatura(const QByteArray &conteudoXML, QString &msgErro,
                             const QString &infElement = QString(),
                             const QString &idAttr = QString());

    void ValidarCNPJCertificado(const QString &cnpjDocumento);

    QByteArray CalcHashArquivo(const QString &nomeArquivo, TSSLDgst digest,
                               TSSLHashOutput modoSaida, bool assina = false);
    QByteArray CalcHMAC(const QByteArray &binaryString, const QByteArray &aKey, TSSLDgst digest);

    TDFeSSLAntesDeAssinar AntesDeAssinar;

    // The download of `URLPFX` and every send: the server is checked against these
    // authorities (the system's when empty).
    QString CAFileHTTPS;
    // Milliseconds: the connection and any stretch without progress; the send thread's wait.
    int TimeOut = 5000;
    // Today's date for the download cache; tests set a fixed one.
    std::function<QDate()> Hoje = [] { return QDate::currentDate(); };

    // The store of `cryWinCrypt`: every PFX file of this folder, opened with `Senha`,
    // and the certificates on the tokens this PKCS#11 module reaches (none when empty).
    QString PastaCertificados;
    QString ModuloPKCS11 = QStringLiteral("p11-kit-proxy.so");
    QList<TDadosCertificado> ListaCertificados;
    void LerCertificadosStore();
    QString SelecionarCertificado();
    TDFeSSLSeletor Seletor; // none: selecting is refused

    // The PFX bytes the back-end loads: `DadosPFX`, or a store file found by serial.
    QByteArray pfxEmUso() const { return m_dadosPFX.isEmpty() ? m_pfxDoStore : m_dadosPFX; }
    bool carregandoDoStore() const { return m_dadosPFX.isEmpty() && !m_pfxDoStore.isEmpty(); }

    TDFeSSLCryptClass &SSLCryptClass() { return *m_crypt; }
    TDFeSSLXmlSignClass &SSLXmlSignClass() { return *m_xmlSign; }

    // HTTPS: the back-end, the client certificate, proxy, TLS version and the send thread.
    TSSLHttpLib SSLHttpLib() const { return m_httpLib; }
    void setSSLHttpLib(TSSLHttpLib value);
    TDFeSSLHttpClass &SSLHttpClass() { return *m_http; }
    bool UseCertificateHTTP = true;
    TSSLType SSLType = TSSLType::LT_all;
    bool TimeOutPorThread = false;
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;

    // One POST (a GET for empty content) of the envelope under the facade's lock; raises on
    // every failure (tdfesslhttp.h).
    QByteArray Enviar(const QByteArray &conteudoXML, const QString &aURL,
                      const QString &aSoapAction, const QString &aMimeType = {},
                      const QString &aAuthorizationHeader = {});
    // Low-level requests on the facade's own HTTP object: no lock, no status check.
    QByteArray HTTPGet(const QString &aURL);
    QByteArray HTTPPost(const QByteArray &aDataToSend, const QString &aURL);
    void HTTPMethod(const QString &aMethod, const QString &aURL);
    int HTTPResultCode() const;
    int InternalErrorCode() const;
    // The one lock of the sends; shared with the send threads, which may outlive a call.
    const std::shared_ptr<std::mutex> &lockEnvio() const { return m_lockEnvio; }

private:
    void certNeeded();
    void carregarDaURL();
    void carregarDeNumeroSerie();
    bool temStore() const;
    QStringList arquivosDoStore() const;
    QByteArray scramble(const QByteArray &value, const QByteArray &key) const;

    TSSLCryptLib m_cryptLib = cryNone;
    TSSLXmlSignLib m_xmlSignLib = xsNone;
    std::unique_ptr<TDFeSSLCryptClass> m_crypt;
    std::unique_ptr<TDFeSSLXmlSignClass> m_xmlSign;
    QString m_arquivoPFX;
    QByteArray m_dadosPFX;
    QString m_urlPFX;
    QString m_numeroSerie;
    QByteArray m_senha;
    QByteArray m_senhaKey;
    QByteArray m_pfxDoStore;
    TSSLHttpLib m_httpLib = TSSLHttpLib::httpNone;
    std::unique_ptr<TDFeSSLHttpClass> m_http;
    std::shared_ptr<std::mutex> m_lockEnvio = std::make_shared<std::mutex>();
    // Sends given up at their deadline, cut short and joined before the facade goes.
    std::vector<std::unique_ptr<TDFeSendThread>> m_abandonados;
};

// The serials, each followed by ",", of the token certificates whose PIN this process has
// handed over and not yet cleared.
QString SeriesComPIN();

// True when the first 50 characters declare UTF-8; `declaracao` gets "<?...?>".
bool xmlDeclaradoUtf8(const QByteArray &xml, QByteArray *declaracao = nullptr);

} // namespace kd::nfe::ssl
