/*
 * Edits stock write-off documents in a register window and finds them through a small search
 * dialog. The dataset walks the document codes, while m_doc holds the whole current document,
 * loaded and saved through m_store. Data goes round in a circle: readHeader copies the header
 * boxes into m_doc, the line methods change its lines, and showDocument redraws the window from
 * it. A method that changes m_doc during an edit must therefore call readHeader before
 * showDocument, or typed header values are lost. m_filling, m_showing and m_cellEditing keep the
 * signals raised by these steps from starting them again.
 */
#include "stock/documents/tfrmbaixa_estoque.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/text/dates.h"
#include "platform/text/linefile.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "stock/documents/writeoffprint.h"
#include "stock/documents/writeoffreads.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kd::stock {

namespace {

// Field names in the order of the grid's columns. cellEdited turns a column number into a name
// through this list and setLineValue turns it back, so the list, the header labels and BaixaColumn
// must change together.
const QStringList kLineColumns{QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"),
                               QStringLiteral("UNIDADE"),    QStringLiteral("QTDE"),
                               QStringLiteral("UNITARIO"),   QStringLiteral("DESCONTO"),
                               QStringLiteral("ACRESCIMO"),  QStringLiteral("TOTAL")};

// An empty box becomes "000000", which customerLeft and sellerLeft take as no code entered. "25"
// becomes "000025", and text longer than six characters stays whole, so a barcode passes through
// uncut.
QString baixaZeroFill(const QString &typed)
{
    return typed.trimmed().rightJustified(6, QLatin1Char('0'));
}

QString baixaMoney(double value)
{
    return text::formatFloat(QStringLiteral("#,##0.00"), value);
}

// BcTotal is set to 7 because discount (5) and surcharge (6) have no name of their own. The test
// from BcQtde up to BcTotal in cellEdited still covers them.
enum BaixaColumn { BcCodigo, BcProduto, BcUnidade, BcQtde, BcUnitario, BcTotal = 7 };

// The description cell's editor offers the products whose description begins with what is
// typed (description, code, unit, stock, sale price), read a page at a time as the user
// types rather than the whole catalogue when the window opens.
class BaixaDescriptionDelegate : public QStyledItemDelegate
{
public:
    // Just the connection's address is kept, and it is used at each keystroke, so the connection
    // must outlive the grid that owns this delegate.
    BaixaDescriptionDelegate(db::Connection &connection, QObject *owner)
        : QStyledItemDelegate(owner)
        , m_connection(&connection)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        // Cells of other columns, and editors that are not a line edit, are returned as the base
        // class made them.
        if (line == nullptr || index.column() != BcProduto)
            return editor;
        line->setObjectName(QStringLiteral("eproduto_picker"));
        // The model and the completer are children of the line edit, so they go away with it when
        // the cell's edit ends and the next edit starts with an empty list.
        auto *choices = new QStandardItemModel(0, 5, line);
        choices->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Código"),
                                            QStringLiteral("Un."), QStringLiteral("Estoque"),
                                            QStringLiteral("Preço")});
        auto *completer = new QCompleter(choices, line);
        // The model holds just the matches read for the typed text, so the completer shows it as
        // it is and does not filter a second time.
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        // Created without a parent because setPopup hands it over to the completer. A tree view
        // with its header shown lets the user see all five columns, not the description alone.
        auto *popup = new QTreeView;
        popup->setRootIsDecorated(false);
        popup->setHeaderHidden(false);
        completer->setPopup(popup);
        line->setCompleter(completer);
        // textEdited is raised by typing and not by setText, so text set by the program does not
        // start another read. Using the line edit as context ends the connection together with the
        // editor.
        QObject::connect(line, &QLineEdit::textEdited, line,
                         [choices, connection = m_connection](const QString &typed) {
                             fillChoices(*choices, connection, typed);
                         });
        return editor;
    }

    // The old rows are dropped first, so blank text leaves an empty list without a query. The
    // items follow the header labels set in createEditor. The description must stay in the first
    // column, because that is the one a completer puts into the editor by default.
    static void fillChoices(QStandardItemModel &choices, db::Connection *connection,
                            const QString &typed)
    {
        choices.removeRows(0, choices.rowCount());
        if (typed.trimmed().isEmpty())
            return;
        for (const WriteOffChoice &choice : WriteOffReads(*connection).choices(typed)) {
            QList<QStandardItem *> row;
            row << new QStandardItem(choice.produto) << new QStandardItem(choice.codigo)
                << new QStandardItem(choice.unidade)
                << new QStandardItem(
                       text::formatFloat(QStringLiteral("#,##0.000"), choice.estoque))
                << new QStandardItem(baixaMoney(choice.precoVenda));
            choices.appendRow(row);
        }
    }

private:
    db::Connection *m_connection;
};

} // namespace

