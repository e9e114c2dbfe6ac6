/*
 * Lets the operator set how much of each sale line is delivered now and choose the layout and
 * copies of the note. Edits go from cellEdited to setDelivered, which limits the quantity, stores
 * it in m_lines and has showRow redraw the row. The stored layout and copies are read when the
 * window is first shown, and bgravarClick only notes whether printing was asked for. The static
 * layout helpers work on a list passed to them, so TfrmEntrega_ficha uses them for its own combo
 * box too.
 */
#include "salesdocs/delivery/tfrmvenda_entrega.h"

#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kd::salesdocs {

namespace {

// Follows the header labels and the texts in showRow. Columns from ColVendido on are
// right-aligned, and ColSaldo must stay last because eventFilter takes it as the end of a row.
enum Column { ColItem, ColCodigo, ColProduto, ColUnidade, ColVendido, ColEntregue, ColSaldo };

QString quantityText(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.000"), value);
}

} // namespace

// The connection is kept as a reference and used again in showEvent, so it must outlive the
// window. The rows shown are those deliveryList returns, which is why the grid is sized from
// m_lines and not from the moved-from argument.
TfrmVenda_Entrega::TfrmVenda_Entrega(db::Connection &connection, DeliveryContext context,
                                     QList<DeliveryLine> lines, QWidget *owner)
    : QDialog(owner)
    , m_connection(connection)
    , m_context(std::move(context))
    , m_lines(deliveryList(std::move(lines)))
{
    setObjectName(QStringLiteral("frmVenda_Entrega"));
    setWindowTitle(QStringLiteral("VENDA | Controle de Entrega"));

    m_grid = new QTableWidget(int(m_lines.size()), 7, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Código"),
                                       QStringLiteral("Produto"), QStringLiteral("Un."),
                                       QStringLiteral("Vendido"), QStringLiteral("Entregue"),
                                       QStringLiteral("Saldo")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(ColProduto, QHeaderView::Stretch);
    m_grid->installEventFilter(this);
    for (int row = 0; row < m_lines.size(); ++row)
        showRow(row);
    connect(m_grid, &QTableWidget::cellChanged, this, &TfrmVenda_Entrega::cellEdited);

    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("ComboBox1"));
    fillLayouts(m_layout);
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("evias"));
    m_copies->setRange(0, 100);

    m_bgravar = new QPushButton(QStringLiteral("F2 | Imprimir"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_bgravar->setAutoDefault(false);
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    m_bcancelar->setAutoDefault(false);
    connect(m_bgravar, &QPushButton::clicked, this, &TfrmVenda_Entrega::bgravarClick);
    connect(m_bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *imprimir = new QAction(QStringLiteral("Imprimir"), this);
    imprimir->setShortcut(Qt::Key_F2);
    connect(imprimir, &QAction::triggered, this, &TfrmVenda_Entrega::bgravarClick);
    addAction(imprimir);

    auto *options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Modelo da Impressão:"), this));
    options->addWidget(m_layout, 1);
    options->addWidget(new QLabel(QStringLiteral("Vias:"), this));
    options->addWidget(m_copies);
    options->addStretch();
    options->addWidget(m_bgravar);
    options->addWidget(m_bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(options);
    resize(760, 420);
}

// The index in this list is the layout's position, as in the Layout enum, and not the number
// printed in the text: position 2 reads "4 - CARTA MATRICIAL" and position 3 "3 - RAZÃO
// LASER/TINTA". Reordering it would change what a stored ENTREGA_IMPRESSAO means.
QStringList TfrmVenda_Entrega::layouts()
{
    return {QStringLiteral("1 - BOBINA"), QStringLiteral("2 - RAZÃO MATRICIAL"),
            QStringLiteral("4 - CARTA MATRICIAL"), QStringLiteral("3 - RAZÃO LASER/TINTA")};
}

void TfrmVenda_Entrega::showRow(int row)
{
    const DeliveryLine &line = m_lines.at(row);
    // Keeps the cellChanged signals of setItem from being taken as typing.
    m_filling = true;
    const QStringList texts{line.item,
                            line.codigo,
                            line.produto,
                            line.unidade,
                            quantityText(line.qtdeVendida),
                            quantityText(line.qtdeEntregue),
                            quantityText(line.saldo())};
    for (int column = 0; column < texts.size(); ++column) {
        auto *cell = new QTableWidgetItem(texts.at(column));
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (column == ColEntregue)
            flags |= Qt::ItemIsEditable;
        cell->setFlags(flags);
        if (column >= ColVendido)
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, column, cell);
    }
    m_filling = false;
}

void TfrmVenda_Entrega::cellEdited(int row, int column)
{
    if (m_filling || column != ColEntregue || row < 0 || row >= m_lines.size())
        return;
    // A negative is no refusal: the quantity is kept between none and what is left.
    const std::optional<double> typed = ui::checkedCellNumber(
        m_grid->item(row, column), QStringLiteral("Entregue"), text::NumberRule{3, true});
    if (!typed) {
        showRow(row); // what it held: nothing typed is taken without a word
        return;
    }
    setDelivered(row, *typed);
}

// Takes a valid row only. The whole row is redrawn since the kept quantity may differ from the
// typed one and the balance follows from it.
void TfrmVenda_Entrega::setDelivered(int row, double typed)
{
    DeliveryLine &line = m_lines[row];
    line.qtdeEntregue = deliveredWithin(line.qtdeVendida, typed);
    showRow(row);
}

// Sorting gives the positions 0, 1, 3, 2, shown as 1, 2, 3, 4. Each item carries its position as
// data, so the visible row must not be used as a layout. Comparing the texts works while the
// numbers have one digit.
void TfrmVenda_Entrega::fillLayouts(QComboBox *list)
{
    const QStringList texts = layouts();
    QList<int> positions;
    for (int p = 0; p < texts.size(); ++p)
        positions << p;
    // By the number each text begins with.
    std::sort(positions.begin(), positions.end(),
              [&texts](int a, int b) { return texts.at(a) < texts.at(b); });
    for (int p : std::as_const(positions))
        list->addItem(texts.at(p), p);
}

// Without a selection currentData is invalid and would read as 0, the position of Bobina, so that
// case is answered with -1 first.
int TfrmVenda_Entrega::layoutOf(const QComboBox *list)
{
    return list->currentIndex() < 0 ? -1 : list->currentData().toInt();
}

// Position 2 selects the fourth visible row. A position not in the list makes findData return -1,
// which clears the selection.
void TfrmVenda_Entrega::selectLayout(QComboBox *list, int position)
{
    list->setCurrentIndex(list->findData(position));
}

int TfrmVenda_Entrega::layout() const
{
    return layoutOf(m_layout);
}

int TfrmVenda_Entrega::copies() const
{
    return m_copies->value();
}

// The window is accepted even with no layout selected, but then no printing is requested. Callers
// should therefore ask printRequested rather than rely on the dialog's result.
void TfrmVenda_Entrega::bgravarClick()
{
    m_printRequested = layout() >= 0;
    accept();
}

void TfrmVenda_Entrega::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event can come more than once; the settings are loaded the first time only, so
    // showing the window again keeps the operator's choices.
    if (m_shown)
        return;
    m_shown = true;
    QSqlQuery config = db::exec(
        m_connection, QStringLiteral("select ENTREGA_IMPRESSAO, ENTREGA_VIAS from c000001"));
    if (config.next()) {
        bool ok = false;
        const int position = config.value(0).toInt(&ok);
        // A value that is no number, or one outside 0 to 3, leaves no layout selected, and F2 then
        // closes without a print request. TfrmEntrega_ficha clamps the same setting instead.
        selectLayout(m_layout, ok ? position : -1);
        m_copies->setValue(config.value(1).toInt());
    }
    // Starts on the first editable quantity, so the operator can type at once.
    if (!m_lines.isEmpty())
        m_grid->setCurrentCell(0, ColEntregue);
    m_grid->setFocus();
}

bool TfrmVenda_Entrega::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter walks the cells: from ColEntregue to ColSaldo, then to ColEntregue of the next
        // row, skipping the descriptive columns. On the last cell of the last row it stays put.
        // The key is consumed in each case, so neither the grid nor the dialog acts on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = m_grid->currentRow();
            const int column = m_grid->currentColumn();
            if (column < ColSaldo)
                m_grid->setCurrentCell(row, column + 1);
            else if (row + 1 < m_grid->rowCount())
                m_grid->setCurrentCell(row + 1, ColEntregue);
            return true;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Insert)
            return true; // rows are neither removed nor added
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::salesdocs
