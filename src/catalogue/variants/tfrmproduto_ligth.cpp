/*
 * Shows one product of table C000025 in a window of boxes, lets the user search for, add, change
 * and delete products, and writes the boxes back to the dataset row. A search or a move in the
 * list makes a row current, bcadastroClick copies that row into the boxes, and the edit then works
 * on the boxes alone until validate passes and saveRecord copies them back. The product code in
 * its read-only box is the key that the names, stock figures, movement lists and extra barcodes
 * are read by, so it has to be filled before any of them. While an edit is open, the event filter
 * runs a rule as the user leaves certain boxes, and focusing the search box cancels the edit.
 * Saving, barcode checks and deletion go through the shared product register code, so this class
 * mainly holds screen state and the order of calls.
 */
#include "catalogue/variants/tfrmproduto_ligth.h"

#include "catalogue/product/productedit.h"
#include "catalogue/product/productreads.h"
#include "catalogue/product/productrefusal.h"
#include "catalogue/product/productregister.h"
#include "catalogue/product/productrepository.h"
#include "catalogue/product/tfrmloc_produto_ligth.h"
#include "catalogue/tools/tfrmproduto_foto.h"
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "stock/ledger/ledger.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// Read failures in the display routines go here instead of to a dialog, because those routines run
// on every move through the list.
Q_LOGGING_CATEGORY(ligthLog, "kardomir.catalogue.ligth")

const QLocale &brazil()
{
    // Built once on first use and shared afterwards. It gives a comma for decimals and a dot for
    // thousands, whatever the locale of the machine.
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Quantities carry three decimals: 1234.5 becomes "1.234,500".
QString ligthQuantity(double value)
{
    return brazil().toString(value, 'f', 3);
}

// Money carries two decimals: 1234.5 becomes "1.234,50".
QString ligthMoney(double value)
{
    return brazil().toString(value, 'f', 2);
}

// A null or unreadable value gives an empty text, so an unset date column shows as a blank box and
// not as an invalid date.
QString ligthDateText(const QVariant &value)
{
    const QDateTime when = value.toDateTime();
    return when.isValid() ? when.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A date box: a blank box is no date, and so is one that does not read (the save refuses it
// by its caption before anything is stored).
QVariant ligthDate(const ui::DateBox *box)
{
    // Stays invalid if the box is blank or its text makes date() throw, and both cases then end in
    // the same null value below.
    QDate day;
    try {
        day = box->date();
    } catch (const text::DateError &) {
    }
    // No date is returned as a null that still has the date-time type, so it can be assigned to a
    // date column and tested with isNull(). A real day is stored at midnight, because Qt gives a
    // valid date with no time the start of the day.
    return day.isValid() ? QVariant(QDateTime(day, QTime()))
                         : QVariant(QMetaType(QMetaType::QDateTime));
}

// The caption goes into the box itself, so that a refused date can be named to the user by the
// label he sees.
ui::DateBox *ligthDateBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new ui::DateBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// "Classificação": what each item stores; the third is the raw material of production.
const char *const kTipoItems[] = {"VENDA", "CONSUMO", "MATÉRIA-PRIMA", "IMOBILIZADO"};
// Runs parallel to kTipoItems: the combo index picks the stored text, so both arrays must keep the
// same length and order. Index 2 shows "MATÉRIA-PRIMA" and stores "Materia-Prima".
const char *const kTipoStored[] = {"VENDA", "CONSUMO", "Materia-Prima", "IMOBILIZADO"};

// The ICMS rates that sairAliquota accepts. They are whole numbers, so comparing them with a typed
// double is exact.
const int kRates[] = {0, 7, 12, 17, 18, 25, 27};

// filtrar reads the movement number from the first two characters of the chosen text, so a new
// item must put its number there: "1 - COMPRA" gives 1 and "10-ACERTO ESTOQUE" gives 10. The first
// item must remain the one without a filter, because it is recognised by its index.
const char *const kLigthEntries[] = {
    "** TODAS AS ENTRADAS **",    "0 - IMPLANTAÇÃO DE SALDO",   "1 - COMPRA",
    "7 - DEVOL.DE VENDA",         "8 - RETORNO SERIAL",         "10-ACERTO ESTOQUE",
    "13-ENTRADA PRODUTO ACABADO", "16-ENTRADA DA RENTABILIDADE"};
const char *const kLigthExits[] = {"** TODAS AS SAÍDAS **",
                                   "2 - VENDA",
                                   "3 - DEVOL.DE COMPRA",
                                   "4 - SAÍDA",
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
                                   "99-SEM BAIXA DE ESTOQUE"};

// Makes a named line edit; with upper set, typed text turns to capitals as it is entered. The
// handler listens to textEdited, which setText does not emit, so it cannot call itself.
QLineEdit *ligthBox(QWidget *parent, const char *name, bool upper = false)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (upper)
        QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
            // setText moves the cursor to the end, so its place is kept and put back; otherwise
            // typing in the middle of a word would jump to the end after one letter.
            const int at = box->cursorPosition();
            box->setText(text.toUpper());
            box->setCursorPosition(at);
        });
    return box;
}

QPushButton *ligthButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, push buttons are auto-default, and Enter in a line edit would press one of
    // them. Enter is needed here for the search and for adding a barcode.
    b->setAutoDefault(false);
    return b;
}

// Creates the main dataset before the window exists, because the base class takes it as a
// constructor argument. It has no owner yet; the constructor body gives it one.
db::Dataset &newLigthQuery(db::Connection &connection)
{
    auto *query = new db::Dataset(connection);
    query->setObjectName(QStringLiteral("qrproduto"));
    query->setTable(QStringLiteral("C000025"));
    query->setKeyFields({QStringLiteral("CODIGO")});
    return *query;
}

} // namespace

