#pragma once

#include <QString>

// Company certificates made once per test run with the openssl command, under a test
// authority: PKCS#12 files as a shop receives them from its certificate authority.
namespace kd::nfe::ssl::test {

struct CompanyCertificate
{
    QString pfx;
    QString pem; // the certificate alone, for independent tools
    QString password;
};

struct CompanyCertificates
{
    QString folder;
    CompanyCertificate empresa; // CN "EMPRESA TESTE LTDA:11222333000181" and the CNPJ otherName
    CompanyCertificate soOtherName; // the CNPJ of a branch in the otherName only
    CompanyCertificate outraRaiz;   // another company
    CompanyCertificate cpf;         // a person: the CPF otherName only
    CompanyCertificate legado;      // the first one exported with the legacy ciphers
    CompanyCertificate vencido;     // expired in 2021
    CompanyCertificate semChave;    // the first one's certificate without its key
    QString servidorPem;            // a server certificate for 127.0.0.1 and its key
    QString servidorKey;
    QString caPem;
    QString store; // a folder with the first one and "outra", one password
    QString storePassword;
    QString error; // empty when all were made

    static const CompanyCertificates &get();
};

} // namespace kd::nfe::ssl::test
