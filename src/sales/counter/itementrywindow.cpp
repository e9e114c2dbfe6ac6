/*
 * Lets the user type one line of a sale or a return and passes it to an ItemEntry, which finds the
 * product, judges the stock and writes the line. Enter in the product field starts the lookup,
 * which fills the boxes. Leaving a box then brings the stock check, the discounts and the totals
 * up to date through the event filter, and the confirm button sends the boxes' numbers to the
 * entry. The boxes hold the working values: each calculation reads them back as text. The last
 * quantity checked is kept with its answer for the confirmation, and clearFields() resets the
 * boxes, that answer and the entry together.
 */
#include "sales/counter/itementrywindow.h"

#include "catalogue/product/tfrmxloc_produto.h"
#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "sales/counter/counterservices.h"
#include "sales/counter/reporterrors.h"
#include "sales/counter/salesession.h"
#include "sales/counter/tfrm_tb_preco.h"
#include "sales/counter/tfrmloc_venda_produto_auto.h"
#include "sales/counter/tfrmvenda_grade.h"
#include "sales/counter/tfrmvenda_serial.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::sales {

namespace {

QLineEdit *entryField(QWidget *owner, const char *name, bool readOnly = false)
{
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    ui::installFocusColor(edit);
    return edit;
}

QLabel *entryLabel(QWidget *owner, const char *name)
{
    auto *label = new QLabel(owner);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(120);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

const QString kMoneyMask = QStringLiteral("###,###,##0.00");

} // namespace

// The entry is built before the widgets and clearFields() runs last, because it touches the entry
// and nearly all the boxes. The event filter goes on only once the fields it compares against
// exist.
ItemEntryWindow::ItemEntryWindow(const CounterServices &services, SaleSession &session,
                                 SaleWorkTable &table, ItemEntry::Mode mode, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_services(services)
    , m_mode(mode)
{
    // windowHooks() reads m_services, which the initialiser list has already set. The hooks are
    // only stored here; the widgets they may need as a parent are used later, during a lookup.
    m_entry = std::make_unique<ItemEntry>(services.modulo, session, table, windowHooks(), mode);

    m_eproduto = entryField(this, "eproduto");
    m_eproduto->setMinimumWidth(420);
    m_restoque = entryLabel(this, "restoque");
    m_lserial = entryLabel(this, "lserial");
    m_lfornecedor = entryLabel(this, "lfornecedor");
    m_lfornecedor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ecst = entryField(this, "ecst");
    m_ealiquota = entryField(this, "ealiquota");
    m_rqtde = entryField(this, "rqtde");
    m_runitario = entryField(this, "runitario");
    m_rdesconto1 = entryField(this, "rdesconto1");
    m_rdesconto2 = entryField(this, "rdesconto2");
    ui::makeNumberBox(m_rqtde, QStringLiteral("Quantidade:"));
    ui::makeNumberBox(m_runitario, QStringLiteral("Unitário:"));
    ui::makeNumberBox(m_rdesconto1, QStringLiteral("Desconto %:"));
    ui::makeNumberBox(m_rdesconto2, QStringLiteral("Desconto R$:"));
    m_rsubtotal = entryLabel(this, "rsubtotal");
    m_rtotal = entryLabel(this, "rtotal");
    // The alíquota is aligned like the number boxes but is not made one, so it has no caption to
    // be refused by.
    for (QLineEdit *number : {m_rqtde, m_runitario, m_rdesconto1, m_rdesconto2, m_ealiquota})
        number->setAlignment(Qt::AlignRight);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Produto:"), m_eproduto);
    form->addRow(QStringLiteral("Estoque:"), m_restoque);
    form->addRow(QStringLiteral("Seria/Nº:"), m_lserial);
    form->addRow(QStringLiteral("Fornecedor:"), m_lfornecedor);
    form->addRow(QStringLiteral("CST:"), m_ecst);
    form->addRow(QStringLiteral("Alíquota:"), m_ealiquota);
    form->addRow(QStringLiteral("Quantidade:"), m_rqtde);
    form->addRow(QStringLiteral("Unitário:"), m_runitario);
    form->addRow(QStringLiteral("Desconto %:"), m_rdesconto1);
    form->addRow(QStringLiteral("Desconto R$:"), m_rdesconto2);
    form->addRow(QStringLiteral("Subtotal:"), m_rsubtotal);
    form->addRow(QStringLiteral("Total:"), m_rtotal);

    m_bgravar = new QPushButton(QStringLiteral("Confirmar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    // Push buttons in a QDialog are auto-default unless told otherwise. With this off on all three
    // buttons, none becomes the dialog's default for Enter, the key the fields use to move on.
    m_bgravar->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancel->setObjectName(QStringLiteral("bcancelar"));
    cancel->setAutoDefault(false);
    // Without focus, a click on the button does not take the focus from the quantity, so
    // cancelling does not set off the stock check made on leaving that box. Moving on with Enter
    // skips the button too.
    cancel->setFocusPolicy(Qt::NoFocus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_bgravar);
    buttons->addWidget(cancel);
    // The subgroup of a serial product, with a complement.
    m_psubgrupo = new QWidget(this);
    m_psubgrupo->setObjectName(QStringLiteral("psubgrupo"));
    // The subgroup widgets are children of the panel, so hiding or showing m_psubgrupo takes them
    // all along.
    m_esubgrupo = entryField(m_psubgrupo, "esubgrupo");
    auto *bsubgrupo = new QPushButton(QStringLiteral("..."), m_psubgrupo);
    bsubgrupo->setObjectName(QStringLiteral("bsubgrupo"));
    bsubgrupo->setAutoDefault(false);
    bsubgrupo->setFocusPolicy(Qt::NoFocus);
    m_lsubgrupo = entryLabel(m_psubgrupo, "lsubgrupo");
    m_lsubgrupo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ecomplemento = entryField(m_psubgrupo, "ecomplemento");
    auto *subgroup = new QFormLayout(m_psubgrupo);
    auto *code = new QHBoxLayout;
    code->addWidget(m_esubgrupo);
    code->addWidget(bsubgrupo);
    code->addWidget(m_lsubgrupo, 1);
    subgroup->addRow(QStringLiteral("Subgrupo:"), code);
    subgroup->addRow(QStringLiteral("Complemento:"), m_ecomplemento);
    m_psubgrupo->hide();
    connect(bsubgrupo, &QPushButton::clicked, this,
            [this] { reportErrors([this] { subgroupLookUp(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_psubgrupo);
    layout->addLayout(buttons);

    // A mouse click usually moves the focus first, so the box being left has done its check or
    // calculation before confirm() runs. The bool result has no use here; confirm() places the
    // focus itself.
    connect(m_bgravar, &QPushButton::clicked, this,
            [this] { reportErrors([this] { confirm(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit *edit : {m_eproduto, m_rqtde, m_runitario, m_rdesconto1, m_rdesconto2, m_ecst,
                            m_ealiquota, m_esubgrupo, m_ecomplemento})
        edit->installEventFilter(this);
    // textEdited is emitted for typing but not for setText(), so the replacement below does not
    // call this slot again and a description set by lookUp() keeps its case. setText() puts the
    // cursor at the end, hence the position saved before it; otherwise a letter typed in the
    // middle would throw the cursor to the end.
    connect(m_eproduto, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_eproduto->cursorPosition();
        m_eproduto->setText(text.toUpper());
        m_eproduto->setCursorPosition(cursor);
    });
    // Covers the cancel button and the Esc key, both of which end in reject(). accept() does not
    // emit this signal, but confirm() has already cleared the fields when it calls it.
    connect(this, &QDialog::rejected, this, &ItemEntryWindow::clearFields);
    clearFields();
}

// Answers the entry's questions with dialogs opened over this window. The lambdas capture this;
// the entry that holds them is a member of the window and goes with it.
ItemEntryHooks ItemEntryWindow::windowHooks()
{
    ItemEntryHooks hooks;
    hooks.autentica = m_services.autentica;
    hooks.pickCell = [this](const QList<QVariantMap> &rows) {
        return Tfrmvenda_grade::escolher(this, rows);
    };
    hooks.pickSerial = [this](const QList<QVariantMap> &rows) {
        return Tfrmvenda_serial::escolher(this, rows);
    };
    hooks.pickPriceLevel = [this](const QString &product) {
        return Tfrm_tb_preco::tipo_preco(m_services.modulo.Conexao, product, this);
    };
    hooks.pickProduct = [this](const QString &text) -> QString {
        frame::Tfrmmodulo &modulo = m_services.modulo;
        db::Dataset &config = *modulo.qrconfig;
        if (!config.isOpen())
            config.open();
        // An empty configuration, or any value other than PECAS, leads to the general product
        // search. The value is trimmed first, so one padded with blanks still matches.
        const bool autoParts
            = !config.isEmpty()
              && config.field(QStringLiteral("CADASTRO_PRODUTO")).value().toString().trimmed()
                     == QLatin1String("PECAS");
        if (autoParts) {
            Tfrmloc_venda_produto_auto search(modulo, text, this);
            search.exec();
            return modulo.codigo_produto_loc;
        }
        // An empty code means that nothing was chosen, so an unregistered search form ends like a
        // search the user gave up.
        if (!m_services.forms || !m_services.forms->contains(QStringLiteral("Tfrmxloc_produto")))
            return {};
        // The form hands its choice back through this module field. It is emptied first so that a
        // code left by an earlier search is not taken for the result of this one.
        modulo.loc_retorno1.clear();
        std::unique_ptr<QDialog> lookup(
            m_services.forms->create(QStringLiteral("Tfrmxloc_produto"), this));
        if (!lookup)
            return {};
        // The typed text is carried over as the search text only when the form has a line edit
        // named "loc"; otherwise the form opens without it.
        if (auto *loc = lookup->findChild<QLineEdit *>(QStringLiteral("loc")))
            loc->setText(text);
        lookup->exec();
        return modulo.loc_retorno1;
    };
    return hooks;
}

void ItemEntryWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Decided at each show, so a change of altera_unitario counts from the next opening. A return
    // can always change the price. lookUp() and the event filter read this enabled state to choose
    // where the focus goes.
    m_runitario->setEnabled(m_mode == ItemEntry::Mode::Return
                            || m_services.modulo.altera_unitario);
    m_eproduto->setFocus();
}

double ItemEntryWindow::number(const QLineEdit *edit) const
{
    // The totals shown while typing count what is no number yet as nothing; confirming
    // refuses it by its caption first.
    try {
        return ui::boxNumber(edit);
    } catch (const text::NumberError &) {
        return 0.0; // refused by its caption at the confirmation
    }
}

bool ItemEntryWindow::priceReadable()
{
    try {
        // Called only for the exception it throws on unreadable text; the number itself is
        // dropped.
        ui::boxNumber(m_runitario);
        return true;
    } catch (const text::NumberError &) {
        // Refused below with the price's own message.
    }
    dialogs::warning(QStringLiteral("Atenção"), badPriceText());
    m_runitario->setFocus();
    m_runitario->selectAll();
    return false;
}

// Builds the mask from the decimals: 3 gives "###,###,##0.000", while 0 or less takes the
// whole-number mask, so that no bare decimal point is left at its end. As the boxes are read back
// later, a value lives on only with the decimals written here.
void ItemEntryWindow::setNumber(QLineEdit *edit, double value, int decimals)
{
    QString mask = QStringLiteral("###,###,##0.");
    mask += QString(qMax(decimals, 0), QLatin1Char('0'));
    edit->setText(text::formatFloat(decimals > 0 ? mask : QStringLiteral("###,###,##0"), value));
}

// Leaves the module's shared qrsubgrupo open on the subgroups of the current product's group,
// replacing whatever query it held. Needs a product in the entry, since CODGRUPO comes from it.
void ItemEntryWindow::loadSubgroups()
{
    db::Dataset &subgroups = m_services.modulo.dataset(QStringLiteral("qrsubgrupo"));
    subgroups.close();
    subgroups.setSql(QStringLiteral("select * from c000018 where codgrupo = :codgrupo "
                                    "order by subgrupo"));
    subgroups.setParam(QStringLiteral("codgrupo"),
                       m_entry->product().value(QStringLiteral("CODGRUPO")).toString());
    subgroups.open();
}

// The only place here that changes the subgroup the line is written with. Text typed in the box
// does not count until it has passed through this method.
void ItemEntryWindow::showSubgroup(const QString &code, const QString &name)
{
    m_esubgrupo->setText(code);
    m_lsubgrupo->setText(name);
    m_entry->setSubgroup(code);
}

void ItemEntryWindow::subgroupEntered()
{
    const QString typed = m_esubgrupo->text().trimmed();
    if (typed.isEmpty() || !m_entry->hasProduct())
        return;
    // The code is brought to six digits: typing 0 gives "000000", which is no subgroup but the
    // request to open the search.
    const QString code = frame::zerarcodigo(typed, 6);
    m_esubgrupo->setText(code);
    if (code == QLatin1String("000000")) {
        subgroupLookUp();
        return;
    }
    loadSubgroups();
    db::Dataset &subgroups = m_services.modulo.dataset(QStringLiteral("qrsubgrupo"));
    // Only the subgroups of the product's own group are loaded, so a code that exists in another
    // group is refused as well. The entry then keeps the subgroup it had.
    if (!subgroups.locate(QStringLiteral("CODIGO"), code)) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Subgrupo não cadastrado!"));
        m_esubgrupo->setFocus();
        return;
    }
    showSubgroup(code, subgroups.field(QStringLiteral("SUBGRUPO")).value().toString());
    m_ecomplemento->setFocus();
}

void ItemEntryWindow::subgroupLookUp()
{
    if (!m_entry->hasProduct() || !m_services.forms
        || !m_services.forms->contains(QStringLiteral("Tfrmloc_subgrupo")))
        return;
    // Loaded before the form opens, so that the shared dataset is already limited to the product's
    // group. The row it stands on when open() returns is taken as the choice.
    loadSubgroups();
    m_services.forms->open(QStringLiteral("Tfrmloc_subgrupo"), this);
    db::Dataset &subgroups = m_services.modulo.dataset(QStringLiteral("qrsubgrupo"));
    if (subgroups.isOpen() && !subgroups.isEmpty())
        showSubgroup(subgroups.field(QStringLiteral("CODIGO")).value().toString(),
                     subgroups.field(QStringLiteral("SUBGRUPO")).value().toString());
}

void ItemEntryWindow::clearFields()
{
    // With no text remembered, the next confirmation cannot reuse an answer given for the previous
    // product.
    m_checkedQuantity.clear();
    m_quantityAllowed = false;
    m_entry->clear();
    m_psubgrupo->hide();
    m_esubgrupo->clear();
    m_lsubgrupo->clear();
    m_ecomplemento->clear();
    m_eproduto->clear();
    m_restoque->clear();
    m_lserial->clear();
    m_lfornecedor->clear();
    m_ecst->clear();
    m_ealiquota->clear();
    // A serial line disables this box, so it has to be enabled again for the next product.
    m_rqtde->setEnabled(true);
    setNumber(m_rqtde, 0, 3);
    setNumber(m_runitario, 0);
    setNumber(m_rdesconto1, 0);
    setNumber(m_rdesconto2, 0);
    m_rsubtotal->setText(text::formatFloat(kMoneyMask, 0));
    m_rtotal->setText(text::formatFloat(kMoneyMask, 0));
}

void ItemEntryWindow::lookUp()
{
    const QString typed = m_eproduto->text();
    if (typed.trimmed().isEmpty())
        return;
    // Each lookup puts the quantity back to 1, so the text alone does not tell two products apart.
    // Without this, an answer given for 1 of the last product would also pass for 1 of this one.
    m_checkedQuantity.clear();
    if (!m_entry->lookUp(typed)) {
        clearFields();
        m_eproduto->setFocus();
        return;
    }
    const QVariantMap &product = m_entry->product();
    m_eproduto->setText(product.value(QStringLiteral("PRODUTO")).toString().trimmed());
    m_restoque->setText(
        text::formatFloat(QStringLiteral("###,###,##0.000"), m_entry->available()));
    m_lserial->setText(m_entry->unitKind() == 0 ? QStringLiteral("---") : m_entry->unitLabel());
    m_lfornecedor->setText(db::scalar(m_services.modulo.Conexao,
                                      QStringLiteral("select nome from c000009 where codigo = ?"),
                                      {product.value(QStringLiteral("CODFORNECEDOR")).toString()})
                               .toString());
    m_ecst->setText(product.value(QStringLiteral("CST")).toString().trimmed());
    setNumber(m_ealiquota, product.value(QStringLiteral("ALIQUOTA")).toDouble());
    setNumber(m_rqtde, 1, 3);
    setNumber(m_runitario, m_entry->unitPrice());
    setNumber(m_rdesconto1, 0);
    setNumber(m_rdesconto2, 0);
    // Comes after the boxes are filled, because the totals are worked out from their text.
    recompute();
    // The panel is offered only for a serial unit being sold. The product's own subgroup goes
    // straight into the box without showSubgroup(), because the entry uses it anyway until another
    // is set.
    if (m_entry->unitKind() == 1 && m_mode == ItemEntry::Mode::Sale) {
        const QString subgroup = product.value(QStringLiteral("CODSUBGRUPO")).toString().trimmed();
        m_esubgrupo->setText(subgroup);
        m_lsubgrupo->setText(
            db::scalar(m_services.modulo.Conexao,
                       QStringLiteral("select subgrupo from c000018 where codigo = ?"), {subgroup})
                .toString());
        m_psubgrupo->show();
    }
    // A disabled box cannot take the focus, so a serial line starts at the price, or at the
    // discount when the price is locked too.
    if (m_entry->quantityLocked()) {
        m_rqtde->setEnabled(false);
        (m_runitario->isEnabled() ? m_runitario : m_rdesconto1)->setFocus();
    } else {
        m_rqtde->setEnabled(true);
        m_rqtde->setFocus();
        m_rqtde->selectAll();
    }
}

// Only the discount amount is subtracted; the percentage counts through the amount percentLeft()
// derives from it. For example, 3 at 10,00 with 5,00 off gives a subtotal of 30,00 and a total of
// 25,00.
void ItemEntryWindow::recompute()
{
    const double subtotal = number(m_rqtde) * number(m_runitario);
    m_rsubtotal->setText(text::formatFloat(kMoneyMask, subtotal));
    m_rtotal->setText(text::formatFloat(kMoneyMask, subtotal - number(m_rdesconto2)));
}

// Keeps the text together with the answer it got, so that confirm() need not ask about the same
// quantity twice. A refusal returns the focus to the box and leaves the totals as they were.
bool ItemEntryWindow::quantityLeft()
{
    m_checkedQuantity = m_rqtde->text();
    m_quantityAllowed = m_entry->checkQuantity(number(m_rqtde));
    if (!m_quantityAllowed) {
        m_rqtde->setFocus();
        return false;
    }
    recompute();
    return true;
}

void ItemEntryWindow::percentLeft()
{
    const double percent = number(m_rdesconto1);
    // A percentage of zero leaves the amount alone, so a discount typed as an amount survives a
    // pass through this box. Otherwise the amount is rounded to cents: 10% of 3 at 19,99 is 5,997
    // and becomes 6,00.
    if (percent != 0) {
        const double subtotal = number(m_rqtde) * number(m_runitario);
        setNumber(m_rdesconto2, text::Arredondar(2, subtotal * percent / 100));
    }
    recompute();
}

void ItemEntryWindow::amountLeft()
{
    const double subtotal = number(m_rqtde) * number(m_runitario);
    // The test avoids a division by zero. The percentage is kept to three decimals: 5,00 off 30,00
    // shows 16,667, which percentLeft() turns back into 5,00. An amount of zero sets the
    // percentage to zero as well.
    if (subtotal != 0)
        setNumber(m_rdesconto1, number(m_rdesconto2) * 100 / subtotal, 3);
    recompute();
}

// Checks run from the product to the quantity and then to the readability of the numbers, and
// nothing reaches the entry until all have passed. The last step matters because number() turns
// unreadable text into zero.
bool ItemEntryWindow::confirm()
{
    if (!m_entry->hasProduct()) {
        m_entry->confirm(0, 0, 0, 0); // says "Favor informar o produto!"
        m_eproduto->setFocus();
        return false;
    }
    if (m_mode == ItemEntry::Mode::Sale) {
        // The stored answer holds only while the text is unchanged. A serial line's quantity box
        // is disabled and is never left, so its check takes place here. Returns skip the check.
        const bool allowed = m_rqtde->text() == m_checkedQuantity ? m_quantityAllowed
                                                                  : quantityLeft();
        if (!allowed) {
            m_rqtde->setFocus();
            return false;
        }
    }
    // Text that is no number would go in as a price of 0,00.
    if (!priceReadable() || !ui::checkNumberBoxes(this))
        return false;
    if (!m_entry->confirm(number(m_rqtde), number(m_runitario), number(m_rdesconto1),
                          number(m_rdesconto2))) {
        // A refusal that leaves the entry without a product resets the window. If the product is
        // still there, the boxes keep what was typed so that it can be corrected.
        if (!m_entry->hasProduct()) {
            clearFields();
            m_eproduto->setFocus();
        }
        return false;
    }
    // Copied before clearFields(), because vehicleSold() returns a reference into the entry that
    // is about to be cleared.
    const QString vehicle = m_entry->vehicleSold();
    clearFields();
    // Sent after the fields are cleared and before the window may close, so a receiver finds it
    // ready for the next item. For a vehicle, this signal comes before vehicleSold.
    emit lineWritten();
    if (!vehicle.isEmpty()) {
        // A vehicle is sold alone: the entry closes.
        emit vehicleSold(vehicle.trimmed());
        accept();
    } else if (m_mode == ItemEntry::Mode::Return)
        accept();
    else
        m_eproduto->setFocus();
    return true;
}

// Does two jobs for the fields it is installed on: leaving one updates what depends on it, and
// Enter moves to the next step.
bool ItemEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // The stock is checked only for a sale with a product. Leaving the quantity of an empty
        // window, or of a return, just refreshes the totals.
        if (watched == m_rqtde && m_entry->hasProduct() && m_mode == ItemEntry::Mode::Sale)
            quantityLeft();
        else if (watched == m_rqtde || watched == m_runitario)
            recompute();
        else if (watched == m_rdesconto1)
            percentLeft();
        else if (watched == m_rdesconto2)
            amountLeft();
    }
    // A FocusOut also passes through here and is not swallowed, since the line edit needs it for
    // its own focus handling.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // Returning true keeps Enter from travelling on to the dialog, and the same holds for the
    // branches below.
    if (watched == m_eproduto) {
        reportErrors([this] { lookUp(); });
        return true;
    }
    if (watched == m_rqtde || watched == m_runitario || watched == m_rdesconto1) {
        // Unreadable text counts as zero in number(), so it is stopped here too, whether Enter was
        // pressed in the quantity, the price or the percentage.
        if (number(m_rqtde) == 0) {
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral("Favor informar uma quantidade válida!"));
            m_rqtde->setFocus();
            return true;
        }
        if (watched == m_runitario && !priceReadable())
            return true;
        // Moving the focus triggers the FocusOut branch above, which does the check or calculation
        // for the box being left.
        focusNextChild();
        return true;
    }
    // The last box of the line: Enter goes straight to the confirm button instead of following the
    // tab order.
    if (watched == m_rdesconto2) {
        amountLeft();
        m_bgravar->setFocus();
        return true;
    }
    if (watched == m_esubgrupo) {
        reportErrors([this] { subgroupEntered(); });
        return true;
    }
    if (watched == m_ecomplemento) {
        // The serial's quantity stays at one: on to the price.
        (m_runitario->isEnabled() ? m_runitario : m_rdesconto1)->setFocus();
        return true;
    }
    // The CST and alíquota boxes end up here; Enter simply moves on.
    focusNextChild();
    return true;
}

// The sale form: the quantity is checked against the stock, a serial product shows its subgroup,
// and the window stays open for the next item unless a vehicle was sold.
Tfrmvenda_item_2::Tfrmvenda_item_2(const CounterServices &services, SaleSession &session,
                                   SaleWorkTable &table, QWidget *owner)
    : ItemEntryWindow(services, session, table, ItemEntry::Mode::Sale, owner)
{
    setObjectName(QStringLiteral("frmvenda_item_2"));
    setWindowTitle(QStringLiteral("Venda - Lançamento de Item"));
}

// The return form: the price can always be edited, the window does not check the quantity against
// the stock, and it closes after one line.
Tfrmvenda_devolucao::Tfrmvenda_devolucao(const CounterServices &services, SaleSession &session,
                                         SaleWorkTable &table, QWidget *owner)
    : ItemEntryWindow(services, session, table, ItemEntry::Mode::Return, owner)
{
    setObjectName(QStringLiteral("frmvenda_devolucao"));
    setWindowTitle(QStringLiteral("Venda - Devolução de Item"));
}

} // namespace kd::sales