// The base class is built before the members, so the connection is taken from the modulo argument
// and not from m_modulo. The dataset is still closed when the constructor ends; openDataset fills
// it.
Tfrmproduto_ligth::Tfrmproduto_ligth(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                     ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, newLigthQuery(modulo.Conexao), QStringLiteral("Produto_ligth"),
                         owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_qrcodbarra(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qroperator(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrmov_entrada(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrmov_saida(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_register(std::make_unique<ProductRegister>(modulo.Conexao, [this](const QString &counter) {
        // Gives the register its new codes through the window's services; the lambda runs when a
        // code is wanted, not here.
        return this->services().takeCode(counter);
    }))
{
    m_register->setLogWriter(
        [this](const QString &text, int kind) { this->services().writeUserLog(text, kind); });
    setObjectName(QStringLiteral("frmproduto_ligth"));
    setWindowTitle(QStringLiteral("PRODUTO SUPER | Ficha de Cadastro"));
    // Hands the dataset made by newLigthQuery to the window, which deletes it along with its other
    // children.
    dataset().setParent(this);
    m_qrcodbarra->setObjectName(QStringLiteral("qrcodbarra"));
    m_qroperator->setObjectName(QStringLiteral("qroperator"));
    // Each move to another row redraws the boxes through currentRecordChanged. Setting this before
    // buildWindow does no harm, as no row can be scrolled to until openDataset runs.
    dataset().setAfterScroll([this](db::Dataset &) { currentRecordChanged(); });
    buildWindow();
    // The boxes that must hold a number. validate checks them together, and later reads go through
    // m_numbers, so a new numeric box has to be added here as well. The shelf life and the recipe
    // code are left out because they are stored as text.
    m_numbers.add(m_ealiq, QStringLiteral("Alíquota"));
    m_numbers.add(m_ecusto, QStringLiteral("Custo"));
    m_numbers.add(m_evenda, QStringLiteral("Venda"));
    m_numbers.add(m_epreco_promocao, QStringLiteral("Preço Promoção"));
    m_numbers.add(m_eestoque, QStringLiteral("Estoque Inicial"));
    resize(1000, 720);
}

Tfrmproduto_ligth::~Tfrmproduto_ligth()
{
    // Child widgets are destroyed by the base class, after the members of this class are gone.
    // Blocking their signals keeps a late one, such as a page change, from running a handler on
    // members that no longer exist.
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
    dataset().close();
}

// Returns the code on screen, not the one in the dataset. It is empty when no product is shown,
// and callers test for that before they query; during an insertion it is the code just assigned.
QString Tfrmproduto_ligth::code() const
{
    return m_ecodigo->text();
}

// --- building ----------------------------------------------------------------------------

void Tfrmproduto_ligth::buildWindow()
{
    // The search strip is created first but joins the layout further down, once the page view has
    // taken the place of the base window's area.
    auto *search = new QWidget(this);
    search->setObjectName(QStringLiteral("Panel2"));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->addWidget(new QLabel(QStringLiteral("F10 |  Pesquisar por:"), search));
    m_elocalizar = ligthBox(search, "elocalizar");
    // The filter lets eventFilter notice the focus coming back here during an edit and cancel that
    // edit.
    m_elocalizar->installEventFilter(this);
    searchRow->addWidget(m_elocalizar, 1);
    m_combo_referencia = new QComboBox(search);
    m_combo_referencia->setObjectName(QStringLiteral("combo_referencia"));
    // The order matters: pesquisar treats index 1, PARTE, as a search inside the name and any
    // other index as a search from its start.
    m_combo_referencia->addItems({QStringLiteral("INÍCIO"), QStringLiteral("PARTE")});
    searchRow->addWidget(m_combo_referencia);
    connect(m_elocalizar, &QLineEdit::returnPressed, this, &Tfrmproduto_ligth::pesquisar);

    // The record page is the edit area; photo and history lie beside it, so that the
    // history works while browsing.
    auto *record = new QVBoxLayout(pficha());
    record->setContentsMargins(0, 0, 0, 0);
    record->addWidget(buildRecordPage());
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    // The grandparent of the edit area is moved as a whole, so everything the base window put
    // around pficha() goes with it into the first page.
    QWidget *area = pficha()->parentWidget() ? pficha()->parentWidget()->parentWidget() : nullptr;
    m_pageView = new QTabWidget(this);
    m_pageView->setObjectName(QStringLiteral("PageView1"));
    // This page must be added before the photo and the history: the shortcuts, the page handler
    // and every setCurrentIndex(0) count on the order record 0, photo 1, history 2.
    if (layout && area) {
        layout->removeWidget(area);
        m_pageView->addTab(area, QStringLiteral("F5 | Cadastro "));
        // Both inserts use position 0, so the one done last ends on top: the search strip first,
        // the pages under it.
        layout->insertWidget(0, m_pageView, 1);
        layout->insertWidget(0, search);
    }
    m_pageView->addTab(buildPhotoPage(), QStringLiteral("Foto"));
    m_pageView->addTab(buildHistoryPage(), QStringLiteral("F9 | Histórico/Estoque "));
    // Photo and movements are read when their page is opened, which spares these reads on each
    // move through the list. The connection is made after the pages are added, since adding the
    // first one already emits currentChanged.
    connect(m_pageView, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            showPicture();
        else if (page == 2)
            filtrar(m_historyPages->currentIndex() == 0);
    });
    // The keys are the ones written in the page captions: F5 opens page 0 and F9 page 2.
    for (const auto &[key, page] : {std::pair{Qt::Key_F5, 0}, std::pair{Qt::Key_F9, 2}}) {
        auto *show = new QAction(this);
        show->setShortcut(key);
        connect(show, &QAction::triggered, this,
                [this, page] { m_pageView->setCurrentIndex(page); });
        // A shortcut works only while its action belongs to a widget; attached to the window, it
        // answers from any box in it.
        QWidget::addAction(show);
    }

    // The menu has to exist before the button below takes it. The record page opens the same menu
    // on a right click.
    buildFunctionsMenu();
    auto *functions = ligthButton(this, "LMDButton1", QStringLiteral("Funções"));
    functions->setMenu(m_popupMenu1);
    auto *supplierCodes = ligthButton(this, "bfornecedor_codigo",
                                      QStringLiteral("Ref. Fornecedor"));
    // Needs the form registry and a product on screen; with either missing the click does nothing.
    connect(supplierCodes, &QPushButton::clicked, this, [this] {
        if (!m_forms || code().isEmpty())
            return;
        openSupplierCodes(*m_forms, this, code(), m_eproduto->text());
    });
    // The button bar belongs to the base window and is reached through its bincluir button. If
    // that button or a box layout is not found, the two extra buttons stay out of the bar.
    if (auto *bar = button(QStringLiteral("bincluir"))
                        ? button(QStringLiteral("bincluir"))->parentWidget()
                        : nullptr) {
        if (auto *row = qobject_cast<QBoxLayout *>(bar->layout())) {
            // Inserting at count - 1 puts a widget before the last item of the bar. The second
            // insert counts again, so the order becomes Funções, Ref. Fornecedor, then the item
            // that was last.
            row->insertWidget(row->count() - 1, functions);
            row->insertWidget(row->count() - 1, supplierCodes);
        }
    }

    // Editing menu: F11 deletes the selected extra barcode, F6 shows them.
    auto *del = editMenu()->addAction(QStringLiteral("Excluir Código"));
    del->setShortcut(Qt::Key_F11);
    connect(del, &QAction::triggered, this, &Tfrmproduto_ligth::excluirCodigo);
    auto *see = editMenu()->addAction(QStringLiteral("Ver Códigos"));
    see->setShortcut(Qt::Key_F6);
    connect(see, &QAction::triggered, this, &Tfrmproduto_ligth::verCodigos);
    // Both actions are attached to the window too, so F11 and F6 work with the menu closed. The
    // slots therefore check for themselves whether the key means anything at that moment.
    QWidget::addAction(del);
    QWidget::addAction(see);
}

// Lays out the edit boxes on one grid with a running row counter: a label called with ++row opens
// the next row, and the widgets after it reuse row. A line inserted in the middle moves the rest
// down by itself.
QWidget *Tfrmproduto_ligth::buildRecordPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pprincipal"));
    auto *grid = new QGridLayout(page);
    int row = 0;
    const auto label = [&](const QString &text, int r, int c) {
        grid->addWidget(new QLabel(text, page), r, c);
    };

    label(QStringLiteral("Código:"), row, 0);
    m_ecodigo = ligthBox(page, "ecodigo");
    // The code is never typed: it comes from the row or from the counter. Without focus, the Tab
    // key passes it by.
    m_ecodigo->setReadOnly(true);
    m_ecodigo->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_ecodigo, row, 1);
    label(QStringLiteral("Cód.Barras:"), row, 2);
    m_combocodbarra = new QComboBox(page);
    m_combocodbarra->setObjectName(QStringLiteral("combocodbarra"));
    // The combo is used as a text box with one ready choice. NoInsert keeps typed barcodes from
    // piling up in its list, and index -1 starts it empty.
    m_combocodbarra->setEditable(true);
    m_combocodbarra->setInsertPolicy(QComboBox::NoInsert);
    m_combocodbarra->addItem(QStringLiteral("VARIOS"));
    m_combocodbarra->setCurrentIndex(-1);
    m_combocodbarra->lineEdit()->setObjectName(QStringLiteral("ecodbarra"));
    // Capitals matter here because the text is compared with "VARIOS" as it stands: a typed
    // "varios" has to match.
    connect(m_combocodbarra->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &t) { m_combocodbarra->lineEdit()->setText(t.toUpper()); });
    m_combocodbarra->lineEdit()->installEventFilter(this);
    grid->addWidget(m_combocodbarra, row, 3);
    auto *bcodigo = ligthButton(page, "bcodigo", QStringLiteral("Ver Códigos"));
    connect(bcodigo, &QPushButton::clicked, this, &Tfrmproduto_ligth::verCodigos);
    // Shown only while the barcode reads VARIOS, the state in which the product's barcodes are
    // kept in the separate list.
    bcodigo->hide();
    m_bcodigo = bcodigo;
    grid->addWidget(bcodigo, row, 4);
    label(QStringLiteral("Classificação:"), ++row, 0);
    m_combo_tipo = new QComboBox(page);
    m_combo_tipo->setObjectName(QStringLiteral("combo_tipo"));
    for (const char *item : kTipoItems)
        m_combo_tipo->addItem(QString::fromUtf8(item));
    grid->addWidget(m_combo_tipo, row, 1);
    label(QStringLiteral("Data Cad.:"), row, 2);
    m_edata_cadastro = ligthDateBox(page, "edata_cadastro", QStringLiteral("Data Cad.:"));
    m_edata_cadastro->installEventFilter(this);
    grid->addWidget(m_edata_cadastro, row, 3);
    setEnterTarget(m_combo_tipo, m_edata_cadastro);

    label(QStringLiteral("Produto:"), ++row, 0);
    m_eproduto = ligthBox(page, "eproduto", true);
    m_eproduto->installEventFilter(this);
    grid->addWidget(m_eproduto, row, 1, 1, 4);
    label(QStringLiteral("Unidade:"), ++row, 0);
    m_eunidade = ligthBox(page, "eunidade", true);
    m_eunidade->installEventFilter(this);
    grid->addWidget(m_eunidade, row, 1);
    label(QStringLiteral("CST:"), row, 2);
    m_ecst = ligthBox(page, "ECST");
    m_ecst->installEventFilter(this);
    grid->addWidget(m_ecst, row, 3);
    // The name boxes beside the CST, section and supplier codes are display only. showNames and
    // the leaving rules fill them, and the save stores the code alone.
    m_enome_cst = ligthBox(page, "enome_cst");
    m_enome_cst->setReadOnly(true);
    m_enome_cst->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_enome_cst, row, 4);
    label(QStringLiteral("Alíquota ICMS:"), ++row, 0);
    m_ealiq = ligthBox(page, "ealiq");
    m_ealiq->installEventFilter(this);
    grid->addWidget(m_ealiq, row, 1);
    label(QStringLiteral("Pis/Cofins:"), row, 2);
    m_episcofins = new QComboBox(page);
    m_episcofins->setObjectName(QStringLiteral("episcofins"));
    // bcadastroClick relies on S being index 0 and N index 1. The combo starts with no choice,
    // which validate would refuse.
    m_episcofins->addItems({QStringLiteral("S"), QStringLiteral("N")});
    m_episcofins->setCurrentIndex(-1);
    grid->addWidget(m_episcofins, row, 3);

    label(QStringLiteral("Seção:"), ++row, 0);
    m_esubgrupo = ligthBox(page, "ESUBGRUPO");
    m_esubgrupo->installEventFilter(this);
    grid->addWidget(m_esubgrupo, row, 1);
    m_enome_subgrupo = ligthBox(page, "enome_subgrupo");
    m_enome_subgrupo->setReadOnly(true);
    m_enome_subgrupo->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_enome_subgrupo, row, 2, 1, 3);
    label(QStringLiteral("Fornecedor:"), ++row, 0);
    m_efornecedor = ligthBox(page, "EFORNECEDOR");
    m_efornecedor->installEventFilter(this);
    grid->addWidget(m_efornecedor, row, 1);
    m_enome_fornecedor = ligthBox(page, "enome_fornecedor");
    m_enome_fornecedor->setReadOnly(true);
    m_enome_fornecedor->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_enome_fornecedor, row, 2, 1, 3);

    auto *prices = new QGroupBox(QStringLiteral("Preços"), page);
    auto *pricesGrid = new QGridLayout(prices);
    pricesGrid->addWidget(new QLabel(QStringLiteral("Custo:"), prices), 0, 0);
    m_ecusto = ligthBox(prices, "ecusto");
    pricesGrid->addWidget(m_ecusto, 0, 1);
    pricesGrid->addWidget(new QLabel(QStringLiteral("Venda:"), prices), 1, 0);
    m_evenda = ligthBox(prices, "evenda");
    pricesGrid->addWidget(m_evenda, 1, 1);
    grid->addWidget(prices, ++row, 0, 1, 2);

    auto *promotion = new QGroupBox(QStringLiteral("Promoção"), page);
    auto *promoGrid = new QGridLayout(promotion);
    promoGrid->addWidget(new QLabel(QStringLiteral("Preço:"), promotion), 0, 0);
    m_epreco_promocao = ligthBox(promotion, "epreco_promocao");
    // Leaving the promotion price with nothing or zero in it clears the two promotion days, see
    // sairPromocao.
    m_epreco_promocao->installEventFilter(this);
    promoGrid->addWidget(m_epreco_promocao, 0, 1);
    promoGrid->addWidget(new QLabel(QStringLiteral("De:"), promotion), 1, 0);
    m_einicio_promocao = ligthDateBox(promotion, "einicio_promocao", QStringLiteral("De:"));
    promoGrid->addWidget(m_einicio_promocao, 1, 1);
    promoGrid->addWidget(new QLabel(QStringLiteral("Até:"), promotion), 2, 0);
    m_efim_promocao = ligthDateBox(promotion, "efim_promocao", QStringLiteral("Até:"));
    m_efim_promocao->installEventFilter(this);
    promoGrid->addWidget(m_efim_promocao, 2, 1);
    grid->addWidget(promotion, row, 2, 1, 3);

    auto *scale = new QGroupBox(QStringLiteral("Informações para Balança"), page);
    auto *scaleGrid = new QGridLayout(scale);
    m_ebalanca = new QCheckBox(QStringLiteral("EXPORTAR"), scale);
    m_ebalanca->setObjectName(QStringLiteral("ebalanca"));
    scaleGrid->addWidget(m_ebalanca, 0, 0);
    scaleGrid->addWidget(new QLabel(QStringLiteral("Validade:"), scale), 0, 1);
    m_evalidade = ligthBox(scale, "evalidade");
    m_evalidade->installEventFilter(this);
    scaleGrid->addWidget(m_evalidade, 0, 2);
    scaleGrid->addWidget(new QLabel(QStringLiteral("Dias"), scale), 0, 3);
    scaleGrid->addWidget(new QLabel(QStringLiteral("Código da\nReceita:"), scale), 1, 0);
    m_ereceita = ligthBox(scale, "ereceita");
    scaleGrid->addWidget(m_ereceita, 1, 1);
    auto *receita = ligthButton(scale, "breceita", QStringLiteral("..."));
    // The look-up answers through the module's shared recipe list: its current row is the choice.
    // An empty or closed list leaves the box as it was.
    connect(receita, &QPushButton::clicked, this, [this] {
        open(QStringLiteral("Tfrmloc_receita"));
        db::Dataset &list = m_modulo.dataset(QStringLiteral("qrreceita"));
        if (list.isOpen() && !list.isEmpty())
            m_ereceita->setText(list.field(QStringLiteral("CODIGO")).asString());
        // The focus goes on to the next step: the opening stock, which is visible for a new
        // product, or else the save button.
        if (m_gestoque->isVisible())
            m_eestoque->setFocus();
        else if (auto *save = button(QStringLiteral("bgravar")))
            save->setFocus();
    });
    scaleGrid->addWidget(receita, 1, 2);
    grid->addWidget(scale, ++row, 0, 1, 3);

    // The opening stock can be entered for a new product alone. modeChanged shows this group for
    // an insertion and hides it for a change, and copyBoxesToRecord writes the value under the
    // same condition.
    m_gestoque = new QGroupBox(page);
    m_gestoque->setObjectName(QStringLiteral("gestoque"));
    auto *opening = new QHBoxLayout(m_gestoque);
    opening->addWidget(new QLabel(QStringLiteral("Estoque Inicial:"), m_gestoque));
    m_eestoque = ligthBox(m_gestoque, "eestoque");
    opening->addWidget(m_eestoque);
    m_gestoque->hide();
    grid->addWidget(m_gestoque, row, 3);
    m_rsituacao = new QCheckBox(QStringLiteral("Inativo"), page);
    m_rsituacao->setObjectName(QStringLiteral("rsituacao"));
    grid->addWidget(m_rsituacao, row, 4);

    // The shown-only figures of the balance.
    auto *figures = new QGroupBox(page);
    auto *fig = new QGridLayout(figures);
    // Places a caption in column c and its value in c + 1, so callers step the columns by two: 0
    // and 2.
    const auto shown = [&](const QString &caption, const char *name, int r, int c) {
        fig->addWidget(new QLabel(caption, figures), r, c);
        auto *value = new QLabel(figures);
        value->setObjectName(QString::fromLatin1(name));
        fig->addWidget(value, r, c + 1);
        return value;
    };
    m_ldata_compra = shown(QStringLiteral("Última Compra  Data:"), "ldata_compra", 0, 0);
    m_lnf = shown(QStringLiteral("Nota Fiscal:"), "lnf", 0, 2);
    m_ldata_venda = shown(QStringLiteral("Última Venda:"), "ldata_venda", 1, 0);
    m_rinicial = shown(QStringLiteral("Estoque Inicial:"), "RINICIAL", 2, 0);
    m_rentrada = shown(QStringLiteral("Entradas:"), "rentrada", 2, 2);
    m_rsaida = shown(QStringLiteral("Saídas:"), "rsaida", 3, 0);
    m_restoque = shown(QStringLiteral("Estoque Atual:"), "restoque", 3, 2);
    grid->addWidget(figures, ++row, 0, 1, 5);

    // The extra barcodes, over the record page while shown.
    m_panel1 = new QWidget(page);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    // Paints its own background, so that nothing behind it shows through while it is raised.
    m_panel1->setAutoFillBackground(true);
    auto *codes = new QVBoxLayout(m_panel1);
    m_codigosGrid = new ui::DataGrid(m_panel1);
    m_codigosGrid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_codigosGrid->setDataset(*m_qrcodbarra,
                              {{QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
                               {QStringLiteral("CODPRODUTO"), 7, QStringLiteral("PRODUTO")},
                               {QStringLiteral("CODBARRA"), 16, QStringLiteral("CÓD.BARRAS")}});
    codes->addWidget(m_codigosGrid, 1);
    auto *addRow = new QHBoxLayout;
    m_enovo_codigo = ligthBox(m_panel1, "enovo_codbarra", true);
    addRow->addWidget(m_enovo_codigo, 1);
    auto *add = ligthButton(m_panel1, "bincluir_codigo", QStringLiteral("Incluir"));
    connect(add, &QPushButton::clicked, this, [this] {
        // The box is emptied only once the barcode is accepted; a refused one stays there to be
        // corrected.
        if (incluirCodigo(m_enovo_codigo->text().trimmed()))
            m_enovo_codigo->clear();
    });
    // Enter takes the same path as the button, with the same trimming and clearing.
    connect(m_enovo_codigo, &QLineEdit::returnPressed, add, &QPushButton::click);
    addRow->addWidget(add);
    auto *remove = ligthButton(m_panel1, "bitbtn7", QStringLiteral("F11 | Excluir"));
    connect(remove, &QPushButton::clicked, this, &Tfrmproduto_ligth::excluirCodigo);
    addRow->addWidget(remove);
    auto *close = ligthButton(m_panel1, "bfechar_codigos", QStringLiteral("Fechar"));
    connect(close, &QPushButton::clicked, this, &Tfrmproduto_ligth::hideBarcodes);
    addRow->addWidget(close);
    codes->addLayout(addRow);
    // row is the index of the last row used, so row + 1 is the number of rows to span: the figures
    // stand in row 9 and the panel covers 10.
    grid->addWidget(m_panel1, 0, 5, row + 1, 1);
    m_panel1->hide();

    page->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is relative to the page while the menu wants screen coordinates, hence
    // the mapping.
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint &at) { m_popupMenu1->popup(page->mapToGlobal(at)); });
    return page;
}

