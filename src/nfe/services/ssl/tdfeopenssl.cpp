/*
 * Implements certificate loading, hashing, signing and verification on OpenSSL, for keys held in
 * memory and for keys held in a token. A certificate comes from PKCS#12 data, a token or bare
 * X.509 bytes; each loader first calls release, then stores the new handles and lets fill derive
 * the certificate's data from them. PreencherDadosCertificado also hands the PIN to the token, and
 * CalcHash and ValidarHash load a certificate through the owner when they need one. Instances
 * share a list of serials already logged in, guarded by a mutex, and release removes a serial from
 * it.
 */
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/backends.h"
#include "nfe/services/ssl/tokenkey.h"
#include "nfe/services/ssl/tokenpkcs11.h"
#include "validators/tfisvalidador.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QMutex>
#include <QTimeZone>

#include <ctime>
#include <mutex>

namespace kd::nfe::ssl {

namespace {

// Never returns: the cases of definirPIN that end in this call have no break and rely on it.
[[noreturn]] void raiseOpenSsl(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

// Older company certificates use RC2 and 3DES, kept by OpenSSL 3 in its legacy provider.
void loadProvidersOnce()
{
    // Once any provider is loaded explicitly, OpenSSL no longer loads the default one by itself,
    // so both are named here. Without the second call the ordinary algorithms would be missing.
    static std::once_flag once;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
    });
}

const char *digestName(TSSLDgst digest)
{
    switch (digest) {
    case dgstMD2:
        return "md2";
    case dgstMD4:
        return "md4";
    case dgstMD5:
        return "md5";
    case dgstRMD160:
        return "rmd160";
    case dgstSHA:
        return "sha";
    case dgstSHA1:
        return "sha1";
    case dgstSHA256:
        return "sha256";
    case dgstSHA512:
        return "sha512";
    }
    return "sha1";
}

QString nameText(const X509_NAME *name)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // Components are joined with a comma and a space, and their text is converted to UTF-8, which
    // fromUtf8 below expects.
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied into the string before it is freed.
    const QString text = QString::fromUtf8(data, size);
    BIO_free(bio);
    return text;
}

// The serial as its DER content: a leading 00 stays where the top bit is set.
QString serialText(const X509 *cert)
{
    const ASN1_INTEGER *serial = X509_get0_serialNumber(cert);
    unsigned char *der = nullptr;
    const int size = i2d_ASN1_INTEGER(serial, &der);
    QString out;
    if (size > 2) {
        // Tag, then a short or long length.
        int pos = 1;
        const unsigned char len = der[pos++];
        // In the long form the low seven bits count the length bytes that follow, and these are
        // skipped too. For 02 03 00 A1 B2 the length is 03, pos ends at 2 and the text is
        // "00A1B2".
        if (len & 0x80)
            pos += len & 0x7F;
        out = QString::fromLatin1(
            QByteArray(reinterpret_cast<char *>(der) + pos, size - pos).toHex().toUpper());
    }
    OPENSSL_free(der);
    return out;
}

QString digits(const QByteArray &text)
{
    QString out;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            out += QLatin1Char(c);
    return out;
}

// The ICP-Brasil holder data in the subject alternative names: 2.16.76.1.3.3 is the
// company's CNPJ, 2.16.76.1.3.1 the person's birth date followed by the CPF.
QString cnpjFromOtherName(X509 *cert)
{
    auto *names = static_cast<GENERAL_NAMES *>(
        X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!names)
        return {};
    QString cnpj, cpf;
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME *gn = sk_GENERAL_NAME_value(names, i);
        if (gn->type != GEN_OTHERNAME)
            continue;
        char oid[64];
        // The last argument asks for the dotted number even when OpenSSL knows a name for the OID,
        // since the comparisons below are made on numbers.
        OBJ_obj2txt(oid, sizeof oid, gn->d.otherName->type_id, 1);
        const ASN1_TYPE *value = gn->d.otherName->value;
        // For these types the union does not hold an ASN1_STRING, so reading asn1_string would
        // interpret something else as a pointer.
        if (!value || value->type == V_ASN1_BOOLEAN || value->type == V_ASN1_NULL
            || value->type == V_ASN1_OBJECT)
            continue;
        const ASN1_STRING *s = value->value.asn1_string;
        const QByteArray bytes(reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)),
                               ASN1_STRING_length(s));
        // Only the digits are kept, so separators do not shift the positions. In the person's
        // entry the date fills digits 0 to 7 and the CPF digits 8 to 18, hence the minimum of 19.
        const QString d = digits(bytes);
        if (qstrcmp(oid, "2.16.76.1.3.3") == 0 && d.size() >= 14)
            cnpj = d.left(14);
        else if (qstrcmp(oid, "2.16.76.1.3.1") == 0 && d.size() >= 19)
            cpf = d.mid(8, 11);
    }
    GENERAL_NAMES_free(names);
    // An empty answer from the validator means the number is accepted. The company's number wins
    // over the person's when both are present and valid.
    if (!cnpj.isEmpty() && validators::ValidarCNPJ(cnpj.toStdString()).empty())
        return cnpj;
    if (!cpf.isEmpty() && validators::ValidarCPF(cpf.toStdString()).empty())
        return cpf;
    return {};
}

