/*
 * Takes the date and amount of a receipt and hands them to FinanceEntries::receive for the entry
 * the dialog was opened with. The constructor keeps its own copy of that entry and offers today
 * and the entry's value as defaults. confirmar() checks the date, marks the row, logs and closes,
 * in that order, so a refusal at one step leaves the dialog open with what was typed and nothing
 * logged.
 */
#include "receivables/tfrmfinanceira_pgto.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "receivables/formparts.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::receivables {

TfrmFinanceira_Pgto::TfrmFinanceira_Pgto(frame::Tfrmmodulo &modulo, FinanceEntry entry,
                                         std::function<void(const QString &, int)> logUC,
                                         QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_entry(std::move(entry))
    , m_logUC(std::move(logUC))
{
    setObjectName(QStringLiteral("TfrmFinanceira_Pgto"));
    setWindowTitle(QStringLiteral("FINANCEIRA | Baixa "));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_data = new ui::DateBox(QStringLiteral("Data:"), this);
    m_data->setObjectName(QStringLiteral("edata"));
    m_data->setDate(QDate::currentDate());
    m_valor = moneyBox(this, QStringLiteral("evalor"));
    // The entry's value is only a proposal: for one of 500.00, typing 480.00 passes 480.00 to
    // receive().
    m_valor->setValue(m_entry.valor);
    form->addRow(QStringLiteral("Data:"), m_data);
    form->addRow(QStringLiteral("Valor Recebido:"), m_valor);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *confirm = new QPushButton(QStringLiteral("Confirmar"), this);
    confirm->setObjectName(QStringLiteral("bconfirmar"));
    auto *cancel = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancel->setObjectName(QStringLiteral("bcancelar"));
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(confirm, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_data, &QLineEdit::returnPressed, m_valor, [this] { m_valor->setFocus(); });
    ui::installFocusColors(this);
    m_data->setFocus();
}

bool TfrmFinanceira_Pgto::confirmar()
{
    if (m_data->isBlank()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar a data!"));
        m_data->setFocus();
        return false;
    }
    if (!ui::checkRequiredDates({m_data}))
        return false;
    const QDate date = m_data->date();
    try {
        // Only the code is taken from the copied entry; its other fields may be out of date by now
        // and decide nothing here. If this throws, neither the log nor accept() is reached.
        FinanceEntries(m_modulo).receive(m_entry.codigo, date, m_valor->value());
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    // The callback may be empty, and the receipt then goes unlogged.
    if (m_logUC)
        m_logUC(QStringLiteral("Baixou Mov.Financeira - CodVenda: ") + m_entry.codvenda, 3);
    accept();
    return true;
}

} // namespace kd::receivables
