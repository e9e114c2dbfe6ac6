/*
 * Common dialog for closing a pre-sale: it lays out the amount boxes a Shape asks for, fills them
 * from the pre-sale header, keeps them in step as they are left, and offers the steps a
 * confirmation is made of. Those steps share state: the sale code, the instalment plan and the
 * held cheques are gathered in members, copied into a closing input, and written as one sale. The
 * code is either used by a written sale or handed back when the window goes, and one flag records
 * that it is settled.
 */
#include "presale/presaleclosingwindow.h"

#include "frame/datamodule.h"
#include "invoicing/tables/invoicenumbering.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "receivables/instalmentplan.h"
#include "receivables/tfrmprevenda_contasreceber.h"
#include "sales/closing/salewriter.h"
#include "treasury/bank/tfrmcheque_avulso.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/currentregister.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::presale {

namespace {

Q_LOGGING_CATEGORY(closingLog, "kardomir.presale.closing")

} // namespace

PreSaleClosingWindow::PreSaleClosingWindow(sales::ClosingServices services, PreSaleContext context,
                                           const Shape &shape, QWidget *owner)
    : QDialog(owner)
    , sales::ClosingBoxes(this, shape.payments,
                          [this](const QLineEdit *box) { return m_boxes.money(box); })
    , m_services(std::move(services))
    , m_context(std::move(context))
    , m_check(closingCheck(shape))
    , m_zeroSubtotalStops(shape.zeroSubtotalStops)
{
    auto *form = new QGridLayout;
    int row = 0;
    // Rows appear in the order of the calls. A field without a companion spans both columns, so
    // single boxes line up with the discount and increase pairs.
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            form->addWidget(extra, row, 2);
        ++row;
    };
    const auto [rdesconto1, rdesconto2, racrescimo1, racrescimo2] = makeAdjustBoxes();
    addRow(QStringLiteral("Subtotal:"), cash::makeAmountView(this, QStringLiteral("rsubtotal")));
    addRow(QStringLiteral("Desconto:"), rdesconto1, rdesconto2);
    addRow(QStringLiteral("Acréscimo:"), racrescimo1, racrescimo2);
    addRow(QStringLiteral("Total:"), cash::makeAmountView(this, QStringLiteral("rtotal")));
    QList<QLineEdit *> payments;
    for (int i = 0; i < shape.payments.size(); ++i) {
        payments << cash::makeAmountEdit(this, QString::fromLatin1(shape.payments.at(i)));
        addRow(shape.captions.value(i), payments.last());
    }
    // Read as they are left and before the sale is written: "abc" is refused with its
    // caption, a negative discount or payment too.
    for (const sales::ClosingCheck::Box &box : m_check.boxes()) {
        // The check also lists the subtotal and the total. A box that is read-only or absent from
        // this window is not typed in, so it gets no typing rule. The lookup is by name, which is
        // why this runs after the boxes are made.
        if (QLineEdit *e = edit(box.field); e && !e->isReadOnly())
            m_boxes.add(e, box.caption, box.rule);
    }
    addRow(QStringLiteral("SOMATÓRIO:"), cash::makeAmountView(this, QStringLiteral("rsoma")));
    addRow(QStringLiteral("DIFERENÇA:"), cash::makeAmountView(this, QStringLiteral("rdiferenca")));

    m_bconfirmar = new QPushButton(shape.confirmCaption, this);
    m_bconfirmar->setObjectName(QStringLiteral("bconfirmar"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // Buttons in a QDialog are auto-default, so Enter in an amount box would press one of them
    // instead of just moving to the next box.
    for (QPushButton *button : {m_bconfirmar, bcancelar})
        button->setAutoDefault(false);
    connect(m_bconfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(bcancelar, &QPushButton::clicked, this, &PreSaleClosingWindow::reject);

    connect(rdesconto1, &QLineEdit::editingFinished, this, [this] { leaveDiscountPercent(); });
    connect(rdesconto2, &QLineEdit::editingFinished, this, [this] { leaveDiscountValue(); });
    connect(racrescimo1, &QLineEdit::editingFinished, this, [this] { leaveIncreasePercent(); });
    connect(racrescimo2, &QLineEdit::editingFinished, this, [this] { leaveIncreaseValue(); });
    for (QLineEdit *payment : std::as_const(payments))
        connect(payment, &QLineEdit::editingFinished, this,
                [this, payment] { paymentLeft(payment); });
    cash::moveOnEnter(rdesconto1, rdesconto2);
    cash::moveOnEnter(rdesconto2, racrescimo1);
    cash::moveOnEnter(racrescimo1, racrescimo2);
    if (!payments.isEmpty()) {
        cash::moveOnEnter(racrescimo2, payments.first());
        for (int i = 0; i + 1 < payments.size(); ++i)
            cash::moveOnEnter(payments[i], payments[i + 1]);
        // Only the last payment leads to the confirm button; with no payment boxes the Enter chain
        // ends at racrescimo2.
        cash::moveOnEnter(payments.last(), m_bconfirmar);
    }
    ui::installFocusColors(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bconfirmar);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    rdesconto1->setFocus();
}

// Payment fields and captions are paired by index, a missing caption becoming empty. It works from
// the shape alone because the constructor calls it while the members are still being initialised.
sales::ClosingCheck PreSaleClosingWindow::closingCheck(const Shape &shape)
{
    QList<sales::ClosingCheck::Box> boxes{
        {"rsubtotal", QStringLiteral("Subtotal:"), text::NumberRule::amount()},
        {"rtotal", QStringLiteral("Total:"), text::NumberRule::amount()}};
    for (int i = 0; i < shape.payments.size(); ++i)
        boxes.append({shape.payments.at(i), shape.captions.value(i), text::NumberRule::amount()});
    boxes.append({{"rdesconto1", QStringLiteral("Desconto:"), text::NumberRule::percentage()},
                  {"rdesconto2", QStringLiteral("Desconto:"), text::NumberRule::amount()},
                  {"racrescimo1", QStringLiteral("Acréscimo:"), text::NumberRule::percentage()},
                  {"racrescimo2", QStringLiteral("Acréscimo:"), text::NumberRule::amount()}});
    return sales::ClosingCheck(boxes, shape.payments, shape.texts);
}

PreSaleClosingWindow::~PreSaleClosingWindow()
{
    // Covers a window destroyed without passing through reject. After a reject or a written sale
    // the flag makes this do nothing.
    giveCodeBack();
}

void PreSaleClosingWindow::showPreSale(text::Money increase)
{
    const PreSaleHeader &h = m_context.header;
    setValue("rsubtotal", h.subtotal);
    setValue("rdesconto2", h.desconto);
    setValue("racrescimo2", increase);
    setValue("rtotal", h.total);
    // Matched to the payment fields by position, not by name, so a shape must list its payments in
    // this order. A field past the seventh starts at 0, and a shape with fewer fields leaves the
    // tail unused.
    const double planned[] = {h.dinheiro,  h.chequeav,  h.chequeap, h.cartaocred,
                              h.cartaodeb, h.crediario, h.convenio};
    for (int i = 0; i < paymentFields().size(); ++i)
        setValue(paymentFields().at(i), i < int(std::size(planned)) ? planned[i] : 0.0);
    // Runs last because the sums depend on the boxes filled above. The total itself is the one
    // stored in the header.
    recomputeSums();
}

void PreSaleClosingWindow::leavePercent(const char *percentField, const char *valueField)
{
    if (!m_boxes.check())
        return;
    // Read before the box is reformatted. When it is zero, a value of 15 typed beside it stays 15
    // and only the total is worked out again.
    const double percent = m_boxes.read(edit(percentField));
    edit(percentField)->setText(percentText(percent));
    // A zero percentage leaves the value as it was typed.
    if (percent != 0.0)
        setValue(valueField, amounts().ofSubtotal(percent));
    recomputeTotal();
}

// Returns true only when the total was brought up to date, so a caller can tell whether to go on
// with work that depends on it.
bool PreSaleClosingWindow::leaveValue(const char *percentField, const char *valueField)
{
    if (!m_boxes.check())
        return false;
    setValue(valueField, value(valueField));
    const sales::ClosingAmounts a = amounts();
    // A zero subtotal has no percentage to show. With m_zeroSubtotalStops the total is left alone
    // too; otherwise only the percentage is skipped.
    if (a.subtotal().isZero()) {
        if (m_zeroSubtotalStops)
            return false;
    } else {
        edit(percentField)->setText(percentText(a.percentOfSubtotal(value(valueField))));
    }
    recomputeTotal();
    return true;
}

void PreSaleClosingWindow::leavePayment()
{
    if (!m_boxes.check())
        return;
    reshowPayments();
}

void PreSaleClosingWindow::giveCodeBack()
{
    // An empty code means there is none to return, and the flag keeps a code from going back twice
    // or after a sale has used it.
    if (m_code.isEmpty() || m_codeUsed)
        return;
    try {
        m_services.modulo.devolveCodigo(QStringLiteral("000048"), m_code);
    } catch (const kd::Error &) {
        // A code not given back is simply not used (codifica's rule): nothing to tell.
    }
    // Set even when the return failed, so there is a single attempt: reject followed by the
    // destructor does not try again.
    m_codeUsed = true;
}

// QDialog sends the Escape key here as well, so the key and the cancel button both return the
// code.
void PreSaleClosingWindow::reject()
{
    giveCodeBack();
    QDialog::reject();
}

// True means the closing may go on, which is immediate unless the sale is both planned and
// limited. The tests run from hardest to softest: situation 3 stops, 5 stops only with refuseSpc,
// 2 asks with No as default. A customer accepted in situation 2 still has to pass the credit limit
// test below.
bool PreSaleClosingWindow::checkCustomer(bool limited, bool planned, bool refuseSpc)
{
    if (!planned || !limited)
        return true;
    const PreSaleCustomer &c = m_context.customer;
    // Every refusal ends here and puts the cursor on the amount to change, so a window that asks
    // for this check with both flags set must have an rcrediario box.
    auto stop = [this] {
        edit("rcrediario")->setFocus();
        return false;
    };
    if (c.situacao == 3) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Cliente com crédito bloqueado! Não será possível "
                                      "prosseguir com o fechamento!"));
        return stop();
    }
    if (refuseSpc && c.situacao == 5) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Cliente no SPC! Não será possível prosseguir com o "
                                      "fechamento!"));
        return stop();
    }
    if (c.situacao == 2) {
        const QString text = QStringLiteral("Cliente está com cadastro em observação: \r")
                             + c.obs[0] + u'\r' + c.obs[1] + u'\r' + c.obs[2] + u'\r' + c.obs[3]
                             + QStringLiteral("\r\rDeseja prosseguir com a venda?");
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Crédito em Observação"), text,
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            != dialogs::Button::Yes)
            return stop();
    }
    // A limite of 0 means no limit is applied. Otherwise the comparison is strict: with 120 left,
    // 120 passes and 150 needs authorisation.
    if (c.limite != 0.0 && value("rcrediario") > m_context.saldoLimite) {
        const QString question = QStringLiteral(
                                     "Este cliente possue um limite disponível de:\r ---> R$ ")
                                 + text::formatFloat(QStringLiteral("###,###,##0.00"),
                                                     m_context.saldoLimite.toDouble())
                                 + QStringLiteral(
                                     "  <--- \rÉ necessário autorização para prosseguir! \r"
                                     "Deseja continuar?");
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), question,
                             dialogs::Button::Yes | dialogs::Button::No)
            != dialogs::Button::Yes)
            return stop();
        // Answering Yes is not enough, the authentication must succeed too. A window given no
        // autentica service refuses, since nobody could authorise the sale.
        if (!m_services.autentica || !m_services.autentica(QStringLiteral("Liberar venda"), 4)) {
            dialogs::error(QStringLiteral("Aviso"),
                           QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            return stop();
        }
    }
    return true;
}

