/*
 * Asks for an invoice number and leaves it in the module's numero_nf. setNumero fills the edit
 * before the dialog is shown; OK and Enter both end in confirmar, which checks the text, pads it,
 * stores it and accepts. Cancel rejects without storing, so the caller should read the dialog's
 * result before relying on the number.
 */
#include "salesdocs/printing/tfrmvenda_nf.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kd::salesdocs {

namespace {

// Pads on the left and never shortens: "123" becomes "000123", "1234567" stays as it is, and an
// empty text becomes "000000".
QString zeroFilled(const QString &numero)
{
    return numero.size() >= 6 ? numero : QString(6 - numero.size(), u'0') + numero;
}

} // namespace

Tfrmvenda_nf::Tfrmvenda_nf(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmvenda_nf"));
    setWindowTitle(QStringLiteral("PEDIDO DE VENDA | Emitir NF"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto *label = new QLabel(QStringLiteral(u"Número da Nota Fiscal:"), this);
    m_enf = new QLineEdit(QStringLiteral("000000"), this);
    m_enf->setObjectName(QStringLiteral("enf"));
    QFont big = m_enf->font();
    big.setPointSize(20);
    big.setBold(true);
    m_enf->setFont(big);
    // Restricts typing to at most nine digits, with empty allowed. setText is not held to the
    // validator, which is why confirmar checks the text again.
    m_enf->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_enf));

    m_bok = new QPushButton(QStringLiteral("OK"), this);
    m_bok->setObjectName(QStringLiteral("bok"));
    m_bcancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    m_bok->setAutoDefault(false);
    m_bcancelar->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bok);
    buttons->addWidget(m_bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_enf);
    layout->addLayout(buttons);

    connect(m_bok, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(m_bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmvenda_nf::setNumero(const QString &numero)
{
    m_enf->setText(zeroFilled(numero));
}

bool Tfrmvenda_nf::confirmar()
{
    const QString numero = m_enf->text().trimmed();
    // Must come before the padding, which would turn an empty text into "000000" and let it pass.
    if (numero.isEmpty() || text::somenteNumero(numero) != numero) {
        dialogs::warning(QStringLiteral(u"Atenção"),
                         QStringLiteral(u"Informe o número da nota fiscal, somente com dígitos."));
        m_enf->setFocus();
        return false;
    }
    m_enf->setText(zeroFilled(numero));
    // Stored before accept(), so the number is in place when the caller's exec() returns.
    m_modulo.numero_nf = m_enf->text();
    accept();
    return true;
}

void Tfrmvenda_nf::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the edit; the dialog's default button would bypass the check.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirmar();
        return;
    }
    // Other keys keep the QDialog behaviour, such as Escape rejecting.
    QDialog::keyPressEvent(event);
}

} // namespace kd::salesdocs
