#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/services/ssl/tdfessl.h"
#include "nfe/services/tconfiguracoes.h"
#include "nfe/services/tfismail.h"
#include "platform/text/inifile.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QIODevice;

// The base of every fiscal-document component: its settings, the certificate facade, the
// services table with its address and version look-up, the schema-file look-up, the writing
// of XML files, e-mail, the log hook and the error rule. Every failure goes through
// GerarException: the log hook sees "ERRO: " + the message first and may mark it handled, in
// which case the operation returns false instead of raising kd::nfe::EFisDFeException.
namespace kd::nfe::services {

// The log hook: a message and whether the hook took care of it.
using TFisGerarLog = std::function<void(const QString &msg, bool &tratado)>;
// Replaces the HTTPS post of the web services: the reply and the two codes come back.
using TFisTransmit = std::function<void(
    const QByteArray &dados, const QString &url, const QString &soapAction,
    const QString &mimeType, QByteArray &resposta, int &httpResultCode, int &internalErrorCode)>;
// After a failed post: retry it, or go on with an empty reply.
using TFisTransmitError = std::function<void(
    int httpError, int internalError, const QString &url, const QByteArray &dadosEnviados,
    const QString &soapAction, bool &retentar, bool &tratado)>;

class TFisDFe
{
public:
    TFisDFe();
    virtual ~TFisDFe();
    TFisDFe(const TFisDFe &) = delete;
    TFisDFe &operator=(const TFisDFe &) = delete;

    TConfiguracoes &Configuracoes() { return *m_configuracoes; }
    const TConfiguracoes &Configuracoes() const { return *m_configuracoes; }
    ssl::TDFeSSL &SSL() { return *m_ssl; }

    // Not owned; empty again when the mail component goes.
    TFisMail *MAIL() const { return m_mail.data(); }
    void setMAIL(TFisMail *value) { m_mail = value; }

    TFisGerarLog OnGerarLog;
    TFisTransmit OnTransmit;
    TFisTransmitError OnTransmitError;
    // The clock of file names, expiry checks and receipt times, and the pause between
    // polls; tests set their own.
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };
    std::function<void(int ms)> Aguardar;

    // One operation at a time: the thread that runs one holds the component (nested calls
    // of that thread too); another thread is refused until it ends.
    bool iniciarOperacao(std::thread::id dono = std::this_thread::get_id());
    void encerrarOperacao();
    bool ocupado() const;
    void setOnAntesDeAssinar(ssl::TDFeSSLAntesDeAssinar value) { m_ssl->AntesDeAssinar = value; }

    void FazerLog(const QString &msg, bool &tratado);
    // Raises EFisDFeException unless the log hook marked the message handled.
    void GerarException(const QString &msg, const std::exception *e = nullptr);

    // Writes an XML text as a UTF-8 file: complete or not at all. False when the failure
    // was handled by the log hook.
    bool Gravar(const QString &nomeArquivo, const QByteArray &conteudoXML,
                const QString &aPath = {}, bool conteudoEhUTF8 = true);

    virtual void EnviarEmail(const QString &sPara, const QString &sAssunto,
                             const QStringList &sMensagem, const QStringList &sCC,
                             const QStringList &anexos, QIODevice *streamNFe,
                             const QString &nomeArq, const QStringList &sReplyTo);

    virtual QString GetNomeModeloDFe() const { return {}; }
    virtual QString GetNameSpaceURI() const { return {}; }

    // The services table, read once into memory; `soUmaVez` false reads it again.
    virtual void CarregarTabelaServicos(bool soUmaVez = true);
    const text::IniFile &TabelaServicos() const { return m_servicos; }

    void LerServicoDeParams(const QString &modeloDFe, const QString &uf,
                            codes::TnfeTipoAmbiente tipoAmbiente, const QString &nomeServico,
                            double &versao, QString &url, QString &servico, QString &soapAction);
    void LerServicoDeParams(const QString &modeloDFe, const QString &uf,
                            codes::TnfeTipoAmbiente tipoAmbiente, const QString &nomeServico,
                            double &versao, QString &url);
    virtual double LerVersaoDeParams(const QString &modeloDFe, const QString &uf,
                                     codes::TnfeTipoAmbiente tipoAmbiente,
                                     const QString &nomeServico, double versaoBase);
    virtual QString LerURLDeParams(const QString &modeloDFe, const QString &uf,
                                   codes::TnfeTipoAmbiente tipoAmbiente,
                                   const QString &nomeServico, double versaoBase);
    void LerServicoChaveDeParams(const QString &nomeSessao, const QString &nomeServico,
                                 double &versao, QString &url);
    void LerDeParams(const QString &nomeSessao, const QString &nomeServico, double &versao,
                     QString &servico);

    virtual QString NomeSchemaDoServico(const QString &) const { return {}; }
    // The full path of the schema file for the version (or the best one below it, which
    // `versao` then holds), or empty.
    virtual QString LocalizarArquivoSchema(const QString &nomeSchema, double &versao);
    virtual QString VersaoDoArquivoSchema(const QString &nomeArquivo) const;
    virtual QString VersaoParaTexto(double versao) const;
    virtual double TextoParaVersao(const QString &texto) const;

protected:
    // Called by the derived constructor once its settings object exists.
    void iniciar(std::unique_ptr<TConfiguracoes> configuracoes);

private:
    std::unique_ptr<TConfiguracoes> m_configuracoes;
    std::unique_ptr<ssl::TDFeSSL> m_ssl;
    QPointer<TFisMail> m_mail;
    text::IniFile m_servicos{text::IniFile::Encoding::Utf8};
    bool m_servicosCarregados = false;
    QStringList m_schemas;
    QString m_pastaSchemas;
    mutable std::mutex m_operacaoMutex;
    std::thread::id m_operando;
    int m_profundidade = 0;
};

} // namespace kd::nfe::services
