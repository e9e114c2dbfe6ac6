/*
 * Edits one item of a purchase note in a window, either an existing item or a run of new ones, and
 * registers that window as the note's item editor. A box that is left has its text read into
 * m_item, the rule for its column recalculates related columns, and showItem() writes the whole
 * item back to the boxes. Saving reads and checks everything, then runs the price, grid and yield
 * steps, whose results are attached to the item. New items wait in m_saved or join the note at
 * once; installItemEditor() hands the result to the note window and keeps the last rates for the
 * next item.
 */
#include "purchasing/items/tfrmcompra_item.h"

#include "purchasing/items/itemattachments.h"
#include "purchasing/items/itemcalculator.h"
#include "purchasing/items/itemwriterpart.h"
#include "purchasing/items/pricestep.h"
#include "purchasing/items/stepwindows.h"
#include "purchasing/items/tfrmproduto_preco.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "purchasing/note/purchasenotewriter.h"
#include "purchasing/note/tfrmcompra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kd::purchasing::items {

namespace itemform {

const QString kAtencao = QStringLiteral("Atenção");
const QString kAviso = QStringLiteral("Aviso");

// Decimals each number box shows.
int shownDecimals(const QString &column)
{
    // This table also decides which columns are numbers: withCaption(), showItem() and readField()
    // treat a column as a figure only when it is listed here. A number column left out would be
    // shown and stored as plain text.
    static const QHash<QString, int> decimals{
        {"FRACAO", 4},      {"QTDE", 3},         {"UNITARIO", 3},      {"SUBTOTAL", 2},
        {"DESCONTO", 2},    {"TOTAL", 2},        {"ICMS_ALIQUOTA", 2}, {"ICMS_REDUCAO", 2},
        {"ICMS_BASE", 2},   {"ICMS_VALOR", 2},   {"SUB_MARGEM", 2},    {"SUB_PRODUTOS", 3},
        {"SUB_BASE", 2},    {"SUB_VALOR", 2},    {"ICMS_ISENTO", 2},   {"ICMS_NAOTRIBUTADO", 2},
        {"ICMS_OUTRAS", 2}, {"IPI_ALIQUOTA", 2}, {"IPI_BASE", 2},      {"IPI_VALOR", 2},
        {"FRETE", 2},       {"SEGURO", 2},       {"OUTRAS", 2},        {"ITEM_ESPECIAL_VALOR", 3}};
    // -1 means the column is not a number. Callers test for >= 0, so a column shown with 0
    // decimals would still count as one.
    return decimals.value(column, -1);
}

// The mask grows with the decimals: 3 gives "###,###,##0.000".
QString numberText(double v, int decimals)
{
    return text::formatFloat(QStringLiteral("###,###,##0.") + QString(decimals, QLatin1Char('0')),
                             v);
}

// The position in this list is the IPI kind itself: saveItem() stores the combo box index as
// IPI_TIPO and showItem() sets the index from it. Entries must stay in the order of their leading
// digit.
const QStringList kIpiKinds{QStringLiteral("0.Não Tem IPI"), QStringLiteral("1.IPI Normal"),
                            QStringLiteral("2.IPI Aproveit.50%")};

// Only the first character counts, so "1" and "1.IPI Normal" both give 1. Empty text and digits
// above 2 give -1, which leaves the combo box without a choice. A letter gives 0, because toInt()
// returns 0 when it fails.
int ipiKindOf(const QString &stored)
{
    const QString t = stored.trimmed();
    if (t.isEmpty())
        return -1;
    const int kind = t.left(1).toInt();
    return kind >= 0 && kind <= 2 ? kind : -1;
}

} // namespace itemform

using namespace itemform;