// The base window gets the dataset of codes, and the store gets two callbacks: one draws a code
// from a named counter, the other writes to the user log. They hold modulo and registers by
// reference, so both must outlive the window. The clock and the printout are held as functions,
// with the system time and the preview as their defaults.
Tfrmbaixa_estoque::Tfrmbaixa_estoque(frame::Tfrmmodulo &modulo, ui::RegisterServices &registers,
                                     QWidget *owner)
    : ui::RegisterWindow(registers, modulo.dataset(QStringLiteral("qrbaixa_produtos")),
                         QStringLiteral("Baixa Estoque"), owner)
    , m_modulo(modulo)
    , m_store(
          modulo.Conexao, [&modulo](const QString &counter) { return modulo.codifica(counter); },
          [&registers](const QString &text, int kind) { registers.writeUserLog(text, kind); })
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_printout([this](report::Report &printout) { printout.showPreview(this); })
{
    setObjectName(QStringLiteral("Tfrmbaixa_estoque"));
    setWindowTitle(QStringLiteral("PRODUTOS | Baixa no Estoque"));
    auto *layout = new QVBoxLayout(pficha());
    auto *header = new QFormLayout;
    layout->addLayout(header);
    m_data = new ui::DateBox(QStringLiteral("Data:"));
    m_data->setObjectName(QStringLiteral("edata"));
    header->addRow(QStringLiteral("Data:"), m_data);
    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("cbtipo"));
    // The position in this list is what readHeader stores as the document's kind, so the order of
    // writeOffKinds() must agree with the kind values of WriteOff.
    m_tipo->addItems(writeOffKinds());
    header->addRow(QStringLiteral("Tipo:"), m_tipo);
    m_cliente = new QLineEdit;
    m_cliente->setObjectName(QStringLiteral("ecliente"));
    m_clienteLabel = new QLabel(QStringLiteral("Cliente"));
    m_nomeCliente = new QLabel;
    m_nomeCliente->setObjectName(QStringLiteral("lcliente"));
    m_locCliente = new QToolButton;
    m_locCliente->setObjectName(QStringLiteral("bloc_cliente"));
    m_locCliente->setText(QStringLiteral("..."));
    auto *who = new QHBoxLayout;
    who->addWidget(m_cliente);
    who->addWidget(m_locCliente);
    who->addWidget(m_nomeCliente, 1);
    header->addRow(m_clienteLabel, who);
    m_vendedor = new QLineEdit;
    m_vendedor->setObjectName(QStringLiteral("evendedor"));
    m_nomeVendedor = new QLabel;
    m_nomeVendedor->setObjectName(QStringLiteral("lvendedor"));
    m_locVendedor = new QToolButton;
    m_locVendedor->setObjectName(QStringLiteral("bloc_vendedor"));
    m_locVendedor->setText(QStringLiteral("..."));
    auto *seller = new QHBoxLayout;
    seller->addWidget(m_vendedor);
    seller->addWidget(m_locVendedor);
    seller->addWidget(m_nomeVendedor, 1);
    header->addRow(QStringLiteral("Vendedor:"), seller);
    // editingFinished comes with Enter and also when the box loses the focus, so both handlers run
    // as well when the user clicks elsewhere, and outside an edit too.
    connect(m_cliente, &QLineEdit::editingFinished, this, &Tfrmbaixa_estoque::customerLeft);
    connect(m_vendedor, &QLineEdit::editingFinished, this, &Tfrmbaixa_estoque::sellerLeft);
    connect(m_locCliente, &QToolButton::clicked, this, &Tfrmbaixa_estoque::lookUpPartner);
    connect(m_locVendedor, &QToolButton::clicked, this, &Tfrmbaixa_estoque::lookUpSeller);
    m_preco = new QCheckBox(QStringLiteral(u"Utilizar Preço de Venda"));
    m_preco->setObjectName(QStringLiteral("cbpreco"));
    header->addRow(QString(), m_preco);
    m_itens = new QTableWidget(0, int(kLineColumns.size()));
    m_itens->setObjectName(QStringLiteral("grid"));
    m_itens->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                        QStringLiteral("Un."), QStringLiteral("Qtde"),
                                        QStringLiteral("Unitário"), QStringLiteral("Desconto"),
                                        QStringLiteral("Acréscimo"), QStringLiteral("Total")});
    m_itens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The grid starts read-only; modeChanged opens it for typing when an edit begins.
    m_itens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_itens->setItemDelegateForColumn(BcProduto,
                                      new BaixaDescriptionDelegate(modulo.Conexao, m_itens));
    m_itens->installEventFilter(this);
    // itemChanged is raised for texts and flags set by the program too. m_showing drops those,
    // otherwise each cell that showDocument writes would come back as an edit. m_cellEditing marks
    // the time spent inside this signal, which makes moveToCell wait.
    connect(m_itens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_showing)
            return;
        m_cellEditing = true;
        cellEdited(item->row(), item->column());
        m_cellEditing = false;
    });
    layout->addWidget(m_itens, 1);
    auto *lineButtons = new QHBoxLayout;
    auto *finalizar = new QPushButton(QStringLiteral("F5 | Finalizar Edição"));
    finalizar->setObjectName(QStringLiteral("bitbtn1"));
    auto *excluirItem = new QPushButton(QStringLiteral("Del | Excluir Produto"));
    excluirItem->setObjectName(QStringLiteral("bitbtn2"));
    lineButtons->addWidget(finalizar);
    lineButtons->addWidget(excluirItem);
    lineButtons->addStretch();
    m_subtotal = new QLabel;
    m_subtotal->setObjectName(QStringLiteral("rsubtotal"));
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("rtotal"));
    lineButtons->addWidget(new QLabel(QStringLiteral("Subtotal:")));
    lineButtons->addWidget(m_subtotal);
    lineButtons->addWidget(new QLabel(QStringLiteral("Total:")));
    lineButtons->addWidget(m_total);
    layout->addLayout(lineButtons);
    for (int i = 0; i < 4; ++i) {
        m_obs[i] = new QLineEdit;
        m_obs[i]->setObjectName(QStringLiteral("OBS%1").arg(i + 1));
        m_obs[i]->setMaxLength(80);
        layout->addWidget(m_obs[i]);
    }
    // Moving the focus to the first note line is all that finishing the lines means here; nothing
    // is saved by it.
    connect(finalizar, &QPushButton::clicked, this, [this] { m_obs[0]->setFocus(); });
    connect(excluirItem, &QPushButton::clicked, this, &Tfrmbaixa_estoque::excluirProduto);
    // The edit menu repeats the lines' own buttons (their keys belong to the grid).
    for (QPushButton *b : {finalizar, excluirItem}) {
        auto *item = new QAction(b->text(), this);
        item->setObjectName(b->objectName() + QStringLiteral("_menu"));
        connect(item, &QAction::triggered, b, &QPushButton::click);
        editMenu()->addAction(item);
    }
    button(QStringLiteral("brelatorios"))->setText(QStringLiteral("F7 | Imprimir"));
    // activated is raised by the user's choice and not by setCurrentIndex, so the redraw in
    // showDocument does not lead back here.
    connect(m_tipo, &QComboBox::activated, this, [this] { kindLeft(); });
    setEnterTarget(m_obs[3], button(QStringLiteral("bgravar")));
    setEnterTarget(m_tipo, m_cliente);
    setEnterTarget(m_vendedor, m_itens);
    resize(1000, 680);
}

