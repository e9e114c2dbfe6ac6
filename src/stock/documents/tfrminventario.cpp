/*
 * Builds, edits and prints the stock inventory of one month, next to a dialog that adds a product
 * and one that collects the book's header lines. The main window loads a period into a grid, and
 * m_ano and m_mes say which one the later actions work on. A typed stock or cost waits in the grid
 * as m_pendingRow until the cursor leaves the row or another action starts. Database changes go
 * through InventoryBook, after which the grid is read again. An action that reloads the grid must
 * commit the pending row first, because loading forgets it.
 */
#include "stock/documents/tfrminventario.h"

#include "frame/datamodule.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/report/templateeditor.h"
#include "platform/text/dates.h"
#include "platform/text/linefile.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/enterchain.h"
#include "platform/ui/numberboxes.h"
#include "stock/documents/bookprint.h"
#include "stock/documents/inventorybook.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::stock {

namespace {

// Grid columns follow the order of the select in show(), so changing that list means changing
// these two indexes and the bare 5 and 8 used for rate and total.
constexpr int kEstoqueColumn = 6;
constexpr int kCustoColumn = 7;

// The box is created without a parent; the layout it is added to hands it to the window, which
// then deletes it. A value set outside low to high is clamped by QSpinBox.
QSpinBox *inventorySpin(const QString &name, int low, int high)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(low, high);
    return box;
}

// The button goes into the layout here and is returned just so the caller can connect it, so
// buttons appear in the order of the calls.
QPushButton *inventoryButton(QLayout *layout, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    layout->addWidget(b);
    return b;
}

} // namespace

namespace {

// Rows of the inventory grid compare by number in the numeric columns.
class InventoryCell : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    // The number in Qt::UserRole decides when both cells carry one: 9 comes before 10, where the
    // texts would put "10" first. Cells without a number, such as code or description, fall back
    // to their text in the user's locale.
    bool operator<(const QTableWidgetItem &other) const override
    {
        const QVariant mine = data(Qt::UserRole);
        const QVariant theirs = other.data(Qt::UserRole);
        if (mine.isValid() && theirs.isValid())
            return mine.toDouble() < theirs.toDouble();
        return QString::localeAwareCompare(text(), other.text()) < 0;
    }
};

} // namespace