QWidget *Tfrmproduto_ligth::buildPhotoPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // This inner panel holds the picture and its two buttons, so modeChanged can enable or disable
    // them with one call and leave the page itself open for viewing.
    m_pfoto = new QWidget(page);
    m_pfoto->setObjectName(QStringLiteral("PFOTO"));
    auto *inner = new QVBoxLayout(m_pfoto);
    m_foto = new QLabel(m_pfoto);
    m_foto->setObjectName(QStringLiteral("foto"));
    m_foto->setFixedSize(260, 260);
    // The label has a fixed size and stretches the picture to fill it, whatever the picture's own
    // proportions.
    m_foto->setScaledContents(true);
    m_foto->setFrameShape(QFrame::Box);
    inner->addWidget(m_foto);
    auto *insert = ligthButton(m_pfoto, "binserir_foto",
                               QStringLiteral("Inserir imagem de um arquivo"));
    connect(insert, &QPushButton::clicked, this, [this] {
        // An empty file name means that nothing was chosen, and the present photo is kept. The
        // dialog starts in the product photo folder of the module.
        const QString file = dialogs::openFile(
            QStringLiteral("Abrir imagem"), m_modulo.pasta_foto_produto,
            QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
        if (!file.isEmpty())
            inserirFoto(file);
    });
    inner->addWidget(insert);
    auto *remove = ligthButton(m_pfoto, "bexcluir_foto", QStringLiteral("Excluir foto."));
    connect(remove, &QPushButton::clicked, this, &Tfrmproduto_ligth::excluirFoto);
    inner->addWidget(remove);
    layout->addWidget(m_pfoto);
    layout->addStretch();
    return page;
}

