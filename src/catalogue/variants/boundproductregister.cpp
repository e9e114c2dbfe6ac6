/*
 * Gives the product registers on C000025 their bound boxes, pages, field rules and save path, and
 * leaves the header and extra pages to derived classes. Moving the products dataset calls
 * currentRecordChanged(), which refills the picker names and the page in view; a page out of view
 * is read when its tab is chosen. Leaving a box while editing goes through eventFilter() to that
 * box's rule. validate() and saveRecord() hand the product to ProductRegister together with the
 * price sheet row of m_qrpreco. buildWindow() must run before the dataset opens, because the
 * record callback uses the widgets it creates.
 */
#include "catalogue/variants/boundproductregister.h"

#include "catalogue/product/productedit.h"
#include "catalogue/product/productreads.h"
#include "catalogue/product/productrefusal.h"
#include "catalogue/product/productregister.h"
#include "catalogue/product/taxcodes.h"
#include "catalogue/tools/tfrmproduto_foto.h"
#include "catalogue/variants/simpleprice.h"
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/codefield.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/fieldfactory.h"
#include "platform/ui/formregistry.h"
#include "stock/ledger/ledger.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace kd::catalogue {

namespace {

const QLocale &boundLocale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Always three decimals with Brazilian separators: 1234.5 becomes "1.234,500".
QString boundQuantity(double value)
{
    return boundLocale().toString(value, 'f', 3);
}

const int kBoundRates[] = {0, 7, 12, 17, 18, 25, 27};

// filtrar() reads the movement code from the first two characters, so a new entry must begin with
// its code: "1 - COMPRA" gives "1 " and then 1, "10-ACERTO ESTOQUE" gives 10. The first entry must
// stay the one for all movements, since index 0 means no filter.
const char *const kBoundEntries[] = {
    "** TODAS AS ENTRADAS **",    "0 - IMPLANTAÇÃO DE SALDO",   "1 - COMPRA",
    "7 - DEVOLUÇÃO DE VENDA",     "8 - RETORNO SERIAL",         "10-ACERTO ESTOQUE",
    "13-ENTRADA PRODUTO ACABADO", "16-ENTRADA DA RENTABILIDADE"};
// Bound by the same rule as kBoundEntries: the code in the first two characters, the unfiltered
// choice at index 0.
const char *const kBoundExits[] = {"** TODAS AS SAÍDAS **",
                                   "2 - VENDA",
                                   "3 - DEVOLUÇÃO DE COMPRA",
                                   "4 - OUTRAS SAÍDAS",
                                   "5 - BAIXA DE SERIAL",
                                   "6 - EXCLUSÃO SERIAL",
                                   "9 - VENDA EM O.S",
                                   "11-BAIXA MATÉRIA-PRIMA",
                                   "12-ESTORNA MATÉRIA-PRIMA",
                                   "14-ESTORNA PRODUTO ACABADO",
                                   "15-BAIXA PARA RENTABILIDADE",
                                   "17-INSTALAÇÃO",
                                   "18-GARANTIA DE SERVIÇO",
                                   "19-SAIDA PARA OFICINA",
                                   "20-DOAÇÃO",
                                   "99-SAÍDA SEM BAIXAR ESTOQUE"};

// The names these registers give the movement codes (no names for 22 and 24).
QString boundMovementName(int code)
{
    // 17 and 99 are answered before the range check below: 99 lies outside 0 to 20 and would
    // otherwise come back without a name.
    if (code == 17)
        return QStringLiteral("INSTALAÇÃO");
    if (code == 99)
        return QStringLiteral("SAÍDA SEM BAIXAR ESTOQUE");
    if (code < 0 || code > 20)
        return {};
    // The name is asked for with the flag true first; an empty answer falls back to the one with
    // false, so a code named on either side gets its text.
    return ProductRegister::movementName(code, true).isEmpty()
               ? ProductRegister::movementName(code, false)
               : ProductRegister::movementName(code, true);
}

// Tells a real departure from a box apart from focus lost to another window or to a popup. Without
// the two exceptions, switching programs or opening a drop-down would run the field rules and
// their messages.
bool boundLeaving(QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

QPushButton *boundButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog an auto-default button can be pressed by Enter typed in a box; switching this
    // off keeps Enter for the boxes' own handling.
    b->setAutoDefault(false);
    return b;
}

// Upper-cases what is typed before the box (and its binding) takes it.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Any text is Acceptable, so the validator rewrites but never blocks. That also keeps
    // returnPressed working, which QLineEdit emits only for acceptable input and which
    // requireNameOnEnter() relies on.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

void upperAsTyped(QLineEdit *box)
{
    box->setValidator(new UpperCaseValidator(box));
}

// The dataset is an argument to the base class constructor, so it is created before the window
// exists and cannot have it as parent yet. The constructor body hands it over with
// setParent(this).
db::Dataset &newBoundQuery(db::Connection &connection)
{
    auto *query = new db::Dataset(connection);
    query->setObjectName(QStringLiteral("qrproduto"));
    query->setTable(QStringLiteral("C000025"));
    query->setKeyFields({QStringLiteral("CODIGO")});
    return *query;
}

struct SheetBox
{
    const char *caption;
    const char *column;
};

// The order counts: buildPricePage() makes the third row, CUSTO_COMPRA, read-only by its position.
const SheetBox kSheetCosts[] = {{"Valor Pago na\núltima compra:", "VALOR_ULTIMA_COMPRA"},
                                {"Frete + IPI +\nOutras Despesas:", "FRETE_IPI_OUTRAS"},
                                {"Custo de Compra:", "CUSTO_COMPRA"}};
// Each column name stands for two columns of C000026: the name with "_P" added is the percentage,
// the plain name is the amount. ICMS_SAIDA thus yields ICMS_SAIDA_P and ICMS_SAIDA.
const SheetBox kSheetShares[] = {{"ICMS de Entrada: (-)", "ICMS_ENTRADA"},
                                 {"ICMS de Saída: (+)", "ICMS_SAIDA"},
                                 {"Custo Operacional: (+)", "CUSTO_OPERACIONAL"},
                                 {"Outros Impostos: (+)", "OUTROS_IMPOSTOS"},
                                 {"Comissão: (+)", "COMISSAO"},
                                 {"Lucro sobre o Preço: (+)", "LUCRO"},
                                 {"Total dos Custos:", "TOTAL_CUSTO"}};

} // namespace