// Builds the widgets and connects them, then sets the starting values; the grid stays empty until
// filtrar or gerar loads a period. The steps that open another window go through stored callables,
// whose defaults run the dialogs modally or show the preview. The answer of m_dataRunner tells
// imprimir whether to go on.
TfrmInventario::TfrmInventario(frame::Tfrmmodulo &modulo, Authorizer authorizer,
                               const QDate &today, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_authorizer(std::move(authorizer))
    , m_printout([this](report::Report &r) { r.showPreview(this); })
    , m_dataRunner([](QDialog &d) { return d.exec() == QDialog::Accepted; })
    , m_fichaRunner([](QDialog &d) { d.exec(); })
    , m_editorRunner([this](report::Report &r) {
        // The report is a local variable of editar, so the editor has to finish before this
        // callable returns; exec() blocks until it does.
        report::TemplateEditor editor(&r, this);
        editor.exec();
    })
{
    setObjectName(QStringLiteral("TfrmInventario"));
    setWindowTitle(QStringLiteral(u"PRODUTOS | Inventário"));
    auto *layout = new QVBoxLayout(this);
    auto *period = new QHBoxLayout;
    layout->addLayout(period);
    period->addWidget(new QLabel(QStringLiteral(u"Movimento (Mês/Ano):")));
    m_rmes = inventorySpin(QStringLiteral("rmes"), 1, 12);
    m_rano = inventorySpin(QStringLiteral("rano"), 2000, 2100);
    period->addWidget(m_rmes);
    period->addWidget(m_rano);
    connect(inventoryButton(period, QStringLiteral("bfiltrar"), QStringLiteral("Filtrar")),
            &QPushButton::clicked, this, &TfrmInventario::filtrar);
    period->addStretch();

    m_novo = new QWidget;
    // The panel holding the settings for a new inventory starts hidden; filtrar shows it once the
    // user agrees to create a missing period, and gerar hides it after success.
    m_novo->setObjectName(QStringLiteral("pnovo"));
    auto *novo = new QHBoxLayout(m_novo);
    novo->addWidget(new QLabel(QStringLiteral(u"Novo Inventário  Mês/Ano:")));
    m_rgmes = inventorySpin(QStringLiteral("rgmes"), 1, 12);
    m_rgano = inventorySpin(QStringLiteral("rgano"), 2000, 2100);
    novo->addWidget(m_rgmes);
    novo->addWidget(m_rgano);
    novo->addWidget(new QLabel(QStringLiteral("Estoque:")));
    m_estoque = new QComboBox;
    m_estoque->setObjectName(QStringLiteral("cbestoque"));
    m_estoque->addItems({QStringLiteral("Com Estoque"), QStringLiteral("Todos")});
    novo->addWidget(m_estoque);
    novo->addWidget(new QLabel(QStringLiteral("Data:")));
    m_data = new ui::DateBox(QStringLiteral("Data:"));
    m_data->setObjectName(QStringLiteral("DateEdit1"));
    novo->addWidget(m_data);
    novo->addWidget(new QLabel(QStringLiteral("Transportar uma cópia para:")));
    m_posterior = new ui::DateBox(QStringLiteral("Transportar uma cópia para:"));
    m_posterior->setObjectName(QStringLiteral("DateEdit2"));
    novo->addWidget(m_posterior);
    QPushButton *gerarB = inventoryButton(novo, QStringLiteral("bgerar"),
                                          QStringLiteral("Gerar..."));
    connect(gerarB, &QPushButton::clicked, this, &TfrmInventario::gerar);
    // Enter moves month, year, stock list, date, carried-forward date, then to "Gerar...".
    ui::chainEnter({m_rgmes, m_rgano, m_estoque, m_data, m_posterior, gerarB});
    // Leaving the date carries the copy to the next day; a date not read leaves it alone for
    // the refusal at "Gerar...".
    connect(m_data, &QLineEdit::editingFinished, this, [this] {
        try {
            // date() throws text::DateError on text it can't read. The valid case carries 31
            // January to 1 February, for example.
            const QDate data = m_data->date();
            if (data.isValid())
                m_posterior->setDate(data.addDays(1));
        } catch (const text::DateError &) {
        }
    });
    layout->addWidget(m_novo);
    m_novo->hide();
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("bar"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lstatus"));
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    m_bar->hide();

    m_grid = new QTableWidget(0, 9);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Classificação"), QStringLiteral("Produto"),
         QStringLiteral("Un."), QStringLiteral("CST"), QStringLiteral("Alíquota"),
         QStringLiteral("Estoque"), QStringLiteral("Custo"), QStringLiteral("Total")});
    // The description takes the width the other columns leave over.
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Sorted on a title click only: sorting while a row is typed would move the row away.
    m_grid->setSortingEnabled(false);
    // With the grid's own sorting off, the header has to be made clickable and its indicator shown
    // by hand; sortByColumn then does the sorting and sets the arrow.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmInventario::sortByColumn);
    layout->addWidget(m_grid, 1);
    // The third argument is the row just left. Moving between Estoque and Custo of the same row
    // writes nothing, so both values go to the database in one update.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                if (row != previous)
                    rowLeft(previous);
            });
    // This signal also fires when code changes a cell, which is why show and editCell block the
    // grid's signals while they fill it. The other columns are not editable and are ignored here.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column == kEstoqueColumn || column == kCustoColumn)
            editCell(row, column, m_grid->item(row, column)->text());
    });

    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Quantidade de Registros:")));
    m_rqtde = new QLabel;
    m_rqtde->setObjectName(QStringLiteral("RQTDE"));
    totals->addWidget(m_rqtde);
    totals->addWidget(new QLabel(QStringLiteral("Total do Estoque - R$:")));
    m_rtotal = new QLabel;
    m_rtotal->setObjectName(QStringLiteral("RTOTAL"));
    totals->addWidget(m_rtotal);
    totals->addStretch();
    layout->addLayout(totals);

    auto *menu = new QHBoxLayout;
    connect(inventoryButton(menu, QStringLiteral("bincluir"), QStringLiteral("Incluir")),
            &QPushButton::clicked, this, &TfrmInventario::incluir);
    connect(inventoryButton(menu, QStringLiteral("bexcluir"), QStringLiteral("Excluir")),
            &QPushButton::clicked, this, &TfrmInventario::excluirProduto);
    connect(inventoryButton(menu, QStringLiteral("bimprimir"), QStringLiteral("Imprimir")),
            &QPushButton::clicked, this, &TfrmInventario::imprimir);
    connect(inventoryButton(menu, QStringLiteral("bzerar"), QStringLiteral("Zerar todo Estoque")),
            &QPushButton::clicked, this, &TfrmInventario::zerar);
    connect(inventoryButton(menu, QStringLiteral("bexcluirinv"),
                            QStringLiteral(u"Excluir Inventário")),
            &QPushButton::clicked, this, &TfrmInventario::excluirInventario);
    connect(inventoryButton(menu, QStringLiteral("beditar"), QStringLiteral(u"Editar Inventário")),
            &QPushButton::clicked, this, &TfrmInventario::editar);
    connect(inventoryButton(menu, QStringLiteral("btruncar"), QStringLiteral("Truncar")),
            &QPushButton::clicked, this, &TfrmInventario::truncar);
    m_ordem = new QComboBox;
    m_ordem->setObjectName(QStringLiteral("cbordem"));
    m_ordem->addItems(
        {QStringLiteral("CODIGO"), QStringLiteral("PRODUTO"), QStringLiteral(u"CÓD.BARRAS")});
    menu->addWidget(m_ordem);
    m_busca = new QLineEdit;
    m_busca->setObjectName(QStringLiteral("elocalizar"));
    menu->addWidget(m_busca);
    m_barras = new QLineEdit;
    m_barras->setObjectName(QStringLiteral("ebarras"));
    m_barras->setPlaceholderText(QStringLiteral(u"Código de Barras"));
    menu->addWidget(m_barras);
    // Connected after the items were added, so filling the combo does not call setSearchOrder; the
    // explicit call further down does that first.
    connect(m_ordem, &QComboBox::currentIndexChanged, this, &TfrmInventario::setSearchOrder);
    connect(m_busca, &QLineEdit::textEdited, this, &TfrmInventario::searchIncremental);
    connect(m_barras, &QLineEdit::returnPressed, this,
            [this] { searchBarcode(m_barras->text()); });
    menu->addStretch();
    connect(inventoryButton(menu, QStringLiteral("bfechar"), QStringLiteral("ESC | Sair")),
            &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(menu);

    // The shop's line of business picks the search: by description, or by barcode in a
    // supermarket.
    const int ramo = modulo.ramo_loja;
    // Selecting index 1 or 2 already runs setSearchOrder through the signal. Other values of ramo
    // leave the combo at index 0, which sends no signal.
    if (ramo == 1 || ramo == 3 || ramo == 4)
        m_ordem->setCurrentIndex(1);
    else if (ramo == 2)
        m_ordem->setCurrentIndex(2);
    // Needed for index 0: without this call both the text box and the barcode box would stay
    // visible.
    setSearchOrder(m_ordem->currentIndex());

    m_rmes->setValue(today.month());
    m_rano->setValue(today.year());
    // Leaving the date box is what normally fills the second date, and that signal comes from the
    // user's typing, so both dates are set here.
    m_data->setDate(proposedInventoryDate(today));
    m_posterior->setDate(proposedInventoryDate(today).addDays(1));
    resize(1100, 680);
}

