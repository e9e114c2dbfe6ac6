#pragma once

#include <QByteArray>
#include <QString>

// The per-user protection of the passwords kept in settings files, standing in for the
// Windows data-protection interface: AES-256-GCM under a random key of this user, held in a
// key file readable by the user alone beside the per-user settings (Registry), the result
// stored as Base64 text. A stored value that does not decode and authenticate is taken as
// plain text, so files written in clear text stay readable. Secrets are never logged.
namespace kd::os {

class SecretProtector
{
public:
    // The key file beside the per-user settings file.
    SecretProtector();
    explicit SecretProtector(const QString &keyFile);

    static QString defaultKeyFile();
    QString keyFile() const { return m_keyFile; }

    // Base64 of nonce, ciphertext and tag; the key file is made (mode 0600) on first use.
    // Empty for an empty secret, and empty when the key file cannot be made.
    QString protect(const QString &secret) const;
    // The secret of a protected value; a value that is not one is returned as it stands.
    QString unprotect(const QString &stored) const;

private:
    QByteArray key(bool create) const;

    QString m_keyFile;
};

} // namespace kd::os
