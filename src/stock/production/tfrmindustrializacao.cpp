/*
 * Drives a frameless dialog of three pages over one ProductionStore: batches, formulas with their
 * expenses, and the raw-material list. Handlers read the boxes by object name, call the store and
 * load the lists again instead of patching the grids, so that a grid row is also the index into
 * m_batches, m_finished, m_formula or m_expenses. m_current and m_batchRow name the product and
 * the batch being worked on. Adding and changing share one panel per page, told apart by
 * m_vopcaoItem (1 adds, 2 changes), and opening a panel also swaps the menu whose shortcuts work.
 */
#include "stock/production/tfrmindustrializacao.h"

#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "stock/production/tfrmproduto_gradei.h"

#include <QAction>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <type_traits>

namespace kd::stock {

namespace {

using dialogs::Button;

const QString kRendimentos = QStringLiteral("Rendimentos!");
const QString kProducao = QStringLiteral(u"Produção!");
const QString kDespesas = QStringLiteral("Despesas!");
const QString kLote = QStringLiteral("Lote!");
const QString kAcessoNegado = QStringLiteral(u"Acesso não permitido!");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

QString indMoney(double v)
{
    return QStringLiteral("R$ ") + text::formatFloat(QStringLiteral("###,###,###,##0.000"), v);
}

// The text goes into the edit boxes as well as the grids, and the boxes are read back on saving. A
// value put through a panel therefore keeps three places: 10 / 3 comes back as 3.333.
QString indNumber(double v)
{
    return text::formatFloat(QStringLiteral("###,###,###,##0.000"), v);
}

// Brings a typed code to its stored width: "42" at width 6 becomes "000042". Blank text becomes
// "000000", which callers test for as "no code", and text already longer than the width is kept
// whole, not cut.
QString zeroFillTo(const QString &typed, int width)
{
    return typed.trimmed().rightJustified(width, QLatin1Char('0'));
}

// Starts with no rows and no editing, whole rows being selected. The expense grid is the exception
// and turns editing on again for itself.
QTableWidget *makeGrid(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// The row must exist already, so setRowCount comes first. The table owns the new items and deletes
// those they replace. Setting an item also sends cellChanged, so a grid with a handler on that
// signal has to be filled with its signals blocked.
void setRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default, and Enter in an edit box would press one of them.
    // Here Enter looks up a code or moves on to the next field (see eventFilter).
    b->setAutoDefault(false);
    return b;
}

QAction *makeAction(QMenu *menu, const QString &caption, const QKeySequence &key)
{
    QAction *a = menu->addAction(caption);
    a->setShortcut(key);
    // The key works across the window once useMenu has added the action to it; the menu need not
    // be showing.
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

enum class Notice { Error, Warning };

// One action of the production's store: a refusal of its rules is shown under `title`, a
// database failure as such. False when it was refused, failed, or (an action that answers)
// stopped of itself.
template<class Action>
bool attempt(const QString &title, Action &&action, Notice notice = Notice::Error)
{
    try {
        // An action without an answer counts as done unless it throws. One that answers has its
        // answer passed on, so a step the user backs out of, or that has shown its own message,
        // ends as false without a second message.
        if constexpr (std::is_void_v<std::invoke_result_t<Action>>) {
            action();
            return true;
        } else {
            return action();
        }
    } catch (const ProductionError &e) {
        // `notice` chooses the look of the store's refusals only; a database failure is shown as
        // an error whatever the caller asked for. Exceptions of other kinds pass through to the
        // caller.
        if (notice == Notice::Warning)
            dialogs::warning(title, e.text());
        else
            dialogs::error(title, e.text());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return false;
}

} // namespace

// Builds the pages first, since the menus, focus colours and event filters work on finished
// widgets, and loads the data last. The store keeps a function that takes its codes from `modulo`,
// and the window keeps a reference to it, so `modulo` must outlive both.
Tfrmindustrializacao::Tfrmindustrializacao(frame::Tfrmmodulo &modulo, Authorizer authorizer,
                                           ui::FormRegistry *forms, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_authorizer(std::move(authorizer))
    , m_forms(forms)
    , m_store(modulo.Conexao, [&modulo](const QString &c) { return modulo.codifica(c); })
{
    setObjectName(QStringLiteral("Tfrmindustrializacao"));
    setWindowTitle(QStringLiteral(u"Industrialização de Produtos"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *title = new QLabel(QStringLiteral(u"Industrialização de Produtos"), this);
    title->setObjectName(QStringLiteral("ltitulo"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    // Without a frame there is no title bar to drag the window by, so this label takes its place:
    // eventFilter watches its mouse events through m_titleBar.
    title->installEventFilter(this);
    m_titleBar = title;
    auto *top = new QHBoxLayout;
    top->addWidget(title, 1);
    QPushButton *close = makeButton(this, QStringLiteral("bfechar"), QStringLiteral("ESC | Sair"));
    // Calls the base class directly, so the button closes the window even with a panel open,
    // whereas ESC goes through the override and closes the panel first.
    connect(close, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    top->addWidget(close);
    layout->addLayout(top);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pagina"));
    // The order matters: other methods switch pages by index, 0 for production and 1 for formulas.
    // Each page is made as a child of the window, which the look-up of boxes by name relies on.
    m_pages->addTab(buildProductionPage(), QStringLiteral(u"Produção"));
    m_pages->addTab(buildFormulaPage(), QStringLiteral(u"Formação de Produtos"));
    m_pages->addTab(buildRawMaterialPage(), QStringLiteral(u"Matéria Prima"));
    layout->addWidget(m_pages);

    // The pop-up menus: the main one while no panel is open, a panel's own while it is.
    m_mainMenu = new QMenu(this);
    connect(makeAction(m_mainMenu, QStringLiteral("Inclui"), Qt::Key_F2), &QAction::triggered,
            this, &Tfrmindustrializacao::incluirLote);
    connect(makeAction(m_mainMenu, QStringLiteral("Altera"), Qt::Key_F3), &QAction::triggered,
            this, &Tfrmindustrializacao::alterarLote);
    connect(makeAction(m_mainMenu, QStringLiteral("Processa"), Qt::Key_F4), &QAction::triggered,
            this, &Tfrmindustrializacao::processarLote);
    connect(makeAction(m_mainMenu, QStringLiteral("Cancela"), Qt::Key_F5), &QAction::triggered,
            this, &Tfrmindustrializacao::cancelarLote);
    connect(makeAction(m_mainMenu, QStringLiteral("Filtra"), Qt::Key_F6), &QAction::triggered,
            this, &Tfrmindustrializacao::filtrar);
    makeAction(m_mainMenu, QStringLiteral("Produto"), Qt::Key_F7);
    makeAction(m_mainMenu, QStringLiteral("Inc Despesa"), Qt::Key_F8);
    makeAction(m_mainMenu, QStringLiteral("Alt Despesa"), Qt::Key_F9);
    makeAction(m_mainMenu, QStringLiteral("Relatorio"), Qt::Key_F10);
    connect(makeAction(m_mainMenu, QStringLiteral("Apaga"), Qt::Key_Delete), &QAction::triggered,
            this, &Tfrmindustrializacao::excluirLote);
    // Comes after the menu is filled, because useMenu hands the window the actions the menu holds
    // at that moment.
    useMenu(m_mainMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Reads m_menu at the time of the click, so an open panel's menu comes up instead of the main
    // one.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(mapToGlobal(at)); });

    ui::installFocusColors(this);
    // Runs after the pages are built, so that the boxes in the two hidden panels are found too. A
    // box made later than this would not get its Enter handling from eventFilter.
    const QList<QLineEdit *> edits = findChildren<QLineEdit *>();
    for (QLineEdit *e : edits)
        e->installEventFilter(this);
    resize(1180, 700);

    // Opening: the lists, the first finished product and its cost computation.
    reloadFinished();
    reloadRawMaterials();
    reloadBatches();
    // reloadFinished has just made the first product current. Its cost is computed and written,
    // and the list is then read a second time, because the cost column and the header were filled
    // before that. A database failure is shown and the window opens all the same.
    if (!m_current.isEmpty()) {
        try {
            m_store.computeCost(m_current);
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
        reloadFinished(m_current);
    }
    m_pages->setCurrentIndex(1);
}

Tfrmindustrializacao::~Tfrmindustrializacao() = default;

// Decides the kind of box by its object name: names in `dates` become date boxes, names in
// `places` get a number rule with that many decimals, the others stay plain text. Renaming a box
// on a page without renaming it here turns it into a plain one, and dateBox() no longer finds it.
QLineEdit *Tfrmindustrializacao::addEdit(QWidget *parent, const QString &name,
                                         const QString &caption)
{
    // Numbers and dates are typed into the boxes that refuse them by caption; the places
    // are those of the columns they are stored in.
    static const QHash<QString, int> places{
        {QStringLiteral("emeses"), 0},      {QStringLiteral("equantidade"), 3},
        {QStringLiteral("ecusto"), 3},      {QStringLiteral("epeso_liquido"), 3},
        {QStringLiteral("epeso_bruto"), 3}, {QStringLiteral("eqtde"), 3},
        {QStringLiteral("eunitario"), 3},   {QStringLiteral("etotal"), 2}};
    static const QStringList dates{QStringLiteral("efabricacao"), QStringLiteral("evalidade"),
                                   QStringLiteral("edata1"), QStringLiteral("edata2")};
    // The name a refusal uses for the box: its caption, or the object name when the caption is
    // blank, so the message has something to show either way.
    const QString shown = caption.trimmed().isEmpty() ? name : caption.trimmed();
    QLineEdit *e = dates.contains(name) ? new ui::DateBox(shown, parent) : new QLineEdit(parent);
    e->setObjectName(name);
    if (places.contains(name))
        ui::makeNumberBox(e, shown, text::NumberRule::quantity(places.value(name)));
    return e;
}

// Meant for the names in the `dates` list of addEdit; other boxes are not date boxes, and the
// answer for them is null.
ui::DateBox *Tfrmindustrializacao::dateBox(const QString &objectName) const
{
    return findChild<ui::DateBox *>(objectName);
}

// Searches the whole window, pages and panels alike, so an object name may stand for one box only.
// That is why the batch panel has "equantidade" and the formula panel "eqtde". An unknown name
// gives null, and callers use the answer unchecked.
QLineEdit *Tfrmindustrializacao::edit(const QString &objectName) const
{
    return findChild<QLineEdit *>(objectName);
}

// Throws text::NumberError when the box holds no number. Callers either catch it, as the steps
// that run while typing do, or call checkNumberBoxes first, as the two saves do.
double Tfrmindustrializacao::number(const QString &name) const
{
    return ui::boxNumber(edit(name));
}

// The actions of the menu in use come off before the new ones go on. Both kinds of menu use F3,
// "Altera" in the main one and "Gravar" in a panel's; with both on the window the key would be
// ambiguous and would trigger neither. m_menu is still null on the first call.
void Tfrmindustrializacao::useMenu(QMenu *menu)
{
    if (m_menu)
        for (QAction *a : m_menu->actions())
            removeAction(a);
    m_menu = menu;
    addActions(menu->actions());
}

// Panel and menu change together. Showing a panel by itself would leave F2 to F6 and Delete
// working on the batch list while a record is being edited.
void Tfrmindustrializacao::openPanel(SubRegisterPanel *panel, bool open)
{
    panel->setVisible(open);
    useMenu(open ? panel->menu() : m_mainMenu);
}

// Lets the panels make their boxes through addEdit, so number and date boxes are recognised by
// name there just as on the pages. The function holds `this`, and the panels use it only while
// they are being constructed.
SubRegisterPanel::BoxMaker Tfrmindustrializacao::boxMaker()
{
    return [this](QWidget *parent, const QString &name, const QString &caption) {
        return addEdit(parent, name, caption);
    };
}

// A runner, when one is set, stands in for the blocking exec. Callers read the dialog's choice as
// soon as this returns, so a runner must be done with the dialog by then.
void Tfrmindustrializacao::runDialog(QDialog &dialog)
{
    if (m_runner)
        m_runner(dialog);
    else
        dialog.exec();
}

bool Tfrmindustrializacao::authorised(const QString &funcao)
{
    // Without an authorizer the answer is no, the same as when it refuses. The refusal is shown
    // here, so callers need no message of their own.
    if (m_authorizer && m_authorizer(funcao, 4))
        return true;
    dialogs::error(QStringLiteral("Erro!"), kAcessoNegado);
    return false;
}

QWidget *Tfrmindustrializacao::buildProductionPage()
{
    // Made a child of the window at once: the connections below look the boxes up with edit(),
    // which searches the window's children and would find nothing on a page without that parent.
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Produto:"), page));
    QLineEdit *fprod = addEdit(page, QStringLiteral("efiltro_produto"));
    fprod->setMaximumWidth(80);
    filter->addWidget(fprod);
    QLineEdit *fdesc = addEdit(page, QStringLiteral("efiltro_descricao"));
    fdesc->setReadOnly(true);
    filter->addWidget(fdesc, 1);
    filter->addWidget(new QLabel(QStringLiteral(u"Período:"), page));
    filter->addWidget(addEdit(page, QStringLiteral("edata1"), QStringLiteral(u"Período:")));
    filter->addWidget(new QLabel(QStringLiteral("a"), page));
    filter->addWidget(addEdit(page, QStringLiteral("edata2"), QStringLiteral(u"Período:")));
    filter->addWidget(new QLabel(QStringLiteral("Lote:"), page));
    filter->addWidget(addEdit(page, QStringLiteral("efiltro_lote")));
    QPushButton *bfiltrar = makeButton(page, QStringLiteral("Bfiltrar"),
                                       QStringLiteral("Filtrar"));
    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmindustrializacao::filtrar);
    filter->addWidget(bfiltrar);
    layout->addLayout(filter);
    connect(edit(QStringLiteral("efiltro_lote")), &QLineEdit::editingFinished, this, [this] {
        QLineEdit *e = edit(QStringLiteral("efiltro_lote"));
        // A blank box is left alone, because filling it would turn it into ten zeros and filter by
        // them. A typed "123" becomes "0000000123", and the period is set to the current month.
        if (e->text().trimmed().isEmpty())
            return;
        e->setText(zeroFillTo(e->text(), 10));
        periodoDoMes();
    });
    connect(edit(QStringLiteral("efiltro_produto")), &QLineEdit::editingFinished, this, [this] {
        if (!edit(QStringLiteral("efiltro_produto"))->text().trimmed().isEmpty())
            periodoDoMes();
    });
    connect(edit(QStringLiteral("edata2")), &QLineEdit::editingFinished, this,
            &Tfrmindustrializacao::filtrar);

    auto *middle = new QHBoxLayout;
    m_batchGrid = makeGrid(page, QStringLiteral("grid_lote"),
                           {QStringLiteral("ST"), QStringLiteral("LOTE"),
                            QStringLiteral(u"DESCRIÇÃO DO PRODUTO"), QStringLiteral("UN"),
                            QStringLiteral("QUANTIDADE")});
    // The first argument of the signal is the new row. It is -1 when the grid loses its current
    // cell, which selectBatch ignores.
    connect(m_batchGrid, &QTableWidget::currentCellChanged, this,
            [this](int row) { selectBatch(row); });
    auto *left = new QVBoxLayout;
    auto *gridBox = new QGroupBox(QStringLiteral(u"Lote de Produção"), page);
    auto *gridLayout = new QVBoxLayout(gridBox);
    gridLayout->addWidget(m_batchGrid);
    m_progress = new QProgressBar(page);
    m_progress->setValue(0);
    gridLayout->addWidget(m_progress);
    left->addWidget(gridBox);
    middle->addLayout(left, 3);
    m_batchInfo = new QLabel(page);
    m_batchInfo->setObjectName(QStringLiteral("linformacoes"));
    m_batchInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *infoBox = new QGroupBox(QStringLiteral(u"Informações do Lote"), page);
    (new QVBoxLayout(infoBox))->addWidget(m_batchInfo);
    middle->addWidget(infoBox, 2);
    layout->addLayout(middle);

    auto *buttons = new QHBoxLayout;
    const QList<std::pair<QString, QString>> defs{
        {QStringLiteral("binclui_lote"), QStringLiteral("F2 | Incluir")},
        {QStringLiteral("baltera_lote"), QStringLiteral("F3 | Alterar")},
        {QStringLiteral("bexclui_lote"), QStringLiteral("Del | Excluir")},
        {QStringLiteral("batualiza_lote"), QStringLiteral("F4 | Processa")},
        {QStringLiteral("bcancela_lote"), QStringLiteral("F5 | Cancela")},
        {QStringLiteral("bgrade"), QStringLiteral(u"Editar Grade de Números")}};
    // Goes with `defs` by position: the button at i calls the handler at i. Both lists must keep
    // the same length and order, or a button runs another one's action.
    const QList<void (Tfrmindustrializacao::*)()> handlers{
        &Tfrmindustrializacao::incluirLote,  &Tfrmindustrializacao::alterarLote,
        &Tfrmindustrializacao::excluirLote,  &Tfrmindustrializacao::processarLote,
        &Tfrmindustrializacao::cancelarLote, &Tfrmindustrializacao::editarGrade};
    for (int i = 0; i < defs.size(); ++i) {
        QPushButton *b = makeButton(page, defs.at(i).first, defs.at(i).second);
        connect(b, &QPushButton::clicked, this, handlers.at(i));
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // The batch panel, over the page while in use.
    m_batchPanel = new SubRegisterPanel(
        QStringLiteral(u"Lote de Produção"), QStringLiteral("plote"),
        {{QStringLiteral(u"LOTE FABRICAÇÃO"), QStringLiteral("elote")},
         {QStringLiteral("PRODUTO"), QStringLiteral("elote_produto")},
         {QString(), QStringLiteral("elote_descricao")},
         {QStringLiteral("UN"), QStringLiteral("elote_unidade")},
         {QStringLiteral(u"FABRICAÇÃO"), QStringLiteral("efabricacao")},
         {QStringLiteral(u"MESES VÁLIDOS"), QStringLiteral("emeses")},
         {QStringLiteral("VALIDADE"), QStringLiteral("evalidade")},
         {QStringLiteral("QUANTIDADE"), QStringLiteral("equantidade")},
         {QStringLiteral("CUSTO"), QStringLiteral("ecusto")},
         {QStringLiteral("PESO LIQUIDO "), QStringLiteral("epeso_liquido")},
         {QStringLiteral("PESO BRUTO"), QStringLiteral("epeso_bruto")},
         {QStringLiteral(u"RESP.TÉCNICO"), QStringLiteral("etecnico")},
         {QStringLiteral("REGISTRO"), QStringLiteral("eregistro")},
         {QStringLiteral("REGISTRO MA"), QStringLiteral("eregistro_ma")},
         {QStringLiteral(u"LAUDO TÉCNICO"), QStringLiteral("elaudo")},
         {QStringLiteral(u"OBSERVAÇÃO"), QStringLiteral("eobservacao")},
         {QStringLiteral("CFOP"), QStringLiteral("ecfop")}},
        boxMaker(), page);
    // These come from the product register through takeBatchProduct and showBatchWeights. The cost
    // is proposed in the same way but stays open to typing.
    m_batchPanel->setReadOnly({QStringLiteral("elote_descricao"), QStringLiteral("elote_unidade"),
                               QStringLiteral("epeso_liquido"), QStringLiteral("epeso_bruto")});
    // Ten characters, the same width the batch filter fills its number to.
    edit(QStringLiteral("elote"))->setMaxLength(10);
    // Seventeen fields at three to a row use rows 0 to 5, the last of them holding two, so row 6
    // is the first free one. Columns 4 and 5 put the buttons under the third pair. A nineteenth
    // field would reach this row.
    m_batchPanel->addSaveAndReturn(
        QStringLiteral("bgravar_lote"), QStringLiteral("bretorna_lote"), 6, 4,
        [this] { gravarLote(); }, [this] { retornarLote(); });
    for (const QString &recalc : {QStringLiteral("emeses"), QStringLiteral("ecusto"),
                                  QStringLiteral("epeso_liquido"), QStringLiteral("epeso_bruto")})
        connect(edit(recalc), &QLineEdit::editingFinished, this,
                &Tfrmindustrializacao::validadeRecalculada);
    // Hiding the panel can take the focus from this box, which also ends its editing. The test
    // keeps a clerk who has just left the panel from getting a refusal about its quantity.
    connect(edit(QStringLiteral("equantidade")), &QLineEdit::editingFinished, this, [this] {
        if (batchPanelOpen())
            quantidadeSaiu();
    });
    layout->addWidget(m_batchPanel);
    m_batchPanel->hide();
    return page;
}

QWidget *Tfrmindustrializacao::buildFormulaPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // Filled by showCurrent with the description, unit cost and unit of the selected product.
    m_header = new QLabel(page);
    m_header->setObjectName(QStringLiteral("lcabecalho"));
    m_header->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(m_header);
    auto *columns = new QHBoxLayout;

    auto *finishedBox = new QGroupBox(QStringLiteral("Produto Acabado"), page);
    auto *finishedLayout = new QVBoxLayout(finishedBox);
    m_finishedGrid = makeGrid(
        finishedBox, QStringLiteral("grid_produto"),
        {QStringLiteral(u"DESCRIÇÃO"), QStringLiteral("UN"), QStringLiteral("CUSTO")});
    // Moving to another row loads that product's formula and expenses. Code that fills this grid
    // blocks its signals and calls showCurrent itself.
    connect(m_finishedGrid, &QTableWidget::currentCellChanged, this,
            [this](int row) { selectProduct(row); });
    finishedLayout->addWidget(m_finishedGrid);
    auto *nav = new QHBoxLayout;
    for (const auto &[name, caption, step] :
         {std::tuple{QStringLiteral("bprimeiro"), QStringLiteral("|<"), 0},
          std::tuple{QStringLiteral("banterior"), QStringLiteral("<"), 1},
          std::tuple{QStringLiteral("bproximo"), QStringLiteral(">"), 2},
          std::tuple{QStringLiteral("bultimo"), QStringLiteral(">|"), 3}}) {
        QPushButton *b = makeButton(finishedBox, name, caption);
        // A plain copy, because a structured binding such as `step` cannot be captured by a lambda
        // in C++17.
        const int s = step;
        connect(b, &QPushButton::clicked, this, [this, s] {
            const int n = m_finishedGrid->rowCount();
            // With no rows the last-row arithmetic below would give -1.
            if (n == 0)
                return;
            const int at = m_finishedGrid->currentRow();
            // The steps stop at the ends instead of wrapping: with 5 rows and the last one current
            // (row 4), ">" gives min(4, 5) = 4. With no current row (-1), ">" goes to row 0 and
            // "<" is held at 0.
            const int row = s == 0   ? 0
                            : s == 1 ? std::max(0, at - 1)
                            : s == 2 ? std::min(n - 1, at + 1)
                                     : n - 1;
            // Selecting the row also makes it current, and through currentCellChanged that brings
            // selectProduct in to load the product.
            m_finishedGrid->selectRow(row);
        });
        nav->addWidget(b);
    }
    m_includeProduct = makeButton(finishedBox, QStringLiteral("binclui_produto"), QString());
    m_includeProduct->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_includeProduct->setToolTip(QStringLiteral("Incluir"));
    connect(m_includeProduct, &QPushButton::clicked, this, &Tfrmindustrializacao::incluirProduto);
    QPushButton *deleteProduct = makeButton(finishedBox, QStringLiteral("bexclui_produto"), {});
    deleteProduct->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    deleteProduct->setToolTip(QStringLiteral("Excluir"));
    connect(deleteProduct, &QPushButton::clicked, this, &Tfrmindustrializacao::excluirProduto);
    nav->addWidget(m_includeProduct);
    nav->addWidget(deleteProduct);
    finishedLayout->addLayout(nav);
    columns->addWidget(finishedBox, 2);

    auto *right = new QVBoxLayout;
    auto *rawBox = new QGroupBox(QStringLiteral(u"Matéria Prima para Composição do Produto"),
                                 page);
    auto *rawLayout = new QVBoxLayout(rawBox);
    m_formulaGrid = makeGrid(rawBox, QStringLiteral("grid_formacao"),
                             {QStringLiteral(u"CÓDIGO"), QStringLiteral(u"DESCRIÇÃO"),
                              QStringLiteral("UN"), QStringLiteral("QTDE"),
                              QStringLiteral("CUSTO")});
    rawLayout->addWidget(m_formulaGrid);
    auto *rawButtons = new QHBoxLayout;
    QPushButton *inc = makeButton(rawBox, QStringLiteral("binclui_formacao"),
                                  QStringLiteral("Incluir"));
    QPushButton *alt = makeButton(rawBox, QStringLiteral("baltera_formacao"),
                                  QStringLiteral("Alterar"));
    QPushButton *exc = makeButton(rawBox, QStringLiteral("bexclui_formacao"),
                                  QStringLiteral("Excluir"));
    connect(inc, &QPushButton::clicked, this, &Tfrmindustrializacao::incluirFormacao);
    connect(alt, &QPushButton::clicked, this,
            [this] { alterarFormacao(m_formulaGrid->currentRow()); });
    connect(exc, &QPushButton::clicked, this,
            [this] { excluirFormacao(m_formulaGrid->currentRow()); });
    rawButtons->addWidget(inc);
    rawButtons->addWidget(alt);
    rawButtons->addWidget(exc);
    rawButtons->addStretch();
    rawButtons->addWidget(new QLabel(QStringLiteral(u"MATÉRIA PRIMA"), rawBox));
    m_materiaPrima = new QLabel(QStringLiteral("R$ 0,000"), rawBox);
    m_materiaPrima->setObjectName(QStringLiteral("lmateria_prima"));
    rawButtons->addWidget(m_materiaPrima);
    rawLayout->addLayout(rawButtons);
    right->addWidget(rawBox);

    auto *expBox = new QGroupBox(QStringLiteral(u"Despesas para Composição do Produto"), page);
    auto *expLayout = new QVBoxLayout(expBox);
    m_expenseGrid = makeGrid(expBox, QStringLiteral("grid_despesas"),
                             {QStringLiteral(u"CÓDIGO"), QStringLiteral(u"DESCRIÇÃO"),
                              QStringLiteral("  %"), QStringLiteral("VALOR")});
    // Overrides makeGrid for this one grid: expenses are typed straight into their cells and not
    // in a panel.
    m_expenseGrid->setEditTriggers(QAbstractItemView::DoubleClicked
                                   | QAbstractItemView::EditKeyPressed);
    // Serves the clerk's own edits; showCurrent fills the grid with its signals blocked. Column 0
    // takes the code of a kind and column 2 its percentage, each saved as soon as the cell is
    // left. The other columns are display, so nothing happens for them.
    connect(m_expenseGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_expenseGrid->signalsBlocked())
            return;
        const QString typed = m_expenseGrid->item(row, column)->text();
        if (column == 0)
            escolherDespesa(row, typed);
        else if (column == 2)
            alterarPercentual(row, typed);
    });
    // Makes the grid show its own action on a right click, where the request would otherwise go on
    // to the window and bring up the main menu.
    m_expenseGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *register_ = new QAction(QStringLiteral("Cadastrar Despesas"), m_expenseGrid);
    connect(register_, &QAction::triggered, this, &Tfrmindustrializacao::cadastrarDespesas);
    m_expenseGrid->addAction(register_);
    expLayout->addWidget(m_expenseGrid);
    auto *expButtons = new QHBoxLayout;
    QPushButton *limpa = makeButton(expBox, QStringLiteral("blimpa_despesa"),
                                    QStringLiteral("&Limpa"));
    QPushButton *processa = makeButton(expBox, QStringLiteral("btotal_Produto"),
                                       QStringLiteral("&Processa"));
    QPushButton *excDesp = makeButton(expBox, QStringLiteral("bexclui_despesa"),
                                      QStringLiteral("&Excluir"));
    connect(limpa, &QPushButton::clicked, this, &Tfrmindustrializacao::limpaDespesas);
    connect(processa, &QPushButton::clicked, this, &Tfrmindustrializacao::processaCusto);
    connect(excDesp, &QPushButton::clicked, this,
            [this] { excluirDespesa(m_expenseGrid->currentRow()); });
    expButtons->addWidget(limpa);
    expButtons->addWidget(processa);
    expButtons->addWidget(excDesp);
    expButtons->addStretch();
    expButtons->addWidget(new QLabel(QStringLiteral("DESPESAS"), expBox));
    m_despesas = new QLabel(QStringLiteral("R$ 0,000"), expBox);
    m_despesas->setObjectName(QStringLiteral("ldespesas"));
    expButtons->addWidget(m_despesas);
    expLayout->addLayout(expButtons);
    right->addWidget(expBox);
    columns->addLayout(right, 3);
    layout->addLayout(columns);

    // The formula panel.
    m_formulaPanel = new SubRegisterPanel(
        QStringLiteral(u"Formação de Produtos"), QStringLiteral("pformacao"),
        {{QStringLiteral("PRODUTO ACABADO"), QStringLiteral("eproduto")},
         {QString(), QStringLiteral("eproduto_descricao")},
         {QStringLiteral("UN"), QStringLiteral("eunidade")},
         {QStringLiteral(u"MATÉRIA PRIMA"), QStringLiteral("eproduto1")},
         {QString(), QStringLiteral("eproduto1_descricao")},
         {QStringLiteral("UN"), QStringLiteral("eunidade1")},
         {QStringLiteral("QUANTIDADE"), QStringLiteral("eqtde")},
         {QStringLiteral(u"VALOR UNITÁRIO"), QStringLiteral("eunitario")},
         {QStringLiteral("VALOR TOTAL"), QStringLiteral("etotal")}},
        boxMaker(), page);
    // The descriptions and units follow from the chosen codes, and the total from quantity times
    // unit value, so none of them is typed.
    m_formulaPanel->setReadOnly({QStringLiteral("eproduto_descricao"), QStringLiteral("eunidade"),
                                 QStringLiteral("eproduto1_descricao"),
                                 QStringLiteral("eunidade1"), QStringLiteral("etotal")});
    QPushButton *search = makeButton(m_formulaPanel, QStringLiteral("blocproduto"),
                                     QStringLiteral("..."));
    QPushButton *search1 = makeButton(m_formulaPanel, QStringLiteral("blocproduto1"),
                                      QStringLiteral("..."));
    connect(search, &QPushButton::clicked, this, &Tfrmindustrializacao::localizarProduto);
    connect(search1, &QPushButton::clicked, this, &Tfrmindustrializacao::localizarMateriaPrima);
    // Each product takes a full row of three fields, columns 0 to 5, so column 6 sets its search
    // button at the end: row 0 for the finished product, row 1 for the raw material.
    m_formulaPanel->grid()->addWidget(search, 0, 6);
    m_formulaPanel->grid()->addWidget(search1, 1, 6);
    // Nine fields fill rows 0 to 2, which leaves row 3 for the buttons.
    m_formulaPanel->addSaveAndReturn(
        QStringLiteral("bgravar_formacao"), QStringLiteral("bretorna_formacao"), 3, 4,
        [this] { gravarFormacao(); }, [this] { retornarFormacao(); });
    for (const QString &t : {QStringLiteral("eqtde"), QStringLiteral("eunitario")})
        connect(edit(t), &QLineEdit::editingFinished, this,
                &Tfrmindustrializacao::totalizarFormacao);
    layout->addWidget(m_formulaPanel);
    m_formulaPanel->hide();
    return page;
}

QWidget *Tfrmindustrializacao::buildRawMaterialPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_rawGrid = makeGrid(page, QStringLiteral("grid_materia_prima"),
                         {QStringLiteral(u"CÓDIGO"), QStringLiteral(u"DESCRIÇÃO DO PRODUTO"),
                          QStringLiteral("UN"), QStringLiteral("CL.FISCAL"), QStringLiteral("CST"),
                          QStringLiteral("ALQ"), QStringLiteral("IPI"), QStringLiteral("ESTOQUE"),
                          QStringLiteral("CUSTO")});
    layout->addWidget(m_rawGrid);
    return page;
}

bool Tfrmindustrializacao::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            // Remembers where inside the window it was gripped. A press at (500, 300) on a window
            // at (400, 280) keeps (100, 20); moving the mouse to (510, 300) then puts the window
            // at (410, 280).
            m_dragFrom = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
            move(mouse->globalPosition().toPoint() - m_dragFrom);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *e = qobject_cast<QLineEdit *>(watched);
        // In the four product-code boxes Enter looks the code up, in the others it moves to the
        // next field. The key is consumed here, so a box's editingFinished comes from losing the
        // focus and not from Enter itself.
        if (e && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            const QString name = e->objectName();
            if (name == QLatin1String("eproduto"))
                produtoEntrado();
            else if (name == QLatin1String("eproduto1"))
                materiaPrimaEntrada();
            else if (name == QLatin1String("elote_produto"))
                loteProdutoEntrado();
            else if (name == QLatin1String("efiltro_produto"))
                filtroProdutoEntrado();
            else
                focusNextChild();
            return true;
        }
        // The batch's product is picked from a list: the first key that carries text opens the
        // look-up and is itself swallowed. Arrow keys carry no text and pass, and Tab, Backtab and
        // Escape are let through by name so that the box can still be left.
        if (e && e->objectName() == QLatin1String("elote_produto") && !e->isReadOnly()
            && key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape
            && !static_cast<QKeyEvent *>(event)->text().isEmpty()) {
            localizarLoteProduto();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmindustrializacao::reject()
{
    // ESC goes back one level at a time. An open panel is left through its own return method,
    // which also restores the main menu and reloads the list; only with no panel open does the
    // window close.
    if (formulaPanelOpen())
        retornarFormacao();
    else if (batchPanelOpen())
        retornarLote();
    else
        QDialog::reject();
}

// ---- Formula page -------------------------------------------------------------------------

void Tfrmindustrializacao::reloadFinished(const QString &keep)
{
    // A failed read counts as an empty list, so the grid, m_current and the details are emptied
    // with it and do not go on showing rows that may be out of date.
    try {
        m_finished = m_store.finishedProducts();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        m_finished.clear();
    }
    // Resizing and selecting would each call selectProduct, which queries the store. With the
    // signals blocked the details are loaded once, by showCurrent at the end.
    const QSignalBlocker block(m_finishedGrid);
    m_finishedGrid->setRowCount(int(m_finished.size()));
    // The first row unless `keep` is found, and -1 for an empty list. With products A, B and C and
    // `keep` = C the result is 2; if C has been deleted meanwhile it is 0.
    int at = m_finished.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_finished.size(); ++i) {
        const FinishedProduct &p = m_finished.at(i);
        setRow(m_finishedGrid, i, {p.produto, p.unidade, indNumber(p.precocusto)});
        if (!keep.isEmpty() && p.codigo == keep)
            at = i;
    }
    if (at >= 0)
        m_finishedGrid->selectRow(at);
    // Must stay behind the loop: `keep` is a reference and callers pass m_current itself, so
    // setting m_current earlier would change the code being looked for.
    m_current = at >= 0 ? m_finished.at(at).codigo : QString();
    showCurrent();
}

void Tfrmindustrializacao::selectProduct(int row)
{
    // Turns away the -1 of a grid without a current cell as well as rows beyond the list.
    if (row < 0 || row >= m_finished.size())
        return;
    // When called with a row the grid is not on, the selection is moved here with the signals
    // blocked, so that the move does not call this method again.
    if (m_finishedGrid->currentRow() != row) {
        const QSignalBlocker block(m_finishedGrid);
        m_finishedGrid->selectRow(row);
    }
    m_current = m_finished.at(row).codigo;
    showCurrent();
}

void Tfrmindustrializacao::showCurrent()
{
    // Emptied before reading, so that no rows of the product shown before remain if there is no
    // current product or the read fails.
    m_formula.clear();
    m_expenses.clear();
    // Stays at zero when nothing is selected or the figures cannot be read, and the two totals
    // then show zero.
    CostFigures figures;
    try {
        if (!m_current.isEmpty()) {
            m_formula = m_store.formula(m_current);
            m_expenses = m_store.expenses(m_current);
            // Shown, never written: the stored values follow the next cost computation.
            figures = m_store.figures(m_current);
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_formulaGrid->setRowCount(int(m_formula.size()));
    for (int i = 0; i < m_formula.size(); ++i) {
        const FormulaRow &r = m_formula.at(i);
        setRow(m_formulaGrid, i,
               {r.codproduto, r.materiaPrima, r.unidadeMateriaPrima, indNumber(r.quantidade),
                indNumber(r.custo)});
    }
    {
        // Without this each filled cell would reach the cellChanged handler as if it had been
        // typed, and the store would be written while the grid is only being drawn.
        const QSignalBlocker block(m_expenseGrid);
        // One row more to choose a new kind in.
        m_expenseGrid->setRowCount(int(m_expenses.size()) + 1);
        for (int i = 0; i < m_expenses.size(); ++i) {
            const ProductExpense &e = m_expenses.at(i);
            // The computed values match the expense rows by position, not by code. A row beyond
            // the computed list, as after a failed read of the figures, shows its stored value.
            const double valor = i < figures.valores.size() ? figures.valores.at(i) : e.valor;
            setRow(m_expenseGrid, i,
                   {e.coddespesa, e.despesa, indNumber(e.percentual), indNumber(valor)});
            // Description and value are not for typing. setRow makes new, editable items each
            // time, so the flag has to be taken off again at each fill.
            for (int c : {1, 3})
                m_expenseGrid->item(i, c)->setFlags(m_expenseGrid->item(i, c)->flags()
                                                    & ~Qt::ItemIsEditable);
        }
        setRow(m_expenseGrid, int(m_expenses.size()),
               {QString(), QString(), QString(), QString()});
    }
    m_materiaPrima->setText(indMoney(figures.materiaPrima));
    m_despesas->setText(indMoney(figures.despesas));
    // The header reads the grid's row and not m_current, so the grid must be on the right row
    // before this method runs; reloadFinished and selectProduct see to that.
    const int at = m_finishedGrid->currentRow();
    if (at >= 0 && at < m_finished.size()) {
        const FinishedProduct &p = m_finished.at(at);
        m_header->setText(p.produto + QStringLiteral("   CUSTO: ") + indMoney(p.precocusto)
                          + QStringLiteral("   UN: ") + p.unidade);
    } else {
        m_header->clear();
    }
}

QString Tfrmindustrializacao::materiaPrimaText() const
{
    return m_materiaPrima->text();
}

QString Tfrmindustrializacao::despesasText() const
{
    return m_despesas->text();
}

bool Tfrmindustrializacao::formulaPanelOpen() const
{
    return m_formulaPanel->isOpen();
}

void Tfrmindustrializacao::incluirProduto()
{
    // Starts a product together with its first raw material. This is the one way into the panel
    // that leaves the finished-product box open to typing; the other two lock it to the product at
    // hand.
    m_vopcaoItem = 1;
    m_vopcao = 1;
    m_formulaPanel->clearBoxes({QStringLiteral("eproduto"), QStringLiteral("eproduto_descricao"),
                                QStringLiteral("eunidade"), QStringLiteral("eproduto1"),
                                QStringLiteral("eproduto1_descricao"),
                                QStringLiteral("eunidade1")});
    m_formulaPanel->setBoxes(
        {QStringLiteral("eqtde"), QStringLiteral("eunitario"), QStringLiteral("etotal")},
        indNumber(0));
    edit(QStringLiteral("eproduto"))->setReadOnly(false);
    m_pages->setCurrentIndex(1);
    openPanel(m_formulaPanel, true);
    edit(QStringLiteral("eproduto"))->setFocus();
}

void Tfrmindustrializacao::incluirFormacao()
{
    // A raw material needs a product to belong to. Without one the focus goes to the button that
    // includes a product, the step to take first.
    if (m_current.isEmpty()) {
        dialogs::warning(kDespesas, production::kSemProdutoAcabado);
        m_includeProduct->setFocus();
        return;
    }
    m_vopcaoItem = 1;
    m_vopcao = 0;
    // m_current is set together with the grid's row, so a current product means that this row lies
    // within m_finished.
    const int at = m_finishedGrid->currentRow();
    const FinishedProduct &p = m_finished.at(at);
    edit(QStringLiteral("eproduto"))->setText(p.codigo);
    edit(QStringLiteral("eproduto"))->setReadOnly(true);
    edit(QStringLiteral("eproduto_descricao"))->setText(p.produto);
    edit(QStringLiteral("eunidade"))->setText(p.unidade);
    m_formulaPanel->clearBoxes({QStringLiteral("eproduto1"), QStringLiteral("eproduto1_descricao"),
                                QStringLiteral("eunidade1")});
    m_formulaPanel->setBoxes(
        {QStringLiteral("eqtde"), QStringLiteral("eunitario"), QStringLiteral("etotal")},
        indNumber(0));
    openPanel(m_formulaPanel, true);
    edit(QStringLiteral("eproduto1"))->setFocus();
}

void Tfrmindustrializacao::alterarFormacao(int row)
{
    if (row < 0 || row >= m_formula.size())
        return;
    m_vopcaoItem = 2;
    m_vopcao = 0;
    // The row as it was before the change. The save hands it to the store as the one to replace,
    // which is what lets the raw material's code be changed as well.
    m_changing = m_formula.at(row);
    edit(QStringLiteral("eproduto"))->setText(m_changing.codigo);
    edit(QStringLiteral("eproduto"))->setReadOnly(true);
    edit(QStringLiteral("eproduto_descricao"))->setText(m_changing.produto);
    edit(QStringLiteral("eunidade"))->setText(m_changing.unidadeProduto);
    edit(QStringLiteral("eproduto1"))->setText(m_changing.codproduto);
    edit(QStringLiteral("eproduto1_descricao"))->setText(m_changing.materiaPrima);
    edit(QStringLiteral("eunidade1"))->setText(m_changing.unidadeMateriaPrima);
    edit(QStringLiteral("eqtde"))->setText(indNumber(m_changing.quantidade));
    // A formula row stores the total cost, so the unit value is worked back from it: a cost of 10
    // for a quantity of 4 shows 2.5. A quantity of zero gives 0 and no division.
    edit(QStringLiteral("eunitario"))
        ->setText(indNumber(m_changing.quantidade != 0.0 ? m_changing.custo / m_changing.quantidade
                                                         : 0.0));
    edit(QStringLiteral("etotal"))->setText(indNumber(m_changing.custo));
    openPanel(m_formulaPanel, true);
    edit(QStringLiteral("eqtde"))->setFocus();
}

void Tfrmindustrializacao::takeFinishedCandidate(const ProductInfo &product)
{
    QLineEdit *field = edit(QStringLiteral("eproduto"));
    try {
        // Barcode, typed code and search window all end here, so the rules for a new finished
        // product are applied in one place whichever way it was found.
        m_store.checkNewFinishedProduct(product);
    } catch (const ProductionError &e) {
        // The store throws one type for its refusals, so they are told apart by their text. That
        // works while both sides use the same constant, and it chooses the title and whether the
        // product is shown.
        const bool raw = e.text() == production::kMateriaPrima;
        if (!raw) {
            // Taken into the panel, then refused: back to the product field.
            edit(QStringLiteral("eproduto_descricao"))->setText(product.produto);
            edit(QStringLiteral("eunidade"))->setText(product.unidade);
        }
        dialogs::warning(raw ? kRendimentos : kProducao, e.text());
        field->setFocus();
        return;
    }
    field->setText(product.codigo);
    edit(QStringLiteral("eproduto_descricao"))->setText(product.produto);
    edit(QStringLiteral("eunidade"))->setText(product.unidade);
    edit(QStringLiteral("eproduto1"))->setFocus();
}

void Tfrmindustrializacao::produtoEntrado()
{
    QLineEdit *field = edit(QStringLiteral("eproduto"));
    // The box is locked when a raw material is added to an existing product or a row is changed.
    // Enter must not exchange the product then.
    if (field->isReadOnly())
        return;
    const QString typed = field->text().trimmed();
    if (typed.isEmpty()) {
        localizarProduto();
        return;
    }
    try {
        // Tried as a barcode before it is filled with zeros, because the filling would change a
        // short barcode. If none matches, "15" is looked up as code "000015"; a code of zeros or
        // an unknown one leads to the search window.
        const ProductInfo byBarcode = m_store.productByBarcode(typed);
        if (byBarcode.exists()) {
            takeFinishedCandidate(byBarcode);
            return;
        }
        const QString code = zeroFillTo(typed, 6);
        field->setText(code);
        if (code == QLatin1String("000000")) {
            localizarProduto();
            return;
        }
        const ProductInfo byCode = m_store.productByCode(code);
        if (byCode.exists())
            takeFinishedCandidate(byCode);
        else
            localizarProduto();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmindustrializacao::localizarProduto()
{
    // Without a registry, or with no such window in it, the search does nothing and the panel
    // stays as it is.
    if (!m_forms || !m_forms->contains(QStringLiteral("Tfrmxloc_produto")))
        return;
    // The search window answers through these shared fields of the data module. They are emptied
    // first, so that a code left by an earlier search is not taken for a choice when the window is
    // closed without one.
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    m_forms->open(QStringLiteral("Tfrmxloc_produto"), this);
    const QString code = m_modulo.loc_retorno1;
    if (code.isEmpty())
        return;
    try {
        const ProductInfo p = m_store.productByCode(code);
        if (p.exists())
            takeFinishedCandidate(p);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmindustrializacao::materiaPrimaEntrada()
{
    QLineEdit *field = edit(QStringLiteral("eproduto1"));
    const QString typed = field->text().trimmed();
    if (typed.isEmpty())
        return;
    const QString code = zeroFillTo(typed, 6);
    try {
        // Looks in the raw-material list and not in the whole register, so a product of another
        // type is not found and leads to the look-up, as an unknown code does.
        for (const RawMaterial &r : m_store.rawMaterials()) {
            if (r.codigo == code) {
                field->setText(r.codigo);
                edit(QStringLiteral("eproduto1_descricao"))->setText(r.produto);
                edit(QStringLiteral("eunidade1"))->setText(r.unidade);
                edit(QStringLiteral("eunitario"))->setText(indNumber(r.precocusto));
                // After the unit value is in its box, because the total is worked out from what
                // the boxes hold.
                totalizarFormacao();
                edit(QStringLiteral("eqtde"))->setFocus();
                return;
            }
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    localizarMateriaPrima();
}

void Tfrmindustrializacao::localizarMateriaPrima()
{
    // Destroyed at the end of this method although the window is its parent; Qt takes a deleted
    // child off its parent, so it is not freed twice. The chosen item is copied out before that.
    std::unique_ptr<ProductionLookup> lookup(makeRawMaterialLookup(m_store, this));
    runDialog(*lookup);
    const ProductionLookup::Item item = lookup->chosen();
    // No code means that nothing was chosen, and what the panel held before stays.
    if (item.codigo.isEmpty())
        return;
    edit(QStringLiteral("eproduto1"))->setText(item.codigo);
    edit(QStringLiteral("eproduto1_descricao"))->setText(item.produto);
    edit(QStringLiteral("eunidade1"))->setText(item.unidade);
    edit(QStringLiteral("eunitario"))->setText(indNumber(item.custo));
    totalizarFormacao();
    edit(QStringLiteral("eqtde"))->setFocus();
}

void Tfrmindustrializacao::totalizarFormacao()
{
    try {
        // Rounded to two places before it is shown with three: 2.5 times 3.333 is 8.3325, which
        // gives 8.33.
        edit(QStringLiteral("etotal"))
            ->setText(indNumber(text::Arredondar(2, number(QStringLiteral("eqtde"))
                                                        * number(QStringLiteral("eunitario")))));
    } catch (const text::NumberError &) {
        // No total for what is no number: the save refuses the box by its caption.
        edit(QStringLiteral("etotal"))->clear();
    }
}

void Tfrmindustrializacao::gravarFormacao()
{
    // Refuses a box that holds no number first, so the conversions further down do not throw.
    if (!ui::checkNumberBoxes(m_formulaPanel))
        return;
    // Worked out again because saving by its shortcut key leaves the focus in the box being typed
    // in. Its editingFinished has not come yet, and the total would still belong to the earlier
    // quantity or unit value.
    totalizarFormacao();
    FormulaRow row;
    row.codigo = edit(QStringLiteral("eproduto"))->text().trimmed();
    row.produto = edit(QStringLiteral("eproduto_descricao"))->text();
    row.unidadeProduto = edit(QStringLiteral("eunidade"))->text();
    row.codproduto = edit(QStringLiteral("eproduto1"))->text().trimmed();
    row.materiaPrima = edit(QStringLiteral("eproduto1_descricao"))->text();
    row.unidadeMateriaPrima = edit(QStringLiteral("eunidade1"))->text();
    row.quantidade = number(QStringLiteral("eqtde"));
    row.custo = number(QStringLiteral("etotal"));
    // The store refuses this too; asking here brings the cursor back to the quantity as well.
    if (row.quantidade <= 0.0) {
        dialogs::warning(kRendimentos, production::kQuantidadeInvalida);
        edit(QStringLiteral("eqtde"))->setFocus();
        return;
    }
    // An empty description means that the typed code has not been looked up yet, so it is not
    // saved as a product and the cursor goes back to it.
    if (row.codigo.isEmpty() || edit(QStringLiteral("eproduto_descricao"))->text().isEmpty()) {
        edit(QStringLiteral("eproduto"))->setFocus();
        return;
    }
    if (row.codproduto.isEmpty()) {
        edit(QStringLiteral("eproduto1"))->setFocus();
        return;
    }
    try {
        // The third argument counts when a row is changed. When adding, it may still hold the row
        // of an earlier change.
        m_store.saveFormulaRow(row, m_vopcaoItem == 1, m_changing);
    } catch (const ProductionError &e) {
        dialogs::warning(e.text() == production::kMateriaPrima ? kRendimentos : kProducao,
                         e.text());
        return;
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Asks for the saved code, so a product that has just been created becomes the current one.
    reloadFinished(row.codigo);
    // Adding keeps the panel open and locks the product, so the next raw material of the same
    // formula can follow at once. A change concerns a single row and closes the panel.
    if (m_vopcaoItem == 1) {
        m_vopcao = 0;
        edit(QStringLiteral("eproduto"))->setReadOnly(true);
        m_formulaPanel->clearBoxes({QStringLiteral("eproduto1"),
                                    QStringLiteral("eproduto1_descricao"),
                                    QStringLiteral("eunidade1")});
        m_formulaPanel->setBoxes(
            {QStringLiteral("eqtde"), QStringLiteral("eunitario"), QStringLiteral("etotal")},
            indNumber(0));
        edit(QStringLiteral("eproduto1"))->setFocus();
    } else {
        openPanel(m_formulaPanel, false);
        m_formulaGrid->setFocus();
    }
}

void Tfrmindustrializacao::retornarFormacao()
{
    openPanel(m_formulaPanel, false);
    m_vopcao = 0;
    // The cost is computed before the list is read again, so the list and the header show the unit
    // cost with the rows just saved. It runs on leaving the panel either way, also when nothing
    // was saved in it.
    if (!m_current.isEmpty()) {
        try {
            m_store.computeCost(m_current);
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    reloadFinished(m_current);
    m_finishedGrid->setFocus();
}

void Tfrmindustrializacao::excluirFormacao(int row)
{
    // An empty grid gives row -1; it ends here, before the clerk is asked for authorisation.
    if (row < 0 || row >= m_formula.size())
        return;
    if (!authorised(QStringLiteral(u"Excluir Formação")))
        return;
    try {
        m_store.deleteFormulaRow(m_formula.at(row));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Also after a failure, so that the grid shows what is stored and not what was meant to be.
    reloadFinished(m_current);
}

void Tfrmindustrializacao::excluirProduto()
{
    if (m_current.isEmpty())
        return;
    if (!authorised(QStringLiteral(u"Excluir Formação")))
        return;
    try {
        m_store.deleteFinishedProduct(m_current);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // No code is passed to keep, so the selection falls on the first product left, or on none.
    reloadFinished();
}

void Tfrmindustrializacao::processaCusto()
{
    if (m_current.isEmpty())
        return;
    try {
        m_store.computeCost(m_current);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    reloadFinished(m_current);
}

void Tfrmindustrializacao::escolherDespesa(int row, const QString &kind)
{
    if (m_current.isEmpty()) {
        dialogs::warning(kDespesas, production::kSemProdutoAcabado);
        m_includeProduct->setFocus();
        // Takes the typed code out of the cell again, since nothing was saved.
        showCurrent();
        return;
    }
    const QString code = zeroFillTo(kind, 6);
    // A row that holds an expense has its kind changed; the blank row under them adds one. With
    // three expenses, rows 0 to 2 pass their present kind as `previous` and row 3 passes a blank
    // one.
    const QString previous = row >= 0 && row < m_expenses.size() ? m_expenses.at(row).coddespesa
                                                                 : QString();
    attempt(
        kDespesas, [&] { m_store.chooseExpense(m_current, code, previous); }, Notice::Warning);
    // Runs after a refusal too, which puts the stored code back into the cell. The list of
    // products is read as well, because a new expense changes the unit cost.
    reloadFinished(m_current);
    // The reload has rebuilt the rows, so the cursor is put back where the clerk was typing.
    m_expenseGrid->setCurrentCell(row, 0);
}

void Tfrmindustrializacao::alterarPercentual(int row, const QString &typed)
{
    // The blank last row holds no expense yet, so a percentage typed there has nothing to belong
    // to.
    if (row < 0 || row >= m_expenses.size())
        return;
    double value = 0;
    try {
        value = text::readNumber(typed, QStringLiteral("%"), text::NumberRule::percentage());
    } catch (const text::NumberError &e) {
        dialogs::warning(kDespesas, e.text());
        // Draws the stored percentage over the refused text.
        showCurrent();
        return;
    }
    try {
        m_store.setExpensePercentage(m_current, m_expenses.at(row).coddespesa, value);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // The value column and the totals follow the new percentage at once, being computed for
    // display. The stored values and the unit cost in the product list stay until the next cost
    // computation, by "Processa" for one.
    showCurrent();
}

void Tfrmindustrializacao::excluirDespesa(int row)
{
    if (row >= 0 && row < m_expenses.size() && authorised(QStringLiteral("Excluir Despesas"))) {
        try {
            m_store.deleteExpense(m_current, m_expenses.at(row).coddespesa);
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    // Outside the condition on purpose of the flow: the cost is computed and the lists reloaded
    // also when no row was selected or the authorisation was refused.
    processaCusto();
}

void Tfrmindustrializacao::limpaDespesas()
{
    if (!m_current.isEmpty() && authorised(QStringLiteral("Limpa Despesas"))) {
        try {
            m_store.clearExpenses(m_current);
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    // As after deleting a single expense, the computation follows whether or not anything was
    // cleared. Without a current product it does nothing.
    processaCusto();
}

void Tfrmindustrializacao::cadastrarDespesas()
{
    if (m_forms && m_forms->contains(QStringLiteral("Tfrmdespesa_industria")))
        m_forms->open(QStringLiteral("Tfrmdespesa_industria"), this);
    // A kind may have been changed in the register, so the expenses are read again.
    showCurrent();
}

void Tfrmindustrializacao::reloadRawMaterials()
{
    // Stays empty when the read fails, and the grid is then emptied and not left with old stock
    // figures.
    QList<RawMaterial> list;
    try {
        list = m_store.rawMaterials();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_rawGrid->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const RawMaterial &r = list.at(i);
        setRow(m_rawGrid, i,
               {r.codigo, r.produto, r.unidade, r.classificacaoFiscal, r.cst,
                indNumber(r.aliquota), indNumber(r.ipi), indNumber(r.estoque),
                indNumber(r.precocusto)});
    }
}

// ---- Batch page ---------------------------------------------------------------------------

void Tfrmindustrializacao::reloadBatches()
{
    // The number is taken before the list is replaced, since currentBatch reads it out of
    // m_batches by row, and the same row may hold another batch afterwards. The list is then read
    // without any filter, so a reload ends a filtered view.
    const QString keep = currentBatch().lote;
    try {
        m_batches = m_store.batches();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        m_batches.clear();
    }
    showBatchList(keep);
}

void Tfrmindustrializacao::showBatchList(const QString &keep)
{
    // With the signals blocked selectBatch is not called, so m_batchRow is set by hand here and
    // the details are drawn once at the end.
    const QSignalBlocker block(m_batchGrid);
    m_batchGrid->setRowCount(int(m_batches.size()));
    // The first batch unless `keep` is found, and -1 for an empty list, which currentBatch turns
    // into an empty batch.
    m_batchRow = m_batches.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_batches.size(); ++i) {
        const Batch &b = m_batches.at(i);
        setRow(m_batchGrid, i,
               {b.situacao == Batch::Processed ? QStringLiteral(u"✔") : QStringLiteral(u"○"),
                b.lote, b.produto, b.unidade, indNumber(b.quantidade)});
        if (!keep.isEmpty() && b.lote == keep)
            m_batchRow = i;
    }
    if (m_batchRow >= 0)
        m_batchGrid->selectRow(m_batchRow);
    showBatch();
}

void Tfrmindustrializacao::selectBatch(int row)
{
    if (row < 0 || row >= m_batches.size())
        return;
    m_batchRow = row;
    // A call from the grid's own signal finds the row in place already; one from elsewhere moves
    // the selection without coming back here.
    if (m_batchGrid->currentRow() != row) {
        const QSignalBlocker block(m_batchGrid);
        m_batchGrid->selectRow(row);
    }
    showBatch();
}

Batch Tfrmindustrializacao::currentBatch() const
{
    // With nothing selected the answer is a batch with a blank number, which the handlers test
    // for. It is a copy, so it stays good in a handler that reloads m_batches.
    return m_batchRow >= 0 && m_batchRow < m_batches.size() ? m_batches.at(m_batchRow) : Batch{};
}

void Tfrmindustrializacao::showBatch()
{
    const Batch b = currentBatch();
    if (b.lote.isEmpty()) {
        m_batchInfo->clear();
        return;
    }
    ProductInfo p;
    try {
        // If the read fails or the product is unknown, its classification stays blank and its
        // weights zero, while the batch's own data is still shown.
        p = m_store.productByCode(b.codproduto);
    } catch (const db::Error &) {
        // Display only: the batch itself is shown.
    }
    // The nine texts go in by a single call, so a "%1" typed in, say, the technician's name is
    // shown as it stands and not replaced by the next value.
    m_batchInfo->setText(
        QStringLiteral(u"CÓDIGO: %1\nFABRICAÇÃO: %2\nVALIDADE: %3\nTÉCNICO: %4\nREGISTRO MA: "
                       u"%5\nCUSTO: %6\nCÓDIGO NCM: %7\nPESO BRUTO: %8\nPESO LÍQUIDO: %9")
            .arg(b.codproduto, b.fabricacao.toString(kDateFormat),
                 b.validade.toString(kDateFormat), b.tecnico, b.regAnvisa, indNumber(b.valor),
                 p.classificacaoFiscal, indNumber(p.pesoBruto), indNumber(p.pesoLiquido)));
}

bool Tfrmindustrializacao::batchPanelOpen() const
{
    return m_batchPanel->isOpen();
}

void Tfrmindustrializacao::incluirLote()
{
    m_vopcaoItem = 1;
    try {
        // Remembered besides being shown: on saving, gravarLote compares it with the box to tell a
        // number left as proposed from one typed by the clerk. If no number can be read the panel
        // does not open.
        m_proposed = m_store.proposeBatchNumber();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    const QString today = QDate::currentDate().toString(kDateFormat);
    edit(QStringLiteral("elote"))->setText(m_proposed);
    m_batchPanel->clearBoxes({QStringLiteral("elote_produto"), QStringLiteral("elote_descricao"),
                              QStringLiteral("elote_unidade"), QStringLiteral("etecnico"),
                              QStringLiteral("eregistro"), QStringLiteral("eregistro_ma"),
                              QStringLiteral("elaudo"), QStringLiteral("eobservacao"),
                              QStringLiteral("ecfop")});
    edit(QStringLiteral("efabricacao"))->setText(today);
    edit(QStringLiteral("evalidade"))->setText(today);
    // Starting values that can be saved as they are: one month and a quantity of one. The product
    // is what the clerk still has to give, so the focus goes there.
    edit(QStringLiteral("emeses"))->setText(QStringLiteral("1"));
    edit(QStringLiteral("equantidade"))->setText(indNumber(1));
    m_batchPanel->setBoxes(
        {QStringLiteral("epeso_liquido"), QStringLiteral("epeso_bruto"), QStringLiteral("ecusto")},
        indNumber(0));
    m_pages->setCurrentIndex(0);
    openPanel(m_batchPanel, true);
    edit(QStringLiteral("elote_produto"))->setFocus();
}

void Tfrmindustrializacao::alterarLote()
{
    const Batch b = currentBatch();
    if (b.lote.isEmpty())
        return;
    // A processed batch already has its movements in the stock, so its data is closed to changes
    // until it is cancelled.
    if (b.situacao == Batch::Processed) {
        dialogs::warning(kLote, production::kProdutoProcessado);
        return;
    }
    m_vopcaoItem = 2;
    // A change proposes no number, and one left from an earlier inclusion must not stay behind.
    m_proposed.clear();
    edit(QStringLiteral("elote"))->setText(b.lote);
    edit(QStringLiteral("elote_produto"))->setText(b.codproduto);
    edit(QStringLiteral("elote_descricao"))->setText(b.produto);
    edit(QStringLiteral("elote_unidade"))->setText(b.unidade);
    dateBox(QStringLiteral("efabricacao"))->setDate(b.fabricacao);
    dateBox(QStringLiteral("evalidade"))->setDate(b.validade);
    edit(QStringLiteral("emeses"))->setText(QString::number(b.validadeMes));
    edit(QStringLiteral("equantidade"))->setText(indNumber(b.quantidade));
    edit(QStringLiteral("ecusto"))->setText(indNumber(b.valor));
    edit(QStringLiteral("etecnico"))->setText(b.tecnico);
    edit(QStringLiteral("eregistro"))->setText(b.regTecnico);
    edit(QStringLiteral("eregistro_ma"))->setText(b.regAnvisa);
    edit(QStringLiteral("elaudo"))->setText(b.laudoTecnico);
    edit(QStringLiteral("eobservacao"))->setText(b.observacao);
    openPanel(m_batchPanel, true);
    edit(QStringLiteral("elote_produto"))->setFocus();
}

void Tfrmindustrializacao::takeBatchProduct(const FinishedProduct &p)
{
    edit(QStringLiteral("elote_produto"))->setText(p.codigo);
    edit(QStringLiteral("elote_descricao"))->setText(p.produto);
    edit(QStringLiteral("elote_unidade"))->setText(p.unidade);
    // Proposes the product's unit cost as it is now. The clerk may type another, and the batch is
    // saved with whatever the box then holds.
    edit(QStringLiteral("ecusto"))->setText(indNumber(p.precocusto));
    showBatchWeights(p.codigo);
    edit(QStringLiteral("efabricacao"))->setFocus();
}

void Tfrmindustrializacao::showBatchWeights(const QString &codproduto)
{
    // Weights stay at zero when the product cannot be read; neither of them is saved with the
    // batch.
    ProductInfo p;
    try {
        p = m_store.productByCode(codproduto);
    } catch (const db::Error &) {
        // Display only.
    }
    edit(QStringLiteral("epeso_liquido"))->setText(indNumber(p.pesoLiquido));
    edit(QStringLiteral("epeso_bruto"))->setText(indNumber(p.pesoBruto));
}

void Tfrmindustrializacao::filtroProdutoEntrado()
{
    QLineEdit *field = edit(QStringLiteral("efiltro_produto"));
    const QString code = zeroFillTo(field->text(), 6);
    field->setText(code);
    ProductInfo p;
    try {
        // A blank box fills to "000000", which skips the register and goes straight to the search
        // window, as an unknown code does.
        if (code != QLatin1String("000000"))
            p = m_store.productByCode(code);
        if (!p.exists() && m_forms && m_forms->contains(QStringLiteral("Tfrmxloc_produto"))) {
            m_modulo.loc_sql.clear();
            m_modulo.loc_retorno1.clear();
            m_forms->open(QStringLiteral("Tfrmxloc_produto"), this);
            if (!m_modulo.loc_retorno1.isEmpty())
                p = m_store.productByCode(m_modulo.loc_retorno1);
        }
        // Batches are made of finished products, so filtering them by a raw material is refused,
        // whether the product was typed or found by the search.
        if (p.exists() && isRawMaterialType(p.tipo)) {
            dialogs::warning(kRendimentos, production::kMateriaPrima);
            field->clear();
            return;
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // The search was closed without a choice: the box is emptied, so that the zeros or the unknown
    // code do not stay as a filter.
    if (!p.exists()) {
        field->clear();
        return;
    }
    field->setText(p.codigo);
    edit(QStringLiteral("efiltro_descricao"))->setText(p.produto);
    edit(QStringLiteral("efiltro_lote"))->setFocus();
}

void Tfrmindustrializacao::periodoDoMes()
{
    const QDate today = QDate::currentDate();
    edit(QStringLiteral("edata1"))
        ->setText(QDate(today.year(), today.month(), 1).toString(kDateFormat));
    edit(QStringLiteral("edata2"))
        ->setText(QDate(today.year(), today.month(), today.daysInMonth()).toString(kDateFormat));
}

void Tfrmindustrializacao::loteProdutoEntrado()
{
    QLineEdit *field = edit(QStringLiteral("elote_produto"));
    const QString code = zeroFillTo(field->text(), 6);
    if (code == QLatin1String("000000"))
        return;
    // Uses the list of finished products already loaded, so a product without a formula is not
    // accepted here. "12" is looked for as "000012"; an unknown code opens the look-up, and a
    // blank one does nothing.
    for (const FinishedProduct &p : m_finished) {
        if (p.codigo == code) {
            takeBatchProduct(p);
            return;
        }
    }
    localizarLoteProduto();
}

void Tfrmindustrializacao::localizarLoteProduto()
{
    std::unique_ptr<ProductionLookup> lookup(makeFinishedProductLookup(m_store, this));
    runDialog(*lookup);
    const ProductionLookup::Item item = lookup->chosen();
    if (item.codigo.isEmpty()) {
        // Closing the look-up without a choice normally leaves the panel as it was. If there is no
        // finished product at all, no batch can be entered, so the panel is closed and the formula
        // page shown, where one is made.
        if (m_finished.isEmpty()) {
            dialogs::error(kRendimentos, production::kSemIndustrializacao);
            retornarLote();
            m_pages->setCurrentIndex(1);
        }
        return;
    }
    takeBatchProduct(FinishedProduct{item.codigo, item.produto, item.unidade, item.custo});
}

void Tfrmindustrializacao::validadeRecalculada()
{
    // Worked out while typing: what is no date or number yet is refused when saved.
    try {
        const QDate fabricacao = dateBox(QStringLiteral("efabricacao"))->date();
        // No usable date, so there is nothing to count the months from, and the validity shown
        // stays.
        if (!fabricacao.isValid())
            return;
        const int months = int(number(QStringLiteral("emeses")));
        // The day is kept where the month has it: 15/01 and 1 month give 15/02, while 31/01 gives
        // the last day of February.
        dateBox(QStringLiteral("evalidade"))->setDate(batchValidity(fabricacao, months));
    } catch (const text::NumberError &) {
        // The months are no number yet: the validity shown stays until they are.
    }
}

bool Tfrmindustrializacao::quantidadeSaiu()
{
    double quantidade = 0;
    // Serves both the moment the box is left and the save, which stops on false. The message and
    // the return to the box are done here for both.
    try {
        quantidade = number(QStringLiteral("equantidade"));
    } catch (const text::NumberError &e) {
        dialogs::error(kProducao, e.text());
        edit(QStringLiteral("equantidade"))->setFocus();
        return false;
    }
    if (quantidade <= 0.0) {
        dialogs::error(kProducao, production::kQuantidadeInvalida);
        edit(QStringLiteral("equantidade"))->setFocus();
        return false;
    }
    return true;
}

void Tfrmindustrializacao::gravarLote()
{
    // Comes first because number() throws on a box that holds no number, and the reads below do
    // not catch that.
    if (!ui::checkNumberBoxes(m_batchPanel))
        return;
    Batch b;
    // Trimmed and in capitals before it is saved or compared with the proposed number.
    b.lote = edit(QStringLiteral("elote"))->text().trimmed().toUpper();
    b.codproduto = edit(QStringLiteral("elote_produto"))->text().trimmed();
    b.unidade = edit(QStringLiteral("elote_unidade"))->text();
    // Each date is read in its own try, so a refusal puts the cursor into the box it is about.
    for (const QString &name : {QStringLiteral("efabricacao"), QStringLiteral("evalidade")}) {
        try {
            (name == QLatin1String("efabricacao") ? b.fabricacao : b.validade)
                = dateBox(name)->date();
        } catch (const text::DateError &e) {
            dialogs::warning(QStringLiteral(u"Atenção"), e.text());
            edit(name)->setFocus();
            return;
        }
    }
    b.validadeMes = int(number(QStringLiteral("emeses")));
    b.quantidade = number(QStringLiteral("equantidade"));
    b.valor = number(QStringLiteral("ecusto"));
    b.tecnico = edit(QStringLiteral("etecnico"))->text();
    b.regTecnico = edit(QStringLiteral("eregistro"))->text();
    b.regAnvisa = edit(QStringLiteral("eregistro_ma"))->text();
    b.laudoTecnico = edit(QStringLiteral("elaudo"))->text();
    b.observacao = edit(QStringLiteral("eobservacao"))->text();
    // As in the formula panel, a missing description means that the code was not looked up, and it
    // is not saved as a product.
    if (b.codproduto.isEmpty() || edit(QStringLiteral("elote_descricao"))->text().isEmpty()) {
        dialogs::error(kProducao, production::kProdutoNaoInformado);
        edit(QStringLiteral("elote_produto"))->setFocus();
        return;
    }
    if (!quantidadeSaiu())
        return;
    const bool adding = m_vopcaoItem == 1;
    QString saved;
    // The number counts as proposed only when a batch is added and the box still holds the
    // proposal. The store may then move on to the next number if another workstation took it, and
    // `saved` gets the one used. A number the clerk typed is refused when it exists already.
    if (!attempt(kProducao,
                 [&] { saved = m_store.saveBatch(b, adding, adding && b.lote == m_proposed); }))
        return;
    m_batches = m_store.batches();
    // Points m_batchRow at the saved batch, found by the number the store answered. reloadBatches
    // takes the batch to keep from there, so it ends up selected even when its number differs from
    // the one in the box.
    m_batchRow = -1;
    for (int i = 0; i < m_batches.size(); ++i)
        if (m_batches.at(i).lote == saved)
            m_batchRow = i;
    reloadBatches();
    // After an addition the panel starts over with a newly proposed number, for entering several
    // batches in a row; after a change it closes.
    if (adding)
        incluirLote();
    else
        retornarLote();
}

void Tfrmindustrializacao::retornarLote()
{
    // Closing the panel first puts the main menu back, so its keys work on the reloaded list.
    openPanel(m_batchPanel, false);
    reloadBatches();
    m_batchGrid->setFocus();
}

void Tfrmindustrializacao::excluirLote()
{
    const Batch b = currentBatch();
    if (b.lote.isEmpty())
        return;
    // Its movements are in the stock ledger, so it has to be cancelled before it can be deleted.
    // This is asked before the authorisation.
    if (b.situacao == Batch::Processed) {
        dialogs::error(kLote, production::kLoteProcessado);
        return;
    }
    if (!authorised(QStringLiteral(u"Excluir Produção")))
        return;
    attempt(kLote, [&] { m_store.deleteBatch(b.lote); });
    // Whether or not the deletion went through. A deleted number is not found again, and the
    // selection falls on the first batch.
    reloadBatches();
}

bool Tfrmindustrializacao::runGrid(const Batch &b, const QList<GridCell> &cells,
                                   QList<GridCell> *allocation)
{
    // The answer tells whether the whole batch quantity is spread over the cells, and the
    // allocation is handed out in either case. Callers write it only on true.
    Tfrmproduto_gradeI grid(cells, b.quantidade, this);
    runDialog(grid);
    *allocation = grid.allocation();
    return grid.isFull();
}

void Tfrmindustrializacao::processarLote()
{
    const Batch b = currentBatch();
    if (b.lote.isEmpty())
        return;
    if (b.situacao == Batch::Processed) {
        dialogs::error(kLote, production::kLoteProcessado);
        return;
    }
    if (dialogs::question(kLote, QStringLiteral("Tem certeza que deseja Processar esse lote?"))
        != Button::Yes)
        return;
    // Reading the formula, allocating the grid and processing share one attempt, so that a refusal
    // or a database failure at any of these steps is shown in the same way. False comes from steps
    // that have shown their message or that the clerk left.
    const bool processed = attempt(kLote, [&] {
        // Counted for two uses: a product without raw materials has nothing to process, and the
        // number is the range of the progress bar.
        const int rows = int(m_store.formula(b.codproduto).size());
        if (rows == 0) {
            dialogs::error(kRendimentos, production::kSemIndustrializacao);
            return false;
        }
        m_progress->setRange(0, rows);
        QList<GridCell> allocation;
        if (m_store.usesGrid(b.codproduto)) {
            // The grid comes first: left all zero (or a product without cells), nothing is
            // written and the batch stays open.
            if (!runGrid(b, m_store.gridCells(b.codproduto), &allocation))
                return false;
        }
        // The allocation stays empty for a product without a grid. The bar jumps to its end once
        // this returns; it does not move row by row.
        m_store.process(b.lote, allocation);
        m_progress->setValue(rows);
        return true;
    });
    if (!processed)
        return;
    dialogs::information(QStringLiteral(u"Atenção"),
                         QStringLiteral(u"Processamento concluído com sucesso!"));
    // Processing changes the raw materials' stock as well as the batch's state, so both lists are
    // read again.
    reloadRawMaterials();
    reloadBatches();
    // Set back after the message has been closed, so the bar stays full while it is read.
    m_progress->setValue(0);
}

void Tfrmindustrializacao::cancelarLote()
{
    const Batch b = currentBatch();
    if (b.lote.isEmpty())
        return;
    // The opposite test to processing: only a processed batch has something to take back.
    if (b.situacao != Batch::Processed) {
        dialogs::error(kLote, production::kLoteNaoProcessado);
        return;
    }
    if (dialogs::question(kLote,
                          QStringLiteral("Tem certeza que deseja Cancelar o Lote Processado?"))
        != Button::Yes)
        return;
    if (!attempt(kLote, [&] { m_store.cancel(b.lote); }))
        return;
    dialogs::information(QStringLiteral(u"Atenção"),
                         QStringLiteral("Cancelamento Processado com sucesso!"));
    // The cancelled movements change the stock figures, and the batch shows as open again, so both
    // lists are read.
    reloadRawMaterials();
    reloadBatches();
    m_progress->setValue(0);
}

void Tfrmindustrializacao::editarGrade()
{
    const Batch b = currentBatch();
    if (b.lote.isEmpty())
        return;
    // An open batch has no allocation yet; its cells are filled in when it is processed.
    if (b.situacao != Batch::Processed) {
        dialogs::error(kLote, production::kLoteNaoProcessado);
        return;
    }
    attempt(kLote, [&] {
        QList<GridCell> allocation;
        // Passing the batch's movement fills the cells with the quantities allocated before, where
        // processing starts from zeros. The new allocation is written only when it covers the
        // whole batch; otherwise the old one stays.
        if (runGrid(b, m_store.gridCells(b.codproduto, b.lancamento), &allocation))
            m_store.editGrid(b.lote, allocation);
    });
}

void Tfrmindustrializacao::filtrar()
{
    const QString produto = edit(QStringLiteral("efiltro_produto"))->text().trimmed();
    const QString lote = edit(QStringLiteral("efiltro_lote"))->text().trimmed();
    QDate from;
    QDate to;
    // Both dates are read before the store is asked, so a mistyped date leaves the list and the
    // filter boxes as they are.
    try {
        from = dateBox(QStringLiteral("edata1"))->date();
        to = dateBox(QStringLiteral("edata2"))->date();
    } catch (const text::DateError &e) {
        dialogs::warning(QStringLiteral(u"Atenção"), e.text());
        return;
    }
    try {
        // If the query fails m_batches is not assigned and the list shown before is drawn again.
        // Blank boxes pass the same empty values as a call without arguments, which is how
        // reloadBatches asks for its list.
        m_batches = m_store.batches(produto, lote, from, to);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    showBatchList({});
    // The filter serves one search: its boxes are emptied afterwards, so the next search starts
    // from nothing and does not mix with old terms.
    for (const QString &name :
         {QStringLiteral("efiltro_produto"), QStringLiteral("efiltro_descricao"),
          QStringLiteral("efiltro_lote"), QStringLiteral("edata1"), QStringLiteral("edata2")})
        edit(name)->clear();
    m_batchGrid->setFocus();
}

} // namespace kd::stock
