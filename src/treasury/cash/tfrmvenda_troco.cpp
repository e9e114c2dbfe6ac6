/*
 * Shows an amount of change in large bold type and waits for the user to close the dialog. The
 * static entry point builds the dialog, fills its label and blocks until it closes, so nothing
 * flows back to the caller.
 */
#include "treasury/cash/tfrmvenda_troco.h"

#include "treasury/cash/changetext.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::cash {

// With CustomizeWindowHint, the title bar gets just what is listed here, so there is no close
// button.
Tfrmvenda_troco::Tfrmvenda_troco(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Tfrmvenda_troco"));
    setWindowTitle(QStringLiteral("Troco"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Troco"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *inner = new QVBoxLayout(group);
    // This text stays visible until setTroco replaces it.
    m_ltroco = new QLabel(QStringLiteral("R$ 19,00"), group);
    m_ltroco->setObjectName(QStringLiteral("ltroco"));
    m_ltroco->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = m_ltroco->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() * 2);
    m_ltroco->setFont(big);
    m_ltroco->setMinimumWidth(240);
    inner->addWidget(m_ltroco);
    layout->addWidget(group);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bok"));
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrmvenda_troco::setTroco(double troco)
{
    m_ltroco->setText(changeText(troco));
}

void Tfrmvenda_troco::mostrar(QWidget *owner, double troco)
{
    // The dialog lives on the stack and dies on return; the label must be filled before exec,
    // which blocks.
    Tfrmvenda_troco dialog(owner);
    dialog.setTroco(troco);
    dialog.exec();
}

} // namespace kd::cash