BoundProductRegister::BoundProductRegister(frame::Tfrmmodulo &modulo,
                                           ui::RegisterServices &services, ui::FormRegistry *forms,
                                           QWidget *owner, const QString &registerName)
    : ui::RegisterWindow(services, newBoundQuery(modulo.Conexao), registerName, owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_qrpreco(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrmov_entrada(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrmov_saida(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_register(std::make_unique<ProductRegister>(modulo.Conexao, [this](const QString &counter) {
        // The constructor parameter services hides the method of the same name, hence this->. The
        // counter is called only when ProductRegister asks for a code, not while the window is
        // built.
        return this->services().takeCode(counter);
    }))
{
    m_register->setLogWriter(
        [this](const QString &text, int kind) { this->services().writeUserLog(text, kind); });
    // From here on the window owns the dataset made by newBoundQuery() and deletes it with its
    // other children.
    dataset().setParent(this);
    m_qrpreco->setObjectName(QStringLiteral("qrpreco"));
    m_qrpreco->setTable(QStringLiteral("C000026"));
    m_qrpreco->setKeyFields({QStringLiteral("CODIGO")});
    // Runs on moves of the current record, including those made while the list is opened.
    // currentRecordChanged() uses the reference box and the page tabs without checking them, so
    // both must exist before the first open.
    dataset().setAfterScroll([this](db::Dataset &) { currentRecordChanged(); });
}

// The child widgets outlive this body and are deleted by the base class, after the members of this
// class are gone. Blocking their signals first stops a late tab change or edit from calling back
// into refreshPages() or a field rule. The dataset is closed while the members still exist.
BoundProductRegister::~BoundProductRegister()
{
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
    dataset().close();
}

// Empty when the list is closed or has no row. An empty list that is being edited still answers,
// because the first product of an empty table already has a code while it is being inserted.
// Callers use the empty text as "no product".
QString BoundProductRegister::code() const
{
    if (!dataset().isOpen() || (dataset().isEmpty() && !dataset().isEditing()))
        return {};
    return dataset().field(QStringLiteral("CODIGO")).asString();
}

// --- building ----------------------------------------------------------------------------

QLineEdit *BoundProductRegister::boundEdit(QWidget *parent, const char *name,
                                           const QString &column, bool upper)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    ui::bindLineEdit(box, dataset(), column);
    if (upper)
        upperAsTyped(box);
    // The filter is what brings focus changes of this box to eventFilter(), where the field rules
    // start.
    box->installEventFilter(this);
    // Boxes outside pficha() go into m_editables, which modeChanged() enables and disables; those
    // inside it are left out of that list. A page under construction that has no parent yet counts
    // as outside, which is right for the stock page.
    if (parent != pficha() && !pficha()->isAncestorOf(parent))
        m_editables << box;
    return box;
}

// on and off are the values exchanged with the column: the "Inativo" box of the header uses 1 and
// 0 in SITUACAO. No event filter is installed, so a check box has no rule on leaving.
QCheckBox *BoundProductRegister::boundCheck(QWidget *parent, const char *name,
                                            const QString &caption, const QString &column,
                                            const QVariant &on, const QVariant &off)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    ui::bindCheckBox(box, dataset(), column, on, off);
    if (parent != pficha() && !pficha()->isAncestorOf(parent))
        m_editables << box;
    return box;
}

ui::DateBox *BoundProductRegister::boundDate(QWidget *parent, const char *name,
                                             const QString &column, const QString &caption)
{
    auto *box = new ui::DateBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    ui::bindDateBox(box, dataset(), column);
    if (parent != pficha() && !pficha()->isAncestorOf(parent))
        m_editables << box;
    return box;
}

QComboBox *BoundProductRegister::boundList(QWidget *parent, const char *name,
                                           const QString &column, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    ui::bindComboBoxText(box, dataset(), column);
    if (parent != pficha() && !pficha()->isAncestorOf(parent))
        m_editables << box;
    return box;
}

// Fills rows 0 to 2 of the header grid, each caption in one column and its box in the next.
// m_combocodbarra must exist already, which is why buildWindow() creates it before calling
// buildHeader(). The classification list is returned so that the caller can work on it further.
QComboBox *BoundProductRegister::buildCommonHeader(QGridLayout *grid, const QStringList &tipos)
{
    QWidget *area = pficha();
    const auto put = [grid, area](int row, int column, const QString &caption, QWidget *box,
                                  int span = 1) {
        grid->addWidget(new QLabel(caption, area), row, column);
        grid->addWidget(box, row, column + 1, 1, span);
    };
    m_ecodigo = boundEdit(area, "DBEdit1", QStringLiteral("CODIGO"));
    // Locked and out of the tab order by default; modeChanged() opens the box while a new product
    // is being inserted and locks it again afterwards.
    m_ecodigo->setReadOnly(true);
    m_ecodigo->setFocusPolicy(Qt::NoFocus);
    put(0, 0, QStringLiteral("Código:"), m_ecodigo);
    put(0, 2, QStringLiteral("Referência:"), m_combocodbarra);
    auto *tipo = boundList(area, "combo_tipo", QStringLiteral("TIPO"), tipos);
    put(0, 4, QStringLiteral("Classificação:"), tipo);
    put(1, 0, QStringLiteral("Data:"),
        boundDate(area, "edata_cadastro", QStringLiteral("DATA_CADASTRO"),
                  QStringLiteral("Data:")));
    grid->addWidget(boundCheck(area, "RzDBCheckBox1", QStringLiteral("Inativo"),
                               QStringLiteral("SITUACAO"), 1, 0),
                    1, 3);
    m_eproduto = boundEdit(area, "DBEdit2", QStringLiteral("PRODUTO"), true);
    put(2, 0, QStringLiteral("Produto:"), m_eproduto, 3);
    m_eunidade = boundEdit(area, "DBEdit7", QStringLiteral("UNIDADE"), true);
    put(2, 4, QStringLiteral("Unidade:"), m_eunidade);
    return tipo;
}

// Pressing Enter in one of these boxes while the product name is blank shows a message and puts
// the focus on the name. Outside editing nothing happens, and a name of spaces counts as blank.
void BoundProductRegister::requireNameOnEnter(std::initializer_list<QLineEdit *> boxes)
{
    for (QLineEdit *box : boxes) {
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (isEditing()
                && dataset().field(QStringLiteral("PRODUTO")).asString().trimmed().isEmpty()) {
                dialogs::information(QString(),
                                     QStringLiteral("Favor Informar o Nome do Produto..."));
                m_eproduto->setFocus();
            }
        });
    }
}

// The auto-parts register offers only the subgroups of the product's group.
void BoundProductRegister::narrowSubgroups()
{
    // Leaves the list as it is for the pharmacy register, while browsing, or when no group is
    // chosen yet. Without a group there is nothing to narrow by.
    if (pharmacy() || !isEditing())
        return;
    const QString group = dataset().field(QStringLiteral("CODGRUPO")).asString();
    if (group.isEmpty())
        return;
    try {
        db::Dataset &subgroups = m_modulo.dataset(QStringLiteral("qrsubgrupo"));
        // This works on the module's own qrsubgrupo, not on a copy kept by the window. The
        // narrowing lasts until the list is opened with other SQL, as reloadReferenceLists() does.
        ProductReads::openSide(subgroups, SideList::Subgroups, group);
    } catch (const db::Error &) {
        // The list stays closed: the subgroup is then found through its look-up window.
    }
}

// Builds the window in a fixed order: the reference box before buildHeader(), which may place it;
// the stock and price tabs before addPages(), since other code selects them as index 0 and 1; the
// menu button last.
void BoundProductRegister::buildWindow()
{
    auto *layout = new QVBoxLayout(pficha());
    layout->setContentsMargins(4, 4, 4, 4);
    auto *head = new QGridLayout;
    layout->addLayout(head);
    m_combocodbarra = new QComboBox(pficha());
    m_combocodbarra->setObjectName(QStringLiteral("combocodbarra"));
    m_combocodbarra->setEditable(true);
    m_combocodbarra->setMinimumWidth(180);
    upperAsTyped(m_combocodbarra->lineEdit());
    m_combocodbarra->lineEdit()->installEventFilter(this);
    buildHeader(head);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(4, 1);
    layout->addStretch();

    // The pages lie outside the edit area so that lists and figures work while browsing;
    // their editable parts follow the mode.
    m_pageView1 = new QTabWidget(this);
    m_pageView1->setObjectName(QStringLiteral("PageView1"));
    m_pageView1->addTab(buildStockPage(), QStringLiteral(" Estoque"));
    m_pageView1->addTab(buildPricePage(), QStringLiteral("Cálculo Preço"));
    addPages();
    // The tabs go below the first item of the window's outer layout, and the "Tabelas" button is
    // later put at position 2, right under them.
    if (auto *outer = qobject_cast<QVBoxLayout *>(this->layout()))
        outer->insertWidget(1, m_pageView1, 1);
    // Connected after the tabs are added. The first addTab() already emits currentChanged, which
    // would otherwise run refreshPages() and its reads in a half-built window.
    connect(m_pageView1, &QTabWidget::currentChanged, this, [this] { refreshPages(); });

    auto *tabelasButton = boundButton(this, "LMDButton1", QStringLiteral(" Tabelas"));
    m_popmenu1 = new QMenu(tabelasButton);
    m_popmenu1->setObjectName(QStringLiteral("popmenu1"));
    addTabelas(pharmacy());
    tabelasButton->setMenu(m_popmenu1);
    // Checked each time the menu opens, so an entry follows what the registry holds at that
    // moment. An entry whose class is not registered, or any entry when there is no registry, is
    // greyed out with a tooltip.
    connect(m_popmenu1, &QMenu::aboutToShow, this, [this] {
        for (QAction *action : m_popmenu1->actions()) {
            const QString className = action->objectName();
            // Actions without an object name carry no class to look up. The stock movement entry
            // is skipped because movimentarEstoque() starts it with its own call and not by class
            // name.
            if (className.isEmpty() || className == QLatin1String("Tfrmproduto_movimentar"))
                continue;
            const bool there = m_forms && m_forms->contains(className);
            action->setEnabled(there);
            action->setToolTip(there ? QString() : frame::notAvailableText());
        }
    });
    if (auto *outer = qobject_cast<QVBoxLayout *>(this->layout()))
        outer->insertWidget(2, tabelasButton, 0, Qt::AlignLeft);

    auto *servicos = browseMenu()->addAction(QStringLiteral("Servicos"));
    servicos->setShortcut(Qt::Key_F4);
    connect(servicos, &QAction::triggered, this, [this] { open(QStringLiteral("Tfrmservico")); });
    auto *tabelas = browseMenu()->addAction(QStringLiteral("Tabelas"));
    tabelas->setShortcut(Qt::Key_F8);
    // F8 opens the same menu as the button, placed at its lower left corner.
    connect(tabelas, &QAction::triggered, this, [this, tabelasButton] {
        m_popmenu1->popup(tabelasButton->mapToGlobal(QPoint(0, tabelasButton->height())));
    });
    auto *criar = editMenu()->addAction(QStringLiteral("Criar Cálculo de Preço"));
    criar->setShortcut(Qt::Key_F5);
    connect(criar, &QAction::triggered, this, &BoundProductRegister::criarCalculo);
    // Listed with its key as the menu has it; it does nothing.
    editMenu()->addAction(QStringLiteral("Cálculo de Preço"))->setShortcut(Qt::Key_F7);
    resize(1040, 800);
}

