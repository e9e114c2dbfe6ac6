/*
 * Shows rows held in memory in an editable table and closes with them accepted only when the
 * entry's check or the user's answers allow it. Each window keeps its own copy of an entry object:
 * a changed cell or a button passes the input to that entry, and refresh() then redraws the table
 * and the counters from it, so the entry and not the table holds the current state. The m_showing
 * flag is set while refresh() writes cells and keeps those writes from coming back as typing. The
 * caller runs the dialog and afterwards reads the changed entry from it.
 */
#include "purchasing/items/stepwindows.h"

#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::purchasing::items {

namespace stepwin {

// Starts with no rows; the refresh() of the window that owns the table sets the row count and
// fills the cells.
QTableWidget *table(QWidget *parent, const QStringList &headers)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

// Only the editable flag is removed, so the cell can still be selected and make its row the
// current one. The table that receives the cell through setItem() owns it.
QTableWidgetItem *fixedCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

// A typed quantity; nothing (with the message shown) for text that is no number.
std::optional<double> typedNumber(const QString &typed, const QString &field)
{
    // readNumber() reports bad text by throwing. Here that becomes a warning and an empty result,
    // so the cellChanged handlers that end up here never see the exception.
    try {
        return text::readNumber(typed, field);
    } catch (const kd::Error &error) {
        dialogs::warning(QStringLiteral("Atenção"), error.text());
        return std::nullopt;
    }
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // QDialog presses an auto-default button when Enter reaches it. In the serial window Enter
    // adds the typed serial, and with auto-default on the same key could also press "Fechar".
    b->setAutoDefault(false);
    return b;
}

} // namespace stepwin

QuantityCounters::QuantityCounters(const QString &total, const QString &typed,
                                   const QString &difference, const QString &mask, QWidget *parent)
    : QWidget(parent)
    , m_mask(mask)
    , m_total(new QLabel(this))
    , m_typed(new QLabel(this))
    , m_difference(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_total->setObjectName(QStringLiteral("RTOTAL"));
    m_typed->setObjectName(QStringLiteral("RDIGITADO"));
    m_difference->setObjectName(QStringLiteral("RDIFERENCA"));
    // The order of the pairs is the order on screen, each caption just before its figure.
    for (const auto &[caption, label] : {std::pair{total, m_total}, std::pair{typed, m_typed},
                                         std::pair{difference, m_difference}}) {
        row->addWidget(new QLabel(caption, this));
        row->addWidget(label);
    }
    row->addStretch();
}

// The caller passes the difference because the entries count it in opposite directions: Counters
// gives typed less total, YieldSplit total less typed. With 10 to enter and 8 typed, the grid
// window shows -2 and the yield window 2. The name hides QWidget::show(), so calling that one on
// this class needs the base class named.
void QuantityCounters::show(double total, double typed, double difference)
{
    m_total->setText(text::formatFloat(m_mask, total));
    m_typed->setText(text::formatFloat(m_mask, typed));
    m_difference->setText(text::formatFloat(m_mask, difference));
    // Sums of typed decimals seldom meet the total exactly in binary: 0.1 + 0.2 against 0.3 leaves
    // about 0.00000000000000006. Less than half of the third decimal therefore counts as 0 and
    // shows blue, while a real 0.001 shows red. The yield window's bgravarClick() uses the same
    // limit.
    const bool zero = std::fabs(difference) < 0.0005;
    m_difference->setStyleSheet(zero ? QStringLiteral("color: blue; font-weight: bold;")
                                     : QStringLiteral("color: red; font-weight: bold;"));
}

// --- grid -------------------------------------------------------------------------------

