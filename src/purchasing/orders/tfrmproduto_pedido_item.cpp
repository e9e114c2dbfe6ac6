/*
 * Edits one purchase-order item on a private copy and puts that copy into the in-memory order when
 * it is saved. A suggestion row or a product query fills the copy through setProduct, readValues
 * pulls the number boxes into it, and showItem writes it back to the widgets, overwriting typed
 * text that was not read first. The event filter turns Enter into the walk from field to field,
 * and gravar runs the same checks again for fields that were left with the mouse. When including,
 * the window stays open and starts another item after each save; when editing, it closes after the
 * first.
 */
#include "purchasing/orders/tfrmproduto_pedido_item.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "purchasing/orders/ordergrids.h"
#include "purchasing/orders/tfrmproduto_grade_pedido.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::purchasing::orders {

namespace {

QLineEdit *itemEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// The order of calls matters: buildWindow creates the widgets the rest writes to, and the dates
// must be set before loadSuggestions, which reads its period from them.
Tfrmproduto_pedido_item::Tfrmproduto_pedido_item(OrderServices &services, PurchaseOrder &order,
                                                 OrderItem item, bool include, QWidget *owner)
    : QDialog(owner)
    , m_services(services)
    , m_order(order)
    , m_item(std::move(item))
    , m_include(include)
{
    setObjectName(QStringLiteral("Tfrmproduto_pedido_item"));
    buildWindow();
    // The period starts 90 days back, so opening on 10 April of a non-leap year gives 10 January.
    // The day label is the plain difference of the two dates, 90 here, not a count that includes
    // both ends.
    const QDate today = m_services.today();
    m_inicio->setDate(today.addDays(-90));
    m_fim->setDate(today);
    m_dias->setText(QString::number(m_inicio->date().daysTo(m_fim->date())));
    loadSuggestions(true);
    setWindowTitle(QStringLiteral("Pedido de Compra - Edição do Item n.: ") + m_item.codigo());
    m_oldTotal = m_include ? 0.0 : m_item.total();
    // An existing item keeps its product. With a grid product the quantity is locked too, and
    // setGridButton must run before that line because it sets m_usaGrade. A product row that is
    // not found counts as having no grid.
    if (!m_include) {
        QSqlQuery q = db::exec(m_services.modulo.Conexao,
                               QStringLiteral("select USA_GRADE from C000025 where CODIGO = ?"),
                               {m_item.produto()});
        setGridButton(q.next() && q.value(0).toInt() == 1);
        m_qtde->setReadOnly(m_usaGrade);
        // This read-only flag is also the lock other methods test: takeSuggestion ignores its row,
        // produtoLeft returns at once and gravar skips the product search.
        m_produto->setReadOnly(true);
        m_bproduto->setEnabled(false);
    } else {
        setGridButton(false);
    }
    showItem();
    m_grid->setFocus();
}

// Creates widgets and connections only and loads no data. The widgets are children of the dialog,
// so Qt deletes them with it.
void Tfrmproduto_pedido_item::buildWindow()
{
    setWindowTitle(QStringLiteral("PEDIDO DE COMPRA | Edição de Itens"));
    auto *layout = new QVBoxLayout(this);

    m_grid = newRowList(this, QStringLiteral("grid_sugestao"),
                        {QStringLiteral("Código"), QStringLiteral("Cód.Barra"),
                         QStringLiteral("Produto"), QStringLiteral("UN"),
                         QStringLiteral("Sugestão")},
                        2);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { takeSuggestion(row); });
    // This can fire while the list is being rebuilt, so showSuggestionInfo checks the row against
    // m_suggestions itself.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showSuggestionInfo(); });
    layout->addWidget(m_grid, 1);

    auto *info = new QHBoxLayout;
    m_estoque = new QLabel(QStringLiteral("ESTOQUE:"), this);
    m_estoque->setObjectName(QStringLiteral("lestoque"));
    m_vendas = new QLabel(QStringLiteral("VENDAS:"), this);
    m_vendas->setObjectName(QStringLiteral("lvendas"));
    m_fornecedor = new QLabel(this);
    m_fornecedor->setObjectName(QStringLiteral("lfornecedor"));
    info->addWidget(m_estoque);
    info->addWidget(m_vendas);
    info->addStretch(1);
    info->addWidget(m_fornecedor);
    layout->addLayout(info);

