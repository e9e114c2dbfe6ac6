#pragma once

// The "Configurações" page of the invoice window: the workstation's NF-e settings typed on
// the sub-pages "Certificado", "Geral", "WebService", "Email" and "Integração", saved to the
// settings file and applied to the window's component; and the reply display of the window.

#include "invoicing/nfebuild/nfesettings.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace kd::os {
class SecretProtector;
} // namespace kd::os

namespace kd::invoicing {

class NFeSettingsPage : public QWidget
{
    Q_OBJECT

public:
    // The settings of `file` ("Kardomir.ini" of the program folder by default) for the
    // component of the window that embeds the page.
    NFeSettingsPage(nfe::services::TFisNFe &fisNFe, const os::SecretProtector &protector,
                    const QString &file, QWidget *parent = nullptr);

    static QString defaultFile();

    // Writes every key from the controls; false (the error shown) when the file cannot be
    // written.
    bool Gravar_Config_NFe();
    // Reads the file into the controls and applies it to the component and its DANFE.
    void Ler_Config_NFe();
    // Saves the memo's lines as "temp.xml" in the program folder, whole, and shows that file
    // indented in the viewer.
    static void Exibir_Retorno(QPlainTextEdit *memo, QTextEdit *viewer);

    // What the page holds now, as the save would write it.
    NFeSettings settings() const;
    // "CNPJ Auth" as typed, for the NF-e build.
    QString cnpjAuth() const;
    // "NF-e Emporium" is selected in "Tipo de Integração".
    bool emporiumSelected() const;

signals:
    // "Habilita Integração" ticked or not: the embedding window shows its "Integração".
    void integrationShown(bool on);

public slots:
    void btnSalvarConfigClick();
    void sbtnCaminhoCertClick();
    void sbtnGetCertClick();
    void sbtnLogoMarcaClick();
    void sbtnPathSalvarClick();
    void ckHabIntegracaoClick();

private:
    void display(const NFeSettings &s);

    nfe::services::TFisNFe &m_fisNFe;
    const os::SecretProtector &m_protector;
    QString m_file;

    QLineEdit *edtCaminho, *edtSenha, *edtNumSerie;
    QButtonGroup *rgTipoDanfe, *rgFormaEmissao, *rgTipoAmb, *rgTipoIntegracao;
    QGroupBox *gbTipoIntegracao, *gbConfigIntegracao;
    QLineEdit *edtLogoMarca, *edtPathLogs;
    QCheckBox *ckSalvar, *ckVisualizar, *ckHabIntegracao, *cbEmailSSL;
    QComboBox *cbUF;
    QLineEdit *edtCNPJauth, *edtProxyHost, *edtProxyPorta, *edtProxyUser, *edtProxySenha;
    QLineEdit *edtIntegradbname, *edtintegraservername, *edtintegraserverport, *edtintegrausername,
        *edtintegrasenha, *edtintegrafilial, *edtintegraloja, *edtintegracidade;
    QLineEdit *edtSmtpHost, *edtSmtpPort, *edtSmtpUser, *edtSmtpPass, *edtEmailAssunto, *edtnfe;
    QPlainTextEdit *mmEmailMsg;
    QPushButton *btnSalvarConfig;
    QLabel *lblSalvo;
};

} // namespace kd::invoicing
