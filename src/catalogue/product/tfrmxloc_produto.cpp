/*
 * Finds products for a caller and hands the chosen one back through fields of the shared module
 * object. The text and the combos go to ProductSearch, which answers a statement; open() keeps it,
 * openRows() runs it into m_query, and fetchMore() runs it again with a larger limit when the end
 * of the grid is reached. For a supplier or brand, typing fills a side list first, and
 * chooseOwner() turns its current line into the product statement. Keys pressed in the text, the
 * grid and the side list pass through eventFilter(). handBack() fills the result fields before
 * accept(), while reject() blanks them, so a cancelled look-up leaves no old result behind.
 */
#include "catalogue/product/tfrmxloc_produto.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// The lines read at first: the window and some scrolls; each further read doubles them.
constexpr int kPage = 100;

// The value is trimmed and upper-cased first, so " farma " gives Tfrmproduto_farma. An empty or
// unknown value gives an empty name, which openRegister() takes as nothing to open.
QString registerOf(const QString &cadastroProduto)
{
    const QString kind = cadastroProduto.trimmed().toUpper();
    if (kind == QLatin1String("NORMAL"))
        return QStringLiteral("Tfrmproduto");
    if (kind == QLatin1String("LIGHT"))
        return QStringLiteral("Tfrmproduto_ligth");
    if (kind == QLatin1String("FARMA"))
        return QStringLiteral("Tfrmproduto_farma");
    if (kind == QLatin1String("PECAS"))
        return QStringLiteral("Tfrmproduto_auto");
    return {};
}

// The statement takes one positional placeholder, bound to the code. An empty code answers at once
// without a query, which matters because showNames() comes here three times for each line.
QString nameOf(db::Connection &connection, const QString &sql, const QString &code)
{
    if (code.isEmpty())
        return {};
    try {
        return db::scalar(connection, sql, {code}).toString();
    } catch (const db::Error &) {
        return {}; // a name that cannot be read is shown empty, as a missing one
    }
}

QComboBox *combo(QWidget *owner, const char *name, const QStringList &items, int current)
{
    auto *box = new QComboBox(owner);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(current);
    // Click focus keeps the combos out of the Tab order; F3 and F4 change two of them without
    // moving the focus.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

} // namespace

