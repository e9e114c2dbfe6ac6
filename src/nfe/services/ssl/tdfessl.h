#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// The company's certificate and everything that needs it: loading the PKCS#12 file,
// digests and RSA signatures, the enveloped signature of an XML element and its check,
// and schema validation. Failures raise kd::nfe::EFisDFeException.
namespace kd::nfe::ssl {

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

class TDFeSSLCryptClass
{
public:
    explicit TDFeSSLCryptClass(TDFeSSL &owner)
        : m_owner(owner)
    {}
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

protected:
    [[noreturn]] void naoSuportado(const char *operation) const;
    TDFeSSL &m_owner;
};

class TDFeSSLXmlSignClass
{
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL &owner)
        : m_owner(owner)
    {}
    virtual ~TDFeSSLXmlSignClass() = default;
    virtual QString className() const { return QStringLiteral("TDFeSSLXmlSignClass"); }

    virtual QByteArray Assinar(const QByteArray &conteudoXML, const QString &docElement,
                               const QString &infElement, const QString &idSignature,
                               const QString &idAttr);
    virtual bool Validar(const QByteArray &conteudoXML, const QString &arqSchema,
                         QString &msgErro);
    virtual bool VerificarAssinatura(const QByteArray &conteudoXML, QString &msgErro,
                                     const QString &infElement, const QString &idAttr);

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

    TDFeSSLCryptClass &SSLCryptClass() { return *m_crypt; }
    TDFeSSLXmlSignClass &SSLXmlSignClass() { return *m_xmlSign; }

private:
    void certNeeded();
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
};

// True when the first 50 characters declare UTF-8; `declaracao` gets "<?...?>".
bool xmlDeclaradoUtf8(const QByteArray &xml, QByteArray *declaracao = nullptr);

} // namespace kd::nfe::ssl
