/*
 * Moves the NF-e settings between the INI file, an NFeSettings value and the fiscal component.
 * Reading fills the struct key by key and unprotects the passwords; writing loads the file,
 * replaces the keys it owns and saves the whole again. The component is set up in two passes:
 * configureInvoiceComponent gives the fixed values and links the DANFE, then applyNFeSettings lays
 * the stored ones over them. That order matters, because both set the state, the save folder and
 * the DANFE's kind, and the later call wins.
 */
#include "invoicing/nfebuild/nfesettings.h"

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/services/tfisnfe.h"
#include "platform/os/paths.h"
#include "platform/os/secretprotector.h"
#include "platform/text/codepage.h"
#include "platform/text/inifile.h"

#include <QFileInfo>

namespace kd::invoicing {

namespace {

// The reader and the writer share these section names. Settings already on disk are found by them,
// so changing one here leaves the stored values behind and brings back the defaults.
const QString kCertificado = QStringLiteral("Certificado");
const QString kGeral = QStringLiteral("Geral");
const QString kWebService = QStringLiteral("WebService");
const QString kIntegracao = QStringLiteral("IntegracaoNFE");
const QString kProxy = QStringLiteral("Proxy");
const QString kEmail = QStringLiteral("Email");

// Flags are kept as integers and any non-zero one counts as true. The fallback goes in as 1 or 0,
// so a missing key gives the caller's default.
bool boolOf(const text::IniFile &ini, const QString &section, const QString &key, bool fallback)
{
    return ini.intValue(section, key, fallback ? 1 : 0) != 0;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Enum is deduced from the target, and the converter reports through ok whether it knows the code.
// An unknown code leaves the target as it was, so a bad number in the file cannot replace a valid
// setting of the component.
template<typename Enum, typename Convert>
void setCode(Enum &target, Convert convert, int code)
{
    bool ok = false;
    const Enum value = convert(ok, std::to_string(code));
    if (ok)
        target = value;
}

} // namespace

QString mensagemToHex(const QString &text)
{
    // Splitting an empty text still yields one empty line, which would be stored as "0D0A"; the
    // early return keeps an empty message empty in the file.
    if (text.isEmpty())
        return {};
    QString lines = text;
    // CR LF is reduced to LF before the split, otherwise each line would keep its CR and get a
    // second one from the line end added below.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QByteArray bytes;
    for (const QString &line : lines.split(QLatin1Char('\n')))
        bytes += text::toWindows1252(line) + "\r\n";
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Undoes mensagemToHex: "410D0A420D0A" becomes "A", LF, "B", LF, and then loses the last LF. Only
// one line end is removed, the one the writer adds, so a message that itself ends in an empty line
// keeps it. fromHex skips characters that are not hexadecimal digits, so a damaged value gives a
// different text, not an error.
QString mensagemFromHex(const QString &hex)
{
    QString text = text::fromWindows1252(QByteArray::fromHex(hex.toLatin1()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

NFeSettings Ler_Config_NFe(const QString &file, const os::SecretProtector &protector)
{
    text::IniFile ini;
    ini.load(file);
    // The passwords all go through this one lambda; reading one with a plain ini.value would hand
    // the protected form on as if it were the password.
    auto secret = [&](const QString &section, const QString &key) {
        return protector.unprotect(ini.value(section, key));
    };
    NFeSettings s;
    s.numSerie = ini.value(kCertificado, QStringLiteral("NumSerie"));
    s.caminho = ini.value(kCertificado, QStringLiteral("Caminho"));
    s.senha = secret(kCertificado, QStringLiteral("Senha"));
    s.formaEmissao = ini.intValue(kGeral, QStringLiteral("FormaEmissao"), 0);
    s.salvar = boolOf(ini, kGeral, QStringLiteral("Salvar"), true);
    s.pathSalvar = ini.value(kGeral, QStringLiteral("PathSalvar"));
    // This default, like those of the flags and positions nearby, is repeated from the struct's
    // initialisers, so a change has to be made in both places.
    s.uf = ini.value(kWebService, QStringLiteral("UF"), QStringLiteral("AL"));
    s.ambiente = ini.intValue(kWebService, QStringLiteral("Ambiente"), 0);
    s.visualizar = boolOf(ini, kWebService, QStringLiteral("Visualizar"), false);
    s.cnpjAuth = ini.value(kWebService, QStringLiteral("CNPJAuth"));
    s.proxyHost = ini.value(kProxy, QStringLiteral("Host"));
    s.proxyPorta = ini.value(kProxy, QStringLiteral("Porta"));
    s.proxyUser = ini.value(kProxy, QStringLiteral("User"));
    s.proxyPass = secret(kProxy, QStringLiteral("Pass"));
    s.habIntegracao = boolOf(ini, kIntegracao, QStringLiteral("habintegracao"), false);
    // While the integration is off its keys are not even looked at, and the struct keeps its own
    // defaults: branch 000001, store 4, city 3242.
    if (s.habIntegracao) {
        s.tipoIntegracao = ini.intValue(kIntegracao, QStringLiteral("tipo"), 0);
        s.dbname = ini.value(kIntegracao, QStringLiteral("dbname"));
        s.hostname = ini.value(kIntegracao, QStringLiteral("hostname"));
        s.port = ini.value(kIntegracao, QStringLiteral("port"));
        s.username = ini.value(kIntegracao, QStringLiteral("username"));
        s.password = secret(kIntegracao, QStringLiteral("password"));
        // The member's present value is the fallback here, so the struct's initialiser stays the
        // one source of this default; store and city do the same.
        s.filial = ini.value(kIntegracao, QStringLiteral("filial"), s.filial);
        s.loja = ini.intValue(kIntegracao, QStringLiteral("loja"), s.loja);
        s.cidade = ini.value(kIntegracao, QStringLiteral("cidade"), s.cidade);
    }
    s.danfe = ini.intValue(kGeral, QStringLiteral("DANFE"), 0);
    s.logoMarca = ini.value(kGeral, QStringLiteral("LogoMarca"));
    s.smtpHost = ini.value(kEmail, QStringLiteral("Host"));
    s.smtpPort = ini.value(kEmail, QStringLiteral("Port"));
    s.smtpUser = ini.value(kEmail, QStringLiteral("User"));
    s.smtpPass = secret(kEmail, QStringLiteral("Pass"));
    s.assunto = ini.value(kEmail, QStringLiteral("Assunto"));
    s.ssl = boolOf(ini, kEmail, QStringLiteral("SSL"), false);
    s.padraoNFe = ini.value(kEmail, QStringLiteral("PadraoNFe"));
    s.mensagem = mensagemFromHex(ini.value(kEmail, QStringLiteral("Mensagem")));
    return s;
}

bool Gravar_Config_NFe(const QString &file, const NFeSettings &s,
                       const os::SecretProtector &protector)
{
    text::IniFile ini;
    // The keys not written below survive only because the file is loaded before it is saved. That
    // covers the integration details too when habIntegracao is off: the old ones stay in the file.
    ini.load(file);
    bool ok = true;
    auto put = [&](const QString &section, const QString &key, const QString &value) {
        // setValue stands left of the && so that it still runs after an earlier failure; the other
        // way round, one refused key would skip all that follow.
        ok = ini.setValue(section, key, value) && ok;
    };
    auto putSecret = [&](const QString &section, const QString &key, const QString &value) {
        const QString stored = protector.protect(value);
        // A password that cannot be protected is not written in the clear.
        if (!value.isEmpty() && stored.isEmpty()) {
            // The key is left as the file had it and the whole save reports false, while the
            // remaining keys are still written.
            ok = false;
            return;
        }
        put(section, key, stored);
    };
    put(kCertificado, QStringLiteral("Caminho"), s.caminho);
    putSecret(kCertificado, QStringLiteral("Senha"), s.senha);
    put(kCertificado, QStringLiteral("NumSerie"), s.numSerie);

    put(kGeral, QStringLiteral("DANFE"), QString::number(s.danfe));
    put(kGeral, QStringLiteral("FormaEmissao"), QString::number(s.formaEmissao));
    put(kGeral, QStringLiteral("LogoMarca"), s.logoMarca);
    put(kGeral, QStringLiteral("Salvar"), flag(s.salvar));
    put(kGeral, QStringLiteral("PathSalvar"), s.pathSalvar);

    put(kWebService, QStringLiteral("UF"), s.uf);
    put(kWebService, QStringLiteral("Ambiente"), QString::number(s.ambiente));
    put(kWebService, QStringLiteral("Visualizar"), flag(s.visualizar));
    put(kWebService, QStringLiteral("CNPJAuth"), s.cnpjAuth);

    put(kIntegracao, QStringLiteral("habintegracao"), flag(s.habIntegracao));
    if (s.habIntegracao) {
        put(kIntegracao, QStringLiteral("tipo"), QString::number(s.tipoIntegracao));
        put(kIntegracao, QStringLiteral("dbname"), s.dbname);
        put(kIntegracao, QStringLiteral("hostname"), s.hostname);
        put(kIntegracao, QStringLiteral("port"), s.port);
        put(kIntegracao, QStringLiteral("username"), s.username);
        putSecret(kIntegracao, QStringLiteral("password"), s.password);
        put(kIntegracao, QStringLiteral("filial"), s.filial);
        put(kIntegracao, QStringLiteral("loja"), QString::number(s.loja));
        put(kIntegracao, QStringLiteral("cidade"), s.cidade);
    }

    put(kProxy, QStringLiteral("Host"), s.proxyHost);
    put(kProxy, QStringLiteral("Porta"), s.proxyPorta);
    put(kProxy, QStringLiteral("User"), s.proxyUser);
    putSecret(kProxy, QStringLiteral("Pass"), s.proxyPass);

    put(kEmail, QStringLiteral("Host"), s.smtpHost);
    put(kEmail, QStringLiteral("Port"), s.smtpPort);
    put(kEmail, QStringLiteral("User"), s.smtpUser);
    putSecret(kEmail, QStringLiteral("Pass"), s.smtpPass);
    put(kEmail, QStringLiteral("Assunto"), s.assunto);
    put(kEmail, QStringLiteral("SSL"), flag(s.ssl));
    put(kEmail, QStringLiteral("PadraoNFe"), s.padraoNFe);
    put(kEmail, QStringLiteral("Mensagem"), mensagemToHex(s.mensagem));
    // The save comes before the test of ok, so false can also mean that the file was written with
    // one key missing or unchanged.
    return ini.save(file) && ok;
}

void configureInvoiceComponent(nfe::services::TFisNFe &fisNFe, nfe::danfe::TFisNFeDANFEFR *danfe)
{
    using namespace nfe;
    auto &cfg = fisNFe.Configuracoes();
    cfg.Geral().setModeloDF(codes::TnfeModeloDF::moNFe);
    cfg.Geral().VersaoDF = codes::TnfeVersaoDF::ve400;
    cfg.Geral().setSSLLib(services::TSSLLib::libCustom);
    cfg.Geral().setSSLCryptLib(ssl::cryWinCrypt);
    cfg.Geral().setSSLHttpLib(services::TSSLHttpLib::httpWinINet);
    cfg.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
    cfg.Geral().setFormatoAlerta(
        QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    cfg.Geral().ValidarDigest = false;
    // The additional information carries the DIFAL note with its accents.
    cfg.Geral().RetirarAcentos = false;
    cfg.Arquivos().setPathSalvar(
        os::varentisPath(QStringLiteral("C:\\Varentis\\server\\nfe\\NFe\\")));
    cfg.Arquivos().setPathSchemas(os::programPath(QStringLiteral("Schemas\\")));
    const QString pastaNFe = os::varentisPath(QStringLiteral("C:\\Varentis\\server\\nfe\\NFe"));
    cfg.Arquivos().PathNFe = pastaNFe;
    cfg.Arquivos().PathInu = pastaNFe;
    cfg.Arquivos().PathEvento = pastaNFe;
    cfg.Arquivos().setSepararPorMes(true);
    cfg.Arquivos().EmissaoPathNFe = true;
    cfg.Arquivos().AdicionarLiteral = true;
    cfg.Arquivos().SalvarEvento = true;
    // A starting value only: applyNFeSettings passes the stored state later.
    cfg.WebServices().setUF(QStringLiteral("SP"));
    cfg.WebServices().AguardarConsultaRet = 30000;
    cfg.WebServices().AjustaAguardaConsultaRet = true;
    cfg.WebServices().QuebradeLinha = QStringLiteral("|");
    // Without a DANFE everything above is still applied, and a DANFE linked earlier is left alone.
    if (!danfe)
        return;
    danfe->setPathPDF(os::varentisPath(QStringLiteral("C:\\Varentis\\Server\\PDF\\")));
    danfe->setFastFile(os::programPath(QStringLiteral("nfe\\danfe\\DANFE.xml")));
    danfe->setFastFileEvento(os::programPath(QStringLiteral("nfe\\danfe\\EVENTOS.xml")));
    danfe->Sistema = QStringLiteral("Brovast");
    danfe->MargemSuperior = 8;
    danfe->MargemInferior = 8;
    danfe->MargemEsquerda = 6;
    danfe->MargemDireita = 5.1;
    danfe->CasasDecimais.setqCom(2);
    danfe->CasasDecimais.setvUnCom(2);
    danfe->CasasDecimais.MaskqCom = QStringLiteral(",0.00");
    danfe->CasasDecimais.MaskvUnCom = QStringLiteral(",0.00");
    // The kind stays at no generation until applyNFeSettings finds a code it can convert.
    danfe->TipoDANFE = codes::TnfeTipoImpressao::tiSemGeracao;
    // This link is what applyNFeSettings gets back from DANFE(); without it the stored kind and
    // logo are passed over.
    fisNFe.setDANFE(danfe);
}

void applyNFeSettings(nfe::services::TFisNFe &fisNFe, const NFeSettings &s)
{
    using namespace nfe;
    auto &cfg = fisNFe.Configuracoes();
    // The PFX file stands for the certificate store of the user; its password is the
    // protected "Senha".
    // A file named wins over the serial, which then only shows which certificate it holds;
    // without a file the serial is looked up on the tokens.
    cfg.Certificados().setNumeroSerie(s.numSerie);
    cfg.Certificados().setSenha(s.senha.toUtf8());
    // The path is emptied first, so that naming the same file again is still a change of value, as
    // when only the password was edited and the page saved.
    cfg.Certificados().setArquivoPFX(QString());
    cfg.Certificados().setArquivoPFX(s.caminho);
    // The file holds radio positions counted from 0 while the codes start at 1: position 0
    // (Normal) is converted from "1", position 4 (FSDA) from "5".
    setCode(cfg.Geral().FormaEmissao, codes::StrToTipoEmissao, s.formaEmissao + 1);
    cfg.Geral().Salvar = s.salvar;
    cfg.Arquivos().setPathSalvar(s.pathSalvar);
    cfg.Geral().setModeloDF(codes::TnfeModeloDF::moNFe);
    cfg.Geral().VersaoDF = codes::TnfeVersaoDF::ve400;
    cfg.WebServices().setUF(s.uf);
    // Position 0 gives code 1, production, and position 1 gives code 2, homologation. Reordering
    // the radio buttons of the page would therefore send notes to the other environment.
    setCode(cfg.WebServices().Ambiente, codes::StrToTipoAmbiente, s.ambiente + 1);
    cfg.WebServices().Visualizar = s.visualizar;
    cfg.WebServices().setProxyHost(s.proxyHost);
    cfg.WebServices().setProxyPort(s.proxyPorta);
    cfg.WebServices().setProxyUser(s.proxyUser);
    cfg.WebServices().setProxyPass(s.proxyPass);
    if (notes::TFisDFeDANFeReport *danfe = fisNFe.DANFE()) {
        setCode(danfe->TipoDANFE, codes::StrToTipoImpressao, s.danfe + 1);
        danfe->Logo = s.logoMarca;
    }
}

} // namespace kd::invoicing
