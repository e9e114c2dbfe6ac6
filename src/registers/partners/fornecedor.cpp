/*
 * Builds and runs the supplier register window, with four stacked pages over one supplier dataset:
 * record card, movements, purchase suggestion and product codes. The card's editors are bound to
 * that dataset, while the other pages run queries with the current supplier's code. A change of
 * record or page leads to recarregarPaginas, which closes the suggestion and queries the movement
 * or product-code page if it is the one showing. While editing, the event filter applies the field
 * rules as focus leaves a field, and validate repeats several of them before a save. The later
 * methods use widgets and datasets made by buildWindow, so it runs in the constructor.
 */
#include "registers/partners/fornecedor.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/fieldfactory.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/maskededit.h"
#include "registers/lookups/postcodecheck.h"
#include "registers/lookups/tfrmxloc_cidade.h"
#include "registers/partners/fornecedor_compras.h"
#include "registers/partners/fornecedorcadastro.h"
#include "registers/partners/suppliermovements.h"
#include "registers/partners/xloc_fornecedor.h"
#include "registers/places/states.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace kd::partners {

namespace {

// The # and 0 characters in these masks matter beyond layout: useNumberFormats looks for them to
// decide that a column is numeric.
const QString kSupplierMoney = QStringLiteral("###,###,##0.00");
const QString kQuantity = QStringLiteral("###,###,###0.000");

// The position in this list is the stored TIPO less one: FÍSICA is index 0 and TIPO 1, OUTROS is
// index 3 and TIPO 4. Reordering it would change the meaning of saved rows and break the tests
// against index 1 (JURÍDICA) further down.
const QStringList kPessoas = {QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA"),
                              QStringLiteral("PRODUTOR RURAL"), QStringLiteral("OUTROS")};

// Looks at the text the key produces, not at its key code, so Tab, arrows and digits yield no
// letter and pass. Accented letters lie outside both ranges and pass as well.
bool isLetterKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const QString text = static_cast<QKeyEvent *>(event)->text();
    for (const QChar c : text) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return true;
    }
    return false;
}

// Money and quantities in the shop's masks, whatever formatter the program installed.
void useNumberFormats(db::Dataset &dataset)
{
    // The formatter sees a cell's value and its column's mask. Null gives an empty text, so an
    // unfilled amount shows blank and not as zero; a mask with # or 0 goes through the number
    // format; a column without such a mask falls back to the plain text of its value. The lambda
    // captures nothing, so it can outlive this call.
    dataset.setFormatter([](const QVariant &value, const QString &mask) -> QString {
        if (value.isNull())
            return {};
        if (mask.contains(QLatin1Char('#')) || mask.contains(QLatin1Char('0')))
            return text::formatFloat(mask, value.toDouble());
        return db::valueToText(value);
    });
}

// Adds up one column by row number, so the dataset's current record does not have to move. A
// closed dataset counts as 0.0, and a null value converts to 0.0 and adds nothing.
double sumOf(const db::Dataset &dataset, const QString &field)
{
    if (!dataset.isOpen())
        return 0.0;
    const int column = dataset.fieldIndex(field);
    double total = 0.0;
    for (int row = 0; row < dataset.recordCount(); ++row)
        total += dataset.rowValue(row, column).toDouble();
    return total;
}

// The suggestion rows to reorder are drawn in red.
class SugestaoDelegate : public QStyledItemDelegate
{
public:
    // Takes a test on the row number in place of a dataset, so the delegate knows nothing of the
    // query behind the grid; sugestaoEmVermelho supplies the answer.
    SugestaoDelegate(std::function<bool(int)> vermelho, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_vermelho(std::move(vermelho))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_vermelho(index.row())) {
            // A selected row is drawn with HighlightedText and an unselected one with Text. Both
            // are set, otherwise the red would vanish as soon as the row is selected.
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }

private:
    // Runs for each cell whose style is prepared, so it has to stay cheap and cope with whatever
    // row number the view hands over.
    std::function<bool(int)> m_vermelho;
};

// The state of an open instalment as a small coloured mark: open, paid, overdue, due today.
class SituacaoDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain = option;
        plain.text.clear();
        QStyledItemDelegate::paint(painter, plain, index);
        QColor color;
        // The number comes from the calculated field situacao2 of the open instalments. An
        // instalment with SITUACAO 1 that falls due tomorrow has the value 1 and gets the blue
        // mark; one due today has 4 and gets the amber one.
        switch (index.data().toInt()) {
        case 1:
            color = QColor(0, 120, 215);
            break;
        case 2:
            color = QColor(0, 150, 0);
            break;
        case 3:
            color = Qt::red;
            break;
        case 4:
            color = QColor(230, 160, 0);
            break;
        // An empty cell converts to 0 and ends here, with the background painted but no mark.
        default:
            return;
        }
        // The smaller dimension decides, so the circle fits narrow and flat cells alike, and the 6
        // pixels leave 3 free on each side. A cell 40 wide and 24 high gets a circle of 18.
        const int side = qMin(option.rect.height(), option.rect.width()) - 6;
        QRect mark(0, 0, side, side);
        mark.moveCenter(option.rect.center());
        // The view uses the same painter for its other cells. Without save and restore, the brush,
        // the missing pen and the antialiasing would carry over into them.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(color);
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(mark);
        painter->restore();
    }
};

} // namespace

