/*
 * Asks for the invoice number, its value and the first order number before trade bills are
 * printed. The fields are kept apart from the answers: ok() copies the three fields into the value
 * members, which the accessors read, and then accepts. Until then the accessors give 0 and an
 * empty text, even though the fields already show the caller's presets. Enter and Escape are
 * caught in keyPressEvent() so that neither closes the dialog.
 */
#include "receivables/documents/tfrmduplicata_impressao.h"

#include "platform/text/money.h"
#include "platform/ui/focuscolor.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kd::receivables::documents {

TfrmDuplicata_Impressao::TfrmDuplicata_Impressao(const QString &numero, double valor,
                                                 QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TfrmDuplicata_Impressao"));
    setWindowTitle(QStringLiteral("Duplicata - Impressão"));
    auto *layout = new QVBoxLayout(this);
    auto *fatura = new QGroupBox(QStringLiteral("Fatura"), this);
    auto *faturaForm = new QFormLayout(fatura);
    m_numero = new QLineEdit(numero, fatura);
    m_numero->setObjectName(QStringLiteral("ed_fatura_numero"));
    m_valor = new QDoubleSpinBox(fatura);
    m_valor->setObjectName(QStringLiteral("ed_fatura_valor"));
    m_valor->setDecimals(2);
    // The range must be set before the value. A new QDoubleSpinBox ends at 99.99, so a preset of
    // 1500.00 would be cut to 99.99. A negative preset becomes 0.
    m_valor->setRange(0, 999999999);
    m_valor->setGroupSeparatorShown(true);
    m_valor->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_valor->setValue(valor);
    faturaForm->addRow(QStringLiteral("Número:"), m_numero);
    faturaForm->addRow(QStringLiteral("Valor:"), m_valor);
    auto *duplicata = new QGroupBox(QStringLiteral("Duplicata"), this);
    auto *duplicataForm = new QFormLayout(duplicata);
    m_ordem = new QSpinBox(duplicata);
    m_ordem->setObjectName(QStringLiteral("ed_ordem"));
    m_ordem->setRange(0, 999999999);
    m_ordem->setGroupSeparatorShown(true);
    m_ordem->setButtonSymbols(QAbstractSpinBox::NoButtons);
    duplicataForm->addRow(QStringLiteral("Nº de Ordem:"), m_ordem);
    layout->addWidget(fatura);
    layout->addWidget(duplicata);
    auto *bok = new QPushButton(QStringLiteral("OK"), this);
    bok->setObjectName(QStringLiteral("bok"));
    // Without auto default, Enter on this button is passed up to keyPressEvent() and moves the
    // focus; Space or a click presses it.
    bok->setAutoDefault(false);
    layout->addWidget(bok);
    connect(bok, &QPushButton::clicked, this, &TfrmDuplicata_Impressao::ok);
    ui::installFocusColors(this);
}

void TfrmDuplicata_Impressao::ok()
{
    m_ordemValue = m_ordem->value();
    m_numeroValue = m_numero->text().trimmed();
    m_valorValue = text::roundToCents(m_valor->value());
    accept();
}

void TfrmDuplicata_Impressao::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on; the window is left only through "OK".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Passed on to QDialog, Escape would reject the dialog.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace kd::receivables::documents