Tfrmcompra_item::Tfrmcompra_item(PurchaseServices services, PurchaseNote &note, PurchaseItem item,
                                 bool include, std::shared_ptr<ItemMemory> memory, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_note(note)
    , m_item(std::move(item))
    , m_include(include)
    , m_memory(std::move(memory))
    , m_registers(m_services.modulo.Conexao)
{
    // m_registers is built from m_services and not from the parameter, which has been moved from
    // by then. m_services must therefore stay declared before m_registers in the class.
    setObjectName(className());
    setWindowTitle(QStringLiteral("NOTAS FISCAIS | Entrada - Item"));
    // A new item has no place in the note yet, hence -1. bgravarClick() replaces an item in the
    // note only when this is not negative.
    m_originalIndex = include ? -1 : int(m_note.itemIndex(m_item.codigo()));
    auto *layout = new QVBoxLayout(this);

    auto *product = new QGridLayout;
    product->addWidget(new QLabel(QStringLiteral("Produto"), this), 0, 0);
    product->addWidget(edit("CODPRODUTO", this, 80), 0, 1);
    // The box keeps its key CODPRODUTO in m_edits and only its object name differs. Code that
    // needs the column of a box has to go through m_edits, as eventFilter() does.
    m_edits.value(QStringLiteral("CODPRODUTO"))->setObjectName(QStringLiteral("ecodproduto"));
    m_produto = new QLabel(this);
    m_produto->setObjectName(QStringLiteral("eproduto"));
    product->addWidget(m_produto, 0, 2, 1, 3);
    product->addWidget(new QLabel(QStringLiteral("Cód.Fornecedor"), this), 0, 5);
    m_codFornecedor = new QLineEdit(this);
    m_codFornecedor->setObjectName(QStringLiteral("ed_cod_fornecedor"));
    m_codFornecedor->setMaxLength(20);
    product->addWidget(m_codFornecedor, 0, 6);
    const std::pair<const char *, const char *> row1[] = {{"UN_COMPRA", "Un.Compra"},
                                                          {"UN_FRACAO", "Un.Fração"},
                                                          {"FRACAO", "Fração"},
                                                          {"CST", "CST"},
                                                          {"CFOP", "CFOP"},
                                                          {"CLASSIFICACAO_FISCAL", "NCM"},
                                                          {"ITEM", "Item"}};
    int column = 0;
    // Of these boxes only FRACAO becomes a number box in withCaption(); the others stay plain
    // text.
    for (const auto &[name, caption] : row1) {
        product->addWidget(new QLabel(QString::fromUtf8(caption), this), 1, column);
        product->addWidget(withCaption(edit(name, this, 70), QString::fromUtf8(caption)), 2,
                           column);
        ++column;
    }
    m_cstDescricao = new QLabel(this);
    m_cstDescricao->setObjectName(QStringLiteral("DBEdit1"));
    m_natureza = new QLabel(this);
    m_natureza->setObjectName(QStringLiteral("DBEdit6"));
    product->addWidget(m_cstDescricao, 3, 0, 1, 3);
    product->addWidget(m_natureza, 3, 3, 1, 4);
    layout->addLayout(product);

    auto *amounts = new QGridLayout;
    const std::pair<const char *, const char *> figures[] = {{"QTDE", "Qtde."},
                                                             {"UNITARIO", "Unitário"},
                                                             {"SUBTOTAL", "Subtotal"},
                                                             {"edperc", "Desc.%"},
                                                             {"DESCONTO", "Desconto"},
                                                             {"TOTAL", "Total"},
                                                             {"ICMS_ALIQUOTA", "Alíq.ICMS"},
                                                             {"ICMS_REDUCAO", "Redução"},
                                                             {"ICMS_BASE", "Base ICMS"},
                                                             {"ICMS_VALOR", "ICMS"},
                                                             {"SUB_MARGEM", "Margem ST"},
                                                             {"SUB_PRODUTOS", "Prod.ST"},
                                                             {"SUB_BASE", "Base ST"},
                                                             {"SUB_VALOR", "ST"},
                                                             {"ICMS_ISENTO", "Isento"},
                                                             {"ICMS_NAOTRIBUTADO", "Não Trib."},
                                                             {"ICMS_OUTRAS", "Outras"},
                                                             {"IPI_ALIQUOTA", "Alíq.IPI"},
                                                             {"IPI_BASE", "Base IPI"},
                                                             {"IPI_VALOR", "IPI"},
                                                             {"FRETE", "Frete"},
                                                             {"SEGURO", "Seguro"},
                                                             {"OUTRAS", "Outras Desp."},
                                                             {"ITEM_ESPECIAL_VALOR", "Especial"}};
    int index = 0;
    for (const auto &[name, caption] : figures) {
        // Six figures to a line, each taking two grid rows, the caption above its box.
        // ICMS_REDUCAO has index 7, so r is (7 / 6) * 2 = 2 and c is 1: its caption lies in row 2
        // and its box in row 3.
        const int r = (index / 6) * 2;
        const int c = index % 6;
        amounts->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c);
        amounts->addWidget(withCaption(edit(name, this), QString::fromUtf8(caption)), r + 1, c);
        ++index;
    }
    m_perc = m_edits.value(QStringLiteral("edperc"));
    layout->addLayout(amounts);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("ICMS Retido"), this));
    m_retido = new QComboBox(this);
    m_retido->setObjectName(QStringLiteral("combo_retido"));
    // Index 1 has to stay "S"; the handler below and showItem() both rely on that position.
    m_retido->addItems({QStringLiteral("N"), QStringLiteral("S")});
    choices->addWidget(m_retido);
    choices->addWidget(new QLabel(QStringLiteral("IPI"), this));
    m_ipi = new QComboBox(this);
    m_ipi->setObjectName(QStringLiteral("combo_ipi"));
    m_ipi->addItems(kIpiKinds);
    choices->addWidget(m_ipi);
    auto *outras = new QPushButton(QStringLiteral("calcula valor de outras"), this);
    outras->setObjectName(QStringLiteral("bvalor_outras"));
    outras->setAutoDefault(false);
    choices->addWidget(outras);
    choices->addStretch();
    layout->addLayout(choices);

    m_lote = new QWidget(this);
    m_lote->setObjectName(QStringLiteral("rlote_fabricacao"));
    auto *lote = new QHBoxLayout(m_lote);
    lote->addWidget(new QLabel(QStringLiteral("Lote"), m_lote));
    lote->addWidget(edit("LOTE_FABRICACAO", m_lote, 120));
    lote->addWidget(new QLabel(QStringLiteral("Validade"), m_lote));
    lote->addWidget(withCaption(edit("LOTE_VALIDADE", m_lote, 90), QStringLiteral("Validade")));
    lote->addStretch();
    layout->addWidget(m_lote);
    // Hiding the panel does not take its two boxes out of m_edits, so they are still filled by
    // showItem() and read like the others.
    m_lote->setVisible(m_registers.settings().cadastroProduto == QLatin1String("FARMA"));

    auto *bottom = new QHBoxLayout;
    m_rpreco = new QCheckBox(QStringLiteral("F3 | Alterar Preço de Venda"), this);
    m_rpreco->setObjectName(QStringLiteral("rpreco"));
    m_atualiza = new QCheckBox(QStringLiteral("F7 | Atualizar nota..."), this);
    m_atualiza->setObjectName(QStringLiteral("check_atualiza"));
    bottom->addWidget(m_rpreco);
    bottom->addWidget(m_atualiza);
    m_serial = new QPushButton(QStringLiteral("Editar Serial"), this);
    m_serial->setObjectName(QStringLiteral("bserial"));
    // Shown once a product that uses serials is known, in takeProduct(), navigate() or the opening
    // code below.
    m_serial->setVisible(false);
    bottom->addWidget(m_serial);
    bottom->addStretch();
    const char *navNames[] = {"bitbtn1", "bitbtn3", "bitbtn4", "bitbtn2"};
    const char *navCaptions[] = {"|<", "<", ">", ">|"};
    for (int n = 0; n < 4; ++n) {
        auto *b = new QPushButton(QLatin1String(navCaptions[n]), this);
        b->setObjectName(QLatin1String(navNames[n]));
        b->setAutoDefault(false);
        // Moving between items needs an item that already belongs to a stored note, so the buttons
        // are off for a new note and while including.
        b->setEnabled(!m_note.isNew && !m_include);
        // n is the position in navNames and is what navigate() switches on: 0 first, 1 previous, 2
        // next, 3 last.
        connect(b, &QPushButton::clicked, this, [this, n] { navigate(n); });
        bottom->addWidget(b);
        m_navigation << b;
    }
    auto *gravar = new QPushButton(QStringLiteral("Gravar"), this);
    gravar->setObjectName(QStringLiteral("bgravar"));
    auto *cancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("bcancelar"));
    // Enter is used to walk through the boxes, so these two buttons must not be auto-default, or
    // QDialog could press one of them on that key.
    for (QPushButton *b : {gravar, cancelar}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    m_gravar = gravar;
    // Enter moves on in every box (the product code and the supplier's code find first).
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it)
        if (it.key() != QLatin1String("CODPRODUTO"))
            it.value()->installEventFilter(this);
    m_retido->installEventFilter(this);
    connect(gravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { bcancelarClick(); });
    connect(outras, &QPushButton::clicked, this, [this] { bvalorOutrasClick(); });
    connect(m_serial, &QPushButton::clicked, this, [this] { bserialClick(); });
    // activated is emitted only for a choice the user makes, not for the setCurrentIndex() calls
    // in showItem(), so these two handlers need no m_showing test.
    connect(m_ipi, &QComboBox::activated, this, [this](int kind) { chooseIpiKind(kind); });
    connect(m_retido, &QComboBox::activated, this, [this](int i) {
        m_item.set(QStringLiteral("ICMS_RETIDO"),
                   i == 1 ? QStringLiteral("S") : QStringLiteral("N"));
    });
    connect(m_edits.value(QStringLiteral("CODPRODUTO")), &QLineEdit::returnPressed, this,
            [this] { productEntered(); });
    connect(m_codFornecedor, &QLineEdit::returnPressed, this, [this] { supplierCodeEntered(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this,
            [this] { m_rpreco->toggle(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this,
            [this] { m_edits.value(QStringLiteral("CODPRODUTO"))->clear(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            [this] { m_codFornecedor->setFocus(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F7), this), &QShortcut::activated, this,
            [this] { m_atualiza->toggle(); });

    // Opening.
    if (!(m_item.number(QStringLiteral("ICMS_REDUCAO")) > 0))
        m_item.set(QStringLiteral("ICMS_REDUCAO"), 0.0);
    const CompanyRates company = m_registers.company(
        m_note.header.text(QStringLiteral("CODEMPRESA")));
    // The choice made on the last saved item wins. Without one, the price change is ticked unless
    // the company is marked optanteSimples.
    m_rpreco->setChecked(m_memory && m_memory->rpreco ? *m_memory->rpreco
                                                      : !company.optanteSimples);
    // The product of an existing item is fixed, so its code box is locked. Its current cost is
    // kept aside in m_custoAnterior, because the price step shows it as the previous cost.
    if (!m_include) {
        m_product = m_registers.product(m_item.text(QStringLiteral("CODPRODUTO")));
        if (m_product) {
            m_produto->setText(m_product->produto);
            m_serial->setVisible(m_product->usaSerial);
            m_custoAnterior = m_product->precoCusto;
        }
        m_edits.value(QStringLiteral("CODPRODUTO"))->setEnabled(false);
    }
    // Has to follow the creation of all the widgets, since showItem() writes to the boxes, both
    // combo boxes and the description labels.
    showItem();
    resize(980, 560);
    // An existing item starts at the unit, because its code box is disabled and could not take the
    // cursor.
    focus(m_include ? QStringLiteral("CODPRODUTO") : QStringLiteral("UN_COMPRA"));
}

// Makes Enter act like leaving the box. Returning true swallows the key, so the box itself does
// not see it; other keys and events go on to QDialog unchanged.
bool Tfrmcompra_item::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    const QString name = watched->objectName();
    // The box's rule runs first (as at leaving it); a refusal keeps the cursor there.
    if (auto *box = qobject_cast<QLineEdit *>(watched); box && box->isModified() && !m_showing) {
        // Cleared before the rule runs. The focus change below makes the box emit editingFinished,
        // and a box still marked as modified would run its rule a second time there.
        box->setModified(false);
        const QString column = m_edits.key(box);
        if (!fieldLeft(column))
            return true;
    }
    // The exceptions to the normal tab order: the ICMS withheld choice goes to the ICMS rate, the
    // fraction skips ahead to CST, and the two last figures go to the save button.
    if (watched == m_retido)
        focus(QStringLiteral("ICMS_ALIQUOTA"));
    else if (name == QLatin1String("FRACAO"))
        focus(QStringLiteral("CST"));
    else if (name == QLatin1String("OUTRAS") || name == QLatin1String("ITEM_ESPECIAL_VALOR"))
        m_gravar->setFocus();
    else
        focusNextChild();
    return true;
}

// Creates a box and files it in m_edits under its column name, which is how the rest of the class
// reaches it. That includes "edperc", which has a box but no column, so code that loops over
// m_edits has to allow for it.
QLineEdit *Tfrmcompra_item::edit(const char *column, QWidget *parent, int width)
{
    const QString name = QLatin1String(column);
    // The lot's date is a date box: an empty one shows empty, an impossible one is refused.
    QLineEdit *e = name == QLatin1String("LOTE_VALIDADE") ? new ui::DateBox(QString(), parent)
                                                          : new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaximumWidth(width);
    m_edits.insert(name, e);
    // Covers leaving a box by mouse or Tab, where the event filter plays no part. isModified() is
    // true only after typing by the user, so passing through a box runs no rule.
    connect(e, &QLineEdit::editingFinished, this, [this, name, e] {
        if (!m_showing && e->isModified()) {
            // Must come before fieldLeft(): its warning window takes the focus away, which emits
            // editingFinished again, and the rule would otherwise start anew inside itself.
            e->setModified(false);
            fieldLeft(name);
        }
    });
    return e;
}

// Expects a box from edit() that still has its column as object name, because the kind of box is
// chosen by that name. Returns the same box so that the call can be nested in addWidget().
QLineEdit *Tfrmcompra_item::withCaption(QLineEdit *e, const QString &caption)
{
    const QString name = e->objectName();
    m_captions.insert(name, caption);
    if (auto *date = qobject_cast<ui::DateBox *>(e))
        date->setCaption(caption);
    // Figures are never below nothing; the discount is a percentage of the subtotal.
    if (name == QLatin1String("edperc"))
        ui::makeNumberBox(e, caption, text::NumberRule::percentage());
    else if (shownDecimals(name) >= 0)
        ui::makeNumberBox(e, caption, text::NumberRule::amount(shownDecimals(name)));
    return e;
}

// Names without a box are ignored. The text is selected so that typing replaces it.
void Tfrmcompra_item::focus(const QString &name)
{
    if (QLineEdit *e = m_edits.value(name)) {
        e->setFocus();
        e->selectAll();
    }
}

// Writes m_item to the boxes and overwrites whatever they hold. Anything typed must have been read
// into the item first, by readField() or readAll(), or it is lost here. m_showing keeps the box
// handlers quiet meanwhile.
void Tfrmcompra_item::showItem()
{
    m_showing = true;
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it) {
        const QString &name = it.key();
        // The discount percentage has no column to show, so its box keeps what the user typed.
        if (name == QLatin1String("edperc"))
            continue;
        const int decimals = shownDecimals(name);
        if (decimals >= 0)
            it.value()->setText(numberText(m_item.number(name), decimals));
        else if (auto *date = qobject_cast<ui::DateBox *>(it.value()))
            date->setDate(m_item.date(name));
        else
            it.value()->setText(m_item.text(name));
        // Marks the box as untouched, so readAll() passes over it until the user types again.
        it.value()->setModified(false);
    }
    m_retido->setCurrentIndex(
        m_item.text(QStringLiteral("ICMS_RETIDO")) == QLatin1String("S") ? 1 : 0);
    // Kind 0 and no kind (-1) both lock the three IPI figures; only kinds 1 and 2 open them.
    const int kind = ipiKindOf(m_item.text(QStringLiteral("IPI_TIPO")));
    m_ipi->setCurrentIndex(kind);
    for (const char *c : {"IPI_ALIQUOTA", "IPI_BASE", "IPI_VALOR"})
        m_edits.value(QLatin1String(c))->setEnabled(kind > 0);
    // Read anew at each redraw, so the description always belongs to the code now in the item.
    // min() makes the query return one row even when the code is unknown; its null then shows as
    // empty text. An empty code asks the database nothing. The CST description below works the
    // same way.
    const QString cfop = m_item.text(QStringLiteral("CFOP")).trimmed();
    m_natureza->setText(
        cfop.isEmpty()
            ? QString()
            : db::scalar(m_services.modulo.Conexao,
                         QStringLiteral("select min(NATUREZA) from C000030 where CFOP = ?"),
                         {cfop})
                  .toString());
    const QString cst = m_item.text(QStringLiteral("CST")).trimmed();
    m_cstDescricao->setText(
        cst.isEmpty()
            ? QString()
            : db::scalar(m_services.modulo.Conexao,
                         QStringLiteral("select min(SITUACAO) from C000083 where CODIGO = ?"),
                         {cst})
                  .toString());
    m_showing = false;
}

// Moves one box into m_item without running the column's rule. On bad input it warns, puts the
// cursor back and returns false, leaving the item's old value. A name without a box and "edperc"
// count as read; fieldLeft() takes the percentage itself.
bool Tfrmcompra_item::readField(const QString &name)
{
    QLineEdit *e = m_edits.value(name);
    if (!e || name == QLatin1String("edperc"))
        return true;
    const QString typed = e->text().trimmed();
    if (shownDecimals(name) >= 0) {
        try {
            m_item.set(name, ui::boxNumber(e));
        } catch (const kd::Error &error) {
            dialogs::warning(kAtencao, error.text());
            focus(name);
            return false;
        }
        return true;
    }
    if (name == QLatin1String("LOTE_VALIDADE")) {
        // An impossible date ("31/02") is refused, not blanked.
        try {
            // The cast is valid because edit() creates a DateBox for exactly this name.
            const QDate d = static_cast<ui::DateBox *>(e)->date();
            // An empty box gives an invalid date. The item then gets a null value that still has
            // the date type, so the column is emptied rather than left at its old date.
            m_item.set(name, d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)));
        } catch (const kd::Error &error) {
            dialogs::warning(kAtencao, error.text());
            focus(name);
            return false;
        }
        return true;
    }
    // Stored as typed, spaces included; the rules trim the text when they look at it.
    m_item.set(name, e->text());
    return true;
}

// Catches text typed in a box whose rule has not run yet, and stops at the first box that cannot
// be read. The rules are not run here, so no figures are recalculated.
bool Tfrmcompra_item::readAll()
{
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it)
        if (it.value()->isModified() && !readField(it.key()))
            return false;
    return true;
}