// The module is kept by reference and must outlive the dialog. Without forms no product register
// opens, and an empty acesso skips the permission question in openRegister().
Tfrmxloc_produto::Tfrmxloc_produto(frame::Tfrmmodulo &modulo, Acesso acesso,
                                   ui::FormRegistry *forms, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_acesso(std::move(acesso))
    , m_forms(forms)
    , m_search(modulo.Conexao)
    , m_query(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_owners(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("Tfrmxloc_produto"));
    setWindowTitle(QStringLiteral(" PRODUTO | Localizar"));
    m_query->setObjectName(QStringLiteral("query"));
    m_owners->setObjectName(QStringLiteral("qrlista"));

    // The starting entry is given as an index: the third when ramo_loja is 2, otherwise the first.
    // Reordering searchByTexts() would therefore change the default search.
    const bool supermarket = modulo.ramo_loja == 2;
    m_combo_localizar = combo(this, "combo_localizar", searchByTexts(), supermarket ? 2 : 0);
    m_combo_referencia = combo(this, "combo_referencia", referenceTexts(), 1);
    m_combo_situacao = combo(this, "combo_situacao", situationTexts(), 0);
    m_loc = new QLineEdit(this);
    m_loc->setObjectName(QStringLiteral("loc"));
    ui::installFocusColor(m_loc);
    // textEdited fires for the user's typing but not for setText(), so writing the upper-case text
    // back does not call this handler again. For the same reason a text put in by the caller is
    // upper-cased in showEvent().
    connect(m_loc, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_loc->cursorPosition();
        m_loc->setText(text.toUpper());
        // setText() moves the cursor to the end; without this, a letter typed in the middle of a
        // word would throw the cursor behind the last one.
        m_loc->setCursorPosition(cursor);
        if (byOwner())
            refreshOwners();
    });

    m_lista = new ui::DataGrid(this);
    m_lista->setObjectName(QStringLiteral("grid_lista"));
    m_lista->setDataset(*m_owners, {{QStringLiteral("CODIGO"), 7, QStringLiteral("Código")},
                                    {QStringLiteral("NOME"), 40, QStringLiteral("Nome")}});
    m_lista->hide();

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GRID"));
    m_grid->setDataset(*m_query,
                       {{QStringLiteral("CODIGO"), 7, QStringLiteral("Código")},
                        {QStringLiteral("PRODUTO"), 40, QStringLiteral("Nome do Produto")},
                        {QStringLiteral("CODBARRA"), 14, QStringLiteral("Cód. de Barra")},
                        {QStringLiteral("UNIDADE"), 4, QStringLiteral("Unidade")},
                        {QStringLiteral("PRECOVENDA"), 10, QStringLiteral("Preço-R$")},
                        {QStringLiteral("ESTOQUE_ATUAL"), 10, QStringLiteral("Estoque")},
                        {QStringLiteral("CODGRUPO"), 6, QStringLiteral("Grupo")},
                        {QStringLiteral("CODSUBGRUPO"), 6, QStringLiteral("Subgrupo")},
                        {QStringLiteral("CODMARCA"), 6, QStringLiteral("Marca")},
                        {QStringLiteral("CODFORNECEDOR"), 6, QStringLiteral("Fornecedor")},
                        {QStringLiteral("CODPRODUTO"), 6, QStringLiteral("Produto")},
                        {QStringLiteral("CODFILIAL"), 6, QStringLiteral("Filial")},
                        {QStringLiteral("ESTOQUE_INICIAL"), 10, QStringLiteral("Estoque Inicial")},
                        {QStringLiteral("ENTRADAS"), 10, QStringLiteral("Entradas")},
                        {QStringLiteral("SAIDAS"), 10, QStringLiteral("Saídas")},
                        {QStringLiteral("ULTIMA_ENTRADA"), 10, QStringLiteral("Última Entrada")},
                        {QStringLiteral("ULTIMA_SAIDA"), 10, QStringLiteral("Última Saída")},
                        {QStringLiteral("NOTA_FISCAL"), 8, QStringLiteral("Nota Fiscal")}});
    // Money and quantities as the configuration's masks write them.
    const QString money = modulo.mascara_valor.isEmpty() ? QStringLiteral("###,###,##0.00")
                                                         : modulo.mascara_valor;
    const QString quantity = modulo.mascara_qtde.isEmpty() ? QStringLiteral("###,###,##0.000")
                                                           : modulo.mascara_qtde;
    m_query->setDisplayFormat(QStringLiteral("PRECOVENDA"), money);
    for (const char *column : {"ESTOQUE_ATUAL", "ESTOQUE_INICIAL", "ENTRADAS", "SAIDAS"})
        m_query->setDisplayFormat(QString::fromLatin1(column), quantity);
    for (const char *column : {"ULTIMA_ENTRADA", "ULTIMA_SAIDA"})
        m_query->setDisplayFormat(QString::fromLatin1(column), QStringLiteral("dd/mm/yyyy"));
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { chooseCurrent(); });
    // More rows are read once the grid has finished its own move: a read in the middle of it
    // would reset the grid under the move.
    // More rows are read once the grid has finished its own move: a read in the middle of it
    // would reset the grid under the move. Asked twice (the line and the scroll bar) for the
    // same rows, it reads once.
    const auto fetchLater = [this] {
        // The count at the time of asking marks the request. If both handlers ask at 100 rows and
        // the first read brings 200, the second request finds 200 instead of 100 and does nothing.
        const int seen = m_query->recordCount();
        // With the dialog as context object, a queued call is dropped if the dialog is destroyed
        // before it runs.
        QMetaObject::invokeMethod(
            this,
            [this, seen] {
                if (m_query->recordCount() == seen)
                    fetchMore();
            },
            Qt::QueuedConnection);
    };
    // The names follow every change of line, but rows are asked for only on the last line.
    // m_fetching holds that back while openRows() or fetchMore() moves the line itself.
    connect(m_query.get(), &db::Dataset::currentChanged, this, [this, fetchLater] {
        showNames();
        if (m_more && !m_fetching && m_query->recNo() >= m_query->recordCount())
            fetchLater();
    });
    // The wheel or the scroll bar can reach the end without changing the current line, so the
    // scroll position needs its own trigger.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this, fetchLater](int value) {
                if (m_more && !m_fetching && value >= m_grid->verticalScrollBar()->maximum())
                    fetchLater();
            });

    m_lvoltar = new QLabel(QStringLiteral("FECHAR"), this);
    m_lvoltar->setObjectName(QStringLiteral("lvoltar"));
    m_lfabricante = new QLabel(this);
    m_lfabricante->setObjectName(QStringLiteral("lfabricante"));
    m_lgrupo = new QLabel(this);
    m_lgrupo->setObjectName(QStringLiteral("lgrupo"));
    m_lsubgrupo = new QLabel(this);
    m_lsubgrupo->setObjectName(QStringLiteral("lsubgrupo"));
    m_bcadastrar = new QPushButton(QStringLiteral("F2 | Cadastrar"), this);
    m_bcadastrar->setObjectName(QStringLiteral("bcadastrar"));
    // Without focus of its own, a click on the button leaves the cursor in the text or the grid.
    m_bcadastrar->setFocusPolicy(Qt::NoFocus);
    connect(m_bcadastrar, &QPushButton::clicked, this, [this] { cadastrar(); });
    m_balterar = new QPushButton(QStringLiteral("F6 | Alterar"), this);
    m_balterar->setObjectName(QStringLiteral("balterar"));
    // Hiding only removes the button from view: alterar() tests whether it is enabled, not whether
    // it is visible, so F6 still works.
    m_balterar->hide();
    connect(m_balterar, &QPushButton::clicked, this, [this] { alterar(); });

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("F3 | LOCALIZAR POR"), this), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("F4 | REFERÊNCIA"), this), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("F5 | TEXTO A LOCALIZAR"), this), 0, 2);
    top->addWidget(new QLabel(QStringLiteral("SITUAÇÃO"), this), 0, 3);
    top->addWidget(m_combo_localizar, 1, 0);
    top->addWidget(m_combo_referencia, 1, 1);
    top->addWidget(m_loc, 1, 2);
    top->addWidget(m_combo_situacao, 1, 3);
    top->setColumnStretch(2, 1);
    auto *names = new QHBoxLayout;
    names->addWidget(new QLabel(QStringLiteral("Fabricante:"), this));
    names->addWidget(m_lfabricante, 1);
    names->addWidget(new QLabel(QStringLiteral("Grupo:"), this));
    names->addWidget(m_lgrupo, 1);
    names->addWidget(new QLabel(QStringLiteral("Subgrupo:"), this));
    names->addWidget(m_lsubgrupo, 1);
    auto *keys = new QHBoxLayout;
    keys->addWidget(m_bcadastrar);
    keys->addWidget(m_balterar);
    keys->addStretch();
    keys->addWidget(new QLabel(QStringLiteral("ESC |"), this));
    keys->addWidget(m_lvoltar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_lista);
    layout->addWidget(m_grid, 1);
    layout->addLayout(names);
    layout->addLayout(keys);
    resize(900, 520);

    // The shortcut keys are handled only while one of these three widgets has the focus.
    for (QWidget *w : {static_cast<QWidget *>(m_loc), static_cast<QWidget *>(m_grid),
                       static_cast<QWidget *>(m_lista)})
        w->installEventFilter(this);
    // This has to come last, because openRows() ends in showNames(), which writes to the labels
    // created above.
    open(ProductSearch::nothing());
}