    auto *periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período de Vendas :"), this));
    periodo->addWidget(new QLabel(QStringLiteral("Início:"), this));
    m_inicio = new QDateEdit(this);
    m_inicio->setObjectName(QStringLiteral("dinicio"));
    m_inicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    periodo->addWidget(m_inicio);
    periodo->addWidget(new QLabel(QStringLiteral("Fim:"), this));
    m_fim = new QDateEdit(this);
    m_fim->setObjectName(QStringLiteral("dfim"));
    m_fim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_fim->setReadOnly(true);
    periodo->addWidget(m_fim);
    m_dias = new QLabel(this);
    m_dias->setObjectName(QStringLiteral("ldias"));
    periodo->addWidget(m_dias);
    periodo->addStretch(1);
    // The filter on the start date catches both Enter and loss of focus. The end date is read-only
    // and needs none.
    m_inicio->installEventFilter(this);
    layout->addLayout(periodo);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Produto:"), this), 0, 0);
    auto *produto = new QHBoxLayout;
    m_produto = itemEdit(this, "eproduto");
    m_produto->setMaxLength(14);
    m_bproduto = new QPushButton(QStringLiteral("..."), this);
    m_bproduto->setObjectName(QStringLiteral("bproduto"));
    // Push buttons in a QDialog are auto-default, and Enter in a field could click one. Enter is
    // used here to move between fields, so it is turned off on the buttons of this window.
    m_bproduto->setAutoDefault(false);
    connect(m_bproduto, &QPushButton::clicked, this, [this] { lookupProduto(); });
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("lproduto"));
    produto->addWidget(m_produto);
    produto->addWidget(m_bproduto);
    produto->addWidget(m_nome, 1);
    fields->addLayout(produto, 0, 1, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("Unidade:"), this), 0, 6);
    m_unidade = new QLabel(this);
    m_unidade->setObjectName(QStringLiteral("lunidade"));
    fields->addWidget(m_unidade, 0, 7);

    m_qtde = itemEdit(this, "eqtde");
    ui::makeNumberBox(m_qtde, QStringLiteral("Quantidade"), text::NumberRule::quantity(2));
    m_unitario = itemEdit(this, "eunitario");
    ui::makeNumberBox(m_unitario, QStringLiteral("Unitário-R$"), text::NumberRule::amount());
    // Total and missing quantity are display only: showItem fills them from the item and
    // readValues does not read them back.
    m_total = itemEdit(this, "etotal");
    m_total->setReadOnly(true);
    m_recebido = itemEdit(this, "erecebido");
    ui::makeNumberBox(m_recebido, QStringLiteral("Recebido"), text::NumberRule::quantity(2));
    m_falta = itemEdit(this, "efalta");
    m_falta->setReadOnly(true);
    const QList<QPair<QString, QLineEdit *>> boxes = {{QStringLiteral("Quantidade:"), m_qtde},
                                                      {QStringLiteral("Unitário-R$:"), m_unitario},
                                                      {QStringLiteral("Total-R$:"), m_total},
                                                      {QStringLiteral("Recebido:"), m_recebido},
                                                      {QStringLiteral("Falta:"), m_falta}};
    int column = 0;
    // Each box takes one column, caption on row 1 and field on row 2. After the five boxes column
    // is 5, so the grid button lands in column 5 and the "?" label in column 6.
    for (const auto &[caption, edit] : boxes) {
        fields->addWidget(new QLabel(caption, this), 1, column);
        fields->addWidget(edit, 2, column);
        edit->installEventFilter(this);
        ++column;
    }
    m_produto->installEventFilter(this);
    m_bgrade = new QPushButton(QStringLiteral("Pedir pela Grade de Números"), this);
    m_bgrade->setObjectName(QStringLiteral("bgrade"));
    m_bgrade->setAutoDefault(false);
    connect(m_bgrade, &QPushButton::clicked, this, [this] { abrirGrade(); });
    fields->addWidget(m_bgrade, 2, column);
    m_aviso = new QLabel(QStringLiteral("?"), this);
    m_aviso->setObjectName(QStringLiteral("laviso_grade"));
    m_aviso->setToolTip(QStringLiteral("O item de um produto com grade ou controle de série não "
                                       "pode ser alterado: exclua o item e lance-o novamente."));
    fields->addWidget(m_aviso, 2, column + 1);
    layout->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    m_progresso = new QProgressBar(this);
    m_progresso->setObjectName(QStringLiteral("progresso"));
    buttons->addWidget(m_progresso, 1);
    m_bgravar = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_bgravar->setAutoDefault(false);
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    m_bcancelar->setAutoDefault(false);
    connect(m_bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(m_bcancelar, &QPushButton::clicked, this, [this] { cancelar(); });
    buttons->addWidget(m_bgravar);
    buttons->addWidget(m_bcancelar);
    layout->addLayout(buttons);

    ui::installFocusColors(this);
    resize(900, 600);
}

