#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kd::nfeimport::download {

class TDownloadXMLNFeDLL;

// "Download XML NFe": fetches one NF-e's XML by its key through the download library, which
// answers the portal's captcha. A successful download leaves the key in the "chave" property
// and accepts the window; Escape rejects it. Settings come from Config.ini in the program
// folder, the proxy password from the user's own settings (never from Config.ini). A key that
// is no 44 digits with their check digit never reaches the library.
class TfrmDownloadXMLNFe : public QDialog
{
public:
    // `programFolder` empty: the program's own.
    explicit TfrmDownloadXMLNFe(QString programFolder = {}, QWidget *owner = nullptr);
    ~TfrmDownloadXMLNFe() override;

    static QString className() { return QStringLiteral("TfrmDownloadXMLNFe"); }
    // Where the proxy password lives in the user's settings.
    static QString chaveDoProxy()
    {
        return QStringLiteral("\\Software\\Varentis\\Kardomir\\Proxy");
    }

    // The start-up the window's timer runs once after it shows.
    void iniciar();
    void atualizarCaptcha();
    void baixar();
    void buscarCertificado();

    // The XML file a key is saved to: the folder + the key's digits + ".xml".
    QString arquivoDaChave(const QString &chave) const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *edit(const char *nome) const;
    void informacao(const QString &texto);
    void erro(const QString &texto);

    QString m_pasta;
    std::unique_ptr<TDownloadXMLNFeDLL> m_dll;
    bool m_iniciou = false;
    QLabel *m_captcha = nullptr;
    QCheckBox *m_usarProxy = nullptr;
};

} // namespace kd::nfeimport::download