// Builds a code box with its name label for a reference list. A typed code goes through the
// finder, a choice from the look-up window through the look-up handler; both write the code to the
// product field and the name to the label. The three m_picker maps, keyed by field name, let
// showPickerNames() refill the label on every change of record.
ui::CodeField *BoundProductRegister::addPicker(QGridLayout *grid, int row, int column,
                                               const QString &caption, const QString &field,
                                               const QString &list, const QString &nameColumn,
                                               const QString &lookUp, const QString &notFound)
{
    // A grid not yet attached to a widget has no parent widget; the picker then belongs to the
    // edit area.
    QWidget *page = grid->parentWidget() ? grid->parentWidget() : pficha();
    auto *box = new ui::CodeField(page);
    box->setObjectName(QStringLiteral("e") + field.toLower());
    ui::bindLineEdit(box, dataset(), field);
    auto *name = new QLabel(page);
    name->setObjectName(QStringLiteral("l") + field.toLower());
    auto *caption_ = new QLabel(caption, page);
    // The name is a contract: openDataset() finds "lcaption_codmarca" by it to change that
    // caption.
    caption_->setObjectName(QStringLiteral("lcaption_") + field.toLower());
    grid->addWidget(caption_, row, column);
    grid->addWidget(box, row, column + 1);
    grid->addWidget(name, row, column + 2);
    m_pickers.insert(field, box);
    box->installEventFilter(this);
    m_pickerNames.insert(field, name);
    // List and name column travel as one text, such as "qrgrupo|GRUPO", which showPickerNames()
    // splits again at the bar. Neither part may contain one.
    m_pickerLists.insert(field, list + QLatin1Char('|') + nameColumn);
    // Both handlers below keep this pointer, so the module's dataset has to outlive the box.
    db::Dataset *reference = &m_modulo.dataset(list);
    box->setFinder([this, reference, field, notFound, name, nameColumn](const QString &code) {
        // The list may have failed to open earlier, so one more attempt is made before the code is
        // searched.
        if (!reference->isOpen())
            reloadReferenceLists();
        if (!ui::Locregistro(*reference, code, QStringLiteral("CODIGO"))) {
            dialogs::error(QStringLiteral("Atenção"), notFound);
            return false;
        }
        // While browsing, a found code only shows its name; the product is written to in edit mode
        // alone.
        if (isEditing())
            dataset().field(field).setValue(code);
        name->setText(reference->field(nameColumn).asString());
        return true;
    });
    box->setLookUp([this, reference, field, lookUp, name, nameColumn] {
        // The record is put into edit mode before the look-up opens. If that is refused the choice
        // could not be stored, so the window is not opened at all.
        if (!ensureEditing() || !m_forms)
            return;
        if (field == QLatin1String("CODSUBGRUPO"))
            narrowSubgroups();
        m_forms->open(lookUp, this);
        // The answer is the row the reference list stands on once open() returns. A closed or
        // empty list has no such row and leaves field and label untouched.
        if (!reference->isOpen() || reference->isEmpty())
            return;
        dataset().field(field).setValue(reference->field(QStringLiteral("CODIGO")).asString());
        name->setText(reference->field(nameColumn).asString());
    });
    return box;
}