void preencherDados(X509 *cert, TDadosCertificado &d)
{
    d.Clear();
    d.NumeroSerie = serialText(cert);
    d.setSubjectName(nameText(X509_get_subject_name(cert)));
    // Tested after the subject has been set: the alternative names are consulted only if the CNPJ
    // is still empty at this point.
    if (d.CNPJ.isEmpty())
        d.CNPJ = cnpjFromOtherName(cert);
    d.setIssuerName(nameText(X509_get_issuer_name(cert)));
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so 125 and 11 mean December 2025. The
    // certificate's time is UTC and is stored as local time; if it cannot be read, DataVenc stays
    // as Clear left it.
    if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &tm) == 1)
        d.DataVenc = QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                               QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC)
                         .toLocalTime();
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    X509_digest(cert, EVP_sha1(), sha1, &size);
    // SHA-1 gives 20 bytes, written as 40 uppercase hexadecimal digits.
    d.ThumbPrint = QString::fromLatin1(
        QByteArray(reinterpret_cast<char *>(sha1), int(size)).toHex().toUpper());
    unsigned char *der = nullptr;
    const int derSize = i2d_X509(cert, &der);
    d.DERBase64 = QString::fromLatin1(
        QByteArray(reinterpret_cast<char *>(der), derSize).toBase64());
    OPENSSL_free(der);
}

// The serials whose PIN this process has handed to their token. A login holds for the
// whole process, so two facades on one certificate share it.
QMutex mutexSeries;
// Each serial is followed by a comma, which the search and the removal both include. Touch it only
// while holding mutexSeries.
QString seriesComPIN;

// The caller must already hold mutexSeries; locking it here as well would block, as the mutex is
// not recursive.
bool serieComPIN(const QString &serie)
{
    return seriesComPIN.contains(serie + QLatin1Char(','));
}

QString textoErroToken(unsigned long codigo)
{
    // Eight hexadecimal digits padded with zeros: the code 0xA0 is shown as 000000A0.
    return QStringLiteral("%1").arg(codigo, 8, 16, QLatin1Char('0')).toUpper();
}

// Owns the key and the certificate, and shares the token session. A null m_sessao means the
// certificate did not come from a token; a null m_key means that only public operations are
// possible.
class TDFeOpenSSL : public TDFeSSLCryptClass
{
public:
    // As `cryWinCrypt`, it speaks with the CryptoAPI back-end's class name and messages.
    TDFeOpenSSL(TDFeSSL &owner, bool winCrypt)
        : TDFeSSLCryptClass(owner)
        , m_winCrypt(winCrypt)
    {
    }
    ~TDFeOpenSSL() override { release(); }
    QString className() const override
    {
        return m_winCrypt ? QStringLiteral("TDFeWinCrypt") : QStringLiteral("TDFeOpenSSL");
    }

