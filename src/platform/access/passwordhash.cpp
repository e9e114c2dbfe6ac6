/*
 * Turns passwords into salted PBKDF2 texts and checks typed passwords against them. make() draws a
 * salt, derives the hash and joins the four parts with "$"; verify() splits such a text, derives
 * again with the salt and count found in it and compares the results. Nothing is kept between
 * calls, and OpenSSL failures come out as kd::Error.
 */
#include "platform/access/passwordhash.h"

#include "platform/error/error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QStringList>

namespace kd::access {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
// verify() refuses a stored hash of another length, so changing this shuts out the passwords
// already stored.
constexpr int kHashBytes = 32;
// Refuses stored texts that would make a log-in hang or that were never ours.
constexpr int kMaxIterations = 10000000;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw kd::Error("PBKDF2 failed");
    return out;
}

} // namespace

QByteArray PasswordHash::randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw kd::Error("random generator failed");
    return bytes;
}

QString PasswordHash::make(const QString &password, int iterations)
{
    // Base64 has no "$", so the joined text splits back into exactly four parts. 16 salt bytes
    // become 24 characters and 32 hash bytes 44.
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = derive(password, salt, iterations);
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    // toInt() also fails on overflow: "99999999999" leaves ok false.
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    // fromBase64() skips characters outside its alphabet instead of failing, so the sizes are
    // checked below.
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    return sameBytes(derive(password, salt, iterations), expected);
}

QString PasswordHash::sha256Hex(const QString &text)
{
    const QByteArray data = text.toUtf8();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()), digest);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), SHA256_DIGEST_LENGTH).toHex());
}

bool PasswordHash::sameBytes(const QByteArray &a, const QByteArray &b)
{
    // The sizes must match first, as CRYPTO_memcmp reads a.size() bytes from both sides.
    return a.size() == b.size()
           && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace kd::access