// The supplier dataset and the connection belong to modulo, which therefore has to outlive this
// window. The field factory is created before buildWindow runs because buildFicha makes most of
// its editors through it. forms may be null; reports() then does nothing.
Tfrmfornecedor::Tfrmfornecedor(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                               ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrfornecedor")),
                         QStringLiteral("Fornecedores"), owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_cadastro(std::make_unique<FornecedorCadastro>(modulo.Conexao))
    , m_factory(std::make_unique<ui::FieldFactory>(dataset()))
{
    setObjectName(QStringLiteral("frmfornecedor"));
    setWindowTitle(QStringLiteral("FORNECEDORES | Ficha de Cadastro"));
    buildWindow();
}

// Defined here because unique_ptr needs the complete types of FornecedorCadastro and FieldFactory
// at the point where it deletes them.
Tfrmfornecedor::~Tfrmfornecedor() = default;

// Gives the code of the current supplier, or an empty text when the dataset is closed or stands on
// no row. A row still being inserted may have no record number yet, so editing mode is enough to
// let its CODIGO be read. Callers pass the empty text on to their queries as it is.
QString Tfrmfornecedor::codigoAtual() const
{
    const db::Dataset &ds = dataset();
    if (!ds.isOpen() || (ds.recNo() <= 0 && !ds.isEditing()))
        return {};
    return ds.field(QStringLiteral("CODIGO")).asString();
}

// --- building ------------------------------------------------------------------------

void Tfrmfornecedor::buildWindow()
{
    // The base's edit area holds everything; the card's own fields are the inner "pficha".
    pficha()->setObjectName(QStringLiteral("pcorpo"));
    auto *layout = new QVBoxLayout(pficha());
    layout->setContentsMargins(0, 0, 0, 0);

    auto *titulo = new QLabel(windowTitle(), pficha());
    titulo->setObjectName(QStringLiteral("ltitulo"));
    QFont bold = titulo->font();
    bold.setBold(true);
    titulo->setFont(bold);
    layout->addWidget(titulo);

    m_ptopo = new QWidget(pficha());
    m_ptopo->setObjectName(QStringLiteral("ptopo"));
    auto *topo = new QHBoxLayout(m_ptopo);
    topo->addWidget(new QLabel(QStringLiteral("Código:"), m_ptopo));
    m_ecodigo = new QLineEdit(m_ptopo);
    m_ecodigo->setObjectName(QStringLiteral("ecodigo"));
    m_ecodigo->setReadOnly(true);
    // With no focus policy the code box stays out of the tab order, so entry starts at the kind of
    // person.
    m_ecodigo->setFocusPolicy(Qt::NoFocus);
    m_ecodigo->setMaximumWidth(80);
    ui::bindLineEdit(m_ecodigo, dataset(), QStringLiteral("CODIGO"));
    topo->addWidget(m_ecodigo);
    topo->addWidget(new QLabel(QStringLiteral("Pessoa:"), m_ptopo));
    m_combo_pessoa = new QComboBox(m_ptopo);
    m_combo_pessoa->setObjectName(QStringLiteral("combo_pessoa"));
    m_combo_pessoa->addItems(kPessoas);
    topo->addWidget(m_combo_pessoa);
    topo->addWidget(new QLabel(QStringLiteral("Nome:"), m_ptopo));
    m_enome = new QLineEdit(m_ptopo);
    m_enome->setObjectName(QStringLiteral("enome"));
    m_enome->setMaxLength(100);
    ui::makeUpperCase(m_enome);
    ui::bindLineEdit(m_enome, dataset(), QStringLiteral("NOME"));
    topo->addWidget(m_enome, 1);
    layout->addWidget(m_ptopo);
    // The drop-down is not bound to the dataset: a choice here changes only the labels, and
    // validate stores TIPO. The guard skips selections made by the program, which set m_carregando
    // around the change. Choosing PRODUTOR RURAL gives index 2 and so the labels of kind 3.
    connect(m_combo_pessoa, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_carregando && isEditing())
            aplicarRotulos(index + 1, true);
    });
    m_combo_pessoa->installEventFilter(this);
    m_enome->installEventFilter(this);
    setEnterTarget(m_combo_pessoa, m_enome);

    auto *body = new QHBoxLayout;
    auto *links = new QVBoxLayout;
    // The page numbers must follow the order in which the pages are added to m_paginas below.
    const struct
    {
        const char *name;
        const char *caption;
        int page;
    } sideLinks[] = {{"lficha", "Ficha de Cadastro", 0},
                     {"lmovimento", "Movimento", 1},
                     {"lsugestao", "Sugestões de Compra", 2},
                     {"lgrade", "Grande de Produtos", 3}};
    for (const auto &link : sideLinks) {
        auto *button = new QPushButton(QString::fromUtf8(link.caption), pficha());
        button->setObjectName(QString::fromLatin1(link.name));
        button->setFlat(true);
        button->setAutoDefault(false);
        // A click on one of these links does not itself pull the focus out of the field being
        // edited, which would set off that field's leaving rule.
        button->setFocusPolicy(Qt::NoFocus);
        // The lambda keeps its own copy of the number, because the table that link refers to is
        // local and is gone by the time the button is clicked.
        const int page = link.page;
        connect(button, &QPushButton::clicked, this, [this, page] { mostrarPagina(page); });
        links->addWidget(button);
    }
    links->addStretch();
    body->addLayout(links);

    m_paginas = new QStackedWidget(pficha());
    m_paginas->setObjectName(QStringLiteral("PageView1"));
    // The order of these four calls fixes the page indexes 0 to 3. recarregarPaginas, the side
    // links and the function keys use those numbers directly, so a new page belongs at the end
    // unless all of them are adjusted.
    m_paginas->addWidget(buildFicha());
    m_paginas->addWidget(buildMovimento());
    m_paginas->addWidget(buildSugestao());
    m_paginas->addWidget(buildGrade());
    body->addWidget(m_paginas, 1);
    layout->addLayout(body, 1);

    auto *bcompras = new QPushButton(QStringLiteral("F8 | Compras"), this);
    bcompras->setObjectName(QStringLiteral("bcompras"));
    bcompras->setAutoDefault(false);
    bcompras->setFocusPolicy(Qt::TabFocus);
    // The button joins the row that holds the base window's close button, by way of that button's
    // parent layout. If there is no such button, bcompras stays a child of the window without a
    // place in a layout.
    if (QPushButton *fechar = button(QStringLiteral("bfechar")))
        fechar->parentWidget()->layout()->addWidget(bcompras);
    connect(bcompras, &QPushButton::clicked, this, &Tfrmfornecedor::compras);

    // The page keys work in both modes; "compras" and "Movimentações" are browse entries.
    auto addKey = [this](QMenu *menu, const QString &name, const QString &caption,
                         const QKeySequence &key, std::function<void()> slot) {
        // The action is added to the window as well as to the menu. That gives the shortcut a home
        // for entries passed with a null menu, such as F10 and F12, which have a key but no browse
        // menu item.
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, std::move(slot));
        if (menu)
            menu->addAction(action);
        QWidget::addAction(action);
    };
    // The shortcut belongs to the window and not to a mode, so the handler itself has to turn the
    // key down while a record is being edited.
    addKey(browseMenu(), QStringLiteral("compras"), QStringLiteral("Compras"), Qt::Key_F8, [this] {
        if (!isEditing())
            compras();
    });
    addKey(browseMenu(), QStringLiteral("Movimentacoes1"), QStringLiteral("Movimentações"),
           Qt::Key_F11, [this] { mostrarPagina(1); });
    addKey(nullptr, QStringLiteral("Ficha1"), QStringLiteral("Ficha de Cadastro"), Qt::Key_F10,
           [this] { mostrarPagina(0); });
    addKey(nullptr, QStringLiteral("Sugestoes1"), QStringLiteral("Sugestões de Compra"),
           Qt::Key_F12, [this] { mostrarPagina(2); });
    // Gives the labels their browsing text for a legal person until a record with its own TIPO is
    // shown. It has to follow buildFicha, since aplicarRotulos returns at once while the label
    // pointers are null.
    aplicarRotulos(2, false);
}

