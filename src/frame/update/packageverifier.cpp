/*
 * Reads an RSA public key through OpenSSL and checks files against detached signatures, hashing
 * them in blocks. loadPublicKey must succeed before verifySignature can accept a file; the key is
 * the only state an object holds, and the two static functions work without it. parseChecksumList
 * yields lower-case hexadecimal digests, the form sha256Hex returns, so a file's digest can be
 * compared with its list entry byte for byte. Functions with an error pointer put a Portuguese
 * reason there when they fail.
 */
#include "frame/update/packageverifier.h"

#include <QFile>
#include <QList>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace kd::frame {

namespace {

// Files are hashed in pieces of this size, so memory use does not grow with the package.
constexpr qint64 kBlock = 64 * 1024;
// Far above any RSA signature; a bigger file is not a signature.
constexpr qint64 kMaxSignatureSize = 16 * 1024;

// Lets each early return release the digest context without a call of its own.
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Callers may pass a null error when they need no reason.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// Defined here so that the header needs no OpenSSL types. EVP_PKEY_free accepts null, so a Key
// whose PEM could not be parsed is destroyed like the others.
struct PackageVerifier::Key
{
    EVP_PKEY *pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

// These members are defaulted here because unique_ptr can destroy a Key only where the struct is
// complete.
PackageVerifier::PackageVerifier() = default;
PackageVerifier::~PackageVerifier() = default;
PackageVerifier::PackageVerifier(PackageVerifier &&) noexcept = default;
PackageVerifier &PackageVerifier::operator=(PackageVerifier &&) noexcept = default;

bool PackageVerifier::loadPublicKey(const QString &pemPath, QString *error)
{
    // The old key goes first, so after a failed load hasKey is false and verifySignature refuses.
    m_key.reset();
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error,
                 QStringLiteral("chave pública do fornecedor não encontrada (%1)").arg(pemPath));
        return false;
    }
    // At most 64 KB are read (4 times 16 KB). The memory BIO points into this array without
    // copying it, so the array must outlive the BIO.
    const QByteArray pem = file.read(kMaxSignatureSize * 4);
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    auto key = std::make_unique<Key>();
    key->pkey = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    // EVP_DigestVerifyInit takes the algorithm from the key type, so other kinds of key are turned
    // away here.
    if (!key->pkey || EVP_PKEY_get_base_id(key->pkey) != EVP_PKEY_RSA) {
        setError(error,
                 QStringLiteral("o arquivo %1 não contém uma chave pública RSA").arg(pemPath));
        return false;
    }
    m_key = std::move(key);
    return true;
}

bool PackageVerifier::hasKey() const
{
    return m_key != nullptr;
}

bool PackageVerifier::verifySignature(const QString &filePath, const QString &signaturePath,
                                      QString *error) const
{
    if (!m_key) {
        setError(error, QStringLiteral("nenhuma chave pública do fornecedor configurada"));
        return false;
    }
    QFile sigFile(signaturePath);
    // The size is checked before readAll, so an oversized file is not loaded.
    if (!sigFile.open(QIODevice::ReadOnly) || sigFile.size() == 0
        || sigFile.size() > kMaxSignatureSize) {
        setError(error, QStringLiteral("assinatura ausente ou ilegível"));
        return false;
    }
    const QByteArray signature = sigFile.readAll();

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("não foi possível ler o arquivo"));
        return false;
    }
    MdCtx ctx(EVP_MD_CTX_new());
    // No padding is set, so OpenSSL's default for RSA keys applies, PKCS #1 v1.5.
    if (!ctx
        || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, m_key->pkey) != 1) {
        setError(error, QStringLiteral("falha ao preparar a verificação da assinatura"));
        return false;
    }
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), kBlock);
        if (n < 0) {
            setError(error, QStringLiteral("não foi possível ler o arquivo"));
            return false;
        }
        if (n == 0)
            break;
        if (EVP_DigestVerifyUpdate(ctx.get(), block.constData(), size_t(n)) != 1) {
            setError(error, QStringLiteral("falha ao verificar a assinatura"));
            return false;
        }
    }
    // Only 1 means a match; 0 and negative results both count as an invalid signature.
    const int ok = EVP_DigestVerifyFinal(
        ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
        size_t(signature.size()));
    if (ok != 1) {
        setError(error, QStringLiteral("assinatura inválida"));
        return false;
    }
    return true;
}

QByteArray PackageVerifier::sha256Hex(const QString &filePath, QString *error)
{
    QFile file(filePath);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!file.open(QIODevice::ReadOnly) || !ctx
        || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        setError(error, QStringLiteral("não foi possível ler o arquivo"));
        return {};
    }
    QByteArray block(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), kBlock);
        if (n < 0) {
            setError(error, QStringLiteral("não foi possível ler o arquivo"));
            return {};
        }
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), block.constData(), size_t(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 gives 32 bytes here, so the returned text has 64 characters.
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

// The caller's table is emptied first, and on false it may still hold the lines read before the
// bad one, so it must be used only after true.
bool PackageVerifier::parseChecksumList(const QByteArray &text, QHash<QString, QByteArray> *sums)
{
    sums->clear();
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Also skips the empty piece that split leaves after a final line break.
        if (line.trimmed().isEmpty())
            continue;
        // 64 hexadecimal digits, a blank, then a blank (text) or "*" (binary), then the name.
        if (line.size() < 67 || line.at(64) != ' ' || (line.at(65) != ' ' && line.at(65) != '*'))
            return false;
        const QByteArray hex = line.left(64).toLower();
        for (char c : hex) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        }
        // The name starts at index 66, after 64 digits and two separators, and is kept untrimmed.
        // A name listed twice keeps the later digest.
        sums->insert(QString::fromUtf8(line.mid(66)), hex);
    }
    return true;
}

} // namespace kd::frame