Tfrmbaixa_estoque::~Tfrmbaixa_estoque() = default;

// No code is asked for, so the window opens on the first document, or on an empty one when there
// is none.
void Tfrmbaixa_estoque::openDataset()
{
    reopen(QString());
}

// Reads the codes again and shows the given document. If the code is empty or no longer found, the
// first record is taken.
void Tfrmbaixa_estoque::reopen(const QString &shown)
{
    db::Dataset &headers = dataset();
    // Closing, opening and moving the dataset can each report a new current record. The flag holds
    // those back so that the document is loaded once, at the end, for the final position.
    m_filling = true;
    headers.close();
    headers.clearParams();
    WriteOffReads::openCodes(headers);
    if (shown.isEmpty() || !locateCode(shown))
        headers.first();
    m_filling = false;
    loadCurrent();
}

// While editing, m_doc holds values that are not saved yet, and loading would overwrite them.
void Tfrmbaixa_estoque::currentRecordChanged()
{
    if (!m_filling && !isEditing())
        loadCurrent();
}

void Tfrmbaixa_estoque::loadCurrent()
{
    const QString code = dataset().isEmpty()
                             ? QString()
                             : dataset().field(QStringLiteral("CODIGO")).asString();
    // With no record there is no code to load, and a fresh WriteOff clears the window.
    m_doc = code.isEmpty() ? WriteOff{} : m_store.load(code);
    showDocument();
}