bool PreSaleClosingWindow::checkNegativePayments()
{
    // showRefusal answers true when there was something to refuse, hence the negation: true from
    // this method means the payments may stand.
    return !sales::showRefusal(this, m_check.negativePayment(amounts()));
}

bool PreSaleClosingWindow::settleChange()
{
    // An index into the payment kinds, so rdinheiro must be the first payment of the shape, as it
    // is in the values showPreSale fills in.
    const int kCashKind = 0; // rdinheiro
    sales::ClosingAmounts amounts = this->amounts();
    // Tested before anything is shown or altered: a refused set of payments leaves the boxes as
    // typed.
    if (sales::showRefusal(this, m_check.changeFromCash(amounts)))
        return false;
    if (!amounts.owed().isZero()) {
        cash::Tfrmvenda_troco::mostrar(this, amounts.change().toDouble());
        // The change comes off the cash in the local copy only; showAmounts then carries the
        // result to the boxes. The change window is shown first, while the amounts still include
        // it.
        amounts.giveChangeFrom(kCashKind);
        showAmounts(amounts);
    }
    return true;
}

bool PreSaleClosingWindow::planInstalments(text::Money amount, const QString &kind,
                                           const std::function<void(QDialog &)> &prepare)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const QDate day = cash::CurrentRegister(modulo).businessDate();
    receivables::Tfrmprevenda_contasreceber window(
        modulo, receivables::PlanInput{m_code, day, amount.toDouble()}, kind, this);
    // The caller's chance to adjust the plan window; it has to come before exec, which blocks
    // until the window closes.
    if (prepare)
        prepare(window);
    window.exec();
    // The plan is read back from this terminal's stored rows, replacing any earlier one, whether
    // or not the window was confirmed. The caller must therefore go by the returned value, not by
    // m_plan having rows.
    m_plan = receivables::PlanStore(modulo.econexao2, modulo.numero_terminal).load();
    return window.confirmed();
}

