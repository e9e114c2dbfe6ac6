/*
 * Splits a product quantity over numbered grid rows in one dialog, and picks one product from a
 * sorted list in another. In the first, edits go from the table into m_cells through setQuantity,
 * the totals are redrawn from there, and gravar decides whether the dialog may close. In the
 * second, the items are sorted into m_shown, whose order matches the table rows, so typing,
 * selecting and choosing all work by row index. Two factory functions fill that list from the
 * production store, with a stock column for raw materials and without one for finished products.
 */
#include "stock/production/tfrmproduto_gradei.h"

#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::stock {

namespace {

// The mask always shows three decimals and at least one digit before them; stock and cost figures
// in the look-up use it as well as the grid quantities.
QString gradeNumber(double v)
{
    return text::formatFloat(QStringLiteral("###,###,##0.000"), v);
}

} // namespace

// The cells are edited in m_cells, so the caller's list is not changed while the user types. The
// cellChanged handler is connected after the table is filled, and showTotals comes last because it
// writes to the three labels created here.
Tfrmproduto_gradeI::Tfrmproduto_gradeI(const QList<GridCell> &cells, double quantity,
                                       QWidget *owner)
    : QDialog(owner)
    , m_cells(cells)
    , m_quantity(quantity)
{
    setObjectName(QStringLiteral("Tfrmproduto_gradeI"));
    setWindowTitle(QStringLiteral(u"INDUSTRIALIZAÇÃO | Grade"));
    // No close button: the form is left by "F2 | Gravar" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(int(m_cells.size()), 2, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral(u"NUMERAÇÃO"), QStringLiteral("QUANTIDADE")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_filling = true;
    for (int i = 0; i < m_cells.size(); ++i) {
        auto *cell = new QTableWidgetItem(m_cells.at(i).numeracao);
        // The numbering column is read-only; only column 1 takes input, which is why the handler
        // below ignores other columns.
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(i, 0, cell);
        m_grid->setItem(i, 1, new QTableWidgetItem(gradeNumber(m_cells.at(i).qtde)));
    }
    m_filling = false;
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling && column == 1)
            setQuantity(row, m_grid->item(row, 1)->text());
    });
    layout->addWidget(m_grid);
    auto *totals = new QHBoxLayout;
    m_produto = new QLabel(this);
    m_digitada = new QLabel(this);
    m_diferenca = new QLabel(this);
    m_diferenca->setObjectName(QStringLiteral("ldiferenca"));
    totals->addWidget(new QLabel(QStringLiteral("QTDE. DO PRODUTO:"), this));
    totals->addWidget(m_produto);
    totals->addWidget(new QLabel(QStringLiteral("QTDE. DIGITADA:"), this));
    totals->addWidget(m_digitada);
    totals->addWidget(new QLabel(QStringLiteral(u"DIFERENÇA:"), this));
    totals->addWidget(m_diferenca);
    layout->addLayout(totals);
    auto *save = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    save->setObjectName(QStringLiteral("bgravar"));
    // Keeps Enter inside the dialog from pressing the save button as QDialog would do with an
    // auto-default one.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &Tfrmproduto_gradeI::gravar);
    layout->addWidget(save);
    auto *f2 = new QAction(QStringLiteral("Gravar"), this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &Tfrmproduto_gradeI::gravar);
    auto *close = new QAction(QStringLiteral("Fechar"), this);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(close, &QAction::triggered, this, &Tfrmproduto_gradeI::gravar);
    addActions({f2, close});
    resize(420, 420);
    showTotals();
}

// Stores the typed text for one row and writes the stored value back into the cell, so the user
// sees what was kept. Text that does not parse counts as 0, and a row outside m_cells is ignored.
void Tfrmproduto_gradeI::setQuantity(int row, const QString &typed)
{
    if (row < 0 || row >= m_cells.size())
        return;
    const std::optional<double> value = text::parseFloat(typed);
    m_cells[row].qtde = value ? text::Arredondar(2, *value) : 0.0;
    // setText raises cellChanged again; the flag stops the handler from calling back into this
    // method with the reformatted text.
    m_filling = true;
    if (m_grid->item(row, 1))
        m_grid->item(row, 1)->setText(gradeNumber(m_cells.at(row).qtde));
    m_filling = false;
    showTotals();
}

void Tfrmproduto_gradeI::showTotals()
{
    m_produto->setText(gradeNumber(m_quantity));
    m_digitada->setText(gradeNumber(typed()));
    m_diferenca->setText(gradeNumber(difference()));
    // This is the same exact zero test that gravar makes, so a blue difference can always be
    // saved.
    m_diferenca->setStyleSheet(difference() == 0.0 ? QStringLiteral("color: blue")
                                                   : QStringLiteral("color: red"));
}

// Closes the dialog only when the difference is zero or nothing was typed at all. With 6 typed and
// a difference of 4 the warning appears and the dialog stays open; with 0 typed it is accepted
// whatever the difference is.
void Tfrmproduto_gradeI::gravar()
{
    if (difference() != 0.0 && typed() != 0.0) {
        dialogs::warning(QStringLiteral(u"Atenção"), production::kGradeNaoConfere);
        return;
    }
    accept();
}

