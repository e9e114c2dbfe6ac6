/*
 * Shows the supplier message for editing and sends it. The window keeps the request it was given
 * as a base; enviarPedido lays the current field texts over a copy, sends that through OrderMail
 * with the configured account, and decides from the outcome whether the window closes.
 */
#include "purchasing/orders/tfrm_email.h"

#include "frame/datamodule.h"
#include "frame/settings/mailpassword.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/focuscolor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::purchasing::orders {

Tfrm_email::Tfrm_email(OrderServices &services, OrderMailRequest base, QWidget *owner)
    : QDialog(owner)
    , m_services(services)
    , m_base(std::move(base))
{
    setObjectName(QStringLiteral("Tfrm_email"));
    setWindowTitle(QStringLiteral("E-MAIL | PEDIDO DE COMPRA"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_dest = new QLineEdit(this);
    m_dest->setObjectName(QStringLiteral("edit_dest"));
    m_assunto = new QLineEdit(this);
    m_assunto->setObjectName(QStringLiteral("edit_assunto"));
    m_msg = new QPlainTextEdit(this);
    m_msg->setObjectName(QStringLiteral("mmo_msg"));
    form->addRow(QStringLiteral("Destinatário:"), m_dest);
    form->addRow(QStringLiteral("Assunto:"), m_assunto);
    form->addRow(QStringLiteral("Mensagem:"), m_msg);
    layout->addLayout(form, 1);
    m_dest->setText(m_base.to);
    m_assunto->setText(m_base.assunto);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *enviar = new QPushButton(QStringLiteral("Enviar Pedido"), this);
    enviar->setObjectName(QStringLiteral("benviar"));
    // Buttons in a dialog are auto-default otherwise, and Enter in the recipient or subject field
    // would then send the message.
    enviar->setAutoDefault(false);
    auto *sair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    sair->setObjectName(QStringLiteral("bsair"));
    sair->setAutoDefault(false);
    connect(enviar, &QPushButton::clicked, this, [this] { enviarPedido(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(enviar);
    buttons->addWidget(sair);
    layout->addLayout(buttons);
    ui::installFocusColors(this);
    resize(640, 420);
}

OrderMailOutcome Tfrm_email::enviarPedido()
{
    // m_base stays as given, so a second try after a failure starts again from it with whatever
    // the fields then hold.
    OrderMailRequest request = m_base;
    request.to = m_dest->text().trimmed();
    request.assunto = m_assunto->text();
    request.mensagem = m_msg->toPlainText();
    // The password of the per-user settings only: the shared row's column is never read.
    OrderMail mail(OrderMailAccount::fromConfiguration(m_services.modulo.Conexao),
                   frame::mailPassword(), m_services.textLog);
    mail.setCaFile(m_services.mailCaFile);
    const OrderMailOutcome outcome = mail.send(request);
    if (outcome.sent) {
        dialogs::information(outcome.shownTitle, outcome.shown);
        accept();
    } else {
        // The choice below rests on the wording of the shown text: a connection failure is known
        // by its opening words "EMAIL - Erro na conexão", so changing them where the text is made
        // also changes whether the window closes.
        dialogs::error(outcome.shownTitle, outcome.shown);
        // A message refused by the server ends the attempt; a connection or log-in failure
        // leaves the window open to try again.
        if (!outcome.shown.startsWith(QStringLiteral("EMAIL - Erro na conexão"))
            && outcome.shown != OrderMail::unconfigured())
            reject();
    }
    // The button ignores this value; a direct caller gets the outcome even after the window was
    // accepted or rejected.
    return outcome;
}

} // namespace kd::purchasing::orders