// Builds the page of entries or the page of exits from the same code; entries picks the object
// names, the choices, the dataset and, at the end, the member pointers. filtrar uses the same flag
// to find these widgets again, so the two must agree.
QWidget *Tfrmproduto_ligth::buildMovementPage(bool entries)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *filter = new QHBoxLayout;
    auto *choice = new QComboBox(page);
    choice->setObjectName(entries ? QStringLiteral("combo_entrada")
                                  : QStringLiteral("combo_saida"));
    if (entries)
        for (const char *item : kLigthEntries)
            choice->addItem(QString::fromUtf8(item));
    else
        for (const char *item : kLigthExits)
            choice->addItem(QString::fromUtf8(item));
    filter->addWidget(choice, 1);
    // The period starts as the whole current month: opened on 15/02/2024, it reads 01/02/2024 to
    // 29/02/2024.
    const QDate today = QDate::currentDate();
    auto *from = ligthBox(page, entries ? "di_entrada" : "di_saida");
    from->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    auto *to = ligthBox(page, entries ? "df_entrada" : "df_saida");
    to->setText(QDate(today.year(), today.month(), today.daysInMonth())
                    .toString(QStringLiteral("dd/MM/yyyy")));
    filter->addWidget(from);
    filter->addWidget(to);
    auto *run = ligthButton(page, entries ? "bfiltrar_entrada" : "bfiltrar_saida",
                            QStringLiteral("Filtrar..."));
    connect(run, &QPushButton::clicked, this, [this, entries] { filtrar(entries); });
    setEnterTarget(choice, run);
    filter->addWidget(run);
    layout->addLayout(filter);
    db::Dataset &list = entries ? *m_qrmov_entrada : *m_qrmov_saida;
    auto *grid = new ui::DataGrid(page);
    grid->setObjectName(entries ? QStringLiteral("grid_entrada") : QStringLiteral("grid_saida"));
    grid->setDataset(list, {{QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
                            {QStringLiteral("DATA"), 10, QStringLiteral("DATA/FABR")},
                            {QStringLiteral("NUMERONOTA"), 8, QStringLiteral("N.FISCAL")},
                            {QStringLiteral("QTDE"), 8, QStringLiteral("QTDE.")},
                            {QStringLiteral("UNITARIO"), 9, QStringLiteral("UNITÁRIO")},
                            {QStringLiteral("TOTAL"), 9, QStringLiteral("TOTAL")}});
    layout->addWidget(grid, 1);
    auto *total = new QLabel(ligthQuantity(0), page);
    total->setObjectName(entries ? QStringLiteral("eentrada") : QStringLiteral("esaida"));
    layout->addWidget(total, 0, Qt::AlignRight);
    (entries ? m_combo_entrada : m_combo_saida) = choice;
    (entries ? m_di_entrada : m_di_saida) = from;
    (entries ? m_df_entrada : m_df_saida) = to;
    (entries ? m_eentrada : m_esaida) = total;
    return page;
}

QWidget *Tfrmproduto_ligth::buildHistoryPage()
{
    // Made without a parent, because adding it as a tab hands it to the page view.
    m_historyPages = new QTabWidget;
    m_historyPages->setObjectName(QStringLiteral("PageView2"));
    m_historyPages->addTab(buildMovementPage(true), QStringLiteral("Entradas"));
    m_historyPages->addTab(buildMovementPage(false), QStringLiteral("Saídas"));
    // Connected after both pages exist, so that building the window runs no query. Page 0 is the
    // entries page, and a switch reloads the list being turned to.
    connect(m_historyPages, &QTabWidget::currentChanged, this,
            [this](int page) { filtrar(page == 0); });
    return m_historyPages;
}

// Adds one menu item that opens the window of the given class. The class name is kept as the
// action's object name, which is where updateFunctions looks it up in the registry.
void Tfrmproduto_ligth::addFunction(const QString &caption, const QString &className)
{
    QAction *action = m_popupMenu1->addAction(caption);
    action->setObjectName(className);
    connect(action, &QAction::triggered, this, [this, className] {
        // Stock movement needs the product on screen and its own permission, so it goes through
        // movimentarEstoque and not through the plain open below.
        if (className == QLatin1String("Tfrmproduto_movimentar")) {
            movimentarEstoque();
            return;
        }
        // The import rewrites products, so it asks for authorisation first; a refusal ends here
        // and opens nothing.
        if (className == QLatin1String("Tfrmproduto_importar")
            && !services().authorise(QStringLiteral("Atualizar Produtos"), 4))
            return;
        open(className);
        // An inventory can change the stock, so the record and its figures are drawn again. It is
        // enough to redraw, as the balance is read anew from the ledger.
        if (className == QLatin1String("TfrmInventario")) {
            bcadastroClick();
        } else if (className == QLatin1String("Tfrmproduto_importar")) {
            try {
                // The import may have changed the rows themselves, so the list has to be read
                // again, not just redrawn.
                dataset().refresh();
            } catch (const db::Error &error) {
                // What the import wrote stands; the list shown is the one before it.
                dialogs::error(QStringLiteral("Erro"), error.text());
            }
        }
        // Going back to the search box also gives up an edit that is still open, through
        // eventFilter.
        m_elocalizar->setFocus();
    });
}

void Tfrmproduto_ligth::buildFunctionsMenu()
{
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    addFunction(QStringLiteral("Atualizar Check-Out (PDV)"), QStringLiteral("Tfrmproduto_pdv"));
    addFunction(QStringLiteral("Industrialização"), QStringLiteral("Tfrmindustrializacao"));
    addFunction(QStringLiteral("Movimentar Estoque"), QStringLiteral("Tfrmproduto_movimentar"));
    addFunction(QStringLiteral("Inventário"), QStringLiteral("TfrmInventario"));
    addFunction(QStringLiteral("Consulta Serial"), QStringLiteral("TfrmProduto_consultaserial"));
    addFunction(QStringLiteral("Exportar Para Arquivo"), QStringLiteral("Tfrmproduto_exportar"));
    addFunction(QStringLiteral("Importar de Arquivo"), QStringLiteral("Tfrmproduto_importar"));
    addFunction(QStringLiteral("Grupo / Subgrupo"), QStringLiteral("Tfrmgrupo"));
    addFunction(QStringLiteral("Fornecedor"), QStringLiteral("Tfrmfornecedor"));
    addFunction(QStringLiteral("Marca / Fabricante / Laboratório"), QStringLiteral("Tfrmmarca"));
    addFunction(QStringLiteral("Alíquotas"), QStringLiteral("TfrmAliquota"));
    addFunction(QStringLiteral("Receitas"), QStringLiteral("Tfrmreceita"));
    addFunction(QStringLiteral("Natureza de Operação - CFOP"), QStringLiteral("Tfrmcfop"));
    // Menus do not show the tooltips of their actions by default, and here a tooltip explains why
    // an item is disabled.
    m_popupMenu1->setToolTipsVisible(true);
    // Checked again each time the menu opens, so a window registered after this one was built
    // becomes available without reopening the product window.
    connect(m_popupMenu1, &QMenu::aboutToShow, this, &Tfrmproduto_ligth::updateFunctions);
    updateFunctions();
}

// Windows of later work stay disabled, with the frame's tooltip, until they are registered.
void Tfrmproduto_ligth::updateFunctions()
{
    for (QAction *action : m_popupMenu1->actions()) {
        // Without a registry nothing can be opened, so every item counts as absent.
        const bool there = m_forms && m_forms->contains(action->objectName());
        action->setEnabled(there);
        action->setToolTip(there ? QString() : frame::notAvailableText());
    }
}

void Tfrmproduto_ligth::open(const QString &className)
{
    // Without a registry this does nothing and reports nothing; callers look at what the opened
    // window left behind, not at a result.
    if (m_forms)
        m_forms->open(className, this);
}

// --- the record on screen -----------------------------------------------------------------

