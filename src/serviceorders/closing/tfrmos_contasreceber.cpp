/*
 * Lets the user draw up and adjust the instalments of a closing's credit part. A chosen condition
 * or a typed count produces a plan, which fills the grid and fixes the total the grid must keep.
 * From then on the grid's text is the working data: edits are checked cell by cell, and the sums
 * and the confirmed rows are read back from it. A flag separates the program's own cell changes
 * from the user's. Confirming stores the rows on the work-row connection, while conditions and
 * payment forms are read from the other one.
 */
#include "serviceorders/closing/tfrmos_contasreceber.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/choicedelegate.h"
#include "platform/ui/datebox.h"
#include "platform/ui/datecelldelegate.h"
#include "receivables/instalmentplan.h"
#include "serviceorders/closing/osclosing.h"
#include "treasury/cash/cashformparts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::serviceorders {

namespace {

// The order must match the header labels set in the constructor, as these values are used directly
// as column indexes.
enum PlanColumn { ColPrestacao, ColVencimento, ColTipo, ColDocumento, ColValor };

// plan() parses the due date with this same pattern, so the two must change together. An invalid
// date becomes empty text, which plan() reads back as invalid and confirmar() refuses.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Both connections are held by reference and must outlive the dialog. The widgets are filled
// before their signals are connected, so building the window generates no plan.
Tfrmos_contasreceber::Tfrmos_contasreceber(db::Connection &connection, db::Connection &workRows,
                                           Context context, QWidget *owner)
    : QDialog(owner)
    , m_connection(connection)
    , m_workRows(workRows)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("frmos_contasreceber"));
    setWindowTitle(QStringLiteral("O.S. | Gerar Contas a Receber"));
    auto *top = new QFormLayout;
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("combocondpgto"));
    m_combo->setEditable(true);
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("rqtde"));
    // Zero stands for no count yet; the handler below ignores it.
    m_count->setRange(0, 100);
    top->addRow(QStringLiteral("Condição de Pgto:"), m_combo);
    top->addRow(QStringLiteral("Qtde. Parcelas:"), m_count);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Vencimento"),
                                       QStringLiteral("Tipo"), QStringLiteral("Documento"),
                                       QStringLiteral("Valor-R$")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_rsoma = cash::makeAmountView(this, QStringLiteral("rsoma"));
    m_rdiferenca = cash::makeAmountView(this, QStringLiteral("rdiferenca"));
    auto *sums = new QFormLayout;
    sums->addRow(QStringLiteral("SOMATÓRIO:"), m_rsoma);
    sums->addRow(QStringLiteral("DIFERENÇA:"), m_rdiferenca);
    auto *bgravar = cash::makeButton(this, QStringLiteral("bgravar"), QStringLiteral("Confirmar"));
    auto *bcancelar = cash::makeButton(this, QStringLiteral("bcancelar"),
                                       QStringLiteral("ESC | Cancelar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    layout->addLayout(sums);
    layout->addLayout(buttons);
    resize(640, 420);

    // A failed read is reported but the window still opens. If the payment forms could not be
    // read, the type column simply keeps the grid's ordinary editor.
    try {
        m_combo->addItems(receivables::conditionNames(m_connection));
        QStringList forms;
        for (const QString &form : receivables::paymentFormNames(m_connection))
            forms << form.trimmed();
        // "Tipo" offers the registered forms of payment.
        m_grid->setItemDelegateForColumn(ColTipo, new ui::ChoiceDelegate(forms, m_grid));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Adding items to an empty combo selects the first one; clearing the selection keeps leaving
    // the field from generating a plan nobody chose.
    m_combo->setCurrentIndex(-1);
    connect(m_combo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!m_combo->currentText().trimmed().isEmpty())
            escolherCondicao(m_combo->currentText());
    });
    // Passing through the count a condition just filled in keeps the condition's plan.
    connect(m_count, &QSpinBox::editingFinished, this, [this] {
        // With three rows in the grid, a count of 3 changes nothing, while 5 replaces them with
        // five monthly instalments.
        if (m_count->value() > 0 && m_count->value() != m_grid->rowCount())
            gerarParcelas(m_count->value());
    });
    m_grid->setItemDelegateForColumn(
        ColVencimento, new ui::DateCellDelegate(QStringLiteral("Vencimento"), m_grid));
    // cellChanged also fires for items set by code. The flag keeps showPlan() and the rewriting
    // inside cellEdited() from being handled as typing, which would otherwise call this handler
    // again.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_filling)
            return;
        cellEdited(row, column);
        showSums();
    });
    connect(bgravar, &QPushButton::clicked, this, &Tfrmos_contasreceber::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    showSums();
}

