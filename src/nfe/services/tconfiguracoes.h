#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/eventcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/services/ssl/tdfessl.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kd::text {
class IniFile;
} // namespace kd::text

// The settings tree of a fiscal-document component: general options, web services,
// certificate, files and folders, technical responsible. Setters that normalise or that the
// certificate facade needs at once are functions; plain values are fields. The whole tree
// lives in one header because every group refers to its settings object and the NF-e groups
// extend the generic ones. Failures raise kd::nfe::EFisDFeException (LerParams of a missing
// file, the built-in table missing).
namespace kd::nfe::services {

class TFisDFe;
class TConfiguracoes;

enum class TSSLLib {
    libNone,
    libOpenSSL,
    libCapicom,
    libCapicomDelphiSoap,
    libWinCrypt,
    libCustom
};
// The facade's own enumerations: the settings hand them over unchanged.
using TSSLHttpLib = ssl::TSSLHttpLib;
using TSSLType = ssl::TSSLType;
enum class TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

// "(nenhum)", "CNPJ", "Modelo", "Data", "Literal"; opIE has no text.
QString TagOrdenacaoPathToStr(TTagOrdenacaoPath value);

// The reversible scramble of the stored passwords: byte i is xor-ed with key byte
// (i mod L, or L), except where the two are equal. Empty text or key: unchanged.
QByteArray StrCrypt(const QByteArray &text, const QByteArray &key);

inline const QString FormatoAlertaPadrao = QStringLiteral(
    "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

class TGeralConf
{
public:
    explicit TGeralConf(TConfiguracoes &owner);
    virtual ~TGeralConf() = default;

    TSSLLib SSLLib() const { return m_sslLib; }
    void setSSLLib(TSSLLib value);
    ssl::TSSLCryptLib SSLCryptLib() const { return m_cryptLib; }
    void setSSLCryptLib(ssl::TSSLCryptLib value);
    TSSLHttpLib SSLHttpLib() const { return m_httpLib; }
    void setSSLHttpLib(TSSLHttpLib value);
    ssl::TSSLXmlSignLib SSLXmlSignLib() const { return m_xmlSignLib; }
    void setSSLXmlSignLib(ssl::TSSLXmlSignLib value);

    codes::TnfeTipoEmissao FormaEmissao = codes::TnfeTipoEmissao::teNormal;
    int FormaEmissaoCodigo() const;
    bool Salvar = true;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    // The stored template only when it holds a placeholder, else the default.
    QString FormatoAlerta() const;
    void setFormatoAlerta(const QString &value) { m_formatoAlerta = value; }

    virtual void Assign(const TGeralConf &source);
    virtual void GravarIni(text::IniFile &ini) const;
    virtual void LerIni(const text::IniFile &ini);

protected:
    TConfiguracoes &m_owner;

private:
    void derivarSSLLib();

    TSSLLib m_sslLib = TSSLLib::libNone;
    ssl::TSSLCryptLib m_cryptLib = ssl::cryNone;
    TSSLHttpLib m_httpLib = TSSLHttpLib::httpNone;
    ssl::TSSLXmlSignLib m_xmlSignLib = ssl::xsNone;
    QString m_formatoAlerta = FormatoAlertaPadrao;
    bool m_derivarSSLLib = true;
};

class TGeralConfNFe : public TGeralConf
{
public:
    using TGeralConf::TGeralConf;

    codes::TnfeModeloDF ModeloDF() const { return m_modelo; }
    void setModeloDF(codes::TnfeModeloDF value);
    int ModeloDFCodigo() const { return m_modeloCodigo; }
    codes::TnfeVersaoDF VersaoDF = codes::TnfeVersaoDF::ve400;
    bool AtualizarXMLCancelado = false;
    // At least six digits, zero-filled; a longer number keeps its first six.
    QString IdCSC() const { return m_idCSC; }
    void setIdCSC(const QString &value);
    QString CSC() const { return m_csc; }
    void setCSC(const QString &value);
    codes::TnfeVersaoQrCode VersaoQRCode = codes::TnfeVersaoQrCode::veqr200;
    bool CamposFatObrigatorios = true;
    codes::TForcarGeracaoTag ForcarGerarTagRejeicao938 = codes::TForcarGeracaoTag::fgtNunca;

    void Assign(const TGeralConf &source) override;
    void GravarIni(text::IniFile &ini) const override;
    void LerIni(const text::IniFile &ini) override;

private:
    codes::TnfeModeloDF m_modelo = codes::TnfeModeloDF::moNFe;
    int m_modeloCodigo = 55;
    QString m_idCSC;
    QString m_csc;
};

class TWebServicesConf
{
public:
    explicit TWebServicesConf(TConfiguracoes &owner);
    virtual ~TWebServicesConf() = default;

    // One of the 27 units, as written in capitals; anything else changes nothing.
    QString UF() const { return m_uf; }
    void setUF(const QString &value);
    int UFCodigo() const { return m_ufCodigo; }
    codes::TnfeTipoAmbiente Ambiente = codes::TnfeTipoAmbiente::taHomologacao;
    int AmbienteCodigo() const { return Ambiente == codes::TnfeTipoAmbiente::taProducao ? 1 : 2; }
    bool Visualizar = false;

    QString ProxyHost() const { return m_proxyHost; }
    void setProxyHost(const QString &value) { m_proxyHost = value; }
    QString ProxyPort() const { return m_proxyPort; }
    void setProxyPort(const QString &value) { m_proxyPort = value; }
    QString ProxyUser() const { return m_proxyUser; }
    void setProxyUser(const QString &value) { m_proxyUser = value; }
    QString ProxyPass() const { return m_proxyPass; }
    void setProxyPass(const QString &value) { m_proxyPass = value; }

    unsigned AguardarConsultaRet = 0;
    int Tentativas() const { return m_tentativas; }
    void setTentativas(int value) { m_tentativas = value <= 0 ? 5 : value; }
    unsigned IntervaloTentativas() const { return m_intervalo; }
    void setIntervaloTentativas(unsigned value) { m_intervalo = value < 1000 ? 1000 : value; }
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    QStringList Params;
    int TimeOut = 5000;
    bool TimeOutPorThread = false;
    QString QuebradeLinha = QStringLiteral("|");
    xml::TTimeZoneConf TimeZoneConf;
    TSSLType SSLType = TSSLType::LT_all;
    QString ResourceName = QStringLiteral("FisServicos");
    // The host name of Rio Grande do Sul's virtual authority, whose status replies may carry
    // a receipt time one hour ahead; empty: no correction.
    QString HostAutorizadorVirtualRS;
    // The largest document a distributed item may unpack to, in bytes; a larger one is
    // refused as damaged, so a hostile reply cannot fill the memory.
    int LimiteDescompactacao = 10 * 1024 * 1024;

    // The authorities the HTTPS transport trusts besides the system's: by default the
    // ICP-Brasil chain shipped in the program folder. Passed to the facade at once.
    QString ArquivoCA() const;
    void setArquivoCA(const QString &value);

    // The services table text: the file of Arquivos.IniServicos, else the built-in copy.
    virtual QStringList LerParamsArquivo() const;
    virtual QStringList LerParamsRecurso() const;
    virtual void LerParams();

    virtual void Assign(const TWebServicesConf &source);
    virtual void GravarIni(text::IniFile &ini) const;
    virtual void LerIni(const text::IniFile &ini);

private:
    TConfiguracoes &m_owner;
    QString m_uf = QStringLiteral("SP");
    int m_ufCodigo = 35;
    QString m_proxyHost, m_proxyPort, m_proxyUser, m_proxyPass;
    int m_tentativas = 5;
    unsigned m_intervalo = 1000;
    QString m_arquivoCA;
};

class TCertificadosConf
{
public:
    explicit TCertificadosConf(TConfiguracoes &owner);
    virtual ~TCertificadosConf() = default;

    QString URLPFX() const { return m_urlPFX; }
    void setURLPFX(const QString &value);
    QString ArquivoPFX() const { return m_arquivoPFX; }
    void setArquivoPFX(const QString &value);
    QByteArray DadosPFX() const { return m_dadosPFX; }
    void setDadosPFX(const QByteArray &value);
    QString NumeroSerie() const { return m_numeroSerie; }
    void setNumeroSerie(const QString &value);
    // Kept scrambled under an in-memory key that a different password renews.
    QByteArray Senha() const;
    void setSenha(const QByteArray &value);
    QByteArray ChaveSenha() const { return m_chave; }
    bool VerificarValidade = true;

    virtual void Assign(const TCertificadosConf &source);
    virtual void GravarIni(text::IniFile &ini) const;
    virtual void LerIni(const text::IniFile &ini);

private:
    TConfiguracoes &m_owner;
    QString m_urlPFX, m_arquivoPFX, m_numeroSerie;
    QByteArray m_dadosPFX;
    QByteArray m_senha;
    QByteArray m_chave;
};

struct TDownloadConf
{
    QString PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf
{
public:
    explicit TArquivosConf(TConfiguracoes &owner);
    virtual ~TArquivosConf() = default;

    // Trimmed, ending with "/"; an empty folder reads as the program folder's default.
    QString PathSalvar() const;
    void setPathSalvar(const QString &value) { m_pathSalvar = value; }
    QString PathSchemas() const;
    void setPathSchemas(const QString &value) { m_pathSchemas = value; }
    QString IniServicos() const;
    void setIniServicos(const QString &value) { m_iniServicos = value; }

    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes() const { return m_porMes; }
    void setSepararPorMes(bool value);
    bool SepararPorDia() const { return m_porDia; }
    void setSepararPorDia(bool value);
    // Filled once from the flags by the first GetPath when empty.
    std::vector<TTagOrdenacaoPath> OrdenacaoPath;
    TDownloadConf DownloadDFe;

    // The folders, each created with its parents and returned without a final "/".
    QString GetPath(const QString &aPath, const QString &aLiteral, const QString &cnpj,
                    const QString &ie, const QDateTime &data, const QString &modeloDescr = {});
    QString GetPathDownload(const QString &xNome, const QString &cnpj, const QString &ie,
                            const QDateTime &data);
    QString GetPathDownloadEvento(codes::TnfeTpEvento tipoEvento, const QString &xNome,
                                  const QString &cnpj, const QString &ie, const QDateTime &data);

    virtual void Assign(const TArquivosConf &source);
    virtual void GravarIni(text::IniFile &ini) const;
    virtual void LerIni(const text::IniFile &ini);

protected:
    TConfiguracoes &m_owner;

private:
    QString baseDownload(const QString &xNome);

    QString m_pathSalvar, m_pathSchemas, m_iniServicos;
    bool m_porMes = false;
    bool m_porDia = false;
};

class TArquivosConfNFe : public TArquivosConf
{
public:
    using TArquivosConf::TArquivosConf;

    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SalvarApenasNFeProcessadas = false;
    bool NormatizarMunicipios = false;
    QString PathNFe, PathInu, PathEvento, PathArquivoMunicipios;

    // Modelo 55, 65 or 0 (the component's model); any other gives an empty text.
    QString GetPathNFe(const QDateTime &data = {}, const QString &cnpj = {},
                       const QString &ie = {}, int modelo = 0);
    QString GetPathInu(const QString &cnpj = {}, const QString &ie = {});
    QString GetPathEvento(codes::TnfeTpEvento tipoEvento, const QString &cnpj = {},
                          const QString &ie = {}, const QDateTime &data = {});

    void Assign(const TArquivosConf &source) override;
    void GravarIni(text::IniFile &ini) const override;
    void LerIni(const text::IniFile &ini) override;
};

struct TRespTecConf
{
    int IdCSRT = 0;
    QString CSRT;
};

class TConfiguracoes
{
public:
    // `owner` null: nothing reaches a facade and folders take no model or certificate.
    explicit TConfiguracoes(TFisDFe *owner);
    virtual ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes &) = delete;
    TConfiguracoes &operator=(const TConfiguracoes &) = delete;

    TFisDFe *Owner() const { return m_owner; }
    TGeralConf &Geral() { return *m_geral; }
    TWebServicesConf &WebServices() { return *m_webServices; }
    TCertificadosConf &Certificados() { return *m_certificados; }
    TArquivosConf &Arquivos() { return *m_arquivos; }
    TRespTecConf &RespTec() { return m_respTec; }
    const TGeralConf &Geral() const { return *m_geral; }
    const TWebServicesConf &WebServices() const { return *m_webServices; }
    const TCertificadosConf &Certificados() const { return *m_certificados; }
    const TArquivosConf &Arquivos() const { return *m_arquivos; }
    const TRespTecConf &RespTec() const { return m_respTec; }

    QString SessaoIni;
    // Protects the passwords, CSC and CSRT in the file; empty: none of them is written.
    QByteArray ChaveCryptINI;

    virtual void Assign(const TConfiguracoes &source);
    virtual void GravarIni(text::IniFile &ini) const;
    virtual void LerIni(const text::IniFile &ini);
    // The settings file written through a save-and-rename, readable by the user alone.
    bool GravarIni(const QString &arquivo) const;
    bool LerIni(const QString &arquivo);

    // Replaces WebServices().Params with the lines of a file.
    void LerParams(const QString &nomeArqParams);

    ssl::TDFeSSL *facade() const;

protected:
    std::unique_ptr<TGeralConf> m_geral;
    std::unique_ptr<TWebServicesConf> m_webServices;
    std::unique_ptr<TCertificadosConf> m_certificados;
    std::unique_ptr<TArquivosConf> m_arquivos;
    TRespTecConf m_respTec;

private:
    TFisDFe *m_owner;
};

class TConfiguracoesNFe : public TConfiguracoes
{
public:
    explicit TConfiguracoesNFe(TFisDFe *owner);

    TGeralConfNFe &Geral() { return static_cast<TGeralConfNFe &>(*m_geral); }
    TArquivosConfNFe &Arquivos() { return static_cast<TArquivosConfNFe &>(*m_arquivos); }
    const TGeralConfNFe &Geral() const { return static_cast<const TGeralConfNFe &>(*m_geral); }
    const TArquivosConfNFe &Arquivos() const
    {
        return static_cast<const TArquivosConfNFe &>(*m_arquivos);
    }
};

} // namespace kd::nfe::services