void Tfrmproduto_ligth::bcadastroClick()
{
    // Copies the current row into the boxes; copyBoxesToRecord is the way back, so a new column
    // belongs in both. It overwrites what is typed and must not run on boxes whose text is still
    // to be saved.
    db::Dataset &p = dataset();
    // With a closed or empty dataset the same code clears the window: texts turn blank and amounts
    // show 0,00, and no field is read.
    const bool any = p.isOpen() && !p.isEmpty();
    const auto text = [&](const char *column) {
        return any ? p.field(QString::fromLatin1(column)).asString() : QString();
    };
    const auto number = [&](const char *column) {
        return any ? p.field(QString::fromLatin1(column)).asDouble() : 0.0;
    };
    m_ecodigo->setText(text("CODIGO"));
    m_eproduto->setText(text("PRODUTO"));
    // The rate is shown with no fixed number of decimals, so 17 reads "17" and 7.5 reads "7,5".
    m_ealiq->setText(any ? brazil().toString(number("ALIQUOTA")) : QString());
    m_eunidade->setText(text("UNIDADE"));
    m_esubgrupo->setText(text("CODSUBGRUPO"));
    m_efornecedor->setText(text("CODFORNECEDOR"));
    m_ecusto->setText(ligthMoney(number("PRECOCUSTO")));
    m_evenda->setText(ligthMoney(number("PRECOVENDA")));
    m_ecst->setText(text("CST"));
    m_combocodbarra->setEditText(text("CODBARRA"));
    m_evalidade->setText(text("VALIDADE"));
    m_ereceita->setText(text("CODRECEITA"));
    m_edata_cadastro->setText(any ? ligthDateText(p.field(QStringLiteral("DATA_CADASTRO")).value())
                                  : QString());
    m_epreco_promocao->setText(ligthMoney(number("PRECO_PROMOCAO")));
    m_einicio_promocao->setText(
        any ? ligthDateText(p.field(QStringLiteral("DATA_PROMOCAO")).value()) : QString());
    m_efim_promocao->setText(any ? ligthDateText(p.field(QStringLiteral("FIM_PROMOCAO")).value())
                                 : QString());
    // The save writes 1 for ticked and 2 for not ticked, so the test is for 1 and not for nonzero.
    m_ebalanca->setChecked(any && p.field(QStringLiteral("USA_BALANCA")).asInt() == 1);
    // Anything other than "S", a blank column included, shows as N.
    m_episcofins->setCurrentIndex(text("PISCOFINS") == QLatin1String("S") ? 0 : 1);
    const QString tipo = text("TIPO");
    // Both spellings are accepted, so "Materia-Prima" and "MATÉRIA-PRIMA" both select item 2. A
    // text that matches neither list leaves the combo without a choice.
    int item = -1;
    for (int i = 0; i < 4; ++i)
        if (tipo == QString::fromUtf8(kTipoItems[i]) || tipo == QString::fromUtf8(kTipoStored[i]))
            item = i;
    m_combo_tipo->setCurrentIndex(item);
    m_rsituacao->setChecked(any && p.field(QStringLiteral("SITUACAO")).asInt() == 1);
    // The column holds the path of the picture as UTF-8 bytes, not the picture itself; showPicture
    // loads the file from it.
    m_fotoPath = any ? QString::fromUtf8(p.field(QStringLiteral("FOTO")).value().toByteArray())
                     : QString();
    // Must follow the boxes above: the names are looked up by the codes just written there, and
    // showStock by the product code.
    showNames();
    m_bcodigo->setVisible(m_combocodbarra->currentText() == QLatin1String("VARIOS"));
    showStock();
    // On the other pages the picture is not loaded; turning to the photo page does that.
    if (m_pageView->currentIndex() == 1)
        showPicture();
}

// Fills the three name boxes from the codes on screen. A blank code gives a blank name without a
// query.
void Tfrmproduto_ligth::showNames()
{
    const ProductReads reads(m_modulo.Conexao);
    const auto name = [&reads](ProductList list, const QString &key) {
        if (key.trimmed().isEmpty())
            return QString();
        try {
            const std::optional<ListEntry> found = reads.entry(list, key);
            return found ? found->nome : QString();
        } catch (const db::Error &error) {
            // Part of the display routine, run on every move of the record: the name stays
            // blank and the failure goes to the log.
            qCWarning(ligthLog).noquote() << error.engineText();
            return QString();
        }
    };
    m_enome_subgrupo->setText(name(ProductList::Subgroup, m_esubgrupo->text()));
    m_enome_fornecedor->setText(name(ProductList::Supplier, m_efornecedor->text()));
    m_enome_cst->setText(name(ProductList::Cst, m_ecst->text()));
}

