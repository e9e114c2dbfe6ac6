/*
 * Supplies the rows of the plan grid in two ways, each replacing the other's: planOf() splits by
 * the condition chosen, leaveQuantity() by a number of instalments. Leaving the condition box
 * empty moves on to the quantity; leaving the quantity builds and stores the monthly plan and
 * moves to the grid, where Enter leads to the confirm button. Drawing, storing and confirming are
 * the base class's work, so this class only provides rows and steers the focus.
 */
#include "receivables/tfrmprevenda_contasreceber.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "treasury/cash/currentregister.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace kd::receivables {

Tfrmprevenda_contasreceber::Tfrmprevenda_contasreceber(frame::Tfrmmodulo &modulo, PlanInput input,
                                                       QString kind, QWidget *owner)
    : PlanGridWindow(modulo, std::move(input), owner)
    , m_kind(std::move(kind))
{
    setObjectName(QStringLiteral("Tfrmprevenda_contasreceber"));
    build(QStringLiteral("PRÉ-VENDA - Lançamento de Contas a Receber"),
          {QStringLiteral("PRESTACAO"), QStringLiteral("VENCIMENTO"), QStringLiteral("TIPO"),
           QStringLiteral("DOCUMENTO"), QStringLiteral("VALOR")},
          {QStringLiteral("Nº"), QStringLiteral("Vencimento"), QStringLiteral("Tipo"),
           QStringLiteral("Documento"), QStringLiteral("Valor-R$")});
    m_rqtde = new QSpinBox(header());
    m_rqtde->setObjectName(QStringLiteral("rqtde"));
    m_rqtde->setRange(0, 100);
    m_rqtde->installEventFilter(this);
    // The unchecked cast relies on build() having given the header a QHBoxLayout, so build() must
    // run first.
    auto *headerRow = static_cast<QHBoxLayout *>(header()->layout());
    headerRow->addWidget(new QLabel(QStringLiteral("Qtde. Parcelas:"), header()));
    headerRow->addWidget(m_rqtde);
    setRows({});
    m_combocondpgto->setFocus();
}

QDate Tfrmprevenda_contasreceber::businessDate() const
{
    return cash::CurrentRegister(m_modulo).businessDate();
}

QList<PlanRow> Tfrmprevenda_contasreceber::planOf(const Condition &condition)
{
    const QList<PlanRow> rows = presalePlan(m_input, condition.rows, businessDate(), m_kind);
    // The plan stands for what its rows add up to: the amount and the condition's interest.
    m_soma = 0;
    // Rounding at each step keeps binary fractions from piling up: 33.33 + 33.33 + 33.34 comes to
    // 100.00.
    for (const PlanRow &row : rows)
        m_soma = text::Arredondar(2, m_soma + row.valor);
    return rows;
}

void Tfrmprevenda_contasreceber::emptyCondition()
{
    m_rqtde->setFocus();
}

void Tfrmprevenda_contasreceber::leaveQuantity()
{
    const int n = m_rqtde->value();
    // Zero plans nothing and leaves the present rows as they are.
    if (n <= 0)
        return;
    try {
        setRows(presaleMonthlyPlan(m_input, n, businessDate(), m_kind));
    } catch (const text::SplitRefused &refused) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), refused.text());
        m_rqtde->setFocus();
        return;
    }
    m_soma = text::Arredondar(2, std::max(0.0, m_input.amount));
    storeRows();
    grid()->setFocus();
    grid()->setCurrentCell(0, 0);
}

bool Tfrmprevenda_contasreceber::gridKey(int, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    m_bgravar->setFocus();
    return true;
}

bool Tfrmprevenda_contasreceber::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rqtde) {
        // A box still at zero starts at 1, so merely passing through it gives a plan of one
        // instalment.
        if (event->type() == QEvent::FocusIn && m_rqtde->value() == 0) {
            m_rqtde->setValue(1);
        } else if (event->type() == QEvent::FocusOut) {
            leaveQuantity();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Moving the focus is enough: the FocusOut it causes runs leaveQuantity(). The key
                // is swallowed so that it goes no further.
                grid()->setFocus();
                return true;
            }
        }
    }
    return PlanGridWindow::eventFilter(watched, event);
}

} // namespace kd::receivables
