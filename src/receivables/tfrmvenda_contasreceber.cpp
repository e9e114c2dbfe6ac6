/*
 * Holds the instalments of a plan in m_rows and brings grid, footer and terminal store into line
 * with them. Leaving the condition box looks the condition up, asks the subclass's planOf() for
 * rows, then shows and stores them; an edit in the grid changes m_rows first and the display is
 * rewritten from there. confirm() closes the dialog only when no difference to m_soma, the total
 * to be split, is left. Subclasses must call build() before they touch a widget. In the sale
 * window the last row holds the rest, so Enter on an earlier row redistributes what follows it.
 */
#include "receivables/tfrmvenda_contasreceber.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"
#include "receivables/instalmentplan.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

const QString kMoneyMask = QStringLiteral("###,###,##0.00");

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Only the data is set up here. The widgets are made by build(), which each subclass calls from
// its own constructor with its columns; the store is tied to this workstation's terminal number.
PlanGridWindow::PlanGridWindow(frame::Tfrmmodulo &modulo, PlanInput input, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_input(std::move(input))
    , m_store(modulo.econexao2, modulo.numero_terminal)
{
}

// fields and titles run in parallel, one entry per column. showRows() and columnOf() go by the
// field names, so a subclass may order its columns freely, but a name showRows() does not know
// gives an empty column.
void PlanGridWindow::build(const QString &caption, const QStringList &fields,
                           const QStringList &titles)
{
    setWindowTitle(caption);
    m_fields = fields;
    auto *layout = new QVBoxLayout(this);

    m_header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(new QLabel(QStringLiteral("Condição de Pgto:"), m_header));
    m_combocondpgto = new QComboBox(m_header);
    m_combocondpgto->setObjectName(QStringLiteral("combocondpgto"));
    m_combocondpgto->setEditable(true);
    // Qt's own completion would extend the text while it is typed; findCondition() is to get the
    // start as the clerk left it.
    m_combocondpgto->setCompleter(nullptr);
    m_combocondpgto->setInsertPolicy(QComboBox::NoInsert);
    m_combocondpgto->setMinimumWidth(220);
    m_combocondpgto->installEventFilter(this);
    m_combocondpgto->lineEdit()->installEventFilter(this);
    // A condition picked from the open list by the mouse plans at once, as one typed and left.
    connect(m_combocondpgto, &QComboBox::activated, this, [this] { leaveCondition(); });
    headerRow->addWidget(m_combocondpgto, 1);
    layout->addWidget(m_header);

    m_grid = new QTableWidget(0, fields.size(), this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { rowChosen(); });
    connect(m_grid, &QTableWidget::cellChanged, this,
            [this](int row, int column) { cellEdited(row, column); });
    // Enter in a cell's editor ends the edit; the row then acts as on Enter in the grid.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Qt's delegate sends this hint for Enter, while Tab and Esc close the editor with
                // others. The value is committed before that, so cellEdited() has already run when
                // gridKey() reads the row.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    gridKey(currentRow(), Qt::Key_Return);
            });
    layout->addWidget(m_grid, 1);

    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("Tipo:"), this));
    m_combotipo = new QComboBox(this);
    m_combotipo->setObjectName(QStringLiteral("combotipo"));
    m_combotipo->setEditable(true);
    m_combotipo->setCompleter(nullptr);
    m_combotipo->setInsertPolicy(QComboBox::NoInsert);
    // The signal also fires for text set by code, so loadPaymentForms() and rowChosen() block it;
    // otherwise showing a row's kind would count as typing one.
    connect(m_combotipo, &QComboBox::editTextChanged, this,
            [this](const QString &text) { kindTyped(text); });
    kindRow->addWidget(m_combotipo, 1);
    layout->addLayout(kindRow);

    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("SOMATÓRIO:"), this));
    m_rsoma = new QLineEdit(this);
    m_rsoma->setObjectName(QStringLiteral("rsoma"));
    m_rsoma->setReadOnly(true);
    m_rsoma->setAlignment(Qt::AlignRight);
    footer->addWidget(m_rsoma);
    footer->addWidget(new QLabel(QStringLiteral("DIFERENÇA:"), this));
    m_rdiferenca = new QLineEdit(this);
    m_rdiferenca->setObjectName(QStringLiteral("rdiferenca"));
    m_rdiferenca->setReadOnly(true);
    m_rdiferenca->setAlignment(Qt::AlignRight);
    footer->addWidget(m_rdiferenca);
    footer->addStretch(1);
    m_bgravar = new QPushButton(QStringLiteral("Confirmar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a
    // field could then click one of them.
    m_bgravar->setAutoDefault(false);
    connect(m_bgravar, &QPushButton::clicked, this, &PlanGridWindow::confirm);
    footer->addWidget(m_bgravar);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(bcancelar);
    layout->addLayout(footer);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *cancelar = new QAction(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("Cancelar1"));
    connect(cancelar, &QAction::triggered, this, &QDialog::reject);
    addAction(cancelar);

    reloadConditions();
    loadPaymentForms();
    resize(640, 420);
}

void PlanGridWindow::reloadConditions()
{
    // clear() empties the edit line too, so the typed text is saved first and put back last. After
    // a failed read the list is empty but the text is still there.
    const QString typed = m_combocondpgto->currentText();
    const QSignalBlocker block(m_combocondpgto);
    m_combocondpgto->clear();
    try {
        m_combocondpgto->addItems(conditionNames(m_modulo.Conexao));
    } catch (const db::Error &) {
        // The list only helps typing; the condition is read again when it is left.
    }
    m_combocondpgto->setEditText(typed);
}

void PlanGridWindow::loadPaymentForms()
{
    const QSignalBlocker block(m_combotipo);
    m_combotipo->clear();
    try {
        m_combotipo->addItems(paymentFormNames(m_modulo.Conexao));
    } catch (const db::Error &) {
        // The list only helps typing; a kind typed is taken as it stands.
    }
    // addItems() on an empty list selects its first entry; the box has to start blank.
    m_combotipo->setEditText(QString());
}

double PlanGridWindow::rdiferenca() const
{
    return planDifference(m_rows, m_soma);
}

int PlanGridWindow::currentRow() const
{
    return m_grid->currentRow();
}

int PlanGridWindow::columnOf(const QString &field) const
{
    return int(m_fields.indexOf(field));
}

void PlanGridWindow::setRows(const QList<PlanRow> &rows)
{
    m_rows = rows;
    showRows();
}

void PlanGridWindow::showRows()
{
    // Filling the grid fires the very signals that cellEdited() and rowChosen() listen to. Both
    // return while m_showing is set, so drawing is not taken for an edit by the clerk.
    m_showing = true;
    const int current = m_grid->currentRow();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const PlanRow &row = m_rows.at(r);
        const bool last = r + 1 == m_rows.size();
        for (int c = 0; c < m_fields.size(); ++c) {
            const QString &field = m_fields.at(c);
            QString text;
            if (field == QLatin1String("PRESTACAO"))
                text = QString::number(row.prestacao);
            else if (field == QLatin1String("VENCIMENTO"))
                text = row.vencimento.toString(QStringLiteral("dd/MM/yyyy"));
            else if (field == QLatin1String("VALOR"))
                text = text::formatFloat(kMoneyMask, row.valor);
            else if (field == QLatin1String("DOCUMENTO"))
                text = row.documento;
            else if (field == QLatin1String("TIPO"))
                text = row.tipo;
            auto *item = new QTableWidgetItem(text);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only amounts can be typed into, and not the last one when it takes the rest: in a
            // plan of three, rows 0 and 1 are then editable and row 2 is not.
            if (field == QLatin1String("VALOR") && !(last && lastRowTakesRest()))
                flags |= Qt::ItemIsEditable;
            if (field == QLatin1String("VALOR"))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(flags);
            m_grid->setItem(r, c, item);
        }
    }
    if (current >= 0 && current < m_rows.size())
        m_grid->setCurrentCell(current, std::max(0, m_grid->currentColumn()));
    m_rsoma->setText(text::formatFloat(
        m_modulo.mascara_valor.isEmpty() ? kMoneyMask : m_modulo.mascara_valor, m_soma));
    m_rdiferenca->setText(text::formatFloat(kMoneyMask, rdiferenca()));
    m_showing = false;
    // rowChosen() did nothing while m_showing was set, so the kind box is brought up to date here,
    // once.
    rowChosen();
}