// Replaces the whole list for the period now in the date fields and the order's supplier, and
// shows the supplier's name, or nothing when its row is missing.
void Tfrmproduto_pedido_item::loadSuggestions(bool onlyActive)
{
    SuggestionQuery query;
    query.fornecedor = m_order.fornecedor();
    query.inicio = m_inicio->date();
    query.fim = m_fim->date();
    query.onlyActive = onlyActive;
    // Remembers which start date the list belongs to; periodoLeft compares against it to decide
    // whether to query again.
    m_listedFrom = query.inicio;
    m_progresso->setValue(0);
    m_suggestions = orders::loadSuggestions(m_services.modulo.Conexao, query,
                                            [this](int done, int total) {
                                                m_progresso->setMaximum(total);
                                                m_progresso->setValue(done);
                                            });
    // Table row r shows m_suggestions[r], and takeSuggestion and showSuggestionInfo rely on that.
    // Sorting or filtering the table alone would make them use the wrong product.
    m_grid->setRowCount(int(m_suggestions.size()));
    for (int r = 0; r < m_suggestions.size(); ++r) {
        const SuggestionRow &s = m_suggestions.at(r);
        const QStringList cells = {s.codigo, s.codbarra, s.produto, s.unidade,
                                   shownNumber(s.sugestao)};
        setRowTexts(m_grid, r, cells);
    }
    QSqlQuery q = db::exec(m_services.modulo.Conexao,
                           QStringLiteral("select NOME from C000009 where CODIGO = ?"),
                           {m_order.fornecedor()});
    m_fornecedor->setText(q.next() ? q.value(0).toString() : QString());
    if (!m_suggestions.isEmpty())
        m_grid->setCurrentCell(0, 0);
    // Called directly because currentCellChanged stays silent when the current cell was already
    // row 0, column 0 before the reload, and the labels would keep the old product's numbers.
    showSuggestionInfo();
}

// With no current row (-1) or an empty list the labels fall back to their bare captions, so no
// figures of an earlier product remain.
void Tfrmproduto_pedido_item::showSuggestionInfo()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_suggestions.size()) {
        m_estoque->setText(QStringLiteral("ESTOQUE:"));
        m_vendas->setText(QStringLiteral("VENDAS:"));
        return;
    }
    const SuggestionRow &s = m_suggestions.at(row);
    m_estoque->setText(QStringLiteral("ESTOQUE: ") + shownNumber(s.estoque));
    m_vendas->setText(QStringLiteral("VENDAS: ") + shownNumber(s.vendas));
}

// Copies from m_item to the widgets, in that direction only. Call readValues first when the boxes
// may hold newer text, or that text is lost.
void Tfrmproduto_pedido_item::showItem()
{
    m_produto->setText(m_item.produto());
    m_nome->setText(m_item.text(QStringLiteral("PRODUTO")));
    m_unidade->setText(m_item.text(QStringLiteral("UNIDADE")));
    m_qtde->setText(shownNumber(m_item.qtde()));
    m_unitario->setText(shownNumber(m_item.unitario()));
    m_total->setText(shownNumber(m_item.total()));
    m_recebido->setText(shownNumber(m_item.recebido()));
    m_falta->setText(shownNumber(m_item.falta()));
}

// Keeps the flag and the two widgets in step. It leaves the quantity box alone; its read-only
// state is set in the constructor.
void Tfrmproduto_pedido_item::setGridButton(bool usaGrade)
{
    m_usaGrade = usaGrade;
    m_bgrade->setVisible(usaGrade);
    m_aviso->setVisible(usaGrade);
}