Tfrmproduto_gradeF::Tfrmproduto_gradeF(GridEntry entry, QWidget *owner)
    : QDialog(owner)
    , m_entry(std::move(entry))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("ENTRADA - Grade"));
    auto *layout = new QVBoxLayout(this);
    m_grid = stepwin::table(this, {QStringLiteral("NÚMERO"), QStringLiteral("QTDE.")});
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    layout->addWidget(m_grid);
    m_counters = new QuantityCounters(
        QStringLiteral("QTDE. DO PRODUTO:"), QStringLiteral("QTDE. DIGITADA:"),
        QStringLiteral("DIFERENÇA:"), QStringLiteral("###,###,##0.00"), this);
    layout->addWidget(m_counters);
    QPushButton *fechar = stepwin::button(this, "bgravar", QStringLiteral("Fechar"));
    layout->addWidget(fechar);
    connect(fechar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    // Both shortcuts take the same path as the button, so the check in bgravarClick() cannot be
    // passed by with the keyboard.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_F4)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { bgravarClick(); });
    // cellChanged also fires when refresh() puts items in the table. Without the m_showing test,
    // each redraw would be read as typing and start another redraw. Column 1 is the only one the
    // user can edit.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_showing && column == 1)
            typeQuantity(row, m_grid->item(row, column)->text());
    });
    resize(420, 420);
    // Comes last because refresh() writes to both m_grid and m_counters, which must exist by then.
    refresh();
}

// Rebuilds each row from the entry. setItem() deletes the item that was in the cell before, so no
// pointer to a table item may be kept across this call; the handlers pass the text on as a
// QString, which outlives the item.
void Tfrmproduto_gradeF::refresh()
{
    m_showing = true;
    m_grid->setRowCount(int(m_entry.cells().size()));
    for (int r = 0; r < m_entry.cells().size(); ++r) {
        const GridQuantity &c = m_entry.cells().at(r);
        m_grid->setItem(r, 0, stepwin::fixedCell(c.numeracao));
        m_grid->setItem(r, 1, new QTableWidgetItem(text::formatFloat("0.00", c.qtde)));
    }
    const Counters &n = m_entry.counters();
    m_counters->show(n.total, n.typed, n.difference());
    m_showing = false;
}

// The redraw runs whether or not the text was a number. After "abc" the warning is shown, the
// entry keeps its old quantity, and refresh() puts that quantity back in the cell.
void Tfrmproduto_gradeF::typeQuantity(int row, const QString &typed)
{
    if (const auto qtde = stepwin::typedNumber(typed, QStringLiteral("QTDE.")))
        m_entry.setQuantity(row, *qtde);
    refresh();
}

bool Tfrmproduto_gradeF::bgravarClick()
{
    // The entry decides, not the table. On a refusal the window stays open with the typed rows as
    // they are; accept() is what tells the caller to take them.
    if (!m_entry.mayClose()) {
        dialogs::warning(QStringLiteral("Atenção"), GridEntry::closeRefusal());
        return false;
    }
    accept();
    return true;
}

// --- serials ----------------------------------------------------------------------------

Tfrmproduto_serial::Tfrmproduto_serial(SerialEntries entries, bool inserting, QWidget *owner)
    : QDialog(owner)
    , m_entries(std::move(entries))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("Entrada - Seriais"));
    auto *layout = new QVBoxLayout(this);
    auto *typing = new QHBoxLayout;
    typing->addWidget(new QLabel(QStringLiteral("NÚMERO DE SÉRIE"), this));
    m_serial = new QLineEdit(this);
    m_serial->setObjectName(QStringLiteral("eserial"));
    m_serial->setMaxLength(30);
    typing->addWidget(m_serial);
    layout->addLayout(typing);
    m_grid = stepwin::table(this, {QStringLiteral("NÚMERO DE SÉRIE"), QStringLiteral("ESTOQUE")});
    m_grid->setObjectName(QStringLiteral("wwDBGrid2"));
    layout->addWidget(m_grid);
    auto *legend = new QLabel(QStringLiteral("<span style='background:red;color:white'> Seriais "
                                             "Vendidos </span> <span style='background:yellow'> "
                                             "Seriais Baixados </span>"),
                              this);
    legend->setObjectName(QStringLiteral("plegenda"));
    // While an item is being included the colour legend is left out.
    legend->setVisible(!inserting);
    layout->addWidget(legend);
    m_counters = new QuantityCounters(
        QStringLiteral("QTDE. DO PRODUTO:"), QStringLiteral("QTDE. DIGITADA:"),
        QStringLiteral("DIFERENÇA:"), QStringLiteral("###,###,##0.00"), this);
    layout->addWidget(m_counters);
    auto *buttons = new QHBoxLayout;
    QPushButton *fechar = stepwin::button(this, "bgravar", QStringLiteral("Fechar"));
    QPushButton *excluir = stepwin::button(this, "BitBtn1", QStringLiteral("Excluir"));
    buttons->addWidget(fechar);
    buttons->addWidget(excluir);
    layout->addLayout(buttons);
    // The box is emptied only when the serial was taken. A refused one stays there to be
    // corrected.
    connect(m_serial, &QLineEdit::returnPressed, this, [this] {
        if (addSerial(m_serial->text()))
            m_serial->clear();
    });
    connect(fechar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    // currentRow() is -1 when no row is current; excluirClick() returns at once for that.
    connect(excluir, &QPushButton::clicked, this, [this] { excluirClick(m_grid->currentRow()); });
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this,
            [this] { excluirClick(m_grid->currentRow()); });
    // Only the serial column is read back, since the stock column is made of fixed cells. The
    // guard works as in the grid window.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_showing && column == 0)
            editSerial(row, m_grid->item(row, 0)->text());
    });
    resize(460, 460);
    refresh();
}