ProductionLookup::ProductionLookup(const QString &objectName, const QString &title,
                                   QList<Item> items, bool withStock, QWidget *owner)
    : QDialog(owner)
    , m_items(std::move(items))
    , m_withStock(withStock)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("elocalizar"));
    ui::installFocusColor(m_search);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_search);
    layout->addWidget(m_grid);
    connect(m_search, &QLineEdit::textEdited, this, &ProductionLookup::search);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    // Both widgets share one filter, which tells them apart by the watched pointer.
    m_search->installEventFilter(this);
    m_grid->installEventFilter(this);
    resize(640, 420);
    fill();
}

// Selects the first product whose name starts with the typed text, ignoring case. With AREIA, CAL
// and CIMENTO listed, "c" selects CAL and "ci" moves to CIMENTO. Empty text matches row 0, and
// text without a match leaves the selection where it was.
void ProductionLookup::search(const QString &typed)
{
    const QString upper = typed.toUpper();
    // Runs from textEdited, which setText does not emit, so writing the upper-case text back
    // cannot loop.
    m_search->setText(upper);
    for (int i = 0; i < m_shown.size(); ++i) {
        if (m_shown.at(i).produto.toUpper().startsWith(upper)) {
            m_grid->selectRow(i);
            return;
        }
    }
}

void ProductionLookup::fill()
{
    m_shown = m_items;
    // Sorting happens before the rows are made, so table row i is m_shown.at(i). search and choose
    // depend on this; letting the table sort itself would break it. The comparison is
    // case-sensitive, unlike the search.
    std::sort(m_shown.begin(), m_shown.end(),
              [](const Item &a, const Item &b) { return a.produto < b.produto; });
    QStringList headers{QStringLiteral(u"CÓDIGO"), QStringLiteral("PRODUTO"),
                        QStringLiteral("UN")};
    if (m_withStock)
        headers << QStringLiteral("ESTOQUE");
    headers << QStringLiteral("CUSTO");
    m_grid->setColumnCount(int(headers.size()));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setRowCount(int(m_shown.size()));
    for (int i = 0; i < m_shown.size(); ++i) {
        const Item &it = m_shown.at(i);
        // A running column index lets the cost follow the optional stock: column 4 with it, column
        // 3 without.
        int c = 0;
        m_grid->setItem(i, c++, new QTableWidgetItem(it.codigo));
        m_grid->setItem(i, c++, new QTableWidgetItem(it.produto));
        m_grid->setItem(i, c++, new QTableWidgetItem(it.unidade));
        if (m_withStock)
            m_grid->setItem(i, c++, new QTableWidgetItem(gradeNumber(it.estoque)));
        m_grid->setItem(i, c++, new QTableWidgetItem(gradeNumber(it.custo)));
    }
    // Gives the table a current row at once, so Enter in the search field can choose before
    // anything is typed.
    if (!m_shown.isEmpty())
        m_grid->selectRow(0);
}

// With no current row, as in an empty list, m_chosen is left as it was but the dialog is still
// accepted.
void ProductionLookup::choose()
{
    const int row = m_grid->currentRow();
    if (row >= 0 && row < m_shown.size())
        m_chosen = m_shown.at(row);
    accept();
}

// Handles the keys before the widgets see them; returning true also keeps Enter and Escape from
// reaching QDialog's own handling. Escape works in two steps: from the table it goes back to the
// search field, and from there it clears the choice and rejects.
bool ProductionLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (key == Qt::Key_Escape) {
            if (watched == m_grid) {
                m_search->setFocus();
            } else {
                m_chosen = {};
                reject();
            }
            return true;
        }
        if (key == Qt::Key_Down && watched == m_search) {
            m_grid->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The look-up is allocated here and belongs to owner; with a null owner the caller has to delete
// it.
ProductionLookup *makeRawMaterialLookup(const ProductionStore &store, QWidget *owner)
{
    QList<ProductionLookup::Item> items;
    for (const RawMaterial &r : store.rawMaterials())
        items << ProductionLookup::Item{r.codigo, r.produto, r.unidade, r.estoque, r.precocusto};
    return new ProductionLookup(QStringLiteral("Tfrmloc_materiaprima"),
                                QStringLiteral(u"Localizar Matéria Prima"), items, true, owner);
}

ProductionLookup *makeFinishedProductLookup(const ProductionStore &store, QWidget *owner)
{
    QList<ProductionLookup::Item> items;
    // The 0.0 only fills the stock field, which is never displayed because withStock is false
    // below.
    for (const FinishedProduct &p : store.finishedProducts())
        items << ProductionLookup::Item{p.codigo, p.produto, p.unidade, 0.0, p.precocusto};
    auto *lookup = new ProductionLookup(QStringLiteral("Tfrmloc_produto_industria"),
                                        QStringLiteral("Localizar Produto Acabado"), items, false,
                                        owner);
    // Offered by the pop-up, as ever, and doing nothing.
    auto *novo = new QAction(QStringLiteral("Cadastrar Novo Produto"), lookup);
    novo->setShortcut(Qt::Key_F2);
    lookup->addAction(novo);
    // Makes the right-click menu out of the actions added to the dialog.
    lookup->setContextMenuPolicy(Qt::ActionsContextMenu);
    return lookup;
}

} // namespace kd::stock