Tfrmxloc_produto::~Tfrmxloc_produto()
{
    // The grids go before the queries they show.
    delete m_grid;
    // Members are destroyed before the QDialog base deletes its child widgets, so without these
    // deletes the grids would outlive m_query and m_owners. A deleted child leaves its parent's
    // list, so nothing is freed twice.
    delete m_lista;
}

SearchBy Tfrmxloc_produto::searchBy() const
{
    // The index is cast without a check, so the combo entries and the enumerators must stay in the
    // same order. The same holds for reference() and situation().
    return static_cast<SearchBy>(m_combo_localizar->currentIndex());
}

Reference Tfrmxloc_produto::reference() const
{
    return static_cast<Reference>(m_combo_referencia->currentIndex());
}

Situation Tfrmxloc_produto::situation() const
{
    return static_cast<Situation>(m_combo_situacao->currentIndex());
}

// These two kinds of search go through the side list: search() runs no statement for them, and
// typing refreshes the owners instead.
bool Tfrmxloc_produto::byOwner() const
{
    return searchBy() == SearchBy::Fornecedor || searchBy() == SearchBy::Marca;
}

void Tfrmxloc_produto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for instance after being hidden. The flag keeps later
    // shows from repeating the first search and from clearing produto_alterado again.
    if (m_prepared)
        return;
    m_prepared = true;
    // Cleared at the first show and set by cadastrar() once the register reports success.
    m_modulo.produto_alterado = false;
    const QString given = m_loc->text().toUpper();
    if (given.isEmpty()) {
        m_loc->setFocus();
        return;
    }
    m_loc->setText(given);
    try {
        // The given text is searched as the beginning of a name whatever the first two combos
        // show; only the situation is taken from its combo.
        open(m_search.byText(SearchBy::Nome, Reference::Inicio, situation(), given));
    } catch (const db::Error &) {
        // As any search: a failure leaves the list as it stood, without a message.
    }
    m_grid->setFocus();
    setListFocused(true);
}

