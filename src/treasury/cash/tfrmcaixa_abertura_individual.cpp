/*
 * Opens the current register through CashDay with the supply of change typed by the user. The
 * fields are checked first, and a failed check leaves the dialog open for correction. Once the
 * opening has been tried the dialog closes either way, accepted on success and rejected after a
 * refusal or an error has been reported.
 */
#include "treasury/cash/tfrmcaixa_abertura_individual.h"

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

Tfrmcaixa_abertura_individual::Tfrmcaixa_abertura_individual(frame::Tfrmmodulo &modulo,
                                                             QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrmcaixa_abertura_individual"));
    setWindowTitle(QStringLiteral("CAIXA | Abertura Individual"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_edata = makeDateBox(this);
    // Filled at once, because confirmar does not go on without a date.
    m_edata->setDate(QDate::currentDate());
    form->addRow(QStringLiteral("Data Caixa:"), m_edata);
    m_rsuprimento = makeAmountEdit(this, QStringLiteral("rsuprimento"),
                                   QStringLiteral("Suprimento:"));
    form->addRow(QStringLiteral("Suprimento:"), m_rsuprimento);
    layout->addLayout(form);
    QPushButton *confirm = addConfirmButtons(this, layout, [this] { confirmar(); });
    moveOnEnter(m_edata, m_rsuprimento);
    moveOnEnter(m_rsuprimento, confirm);
}

bool Tfrmcaixa_abertura_individual::confirmar()
{
    if (!ui::checkNumberBoxes(this) || !ui::checkRequiredDates({m_edata}))
        return false;
    // Becomes true only after openIndividual has returned, so a throw leaves it false. The
    // handlers just report; the choice between accept and reject is made once, below them.
    bool opened = false;
    try {
        // The register's business date counts, not the date typed here.
        CashDay(m_modulo).openIndividual(amountOf(m_rsuprimento));
        opened = true;
    } catch (const CashDayRefusal &refusal) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), refusal.text());
    } catch (const kd::Error &) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Houve falha nesta função! Este processo foi cancelado!"));
    }
    if (opened)
        accept();
    else
        reject();
    return opened;
}

} // namespace kd::cash
