/*
 * Asks for a yes or no and keeps the answer after closing: the confirming button sets m_confirmed
 * before it accepts, and returning only rejects. Nothing sets the flag back to false, so each
 * question needs a new instance.
 */
#include "invoicing/entry/tfrmnotafiscal_cancelar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::invoicing {

// These window flags leave a title bar without a close button.
Tfrmnotafiscal_cancelar::Tfrmnotafiscal_cancelar(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmnotafiscal_cancelar"));
    setWindowTitle(QStringLiteral("NOTA FISCAL | Cancelamento "));
    auto *root = new QVBoxLayout(this);
    root->addWidget(
        new QLabel(QStringLiteral("Confirma o cancelamento desta Nota Fiscal?"), this));
    root->addWidget(new QLabel(QStringLiteral("Atenção!"), this));
    root->addWidget(new QLabel(QStringLiteral("Este procedimento é irreversível!"), this));
    auto *buttons = new QHBoxLayout;
    root->addLayout(buttons);
    auto *bconfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    bconfirmar->setObjectName(QStringLiteral("bconfirmar"));
    m_bretornar = new QPushButton(QStringLiteral("ESC | Retornar"), this);
    m_bretornar->setObjectName(QStringLiteral("bretornar"));
    // Without auto-default, Enter on this button falls through to the dialog's default button,
    // which returns. Confirming takes a click or the space bar.
    bconfirmar->setAutoDefault(false);
    m_bretornar->setAutoDefault(true);
    m_bretornar->setDefault(true);
    buttons->addWidget(bconfirmar);
    buttons->addWidget(m_bretornar);
    connect(bconfirmar, &QPushButton::clicked, this, [this] {
        m_confirmed = true;
        accept();
    });
    connect(m_bretornar, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmnotafiscal_cancelar::showEvent(QShowEvent *event)
{
    // The focus is set on every show, because bconfirmar was created first and comes first in the
    // tab order.
    QDialog::showEvent(event);
    m_bretornar->setFocus();
}

} // namespace kd::invoicing