// Enters a value by code as if the user had typed it and left the box. The supplier's code is not
// in m_edits, so it is only written and not looked up. For CODPRODUTO the text is stored but no
// product is found; productEntered() does that. An unknown name gives false.
bool Tfrmcompra_item::type(const QString &name, const QString &text)
{
    QLineEdit *e = m_edits.value(name);
    if (!e && name == QLatin1String("ed_cod_fornecedor")) {
        m_codFornecedor->setText(text);
        return true;
    }
    if (!e)
        return false;
    e->setText(text);
    // The rule runs right here, so leaving the box later must not run it again.
    e->setModified(false);
    return fieldLeft(name);
}

// Reads the box, applies the rule of its column, redraws the item and, on a refusal, sends the
// cursor where the correction is due. False means the cursor must not move on. The typed value is
// already in m_item even when the rule refuses it.
bool Tfrmcompra_item::fieldLeft(const QString &name)
{
    if (!readField(name))
        return false;
    const NoteFigures note = NoteFigures::of(m_note.header);
    bool stays = false;
    QString focusOn;
    // Leaving the NCM box also insists on a purchase unit, and then the cursor goes back to the
    // unit and not to the NCM.
    if (name == QLatin1String("UN_COMPRA") || name == QLatin1String("CLASSIFICACAO_FISCAL")) {
        if (m_item.text(QStringLiteral("UN_COMPRA")).trimmed().isEmpty()) {
            dialogs::warning(kAtencao,
                             QStringLiteral("Não Informado a Unidade de Compra, Verifique..."));
            stays = true;
            focusOn = QStringLiteral("UN_COMPRA");
        }
    } else if (name == QLatin1String("CST")) {
        const QString cst = m_item.text(name).trimmed();
        // An empty CST passes here; only one that is typed and not registered is refused.
        if (!cst.isEmpty() && !m_registers.cst(cst)) {
            dialogs::message(dialogs::Icon::Warning, kAviso,
                             QStringLiteral("CST não cadastrada!"));
            stays = true;
            focusOn = name;
        }
        // Runs for a refused CST too, because the item already holds the new code.
        calc::cstLeft(m_item);
    } else if (name == QLatin1String("CFOP")) {
        const QString cfop = m_item.text(name).trimmed();
        if (!cfop.isEmpty() && !m_registers.entryCfop(cfop)) {
            dialogs::message(dialogs::Icon::Warning, kAviso,
                             QStringLiteral("CFOP não cadastrado ou não é de entrada!"));
            stays = true;
            focusOn = name;
        } else if (!cfop.isEmpty()) {
            const QString supplierUf
                = db::scalar(m_services.modulo.Conexao,
                             QStringLiteral("select min(UF) from C000009 where CODIGO = ?"),
                             {m_note.fornecedor()})
                      .toString()
                      .trimmed();
            const QString companyUf
                = db::scalar(m_services.modulo.Conexao,
                             QStringLiteral("select min(UF) from C000004 where CODIGO = ?"),
                             {m_note.header.text(QStringLiteral("CODEMPRESA"))})
                      .toString()
                      .trimmed();
            // In the CFOP table a leading 1 is an entry from the same state and a leading 2 one
            // from another state. With both parties in SP, 2102 is refused and 1102 passes; with a
            // supplier in MG and the company in SP it is the reverse. Codes with another first
            // digit are not compared with the states.
            const bool same = supplierUf == companyUf;
            if ((same && cfop.startsWith(QLatin1Char('2')))
                || (!same && cfop.startsWith(QLatin1Char('1')))) {
                dialogs::warning(kAtencao, QStringLiteral("CFOP Invalido para essa Operação com "
                                                          "Empresa de Dentro do Estado!"));
                stays = true;
                focusOn = name;
            }
        }
    } else if (name == QLatin1String("QTDE")) {
        calc::quantityLeft(m_item, note);
    } else if (name == QLatin1String("UNITARIO")) {
        // A false result means the price was not accepted; the cursor then stays on the unit
        // price.
        if (!calc::unitPriceLeft(m_item, note)) {
            dialogs::warning(kAtencao,
                             QStringLiteral("Valor do Item Não Informado, Verifique..."));
            stays = true;
            focusOn = name;
        }
    } else if (name == QLatin1String("edperc")) {
        try {
            // readField() skips this box, so its figure is read here and bad text is caught here.
            // The percentage is applied first; after it comes the same step that a discount typed
            // as an amount goes through.
            calc::discountPercentLeft(m_item, ui::boxNumber(m_perc));
            calc::discountLeft(m_item, note);
        } catch (const kd::Error &error) {
            dialogs::warning(kAtencao, error.text());
            stays = true;
            focusOn = name;
        }
    } else if (name == QLatin1String("DESCONTO")) {
        calc::discountLeft(m_item, note);
    } else if (name == QLatin1String("ICMS_ALIQUOTA") || name == QLatin1String("ICMS_REDUCAO")
               || name == QLatin1String("SUB_MARGEM")) {
        // The rate, the reduction and the margin share one calculation by CST. When it refuses,
        // the cursor goes to the ICMS rate, whichever of the three was typed.
        if (!calc::icmsByCst(m_item, note)) {
            dialogs::warning(kAtencao, calc::rateRefusal());
            stays = true;
            focusOn = QStringLiteral("ICMS_ALIQUOTA");
        }
    } else if (name == QLatin1String("ICMS_BASE")) {
        calc::icmsBaseLeft(m_item);
    } else if (name == QLatin1String("SUB_PRODUTOS")) {
        calc::stProductsLeft(m_item, note);
    } else if (name == QLatin1String("SUB_BASE")) {
        calc::stBaseLeft(m_item, note);
    } else if (name == QLatin1String("IPI_ALIQUOTA") || name == QLatin1String("FRETE")
               || name == QLatin1String("SEGURO")) {
        calc::ipiRateLeft(m_item);
    } else if (name == QLatin1String("IPI_BASE")) {
        calc::ipiBaseLeft(m_item);
    }
    // Columns without a rule above, such as TOTAL or OUTRAS, come straight here with just their
    // value stored. The redraw has to precede focus(), since setting the text would undo the
    // selection made there.
    showItem();
    if (stays)
        focus(focusOn);
    return !stays;
}

