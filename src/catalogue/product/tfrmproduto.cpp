/*
 * Runs the product register: it builds the sheet and its pages, browses the catalogue by
 * description through a moving window of rows, and edits one product at a time. Boxes are bound to
 * datasets; when focus leaves one, the event filter runs its field rule, which flushes the typed
 * text into the record and derives other values from it. A move of the record or a change of mode
 * ends in refreshPages(), which reads what the visible page shows. A save passes validate(), then
 * saveRecord(), then afterSaved(). m_leaving keeps field rules from nesting, while m_moreBefore
 * and m_moreAfter say whether products lie beyond the rows held.
 */
#include "catalogue/product/tfrmproduto.h"

#include "catalogue/product/productedit.h"
#include "catalogue/product/productreads.h"
#include "catalogue/product/productrefusal.h"
#include "catalogue/product/productregister.h"
#include "catalogue/product/productrepository.h"
#include "catalogue/product/productrules.h"
#include "catalogue/product/taxcodes.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/codefield.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/lookupwindow.h"
#include "stock/ledger/ledger.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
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
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace kd::catalogue {

namespace {

Q_LOGGING_CATEGORY(productWindowLog, "kardomir.catalogue.product")

bool isDigits(const QString &text)
{
    // An empty text passes, since all_of over nothing is true; taxFieldLeft() therefore tests the
    // length as well before it relies on this.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Rows of the catalogue held at once; the window moves as the user walks past its ends.
constexpr int kWindowRows = 100;
// Rows of overlap kept when the window moves. Going forward from row 100 the new window starts at
// row 90, so the user can still step back; going backward the new start is sought 100 - 10 = 90
// products earlier, which leaves the product shown inside the new window.
constexpr int kWindowMargin = 10;

// filtrar() reads these texts, so their form is a rule: the movement code fills the first two
// characters, with a blank after a single digit, and the entry for everything stays at index 0,
// where no code is read. The same holds for the exits below.
const char *const kEntryChoices[] = {
    "** TODAS AS ENTRADAS **",    "0 - IMPLANTAÇÃO DE SALDO",   "1 - COMPRA",
    "7 - DEVOL.DE VENDA",         "8 - RETORNO SERIAL",         "10-ACERTO ESTOQUE",
    "13-ENTRADA PRODUTO ACABADO", "16-ENTRADA DA RENTABILIDADE"};
const char *const kExitChoices[] = {"** TODAS AS SAÍDAS **",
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
                                    "99-SAIDA SEM BAIXAR ESTOQUE"};

// One line of the price sheet. The caption is read as UTF-8 and shown; the column is plain ASCII
// and serves as the bound field, as the key in m_priceEdits and, in lower case after an "e", as
// the object name of the box.
struct SheetField
{
    const char *caption;
    const char *column;
};

const SheetField kCostFields[] = {{"Valor da Nota Fiscal", "VALOR_ULTIMA_COMPRA"},
                                  {"ICMS (%)", "ICMS_ENTRADA_P"},
                                  {"ICMS (-)", "ICMS_ENTRADA"},
                                  {"Desconto (-)", "DESCONTO"},
                                  {"Frete (+)", "FRETE"},
                                  {"IPI (%)", "IPI_P"},
                                  {"IPI (+)", "IPI"},
                                  {"Seguro (+)", "SEGURO"},
                                  {"Outras Despesas (+)", "OUTRAS_DESPESAS"},
                                  {"Custo Mercadoria:", "CUSTO_COMPRA"}};
// Each of these columns has a twin ending in _P, so one entry makes two boxes: the rate, in the
// twin, and the read-only value. An entry added here needs both columns in the sheet's table.
const SheetField kSaleFields[] = {{"ICMS de Saída:", "ICMS_SAIDA"},
                                  {"PIS:", "PIS"},
                                  {"COFINS:", "COFINS"},
                                  {"Contribuição Social:", "CONTRIBUICAO_SOCIAL"},
                                  {"Custo Operacional:", "CUSTO_OPERACIONAL"},
                                  {"Comissão:", "COMISSAO"},
                                  {"Total dos Custos:", "TOTAL_CUSTO"},
                                  {"Lucro Desejado:", "LUCRO"}};

// Tells precoCampoSaiu() which sale cost a rate box stands for. The keys are the _P columns, since
// those are the boxes typed into; TOTAL_CUSTO_P has no entry because its box is read-only. The
// table is built at the first call and shared afterwards.
const QHash<QString, SaleCost> &saleCosts()
{
    static const QHash<QString, SaleCost> costs = {
        {QStringLiteral("ICMS_SAIDA_P"), SaleCost::IcmsSaida},
        {QStringLiteral("PIS_P"), SaleCost::Pis},
        {QStringLiteral("COFINS_P"), SaleCost::Cofins},
        {QStringLiteral("CONTRIBUICAO_SOCIAL_P"), SaleCost::ContribuicaoSocial},
        {QStringLiteral("CUSTO_OPERACIONAL_P"), SaleCost::CustoOperacional},
        {QStringLiteral("COMISSAO_P"), SaleCost::Comissao},
        {QStringLiteral("LUCRO_P"), SaleCost::Lucro}};
    return costs;
}

// Three decimals in Brazilian form, whatever the locale of the machine: 1234.5 is shown as
// 1.234,500.
QString quantityText(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 3);
}

// Tells a real move to another field from a loss of focus to another window or to a popup. Without
// the two excluded reasons, switching to another program or opening a context menu would run the
// field rule, with its questions, while the user is still in the box.
bool isUserLeaving(QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// A push button inside a dialog is auto-default unless told otherwise, and Enter in a line edit
// would then press it. Here Enter walks from field to field, so that is turned off.
QPushButton *commandButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The register's own product query; the window takes it as a child once it exists.
db::Dataset &newProductQuery(db::Connection &connection)
{
    // Made on the heap because the base class asks for the query in its own constructor, before
    // the members of the window exist. Until setParent() in the constructor body nothing owns it.
    auto *query = new db::Dataset(connection);
    query->setTable(QStringLiteral("C000025"));
    query->setKeyFields({QStringLiteral("CODIGO")});
    query->setObjectName(QStringLiteral("qrproduto"));
    return *query;
}

} // namespace

// The order of the body matters. Tables, keys and display masks are set before buildWindow() binds
// boxes to the datasets, and the number checks come after it because they need the boxes it makes.
// The module and the services are used through references for as long as the window lives, so both
// must outlive it; forms may be null, and the code that opens windows tests for that.
Tfrmproduto::Tfrmproduto(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                         ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, newProductQuery(modulo.Conexao), QStringLiteral("Produto"),
                         owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_qrpreco(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrmov_entrada(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrmov_saida(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrinfnutricional(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrcomposicao(std::make_unique<db::Dataset>(modulo.Conexao))
{
    m_qrinfnutricional->setTable(QStringLiteral("C000028"));
    m_qrinfnutricional->setKeyFields({QStringLiteral("CODIGO")});
    setObjectName(QStringLiteral("frmproduto"));
    setWindowTitle(QStringLiteral("PRODUTOS | Ficha de Cadastro"));
    // These two queries belong to the data module, unlike the ones this window holds by
    // unique_ptr. Opening them for a product, or setting a format on them, therefore changes them
    // for other users of the module too.
    m_qrgrade = &modulo.dataset(QStringLiteral("qrgrade_produto"));
    m_qrserial = &modulo.dataset(QStringLiteral("qrserial_produto"));
    m_qrpreco->setTable(QStringLiteral("C000026"));
    m_qrpreco->setKeyFields({QStringLiteral("CODIGO")});
    showAmountsByTheMasks();
    dataset().setParent(this);
    // The register gets its codes and its log through callbacks and so needs no knowledge of the
    // window. They hold the services by reference and may be called up to the end of m_register.
    m_register = std::make_unique<ProductRegister>(
        modulo.Conexao,
        [&services](const QString &counter) { return services.takeCode(counter); });
    m_register->setLogWriter(
        [&services](const QString &text, int kind) { services.writeUserLog(text, kind); });
    // The product row's edit state starts with the sheet's.
    dataset().setAfterScroll([this](db::Dataset &) { currentRecordChanged(); });
    buildWindow();
    // Each box is listed with the caption used to name it and, where it has one, the column it is
    // bound to. validate() runs check() over the list before it reads an amount from the record.
    m_numbers.add(m_ecusto, QStringLiteral("Custo"), dataset(), QStringLiteral("PRECOCUSTO"));
    m_numbers.add(m_evenda, QStringLiteral("Venda"), dataset(), QStringLiteral("PRECOVENDA"));
    m_numbers.add(findChild<QLineEdit *>(QStringLiteral("epreco_promocao")),
                  QStringLiteral("Preço Promoção"), dataset(), QStringLiteral("PRECO_PROMOCAO"));
    // Given without a column because the opening stock is bound to none: gridCheck() and
    // saveRecord() read the number from the box itself.
    m_numbers.add(m_eestoque, QStringLiteral("Estoque Inicial"));
    // The record buttons walk the whole catalogue: past an end of the window it moves. Where
    // the row stood is taken as the button goes down, before the window's own move.
    for (const char *name : {"banterior", "bproximo"}) {
        // A closed query gives 0, which matches neither the first row nor, once rows are loaded,
        // the last, so the click handlers below then leave the window where it is.
        connect(button(QString::fromLatin1(name)), &QPushButton::pressed, this,
                [this] { m_rowPressed = dataset().isOpen() ? dataset().recNo() : 0; });
    }
    // With both arguments empty the window is read from the start of the catalogue and stands on
    // its first row. When nothing lies before the rows held, the base window's own move is enough.
    connect(button(QStringLiteral("bprimeiro")), &QPushButton::clicked, this, [this] {
        if (m_moreBefore && !isEditing())
            loadWindowAround(QString(), QString());
    });
    connect(button(QStringLiteral("banterior")), &QPushButton::clicked, this, [this] {
        // m_rowPressed tells a click made on the first row from one that has just arrived there.
        // From row 2 the base window moves to row 1 but 2 was stored, so the window is not
        // extended and the user goes back one product, not two.
        if (m_moreBefore && !isEditing() && m_rowPressed == 1) {
            extendWindow(false);
            dataset().prior();
        }
    });
    connect(button(QStringLiteral("bproximo")), &QPushButton::clicked, this, [this] {
        // With 100 rows held, a press on row 100 stores 100 and the click extends the window and
        // steps on. A press on row 99 stores 99; the base window has by then moved to row 100, and
        // the test fails, so the step is not made twice.
        if (m_moreAfter && !isEditing() && m_rowPressed == dataset().recordCount()) {
            extendWindow(true);
            dataset().next();
        }
    });
    connect(button(QStringLiteral("bultimo")), &QPushButton::clicked, this, [this] {
        if (!m_moreAfter || isEditing())
            return;
        try {
            // The reload leaves the first row of the last page current, since no product code is
            // given, so last() has to follow it.
            loadWindowAround(ProductReads(m_modulo.Conexao).lastPageStart(kWindowRows), QString());
            dataset().last();
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    });
    resize(1040, 720);
}

Tfrmproduto::~Tfrmproduto()
{
    // The datasets held by unique_ptr are destroyed before the child widgets, which go with the
    // base class. A signal sent by a box on its way out, such as editingFinished, would otherwise
    // reach a handler whose data is gone.
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
}

// An empty result means that no product is shown, and callers test for that. A query without rows
// still has a current record while a new product is being typed, which is why an empty query
// counts as nothing only outside editing.
QString Tfrmproduto::code() const
{
    if (!dataset().isOpen() || (dataset().isEmpty() && !dataset().isEditing()))
        return {};
    return dataset().field(QStringLiteral("CODIGO")).asString();
}

// The combo is bound by text, so the whole entry, not its number, is what TIPO holds. newRecord()
// writes the first entry literally, and a text changed here would no longer match the products
// already saved with it.
QStringList Tfrmproduto::itemTypes()
{
    return {QStringLiteral("00 - Mercadoria para Revenda"),
            QStringLiteral("01 - Materia-Prima"),
            QStringLiteral("02 - Embalagem"),
            QStringLiteral("03 - Produto em Processo"),
            QStringLiteral("04 - Produto Acabado"),
            QStringLiteral("05 - Subproduto"),
            QStringLiteral("06 - Produto Intermediario"),
            QStringLiteral("07 - Material de Uso e Consumo"),
            QStringLiteral("08 - Ativo Imobilizado"),
            QStringLiteral("09 - Combustíveis"),
            QStringLiteral("10 - Outros Insumos"),
            QStringLiteral("99 - Outras")};
}

// --- building ----------------------------------------------------------------------------

void Tfrmproduto::buildWindow()
{
    auto *layout = new QVBoxLayout(pficha());
    auto *title = new QLabel(QStringLiteral("Controle de Estoque e Produtos"), pficha());
    title->setObjectName(QStringLiteral("ltitulo"));
    layout->addWidget(title);

    auto *head = new QGridLayout;
    // The event filter is what brings FocusOut to eventFilter(), where the rules for barcode,
    // description, cost and sale price hang. A box made without it would be bound but would run no
    // rule.
    const auto edit = [this](const QString &name, const QString &column, bool readOnly = false) {
        auto *e = new QLineEdit(pficha());
        e->setObjectName(name);
        ui::bindLineEdit(e, dataset(), column);
        e->setReadOnly(readOnly);
        e->installEventFilter(this);
        return e;
    };
    m_ecodigo = edit(QStringLiteral("ecodigo"), QStringLiteral("CODIGO"), true);
    // The code takes no focus as built; modeChanged() opens it for typing while a new product is
    // being entered.
    m_ecodigo->setFocusPolicy(Qt::NoFocus);
    auto *ecodigo = m_ecodigo;
    m_ecodbarra = edit(QStringLiteral("ecodbarra"), QStringLiteral("CODBARRA"));
    m_eproduto = edit(QStringLiteral("eproduto"), QStringLiteral("PRODUTO"));
    auto *eunidade = edit(QStringLiteral("eunidade"), QStringLiteral("UNIDADE"));
    m_ecusto = edit(QStringLiteral("ecusto"), QStringLiteral("PRECOCUSTO"));
    m_evenda = edit(QStringLiteral("evenda"), QStringLiteral("PRECOVENDA"));
    // Bound to no column, since the markup is derived: showMarkup() fills it from sale price and
    // cost after a move of the record and after either price changes.
    m_edtlucro = new QLineEdit(pficha());
    m_edtlucro->setObjectName(QStringLiteral("edtlucro"));
    m_edtlucro->setReadOnly(true);
    m_edtlucro->setFocusPolicy(Qt::NoFocus);
    m_eestoque = new QLineEdit(pficha());
    m_eestoque->setObjectName(QStringLiteral("eestoque"));
    m_lestoque_inicial_caption = new QLabel(QStringLiteral("Estoque Inicial"), pficha());
    int row = 0;
    // Places a caption and its box as a pair of grid columns on the current row. row is captured
    // by reference, so a ++row between calls starts the next line; pair 2 lands in columns 4 and
    // 5.
    const auto put = [&](const QString &caption, QWidget *w, int col) {
        head->addWidget(new QLabel(caption, pficha()), row, col * 2);
        head->addWidget(w, row, col * 2 + 1);
    };
    put(QStringLiteral("Código:"), ecodigo, 0);
    put(QStringLiteral("Cód. Barras:"), m_ecodbarra, 1);
    put(QStringLiteral("Unidade:"), eunidade, 2);
    ++row;
    head->addWidget(new QLabel(QStringLiteral("Descrição:"), pficha()), row, 0);
    // Starting in column 1 and spanning five, the description ends in column 5, level with the
    // third pair of the rows around it.
    head->addWidget(m_eproduto, row, 1, 1, 5);
    ++row;
    put(QStringLiteral("Custo:"), m_ecusto, 0);
    put(QStringLiteral("Venda:"), m_evenda, 1);
    put(QStringLiteral("LUCRO (%)"), m_edtlucro, 2);
    ++row;
    head->addWidget(m_lestoque_inicial_caption, row, 0);
    head->addWidget(m_eestoque, row, 1);
    // The item type: production takes "01 - Materia-Prima" as raw material, the fuel prices
    // list "09 - Combustíveis", the fiscal files read the two digits.
    m_combo_tipo = new QComboBox(pficha());
    m_combo_tipo->setObjectName(QStringLiteral("combo_tipo"));
    m_combo_tipo->addItems(itemTypes());
    ui::bindComboBoxText(m_combo_tipo, dataset(), QStringLiteral("TIPO"));
    head->addWidget(new QLabel(QStringLiteral("Tipo do Item:"), pficha()), row, 2);
    head->addWidget(m_combo_tipo, row, 3, 1, 3);
    m_foto = new QLabel(pficha());
    m_foto->setObjectName(QStringLiteral("foto"));
    m_foto->setFixedSize(96, 96);
    m_foto->setScaledContents(true);
    m_foto->setFrameShape(QFrame::Box);
    head->addWidget(m_foto, 0, 6, 4, 1);
    auto *fotoFile = commandButton(pficha(), QStringLiteral("bfoto"),
                                   QStringLiteral("Inserir através de um arquivo"));
    connect(fotoFile, &QPushButton::clicked, this, [this] {
        const QString file = dialogs::openFile(
            QStringLiteral("Foto"), m_modulo.pasta_foto_produto,
            QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
        if (!file.isEmpty() && !inserirFoto(file))
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral("Arquivo de imagem inválido!"));
    });
    auto *fotoClear = commandButton(pficha(), QStringLiteral("bexcluir_foto"),
                                    QStringLiteral("Excluir"));
    connect(fotoClear, &QPushButton::clicked, this, &Tfrmproduto::excluirFoto);
    head->addWidget(fotoFile, 0, 7);
    head->addWidget(fotoClear, 1, 7);
    layout->addLayout(head);
    layout->addWidget(buildFlashPromotionBox());

    // The pages stay usable while browsing (lists, filters, stock); their editable parts
    // follow the mode.
    m_pageView1 = new QTabWidget(this);
    m_pageView1->setObjectName(QStringLiteral("PageView1"));
    m_pageView1->addTab(buildStockPage(), QStringLiteral(" Estoque"));
    m_pageView1->addTab(buildPricePage(), QStringLiteral("Cálculo Preço"));
    m_pageView1->addTab(buildGridPage(), QStringLiteral("Grade"));
    m_pageView1->addTab(buildSerialPage(), QStringLiteral("Seriais"));
    m_pageView1->addTab(buildCompositionPage(), QStringLiteral("Composição"));
    m_pageView1->addTab(buildNutritionPage(), QStringLiteral("Inf.Nutricionais"));
    m_pageView1->addTab(buildYieldPage(), QStringLiteral("Rentabilidade"));
    // The navigation labels beside the pages.
    auto *pages = new QWidget(this);
    auto *pagesLayout = new QHBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    auto *navigation = new QVBoxLayout;
    // page is an index of m_pageView1 and subPage one of m_pageView2, with -1 for pages that have
    // no inner tabs. The numbers follow the order of the addTab() calls, as do those in
    // refreshPages(), so a tab inserted in between shifts both.
    struct Shortcut
    {
        const char *caption;
        int page;
        int subPage;
    };
    const Shortcut shortcuts[] = {{"1 - Estoque", 0, 0},          {"2 - Calculo de Preço", 1, -1},
                                  {"3 - Grade", 2, -1},           {"4 - Seriais", 3, -1},
                                  {"5 - Composição", 4, -1},      {"6 - Inf. Nutricionais", 5, -1},
                                  {"9 - Tabela de Preços", 0, 4}, {"10 - Inf. Estoque", 0, 0},
                                  {"11 - Entradas", 0, 1},        {"12 - Saídas", 0, 2},
                                  {"13 - Inf. Adicionais", 0, 3}};
    int number = 0;
    for (const Shortcut &shortcut : shortcuts) {
        auto *label = new QPushButton(QString::fromUtf8(shortcut.caption), pages);
        // The name counts positions and ignores the number in the caption: "9 - Tabela de Preços"
        // is the seventh entry and becomes lnavegacao7.
        label->setObjectName(QStringLiteral("lnavegacao%1").arg(++number));
        label->setFlat(true);
        label->setAutoDefault(false);
        label->setFocusPolicy(Qt::NoFocus);
        // The table is local to this method and is gone when a click arrives, so the two numbers
        // are copied into the handler.
        const int page = shortcut.page;
        const int subPage = shortcut.subPage;
        connect(label, &QPushButton::clicked, this, [this, page, subPage] {
            m_pageView1->setCurrentIndex(page);
            if (subPage >= 0)
                m_pageView2->setCurrentIndex(subPage);
        });
        navigation->addWidget(label);
    }
    navigation->addStretch();
    pagesLayout->addLayout(navigation);
    pagesLayout->addWidget(m_pageView1, 1);
    if (auto *outer = qobject_cast<QVBoxLayout *>(this->layout()))
        outer->insertWidget(1, pages, 2);
    // Pages are filled when they come into view. A page in the background may still hold the
    // previous product, and this call brings it up to date.
    connect(m_pageView1, &QTabWidget::currentChanged, this, [this] { refreshPages(); });

    // The "Menu" button's stock tools.
    auto *menuButton = commandButton(this, QStringLiteral("bmenu"), QStringLiteral("Menu"));
    auto *menu = new QMenu(menuButton);
    menu->addAction(QStringLiteral("Inventário"), this,
                    [this] { open(QStringLiteral("TfrmInventario")); });
    menu->addAction(QStringLiteral("Movimentar Estoque"), this, &Tfrmproduto::movimentarEstoque)
        ->setObjectName(QStringLiteral("MovimentarEstoque1"));
    menu->addAction(QStringLiteral("Exportar para arquivo"), this,
                    [this] { open(QStringLiteral("Tfrmproduto_exportar")); });
    menu->addAction(QStringLiteral("Importar de Arquivo"), this, [this] {
        // Refused during an edit because the product list is read again after the import, which
        // would cut across the record being typed.
        if (isEditing())
            return;
        if (!services().authorise(QStringLiteral("Atualizar Produtos"), 4)) {
            dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
            return;
        }
        open(QStringLiteral("Tfrmproduto_importar"));
        try {
            dataset().refresh();
        } catch (const db::Error &error) {
            // What the import wrote stands; the list shown is the one before it.
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    });
    menu->addAction(QStringLiteral("Promoção Relâmpago"), this, &Tfrmproduto::promocaoRelampago)
        ->setObjectName(QStringLiteral("PromooRelmpago1"));
    menu->addAction(QStringLiteral("Totalizar estoque"), this,
                    [this] { open(QStringLiteral("Tfrmproduto_total")); });
    menu->addAction(QStringLiteral("Balancear Estoque"), this, &Tfrmproduto::balancearEstoque)
        ->setObjectName(QStringLiteral("balancearestoque"));
    menu->addAction(QStringLiteral("Consulta Serial"), this,
                    [this] { open(QStringLiteral("TfrmProduto_consultaserial")); })
        ->setObjectName(QStringLiteral("ConsultaSerial1"));
    menuButton->setMenu(menu);
    navigation->addWidget(menuButton);
    auto *services = browseMenu()->addAction(QStringLiteral("Serviços"));
    services->setShortcut(Qt::Key_F4);
    connect(services, &QAction::triggered, this, [this] { open(QStringLiteral("Tfrmservico")); });
    auto *criar = editMenu()->addAction(QStringLiteral("Criar Cálculo de Preço"));
    criar->setShortcut(Qt::Key_F5);
    connect(criar, &QAction::triggered, this, &Tfrmproduto::criarCalculo);
    auto *calculo = editMenu()->addAction(QStringLiteral("Cálculo de Preço"));
    calculo->setShortcut(Qt::Key_F7);
    connect(calculo, &QAction::triggered, this, [this] { m_pageView1->setCurrentIndex(1); });
    // Shown again by inclusionStarted(): an opening stock can be given to a new product and to no
    // other.
    m_lestoque_inicial_caption->hide();
    m_eestoque->hide();
}

QWidget *Tfrmproduto::buildStockPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_pageView2 = new QTabWidget(page);
    m_pageView2->setObjectName(QStringLiteral("PageView2"));
    layout->addWidget(m_pageView2);

    auto *position = new QWidget;
    auto *grid = new QGridLayout(position);
    const auto label = [position](const QString &name) {
        auto *l = new QLabel(position);
        l->setObjectName(name);
        return l;
    };
    m_lultima_compra = label(QStringLiteral("lultima_compra"));
    m_lnota = label(QStringLiteral("lnota_fiscal"));
    m_lultima_venda = label(QStringLiteral("lultima_venda"));
    m_lestoque_inicial = label(QStringLiteral("lestoque_inicial"));
    m_lentradas = label(QStringLiteral("lentradas"));
    m_lsaidas = label(QStringLiteral("lsaidas"));
    m_lestoque_atual = label(QStringLiteral("lestoque_atual"));
    const std::pair<const char *, QLabel *> rows[] = {
        {"Última Compra", m_lultima_compra}, {"N.Fiscal:", m_lnota},
        {"Última Venda", m_lultima_venda},   {"Estoque Inicial:", m_lestoque_inicial},
        {"Entradas:", m_lentradas},          {"Saídas:", m_lsaidas},
        {"Estoque Atual:", m_lestoque_atual}};
    int row = 0;
    for (const auto &[caption, value] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), position), row, 0);
        grid->addWidget(value, row++, 1);
    }
    // The taxes a sale needs.
    const std::pair<const char *, const char *> taxes[] = {{"CF/NCM:", "CLASSIFICACAO_FISCAL"},
                                                           {"CST:", "CST"},
                                                           {"ICMS:", "ALIQUOTA"},
                                                           {"CSOSN:", "CSOSN"},
                                                           {"CFOP:", "IND_CFOP_VENDA_DENTRO"}};
    row = 0;
    // Links the boxes so that Enter goes from one tax code to the next. The first has no
    // predecessor, hence the null test; after the loop it holds the CFOP box, which is then linked
    // to the tax group.
    QLineEdit *previous = nullptr;
    for (const auto &[caption, column] : taxes) {
        auto *e = new QLineEdit(position);
        e->setObjectName(QStringLiteral("e") + QString::fromLatin1(column).toLower());
        ui::bindLineEdit(e, dataset(), QString::fromLatin1(column));
        m_editables << e;
        // Enter walks the tax codes in their order, as it walks the record's fields: without
        // it the cursor stayed in the box and the next code typed went into it.
        e->installEventFilter(this);
        if (previous)
            setEnterTarget(previous, e);
        previous = e;
        // Checked once the focus has moved on: a question asked in the middle of the move
        // would leave the cursor in this box, and the keys meant for the next field with it.
        connect(e, &QLineEdit::editingFinished, this, [this, name = QString::fromLatin1(column)] {
            // The window is the context object of the timer, so a call still waiting when the
            // window is destroyed is dropped. The edit may also have ended by the time it runs,
            // which taxFieldLeft() tests first.
            QTimer::singleShot(0, this, [this, name] { taxFieldLeft(name); });
        });
        grid->addWidget(new QLabel(QString::fromUtf8(caption), position), row, 2);
        grid->addWidget(e, row++, 3);
    }
    // The tax group the product's taxation was taken from; its button takes another.
    auto *tributos = new QLineEdit(position);
    tributos->setObjectName(QStringLiteral("etributos"));
    ui::bindLineEdit(tributos, dataset(), QStringLiteral("TRIBUTOS"));
    tributos->setReadOnly(true);
    tributos->installEventFilter(this);
    setEnterTarget(previous, tributos);
    auto *btributos = new QToolButton(position);
    btributos->setObjectName(QStringLiteral("btributos"));
    btributos->setText(QStringLiteral("..."));
    btributos->setToolTip(QStringLiteral("Grupo Tributário"));
    connect(btributos, &QToolButton::clicked, this, &Tfrmproduto::tributosClick);
    // The box is read-only, so Enter has nothing of its own to confirm here; it runs the NCM rule
    // instead. With the NCM still empty that opens the NCM list, which closes the walk through the
    // tax codes.
    connect(tributos, &QLineEdit::returnPressed, this,
            [this] { taxFieldLeft(QStringLiteral("CLASSIFICACAO_FISCAL")); });
    // m_editables is the list modeChanged() enables for editing and disables for browsing. A
    // control left out of it stays usable in both modes and has to test the mode itself.
    m_editables << tributos << btributos;
    auto *tributosBox = new QHBoxLayout;
    tributosBox->setContentsMargins(0, 0, 0, 0);
    tributosBox->addWidget(tributos, 1);
    tributosBox->addWidget(btributos);
    grid->addWidget(new QLabel(QStringLiteral("Tributos:"), position), row, 2);
    grid->addLayout(tributosBox, row++, 3);
    // The product's ICMS rate code, picked in the rate list.
    auto *aliquota = new QLineEdit(position);
    aliquota->setObjectName(QStringLiteral("ecodaliquota"));
    ui::bindLineEdit(aliquota, dataset(), QStringLiteral("CODALIQUOTA"));
    aliquota->setReadOnly(true);
    auto *blocaliquota = new QToolButton(position);
    blocaliquota->setObjectName(QStringLiteral("blocaliquota"));
    blocaliquota->setText(QStringLiteral("..."));
    blocaliquota->setToolTip(QStringLiteral("Alíquotas"));
    connect(blocaliquota, &QToolButton::clicked, this, &Tfrmproduto::blocaliquotaClick);
    m_editables << aliquota << blocaliquota;
    auto *aliquotaBox = new QHBoxLayout;
    aliquotaBox->setContentsMargins(0, 0, 0, 0);
    aliquotaBox->addWidget(aliquota, 1);
    aliquotaBox->addWidget(blocaliquota);
    grid->addWidget(new QLabel(QStringLiteral("Cód.Alíquota:"), position), row, 2);
    grid->addLayout(aliquotaBox, row++, 3);
    // Both column pairs count their rows from 0, so the stretch goes below the longer one: seven
    // rows of stock position against five taxes, the tax group and the rate code, also seven,
    // gives row 7.
    grid->setRowStretch(std::max(row, int(std::size(rows))), 1);
    grid->setColumnStretch(3, 1);
    m_pageView2->addTab(position, QStringLiteral("Posição do Estoque / Informações"));
    m_pageView2->addTab(buildMovementPage(true), QStringLiteral("Entradas"));
    m_pageView2->addTab(buildMovementPage(false), QStringLiteral("Saídas"));
    m_pageView2->addTab(buildAdditionalPage(), QStringLiteral("Inf. Adicionais"));
    m_pageView2->addTab(buildPriceTablePage(), QStringLiteral("Tabela de Preços"));
    connect(m_pageView2, &QTabWidget::currentChanged, this, [this] { refreshPages(); });
    return page;
}

// One builder serves both directions. The flag picks the choices, the object names, the dataset
// and the code names, and at the end decides which members take the new controls; filtrar() later
// picks among them by the same flag.
QWidget *Tfrmproduto::buildMovementPage(bool entries)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    const QString suffix = entries ? QStringLiteral("entrada") : QStringLiteral("saida");
    auto *combo = new QComboBox(page);
    combo->setObjectName(QStringLiteral("combo_") + suffix);
    if (entries) {
        for (const char *choice : kEntryChoices)
            combo->addItem(QString::fromUtf8(choice));
    } else {
        for (const char *choice : kExitChoices)
            combo->addItem(QString::fromUtf8(choice));
    }
    const QDate today = QDate::currentDate();
    // The period starts as the whole current month: in a February of 28 days, from the 1st to the
    // 28th.
    auto *di = new QDateEdit(QDate(today.year(), today.month(), 1), page);
    di->setObjectName(QStringLiteral("di_") + suffix);
    auto *df = new QDateEdit(QDate(today.year(), today.month(), today.daysInMonth()), page);
    df->setObjectName(QStringLiteral("df_") + suffix);
    auto *filter = commandButton(page, QStringLiteral("bfiltro_") + suffix,
                                 QStringLiteral("Filtrar..."));
    auto *total = new QLabel(quantityText(0), page);
    total->setObjectName(entries ? QStringLiteral("eentrada") : QStringLiteral("esaida"));
    bar->addWidget(combo);
    bar->addWidget(di);
    bar->addWidget(df);
    bar->addWidget(filter);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Totalizador"), page));
    bar->addWidget(total);
    layout->addLayout(bar);
    db::Dataset &list = entries ? *m_qrmov_entrada : *m_qrmov_saida;
    // MOV is not read from the database. It is worked out for each row from MOVIMENTO, and the
    // direction is captured by value because the callback outlives this method.
    list.addCalculatedField(QStringLiteral("MOV"));
    list.setOnCalcFields([entries](db::Dataset &ds) {
        ds.field(QStringLiteral("MOV"))
            .setValue(ProductRegister::movementName(ds.field(QStringLiteral("MOVIMENTO")).asInt(),
                                                    entries));
    });
    auto *view = new QTableView(page);
    view->setObjectName(entries ? QStringLiteral("grid_entrada") : QStringLiteral("grid_saida"));
    ui::bindTableView(view, list,
                      {{QStringLiteral("MOVIMENTO"), QStringLiteral("CÓD.")},
                       {QStringLiteral("MOV"), QStringLiteral("DESCRIÇÃO")},
                       {QStringLiteral("DATA"), QStringLiteral("DATA/FABR")},
                       {QStringLiteral("NUMERONOTA"), QStringLiteral("N.FISCAL")},
                       {QStringLiteral("QTDE"), QStringLiteral("QTDE.")},
                       {QStringLiteral("UNITARIO"), QStringLiteral("UNITÁRIO")},
                       {QStringLiteral("TOTAL"), QStringLiteral("TOTAL")},
                       {QStringLiteral("CODNOTA"), QStringLiteral("CD.NOTA")},
                       {QStringLiteral("LOTE_FABRICACAO"), QStringLiteral("LOTE")}});
    layout->addWidget(view, 1);
    if (entries) {
        m_combo_entrada = combo;
        m_di_entrada = di;
        m_df_entrada = df;
        m_eentrada = total;
        connect(filter, &QPushButton::clicked, this, &Tfrmproduto::filtrarEntradas);
    } else {
        m_combo_saida = combo;
        m_di_saida = di;
        m_df_saida = df;
        m_esaida = total;
        connect(filter, &QPushButton::clicked, this, &Tfrmproduto::filtrarSaidas);
    }
    return page;
}

QWidget *Tfrmproduto::buildPricePage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    // Makes a box of the price sheet and enters it in m_priceEdits. That map is how eventFilter()
    // turns the box just left into the column whose rule must run, so a box made some other way
    // would not recalculate anything.
    const auto sheetEdit = [this, page](const QString &column) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("e") + column.toLower());
        ui::bindLineEdit(e, *m_qrpreco, column);
        e->installEventFilter(this);
        m_priceEdits.insert(column, e);
        m_editables << e;
        return e;
    };
    int row = 0;
    for (const SheetField &f : kCostFields) {
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), page), row, 0);
        QLineEdit *e = sheetEdit(QString::fromLatin1(f.column));
        // Compared as text, since two equal literals need not share an address. The purchase cost
        // is a result of the lines above it and is not typed.
        if (qstrcmp(f.column, "CUSTO_COMPRA") == 0)
            e->setReadOnly(true);
        grid->addWidget(e, row++, 1);
    }
    row = 0;
    for (const SheetField &f : kSaleFields) {
        const QString column = QString::fromLatin1(f.column);
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), page), row, 2);
        grid->addWidget(sheetEdit(column + QStringLiteral("_P")), row, 3);
        QLineEdit *value = sheetEdit(column);
        value->setReadOnly(true);
        grid->addWidget(value, row++, 4);
    }
    // The loop makes the rate boxes editable, and this one is the exception: the total of the
    // costs is computed.
    m_priceEdits.value(QStringLiteral("TOTAL_CUSTO_P"))->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Preço de Venda:"), page), row, 2);
    QLineEdit *preco = sheetEdit(QStringLiteral("PRECO_VENDA"));
    preco->setReadOnly(true);
    grid->addWidget(preco, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Novo Preço de Venda"), page), row, 2);
    m_bnovo_preco_venda = sheetEdit(QStringLiteral("NOVO_PRECO_VENDA"));
    // The box keeps its place in m_priceEdits under NOVO_PRECO_VENDA, but eventFilter() compares
    // it with m_bnovo_preco_venda before it searches that map, so novoPrecoSaiu() handles it and
    // precoCampoSaiu() does not.
    m_bnovo_preco_venda->setObjectName(QStringLiteral("bnovo_preco_venda"));
    grid->addWidget(m_bnovo_preco_venda, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Preço de Custo"), page), row, 2);
    QLineEdit *custo = sheetEdit(QStringLiteral("NOVO_PRECO_CUSTO"));
    custo->setReadOnly(true);
    grid->addWidget(custo, row++, 3);
    auto *batu = commandButton(page, QStringLiteral("batu"), QStringLiteral("Atualizar Preços"));
    connect(batu, &QPushButton::clicked, this, &Tfrmproduto::atualizarPrecos);
    grid->addWidget(batu, row, 3);
    setEnterTarget(m_priceEdits.value(QStringLiteral("LUCRO_P")), batu);

    // A lid over the sheet for products without one. It is created after the other controls of the
    // page and so lies on top of them, and its filled background hides them. loadPriceSheet() and
    // criarCalculo() show and hide it.
    m_ptampapreco = new QWidget(page);
    m_ptampapreco->setObjectName(QStringLiteral("ptampapreco"));
    m_ptampapreco->setAutoFillBackground(true);
    auto *cover = new QVBoxLayout(m_ptampapreco);
    cover->addWidget(new QLabel(QStringLiteral("Produto sem Cálculo de preço!"), m_ptampapreco));
    auto *bitbtn7 = commandButton(m_ptampapreco, QStringLiteral("bitbtn7"),
                                  QStringLiteral("F5 | Criar Calculo de Preço"));
    connect(bitbtn7, &QPushButton::clicked, this, &Tfrmproduto::criarCalculo);
    cover->addWidget(bitbtn7);
    // row still stands on the line of the button, 11, so row + 1 covers rows 0 to 11 and 5 covers
    // the columns 0 to 4.
    grid->addWidget(m_ptampapreco, 0, 0, row + 1, 5);
    return page;
}

QWidget *Tfrmproduto::buildGridPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_cgrade = new QCheckBox(QStringLiteral("Utilizar Grade"), page);
    m_cgrade->setObjectName(QStringLiteral("cgrade"));
    // Connected to clicked and not to toggled: refreshPages() sets the box for each product shown,
    // and setChecked() sends no clicked, so the display does not write to the record.
    connect(m_cgrade, &QCheckBox::clicked, this, &Tfrmproduto::usarGrade);
    auto *bar = new QHBoxLayout;
    auto *gerar = commandButton(page, QStringLiteral("bgerar_grade"),
                                QStringLiteral("Gerar Grade..."));
    auto *limpar = commandButton(page, QStringLiteral("blimpar_grade"),
                                 QStringLiteral("Limpar Grade..."));
    connect(gerar, &QPushButton::clicked, this, &Tfrmproduto::gerarGrade);
    connect(limpar, &QPushButton::clicked, this, &Tfrmproduto::limparGrade);
    m_editables << m_cgrade << gerar << limpar;
    bar->addWidget(m_cgrade);
    bar->addWidget(gerar);
    bar->addWidget(limpar);
    bar->addStretch();
    layout->addLayout(bar);
    // The cells are changed in place; new ones come only from "Gerar Grade...", since a row
    // added in the view would have no code.
    m_gridView = new ui::DataGrid(page);
    m_gridView->setObjectName(QStringLiteral("grid_grade"));
    m_gridView->setEditable(true);
    m_gridView->setRowsAppendable(false);
    m_qrgrade->setDisplayFormat(QStringLiteral("ESTOQUE"), QStringLiteral("###,###,##0.000"));
    m_qrgrade->setDisplayFormat(QStringLiteral("DIFERENCA"), moneyMask());
    m_gridView->setDataset(*m_qrgrade,
                           {{QStringLiteral("CODIGO"), 7, QStringLiteral("Código"), true},
                            {QStringLiteral("NUMERACAO"), 10, QStringLiteral("Numeração")},
                            {QStringLiteral("CODBARRA"), 14, QStringLiteral("Cód. Barras")},
                            {QStringLiteral("ESTOQUE"), 10, QStringLiteral("Estoque")},
                            {QStringLiteral("COR"), 12, QStringLiteral("Cor")},
                            {QStringLiteral("DIFERENCA"), 10, QStringLiteral("PREÇO (R$)")}});
    layout->addWidget(m_gridView, 1);
    return page;
}