TfrmInventario::~TfrmInventario() = default;

// An unreadable date comes back as an invalid QDate instead of an exception, so callers test
// isValid().
QDate TfrmInventario::proposedDate() const
{
    try {
        return m_data->date();
    } catch (const text::DateError &) {
        return {};
    }
}

int TfrmInventario::rowsShown() const
{
    return m_grid->rowCount();
}

// Asks the book for the loaded period's total instead of adding up the grid, so a value typed but
// not yet committed is not in it.
double TfrmInventario::totalShown() const
{
    return InventoryBook(m_modulo.Conexao, m_ano, m_mes).total();
}

// Changes the two filter boxes without loading anything; filtrar or show does that. The boxes
// clamp what they get, so month 13 would become 12.
void TfrmInventario::setPeriod(int ano, int mes)
{
    m_rano->setValue(ano);
    m_rmes->setValue(mes);
}

// Fills the new inventory panel as a user would, with the copy dated one day after data. List
// index 0 is "Com Estoque", which gerar turns back into its yes or no.
void TfrmInventario::setNewInventory(int ano, int mes, bool onlyInStock, const QDate &data)
{
    m_rgano->setValue(ano);
    m_rgmes->setValue(mes);
    m_estoque->setCurrentIndex(onlyInStock ? 0 : 1);
    m_data->setDate(data);
    m_posterior->setDate(data.addDays(1));
}

// Looks for rows of the chosen period before touching the grid. If there are none, the period
// loaded before stays on screen and in m_ano and m_mes, whether or not the user agrees to create
// the new one.
void TfrmInventario::filtrar()
{
    commitPending();
    const int ano = m_rano->value();
    const int mes = m_rmes->value();
    if (InventoryBook(m_modulo.Conexao, ano, mes).rowCount() == 0) {
        if (dialogs::question(QStringLiteral("Aviso"),
                              QStringLiteral(u"Inventário não cadastrado! Deseja criá-lo?"))
            == dialogs::Button::Yes) {
            // The period that was asked for is copied to the panel, so "Gerar..." creates the same
            // month unless the user changes it.
            m_rgano->setValue(ano);
            m_rgmes->setValue(mes);
            m_novo->show();
            m_rgmes->setFocus();
        }
        return;
    }
    show(ano, mes);
    m_grid->setFocus();
}