void PreSaleClosingWindow::registerCheques(bool cadastroCheque)
{
    // Cleared before the early return, so cheques from an earlier attempt do not stay with a sale
    // whose cheque amounts have since gone back to zero.
    m_cheques.clear();
    if ((value("rchequeav") == 0.0 && value("rchequeap") == 0.0) || !cadastroCheque)
        return;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // The customer and the sale code travel through the shared module, not as arguments, so they
    // must be set before heldCheques is called. m_code has to be known by then.
    modulo.cheque_codcliente = m_context.customer.codigo;
    modulo.cheque_coddocumento = m_code;
    m_cheques = bank::heldCheques(m_services.forms, this);
}

// Takes a snapshot of the window, so call it after the plan and the cheques are settled. Register
// and clock are read at this moment, and the finance entry is left at its default for the caller
// to fill.
PreSaleClosingInput PreSaleClosingWindow::closingInput() const
{
    const cash::CurrentRegister current(m_services.modulo);
    PreSaleClosingInput in;
    in.header = m_context.header;
    in.items = m_context.items;
    in.customer = m_context.customer;
    in.saleCode = m_code;
    in.cashRegister = current.code();
    in.businessDate = current.businessDate();
    in.time = m_services.clock();
    in.payments = paymentSplit();
    in.instalments = m_plan;
    in.cheques = m_cheques;
    return in;
}