void PlanGridWindow::storeRows()
{
    try {
        // A failed write is reported and no more: m_rows keeps the plan, and the next storeRows()
        // passes all of it again.
        m_store.replace(m_rows);
    } catch (const db::Error &e) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), e.text());
    }
}

void PlanGridWindow::rowChosen()
{
    if (m_showing)
        return;
    const int r = currentRow();
    // Unblocked, the text set here would come back through kindTyped() as if typed. With no valid
    // row the box goes blank.
    const QSignalBlocker block(m_combotipo);
    m_combotipo->setEditText(r >= 0 && r < m_rows.size() ? m_rows.at(r).tipo : QString());
}

void PlanGridWindow::kindTyped(const QString &text)
{
    const int r = currentRow();
    if (r < 0 || r >= m_rows.size())
        return;
    // Each change of the text reaches the row at once and unchecked, but is not stored until
    // storeRows() next runs.
    m_rows[r].tipo = text;
    const int c = columnOf(QStringLiteral("TIPO"));
    if (QTableWidgetItem *item = m_grid->item(r, c)) {
        const QSignalBlocker block(m_grid);
        item->setText(text);
    }
}

// Moves a typed amount into m_rows, or keeps the old one when the text is refused, then rewrites
// the cell from m_rows in either case, so an accepted amount also gets the money mask. m_soma is
// not touched: it is the total to reach, not the sum of the cells, so only the difference is
// worked out again.
void PlanGridWindow::cellEdited(int row, int column)
{
    if (m_showing || row < 0 || row >= m_rows.size())
        return;
    if (column != columnOf(QStringLiteral("VALOR")))
        return;
    const QTableWidgetItem *title = m_grid->horizontalHeaderItem(column);
    const QString caption = title ? title->text() : QStringLiteral("VALOR");
    try {
        const text::Money typed = ui::cellMoney(m_grid->item(row, column), caption,
                                                text::Money(m_rows.at(row).valor),
                                                text::NumberRule::signedAmount());
        m_rows[row].valor = typed.toDouble();
    } catch (const text::NumberError &refused) {
        // The cell shows again what the instalment holds.
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
    }
    // setText() would fire cellChanged and run this method a second time.
    const QSignalBlocker block(m_grid);
    m_grid->item(row, column)->setText(text::formatFloat(kMoneyMask, m_rows.at(row).valor));
    m_rdiferenca->setText(text::formatFloat(kMoneyMask, rdiferenca()));
}

