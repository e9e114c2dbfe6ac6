// The billing page of the legacy invoice form: the instalments of c000117 in the draft.

#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/tfrmnotafiscal.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"
#include "receivables/instalmentplan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

namespace kd::invoicing {

namespace {

QString billingMoney(double v)
{
    // Rounds to cents first, then writes two decimals with a comma and no grouping: 1234.5 becomes
    // "1234,50".
    return QString::number(text::roundToCents(v), 'f', 2)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

bool Tfrmnotafiscal::lancarReceber() const
{
    return m_check_receber->isChecked();
}

bool Tfrmnotafiscal::gerarDuplicata() const
{
    return m_check_duplicata->isChecked();
}

// Replaces the plan with the instalments of the condition named in the box. An invoice that cannot
// be edited is left alone, because merely leaving the box would otherwise rewrite it.
void Tfrmnotafiscal::condicaoLeft()
{
    if (!editable())
        return;
    // Tab index 1 is taken as the page on view. Focus is moved only then, so that handling this
    // box does not pull the focus while another page is in use.
    const bool shown = m_tabs->currentIndex() == 1;
    const QString name = m_condicao->currentText().trimmed();
    // An empty box is no error: the present plan stays, and the user goes on to the instalment
    // count.
    if (name.isEmpty()) {
        if (shown)
            m_parcelas->setFocus();
        return;
    }
    const std::optional<receivables::Condition> condition = receivables::readCondition(
        m_services.modulo.Conexao, name);
    if (!condition) {
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("Condição de Pagamento não encontrada!"));
        if (shown)
            m_condicao->setFocus();
        return;
    }
    if (condition->rows.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu "
                                        "cadastro não foi feito corretamente!"));
        if (shown)
            m_condicao->setFocus();
        return;
    }
    // Stores the name as the register has it, which replaces what was typed.
    m_draft.setText(QStringLiteral("FAT_FORMA_PGTO"), condition->name);
    m_draft.header.insert(QStringLiteral("FAT_QTDE_PRESTACAO"), int(condition->rows.size()));
    m_parcelas->setText(QString::number(condition->rows.size()));
    try {
        m_draft.instalments = conditionInstalments(m_draft.totalNota(), condition->rows,
                                                   issueDate(),
                                                   m_draft.text(QStringLiteral("NUMERO")));
    } catch (const text::SplitRefused &refused) {
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
        return;
    }
    renderInstalments();
    if (shown)
        m_grid_parcelas->setFocus();
}

void Tfrmnotafiscal::parcelasLeft()
{
    if (!editable())
        return;
    // The new plan is built in a local list and reaches the draft only after the try block, so a
    // refusal cannot leave the count and the instalments out of step.
    int n = 0;
    QList<QVariantMap> instalments;
    try {
        n = int(ui::boxNumber(m_parcelas));
        if (n <= 0)
            return;
        // Leaving the count as a condition set it keeps the condition's days.
        if (n == m_draft.instalments.size())
            return;
        // Divides the total as it stands now, computed by totalNota(), and not the stored
        // TOTAL_NOTA.
        instalments = equalInstalments(m_draft.totalNota(), n, issueDate(),
                                       m_draft.text(QStringLiteral("NUMERO")));
    } catch (const kd::Error &refused) {
        // A count that is no number, or instalments under a cent: the plan stays as it was.
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
        return;
    }
    m_draft.header.insert(QStringLiteral("FAT_QTDE_PRESTACAO"), n);
    m_draft.instalments = instalments;
    renderInstalments();
    if (m_tabs->currentIndex() == 1)
        m_grid_parcelas->setFocus();
}

// The page shown with nothing planned yet: the count (1 at first) in equal monthly parts,
// so that an invoice "Prazo" never goes without its instalment.
void Tfrmnotafiscal::planBeforeAnyCondition()
{
    // All three conditions matter: a plan that already exists must not be replaced, a read-only
    // invoice must not change, and a total of zero has nothing to divide.
    if (editable() && m_draft.instalments.isEmpty() && m_draft.totalNota() > 0) {
        // A missing or zero count reads as 0 and is raised to 1, so the whole total becomes one
        // instalment.
        const int n = std::max(1,
                               m_draft.header.value(QStringLiteral("FAT_QTDE_PRESTACAO")).toInt());
        try {
            m_draft.instalments = equalInstalments(m_draft.totalNota(), n, issueDate(),
                                                   m_draft.text(QStringLiteral("NUMERO")));
            // Written after the split, so a refused split leaves the stored count and the box as
            // they were.
            m_draft.header.insert(QStringLiteral("FAT_QTDE_PRESTACAO"), n);
            m_parcelas->setText(QString::number(n));
        } catch (const text::SplitRefused &) {
            // Under a cent per part: nothing planned, the user types the count.
        }
    }
    // Runs on every path, so a loaded or read-only plan is displayed too.
    renderInstalments();
}

// Redraws the grid and both sums from the draft. Call it after each change to the instalments, as
// nothing here updates the grid by itself.
void Tfrmnotafiscal::renderInstalments()
{
    const QList<QVariantMap> &rows = m_draft.instalments;
    // Shrinking the row count also drops rows left from a longer plan.
    m_grid_parcelas->setRowCount(int(rows.size()));
    double sum = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantMap &p = rows[r];
        const QStringList cells{
            p.value(QStringLiteral("NUMERO")).toString(),
            p.value(QStringLiteral("VENCIMENTO")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
            p.value(QStringLiteral("TIPO")).toString(),
            p.value(QStringLiteral("DOCUMENTO")).toString(),
            billingMoney(p.value(QStringLiteral("VALOR")).toDouble())};
        // The table takes ownership of each new item and deletes the one it replaces.
        for (int c = 0; c < cells.size(); ++c)
            m_grid_parcelas->setItem(r, c, new QTableWidgetItem(cells[c]));
        // Adds the stored values, not the displayed texts; rounding happens once, when the sum is
        // shown.
        sum += p.value(QStringLiteral("VALOR")).toDouble();
    }
    // The real difference on every path, the condition's too.
    m_lsomatorio->setText(billingMoney(sum));
    m_ldiferenca->setText(billingMoney(instalmentDifference(m_draft.totalNota(), rows)));
}

} // namespace kd::invoicing