void Tfrmxloc_produto::open(const SearchStatement &statement)
{
    m_statement = statement;
    m_rows = kPage;
    // Cleared before the read, so that if openRows() throws, fetchMore() has nothing to continue.
    m_more = false;
    openRows();
}

void Tfrmxloc_produto::openRows()
{
    // Closing and opening the dataset can change the current line; the flag keeps the handlers
    // from queuing another read meanwhile.
    m_fetching = true;
    try {
        m_query->close();
        // The statements differ in their parameters, so those of the previous one are dropped
        // before the new ones are bound.
        m_query->clearParams();
        // The limit is added to a copy of the text; m_statement stays without one, so fetchMore()
        // can build it again with a larger m_rows.
        m_query->setSql(firstPage(m_modulo.Conexao, m_statement, m_rows));
        for (auto it = m_statement.params.cbegin(); it != m_statement.params.cend(); ++it)
            m_query->setParam(it.key(), it.value());
        m_query->open();
    } catch (...) {
        // The flag is cleared on any exception, since leaving it set would block every later
        // fetchMore().
        m_fetching = false;
        throw;
    }
    m_fetching = false;
    // A full read means there may be more: 100 rows for 100 asked sets the flag, 37 clears it. If
    // exactly 100 exist, the next read asks for 200, gets 100 and ends the paging.
    m_more = m_query->recordCount() >= m_rows;
    showNames();
}

void Tfrmxloc_produto::fetchMore()
{
    if (!m_more || m_fetching)
        return;
    // Read again with twice the rows: the line and the scroll stay where they were.
    const int line = m_query->recNo();
    const int scroll = m_grid->verticalScrollBar()->value();
    // The limit grows 100, 200, 400 and so on, and each read starts again from the first row, so
    // doubling keeps the number of repeated reads low on a long list.
    m_rows *= 2;
    try {
        openRows();
    } catch (const db::Error &) {
        m_more = false; // the list keeps to what it could read
        return;
    }
    // Restoring the line and the scroll fires the same handlers that ask for more rows, so they
    // are held back here too.
    m_fetching = true;
    m_query->setRecNo(line);
    // The scroll is restored after the line because moving the current line can itself scroll the
    // view.
    m_grid->verticalScrollBar()->setValue(scroll);
    m_fetching = false;
}

void Tfrmxloc_produto::search()
{
    if (byOwner()) {
        // With the side list hidden, Enter takes the current product (no price).
        if (!m_lista->isVisible() && m_query->isOpen() && !m_query->isEmpty()) {
            // With four fields, loc_retorno5 is left empty and loc_valor5 unset, so the caller
            // receives no price.
            handBack(4);
            accept();
        }
        return;
    }
    try {
        // The first page tells whether there are rows; without any, the grid cells.
        const QString text = m_loc->text();
        open(m_search.byText(searchBy(), reference(), situation(), text));
        // The second look-up runs only for a real text; an empty one or a lone "*" keeps its empty
        // result. gridCell() may also answer no statement, and then the empty list stays.
        if (m_query->isEmpty() && !text.isEmpty() && text != QLatin1String("*")) {
            if (const auto cell = m_search.gridCell(situation(), text))
                open(*cell);
        }
    } catch (const db::Error &) {
        // Search failures are not reported: the list keeps what it showed.
    }
}