void Tfrmproduto_ligth::showStock()
{
    // The figures come from the stock ledger, not from the product row. With no product on screen
    // nothing is queried and the defaults below are shown.
    const QString product = code();
    stock::StockBalance balance;
    QString nota;
    try {
        if (!product.isEmpty()) {
            balance = stock::Ledger(m_modulo.Conexao, {}).balance(product);
            nota = ProductReads(m_modulo.Conexao).balanceInvoice(product);
        }
    } catch (const db::Error &error) {
        // As the names: the position shows blank figures and the failure goes to the log.
        qCWarning(ligthLog).noquote() << error.engineText();
    }
    const auto day = [](const QDateTime &d) {
        return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    m_ldata_compra->setText(day(balance.ultimaEntrada));
    m_lnf->setText(nota);
    m_ldata_venda->setText(day(balance.ultimaSaida));
    m_rinicial->setText(ligthQuantity(balance.estoqueInicial));
    m_rentrada->setText(ligthQuantity(balance.entradas));
    m_rsaida->setText(ligthQuantity(balance.saidas));
    m_restoque->setText(ligthQuantity(balance.estoqueAtual));
}

void Tfrmproduto_ligth::showPicture()
{
    // An empty path reads no file. A path that yields no image ends the same way, with the label
    // cleared, so the former product's photo does not stay on view.
    const QImage image = m_fotoPath.isEmpty() ? QImage()
                                              : Tfrmproduto_foto::imageOf(m_fotoPath.toUtf8());
    if (image.isNull())
        m_foto->clear();
    else
        m_foto->setPixmap(QPixmap::fromImage(image));
}

// Keeps the new path in memory and shows it; the row receives it at the save. Cancelling brings
// back the stored photo, because bcadastroClick reads the path from the row again.
void Tfrmproduto_ligth::inserirFoto(const QString &file)
{
    if (!isEditing())
        return;
    m_fotoPath = file;
    showPicture();
}

void Tfrmproduto_ligth::excluirFoto()
{
    if (!isEditing())
        return;
    // An empty path becomes a null FOTO column when the record is saved.
    m_fotoPath.clear();
    showPicture();
}

void Tfrmproduto_ligth::filtrarEntradas()
{
    filtrar(true);
}

void Tfrmproduto_ligth::filtrarSaidas()
{
    filtrar(false);
}

// Reloads one movement list for the product on screen, by kind and period, and then its total. It
// serves the buttons, the page changes and the two public methods.
void Tfrmproduto_ligth::filtrar(bool entries)
{
    QComboBox *choice = entries ? m_combo_entrada : m_combo_saida;
    // -1 stands for all movements. The first item is told by its index because its "**" would
    // parse to 0, and 0 is a real movement, "0 - IMPLANTAÇÃO DE SALDO". For the others two
    // characters suffice: "7 " trims to 7 and "13" stays 13.
    const int movement = choice->currentIndex() == 0
                             ? -1
                             : choice->currentText().left(2).trimmed().toInt();
    // The period as the date box reads it; a date that cannot be is refused, never taken as
    // no limit.
    QDate first, last;
    // When the period is refused, the list and its total remain those of the previous filter.
    if (!ui::readTypedPeriod(entries ? m_di_entrada : m_di_saida,
                             entries ? m_df_entrada : m_df_saida, QStringLiteral("Período:"),
                             &first, &last))
        return;
    db::Dataset &list = entries ? *m_qrmov_entrada : *m_qrmov_saida;
    try {
        // The total is summed from the rows just loaded, so it has to come after the query and
        // covers exactly what the grid shows.
        ProductRegister::openMovements(list, entries, code(), first, last, movement);
        (entries ? m_eentrada : m_esaida)
            ->setText(ligthQuantity(ProductRegister::totalQuantity(list)));
    } catch (const db::Error &error) {
        // Asked for by a click: the list is not the one asked for, and the user is told so.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmproduto_ligth::movimentarEstoque()
{
    // Moves stock of a stored product only: with nothing on screen, or with an edit still open,
    // there is no settled record to move.
    if (code().isEmpty() || !m_forms || isEditing())
        return;
    if (!services().authorise(QStringLiteral("Movimentar Estoque"), 4))
        return;
    openStockMovement(*m_forms, this, code());
    // The movement changes the balance, so the figures are read and drawn again.
    bcadastroClick();
}

// --- opening and searching ----------------------------------------------------------------

void Tfrmproduto_ligth::openDataset()
{
    // The leaving rules for section and supplier and the recipe button search these shared lists,
    // so they have to be open before the first edit.
    reopenReferenceLists(
        m_modulo, {ReferenceList::Receita, ReferenceList::Subgrupo, ReferenceList::Fornecedor});
    // Mode "1" means that the window was called to edit one given product. It opens that product
    // alone and closes itself after the save or the cancel.
    m_closeAfter = m_modulo.modo_cadastro_produto == QLatin1String("1");
    if (m_closeAfter) {
        ProductReads::openProduct(dataset(), m_modulo.codigo_produto_editar);
        dataset().first();
        // Queued, so the edit starts from the event loop, after this opening routine has finished
        // drawing the record and setting the focus.
        QMetaObject::invokeMethod(
            this, [this] { alterar(); }, Qt::QueuedConnection);
    } else {
        ProductReads::openAll(dataset());
        dataset().first();
    }
    // Called explicitly because an empty result may bring no scroll event, and the boxes must
    // still be cleared.
    bcadastroClick();
    m_elocalizar->setFocus();
}

void Tfrmproduto_ligth::locate()
{
    // During an edit this focus change cancels it, as a click in the search box would.
    m_elocalizar->setFocus();
}

void Tfrmproduto_ligth::reports()
{
    open(QStringLiteral("Tfrmlista_produto2"));
}

// Finds a product by name, code or barcode and opens it for editing. The text decides the kind of
// search; each failed path returns before afterSearch, so no edit starts without a product.
void Tfrmproduto_ligth::pesquisar()
{
    if (isEditing())
        return;
    const QString text = m_elocalizar->text();
    // Enter in an empty search box edits the product already on screen, if there is one.
    if (text.isEmpty()) {
        if (!dataset().isEmpty()) {
            alterar();
            m_pageView->setCurrentIndex(0);
            m_eproduto->setFocus();
        }
        return;
    }
    // An unaccented letter at the start means a name, anything else a code or barcode: "ARROZ"
    // searches names, "789" searches codes.
    const QChar first = text.at(0);
    try {
        if ((first >= QLatin1Char('A') && first <= QLatin1Char('Z'))
            || (first >= QLatin1Char('a') && first <= QLatin1Char('z'))) {
            // The matches are loaded into the picker's own query, so the main list stays as it is
            // until a product has been chosen.
            Tfrmloc_produto_ligth picker(m_modulo.Conexao, this);
            db::Dataset &found = picker.query();
            ProductReads::openByName(found, text, m_combo_referencia->currentIndex() == 1);
            if (found.isEmpty()) {
                dialogs::error(QStringLiteral("Atenção"),
                               QStringLiteral("Produto não encontrado!"));
                m_elocalizar->setFocus();
                return;
            }
            QString chosen;
            // A single match is taken at once; the picker opens only when there is something to
            // choose between.
            if (found.recordCount() == 1) {
                found.first();
                chosen = found.field(QStringLiteral("CODIGO")).asString();
            } else {
                picker.exec();
                chosen = picker.codigoProdutoLigth();
            }
            // Closing the picker without a choice leaves the main dataset and the boxes untouched.
            if (chosen.isEmpty()) {
                m_elocalizar->setFocus();
                return;
            }
            ProductReads::openProduct(dataset(), chosen);
            dataset().first();
        } else {
            // The product's own code and barcode are tried first. If they give nothing, the extra
            // barcodes are searched for the owner, and the dataset is opened again on that owner's
            // code.
            ProductReads::openByCodeOrBarcode(dataset(), text);
            dataset().first();
            if (dataset().isEmpty()) {
                const QString product = ProductReads(m_modulo.Conexao).extraBarcodeOwner(text);
                if (product.isEmpty()) {
                    dialogs::warning(QStringLiteral("AViso"),
                                     QStringLiteral("Produto não encontrado!!!"));
                    // The failed search has already replaced the list with an empty result, so the
                    // boxes are redrawn to match it and no longer show the former product.
                    bcadastroClick();
                    return;
                }
                ProductReads::openProduct(dataset(), product);
                dataset().first();
                // The extra barcode can name a product that the main table does not return, so the
                // second opening is checked as well.
                if (dataset().isEmpty()) {
                    dialogs::warning(QStringLiteral("AViso"),
                                     QStringLiteral("Produto não encontrado!!"));
                    bcadastroClick();
                    return;
                }
            }
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    afterSearch();
}

void Tfrmproduto_ligth::afterSearch()
{
    // The boxes must show the found product before alterar: modeChanged takes the barcode in the
    // box as the one the product had before the change.
    bcadastroClick();
    alterar();
    m_pageView->setCurrentIndex(0);
    m_eproduto->setFocus();
}

// --- life cycle ---------------------------------------------------------------------------

void Tfrmproduto_ligth::currentRecordChanged()
{
    // During an edit the boxes hold unsaved text, and redrawing them on a scroll event would lose
    // it.
    if (!isEditing())
        bcadastroClick();
}

// Gives the boxes their starting values for an insertion. The row is already in insert state and
// carries its code; the other values reach it when copyBoxesToRecord runs at the save.
void Tfrmproduto_ligth::newRecord()
{
    m_ecodigo->setText(dataset().field(QStringLiteral("CODIGO")).asString());
    m_combo_tipo->setCurrentIndex(0);
    m_rsituacao->setChecked(false);
    m_eproduto->clear();
    m_eunidade->setText(QStringLiteral("UN"));
    // The default must be one of kRates, or leaving the box untouched would raise the rate
    // warning.
    m_ealiq->setText(QStringLiteral("17"));
    m_esubgrupo->clear();
    m_efornecedor->clear();
    m_eestoque->setText(ligthQuantity(0));
    m_ecusto->setText(ligthMoney(0));
    m_evenda->setText(ligthMoney(0));
    m_ecst->setText(QStringLiteral("000"));
    m_combocodbarra->setEditText(QString());
    m_ebalanca->setChecked(false);
    m_evalidade->clear();
    m_ereceita->clear();
    m_edata_cadastro->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    m_epreco_promocao->setText(ligthMoney(0));
    m_einicio_promocao->clear();
    m_efim_promocao->clear();
    m_fotoPath.clear();
    // Runs after the codes are set: it blanks the section and supplier names and looks up the name
    // of CST 000.
    showNames();
    // A new product has no movements yet, so its figures are set to zero here without asking the
    // ledger.
    for (QLabel *figure : {m_rinicial, m_rentrada, m_rsaida, m_restoque})
        figure->setText(ligthQuantity(0));
}

void Tfrmproduto_ligth::inclusionStarted()
{
    m_gestoque->show();
    m_pageView->setCurrentIndex(0);
    m_combocodbarra->setFocus();
}

QWidget *Tfrmproduto_ligth::firstField() const
{
    // A new product starts at its barcode, a change at the name.
    return dataset().state() == db::DatasetState::Insert ? static_cast<QWidget *>(m_combocodbarra)
                                                         : m_eproduto;
}

// Brings the window in line with browsing or editing and records what a later cancel or barcode
// check needs. The dataset state tells an insertion from a change, as both arrive as Mode::Edit.
void Tfrmproduto_ligth::modeChanged(Mode mode)
{
    const bool editing = mode == Mode::Edit;
    m_pfoto->setEnabled(editing);
    m_gestoque->setVisible(editing && dataset().state() == db::DatasetState::Insert);
    m_numbers.forget();
    if (editing) {
        // Opens the register's side of the edit, for insertions and changes alike; afterCancelled
        // closes it with cancelEdit.
        m_register->beginEdit();
        // Remembered so that a cancel can return to this row.
        m_recNo = dataset().recNo();
        if (dataset().state() == db::DatasetState::Edit) {
            // sairCodbarra compares with this value to tell a barcode typed now from the one the
            // product already had.
            m_barcodeAtChange = m_combocodbarra->currentText();
            m_pageView->setCurrentIndex(0);
        }
    } else {
        // The barcode panel belongs to an edit and must not stay open over a record that is only
        // being viewed.
        hideBarcodes();
    }
}

bool Tfrmproduto_ligth::validate()
{
    // Goes first because the sale price is read as a number just below, and saveRecord later reads
    // the other numeric boxes without checking them again.
    if (!m_numbers.check())
        return false;
    ProductRegister::Draft entries;
    entries.salePrice = m_numbers.read(m_evenda);
    entries.name = m_eproduto->text();
    // Only the sale price and the name are filled in the draft, and these are the rules asked for.
    // A refusal is therefore about the price or, failing that, about the name.
    if (const auto refusal = m_register->check(entries, ProductRegister::kEntryRules)) {
        // This register asks for the name in its own words, as an error.
        if (refusal->rule == ProductRegister::SalePrice) {
            dialogs::information(QString(), refusal->message);
            m_evenda->setFocus();
        } else {
            dialogs::error(QStringLiteral("Atenção"),
                           QStringLiteral("Favor informar o nome do produto!"));
            m_eproduto->setFocus();
        }
        return false;
    }
    if (m_episcofins->currentIndex() < 0) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Favor informar o PIS/COFINS do produto!"));
        m_episcofins->setFocus();
        return false;
    }
    // The barcode rules come last. Each check returns at its first failure, so the user meets one
    // message at a time with the focus on the box concerned.
    return passesRegisterRules();
}

bool Tfrmproduto_ligth::passesRegisterRules()
{
    // Whether two products may share a barcode is read from the module's configuration at each
    // save, so a changed setting applies without reopening the window.
    return passesProductRules(*m_register,
                              {m_ecodigo->text(), m_combocodbarra->currentText(),
                               ProductRegister::repeatedBarcodeAllowed(m_modulo.qrconfig)},
                              m_combocodbarra);
}

void Tfrmproduto_ligth::copyBoxesToRecord(bool inserting)
{
    db::Dataset &p = dataset();
    const auto set = [&p](const char *column, const QVariant &value) {
        p.field(QString::fromLatin1(column)).setValue(value);
    };
    // These columns are written once, at the insertion. A change leaves ESTOQUE alone, so saving
    // an edited name cannot put the stock back to an opening value.
    if (inserting) {
        set("CODIGO", m_ecodigo->text());
        set("USA_SERIAL", 0);
        set("USA_GRADE", 0);
        set("INVERTE_PRECO_QTD", 2);
        set("ESTOQUE", m_numbers.read(m_eestoque));
    }
    set("CODBARRA", m_combocodbarra->currentText());
    // With no item chosen the index is -1, which cannot index the array, so the first type, VENDA,
    // is stored.
    const int item = m_combo_tipo->currentIndex();
    set("TIPO", QString::fromUtf8(kTipoStored[item < 0 ? 0 : item]));
    set("DATA_CADASTRO", ligthDate(m_edata_cadastro));
    set("PRODUTO", m_eproduto->text().trimmed());
    set("UNIDADE", m_eunidade->text());
    set("CST", m_ecst->text());
    set("ALIQUOTA", m_numbers.read(m_ealiq));
    set("CODSUBGRUPO", m_esubgrupo->text());
    set("CODFORNECEDOR", m_efornecedor->text());
    set("PISCOFINS", m_episcofins->currentText());
    set("PRECOCUSTO", m_numbers.read(m_ecusto));
    set("PRECOVENDA", m_numbers.read(m_evenda));
    set("PRECO_PROMOCAO", m_numbers.read(m_epreco_promocao));
    set("DATA_PROMOCAO", ligthDate(m_einicio_promocao));
    set("FIM_PROMOCAO", ligthDate(m_efim_promocao));
    set("USA_BALANCA", m_ebalanca->isChecked() ? 1 : 2);
    set("VALIDADE", m_evalidade->text());
    set("CODRECEITA", m_ereceita->text());
    set("SITUACAO", m_rsituacao->isChecked() ? 1 : 0);
    set("FOTO", m_fotoPath.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                     : QVariant(m_fotoPath.toUtf8()));
    set("ULTIMA_ALTERACAO", QDateTime(QDate::currentDate(), QTime()));
}

// Copies the boxes into the row and saves it through the register. It returns false when nothing
// was saved, and the edit then goes on with what was typed.
bool Tfrmproduto_ligth::saveRecord()
{
    db::Dataset &p = dataset();
    // Noted before the save, which can take the dataset out of its insert state; the recovery
    // below still needs to know which case it was.
    const bool inserting = p.state() == db::DatasetState::Insert;
    const QString product = code();
    ProductRegister::Save what;
    // Checked by validate(): numbers or blank.
    what.openingStock = inserting ? m_numbers.read(m_eestoque) : 0.0;
    // The log kinds are 1 for an insertion and 2 for a change; removeRecord uses 3 for a deletion.
    what.logText = userLogText(inserting ? 1 : 2);
    try {
        // Inside the try block too, so an error while the fields are assigned takes the same
        // recovery as one from the save.
        copyBoxesToRecord(inserting);
        if (!m_register->save(p, what))
            return false;
    } catch (const db::Error &error) {
        // The boxes still hold what was typed: the row goes back into its edit.
        QVariantMap typed;
        // Only the code has to be handed back for an insertion: the other values are still in the
        // boxes and are copied again at the next attempt.
        if (inserting)
            typed.insert(QStringLiteral("CODIGO"), product);
        // Done before the message is shown, so the record is back in its edit by the time the user
        // closes the dialog.
        recoverFailedSave(p, inserting, product, typed);
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

void Tfrmproduto_ligth::afterSaved(bool)
{
    m_pageView->setCurrentIndex(0);
    // Redraws from the stored row, so trimmed text and formatted amounts replace what was typed.
    bcadastroClick();
    m_elocalizar->setFocus();
    if (m_closeAfter) {
        // The mode lives in the shared module, so it is reset here; left at "1", the next opening
        // would again edit one product and close.
        m_modulo.modo_cadastro_produto = QStringLiteral("0");
        // Queued, so the base window finishes its save routine before the dialog closes.
        QMetaObject::invokeMethod(
            this, [this] { QDialog::accept(); }, Qt::QueuedConnection);
    }
}

void Tfrmproduto_ligth::afterCancelled(bool, const QString &)
{
    try {
        // A failure here is reported, but the window still goes back to browsing, as the edit on
        // screen is over.
        m_register->cancelEdit();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_pageView->setCurrentIndex(0);
    // Queued, because the row position and the boxes should be restored after the base window has
    // finished cancelling.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_closeAfter) {
                m_modulo.modo_cadastro_produto = QStringLiteral("0");
                QDialog::reject();
                return;
            }
            // The list can be shorter than when the edit began, so the position is used only
            // within range: with 12 remembered and 10 rows left, the current row stays where it
            // is.
            if (m_recNo > 0 && m_recNo <= dataset().recordCount())
                dataset().setRecNo(m_recNo);
            bcadastroClick();
            m_elocalizar->setFocus();
        },
        Qt::QueuedConnection);
}

QString Tfrmproduto_ligth::userLogText(int kind) const
{
    return productLogText(kind, m_eproduto->text().trimmed());
}

QString Tfrmproduto_ligth::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir PRODUTO");
}

bool Tfrmproduto_ligth::mayDelete()
{
    // The position is kept for removeRecord, which uses it after the row has gone.
    m_recNo = dataset().recNo();
    const DeletionCheck check = checkProductDeletion(*m_register, code());
    // This product was made inactive in place of being deleted. The list is read again to show
    // that, and the result is false, so no deletion follows.
    if (check == DeletionCheck::Inactivated) {
        try {
            dataset().refresh();
        } catch (const db::Error &error) {
            // The product is inactive; the list shown still has it as it was.
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
        bcadastroClick();
    }
    return check == DeletionCheck::Delete;
}

bool Tfrmproduto_ligth::removeRecord()
{
    try {
        deleteProduct(m_modulo.Conexao, services(), code(), userLogText(3));
        // After the refresh the remembered position holds the row that followed: with the order
        // unchanged, deleting row 5 of 10 lands on the former row 6. Deleting row 10 of 10 fails
        // the range test, and no move is made.
        dataset().refresh();
        if (m_recNo > 0 && m_recNo <= dataset().recordCount())
            dataset().setRecNo(m_recNo);
        bcadastroClick();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

// --- field rules --------------------------------------------------------------------------

bool Tfrmproduto_ligth::eventFilter(QObject *watched, QEvent *event)
{
    // The cancel is queued so that the focus change can finish first, and isEditing is asked again
    // then, since the edit may have ended in between.
    if (watched == m_elocalizar && event->type() == QEvent::FocusIn && isEditing()) {
        // Going back to the search gives up the pending insert or change.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isEditing())
                    cancelar();
            },
            Qt::QueuedConnection);
    }
    // An empty registration date becomes today's as soon as the box is entered, so the user need
    // not type it.
    if (watched == m_edata_cadastro && event->type() == QEvent::FocusIn
        && m_edata_cadastro->isBlank())
        m_edata_cadastro->setDate(QDate::currentDate());
    // m_leaving blocks nested calls: the rules open dialogs and move the focus, and that raises
    // further focus events, which would run a second rule inside the first.
    if (isEditing() && !m_leaving && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another program or opening a popup list is not leaving the box, so no rule
        // runs for it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_leaving = true;
            // Set by the rules that can hold the user in the box. The others correct or look up
            // the value themselves; sairDescricao returns a bool, but its refusal has already
            // cancelled the edit.
            bool stay = false;
            if (watched == m_combocodbarra->lineEdit())
                stay = !sairCodbarra();
            else if (watched == m_eproduto)
                sairDescricao();
            else if (watched == m_eunidade)
                stay = !sairUnidade();
            else if (watched == m_ealiq)
                stay = !sairAliquota();
            else if (watched == m_ecst)
                sairCst();
            else if (watched == m_esubgrupo)
                sairSubgrupo();
            else if (watched == m_efornecedor)
                sairFornecedor();
            else if (watched == m_epreco_promocao || watched == m_evalidade)
                sairPromocao();
            else if (watched == m_efim_promocao)
                stay = !sairFimPromocao();
            m_leaving = false;
            // Queued because the focus is still on its way to the next widget and would override a
            // setFocus made now. The QPointer turns null if the box is destroyed before the call
            // runs.
            if (stay && isEditing())
                QMetaObject::invokeMethod(
                    this,
                    [w = QPointer<QWidget>(qobject_cast<QWidget *>(watched))] {
                        if (w)
                            w->setFocus();
                    },
                    Qt::QueuedConnection);
        }
    }
    // The event is never swallowed here: the boxes still get their focus events and can draw
    // themselves accordingly.
    return RegisterWindow::eventFilter(watched, event);
}

bool Tfrmproduto_ligth::sairCodbarra()
{
    QString barcode = m_combocodbarra->currentText().trimmed();
    if (barcode.isEmpty()) {
        // An empty barcode becomes the product's own code without leading zeros: "000123" gives
        // "123".
        barcode = QString::number(m_ecodigo->text().toLongLong());
        m_combocodbarra->setEditText(barcode);
    }
    if (!isEditing())
        return true;
    // VARIOS is a marker shared by many products, so the check for a duplicate is skipped and the
    // button to the barcode list appears instead.
    if (barcode == QLatin1String("VARIOS")) {
        m_bcodigo->show();
        m_eproduto->setFocus();
        return true;
    }
    m_bcodigo->hide();
    try {
        // The product's own code is passed along, so its own row does not count as another holder.
        if (ProductReads(m_modulo.Conexao).barcodeHolder(barcode, m_ecodigo->text()).isEmpty())
            return true;
    } catch (const db::Error &error) {
        // Unread, the barcode may be another product's: it is not taken until it is read.
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // The warning is meant for a barcode entered now; the one that was in the box when the change
    // began is not announced.
    const bool sameAsBefore = dataset().state() == db::DatasetState::Edit
                              && barcode == m_barcodeAtChange;
    if (!sameAsBefore)
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Já existe um produto cadastro com este código de barra! "
                                        "Verifique"));
    return false;
}

// Trims the name and, for a new product, asks before a name already in use is repeated. A change
// is not questioned. It returns false only after it has cancelled the insertion.
bool Tfrmproduto_ligth::sairDescricao()
{
    if (isEditing())
        m_eproduto->setText(m_eproduto->text().trimmed());
    if (dataset().state() != db::DatasetState::Insert || m_eproduto->text().isEmpty())
        return true;
    std::optional<ProductFound> same;
    try {
        same = ProductReads(m_modulo.Conexao).withName(m_eproduto->text(), code());
    } catch (const db::Error &error) {
        // A repeated name is allowed once the user agrees: the name stays, the user told.
        dialogs::error(QStringLiteral("Erro"), error.text());
        return true;
    }
    if (!same)
        return true;
    // No is the default button, so a quick Enter does not create a second product of the same
    // name.
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         sameNameQuestion(*same), dialogs::Button::Yes | dialogs::Button::No,
                         dialogs::Button::No)
        == dialogs::Button::Yes)
        return true;
    // Declining gives up the whole insertion, not just the name.
    cancelar();
    return false;
}