// Makes a found product the current one. Its name, unit and packing are copied to the item only
// for a new item, or when it was picked in the lookup window on a note not yet stored. Otherwise
// the item keeps its own values and only the window's product data change.
void Tfrmcompra_item::takeProduct(const ProductRow &product, bool fromLookup)
{
    m_product = product;
    m_custoAnterior = product.precoCusto;
    m_produto->setText(product.produto);
    m_serial->setVisible(product.usaSerial);
    if (m_include || (fromLookup && m_note.isNew)) {
        m_item.set(QStringLiteral("CODPRODUTO"), product.codigo);
        m_item.set(QStringLiteral("PRODUTO"), product.produto);
        m_item.set(QStringLiteral("UN_COMPRA"), product.unidade);
        calc::applyPacking(
            m_item, {product.unidade, product.cst, product.classificacao, product.qtdeEmbalagem});
    }
    showItem();
    focus(QStringLiteral("UN_COMPRA"));
}

// Opens a search window that answers through shared fields of the module: the query goes in by
// loc_sql, the chosen code comes back in loc_retorno1. An empty result means nothing was chosen or
// no such window is registered.
QString Tfrmcompra_item::lookup(const QString &lookupClass, const QString &locSql)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Cleared first, or closing the window without a choice would return the code of an earlier
    // search.
    modulo.loc_retorno1.clear();
    if (!locSql.isEmpty())
        modulo.loc_sql = locSql;
    if (m_services.forms && m_services.forms->contains(lookupClass))
        m_services.forms->open(lookupClass, this);
    return modulo.loc_retorno1.trimmed();
}