// Makes the given period the current one and rebuilds the grid from the database. A pending edit
// is dropped, not written, so callers run commitPending first. A period without rows leaves an
// empty grid, a count of 0 and a zero total.
void TfrmInventario::show(int ano, int mes)
{
    m_ano = ano;
    m_mes = mes;
    m_pendingRow = -1;
    // Each setItem would otherwise send cellChanged, and editCell would take the loaded values for
    // typed ones and mark their rows as pending.
    QSignalBlocker blocker(m_grid);
    QSqlQuery rows = db::exec(m_modulo.Conexao,
                              QStringLiteral("select CODPRODUTO, TIPO, PRODUTO, UNIDADE, CST,"
                                             " ALIQUOTA, ESTOQUE, CUSTO, TOTAL from INVENTARIO"
                                             " where ANO = ? and MES = ? order by PRODUTO"),
                              {ano, mes});
    m_grid->setRowCount(0);
    double total = 0.0;
    while (rows.next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        for (int c = 0; c < 9; ++c) {
            // The text is rounded for display by its mask, while Qt::UserRole below keeps the
            // number as it was read. When just the stock is edited, the cost is thus written back
            // unrounded, not as the cell shows it.
            QString cell = rows.value(c).toString();
            if (c >= kEstoqueColumn)
                cell = text::formatFloat(c == kEstoqueColumn ? QStringLiteral("0.000")
                                                             : QStringLiteral("0.00#"),
                                         rows.value(c).toDouble());
            auto *item = new InventoryCell(cell);
            // Rate, stock, cost and total carry a number, which InventoryCell sorts by and
            // editCell and commitPending calculate with.
            if (c == 5 || c >= kEstoqueColumn)
                item->setData(Qt::UserRole, rows.value(c).toDouble());
            // Total stays read-only because editCell derives it from the two editable cells.
            if (c != kEstoqueColumn && c != kCustoColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(row, c, item);
        }
        total += rows.value(8).toDouble();
    }
    m_rqtde->setText(QString::number(m_grid->rowCount()));
    m_rtotal->setText(text::formatFloat(QStringLiteral("###,###,##0.00"), total));
}

// A click on the column sorted last turns its order round; another column starts ascending. Three
// clicks on one title after another column was sorted give ascending, descending, ascending.
void TfrmInventario::sortByColumn(int column)
{
    if (column < 0 || column >= m_grid->columnCount())
        return;
    // m_pendingRow is a row position, and sorting moves rows. Committed later, it could write
    // another product's values and leave the typed ones unsaved.
    commitPending();
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder;
    m_sortColumn = column;
    QSignalBlocker blocker(m_grid);
    m_grid->sortItems(column, m_sortOrder);
    m_grid->horizontalHeader()->setSortIndicator(column, m_sortOrder);
    m_pendingRow = -1;
}

// Shows the barcode box for index 2 and the text box for the others, clearing both so that no text
// from the former search remains. If the combo differs, setting it calls this method again through
// its signal; the indexes then match, so it goes no deeper.
void TfrmInventario::setSearchOrder(int index)
{
    if (m_ordem->currentIndex() != index)
        m_ordem->setCurrentIndex(index);
    const bool barcode = index == 2;
    m_busca->setVisible(!barcode);
    m_barras->setVisible(barcode);
    m_busca->clear();
    m_barras->clear();
}

// Runs on each keystroke and goes to the first row whose code or description begins with the text,
// ignoring case. Without a match the cursor stays where it was. Rows are tried in their present
// order, so sorting the grid changes which match comes first.
void TfrmInventario::searchIncremental(const QString &typed)
{
    const QString wanted = typed.trimmed();
    if (wanted.isEmpty())
        return;
    const int column = m_ordem->currentIndex() == 0 ? 0 : 2;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, column)->text().startsWith(wanted, Qt::CaseInsensitive)) {
            // Moving the cursor to another row also triggers rowLeft, so an edit pending on the
            // old row is written here.
            m_grid->setCurrentCell(row, column);
            return;
        }
    }
}

// The grid holds no barcodes, so the product table first turns the barcode into a code and the
// rows are then searched for it. A product that exists but is not in this inventory gets the same
// message as an unknown barcode.
void TfrmInventario::searchBarcode(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return;
    const QString code
        = db::scalar(
              m_modulo.Conexao,
              db::Dialect(m_modulo.Conexao)
                  .firstRows(QStringLiteral("select CODIGO from C000025 where CODBARRA = ?"), 1),
              {typed.trimmed()})
              .toString();
    int found = -1;
    // An empty code means the barcode was not found, and the loop is skipped so that it can't
    // match a row whose code cell is blank.
    for (int row = 0; !code.isEmpty() && row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, 0)->text() == code) {
            found = row;
            break;
        }
    }
    if (found < 0) {
        dialogs::warning(QStringLiteral("Aviso"), QStringLiteral(u"Produto não encontrado!"));
        return;
    }
    // The cursor lands on the stock cell, ready for a count, and the box is emptied for the next
    // scan. After a failed search the typed barcode stays.
    m_grid->setCurrentCell(found, kEstoqueColumn);
    m_barras->clear();
}