// Sets the fields that depend on the product and leaves QTDE and TOTAL to the caller:
// takeSuggestion uses the suggested quantity, findProduct uses 1. The unit price is the cost price
// rounded to two places, so 12.344 becomes 12.34.
void Tfrmproduto_pedido_item::setProduct(const QString &codigo, const QString &codbarra,
                                         const QString &produto, const QString &unidade,
                                         double precocusto, bool usaGrade)
{
    m_item.set(QStringLiteral("CODPRODUTO"), codigo);
    m_item.set(QStringLiteral("CODBARRA"), codbarra);
    m_item.set(QStringLiteral("PRODUTO"), produto);
    m_item.set(QStringLiteral("UNIDADE"), unidade);
    m_item.set(QStringLiteral("UNITARIO"), text::Arredondar(2, precocusto));
    // Another product: the grid split of the one before no longer applies.
    m_item.grid.clear();
    // A received quantity belongs to the product it was entered for, so it starts again at zero.
    m_item.set(QStringLiteral("RECEBIDO"), 0.0);
    setGridButton(usaGrade);
}

// Does nothing for a row outside the list, such as -1 when none is current, or when the product is
// locked. Otherwise a suggestion of 12 at a cost of 2.50 gives an item with a total of 30.00.
void Tfrmproduto_pedido_item::takeSuggestion(int row)
{
    if (row < 0 || row >= m_suggestions.size() || m_produto->isReadOnly())
        return;
    const SuggestionRow &s = m_suggestions.at(row);
    // The product taken becomes the current one, so the grid button follows its USA_GRADE.
    setProduct(s.codigo, s.codbarra, s.produto, s.unidade, s.precocusto, s.usaGrade);
    m_item.set(QStringLiteral("QTDE"), text::Arredondar(2, s.sugestao));
    m_item.computeTotal();
    // Remembered until the item is saved, so that startNewItem can return the focus to the list
    // for the next pick.
    m_fromList = true;
    showItem();
    m_qtde->setFocus();
}

// When no row matches it returns false before touching m_item, so the earlier product stays. At
// most one row is read, even if several products share a barcode.
bool Tfrmproduto_pedido_item::findProduct(const QString &column, const QString &value)
{
    // One of two fixed columns; the typed text always bound.
    QSqlQuery q = db::exec(
        m_services.modulo.Conexao,
        db::Dialect(m_services.modulo.Conexao)
            .firstRows(QStringLiteral("select CODIGO, CODBARRA, PRODUTO, UNIDADE,"
                                      " PRECOCUSTO, USA_GRADE from C000025 where ")
                           + column + QStringLiteral(" = ?"),
                       1),
        {value});
    if (!q.next())
        return false;
    setProduct(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
               q.value(3).toString(), q.value(4).toDouble(), q.value(5).toInt() == 1);
    // With a quantity of 1 the total is the rounded unit price itself: a cost of 7.90 gives a
    // total of 7.90. It must be read after setProduct has stored it.
    const double custo = m_item.unitario();
    m_item.set(QStringLiteral("QTDE"), 1.0);
    m_item.set(QStringLiteral("TOTAL"), custo);
    m_fromList = false;
    showItem();
    return true;
}

// Returns whether the item can go on with a product. A locked product passes without a query.
bool Tfrmproduto_pedido_item::produtoLeft()
{
    if (m_produto->isReadOnly())
        return true;
    const QString typed = m_produto->text().trimmed();
    const QString code = frame::zerarcodigo(typed, 6);
    // An all-zero code opens the look-up instead of a search. The result then depends on the item,
    // not on the choice: closing the look-up without choosing still returns true if a product was
    // set before.
    if (code == QLatin1String("000000")) {
        lookupProduto();
        return !m_item.produto().isEmpty();
    }
    // The length of the zero-filled code decides the column: up to six characters searches CODIGO
    // with that code, anything longer searches CODBARRA with the text as typed.
    const bool found = code.size() < 7 ? findProduct(QStringLiteral("CODIGO"), code)
                                       : findProduct(QStringLiteral("CODBARRA"), typed);
    if (!found) {
        dialogs::warning(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        m_produto->setFocus();
        return false;
    }
    m_qtde->setFocus();
    return true;
}

// The choice comes back through loc_retorno1 on the shared module. It is cleared first so that a
// value left by an earlier look-up is not taken as a choice made now, and it is read as soon as
// open returns. Without a form registry or the registered form nothing happens.
void Tfrmproduto_pedido_item::lookupProduto()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    modulo.loc_retorno1.clear();
    if (m_services.forms && m_services.forms->contains(QStringLiteral("Tfrmxloc_produto")))
        m_services.forms->open(QStringLiteral("Tfrmxloc_produto"), this);
    const QString chosen = modulo.loc_retorno1.trimmed();
    if (chosen.isEmpty())
        return;
    if (findProduct(QStringLiteral("CODIGO"), chosen))
        m_qtde->setFocus();
}

