#pragma once

#include <QByteArray>
#include <QString>

// The company's certificate: a PKCS#12 file opened with its password, held in memory as
// PEM (certificate with its chain, and the private key) for the TLS client. The key never
// reaches the disk and is wiped when the object goes.
namespace kd::net {

class Pkcs12Certificate
{
public:
    Pkcs12Certificate() = default;
    ~Pkcs12Certificate();
    Pkcs12Certificate(const Pkcs12Certificate &) = delete;
    Pkcs12Certificate &operator=(const Pkcs12Certificate &) = delete;

    // False with `error` set when the file cannot be read, the password is wrong or the
    // file holds no key and certificate. The error text never holds the password.
    bool load(const QString &path, const QString &password, QString *error);
    bool isLoaded() const { return !m_keyPem.isEmpty(); }

    const QByteArray &certificateChainPem() const { return m_chainPem; }
    const QByteArray &privateKeyPem() const { return m_keyPem; }
    QString subject() const { return m_subject; }

private:
    void clear();

    QByteArray m_chainPem;
    QByteArray m_keyPem;
    QString m_subject;
};

} // namespace kd::net