// Redraws all boxes, lines and totals from m_doc. What stands in the header boxes is overwritten,
// so during an edit readHeader has to run first. The lines are shown through their formatted text,
// while the document keeps the full values.
void Tfrmbaixa_estoque::showDocument()
{
    // A date typed that does not read stays as typed while editing, for the save to refuse.
    bool unreadable = false;
    // Reading the box is a test here: date() throws when the text is not a date. Outside an edit
    // the text is replaced in any case.
    try {
        m_data->date();
    } catch (const text::DateError &) {
        unreadable = true;
    }
    if (!unreadable || !isEditing())
        m_data->setDate(m_doc.data.date());
    // A kind outside 0 to 4 is brought to the nearest end, so a stored 7 selects the last entry
    // and not an empty box.
    m_tipo->setCurrentIndex(qBound(0, m_doc.tipo, 4));
    // One box serves two fields: a transfer to a branch shows the branch code, the other kinds the
    // customer code, and the label changes with it.
    m_cliente->setText(m_doc.tipo == WriteOff::TransferenciaFilial ? m_doc.codfilial
                                                                   : m_doc.codcliente);
    m_clienteLabel->setText(m_doc.tipo == WriteOff::TransferenciaFilial
                                ? QStringLiteral("Filial")
                                : QStringLiteral("Cliente"));
    m_vendedor->setText(m_doc.codvendedor);
    // Has to follow the boxes above, because showNames looks up what they and the kind list
    // contain, not what m_doc holds.
    showNames();
    m_preco->setChecked(m_doc.usaPrecoVenda);
    for (int i = 0; i < 4; ++i)
        m_obs[i]->setText(m_doc.obs[size_t(i)]);
    // While editing, a blank last row takes a new line. Cells are rewritten in place: this
    // runs inside the grid's own change signal, which must not lose its item.
    m_showing = true;
    const int lines = int(m_doc.lines.size());
    // Three lines give four rows while editing: rows 0 to 2 are lines and row 3 is the blank one,
    // which cellEdited recognises by its number. Outside an edit there are just the three.
    m_itens->setRowCount(lines + (isEditing() ? 1 : 0));
    for (int row = 0; row < m_itens->rowCount(); ++row) {
        QStringList cells(int(kLineColumns.size()));
        if (row < lines) {
            const WriteOffLine &l = m_doc.lines.at(row);
            cells = QStringList{l.codproduto,
                                l.produto,
                                l.unidade,
                                text::formatFloat(QStringLiteral("#,##0.000"), l.qtde),
                                baixaMoney(l.unitario),
                                baixaMoney(l.desconto),
                                baixaMoney(l.acrescimo),
                                baixaMoney(l.total())};
        }
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem *cell = m_itens->item(row, c);
            if (cell == nullptr) {
                cell = new QTableWidgetItem;
                m_itens->setItem(row, c, cell);
            }
            cell->setText(cells.at(c));
            // Unit and total follow the product and the values; the blank row starts with a
            // code or a description.
            const bool editable = c != BcUnidade && c != BcTotal
                                  && (row < lines || c <= BcProduto);
            cell->setFlags(editable ? cell->flags() | Qt::ItemIsEditable
                                    : cell->flags() & ~Qt::ItemIsEditable);
        }
    }
    m_showing = false;
    m_subtotal->setText(baixaMoney(m_doc.subtotal()));
    m_total->setText(baixaMoney(m_doc.total()));
}

// The header is read under the new kind first, so the code already in the box moves to the field
// that showDocument will display for that kind.
void Tfrmbaixa_estoque::kindLeft()
{
    readHeader();
    showDocument();
}

// Copies the header boxes and notes into m_doc. The lines are left alone, since each accepted cell
// has already been stored there.
void Tfrmbaixa_estoque::readHeader()
{
    try {
        const QDate typed = m_data->date();
        // A box that reads as no date clears the document's date. One that cannot be read throws
        // before the assignment, and the earlier date stays.
        m_doc.data = typed.isValid() ? QDateTime(typed, QTime(0, 0)) : QDateTime();
    } catch (const text::DateError &) {
        // Kept as it was: the save refuses the box by its caption.
    }
    m_doc.tipo = m_tipo->currentIndex();
    const QString who = baixaZeroFill(m_cliente->text());
    // A transfer stores the code in both fields: "3" gives "000003" as branch and as customer. For
    // the other kinds the branch is cleared, so no code from an earlier choice remains.
    if (m_doc.tipo == WriteOff::TransferenciaFilial) {
        m_doc.codfilial = who;
        m_doc.codcliente = who;
    } else {
        m_doc.codcliente = who;
        m_doc.codfilial.clear();
    }
    m_doc.codvendedor = baixaZeroFill(m_vendedor->text());
    m_doc.usaPrecoVenda = m_preco->isChecked();
    for (int i = 0; i < 4; ++i)
        m_doc.obs[size_t(i)] = m_obs[i]->text();
}

// Begins with an empty document under the code that the dataset's new record carries. The date
// comes from m_clock with the time cut to midnight, the same form readHeader gives a typed date.
void Tfrmbaixa_estoque::newRecord()
{
    m_doc = WriteOff{};
    m_doc.codigo = dataset().field(QStringLiteral("CODIGO")).asString();
    m_doc.data = QDateTime(m_clock().date(), QTime(0, 0));
    showDocument();
}

void Tfrmbaixa_estoque::modeChanged(Mode mode)
{
    m_itens->setEditTriggers(mode == Mode::Edit ? QAbstractItemView::DoubleClicked
                                                      | QAbstractItemView::EditKeyPressed
                                                      | QAbstractItemView::AnyKeyPressed
                                                : QAbstractItemView::NoEditTriggers);
    // The blank row and the editable flags of the cells depend on isEditing(), so the grid is
    // drawn again when the mode changes.
    showDocument();
}