// Makes the record card in two columns, each a widget with its own grid. Most rows come from the
// field factory, which makes an editor for a named field; the city, the state and the check box
// are placed by hand in the next free row of the same grid.
QWidget *Tfrmfornecedor::buildFicha()
{
    m_pficha = new QWidget(m_paginas);
    m_pficha->setObjectName(QStringLiteral("pficha"));
    auto *columns = new QHBoxLayout(m_pficha);
    auto *left = new QWidget(m_pficha);
    left->setLayout(new QGridLayout);
    auto *right = new QWidget(m_pficha);
    right->setLayout(new QGridLayout);
    columns->addWidget(left, 1);
    columns->addWidget(right, 1);

    m_factory->add(
        left, {QStringLiteral("Fantasia:"), QStringLiteral("FANTASIA"), 100, ui::TextCase::Upper});
    // The factory hands back the editor but not its caption, so the label is looked up by object
    // name. The label has to be kept because its text changes with the kind of person.
    m_lfantasia = findChild<QLabel *>(QStringLiteral("lfantasia"));
    m_factory->add(
        left, {QStringLiteral("Endereço:"), QStringLiteral("ENDERECO"), 80, ui::TextCase::Upper});
    m_factory->add(left,
                   {QStringLiteral("Número:"), QStringLiteral("NUMERO"), 5, ui::TextCase::Upper});
    m_factory->add(left, {QStringLiteral("Complemento:"), QStringLiteral("COMPLEMENTO"), 40,
                          ui::TextCase::Upper});
    m_factory->add(left,
                   {QStringLiteral("Bairro:"), QStringLiteral("BAIRRO"), 30, ui::TextCase::Upper});

    auto *grid = static_cast<QGridLayout *>(left->layout());
    // rowCount() is one past the last row in use, so this hand-made row lands right under those of
    // the factory. It must be read again for each new row.
    int row = grid->rowCount();
    m_ecidade = new QLineEdit(left);
    m_ecidade->setObjectName(QStringLiteral("ecidade"));
    // The city cannot be typed. It comes from pesquisarCidade, which writes city, state and both
    // municipality codes together, so the four agree when they are filled.
    m_ecidade->setReadOnly(true);
    ui::bindLineEdit(m_ecidade, dataset(), QStringLiteral("CIDADE"));
    auto *bcidade = new QPushButton(QStringLiteral("..."), left);
    bcidade->setObjectName(QStringLiteral("bcidade"));
    bcidade->setAutoDefault(false);
    bcidade->setFocusPolicy(Qt::NoFocus);
    connect(bcidade, &QPushButton::clicked, this, &Tfrmfornecedor::pesquisarCidade);
    auto *cidade = new QHBoxLayout;
    cidade->addWidget(m_ecidade, 1);
    cidade->addWidget(bcidade);
    grid->addWidget(new QLabel(QStringLiteral("Cidade:"), left), row, 0);
    grid->addLayout(cidade, row, 1);
    m_ecidade->installEventFilter(this);

    row = grid->rowCount();
    m_euf = new QComboBox(left);
    m_euf->setObjectName(QStringLiteral("euf"));
    // The state can be typed as well as picked, so the box may hold text that is not in the list.
    // sairUf checks it when the focus leaves and again in validate.
    m_euf->setEditable(true);
    m_euf->addItems(places::stateList());
    m_euf->lineEdit()->setMaxLength(2);
    ui::makeUpperCase(m_euf->lineEdit());
    ui::bindComboBoxText(m_euf, dataset(), QStringLiteral("UF"));
    grid->addWidget(new QLabel(QStringLiteral("UF:"), left), row, 0);
    grid->addWidget(m_euf, row, 1);
    m_euf->installEventFilter(this);

    ui::makeDigitsOnly(m_factory->add(left, {QStringLiteral("CEP:"), QStringLiteral("CEP"), 10,
                                             ui::TextCase::AsTyped, ui::FieldKind::Cep}));
    QLineEdit *municipio = m_factory->add(
        left, {QStringLiteral("Cód.Município:"), QStringLiteral("COD_MUNICIPIO_IBGE"), 10});
    QLineEdit *ibge = m_factory->add(left, {QStringLiteral("IBGE:"), QStringLiteral("IBGE"), 5});
    // Leaving either of these two fields runs sairDocumento, just as leaving the CNPJ field does,
    // so the document is checked again at this point of the entry.
    for (QLineEdit *edit : {municipio, ibge}) {
        ui::makeDigitsOnly(edit);
        edit->installEventFilter(this);
    }
    for (const char *field : {"TELEFONE1", "TELEFONE2", "FAX", "CELULAR1", "CELULAR2"}) {
        const QString name = QString::fromLatin1(field);
        // The caption is made from the field name: TELEFONE1 becomes T plus elefone1 plus a colon,
        // shown as Telefone1:, and FAX becomes Fax:.
        QString caption = name.left(1) + name.mid(1).toLower() + QStringLiteral(":");
        m_factory->add(left, {caption, name, 20, ui::TextCase::AsTyped, ui::FieldKind::Phone});
    }

    m_factory->add(right, {QStringLiteral("Contato 1:"), QStringLiteral("CONTATO1"), 40,
                           ui::TextCase::Upper});
    m_factory->add(right, {QStringLiteral("Contato 2:"), QStringLiteral("CONTATO2"), 40,
                           ui::TextCase::Upper});
    m_factory->add(right,
                   {QStringLiteral("E-mail:"), QStringLiteral("EMAIL"), 80, ui::TextCase::Lower});
    m_factory->add(right, {QStringLiteral("Home Page:"), QStringLiteral("HOMEPAGE"), 80,
                           ui::TextCase::Lower});
    m_ecnpj = m_factory->add(right, {QStringLiteral("CNPJ:"), QStringLiteral("CNPJ"), 25});
    m_lcnpj = findChild<QLabel *>(QStringLiteral("lcnpj"));
    ui::makeDigitsOnly(m_ecnpj);
    m_ecnpj->installEventFilter(this);
    m_eie = m_factory->add(right, {QStringLiteral("Insc.Est.:"), QStringLiteral("IE"), 25});
    m_lie = findChild<QLabel *>(QStringLiteral("lie"));
    m_eim = m_factory->add(right, {QStringLiteral("Insc.Mun.:"), QStringLiteral("IM"), 25});
    // The filter on these two fields swallows typed letters as well as watching for the focus
    // leaving. It acts on key presses alone, so sairIe can still put the word ISENTO into the
    // state registration with setText.
    m_eie->installEventFilter(this);
    m_eim->installEventFilter(this);
    ui::makeDigitsOnly(
        m_factory->add(right, {QStringLiteral("CNAE:"), QStringLiteral("CNAE"), 10}));
    m_factory->add(right,
                   {QStringLiteral("Banco:"), QStringLiteral("BANCO"), 30, ui::TextCase::Upper});
    m_factory->add(
        right, {QStringLiteral("Agência:"), QStringLiteral("AGENCIA"), 15, ui::TextCase::Upper});
    QLineEdit *conta = m_factory->add(
        right, {QStringLiteral("Conta:"), QStringLiteral("CONTA"), 20, ui::TextCase::Upper});

    auto *rightGrid = static_cast<QGridLayout *>(right->layout());
    auto *assistencia = new QCheckBox(QStringLiteral("Assistência Técnica"), right);
    assistencia->setObjectName(QStringLiteral("cassistencia_tecnica"));
    // Checked is stored as 1 and unchecked as 0. newRecord writes the 0 explicitly, so a new
    // supplier does not start with a null here.
    ui::bindCheckBox(assistencia, dataset(), QStringLiteral("ASSISTENCIA_TECNICA"), 1, 0);
    rightGrid->addWidget(assistencia, rightGrid->rowCount(), 1);

    QLineEdit *obs1 = m_factory->add(right, {QStringLiteral("Obs.:"), QStringLiteral("OBS1"), 80});
    m_factory->add(right, {QString(), QStringLiteral("OBS2"), 80});
    QLineEdit *obs3 = m_factory->add(right, {QString(), QStringLiteral("OBS3"), 80});
    QLineEdit *data = m_factory->add(right,
                                     {QStringLiteral("Cadastro:"), QStringLiteral("DATA"), 10});
    // newRecord fills the registration date; the user can see it but not change it.
    data->setReadOnly(true);
    data->setFocusPolicy(Qt::NoFocus);

    setEnterTarget(conta, obs1);
    connect(obs3, &QLineEdit::returnPressed, this, [this] {
        if (QPushButton *gravar = button(QStringLiteral("bgravar")))
            gravar->setFocus(Qt::TabFocusReason);
    });
    if (QPushButton *gravar = button(QStringLiteral("bgravar")))
        setEnterTarget(obs3, gravar);
    return m_pficha;
}