// Stops at the first box that cannot be read and shows its message. Boxes read before it are
// already stored: with a bad unit price, m_item has the new QTDE but the old UNITARIO. TOTAL is
// not touched here.
bool Tfrmproduto_pedido_item::readValues()
{
    try {
        // The boxes round to the columns' two places.
        m_item.set(QStringLiteral("QTDE"), ui::boxNumber(m_qtde));
        m_item.set(QStringLiteral("UNITARIO"), ui::boxNumber(m_unitario));
        m_item.set(QStringLiteral("RECEBIDO"), ui::boxNumber(m_recebido));
    } catch (const text::NumberError &error) {
        dialogs::warning(QStringLiteral("Aviso"), error.text());
        return false;
    }
    return true;
}

// Reads, computes, then shows, in that order: 3 at 4.50 puts 13.50 in the total box. If reading
// fails, showItem is skipped and the typed text stays for correction.
bool Tfrmproduto_pedido_item::valuesLeft()
{
    if (!readValues())
        return false;
    m_item.computeTotal();
    showItem();
    return true;
}

bool Tfrmproduto_pedido_item::recebidoLeft()
{
    if (!readValues())
        return false;
    // Equal is allowed: with 10 ordered, 10 passes and 10.01 is refused. The refused value is
    // already in m_item, but gravar stops on the false result before anything reaches the order.
    if (m_item.recebido() > m_item.qtde()) {
        dialogs::warning(QStringLiteral("Aviso"),
                         QStringLiteral("Quantiade recebida está maior que a lançada! Favor "
                                        "corrigir!"));
        m_recebido->setFocus();
        return false;
    }
    showItem();
    return true;
}

// Enter and loss of focus both lead here. Enter on a new date reloads the list, and the focus loss
// that follows finds the same date and does not query a second time.
void Tfrmproduto_pedido_item::periodoLeft()
{
    m_dias->setText(QString::number(m_inicio->date().daysTo(m_fim->date())));
    // Leaving the field without changing it keeps the list as it is.
    if (m_inicio->date() != m_listedFrom)
        loadSuggestions(false);
}

// The boxes are read first so the grid window starts from what is typed and the showItem at the
// end does not bring back older values.
void Tfrmproduto_pedido_item::abrirGrade()
{
    if (!m_usaGrade || m_item.produto().isEmpty())
        return;
    if (!readValues())
        return;
    Tfrmproduto_grade_pedido grade(m_services, m_item, this);
    if (m_services.runDialog)
        m_services.runDialog(grade);
    else
        grade.exec();
    // The answer is taken from result() and not from exec's return value, so it works the same
    // when runDialog shows the window. If it was not accepted, m_item keeps its earlier grid
    // split.
    if (grade.result() == QDialog::Accepted)
        m_item = grade.item();
    showItem();
    m_recebido->setFocus();
}