// Checks the dates, has the book generate the period and then loads it. When the book refuses or
// the database fails, the panel stays open with its values and the grid keeps the former period.
void TfrmInventario::gerar()
{
    commitPending();
    // The carried copy may be left blank; an impossible one is refused as the date is.
    if (!ui::checkRequiredDates({m_data}) || !ui::checkDateBoxes(m_novo))
        return;
    const int ano = m_rgano->value();
    const int mes = m_rgmes->value();
    m_bar->show();
    try {
        InventoryBook(m_modulo.Conexao, ano, mes)
            .generate(m_estoque->currentIndex() == 0, m_data->date(), m_posterior->date(),
                      [this](int done, int total, const QString &status) {
                          // The maximum is set before the value, since QProgressBar ignores a
                          // value outside its range.
                          m_bar->setMaximum(total);
                          m_bar->setValue(done);
                          m_status->setText(status);
                          // Lets the bar and the text repaint during the long run while holding
                          // back clicks and keys, so a second "Gerar..." can't start inside the
                          // first.
                          QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                      });
    } catch (const InventoryAlreadyGenerated &refusal) {
        m_bar->hide();
        dialogs::warning(QStringLiteral("Atenção"), refusal.text());
        return;
    } catch (const db::Error &error) {
        m_bar->hide();
        dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
        return;
    }
    m_bar->hide();
    m_status->clear();
    dialogs::information(QStringLiteral("Aviso"), QStringLiteral(u"Processamento concluído!"));
    m_novo->hide();
    // The filter boxes follow the new period, so they agree with what the grid shows next.
    setPeriod(ano, mes);
    show(ano, mes);
}

// Takes a typed stock or cost into the grid: reads the number, formats the cell, recalculates the
// row's total and marks the row as pending. The database and the total under the grid change only
// in commitPending.
void TfrmInventario::editCell(int row, int column, const QString &typed)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // Just one row can be pending, so an edit elsewhere first writes the earlier row.
    if (m_pendingRow >= 0 && m_pendingRow != row)
        commitPending();
    // The setText and setData calls below would send cellChanged and bring the code straight back
    // into this method.
    QSignalBlocker blocker(m_grid);
    const QString mask = column == kEstoqueColumn ? QStringLiteral("0.000")
                                                  : QStringLiteral("0.00#");
    QTableWidgetItem *cell = m_grid->item(row, column);
    double value = 0;
    try {
        // Editing changes the cell's text but not Qt::UserRole, which still holds the former
        // number when the typed text is refused.
        value = text::readNumber(typed, column == kEstoqueColumn ? QStringLiteral("Estoque")
                                                                 : QStringLiteral("Custo"));
    } catch (const text::NumberError &refused) {
        // The cell shows again what it held; nothing of it is saved.
        cell->setText(text::formatFloat(mask, cell->data(Qt::UserRole).toDouble()));
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
        return;
    }
    cell->setText(text::formatFloat(mask, value));
    cell->setData(Qt::UserRole, value);
    // One of the two numbers is the one just stored, the other was there already. Stock 12 at cost
    // 2.5 puts 30 in the total cell.
    const double estoque = m_grid->item(row, kEstoqueColumn)->data(Qt::UserRole).toDouble();
    const double custo = m_grid->item(row, kCustoColumn)->data(Qt::UserRole).toDouble();
    m_grid->item(row, 8)->setText(QString::number(estoque * custo, 'f', 3));
    m_grid->item(row, 8)->setData(Qt::UserRole, estoque * custo);
    m_pendingRow = row;
}

// The first cursor movement reports -1 as the previous row, and rows without an edit don't match
// m_pendingRow; neither causes a write.
void TfrmInventario::rowLeft(int row)
{
    if (row >= 0 && row == m_pendingRow)
        commitPending();
}

// Writes the pending row's stock and cost to the loaded period, identifying the product by the
// code in column 0. Without a pending row it does nothing, so each action can call it first at no
// cost.
void TfrmInventario::commitPending()
{
    if (m_pendingRow < 0 || m_pendingRow >= m_grid->rowCount())
        return;
    const int row = m_pendingRow;
    // Cleared before the write, so that a call arriving while the error box is open doesn't write
    // the same row again.
    m_pendingRow = -1;
    // The cells' values as editCell read them.
    const double estoque = m_grid->item(row, kEstoqueColumn)->data(Qt::UserRole).toDouble();
    const double custo = m_grid->item(row, kCustoColumn)->data(Qt::UserRole).toDouble();
    try {
        InventoryBook(m_modulo.Conexao, m_ano, m_mes)
            .updateRow(m_grid->item(row, 0)->text(), estoque, custo);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
    }
    // Read back from the book, so the label shows what is stored, also after a failed write.
    m_rtotal->setText(text::formatFloat(QStringLiteral("###,###,##0.00"), totalShown()));
}

// Accepting and rejecting a QDialog both end here, so ESC or closing the window also saves the
// last edited row.
void TfrmInventario::done(int result)
{
    commitPending();
    QDialog::done(result);
}

// The pending row is written first, then come the authorisation, the question and the change
// itself. A user who is refused or answers no therefore still keeps the value typed before.
void TfrmInventario::zerar()
{
    commitPending();
    if (!m_authorizer(QStringLiteral(u"Zerar Inventário"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral(u"Acesso não permitido!"));
        return;
    }
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral("Confirma o zeramento do inventario?"))
            != dialogs::Button::Yes
        || m_grid->rowCount() == 0)
        return;
    InventoryBook(m_modulo.Conexao, m_ano, m_mes).zeroStock();
    show(m_ano, m_mes);
}