// Runs at each keystroke of an owner search and when F3 reaches one. It replaces only the side
// list; the products in the grid stay as they are.
void Tfrmxloc_produto::refreshOwners()
{
    const SearchStatement statement = m_search.owners(searchBy(), reference(), m_loc->text());
    try {
        m_owners->close();
        m_owners->clearParams();
        m_owners->setSql(statement.sql);
        for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
            m_owners->setParam(it.key(), it.value());
        m_owners->open();
    } catch (const db::Error &) {
        m_owners->close(); // a side list that cannot be read is simply not offered
    }
    // The visibility is also state: search() and the Down key test it to decide whether the user
    // is still choosing an owner.
    m_lista->setVisible(m_owners->isOpen() && !m_owners->isEmpty());
}

// Lists the products of the current owner, then hides the side list and returns to the text. With
// the side list hidden, the next Enter there makes search() take the current product, so a second
// Enter finishes the look-up.
void Tfrmxloc_produto::chooseOwner()
{
    if (!m_owners->isOpen() || m_owners->isEmpty())
        return;
    const QString code = m_owners->field(QStringLiteral("CODIGO")).asString();
    try {
        open(m_search.byOwner(searchBy(), situation(), code));
    } catch (const db::Error &) {
        // As any search: the list keeps what it showed.
    }
    m_lista->hide();
    m_loc->setFocus();
    setListFocused(false);
}

// Called after each read and at each change of line. The empty case must clear the labels, or they
// would keep the names of a product no longer listed.
void Tfrmxloc_produto::showNames()
{
    if (!m_query->isOpen() || m_query->isEmpty()) {
        m_lfabricante->clear();
        m_lgrupo->clear();
        m_lsubgrupo->clear();
        return;
    }
    db::Connection &c = m_modulo.Conexao;
    m_lfabricante->setText(nameOf(c, QStringLiteral("SELECT NOME FROM C000019 WHERE CODIGO = ?"),
                                  m_query->field(QStringLiteral("CODMARCA")).asString()));
    m_lgrupo->setText(nameOf(c, QStringLiteral("SELECT GRUPO FROM C000017 WHERE CODIGO = ?"),
                             m_query->field(QStringLiteral("CODGRUPO")).asString()));
    m_lsubgrupo->setText(nameOf(c, QStringLiteral("SELECT SUBGRUPO FROM C000018 WHERE CODIGO = ?"),
                                m_query->field(QStringLiteral("CODSUBGRUPO")).asString()));
}

// Needs an open query standing on a row; both callers test this first. The two arrays are paired
// by position, and results from count onwards are emptied, so with 4 the fifth gets no value left
// from an earlier look-up.
void Tfrmxloc_produto::handBack(int count)
{
    QString *results[] = {&m_modulo.loc_retorno1, &m_modulo.loc_retorno2, &m_modulo.loc_retorno3,
                          &m_modulo.loc_retorno4, &m_modulo.loc_retorno5};
    static const char *const kFields[] = {"CODIGO", "PRODUTO", "CODBARRA", "UNIDADE",
                                          "PRECOVENDA"};
    for (int i = 0; i < 5; ++i)
        *results[i] = i < count ? m_query->field(QString::fromLatin1(kFields[i])).asString()
                                : QString();
    m_modulo.loc_valor5.reset();
    if (count >= 5)
        m_modulo.loc_valor5 = m_query->field(QStringLiteral("PRECOVENDA")).asDouble();
}

void Tfrmxloc_produto::chooseCurrent()
{
    if (!m_query->isOpen() || m_query->isEmpty())
        return;
    handBack(5);
    accept();
}

// QDialog also comes here when the window is closed by its title bar, so that way of cancelling
// blanks the results as well.
void Tfrmxloc_produto::reject()
{
    for (QString *r : {&m_modulo.loc_retorno1, &m_modulo.loc_retorno2, &m_modulo.loc_retorno3,
                       &m_modulo.loc_retorno4, &m_modulo.loc_retorno5})
        r->clear();
    m_modulo.loc_valor5.reset();
    QDialog::reject();
}

// Leaves in two steps: from either list back to the text, and from the text out of the dialog. The
// label VOLTAR or FECHAR tells which step comes next.
void Tfrmxloc_produto::escape()
{
    if (m_grid->hasFocus() || m_lista->hasFocus()) {
        m_loc->setFocus();
        setListFocused(false);
        return;
    }
    reject();
}

// Changes only the label and does not move the focus, so callers that set the focus to the text
// call this too.
void Tfrmxloc_produto::setListFocused(bool focused)
{
    m_lvoltar->setText(focused ? QStringLiteral("VOLTAR") : QStringLiteral("FECHAR"));
}

