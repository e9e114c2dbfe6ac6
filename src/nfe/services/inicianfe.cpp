/*
 * Fills the component's configuration in two stages: ConfigurarComponenteDoModulo writes fixed
 * values, and Inicia_NFe writes what it reads from the settings file together with a few
 * constants. Both set the state and PathSalvar, so the call made last decides them. Nothing is
 * kept here between calls; the component's configuration is the only state the two share.
 */
#include "nfe/services/inicianfe.h"

#include "nfe/model/notes/tfisdfedanfereport.h"
#include "nfe/services/tfisnfe.h"
#include "platform/os/paths.h"
#include "platform/os/secretprotector.h"
#include "platform/text/inifile.h"

namespace kd::nfe::services {

QString ArquivoConfiguracaoNFe()
{
    // The two parts are joined without a separator, so the folder has to come with its trailing
    // one.
    return os::sDiretorioAplicacao() + QStringLiteral("Kardomir.ini");
}

void Inicia_NFe(TFisNFe &fisNFe, const QString &arquivo)
{
    text::IniFile ini;
    ini.load(arquivo);
    // Flags are read as integers: the default goes in as 1 or 0, and a result other than 0 counts
    // as true, so 2 works like 1.
    auto lerBool = [&ini](const QString &sessao, const QString &chave, bool padrao) {
        return ini.intValue(sessao, chave, padrao ? 1 : 0) != 0;
    };
    const QString certificado = QStringLiteral("Certificado");
    const QString geral = QStringLiteral("Geral");
    const QString webService = QStringLiteral("WebService");

    TConfiguracoesNFe &cfg = fisNFe.Configuracoes();
    cfg.Certificados().setArquivoPFX(ini.value(certificado, QStringLiteral("Caminho")));
    // The settings page stores the password protected for this user; a clear one still reads.
    cfg.Certificados().setSenha(
        os::SecretProtector().unprotect(ini.value(certificado, QStringLiteral("Senha"))).toUtf8());
    cfg.Certificados().setNumeroSerie(ini.value(certificado, QStringLiteral("NumSerie")));

    cfg.Geral().FormaEmissao = codes::TnfeTipoEmissao::teNormal;
    cfg.Geral().Salvar = lerBool(geral, QStringLiteral("Salvar"), true);
    cfg.Arquivos().setPathSalvar(ini.value(geral, QStringLiteral("PathSalvar")));

    cfg.Geral().setModeloDF(codes::TnfeModeloDF::moNFe);
    cfg.Geral().VersaoDF = codes::TnfeVersaoDF::ve400;

    // This replaces the "SP" set by ConfigurarComponenteDoModulo, with "AL" when the file has no
    // UF.
    cfg.WebServices().setUF(ini.value(webService, QStringLiteral("UF"), QStringLiteral("AL")));
    cfg.WebServices().Ambiente = codes::TnfeTipoAmbiente::taProducao;
    cfg.WebServices().Visualizar = lerBool(webService, QStringLiteral("Visualizar"), false);

    // The report is optional. It has to be attached before this call to receive the layout and the
    // logo; with a null pointer both are skipped.
    if (notes::TFisDFeDANFeReport *danfe = fisNFe.DANFE()) {
        danfe->TipoDANFE = codes::TnfeTipoImpressao::tiRetrato;
        danfe->Logo = ini.value(geral, QStringLiteral("LogoMarca"));
    }
}

void ConfigurarComponenteDoModulo(TFisNFe &fisNFe)
{
    TConfiguracoesNFe &cfg = fisNFe.Configuracoes();
    cfg.Geral().setSSLLib(TSSLLib::libCustom);
    cfg.Geral().setSSLCryptLib(ssl::cryWinCrypt);
    cfg.Geral().setSSLHttpLib(TSSLHttpLib::httpWinINet);
    cfg.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
    cfg.Geral().ValidarDigest = false;
    cfg.Geral().VersaoQRCode = codes::TnfeVersaoQrCode::veqr000;
    cfg.Arquivos().setPathSalvar(
        os::varentisPath(QStringLiteral("C:\\Varentis\\server\\nfe\\NFe\\")));
    // The schemas stay in the program folder's "Schemas", where the program ships them.
    cfg.Arquivos().AdicionarLiteral = true;
    cfg.Arquivos().setSepararPorMes(true);
    cfg.Arquivos().EmissaoPathNFe = true;
    cfg.Arquivos().SalvarEvento = true;
    // The same folder as PathSalvar above, but without the trailing backslash; the three paths
    // below share it.
    const QString pastaNFe = os::varentisPath(QStringLiteral("C:\\Varentis\\server\\nfe\\NFe"));
    cfg.Arquivos().PathNFe = pastaNFe;
    cfg.Arquivos().PathInu = pastaNFe;
    cfg.Arquivos().PathEvento = pastaNFe;
    cfg.WebServices().setUF(QStringLiteral("SP"));
    cfg.WebServices().AguardarConsultaRet = 30000;
    cfg.WebServices().AjustaAguardaConsultaRet = true;
}

} // namespace kd::nfe::services
