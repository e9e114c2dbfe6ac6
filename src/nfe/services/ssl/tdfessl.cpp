/*
 * Loads a digital certificate from one of four sources and puts it to use for hashing, XML signing
 * and document checks. TDFeSSL is the facade: it holds the source settings and the scrambled
 * password, and passes work to a replaceable crypt back-end and a replaceable XML signing
 * back-end, whose base classes refuse nearly everything by raising EFisDFeException. Setting a new
 * source or password unloads the current certificate, and the next load picks the source again.
 * The Cert getters load on demand, so even a plain read can touch files, the network or a token.
 * Choose the back-ends before loading, since replacing the crypt one discards whatever the old one
 * held.
 */
#include "nfe/services/ssl/tdfessl.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/backends.h"
#include "nfe/services/ssl/tokenpkcs11.h"
#include "validators/tfisvalidador.h"

#include "platform/net/httpsclient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace kd::nfe::ssl {

namespace {

[[noreturn]] void raiseSsl(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

// Drops punctuation, so "12.345.678/0001-95" becomes "12345678000195" and the callers can judge a
// document number by its length alone.
QString digitsOf(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

} // namespace

// Looks only at the first 50 bytes and ignores case; the usual 38-byte declaration with version
// and encoding fits. The text "utf-8" must come after "encoding". When the answer is false,
// declaracao is left untouched, so callers should pass it in empty.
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

// Splits the holder's name and document number out of the CN. "CN=EMPRESA LTDA:12345678000195,
// OU=X" gives RazaoSocial "EMPRESA LTDA" and CNPJ "12345678000195". Both fields are emptied first,
// so a subject without a CN leaves nothing behind from an earlier certificate.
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
    // Without a colon there is no document number, and the name runs to the next comma or to the
    // end of the text.
    if (end < 0)
        end = value.indexOf(QLatin1Char(','), start);
    RazaoSocial = end < 0 ? value.mid(start) : value.mid(start, end - start);
    if (colon >= 0) {
        // Fourteen characters cover a whole CNPJ. For an 11-digit CPF the window also takes in
        // what follows, such as ",OU", which digitsOf discards.
        const QString digits = digitsOf(value.mid(colon + 1, 14));
        const std::string d = digits.toStdString();
        // The validators answer with an error text, so an empty result means valid. The CNPJ field
        // therefore holds either a CNPJ or a CPF, or stays empty when the digits fail the check.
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
    // The authority's name is cut before "RFB" when that text is present, otherwise at the comma.
    // "CN=AC EXEMPLO RFB v5, OU=X" gives "AC EXEMPLO", the trailing space going in the trim.
    qsizetype end = value.indexOf(QLatin1String("RFB"), start);
    if (end < 0)
        end = value.indexOf(QLatin1Char(','), start);
    Certificadora = (end < 0 ? value.mid(start) : value.mid(start, end - start)).trimmed();
}

// Base back-ends: what cryNone and xsNone install.

void TDFeSSLCryptClass::naoSuportado(const char *operation) const
{
    raiseSsl(
        QStringLiteral("\"%1\" não suportado em: %2").arg(QLatin1String(operation), className()));
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX()
{
    raiseSsl(QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: ")
             + className());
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

// The one operation here that does not refuse, because the facade unloads on every change of
// source, whatever back-end is installed. Data and flag are reset together: certNeeded looks at
// the data, CertificadoLido at the flag.
void TDFeSSLCryptClass::DescarregarCertificado()
{
    DadosCertificado.Clear();
    CertificadoLido = false;
}

void TDFeSSLCryptClass::CarregarCertificadoDoToken(const pkcs11::CertificadoToken &)
{
    // The refusal names the serial number load because that is the operation through which the
    // facade arrives here.
    naoSuportado("CarregarCertificadoDeNumeroSerie");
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
    raiseSsl(className() + QStringLiteral(".Assinar, não implementado"));
}

bool TDFeSSLXmlSignClass::Validar(const QByteArray &, const QString &, QString &msgErro)
{
    msgErro.clear();
    raiseSsl(QStringLiteral("\"Validar\" não suportado em: ") + className());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const QByteArray &, QString &msgErro,
                                              const QString &, const QString &)
{
    msgErro.clear();
    raiseSsl(QStringLiteral("\"ValidarAssinatura\" não suportado em: ") + className());
}

// Places an unfilled signature element just before the last closing tag of docElement, making it
// the last child. For docElement "NFe" it lands right before the final "</NFe>". Raises when that
// closing tag is missing.
QByteArray TDFeSSLXmlSignClass::InserirElementoAssinatura(const QByteArray &conteudoXML,
                                                          bool addX509Data,
                                                          const QString &docElement,
                                                          const QString &idSignature,
                                                          const QString &idAttr)
{
    const QByteArray uri = uriReferencia(conteudoXML, docElement.toUtf8(), idAttr);
    const QByteArray fim = "</" + docElement.toUtf8() + ">";
    const qsizetype pos = conteudoXML.lastIndexOf(fim);
    if (pos < 0)
        raiseSsl(QStringLiteral("Não encontrei final do elemento: ") + QString::fromUtf8(fim));
    QByteArray assinatura = montarElementoAssinatura(uri, idSignature, m_owner.SSLDgst);
    // The removal matches this exact text. If montarElementoAssinatura changes how it writes an
    // empty KeyInfo, this must change with it, or the block stays in the output unnoticed.
    if (!addX509Data)
        assinatura.replace(
            "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo>", "");
    QByteArray out = conteudoXML;
    return out.insert(pos, assinatura);
}

// Tidies the text of an already signed document: declaration, line breaks and the contents of
// KeyInfo. The certificate is optional; when it is given it replaces what X509Data holds, and when
// it is empty the certificates already present are reduced to the last one.
QByteArray TDFeSSLXmlSignClass::AjustarTextoAssinado(const QByteArray &xmlAssinado,
                                                     const QByteArray &x509Certificado)
{
    QByteArray xml = xmlAssinado;
    // A declaration that does not state UTF-8 is dropped; one that does is kept for
    // TDFeSSL::Assinar to compare with the original.
    if (xml.startsWith("<?") && !xmlDeclaradoUtf8(xml)) {
        const qsizetype end = xml.indexOf("?>");
        if (end >= 0)
            xml.remove(0, end + 2);
    }
    xml.replace('\n', QByteArray()).replace('\r', QByteArray());
    // The last SignatureValue is taken, so in a document with several signatures the earlier ones
    // keep their key data. Line breaks are removed before this point and every later edit happens
    // at or after sv, which keeps the offset valid.
    const qsizetype sv = xml.lastIndexOf("<SignatureValue>");
    if (sv < 0)
        return xml;
    // Replaces what lies between the first open and close tag found after sv. Returns false, with
    // the text unchanged, when either tag is missing.
    auto replaceContent = [&xml, sv](const QByteArray &tag, const QByteArray &content) {
        const QByteArray open = "<" + tag + ">";
        const QByteArray close = "</" + tag + ">";
        const qsizetype a = xml.indexOf(open, sv);
        const qsizetype b = a < 0 ? -1 : xml.indexOf(close, a);
        if (b < 0)
            return false;
        xml.replace(a + open.size(), b - a - open.size(), content);
        return true;
    };
    if (!x509Certificado.isEmpty()) {
        const QByteArray cert = "<X509Certificate>" + x509Certificado + "</X509Certificate>";
        // With no X509Data to fill, the whole content of KeyInfo is replaced by a new X509Data. If
        // KeyInfo is missing too, the text stays as it is.
        if (!replaceContent("X509Data", cert))
            replaceContent("KeyInfo", "<X509Data>" + cert + "</X509Data>");
    } else {
        const qsizetype first = xml.indexOf("<X509Certificate>", sv);
        const qsizetype last = xml.lastIndexOf("<X509Certificate>");
        // Cuts from the first certificate up to the start of the last, so of three in a chain only
        // the third remains. With a single one, first equals last and nothing is removed.
        if (first >= 0 && last > first)
            xml.remove(first, last - first);
    }
    const qsizetype ki = xml.indexOf("</KeyInfo>", sv);
    if (ki >= 0) {
        // Blanks are stripped only between SignatureValue and the end of KeyInfo, where the Base64
        // text sits. Doing this across the whole document would damage the signed content.
        QByteArray middle = xml.mid(sv, ki - sv);
        middle.replace(' ', QByteArray()).replace('\t', QByteArray());
        xml.replace(sv, ki - sv, middle);
    }
    return xml;
}

// Answers whether a signature is there, not where. The test ignores case and matches by prefix, so
// "<SignatureValue" also counts.
bool TDFeSSLXmlSignClass::PosicaoAssinatura(const QByteArray &xml)
{
    return xml.toLower().contains("<signature");
}

// The facade.

TDFeSSL::TDFeSSL()
    : m_http(newHttpClass(*this, TSSLHttpLib::httpNone))
{
    Clear();
}

TDFeSSL::~TDFeSSL()
{
    // Sends still held in m_abandonados are told to abort before they are released.
    for (const auto &envio : m_abandonados)
        envio->Abort();
    m_abandonados.clear();
    if (m_crypt)
        m_crypt->DescarregarCertificado();
    m_senha.fill('\0');
}

// Returns to the state of a new object: base back-ends, SHA-1 and no source or password. The HTTP
// class is not touched, so it keeps its setting.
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

// Installs a new back-end and with it loses any loaded certificate; the source settings stay, so
// the next load can start from them. The refused choice raises before anything changes, leaving
// the previous back-end in place.
void TDFeSSL::setSSLCryptLib(TSSLCryptLib value)
{
    if (value == m_cryptLib)
        return;
    if (value == cryCapicom)
        raiseSsl(QStringLiteral(
            "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}"));
    // The one OpenSSL back-end stands in for the CryptoAPI one the forms select.
    if (value == cryNone)
        m_crypt = std::make_unique<TDFeSSLCryptClass>(*this);
    else
        m_crypt = newOpenSSLCrypt(*this, value == cryWinCrypt);
    // Recorded after the new object exists, so a failed construction does not leave the field
    // naming a back-end that is not installed. temStore reads this value, and only cryWinCrypt
    // gives access to the store.
    m_cryptLib = value;
}

void TDFeSSL::setSSLXmlSignLib(TSSLXmlSignLib value)
{
    if (value == m_xmlSignLib)
        return;
    if (value == xsXmlSec)
        raiseSsl(QStringLiteral(
            "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_XMLSEC}"));
    if (value == xsMsXmlCapicom || value == xsMsXml)
        raiseSsl(QStringLiteral("Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e "
                                "sem a diretiva de compilação {$DEFINE DFE_SEM_CAPICOM}"));
    if (value == xsNone)
        m_xmlSign = std::make_unique<TDFeSSLXmlSignClass>(*this);
    else
        m_xmlSign = newLibXml2Sign(*this);
    m_xmlSignLib = value;
}

// A new file path discards the serial number and the bytes but keeps the URL, because a path and a
// URL together mean that the file is the cache for the download. An empty value clears only the
// path.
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

// Keeps the file path, which then serves as the cache location for carregarDaURL.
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
    // Stored without spaces and in upper case, since the store search compares for exact equality:
    // "1a 2b 3c" becomes "1A2B3C".
    m_numeroSerie = cleaned.toUpper().trimmed();
    if (!value.isEmpty()) {
        m_arquivoPFX.clear();
        m_dadosPFX.clear();
        m_urlPFX.clear();
    }
    DescarregarCertificado();
}

// XOR with the key and a counter, so the same call both hides and restores. With value 0x41, key
// byte 0x33 and i = 0 the result is 0x28, and 0x28 through the same step gives 0x41 again. The key
// must not be empty, because its size is the divisor; Senha and setSenha check or fill it first.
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
    // The same password under the current key gives the same bytes, so setting it again keeps the
    // loaded certificate. A different one draws a new nine-digit key and unloads.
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

// Picks the source in a fixed order: URL, bytes, file, serial number. The URL comes first because
// a file path set beside it is only its cache. Raises when no source is set.
void TDFeSSL::CarregarCertificado()
{
    DescarregarCertificado();
    m_pfxDoStore.clear();
    if (!m_urlPFX.isEmpty()) {
        carregarDaURL();
    } else if (!m_dadosPFX.isEmpty()) {
        m_crypt->CarregarCertificadoDeDadosPFX();
    } else if (!m_arquivoPFX.isEmpty()) {
        QFile file(m_arquivoPFX);
        if (!file.exists())
            raiseSsl(QStringLiteral("Arquivo: ") + m_arquivoPFX
                     + QStringLiteral(" não encontrado"));
        if (!file.open(QIODevice::ReadOnly))
            raiseSsl(QStringLiteral("Arquivo: ") + m_arquivoPFX
                     + QStringLiteral(" não encontrado"));
        // The setter also empties m_arquivoPFX when the file has content. Later loads then use
        // these bytes and do not read the file again.
        setDadosPFX(file.readAll());
        m_crypt->CarregarCertificadoDeDadosPFX();
    } else if (!m_numeroSerie.isEmpty()) {
        carregarDeNumeroSerie();
    } else {
        raiseSsl(
            QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    }
    m_crypt->PreencherDadosCertificado();
    // Set last, so it goes up only after both the load and the reading of the certificate data
    // succeeded.
    m_crypt->CertificadoLido = true;
}

// Uses the cached file when it is good enough, otherwise downloads, checks and stores the
// certificate again. It fills m_dadosPFX directly, not through the setter, which would clear the
// URL and the cache path.
void TDFeSSL::carregarDaURL()
{
    const QString arquivo = m_arquivoPFX;
    const QString url = m_urlPFX;
    QString cnpjCache;
    if (!arquivo.isEmpty() && QFile::exists(arquivo)) {
        QFile file(arquivo);
        bool bom = false;
        if (file.open(QIODevice::ReadOnly)) {
            m_dadosPFX = file.readAll();
            try {
                m_crypt->CarregarCertificadoDeDadosPFX();
                m_crypt->PreencherDadosCertificado();
                // Remembered even if the cache turns out to be too old, so the download can be
                // held to the same holder. A cache that fails to load leaves this empty and the
                // later comparison is skipped.
                cnpjCache = m_crypt->DadosCertificado.CNPJ;
                const QDate hoje = Hoje();
                const qint64 dias = hoje.daysTo(m_crypt->DadosCertificado.DataVenc.date());
                // Good with more than 15 days left, or when the file was written today. With 10
                // days left, a file from yesterday is fetched again; one from today is used, which
                // limits the downloads to one a day while the server still offers the old
                // certificate.
                bom = dias > 15 || QFileInfo(arquivo).lastModified().date() >= hoje;
            } catch (const EFisDFeException &) {
                // A damaged cache is fetched again.
            }
        }
        if (bom) {
            m_arquivoPFX = arquivo;
            m_urlPFX = url;
            return;
        }
        m_crypt->DescarregarCertificado();
    }

    kd::net::HttpsSettings settings;
    settings.caFile = CAFileHTTPS;
    // Rounds milliseconds up to whole seconds, with a minimum of one: 1500 gives 2, and 0 gives 1.
    settings.connectTimeoutSeconds = std::max(1, (TimeOut + 999) / 1000);
    kd::net::HttpsClient client(settings);
    const kd::net::HttpResponse response = client.get(url);
    if (!response.result.ok() || response.status < 200 || response.status > 202)
        raiseSsl(QStringLiteral("Http erro %1, baixando Certificado de %2")
                     .arg(response.status)
                     .arg(url));
    if (response.body.isEmpty())
        raiseSsl(QStringLiteral("Certificado obtido de %1 é inválido").arg(url));
    m_dadosPFX = response.body;
    m_crypt->DescarregarCertificado();
    try {
        // The download is loaded before it is written to disk, so a body that is not a usable
        // certificate never replaces the cached file.
        m_crypt->CarregarCertificadoDeDadosPFX();
        m_crypt->PreencherDadosCertificado();
    } catch (const EFisDFeException &) {
        m_dadosPFX = QByteArray();
        raiseSsl(QStringLiteral("Certificado obtido de %1 é inválido").arg(url));
    }
    if (!cnpjCache.isEmpty() && m_crypt->DadosCertificado.CNPJ != cnpjCache) {
        m_crypt->DescarregarCertificado();
        raiseSsl(
            QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(url));
    }
    if (!arquivo.isEmpty()) {
        QFile::remove(arquivo);
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        QFile file(arquivo);
        // The file holds the company's key: readable by the user alone.
        if (file.open(QIODevice::WriteOnly)) {
            // Permissions are narrowed while the file is still empty, before the key is written.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(response.body);
        }
    }
}

bool TDFeSSL::temStore() const
{
    return m_cryptLib == cryWinCrypt && (!PastaCertificados.isEmpty() || !ModuloPKCS11.isEmpty());
}

QStringList TDFeSSL::arquivosDoStore() const
{
    QStringList out;
    if (PastaCertificados.isEmpty())
        return out;
    const QDir dir(PastaCertificados);
    // Sorting by name without regard to case keeps the order steady; the serial number search
    // takes the first match in this order.
    const QStringList names = dir.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12")},
                                            QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        out << dir.filePath(name);
    return out;
}

// Rebuilds ListaCertificados from the folder and then from the tokens. Each file is really opened
// with the current password, so the crypt back-end is reused and ends unloaded; a caller that
// needs a certificate must load one afterwards.
void TDFeSSL::LerCertificadosStore()
{
    ListaCertificados.clear();
    if (!temStore())
        m_crypt->LerCertificadosStore(); // no store: refused
    // The configured bytes are set aside while the store files pass through the same back-end, and
    // put back after the loop.
    const QByteArray dados = m_dadosPFX;
    for (const QString &path : arquivosDoStore()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        m_pfxDoStore = file.readAll();
        m_dadosPFX.clear();
        try {
            m_crypt->DescarregarCertificado();
            m_crypt->CarregarCertificadoDeDadosPFX();
            TDadosCertificado d = m_crypt->DadosCertificado;
            d.Tipo = tpcDesconhecido;
            ListaCertificados.append(d);
        } catch (const EFisDFeException &) {
            // A file the password does not open is not offered.
        }
    }
    m_crypt->DescarregarCertificado();
    m_pfxDoStore.clear();
    m_dadosPFX = dados;
    // Token certificates are read as they stand: no key is touched, so no PIN is asked.
    for (const pkcs11::CertificadoToken &c : pkcs11::certificadosDosTokens(ModuloPKCS11)) {
        TDadosCertificado d = dadosDoCertificado(c.der);
        // SelecionarCertificado loads the chosen entry by its serial number, so one without it
        // could not be used.
        if (d.NumeroSerie.isEmpty())
            continue;
        d.Tipo = c.temChave ? tpcA3 : tpcDesconhecido;
        ListaCertificados.append(d);
    }
}

// Searches the folder first and the tokens after it, so a file wins when both hold the same serial
// number. On a match in the folder, m_pfxDoStore keeps the bytes of that file.
void TDFeSSL::carregarDeNumeroSerie()
{
    if (!temStore())
        m_crypt->CarregarCertificadoDeNumeroSerie(); // no store: refused
    const QStringList files = arquivosDoStore();
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        m_pfxDoStore = file.readAll();
        try {
            m_crypt->CarregarCertificadoDeDadosPFX();
            if (m_crypt->DadosCertificado.NumeroSerie == m_numeroSerie)
                return;
        } catch (const EFisDFeException &) {
            // A file the password does not open is not the certificate sought.
        }
        // A certificate that opened but has another serial number must not stay loaded when the
        // next file is tried.
        m_crypt->DescarregarCertificado();
    }
    m_pfxDoStore.clear();
    for (const pkcs11::CertificadoToken &c : pkcs11::certificadosDosTokens(ModuloPKCS11)) {
        if (dadosDoCertificado(c.der).NumeroSerie == m_numeroSerie) {
            m_crypt->CarregarCertificadoDoToken(c);
            return;
        }
    }
    raiseSsl(QStringLiteral("Certificado Série: \"%1\", não encontrado!").arg(m_numeroSerie));
}

// With a selector and a store, lists the certificates, lets the selector choose an index and loads
// that one, which makes its serial number the configured source. Otherwise the back-end handles
// the choice.
QString TDFeSSL::SelecionarCertificado()
{
    DescarregarCertificado();
    if (!Seletor || !temStore())
        return m_crypt->SelecionarCertificado();
    LerCertificadosStore();
    const int escolha = Seletor(ListaCertificados);
    // An index outside the list, such as -1, counts as no choice: the result is empty and no
    // certificate is loaded.
    if (escolha < 0 || escolha >= ListaCertificados.size())
        return {};
    const QString serie = ListaCertificados.at(escolha).NumeroSerie;
    setNumeroSerie(serie);
    CarregarCertificado();
    return serie;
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

// Tests the data rather than the CertificadoLido flag, so certificate data that is already filled
// in is used without a full load.
void TDFeSSL::certNeeded()
{
    if (m_crypt->DadosCertificado.NumeroSerie.isEmpty())
        CarregarCertificado();
}

QString TDFeSSL::CertNumeroSerie()
{
    certNeeded();
    return m_crypt->DadosCertificado.NumeroSerie;
}
QDateTime TDFeSSL::CertDataVenc()
{
    certNeeded();
    return m_crypt->DadosCertificado.DataVenc;
}
QString TDFeSSL::CertCertificadora()
{
    certNeeded();
    return m_crypt->DadosCertificado.Certificadora;
}
QString TDFeSSL::CertIssuerName()
{
    certNeeded();
    return m_crypt->DadosCertificado.IssuerName;
}
QString TDFeSSL::CertSubjectName()
{
    certNeeded();
    return m_crypt->DadosCertificado.SubjectName;
}
QString TDFeSSL::CertRazaoSocial()
{
    certNeeded();
    return m_crypt->DadosCertificado.RazaoSocial;
}
QString TDFeSSL::CertCNPJ()
{
    certNeeded();
    return m_crypt->DadosCertificado.CNPJ;
}
TSSLTipoCertificado TDFeSSL::CertTipo()
{
    certNeeded();
    return m_crypt->DadosCertificado.Tipo;
}

// The back-end returns raw bytes and only the presentation is decided here; hexadecimal comes out
// in upper case. Empty data raises instead of giving the digest of nothing, which also applies to
// an empty file in CalcHashArquivo.
QByteArray TDFeSSL::CalcHash(const QByteArray &data, TSSLDgst digest, TSSLHashOutput modoSaida,
                             bool assina)
{
    if (data.isEmpty())
        raiseSsl(QStringLiteral("Stream vazio"));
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
        raiseSsl(QStringLiteral("Stream vazio"));
    if (hash.isEmpty())
        raiseSsl(QStringLiteral("Hash vazio"));
    return m_crypt->ValidarHash(data, digest, hash, assinado);
}

QByteArray TDFeSSL::CalcHashArquivo(const QString &nomeArquivo, TSSLDgst digest,
                                    TSSLHashOutput modoSaida, bool assina)
{
    QFile file(nomeArquivo);
    if (!file.open(QIODevice::ReadOnly))
        raiseSsl(QStringLiteral("Arquivo: ") + nomeArquivo + QStringLiteral(" não encontrado"));
    return CalcHash(file.readAll(), digest, modoSaida, assina);
}

QByteArray TDFeSSL::CalcHMAC(const QByteArray &binaryString, const QByteArray &aKey,
                             TSSLDgst digest)
{
    constexpr int block = 64;
    // A key longer than 64 bytes is replaced by its digest, then padded with zeros to the block.
    // An 80-byte key under SHA-1 becomes 20 digest bytes and 44 zeros.
    QByteArray key = aKey.size() > block ? CalcHash(aKey, digest, outBinary) : aKey;
    key = key.leftJustified(block, '\0');
    QByteArray inner(block, '\x36');
    QByteArray outer(block, '\x5C');
    for (int i = 0; i < block; ++i) {
        inner[i] = char(inner[i] ^ key[i]);
        outer[i] = char(outer[i] ^ key[i]);
    }
    // The inner block comes before the message, so an empty message still hands CalcHash 64 bytes
    // and does not trip its check for empty data.
    return CalcHash(outer + CalcHash(inner + binaryString, digest, outBinary), digest, outBinary);
}

QByteArray TDFeSSL::Assinar(const QByteArray &conteudoXML, const QString &docElement,
                            const QString &infElement, const QString &idSignature,
                            const QString &idAttr)
{
    QByteArray declaracao;
    const bool utf8 = xmlDeclaradoUtf8(conteudoXML, &declaracao);
    QByteArray signed_;
    if (AntesDeAssinar) {
        QByteArray copia = conteudoXML;
        AntesDeAssinar(copia, docElement, infElement, QStringLiteral("Signature"),
                       QStringLiteral("xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\""),
                       idSignature);
        // A handler that changed the copy has done the signing itself, and its text is returned as
        // it is. An unchanged copy means that the signing back-end takes over.
        if (copia != conteudoXML)
            return copia;
    }
    signed_ = m_xmlSign->Assinar(conteudoXML, docElement, infElement, idSignature, idAttr);
    // Keeps the caller's UTF-8 declaration byte for byte, whether the signing step dropped it or
    // wrote it differently.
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
    // A missing schema raises here, so a false result with msgErro concerns the validation itself
    // and not the setup.
    if (arqSchema.isEmpty())
        raiseSsl(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFile::exists(arqSchema))
        raiseSsl(QStringLiteral("Arquivo \r\n") + arqSchema
                 + QStringLiteral("\r\nNão encontrado"));
    return m_xmlSign->Validar(conteudoXML, arqSchema, msgErro);
}

bool TDFeSSL::VerificarAssinatura(const QByteArray &conteudoXML, QString &msgErro,
                                  const QString &infElement, const QString &idAttr)
{
    msgErro.clear();
    return m_xmlSign->VerificarAssinatura(conteudoXML, msgErro, infElement, idAttr);
}

// Compares document and certificate by CNPJ root. Numbers without 14 digits, such as a CPF, pass
// without comparison, and the document is tested first so that no certificate is loaded for
// nothing.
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
        raiseSsl(QStringLiteral("Erro CNPJ Documento: ") + QString::fromStdString(erro));
    // The first eight digits identify the company and the rest its branch, so a certificate for
    // 12345678000195 is accepted for a document of 12345678000276.
    if (documento.left(8) != certificado.left(8))
        raiseSsl(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

} // namespace kd::nfe::ssl