void Tfrmxloc_produto::nextSearchBy()
{
    // The remainder wraps the last entry round to the first.
    m_combo_localizar->setCurrentIndex((m_combo_localizar->currentIndex() + 1)
                                       % m_combo_localizar->count());
    if (!byOwner())
        m_lista->hide();
    else
        refreshOwners();
}

// Nothing is searched here; the new reference counts from the next search or the next refresh of
// the side list.
void Tfrmxloc_produto::nextReference()
{
    m_combo_referencia->setCurrentIndex((m_combo_referencia->currentIndex() + 1)
                                        % m_combo_referencia->count());
}

// Answers what the form registry reports, or false when access is refused, no registry was given
// or the configuration names no known register. Callers refresh the list only on true.
bool Tfrmxloc_produto::openRegister(bool editing)
{
    if (m_acesso
        && m_acesso(m_modulo.codigo_usuario, QStringLiteral("02.01")) == QLatin1String("NAO")) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    // Stays empty when the configuration is not open, has no row or lacks the column; registerOf()
    // then finds no register.
    QString kind;
    if (m_modulo.qrconfig && m_modulo.qrconfig->isOpen() && !m_modulo.qrconfig->isEmpty()
        && m_modulo.qrconfig->hasField(QStringLiteral("CADASTRO_PRODUTO")))
        kind = m_modulo.qrconfig->field(QStringLiteral("CADASTRO_PRODUTO")).asString();
    const QString className = registerOf(kind);
    if (editing) {
        // Mode "1" goes with the code of the product to edit, while cadastrar() sets "2" for a new
        // one. Both are set before the form opens.
        m_modulo.modo_cadastro_produto = QStringLiteral("1");
        m_modulo.codigo_produto_editar = m_query->field(QStringLiteral("CODIGO")).asString();
    }
    if (className.isEmpty() || !m_forms)
        return false;
    return m_forms->open(className, this);
}

void Tfrmxloc_produto::cadastrar()
{
    // F2 calls this method directly, without the button, so the disabled state has to be tested
    // here.
    if (!m_bcadastrar->isEnabled())
        return;
    m_modulo.modo_cadastro_produto = QStringLiteral("2");
    if (!openRegister(false))
        return;
    m_modulo.produto_alterado = true;
    try {
        m_query->refresh();
    } catch (const db::Error &) {
        // The list keeps what it showed.
    }
}

void Tfrmxloc_produto::alterar()
{
    if (!m_balterar->isEnabled() || !m_query->isOpen() || m_query->isEmpty())
        return;
    const int line = m_query->recNo();
    if (!openRegister(true))
        return;
    try {
        m_query->refresh();
        m_query->setRecNo(std::min(line, m_query->recordCount()));
    } catch (const db::Error &) {
        // The list keeps what it showed.
    }
}

bool Tfrmxloc_produto::eventFilter(QObject *watched, QEvent *event)
{
    // Catches focus gained by mouse or Tab as well as by setFocus(). The event is not consumed, so
    // the widget still handles it.
    if (event->type() == QEvent::FocusIn && (watched == m_grid || watched == m_lista))
        setListFocused(true);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_F2:
        cadastrar();
        return true;
    case Qt::Key_F6:
        alterar();
        return true;
    case Qt::Key_F3:
        nextSearchBy();
        return true;
    case Qt::Key_F4:
        nextReference();
        return true;
    case Qt::Key_F5:
        m_loc->setFocus();
        setListFocused(false);
        return true;
    // Consuming the key keeps it from QDialog, whose own handling of Escape would reject the
    // dialog at once, even from a list.
    case Qt::Key_Escape:
        escape();
        return true;
    default:
        break;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_loc) {
        // Consumed as well, so that Enter does not go on to QDialog and press a default button.
        if (enter) {
            search();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            if (m_lista->isVisible())
                m_lista->setFocus();
            else
                m_grid->setFocus();
            return true;
        }
    } else if (watched == m_grid && enter) {
        chooseCurrent();
        return true;
    } else if (watched == m_lista) {
        if (enter) {
            chooseOwner();
            return true;
        }
        // A printable key in the side list returns the focus to the text and is itself consumed.
        // Arrow keys carry no text, so they pass on and move the line; the empty test also
        // protects at(0).
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            m_loc->setFocus();
            setListFocused(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::catalogue