// Checks the product, then quantity and price, then the received quantity, and changes the order
// only after all pass. A false return leaves the order as it was.
bool Tfrmproduto_pedido_item::gravar()
{
    // A product typed but not yet sought (left by a click) is sought first.
    const QString typed = m_produto->text().trimmed();
    // The text is compared with the current code, the barcode and its zero-filled form. A match in
    // any of them means the same product, and searching again would reset its price, quantity and
    // received amount.
    if (!m_produto->isReadOnly() && !typed.isEmpty() && typed != m_item.produto()
        && typed != m_item.text(QStringLiteral("CODBARRA"))
        && frame::zerarcodigo(typed, 6) != m_item.produto()) {
        // The search sets the quantity to 1 and showItem overwrites the box, so a typed 5 would be
        // saved as 1. It is kept here and put back afterwards; the unit price is not, so the found
        // product's cost applies.
        const QString qtde = m_qtde->text();
        if (!produtoLeft())
            return false;
        m_qtde->setText(qtde);
    }
    if (!valuesLeft() || !recebidoLeft())
        return false;
    if (m_item.produto().isEmpty()) {
        dialogs::warning(QStringLiteral("Aviso"), QStringLiteral("Produto não encontrado!"));
        m_produto->setFocus();
        return false;
    }
    m_item.set(QStringLiteral("CODNOTA"), m_order.codigo());
    // The item's own code decides: an item already in the order is replaced in its place, one not
    // yet there is appended.
    const int index = m_order.itemIndex(m_item.codigo());
    if (index >= 0)
        m_order.items[index] = m_item;
    else
        m_order.items.append(m_item);
    m_order.recount();
    ++m_saved;
    if (!m_include) {
        // Set before accept so that closeEvent, if it runs, skips its own choice of result.
        m_closing = true;
        accept();
        return true;
    }
    startNewItem();
    return true;
}

// Starts from a fresh OrderItem so that no product text or grid split of the saved item carries
// over. A new code is requested each time, because gravar finds items by code and a reused one
// would replace the item just saved.
void Tfrmproduto_pedido_item::startNewItem()
{
    // Read before the flag is reset below, since it decides whether the focus goes to the list or
    // to the product field.
    const bool fromList = m_fromList;
    OrderItem next;
    next.set(QStringLiteral("CODIGO"), m_services.modulo.codifica(QStringLiteral("000038")));
    next.set(QStringLiteral("CODNOTA"), m_order.codigo());
    next.set(QStringLiteral("QTDE"), 0.0);
    next.set(QStringLiteral("UNITARIO"), 0.0);
    next.set(QStringLiteral("TOTAL"), 0.0);
    next.set(QStringLiteral("RECEBIDO"), 0.0);
    m_item = next;
    m_fromList = false;
    m_oldTotal = 0;
    setGridButton(false);
    setWindowTitle(QStringLiteral("Pedido de Compra - Edição do Item n.: ") + m_item.codigo());
    showItem();
    m_produto->clear();
    if (fromList)
        m_grid->setFocus();
    else
        m_produto->setFocus();
}

// Discards the current item only. After two saved items, Escape on the third still ends as
// Accepted, which tells the caller that the order has changed.
void Tfrmproduto_pedido_item::cancelar()
{
    // The item's changes (and a new item's grid rows) live only in this window.
    m_closing = true;
    if (m_saved > 0)
        accept();
    else
        reject();
}

// Escape is handled here because QDialog would answer it with reject, even when items have already
// been saved.
void Tfrmproduto_pedido_item::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        gravar();
        return;
    case Qt::Key_Escape:
        cancelar();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Tfrmproduto_pedido_item::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        m_closing = true;
        setResult(m_saved > 0 ? QDialog::Accepted : QDialog::Rejected);
    }
    QDialog::closeEvent(event);
}

// Handled keys return true, also when a check fails, so Enter goes no further and the focus stays
// where the check left it. Return and the keypad's Enter count alike.
bool Tfrmproduto_pedido_item::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == m_grid) {
            takeSuggestion(m_grid->currentRow());
            return true;
        }
        if (enter && watched == m_produto) {
            produtoLeft();
            return true;
        }
        if (enter && (watched == m_qtde || watched == m_unitario)) {
            // Quantity leads to the unit price, and the unit price straight to the save button.
            // The cast is needed because a QLineEdit pointer and a QPushButton pointer have no
            // common type in a conditional expression.
            if (valuesLeft())
                (watched == m_qtde ? m_unitario : static_cast<QWidget *>(m_bgravar))->setFocus();
            return true;
        }
        if (enter && watched == m_recebido) {
            if (recebidoLeft())
                m_bgravar->setFocus();
            return true;
        }
        if (enter && watched == m_total) {
            m_bgravar->setFocus();
            return true;
        }
        if (enter && watched == m_inicio) {
            periodoLeft();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_inicio) {
        // The event is not consumed: it still passes to the base class, so the date field finishes
        // its own focus handling.
        periodoLeft();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::purchasing::orders
