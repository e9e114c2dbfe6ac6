/*
 * Opens a PKCS#12 file and keeps its certificates and private key as PEM in memory. load() first
 * drops what the object held, then parses the file, a second time with the legacy provider if the
 * first attempt fails, and writes the results through memory BIOs. A failed load therefore leaves
 * the object empty, even if it held a certificate before.
 */
#include "platform/net/pkcs12certificate.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <mutex>

namespace kd::net {

namespace {

// Older company certificates use ciphers that OpenSSL 3 keeps in its legacy provider.
void loadLegacyProviderOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        // Loading a provider explicitly turns off the automatic loading of the default one, so it
        // has to be named as well.
        OSSL_PROVIDER_load(nullptr, "default");
    });
}

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // Copies the bytes, since the pointer leads into the BIO's own buffer and dies with it.
    return QByteArray(data, size);
}

struct Parsed
{
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    STACK_OF(X509) *chain = nullptr;
    ~Parsed()
    {
        EVP_PKEY_free(key);
        X509_free(certificate);
        sk_X509_pop_free(chain, X509_free);
    }
};

bool parse(const QByteArray &der, const QByteArray &password, Parsed *out)
{
    const unsigned char *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    PKCS12 *p12 = d2i_PKCS12(nullptr, &cursor, long(der.size()));
    if (!p12)
        return false;
    const bool ok = PKCS12_parse(p12, password.constData(), &out->key, &out->certificate,
                                 &out->chain)
                    == 1;
    PKCS12_free(p12);
    // A file with a certificate but no key, or the reverse, counts as a failure; what was found is
    // still freed by Parsed.
    return ok && out->key && out->certificate;
}

} // namespace

Pkcs12Certificate::~Pkcs12Certificate()
{
    clear();
}

void Pkcs12Certificate::clear()
{
    // Wiped before clear(), which would only release the buffer with the key still in it.
    if (!m_keyPem.isEmpty())
        OPENSSL_cleanse(m_keyPem.data(), size_t(m_keyPem.size()));
    m_keyPem.clear();
    m_chainPem.clear();
    m_subject.clear();
}

bool Pkcs12Certificate::load(const QString &path, const QString &password, QString *error)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the certificate file \"%1\": %2")
                     .arg(path, file.errorString());
        return false;
    }
    const QByteArray der = file.readAll();
    QByteArray secret = password.toUtf8();

    Parsed parsed;
    bool ok = parse(der, secret, &parsed);
    if (!ok) {
        ERR_clear_error();
        loadLegacyProviderOnce();
        Parsed retry;
        ok = parse(der, secret, &retry);
        // Swapping hands over ownership, so each object is freed once: the results by parsed,
        // leftovers of the first attempt by retry.
        std::swap(parsed.key, retry.key);
        std::swap(parsed.certificate, retry.certificate);
        std::swap(parsed.chain, retry.chain);
    }
    // Ahead of the failure return, so the password copy is wiped on both paths.
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    ERR_clear_error();
    if (!ok) {
        *error = QStringLiteral("The certificate \"%1\" could not be opened: wrong password or "
                                "not a PKCS#12 file with a key")
                     .arg(path);
        return false;
    }

    BIO *chain = BIO_new(BIO_s_mem());
    // The company's own certificate must come first, followed by its chain, as TLS expects.
    PEM_write_bio_X509(chain, parsed.certificate);
    for (int i = 0; parsed.chain && i < sk_X509_num(parsed.chain); ++i)
        PEM_write_bio_X509(chain, sk_X509_value(parsed.chain, i));
    m_chainPem = bioBytes(chain);
    BIO_free(chain);

    BIO *key = BIO_new(BIO_s_secmem());
    // With no cipher given the key is written unencrypted, so its users need no password.
    PEM_write_bio_PrivateKey(key, parsed.key, nullptr, nullptr, 0, nullptr, nullptr);
    m_keyPem = bioBytes(key);
    BIO_free_all(key);

    char subject[512] = {};
    X509_NAME_oneline(X509_get_subject_name(parsed.certificate), subject, sizeof subject);
    m_subject = QString::fromUtf8(subject);
    return isLoaded();
}

} // namespace kd::net