// Builds the stock tab with its three inner tabs. Their order is relied on elsewhere:
// refreshPages() takes 1 as entries, 2 as exits and anything else as the position page, and
// inclusionStarted() goes to index 0.
QWidget *BoundProductRegister::buildStockPage()
{
    m_stockPage = new QWidget;
    auto *layout = new QVBoxLayout(m_stockPage);
    m_pageView2 = new QTabWidget(m_stockPage);
    m_pageView2->setObjectName(QStringLiteral("PageView2"));
    layout->addWidget(m_pageView2);

    auto *position = new QWidget;
    auto *grid = new QGridLayout(position);
    const auto label = [position](const char *name) {
        auto *l = new QLabel(position);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_lultima_compra = label("ldata_compra");
    m_lnota = label("lnf");
    m_lultima_venda = label("ldata_venda");
    m_lestoque_inicial = label("RINICIAL");
    m_lentradas = label("rentrada");
    m_lsaidas = label("rsaida");
    m_restoque = label("restoque");
    const std::pair<const char *, QLabel *> figures[] = {
        {"Última Compra - Data:", m_lultima_compra},
        {"Nota Fiscal:", m_lnota},
        {"Última Venda:", m_lultima_venda},
        {"Estoque Inicial:", m_lestoque_inicial},
        {"Entradas:", m_lentradas},
        {"Saídas:", m_lsaidas},
        {"Estoque Atual:", m_restoque}};
    int row = 0;
    for (const auto &[caption, value] : figures) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), position), row, 0);
        grid->addWidget(value, row++, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Custo:"), position), row, 0);
    m_ecusto = boundEdit(position, "ecusto", QStringLiteral("PRECOCUSTO"));
    grid->addWidget(m_ecusto, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Venda:"), position), row, 0);
    m_evenda = boundEdit(position, "evenda", QStringLiteral("PRECOVENDA"));
    grid->addWidget(m_evenda, row++, 1);
    auto *f7 = boundButton(position, "bf7", QStringLiteral("F7"));
    f7->setToolTip(QStringLiteral("Calcular preço de custo/venda"));
    // Index 1 is the price tab, set by the order of the addTab() calls in buildWindow().
    connect(f7, &QPushButton::clicked, this, [this] { m_pageView1->setCurrentIndex(1); });
    // row has already moved on, so row - 1 puts the button beside the sale price box.
    grid->addWidget(f7, row - 1, 2);
    m_lestoque_inicial_caption = new QLabel(QStringLiteral("Estoque Inicial:"), position);
    // Not bound to a column: the figure typed here is read by saveRecord() through m_numbers and
    // becomes the opening stock. It starts hidden and appears only for a new product, in
    // inclusionStarted().
    m_eestoque = new QLineEdit(position);
    m_eestoque->setObjectName(QStringLiteral("eestoque"));
    grid->addWidget(m_lestoque_inicial_caption, row, 0);
    grid->addWidget(m_eestoque, row++, 1);
    m_lestoque_inicial_caption->hide();
    m_eestoque->hide();
    // Boxes registered here are checked as numbers by validate(). The two prices come with their
    // dataset field; the opening stock has none, being unbound.
    m_numbers.add(m_ecusto, QStringLiteral("Custo"), dataset(), QStringLiteral("PRECOCUSTO"));
    m_numbers.add(m_evenda, QStringLiteral("Venda"), dataset(), QStringLiteral("PRECOVENDA"));
    m_numbers.add(m_eestoque, QStringLiteral("Estoque Inicial"));
    auto *own = new QGridLayout;
    // The register's own stock fields lie to the right of the figures and span all the rows used
    // so far, here 0 to 9, from column 3.
    grid->addLayout(own, 0, 3, row, 4);
    buildStockFields(own);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(4, 1);
    m_pageView2->addTab(position, QStringLiteral("Posição do Estoque / Informações"));
    m_pageView2->addTab(buildMovementPage(true), QStringLiteral("Entradas"));
    m_pageView2->addTab(buildMovementPage(false), QStringLiteral("Saídas"));
    connect(m_pageView2, &QTabWidget::currentChanged, this, [this] { refreshPages(); });
    return m_stockPage;
}

// One builder serves both movement tabs. entries picks the choices, the object names, the dataset
// and the partner table, and at the end the member pointers that filtrar() uses for the same side.
QWidget *BoundProductRegister::buildMovementPage(bool entries)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *filter = new QHBoxLayout;
    auto *choice = new QComboBox(page);
    choice->setObjectName(entries ? QStringLiteral("combo_entrada")
                                  : QStringLiteral("combo_saida"));
    if (entries) {
        for (const char *item : kBoundEntries)
            choice->addItem(QString::fromUtf8(item));
    } else {
        for (const char *item : kBoundExits)
            choice->addItem(QString::fromUtf8(item));
    }
    filter->addWidget(choice);
    // The period starts as the whole current month: in February 2024 it is 01/02/2024 to
    // 29/02/2024.
    const QDate today = QDate::currentDate();
    const auto dateBox = [page](const char *name, const QDate &day) {
        auto *box = new QLineEdit(day.toString(QStringLiteral("dd/MM/yyyy")), page);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    auto *from = dateBox(entries ? "di_entrada" : "di_saida",
                         QDate(today.year(), today.month(), 1));
    auto *to = dateBox(entries ? "df_entrada" : "df_saida",
                       QDate(today.year(), today.month(), today.daysInMonth()));
    filter->addWidget(from);
    filter->addWidget(to);
    auto *run = boundButton(page, entries ? "bfiltrar_entrada" : "bfiltrar_saida",
                            QStringLiteral("Filtrar..."));
    connect(run, &QPushButton::clicked, this, [this, entries] {
        try {
            filtrar(entries);
        } catch (const db::Error &error) {
            // Asked for by a click: the list is not the one asked for, and the user is told so.
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    });
    filter->addWidget(run);
    filter->addStretch();
    layout->addLayout(filter);
    db::Dataset &list = entries ? *m_qrmov_entrada : *m_qrmov_saida;
    // The two computed columns are declared before the grid is given the list, because the grid
    // names them among its columns.
    list.addCalculatedField(QStringLiteral("DESCRICAO"));
    list.addCalculatedField(QStringLiteral("NOME"));
    db::Connection &connection = m_modulo.Conexao;
    // Called for each row, so a row with a partner costs one extra query. CODCLIENTE holds the
    // partner on both sides: it is looked up in C000009 for entries and in C000007 for exits. The
    // connection is held by reference and must stay alive as long as the list.
    list.setOnCalcFields([entries, &connection](db::Dataset &ds) {
        ds.field(QStringLiteral("DESCRICAO"))
            .setValue(boundMovementName(ds.field(QStringLiteral("MOVIMENTO")).asInt()));
        QString name;
        const QString owner = ds.field(QStringLiteral("CODCLIENTE")).asString();
        if (!owner.isEmpty()) {
            try {
                name = db::scalar(
                           connection,
                           entries ? QStringLiteral("select NOME from C000009 where CODIGO = ?")
                                   : QStringLiteral("select NOME from C000007 where CODIGO = ?"),
                           {owner})
                           .toString();
            } catch (const db::Error &) {
                // Computed row by row as the list opens: a name that cannot be read stays
                // blank, as a partner that is gone.
            }
        }
        ds.field(QStringLiteral("NOME")).setValue(name);
    });
    auto *grid = new ui::DataGrid(page);
    grid->setObjectName(entries ? QStringLiteral("grid_entrada") : QStringLiteral("grid_saida"));
    grid->setDataset(list, {{QStringLiteral("MOVIMENTO"), 4, QStringLiteral("CÓD.")},
                            {QStringLiteral("DESCRICAO"), 18, QStringLiteral("DESCRIÇÃO")},
                            {QStringLiteral("NOME"), 20,
                             entries ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE")},
                            {QStringLiteral("DATA"), 10, QStringLiteral("DATA/FABR")},
                            {QStringLiteral("NUMERONOTA"), 8, QStringLiteral("N.FISCAL")},
                            {QStringLiteral("QTDE"), 8, QStringLiteral("QTDE.")},
                            {QStringLiteral("UNITARIO"), 9, QStringLiteral("UNITÁRIO")},
                            {QStringLiteral("TOTAL"), 9, QStringLiteral("TOTAL")},
                            {QStringLiteral("CODNOTA"), 7, QStringLiteral("CD.NOTA")},
                            {QStringLiteral("LOTE_FABRICACAO"), 10, QStringLiteral("LOTE")}});
    layout->addWidget(grid, 1);
    auto *total = new QLabel(boundQuantity(0), page);
    total->setObjectName(entries ? QStringLiteral("eentrada") : QStringLiteral("esaida"));
    layout->addWidget(total, 0, Qt::AlignRight);
    (entries ? m_combo_entrada : m_combo_saida) = choice;
    (entries ? m_di_entrada : m_di_saida) = from;
    (entries ? m_df_entrada : m_df_saida) = to;
    (entries ? m_eentrada : m_esaida) = total;
    return page;
}

// Builds the price sheet over m_qrpreco, a dataset apart from the product. Costs stand on the
// left, percentages and amounts on the right, and a cover hides it all when the product has no
// sheet.
QWidget *BoundProductRegister::buildPricePage()
{
    m_pricePage = new QWidget;
    auto *grid = new QGridLayout(m_pricePage);
    // Each box is entered in m_priceEdits under its column name. sheet() reads exactly those
    // columns, so a column without a box here would not take part in the calculation.
    const auto sheetBox = [this](const QString &column, bool readOnly) {
        auto *box = new QLineEdit(m_pricePage);
        box->setObjectName(QStringLiteral("e") + column.toLower());
        ui::bindLineEdit(box, *m_qrpreco, column);
        box->setReadOnly(readOnly);
        box->installEventFilter(this);
        m_priceEdits.insert(column, box);
        m_editables << box;
        return box;
    };
    int row = 0;
    for (const SheetBox &b : kSheetCosts) {
        grid->addWidget(new QLabel(QString::fromUtf8(b.caption), m_pricePage), row, 0);
        // The third cost, at row 2, is read-only; the two above it are typed, and leaving either
        // one runs custoCompraSaiu().
        grid->addWidget(sheetBox(QString::fromLatin1(b.column), row == 2), row, 1);
        ++row;
    }
    row = 0;
    grid->addWidget(new QLabel(QStringLiteral("%"), m_pricePage), row, 3);
    grid->addWidget(new QLabel(QStringLiteral("R$"), m_pricePage), row++, 4);
    for (const SheetBox &b : kSheetShares) {
        const QString column = QString::fromLatin1(b.column);
        grid->addWidget(new QLabel(QString::fromUtf8(b.caption), m_pricePage), row, 2);
        // Percentages are typed, amounts are only shown. For LUCRO the box in column 3 is LUCRO_P
        // and the one in column 4 is LUCRO.
        grid->addWidget(sheetBox(column + QStringLiteral("_P"), false), row, 3);
        grid->addWidget(sheetBox(column, true), row++, 4);
    }
    grid->addWidget(new QLabel(QStringLiteral("Preço de Venda:"), m_pricePage), row, 2);
    grid->addWidget(sheetBox(QStringLiteral("PRECO_VENDA"), true), row++, 3);
    auto *update = boundButton(m_pricePage, "batualizar_preco",
                               QStringLiteral("Atualizar Preço de Venda"));
    connect(update, &QPushButton::clicked, this, &BoundProductRegister::atualizarPrecoVenda);
    grid->addWidget(update, row, 3);
    m_batualizar = update;
    m_editables << update;
    setEnterTarget(m_priceEdits.value(QStringLiteral("TOTAL_CUSTO_P")), update);
    grid->setRowStretch(row + 1, 1);

    m_ptampapreco = new QWidget(m_pricePage);
    m_ptampapreco->setObjectName(QStringLiteral("ptampapreco"));
    // The cover needs its own background, as a plain child widget is transparent and the boxes
    // would show through.
    m_ptampapreco->setAutoFillBackground(true);
    auto *cover = new QVBoxLayout(m_ptampapreco);
    cover->addWidget(new QLabel(QStringLiteral("Produto sem Cálculo de preço!"), m_ptampapreco));
    auto *create = boundButton(m_ptampapreco, "BitBtn7", QStringLiteral("F5 | Criar..."));
    connect(create, &QPushButton::clicked, this, &BoundProductRegister::criarCalculo);
    cover->addWidget(create);
    // The cover takes the same cells as the whole sheet, rows 0 to row + 1 and all five columns.
    // It was created after the other boxes and so lies above them. loadPriceSheet() shows or hides
    // it.
    grid->addWidget(m_ptampapreco, 0, 0, row + 2, 5);
    return m_pricePage;
}

QWidget *BoundProductRegister::buildPhotoPage()
{
    m_photoPage = new QWidget;
    auto *layout = new QHBoxLayout(m_photoPage);
    m_foto = new QLabel(m_photoPage);
    m_foto->setObjectName(QStringLiteral("foto"));
    m_foto->setFixedSize(260, 260);
    // The picture is stretched to the 260x260 label and does not keep its proportions.
    m_foto->setScaledContents(true);
    m_foto->setFrameShape(QFrame::Box);
    layout->addWidget(m_foto);
    auto *buttons = new QVBoxLayout;
    auto *file = boundButton(m_photoPage, "binserir_foto",
                             QStringLiteral("Inserir imagem de um arquivo"));
    // A cancelled file dialog gives an empty name, which leaves the current photo in place.
    connect(file, &QPushButton::clicked, this, [this] {
        const QString chosen = dialogs::openFile(
            QStringLiteral("Foto"), m_modulo.pasta_foto_produto,
            QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
        if (!chosen.isEmpty())
            inserirFoto(chosen);
    });
    auto *webcam = boundButton(m_photoPage, "bwebcam", QStringLiteral("Capturar por uma Web Cam"));
    connect(webcam, &QPushButton::clicked, this, [this] { open(QStringLiteral("Tfrmwebcam")); });
    auto *clear = boundButton(m_photoPage, "bexcluir_foto", QStringLiteral("Excluir"));
    connect(clear, &QPushButton::clicked, this, &BoundProductRegister::excluirFoto);
    m_editables << file << webcam << clear;
    buttons->addWidget(file);
    buttons->addWidget(webcam);
    buttons->addWidget(clear);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    return m_photoPage;
}

// The notes are bound to APLICACAO. The memo is added to m_editables by hand because it is made by
// FieldFactory and not by one of the bound box methods, which do that themselves.
QWidget *BoundProductRegister::buildNotesPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget(page);
    new QVBoxLayout(holder);
    QPlainTextEdit *notes = ui::FieldFactory(dataset()).addMemo(holder,
                                                                QStringLiteral("APLICACAO"));
    notes->setObjectName(QStringLiteral("eobservacoes"));
    layout->addWidget(holder);
    m_editables << notes;
    return page;
}

// --- opening -----------------------------------------------------------------------------

void BoundProductRegister::reloadReferenceLists()
{
    // The try block sits inside the loop, so a list that fails does not keep the later ones from
    // opening. Setting the SQL again also ends any narrowing of qrsubgrupo, which comes back with
    // every subgroup.
    for (const auto &[name, sql] :
         {std::pair{"qrreceita", "select * from C000024 order by RECEITA"},
          std::pair{"qrgrupo", "select * from C000017 order by GRUPO"},
          std::pair{"qrsubgrupo", "select * from C000018 order by SUBGRUPO"},
          std::pair{"qraliquota", "select * from C000023 order by CODIGO"},
          std::pair{"qrfornecedor", "select * from C000009 order by NOME"},
          std::pair{"qrmarca", "select * from C000019 order by NOME"}}) {
        try {
            db::Dataset &list = m_modulo.dataset(QString::fromLatin1(name));
            list.close();
            list.clearParams();
            list.setSql(QString::fromLatin1(sql));
            list.open();
        } catch (const db::Error &) {
            // A missing list only leaves its names empty.
        }
    }
}

void BoundProductRegister::openDataset()
{
    // The reference lists come first: positioning the products calls showPickerNames(), which
    // leaves a name blank when its list is not open.
    reloadReferenceLists();
    // Every step is tested before the field is read, so a configuration that is absent, closed,
    // empty or without this column keeps the usual caption.
    if (m_modulo.qrconfig && m_modulo.qrconfig->isOpen() && !m_modulo.qrconfig->isEmpty()
        && m_modulo.qrconfig->hasField(QStringLiteral("RAMO_ATIVIDADE"))
        && m_modulo.qrconfig->field(QStringLiteral("RAMO_ATIVIDADE")).asInt() == 2) {
        if (auto *caption = findChild<QLabel *>(QStringLiteral("lcaption_codmarca")))
            caption->setText(QStringLiteral("CÓD.REMARCAÇÃO"));
    }
    db::Dataset &products = dataset();
    products.close();
    products.clearParams();
    // modo_cadastro_produto "1" opens the window for a single product. m_closeAfter remembers
    // this, and afterSaved() or afterCancelled() then closes the window and sets the mode back to
    // "0".
    m_closeAfter = m_modulo.modo_cadastro_produto == QLatin1String("1");
    if (m_closeAfter) {
        products.setSql(QStringLiteral("select * from C000025 where CODIGO = :codigo"));
        products.setParam(QStringLiteral("codigo"), m_modulo.codigo_produto_editar);
        products.open();
        products.first();
        // Queued, so that editing begins only after the current opening steps have returned to the
        // event loop.
        QMetaObject::invokeMethod(
            this, [this] { alterar(); }, Qt::QueuedConnection);
        return;
    }
    products.setSql(QStringLiteral("select * from C000025 order by PRODUTO"));
    products.open();
    products.first();
    if (m_modulo.modo_cadastro_produto == QLatin1String("2")) {
        // Mode "2" starts an insert straight away. It is reset before the insert begins, so the
        // next opening of a register does not start one again.
        m_modulo.modo_cadastro_produto = QStringLiteral("0");
        QMetaObject::invokeMethod(
            this, [this] { incluir(); }, Qt::QueuedConnection);
    }
}

// Moves the list to a product and shows the first tab. Answers false while editing, for an empty
// code, or when the product cannot be found; only true means the record was moved to it.
bool BoundProductRegister::posicionar(const QString &codigo)
{
    if (isEditing() || codigo.isEmpty())
        return false;
    if (!dataset().locate(QStringLiteral("CODIGO"), codigo)) {
        // The loaded list may be older than the product asked for, so it is read again once before
        // giving up.
        try {
            dataset().refresh();
        } catch (const db::Error &) {
            return false;
        }
        if (!dataset().locate(QStringLiteral("CODIGO"), codigo))
            return false;
    }
    m_pageView1->setCurrentIndex(0);
    return true;
}

// Without a form registry the call does nothing, so callers need not test m_forms themselves.
void BoundProductRegister::open(const QString &className)
{
    if (m_forms)
        m_forms->open(className, this);
}

// The calls set the order of the menu. The pharmacy register gets two entries more, and Tfrmmarca
// appears there as "Laboratórios" instead of "Marca / Fabricante".
void BoundProductRegister::addTabelas(bool pharmacy)
{
    addTabela(QStringLiteral("Inventário"), QStringLiteral("TfrmInventario"));
    if (pharmacy)
        addTabela(QStringLiteral("Controle de Validades"), QStringLiteral("Tfrmproduto_validade"));
    addTabela(QStringLiteral("Movimentar Estoque"), QStringLiteral("Tfrmproduto_movimentar"));
    addTabela(QStringLiteral("Baixa no Estoque"), QStringLiteral("Tfrmbaixa_estoque"));
    addTabela(QStringLiteral("Serviços"), QStringLiteral("Tfrmservico"));
    addTabela(QStringLiteral("Grupo / Subgrupo"), QStringLiteral("Tfrmgrupo"));
    addTabela(QStringLiteral("Fornecedor"), QStringLiteral("Tfrmfornecedor"));
    addTabela(pharmacy ? QStringLiteral("Laboratórios") : QStringLiteral("Marca / Fabricante"),
              QStringLiteral("Tfrmmarca"));
    addTabela(QStringLiteral("Natureza de Operação - CFOP"), QStringLiteral("Tfrmcfop"));
    addTabela(QStringLiteral("Exportar para arquivo"), QStringLiteral("Tfrmproduto_exportar"));
    addTabela(QStringLiteral("Importar de Arquivo"), QStringLiteral("Tfrmproduto_importar"));
    addTabela(QStringLiteral("Totalizar estoque"), QStringLiteral("Tfrmproduto_total"));
    addTabela(QStringLiteral("Consulta Serial"), QStringLiteral("TfrmProduto_consultaserial"));
    addTabela(QStringLiteral("Atualização de Preços"),
              QStringLiteral("Tfrmproduto_atualizapreco"));
    if (pharmacy)
        addTabela(QStringLiteral("Importação de Preços"),
                  QStringLiteral("Tfrmproduto_farma_preco"));
}

void BoundProductRegister::addTabela(const QString &caption, const QString &className)
{
    QAction *action = m_popmenu1->addAction(caption);
    // The class name is kept as the object name, where the handler that greys out entries reads it
    // back.
    action->setObjectName(className);
    connect(action, &QAction::triggered, this, [this, className] {
        // Stock movement needs the current product, and the import asks for authorisation first;
        // the remaining entries are simply opened by class name.
        if (className == QLatin1String("Tfrmproduto_movimentar")) {
            movimentarEstoque();
            return;
        }
        if (className == QLatin1String("Tfrmproduto_importar")
            && !services().authorise(QStringLiteral("Atualizar Produtos"), 4)) {
            dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        open(className);
    });
}

// Needs a current product, a registry and a record that is not being edited, otherwise it returns
// silently. A refused authorisation is reported.
void BoundProductRegister::movimentarEstoque()
{
    if (code().isEmpty() || !m_forms || isEditing())
        return;
    if (!services().authorise(QStringLiteral("Movimentar Estoque"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    openStockMovement(*m_forms, this, code());
    // The movement window may have changed balances and lists, so the page in view is read again.
    refreshPages();
}

void BoundProductRegister::reports()
{
    open(QStringLiteral("Tfrmlista_produto2"));
}

// --- what the pages show -----------------------------------------------------------------

void BoundProductRegister::currentRecordChanged()
{
    // The reference box is not bound to CODBARRA, so it is filled by hand here. While editing it
    // is left alone, as it may hold text that reaches the field only in saveRecord().
    if (!isEditing())
        m_combocodbarra->setEditText(
            code().isEmpty() ? QString() : dataset().field(QStringLiteral("CODBARRA")).asString());
    showPickerNames();
    refreshPages();
}

// Rewrites every picker label for the current product. An empty code, a closed list or a code that
// is not found gives a blank label, so no name of the previous product remains. locate() moves the
// shared reference list to the row found.
void BoundProductRegister::showPickerNames()
{
    const bool shown = !code().isEmpty();
    for (auto it = m_pickerNames.cbegin(); it != m_pickerNames.cend(); ++it) {
        const QStringList list = m_pickerLists.value(it.key()).split(QLatin1Char('|'));
        QString name;
        db::Dataset &reference = m_modulo.dataset(list.value(0));
        const QString value = shown ? dataset().field(it.key()).asString() : QString();
        if (!value.isEmpty() && reference.isOpen()
            && reference.locate(QStringLiteral("CODIGO"), value))
            name = reference.field(list.value(1)).asString();
        it.value()->setText(name);
    }
}

// Whatever the page shows follows the product; a failure leaves the page as it was.
void BoundProductRegister::refreshPages()
{
    // Reads only the page in view. The others catch up when chosen, because both tab widgets call
    // this method on a change of tab.
    QWidget *page = m_pageView1->currentWidget();
    try {
        if (page == m_stockPage) {
            if (m_pageView2->currentIndex() == 1)
                filtrarEntradas();
            else if (m_pageView2->currentIndex() == 2)
                filtrarSaidas();
            else
                showStock();
        } else if (page == m_pricePage) {
            loadPriceSheet();
        } else if (page == m_photoPage) {
            showPicture();
        } else {
            refreshPage(page);
        }
    } catch (const db::Error &) {
        // Asked on every move of the record: a message each time would stop the browse. The
        // page keeps what it showed.
    }
}

void BoundProductRegister::showStock()
{
    const QString product = code();
    // Without a product an empty balance is shown, not the old figures: the ledger is not asked,
    // quantities read "0,000" and the dates are blank.
    const stock::StockBalance balance = product.isEmpty()
                                            ? stock::StockBalance{}
                                            : stock::Ledger(m_modulo.Conexao, {}).balance(product);
    const auto dateText = [](const QDateTime &d) {
        return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    m_lultima_compra->setText(dateText(balance.ultimaEntrada));
    m_lultima_venda->setText(dateText(balance.ultimaSaida));
    QString nota;
    // The invoice number is read only when the product has a balance; otherwise the label is
    // blank.
    if (balance.exists) {
        nota = db::scalar(m_modulo.Conexao,
                          QStringLiteral("select NOTA_FISCAL from C000100 where CODPRODUTO = ?"),
                          {product})
                   .toString();
    }
    m_lnota->setText(nota);
    m_lestoque_inicial->setText(boundQuantity(balance.estoqueInicial));
    m_lentradas->setText(boundQuantity(balance.entradas));
    m_lsaidas->setText(boundQuantity(balance.saidas));
    m_restoque->setText(boundQuantity(balance.estoqueAtual));
}

void BoundProductRegister::filtrarEntradas()
{
    filtrar(true);
}

void BoundProductRegister::filtrarSaidas()
{
    filtrar(false);
}

// Lists one side's movements of the current product for the typed period and shows their total.
// Database errors are passed on to the caller: the filter button reports them, refreshPages()
// swallows them.
void BoundProductRegister::filtrar(bool entries)
{
    QComboBox *choice = entries ? m_combo_entrada : m_combo_saida;
    db::Dataset &list = entries ? *m_qrmov_entrada : *m_qrmov_saida;
    // The period as the date box reads it; a date that cannot be is refused, never taken as
    // no limit.
    QDate first, last;
    if (!ui::readTypedPeriod(entries ? m_di_entrada : m_di_saida,
                             entries ? m_df_entrada : m_df_saida, QStringLiteral("Período:"),
                             &first, &last))
        return;
    // The first two characters of a choice are its code.
    const int movement = choice->currentIndex() <= 0
                             ? -1
                             : choice->currentText().left(2).trimmed().toInt();
    // movement is -1 for the first choice or none, otherwise the code, such as 13 for "13-ENTRADA
    // PRODUTO ACABADO". The list must be opened first, since the total below is taken from it.
    ProductRegister::openMovements(list, entries, code(), first, last, movement);
    (entries ? m_eentrada : m_esaida)
        ->setText(boundQuantity(ProductRegister::totalQuantity(list)));
}

void BoundProductRegister::loadPriceSheet()
{
    // A sheet being edited is kept. This method runs each time the price tab is shown, and
    // reopening the dataset here would lose the figures typed so far.
    if (m_qrpreco->isEditing())
        return;
    m_qrpreco->close();
    m_qrpreco->clearParams();
    m_qrpreco->setSql(
        QStringLiteral("select * from C000026 where CODPRODUTO = :p order by CODIGO"));
    m_qrpreco->setParam(QStringLiteral("p"), code());
    m_qrpreco->open();
    // If a product has several sheets, the one with the lowest CODIGO is shown.
    m_qrpreco->first();
    m_ptampapreco->setVisible(m_qrpreco->isEmpty());
}

// FOTO holds the path of the picture as UTF-8 bytes, not the image itself. No product, no path or
// an image that cannot be loaded all clear the label.
void BoundProductRegister::showPicture()
{
    const QString path = code().isEmpty()
                             ? QString()
                             : QString::fromUtf8(
                                 dataset().field(QStringLiteral("FOTO")).value().toByteArray());
    const QImage image = path.isEmpty() ? QImage() : Tfrmproduto_foto::imageOf(path.toUtf8());
    if (image.isNull())
        m_foto->clear();
    else
        m_foto->setPixmap(QPixmap::fromImage(image));
}

// Stores the path in the record being edited; it reaches the database with the next save. Outside
// editing, or with an empty name, nothing changes.
void BoundProductRegister::inserirFoto(const QString &file)
{
    if (!isEditing() || file.isEmpty())
        return;
    dataset().field(QStringLiteral("FOTO")).setValue(file.toUtf8());
    showPicture();
}

void BoundProductRegister::excluirFoto()
{
    if (!isEditing())
        return;
    // A null of the byte array type is set, so the column becomes null and not an empty value.
    dataset().field(QStringLiteral("FOTO")).setValue(QVariant(QMetaType(QMetaType::QByteArray)));
    m_foto->clear();
}

// --- the price sheet -----------------------------------------------------------------------

bool BoundProductRegister::ensureEditing()
{
    // alterar() may leave the record as it was, so the answer is the mode found afterwards and not
    // the fact that it was called. Callers must stop on false.
    if (!isEditing())
        alterar();
    return isEditing();
}

bool BoundProductRegister::sheetEditing() const
{
    return m_qrpreco->isOpen() && m_qrpreco->isEditing();
}

// Collects the sheet's columns for the calculation. Pending edits are flushed first, so that a
// figure still in its box counts, and the columns are those registered in m_priceEdits.
SimplePrice BoundProductRegister::sheet() const
{
    m_qrpreco->flushEdits();
    QVariantMap columns;
    for (const QString &name : m_priceEdits.keys())
        columns.insert(name, m_qrpreco->field(name).value());
    return SimplePrice::fromColumns(columns);
}

void BoundProductRegister::setSheet(const SimplePrice &sheet)
{
    const QVariantMap columns = sheet.columns();
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        // Only values that differ are written, which leaves unchanged fields alone. A null reads
        // as 0.0 and would pass as equal to a computed 0, so the null test makes sure the zero is
        // stored.
        if (m_qrpreco->field(it.key()).value().toDouble() != it.value().toDouble()
            || m_qrpreco->field(it.key()).isNull())
            m_qrpreco->field(it.key()).setValue(it.value());
    }
}

// Starts a price sheet for the current product, putting the product into edit mode if needed. The
// new row stays unsaved in m_qrpreco until saveRecord() stores it with the product or
// afterCancelled() drops it.
void BoundProductRegister::criarCalculo()
{
    if (code().isEmpty() || !ensureEditing())
        return;
    try {
        // F5 can be pressed before the price tab was ever shown, when the sheet dataset is still
        // closed.
        if (!m_qrpreco->isOpen())
            loadPriceSheet();
        // A sheet already being edited is kept; a second F5 adds no further row.
        if (sheetEditing())
            return;
        const double custo = dataset().field(QStringLiteral("PRECOCUSTO")).asDouble();
        m_qrpreco->append();
        m_qrpreco->field(QStringLiteral("CODIGO"))
            .setValue(services().takeCode(QStringLiteral("000026")));
        m_qrpreco->field(QStringLiteral("CODPRODUTO")).setValue(code());
        // Both cost figures start from the product's cost: with PRECOCUSTO 10 the last purchase
        // and the purchase cost are 10 each.
        m_qrpreco->field(QStringLiteral("VALOR_ULTIMA_COMPRA")).setValue(custo);
        m_qrpreco->field(QStringLiteral("CUSTO_COMPRA")).setValue(custo);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Changing the tab calls loadPriceSheet(), which returns at once because the new row is being
    // edited. The append therefore has to come before this line.
    m_pageView1->setCurrentIndex(1);
    m_ptampapreco->hide();
    m_priceEdits.value(QStringLiteral("VALOR_ULTIMA_COMPRA"))->setFocus();
}

// Recalculates after the last purchase value or the added expenses were left. The result is
// written back only when costLeft() answers true.
void BoundProductRegister::custoCompraSaiu()
{
    if (!sheetEditing())
        return;
    SimplePrice s = sheet();
    if (simpleprice::costLeft(s))
        setSheet(s);
}

// The same step for the percentages: eventFilter() calls it when a box of percentColumns() is
// left, and the sheet is written back only if percentLeft() answers true.
void BoundProductRegister::percentualSaiu()
{
    if (!sheetEditing())
        return;
    SimplePrice s = sheet();
    if (simpleprice::percentLeft(s))
        setSheet(s);
}

// Copies the sheet's sale price and purchase cost to the product. They are only set in the record
// being edited, so saving or cancelling the product still decides. An empty sheet is accepted only
// while its first row is being typed.
void BoundProductRegister::atualizarPrecoVenda()
{
    if (!m_qrpreco->isOpen() || (m_qrpreco->isEmpty() && !sheetEditing()))
        return;
    if (!ensureEditing())
        return;
    m_qrpreco->flushEdits();
    dataset()
        .field(QStringLiteral("PRECOVENDA"))
        .setValue(m_qrpreco->field(QStringLiteral("PRECO_VENDA")).asDouble());
    dataset()
        .field(QStringLiteral("PRECOCUSTO"))
        .setValue(m_qrpreco->field(QStringLiteral("CUSTO_COMPRA")).asDouble());
}

// --- field rules --------------------------------------------------------------------------

bool BoundProductRegister::eventFilter(QObject *watched, QEvent *event)
{
    // The rules may open a message or move the focus, which makes further focus-out events.
    // m_leaving stops those from starting a second rule inside the first.
    if (isEditing() && !m_leaving && boundLeaving(event)) {
        m_leaving = true;
        if (watched == m_combocodbarra->lineEdit())
            sairReferencia();
        else if (watched == m_eproduto)
            sairDescricao();
        else if (watched == m_eunidade)
            sairUnidade();
        else if (watched == m_ealiquota)
            sairAliquota();
        else if (watched == m_priceEdits.value(QStringLiteral("VALOR_ULTIMA_COMPRA"))
                 || watched == m_priceEdits.value(QStringLiteral("FRETE_IPI_OUTRAS")))
            custoCompraSaiu();
        else {
            // A column without a box gives a null pointer from value(), which never equals the
            // watched object.
            for (const QString &column : simpleprice::percentColumns()) {
                if (watched == m_priceEdits.value(column)) {
                    percentualSaiu();
                    break;
                }
            }
        }
        m_leaving = false;
    }
    // Narrowed on entering the subgroup box, so that the list follows the group chosen just
    // before.
    if (event->type() == QEvent::FocusIn
        && watched == m_pickers.value(QStringLiteral("CODSUBGRUPO")))
        narrowSubgroups();
    // Return in the CST box is used up here; cstEnter() checks the code and moves the focus
    // itself. Returning true keeps the key from the box and from the dialog.
    if (event->type() == QEvent::KeyPress && watched == m_ecst
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return && isEditing()) {
        cstEnter();
        return true;
    }
    return ui::RegisterWindow::eventFilter(watched, event);
}

// Offers the product's own code as reference, without leading zeros: "000123" gives "123". A
// reference already typed is kept, and a code that is not a number leaves the box empty.
void BoundProductRegister::fillEmptyReference()
{
    if (!m_combocodbarra->currentText().trimmed().isEmpty())
        return;
    bool ok = false;
    const qlonglong number = code().toLongLong(&ok);
    if (ok)
        m_combocodbarra->setEditText(QString::number(number));
}

QString BoundProductRegister::otherWithBarcode(const QString &barcode) const
{
    return ProductReads(m_modulo.Conexao).barcodeHolder(barcode, code());
}

std::optional<ProductFound> BoundProductRegister::sameName(const QString &name) const
{
    return ProductReads(m_modulo.Conexao).withName(name, code());
}

// "No" is the default button, so a hasty Enter does not accept the repeated name.
bool BoundProductRegister::askDuplicateName(const ProductFound &other) const
{
    return dialogs::question(QStringLiteral("Atenção"), sameNameQuestion(other),
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
           == dialogs::Button::Yes;
}

// True only for the text "1". A configuration that is absent, closed or empty, or that lacks the
// column, counts as switched off.
bool BoundProductRegister::configFlag(const char *column) const
{
    db::Dataset *config = m_modulo.qrconfig;
    return config && config->isOpen() && !config->isEmpty()
           && config->hasField(QString::fromLatin1(column))
           && config->field(QString::fromLatin1(column)).asString() == QLatin1String("1");
}

// The insert is given up and the list stands on that product.
void BoundProductRegister::cancelInsertOn(const QString &codigo)
{
    // The cancel has to come first, because posicionar() refuses to move while a record is being
    // edited. The move is queued so that it runs after the handlers now in progress.
    cancelar();
    QMetaObject::invokeMethod(
        this, [this, codigo] { posicionar(codigo); }, Qt::QueuedConnection);
}

// Answers whether the user may go on. A unit of spaces counts as missing; the user is told and the
// focus goes back to the box. Outside editing there is nothing to check.
bool BoundProductRegister::sairUnidade()
{
    if (!isEditing())
        return true;
    dataset().flushEdits();
    if (!dataset().field(QStringLiteral("UNIDADE")).asString().trimmed().isEmpty())
        return true;
    dialogs::information(QString(), QStringLiteral("Favor Informar a Unidade do Produto..."));
    m_eunidade->setFocus();
    return false;
}

// Checks the rate against kBoundRates. A refused rate is set to 0, which is itself in the list, so
// leaving the box again passes.
bool BoundProductRegister::sairAliquota()
{
    if (!isEditing())
        return true;
    dataset().flushEdits();
    const double rate = dataset().field(QStringLiteral("ALIQUOTA")).asDouble();
    for (int allowed : kBoundRates) {
        if (rate == allowed)
            return true;
    }
    dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Aliquota fora da faixa!"));
    dataset().field(QStringLiteral("ALIQUOTA")).setValue(0);
    m_ealiquota->setFocus();
    return false;
}

// Accepts a CST that exists; otherwise opens the look-up window. An empty code, an unknown one and
// a failed query are treated alike. Either way the focus ends on the rate.
void BoundProductRegister::cstEnter()
{
    if (!isEditing())
        return;
    dataset().flushEdits();
    const QString typed = dataset().field(QStringLiteral("CST")).asString().trimmed();
    bool found = false;
    try {
        found = !typed.isEmpty() && TaxCodes(m_modulo.Conexao).cstExists(typed);
    } catch (const db::Error &) {
        // Not known to be there: the look-up is offered.
    }
    if (!found && m_forms) {
        // The loc_ members of the module carry the answer back from the look-up. They are cleared
        // first so that an earlier search cannot be taken for this one; if none comes back, CST is
        // set empty.
        m_modulo.loc_sql.clear();
        m_modulo.loc_retorno1.clear();
        m_forms->open(QStringLiteral("Tfrmxloc_cst"), this);
        dataset().field(QStringLiteral("CST")).setValue(m_modulo.loc_retorno1);
    }
    m_ealiquota->setFocus();
}

// --- life cycle ---------------------------------------------------------------------------

void BoundProductRegister::newRecord()
{
    // Fills the defaults of a new product. The inventory date is the last day of the previous
    // year, so a product created in 2024 gets 31/12/2023, with stock and cost at zero.
    db::Dataset &p = dataset();
    const auto set = [&p](const char *column, const QVariant &value) {
        p.field(QString::fromLatin1(column)).setValue(value);
    };
    set("UNIDADE", QStringLiteral("UN"));
    if (setsDefaultGroup())
        set("CODGRUPO", QStringLiteral("000001"));
    set("ESTOQUE", 0);
    set("CST", QStringLiteral("000"));
    set("ALIQUOTA", 17);
    set("SITUACAO", 0);
    set("USA_BALANCA", 2);
    set("USA_SERIAL", 0);
    set("USA_GRADE", 0);
    // Not null in the table; the counter sale reads 2 as "price times quantity".
    set("INVERTE_PRECO_QTD", 2);
    set("TIPO", defaultTipo());
    set("DATA_INVENTARIO", QDateTime(QDate(QDate::currentDate().year() - 1, 12, 31), QTime()));
    set("CUSTO_INVENTARIO", 0);
    set("ESTOQUE_INVENTARIO", 0);
    set("DATA_CADASTRO", QDateTime(QDate::currentDate(), QTime()));
    m_precoAntes = 0.0;
    // Kept so that validate() can put the proposed code back if the user empties the box.
    m_codigoProposto = p.field(QStringLiteral("CODIGO")).asString();
}

// Prepares the window for a new product. The opening stock box is shown here and hidden again when
// modeChanged() leaves editing, so it never appears for a saved product. Both tab widgets go to
// their first page, where that box is.
void BoundProductRegister::inclusionStarted()
{
    m_combocodbarra->setEditText(QString());
    m_eestoque->clear();
    m_lestoque_inicial_caption->show();
    m_eestoque->show();
    m_pageView1->setCurrentIndex(0);
    m_pageView2->setCurrentIndex(0);
    m_combocodbarra->setFocus();
}

QWidget *BoundProductRegister::firstField() const
{
    return m_combocodbarra;
}

// Brings the boxes in line with the mode: those in m_editables are usable only while editing, and
// the code only while inserting.
void BoundProductRegister::modeChanged(Mode mode)
{
    const bool editing = mode == Mode::Edit;
    for (QWidget *w : std::as_const(m_editables))
        w->setEnabled(editing);
    m_numbers.forget();
    // A new product may take a free code typed over the one proposed; a saved one keeps its.
    const bool inserting = editing && dataset().state() == db::DatasetState::Insert;
    m_ecodigo->setReadOnly(!inserting);
    m_ecodigo->setFocusPolicy(inserting ? Qt::StrongFocus : Qt::NoFocus);
    if (editing) {
        m_register->beginEdit();
        if (dataset().state() == db::DatasetState::Edit) {
            // The price before the change; saveRecord() compares it with the new one. For an
            // insert newRecord() has set it to 0.
            m_precoAntes = dataset().field(QStringLiteral("PRECOVENDA")).asDouble();
            m_combocodbarra->setEditText(dataset().field(QStringLiteral("CODBARRA")).asString());
        }
    } else {
        m_lestoque_inicial_caption->hide();
        m_eestoque->hide();
    }
}

// Runs the checks before a save, stopping at the first that fails: number boxes, then name and
// price, then the register's own rules. Pending edits of product and sheet are flushed first, so
// that the checks see what is on the screen.
bool BoundProductRegister::validate()
{
    db::Dataset &p = dataset();
    p.flushEdits();
    if (m_qrpreco->isEditing())
        m_qrpreco->flushEdits();
    if (!m_numbers.check())
        return false;
    if (p.state() == db::DatasetState::Insert) {
        // A code typed away leaves the one proposed.
        const QString typed = p.field(QStringLiteral("CODIGO")).asString().trimmed();
        p.field(QStringLiteral("CODIGO"))
            .setValue(typed.isEmpty() ? m_codigoProposto : ui::zeroFill(typed));
    }
    ProductRegister::Draft entries;
    entries.salePrice = p.field(QStringLiteral("PRECOVENDA")).asDouble();
    entries.name = p.field(QStringLiteral("PRODUTO")).asString();
    // Only one refusal is reported at a time. For the sale price the tabs are first turned to the
    // page holding its box, as a hidden box cannot take the focus; any other refusal goes to the
    // name.
    if (const auto refusal = m_register->check(entries, ProductRegister::kEntryRules)) {
        dialogs::information(QString(), refusal->message);
        if (refusal->rule == ProductRegister::SalePrice) {
            m_pageView1->setCurrentIndex(0);
            m_pageView2->setCurrentIndex(0);
            m_evenda->setFocus();
        } else {
            m_eproduto->setFocus();
        }
        return false;
    }
    return passesRegisterRules();
}

// The reference is passed from the box, since CODBARRA is not filled until saveRecord(). The two
// boxes go along with the values, and the last value tells the rules whether the product is new.
bool BoundProductRegister::passesRegisterRules()
{
    return passesProductRules(*m_register,
                              {ui::zeroFill(code()), m_combocodbarra->currentText(),
                               ProductRegister::repeatedBarcodeAllowed(m_modulo.qrconfig),
                               dataset().state() == db::DatasetState::Insert},
                              m_combocodbarra, m_ecodigo);
}

// Completes the record and lets ProductRegister store it with the price sheet, the opening stock
// and the log text. False means nothing was saved and the window stays in edit mode.
bool BoundProductRegister::saveRecord()
{
    db::Dataset &p = dataset();
    const bool inserting = p.state() == db::DatasetState::Insert;
    const QString product = ui::zeroFill(code());
    p.field(QStringLiteral("CODIGO")).setValue(product);
    const double venda = p.field(QStringLiteral("PRECOVENDA")).asDouble();
    // The repricing date changes only with the price: 10 to 12 sets today, 10 to 10 keeps the old
    // date. A new product always gets today's.
    if (inserting || venda != m_precoAntes)
        p.field(QStringLiteral("DATA_REMARCACAO_VENDA"))
            .setValue(QDateTime(QDate::currentDate(), QTime()));
    // The reference box is unbound, so this is where its text enters the record, without
    // surrounding spaces.
    p.field(QStringLiteral("CODBARRA")).setValue(m_combocodbarra->currentText().trimmed());
    // Checked by validate(): a number or blank.
    const double opening = inserting ? m_numbers.read(m_eestoque) : 0.0;
    // The record keeps the opening figure; the balance follows from its movement.
    if (inserting)
        p.field(QStringLiteral("ESTOQUE")).setValue(opening);
    // The register's last word before anything is stored; false stops the save.
    if (!beforePost())
        return false;
    // A copy of every field as it stands now, after beforePost(), so that a failed save can be put
    // back on the screen with its changes.
    QVariantMap typed;
    for (const QString &name : p.fieldNames())
        typed.insert(name, p.field(name).value());
    ProductRegister::Save what;
    what.saved = [this](const QVariantMap &row, bool inserted) {
        exportSavedProduct(m_modulo, services(), row, inserted);
    };
    // The sheet goes to save() with the product, so the two are stored by the same call.
    what.sideRows = {m_qrpreco.get()};
    what.openingStock = opening;
    if (logsChanges())
        what.logText = userLogText(inserting ? 1 : 2);
    try {
        if (!m_register->save(p, what))
            return false;
    } catch (const db::Error &error) {
        // Back to what the user typed; nothing of the save is left in the database.
        recoverFailedSave(p, inserting, product, typed);
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

// Returns to the first page, redraws it from the saved record and puts the focus on the insert
// button, ready for the next product.
void BoundProductRegister::afterSaved(bool)
{
    m_pageView1->setCurrentIndex(0);
    m_pageView2->setCurrentIndex(0);
    currentRecordChanged();
    if (QPushButton *b = button(QStringLiteral("bincluir")))
        b->setFocus();
    if (m_closeAfter) {
        m_modulo.modo_cadastro_produto = QStringLiteral("0");
        // Queued, so the window closes only after the save now in progress has returned.
        QMetaObject::invokeMethod(
            this, [this] { QDialog::accept(); }, Qt::QueuedConnection);
    }
}

// Drops an unsaved price sheet and tells ProductRegister that the edit begun in modeChanged() is
// over. The redraw is queued, so it runs after the cancel has finished.
void BoundProductRegister::afterCancelled(bool, const QString &)
{
    if (m_qrpreco->isEditing())
        m_qrpreco->cancel();
    try {
        m_register->cancelEdit();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_pageView1->setCurrentIndex(0);
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A window opened for one product closes on cancel as well, so the refresh below is
            // not needed.
            if (m_closeAfter) {
                m_modulo.modo_cadastro_produto = QStringLiteral("0");
                QDialog::reject();
                return;
            }
            try {
                if (m_qrpreco->isOpen())
                    m_qrpreco->refresh();
            } catch (const db::Error &) {
                // The sheet is read again whenever its page is shown (loadPriceSheet).
            }
            currentRecordChanged();
        },
        Qt::QueuedConnection);
}

// The kinds used here are 1 for an insert, 2 for a change and 3 for a deletion. A register that
// does not log its changes gets an empty text.
QString BoundProductRegister::userLogText(int kind) const
{
    return logsChanges()
               ? productLogText(kind, dataset().field(QStringLiteral("PRODUTO")).asString())
               : QString();
}

QString BoundProductRegister::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir PRODUTO");
}

// Only the answer Delete lets the removal go on. Inactivated means the product was kept and marked
// inactive, so the list is read again to show it and the deletion stops there.
bool BoundProductRegister::mayDelete()
{
    const DeletionCheck check = checkProductDeletion(*m_register, code());
    if (check == DeletionCheck::Inactivated) {
        try {
            dataset().refresh();
        } catch (const db::Error &error) {
            // The product is inactive; the list shown still has it as it was.
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    return check == DeletionCheck::Delete;
}

bool BoundProductRegister::removeRecord()
{
    // Code and name are copied first, because after the refresh the dataset stands on another
    // product, while afterDeleted() still needs those of the deleted one.
    const QString product = code();
    const QString name = dataset().field(QStringLiteral("PRODUTO")).asString();
    try {
        deleteProduct(m_modulo.Conexao, services(), product, userLogText(3));
        dataset().refresh();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    afterDeleted(product, name);
    return true;
}

} // namespace kd::catalogue