// Tries the text as a barcode first and as a product code second. A code that comes out as 000000
// names no product, so the lookup window is opened in its place.
bool Tfrmcompra_item::productEntered()
{
    QLineEdit *e = m_edits.value(QStringLiteral("CODPRODUTO"));
    const QString typed = e->text().trimmed();
    if (const auto byBarcode = m_registers.productByBarcode(typed)) {
        takeProduct(*byBarcode, false);
        return true;
    }
    QString code = frame::zerarcodigo(typed, 6);
    bool fromLookup = false;
    if (code == QLatin1String("000000")) {
        code = lookup(QStringLiteral("Tfrmxloc_produto"));
        fromLookup = true;
        // Nothing was chosen: the item stays untouched and no message is shown.
        if (code.isEmpty())
            return false;
    }
    const auto product = m_registers.product(code);
    if (!product) {
        dialogs::message(dialogs::Icon::Warning, kAviso,
                         QStringLiteral("Produto não cadastrado!"));
        // The unknown code is removed from the item as well as from the box, so that it cannot be
        // saved later.
        m_item.set(QStringLiteral("CODPRODUTO"), QString());
        showItem();
        focus(QStringLiteral("CODPRODUTO"));
        return false;
    }
    // Set here because takeProduct() writes the code only under its own conditions.
    m_item.set(QStringLiteral("CODPRODUTO"), product->codigo);
    takeProduct(*product, fromLookup);
    return true;
}

// Finds the product by this supplier's own code for it. When the item already has a product,
// nothing is looked up and the cursor moves on; saveItem() then offers to record the typed code if
// the supplier has none like it.
bool Tfrmcompra_item::supplierCodeEntered()
{
    if (!m_item.text(QStringLiteral("CODPRODUTO")).trimmed().isEmpty()) {
        focus(QStringLiteral("UN_COMPRA"));
        return true;
    }
    const auto code = m_registers.productOfSupplierCode(m_codFornecedor->text(),
                                                        m_note.fornecedor());
    // A supplier code pointing to a product that is not found ends the same way as an unknown
    // supplier code.
    const auto product = code ? m_registers.product(*code) : std::nullopt;
    if (!product) {
        dialogs::message(dialogs::Icon::Warning, kAviso,
                         QStringLiteral("Referência não Encontrado Para esse Produto!"));
        m_item.set(QStringLiteral("CODPRODUTO"), QString());
        showItem();
        focus(QStringLiteral("CODPRODUTO"));
        return false;
    }
    m_item.set(QStringLiteral("CODPRODUTO"), product->codigo);
    takeProduct(*product, false);
    return true;
}

