#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

// Hardware tokens and smart cards (A3) through their vendor's PKCS#11 module, by default
// p11-kit's proxy, which opens every module the system lists. The private key never
// leaves the token: signing hands the token the digest to sign.
namespace kd::nfe::ssl::pkcs11 {

class Modulo;

// One certificate found on a token; `temChave` when a key object of the same id is there,
// or may be behind the token's login.
struct CertificadoToken
{
    QString modulo;
    unsigned long slot = 0;
    QByteArray der;
    QByteArray id;
    bool temChave = false;
};

// Every certificate of every token present, read without logging in.
// A module that cannot be loaded has no certificates.
QList<CertificadoToken> certificadosDosTokens(const QString &modulo);

enum class ResultadoPIN { ok, errado, bloqueado, outro };

// An open session on the token that holds one certificate, for as long as it is loaded.
class Sessao
{
public:
    // Raises when the module or the slot is gone.
    explicit Sessao(const CertificadoToken &certificado);
    ~Sessao();
    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;

    // Logs the process in (the PIN stays on the token until logout); `codigo` gets the
    // module's return value.
    ResultadoPIN entrar(const QByteArray &pin, unsigned long &codigo);
    void sair();
    // Whether the private key can be reached now (after a login, of this or another session).
    bool chaveAcessivel();
    // RSA with PKCS #1 v1.5 padding over `entrada` (a DigestInfo), or raw RSA when `bruto`.
    // Empty on failure, with `codigo` holding the module's return value.
    QByteArray assinar(const QByteArray &entrada, bool bruto, unsigned long &codigo);

private:
    unsigned long chavePrivada(unsigned long &codigo);

    std::shared_ptr<Modulo> m_modulo;
    unsigned long m_sessao = 0;
    QByteArray m_id;
    std::mutex m_mutex; // a session takes one call at a time
};

} // namespace kd::nfe::ssl::pkcs11