void Tfrmproduto_serial::refresh()
{
    m_showing = true;
    m_grid->setRowCount(int(m_entries.serials().size()));
    for (int r = 0; r < m_entries.serials().size(); ++r) {
        const SerialEntry &s = m_entries.serials().at(r);
        auto *serial = new QTableWidgetItem(s.serial);
        auto *estoque = stepwin::fixedCell(text::formatFloat("0", s.estoque));
        // The colours do not lock the row: its serial cell can still be opened for editing, and
        // the entry refuses the change in editSerial().
        if (s.situacao == 2 || s.situacao == 3) {
            // Sold: white on red; written off: black on red.
            for (QTableWidgetItem *cell : {serial, estoque}) {
                cell->setBackground(QBrush(Qt::red));
                cell->setForeground(QBrush(s.situacao == 2 ? Qt::white : Qt::black));
            }
        }
        m_grid->setItem(r, 0, serial);
        m_grid->setItem(r, 1, estoque);
    }
    const Counters &n = m_entries.counters();
    m_counters->show(n.total, n.typed, n.difference());
    m_showing = false;
}

// Shows no message on a refusal; the return value is the only sign, and the Enter handler uses it
// to decide whether to clear the box.
bool Tfrmproduto_serial::addSerial(const QString &serial)
{
    const bool added = m_entries.add(serial);
    refresh();
    return added;
}

// A row outside the list fails silently, while a refusal for an existing row gets the message. The
// redraw after a refusal matters because the cell already holds the new text and must go back to
// the stored serial.
bool Tfrmproduto_serial::editSerial(int row, const QString &serial)
{
    if (!m_entries.edit(row, serial)) {
        if (row >= 0 && row < m_entries.serials().size())
            dialogs::warning(QStringLiteral("Atenção"), SerialEntries::soldEditRefusal());
        refresh();
        return false;
    }
    refresh();
    return true;
}

bool Tfrmproduto_serial::excluirClick(int row)
{
    // The row comes straight from the table's selection, so it is checked here before it reaches
    // the entry. No row chosen is not treated as an error and shows nothing.
    if (row < 0 || row >= m_entries.serials().size())
        return false;
    if (!m_entries.remove(row)) {
        dialogs::warning(QStringLiteral("Atenção"), SerialEntries::removeRefusal());
        return false;
    }
    refresh();
    return true;
}

bool Tfrmproduto_serial::bgravarClick()
{
    // A serial still in the box was never added and so is not in the counters. The question has to
    // come before mayClose(), because an added serial can complete the quantity. The box is then
    // emptied whatever the answer, so the next press does not ask again.
    if (!m_serial->text().trimmed().isEmpty()) {
        if (dialogs::question(QStringLiteral("Aviso"),
                              QStringLiteral("Existe um registro em edição! Deseja salvá-lo?"))
            == dialogs::Button::Yes)
            addSerial(m_serial->text());
        m_serial->clear();
    }
    if (!m_entries.mayClose()) {
        dialogs::warning(QStringLiteral("Atenção"), SerialEntries::closeRefusal());
        return false;
    }
    accept();
    return true;
}

