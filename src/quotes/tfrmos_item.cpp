/*
 * Drives the entry of quote items one after another. Enter in the product box has m_entry look the
 * product up and showProduct fill the boxes; leaving a price or discount box runs recompute, and
 * confirmar passes the finished item to the owner's callback and empties the boxes for the next
 * one. The boxes themselves hold the figures: the handlers read them back through typedNumber,
 * which shows a refusal itself, so an empty answer simply means stop. The product and the check of
 * its quantity live in m_entry, so a lookup has to succeed before an item can be confirmed.
 */
#include "quotes/tfrmos_item.h"
#include "quotes/typedbox.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace kd::quotes {

Tfrmorcamento_grade::Tfrmorcamento_grade(const QList<QVariantMap> &rows, QWidget *owner)
    : RowPickerWindow(QStringLiteral("frmorcamento_grade"), QStringLiteral("Orçamento Grade"),
                      {{QStringLiteral("Código"), QStringLiteral("CODIGO")},
                       {QStringLiteral("Número"), QStringLiteral("NUMERACAO")},
                       {QStringLiteral("Estoque"), QStringLiteral("ESTOQUE")},
                       {QStringLiteral("Cor"), QStringLiteral("COR")}},
                      rows, true, owner)
{
}

TfrmOrcamento_serial::TfrmOrcamento_serial(const QList<QVariantMap> &rows, QWidget *owner)
    : RowPickerWindow(QStringLiteral("frmOrcamento_serial"), QStringLiteral("Orçamento Serial"),
                      {{QStringLiteral("Seriais"), QStringLiteral("SERIAL")}}, rows, true, owner)
{
}

