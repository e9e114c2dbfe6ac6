/*
 * Shows the log-in page of the service-invoice portal in a web view inside a borderless dialog.
 * The host is kept in the integration settings, read and written by the static methods; the
 * constructor takes it as plain text, and showEvent() turns it into an https address through
 * pageAddress() and loads it. Certificate errors are rejected in a handler, which also keeps their
 * descriptions, shows them in the status label and signals them.
 */
#include "fiscalfiles/nfse/tfrmnotafiscalservico.h"

#include "fiscalfiles/nfse/titlepanel.h"
#include "frame/settings/integrationsettings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace kd::fiscalfiles::nfse {

namespace {

const QString kPortalCaption = QStringLiteral("Nota Carioca - NFSE");

} // namespace

QString TfrmNotaFiscalServico::portalHost(const os::Registry &registry)
{
    return frame::IntegrationSettings::load(registry).nfsePortalHost;
}

bool TfrmNotaFiscalServico::setPortalHost(os::Registry &registry, const QString &host)
{
    // Loaded first, so that saving writes the other integration settings back as they were read.
    frame::IntegrationSettings s = frame::IntegrationSettings::load(registry);
    s.nfsePortalHost = host;
    return s.save(registry);
}

QUrl TfrmNotaFiscalServico::pageAddress(const QString &host)
{
    if (host.trimmed().isEmpty())
        return {};
    // Only a host (and port) is taken, so a setting cannot send the browser elsewhere.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(host.trimmed(), QUrl::StrictMode);
    url.setPath(QStringLiteral("/senhaweb/login.aspx"));
    // Refuses a text that does not parse as an authority, one without a host, and one with a user
    // name before an @. A host followed by a colon and a port passes.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return url;
}

TfrmNotaFiscalServico::TfrmNotaFiscalServico(const QString &host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_host(host)
{
    setObjectName(QStringLiteral("frmNotaFiscalServico"));
    setWindowTitle(kPortalCaption);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    auto *top = new QHBoxLayout;
    auto *title = new TitlePanel(QStringLiteral("Nota Carioca - NFSe"), this);
    title->setObjectName(QStringLiteral("Panel1"));
    bTela = new QPushButton(QStringLiteral("Maximizar"), this);
    bTela->setObjectName(QStringLiteral("bTela"));
    bTela->setAutoDefault(false);
    top->addWidget(title, 1);
    top->addWidget(bTela);
    main->addLayout(top);

    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    main->addWidget(m_browser, 1);
    // The handler uses m_status, which is created further down; that works because nothing is
    // loaded before showEvent().
    connect(m_browser->page(), &QWebEnginePage::certificateError, this,
            [this](const QWebEngineCertificateError &error) {
                // Never accepted: a portal whose certificate fails is not the portal.
                QWebEngineCertificateError refused = error;
                // rejectCertificate() is not const while the signal hands over a const object,
                // hence the copy.
                refused.rejectCertificate();
                m_refused << error.description();
                m_status->setText(QStringLiteral("Certificado do portal recusado: ")
                                  + error.description());
                // Emitted last, so a receiver already finds the description in
                // refusedCertificates().
                emit certificateRefused(error.description());
            });

    auto *bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lstatus"));
    bfechar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    bfechar->setObjectName(QStringLiteral("bfechar"));
    bfechar->setAutoDefault(false);
    bottom->setContentsMargins(6, 4, 6, 4);
    bottom->addWidget(m_status, 1);
    bottom->addWidget(bfechar);
    main->addLayout(bottom);
    connect(bTela, &QPushButton::clicked, this, [this] { bTelaClick(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);

    resize(800, 600);
    centreOnScreen(*this);
}

void TfrmNotaFiscalServico::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The address is built again and the log-in page loaded afresh at each show event.
    const QUrl address = pageAddress(m_host);
    if (address.isEmpty()) {
        dialogs::warning(kPortalCaption,
                         QStringLiteral("O endereço do portal da NFS-e não está configurado."));
        return;
    }
    m_browser->setUrl(address);
}

void TfrmNotaFiscalServico::bTelaClick()
{
    // The caption is the state: "Maximizar" means the window has its normal size. This text must
    // stay equal to the one set in the constructor, or the first click would take the wrong
    // branch.
    if (bTela->text() == QLatin1String("Maximizar")) {
        showMaximized();
        bTela->setText(QStringLiteral("Minimizar"));
    } else {
        showNormal();
        bTela->setText(QStringLiteral("Maximizar"));
    }
}

} // namespace kd::fiscalfiles::nfse