    void CarregarCertificadoDeDadosPFX() override
    {
        // Must come before the parse, which may need the legacy algorithms to open the file.
        loadProvidersOnce();
        release();
        const QByteArray pfx = m_owner.pfxEmUso();
        // The BIO reads straight from pfx without copying it, so pfx must stay alive until
        // BIO_free.
        BIO *bio = BIO_new_mem_buf(pfx.constData(), int(pfx.size()));
        PKCS12 *p12 = d2i_PKCS12_bio(bio, nullptr);
        bool ok = false;
        if (p12) {
            QByteArray senha = m_owner.Senha();
            STACK_OF(X509) *outros = nullptr;
            ok = PKCS12_parse(p12, senha.constData(), &m_key, &m_cert, &outros) == 1;
            // A file without the key holds the certificate among the others.
            if (ok && !m_cert && !m_key && outros && sk_X509_num(outros) > 0)
                m_cert = sk_X509_shift(outros);
            // sk_X509_shift took the chosen certificate off the stack, so freeing the rest leaves
            // m_cert valid.
            sk_X509_pop_free(outros, X509_free);
            ok = ok && m_cert;
            OPENSSL_cleanse(senha.data(), size_t(senha.size()));
            PKCS12_free(p12);
        }
        BIO_free(bio);
        // p12 has been freed by now and serves only as a sign of whether the data could be parsed.
        // That separates malformed data from a password that does not open it.
        if (m_winCrypt && !p12)
            raiseOpenSsl(
                QStringLiteral("PFXDataToCertContextWinApi: DadosPFX informado não são válidos"));
        if (!ok) {
            // The parse may have succeeded without yielding a certificate, so whatever it left in
            // m_key is freed before raising.
            release();
            raiseOpenSsl(
                m_winCrypt
                    ? QStringLiteral("PFXDataToCertContextWinApi: Senha informada está errada")
                    : QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a "
                                     "senha está errada"));
        }
        // Only a store lists certificates without their key.
        if (m_winCrypt && !m_key && !m_owner.carregandoDoStore()) {
            release();
            raiseOpenSsl(QStringLiteral("PFXDataToCertContextWinApi: Falha ao localizar o "
                                        "Certificado com a Chave Privada."));
        }
        fill();
    }

    void CarregarCertificadoDoToken(const pkcs11::CertificadoToken &certificado) override
    {
        release();
        // d2i_X509 advances the pointer it is given, so it gets a separate cursor.
        const unsigned char *cursor = reinterpret_cast<const unsigned char *>(
            certificado.der.constData());
        X509 *cert = d2i_X509(nullptr, &cursor, long(certificado.der.size()));
        if (!cert)
            raiseOpenSsl(QStringLiteral("Falha ao ler o Certificado do Token"));
        try {
            m_sessao = std::make_shared<pkcs11::Sessao>(certificado);
        } catch (...) {
            // The certificate is not in m_cert yet, so release would not find it; it has to be
            // freed here when the session cannot be opened.
            X509_free(cert);
            throw;
        }
        m_cert = cert;
        if (certificado.temChave)
            m_key = pkcs11::chaveDoToken(m_cert, m_sessao);
        // fill looks at both m_key and m_sessao to set Tipo, so it runs once both are in place.
        // The serial copied afterwards lets release find this login in the shared list.
        fill();
        m_serieToken = DadosCertificado.NumeroSerie;
    }

    void PreencherDadosCertificado() override
    {
        // Nothing loaded is an error under the CryptoAPI name and a silent return otherwise.
        if (!m_cert) {
            if (m_winCrypt)
                raiseOpenSsl(QStringLiteral("Certificado Digital não Carregado!"));
            return;
        }
        fill();
        CertificadoLido = true;
        // Only a token certificate with its key goes on to the login; for the rest the work ends
        // here.
        if (!m_sessao || DadosCertificado.Tipo != tpcA3)
            return;
        QByteArray senha = m_owner.Senha();
        if (senha.isEmpty())
            return;
        const QString serie = DadosCertificado.NumeroSerie;
        // Held during the login itself, so two facades on one certificate cannot both present the
        // PIN.
        QMutexLocker lock(&mutexSeries);
        if (serieComPIN(serie)) {
            senha.fill('\0');
            return;
        }
        try {
            definirPIN(senha, false);
            senha.fill('\0');
            seriesComPIN += serie + QLatin1Char(',');
        } catch (const EFisDFeException &) {
            senha.fill('\0');
            // setSenha unloads the certificate, and release then takes this same mutex; keeping it
            // locked would deadlock the thread.
            lock.unlock();
            m_owner.setSenha(QByteArray()); // unloads: the next try needs the PIN typed again
            throw;
        }
    }

    QByteArray CalcHash(const QByteArray &data, TSSLDgst digest, bool assina) override
    {
        loadProvidersOnce();
        // A missing key triggers a load through the owner. If there is still none afterwards, the
        // method raises EFisDFeExceptionNoPrivateKey.
        if (assina && !m_key)
            m_owner.CarregarCertificado();
        EVP_PKEY *key = assina ? chavePrivada() : nullptr;
        if (assina && !key)
            throw EFisDFeExceptionNoPrivateKey("Certificado sem chave privada");
        // Looked up before the context is created, because digestOf can raise and the context
        // would then leak.
        const EVP_MD *md = digestOf(digest);
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        QByteArray out;
        bool ok;
        if (assina) {
            size_t size = 0;
            // The first EVP_DigestSign gets no buffer and only reports the room needed; the second
            // signs. A 2048-bit RSA key gives 256 bytes.
            ok = EVP_DigestSignInit(ctx, nullptr, md, nullptr, key) == 1
                 && EVP_DigestSign(ctx, nullptr, &size,
                                   reinterpret_cast<const unsigned char *>(data.constData()),
                                   size_t(data.size()))
                        == 1;
            if (ok) {
                out.resize(qsizetype(size));
                ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(out.data()), &size,
                                    reinterpret_cast<const unsigned char *>(data.constData()),
                                    size_t(data.size()))
                     == 1;
                out.resize(qsizetype(size)); // the key's size in bytes, leading zeros kept
            }
        } else {
            unsigned char md_value[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            ok = EVP_DigestInit_ex(ctx, md, nullptr) == 1
                 && EVP_DigestUpdate(ctx, data.constData(), size_t(data.size())) == 1
                 && EVP_DigestFinal_ex(ctx, md_value, &size) == 1;
            out = QByteArray(reinterpret_cast<char *>(md_value), int(size));
        }
        // Freed before the test below, so that raising does not leak it.
        EVP_MD_CTX_free(ctx);
        if (!ok)
            raiseOpenSsl(QStringLiteral("Erro ao calcular Hash"));
        return out;
    }

    bool ValidarHash(const QByteArray &data, TSSLDgst digest, const QByteArray &hash,
                     bool assinado) override
    {
        // Without assinado, `hash` is a bare digest to compare; with it, `hash` is a signature to
        // check against the certificate's public key.
        if (!assinado)
            return CalcHash(data, digest, false) == hash; // equality, not containment
        if (!m_cert)
            m_owner.CarregarCertificado();
        const EVP_MD *md = digestOf(digest);
        // Borrowed from the certificate, so it is not freed here.
        EVP_PKEY *pub = X509_get0_pubkey(m_cert);
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // A signature that does not match and an error inside OpenSSL both give false; no
        // exception tells them apart.
        const bool ok = EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, pub) == 1
                        && EVP_DigestVerify(
                               ctx, reinterpret_cast<const unsigned char *>(hash.constData()),
                               size_t(hash.size()),
                               reinterpret_cast<const unsigned char *>(data.constData()),
                               size_t(data.size()))
                               == 1;
        EVP_MD_CTX_free(ctx);
        return ok;
    }

    void DescarregarCertificado() override
    {
        release();
        TDFeSSLCryptClass::DescarregarCertificado();
    }

    // Loads a certificate without a key, so Tipo becomes tpcDesconhecido. On false the previous
    // certificate is already gone and nothing is loaded.
    bool CarregarCertificadoPublico(const QByteArray &dadosX509Base64) override
    {
        release();
        const QByteArray der = QByteArray::fromBase64(dadosX509Base64);
        const unsigned char *cursor = reinterpret_cast<const unsigned char *>(der.constData());
        m_cert = d2i_X509(nullptr, &cursor, long(der.size()));
        if (!m_cert)
            return false;
        fill();
        CertificadoLido = true;
        return true;
    }

    evp_pkey_st *chavePrivada() override
    {
        // Before a login the token shows no private key.
        if (m_key && m_sessao && !m_sessao->chaveAcessivel())
            raiseOpenSsl(QStringLiteral("O recipiente da chave não pôde ser aberto"));
        // Null means no key is loaded; it is left to the caller to treat that as an error.
        return m_key;
    }

    QByteArray privateKeyPem() const override
    {
        // A token certificate gives an empty result, as its key is reached only through the
        // session.
        if (!m_key || m_sessao)
            return {};
        BIO *bio = BIO_new(BIO_s_mem());
        // With no cipher given the key is written unencrypted, which is why the BIO's buffer is
        // wiped before it is freed. The returned copy is the caller's to protect.
        PEM_write_bio_PrivateKey(bio, m_key, nullptr, nullptr, 0, nullptr, nullptr);
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, size);
        OPENSSL_cleanse(data, size_t(size));
        BIO_free(bio);
        return pem;
    }