// modulo is kept by reference and has to outlive the dialog. The two callbacks are called without
// a test for emptiness, so both must be set.
TfrmOS_item::TfrmOS_item(frame::Tfrmmodulo &modulo, QuoteItemHooks hooks, QString terminal,
                         std::function<void(QuoteItem)> confirmed, std::function<int()> nextNumber,
                         QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_entry(modulo, std::move(hooks), std::move(terminal))
    , m_confirmed(std::move(confirmed))
    , m_nextNumber(std::move(nextNumber))
{
    setObjectName(QStringLiteral("frmOS_item"));
    setWindowTitle(QStringLiteral("Orçamento - Lançamento de Item"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    auto edit = [&](const char *name, const QString &caption, bool readOnly = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        form->addRow(caption, e);
        return e;
    };
    auto label = [&](const char *name, const QString &caption) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, l);
        return l;
    };
    m_produto = edit("eproduto", QStringLiteral("Produto:"));
    m_estoque = label("restoque", QStringLiteral("Estoque:"));
    m_serial = label("lserial", QStringLiteral("Serial/Nº:"));
    m_fornecedor = label("lfornecedor", QStringLiteral("Fornecedor:"));
    m_cst = edit("ecst", QStringLiteral("CST:"));
    m_aliquota = edit("ealiquota", QStringLiteral("Alíquota de ICMS:"));
    m_qtde = edit("rqtde", QStringLiteral("Quantidade:"));
    m_unitario = edit("runitario", QStringLiteral("Valor Unitário:"));
    // Read once, when the window is built: a later change of altera_unitario does not reach an
    // open window. While the box is disabled, Enter in the quantity goes straight to the
    // percentage discount.
    m_unitario->setEnabled(modulo.altera_unitario);
    m_subtotal = edit("rsubtotal", QStringLiteral("Subtotal"), true);
    m_desconto1 = edit("rdesconto1", QStringLiteral("Desconto:"));
    m_desconto2 = edit("rdesconto2", QStringLiteral("Desconto:"));
    m_total = edit("rtotal", QStringLiteral("Valor Total:"), true);
    ui::makeNumberBox(m_qtde, QStringLiteral("Quantidade:"), text::NumberRule::quantity());
    ui::makeNumberBox(m_unitario, QStringLiteral("Valor Unitário:"), text::NumberRule::amount(-1));
    ui::makeNumberBox(m_desconto1, QStringLiteral("Desconto:"), text::NumberRule::percentage());
    ui::makeNumberBox(m_desconto2, QStringLiteral("Desconto:"), text::NumberRule::amount());
    // The subtotal is read-only but still a number box, because both discount handlers read it
    // back through typedNumber. The total is only ever written, so it needs no such rule.
    ui::makeNumberBox(m_subtotal, QStringLiteral("Subtotal"));

    m_subgrupoPanel = new QWidget(this);
    auto *sub = new QFormLayout(m_subgrupoPanel);
    m_subgrupo = new QLineEdit(m_subgrupoPanel);
    m_subgrupo->setObjectName(QStringLiteral("esubgrupo"));
    sub->addRow(QStringLiteral("Subgrupo:"), m_subgrupo);
    auto *complemento = new QLineEdit(m_subgrupoPanel);
    complemento->setObjectName(QStringLiteral("ecomplemento"));
    sub->addRow(QStringLiteral("Complemento:"), complemento);
    m_subgrupoPanel->hide();
    layout->addWidget(m_subgrupoPanel);

    auto *bar = new QHBoxLayout;
    m_gravar = new QPushButton(QStringLiteral("Confirmar"), this);
    m_gravar->setObjectName(QStringLiteral("bgravar"));
    // QDialog gives its push buttons autoDefault, and Enter in a line edit would then click one.
    // Enter moves from box to box here, so both buttons turn it off.
    m_gravar->setAutoDefault(false);
    auto *cancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("bcancelar"));
    cancelar->setAutoDefault(false);
    bar->addWidget(m_gravar);
    bar->addWidget(cancelar);
    layout->addLayout(bar);

    connect(m_produto, &QLineEdit::returnPressed, this, &TfrmOS_item::findProduct);
    // Enter moves on only when the number can be read, quantityValid accepts it and the entry's
    // own check in quantityLeft passes; otherwise the focus stays here. This is tied to Enter
    // alone, which is why confirmar checks the quantity again.
    connect(m_qtde, &QLineEdit::returnPressed, this, [this] {
        const std::optional<double> quantity = typedNumber(m_qtde);
        if (quantity && QuoteItemEntry::quantityValid(*quantity) && quantityLeft())
            m_unitario->isEnabled() ? m_unitario->setFocus() : m_desconto1->setFocus();
        else
            m_qtde->setFocus();
    });
    // editingFinished comes on Enter as well as on loss of focus, so these handlers may run twice
    // for one value and must give the same result each time.
    connect(m_unitario, &QLineEdit::editingFinished, this, &TfrmOS_item::priceLeft);
    connect(m_desconto1, &QLineEdit::editingFinished, this, &TfrmOS_item::discountPercentLeft);
    connect(m_desconto2, &QLineEdit::editingFinished, this, &TfrmOS_item::discountMoneyLeft);
    connect(m_desconto2, &QLineEdit::returnPressed, m_gravar, [this] { m_gravar->setFocus(); });
    // The subgroup is brought to exactly six characters: "12" becomes "000012", "1234567" keeps
    // its last six as "234567", and an empty box gives "000000".
    connect(m_subgrupo, &QLineEdit::editingFinished, this, [this] {
        m_entry.setSubgroup(
            m_subgrupo->text().trimmed().rightJustified(6, QLatin1Char('0')).right(6));
    });
    connect(m_gravar, &QPushButton::clicked, this, &TfrmOS_item::confirmar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *cancelAction = new QAction(QStringLiteral("Cancelar"), this);
    cancelAction->setShortcut(Qt::Key_Escape);
    connect(cancelAction, &QAction::triggered, this, &QDialog::reject);
    addAction(cancelAction);
    // Has to come last, since it writes to nearly all the boxes created above. It also gives both
    // discounts their starting 0,00.
    clearFields();
}

std::optional<TfrmOS_item::Figures> TfrmOS_item::figures()
{
    // The boxes are read in the order listed and the first refusal ends the loop, so the user sees
    // one warning at a time and a half-filled f is never returned.
    Figures f;
    for (auto [box, value] :
         {std::pair{m_qtde, &f.qtde}, std::pair{m_unitario, &f.unitario},
          std::pair{m_desconto1, &f.desconto1}, std::pair{m_desconto2, &f.desconto2}}) {
        const std::optional<double> typed = typedNumber(box);
        if (!typed)
            return std::nullopt;
        *value = *typed;
    }
    return f;
}

void TfrmOS_item::setNumber(QLineEdit *field, double value, int decimals)
{
    // QString::number writes a point and no thousands separator; only the point is changed, so
    // 1234.5 with two decimals shows as 1234,50. setText does not emit editingFinished, so one
    // discount handler can write the other's box without setting it off.
    field->setText(
        QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(',')));
}

void TfrmOS_item::clearFields()
{
    m_produto->clear();
    m_estoque->setText(QStringLiteral("0,000"));
    m_serial->clear();
    m_fornecedor->clear();
    m_cst->clear();
    m_aliquota->clear();
    m_qtde->clear();
    // showProduct may have disabled the quantity for a product with a locked one; the next product
    // has to start with the box open.
    m_qtde->setEnabled(true);
    m_unitario->clear();
    m_subtotal->clear();
    setNumber(m_desconto1, 0);
    setNumber(m_desconto2, 0);
    m_total->clear();
    m_subgrupoPanel->hide();
    m_produto->setFocus();
}