// Turns the text of the condition box into a plan: lookup, planOf(), display, storage,
// afterPlan(), then focus to the grid. Each failure returns before setRows(), so the rows of an
// earlier plan stay in m_rows and on screen.
void PlanGridWindow::leaveCondition()
{
    const QString text = m_combocondpgto->currentText().trimmed();
    if (text.isEmpty()) {
        emptyCondition();
        return;
    }
    std::optional<Condition> condition;
    try {
        condition = findCondition(m_modulo.Conexao, text);
    } catch (const db::Error &e) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), e.text());
        return;
    }
    if (!condition) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"),
                         QStringLiteral("Condição de Pagamento não encontrada!"));
        m_combocondpgto->setFocus();
        return;
    }
    // The box shows the condition found, not the start that found it.
    if (condition->name.trimmed() != text) {
        const QSignalBlocker block(m_combocondpgto);
        m_combocondpgto->setEditText(condition->name.trimmed());
    }
    if (condition->rows.isEmpty()) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Esta Condição de Pagamento não possue parcelas! Seu "
                                        "cadastro não foi feito corretamente!"));
        m_combocondpgto->setFocus();
        return;
    }
    try {
        setRows(planOf(*condition));
    } catch (const text::SplitRefused &refused) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), refused.text());
        m_combocondpgto->setFocus();
        return;
    }
    storeRows();
    afterPlan();
    m_grid->setFocus();
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, std::max(0, int(columnOf(QStringLiteral("VALOR")))));
}