// Removes the rows of the loaded period after authorisation and a confirmation; an empty grid ends
// the action after the question.
void TfrmInventario::excluirInventario()
{
    commitPending();
    if (!m_authorizer(QStringLiteral(u"Excluir Inventário"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral(u"Acesso não permitido!"));
        return;
    }
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral("Confirma a exclusão deste inventario?"))
            != dialogs::Button::Yes
        || m_grid->rowCount() == 0)
        return;
    InventoryBook(m_modulo.Conexao, m_ano, m_mes).removePeriod();
    // The year boxes start at 2000, so period 0/0 finds no inventory made in this window. It
    // empties the grid and leaves m_ano at 0, which incluir takes as nothing loaded.
    show(0, 0);
}

// Works on the stored rows, not on the grid, so a cost still pending has to be written first to be
// truncated too. The reload then shows the new costs.
void TfrmInventario::truncar()
{
    commitPending();
    if (m_grid->rowCount() == 0)
        return;
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral(u"Esta função edita todos os registros do inventário\n"
                                         u"truncando o preço para 2 (duas) casas decimais!\n"
                                         u"Faça uma cópia de segurança antes de prosseguir!\n"
                                         u"Deseja continuar?"))
        != dialogs::Button::Yes)
        return;
    InventoryBook(m_modulo.Conexao, m_ano, m_mes).truncateCosts();
    show(m_ano, m_mes);
    dialogs::information(QStringLiteral("Aviso"), QStringLiteral(u"Processamento concluído!"));
}

void TfrmInventario::excluirProduto()
{
    commitPending();
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral(u"Confirma a exclusão deste produto?"))
        != dialogs::Button::Yes)
        return;
    // The code in column 0 names the product within the loaded period, so the result doesn't
    // depend on how the grid is sorted.
    InventoryBook(m_modulo.Conexao, m_ano, m_mes).removeProduct(m_grid->item(row, 0)->text());
    show(m_ano, m_mes);
}

// Opens the entry dialog for the loaded period. The dates come from one existing row of that
// period, so added products carry the same ones as the rest.
void TfrmInventario::incluir()
{
    commitPending();
    if (m_ano == 0)
        return;
    QDate data;
    QDate posterior;
    QSqlQuery period = db::exec(
        m_modulo.Conexao,
        db::Dialect(m_modulo.Conexao)
            .firstRows(QStringLiteral("select DATA, DATA_POSTERIOR from INVENTARIO"
                                      " where ANO = ? and MES = ?"),
                       1),
        {m_ano, m_mes});
    if (period.next()) {
        data = period.value(0).toDate();
        posterior = period.value(1).toDate();
    }
    // Ends the query before the dialog opens, as the dialog runs its own queries and writes on the
    // same connection.
    period.finish();
    Tfrminventario_ficha ficha(m_modulo, m_ano, m_mes, data, posterior, this);
    m_fichaRunner(ficha);
    // The dialog can save several products before it closes; a single reload then brings them in,
    // also when it was cancelled after saving some.
    show(m_ano, m_mes);
}

