#pragma once

#include <QString>

// A SoftHSM2 token made once per test run in its own folder, with its own configuration:
// the company certificate "EMPRESA TESTE LTDA:11222333000181" of CompanyCertificates and its
// key, imported sensitive and not extractable, and the certificate alone of "OUTRA EMPRESA SA"
// (serial 2345), under a PIN drawn for the run.
namespace kd::nfe::ssl::test {

struct TokenTeste
{
    QString folder;
    QString modulo;     // the counting module to configure in the program
    QString moduloReal; // SoftHSM2 itself
    QString pin;
    QString serie; // the certificate's serial as the program shows it
    QString pem;
    QString error; // empty when the token was made

    // The logins the program's calls made through `modulo` since the process started.
    int logins() const;

    static const TokenTeste &get();
};

} // namespace kd::nfe::ssl::test
