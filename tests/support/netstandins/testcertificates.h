#pragma once

#include <QString>

// Keys and certificates made once per test run with the openssl command: a test authority,
// a server certificate it signs (localhost and 127.0.0.1), a server certificate that signs
// itself, and a client certificate with its PKCS#12 file.
namespace kd::net::test {

struct TestCertificates
{
    QString folder;
    QString caPem;
    QString serverPem;
    QString serverKey;
    QString selfSignedPem;
    QString selfSignedKey;
    QString clientP12;
    QString clientP12Password;
    QString error; // empty when all were made

    static const TestCertificates &get();
};

// The scratch folder of this test run (KARDOMIR_TEST_TMP, else the system's temp folder).
QString scratchFolder(const QString &name);

} // namespace kd::net::test