// Takes over one typed cell. In the blank row a code or description adds a line; in an existing
// row it replaces the line's product, and the value columns go to setLineValue. Refused or blank
// text is wiped by a redraw from m_doc, so the grid does not keep text the document lacks.
void Tfrmbaixa_estoque::cellEdited(int row, int column)
{
    if (!isEditing())
        return;
    const QString typed = m_itens->item(row, column)->text();
    // With three lines, row 3 is the blank row and its edit means a new line.
    const bool newLine = row >= m_doc.lines.size();
    if (typed.trimmed().isEmpty()) {
        showDocument();
        return;
    }
    if (column == BcCodigo) {
        if (newLine) {
            addProduct(typed);
            showDocument();
            return;
        }
        // The text is tried as a code first, filled to six, and then as a barcode, trimmed but not
        // filled. "25" is thus looked up as "000025" and, if that is unknown, as the barcode "25".
        WriteOffLine line = productLine(reads().byCode(baixaZeroFill(typed)));
        if (line.codproduto.isEmpty())
            line = productLine(reads().byBarcode(typed.trimmed()));
        if (line.codproduto.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral(u"Produto não cadastrado!"));
            showDocument();
            return;
        }
        replaceProduct(row, line);
    } else if (column == BcProduto) {
        // addByDescription leaves the cursor where it is, so it is moved here. The list has grown
        // by then, and its last index is the new line.
        if (newLine) {
            addByDescription(typed);
            moveToCell(int(m_doc.lines.size()) - 1, BcQtde);
            return;
        }
        WriteOffLine line = productLine(reads().byDescription(typed));
        // A description that matches no product is accepted as a free line under kFreeLineProduct:
        // up to 60 characters of the text, unit UN, quantity 1. The price is left as a new
        // WriteOffLine has it.
        if (line.codproduto.isEmpty()) {
            line.codproduto = kFreeLineProduct;
            line.produto = typed.left(60);
            line.unidade = QStringLiteral("UN");
            line.qtde = 1;
        }
        replaceProduct(row, line);
    } else if (!newLine && column >= BcQtde && column < BcTotal) {
        // Columns 3 to 6 of an existing line arrive here: quantity, unit price, discount and
        // surcharge.
        setLineValue(row, kLineColumns.at(column), typed);
    } else {
        showDocument();
    }
}

// The whole line is exchanged, not just its product, so the quantity starts again at 1 and an
// earlier discount or surcharge is dropped. The cursor goes to the quantity as the next value to
// type.
void Tfrmbaixa_estoque::replaceProduct(int row, const WriteOffLine &line)
{
    readHeader();
    m_doc.lines[row] = line;
    showDocument();
    moveToCell(row, BcQtde);
}

void Tfrmbaixa_estoque::moveToCell(int row, int column)
{
    // Outside the grid's change signal the cursor can move at once. Inside it the cell's edit is
    // still being finished, so the move is put off until control returns to the event loop.
    if (!m_cellEditing) {
        m_itens->setCurrentCell(row, column);
        return;
    }
    // The grid is the timer's context, so nothing runs if it has been destroyed. The row is tested
    // again because lines may have been removed in the meantime.
    QTimer::singleShot(0, m_itens, [grid = m_itens, row, column] {
        if (row < grid->rowCount())
            grid->setCurrentCell(row, column);
    });
}

// Opens a search form by class name and tells whether it left a code in loc_retorno1, which the
// caller then reads. Without a registry, or with a class it does not know, the answer is the same
// as for a search without a choice.
bool Tfrmbaixa_estoque::openLookUp(const QString &className)
{
    if (m_forms == nullptr || !m_forms->contains(className))
        return false;
    // Emptied first, so that a code left by an earlier search is not taken for the answer when
    // this one is closed without a choice.
    m_modulo.loc_retorno1.clear();
    m_forms->open(className, this);
    return !m_modulo.loc_retorno1.isEmpty();
}

// Fills the code to six and shows its name, also outside an edit. While editing, the name decides
// where to go: no code leads to the search button, a known code to the seller, and an unknown one
// straight into the search.
void Tfrmbaixa_estoque::customerLeft()
{
    m_cliente->setText(baixaZeroFill(m_cliente->text()));
    showNames();
    if (!isEditing())
        return;
    readHeader();
    if (m_cliente->text() == QLatin1String("000000")) {
        m_locCliente->setFocus();
        return;
    }
    if (!m_nomeCliente->text().isEmpty())
        m_vendedor->setFocus();
    else
        lookUpPartner();
}