private:
    // Hands the PIN to the token; an empty PIN clears it there.
    void definirPIN(const QByteArray &pin, bool raiseOthers)
    {
        if (pin.isEmpty()) {
            m_sessao->sair();
            return;
        }
        unsigned long codigo = 0;
        switch (m_sessao->entrar(pin, codigo)) {
        case pkcs11::ResultadoPIN::ok:
            break;
        case pkcs11::ResultadoPIN::errado:
            raiseOpenSsl(QStringLiteral(
                "O cartão não pode ser acessado porque o PIN errado foi apresentado."));
        case pkcs11::ResultadoPIN::bloqueado:
            raiseOpenSsl(QStringLiteral("O cartão não pode ser acessado porque o número máximo de "
                                        "tentativas de entrada de PIN foi atingido"));
        case pkcs11::ResultadoPIN::outro:
            if (raiseOthers)
                raiseOpenSsl(QStringLiteral("Falha ao Definir PIN do Certificado. Erro: ")
                             + textoErroToken(codigo));
            return;
        }
        // A login accepted by the token is undone when the key still cannot be reached, so no
        // session stays logged in without use.
        if (!m_sessao->chaveAcessivel()) {
            m_sessao->sair();
            raiseOpenSsl(QStringLiteral("O recipiente da chave não pôde ser aberto"));
        }
    }

    // Returns the object to its empty state and may be called repeatedly: the free functions
    // accept null and the pointers are reset. Loaders call it first, so nothing of the previous
    // certificate survives a failed load.
    void release()
    {
        if (m_sessao && !m_serieToken.isEmpty()) {
            // Clearing the PIN never fails the unloading.
            QMutexLocker lock(&mutexSeries);
            if (serieComPIN(m_serieToken)) {
                // Removes the serial with its comma, hence size + 1. The entry goes before the
                // logout is tried, so a failing token cannot leave it listed.
                seriesComPIN.remove(seriesComPIN.indexOf(m_serieToken + QLatin1Char(',')),
                                    m_serieToken.size() + 1);
                try {
                    definirPIN(QByteArray(), true);
                } catch (...) {
                    // The destructor unloads through here and must not throw; the key and the
                    // certificate below are freed whatever the token answers.
                }
            }
        }
        m_serieToken.clear();
        // The key goes before the session, since a token's key was created on top of that session.
        EVP_PKEY_free(m_key);
        X509_free(m_cert);
        m_key = nullptr;
        m_cert = nullptr;
        m_sessao.reset();
    }

    void fill()
    {
        preencherDados(m_cert, DadosCertificado);
        // No key gives tpcDesconhecido, a key with a token session tpcA3, and a key without one
        // tpcA1. m_cert must not be null.
        DadosCertificado.Tipo = !m_key ? tpcDesconhecido : m_sessao ? tpcA3 : tpcA1;
    }

    const EVP_MD *digestOf(TSSLDgst digest) const
    {
        // This digest is refused under the CryptoAPI name even where OpenSSL offers it.
        if (m_winCrypt && digest == dgstRMD160)
            raiseOpenSsl(QStringLiteral("Digest dgstRMD160 não suportado em ") + className());
        const EVP_MD *md = EVP_get_digestbyname(digestName(digest));
        if (!md)
            raiseOpenSsl(QStringLiteral("Erro ao carregar Digest: ")
                         + QLatin1String(digestName(digest)));
        return md;
    }

    bool m_winCrypt;
    EVP_PKEY *m_key = nullptr;
    X509 *m_cert = nullptr;
    std::shared_ptr<pkcs11::Sessao> m_sessao; // the token the certificate came from
    // Stays empty unless a token load ran to its end; release uses it to decide whether there may
    // be a login to undo.
    QString m_serieToken;
};

} // namespace

QString SeriesComPIN()
{
    // The lock covers the copy made for the return value, so the caller gets a consistent list.
    QMutexLocker lock(&mutexSeries);
    return seriesComPIN;
}

TDadosCertificado dadosDoCertificado(const QByteArray &der)
{
    TDadosCertificado d;
    const unsigned char *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    // Bytes that do not parse as a certificate give back a default-constructed result instead of
    // an exception.
    if (X509 *cert = d2i_X509(nullptr, &cursor, long(der.size()))) {
        preencherDados(cert, d);
        X509_free(cert);
    }
    return d;
}

std::unique_ptr<TDFeSSLCryptClass> newOpenSSLCrypt(TDFeSSL &owner, bool winCrypt)
{
    return std::make_unique<TDFeOpenSSL>(owner, winCrypt);
}

} // namespace kd::nfe::ssl
