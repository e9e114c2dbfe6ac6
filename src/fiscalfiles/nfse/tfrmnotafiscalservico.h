#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;
class QWebEngineView;

namespace kd::os {
class Registry;
} // namespace kd::os

namespace kd::fiscalfiles::nfse {

// "Nota Carioca - NFSE": the log-in page of the municipal service-invoice portal in an
// embedded browser, 800 by 600 and borderless. The portal's host is a setting; with none the
// window says so and navigates nowhere. A page whose certificate fails the check is never
// shown: the certificate error is refused, whatever the page asks.
class TfrmNotaFiscalServico : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNotaFiscalServico(const QString &host, QWidget *parent = nullptr);

    // The settings' host ("\Software\Varentis\Kardomir\NFSe", "HostPortal").
    static QString portalHost(const os::Registry &registry);
    static bool setPortalHost(os::Registry &registry, const QString &host);
    // "https://<host>/senhaweb/login.aspx"; empty for an empty host.
    static QUrl pageAddress(const QString &host);

    QWebEngineView *browser() const { return m_browser; }
    // "Maximizar" / "Minimizar".
    void bTelaClick();
    // The certificate errors refused since the window was made (their descriptions).
    const QStringList &refusedCertificates() const { return m_refused; }

signals:
    void certificateRefused(const QString &description);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_host;
    QWebEngineView *m_browser = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *bTela = nullptr;
    QPushButton *bfechar = nullptr;
    QStringList m_refused;
};

} // namespace kd::fiscalfiles::nfse
