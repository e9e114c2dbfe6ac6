#pragma once

// The workstation's NF-e settings as the invoice window keeps them in "Kardomir.ini": every
// key with its default, the five passwords protected for this user, the e-mail text as the
// hexadecimal digits of its Windows-1252 bytes; and how they reach the window's component.

#include <QString>

namespace kd::os {
class SecretProtector;
} // namespace kd::os

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::nfe::danfe {
class TFisNFeDANFEFR;
} // namespace kd::nfe::danfe

namespace kd::invoicing {

struct NFeSettings
{
    // "Certificado"
    QString caminho, senha, numSerie;
    // "Geral": positions of the radio groups, as stored.
    int danfe = 0;
    int formaEmissao = 0;
    QString logoMarca;
    bool salvar = true;
    QString pathSalvar;
    // "WebService"
    QString uf = QStringLiteral("AL");
    int ambiente = 0;
    bool visualizar = false;
    QString cnpjAuth;
    // "Proxy"
    QString proxyHost, proxyPorta, proxyUser, proxyPass;
    // "IntegracaoNFE": the details are read and written only while habIntegracao is on.
    bool habIntegracao = false;
    int tipoIntegracao = 0;
    QString dbname, hostname, port, username, password;
    // The branch the tickets are invoiced under, the point of sale's store whose tickets are
    // read, and the city code (c000006) a customer gets when its own city is not found.
    QString filial = QStringLiteral("000001");
    int loja = 4;
    QString cidade = QStringLiteral("3242");
    // "Email"
    QString smtpHost, smtpPort, smtpUser, smtpPass, assunto, padraoNFe;
    bool ssl = false;
    // The memo's text, lines separated by "\n".
    QString mensagem;
};

// The settings of the file; defaults for what it lacks (or for a missing file). Protected
// passwords are read through the protector, a clear one as it stands.
NFeSettings Ler_Config_NFe(const QString &file, const os::SecretProtector &protector);

// Writes every key section by section ("Certificado", "Geral", "WebService", "IntegracaoNFE",
// "Proxy", "Email") into the file, keeping what else it holds; the integration details only
// while habIntegracao is on. False when the file cannot be written.
bool Gravar_Config_NFe(const QString &file, const NFeSettings &settings,
                       const os::SecretProtector &protector);

// "Ok" as "4F6B0D0A": each line ended by CR LF, in Windows-1252, two upper-case digits a byte.
QString mensagemToHex(const QString &text);
QString mensagemFromHex(const QString &hex);

// The settings of the invoice window's component that are not on the page: model 55 and
// layout 4.00, the back-ends, the alert format, the folders under the base folder, the
// receipt wait, the line-break marker and the DANFE (when one is given, it is linked).
void configureInvoiceComponent(nfe::services::TFisNFe &fisNFe, nfe::danfe::TFisNFeDANFEFR *danfe);

// Applies the settings in the loading order of the page: serial number, form of issue,
// saving, folder, model and layout, state (an unknown one keeps the component's), environment,
// messages, proxy, and the DANFE's kind and logo when one is linked.
void applyNFeSettings(nfe::services::TFisNFe &fisNFe, const NFeSettings &settings);

} // namespace kd::invoicing