bool Tfrmproduto_ligth::sairUnidade()
{
    if (!m_eunidade->text().trimmed().isEmpty())
        return true;
    dialogs::information(QString(), QStringLiteral("Favor Informar a Unidade do produto!"));
    return false;
}

bool Tfrmproduto_ligth::sairAliquota()
{
    const QString typed = m_ealiq->text().trimmed();
    // An empty box counts as 0, which is an allowed rate. Text that is no number gives no value
    // and falls through to the warning, as a rate outside the list does: 17 passes, 19 does not.
    const std::optional<double> number = typed.isEmpty() ? 0.0 : text::parseFloat(typed);
    if (number) {
        const double rate = *number;
        for (int allowed : kRates)
            if (rate == allowed)
                return true;
    }
    dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Aliquota fora da faixa!"));
    // The box is reset to an allowed rate, so the user held in it can leave again without typing.
    m_ealiq->setText(QStringLiteral("0"));
    return false;
}

void Tfrmproduto_ligth::sairCst()
{
    const QString typed = m_ecst->text().trimmed();
    if (!typed.isEmpty()) {
        try {
            if (const auto cst = ProductReads(m_modulo.Conexao).entry(ProductList::Cst, typed)) {
                // The code is written back as the table has it, so the box and the saved row use
                // the stored form.
                m_ecst->setText(cst->codigo);
                m_enome_cst->setText(cst->nome);
                return;
            }
        } catch (const db::Error &error) {
            // The look-up would fail on the same database: the code stays as typed.
            dialogs::error(QStringLiteral("Erro"), error.text());
            return;
        }
    }
    // The look-up answers through these two shared fields. They are emptied first, so an answer
    // left by an earlier look-up cannot be taken for this one.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    open(QStringLiteral("Tfrmxloc_cst"));
    // If nothing was picked, both fields are still empty and so become the boxes; the focus then
    // does not move on to the rate.
    m_ecst->setText(m_modulo.loc_retorno1);
    m_enome_cst->setText(m_modulo.loc_retorno2);
    if (!m_modulo.loc_retorno1.isEmpty())
        m_ealiq->setFocus();
}

