#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

// Checks that a downloaded file comes from the publisher before it is installed: an
// RSA-SHA256 (PKCS #1 v1.5) signature made with the publisher's private key, detached in a
// file next to it (name + ".sig", as `openssl dgst -sha256 -sign` writes it), or, for a file
// without one, its SHA-256 in a checksum list ("SHA256SUMS", the sha256sum layout) that is
// itself signed so. The public key is a PEM file named by the updater's settings.
namespace kd::frame {

class PackageVerifier
{
public:
    static constexpr auto kSignatureSuffix = ".sig";
    static constexpr auto kChecksumList = "SHA256SUMS";

    PackageVerifier();
    ~PackageVerifier();
    PackageVerifier(PackageVerifier &&) noexcept;
    PackageVerifier &operator=(PackageVerifier &&) noexcept;

    // Reads the public key; false with the reason when it is missing or not a key.
    bool loadPublicKey(const QString &pemPath, QString *error);
    bool hasKey() const;

    // True when `signaturePath` holds a valid signature of the file's bytes.
    bool verifySignature(const QString &filePath, const QString &signaturePath,
                         QString *error) const;

    // Lower-case hexadecimal SHA-256 of a file; empty when it cannot be read.
    static QByteArray sha256Hex(const QString &filePath, QString *error);

    // Names and lower-case digests of a checksum list ("<hex>  name" or "<hex> *name");
    // false when a line is not of that form.
    static bool parseChecksumList(const QByteArray &text, QHash<QString, QByteArray> *sums);

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

} // namespace kd::frame