// Needs no loaded period, since the layout of the book is edited and not its rows. A template that
// can't be loaded ends here with the report's own error text.
void TfrmInventario::editar()
{
    if (!m_authorizer(QStringLiteral("Editar Relatórios"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral(u"Acesso não permitido!"));
        return;
    }
    report::Report book;
    if (!book.loadByName(os::sDiretorioAplicacao(), QStringLiteral("rel\\f000126.fr3"))) {
        dialogs::error(QStringLiteral("Erro!"), book.errorString());
        return;
    }
    m_editorRunner(book);
}

// Period and dates are fixed by the caller and shown as labels; just the product, stock and cost
// can be typed. The total follows whenever stock or cost is left.
Tfrminventario_ficha::Tfrminventario_ficha(frame::Tfrmmodulo &modulo, int ano, int mes,
                                           const QDate &data, const QDate &posterior,
                                           QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_ano(ano)
    , m_mes(mes)
    , m_data(data)
    , m_posterior(posterior)
{
    setObjectName(QStringLiteral("Tfrminventario_ficha"));
    setWindowTitle(QStringLiteral(u"PRODUTOS | INVENTÁRIO - Ficha de Inclusão"));
    auto *layout = new QFormLayout(this);
    // The month is padded to two digits: month 3 of 2024 reads "03/2024".
    layout->addRow(QStringLiteral("Movimento:"),
                   new QLabel(QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano)));
    layout->addRow(QStringLiteral("Data:"), new QLabel(text::formatDate(data)));
    layout->addRow(QStringLiteral("Posterior:"), new QLabel(text::formatDate(posterior)));
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("ecodigo"));
    layout->addRow(QStringLiteral("Produto:"), m_code);
    m_produto = new QLabel;
    layout->addRow(QString(), m_produto);
    m_estoque = new QLineEdit;
    m_estoque->setObjectName(QStringLiteral("eestoque"));
    layout->addRow(QStringLiteral("Estoque:"), m_estoque);
    m_custo = new QLineEdit;
    m_custo->setObjectName(QStringLiteral("ecusto"));
    layout->addRow(QStringLiteral("Custo:"), m_custo);
    ui::makeNumberBox(m_estoque, QStringLiteral("Estoque:"));
    ui::makeNumberBox(m_custo, QStringLiteral("Custo:"));
    m_total = new QLineEdit;
    m_total->setReadOnly(true);
    layout->addRow(QStringLiteral("Total:"), m_total);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("F2 | Gravar"));
    save->setShortcut(Qt::Key_F2);
    auto *cancel = new QPushButton(QStringLiteral("ESC | Cancelar"));
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addRow(buttons);
    connect(m_code, &QLineEdit::returnPressed, this, [this] { codigoEntered(m_code->text()); });
    auto retotal = [this] { setValues(m_estoque->text(), m_custo->text()); };
    connect(m_estoque, &QLineEdit::editingFinished, this, retotal);
    connect(m_custo, &QLineEdit::editingFinished, this, retotal);
    connect(save, &QPushButton::clicked, this, [this] { gravar(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Finds the typed product and proposes its current stock and cost price for the entry. When
// nothing is found, the fields and the product chosen earlier stay as they were.
void Tfrminventario_ficha::codigoEntered(const QString &typed)
{
    // "123" becomes "000123". Text of six characters or more isn't cut, so a 13-digit barcode
    // passes unchanged.
    const QString code = typed.trimmed().rightJustified(6, QLatin1Char('0'));
    // By code, else by barcode: one bound value per column, each of its own width.
    auto find = [this](const QString &column, const QString &value) {
        // The column name is joined into the SQL because it can't be a bound value; it comes from
        // the two literals below, while the typed text is bound. The left join keeps a product
        // that has no stock row, whose empty stock then reads as 0.
        return db::exec(
            m_modulo.Conexao,
            db::Dialect(m_modulo.Conexao)
                .firstRows(QStringLiteral("select p.CODIGO, p.PRODUTO, p.PRECOCUSTO,"
                                          " e.ESTOQUE_ATUAL from C000025 p left join C000100 e"
                                          " on e.CODPRODUTO = p.CODIGO where p.")
                               + column + QStringLiteral(" = ?"),
                           1),
            {value});
    };
    QSqlQuery product = find(QStringLiteral("CODIGO"), code);
    bool found = product.next();
    if (!found) {
        product.finish();
        // The barcode is searched as typed, without the zeros added for the code.
        product = find(QStringLiteral("CODBARRA"), typed.trimmed());
        found = product.next();
    }
    if (!found) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral(u"Produto não encontrado!"));
        return;
    }
    m_codigo = product.value(0).toString();
    m_code->setText(m_codigo);
    m_produto->setText(product.value(1).toString());
    // The select gives cost in column 2 and stock in column 3, the reverse of the order setValues
    // takes them.
    setValues(text::formatFloat(QStringLiteral("0.000"), product.value(3).toDouble()),
              text::formatFloat(QStringLiteral("0.00#"), product.value(2).toDouble()));
    m_estoque->setFocus();
}

// Puts both texts in their boxes and recalculates the total, so a stock of 3 at cost 1.5 gives
// 4.5. Leaving a box calls it with the boxes' own texts, which just refreshes the total.
void Tfrminventario_ficha::setValues(const QString &estoque, const QString &custo)
{
    m_estoque->setText(estoque);
    m_custo->setText(custo);
    // No total while either holds no number; saving refuses it by its caption.
    try {
        const double total = text::readNumber(estoque, QStringLiteral("Estoque:"))
                             * text::readNumber(custo, QStringLiteral("Custo:"));
        m_total->setText(text::formatFloat(QStringLiteral("0.00#"), total));
    } catch (const text::NumberError &) {
        m_total->clear();
    }
}

QString Tfrminventario_ficha::total() const
{
    return m_total->text();
}

// Adds the product to the period. It returns false after showing the reason, with the typing kept
// for correction, and true with the fields emptied and the dialog still open.
bool Tfrminventario_ficha::gravar()
{
    if (!ui::checkNumberBoxes(this))
        return false;
    QString problem;
    try {
        problem = InventoryBook(m_modulo.Conexao, m_ano, m_mes)
                      .addProduct(m_codigo.isEmpty() ? m_code->text() : m_codigo,
                                  ui::boxNumber(m_estoque), ui::boxNumber(m_custo), m_data,
                                  m_posterior);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
        return false;
    }
    if (!problem.isEmpty()) {
        // An empty text means success. Otherwise the text itself chooses between error and
        // warning, so this literal has to match the one addProduct returns.
        if (problem == QStringLiteral(u"Produto não encontrado!"))
            dialogs::error(QStringLiteral("Erro"), problem);
        else
            dialogs::warning(QStringLiteral("Atenção"), problem);
        return false;
    }
    // Ready for the next product.
    m_codigo.clear();
    m_code->clear();
    m_produto->clear();
    setValues(QString(), QString());
    m_code->setFocus();
    return true;
}

// Collects the issuer, the header lines and the stored rows, then hands the prepared book to
// m_printout. The rows are read from the database, not from the grid, so the pending edit must be
// written first and sorting the grid has no effect on the book.
void TfrmInventario::imprimir()
{
    commitPending();
    if (m_grid->rowCount() == 0)
        return;
    QSqlQuery issuer = db::exec(m_modulo.Conexao, QStringLiteral("select * from C999999"));
    report::RowSet emitente = report::RowSet::fromQuery(issuer);
    // The rows are already copied into the RowSet, so the query can end before the dialog opens.
    issuer.finish();
    Tfrmdados_inventario dados(os::sDiretorioAplicacao(), m_modulo.emitente_cidade, this);
    // Stops both when the dialog was not accepted and when it holds no header lines, since the
    // loop below reads nine of them by index.
    if (!m_dataRunner(dados) || dados.headerLines().isEmpty())
        return;
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < 9; ++i) {
        // The names count from 1 and the list from 0: the first header line becomes LINHA1, the
        // last LINHA9. Together they form the single row of the header set.
        columns << QStringLiteral("LINHA%1").arg(i + 1);
        values << dados.headerLines().at(i);
    }
    report::RowSet header(columns);
    header.appendRow(values);
    BookRows rows = readBookRows(m_modulo.Conexao, m_ano, m_mes);
    report::Report book;
    const QString problem = prepareBook(book, os::sDiretorioAplicacao(), rows, emitente, header);
    if (!problem.isEmpty()) {
        dialogs::error(QStringLiteral("Erro!"), problem);
        return;
    }
    m_printout(book);
}

