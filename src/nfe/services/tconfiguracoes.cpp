/*
 * Keeps the settings of the fiscal document component in four blocks (general, web services,
 * certificate, folders) owned by one TConfiguracoes, to which each block holds a reference.
 * Through it a block finds the ini section, the file key and the SSL facade of the owning
 * component; setters for the libraries, the certificate and the CA file store a value and also
 * hand it to that facade when there is an owner. GravarIni and LerIni pass one IniFile through the
 * blocks in turn, and reading keeps the current value where an entry is missing. The NFe variants
 * extend the general and folder blocks, and TConfiguracoesNFe puts them in place and names the
 * section.
 */
#include "nfe/services/tconfiguracoes.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/services/tfisdfe.h"
#include "platform/os/paths.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace kd::nfe::services {

namespace {

// These two sections are written whatever SessaoIni holds. The other settings go to the section
// named by SessaoIni and are skipped while that name is empty.
const QString sessaoDFe = QStringLiteral("DFe");
const QString sessaoProxy = QStringLiteral("Proxy");

// Gives a folder with forward slashes and a closing one: " C:\docs " becomes "C:/docs/". An empty
// text stays empty, since adding the slash would turn "no folder" into the root folder.
QString comBarra(QString pasta)
{
    pasta = pasta.trimmed();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

// Compares with the characters 0 to 9 instead of asking isDigit, which also accepts digits of
// other scripts. "12.345/01" gives "1234501", and a text without digits gives an empty string.
QString somenteDigitos(const QString &texto)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    }
    return digitos;
}