PreSaleClosingWindow::Outcome PreSaleClosingWindow::writeSale(sales::SaleWriter &writer,
                                                              const sales::SaleDescriptor &sale)
{
    if (m_stepHook)
        writer.setStepHook([this](sales::SaleWriter::Step s) { m_stepHook(int(s)); });
    try {
        // PreSaleTaken is itself a kd::Error, so its handler must stay ahead of the general one or
        // the clerk would get the generic failure text. Each failure leaves m_codeUsed false: the
        // code is still held, for another attempt or to be given back.
        m_written = writer.write(sale);
    } catch (const PreSaleTaken &) {
        dialogs::error(QStringLiteral("Erro"), PreSaleTaken::message());
        return Outcome::Failed;
    } catch (const invoicing::NumberTaken &taken) {
        dialogs::error(QStringLiteral("Erro"), taken.text());
        return Outcome::Failed;
    } catch (const kd::Error &e) {
        // The clerk reads the closing's own message; what failed is kept in the log.
        qCWarning(closingLog).noquote() << "fechamento da pré-venda desfeito:" << e.text();
        dialogs::error(QStringLiteral("Erro"), failureText());
        return Outcome::Failed;
    }
    // Set only once the write has returned: from here the code belongs to a stored sale and
    // closing the window must not hand it back.
    m_codeUsed = true;
    return Outcome::Written;
}

} // namespace kd::presale
