#include "nfe/services/ssl/tdfessl.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/backends.h"
#include "validators/tfisvalidador.h"

#include <QFile>
#include <QRandomGenerator>

namespace kd::nfe::ssl {

namespace {

[[noreturn]] void raise(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

QString digitsOf(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

} // namespace

bool xmlDeclaradoUtf8(const QByteArray &xml, QByteArray *declaracao)
{
    const QByteArray head = xml.left(50).toLower();
    const qsizetype enc = head.indexOf("encoding");
    if (enc < 0 || head.indexOf("utf-8", enc) < 0)
        return false;
    if (declaracao) {
        const qsizetype start = xml.indexOf("<?");
        const qsizetype end = xml.indexOf("?>", start);
        *declaracao = start >= 0 && end > start ? xml.mid(start, end + 2 - start) : QByteArray();
    }
    return true;
}

void TDadosCertificado::setSubjectName(const QString &value)
{
    SubjectName = value;
    RazaoSocial.clear();
    CNPJ.clear();
    const qsizetype cn = value.indexOf(QLatin1String("CN="));
    if (cn < 0)
        return;
    const qsizetype start = cn + 3;
    const qsizetype colon = value.indexOf(QLatin1Char(':'), start);
    qsizetype end = colon;
    if (end < 0)
        end = value.indexOf(QLatin1Char(','), start);
    RazaoSocial = end < 0 ? value.mid(start) : value.mid(start, end - start);
    if (colon >= 0) {
        const QString digits = digitsOf(value.mid(colon + 1, 14));
        const std::string d = digits.toStdString();
        if ((digits.size() == 14 && validators::ValidarCNPJ(d).empty())
            || (digits.size() == 11 && validators::ValidarCPF(d).empty()))
            CNPJ = digits;
    }
}

void TDadosCertificado::setIssuerName(const QString &value)
{
    IssuerName = value;
    Certificadora.clear();
    const qsizetype cn = value.indexOf(QLatin1String("CN="));
    if (cn < 0)
        return;
    const qsizetype start = cn + 3;
    qsizetype end = value.indexOf(QLatin1String("RFB"), start);
    if (end < 0)
        end = value.indexOf(QLatin1Char(','), start);
    Certificadora = (end < 0 ? value.mid(start) : value.mid(start, end - start)).trimmed();
}

// Base back-ends: what cryNone and xsNone install.

void TDFeSSLCryptClass::naoSuportado(const char *operation) const
{
    raise(QStringLiteral("\"%1\" não suportado em: %2").arg(QLatin1String(operation), className()));
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX()
{
    raise(QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: ") + className());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie()
{
    naoSuportado("CarregarCertificadoDeNumeroSerie");
}

QByteArray TDFeSSLCryptClass::CalcHash(const QByteArray &, TSSLDgst, bool)
{
    naoSuportado("CalcHash");
}

bool TDFeSSLCryptClass::ValidarHash(const QByteArray &, TSSLDgst, const QByteArray &, bool)
{
    naoSuportado("ValidarHash");
}

void TDFeSSLCryptClass::DescarregarCertificado()
{
    DadosCertificado.Clear();
    CertificadoLido = false;
}

QString TDFeSSLCryptClass::SelecionarCertificado()
{
    naoSuportado("SelecionarCertificado");
}

void TDFeSSLCryptClass::LerCertificadosStore()
{
    naoSuportado("LerCertificadosStore");
}

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const QByteArray &)
{
    naoSuportado("CarregarCertificadoPublico");
}

QByteArray TDFeSSLXmlSignClass::Assinar(const QByteArray &, const QString &, const QString &,
                                        const QString &, const QString &)
{
    raise(className() + QStringLiteral(".Assinar, não implementado"));
}

bool TDFeSSLXmlSignClass::Validar(const QByteArray &, const QString &, QString &msgErro)
{
    msgErro.clear();
    raise(QStringLiteral("\"Validar\" não suportado em: ") + className());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const QByteArray &, QString &msgErro,
                                              const QString &, const QString &)
{
    msgErro.clear();
    raise(QStringLiteral("\"ValidarAssinatura\" não suportado em: ") + className());
}

// The facade.

TDFeSSL::TDFeSSL()
{
    Clear();
}

TDFeSSL::~TDFeSSL()
{
    if (m_crypt)
        m_crypt->DescarregarCertificado();
    m_senha.fill('\0');
}

void TDFeSSL::Clear()
{
    m_crypt = std::make_unique<TDFeSSLCryptClass>(*this);
    m_xmlSign = std::make_unique<TDFeSSLXmlSignClass>(*this);
    m_cryptLib = cryNone;
    m_xmlSignLib = xsNone;
    SSLDgst = dgstSHA1;
    m_arquivoPFX.clear();
    m_dadosPFX.clear();
    m_urlPFX.clear();
    m_numeroSerie.clear();
    m_senha.clear();
    m_senhaKey.clear();
}

void TDFeSSL::setSSLCryptLib(TSSLCryptLib value)
{
    if (value == m_cryptLib)
        return;
    if (value == cryCapicom)
        raise(QStringLiteral("Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}"));
    // The one OpenSSL back-end stands in for the CryptoAPI one the forms select.
    if (value == cryNone)
        m_crypt = std::make_unique<TDFeSSLCryptClass>(*this);
    else
        m_crypt = newOpenSSLCrypt(*this);
    m_cryptLib = value;
}

void TDFeSSL::setSSLXmlSignLib(TSSLXmlSignLib value)
{
    if (value == m_xmlSignLib)
        return;
    if (value == xsXmlSec)
        raise(QStringLiteral("Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_XMLSEC}"));
    if (value == xsMsXmlCapicom || value == xsMsXml)
        raise(QStringLiteral("Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de compilação {$DEFINE DFE_SEM_CAPICOM}"));
    if (value == xsNone)
        m_xmlSign = std::make_unique<TDFeSSLXmlSignClass>(*this);
    else
        m_xmlSign = newLibXml2Sign(*this);
    m_xmlSignLib = value;
}

void TDFeSSL::setArquivoPFX(const QString &value)
{
    if (value == m_arquivoPFX)
        return;
    m_arquivoPFX = value;
    if (!value.isEmpty()) {
        m_numeroSerie.clear();
        m_dadosPFX.clear();
    }
    DescarregarCertificado();
}

void TDFeSSL::setDadosPFX(const QByteArray &value)
{
    if (value == m_dadosPFX)
        return;
    m_dadosPFX = value;
    if (!value.isEmpty()) {
        m_arquivoPFX.clear();
        m_urlPFX.clear();
        m_numeroSerie.clear();
    }
    DescarregarCertificado();
}

void TDFeSSL::setURLPFX(const QString &value)
{
    if (value == m_urlPFX)
        return;
    m_urlPFX = value;
    if (!value.isEmpty()) {
        m_numeroSerie.clear();
        m_dadosPFX.clear();
    }
    DescarregarCertificado();
}

void TDFeSSL::setNumeroSerie(const QString &value)
{
    if (value == m_numeroSerie)
        return;
    QString cleaned = value;
    cleaned.remove(QLatin1Char(' '));
    m_numeroSerie = cleaned.toUpper().trimmed();
    if (!value.isEmpty()) {
        m_arquivoPFX.clear();
        m_dadosPFX.clear();
        m_urlPFX.clear();
    }
    DescarregarCertificado();
}

QByteArray TDFeSSL::scramble(const QByteArray &value, const QByteArray &key) const
{
    QByteArray out(value);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ key[i % key.size()] ^ char(0x5A + i));
    return out;
}

QByteArray TDFeSSL::Senha() const
{
    return m_senhaKey.isEmpty() ? QByteArray() : scramble(m_senha, m_senhaKey);
}

void TDFeSSL::setSenha(const QByteArray &value)
{
    if (!m_senhaKey.isEmpty() && scramble(value, m_senhaKey) == m_senha)
        return;
    m_senhaKey.clear();
    for (int i = 0; i < 9; ++i)
        m_senhaKey += char('0' + QRandomGenerator::system()->bounded(10));
    m_senha.fill('\0');
    m_senha = scramble(value, m_senhaKey);
    DescarregarCertificado();
}

bool TDFeSSL::CertificadoLido() const
{
    return m_crypt->CertificadoLido;
}

void TDFeSSL::DescarregarCertificado()
{
    if (m_crypt)
        m_crypt->DescarregarCertificado();
}

void TDFeSSL::CarregarCertificado()
{
    DescarregarCertificado();
    if (!m_urlPFX.isEmpty())
        raise(QStringLiteral("\"CarregarCertificadoDaURL\" não suportado em: ") + m_crypt->className());
    if (!m_dadosPFX.isEmpty()) {
        m_crypt->CarregarCertificadoDeDadosPFX();
    } else if (!m_arquivoPFX.isEmpty()) {
        QFile file(m_arquivoPFX);
        if (!file.exists())
            raise(QStringLiteral("Arquivo: ") + m_arquivoPFX + QStringLiteral(" não encontrado"));
        if (!file.open(QIODevice::ReadOnly))
            raise(QStringLiteral("Arquivo: ") + m_arquivoPFX + QStringLiteral(" não encontrado"));
        setDadosPFX(file.readAll());
        m_crypt->CarregarCertificadoDeDadosPFX();
    } else if (!m_numeroSerie.isEmpty()) {
        m_crypt->CarregarCertificadoDeNumeroSerie();
    } else {
        raise(QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    }
    m_crypt->PreencherDadosCertificado();
    m_crypt->CertificadoLido = true;
}

void TDFeSSL::CarregarCertificadoSeNecessario()
{
    if (!CertificadoLido())
        CarregarCertificado();
}

bool TDFeSSL::CarregarCertificadoPublico(const QByteArray &dadosX509Base64)
{
    DescarregarCertificado();
    if (dadosX509Base64.isEmpty())
        return false;
    return m_crypt->CarregarCertificadoPublico(dadosX509Base64);
}

void TDFeSSL::certNeeded()
{
    if (m_crypt->DadosCertificado.NumeroSerie.isEmpty())
        CarregarCertificado();
}

QString TDFeSSL::CertNumeroSerie() { certNeeded(); return m_crypt->DadosCertificado.NumeroSerie; }
QDateTime TDFeSSL::CertDataVenc() { certNeeded(); return m_crypt->DadosCertificado.DataVenc; }
QString TDFeSSL::CertCertificadora() { certNeeded(); return m_crypt->DadosCertificado.Certificadora; }
QString TDFeSSL::CertIssuerName() { certNeeded(); return m_crypt->DadosCertificado.IssuerName; }
QString TDFeSSL::CertSubjectName() { certNeeded(); return m_crypt->DadosCertificado.SubjectName; }
QString TDFeSSL::CertRazaoSocial() { certNeeded(); return m_crypt->DadosCertificado.RazaoSocial; }
QString TDFeSSL::CertCNPJ() { certNeeded(); return m_crypt->DadosCertificado.CNPJ; }
TSSLTipoCertificado TDFeSSL::CertTipo() { certNeeded(); return m_crypt->DadosCertificado.Tipo; }

QByteArray TDFeSSL::CalcHash(const QByteArray &data, TSSLDgst digest, TSSLHashOutput modoSaida,
                             bool assina)
{
    if (data.isEmpty())
        raise(QStringLiteral("Stream vazio"));
    const QByteArray raw = m_crypt->CalcHash(data, digest, assina);
    switch (modoSaida) {
    case outHexa:
        return raw.toHex().toUpper();
    case outBase64:
        return raw.toBase64().trimmed();
    case outBinary:
        break;
    }
    return raw;
}

bool TDFeSSL::ValidarHash(const QByteArray &data, TSSLDgst digest, const QByteArray &hash,
                          bool assinado)
{
    if (data.isEmpty())
        raise(QStringLiteral("Stream vazio"));
    if (hash.isEmpty())
        raise(QStringLiteral("Hash vazio"));
    return m_crypt->ValidarHash(data, digest, hash, assinado);
}

QByteArray TDFeSSL::Assinar(const QByteArray &conteudoXML, const QString &docElement,
                            const QString &infElement, const QString &idSignature,
                            const QString &idAttr)
{
    QByteArray declaracao;
    const bool utf8 = xmlDeclaradoUtf8(conteudoXML, &declaracao);
    QByteArray signed_ = m_xmlSign->Assinar(conteudoXML, docElement, infElement, idSignature, idAttr);
    if (utf8 && !declaracao.isEmpty()) {
        QByteArray actual;
        if (!signed_.startsWith("<?"))
            signed_.prepend(declaracao);
        else if (xmlDeclaradoUtf8(signed_, &actual) && actual != declaracao)
            signed_.replace(signed_.indexOf(actual), actual.size(), declaracao);
    }
    return signed_;
}

bool TDFeSSL::Validar(const QByteArray &conteudoXML, const QString &arqSchema, QString &msgErro)
{
    msgErro.clear();
    if (arqSchema.isEmpty())
        raise(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFile::exists(arqSchema))
        raise(QStringLiteral("Arquivo \r\n") + arqSchema + QStringLiteral("\r\nNão encontrado"));
    return m_xmlSign->Validar(conteudoXML, arqSchema, msgErro);
}

bool TDFeSSL::VerificarAssinatura(const QByteArray &conteudoXML, QString &msgErro,
                                  const QString &infElement, const QString &idAttr)
{
    msgErro.clear();
    return m_xmlSign->VerificarAssinatura(conteudoXML, msgErro, infElement, idAttr);
}

void TDFeSSL::ValidarCNPJCertificado(const QString &cnpjDocumento)
{
    const QString documento = digitsOf(cnpjDocumento);
    if (documento.size() != 14)
        return;
    const QString certificado = digitsOf(CertCNPJ());
    if (certificado.size() != 14)
        return;
    const std::string erro = validators::ValidarCNPJ(documento.toStdString());
    if (!erro.empty())
        raise(QStringLiteral("Erro CNPJ Documento: ") + QString::fromStdString(erro));
    if (documento.left(8) != certificado.left(8))
        raise(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

} // namespace kd::nfe::ssl