// Offers the values kept in the program folder from the last printing. The seven fields match
// BookRegistration's values by index, so captions, boxes and stored values must keep the same
// order.
Tfrmdados_inventario::Tfrmdados_inventario(const QString &programFolder,
                                           const QString &emitenteCidade, QWidget *owner)
    : QDialog(owner)
    , m_programFolder(programFolder)
    , m_cidade(emitenteCidade)
{
    setObjectName(QStringLiteral("Tfrmdados_inventario"));
    setWindowTitle(QStringLiteral(u"Livro de Registro de Inventário"));
    auto *layout = new QFormLayout(this);
    const QStringList captions{QStringLiteral(u"Número:"),
                               QStringLiteral("Contador:"),
                               QStringLiteral("CRC:"),
                               QStringLiteral("Reg.Junta:"),
                               QStringLiteral("em:"),
                               QStringLiteral("Junta Comercial:"),
                               QStringLiteral(u"Data do Inventário:")};
    const BookRegistration stored = BookRegistration::read(programFolder);
    for (int i = 0; i < 7; ++i) {
        // The registration's and the inventory's dates are typed as dates.
        if (i == 4 || i == 6) {
            m_fields[i] = new ui::DateBox(captions.at(i));
            // The stored value is a text and goes in as one; it is checked as a date when printing
            // is asked for.
            m_fields[i]->setText(stored.values[size_t(i)]);
        } else {
            m_fields[i] = new QLineEdit(stored.values[size_t(i)]);
            m_fields[i]->setMaxLength(99);
        }
        m_fields[i]->setObjectName(QStringLiteral("edit%1").arg(i + 1));
        layout->addRow(captions.at(i), m_fields[i]);
    }
    // The number is rewritten by bookNumber as soon as the field is left, so the user sees the
    // form that will be stored and printed.
    connect(m_fields[0], &QLineEdit::editingFinished, this,
            [this] { m_fields[0]->setText(bookNumber(m_fields[0]->text())); });
    auto *buttons = new QHBoxLayout;
    auto *print = new QPushButton(QStringLiteral("Imprimir"));
    print->setShortcut(Qt::Key_F10);
    auto *close = new QPushButton(QStringLiteral("ESC | Fechar"));
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addRow(buttons);
    connect(print, &QPushButton::clicked, this, &Tfrmdados_inventario::imprimir);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Turns the fields into the book's header lines and closes the dialog as accepted. An unreadable
// date stops it before anything is stored, and the dialog stays open.
void Tfrmdados_inventario::imprimir()
{
    if (!ui::checkDateBoxes(this))
        return;
    BookRegistration registration;
    for (int i = 0; i < 7; ++i) {
        registration.values[size_t(i)] = m_fields[i]->text();
        // A date typed without separators is kept, and printed, with them.
        if (auto *box = qobject_cast<ui::DateBox *>(m_fields[i]))
            registration.values[size_t(i)] = text::formatDate(box->date());
    }
    try {
        registration.write(m_programFolder);
    } catch (const text::LineFileError &error) {
        // The book still prints: the file only keeps the typing for the next time.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Filled before accept(), because imprimir of the inventory window reads the lines once the
    // dialog has closed.
    m_lines = registration.headerLines(m_cidade);
    accept();
}

} // namespace kd::stock