// --- yield ------------------------------------------------------------------------------

Tfrmproduto_rentabilidade::Tfrmproduto_rentabilidade(YieldSplit split, const QString &codigo,
                                                     const QString &produto, QWidget *owner)
    : QDialog(owner)
    , m_split(std::move(split))
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("Rentabilidade"));
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *lcodigo = new QLabel(codigo, this);
    lcodigo->setObjectName(QStringLiteral("lcodigo"));
    auto *lproduto = new QLabel(produto, this);
    lproduto->setObjectName(QStringLiteral("lproduto"));
    head->addWidget(lcodigo);
    head->addWidget(lproduto, 1);
    layout->addLayout(head);
    m_grid = stepwin::table(this, {QStringLiteral("Código"), QStringLiteral("Descrição"),
                                   QStringLiteral("Rendimento %"), QStringLiteral("Qtde.")});
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    layout->addWidget(m_grid);
    // Three decimals here, against two in the other windows, to match the quantity column.
    m_counters = new QuantityCounters(QStringLiteral("Qtde.:"), QStringLiteral("Rateio:"),
                                      QStringLiteral("Diferença:"),
                                      QStringLiteral("###,###,##0.000"), this);
    layout->addWidget(m_counters);
    auto *buttons = new QHBoxLayout;
    QPushButton *gravar = stepwin::button(this, "bgravar", QStringLiteral("F2 | Gravar"));
    QPushButton *retorna = stepwin::button(this, "bretorna", QStringLiteral("ESC | Retornar"));
    buttons->addWidget(gravar);
    buttons->addWidget(retorna);
    layout->addLayout(buttons);
    connect(gravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this,
            [this] { bgravarClick(); });
    // No shortcut is needed for the ESC in the caption, since QDialog itself rejects on that key.
    // Either way m_processed stays false and the caller drops the split.
    connect(retorna, &QPushButton::clicked, this, &QDialog::reject);
    // Column 3, the quantity, is the only editable one; code, description and yield percentage are
    // fixed cells.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_showing && column == 3)
            typeQuantity(row, m_grid->item(row, column)->text());
    });
    resize(560, 420);
    refresh();
}

void Tfrmproduto_rentabilidade::refresh()
{
    m_showing = true;
    m_grid->setRowCount(int(m_split.parts().size()));
    for (int r = 0; r < m_split.parts().size(); ++r) {
        const YieldPart &p = m_split.parts().at(r);
        m_grid->setItem(r, 0, stepwin::fixedCell(p.codproduto));
        m_grid->setItem(r, 1, stepwin::fixedCell(p.produto));
        m_grid->setItem(r, 2, stepwin::fixedCell(text::formatFloat("0.00", p.rendimento)));
        m_grid->setItem(r, 3, new QTableWidgetItem(text::formatFloat("0.000", p.quantidade)));
    }
    m_counters->show(m_split.total(), m_split.typed(), m_split.difference());
    m_showing = false;
}

// One typed quantity can change several figures, so the whole table and the counters are drawn
// again rather than the one cell. Text that is no number leaves the split as it was.
void Tfrmproduto_rentabilidade::typeQuantity(int row, const QString &typed)
{
    if (const auto q = stepwin::typedNumber(typed, QStringLiteral("Qtde.")))
        m_split.setQuantity(row, *q);
    refresh();
}

bool Tfrmproduto_rentabilidade::bgravarClick()
{
    const QString atencao = QStringLiteral("Atenção");
    // Unlike the grid and serial windows, a difference does not block closing, it only adds a
    // question. With 10 to split and parts of 6 and 3.5 typed, 0.5 is left and the user must agree
    // to it; with 6 and 4 only the second question appears.
    if (std::fabs(m_split.difference()) >= 0.0005
        && dialogs::question(atencao, YieldSplit::differenceQuestion()) != dialogs::Button::Yes)
        return false;
    if (dialogs::question(atencao, YieldSplit::processQuestion()) != dialogs::Button::Yes)
        return false;
    // Set before accept() because the caller looks at processed(), not at the dialog's result, to
    // decide whether to take the split.
    m_processed = true;
    accept();
    return true;
}

} // namespace kd::purchasing::items