// Searches branches or customers, depending on the chosen kind. Closing the search without a
// choice returns to the box and leaves its text unchanged.
void Tfrmbaixa_estoque::lookUpPartner()
{
    if (!isEditing())
        return;
    const bool branch = m_tipo->currentIndex() == WriteOff::TransferenciaFilial;
    if (!openLookUp(branch ? QStringLiteral("Tfrmxloc_empresa")
                           : QStringLiteral("Tfrmxloc_cliente"))) {
        m_cliente->setFocus();
        return;
    }
    // setText does not raise editingFinished, so customerLeft will not run for this code. It is
    // therefore stored and its name shown here.
    m_cliente->setText(baixaZeroFill(m_modulo.loc_retorno1));
    readHeader();
    showNames();
    m_vendedor->setFocus();
}

// Follows the same path as customerLeft, with the lines grid as the next stop after a known
// seller.
void Tfrmbaixa_estoque::sellerLeft()
{
    m_vendedor->setText(baixaZeroFill(m_vendedor->text()));
    showNames();
    if (!isEditing())
        return;
    readHeader();
    if (m_vendedor->text() == QLatin1String("000000")) {
        m_locVendedor->setFocus();
        return;
    }
    if (!m_nomeVendedor->text().isEmpty())
        m_itens->setFocus();
    else
        lookUpSeller();
}

void Tfrmbaixa_estoque::lookUpSeller()
{
    if (!isEditing())
        return;
    if (openLookUp(QStringLiteral("Tfrmloc_funci"))) {
        m_vendedor->setText(baixaZeroFill(m_modulo.loc_retorno1));
        readHeader();
        showNames();
    }
    // The grid gets the focus with or without a choice, so unlike the customer an unknown seller
    // does not hold the user at the box.
    m_itens->setFocus();
}

bool Tfrmbaixa_estoque::eventFilter(QObject *watched, QEvent *event)
{
    // F5 and Del on the lines grid (a cell being typed has the keys itself): leave the
    // lines, delete the current line.
    if (watched == m_itens && event->type() == QEvent::KeyPress && isEditing()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true keeps the key from the grid itself. Outside an edit both keys pass
        // through unhandled by this class.
        if (key == Qt::Key_F5) {
            m_obs[0]->setFocus();
            return true;
        }
        if (key == Qt::Key_Delete) {
            excluirProduto();
            return true;
        }
    }
    // Other events go on to the base class, so whatever it filters for its own keys still takes
    // place.
    return RegisterWindow::eventFilter(watched, event);
}

// Built anew for each use over the module's connection, so no reader is kept as a member.
WriteOffReads Tfrmbaixa_estoque::reads() const
{
    return WriteOffReads(m_modulo.Conexao);
}

// Looks up the texts in the boxes and not the fields of m_doc, so a code just typed gets its name
// before readHeader has stored it. An empty label is how customerLeft and sellerLeft know that a
// code is unknown.
void Tfrmbaixa_estoque::showNames()
{
    const bool branch = m_tipo->currentIndex() == WriteOff::TransferenciaFilial;
    const QString cliente = m_cliente->text().trimmed();
    m_nomeCliente->setText(branch ? reads().branchName(cliente) : reads().customerName(cliente));
    m_nomeVendedor->setText(reads().sellerName(m_vendedor->text().trimmed()));
}

// Turns a search result into a line of quantity 1. With no product the line comes back with an
// empty codproduto, which the callers test to go on to the next search or to refuse.
WriteOffLine Tfrmbaixa_estoque::productLine(const std::optional<WriteOffProduct> &product) const
{
    WriteOffLine line;
    if (!product)
        return line;
    line.codproduto = product->codigo;
    line.produto = product->produto;
    line.unidade = product->unidade;
    line.qtde = 1;
    // The check box counts at the moment a product is entered. Changing it later does not reprice
    // lines already in the document.
    line.unitario = m_preco->isChecked() ? product->precoVenda : product->precoCusto;
    return line;
}

// Adds one line by code or barcode, with the same order of searches as in cellEdited. An unknown
// product gives a warning and leaves the document unchanged; unlike a description, a code does not
// fall back to a free line.
void Tfrmbaixa_estoque::addProduct(const QString &typed)
{
    if (!isEditing() || typed.trimmed().isEmpty())
        return;
    WriteOffLine line = productLine(reads().byCode(baixaZeroFill(typed)));
    if (line.codproduto.isEmpty())
        line = productLine(reads().byBarcode(typed.trimmed()));
    if (line.codproduto.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral(u"Produto não cadastrado!"));
        return;
    }
    // Read before the redraw, which would otherwise put the old header values back into the boxes.
    readHeader();
    m_doc.lines << line;
    showDocument();
    moveToCell(int(m_doc.lines.size()) - 1, BcQtde);
}

// Adds one line for the description, as a free line if no product matches, so text that is not
// blank is not refused. Placing the cursor is left to the caller.
void Tfrmbaixa_estoque::addByDescription(const QString &typed)
{
    if (!isEditing() || typed.trimmed().isEmpty())
        return;
    WriteOffLine line = productLine(reads().byDescription(typed));
    if (line.codproduto.isEmpty()) {
        line.codproduto = kFreeLineProduct;
        line.produto = typed.left(60);
        line.unidade = QStringLiteral("UN");
        line.qtde = 1;
    }
    readHeader();
    m_doc.lines << line;
    showDocument();
}

