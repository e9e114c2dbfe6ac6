#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// The HTTP back-ends of the certificate facade and the send thread. Every back-end but
// `httpNone` posts over libcurl with the facade's certificate, proxy, TLS version and
// time-out; `httpNone` sends nothing and answers HTTP code 0. `Enviar` raises
// kd::nfe::EFisDFeException "Erro Interno: ..." for a transport failure or a reply status
// outside 200 to 202, ending with the transport's description and the reply body.
namespace kd::nfe::ssl {

enum class TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLType {
    LT_all,
    LT_SSLv2,
    LT_SSLv3,
    LT_TLSv1,
    LT_TLSv1_1,
    LT_TLSv1_2,
    LT_TLSv1_3,
    LT_SSHv2
};

class TDFeSSL;
struct ConexaoHTTP;

class TDFeSSLHttpClass
{
public:
    explicit TDFeSSLHttpClass(TDFeSSL &owner);
    virtual ~TDFeSSLHttpClass();
    TDFeSSLHttpClass(const TDFeSSLHttpClass &) = delete;
    TDFeSSLHttpClass &operator=(const TDFeSSLHttpClass &) = delete;

    QByteArray DataResp;
    QByteArray DataReq;
    QStringList HeaderReq; // "Name: value"
    QStringList HeaderResp;
    QString URL;
    QString Method;
    QString MimeType;
    QString SoapAction;
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;

    virtual void ConfigurarConexao();
    virtual QString LastErrorDesc() const { return m_lastErrorDesc; }
    virtual void Execute();
    // From any thread: cuts the running request short.
    virtual void Abortar() {}

    void Clear();
    void HTTPMethod(const QString &aMethod, const QString &aURL);
    QByteArray Enviar(const QByteArray &conteudoXML, const QString &aURL,
                      const QString &aSoapAction, const QString &aMimeType,
                      const QString &aAuthorizationHeader);

    // Takes the facade's certificate, proxy, TLS version and time-out now, on the calling
    // thread; later requests of this object keep them (the send thread's object).
    void FixarConexao();

protected:
    // The facade's settings of now, or the fixed ones.
    const ConexaoHTTP &conexao();

    TDFeSSL &m_owner;
    QString m_lastErrorDesc;

private:
    std::unique_ptr<ConexaoHTTP> m_conexao;
    bool m_conexaoFixa = false;
};

std::unique_ptr<TDFeSSLHttpClass> newHttpClass(TDFeSSL &owner, TSSLHttpLib lib);

// One send on a worker thread. The thread owns its HTTP object and shares the facade's
// lock; an abandoned thread is cut short by Abort and joined by whoever destroys it.
class TDFeSendThread
{
public:
    // Raises "TDFeSendThread, parâmetros inválidos" without facade, content or URL.
    TDFeSendThread(TDFeSSL *aDFeSSL, TSSLHttpLib lib, const QByteArray &aConteudoXML,
                   const QString &aURL, const QString &aSoapAction, const QString &aMimeType,
                   const QString &aAuthorizationHeader = {});
    ~TDFeSendThread();
    TDFeSendThread(const TDFeSendThread &) = delete;
    TDFeSendThread &operator=(const TDFeSendThread &) = delete;

    void Abort();
    bool Done() const;
    QByteArray Response() const;
    QString ExceptMessage() const;
    // Waits at most `ms` for the thread to end; true when it ended.
    bool esperar(int ms) const;

private:
    void run();

    std::unique_ptr<TDFeSSLHttpClass> m_http;
    std::shared_ptr<std::mutex> m_lock;
    QByteArray m_conteudo;
    QString m_url, m_soapAction, m_mimeType, m_authorization;
    mutable std::mutex m_estado;
    mutable std::condition_variable m_terminou;
    QByteArray m_response;
    QString m_exceptMessage;
    std::atomic<bool> m_done{false};
    bool m_terminado = false;
    std::thread m_thread;
};

} // namespace kd::nfe::ssl