// Every failure returns before the grid is touched, so a plan already shown stays. Lookup problems
// return the focus to the condition for another try.
bool Tfrmos_contasreceber::escolherCondicao(const QString &name)
{
    std::optional<receivables::Condition> condition;
    try {
        condition = receivables::readCondition(m_connection, name.trimmed());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    if (!condition) {
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("Condição de Pagamento não encontrada!"));
        m_combo->setFocus();
        return false;
    }
    // An empty condition gets its own message here, before a plan without rows could clear the
    // grid.
    if (condition->rows.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu "
                                        "cadastro não foi feito corretamente!"));
        m_combo->setFocus();
        return false;
    }
    try {
        // The plan is computed in full before showPlan() starts, so an exception from the
        // calculation leaves the old rows in place.
        showPlan(conditionPlan(m_context.code, m_context.date, m_context.credit, condition->rows));
    } catch (const Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    m_grid->setFocus();
    return true;
}

void Tfrmos_contasreceber::gerarParcelas(int n)
{
    try {
        showPlan(monthlyPlan(m_context.code, m_context.date, m_context.credit, n));
    } catch (const Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_grid->setFocus();
}

// Replaces all rows, along with any edits made to them, and takes the new plan's sum as the figure
// diferenca() compares with. If a credit of 100.00 is split into 33.33, 33.33 and 33.34, that
// figure is 100.00.
void Tfrmos_contasreceber::showPlan(const QList<receivables::PlanRow> &rows)
{
    text::Money total;
    for (const receivables::PlanRow &row : rows)
        total = total + text::Money(row.valor);
    m_planTotal = total.toDouble();
    m_filling = true;
    m_grid->setRowCount(0);
    // Entries are keyed by row number, so those of a longer earlier plan must not survive into
    // this one.
    m_cells.clear();
    for (const receivables::PlanRow &row : rows) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        m_grid->setItem(r, ColPrestacao, new QTableWidgetItem(QString::number(row.prestacao)));
        m_grid->setItem(r, ColVencimento, new QTableWidgetItem(dateText(row.vencimento)));
        m_grid->setItem(r, ColTipo, new QTableWidgetItem(row.tipo));
        m_grid->setItem(r, ColDocumento, new QTableWidgetItem(row.documento));
        const QString valor = text::formatFloat(QStringLiteral("###,###,##0.00"), row.valor);
        m_grid->setItem(r, ColValor, new QTableWidgetItem(valor));
        // Only amounts and due dates are remembered, as these are the two columns cellEdited() may
        // have to restore.
        m_cells[{r, ColValor}] = valor;
        m_cells[{r, ColVencimento}] = dateText(row.vencimento);
    }
    m_filling = false;
    const QSignalBlocker quiet(m_count);
    // Keeping the count equal to the number of rows is what the count field's handler relies on to
    // leave this plan alone.
    m_count->setValue(int(rows.size()));
    showSums();
}

