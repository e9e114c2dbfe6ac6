/*
 * Encrypts secrets for storage as text and turns them back, using AES-256-GCM from OpenSSL. Both
 * directions read the key from the key file on each call through key(), but only protect() lets
 * that file be created. The stored bytes are nonce, ciphertext and tag in that order, and both
 * methods must agree on it. On failure protect() returns an empty string, while unprotect()
 * returns its input.
 */
#include "platform/os/secretprotector.h"

#include "platform/os/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace kd::os {

namespace {

// These sizes fix the stored format: changing one makes existing values unreadable. 12 bytes is
// also GCM's default nonce length, so no call is needed to set it.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The context is freed on every way out, early returns included; the callers test for a null one.
CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// Creates the key file with its 32 random bytes, readable and writable by its owner alone
// from the first byte on.
bool createKeyFile(const QString &path)
{
    unsigned char bytes[kKeySize];
    if (RAND_bytes(bytes, kKeySize) != 1)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes this fail when the file already exists, so a key another program has just made
    // is not replaced, which would leave the values protected under it unreadable.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes, kKeySize) == kKeySize;
    ::close(fd);
    // Unlike a plain memset, this wipe is not dropped by the compiler as a dead store.
    OPENSSL_cleanse(bytes, kKeySize);
    // A partial file must go: key() would refuse its length, and because it exists no new one
    // would be made.
    if (!written)
        QFile::remove(path);
    return written;
}

} // namespace

SecretProtector::SecretProtector()
    : SecretProtector(defaultKeyFile())
{
}

SecretProtector::SecretProtector(const QString &keyFile)
    : m_keyFile(keyFile)
{
}

QString SecretProtector::defaultKeyFile()
{
    return QFileInfo(Registry::defaultPath()).absolutePath() + QStringLiteral("/secret.key");
}

QByteArray SecretProtector::key(bool create) const
{
    // The result can be ignored, since the open below decides: if another program made the file
    // first, its key is used.
    if (create && !QFileInfo::exists(m_keyFile))
        createKeyFile(m_keyFile);
    QFile file(m_keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A key others could read protects nothing: it is put back to the owner alone.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther;
    if (file.permissions() & others)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Asking for one byte too many exposes a file that is too long: 32 bytes pass, 31 or 33 give
    // no key.
    const QByteArray bytes = file.read(kKeySize + 1);
    return bytes.size() == kKeySize ? bytes : QByteArray();
}

QString SecretProtector::protect(const QString &secret) const
{
    if (secret.isEmpty())
        return {};
    const QByteArray k = key(true);
    if (k.isEmpty())
        return {};
    const QByteArray plain = secret.toUtf8();
    // An 8-byte secret takes 12 + 8 + 16 = 36 bytes, which is 48 characters of Base64.
    QByteArray out(kNonceSize + plain.size() + kTagSize, '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // GCM must not repeat a nonce under one key, so each call draws a new one; the same secret
    // therefore gives a different text each time.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return {};
    CipherContext ctx = newContext();
    int length = 0;
    // GCM ciphertext is as long as the plain text and the final step adds no bytes, so the tag
    // goes right at plain.size().
    auto *cipher = nonce + kNonceSize;
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(k.constData()), nonce)
               != 1
        || EVP_EncryptUpdate(ctx.get(), cipher, &length,
                             reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size()))
               != 1
        || EVP_EncryptFinal_ex(ctx.get(), cipher + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size())
               != 1)
        return {};
    return QString::fromLatin1(out.toBase64());
}

QString SecretProtector::unprotect(const QString &stored) const
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Anything under 28 bytes cannot hold nonce and tag. A clear "senha123" is valid Base64 but
    // decodes to 6 bytes, so it is returned as it stands.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize
        || !stored.contains(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]+=*$"))))
        return stored;
    const QByteArray k = key(false);
    if (k.isEmpty())
        return stored;
    const QByteArray &bytes = decoded.decoded;
    const auto *nonce = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int size = int(bytes.size()) - kNonceSize - kTagSize;
    QByteArray plain(size, '\0');
    CipherContext ctx = newContext();
    int length = 0;
    QByteArray tag = bytes.right(kTagSize);
    // The update step writes plain text before it is verified; the tag is checked in the final
    // step, so `plain` must not be used until that succeeds. A wrong key or a changed byte ends in
    // the return of `stored`.
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char *>(k.constData()), nonce)
               != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &length,
                             nonce + kNonceSize, size)
               != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + length,
                               &length)
               != 1)
        return stored;
    return QString::fromUtf8(plain);
}

} // namespace kd::os
