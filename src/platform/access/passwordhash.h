#pragma once

#include <QByteArray>
#include <QString>

namespace kd::access {

// Salted slow hashes of log-in passwords (PBKDF2-HMAC-SHA256). The stored text names the
// algorithm and the iteration count with the salt and the hash, so the count can grow
// later without breaking the passwords already stored:
//     pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
class PasswordHash
{
public:
    static constexpr int kDefaultIterations = 120000;

    // A new salt each call, so the same password never gives the same text twice.
    static QString make(const QString &password, int iterations = kDefaultIterations);

    // False for a wrong password and for any text not in the form above (a password
    // stored in clear never verifies). Compared in constant time.
    static bool verify(const QString &password, const QString &stored);

    // Random bytes from OpenSSL's generator; throws kd::Error when it fails.
    static QByteArray randomBytes(int count);

    // SHA-256 of a text as hexadecimal; for one-time codes, which are long and random.
    static QString sha256Hex(const QString &text);

    // Constant-time comparison of two byte strings.
    static bool sameBytes(const QByteArray &a, const QByteArray &b);
};

} // namespace kd::access