// Parses the text into either a normalised form or a refusal, then writes the accepted or the
// previous text back. Typing "abc" as an amount thus brings back the last good amount. Other
// columns return at once and keep what was typed. The sums are not updated here; the cellChanged
// handler does that afterwards.
void Tfrmos_contasreceber::cellEdited(int row, int column)
{
    QTableWidgetItem *item = m_grid->item(row, column);
    if (item == nullptr || (column != ColValor && column != ColVencimento))
        return;
    // A refused text is put back to what the cell held, so nothing else reads it.
    const QString typed = item->text().trimmed();
    QString refusal;
    QString shown;
    try {
        if (column == ColValor) {
            shown = text::readMoney(typed, QStringLiteral("Valor-R$")).format();
        } else {
            const QDate date = ui::readTypedDate(typed, QStringLiteral("Vencimento"));
            // A null date takes the same path as unreadable text, since an instalment cannot be
            // left without a due date.
            if (date.isNull())
                throw text::DateError(QStringLiteral("Vencimento"), typed);
            shown = dateText(date);
        }
    } catch (const Error &error) {
        refusal = error.text();
    }
    // A reference into the map, so the assignment at the end stores the newly accepted text for
    // the next refusal.
    QString &kept = m_cells[{row, column}];
    m_filling = true;
    item->setText(refusal.isEmpty() ? shown : kept);
    m_filling = false;
    // The cell is restored before the message opens, so the refused text is already gone while the
    // user reads it.
    if (!refusal.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"), refusal);
        m_grid->setCurrentCell(row, column);
        return;
    }
    kept = shown;
}

// Builds the rows from the grid's text on each call, so user edits to type and document are
// included. A number that does not parse becomes 0 and a bad date becomes invalid; confirmar()
// rejects both.
QList<receivables::PlanRow> Tfrmos_contasreceber::plan() const
{
    QList<receivables::PlanRow> rows;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        auto cell = [&](int column) {
            const QTableWidgetItem *item = m_grid->item(r, column);
            return item ? item->text().trimmed() : QString();
        };
        receivables::PlanRow row;
        row.prestacao = cell(ColPrestacao).toInt();
        row.vencimento = QDate::fromString(cell(ColVencimento), QStringLiteral("dd/MM/yyyy"));
        row.tipo = cell(ColTipo);
        row.documento = cell(ColDocumento);
        // Cells are checked as they are left; one that still is no amount counts as none.
        const std::optional<double> valor = text::parseFloat(cell(ColValor));
        // Counting an unreadable amount as 0.00 makes the sum differ from the plan by what that
        // row should hold, and so blocks confirmation.
        row.valor = valor ? text::roundToCents(*valor) : 0.0;
        rows << row;
    }
    return rows;
}

// Adds in Money so that many instalments do not build up a floating-point remainder that would
// look like a difference.
double Tfrmos_contasreceber::soma() const
{
    text::Money sum;
    for (const receivables::PlanRow &row : plan())
        sum = sum + text::Money(row.valor);
    return sum.toDouble();
}

double Tfrmos_contasreceber::diferenca() const
{
    // An edited grid must still add up to the generated plan (the credit with the
    // condition's interest).
    return (text::Money(m_planTotal) - text::Money(soma())).toDouble();
}

void Tfrmos_contasreceber::showSums()
{
    cash::setAmount(m_rsoma, soma());
    cash::setAmount(m_rdiferenca, diferenca());
}

// Checks the grid, stores the rows and only then closes, so any refusal leaves the window open
// with the edits intact. The row count is tested separately because an empty grid has a difference
// of zero and would otherwise pass.
void Tfrmos_contasreceber::confirmar()
{
    // No plan would leave the credit part owed by nobody.
    if (m_grid->rowCount() == 0 || !text::Money(diferenca()).isZero()) {
        dialogs::warning(QStringLiteral("Atenção"), mismatchText());
        m_grid->setFocus();
        return;
    }
    const QList<receivables::PlanRow> rows = plan();
    for (const receivables::PlanRow &row : rows) {
        // Matching sums say nothing about the other cells: a cleared due date or a number
        // overwritten with text is caught here.
        if (!row.vencimento.isValid() || row.prestacao <= 0) {
            dialogs::warning(QStringLiteral("Atenção"), mismatchText());
            m_grid->setFocus();
            return;
        }
    }
    try {
        receivables::PlanStore(m_workRows, m_context.terminal).replace(rows);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Set only after the rows have been stored, so parcelasConfirmadas() stays false after a
    // cancel or a database error.
    m_confirmed = true;
    accept();
}

} // namespace kd::serviceorders