void Tfrmcompra_item::chooseIpiKind(int kind)
{
    // The item is changed first and shown afterwards, because showItem() enables the IPI boxes by
    // the stored kind, and a box that is still disabled would not accept the focus.
    calc::ipiKindChosen(m_item, kind);
    showItem();
    if (kind > 0)
        focus(QStringLiteral("IPI_ALIQUOTA"));
}

void Tfrmcompra_item::setRpreco(bool on)
{
    m_rpreco->setChecked(on);
}

void Tfrmcompra_item::bvalorOutrasClick()
{
    // saveItem() does the same calculation again, so pressing the button is only needed to see the
    // figures earlier.
    calc::otherValues(m_item);
    showItem();
}

// Lets the services replace the modal loop with a handler of their own; without one the dialog
// runs with exec(). The steps below go through here so that the handler sees their windows too.
int Tfrmcompra_item::runDialog(QDialog &dialog)
{
    return m_services.runDialog ? m_services.runDialog(dialog) : dialog.exec();
}

void Tfrmcompra_item::bserialClick()
{
    // The quantity may still be only typed, and the serial window needs it for its counters.
    if (!readAll())
        return;
    // Serials from an earlier opening of the window come before the database, since they may not
    // have been saved yet.
    const auto kept = attach::serials(m_item);
    SerialEntries entries(calc::productUnits(m_item),
                          kept ? *kept : m_registers.serials(m_item.codigo()));
    // The window works on its own copy, so leaving it without "Fechar" changes nothing in the
    // item.
    Tfrmproduto_serial window(entries, m_include, this);
    if (runDialog(window) != QDialog::Accepted)
        return;
    // The window reports only what was removed during this opening, so the earlier removals are
    // put in front. If A was removed the first time and B now, the item carries both A and B;
    // replacing the list would forget A.
    QStringList removed = attach::removedSerials(m_item);
    removed << window.entries().removed();
    attach::setSerials(m_item, window.entries().serials(), removed);
}