// Stores one typed number in a line and answers whether it was accepted. Nothing is changed until
// the text has been read as a number; a refusal shows a message and puts the old value back in the
// cell.
bool Tfrmbaixa_estoque::setLineValue(int row, const QString &column, const QString &typed)
{
    if (!isEditing() || row < 0 || row >= m_doc.lines.size())
        return false;
    const std::optional<double> value = text::parseFloat(typed);
    // The position in the list is also the grid column, used for the caption in the message and
    // for the cell that gets the focus back.
    const int index = int(kLineColumns.indexOf(column));
    // A quantity must be a positive number: a negative one would raise the stock.
    if (column == QStringLiteral("QTDE") && !(value && *value > 0)) {
        refuseCell(row, index, QStringLiteral(u"Quantidade inválida"));
        return false;
    }
    if (!value) {
        refuseCell(row, index,
                   QStringLiteral(u"Valor inválido: %1")
                       .arg(m_itens->horizontalHeaderItem(index)->text()));
        return false;
    }
    // A reference into m_doc, so the assignments below change the document itself, and the redraw
    // then shows the new line total and document totals.
    WriteOffLine &line = m_doc.lines[row];
    if (column == QStringLiteral("QTDE"))
        line.qtde = *value;
    else if (column == QStringLiteral("UNITARIO"))
        line.unitario = *value;
    else if (column == QStringLiteral("DESCONTO"))
        line.desconto = *value;
    else if (column == QStringLiteral("ACRESCIMO"))
        line.acrescimo = *value;
    readHeader();
    showDocument();
    return true;
}

// The line keeps its value, the cell shows it again and takes the focus for a new one.
void Tfrmbaixa_estoque::refuseCell(int row, int column, const QString &message)
{
    dialogs::warning(QStringLiteral("Atenção"), message);
    readHeader();
    showDocument();
    moveToCell(row, column);
}

// Acts on the current row. No selection (-1) and the blank last row, whose number equals the count
// of lines, are ignored without a question.
void Tfrmbaixa_estoque::excluirProduto()
{
    const int row = m_itens->currentRow();
    if (!isEditing() || row < 0 || row >= m_doc.lines.size())
        return;
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral("Tem certeza que deseja excluir este item?"))
        != dialogs::Button::Yes)
        return;
    readHeader();
    // The line's stock comes back when the document is saved: the ledger is rewritten then.
    m_doc.lines.removeAt(row);
    showDocument();
}

// Checks the date and the quantities, asks whether to finalise, saves through the store and
// reloads the saved document. Returning false at any step leaves m_doc as it was typed, so the
// user can correct it and save again.
bool Tfrmbaixa_estoque::saveRecord()
{
    if (!ui::checkRequiredDates({m_data}))
        return false;
    readHeader();
    for (int row = 0; row < m_doc.lines.size(); ++row) {
        // Checks the lines whose quantity did not come through setLineValue too, such as those
        // loaded from the store. Written as "not above zero", it also refuses a value that is not
        // a number.
        if (!(m_doc.lines.at(row).qtde > 0)) {
            refuseCell(row, BcQtde, QStringLiteral(u"Quantidade inválida"));
            return false;
        }
    }
    // Asked before the cancel below, which ends the insert state. It tells the store whether the
    // document is new.
    const bool inserting = dataset().state() == db::DatasetState::Insert;
    // Answering no does not stop the save; the document is then stored with finalise set to false.
    const bool finalise = dialogs::question(QStringLiteral("Atenção"),
                                            QStringLiteral(u"Deseja Finalizar a Operação?"))
                          == dialogs::Button::Yes;
    try {
        // m_doc is replaced by the document the store returns. If save throws, the assignment does
        // not take place and the typed document remains.
        m_doc = m_store.save(m_doc, inserting, finalise);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), db::userMessage(error.text()));
        return false;
    }
    m_finalised = finalise;
    // The store has done the writing, so the dataset's own pending record is dropped, and the
    // codes are read again at the saved document.
    dataset().cancel();
    reopen(m_doc.codigo);
    return true;
}

