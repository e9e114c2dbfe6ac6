/*
 * Checks that a secret survives storage under a key file and that the stored text does not show
 * it. Anything that cannot be unlocked with the key comes back unchanged instead of failing, so
 * settings written as plain text keep working. The key file must stay private to its owner.
 */
#include "platform/os/secretprotector.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kd::os::SecretProtector;

TEST(SecretProtectorTest, ProtectsUnderAKeyOfTheUserAloneAndReadsPlainTextAsItStands)
{
    QTemporaryDir dir;
    // The "user" folder does not exist yet, so the first protect call has to create it along with
    // the key.
    const QString keyFile = dir.filePath(QStringLiteral("user/secret.key"));
    const SecretProtector protector(keyFile);
    EXPECT_EQ(protector.unprotect(QStringLiteral("Pass")), QStringLiteral("Pass"))
        << "without a key file a value is plain text";

    const QString secret = QStringLiteral("senha do certificado ç 1234");
    const QString stored = protector.protect(secret);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("1234")));
    // Looks beneath the Base64 too: text that was merely encoded would still show its digits here.
    EXPECT_FALSE(QByteArray::fromBase64(stored.toLatin1()).contains("1234"));
    EXPECT_NE(protector.protect(secret), stored) << "a fresh nonce each time";
    EXPECT_EQ(protector.unprotect(stored), secret);
    EXPECT_EQ(SecretProtector(keyFile).unprotect(stored), secret) << "another program, same user";
    EXPECT_EQ(QFile::permissions(keyFile), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // Plain texts that happen to be Base64, a tampered value and another user's key: each is
    // what it stands for, never a wrong secret.
    QString tampered = stored;
    // Replaces one character with a different one that is also valid Base64, so the value still
    // decodes and must be rejected by its content.
    tampered[10] = tampered[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    for (const QString &plain :
         {QStringLiteral("Pass"), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH"),
          tampered, QString()})
        EXPECT_EQ(protector.unprotect(plain), plain);
    // Another key file cannot unlock the value, so the stored text itself comes back.
    EXPECT_EQ(SecretProtector(dir.filePath(QStringLiteral("other.key"))).unprotect(stored),
              stored);
    // An empty secret stays empty, so "no password" remains recognisable in the settings.
    EXPECT_EQ(protector.protect(QString()), QString());
}

TEST(SecretProtectorTest, AKeyFileOthersCouldReadIsPutBackToItsOwner)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("secret.key"));
    const SecretProtector protector(keyFile);
    const QString stored = protector.protect(QStringLiteral("x"));
    QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    // Reading still works with the loosened permissions, and the same call removes the extra ones.
    EXPECT_EQ(protector.unprotect(stored), QStringLiteral("x"));
    EXPECT_FALSE(QFile::permissions(keyFile) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
}

} // namespace