void gravarBool(text::IniFile &ini, const QString &sessao, const QString &chave, bool valor)
{
    ini.setValue(sessao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

bool lerBool(const text::IniFile &ini, const QString &sessao, const QString &chave, bool atual)
{
    // A nonzero number reads as true, not just the 1 that gravarBool writes.
    return ini.intValue(sessao, chave, atual ? 1 : 0) != 0;
}

void gravarInt(text::IniFile &ini, const QString &sessao, const QString &chave, long long valor)
{
    ini.setValue(sessao, chave, QString::number(valor));
}

// Reads an enum stored as its ordinal. `maximo` is the highest ordinal accepted, so with 3 a
// stored 2 is taken while 7 or -1 keeps `atual`. When an enum gains a value at its end, the limit
// at the call must grow too, or the new value is written but not read back.
template<typename E>
E lerOrdinal(const text::IniFile &ini, const QString &sessao, const QString &chave, E atual,
             int maximo)
{
    const int valor = ini.intValue(sessao, chave, static_cast<int>(atual));
    return valor >= 0 && valor <= maximo ? static_cast<E>(valor) : atual;
}

template<typename E>
void gravarOrdinal(text::IniFile &ini, const QString &sessao, const QString &chave, E valor)
{
    gravarInt(ini, sessao, chave, static_cast<int>(valor));
}

QString lerTexto(const text::IniFile &ini, const QString &sessao, const QString &chave,
                 const QString &atual)
{
    // The presence of the key decides, not its text, so an entry left blank is not the same as a
    // missing one.
    return ini.contains(sessao, chave) ? ini.value(sessao, chave) : atual;
}

// A protected value: scrambled with the key and written as Base64; without a key it is not
// written, and an old value left in the file is removed so it cannot be read back wrong.
void gravarProtegido(text::IniFile &ini, const QString &sessao, const QString &chave,
                     const QByteArray &valor, const QByteArray &chaveCrypt)
{
    if (chaveCrypt.isEmpty()) {
        ini.removeKey(sessao, chave);
        return;
    }
    ini.setValue(sessao, chave, QString::fromLatin1(StrCrypt(valor, chaveCrypt).toBase64()));
}

QByteArray lerProtegido(const text::IniFile &ini, const QString &sessao, const QString &chave,
                        const QByteArray &atual, const QByteArray &chaveCrypt)
{
    // Without a key the stored text cannot be unscrambled, so the current value stays, just as it
    // does for a missing entry.
    if (chaveCrypt.isEmpty() || !ini.contains(sessao, chave))
        return atual;
    // Undoes gravarProtegido in reverse order, Base64 first and the key after. The key must be the
    // one used for writing: another key yields different bytes, not an error.
    return StrCrypt(QByteArray::fromBase64(ini.value(sessao, chave).toLatin1()), chaveCrypt);
}

// A folder level: appended with one separator between levels.
void adicionarNivel(QString &pasta, const QString &nivel)
{
    // An empty level is dropped, so GetPath can pass a value it could not determine without
    // producing a double slash.
    if (nivel.isEmpty())
        return;
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    pasta += nivel;
}

// Returns the folder without its closing slash, after creating it with its parents. The size test
// leaves a lone "/" intact. The path comes back even when mkpath fails, so a caller learns of that
// when it writes.
QString criarPasta(QString pasta)
{
    while (pasta.size() > 1 && pasta.endsWith(QLatin1Char('/')))
        pasta.chop(1);
    if (!pasta.isEmpty())
        QDir().mkpath(pasta);
    return pasta;
}

QString nomeDoEvento(codes::TnfeTpEvento tipo)
{
    return QString::fromStdString(codes::TpEventoToNome(tipo));
}

} // namespace

QString TagOrdenacaoPathToStr(TTagOrdenacaoPath value)
{
    // There is no default label, so a compiler can warn when a new enum value is not handled. opIE
    // has no text here and leaves by the empty string at the end.
    switch (value) {
    case TTagOrdenacaoPath::opNenhum:
        return QStringLiteral("(nenhum)");
    case TTagOrdenacaoPath::opCNPJ:
        return QStringLiteral("CNPJ");
    case TTagOrdenacaoPath::opModelo:
        return QStringLiteral("Modelo");
    case TTagOrdenacaoPath::opData:
        return QStringLiteral("Data");
    case TTagOrdenacaoPath::opLiteral:
        return QStringLiteral("Literal");
    case TTagOrdenacaoPath::opIE:
        break;
    }
    return {};
}

// Combines the text with the repeated key by exclusive or, which makes the same call scramble and
// restore. The byte 0x41 with the key byte 0x31 gives 0x70, and 0x70 with 0x31 gives 0x41 again.
// An empty text or an empty key returns the text as it is.
QByteArray StrCrypt(const QByteArray &text, const QByteArray &key)
{
    if (text.isEmpty() || key.isEmpty())
        return text;
    QByteArray result = text;
    const qsizetype l = key.size();
    for (qsizetype i = 1; i <= result.size(); ++i) {
        // Positions count from 1, so a remainder of 0 means the last key byte. With a key of three
        // bytes, positions 1 to 4 use key bytes 1, 2, 3 and 1.
        qsizetype k = i % l;
        if (k == 0)
            k = l;
        const char keyByte = key.at(k - 1);
        // A byte equal to its key byte stays as it is, where the exclusive or would make it zero.
        // On the way back it is again equal and again left alone. The text itself must hold no
        // zero bytes: such a byte turns into the key byte and stays that on the way back.
        if (result.at(i - 1) != keyByte)
            result[i - 1] = static_cast<char>(result.at(i - 1) ^ keyByte);
    }
    return result;
}

// --- TGeralConf

TGeralConf::TGeralConf(TConfiguracoes &owner)
    : m_owner(owner)
{
}

// Picks a ready combination of the three libraries by calling their setters, which also inform the
// facade.
void TGeralConf::setSSLLib(TSSLLib value)
{
    // While the flag is off the three setters do not derive m_sslLib. Without this the steps
    // between two combinations would show up as libCustom.
    m_derivarSSLLib = false;
    switch (value) {
    case TSSLLib::libNone:
        setSSLCryptLib(ssl::cryNone);
        setSSLHttpLib(TSSLHttpLib::httpNone);
        setSSLXmlSignLib(ssl::xsNone);
        break;
    case TSSLLib::libOpenSSL:
        setSSLCryptLib(ssl::cryOpenSSL);
        setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        setSSLXmlSignLib(ssl::xsLibXml2);
        break;
    case TSSLLib::libCapicom:
        setSSLCryptLib(ssl::cryCapicom);
        setSSLHttpLib(TSSLHttpLib::httpWinINet);
        setSSLXmlSignLib(ssl::xsMsXmlCapicom);
        break;
    case TSSLLib::libCapicomDelphiSoap:
        setSSLCryptLib(ssl::cryCapicom);
        setSSLHttpLib(TSSLHttpLib::httpIndy);
        setSSLXmlSignLib(ssl::xsMsXmlCapicom);
        break;
    case TSSLLib::libWinCrypt:
        setSSLCryptLib(ssl::cryWinCrypt);
        setSSLHttpLib(TSSLHttpLib::httpWinHttp);
        setSSLXmlSignLib(ssl::xsLibXml2);
        break;
    // Custom changes none of the three parts; it just records that they were chosen one by one.
    case TSSLLib::libCustom:
        break;
    }
    m_derivarSSLLib = true;
    // Stored last and taken from the argument, so libCustom stays even if the three parts happen
    // to match a preset.
    m_sslLib = value;
}

void TGeralConf::setSSLCryptLib(ssl::TSSLCryptLib value)
{
    // The facade is told before the member changes, so if it throws, the stored choice and the
    // derived preset remain as they were. The two setters below follow the same order.
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->setSSLCryptLib(value);
    m_cryptLib = value;
    derivarSSLLib();
}

void TGeralConf::setSSLHttpLib(TSSLHttpLib value)
{
    // Every choice but httpNone posts over libcurl.
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->setSSLHttpLib(value);
    m_httpLib = value;
    derivarSSLLib();
}

void TGeralConf::setSSLXmlSignLib(ssl::TSSLXmlSignLib value)
{
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->setSSLXmlSignLib(value);
    m_xmlSignLib = value;
    derivarSSLLib();
}

// Works the other way round from setSSLLib: finds which preset the three current parts form.
// cryOpenSSL, httpOpenSSL and xsLibXml2 give libOpenSSL; changing the second one to httpWinHttp
// gives libCustom. A preset changed in setSSLLib must be changed in this table too.
void TGeralConf::derivarSSLLib()
{
    if (!m_derivarSSLLib)
        return;
    using H = TSSLHttpLib;
    struct Preset
    {
        ssl::TSSLCryptLib cry;
        H http;
        ssl::TSSLXmlSignLib xs;
        TSSLLib lib;
    };
    static const Preset presets[] = {
        {ssl::cryNone, H::httpNone, ssl::xsNone, TSSLLib::libNone},
        {ssl::cryOpenSSL, H::httpOpenSSL, ssl::xsLibXml2, TSSLLib::libOpenSSL},
        {ssl::cryCapicom, H::httpWinINet, ssl::xsMsXmlCapicom, TSSLLib::libCapicom},
        {ssl::cryCapicom, H::httpIndy, ssl::xsMsXmlCapicom, TSSLLib::libCapicomDelphiSoap},
        {ssl::cryWinCrypt, H::httpWinHttp, ssl::xsLibXml2, TSSLLib::libWinCrypt},
    };
    // Custom is the answer unless a row matches on all three parts. The rows differ from one
    // another, so at most one can match and the loop needs no break.
    m_sslLib = TSSLLib::libCustom;
    for (const Preset &p : presets) {
        if (p.cry == m_cryptLib && p.http == m_httpLib && p.xs == m_xmlSignLib)
            m_sslLib = p.lib;
    }
}

int TGeralConf::FormaEmissaoCodigo() const
{
    // Relies on the emission code being the text of a number; std::stoi throws for text that does
    // not start with one.
    return std::stoi(codes::TipoEmissaoToStr(FormaEmissao));
}

// A template is used when it contains at least one of the five marks, compared with case. "Erro:
// %MSG%" is returned as set, while "Erro" or an empty text falls back to FormatoAlertaPadrao, as
// its alerts would tell nothing about the field.
QString TGeralConf::FormatoAlerta() const
{
    static const char *const marcas[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"};
    for (const char *marca : marcas) {
        if (m_formatoAlerta.contains(QLatin1String(marca)))
            return m_formatoAlerta;
    }
    return FormatoAlertaPadrao;
}

void TGeralConf::Assign(const TGeralConf &source)
{
    // Copies the parts through the setters so that the facade of this object follows. The
    // derivation is off meanwhile, and the preset is copied from the source afterwards, which also
    // carries over a libCustom chosen on purpose.
    m_derivarSSLLib = false;
    setSSLCryptLib(source.m_cryptLib);
    setSSLHttpLib(source.m_httpLib);
    setSSLXmlSignLib(source.m_xmlSignLib);
    m_derivarSSLLib = true;
    m_sslLib = source.m_sslLib;
    FormaEmissao = source.FormaEmissao;
    Salvar = source.Salvar;
    ExibirErroSchema = source.ExibirErroSchema;
    RetirarAcentos = source.RetirarAcentos;
    RetirarEspacos = source.RetirarEspacos;
    IdentarXML = source.IdentarXML;
    ValidarDigest = source.ValidarDigest;
    m_formatoAlerta = source.m_formatoAlerta;
}

void TGeralConf::GravarIni(text::IniFile &ini) const
{
    // The three parts are saved and the preset is not, because reading the parts derives it again.
    gravarOrdinal(ini, sessaoDFe, QStringLiteral("SSLCryptLib"), m_cryptLib);
    gravarOrdinal(ini, sessaoDFe, QStringLiteral("SSLHttpLib"), m_httpLib);
    gravarOrdinal(ini, sessaoDFe, QStringLiteral("SSLXmlSignLib"), m_xmlSignLib);
    const QString s = m_owner.SessaoIni;
    if (s.isEmpty())
        return;
    gravarOrdinal(ini, s, QStringLiteral("FormaEmissao"), FormaEmissao);
    gravarBool(ini, s, QStringLiteral("SalvarGer"), Salvar);
    gravarBool(ini, s, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    // Goes through the getter, so the file receives the template in effect, with the default in
    // place of one without marks.
    ini.setValue(s, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    gravarBool(ini, s, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    gravarBool(ini, s, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    gravarBool(ini, s, QStringLiteral("IdentarXML"), IdentarXML);
    gravarBool(ini, s, QStringLiteral("ValidarDigest"), ValidarDigest);
}

void TGeralConf::LerIni(const text::IniFile &ini)
{
    // Each setter derives the preset anew, so it may pass through libCustom until the third part
    // is read. The last number in these calls is the highest ordinal accepted.
    setSSLCryptLib(lerOrdinal(ini, sessaoDFe, QStringLiteral("SSLCryptLib"), m_cryptLib, 3));
    setSSLHttpLib(lerOrdinal(ini, sessaoDFe, QStringLiteral("SSLHttpLib"), m_httpLib, 4));
    setSSLXmlSignLib(lerOrdinal(ini, sessaoDFe, QStringLiteral("SSLXmlSignLib"), m_xmlSignLib, 4));
    const QString s = m_owner.SessaoIni;
    if (s.isEmpty())
        return;
    FormaEmissao = lerOrdinal(ini, s, QStringLiteral("FormaEmissao"), FormaEmissao, 8);
    Salvar = lerBool(ini, s, QStringLiteral("SalvarGer"), Salvar);
    ExibirErroSchema = lerBool(ini, s, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    m_formatoAlerta = lerTexto(ini, s, QStringLiteral("FormatoAlerta"), m_formatoAlerta);
    RetirarAcentos = lerBool(ini, s, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    RetirarEspacos = lerBool(ini, s, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    IdentarXML = lerBool(ini, s, QStringLiteral("IdentarXML"), IdentarXML);
    ValidarDigest = lerBool(ini, s, QStringLiteral("ValidarDigest"), ValidarDigest);
}

// --- TGeralConfNFe

void TGeralConfNFe::setModeloDF(codes::TnfeModeloDF value)
{
    m_modelo = value;
    // The numeric model is kept beside the enum and must change with it, so m_modelo should be set
    // through this method. A value other than moNFCe counts as 55.
    m_modeloCodigo = value == codes::TnfeModeloDF::moNFCe ? 65 : 55;
}

// Normalises the identifier to exactly six digits. "7" becomes "000007" and "1234567" is cut to
// "123456". Text that is not a whole number, zero and negative numbers give "000000".
void TGeralConfNFe::setIdCSC(const QString &value)
{
    if (value == m_idCSC)
        return;
    bool ok = false;
    const qlonglong numero = value.trimmed().toLongLong(&ok);
    // Going through the number drops leading zeros before the padding, so "00000012" gives
    // "000012" and not the first six characters of the input.
    const QString digitos = QString::number(ok && numero > 0 ? numero : 0);
    m_idCSC = digitos.size() >= 6 ? digitos.left(6) : digitos.rightJustified(6, QLatin1Char('0'));
}

void TGeralConfNFe::setCSC(const QString &value)
{
    if (value != m_csc)
        m_csc = value.trimmed();
}

void TGeralConfNFe::Assign(const TGeralConf &source)
{
    TGeralConf::Assign(source);
    // The source may be a plain TGeralConf; then the common part is copied and the NFe fields keep
    // their values.
    if (const auto *nfe = dynamic_cast<const TGeralConfNFe *>(&source)) {
        setModeloDF(nfe->m_modelo);
        VersaoDF = nfe->VersaoDF;
        AtualizarXMLCancelado = nfe->AtualizarXMLCancelado;
        // Both codes were normalised by the source's setters, so they are copied directly.
        m_idCSC = nfe->m_idCSC;
        m_csc = nfe->m_csc;
        VersaoQRCode = nfe->VersaoQRCode;
        CamposFatObrigatorios = nfe->CamposFatObrigatorios;
        ForcarGerarTagRejeicao938 = nfe->ForcarGerarTagRejeicao938;
    }
}

void TGeralConfNFe::GravarIni(text::IniFile &ini) const
{
    TGeralConf::GravarIni(ini);
    const QString s = m_owner.SessaoIni;
    // Tested again because the early return in the base method ends that method alone.
    if (s.isEmpty())
        return;
    ini.setValue(s, QStringLiteral("IdCSC"), m_idCSC);
    // The code is written under the file's key, and as UTF-8 because the scrambling works on
    // bytes.
    gravarProtegido(ini, s, QStringLiteral("CSC"), m_csc.toUtf8(), m_owner.ChaveCryptINI);
    gravarOrdinal(ini, s, QStringLiteral("ModeloDF"), m_modelo);
    gravarOrdinal(ini, s, QStringLiteral("VersaoDF"), VersaoDF);
    gravarBool(ini, s, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    gravarOrdinal(ini, s, QStringLiteral("VersaoQRCode"), VersaoQRCode);
    gravarBool(ini, s, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    gravarOrdinal(ini, s, QStringLiteral("TagNT2018005"), ForcarGerarTagRejeicao938);
}

void TGeralConfNFe::LerIni(const text::IniFile &ini)
{
    TGeralConf::LerIni(ini);
    const QString s = m_owner.SessaoIni;
    if (s.isEmpty())
        return;
    // Asked for explicitly, so a missing entry does not send the current identifier through the
    // normalisation again.
    if (ini.contains(s, QStringLiteral("IdCSC")))
        setIdCSC(ini.value(s, QStringLiteral("IdCSC")));
    // For a missing entry or an empty key lerProtegido hands back the current code, which the
    // setter then recognises as unchanged.
    setCSC(QString::fromUtf8(
        lerProtegido(ini, s, QStringLiteral("CSC"), m_csc.toUtf8(), m_owner.ChaveCryptINI)));
    // Uses the setter so that the numeric model follows the enum.
    setModeloDF(lerOrdinal(ini, s, QStringLiteral("ModeloDF"), m_modelo, 1));
    VersaoDF = lerOrdinal(ini, s, QStringLiteral("VersaoDF"), VersaoDF, 3);
    AtualizarXMLCancelado = lerBool(ini, s, QStringLiteral("AtualizarXMLCancelado"),
                                    AtualizarXMLCancelado);
    VersaoQRCode = lerOrdinal(ini, s, QStringLiteral("VersaoQRCode"), VersaoQRCode, 2);
    CamposFatObrigatorios = lerBool(ini, s, QStringLiteral("CamposFatObrigatorios"),
                                    CamposFatObrigatorios);
    // The entry's name in the file differs from the field's name; GravarIni and LerIni must keep
    // using the same one.
    ForcarGerarTagRejeicao938 = lerOrdinal(ini, s, QStringLiteral("TagNT2018005"),
                                           ForcarGerarTagRejeicao938, 3);
}

// --- TWebServicesConf

TWebServicesConf::TWebServicesConf(TConfiguracoes &owner)
    : m_owner(owner)
{
}

// Accepts a state by an exact match with the table, case included. An unknown or empty text
// changes nothing, so m_uf and m_ufCodigo stay a matching pair.
void TWebServicesConf::setUF(const QString &value)
{
    for (std::size_t i = 0; i < std::size(codes::DFeUF); ++i) {
        // The length is passed along with the pointer because a string view need not end in a zero
        // byte.
        if (value == QLatin1String(codes::DFeUF[i].data(), codes::DFeUF[i].size())) {
            m_uf = value;
            // The two tables run in parallel: the index of the abbreviation is also the index of
            // its numeric code, so their order must agree.
            m_ufCodigo = codes::DFeUFCodigo[i];
            return;
        }
    }
}

// Works out the default at each call and does not store it, so m_arquivoCA stays empty while no
// file has been chosen.
QString TWebServicesConf::ArquivoCA() const
{
    if (m_arquivoCA.isEmpty())
        return os::sDiretorioAplicacao() + QStringLiteral("nfe/icp-brasil-chain.pem");
    return m_arquivoCA;
}

void TWebServicesConf::setArquivoCA(const QString &value)
{
    m_arquivoCA = value.trimmed();
    // The facade receives the resolved path. Clearing the setting therefore sends it back to the
    // default chain file and not to an empty name.
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->CAFileHTTPS = ArquivoCA();
}

// Answers an empty list when there is no name, the file cannot be opened or it holds nothing but
// white space. LerParams treats these cases alike and turns to the built-in resource.
QStringList TWebServicesConf::LerParamsArquivo() const
{
    const QString arquivo = m_owner.Arquivos().IniServicos().trimmed();
    if (arquivo.isEmpty())
        return {};
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(file.readAll()).trimmed();
    // Splitting an empty text gives a list with one empty line, not an empty list, and LerParams
    // would then take that for a usable file.
    if (texto.isEmpty())
        return {};
    return texto.split(QLatin1Char('\n'));
}

QStringList TWebServicesConf::LerParamsRecurso() const
{
    QFile file(QStringLiteral(":/nfe/%1.ini").arg(ResourceName));
    // The resource is the last source of the service table, so a failure here is raised instead of
    // answered with an empty list.
    if (!file.open(QIODevice::ReadOnly))
        throw EFisDFeException(
            QStringLiteral("Recurso não encontrado: %1").arg(ResourceName).toStdString());
    return QString::fromUtf8(file.readAll()).trimmed().split(QLatin1Char('\n'));
}

// Loads the service table, preferring the external file over the resource. By default that file
// has the name ResourceName with .ini in the application folder, so placing one there overrides
// the built-in table as a whole; the two are not merged.
void TWebServicesConf::LerParams()
{
    QStringList linhas = LerParamsArquivo();
    if (linhas.isEmpty())
        linhas = LerParamsRecurso();
    for (QString &linha : linhas) {
        // Splitting at the line feed leaves the carriage return of Windows line ends, which would
        // otherwise become part of each value.
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
    }
    Params = linhas;
}

void TWebServicesConf::Assign(const TWebServicesConf &source)
{
    // Abbreviation and code are copied as a pair the source has already matched, without searching
    // the table again.
    m_uf = source.m_uf;
    m_ufCodigo = source.m_ufCodigo;
    Ambiente = source.Ambiente;
    Visualizar = source.Visualizar;
    setProxyHost(source.m_proxyHost);
    setProxyPort(source.m_proxyPort);
    setProxyUser(source.m_proxyUser);
    setProxyPass(source.m_proxyPass);
    AguardarConsultaRet = source.AguardarConsultaRet;
    m_tentativas = source.m_tentativas;
    m_intervalo = source.m_intervalo;
    AjustaAguardaConsultaRet = source.AjustaAguardaConsultaRet;
    Salvar = source.Salvar;
    Params = source.Params;
    TimeOut = source.TimeOut;
    TimeOutPorThread = source.TimeOutPorThread;
    QuebradeLinha = source.QuebradeLinha;
    TimeZoneConf.Assign(source.TimeZoneConf);
    SSLType = source.SSLType;
    ResourceName = source.ResourceName;
    HostAutorizadorVirtualRS = source.HostAutorizadorVirtualRS;
    LimiteDescompactacao = source.LimiteDescompactacao;
    // Copies the stored text and not the resolved path, and goes through the setter so that this
    // object's facade is updated as well.
    setArquivoCA(source.m_arquivoCA);
}

void TWebServicesConf::GravarIni(text::IniFile &ini) const
{
    ini.setValue(sessaoDFe, QStringLiteral("UF"), m_uf);
    gravarOrdinal(ini, sessaoDFe, QStringLiteral("TimeZone.Modo"), TimeZoneConf.ModoDeteccao());
    ini.setValue(sessaoDFe, QStringLiteral("TimeZone.Str"),
                 QString::fromStdString(TimeZoneConf.TimeZoneStr()));
    // The stored text is written, not the resolved path. A default thus stays empty in the file
    // and follows the application folder when the file is read elsewhere.
    ini.setValue(sessaoDFe, QStringLiteral("ArquivoCA"), m_arquivoCA);
    ini.setValue(sessaoProxy, QStringLiteral("Servidor"), m_proxyHost);
    ini.setValue(sessaoProxy, QStringLiteral("Porta"), m_proxyPort);
    ini.setValue(sessaoProxy, QStringLiteral("Usuario"), m_proxyUser);
    // Only under the file's key: the proxy host stands in the same file.
    gravarProtegido(ini, sessaoProxy, QStringLiteral("Senha"), m_proxyPass.toUtf8(),
                    m_owner.ChaveCryptINI);
    // Everything above is shared between sections; what follows belongs to the section named by
    // SessaoIni.
    const QString s = m_owner.SessaoIni;
    if (s.isEmpty())
        return;
    gravarOrdinal(ini, s, QStringLiteral("Ambiente"), Ambiente);
    gravarBool(ini, s, QStringLiteral("SalvarWS"), Salvar);
    gravarInt(ini, s, QStringLiteral("Timeout"), TimeOut);
    gravarBool(ini, s, QStringLiteral("TimeoutPorThread"), TimeOutPorThread);
    gravarBool(ini, s, QStringLiteral("Visualizar"), Visualizar);
    gravarBool(ini, s, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    gravarInt(ini, s, QStringLiteral("AguardarConsultaRet"), AguardarConsultaRet);
    gravarInt(ini, s, QStringLiteral("IntervaloTentativas"), m_intervalo);
    gravarInt(ini, s, QStringLiteral("Tentativas"), m_tentativas);
    gravarOrdinal(ini, s, QStringLiteral("SSLType"), SSLType);
    ini.setValue(s, QStringLiteral("QuebradeLinha"), QuebradeLinha);
    ini.setValue(s, QStringLiteral("HostAutorizadorVirtualRS"), HostAutorizadorVirtualRS);
    gravarInt(ini, s, QStringLiteral("LimiteDescompactacao"), LimiteDescompactacao);
}

void TWebServicesConf::LerIni(const text::IniFile &ini)
{
    // A state that is not in the table leaves the current one, as setUF ignores it.
    setUF(lerTexto(ini, sessaoDFe, QStringLiteral("UF"), m_uf));
    const auto modo = lerOrdinal(ini, sessaoDFe, QStringLiteral("TimeZone.Modo"),
                                 TimeZoneConf.ModoDeteccao(), 2);
    // The mode is set before the offset, and the offset is read in manual mode alone. An offset
    // left in the file under another mode is ignored.
    TimeZoneConf.SetModoDeteccao(modo);
    if (modo == xml::TTimeZoneModoDeteccao::tzManual
        && ini.contains(sessaoDFe, QStringLiteral("TimeZone.Str"))) {
        try {
            TimeZoneConf.SetTimeZoneStr(
                ini.value(sessaoDFe, QStringLiteral("TimeZone.Str")).toStdString());
        } catch (const EFisException &) {
            // A bad offset in the file keeps the current one.
        }
    }
    setArquivoCA(lerTexto(ini, sessaoDFe, QStringLiteral("ArquivoCA"), m_arquivoCA));
    setProxyHost(lerTexto(ini, sessaoProxy, QStringLiteral("Servidor"), m_proxyHost));
    setProxyPort(lerTexto(ini, sessaoProxy, QStringLiteral("Porta"), m_proxyPort));
    setProxyUser(lerTexto(ini, sessaoProxy, QStringLiteral("Usuario"), m_proxyUser));
    // With no key or no entry this passes the current password back to its own setter.
    setProxyPass(QString::fromUtf8(lerProtegido(ini, sessaoProxy, QStringLiteral("Senha"),
                                                m_proxyPass.toUtf8(), m_owner.ChaveCryptINI)));
    const QString s = m_owner.SessaoIni;
    if (s.isEmpty())
        return;
    // As in the other blocks, an ordinal outside the range given by the last argument keeps the
    // current setting.
    Ambiente = lerOrdinal(ini, s, QStringLiteral("Ambiente"), Ambiente, 1);
    Salvar = lerBool(ini, s, QStringLiteral("SalvarWS"), Salvar);
    TimeOut = ini.intValue(s, QStringLiteral("Timeout"), TimeOut);
    TimeOutPorThread = lerBool(ini, s, QStringLiteral("TimeoutPorThread"), TimeOutPorThread);
    Visualizar = lerBool(ini, s, QStringLiteral("Visualizar"), Visualizar);
    AjustaAguardaConsultaRet = lerBool(ini, s, QStringLiteral("AjustaAguardaConsultaRet"),
                                       AjustaAguardaConsultaRet);
    AguardarConsultaRet = static_cast<unsigned>(
        ini.intValue(s, QStringLiteral("AguardarConsultaRet"), int(AguardarConsultaRet)));
    setIntervaloTentativas(static_cast<unsigned>(
        ini.intValue(s, QStringLiteral("IntervaloTentativas"), int(m_intervalo))));
    setTentativas(ini.intValue(s, QStringLiteral("Tentativas"), m_tentativas));
    SSLType = lerOrdinal(ini, s, QStringLiteral("SSLType"), SSLType, 7);
    QuebradeLinha = lerTexto(ini, s, QStringLiteral("QuebradeLinha"), QuebradeLinha);
    HostAutorizadorVirtualRS = lerTexto(ini, s, QStringLiteral("HostAutorizadorVirtualRS"),
                                        HostAutorizadorVirtualRS)
                                   .trimmed();
    LimiteDescompactacao = ini.intValue(s, QStringLiteral("LimiteDescompactacao"),
                                        LimiteDescompactacao);
}

// --- TCertificadosConf

TCertificadosConf::TCertificadosConf(TConfiguracoes &owner)
    : m_owner(owner)
{
}

void TCertificadosConf::setURLPFX(const QString &value)
{
    // Setting the same value again stops here, so the facade is not called for nothing. The two
    // setters below do the same, which lets LerIni and Assign call them freely.
    if (value == m_urlPFX)
        return;
    m_urlPFX = value;
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->setURLPFX(value);
}

void TCertificadosConf::setArquivoPFX(const QString &value)
{
    if (value == m_arquivoPFX)
        return;
    m_arquivoPFX = value;
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->setArquivoPFX(value);
}

void TCertificadosConf::setDadosPFX(const QByteArray &value)
{
    if (value == m_dadosPFX)
        return;
    m_dadosPFX = value;
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->setDadosPFX(value);
}

// Stores the serial number without spaces and in upper case, so "ab 12 cd" becomes "AB12CD". The
// facade receives this form too, not the text as typed.
void TCertificadosConf::setNumeroSerie(const QString &value)
{
    if (value == m_numeroSerie)
        return;
    QString serie = value;
    serie.remove(QLatin1Char(' '));
    m_numeroSerie = serie.toUpper().trimmed();
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->setNumeroSerie(m_numeroSerie);
}

QByteArray TCertificadosConf::Senha() const
{
    // The password is held in memory scrambled, and applying the same key again restores it.
    // Before the first setSenha the key is empty and m_senha is returned as it is.
    return StrCrypt(m_senha, m_chave);
}

void TCertificadosConf::setSenha(const QByteArray &value)
{
    // Compares in scrambled form, so the stored password need not be restored for it. With no key
    // yet the test is skipped, and even an empty first password reaches the facade.
    if (!m_chave.isEmpty() && StrCrypt(value, m_chave) == m_senha)
        return;
    // A new random key of nine digits is drawn for each change. Key and scrambled text must be
    // replaced together, since one is useless without the other's match.
    m_chave = QByteArray::number(QRandomGenerator::system()->bounded(100000000, 999999999));
    m_senha = StrCrypt(value, m_chave);
    if (ssl::TDFeSSL *facade = m_owner.facade())
        facade->setSenha(value);
}

void TCertificadosConf::Assign(const TCertificadosConf &source)
{
    setURLPFX(source.m_urlPFX);
    setArquivoPFX(source.m_arquivoPFX);
    setDadosPFX(source.m_dadosPFX);
    setNumeroSerie(source.m_numeroSerie);
    // Passes the restored password so that this object draws its own key. The source's scrambled
    // bytes would be unreadable without the source's key.
    setSenha(source.Senha());
    VerificarValidade = source.VerificarValidade;
}

void TCertificadosConf::GravarIni(text::IniFile &ini) const
{
    ini.setValue(sessaoDFe, QStringLiteral("URLPFX"), m_urlPFX);
    ini.setValue(sessaoDFe, QStringLiteral("ArquivoPFX"), m_arquivoPFX);
    // The certificate is binary, so it goes into the text file as Base64.
    ini.setValue(sessaoDFe, QStringLiteral("DadosPFX"),
                 QString::fromLatin1(m_dadosPFX.toBase64()));
    // The key used in memory is not saved. The password is restored first and then scrambled again
    // under the file's key, which the program must supply at the next start.
    gravarProtegido(ini, sessaoDFe, QStringLiteral("Senha"), Senha(), m_owner.ChaveCryptINI);
    ini.setValue(sessaoDFe, QStringLiteral("NumeroSerie"), m_numeroSerie);
    gravarBool(ini, sessaoDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

void TCertificadosConf::LerIni(const text::IniFile &ini)
{
    setURLPFX(lerTexto(ini, sessaoDFe, QStringLiteral("URLPFX"), m_urlPFX));
    setArquivoPFX(lerTexto(ini, sessaoDFe, QStringLiteral("ArquivoPFX"), m_arquivoPFX));
    // Tested first, so a missing entry keeps the certificate data already loaded, while an entry
    // that is present replaces them.
    if (ini.contains(sessaoDFe, QStringLiteral("DadosPFX")))
        setDadosPFX(
            QByteArray::fromBase64(ini.value(sessaoDFe, QStringLiteral("DadosPFX")).toLatin1()));
    // When the file offers no password, lerProtegido returns the current one, and setSenha then
    // leaves both the key and the facade untouched.
    setSenha(
        lerProtegido(ini, sessaoDFe, QStringLiteral("Senha"), Senha(), m_owner.ChaveCryptINI));
    setNumeroSerie(lerTexto(ini, sessaoDFe, QStringLiteral("NumeroSerie"), m_numeroSerie));
    VerificarValidade = lerBool(ini, sessaoDFe, QStringLiteral("VerificarValidade"),
                                VerificarValidade);
}

// --- TArquivosConf

TArquivosConf::TArquivosConf(TConfiguracoes &owner)
    : m_owner(owner)
{
}

// An unset folder means Docs under the application folder. Both ways the result ends with a slash,
// so a name can be appended directly.
QString TArquivosConf::PathSalvar() const
{
    if (m_pathSalvar.trimmed().isEmpty())
        return os::sDiretorioAplicacao() + QStringLiteral("Docs/");
    return comBarra(m_pathSalvar);
}

QString TArquivosConf::PathSchemas() const
{
    if (m_pathSchemas.trimmed().isEmpty())
        return os::sDiretorioAplicacao() + QStringLiteral("Schemas/");
    return comBarra(m_pathSchemas);
}

// The default is built from the ResourceName of the web service block, so it changes when that
// name does. TWebServicesConf::LerParamsArquivo opens the file named here.
QString TArquivosConf::IniServicos() const
{
    if (m_iniServicos.trimmed().isEmpty())
        return os::sDiretorioAplicacao() + m_owner.WebServices().ResourceName
               + QStringLiteral(".ini");
    return m_iniServicos.trimmed();
}

// Together with setSepararPorDia this keeps one rule: day folders exist only inside month folders.
// Turning months off therefore turns days off too.
void TArquivosConf::setSepararPorMes(bool value)
{
    m_porMes = value;
    if (!value)
        m_porDia = false;
}

void TArquivosConf::setSepararPorDia(bool value)
{
    m_porDia = value;
    // Turning days on turns months on, but turning days off leaves the months as they are.
    if (value)
        m_porMes = true;
}

// Builds a folder from a base and a list of levels, creates it and returns it without a closing
// slash. With the base /docs, the digits 1234501, the model NFe and months without a year folder,
// the result is /docs/1234501/NFe/yyyyMM with the date filled in. Levels without a value are left
// out. A blank base means PathSalvar().
QString TArquivosConf::GetPath(const QString &aPath, const QString &aLiteral, const QString &cnpj,
                               const QString &ie, const QDateTime &data,
                               const QString &modeloDescr)
{
    QString pasta = aPath.trimmed().isEmpty() ? PathSalvar() : aPath.trimmed();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The order is built from the switches while the list is empty and is then kept in the member,
    // so the method cannot be const. A list filled beforehand is respected as it stands, and its
    // entries decide which levels appear.
    if (OrdenacaoPath.empty()) {
        if (SepararPorCNPJ)
            OrdenacaoPath.push_back(TTagOrdenacaoPath::opCNPJ);
        if (SepararPorIE)
            OrdenacaoPath.push_back(TTagOrdenacaoPath::opIE);
        if (SepararPorModelo)
            OrdenacaoPath.push_back(TTagOrdenacaoPath::opModelo);
        // One entry stands for the year, month and day levels, so any of the three switches brings
        // it in.
        if (SepararPorAno || m_porMes || m_porDia)
            OrdenacaoPath.push_back(TTagOrdenacaoPath::opData);
        if (AdicionarLiteral)
            OrdenacaoPath.push_back(TTagOrdenacaoPath::opLiteral);
    }
    for (const TTagOrdenacaoPath item : OrdenacaoPath) {
        switch (item) {
        case TTagOrdenacaoPath::opCNPJ: {
            QString digitos = somenteDigitos(cnpj);
            // Without digits in the argument the number of the certificate is used, but only if
            // the certificate has already been read. If that gives nothing either, the level is
            // dropped.
            if (digitos.isEmpty()) {
                ssl::TDFeSSL *facade = m_owner.facade();
                if (facade && facade->CertificadoLido())
                    digitos = somenteDigitos(facade->CertCNPJ());
            }
            adicionarNivel(pasta, digitos);
            break;
        }
        case TTagOrdenacaoPath::opIE:
            // A registration without digits, such as ISENTO, adds no level.
            adicionarNivel(pasta, somenteDigitos(ie));
            break;
        case TTagOrdenacaoPath::opModelo: {
            QString modelo = modeloDescr;
            // Callers that pass no description get the model name of the owning component; without
            // an owner the level is left out.
            if (modelo.isEmpty() && m_owner.Owner())
                modelo = m_owner.Owner()->GetNomeModeloDFe();
            adicionarNivel(pasta, modelo);
            break;
        }
        case TTagOrdenacaoPath::opData: {
            // An invalid date means today. GetPathInu depends on this, since it passes an empty
            // QDateTime.
            const QDate dia = (data.isValid() ? data : QDateTime::currentDateTime()).date();
            if (SepararPorAno)
                adicionarNivel(pasta, dia.toString(QStringLiteral("yyyy")));
            if (m_porMes) {
                // Inside a year folder the month alone is enough. Without one the year goes into
                // the month's name, so that the same month of two years does not share a folder.
                adicionarNivel(pasta, dia.toString(SepararPorAno ? QStringLiteral("MM")
                                                                 : QStringLiteral("yyyyMM")));
                // Nested under the month because a day number says nothing without it.
                if (m_porDia)
                    adicionarNivel(pasta, dia.toString(QStringLiteral("dd")));
            }
            break;
        }
        case TTagOrdenacaoPath::opLiteral: {
            // The closing slashes are removed on a copy, for the comparison alone; otherwise
            // "/docs/NFe/" would not count as ending in "NFe".
            QString semBarra = pasta;
            while (semBarra.endsWith(QLatin1Char('/')))
                semBarra.chop(1);
            // The literal is left out when the folder already ends with it, ignoring case.
            // GetPathNFe passes the same word as model and as literal, and with no date level
            // between them this prevents NFe/NFe.
            if (!aLiteral.isEmpty() && !semBarra.endsWith(aLiteral, Qt::CaseInsensitive))
                adicionarNivel(pasta, aLiteral);
            break;
        }
        case TTagOrdenacaoPath::opNenhum:
            break;
        }
    }
    return criarPasta(pasta);
}

// Gives the base folder for downloads, with a level for the name if that is switched on. GetPath
// adds the other levels to it.
QString TArquivosConf::baseDownload(const QString &xNome)
{
    // The fallback is stored in the setting and not just used, so it stays in force later and
    // GravarIni writes it.
    if (DownloadDFe.PathDownload.trimmed().isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    QString base = comBarra(DownloadDFe.PathDownload);
    if (DownloadDFe.SepararPorNome && !xNome.isEmpty()) {
        QString nome;
        for (const QChar c : xNome) {
            // Keeps letters, accented ones included, and digits. "Loja & Cia. 1" becomes
            // "LojaCia1", and a slash in the name cannot open a further level.
            if (c.isLetterOrNumber())
                nome += c;
        }
        base += nome;
    }
    return base;
}

QString TArquivosConf::GetPathDownload(const QString &xNome, const QString &cnpj,
                                       const QString &ie, const QDateTime &data)
{
    return GetPath(baseDownload(xNome), QStringLiteral("Down"), cnpj, ie, data);
}

QString TArquivosConf::GetPathDownloadEvento(codes::TnfeTpEvento tipoEvento, const QString &xNome,
                                             const QString &cnpj, const QString &ie,
                                             const QDateTime &data)
{
    // The event's own name comes as one more level below whatever GetPath has built. GetPath
    // returns no closing slash, so the separator is added here, and the longer path has to be
    // created in its turn.
    QString pasta = GetPath(baseDownload(xNome), QStringLiteral("Evento"), cnpj, ie, data);
    if (AdicionarLiteral)
        pasta = criarPasta(pasta + QLatin1Char('/') + nomeDoEvento(tipoEvento));
    return pasta;
}

void TArquivosConf::Assign(const TArquivosConf &source)
{
    m_pathSalvar = source.m_pathSalvar;
    m_pathSchemas = source.m_pathSchemas;
    m_iniServicos = source.m_iniServicos;
    Salvar = source.Salvar;
    AdicionarLiteral = source.AdicionarLiteral;
    SepararPorCNPJ = source.SepararPorCNPJ;
    SepararPorIE = source.SepararPorIE;
    SepararPorModelo = source.SepararPorModelo;
    SepararPorAno = source.SepararPorAno;
    // Month and day are copied directly, as the source's setters already keep them consistent.
    m_porMes = source.m_porMes;
    m_porDia = source.m_porDia;
    OrdenacaoPath = source.OrdenacaoPath;
    DownloadDFe = source.DownloadDFe;
}

void TArquivosConf::GravarIni(text::IniFile &ini) const
{
    const QString s = m_owner.SessaoIni;
    if (s.isEmpty())
        return;
    // The paths are written as stored and not through the getters, so an unset folder stays unset
    // in the file and keeps following the application folder.
    ini.setValue(s, QStringLiteral("PathSalvar"), m_pathSalvar);
    ini.setValue(s, QStringLiteral("PathSchemas"), m_pathSchemas);
    ini.setValue(s, QStringLiteral("IniServicos"), m_iniServicos);
    gravarBool(ini, s, QStringLiteral("SalvarArq"), Salvar);
    gravarBool(ini, s, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    gravarBool(ini, s, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    gravarBool(ini, s, QStringLiteral("SepararPorIE"), SepararPorIE);
    gravarBool(ini, s, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    gravarBool(ini, s, QStringLiteral("SepararPorAno"), SepararPorAno);
    gravarBool(ini, s, QStringLiteral("SepararPorMes"), m_porMes);
    gravarBool(ini, s, QStringLiteral("SepararPorDia"), m_porDia);
    ini.setValue(s, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    gravarBool(ini, s, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const text::IniFile &ini)
{
    const QString s = m_owner.SessaoIni;
    if (s.isEmpty())
        return;
    m_pathSalvar = lerTexto(ini, s, QStringLiteral("PathSalvar"), m_pathSalvar);
    m_pathSchemas = lerTexto(ini, s, QStringLiteral("PathSchemas"), m_pathSchemas);
    m_iniServicos = lerTexto(ini, s, QStringLiteral("IniServicos"), m_iniServicos);
    Salvar = lerBool(ini, s, QStringLiteral("SalvarArq"), Salvar);
    AdicionarLiteral = lerBool(ini, s, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    SepararPorCNPJ = lerBool(ini, s, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    SepararPorIE = lerBool(ini, s, QStringLiteral("SepararPorIE"), SepararPorIE);
    SepararPorModelo = lerBool(ini, s, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    SepararPorAno = lerBool(ini, s, QStringLiteral("SepararPorAno"), SepararPorAno);
    // Month must be read before day. With month 0 and day 1 in the file, the first call clears
    // both and the second sets both, so the day switch wins; in the other order both would end up
    // off. If the day entry is missing, its default is read after the month call and is therefore
    // already false when months are off.
    setSepararPorMes(lerBool(ini, s, QStringLiteral("SepararPorMes"), m_porMes));
    setSepararPorDia(lerBool(ini, s, QStringLiteral("SepararPorDia"), m_porDia));
    DownloadDFe.PathDownload = lerTexto(ini, s, QStringLiteral("Download.PathDownload"),
                                        DownloadDFe.PathDownload);
    DownloadDFe.SepararPorNome = lerBool(ini, s, QStringLiteral("Download.SepararPorNome"),
                                         DownloadDFe.SepararPorNome);
}

// --- TArquivosConfNFe

QString TArquivosConfNFe::GetPathNFe(const QDateTime &data, const QString &cnpj, const QString &ie,
                                     int modelo)
{
    // The description serves both as the model level and as the literal. Model 0 takes the owner's
    // model name, or NFe without an owner. A number other than 0, 55 and 65 leaves it empty, so
    // GetPath adds no literal and takes the model level from the owner.
    QString descricao;
    switch (modelo) {
    case 0:
        descricao = m_owner.Owner() ? m_owner.Owner()->GetNomeModeloDFe() : QStringLiteral("NFe");
        break;
    case 55:
        descricao = QStringLiteral("NFe");
        break;
    case 65:
        descricao = QStringLiteral("NFCe");
        break;
    default:
        break;
    }
    return GetPath(PathNFe, descricao, cnpj, ie, data, descricao);
}

QString TArquivosConfNFe::GetPathInu(const QString &cnpj, const QString &ie)
{
    // The empty date makes GetPath file the document under today.
    return GetPath(PathInu, QStringLiteral("Inu"), cnpj, ie, QDateTime());
}

QString TArquivosConfNFe::GetPathEvento(codes::TnfeTpEvento tipoEvento, const QString &cnpj,
                                        const QString &ie, const QDateTime &data)
{
    // Works like GetPathDownloadEvento but starts from PathEvento, and from PathSalvar() when that
    // is blank.
    QString pasta = GetPath(PathEvento, QStringLiteral("Evento"), cnpj, ie, data);
    if (AdicionarLiteral)
        pasta = criarPasta(pasta + QLatin1Char('/') + nomeDoEvento(tipoEvento));
    return pasta;
}

void TArquivosConfNFe::Assign(const TArquivosConf &source)
{
    TArquivosConf::Assign(source);
    // From a plain TArquivosConf the common part alone is copied, and the NFe folders and switches
    // stay unchanged.
    if (const auto *nfe = dynamic_cast<const TArquivosConfNFe *>(&source)) {
        EmissaoPathNFe = nfe->EmissaoPathNFe;
        SalvarEvento = nfe->SalvarEvento;
        SalvarApenasNFeProcessadas = nfe->SalvarApenasNFeProcessadas;
        NormatizarMunicipios = nfe->NormatizarMunicipios;
        PathNFe = nfe->PathNFe;
        PathInu = nfe->PathInu;
        PathEvento = nfe->PathEvento;
        PathArquivoMunicipios = nfe->PathArquivoMunicipios;
    }
}

void TArquivosConfNFe::GravarIni(text::IniFile &ini) const
{
    TArquivosConf::GravarIni(ini);
    const QString s = m_owner.SessaoIni;
    // The base method has its own test for this and returns to here, so the check is needed a
    // second time.
    if (s.isEmpty())
        return;
    gravarBool(ini, s, QStringLiteral("SalvarEvento"), SalvarEvento);
    gravarBool(ini, s, QStringLiteral("SalvarApenasNFeProcessadas"), SalvarApenasNFeProcessadas);
    gravarBool(ini, s, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    gravarBool(ini, s, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    ini.setValue(s, QStringLiteral("PathNFe"), PathNFe);
    ini.setValue(s, QStringLiteral("PathInu"), PathInu);
    ini.setValue(s, QStringLiteral("PathEvento"), PathEvento);
    ini.setValue(s, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfNFe::LerIni(const text::IniFile &ini)
{
    TArquivosConf::LerIni(ini);
    const QString s = m_owner.SessaoIni;
    if (s.isEmpty())
        return;
    SalvarEvento = lerBool(ini, s, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasNFeProcessadas = lerBool(ini, s, QStringLiteral("SalvarApenasNFeProcessadas"),
                                         SalvarApenasNFeProcessadas);
    EmissaoPathNFe = lerBool(ini, s, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    NormatizarMunicipios = lerBool(ini, s, QStringLiteral("NormatizarMunicipios"),
                                   NormatizarMunicipios);
    // Blank folders are valid here, since GetPath replaces them with PathSalvar() when it is
    // called.
    PathNFe = lerTexto(ini, s, QStringLiteral("PathNFe"), PathNFe);
    PathInu = lerTexto(ini, s, QStringLiteral("PathInu"), PathInu);
    PathEvento = lerTexto(ini, s, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios = lerTexto(ini, s, QStringLiteral("PathArquivoMunicipios"),
                                     PathArquivoMunicipios);
}

// --- TConfiguracoes

TConfiguracoes::TConfiguracoes(TFisDFe *owner)
    : m_geral(std::make_unique<TGeralConf>(*this))
    , m_webServices(std::make_unique<TWebServicesConf>(*this))
    , m_certificados(std::make_unique<TCertificadosConf>(*this))
    , m_arquivos(std::make_unique<TArquivosConf>(*this))
    , m_owner(owner)
{
}

TConfiguracoes::~TConfiguracoes() = default;

// Null when the settings stand alone without a component, so the blocks test it before each use.
// The object belongs to the owner and must not be deleted or kept by a caller.
ssl::TDFeSSL *TConfiguracoes::facade() const
{
    return m_owner ? &m_owner->SSL() : nullptr;
}

// Copies the blocks and the m_respTec values. SessaoIni, ChaveCryptINI and the owner are not taken
// over, so the target goes on using its own section, file key and facade.
void TConfiguracoes::Assign(const TConfiguracoes &source)
{
    m_geral->Assign(*source.m_geral);
    m_webServices->Assign(*source.m_webServices);
    m_certificados->Assign(*source.m_certificados);
    m_arquivos->Assign(*source.m_arquivos);
    m_respTec = source.m_respTec;
}

void TConfiguracoes::GravarIni(text::IniFile &ini) const
{
    m_geral->GravarIni(ini);
    m_webServices->GravarIni(ini);
    m_certificados->GravarIni(ini);
    m_arquivos->GravarIni(ini);
    // m_respTec has no ini methods of its own, so its two values are handled here, under the same
    // rule for an empty section name.
    if (!SessaoIni.isEmpty()) {
        gravarInt(ini, SessaoIni, QStringLiteral("IdCSRT"), m_respTec.IdCSRT);
        gravarProtegido(ini, SessaoIni, QStringLiteral("CSRT"), m_respTec.CSRT.toUtf8(),
                        ChaveCryptINI);
    }
}

void TConfiguracoes::LerIni(const text::IniFile &ini)
{
    // SessaoIni and ChaveCryptINI must be set before this call: the blocks take the section and
    // the key from here, and without them those entries are passed over.
    m_geral->LerIni(ini);
    m_webServices->LerIni(ini);
    m_certificados->LerIni(ini);
    m_arquivos->LerIni(ini);
    if (!SessaoIni.isEmpty()) {
        m_respTec.IdCSRT = ini.intValue(SessaoIni, QStringLiteral("IdCSRT"), m_respTec.IdCSRT);
        m_respTec.CSRT = QString::fromUtf8(lerProtegido(ini, SessaoIni, QStringLiteral("CSRT"),
                                                        m_respTec.CSRT.toUtf8(), ChaveCryptINI));
    }
}

bool TConfiguracoes::GravarIni(const QString &arquivo) const
{
    text::IniFile ini(text::IniFile::Encoding::Utf8);
    // The existing file is loaded first so that entries this code does not write survive the save.
    // The result is not tested because the file may not exist yet.
    ini.load(arquivo);
    GravarIni(ini);
    const auto soDoUsuario = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFile::exists(arquivo)) {
        // Created private before anything is written into it.
        QFile novo(arquivo);
        // Opening for writing creates the empty file, which gives the permissions something to
        // apply to before the save.
        if (!novo.open(QIODevice::WriteOnly))
            return false;
        novo.setPermissions(soDoUsuario);
    }
    if (!ini.save(arquivo))
        return false;
    // Applied again after the save, so a file that existed before with wider permissions also ends
    // up readable and writable by its owner alone. If this fails the answer is false although the
    // contents have been written.
    return QFile::setPermissions(arquivo, soDoUsuario);
}

bool TConfiguracoes::LerIni(const QString &arquivo)
{
    text::IniFile ini(text::IniFile::Encoding::Utf8);
    // When the file cannot be loaded, the settings stay as they are.
    if (!ini.load(arquivo))
        return false;
    LerIni(ini);
    return true;
}

// Replaces the service table with the given file. Unlike TWebServicesConf::LerParams it has no
// fallback: a file that is missing or cannot be opened raises. The text is not trimmed, so blank
// lines at either end stay in Params.
void TConfiguracoes::LerParams(const QString &nomeArqParams)
{
    QFile file(nomeArqParams);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        throw EFisDFeException(QStringLiteral("Arquivo de Parâmetro não encontrado: %1")
                                   .arg(nomeArqParams)
                                   .toStdString());
    QStringList linhas = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &linha : linhas) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
    }
    m_webServices->Params = linhas;
}

// --- TConfiguracoesNFe

TConfiguracoesNFe::TConfiguracoesNFe(TFisDFe *owner)
    : TConfiguracoes(owner)
{
    // The base constructor has already built the plain blocks; these assignments delete them and
    // put the NFe ones in their place. The web service and certificate blocks stay plain.
    m_geral = std::make_unique<TGeralConfNFe>(*this);
    m_arquivos = std::make_unique<TArquivosConfNFe>(*this);
    // Without a section name the ini methods would skip the settings kept per document type.
    SessaoIni = QStringLiteral("NFe");
    // Names both the built-in service table and the external .ini file that may override it, so it
    // must be set before LerParams runs.
    m_webServices->ResourceName = QStringLiteral("FisNFeServicos");
}

} // namespace kd::nfe::services