QWidget *Tfrmproduto::buildSerialPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    m_cserial = new QCheckBox(QStringLiteral("Utilizar controle de seriais"), page);
    m_cserial->setObjectName(QStringLiteral("cserial"));
    // Grid and serial control exclude each other. The click has already changed the box when this
    // runs, so a refusal has to put it back; setChecked() does not send clicked again and the
    // handler is not re-entered.
    connect(m_cserial, &QCheckBox::clicked, this, [this](bool on) {
        if (!isEditing())
            return;
        const QString conflict = exclusiveOptionConflict(
            ExclusiveOption::Serial, dataset().field(QStringLiteral("USA_GRADE")).asInt() == 1,
            on);
        if (on && !conflict.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"), conflict);
            m_cserial->setChecked(false);
            return;
        }
        dataset().field(QStringLiteral("USA_SERIAL")).setValue(on ? 1 : 0);
    });
    auto *localizar = new QLineEdit(page);
    localizar->setObjectName(QStringLiteral("elocalizar_serial"));
    connect(localizar, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The list can be closed here, because a failed read of it is only logged by
        // refreshPages().
        if (m_qrserial->isOpen())
            m_qrserial->locate(QStringLiteral("SERIAL"), text, db::LocateOption::CaseInsensitive);
    });
    auto *incluir = commandButton(page, QStringLiteral("bincluir_serial"),
                                  QStringLiteral("Incluir Serial"));
    connect(incluir, &QPushButton::clicked, this, &Tfrmproduto::incluirSerial);
    auto *excluir = commandButton(page, QStringLiteral("bexcluir_serial"),
                                  QStringLiteral("Excluir Serial"));
    connect(excluir, &QPushButton::clicked, this, &Tfrmproduto::excluirSerial);
    auto *baixar = commandButton(page, QStringLiteral("bbaixar_serial"),
                                 QStringLiteral("Baixar / Retornar Serial"));
    connect(baixar, &QPushButton::clicked, this, &Tfrmproduto::baixarRetornarSerial);
    // Of this bar the checkbox alone follows the mode, as it changes the product's record. The
    // three serial buttons stay usable while browsing, since they work on the serials themselves.
    m_editables << m_cserial;
    bar->addWidget(m_cserial);
    bar->addWidget(incluir);
    bar->addWidget(excluir);
    bar->addWidget(baixar);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Localizar:"), page));
    bar->addWidget(localizar);
    layout->addLayout(bar);
    m_serialView = new QTableView(page);
    m_serialView->setObjectName(QStringLiteral("grid_serial"));
    ui::bindTableView(m_serialView, *m_qrserial,
                      {{QStringLiteral("NUMERONOTA"), QStringLiteral("NF.COMPRA")},
                       {QStringLiteral("DATACOMPRA"), QStringLiteral("DATA")},
                       {QStringLiteral("SERIAL"), QStringLiteral("NÚMERO DE SÉRIE")},
                       {QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE")},
                       {QStringLiteral("DATAVENDA"), QStringLiteral("DATA SAÍDA")}});
    layout->addWidget(m_serialView, 1);
    return page;
}