void PlanGridWindow::confirm()
{
    // With neither a condition nor rows there is nothing to confirm, and no message is given. Rows
    // loaded from an earlier opening can be confirmed without choosing a condition again.
    if (m_combocondpgto->currentText().trimmed().isEmpty() && m_rows.isEmpty())
        return;
    if (rdiferenca() != 0) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), differenceText());
        m_grid->setFocus();
        return;
    }
    if (!confirmRows())
        return;
    // A kind typed after the grid lost the focus is so far only in m_rows, so the rows are stored
    // once more before closing.
    storeRows();
    m_confirmed = true;
    accept();
}

bool PlanGridWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool onCondition = watched == m_combocondpgto || watched == m_combocondpgto->lineEdit();
    if (onCondition && event->type() == QEvent::FocusIn) {
        // Back from its own open list the list stays as it is: rebuilt then, it would lose the
        // line just picked.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            reloadConditions();
    } else if (onCondition && event->type() == QEvent::FocusOut) {
        auto *focus = static_cast<QFocusEvent *>(event);
        // The combo's own list opening, a switch to another window and a move within the combo do
        // not count as leaving it. Testing for the combo itself keeps an event of its line edit
        // from planning a second time.
        if (watched == m_combocondpgto && focus->reason() != Qt::PopupFocusReason
            && focus->reason() != Qt::ActiveWindowFocusReason
            && !m_combocondpgto->isAncestorOf(QApplication::focusWidget()))
            leaveCondition();
    } else if (onCondition && event->type() == QEvent::KeyPress) {
        // Enter only moves the focus on; the FocusOut that follows does the planning, as with Tab.
        // Swallowing the key keeps it from the dialog.
        if (isEnter(static_cast<QKeyEvent *>(event)->key())) {
            focusNextChild();
            return true;
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        // A key that gridKey() does not use goes on to the grid, which needs it to move or to
        // start an edit.
        if (gridKey(currentRow(), static_cast<QKeyEvent *>(event)->key()))
            return true;
    } else if (watched == m_grid && event->type() == QEvent::FocusOut) {
        storeRows();
    }
    return QDialog::eventFilter(watched, event);
}

Tfrmvenda_contasreceber::Tfrmvenda_contasreceber(frame::Tfrmmodulo &modulo, PlanInput input,
                                                 EntryKindPicker picker, QWidget *owner)
    : PlanGridWindow(modulo, std::move(input), owner)
    , m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("Tfrmvenda_contasreceber"));
    build(QStringLiteral("PEDIDO DE VENDA | Gerar Contas a Receber"),
          {QStringLiteral("PRESTACAO"), QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR"),
           QStringLiteral("DOCUMENTO"), QStringLiteral("TIPO")},
          {QStringLiteral("."), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
           QStringLiteral("Documento"), QStringLiteral("Tipo")});
    auto *rqtde = new QSpinBox(header());
    rqtde->setObjectName(QStringLiteral("rqtde"));
    rqtde->setRange(0, 100);
    rqtde->setEnabled(false);
    auto *headerRow = static_cast<QHBoxLayout *>(header()->layout());
    headerRow->addWidget(new QLabel(QStringLiteral("Qtde. Parcelas:"), header()));
    headerRow->addWidget(rqtde);

    // Set before setRows(), which draws the footer from it; planOf() has not run yet to provide
    // the total.
    m_soma = text::Arredondar(2, m_input.amount);
    // The plan left by an earlier opening stays on the terminal until the next one.
    try {
        setRows(m_store.load());
    } catch (const db::Error &e) {
        // The earlier plan cannot be shown: the clerk learns why before planning anew.
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), e.text());
        setRows({});
    }
    rqtde->setValue(int(m_rows.size()));
    m_combocondpgto->setFocus();
}