namespace {

// A code box of a shared list: zero-filled; "000000" or an unknown code opens the look-up,
// whose current row then gives code and name.
void ligthPick(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, QWidget *owner, QLineEdit *box,
               QLineEdit *name, const QString &list, const QString &nameColumn,
               const QString &lookUp)
{
    // A blank code is allowed and simply has no name; the look-up does not open for it.
    if (box->text().trimmed().isEmpty()) {
        name->clear();
        return;
    }
    // The list is searched by text, so the zeros must be filled in before the comparison and the
    // locate.
    box->setText(ui::zeroFill(box->text().trimmed()));
    db::Dataset &rows = modulo.dataset(list);
    // locate also moves the current row of the shared list, so anything else that reads that list
    // sees the new row.
    if (box->text() != QLatin1String("000000") && rows.isOpen()
        && rows.locate(QStringLiteral("CODIGO"), box->text())) {
        name->setText(rows.field(nameColumn).asString());
        return;
    }
    if (forms)
        forms->open(lookUp, owner);
    // An empty or closed list offers no row to take, and the typed code is then left in the box.
    if (rows.isOpen() && !rows.isEmpty()) {
        box->setText(rows.field(QStringLiteral("CODIGO")).asString());
        name->setText(rows.field(nameColumn).asString());
    }
}

} // namespace

// Works on the module's shared section list, which openDataset has opened; no query is made for a
// code found there.
void Tfrmproduto_ligth::sairSubgrupo()
{
    ligthPick(m_modulo, m_forms, this, m_esubgrupo, m_enome_subgrupo, QStringLiteral("qrsubgrupo"),
              QStringLiteral("SUBGRUPO"), QStringLiteral("Tfrmloc_subgrupo"));
}

void Tfrmproduto_ligth::sairFornecedor()
{
    ligthPick(m_modulo, m_forms, this, m_efornecedor, m_enome_fornecedor,
              QStringLiteral("qrfornecedor"), QStringLiteral("NOME"),
              QStringLiteral("TfrmLoc_fornecedor"));
}

// Clears the promotion days when there is no promotion price. It runs on leaving the price box and
// also the shelf-life box.
void Tfrmproduto_ligth::sairPromocao()
{
    // A promotion price that is no number keeps its days; the save names it.
    const QString typed = m_epreco_promocao->text().trimmed();
    const std::optional<double> price = text::parseFloat(typed);
    // With "5" or an unreadable "abc" the days stay; a blank box or "0,00" clears them.
    if (!typed.isEmpty() && (!price || *price != 0.0))
        return;
    m_einicio_promocao->clear();
    m_efim_promocao->clear();
}

bool Tfrmproduto_ligth::sairFimPromocao()
{
    const QVariant start = ligthDate(m_einicio_promocao);
    const QVariant end = ligthDate(m_efim_promocao);
    // Passes if either day is missing, so a promotion may be open at one end, and passes if both
    // are equal, which is a promotion of one day.
    if (start.isNull() || end.isNull() || start.toDateTime() <= end.toDateTime())
        return true;
    dialogs::error(QStringLiteral("Erro"),
                   QStringLiteral("Data final não pode ser menor que a data inicial!"));
    return false;
}

// --- extra barcodes -----------------------------------------------------------------------

void Tfrmproduto_ligth::verCodigos()
{
    // F6 reaches this from anywhere in the window, so it checks that an edit is open and that the
    // barcode really reads VARIOS.
    if (!isEditing() || m_combocodbarra->currentText() != QLatin1String("VARIOS"))
        return;
    try {
        ProductReads::openSide(*m_qrcodbarra, SideList::ExtraBarcodes, code());
    } catch (const db::Error &error) {
        // Without its list the panel would show none of the product's barcodes.
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_panel1->show();
    // The panel was hidden while its neighbours were drawn; raising it puts it in front of them.
    m_panel1->raise();
    m_enovo_codigo->setFocus();
}

bool Tfrmproduto_ligth::incluirCodigo(const QString &barcode)
{
    if (!isEditing() || barcode.isEmpty())
        return false;
    try {
        // The register answers with the text of its refusal, or with an empty text once the
        // barcode is added.
        const QString refused = m_register->addExtraBarcode(code(), barcode);
        if (!refused.isEmpty()) {
            dialogs::warning(ProductRepository::kExtraBarcodeTitle, refused);
            return false;
        }
        // The list is opened by verCodigos, so it can still be closed here; then there is nothing
        // shown that needs renewing.
        if (m_qrcodbarra->isOpen())
            m_qrcodbarra->refresh();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

void Tfrmproduto_ligth::excluirCodigo()
{
    // F11 works across the whole window, so the panel must be visible: a list left open behind a
    // hidden panel must not lose a row the user cannot see.
    if (!isEditing() || !m_panel1->isVisible() || !m_qrcodbarra->isOpen()
        || m_qrcodbarra->isEmpty())
        return;
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral("Tem certeza que deseja exlcuir este código de barras?"))
        != dialogs::Button::Yes)
        return;
    try {
        // The key is the barcode row's own CODIGO; the product's code is in CODPRODUTO.
        m_register->removeExtraBarcode(m_qrcodbarra->field(QStringLiteral("CODIGO")).value());
        m_qrcodbarra->refresh();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmproduto_ligth::hideBarcodes()
{
    // Only the panel is hidden. The list stays open behind it and is read again when verCodigos
    // next shows it.
    m_panel1->hide();
}

} // namespace kd::catalogue