QWidget *Tfrmproduto::buildAdditionalPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    addPicker(grid, 0, QStringLiteral("Grupo:"), QStringLiteral("CODGRUPO"),
              QStringLiteral("qrgrupo"), QStringLiteral("GRUPO"), QStringLiteral("Tfrmloc_grupo"),
              QStringLiteral("Grupo não cadastrado!"));
    addPicker(grid, 1, QStringLiteral("Subgrupo:"), QStringLiteral("CODSUBGRUPO"),
              QStringLiteral("qrsubgrupo"), QStringLiteral("SUBGRUPO"),
              QStringLiteral("Tfrmloc_subgrupo"), QStringLiteral("Subgrupo não cadastrado!"));
    addPicker(grid, 2, QStringLiteral("Fornecedor:"), QStringLiteral("CODFORNECEDOR"),
              QStringLiteral("qrfornecedor"), QStringLiteral("NOME"),
              QStringLiteral("TfrmLoc_fornecedor"), QStringLiteral("Fornecedor não cadastrado!"));
    // The configuration is read while the window is built, so a changed line of business shows in
    // a window opened afterwards. The two group boxes below depend on it in the same way.
    addPicker(grid, 3, supermarket() ? QStringLiteral("Cód.Remarc.:") : QStringLiteral("Marca:"),
              QStringLiteral("CODMARCA"), QStringLiteral("qrmarca"), QStringLiteral("NOME"),
              QStringLiteral("Tfrmloc_marca"), QStringLiteral("Marca não cadastrada!"));
    addPromotionGroup(grid, 4);
    // Boxes of two columns each, shown by the configuration: the fuel's ANP code in the
    // fuel-station line of business, the free composition lines when the shop uses them.
    const auto box = [this, page](const char *name, const QString &title,
                                  const std::pair<const char *, const char *>(&fields)[2]) {
        auto *group = new QGroupBox(title, page);
        group->setObjectName(QString::fromLatin1(name));
        auto *form = new QFormLayout(group);
        for (const auto &[caption, column] : fields) {
            auto *e = new QLineEdit(group);
            e->setObjectName(QStringLiteral("e") + QString::fromLatin1(column).toLower());
            ui::bindLineEdit(e, dataset(), QString::fromLatin1(column));
            m_editables << e;
            form->addRow(QString::fromUtf8(caption), e);
        }
        return group;
    };
    // The builder above takes a reference to an array of exactly two pairs, so a list of another
    // length would not compile.
    const std::pair<const char *, const char *> fuel[2] = {{"Código ANP:", "COMB_COD_ANP"},
                                                           {"Descrição ANP:", "COMB_DESC_ANP"}};
    const std::pair<const char *, const char *> lines[2] = {{"Composição 1:", "COMPOSICAO1"},
                                                            {"Composição 2:", "COMPOSICAO2"}};
    QGroupBox *combustivel = box("gbcombustivel", QStringLiteral("Combustíveis"), fuel);
    combustivel->setVisible(configValue(QStringLiteral("RAMO_ATIVIDADE")) == 4);
    QGroupBox *composicao = box("gbcomposicao", QStringLiteral("Composição"), lines);
    composicao->setVisible(configValue(QStringLiteral("IND_MOSTRA_COMPOSICAO")) == 1);
    grid->addWidget(combustivel, 5, 0, 1, 3);
    grid->addWidget(composicao, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

// Builds a code box with a name beside it over one of the module's reference lists. A typed code
// goes to the finder, which seeks it and refuses a missing one; the look-up opens a list window
// and takes the row it was left on. Box and label are kept by column, which lets showPickerNames()
// fill the label when the record moves.
ui::CodeField *Tfrmproduto::addPicker(QGridLayout *grid, int row, const QString &caption,
                                      const QString &column, const QString &list,
                                      const QString &nameColumn, const QString &lookUp,
                                      const QString &notFound)
{
    QWidget *page = grid->parentWidget();
    auto *field = new ui::CodeField(page);
    field->setObjectName(QStringLiteral("e") + column.toLower());
    ui::bindLineEdit(field, dataset(), column);
    auto *name = new QLabel(page);
    name->setObjectName(QStringLiteral("l") + column.toLower());
    grid->addWidget(new QLabel(caption, page), row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(name, row, 2);
    m_editables << field;
    m_pickers.insert(column, field);
    m_pickerNames.insert(column, name);
    db::Dataset *reference = &m_modulo.dataset(list);
    field->setFinder([this, reference, column, notFound, name, nameColumn](const QString &code) {
        // The shared lists are opened with the window but may have been closed since. A closed
        // list would make a valid code look missing, so the lists are read again before the
        // search.
        if (!reference->isOpen())
            reloadReferenceLists();
        if (!ui::Locregistro(*reference, code, QStringLiteral("CODIGO"))) {
            dialogs::warning(QStringLiteral("Atenção"), notFound);
            return false;
        }
        // While browsing, the search merely shows the name; the record is written in an edit
        // alone.
        if (isEditing())
            dataset().field(column).setValue(code);
        name->setText(reference->field(nameColumn).asString());
        return true;
    });
    field->setLookUp([this, reference, column, lookUp, name, nameColumn] {
        // Picking from the list changes the product, so the edit is started for the user.
        // alterar() may leave the window browsing, for which the mode is tested a second time
        // before anything is opened.
        if (!isEditing())
            alterar();
        if (!isEditing() || !m_forms)
            return;
        if (column == QLatin1String("CODSUBGRUPO")) {
            // Read again with the group the product has at this moment, because the group may have
            // been changed in the same edit since the list was last opened.
            ProductReads::openSide(*reference, SideList::Subgroups,
                                   dataset().field(QStringLiteral("CODGRUPO")).asString());
        }
        m_forms->open(lookUp, this);
        // The list window reports no choice or cancel here. Whatever row the list stands on after
        // it closes is taken, and a list without rows leaves the product's code alone.
        if (!reference->isOpen() || reference->isEmpty())
            return;
        const QString code = reference->field(QStringLiteral("CODIGO")).asString();
        dataset().field(column).setValue(code);
        name->setText(reference->field(nameColumn).asString());
        // Groups and subgroups can name a tax profile; the supplier and brand pickers end with the
        // name shown.
        if (column == QLatin1String("CODGRUPO") || column == QLatin1String("CODSUBGRUPO"))
            offerGroupTaxation(column, code);
    });
    return field;
}

// Leaving a tax code: it is sought in its table; a missing one opens its look-up (CST) or
// is said (NCM, CSOSN); an empty NCM opens the NCM list.
void Tfrmproduto::taxFieldLeft(const QString &column)
{
    // The rule may be called late, from the timer, so the edit may be over. m_leaving is raised
    // for its whole length because the windows and questions below move the focus, and
    // eventFilter() would otherwise start another field rule in the middle of this one. The normal
    // way out, and an error, both lower it at the end.
    if (!isEditing() || m_leaving)
        return;
    m_leaving = true;
    db::Dataset &p = dataset();
    p.flushEdits();
    const QString typed = p.field(column).asString().trimmed();
    const TaxCodes taxes(m_modulo.Conexao);
    try {
        if (column == QLatin1String("CST")) {
            if (!taxes.cstExists(typed) && m_forms) {
                // Cleared first because closing the look-up without a choice leaves the old
                // contents in place, and a code picked earlier for something else would be taken
                // as the CST.
                m_modulo.loc_sql.clear();
                m_modulo.loc_retorno1.clear();
                m_forms->open(QStringLiteral("Tfrmxloc_cst"), this);
                if (!m_modulo.loc_retorno1.isEmpty())
                    p.field(column).setValue(m_modulo.loc_retorno1);
            }
            // Derived again even when the CST was found or left as it was, so that the two columns
            // agree; the field is read afresh because the look-up may have replaced it.
            p.field(QStringLiteral("SITUACAO_TRIBUTARIA"))
                .setValue(situacaoTributaria(p.field(column).asString().trimmed()));
        } else if (column == QLatin1String("CLASSIFICACAO_FISCAL")) {
            if (typed.isEmpty() && m_forms) {
                db::Dataset &ncm = m_modulo.dataset(QStringLiteral("qrNCM"));
                m_forms->open(QStringLiteral("TfrmNcm"), this);
                // The NCM and its CEST are taken from the same row, so that the second belongs to
                // the first.
                if (ncm.isOpen() && !ncm.isEmpty()) {
                    p.field(column).setValue(ncm.field(QStringLiteral("NCM")).asString());
                    p.field(QStringLiteral("CEST"))
                        .setValue(ncm.field(QStringLiteral("CEST")).asString());
                }
            } else if (!typed.isEmpty()) {
                const QString code = ui::zeroFill(typed, 6);
                // The filled code goes back to the record just when filling changed it, and it is
                // the filled form that is sought below.
                if (code != typed)
                    p.field(column).setValue(code);
                // Three cases in order. A code in the table needs nothing more. An unknown one of
                // eight digits is put to the user, who may keep it. Anything else unknown, such as
                // six digits, is reported and stays in the field.
                if (taxes.ncmExists(code)) {
                } else if (code.size() == 8 && isDigits(code)) {
                    // A whole code is kept when the user says so: a fresh install's NCM
                    // table is empty until the settings tools import it.
                    if (dialogs::question(QStringLiteral("Atenção"),
                                          QStringLiteral("NCM %1 não encontrado na tabela NCM "
                                                         "(carregada em Configurações, "
                                                         "\"Importar NCM\").\nDeseja manter o "
                                                         "código digitado?")
                                              .arg(code))
                        != dialogs::Button::Yes) {
                        // The refused code is cleared and the rule run once more, which now sees
                        // an empty NCM and opens the list. m_leaving must be lowered first or the
                        // inner call would return at once, and the return is needed because that
                        // call has finished the work. An empty field cannot reach this question,
                        // so it goes no deeper.
                        p.field(column).clear();
                        m_leaving = false;
                        taxFieldLeft(column);
                        return;
                    }
                } else {
                    dialogs::warning(QStringLiteral("Atenção"),
                                     QStringLiteral("NCM não encontrado!"));
                }
            }
        } else if (column == QLatin1String("CSOSN") && !typed.isEmpty()) {
            // An unknown CSOSN is reported but kept, and an empty one is not checked here at all.
            const QString code = ui::zeroFill(typed, 3);
            if (code != typed)
                p.field(column).setValue(code);
            if (!taxes.csosnExists(code))
                dialogs::warning(QStringLiteral("Atenção"),
                                 QStringLiteral("CSOSN não cadastrada!"));
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_leaving = false;
}

// The tax columns of a profile copied onto the product. A column the profile leaves empty
// keeps what the product holds: the seeded default group has no NCM, CST or CSOSN, and
// taking it must not blank the codes just typed. With onlyGaps (the standard taxation, taken
// because the product has none) a column the product already holds is kept too: its ICMS of
// 17 never silently becomes the default's 0.
void Tfrmproduto::applyTaxProfile(const ColumnValues &profile, bool onlyGaps)
{
    for (const auto &[column, value] : profile) {
        if (value.isNull() || value.toString().trimmed().isEmpty())
            continue;
        // A profile may carry columns that the product query does not have; they are passed over.
        if (!dataset().hasField(column))
            continue;
        if (onlyGaps) {
            const QVariant held = dataset().field(column).value();
            // A zero counts as a gap, like null and blanks. A held 0 is replaced by the profile's
            // value and a held 17 is kept; a text that is no number, such as a situation code,
            // gives no amount and is kept as well.
            const auto amount = kd::text::parseFloat(held.toString());
            if (!held.isNull() && !held.toString().trimmed().isEmpty()
                && !(amount && *amount == 0.0))
                continue;
        }
        dataset().field(column).setValue(value);
    }
}

void Tfrmproduto::blocaliquotaClick()
{
    if (!isEditing())
        alterar();
    if (!isEditing() || !m_forms)
        return;
    // The rate list has no cancel: the row it stands on is the one taken.
    m_forms->open(QStringLiteral("Tfrmloc_aliquota"), this);
    db::Dataset &rates = m_modulo.dataset(QStringLiteral("qraliquota"));
    if (rates.isOpen() && !rates.isEmpty())
        dataset()
            .field(QStringLiteral("CODALIQUOTA"))
            .setValue(rates.field(QStringLiteral("CODIGO")).asString());
}

void Tfrmproduto::tributosClick()
{
    if (!isEditing())
        alterar();
    if (!isEditing() || !m_forms)
        return;
    const QString picker = QStringLiteral("Tfrmxloc_tributos");
    m_forms->open(picker, this);
    // The picker has no cancel: the group it stands on is the one taken.
    auto *window = qobject_cast<ui::LocateWindow *>(m_forms->instance(picker));
    // The chosen group is read from the picker's own query after open() has returned, so the
    // window has to be still there. If it is not, or its list is closed or empty, the product's
    // taxation stays as it was.
    if (!window || !window->dataset().isOpen() || window->dataset().isEmpty())
        return;
    const db::Dataset &groups = window->dataset();
    QVariantMap row;
    for (const QString &name : groups.fieldNames())
        row.insert(name, groups.field(name).value());
    applyTaxProfile(taxProfileCopy(row));
    // Done after the profile is applied, from the CST the product holds then: the profile's if it
    // had one, otherwise the product's own.
    dataset()
        .field(QStringLiteral("SITUACAO_TRIBUTARIA"))
        .setValue(situacaoTributaria(dataset().field(QStringLiteral("CST")).asString().trimmed()));
}

// After a group or subgroup is picked: its tax profile, when it names one, may be applied.
void Tfrmproduto::offerGroupTaxation(const QString &column, const QString &code)
{
    const bool group = column == QLatin1String("CODGRUPO");
    try {
        const TaxCodes taxes(m_modulo.Conexao);
        // Asked before the question, so that groups without a tax profile pass in silence.
        if (!taxes.namesProfile(group, code))
            return;
        if (dialogs::question(QStringLiteral("Tributações"),
                              QStringLiteral("Tributação Encontrada!, Deseja utilizar?"))
            != dialogs::Button::Yes) {
            dialogs::information(QStringLiteral("Tributações"),
                                 QStringLiteral("A Tributação não foi aplicada"));
            return;
        }
        applyTaxProfile(taxes.groupProfile(group, code));
        dialogs::information(QStringLiteral("Tributações"), QStringLiteral("Tributação Aplicada"));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmproduto::reloadReferenceLists()
{
    // These lists are shared through the data module and are opened together, since the pickers
    // and their name labels depend on several at once.
    reopenReferenceLists(m_modulo, {ReferenceList::Receita, ReferenceList::Grupo,
                                    ReferenceList::Subgrupo, ReferenceList::Aliquota,
                                    ReferenceList::Fornecedor, ReferenceList::Marca});
}

QWidget *Tfrmproduto::buildPriceTablePage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    QList<QLineEdit *> order;
    // The first pass lays out the wholesale prices in grid columns 0 and 1, the second the retail
    // ones in 2 and 3. Price n goes to row n - 1, so PRECOVENDA3 sits on row 2, beside
    // PRECOATACADO3.
    for (int kind = 0; kind < 2; ++kind) {
        for (int n = 1; n <= 5; ++n) {
            const QString column = (kind == 0 ? QStringLiteral("PRECOATACADO")
                                              : QStringLiteral("PRECOVENDA"))
                                   + QString::number(n);
            auto *e = new QLineEdit(page);
            e->setObjectName(QStringLiteral("e") + column.toLower());
            ui::bindLineEdit(e, dataset(), column);
            dataset().setDisplayFormat(column, QStringLiteral("###,###,##0.00"));
            m_editables << e;
            order << e;
            grid->addWidget(new QLabel((kind == 0 ? QStringLiteral("Preço Atacado %1:")
                                                  : QStringLiteral("Preço Varejo %1:"))
                                           .arg(n),
                                       page),
                            n - 1, kind * 2);
            grid->addWidget(e, n - 1, kind * 2 + 1);
        }
    }
    // Enter walks the ten boxes as a ring, wholesale 1 to 5 and then retail 1 to 5. From the last,
    // index 9, (9 + 1) % 10 gives 0 and the cursor is back at the first.
    for (int i = 0; i < order.size(); ++i)
        setEnterTarget(order[i], order[(i + 1) % order.size()]);
    auto *tabela = new QComboBox(page);
    tabela->setObjectName(QStringLiteral("eusa_tb_pc"));
    tabela->addItems({QStringLiteral("SIM"), QStringLiteral("NAO")});
    ui::bindComboBoxText(tabela, dataset(), QStringLiteral("USA_TB_PC"));
    m_editables << tabela;
    grid->addWidget(new QLabel(QStringLiteral("Usar Tabela de Preço?"), page), 5, 0);
    grid->addWidget(tabela, 5, 1);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget *Tfrmproduto::buildCompositionPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    auto *receita = new QLineEdit(page);
    receita->setObjectName(QStringLiteral("ecodreceita"));
    ui::bindLineEdit(receita, dataset(), QStringLiteral("CODRECEITA"));
    m_editables << receita;
    connect(receita, &QLineEdit::editingFinished, this, [this, receita] {
        if (!isEditing())
            return;
        const QString typed = receita->text().trimmed();
        // A blank stays blank, because filling it with zeros would turn "no recipe" into a code.
        const QString code = typed.isEmpty() ? QString() : ui::zeroFill(typed);
        dataset().field(QStringLiteral("CODRECEITA")).setValue(code);
        // A code of six zeros is taken as no recipe and is not sought. For another one that is not
        // found the recipe list opens, and the row it is left on replaces what was typed.
        if (!code.isEmpty() && code != QLatin1String("000000") && m_forms) {
            bool known = false;
            try {
                known
                    = ProductReads(m_modulo.Conexao).entry(ProductList::Recipe, code).has_value();
            } catch (const db::Error &error) {
                // The code stays as typed; the look-up would fail on the same database.
                dialogs::error(QStringLiteral("Erro"), error.text());
                known = true;
            }
            if (!known) {
                db::Dataset &receitas = m_modulo.dataset(QStringLiteral("qrreceita"));
                m_forms->open(QStringLiteral("Tfrmloc_receita"), this);
                if (receitas.isOpen() && !receitas.isEmpty())
                    dataset()
                        .field(QStringLiteral("CODRECEITA"))
                        .setValue(receitas.field(QStringLiteral("CODIGO")).asString());
            }
        }
        // The composition list is read by the recipe code, so it has to be read again once that
        // code has changed.
        refreshPages();
    });
    auto *incluir = commandButton(page, QStringLiteral("bincluir_composicao"),
                                  QStringLiteral("Incluir"));
    connect(incluir, &QPushButton::clicked, this,
            [this] { open(QStringLiteral("Tfrmcomposicao")); });
    bar->addWidget(new QLabel(QStringLiteral("Receita:"), page));
    bar->addWidget(receita);
    bar->addWidget(incluir);
    bar->addStretch();
    layout->addLayout(bar);
    auto *view = new QTableView(page);
    view->setObjectName(QStringLiteral("grid_composicao"));
    ui::bindTableView(view, *m_qrcomposicao,
                      {{QStringLiteral("PRODUTO"), QStringLiteral("Cód.")},
                       {QStringLiteral("NOME_PRODUTO"), QStringLiteral("Nome do Produto")},
                       {QStringLiteral("QTDE"), QStringLiteral("Quantidade")}});
    layout->addWidget(view, 1);
    return page;
}

QWidget *Tfrmproduto::buildNutritionPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *porcao = new QLineEdit(page);
    porcao->setObjectName(QStringLiteral("eporcao"));
    ui::bindLineEdit(porcao, *m_qrinfnutricional, QStringLiteral("PORCAO"));
    m_editables << porcao;
    grid->addWidget(new QLabel(QStringLiteral("Porção"), page), 0, 0);
    grid->addWidget(porcao, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("% VD"), page), 0, 2);
    const std::pair<const char *, const char *> nutrients[] = {
        {"Valor Calórico", "VALOR_CALORICO"},
        {"Carboidratos", "CARBOIDRATOS"},
        {"Proteínas", "PROTEINAS"},
        {"Gorduras Totais", "GORDURASTOTAIS"},
        {"Gorduras Saturadas", "GORDURASSATURADAS"},
        {"Colesterol", "COLESTEROL"},
        {"Fibra Alimentar", "FIBRA"},
        {"Cálcio", "CALCIO"},
        {"Ferro", "FERRO"},
        {"Sódio", "SODIO"}};
    int row = 1;
    QLineEdit *last = nullptr;
    for (const auto &[caption, column] : nutrients) {
        const QString name = QString::fromLatin1(column);
        auto *amount = new QLineEdit(page);
        amount->setObjectName(QStringLiteral("e") + name.toLower());
        ui::bindLineEdit(amount, *m_qrinfnutricional, name);
        auto *vd = new QLineEdit(page);
        vd->setObjectName(QStringLiteral("e") + name.toLower() + QStringLiteral("_vd"));
        ui::bindLineEdit(vd, *m_qrinfnutricional, name + QStringLiteral("_VD"));
        m_editables << amount << vd;
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
        grid->addWidget(amount, row, 1);
        grid->addWidget(vd, row++, 2);
        last = vd;
    }
    // The last percentage box hands Enter to the save button, so the table can be typed from top
    // to bottom and saved without the mouse.
    setEnterTarget(last, button(QStringLiteral("bgravar")));
    grid->addWidget(new QLabel(QStringLiteral("65533 = MENOR QUE 5mg   65534 = MENOR QUE 1g   "
                                              "65535 = QTDE. NÃO SIGNIFICATIVA"),
                               page),
                    row, 0, 1, 3);
    // The same kind of lid as on the price page, made last so that it lies on top. Ten nutrients
    // from row 1 leave row at 11, where the legend is; a span of row + 1 = 12 covers that line
    // too.
    m_ptamponutricional = new QWidget(page);
    m_ptamponutricional->setObjectName(QStringLiteral("ptamponutricional"));
    m_ptamponutricional->setAutoFillBackground(true);
    auto *cover = new QVBoxLayout(m_ptamponutricional);
    auto *coverText = new QLabel(
        QStringLiteral("Produto sem tabela de\ninformações nutricionais."), m_ptamponutricional);
    coverText->setObjectName(QStringLiteral("ltamponutricional"));
    cover->addWidget(coverText);
    auto *criar = commandButton(m_ptamponutricional, QStringLiteral("bcriar_nutricional"),
                                QStringLiteral("Criar..."));
    connect(criar, &QPushButton::clicked, this, &Tfrmproduto::criarNutricional);
    cover->addWidget(criar);
    grid->addWidget(m_ptamponutricional, 0, 0, row + 1, 3);
    return page;
}

void Tfrmproduto::criarNutricional()
{
    if (code().isEmpty())
        return;
    if (!ensureEditing())
        return;
    try {
        // refreshPages() reads the page in view, and this button lies on the nutrition page, so
        // the call opens this very query.
        if (!m_qrinfnutricional->isOpen())
            refreshPages();
        // The new row is left in editing. saveRecord() passes the query to the register as a side
        // row, and afterCancelled() drops the row if the edit is given up.
        m_qrinfnutricional->append();
        m_qrinfnutricional->field(QStringLiteral("CODIGO"))
            .setValue(services().takeCode(QStringLiteral("000028")));
        m_qrinfnutricional->field(QStringLiteral("CODPRODUTO")).setValue(code());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Hidden by hand: loadNutrition() returns early while the row is being edited and would leave
    // the lid where it is.
    m_ptamponutricional->hide();
    if (auto *porcao = findChild<QLineEdit *>(QStringLiteral("eporcao")))
        porcao->setFocus(Qt::OtherFocusReason);
}

bool Tfrmproduto::inserirFoto(const QString &file)
{
    // The file is decoded before the edit is started, so a file that is no picture does not put
    // the product into editing.
    QImage image(file);
    if (image.isNull())
        return false;
    if (!ensureEditing())
        return false;
    // The proportions are not kept, which gives a picture of the same size for each product: one
    // of 520 by 260 is squeezed to half its width. It is stored as JPG bytes in the record and
    // reaches the database when the product is saved.
    const QImage scaled = image.scaled(260, 260, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "JPG");
    dataset().field(QStringLiteral("FOTO")).setValue(bytes);
    showPicture();
    return true;
}

void Tfrmproduto::excluirFoto()
{
    if (!ensureEditing())
        return;
    dataset().field(QStringLiteral("FOTO")).setValue(QVariant());
    showPicture();
}

void Tfrmproduto::showPicture()
{
    // Starts out empty, so a product without a photo, or with bytes that cannot be decoded, clears
    // the label and does not leave the previous product's picture there.
    QPixmap picture;
    if (!code().isEmpty()) {
        const QByteArray bytes = dataset().field(QStringLiteral("FOTO")).value().toByteArray();
        if (!bytes.isEmpty())
            picture.loadFromData(bytes);
    }
    m_foto->setPixmap(picture);
}

void Tfrmproduto::open(const QString &className)
{
    // Without a form registry nothing opens and nothing is reported, so a caller that expects a
    // result has to clear it beforehand, as locate() does.
    if (m_forms)
        m_forms->open(className, this);
}

// --- the catalogue window ------------------------------------------------------------------

void Tfrmproduto::openDataset()
{
    // Ended after the first product is on screen: the search reads the whole catalogue.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Posted before the alterar() or incluir() further down, and queued calls to one
            // object run in the order they were posted, so the list is refreshed before such an
            // edit begins. The mode is still tested, since a refresh would disturb a record being
            // typed.
            try {
                if (m_register->endFlashPromotions(QDateTime::currentDateTime()) > 0
                    && !isEditing())
                    dataset().refresh();
            } catch (const db::Error &) {
                // The register works whatever the promotions say.
            }
        },
        Qt::QueuedConnection);
    m_closeAfter = false;
    reloadReferenceLists();
    db::Dataset &products = dataset();
    // The data module says how the window was called. "1" opens the single product named in
    // codigo_produto_editar, starts its edit and closes the window after it; "2" opens the
    // catalogue and starts a new product; other values just browse. The edits are queued so that
    // the opening has finished when they start.
    if (m_modulo.modo_cadastro_produto == QLatin1String("1")) {
        m_closeAfter = true;
        ProductReads::openProduct(products, m_modulo.codigo_produto_editar);
        products.first();
        // With one product loaded there is no window to move, and the flags keep the record
        // buttons from reading the rest of the catalogue.
        m_moreAfter = m_moreBefore = false;
        QMetaObject::invokeMethod(
            this, [this] { alterar(); }, Qt::QueuedConnection);
        return;
    }
    loadWindowAround(QString(), QString());
    if (m_modulo.modo_cadastro_produto == QLatin1String("2")) {
        // Reset as soon as it is used, so that the next opening browses. The value "1" lasts until
        // afterSaved() or afterCancelled() closes the window.
        m_modulo.modo_cadastro_produto = QStringLiteral("0");
        QMetaObject::invokeMethod(
            this, [this] { incluir(); }, Qt::QueuedConnection);
    }
}

// The part of the catalogue by description from produto on (empty: from the start), on the
// product codigo when given. Only the ascending index of the description is walked, so the
// window costs the same wherever it lies in the catalogue.
void Tfrmproduto::loadWindowAround(const QString &produto, const QString &codigo)
{
    db::Dataset &products = dataset();
    products.close();
    m_moreBefore = false;
    // No value means the start of the catalogue, which differs from an empty description: with a
    // product code given, an empty text is still passed on as the place to start.
    std::optional<QString> from;
    if (!produto.isEmpty() || !codigo.isEmpty()) {
        from = produto;
        m_moreBefore = ProductReads(m_modulo.Conexao).anyBefore(produto);
    }
    ProductReads::openPage(products, from, kWindowRows);
    // A full window is taken as a sign that more follows. If the catalogue ends exactly at row
    // 100, the next step forward reloads from row 90, gets 11 rows, and the flag becomes false, so
    // the guess costs one extra read.
    m_moreAfter = products.recordCount() == kWindowRows;
    products.first();
    // Several products may share a description, so the code decides which of them becomes current.
    // If it is not among the rows read, the window stays where it is, which posicionar() detects.
    if (!codigo.isEmpty())
        products.locate(QStringLiteral("CODIGO"), codigo);
}

// Walking past an end of the window moves it: forward from the product shown, backward to
// the products before it.
void Tfrmproduto::extendWindow(bool forward)
{
    db::Dataset &products = dataset();
    // Moving the window closes and reopens the product query, so it must not happen under a record
    // being typed.
    if (isEditing() || products.isEmpty())
        return;
    const QString produto = products.field(QStringLiteral("PRODUTO")).asString();
    const QString codigo = products.field(QStringLiteral("CODIGO")).asString();
    if (forward) {
        // The window starts a few rows back, so that the previous product stays reachable.
        const int back = std::max(1, products.recNo() - kWindowMargin);
        // recNo() counts from 1 and rowValue() from 0, hence back - 1. At row 100, back is 90 and
        // the description is read from index 89; near the top, at row 5, max() holds back at 1 and
        // the window starts where it did.
        const QString start = products
                                  .rowValue(back - 1,
                                            products.fieldIndex(QStringLiteral("PRODUTO")))
                                  .toString();
        // Worked out before the reload overwrites the flag, and put back after it: products lie
        // before the new window if some lay before the old one or if the new one starts after the
        // old first row.
        const bool before = m_moreBefore || back > 1;
        loadWindowAround(start, codigo);
        m_moreBefore = before;
        return;
    }
    const std::optional<QString> start
        = ProductReads(m_modulo.Conexao).pageStartBefore(produto, kWindowRows - kWindowMargin);
    // No earlier start means that the beginning has been reached. The rows held stay, and the
    // cleared flag stops further attempts.
    if (!start) {
        m_moreBefore = false;
        return;
    }
    loadWindowAround(*start, codigo);
}

// Brings a product on screen by its code. The window is ordered by description, so that is looked
// up first and the rows are read from there. An unknown code or a failed read changes no page and
// gives false; at the end the code is compared again, since the product may not be among the rows
// loaded.
bool Tfrmproduto::posicionar(const QString &codigo)
{
    try {
        const std::optional<ListEntry> product
            = ProductReads(m_modulo.Conexao).entry(ProductList::Product, codigo);
        if (!product)
            return false;
        loadWindowAround(product->nome, codigo);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    m_pageView1->setCurrentIndex(0);
    return code() == codigo;
}

void Tfrmproduto::locate()
{
    m_modulo.loc_retorno1.clear();
    open(QStringLiteral("Tfrmxloc_produto"));
    if (!m_modulo.loc_retorno1.isEmpty())
        posicionar(m_modulo.loc_retorno1);
}

void Tfrmproduto::reports()
{
    open(QStringLiteral("Tfrmlista_produto2"));
}

QWidget *Tfrmproduto::firstField() const
{
    return m_ecodbarra;
}

void Tfrmproduto::currentRecordChanged()
{
    // Runs on each scroll of the product query, including the ones made while a window is being
    // loaded, so the methods called here must cope with a closed or empty query.
    showMarkup();
    showPickerNames();
    refreshPages();
    enableWindowButtons();
}

// The ends of the rows held are no ends of the catalogue.
void Tfrmproduto::enableWindowButtons()
{
    // This method only turns buttons on. During an edit it keeps out, as moving the record is not
    // wanted then.
    if (isEditing())
        return;
    for (const char *name : {"bprimeiro", "banterior"}) {
        if (m_moreBefore)
            button(QString::fromLatin1(name))->setEnabled(true);
    }
    for (const char *name : {"bproximo", "bultimo"}) {
        if (m_moreAfter)
            button(QString::fromLatin1(name))->setEnabled(true);
    }
}

void Tfrmproduto::showPickerNames()
{
    // Needs one entry for each column handed to addPicker(): the labels are walked by column, and
    // a missing entry would ask the data module for a list without a name.
    static const QHash<QString, std::pair<const char *, const char *>> lists = {
        {QStringLiteral("CODGRUPO"), {"qrgrupo", "GRUPO"}},
        {QStringLiteral("CODSUBGRUPO"), {"qrsubgrupo", "SUBGRUPO"}},
        {QStringLiteral("CODFORNECEDOR"), {"qrfornecedor", "NOME"}},
        {QStringLiteral("CODMARCA"), {"qrmarca", "NOME"}}};
    const bool shown = !code().isEmpty();
    for (auto it = m_pickerNames.cbegin(); it != m_pickerNames.cend(); ++it) {
        QString name;
        const auto list = lists.value(it.key());
        db::Dataset &reference = m_modulo.dataset(QString::fromLatin1(list.first));
        const QString value = shown ? dataset().field(it.key()).asString() : QString();
        // Seeking the code moves the current row of the shared list. An empty code, a closed list
        // or a code not found leaves the label blank, so a name from the previous product does not
        // stay behind.
        if (!value.isEmpty() && reference.isOpen()
            && reference.locate(QStringLiteral("CODIGO"), value))
            name = reference.field(QString::fromLatin1(list.second)).asString();
        it.value()->setText(name);
    }
}

void Tfrmproduto::showAmountsByTheMasks()
{
    // A mask set in the data module wins, and the fixed one serves when that is empty. moneyMask()
    // follows the same rule for amounts.
    const QString quantity = m_modulo.mascara_qtde.isEmpty() ? QStringLiteral("###,###,##0.000")
                                                             : m_modulo.mascara_qtde;
    for (const char *column :
         {"PRECOCUSTO", "PRECOVENDA", "PRECOCUSTO_ANTERIOR", "PRECOVENDA_ANTERIOR", "CUSTOMEDIO"})
        dataset().setDisplayFormat(QString::fromLatin1(column), moneyMask());
    for (const char *column : {"ESTOQUE", "ESTOQUEMINIMO"})
        dataset().setDisplayFormat(QString::fromLatin1(column), quantity);
    // The price sheet: its rates as percentages, its values as money.
    QStringList sheet{QStringLiteral("PRECO_VENDA"), QStringLiteral("CUSTO_COMPRA")};
    for (const SheetField &f : kCostFields)
        sheet << QString::fromLatin1(f.column);
    for (const SheetField &f : kSaleFields)
        sheet << QString::fromLatin1(f.column)
              << QString::fromLatin1(f.column) + QStringLiteral("_P");
    // The ending alone decides the format: ICMS_ENTRADA_P is shown as a percentage and
    // ICMS_ENTRADA as money. A new rate column has to end in _P to be shown as one.
    for (const QString &column : std::as_const(sheet))
        m_qrpreco->setDisplayFormat(
            column, column.endsWith(QLatin1String("_P")) ? QStringLiteral("##0.00") : moneyMask());
}

QString Tfrmproduto::moneyMask() const
{
    return m_modulo.mascara_valor.isEmpty() ? QStringLiteral("###,###,##0.00")
                                            : m_modulo.mascara_valor;
}

void Tfrmproduto::showMarkup()
{
    // The same test as in code(): an empty query still has a record to show while a new product is
    // being typed.
    if (!dataset().isOpen() || (dataset().isEmpty() && !dataset().isEditing())) {
        m_edtlucro->clear();
        return;
    }
    m_edtlucro->setText(
        price::markupShown(dataset().field(QStringLiteral("PRECOVENDA")).asDouble(),
                           dataset().field(QStringLiteral("PRECOCUSTO")).asDouble(), moneyMask()));
}

// Whatever the page shows follows the product; a failure leaves the page as it was.
void Tfrmproduto::refreshPages()
{
    // Sets the two option boxes from the record and then reads the data of the page in view. It is
    // called after moves, mode changes, tab changes and stock tools, so it has to work without a
    // product, for which code() is empty and the boxes are cleared.
    const QString product = code();
    const bool usesGrid = !product.isEmpty()
                          && dataset().field(QStringLiteral("USA_GRADE")).asInt() == 1;
    m_cgrade->setChecked(usesGrid);
    m_cserial->setChecked(!product.isEmpty()
                          && dataset().field(QStringLiteral("USA_SERIAL")).asInt() == 1);
    for (const char *name : {"bgerar_grade", "blimpar_grade"}) {
        // These two buttons are in m_editables as well. modeChanged() first enables them with the
        // rest and calls this method afterwards, which narrows them to products that use a grid;
        // the other order would leave them on for the rest.
        if (auto *b = findChild<QPushButton *>(QString::fromLatin1(name)))
            b->setEnabled(usesGrid && isEditing());
    }
    m_gridView->setEnabled(usesGrid && isEditing());
    try {
        // The numbers are tab positions in the order buildWindow() adds them: 0 stock, 1 price, 4
        // composition, 5 nutrition, 6 yield. The default serves 2 and 3, grid and serials, which
        // are read together.
        switch (m_pageView1->currentIndex()) {
        case 0:
            if (m_pageView2->currentIndex() == 1)
                filtrarEntradas();
            else if (m_pageView2->currentIndex() == 2)
                filtrarSaidas();
            else
                showStock();
            break;
        case 1:
            loadPriceSheet();
            break;
        case 4:
            loadComposition();
            break;
        case 5:
            loadNutrition();
            break;
        case 6:
            loadYield();
            break;
        default:
            reloadSideLists();
            break;
        }
    } catch (const db::Error &error) {
        // Asked on every move of the record: a message each time would stop the browse. The
        // page keeps what it showed; the failure goes to the log.
        qCWarning(productWindowLog).noquote() << error.engineText();
    }
    showPicture();
}

void Tfrmproduto::loadComposition()
{
    // The composition hangs on the recipe and not on the product, so two products with the same
    // CODRECEITA show the same lines.
    ProductReads::openSide(
        *m_qrcomposicao, SideList::Composition,
        code().isEmpty() ? QString() : dataset().field(QStringLiteral("CODRECEITA")).asString());
}

void Tfrmproduto::loadNutrition()
{
    // Reading again would throw away a row being typed, so a table under edit is left alone.
    if (m_qrinfnutricional->isEditing())
        return;
    ProductReads::openSide(*m_qrinfnutricional, SideList::Nutrition, code());
    m_qrinfnutricional->first();
    m_ptamponutricional->setVisible(m_qrinfnutricional->isEmpty());
    // The row follows the product into editing, so that its boxes can be typed in at once and the
    // row is written with the product.
    if (isEditing() && !m_qrinfnutricional->isEmpty())
        m_qrinfnutricional->edit();
}

void Tfrmproduto::reloadSideLists()
{
    const QString product = code();
    // Grid and serial pages share this method, so both lists are read whichever is shown. After it
    // the current rows are new, and a caller that wants its old row back has to seek it.
    ProductReads::openSide(*m_qrgrade, SideList::GridCells, product);
    ProductReads::openSide(*m_qrserial, SideList::Serials, product);
}

void Tfrmproduto::showStock()
{
    const QString product = code();
    // Without a product the ledger is not asked; a default balance fills the labels, so the
    // figures of the last product do not remain.
    const stock::StockBalance balance = product.isEmpty()
                                            ? stock::StockBalance{}
                                            : stock::Ledger(m_modulo.Conexao, {}).balance(product);
    const auto dateText = [](const QDateTime &d) {
        return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("?");
    };
    m_lultima_compra->setText(balance.exists ? dateText(balance.ultimaEntrada)
                                             : QStringLiteral("?"));
    m_lultima_venda->setText(balance.exists ? dateText(balance.ultimaSaida) : QStringLiteral("?"));
    // The invoice number comes from the product's record, while the other values here come from
    // the ledger's balance.
    m_lnota->setText(balance.exists && !product.isEmpty()
                         ? dataset().field(QStringLiteral("NOTAFISCAL")).asString()
                         : QStringLiteral("?"));
    m_lestoque_inicial->setText(quantityText(balance.estoqueInicial));
    m_lentradas->setText(quantityText(balance.entradas));
    m_lsaidas->setText(quantityText(balance.saidas));
    m_lestoque_atual->setText(quantityText(balance.estoqueAtual));
}

void Tfrmproduto::filtrarEntradas()
{
    filtrar(true);
}

void Tfrmproduto::filtrarSaidas()
{
    filtrar(false);
}

void Tfrmproduto::filtrar(bool entries)
{
    // The choice gives the movement: "10-ACERTO ESTOQUE" is cut to "10" and read as 10, "1 -
    // COMPRA" to "1 ", trimmed and read as 1, and the first entry gives -1, for no restriction.
    // The total is then summed over the rows just opened, so it follows the filter.
    QComboBox *choice = entries ? m_combo_entrada : m_combo_saida;
    db::Dataset &list = entries ? *m_qrmov_entrada : *m_qrmov_saida;
    // The first two characters of a choice are its code.
    const int movement = choice->currentIndex() == 0
                             ? -1
                             : choice->currentText().left(2).trimmed().toInt();
    ProductRegister::openMovements(list, entries, code(),
                                   (entries ? m_di_entrada : m_di_saida)->date(),
                                   (entries ? m_df_entrada : m_df_saida)->date(), movement);
    (entries ? m_eentrada : m_esaida)->setText(quantityText(ProductRegister::totalQuantity(list)));
}

// --- life cycle ---------------------------------------------------------------------------

void Tfrmproduto::newRecord()
{
    db::Dataset &p = dataset();
    // The dates below are built with a null QTime, which QDateTime takes as midnight, so they
    // stand for whole days.
    const auto set = [&p](const char *column, const QVariant &value) {
        p.field(QString::fromLatin1(column)).setValue(value);
    };
    set("UNIDADE", QStringLiteral("UN"));
    set("ESTOQUE", 0);
    set("CST", QStringLiteral("000"));
    set("ALIQUOTA", 17);
    set("SITUACAO", 0);
    set("PRECOCUSTO", 0.01);
    set("USA_BALANCA", 2);
    set("INVERTE_PRECO_QTD", 2);
    set("USA_SERIAL", 0);
    set("USA_GRADE", 0);
    set("TIPO", QStringLiteral("00 - Mercadoria para Revenda"));
    set("IAT", QStringLiteral("T"));
    set("IPPT", QStringLiteral("T"));
    set("FLAG_SIS", QStringLiteral("S"));
    set("SITUACAO_TRIBUTARIA", QStringLiteral("T"));
    set("INCIDENCIA_PISCOFINS", QStringLiteral("NENHUMA"));
    set("CSOSN", TaxCodes(m_modulo.Conexao).newProductCsosn());
    set("DATA_INVENTARIO", QDateTime(QDate(QDate::currentDate().year() - 1, 12, 31), QTime()));
    set("CUSTO_INVENTARIO", 0);
    set("ESTOQUE_INVENTARIO", 0);
    set("DATA_CADASTRO", QDateTime(QDate::currentDate(), QTime()));
    m_precoAntes = 0.0;
    // The record must have its proposed code before this method runs. It is kept so that
    // validate() can put it back if the user empties the box.
    m_codigoProposto = p.field(QStringLiteral("CODIGO")).asString();
}

void Tfrmproduto::inclusionStarted()
{
    // Has to run after modeChanged(), which hides the opening stock for each change of mode, the
    // start of an inclusion included.
    m_gpromo_relampago->hide();
    m_eestoque->clear();
    m_lestoque_inicial_caption->show();
    m_eestoque->show();
    m_pageView1->setCurrentIndex(0);
    m_pageView2->setCurrentIndex(0);
}

void Tfrmproduto::modeChanged(Mode mode)
{
    // Lets loadPriceSheet() read from the database again: a sheet created in the last edit has by
    // now been saved or dropped.
    m_calculoCriado = false;
    // Comes before refreshPages(), which then switches some of these off again according to the
    // product.
    for (QWidget *w : std::as_const(m_editables))
        w->setEnabled(mode == Mode::Edit);
    m_lestoque_inicial_caption->hide();
    m_eestoque->hide();
    m_numbers.forget();
    m_taxationAsked = false;
    // A new product may take a free code typed over the one proposed; a saved one keeps its.
    const bool inserting = mode == Mode::Edit && dataset().state() == db::DatasetState::Insert;
    m_ecodigo->setReadOnly(!inserting);
    m_ecodigo->setFocusPolicy(inserting ? Qt::StrongFocus : Qt::NoFocus);
    if (mode == Mode::Edit) {
        // Opens the register's edit for both new and existing products; afterCancelled() ends it
        // through cancelEdit() when the user gives up.
        m_register->beginEdit();
        if (dataset().state() == db::DatasetState::Edit) {
            m_gpromo_relampago->hide();
            // The two prices are kept as they are at the start of the edit. custoSaiu() compares
            // with the first to see whether the cost was changed, and saveRecord() with the second
            // to see whether the product was repriced. A new product gets its starting sale price
            // in newRecord().
            m_custoEmEdicao = dataset().field(QStringLiteral("PRECOCUSTO")).asDouble();
            m_precoAntes = dataset().field(QStringLiteral("PRECOVENDA")).asDouble();
        }
    }
    refreshPages();
    enableWindowButtons();
}

bool Tfrmproduto::validate()
{
    db::Dataset &p = dataset();
    // First, because the checks below read the amounts from the record as numbers and would see a
    // wrong value for a text that is not one.
    if (!m_numbers.check())
        return false;
    if (p.state() == db::DatasetState::Insert) {
        // A code typed away leaves the one proposed.
        const QString typed = p.field(QStringLiteral("CODIGO")).asString().trimmed();
        // Settled before the register's rules run, since they look the product up by this code.
        p.field(QStringLiteral("CODIGO"))
            .setValue(typed.isEmpty() ? m_codigoProposto : ui::zeroFill(typed));
    }
    // The sheet may hold a text still in its box, for example when the save is started from the
    // keyboard; flushing makes it part of what is saved.
    if (m_pageView1->currentIndex() == 1 && m_qrpreco->isEditing())
        m_qrpreco->flushEdits();
    // The draft carries what the register checks, and each call asks for one part. The price is
    // tested before the name, so with both wrong the user is told of the price and the cursor goes
    // there.
    ProductRegister::Draft entries;
    entries.salePrice = p.field(QStringLiteral("PRECOVENDA")).asDouble();
    entries.name = p.field(QStringLiteral("PRODUTO")).asString();
    if (const auto refusal = m_register->check(entries, ProductRegister::SalePrice)) {
        dialogs::warning(QStringLiteral("Atenção"), refusal->message);
        m_evenda->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (p.field(QStringLiteral("ESTOQUE")).isNull())
        p.field(QStringLiteral("ESTOQUE")).setValue(0);
    if (const auto refusal = m_register->check(entries, ProductRegister::Name)) {
        dialogs::warning(QStringLiteral("Atenção"), refusal->message);
        m_eproduto->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Asked once per edit: the default group may itself lack a CFOP, and asking on every
    // "Gravar" would never let the product be saved.
    if (p.field(QStringLiteral("IND_CFOP_VENDA_DENTRO")).asString().trimmed().isEmpty()
        && !m_taxationAsked) {
        // Set before the question, so that either answer counts as asked and the next attempt to
        // save passes this point.
        m_taxationAsked = true;
        const dialogs::Button answer = dialogs::question(
            QStringLiteral("Tributações"),
            QStringLiteral("Tributação Não Encontrada!, Deseja utilizar a Padrão?"));
        if (answer == dialogs::Button::Yes) {
            try {
                applyTaxProfile(TaxCodes(m_modulo.Conexao).standardProfile(), true);
            } catch (const db::Error &error) {
                dialogs::error(QStringLiteral("Erro"), error.text());
            }
        } else {
            dialogs::information(QStringLiteral("Tributações"),
                                 QStringLiteral("A Tributação deve ser completada"));
        }
        // Whatever the answer, this attempt stops and the tax page is shown, so that the user sees
        // the codes taken, or the ones to fill in, before saving again.
        m_pageView1->setCurrentIndex(0);
        m_pageView2->setCurrentIndex(0);
        return false;
    }
    if (p.field(QStringLiteral("PISCOFINS")).asString().isEmpty())
        p.field(QStringLiteral("PISCOFINS")).setValue(QStringLiteral("N"));
    if (!passesRegisterRules())
        return false;
    return gridCheck();
}

bool Tfrmproduto::passesRegisterRules()
{
    return passesProductRules(*m_register,
                              {code(), dataset().field(QStringLiteral("CODBARRA")).asString(),
                               ProductRegister::repeatedBarcodeAllowed(m_modulo.qrconfig),
                               dataset().state() == db::DatasetState::Insert},
                              m_ecodbarra, m_ecodigo);
}

bool Tfrmproduto::gridCheck()
{
    if (dataset().field(QStringLiteral("USA_GRADE")).asInt() != 1)
        return true;
    // A cell still being changed counts.
    if (!m_gridView->postRow())
        return false;
    // Compares the stock spread over the cells with the product's own. With a stock of 10, cells
    // adding up to 9 raise a question and may be saved as they are, cells adding up to 11 are
    // refused, and 10 passes in silence. If either figure cannot be read, the save is refused.
    double sum = 0.0;
    double current = 0.0;
    try {
        sum = m_register->gridStock(code());
        current = stock::Ledger(m_modulo.Conexao, {}).balance(code()).estoqueAtual;
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // A new product's stock is the "Estoque Inicial" typed, written only after this check.
    if (dataset().state() == db::DatasetState::Insert) {
        // The ledger does not yet know the opening stock of a new product. If 10 was typed, the
        // cells are measured against the balance plus 10, not against the balance alone.
        try {
            current += m_numbers.read(m_eestoque);
        } catch (const kd::Error &) {
            // Refused by its caption with the other boxes.
        }
    }
    if (sum < current) {
        if (dialogs::question(QStringLiteral("Atenção!"),
                              QStringLiteral("A somatório do Estoque da Grade está MENOR que o "
                                             "Estoque atual do Produto! Deseja corrigir?"))
            == dialogs::Button::Yes) {
            m_pageView1->setCurrentIndex(2);
            return false;
        }
    } else if (sum > current) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("A somatório do Estoque da Grade está MAIOR que o "
                                        "Estoque atual do Produto! Correção obrigatória."));
        m_pageView1->setCurrentIndex(2);
        return false;
    }
    return true;
}

bool Tfrmproduto::supermarket() const
{
    return configValue(QStringLiteral("RAMO_ATIVIDADE")) == 2;
}

int Tfrmproduto::configValue(const QString &column) const
{
    db::Dataset *config = m_modulo.qrconfig;
    // Without a configuration row, or without the column, the answer is 0. The options tested in
    // this window compare with 1, 2 or 4, so a missing setting leaves them off.
    if (!config || !config->isOpen() || config->isEmpty() || !config->hasField(column))
        return 0;
    return config->field(column).asInt();
}

bool Tfrmproduto::saveRecord()
{
    db::Dataset &p = dataset();
    const bool inserting = p.state() == db::DatasetState::Insert;
    p.field(QStringLiteral("CODIGO")).setValue(ui::zeroFill(code()));
    const double venda = p.field(QStringLiteral("PRECOVENDA")).asDouble();
    // The price is compared with the one held when the edit began, so changing it and changing it
    // back does not count as repricing. A new product counts in any case.
    if (venda != m_precoAntes || inserting) {
        p.field(QStringLiteral("DATA_REMARCACAO_VENDA"))
            .setValue(QDateTime(QDate::currentDate(), QTime()));
        // A supermarket reprints the shelf label of every new or repriced product.
        if (supermarket())
            p.field(QStringLiteral("PRECOVENDA_NOVO")).setValue(venda);
    }
    // Checked by validate(): a number or blank.
    const double opening = inserting ? m_numbers.read(m_eestoque) : 0.0;
    // The record keeps the opening figure; the balance follows from its movement.
    if (inserting && opening != 0.0)
        p.field(QStringLiteral("ESTOQUE")).setValue(opening);
    // What was typed, to stay in the edit when the unit of work fails.
    QVariantMap typed;
    // A copy of each field, taken after the values above were set and before the register touches
    // the record. The markup below is worked out from it too, so it rests on what was typed.
    for (const QString &name : p.fieldNames())
        typed.insert(name, p.field(name).value());
    ProductRegister::Save what;
    // Called back by the register with the saved row, so the export works from what was written
    // and not from the boxes.
    what.saved = [this](const QVariantMap &row, bool inserted) {
        exportSavedProduct(m_modulo, services(), row, inserted);
    };
    // Sheet and nutrition table go along with the product. The pointers are lent for the call;
    // this window keeps the datasets.
    what.sideRows = {m_qrpreco.get(), m_qrinfnutricional.get()};
    what.openingStock = opening;
    what.history = true;
    // markup() gives no value when it cannot be worked out, and the history then gets 0.
    what.porcentagem = price::markup(typed.value(QStringLiteral("PRECOVENDA")).toDouble(),
                                     typed.value(QStringLiteral("PRECOCUSTO")).toDouble())
                           .value_or(0);
    what.logText = userLogText(inserting ? 1 : 2);
    // Read before the save, because after a failure the record may no longer be the one that
    // recoverFailedSave() has to bring back.
    const QString product = code();
    try {
        if (!m_register->save(p, what))
            return false;
    } catch (const db::Error &error) {
        // Back to what the user typed; nothing of the save is left in the database.
        recoverFailedSave(p, inserting, product, typed);
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // The cost just saved becomes the one to compare with, so leaving the box unchanged does not
    // recalculate the sheet.
    m_custoEmEdicao = typed.value(QStringLiteral("PRECOCUSTO")).toDouble();
    return true;
}

void Tfrmproduto::afterSaved(bool)
{
    refreshPages();
    // Set when the window was opened for one product. The closing is queued so that the save
    // finishes in an open window, and the mode is reset so that the next opening browses.
    if (m_closeAfter) {
        m_modulo.modo_cadastro_produto = QStringLiteral("0");
        QMetaObject::invokeMethod(
            this, [this] { QDialog::accept(); }, Qt::QueuedConnection);
    }
}

void Tfrmproduto::afterCancelled(bool, const QString &)
{
    // The sheet and the nutrition table have edits of their own, so cancelling the product does
    // not cancel them. Left in editing, they would be skipped by their load methods and show the
    // abandoned values.
    if (m_qrpreco->isEditing())
        m_qrpreco->cancel();
    if (m_qrinfnutricional->isEditing())
        m_qrinfnutricional->cancel();
    try {
        m_register->cancelEdit();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_pageView1->setCurrentIndex(0);
    // Put off until the cancel has run its course. Only then do the pages show the record as
    // stored, and a window opened for a single product closes itself.
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                if (m_qrpreco->isOpen())
                    m_qrpreco->refresh();
            } catch (const db::Error &) {
                // The sheet is read again whenever its page is shown (loadPriceSheet).
            }
            refreshPages();
            if (m_closeAfter) {
                m_modulo.modo_cadastro_produto = QStringLiteral("0");
                QDialog::reject();
            }
        },
        Qt::QueuedConnection);
}

QString Tfrmproduto::userLogText(int kind) const
{
    return productLogText(kind, dataset().field(QStringLiteral("PRODUTO")).asString());
}

QString Tfrmproduto::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir PRODUTO");
}

bool Tfrmproduto::mayDelete()
{
    // A product may be made inactive in place of being deleted. The list is then read again to
    // show it, and the result is false, since there is nothing left for removeRecord() to do.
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

bool Tfrmproduto::removeRecord()
{
    try {
        // A branch deletion is optional. When it is set it goes first, and if it returns false the
        // normal deletion below still runs.
        if (m_branchDeletion) {
            // The replay takes each row's table from its query: the product alone, then
            // its extra barcodes.
            db::Dataset product(m_modulo.Conexao,
                                QStringLiteral("select * from c000025 where CODIGO = :cod"));
            db::Dataset barcodes(m_modulo.Conexao,
                                 QStringLiteral("select * from c000055 where CODPRODUTO = :cod"));
            // The queries are given as SQL text, so the table name is set separately for the code
            // that takes it from the query.
            product.setTable(QStringLiteral("c000025"));
            barcodes.setTable(QStringLiteral("c000055"));
            for (db::Dataset *query : {&product, &barcodes}) {
                query->setParam(QStringLiteral("cod"), code());
                query->open();
            }
            // Taken while the record is still there, since the text contains the product's name.
            const QString text = userLogText(3);
            if (m_branchDeletion(this, product, barcodes, code())) {
                services().writeUserLog(text, 3);
                dataset().refresh();
                return true;
            }
        }
        deleteProduct(m_modulo.Conexao, services(), code(), userLogText(3));
        dataset().refresh();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

// --- field rules --------------------------------------------------------------------------

bool Tfrmproduto::eventFilter(QObject *watched, QEvent *event)
{
    // Field rules run here when the user leaves a box during an edit. m_leaving blocks a second
    // rule: a message or question opened by the first moves the focus and would come back in here.
    // The event is passed on at the end, so the box itself still handles its loss of focus.
    if (isEditing() && !m_leaving && isUserLeaving(event)) {
        m_leaving = true;
        if (watched == m_ecodbarra)
            sairCodbarra();
        else if (watched == m_eproduto)
            sairDescricao();
        else if (watched == m_ecusto)
            custoSaiu();
        else if (watched == m_evenda)
            vendaSaiu();
        else if (watched == m_bnovo_preco_venda)
            novoPrecoSaiu();
        else if (watched == m_dfim_promocao)
            fimPromocaoSaiu();
        else {
            // The remaining watched boxes are those of the price sheet or have no rule. The map is
            // searched by box to get the column name; a box not in it falls through and nothing
            // happens.
            for (auto it = m_priceEdits.cbegin(); it != m_priceEdits.cend(); ++it) {
                if (it.value() == watched) {
                    precoCampoSaiu(it.key());
                    break;
                }
            }
        }
        m_leaving = false;
    }
    // Outside the test for editing, so the price to compare with is also noted when the box is
    // entered before the edit begins.
    if (event->type() == QEvent::FocusIn && watched == m_bnovo_preco_venda)
        novoPrecoEntrou();
    if (watched == m_elocproduto && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The key is used up here; passed on, it would also move the cursor as Enter does in the
        // other boxes.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            rentabilidadeCodigo();
            return true;
        }
    }
    return RegisterWindow::eventFilter(watched, event);
}

bool Tfrmproduto::sairCodbarra()
{
    if (!isEditing())
        return true;
    db::Dataset &p = dataset();
    // An event filter sees the loss of focus before the box does, so the typed text may not have
    // reached the record yet. The same call opens the rules for description, cost and sale price.
    p.flushEdits();
    ProductRepository products(m_modulo.Conexao, {});
    const ProductReads reads(m_modulo.Conexao);
    QString barcode = p.field(QStringLiteral("CODBARRA")).asString().trimmed();
    try {
        if (barcode.isEmpty()) {
            // A product without a barcode gets a free internal one, so leaving the box empty fills
            // it.
            p.field(QStringLiteral("CODBARRA")).setValue(products.freeInternalBarcode(code()));
            return true;
        }
        QString digits;
        // Separators are skipped for the check digit alone; the barcode itself stays as typed and
        // is sought in that form.
        for (const QChar c : barcode) {
            if (c.isDigit())
                digits += c;
        }
        if (digits.size() >= 13) {
            // EAN-13 check digit of the first twelve.
            int sum = 0;
            // Digits in even places count once and those in odd places three times, from place 0.
            // For 123456789012 the sum is 92, so the thirteenth digit must be 10 - 2 = 8. The
            // outer % 10 turns the 10 of a sum ending in 0 into a 0. Codes with fewer than 13
            // digits are not checked.
            for (int i = 0; i < 12; ++i)
                sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
            if (digits.at(12).digitValue() != (10 - sum % 10) % 10) {
                dialogs::warning(QStringLiteral("Atenção"),
                                 QStringLiteral("Código de Barra Inválido!"));
                m_ecodbarra->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
        // Sought here for a new product only, because the answer offered is to drop the inclusion
        // and go to the product that has the barcode.
        const QString other = p.state() == db::DatasetState::Insert
                                  ? reads.barcodeHolder(barcode, code())
                                  : QString();
        if (!other.isEmpty()) {
            if (dialogs::question(QStringLiteral("Atenção"),
                                  QStringLiteral("Existe um produto cadastrado com este código de "
                                                 "barras! Deseja visualiza-lo?"))
                == dialogs::Button::Yes) {
                // The inclusion has to be cancelled before posicionar(), which closes the product
                // query to load another window. m_keepCode is raised just for the length of that
                // cancel.
                m_keepCode = true;
                cancelar();
                m_keepCode = false;
                posicionar(other);
                return true;
            }
            m_ecodbarra->setFocus(Qt::OtherFocusReason);
            return false;
        }
    } catch (const db::Error &error) {
        // Unread, the barcode may be another product's: it is not taken until it is read.
        dialogs::error(QStringLiteral("Erro"), error.text());
        m_ecodbarra->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool Tfrmproduto::sairDescricao()
{
    if (!isEditing())
        return true;
    db::Dataset &p = dataset();
    p.flushEdits();
    QString name = p.field(QStringLiteral("PRODUTO")).asString();
    // Blanks at the front are removed; those inside and at the end stay as typed.
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    if (name != p.field(QStringLiteral("PRODUTO")).asString())
        p.field(QStringLiteral("PRODUTO")).setValue(name);
    // The search for an equal name is for new products. An existing one is accepted here with the
    // name it has.
    if (p.state() != db::DatasetState::Insert || name.isEmpty())
        return true;
    try {
        const std::optional<ProductFound> same
            = ProductReads(m_modulo.Conexao).withName(name, code());
        if (!same)
            return true;
        // No is the default and means that the new product is given up and the existing one shown;
        // Yes goes on with a second product of the same name. The barcode question works the other
        // way round, where Yes leads to the existing product.
        if (dialogs::question(QStringLiteral("Atenção"), sameNameQuestion(*same),
                              dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            == dialogs::Button::No) {
            m_keepCode = true;
            cancelar();
            m_keepCode = false;
            posicionar(same->codigo);
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return true;
}

// --- the price sheet ----------------------------------------------------------------------

bool Tfrmproduto::sheetEditing() const
{
    return m_qrpreco->isOpen() && m_qrpreco->isEditing();
}

// Gives a copy of the sheet's row as plain values for the price rules. The flush brings in the box
// being left. Changes to the copy reach the row through setSheet() and in no other way.
PriceFormation Tfrmproduto::sheet() const
{
    m_qrpreco->flushEdits();
    QVariantMap values;
    for (const QString &name : m_qrpreco->fieldNames())
        values.insert(name, m_qrpreco->field(name).value());
    return PriceFormation::fromColumns(values);
}

// Writes the values back into the current row, which the caller must have put into editing.
// Columns that the query does not have are passed over.
void Tfrmproduto::setSheet(const PriceFormation &sheet)
{
    const QVariantMap columns = sheet.columns();
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (m_qrpreco->hasField(it.key()))
            m_qrpreco->field(it.key()).setValue(it.value());
    }
}

void Tfrmproduto::openSheet()
{
    ProductReads::openSide(*m_qrpreco, SideList::PriceSheet, code());
}

void Tfrmproduto::loadPriceSheet()
{
    // A sheet just created exists in the query alone, not in the database. Reading again would
    // lose it, so the page is left as criarCalculo() set it up until the mode changes.
    if (m_calculoCriado)
        return;
    m_ptampapreco->show();
    if (m_qrpreco->isEditing())
        return;
    openSheet();
    m_qrpreco->first();
    if (!m_qrpreco->isEmpty()) {
        // The price to compare with is taken from the sheet just read, so that a value from the
        // previous product is not used by ipiPercentLeft() or novoPrecoSaiu().
        m_novoVendaAoEntrar = m_qrpreco->field(QStringLiteral("NOVO_PRECO_VENDA")).asDouble();
        m_ptampapreco->hide();
        if (isEditing())
            m_qrpreco->edit();
    }
}

// A command that changes the product puts it into editing first.
bool Tfrmproduto::ensureEditing()
{
    // alterar() may be turned down, so the result is the mode afterwards. Callers stop on false
    // before they change anything.
    if (!isEditing())
        alterar();
    return isEditing();
}

void Tfrmproduto::criarCalculo()
{
    if (code().isEmpty())
        return;
    if (!ensureEditing())
        return;
    m_pageView1->setCurrentIndex(1);
    // Has to come after the page is selected: showing it runs loadPriceSheet(), which puts an
    // existing sheet into editing. That edit is dropped so the new row can be appended to a
    // freshly opened query.
    if (m_qrpreco->isEditing())
        m_qrpreco->cancel();
    openSheet();
    m_qrpreco->append();
    db::Dataset &p = dataset();
    // The new sheet starts from the product's present cost and sale price, so its first
    // calculation is based on the prices in use. It is stored with the product by saveRecord().
    const auto set = [this](const char *column, const QVariant &value) {
        m_qrpreco->field(QString::fromLatin1(column)).setValue(value);
    };
    set("CODIGO", services().takeCode(QStringLiteral("000026")));
    set("CODPRODUTO", code());
    set("VALOR_ULTIMA_COMPRA", p.field(QStringLiteral("PRECOCUSTO")).asDouble());
    set("CUSTO_COMPRA", p.field(QStringLiteral("PRECOCUSTO")).asDouble());
    set("PRECO_VENDA", p.field(QStringLiteral("PRECOVENDA")).asDouble());
    set("DATA_ALTERACAO", QDateTime(QDate::currentDate(), QTime()));
    set("PRECO_AUTOMATICO", 1);
    set("ALTERA_AUTOMATICO", 2);
    m_ptampapreco->hide();
    m_calculoCriado = true;
    m_priceEdits.value(QStringLiteral("VALOR_ULTIMA_COMPRA"))->setFocus(Qt::OtherFocusReason);
}

// Chooses the price rule for the box just left, applies it to a copy of the sheet and writes the
// copy back. The box for the new sale price does not come here, and the read-only ones reach the
// last branch and change nothing.
void Tfrmproduto::precoCampoSaiu(const QString &column)
{
    if (!m_qrpreco->isOpen() || (m_qrpreco->isEmpty() && !m_qrpreco->isEditing()))
        return;
    static const QStringList costValues = {QStringLiteral("VALOR_ULTIMA_COMPRA"),
                                           QStringLiteral("ICMS_ENTRADA"),
                                           QStringLiteral("DESCONTO"),
                                           QStringLiteral("FRETE"),
                                           QStringLiteral("SEGURO"),
                                           QStringLiteral("OUTRAS_DESPESAS")};
    // IPI belongs to the cost values but is kept out of the list above because it has a rule of
    // its own. The flag covers both: leaving one of them may start the edit of the sheet, while
    // the rate boxes work in a sheet already being edited.
    const bool costValue = costValues.contains(column) || column == QLatin1String("IPI");
    if (!sheetEditing()) {
        if (!costValue || !isEditing())
            return;
        m_qrpreco->edit();
    }
    PriceFormation s = sheet();
    if (costValues.contains(column))
        price::costValueLeft(s);
    else if (column == QLatin1String("ICMS_ENTRADA_P"))
        price::icmsPercentLeft(s);
    else if (column == QLatin1String("IPI_P"))
        price::ipiPercentLeft(s, m_novoVendaAoEntrar);
    else if (column == QLatin1String("IPI")) {
        // False means there is nothing to take over, and the row is not written.
        if (!price::ipiValueLeft(s))
            return;
    } else if (saleCosts().contains(column))
        price::saleCostLeft(s, saleCosts().value(column));
    else
        return;
    setSheet(s);
}

// Notes the price as the box is entered. Leaving it unchanged then recalculates nothing, so a
// profit typed by hand survives a mere visit to this box.
void Tfrmproduto::novoPrecoEntrou()
{
    if (m_qrpreco->isOpen() && (!m_qrpreco->isEmpty() || m_qrpreco->isEditing()))
        m_novoVendaAoEntrar = m_qrpreco->field(QStringLiteral("NOVO_PRECO_VENDA")).asDouble();
}

void Tfrmproduto::novoPrecoSaiu()
{
    if (!sheetEditing())
        return;
    PriceFormation s = sheet();
    // Written as a negated comparison so that a value that is not a number is refused along with
    // zero and negative ones.
    if (s.novoPrecoVenda == m_novoVendaAoEntrar || !(s.novoPrecoVenda > 0.0))
        return;
    if (price::fromNewPrice(s, s.novoPrecoVenda))
        setSheet(s);
    // Moved on even when the calculation was refused, so that leaving the box again with the same
    // price does not try it again.
    m_novoVendaAoEntrar = s.novoPrecoVenda;
}

// Carries a cost changed on the head into the open price sheet. It acts when the cost differs from
// the last one taken over; without a sheet just the markup shown is renewed.
void Tfrmproduto::custoSaiu()
{
    db::Dataset &p = dataset();
    p.flushEdits();
    const double custo = p.field(QStringLiteral("PRECOCUSTO")).asDouble();
    if (custo != m_custoEmEdicao && m_qrpreco->isOpen()
        && (!m_qrpreco->isEmpty() || m_qrpreco->isEditing())) {
        if (!m_qrpreco->isEditing())
            m_qrpreco->edit();
        PriceFormation s = sheet();
        // The first copy is kept for the refusal below. m_custoEmEdicao then stays at the old
        // cost, so leaving the box again makes a new attempt, while a success moves it on and a
        // second visit is free.
        const PriceFormation before = s;
        s.novoPrecoCusto = custo;
        if (price::fromNewCost(s)) {
            setSheet(s);
            m_custoEmEdicao = custo;
        } else {
            setSheet(before);
        }
    }
    showMarkup();
}

void Tfrmproduto::vendaSaiu()
{
    db::Dataset &p = dataset();
    p.flushEdits();
    // The sale price typed on the head is handled like a new price typed on the sheet. The sheet
    // is put into editing so that the recalculated row can be written and is saved with the
    // product; without a sheet the markup alone changes.
    if (m_qrpreco->isOpen() && (!m_qrpreco->isEmpty() || m_qrpreco->isEditing())) {
        if (!m_qrpreco->isEditing())
            m_qrpreco->edit();
        PriceFormation s = sheet();
        if (price::fromNewPrice(s, p.field(QStringLiteral("PRECOVENDA")).asDouble()))
            setSheet(s);
    }
    showMarkup();
}

void Tfrmproduto::atualizarPrecos()
{
    // The button is not in m_editables and can be pressed while browsing, so it answers with a
    // message here in place of being greyed out.
    if (!isEditing() || !dataset().isEditing()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Produto Não Esta em Edição, Verifique! Impossível "
                                        "alterar preços!"));
        return;
    }
    const PriceFormation s = sheet();
    db::Dataset &p = dataset();
    // Changes the product's record and nothing in the database; the prices are stored when the
    // product is saved.
    p.field(QStringLiteral("PRECOVENDA")).setValue(s.novoPrecoVenda);
    p.field(QStringLiteral("PRECOVENDA_NOVO")).setValue(s.novoPrecoVenda);
    if (s.novoPrecoCusto != 0.0)
        p.field(QStringLiteral("PRECOCUSTO")).setValue(s.valorUltimaCompra);
    showMarkup();
}

// --- grid, serials, stock tools -----------------------------------------------------------

void Tfrmproduto::usarGrade(bool on)
{
    if (!isEditing()) {
        // The click has already turned the box over, so it is turned back to agree with the
        // record.
        m_cgrade->setChecked(!on);
        return;
    }
    db::Dataset &p = dataset();
    if (on) {
        const QString conflict = exclusiveOptionConflict(
            ExclusiveOption::Grade, false, p.field(QStringLiteral("USA_SERIAL")).asInt() == 1);
        if (!conflict.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"), conflict);
            m_cgrade->setChecked(false);
            return;
        }
    }
    p.field(QStringLiteral("USA_GRADE")).setValue(on ? 1 : 0);
    if (!on) {
        try {
            // Without the option the cells have no meaning for the product and are cleared
            // together with it. Turning the option on creates none; that is left to gerarGrade().
            m_register->clearGrid(code());
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    }
    refreshPages();
}

void Tfrmproduto::gerarGrade()
{
    if (!isEditing() || dataset().field(QStringLiteral("USA_GRADE")).asInt() != 1)
        return;
    db::Dataset &p = dataset();
    // Subgroup, barcode and price may have been typed just now, and the cells are generated from
    // them.
    p.flushEdits();
    try {
        // The register gets whether the product has a barcode, not the barcode itself, and the
        // price for the cells. A negative result says that the subgroup has no grid; zero or more
        // is accepted without a message.
        const int cells = m_register->generateGrid(
            code(), p.field(QStringLiteral("CODSUBGRUPO")).asString(),
            !p.field(QStringLiteral("CODBARRA")).asString().trimmed().isEmpty(),
            p.field(QStringLiteral("PRECOVENDA")).asDouble());
        if (cells < 0)
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral("O subgrupo a qual este produto pertence não possue "
                                            "grade! Favor verificar!"));
    } catch (const db::Error &error) {
        // The generation stops and keeps none of its cells (one unit of work).
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    reloadSideLists();
}

void Tfrmproduto::limparGrade()
{
    // Unlike switching the option off, this leaves USA_GRADE set, so a new grid can be generated
    // straight after. It asks for an authorisation of its own.
    if (!isEditing())
        return;
    if (!services().authorise(QStringLiteral("Excluir GRADE"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        m_register->clearGrid(code());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    reloadSideLists();
}

void Tfrmproduto::baixarRetornarSerial()
{
    // The code is noted before the list is read again, because the reload loses the current row;
    // the serial is sought afterwards so the user stays on it. If the register did not change it,
    // the list is left as it is.
    const QString serial = m_qrserial->isOpen() && !m_qrserial->isEmpty()
                               ? m_qrserial->field(QStringLiteral("CODIGO")).asString()
                               : QString();
    if (!toggleSerialAsked(*m_register, services(), *m_qrserial, m_modulo.codigo_usuario,
                           isEditing()))
        return;
    reloadSideLists();
    m_qrserial->locate(QStringLiteral("CODIGO"), serial);
}

// The serial card works on the product the shared product dataset stands on.
void Tfrmproduto::incluirSerial()
{
    db::Dataset *shared = m_modulo.qrproduto;
    // Opening the shared dataset for this product would discard an edit going on in it elsewhere,
    // so nothing is done while it is being edited.
    if (code().isEmpty() || !m_forms || !shared || shared->isEditing())
        return;
    try {
        ProductReads::openProduct(*shared, code());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_forms->open(QStringLiteral("TfrmProduto_serial_ficha"), this);
    reloadSideLists();
}

void Tfrmproduto::excluirSerial()
{
    if (!m_qrserial->isOpen() || m_qrserial->isEmpty())
        return;
    if (!services().authorise(QStringLiteral("Excluir PRODUTO"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (dialogs::question(QStringLiteral("Excluir"),
                          QStringLiteral("Confirma a exclusão do serial?"))
        != dialogs::Button::Yes)
        return;
    // A serial can be removed here only if its CODNOTA is "AVULSO". One tied to another note code
    // is refused, after the authorisation and the confirmation and before anything is deleted.
    if (m_qrserial->field(QStringLiteral("CODNOTA")).asString() != QLatin1String("AVULSO")) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Este serial não pode ser excluído!"));
        return;
    }
    try {
        m_register->removeSerial(m_qrserial->field(QStringLiteral("CODIGO")).asString());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    reloadSideLists();
}

void Tfrmproduto::movimentarEstoque()
{
    // Stock is not moved during an edit. Afterwards the page in view is read again, so the balance
    // or the movement list shows what was just entered.
    if (code().isEmpty() || !m_forms || isEditing())
        return;
    openStockMovement(*m_forms, this, code());
    refreshPages();
}

void Tfrmproduto::balancearEstoque()
{
    if (!m_forms || isEditing())
        return;
    // The count walks the catalogue from its first product, whatever product is shown.
    m_forms->open(QStringLiteral("Tfrmproduto_balanco"), this);
    refreshPages();
}

} // namespace kd::catalogue