QList<PlanRow> Tfrmvenda_contasreceber::planOf(const Condition &condition)
{
    m_soma = text::Arredondar(2, m_input.amount);
    // The picker goes in as a callback, so it is salePlan() that determines whether and when it is
    // asked; with none set the answer is "1".
    return salePlan(m_input, condition.rows,
                    [this] { return m_picker ? m_picker(this) : QStringLiteral("1"); });
}

void Tfrmvenda_contasreceber::emptyCondition()
{
    m_combocondpgto->setFocus();
}

void Tfrmvenda_contasreceber::afterPlan()
{
    // "Qtde. Parcelas:" shows how many instalments the plan has.
    if (auto *rqtde = findChild<QSpinBox *>(QStringLiteral("rqtde")))
        rqtde->setValue(int(m_rows.size()));
    m_condicao = m_combocondpgto->currentText().trimmed();
    m_planBuilt = true;
    // The old totals belong to the former plan; they stay empty until confirmRows() adds up the
    // new rows.
    m_totals = {};
}

bool Tfrmvenda_contasreceber::confirmRows()
{
    m_totals = sumByKind(m_rows);
    return true;
}

bool Tfrmvenda_contasreceber::gridKey(int row, int key)
{
    if (m_rows.isEmpty() || row < 0)
        return false;
    // Tested before the Enter check, so on the last row any key that arrives here leads to the
    // confirm button. In a plan of one instalment that is row 0.
    if (row + 1 == m_rows.size()) {
        // The last row takes no input: it holds what the others leave.
        m_grid->setCurrentCell(0, m_grid->currentColumn());
        m_bgravar->setFocus();
        return true;
    }
    if (!isEnter(key))
        return false;
    enterOnRow(row);
    return true;
}

// Accepts a row on Enter: its kind must be a known payment form and its amount must fit the total,
// then the rows after it take up the remainder. With 300.00 in two rows of 150.00, Enter on the
// first at 200.00 leaves 100.00 for the last; at 350.00 it is refused as too large. The last row
// is turned away, since nothing follows it.
void Tfrmvenda_contasreceber::enterOnRow(int row)
{
    if (row < 0 || row + 1 >= m_rows.size())
        return;
    QString form;
    try {
        form = paymentFormNamed(m_modulo.Conexao, m_combotipo->currentText());
    } catch (const db::Error &e) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), e.text());
        return;
    }
    if (form.isEmpty()) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção!"), invalidKindText());
        m_combotipo->setFocus();
        return;
    }
    // The form found replaces the typed text, and stays even if the amount is refused below.
    m_rows[row].tipo = form;
    if (redistribute(m_rows, row, m_rows.at(row).valor, m_soma) == Redistribution::TooLarge) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção!"),
                         QStringLiteral("A soma das parcelas anteriores + a parcela atual\n"
                                        "é maior que o total da venda, verifique.!\n"
                                        "Pois irá gerar parcela com valor 0.00"));
        // Grid and store take m_rows as redistribute() left them, and the cursor stays on this row
        // so that the amount can be corrected.
        showRows();
        m_grid->setCurrentCell(row, m_grid->currentColumn());
        storeRows();
        return;
    }
    showRows();
    storeRows();
    // Has to come after showRows(), which puts the cursor back on the old row.
    m_grid->setCurrentCell(row + 1, m_grid->currentColumn());
}

} // namespace kd::receivables