// Runs on the document that reopen has just loaded. The log is written for a finalised write-off
// alone; if that fails the error is shown, but the save stands and the print question still
// follows.
void Tfrmbaixa_estoque::afterSaved(bool)
{
    if (m_finalised) {
        try {
            writeWriteOffLog(os::sDiretorioAplicacao(), m_doc);
        } catch (const text::LineFileError &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    if (dialogs::question(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir esta Baixa?"))
        == dialogs::Button::Yes)
        imprimir();
}

bool Tfrmbaixa_estoque::removeRecord()
{
    try {
        m_store.remove(m_doc.codigo);
    } catch (const db::Error &error) {
        // The error is shown and the document stays on display. The codes are read again just
        // after a successful delete.
        undoShown(error.text(), true);
        return false;
    }
    reopen(QString());
    return true;
}

void Tfrmbaixa_estoque::locate()
{
    Tfrmbaixa_localizar search(m_store, this);
    search.exec();
    // The choice is empty when the dialog was closed without picking a row, and the current
    // document then stays.
    if (!search.chosen().isEmpty())
        reopen(search.chosen());
}

// Prints m_doc as it stands in memory: names and issuer are read, the rows built, the template for
// the document's kind prepared, and the result passed to m_printout. A problem text from the
// preparation ends it with an error message.
void Tfrmbaixa_estoque::imprimir()
{
    if (m_doc.codigo.isEmpty())
        return;
    const WriteOffReads registers = reads();
    const WriteOffNames names{registers.customerName(m_doc.codcliente),
                              registers.sellerName(m_doc.codvendedor),
                              registers.branchName(m_doc.codfilial)};
    // The rows, the issuer and the header are declared before the report and so are destroyed
    // after it, which keeps them in place for as long as the report exists.
    WriteOffRows rows = writeOffRows(m_doc, names);
    report::RowSet emitente = registers.issuer();
    report::RowSet header({QStringLiteral("LINHA8")});
    // The header set has this single column and row, with a text made from the number of lines.
    header.appendRow({writeOffLinha8(int(m_doc.lines.size()))});
    report::Report printout;
    const QString problem = prepareWriteOff(printout, os::sDiretorioAplicacao(), m_doc.tipo, rows,
                                            emitente, header);
    if (!problem.isEmpty()) {
        dialogs::error(QStringLiteral("Erro!"), problem);
        return;
    }
    m_printout(printout);
}

Tfrmbaixa_localizar::Tfrmbaixa_localizar(const WriteOffStore &store, QWidget *owner)
    : QDialog(owner)
    , m_store(store)
{
    setObjectName(QStringLiteral("Tfrmbaixa_localizar"));
    setWindowTitle(QStringLiteral("Baixa de Estoque - Localizar"));
    auto *layout = new QVBoxLayout(this);
    auto *numero = new QRadioButton(QStringLiteral(u"F2 - Número"));
    auto *cliente = new QRadioButton(QStringLiteral("F3 - Cliente"));
    // Set before the connection below is made; the caption already starts with the text for a
    // search by number.
    numero->setChecked(true);
    auto *radios = new QHBoxLayout;
    radios->addWidget(numero);
    radios->addWidget(cliente);
    layout->addLayout(radios);
    auto *caption = new QLabel(QStringLiteral(u"Informe o número do orçamento"));
    layout->addWidget(caption);
    m_entry = new QLineEdit;
    m_entry->setObjectName(QStringLiteral("edit1"));
    layout->addWidget(m_entry);
    m_grid = new QTableWidget(0, 1);
    m_grid->setHorizontalHeaderLabels({QStringLiteral(u"Número")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    auto *find = new QPushButton(QStringLiteral("F6 | Localizar"));
    auto *close = new QPushButton(QStringLiteral("ESC | Sair"));
    buttons->addWidget(find);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The two radio buttons share a parent and exclude each other, so watching one of them is
    // enough to set the caption for both.
    connect(cliente, &QRadioButton::toggled, this, [caption](bool on) {
        caption->setText(on ? QStringLiteral("Informe o nome do cliente")
                            : QStringLiteral(u"Informe o número do orçamento"));
    });
    // The button and Enter in the box share this search. It reads the text and the radio button
    // when it runs, not when it is created.
    auto run = [this, numero] { localizar(m_entry->text(), numero->isChecked()); };
    connect(find, &QPushButton::clicked, this, run);
    connect(m_entry, &QLineEdit::returnPressed, this, run);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose(row); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 420);
}

// Both searches give document codes, so the grid has one column either way. A search without
// result empties the grid, says so and returns to the box; otherwise the first row is selected and
// the grid takes the focus.
void Tfrmbaixa_localizar::localizar(const QString &typed, bool byNumber)
{
    const QStringList found = byNumber ? m_store.findByNumber(typed)
                                       : m_store.findByCustomerName(typed);
    m_grid->setRowCount(int(found.size()));
    // setItem hands each new item to the grid, which deletes the one that stood in that cell from
    // the previous search.
    for (int row = 0; row < found.size(); ++row)
        m_grid->setItem(row, 0, new QTableWidgetItem(found.at(row)));
    if (found.isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral(u"Não foi encontrado nenhum registro!"));
        m_entry->setFocus();
        return;
    }
    m_grid->setCurrentCell(0, 0);
    m_grid->setFocus();
}

void Tfrmbaixa_localizar::choose(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // The cell's text is the document's code. It is kept before accept() closes the dialog,
    // because locate reads it once exec() has returned.
    m_chosen = m_grid->item(row, 0)->text();
    accept();
}

} // namespace kd::stock
