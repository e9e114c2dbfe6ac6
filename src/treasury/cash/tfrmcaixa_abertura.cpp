/*
 * Takes a business date and an opening balance and has CashDay open the general cash with them.
 * The caller runs propose first, which fills both fields and keeps the proposed balance; confirmar
 * then compares it with what stands in the field and hands over both amounts. A refusal or an
 * error is reported and leaves the dialog open for another try.
 */
#include "treasury/cash/tfrmcaixa_abertura.h"

#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "platform/ui/numberboxes.h"
#include "treasury/cash/cashday.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/openingdialogs.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::cash {

Tfrmcaixa_abertura::Tfrmcaixa_abertura(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrmcaixa_abertura"));
    setWindowTitle(QStringLiteral("CAIXA | Abertura do Caixa Geral"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_edata = makeDateBox(this);
    form->addRow(QStringLiteral("Data Caixa:"), m_edata);
    m_rsaldo = makeAmountEdit(this, QStringLiteral("rsaldo"), QStringLiteral("Saldo Anterior:"));
    form->addRow(QStringLiteral("Saldo Anterior:"), m_rsaldo);
    layout->addLayout(form);
    m_bconfirmar = addConfirmButtons(this, layout, [this] { confirmar(); });
    moveOnEnter(m_edata, m_rsaldo);
    moveOnEnter(m_rsaldo, m_bconfirmar);
}

void Tfrmcaixa_abertura::propose(const QDate &date, double saldo)
{
    m_edata->setDate(date);
    setAmount(m_rsaldo, saldo);
    // Read back from the field instead of taken from saldo, so both sides of the comparison in
    // confirmar come from the same field text and an untouched balance compares equal.
    m_proposed = amountOf(m_rsaldo);
}

bool Tfrmcaixa_abertura::confirmar()
{
    if (!ui::checkNumberBoxes(this) || !ui::checkRequiredDates({m_edata}))
        return false;
    // amountOf throws on text that is no number and this call stands outside the try, so the
    // number check has to come before it.
    const double typed = amountOf(m_rsaldo);
    try {
        CashDay day(m_modulo);
        // With 150 proposed and 120 typed the notice appears and openGeneral receives both
        // amounts. It only informs: the opening goes on after it.
        if (typed != m_proposed)
            dialogs::warning(QStringLiteral("Atenção"), CashDay::adjustmentText());
        day.openGeneral(m_edata->date(), m_proposed, typed);
    } catch (const CashDayRefusal &refusal) {
        dialogs::error(QStringLiteral("Erro"), refusal.text());
        m_edata->setFocus();
        return false;
    } catch (const kd::Error &) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Esta função não pode ser processada corretamente, a "
                                      "execução da mesma foi cancelada!"));
        return false;
    }
    dialogs::information(QStringLiteral("Aviso"), QStringLiteral("Caixa aberto com sucesso!"));
    accept();
    return true;
}

} // namespace kd::cash