void TfrmOS_item::showProduct()
{
    const QVariantMap &p = m_entry.product();
    m_produto->setText(p.value(QStringLiteral("PRODUTO")).toString());
    // One to three price decimals are taken from the settings, anything else falls back to two:
    // casas_valor 4 shows 10 as 10,00. The quantity falls back to three only when its setting is 0
    // or less.
    setNumber(m_unitario, m_entry.unitPrice(),
              m_modulo.casas_valor > 0 && m_modulo.casas_valor <= 3 ? m_modulo.casas_valor : 2);
    setNumber(m_qtde, 1, m_modulo.casas_qtde > 0 ? m_modulo.casas_qtde : 3);
    m_estoque->setText(
        QString::number(m_entry.stock(), 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
    m_fornecedor->setText(m_entry.supplier());
    m_cst->setText(p.value(QStringLiteral("CST")).toString());
    m_aliquota->setText(p.value(QStringLiteral("ALIQUOTA")).toString());
    m_serial->setText(m_entry.unitLabel());
    setNumber(m_desconto1, 0);
    setNumber(m_desconto2, 0);
    // Must follow the writing of quantity, price and both discounts, because recompute reads those
    // boxes and not m_entry.
    recompute();
    m_qtde->setEnabled(!m_entry.quantityLocked());
    if (m_entry.unitKind() == 1)
        m_subgrupoPanel->show();
    (m_entry.quantityLocked() ? m_unitario : m_qtde)->setFocus();
}

void TfrmOS_item::findProduct()
{
    // Enter in an empty box is ignored, without a lookup or a message. A failed lookup empties the
    // box and keeps the focus there for another try.
    if (m_produto->text().trimmed().isEmpty())
        return;
    if (!m_entry.lookUp(m_produto->text())) {
        m_produto->clear();
        m_produto->setFocus();
        return;
    }
    showProduct();
}

void TfrmOS_item::recompute()
{
    // With a refused box the old subtotal and total stay on screen. The total takes off the money
    // discount only; the percentage counts through the money value that discountPercentLeft
    // derives from it.
    const std::optional<Figures> f = figures();
    if (!f)
        return;
    setNumber(m_subtotal, QuoteItemEntry::lineTotal(f->qtde, f->unitario, 0));
    setNumber(m_total, QuoteItemEntry::lineTotal(f->qtde, f->unitario, f->desconto2));
}

bool TfrmOS_item::quantityLeft()
{
    const std::optional<double> quantity = typedNumber(m_qtde);
    if (!quantity)
        return false;
    // Before a product is found there is nothing to check the quantity against, so it only feeds
    // the totals.
    if (m_entry.hasProduct() && !m_entry.checkQuantity(*quantity)) {
        m_qtde->setFocus();
        return false;
    }
    recompute();
    return true;
}

void TfrmOS_item::priceLeft()
{
    recompute();
}

void TfrmOS_item::discountPercentLeft()
{
    const std::optional<double> percent = typedNumber(m_desconto1);
    const std::optional<double> subtotal = typedNumber(m_subtotal);
    if (!percent || !subtotal)
        return;
    // With a subtotal of 200,00, 10 percent writes 20,00 in the money box. Zero leaves the money
    // box alone: a discount of 0,01 on 1000,00 shows as 0,00 percent, and passing through this box
    // must not wipe it out.
    if (*percent != 0)
        setNumber(m_desconto2, *subtotal * *percent / 100.0);
    recompute();
}

void TfrmOS_item::discountMoneyLeft()
{
    const std::optional<double> discount = typedNumber(m_desconto2);
    const std::optional<double> subtotal = typedNumber(m_subtotal);
    if (!discount || !subtotal)
        return;
    // Guards the division. With a subtotal of 200,00, a discount of 20,00 writes 10,00 percent;
    // with a subtotal of zero the percentage stays as it was.
    if (*subtotal != 0)
        setNumber(m_desconto1, *discount * 100.0 / *subtotal);
    recompute();
}

void TfrmOS_item::confirmar()
{
    m_subgrupoPanel->hide();
    if (!m_entry.hasProduct()) {
        m_entry.confirm(0, 0, 0, 0, 0); // says "Favor informar o produto!"
        m_produto->setFocus();
        return;
    }
    // The typed figures count even when their boxes were never left; a refused one saves
    // nothing.
    const std::optional<Figures> f = figures();
    if (!f)
        return;
    const double quantity = f->qtde;
    // The button can be reached without Enter in the quantity box, so both quantity checks are
    // made again before an item is built.
    if (!QuoteItemEntry::quantityValid(quantity)) {
        m_qtde->setFocus();
        return;
    }
    if (!m_entry.checkQuantity(quantity)) {
        m_qtde->setFocus();
        return;
    }
    // Taken before confirm and the callback run, because the test at the end looks for a change:
    // the window closes when flag_pecas_aplicacao turned on while this item was being handled, and
    // stays open if it was on already.
    const bool pecas = m_modulo.flag_pecas_aplicacao;
    // The item number is asked for after the checks, so a refused attempt does not call
    // m_nextNumber.
    const std::optional<QuoteItem> item = m_entry.confirm(quantity, f->unitario, f->desconto1,
                                                          f->desconto2, m_nextNumber());
    // A refused item leaves the boxes as typed, so that they can be corrected and confirmed again.
    if (!item)
        return;
    m_confirmed(*item);
    clearFields();
    if (!pecas && m_modulo.flag_pecas_aplicacao)
        accept();
}

} // namespace kd::quotes