// Prepares the product's price record from the item, shows the price window and attaches its
// outcome. A failure on the way does not stop the save: the error is shown after the price change
// has been dropped.
void Tfrmcompra_item::runPriceStep()
{
    try {
        const auto product = m_registers.product(m_item.text(QStringLiteral("CODPRODUTO")));
        if (!product)
            throw kd::Error(QStringLiteral("Produto não cadastrado!"));
        const auto stored = m_registers.priceRecord(product->codigo);
        const CompanyRates company = m_registers.company(
            m_note.header.text(QStringLiteral("CODEMPRESA")));
        PriceWindowInput input;
        // A product without a price record starts from an empty one, and newRecord tells both the
        // preparation and the window about it.
        input.record = stored.value_or(QVariantMap());
        input.newRecord = !stored;
        price::prepare(input.record, m_item,
                       {input.newRecord, product->pisCofins, company.optanteSimples, company.pis,
                        company.cofins});
        input.custoAnterior = m_custoAnterior;
        input.vendaAnterior = product->precoVenda;
        input.today = m_services.today();
        const ShopSettings settings = m_registers.settings();
        input.codmarca = product->codmarca;
        // The offer to treat the whole brand needs all four conditions. A product with no brand,
        // or with brand 000001, is left out, and the brand's products are read only when the offer
        // stands.
        input.brandGroupOffered = settings.ramoAtividade == 2
                                  && settings.cadastroProduto == QLatin1String("NORMAL")
                                  && !product->codmarca.trimmed().isEmpty()
                                  && product->codmarca != QLatin1String("000001");
        if (input.brandGroupOffered)
            input.brandProducts = m_registers.brandProducts(product->codmarca);
        Tfrmproduto_preco window(input, this);
        // The dialog's result is not used; whether update() holds something decides. Without an
        // update, one attached by an earlier save of this item is dropped, so it cannot be written
        // by mistake.
        runDialog(window);
        if (const auto update = window.update())
            attach::setPriceUpdate(m_item, *update);
        else
            attach::dropPriceUpdate(m_item);
    } catch (const kd::Error &error) {
        // The item goes on without the price change.
        attach::dropPriceUpdate(m_item);
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// Starts from the cells already attached to the item, or from the stored ones the first time.
// Closing the window in any way but "Fechar" leaves the attached cells as they were.
void Tfrmcompra_item::runGridStep()
{
    const auto kept = attach::grid(m_item);
    GridEntry entry(
        calc::productUnits(m_item),
        kept ? *kept
             : m_registers.gridCells(m_item.text(QStringLiteral("CODPRODUTO")), m_item.codigo()));
    Tfrmproduto_gradeF window(entry, this);
    if (runDialog(window) == QDialog::Accepted)
        attach::setGrid(m_item, window.entry().cells());
}

void Tfrmcompra_item::runYieldStep()
{
    // The split uses the item's own QTDE and UNITARIO, while the grid and serial steps count in
    // product units.
    YieldSplit split(m_item.number(QStringLiteral("QTDE")),
                     m_item.number(QStringLiteral("UNITARIO")),
                     m_registers.yieldParts(m_item.text(QStringLiteral("CODPRODUTO"))));
    Tfrmproduto_rentabilidade window(split, m_item.text(QStringLiteral("CODPRODUTO")),
                                     m_product ? m_product->produto : QString(), this);
    runDialog(window);
    // Left without processing, the item gets no yield and is saved all the same.
    if (window.processed())
        attach::setYield(m_item, window.split().parts());
}

// Checks first and changes afterwards: up to the product check a refusal returns before the
// memory, the attachments or the credits are touched. The steps after it run in a fixed order,
// because the credits need the price step's result. Called by bgravarClick() and by navigate().
bool Tfrmcompra_item::saveItem()
{
    if (!readAll())
        return false;
    const QStringList missing = calc::missingFields(m_item);
    // Goes over all the boxes and not just the missing ones, so that a box filled in since the
    // last try loses its red background.
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it)
        it.value()->setStyleSheet(
            missing.contains(it.key()) ? QStringLiteral("background-color: #ffc0c0;") : QString());
    if (!missing.isEmpty()) {
        dialogs::message(dialogs::Icon::Critical, kAtencao,
                         QStringLiteral("Os campos em vermelho são obrigatório o seu "
                                        "preenchimento!"));
        return false;
    }
    // Less than half a cent counts as no total: 0.004 is refused, 0.01 passes. The sign is
    // ignored, so a negative total is not caught here.
    if (std::fabs(m_item.number(QStringLiteral("TOTAL"))) < 0.005) {
        dialogs::message(dialogs::Icon::Critical, kAtencao,
                         QStringLiteral("Valor Total do Item Não Informado! Verifique..."));
        focus(QStringLiteral("UNITARIO"));
        return false;
    }
    // A code typed and left without Enter reaches the item without productEntered(), so m_product
    // may be missing or belong to another code. The flags below must come from the item's real
    // product.
    if (!m_product || m_product->codigo != m_item.text(QStringLiteral("CODPRODUTO")))
        m_product = m_registers.product(m_item.text(QStringLiteral("CODPRODUTO")));
    if (!m_product) {
        dialogs::message(dialogs::Icon::Warning, kAviso,
                         QStringLiteral("Produto não cadastrado!"));
        focus(QStringLiteral("CODPRODUTO"));
        return false;
    }
    calc::otherValues(m_item);
    // Kept for startNextItem(), which gives these values to the next new item. The memory is
    // shared with later windows of the same note.
    if (m_memory) {
        m_memory->icmsAliquota = m_item.number(QStringLiteral("ICMS_ALIQUOTA"));
        m_memory->icmsReducao = m_item.number(QStringLiteral("ICMS_REDUCAO"));
        m_memory->ipiAliquota = m_item.number(QStringLiteral("IPI_ALIQUOTA"));
        m_memory->subMargem = m_item.number(QStringLiteral("SUB_MARGEM"));
        m_memory->subBase = m_item.number(QStringLiteral("SUB_BASE"));
        m_memory->subProdutos = m_item.number(QStringLiteral("SUB_PRODUTOS"));
        // No choice (-1) is remembered as 0, so the next item starts with a valid kind.
        m_memory->ipiKind = std::max(0, m_ipi->currentIndex());
        m_memory->rpreco = m_rpreco->isChecked();
    }
    attach::setProductUpdate(m_item, {m_services.modulo.altera_custo == 1});
    if (m_rpreco->isChecked())
        runPriceStep();
    if (m_product->usaGrade)
        runGridStep();
    // Stored as a single digit, or as empty text when nothing is chosen; ipiKindOf() reads both
    // back.
    m_item.set(QStringLiteral("IPI_TIPO"),
               m_ipi->currentIndex() < 0 ? QString() : QString::number(m_ipi->currentIndex()));
    // The credits from this product's own price record, as the price step left it.
    QVariantMap record;
    // The price just set in the price step counts before the one in the database, which is not
    // updated yet. With neither, the record stays empty and the credits are worked out from what
    // price::get() gives for it.
    if (const auto update = attach::priceUpdate(m_item))
        record = update->record;
    else if (const auto stored = m_registers.priceRecord(m_product->codigo))
        record = *stored;
    calc::applyCredits(m_item, price::get(record, "ICMS_ENTRADA_P"),
                       price::get(record, "PIS_ENTRADA_P"),
                       price::get(record, "COFINS_ENTRADA_P"));
    // Asked only for a new item, and only while it has no yield attached.
    if (m_include && m_product->usaRentabilidade && !attach::yield(m_item))
        runYieldStep();
    const QString supplierCode = m_codFornecedor->text().trimmed();
    // A code the supplier already has needs no question. The default answer is No, so a hasty
    // Enter does not record a mistyped code.
    if (!supplierCode.isEmpty()
        && !m_registers.productOfSupplierCode(supplierCode, m_note.fornecedor())) {
        if (dialogs::question(kAtencao,
                              QStringLiteral("Referência do Fornecedor Não Encontrado! Deseja "
                                             "Grava-lo?"),
                              dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            == dialogs::Button::Yes)
            attach::setSupplierCode(m_item, supplierCode);
    }
    // The steps above changed columns the boxes do not show yet.
    showItem();
    return true;
}

// Builds the next new item from the note's header and the remembered rates and empties the window
// for it. The item gets its own code now, as the code is needed before saving: the grid step and
// the serials are looked up by it.
void Tfrmcompra_item::startNextItem()
{
    const ColumnRow &h = m_note.header;
    PurchaseItem next;
    const QString code = m_services.modulo.codifica(QStringLiteral("000032"));
    next.set(QStringLiteral("CODIGO"), code);
    next.set(QStringLiteral("CODLANCAMENTO"), code);
    next.set(QStringLiteral("DATA"), h.value(QStringLiteral("DATA_LANCAMENTO")));
    next.set(QStringLiteral("CODNOTA"), m_note.codigo());
    next.set(QStringLiteral("NOTAFISCAL"), m_note.numero());
    next.set(QStringLiteral("CODFORNECEDOR"), m_note.fornecedor());
    next.set(QStringLiteral("CFOP"), h.text(QStringLiteral("CFOP")));
    next.set(QStringLiteral("ICMS_RETIDO"), h.number(QStringLiteral("CONF_ICMSRETIDO")) > 0
                                                ? QStringLiteral("S")
                                                : QStringLiteral("N"));
    // Items waiting in m_saved are not in the note yet, so nextItemNumber() does not know them. If
    // it gives 4 and two items are waiting, the new one becomes number 6. Those added at once with
    // F7 are in the note and not in m_saved, so none is counted twice.
    const int number = m_note.nextItemNumber().toInt() + int(m_saved.size());
    next.set(QStringLiteral("ITEM"), frame::zerarcodigo(QString::number(number), 3));
    // The discount starts at 0 only when the header's CONF_DESCONTO is 0; otherwise both columns
    // are left unset.
    if (std::fabs(h.number(QStringLiteral("CONF_DESCONTO"))) < 0.005) {
        next.set(QStringLiteral("DESCONTO"), 0.0);
        next.set(QStringLiteral("DESCONTO_P"), 0.0);
    }
    for (const char *zero : {"ICMS_ISENTO", "ICMS_NAOTRIBUTADO", "ICMS_VALORRETIDO", "ICMS_BASE",
                             "ICMS_VALOR", "SUB_VALOR", "IPI_BASE", "IPI_VALOR", "FRETE", "SEGURO",
                             "OUTRAS", "ITEM_ESPECIAL_VALOR"})
        next.set(QLatin1String(zero), 0.0);
    next.set(QStringLiteral("CLASSIFICACAO_FISCAL"), QString());
    // Goes after the zeros, so that a column listed in both places would keep the remembered
    // value.
    if (m_memory) {
        next.set(QStringLiteral("ICMS_ALIQUOTA"), m_memory->icmsAliquota);
        next.set(QStringLiteral("ICMS_REDUCAO"), m_memory->icmsReducao);
        next.set(QStringLiteral("IPI_ALIQUOTA"), m_memory->ipiAliquota);
        next.set(QStringLiteral("SUB_MARGEM"), m_memory->subMargem);
        next.set(QStringLiteral("SUB_BASE"), m_memory->subBase);
        next.set(QStringLiteral("SUB_PRODUTOS"), m_memory->subProdutos);
        next.set(QStringLiteral("IPI_TIPO"), QString::number(m_memory->ipiKind));
    }
    // Shared with the rest of the program through the module, so it has to follow each new item
    // code.
    m_services.modulo.codigo_item_grade = code;
    m_item = next;
    // The former product must go with its item, or its name and its grid and serial flags would be
    // applied to the next one.
    m_product.reset();
    m_produto->clear();
    m_codFornecedor->clear();
    // The discount percentage is not a column: nothing of the last item stays in its box.
    m_perc->clear();
    m_serial->setVisible(false);
    showItem();
    focus(QStringLiteral("CODPRODUTO"));
}

// After a save, a new item leaves the window open for the next one, while an existing item closes
// it. False means the save was refused and the window stays as it is.
bool Tfrmcompra_item::bgravarClick()
{
    if (!saveItem())
        return false;
    if (m_include) {
        // "F7 | Atualizar nota...": the item joins the note at once and the note window
        // shows its totals again while the next item is typed.
        if (m_atualiza->isChecked()) {
            m_note.items.append(m_item);
            m_note.pending = true;
            // The totals are refreshed only when the window was opened from a note window; with
            // another parent the item just joins the note.
            if (auto *noteWindow = qobject_cast<Tfrmcompra *>(parentWidget()))
                noteWindow->itemsChanged();
        } else {
            // These wait here until the window closes; installItemEditor() then moves them to the
            // note.
            m_saved << m_item;
        }
        startNextItem();
        return true;
    }
    // The position is looked up again by the item's code and not taken from m_originalIndex,
    // because the navigation buttons may have brought another item into the window.
    if (m_originalIndex >= 0 && m_note.itemIndex(m_item.codigo()) >= 0)
        m_note.items[m_note.itemIndex(m_item.codigo())] = m_item;
    accept();
    return true;
}

// Saves the current item into the note and shows another one. A refused save keeps the window on
// the current item, so no typed change is lost by moving.
bool Tfrmcompra_item::navigate(int where)
{
    if (m_include || m_note.items.isEmpty())
        return false;
    const int current = int(m_note.itemIndex(m_item.codigo()));
    if (!saveItem())
        return false;
    if (current >= 0)
        m_note.items[current] = m_item;
    m_note.pending = true;
    // Tells installItemEditor() that the note has changed even if the window is then cancelled,
    // since the items passed on the way are already written.
    m_navigated = true;
    const int last = int(m_note.items.size()) - 1;
    int target = current;
    switch (where) {
    case 0:
        target = 0;
        break;
    case 1:
        // Both steps stop at the ends instead of wrapping round. With three items, "next" on index
        // 2 gives min(2, 3) = 2, and "previous" on index 0 gives max(0, -1) = 0; the same item is
        // then loaded again.
        target = std::max(0, current - 1);
        break;
    case 2:
        target = std::min(last, current + 1);
        break;
    default:
        target = last;
        break;
    }
    // A copy, so further typing does not reach the note before the next save. The product, its old
    // cost and the serial button are set again to match; a product that is no longer found leaves
    // an empty name and a cost of 0.
    m_item = m_note.items.at(target);
    m_product = m_registers.product(m_item.text(QStringLiteral("CODPRODUTO")));
    m_produto->setText(m_product ? m_product->produto : QString());
    m_serial->setVisible(m_product && m_product->usaSerial);
    m_custoAnterior = m_product ? m_product->precoCusto : 0;
    m_codFornecedor->clear();
    showItem();
    focus(QStringLiteral("UN_COMPRA"));
    return true;
}

void Tfrmcompra_item::bcancelarClick()
{
    // Has to name the base class: the plain reject() is the override below, which calls this
    // method, and the two would call each other without end.
    QDialog::reject();
}

// QDialog calls this for the ESC key, so the key and the cancel button take the same path. New
// items already saved in this window are kept, as installItemEditor() takes them whatever the
// result.
void Tfrmcompra_item::reject()
{
    bcancelarClick();
}

void installItemEditor(PurchaseServices &services)
{
    // Copied before itemEditor is assigned, so the closure below holds services without an editor
    // and not a copy of itself.
    PurchaseServices plain = services;
    // Shared pointers, so that the remembered values last from one opening of the window to the
    // next and are common to all copies of the closure.
    auto memory = std::make_shared<ItemMemory>();
    auto memoryNote = std::make_shared<QString>();
    services.itemEditor = [plain, memory, memoryNote](QDialog *owner, PurchaseNote &note,
                                                      PurchaseItem &item, bool include) {
        // What the last item left is the note's own: another note starts afresh.
        if (*memoryNote != note.codigo()) {
            *memory = ItemMemory();
            *memoryNote = note.codigo();
        }
        // Taken before the window opens, because navigation can leave it on a different item from
        // the one the note window asked for.
        const int originalIndex = include ? -1 : int(note.itemIndex(item.codigo()));
        Tfrmcompra_item window(plain, note, item, include, memory, owner);
        const int result = plain.runDialog ? plain.runDialog(window) : window.exec();
        // For new items the dialog's result says nothing, since the user normally ends the series
        // by cancelling the empty next item. What counts is whether anything was saved. An empty
        // list returns false, even when items have joined the note directly through F7.
        if (include) {
            const QList<PurchaseItem> &saved = window.savedItems();
            if (saved.isEmpty())
                return false;
            // The note window takes the last one; the others join the note here.
            for (qsizetype i = 0; i + 1 < saved.size(); ++i)
                note.items.append(saved.at(i));
            note.pending = true;
            // With three saved items the loop appends the first two and the third is handed back
            // here. Appending it as well would put it in the note twice.
            item = saved.last();
            return true;
        }
        // Items saved on the way by the navigation buttons are in the note already.
        if ((result == QDialog::Accepted || window.navigated()) && originalIndex >= 0
            && originalIndex < note.items.size()) {
            // Taken from the note and not from the window, which may be showing another item by
            // now. The caller gets back the item it passed in, with the changes saved on the way.
            item = note.items.at(originalIndex);
            return true;
        }
        return result == QDialog::Accepted;
    };
    // The closures below keep this pointer after the function has returned, so the module must
    // outlive the writers that use them.
    frame::Tfrmmodulo *modulo = &plain.modulo;
    services.writerParts = [modulo](PurchaseNoteWriter &writer) {
        installItemPart(writer, modulo->Conexao,
                        [modulo](const QString &counter) { return modulo->codifica(counter); });
    };
}

} // namespace kd::purchasing::items