// Makes the movement page with four datasets of its own on the module's connection, all still
// closed. carregarMovimento opens the invoices of the current supplier; a double click on one of
// them opens its items and its open and paid instalments through mostrarNota.
QWidget *Tfrmfornecedor::buildMovimento()
{
    auto *page = new QWidget(m_paginas);
    page->setObjectName(QStringLiteral("pmovimento"));
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;

    auto *entradas = new QGroupBox(QStringLiteral("Histórico de Entradas"), page);
    entradas->setObjectName(QStringLiteral("gentradas"));
    auto *entradasLayout = new QVBoxLayout(entradas);
    entradasLayout->addWidget(new QLabel(QStringLiteral("Notas Fiscais"), entradas));
    m_qrnotas = std::make_unique<db::Dataset>(m_modulo.Conexao);
    useNumberFormats(*m_qrnotas);
    m_qrnotas->setDisplayFormat(QStringLiteral("TOTAL_NOTA"), kSupplierMoney);
    m_gnotas = new ui::DataGrid(entradas);
    m_gnotas->setObjectName(QStringLiteral("gnotas"));
    m_gnotas->setDataset(*m_qrnotas,
                         {{QStringLiteral("NUMERO"), 10, QStringLiteral("NÚMERO")},
                          {QStringLiteral("DATA_LANCAMENTO"), 10, QStringLiteral("DATA")},
                          {QStringLiteral("TOTAL_NOTA"), 12, QStringLiteral("VALOR-R$")}});
    // The view's row number is used directly as a row of m_qrnotas, so the grid has to show the
    // rows in dataset order. A sorting view would need the index mapped first.
    connect(m_gnotas, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { mostrarNota(index.row()); });
    entradasLayout->addWidget(m_gnotas, 1);
    auto *total = new QHBoxLayout;
    total->addWidget(new QLabel(QStringLiteral("Total:"), entradas));
    m_ltotal = new QLabel(entradas);
    m_ltotal->setObjectName(QStringLiteral("ltotal"));
    total->addWidget(m_ltotal, 1);
    entradasLayout->addLayout(total);
    top->addWidget(entradas, 1);

    m_gprodutos = new QGroupBox(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"), page);
    m_gprodutos->setObjectName(QStringLiteral("gprodutos"));
    auto *produtos = new QVBoxLayout(m_gprodutos);
    m_qritens = std::make_unique<db::Dataset>(m_modulo.Conexao);
    useNumberFormats(*m_qritens);
    m_qritens->setDisplayFormat(QStringLiteral("UNITARIO"), kSupplierMoney);
    m_qritens->setDisplayFormat(QStringLiteral("TOTAL"), kSupplierMoney);
    m_gitens = new ui::DataGrid(m_gprodutos);
    m_gitens->setObjectName(QStringLiteral("gitens"));
    m_gitens->setDataset(*m_qritens, {{QStringLiteral("CODPRODUTO"), 8, QStringLiteral("CÓDIGO")},
                                      {QStringLiteral("PRODUTO"), 30, QStringLiteral("PRODUTO")},
                                      {QStringLiteral("UN_COMPRA"), 4, QStringLiteral("UN")},
                                      {QStringLiteral("QTDE"), 8, QStringLiteral("QTDE")},
                                      {QStringLiteral("UNITARIO"), 10, QStringLiteral("PREÇO")},
                                      {QStringLiteral("TOTAL"), 10, QStringLiteral("TOTAL")}});
    produtos->addWidget(m_gitens);
    top->addWidget(m_gprodutos, 2);
    layout->addLayout(top, 1);

    auto *prestacoes = new QGroupBox(QStringLiteral("PRESTAÇÕES"), page);
    prestacoes->setObjectName(QStringLiteral("gprestacoes"));
    auto *prestacoesLayout = new QVBoxLayout(prestacoes);
    auto *tabs = new QTabWidget(prestacoes);
    tabs->setObjectName(QStringLiteral("pprestacoes"));
    prestacoesLayout->addWidget(tabs);

    m_qrapagar = std::make_unique<db::Dataset>(m_modulo.Conexao);
    useNumberFormats(*m_qrapagar);
    m_qrapagar->addCalculatedField(QStringLiteral("situacao2"));
    m_qrapagar->setDisplayFormat(QStringLiteral("VALOR"), kSupplierMoney);
    // Works out the mark that SituacaoDelegate draws. With today at 10 March and SITUACAO 1, a due
    // date of 15 March gives 1, 10 March gives 4 and 5 March gives 3. With any other SITUACAO the
    // date is not looked at and the result is 2.
    m_qrapagar->setOnCalcFields([this](db::Dataset &ds) {
        const QDate vencimento = ds.field(QStringLiteral("DATA_VENCIMENTO")).asDate();
        const QDate hoje = today();
        int situacao = 2;
        if (ds.field(QStringLiteral("SITUACAO")).asInt() == 1)
            situacao = vencimento > hoje ? 1 : (vencimento == hoje ? 4 : 3);
        ds.field(QStringLiteral("situacao2")).setValue(situacao);
    });
    auto *apagar = new QWidget(tabs);
    auto *apagarLayout = new QVBoxLayout(apagar);
    m_gapagar = new ui::DataGrid(apagar);
    m_gapagar->setObjectName(QStringLiteral("gapagar"));
    m_gapagar->setDataset(*m_qrapagar,
                          {{QStringLiteral("situacao2"), 3, QStringLiteral("?")},
                           {QStringLiteral("DATA_VENCIMENTO"), 10, QStringLiteral("VENCTO.")},
                           {QStringLiteral("CODCONTA"), 8, QStringLiteral("CONTA")},
                           {QStringLiteral("VALOR"), 10, QStringLiteral("VALOR")},
                           {QStringLiteral("DOCUMENTO"), 12, QStringLiteral("DOCTO.")},
                           {QStringLiteral("HISTORICO"), 25, QStringLiteral("HISTORICO")}});
    // The delegate is tied to the column position, so situacao2 must remain the first column of
    // this grid.
    m_gapagar->setItemDelegateForColumn(0, new SituacaoDelegate(m_gapagar));
    apagarLayout->addWidget(m_gapagar);
    auto *totalApagar = new QHBoxLayout;
    totalApagar->addStretch();
    totalApagar->addWidget(new QLabel(QStringLiteral("TOTAL:"), apagar));
    m_ltotal_apagar = new QLabel(apagar);
    m_ltotal_apagar->setObjectName(QStringLiteral("ltotal_apagar"));
    totalApagar->addWidget(m_ltotal_apagar);
    apagarLayout->addLayout(totalApagar);
    tabs->addTab(apagar, QStringLiteral("A PAGAR"));

    m_qrpagas = std::make_unique<db::Dataset>(m_modulo.Conexao);
    useNumberFormats(*m_qrpagas);
    m_qrpagas->setDisplayFormat(QStringLiteral("VALORPAGO"), kSupplierMoney);
    auto *pagas = new QWidget(tabs);
    auto *pagasLayout = new QVBoxLayout(pagas);
    m_gpagas = new ui::DataGrid(pagas);
    m_gpagas->setObjectName(QStringLiteral("gpagas"));
    m_gpagas->setDataset(*m_qrpagas,
                         {{QStringLiteral("DATA_VENCIMENTO"), 10, QStringLiteral("VENCTO.")},
                          {QStringLiteral("DATA_PAGAMENTO"), 10, QStringLiteral("DT.PGTO")},
                          {QStringLiteral("DOCUMENTO"), 12, QStringLiteral("DOCTO.")},
                          {QStringLiteral("HISTORICO"), 25, QStringLiteral("HISTORICO")},
                          {QStringLiteral("NOTAFISCAL"), 10, QStringLiteral("NOTAFISCAL")},
                          {QStringLiteral("VALORPAGO"), 10, QStringLiteral("VLR.PAGO")}});
    pagasLayout->addWidget(m_gpagas);
    auto *totalPagas = new QHBoxLayout;
    totalPagas->addStretch();
    totalPagas->addWidget(new QLabel(QStringLiteral("TOTAL:"), pagas));
    m_ltotal_pagas = new QLabel(pagas);
    m_ltotal_pagas->setObjectName(QStringLiteral("ltotal_pagas"));
    totalPagas->addWidget(m_ltotal_pagas);
    pagasLayout->addLayout(totalPagas);
    tabs->addTab(pagas, QStringLiteral("PAGAS"));
    layout->addWidget(prestacoes, 1);

    auto *mensal = new QGroupBox(
        QStringLiteral("Movimento de Mensal de compras (Últimos 12 Meses)"), page);
    mensal->setObjectName(QStringLiteral("gmensal_box"));
    auto *mensalLayout = new QVBoxLayout(mensal);
    // One row with a column for each of twelve months. carregarMovimento fills in both the headers
    // and the sums, so the table is blank until the page is first shown.
    m_gmensal = new QTableWidget(1, 12, mensal);
    m_gmensal->setObjectName(QStringLiteral("gmensal"));
    m_gmensal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gmensal->verticalHeader()->hide();
    m_gmensal->setMaximumHeight(70);
    mensalLayout->addWidget(m_gmensal);
    layout->addWidget(mensal);
    return page;
}

QWidget *Tfrmfornecedor::buildSugestao()
{
    auto *page = new QWidget(m_paginas);
    page->setObjectName(QStringLiteral("psugestao"));
    auto *layout = new QVBoxLayout(page);
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período de Vendas :"), page));
    m_edata_inicio = new QDateEdit(page);
    m_edata_inicio->setObjectName(QStringLiteral("edata_inicio"));
    m_edata_inicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_edata_inicio->setCalendarPopup(true);
    periodo->addWidget(m_edata_inicio);
    periodo->addWidget(new QLabel(QStringLiteral("a"), page));
    m_edata_final = new QDateEdit(page);
    m_edata_final->setObjectName(QStringLiteral("edata_final"));
    m_edata_final->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Only the start of the period can be chosen. The end stays at the date openDataset gave it.
    m_edata_final->setReadOnly(true);
    periodo->addWidget(m_edata_final);
    m_ldias = new QLabel(page);
    m_ldias->setObjectName(QStringLiteral("ldias"));
    periodo->addWidget(m_ldias);
    periodo->addWidget(new QLabel(QStringLiteral("Dias"), page));
    auto *filtrar = new QPushButton(QStringLiteral("Filtrar"), page);
    filtrar->setObjectName(QStringLiteral("bfiltrar"));
    filtrar->setAutoDefault(false);
    connect(filtrar, &QPushButton::clicked, this, &Tfrmfornecedor::filtrarSugestao);
    periodo->addWidget(filtrar);
    periodo->addStretch();
    layout->addLayout(periodo);
    setEnterTarget(m_edata_inicio, m_edata_final);
    setEnterTarget(m_edata_final, filtrar);

    m_qrsugestao = std::make_unique<db::Dataset>(m_modulo.Conexao);
    useNumberFormats(*m_qrsugestao);
    m_qrsugestao->addCalculatedField(QStringLiteral("sugestao"));
    m_qrsugestao->setDisplayFormat(QStringLiteral("VENDAS"), kQuantity);
    m_qrsugestao->setDisplayFormat(QStringLiteral("sugestao"), kQuantity);
    // The suggestion is what was sold in the period less what is in stock, and not below zero.
    // Sales of 12 with a stock of 5 give 7; sales of 3 with a stock of 5 give 0. A negative stock
    // raises it: 12 sold with a stock of -2 gives 14.
    m_qrsugestao->setOnCalcFields([](db::Dataset &ds) {
        const double sugestao = ds.field(QStringLiteral("VENDAS")).asDouble()
                                - ds.field(QStringLiteral("ESTOQUE_ATUAL")).asDouble();
        ds.field(QStringLiteral("sugestao")).setValue(sugestao > 0 ? sugestao : 0.0);
    });
    m_gsugestao = new ui::DataGrid(page);
    m_gsugestao->setObjectName(QStringLiteral("gsugestao"));
    m_gsugestao->setDataset(*m_qrsugestao,
                            {{QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
                             {QStringLiteral("CODBARRA"), 14, QStringLiteral("Cód.Barra")},
                             {QStringLiteral("PRODUTO"), 35, QStringLiteral("Produto")},
                             {QStringLiteral("UNIDADE"), 4, QStringLiteral("UN")},
                             {QStringLiteral("ESTOQUE_ATUAL"), 10, QStringLiteral("Estoque")},
                             {QStringLiteral("VENDAS"), 10, QStringLiteral("Vendas")},
                             {QStringLiteral("sugestao"), 10, QStringLiteral("Sugestão")}});
    // Set for the whole grid and not for one column, so every cell of a row to reorder turns red.
    m_gsugestao->setItemDelegate(
        new SugestaoDelegate([this](int row) { return sugestaoEmVermelho(row); }, m_gsugestao));
    layout->addWidget(m_gsugestao, 1);
    return page;
}

QWidget *Tfrmfornecedor::buildGrade()
{
    auto *page = new QWidget(m_paginas);
    page->setObjectName(QStringLiteral("pgrade"));
    auto *layout = new QVBoxLayout(page);
    // Unlike the datasets of the other pages, this one belongs to the module. carregarGrade asks
    // the module for the same name, and that is how its rows reach this grid.
    db::Dataset &codigos = m_modulo.dataset(QStringLiteral("qrfornecedor_codigo"));
    m_ggrade = new ui::DataGrid(page);
    m_ggrade->setObjectName(QStringLiteral("ggrade"));
    m_ggrade->setDataset(codigos, {{QStringLiteral("CODIGO"), 15, QStringLiteral("Referência")},
                                   {QStringLiteral("CODPRODUTO"), 8, QStringLiteral("Código")},
                                   {QStringLiteral("PRODUTO"), 40, QStringLiteral("Produto")},
                                   {QStringLiteral("PRECO"), 10, QStringLiteral("PMC")}});
    layout->addWidget(m_ggrade, 1);
    return page;
}

// --- showing -------------------------------------------------------------------------

void Tfrmfornecedor::openDataset()
{
    db::Dataset &ds = dataset();
    // The dataset comes from the module and may still be open from earlier use, so it is closed
    // before its query text is replaced.
    ds.close();
    ds.setSql(QStringLiteral("select * from c000009 order by codigo"));
    ds.open();
    ds.first();
    // Whoever opens the window can ask for a certain supplier by setting this flag and leaving the
    // code in loc_sql. The flag is dropped once used, otherwise the next opening would jump to the
    // same supplier again.
    if (m_modulo.abrir_no_registro) {
        locateCode(m_modulo.loc_sql);
        m_modulo.abrir_no_registro = false;
    }
    const QDate hoje = today();
    // The default sales period is the last 90 days. In a year that is not a leap year, opening the
    // window on 31 March sets the start to 31 December.
    m_edata_inicio->setDate(hoje.addDays(-90));
    m_edata_final->setDate(hoje);
    m_paginas->setCurrentIndex(0);
}

// Sets the three captions whose meaning depends on the kind of person, given as the stored TIPO (1
// to 4) and not as the index of the drop-down. Browsing has two sets of wording, editing has four.
void Tfrmfornecedor::aplicarRotulos(int pessoa, bool editando)
{
    if (!m_lfantasia || !m_lie || !m_lcnpj)
        return;
    if (!editando) {
        // While browsing, any kind other than 2 gets the wording for a natural person, including
        // 3, 4 and values outside the list.
        const bool juridica = pessoa == 2;
        m_lfantasia->setText(juridica ? QStringLiteral("FANTASIA:") : QStringLiteral("APELIDO:"));
        m_lie->setText(juridica ? QStringLiteral("INSC.EST.:") : QStringLiteral("C.IDENTID.:"));
        m_lcnpj->setText(juridica ? QStringLiteral("CNPJ:") : QStringLiteral("CPF"));
        return;
    }
    switch (pessoa) {
    case 1:
        m_lfantasia->setText(QStringLiteral("Apelido:"));
        m_lie->setText(QStringLiteral("C.Identidade:"));
        m_lcnpj->setText(QStringLiteral("CPF"));
        break;
    case 2:
        m_lfantasia->setText(QStringLiteral("Fantasia:"));
        m_lie->setText(QStringLiteral("Insc.Est.:"));
        m_lcnpj->setText(QStringLiteral("CNPJ:"));
        break;
    case 3:
        m_lfantasia->setText(QStringLiteral("Nome:"));
        m_lie->setText(QStringLiteral("Insc.Est.:"));
        m_lcnpj->setText(QStringLiteral("CPF:"));
        break;
    case 4:
        m_lfantasia->setText(QStringLiteral("Nome:"));
        m_lie->setText(QStringLiteral("IE/RG:"));
        m_lcnpj->setText(QStringLiteral("CPF/CNPJ::"));
        break;
    // With nothing chosen in the drop-down the caller passes 0, and the captions stay as they
    // were.
    default:
        break;
    }
}

void Tfrmfornecedor::currentRecordChanged()
{
    // While editing, the drop-down holds the user's choice, which is not in the dataset until
    // validate stores it. Reading TIPO back here would undo that choice.
    if (m_carregando || isEditing())
        return;
    m_carregando = true;
    const db::Dataset &ds = dataset();
    const bool hasRow = ds.isOpen() && ds.recNo() > 0;
    // A row without a kind leaves the drop-down and the labels as they were.
    if (hasRow && !ds.field(QStringLiteral("TIPO")).isNull()) {
        const int tipo = ds.field(QStringLiteral("TIPO")).asInt();
        // A stored 3 selects index 2. A number outside 1 to 4 clears the selection, so it is not
        // shown as a kind it does not stand for.
        m_combo_pessoa->setCurrentIndex(tipo >= 1 && tipo <= 4 ? tipo - 1 : -1);
        aplicarRotulos(tipo, false);
    }
    m_carregando = false;
    recarregarPaginas();
}

void Tfrmfornecedor::modeChanged(Mode mode)
{
    const bool editing = mode == Mode::Edit;
    // The pages stay usable while browsing; only the record's panels follow the mode.
    pficha()->setEnabled(true);
    m_ptopo->setEnabled(editing);
    m_pficha->setEnabled(editing);
    if (editing) {
        // Noted at the start of the edit, because writeWithRecord needs to know later whether the
        // record began as a new one. sairDocumento depends on this too: its alterar() call passes
        // through here, so it sets the flag afterwards.
        m_porInclusao = dataset().state() == db::DatasetState::Insert;
        return;
    }
    // Saving or cancelling returns to the card. The record is then read again, which puts the
    // drop-down and labels back to the stored kind after a cancelled change.
    m_paginas->setCurrentIndex(0);
    currentRecordChanged();
}

int Tfrmfornecedor::paginaAtual() const
{
    return m_paginas->currentIndex();
}

void Tfrmfornecedor::mostrarPagina(int page)
{
    if (page < 0 || page >= m_paginas->count())
        return;
    // Choosing the page already on show changes nothing. A reload would close the suggestion list
    // and drop the invoice the user had opened.
    const bool changed = m_paginas->currentIndex() != page;
    m_paginas->setCurrentIndex(page);
    if (changed)
        recarregarPaginas();
}

void Tfrmfornecedor::recarregarPaginas()
{
    // Every change of the current supplier empties the suggestion until "Filtrar".
    limparSugestao();
    // During an edit the pages are not queried. The suggestion has been emptied by then, as its
    // rows belong to the supplier shown before.
    if (isEditing())
        return;
    try {
        // Only the page in front is queried, so stepping through suppliers on the card runs no
        // movement queries. Page 2 is missing here because its list waits for the filter button.
        if (m_paginas->currentIndex() == 1)
            carregarMovimento();
        else if (m_paginas->currentIndex() == 3)
            carregarGrade();
    } catch (const db::Error &error) {
        // The loaders called above let database errors pass, and this is where they end: the user
        // sees a message and the window stays open.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void Tfrmfornecedor::limparSugestao()
{
    m_qrsugestao->close();
}

void Tfrmfornecedor::limparNota()
{
    // These three belong to one chosen invoice. They are closed whenever the movement page is
    // loaded, so items or instalments of the previous supplier do not stay beside the new one's
    // invoices.
    m_qritens->close();
    m_qrapagar->close();
    m_qrpagas->close();
    m_gprodutos->setTitle(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"));
    m_ltotal_apagar->setText(text::formatFloat(kSupplierMoney, 0.0));
    m_ltotal_pagas->setText(text::formatFloat(kSupplierMoney, 0.0));
}

void Tfrmfornecedor::carregarMovimento()
{
    const QString codigo = codigoAtual();
    // Comes before the queries, so if one of them throws, the details of an earlier invoice are
    // already gone.
    limparNota();
    m_ltotal->setText(text::formatFloat(kSupplierMoney, m_cadastro->totalEntradas(codigo)));
    SupplierMovements(m_modulo.Conexao).openInvoices(*m_qrnotas, codigo);

    const QList<QDate> meses = FornecedorCadastro::meses(today());
    // Both lists are built from the same day and matched by position: entry i of the sums belongs
    // to month i. The loop runs over the months, so there must be at least as many sums.
    const QList<double> somas = m_cadastro->comprasMensais(codigo, today());
    for (int i = 0; i < meses.size(); ++i) {
        m_gmensal->setHorizontalHeaderItem(
            i, new QTableWidgetItem(meses.at(i).toString(QStringLiteral("MM/yyyy"))));
        auto *item = new QTableWidgetItem(text::formatFloat(kSupplierMoney, somas.at(i)));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the item and deletes the one it replaces, so repeated loads
        // do not pile up.
        m_gmensal->setItem(0, i, item);
    }
}

void Tfrmfornecedor::mostrarNota(int row)
{
    if (!m_qrnotas->isOpen() || row < 0 || row >= m_qrnotas->recordCount())
        return;
    // Reads from the row that was double-clicked, which need not be the dataset's current record.
    auto cell = [this, row](const char *field) {
        return m_qrnotas->rowValue(row, m_qrnotas->fieldIndex(QString::fromLatin1(field)))
            .toString();
    };
    // CODIGO is the key that finds the items, while NUMERO is the invoice number shown in the
    // title. The instalment query is given both, together with the supplier.
    const QString nota = cell("CODIGO");
    const QString numero = cell("NUMERO");
    const QString fornecedor = codigoAtual();
    try {
        const SupplierMovements movements(m_modulo.Conexao);
        movements.openInvoiceItems(*m_qritens, nota);
        m_gprodutos->setTitle(QStringLiteral("PRODUTOS COMPRADOS [NOTA FISCAL: ") + numero
                              + QStringLiteral("]"));
        movements.openInstalments(*m_qrapagar, SupplierMovements::Instalments::Open, nota, numero,
                                  fornecedor);
        movements.openInstalments(*m_qrpagas, SupplierMovements::Instalments::Paid, nota, numero,
                                  fornecedor);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // The totals are added up from the rows just loaded, so they match what the two grids show
    // without a further query.
    m_ltotal_apagar->setText(
        text::formatFloat(kSupplierMoney, sumOf(*m_qrapagar, QStringLiteral("VALOR"))));
    m_ltotal_pagas->setText(
        text::formatFloat(kSupplierMoney, sumOf(*m_qrpagas, QStringLiteral("VALORPAGO"))));
}

// Does not catch database errors itself; recarregarPaginas, which calls it, reports them.
void Tfrmfornecedor::carregarGrade()
{
    SupplierMovements(m_modulo.Conexao)
        .openProductCodes(m_modulo.dataset(QStringLiteral("qrfornecedor_codigo")), codigoAtual());
}

void Tfrmfornecedor::filtrarSugestao()
{
    const QDate inicio = m_edata_inicio->date();
    const QDate fim = m_edata_final->date();
    // daysTo does not count the first day: from 1 to 31 March it gives 30. With the default period
    // the label reads 90.
    m_ldias->setText(QString::number(inicio.daysTo(fim)));
    try {
        SupplierMovements(m_modulo.Conexao)
            .openSuggestion(*m_qrsugestao, codigoAtual(), inicio, fim);
    } catch (const db::Error &error) {
        // This runs straight from the button click and not through recarregarPaginas, so it has to
        // report its own database errors.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// True for rows whose calculated suggestion is above zero. The view may ask while the list is
// closed or for a row that is gone, so both cases answer false before a value is read.
bool Tfrmfornecedor::sugestaoEmVermelho(int row) const
{
    if (!m_qrsugestao->isOpen() || row < 0 || row >= m_qrsugestao->recordCount())
        return false;
    return m_qrsugestao->rowValue(row, m_qrsugestao->fieldIndex(QStringLiteral("sugestao")))
               .toDouble()
           > 0;
}

// --- commands ------------------------------------------------------------------------

void Tfrmfornecedor::newRecord()
{
    db::Dataset &ds = dataset();
    // The defaults are written straight into the fields, so the dataset must already be in insert
    // mode when this is called.
    ds.field(QStringLiteral("ASSISTENCIA_TECNICA")).setValue(0);
    ds.field(QStringLiteral("DATA")).setValue(QDateTime(today(), QTime(0, 0)));
    // The flag keeps the drop-down's handler quiet during the preset. The labels are set once,
    // explicitly, after it.
    m_carregando = true;
    m_combo_pessoa->setCurrentIndex(1);
    m_carregando = false;
    aplicarRotulos(2, true);
    m_paginas->setCurrentIndex(0);
}

QWidget *Tfrmfornecedor::firstField() const
{
    return m_combo_pessoa;
}

// Runs the checks in a fixed order and stops at the first that fails, with a message and, for most
// of them, the focus on the field at fault. The checks on the state, document and state
// registration also bring the card to the front, since the save can be asked for from another
// page.
bool Tfrmfornecedor::validate()
{
    if (m_enome->text().trimmed().isEmpty()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Favor informar um nome válido para este fornecedor!"));
        // No page change is needed here, because the name sits above the pages and is visible from
        // all of them.
        m_enome->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (m_euf->currentText().trimmed().isEmpty()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Favor informar um Estado válido para este fornecedor!"));
        m_paginas->setCurrentIndex(0);
        m_euf->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The save keys do not take the focus, so the field being typed in is checked here as
    // if it had been left; the fields already left hold their stored forms.
    for (ui::MaskedEdit *edit : m_pficha->findChildren<ui::MaskedEdit *>())
        edit->applyMask();
    if (!sairUf())
        return false;
    if (!lookups::cepAccepted(findChild<QLineEdit *>(QStringLiteral("ecep"))))
        return false;
    // Checks the document directly and not through sairDocumento, which would also search for a
    // supplier with the same document and might cancel the edit in the middle of a save.
    const DocumentoFornecedor documento = conferirDocumentoFornecedor(
        m_ecnpj->text(), m_combo_pessoa->currentIndex() == 1);
    if (!documento.valido) {
        dialogs::message(dialogs::Icon::None, QString(),
                         m_combo_pessoa->currentIndex() == 1 ? QStringLiteral("CNPJ Inválido!")
                                                             : QStringLiteral("CPF Inválido!"));
        m_paginas->setCurrentIndex(0);
        m_ecnpj->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The check returns the document in the form to be stored. The field is touched only when that
    // form differs from what it holds.
    if (documento.texto != m_ecnpj->text())
        m_ecnpj->setText(documento.texto);
    // Must come before the check below, so that an empty registration has become ISENTO by the
    // time the validator sees it.
    sairIe();
    // Where the field holds a state registration, the validator has the last word.
    const int pessoa = m_combo_pessoa->currentIndex();
    // Indexes 1 and 2 are JURÍDICA and PRODUTOR RURAL. For the other two kinds the same field is
    // labelled as an identity card or IE/RG, so the rule for state registrations is not applied.
    if (pessoa == 1 || pessoa == 2) {
        const QString erro = conferirIeFornecedor(m_eie->text(), m_euf->currentText());
        if (!erro.isEmpty()) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), erro);
            m_paginas->setCurrentIndex(0);
            m_eie->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // The drop-down is not bound to a field, so its choice reaches the record here, once the
    // checks have passed. PRODUTOR RURAL at index 2 is stored as 3.
    dataset().field(QStringLiteral("TIPO")).setValue(m_combo_pessoa->currentIndex() + 1);
    return true;
}

// The kind is 1 for an insert, 2 for a change and 3 for a deletion; another number gives an empty
// text. The name is read from the dataset, so the record concerned must still be the current one.
QString Tfrmfornecedor::userLogText(int kind) const
{
    const QString name = dataset().field(QStringLiteral("NOME")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Incluiu Fornecedor - ") + name;
    case 2:
        return QStringLiteral("Alterou Fornecedor - ") + name;
    case 3:
        return QStringLiteral("Excluiu Fornecedor - ") + name;
    default:
        return {};
    }
}

void Tfrmfornecedor::writeWithRecord(bool)
{
    // A save that began with Incluir gets its phone-book row in the same unit of work.
    if (!m_porInclusao)
        return;
    const db::Dataset &ds = dataset();
    auto value = [&ds](const char *field) {
        return ds.field(QString::fromLatin1(field)).asString();
    };
    // The arguments go by position and not in the order one might expect: TELEFONE2 comes before
    // TELEFONE1, and the name is last. The values are read from the dataset and not from the
    // editors.
    m_modulo.agenda(QStringLiteral("1"), QStringLiteral("FORNECEDOR"), QStringLiteral("3"),
                    value("HOMEPAGE"), value("FAX"), value("EMAIL"), QString(), QString(),
                    value("TELEFONE2"), value("TELEFONE1"), value("NOME"));
}

void Tfrmfornecedor::afterSaved(bool)
{
    // Stored: a later save of the same row is a change.
    m_porInclusao = false;
}

QString Tfrmfornecedor::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir FORNECEDOR");
}

// Refuses the deletion while the supplier is used in instalments or purchases, with a message for
// each case. The query runs at the moment of asking and works on the current record.
bool Tfrmfornecedor::mayDelete()
{
    try {
        switch (m_cadastro->uso(codigoAtual())) {
        case UsoFornecedor::Parcelas:
            dialogs::error(QStringLiteral("Erro"),
                           QStringLiteral("Este fornecedor possue movimento de parcelas (contas a "
                                          "pagar/pagas) em seu nome! Impossível excluir!"));
            return false;
        case UsoFornecedor::Compras:
            dialogs::error(QStringLiteral("Erro"),
                           QStringLiteral("Este fornecedor possue movimento de compras em seu "
                                          "nome! Impossível excluir!"));
            return false;
        case UsoFornecedor::Nenhum:
            break;
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        // If the use cannot be determined, the supplier is kept.
        return false;
    }
    return true;
}

void Tfrmfornecedor::locate()
{
    // The search window answers through these shared strings of the module. They are emptied
    // first, so an empty loc_retorno1 afterwards means nothing was chosen and not that an old
    // result was left over.
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    // Opened without its "F2 | Cadastrar": this is the register.
    Tfrmxloc_fornecedor search(m_modulo, this);
    search.exec();
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    locateCode(m_modulo.loc_retorno1);
    // Brings the drop-down, the labels and the page in front into line with the supplier just
    // found.
    currentRecordChanged();
}

void Tfrmfornecedor::reports()
{
    // The report window is opened by its registered name, so this class does not depend on it.
    // Without a form registry the command does nothing.
    if (m_forms)
        m_forms->open(QStringLiteral("Tfrmlista_fornecedor2"), this);
}

void Tfrmfornecedor::compras()
{
    // F8 and the button both end here, so the conditions are tested once for both: not during an
    // edit, and only with a supplier to work on.
    if (isEditing() || !dataset().isOpen() || dataset().isEmpty())
        return;
    Tfrmfornecedor_compras window(m_modulo, this);
    // Hands on this window's own date, so that both windows reckon with the same day.
    window.setToday(m_today);
    window.exec();
}

// --- field rules ---------------------------------------------------------------------

bool Tfrmfornecedor::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the event here, so the letter does not reach the editor. Digits and
    // punctuation go on as usual.
    if ((watched == m_eie || watched == m_eim) && isLetterKey(event))
        return true;
    if (event->type() == QEvent::FocusOut && !m_saindo && isEditing()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus taken by a message or a look-up is not the user leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The rules open messages and move the focus, which brings further FocusOut events
            // while the first is still being handled. The flag lets those pass without a rule:
            // when sairUf sends the focus back to the state box, the field that loses it is not
            // checked in turn.
            m_saindo = true;
            if (watched == m_combo_pessoa)
                sairPessoa();
            else if (watched == m_enome)
                sairNome();
            else if (watched == m_ecnpj || watched == m_factory->field(QStringLiteral("IBGE"))
                     || watched == m_factory->field(QStringLiteral("COD_MUNICIPIO_IBGE")))
                sairDocumento();
            else if (watched == m_euf)
                sairUf();
            else if (watched == m_eie || watched == m_eim)
                sairIe();
            else if (watched == m_ecidade && m_ecidade->text().isEmpty())
                pesquisarCidade();
            m_saindo = false;
        }
    }
    // The event goes on to the base class even after a rule has run, so the editor still gets its
    // own handling of the lost focus.
    return RegisterWindow::eventFilter(watched, event);
}

// Like the other leaving rules that return a bool, it answers true when the field may be left.
// Outside an edit there is nothing to check, so the answer is true.
bool Tfrmfornecedor::sairPessoa()
{
    if (!isEditing())
        return true;
    const int index = m_combo_pessoa->currentIndex();
    // The index is -1 when nothing is selected, which is how currentRecordChanged shows a stored
    // kind outside 1 to 4.
    if (index < 0 || index >= kPessoas.size()) {
        dialogs::message(dialogs::Icon::None, QString(),
                         QStringLiteral("Favor escolher uma opção válida!"));
        m_combo_pessoa->setFocus(Qt::OtherFocusReason);
        return false;
    }
    aplicarRotulos(index + 1, true);
    return true;
}

bool Tfrmfornecedor::sairNome()
{
    if (!isEditing())
        return true;
    const QString nome = m_enome->text().trimmed();
    if (nome.isEmpty())
        return true;
    std::optional<FornecedorExistente> other;
    try {
        // The supplier's own code goes along with the name, so that the lookup can tell the record
        // being edited from another one of the same name.
        other = m_cadastro->homonimo(nome, codigoAtual());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        // A failed lookup is reported but does not hold up the entry: the name is accepted without
        // the comparison.
        return true;
    }
    if (!other)
        return true;
    const QString question = PartnerChecks::namesakeQuestion(QStringLiteral("fornecedor"), *other);
    // Only Yes keeps the name. No is the default button, and any answer but Yes abandons the whole
    // edit, including what was typed in other fields.
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), question,
                         dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        == dialogs::Button::Yes)
        return true;
    cancelar();
    return false;
}

bool Tfrmfornecedor::sairDocumento()
{
    if (!isEditing())
        return true;
    const QString texto = m_ecnpj->text();
    // An empty document is let through here, so the user can move past the field and fill it in
    // later.
    if (texto.isEmpty())
        return true;
    const bool juridica = m_combo_pessoa->currentIndex() == 1;
    const DocumentoFornecedor documento = conferirDocumentoFornecedor(texto, juridica);
    if (!documento.valido) {
        dialogs::message(dialogs::Icon::None, QString(),
                         juridica ? QStringLiteral("CNPJ Inválido!")
                                  : QStringLiteral("CPF Inválido!"));
        m_paginas->setCurrentIndex(0);
        m_ecnpj->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // From here on the stored form counts: the search for a duplicate uses documento.texto and not
    // what was typed.
    if (documento.texto != texto)
        m_ecnpj->setText(documento.texto);
    // The search for a supplier with the same document is made for new records only. An existing
    // supplier may be changed without the question coming up.
    if (dataset().state() != db::DatasetState::Insert)
        return true;
    std::optional<FornecedorExistente> other;
    try {
        other = m_cadastro->porDocumento(documento.texto);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return true;
    }
    if (!other || other->codigo == codigoAtual())
        return true;
    const auto answer = dialogs::message(
        dialogs::Icon::Question, QStringLiteral("Atenção"),
        QStringLiteral("Existe um fornecedor cadastrado com este CNPJ/CPF! Deseja cancelar esta "
                       "ficha de cadastro e ir até a ficha deste fornecedor?"),
        dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No);
    if (answer == dialogs::Button::Yes) {
        // The order matters: the new record is dropped first, then the window moves to the
        // existing supplier and opens it for editing. alterar() leads to modeChanged, which clears
        // m_porInclusao because this is no insert, so the flag can only be set after it.
        cancelar();
        locateCode(other->codigo);
        alterar();
        // The edit began with Incluir: saving it still adds the phone-book row.
        m_porInclusao = true;
        return false;
    }
    // With No the new record stays open, but the number already in use is removed and the focus
    // goes back for another one.
    m_ecnpj->clear();
    m_ecnpj->setFocus(Qt::OtherFocusReason);
    return false;
}

// Called both when the focus leaves the field and from validate, which relies on the message and
// the change of focus made here and simply stops on false.
bool Tfrmfornecedor::sairUf()
{
    if (!isEditing() || text::ChecaEstado(m_euf->currentText()))
        return true;
    dialogs::message(dialogs::Icon::None, QString(),
                     QStringLiteral("Unidade de Federação Inválida..."));
    m_paginas->setCurrentIndex(0);
    m_euf->setFocus(Qt::OtherFocusReason);
    return false;
}

// Puts ISENTO into an empty state registration; a field with nothing but spaces counts as empty.
// It runs on leaving either registration field and again in validate, and a second run changes
// nothing.
void Tfrmfornecedor::sairIe()
{
    if (isEditing() && m_eie->text().trimmed().isEmpty())
        m_eie->setText(QStringLiteral("ISENTO"));
}

void Tfrmfornecedor::pesquisarCidade()
{
    if (!isEditing())
        return;
    m_modulo.loc_sql.clear();
    // Emptied beforehand because the results are copied without a test below; otherwise a
    // cancelled search would write the city of an earlier one into this supplier.
    for (QString *value : {&m_modulo.loc_retorno2, &m_modulo.loc_retorno3, &m_modulo.loc_retorno5,
                           &m_modulo.loc_retorno6})
        value->clear();
    {
        // The inner block destroys the search window before the record is written. Its results
        // survive because they are held in the module.
        lookups::Tfrmxloc_cidade search(m_modulo, this);
        search.exec();
    }
    // The search's outcome is copied whatever it was: Esc empties the four fields.
    db::Dataset &ds = dataset();
    // The values go into the dataset and not into the editors, which are bound to these fields.
    // Each return slot has a fixed meaning: 6 is the municipality code, 5 the IBGE field, 2 the
    // city and 3 the state.
    ds.field(QStringLiteral("COD_MUNICIPIO_IBGE")).setValue(m_modulo.loc_retorno6);
    ds.field(QStringLiteral("IBGE")).setValue(m_modulo.loc_retorno5);
    ds.field(QStringLiteral("CIDADE")).setValue(m_modulo.loc_retorno2);
    ds.field(QStringLiteral("UF")).setValue(m_modulo.loc_retorno3);
    // Back on the city field, so that leaving it while it is still empty opens the search again.
    m_ecidade->setFocus(Qt::OtherFocusReason);
}

} // namespace kd::partners
