/*
 * Runs the payment dialog that closes a service order, from the typed amounts to the hand-over to
 * OsClosingWriter. The constructor builds the named boxes, fills them from the working set and
 * loads the customer's credit; after that the boxes hold the state, and split() reads them afresh
 * whenever figures are needed. Leaving a box recomputes either the total or the sum and
 * difference. confirmar() repeats both computations, then goes through the credit limit, the split
 * verdict, the change window and the instalments in that order before it writes. The order form is
 * reached through OsClosingTarget.
 */
#include "serviceorders/closing/tfrmos_fechamento.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "serviceorders/closing/tfrmos_contasreceber.h"
#include "serviceorders/order/tfrmos.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace kd::serviceorders {

namespace {

// Object names of the six payment boxes. Each must match a name given to addMoney, because the
// constructor looks the boxes up by these strings to hook them to recomputeSplit.
const char *const kOsPayments[] = {"rdinheiro",   "rchequeav",  "rchequeap",
                                   "rcartaocred", "rcartaodeb", "rcrediario"};

QString osLimitQuestion(double available)
{
    return QStringLiteral("Este cliente possue um limite disponível de:\r ---> R$ ")
           + text::formatFloat(QStringLiteral("###,###,##0.00"), available)
           + QStringLiteral("  <--- \rÉ necessário autorização para prosseguir! \r"
                            "Deseja continuar?");
}

} // namespace

namespace {

// Gathers what the closing needs from the order form. The result holds raw pointers into the form
// and its module, and both callbacks capture the form by reference, so the form has to outlive the
// dialog.
OsClosingTarget targetOf(Tfrmos &order)
{
    OsClosingTarget target;
    frame::Tfrmmodulo &modulo = order.modulo();
    target.modulo = &modulo;
    target.set = &order.workingSet();
    // The instalment rows live on the second connection when it is open; otherwise the main
    // connection serves for them too.
    target.workRows = modulo.econexao2.isOpen() ? &modulo.econexao2 : &modulo.Conexao;
    target.setFinalizada = [&order](bool done) { order.setOsFinalizada(done); };
    target.setEditandoParcelas = [&order](bool editing) { order.editandoParcelas = editing; };
    // A form without this box counts as not periodic. The flag and the days below are copied here,
    // so a later change in the order form does not reach a closing that is already open.
    target.periodic = order.bperiodico()
                      && order.bperiodico()->text().trimmed() == QLatin1String("S");
    // The order's box refuses what is no whole number of days as it is left and saved.
    try {
        target.periodDays = order.bdias() ? int(ui::boxNumber(order.bdias())) : 0;
    } catch (const kd::Error &) {
        target.periodDays = 0; // refused by the box itself when it was left
    }
    return target;
}

} // namespace

// The general closing is the other constructor with a target taken from the order form; no further
// set-up happens here.
Tfrmos_fechamento::Tfrmos_fechamento(OsClosingServices services, Tfrmos &order, QWidget *owner)
    : Tfrmos_fechamento(std::move(services), targetOf(order), OsClosingKind::General, owner)
{
}

// Boxes come first, then the connections, then the values. The connections look their boxes up by
// name, so each box must already have gone through addMoney. Filling the boxes last sets off no
// recomputation, since editingFinished comes from the user leaving a box or pressing Enter and not
// from text set by code.
Tfrmos_fechamento::Tfrmos_fechamento(OsClosingServices services, OsClosingTarget target,
                                     OsClosingKind kind, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_target(std::move(target))
    , m_kind(kind)
{
    const bool workshop = m_kind == OsClosingKind::AutoRepair;
    setObjectName(workshop ? QStringLiteral("frmos_fechamento_auto")
                           : QStringLiteral("frmos_fechamento"));
    setWindowTitle(workshop ? QStringLiteral("O.S. AUTO | Fechamento      ")
                            : QStringLiteral("O.S. | Fechamento"));
    auto *grid = new QGridLayout;
    int row = 0;
    // Adds one grid row and registers its typed boxes with m_boxes, which is what lets check()
    // refuse bad input later. The row counter is captured by reference and shared with the code
    // below: the twelve calls use rows 0 to 11, so the limit panel lands in row 12 and the cash
    // tick in row 13.
    auto line = [&](const QString &caption, QLineEdit *a, QLineEdit *b = nullptr) {
        // The typed boxes: the first of a pair is the percentage; nothing is below zero.
        if (!a->isReadOnly())
            m_boxes.add(a, caption,
                        b ? text::NumberRule::percentage() : text::NumberRule::amount());
        if (b)
            m_boxes.add(b, caption, text::NumberRule::amount());
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(a, row, 1);
        if (b)
            grid->addWidget(b, row, 2);
        ++row;
    };
    line(QStringLiteral("Subtotal:"), addMoney(QStringLiteral("rsubtotal"), true));
    line(QStringLiteral("Desconto:"), addMoney(QStringLiteral("rdesconto1")),
         addMoney(QStringLiteral("rdesconto2")));
    line(QStringLiteral("Acréscimo:"), addMoney(QStringLiteral("racrescimo1")),
         addMoney(QStringLiteral("racrescimo2")));
    line(QStringLiteral("Total:"), addMoney(QStringLiteral("rtotal"), true));
    line(QStringLiteral("Dinheiro/Outros:"), addMoney(QStringLiteral("rdinheiro")));
    line(QStringLiteral("Cheque à Vista:"), addMoney(QStringLiteral("rchequeav")));
    line(QStringLiteral("Cheque à Prazo:"), addMoney(QStringLiteral("rchequeap")));
    line(QStringLiteral("Cartão de Crédito:"), addMoney(QStringLiteral("rcartaocred")));
    line(QStringLiteral("Cartão de Débito:"), addMoney(QStringLiteral("rcartaodeb")));
    line(QStringLiteral("Crediário:"), addMoney(QStringLiteral("rcrediario")));
    line(QStringLiteral("SOMATÓRIO:"), addMoney(QStringLiteral("rsoma"), true));
    line(QStringLiteral("DIFERENÇA:"), addMoney(QStringLiteral("rdiferenca"), true));
    m_limit = new QLabel(this);
    m_limit->setObjectName(QStringLiteral("FlatPanel2"));
    grid->addWidget(new QLabel(QStringLiteral("LIMITE DISPONÍVEL"), this), row, 0);
    grid->addWidget(m_limit, row++, 1);
    m_rcaixa = new QCheckBox(QStringLiteral("Lançar no Caixa"), this);
    m_rcaixa->setObjectName(QStringLiteral("rcaixa"));
    // Ticked before toggled is connected, so opening the dialog does not go through caixaToggled.
    m_rcaixa->setChecked(true);
    m_rcaixa->setToolTip(QStringLiteral("Caso não queira que seja efetuado lançamentos no "
                                        "caixa,\ndesmarque esta opção."));
    grid->addWidget(m_rcaixa, row++, 1);
    // The workshop's closing always posts to the cash.
    m_rcaixa->setVisible(!workshop);

    auto *bgravar = cash::makeButton(this, QStringLiteral("bgravar"), QStringLiteral("Confirmar"));
    auto *bcancelar = cash::makeButton(this, QStringLiteral("bcancelar"),
                                       QStringLiteral("ESC | Cancelar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(bgravar, &QPushButton::clicked, this, &Tfrmos_fechamento::confirmar);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmos_fechamento::cancelar);
    connect(m_rcaixa, &QCheckBox::toggled, this, &Tfrmos_fechamento::caixaToggled);
    // Discount and surcharge share the same two handlers; only the pair of box names differs. Each
    // handler writes the other box of its pair, which raises no editingFinished, so the two do not
    // call each other in a loop.
    connect(field(QStringLiteral("rdesconto1")), &QLineEdit::editingFinished, this, [this] {
        discountPercentLeft(QStringLiteral("rdesconto1"), QStringLiteral("rdesconto2"));
    });
    connect(field(QStringLiteral("rdesconto2")), &QLineEdit::editingFinished, this, [this] {
        discountValueLeft(QStringLiteral("rdesconto1"), QStringLiteral("rdesconto2"));
    });
    connect(field(QStringLiteral("racrescimo1")), &QLineEdit::editingFinished, this, [this] {
        discountPercentLeft(QStringLiteral("racrescimo1"), QStringLiteral("racrescimo2"));
    });
    connect(field(QStringLiteral("racrescimo2")), &QLineEdit::editingFinished, this, [this] {
        discountValueLeft(QStringLiteral("racrescimo1"), QStringLiteral("racrescimo2"));
    });
    for (const char *name : kOsPayments)
        connect(field(QString::fromLatin1(name)), &QLineEdit::editingFinished, this,
                &Tfrmos_fechamento::recomputeSplit);

    // Enter walks the typed fields down to "Confirmar".
    const char *const typed[] = {"rdesconto1", "rdesconto2", "racrescimo1", "racrescimo2",
                                 "rdinheiro",  "rchequeav",  "rchequeap",   "rcartaocred",
                                 "rcartaodeb", "rcrediario"};
    // Stops one short of the end because each step links a box to its successor: ten names give
    // nine links, and the last box is linked to the confirm button below.
    for (size_t i = 0; i + 1 < std::size(typed); ++i)
        cash::moveOnEnter(field(QString::fromLatin1(typed[i])),
                          field(QString::fromLatin1(typed[i + 1])));
    cash::moveOnEnter(field(QStringLiteral("rcrediario")), bgravar);

    const OsWorkingSet &set = *m_target.set;
    // These four figures are shown as the order holds them. The total is taken from the set and
    // not computed here; it is first recomputed when a discount or surcharge box is left, or on
    // confirming.
    setAmountOf(QStringLiteral("rsubtotal"), set.money(QStringLiteral("SUBTOTAL")));
    setAmountOf(QStringLiteral("rtotal"), set.money(QStringLiteral("TOTAL")));
    setAmountOf(QStringLiteral("rdesconto2"), set.money(QStringLiteral("DESCONTO")));
    setAmountOf(QStringLiteral("racrescimo2"), set.money(QStringLiteral("ACRESCIMO")));
    loadLimit();
    field(QStringLiteral("rdesconto1"))->setFocus();
}

// Creates a money box and files it under its name in m_fields, the table behind field(), amount()
// and setAmountOf(). A second box with the same name would replace the first in that table.
QLineEdit *Tfrmos_fechamento::addMoney(const QString &name, bool readOnly)
{
    QLineEdit *edit = readOnly ? cash::makeAmountView(this, name)
                               : cash::makeAmountEdit(this, name);
    m_fields.insert(name, edit);
    return edit;
}

// Gives 0 for a name that has no box and for text that cannot be read as a number. Since a bad
// entry would pass for a real 0, callers run m_boxes.check() first.
double Tfrmos_fechamento::amount(const QString &name) const
{
    // The typed boxes are checked before anything is computed from them; the views hold
    // what setAmountOf wrote.
    const QLineEdit *edit = m_fields.value(name);
    try {
        return edit ? m_boxes.money(edit).toDouble() : 0.0;
    } catch (const kd::Error &) {
        return 0.0; // shown by the check that comes first
    }
}

void Tfrmos_fechamento::setAmountOf(const QString &name, double value)
{
    cash::setAmount(m_fields.value(name), value);
}

// Fills the two members limitAllows() works with: whether the limit is enforced at all, and how
// much credit is left. It runs once, from the constructor, so receivables added while the dialog
// is open are not counted.
void Tfrmos_fechamento::loadLimit()
{
    frame::Tfrmmodulo &modulo = *m_target.modulo;
    const QString customer = m_target.set->customer();
    try {
        m_limiteCliente = db::scalar(modulo.Conexao,
                                     QStringLiteral("select venda_limite_cliente from c000001"))
                              .toInt()
                          == 1;
        const double limite = db::scalar(
                                  modulo.Conexao,
                                  QStringLiteral("select limite from c000007 where codigo = ?"),
                                  {customer})
                                  .toDouble();
        // Only receivables with situacao 1 count against the limit. A customer with none gives a
        // null sum, which converts to 0. With a limit of 1000.00 and 250.40 owed, 749.60 is left.
        const double owed = db::scalar(modulo.Conexao,
                                       QStringLiteral("select sum(valor_atual) from c000049 where "
                                                      "codcliente = ? and situacao = 1"),
                                       {customer})
                                .toDouble();
        m_saldoLimite = text::roundToCents(limite - owed);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Reached after a failed query as well. m_saldoLimite is assigned last in the block above, so
    // it then still has its initial 0.0 and the panel shows zero in red.
    m_limit->setText(QStringLiteral("R$ ")
                     + text::formatFloat(QStringLiteral("###,###,##0.00"), m_saldoLimite));
    m_limit->setStyleSheet(m_saldoLimite <= 0.0 ? QStringLiteral("color: red")
                                                : QStringLiteral("color: black"));
}

void Tfrmos_fechamento::discountPercentLeft(const QString &percent, const QString &value)
{
    if (!m_boxes.check())
        return;
    const double p = amount(percent);
    setAmountOf(value, p == 0.0 ? 0.0 : text::roundToCents(amount("rsubtotal") * p / 100.0));
    recomputeTotal();
}

// The way back from money to percentage: 10.00 on a subtotal of 200.00 gives 5. A subtotal of 0
// gives 0 instead of a division by zero.
void Tfrmos_fechamento::discountValueLeft(const QString &percent, const QString &value)
{
    if (!m_boxes.check())
        return;
    setAmountOf(value, amount(value)); // shown as it was read: "10.25" is 10,25
    const double subtotal = amount(QStringLiteral("rsubtotal"));
    setAmountOf(percent, subtotal == 0.0 ? 0.0 : amount(value) * 100.0 / subtotal);
    recomputeTotal();
}

// Works from the money boxes and leaves the percentages out, so the typed or computed value is
// what counts. The sum and difference are not touched; whoever needs them fresh calls
// recomputeSplit() afterwards.
void Tfrmos_fechamento::recomputeTotal()
{
    setAmountOf(QStringLiteral("rtotal"), closingTotal(amount(QStringLiteral("rsubtotal")),
                                                       amount(QStringLiteral("rdesconto2")),
                                                       amount(QStringLiteral("racrescimo2"))));
}

// Takes a snapshot of the boxes. The total is computed again from subtotal, discount and surcharge
// instead of being read from its view, so it cannot lag behind them.
sales::PaymentSplit Tfrmos_fechamento::split() const
{
    sales::PaymentSplit p;
    p.subtotal = amount(QStringLiteral("rsubtotal"));
    p.desconto = amount(QStringLiteral("rdesconto2"));
    p.acrescimo = amount(QStringLiteral("racrescimo2"));
    p.total = closingTotal(p.subtotal.toDouble(), p.desconto.toDouble(), p.acrescimo.toDouble());
    p.dinheiro = amount(QStringLiteral("rdinheiro"));
    p.chequeav = amount(QStringLiteral("rchequeav"));
    p.chequeap = amount(QStringLiteral("rchequeap"));
    p.cartaocred = amount(QStringLiteral("rcartaocred"));
    p.cartaodeb = amount(QStringLiteral("rcartaodeb"));
    p.crediario = amount(QStringLiteral("rcrediario"));
    return p;
}

// Shows what is still to be paid. A total of 190.00 with 100.00 in cash and 50.00 by card gives a
// sum of 150.00 and a difference of 40.00; paying more than the total makes the difference
// negative.
void Tfrmos_fechamento::recomputeSplit()
{
    if (!m_boxes.check())
        return;
    const sales::PaymentSplit p = split();
    const text::Money sum = p.sum();
    setAmountOf(QStringLiteral("rsoma"), sum.toDouble());
    setAmountOf(QStringLiteral("rdiferenca"), (p.total - sum).toDouble());
}

// Tells whether the store credit part may go on. Amounts are compared as Money and only an excess
// is stopped: with 300.00 left, 300.00 passes and 300.01 asks. An excess needs both a Yes and a
// successful log-in.
bool Tfrmos_fechamento::limitAllows()
{
    if (!m_limiteCliente
        || !(text::Money(amount(QStringLiteral("rcrediario"))) > text::Money(m_saldoLimite)))
        return true;
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         osLimitQuestion(m_saldoLimite),
                         dialogs::Button::Yes | dialogs::Button::No)
        != dialogs::Button::Yes) {
        field(QStringLiteral("rcrediario"))->setFocus();
        return false;
    }
    // A missing log-in service counts as a refusal, so a caller that sets none cannot go over the
    // limit.
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Liberar O.S."), 4)) {
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        field(QStringLiteral("rcrediario"))->setFocus();
        return false;
    }
    return true;
}

// Lets the user split the store credit amount into instalments. The plan is filled only when the
// window was confirmed; on false the caller's list is left as it was.
bool Tfrmos_fechamento::askInstalments(QList<receivables::PlanRow> &plan)
{
    frame::Tfrmmodulo &modulo = *m_target.modulo;
    const OsWorkingSet &set = *m_target.set;
    Tfrmos_contasreceber form(modulo.Conexao, *m_target.workRows,
                              {set.code(), set.value(QStringLiteral("DATA")).toDate(),
                               amount(QStringLiteral("rcrediario")), modulo.numero_terminal},
                              this);
    if (m_kind == OsClosingKind::AutoRepair) {
        form.setObjectName(QStringLiteral("frmos_contasreceber_auto"));
        form.setWindowTitle(QStringLiteral("O.S. AUTO | Gerar Contas a Receber"));
    }
    if (m_target.setEditandoParcelas)
        m_target.setEditandoParcelas(true);
    m_services.runModal(form);
    // Cleared before the outcome is looked at, so the order form leaves its editing state after a
    // cancelled window too. The outcome comes from the form itself; the value returned by runModal
    // is not used.
    if (m_target.setEditandoParcelas)
        m_target.setEditandoParcelas(false);
    if (!form.parcelasConfirmadas())
        return false;
    plan = form.plan();
    return true;
}

// Each early return before the write leaves the dialog open with the typed amounts, so the user
// can correct them and confirm again.
void Tfrmos_fechamento::confirmar()
{
    // A refused box names itself and saves nothing.
    if (!m_boxes.check())
        return;
    // The split as the fields stand now: a discount typed after the payments counts.
    recomputeTotal();
    recomputeSplit();
    // Judged once, before the limit question, but a mismatch is reported only after it. The
    // verdict therefore describes the boxes as they stood before the change window alters the cash
    // box.
    const SplitVerdict verdict = checkSplit(split());
    const bool workshop = m_kind == OsClosingKind::AutoRepair;
    // The workshop's order of nothing to pay closes with every payment at 0.
    if (verdict.kind == SplitVerdict::Nothing && !workshop)
        return;
    if (!limitAllows())
        return;
    if (verdict.kind == SplitVerdict::Mismatch) {
        dialogs::warning(QStringLiteral("Atenção"), mismatchText());
        field(QStringLiteral("rdinheiro"))->setFocus();
        return;
    }
    if (verdict.kind == SplitVerdict::Change) {
        cash::Tfrmvenda_troco::mostrar(this, verdict.troco);
        // The cash box takes the verdict's figure once the change has been shown. The payments
        // read below come from the boxes, so this must precede split() for the writer to get that
        // figure and not the typed one.
        setAmountOf(QStringLiteral("rdinheiro"), verdict.dinheiro);
        recomputeSplit();
    }
    OsClosingInput input;
    input.payments = split();
    input.lancarNoCaixa = workshop || m_rcaixa->isChecked();
    input.autoRepair = workshop;
    // A store credit part of zero needs no plan. Backing out of the instalment window stops the
    // closing here, before the writer exists.
    if (!text::Money(input.payments.crediario).isZero() && !askInstalments(input.instalments))
        return;
    input.periodic = !workshop && m_target.periodic;
    input.periodDays = m_target.periodDays;

    OsClosingWriter writer(*m_target.modulo);
    writer.setStepHook(m_hook);
    try {
        writer.write(*m_target.set, input);
    } catch (const Error &error) {
        // Nothing was written; the order form keeps its work.
        dialogs::error(QStringLiteral("Erro"),
                       workshop ? autoFailureText() : failureText() + error.text());
        reject();
        return;
    }
    // From here on the order is closed in the database. The callback gets this dialog while it is
    // still open, and the order form is told afterwards, just before the dialog is accepted.
    if (m_services.afterCommit)
        m_services.afterCommit(this);
    if (m_target.setFinalizada)
        m_target.setFinalizada(true);
    accept();
}

// Ticking is free; clearing the tick needs the log-in. If it is refused or no log-in service is
// set, the tick is put back with signals blocked, so that repair raises no second toggled.
void Tfrmos_fechamento::caixaToggled(bool on)
{
    if (on)
        return;
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Caixa"), 4)) {
        const QSignalBlocker block(m_rcaixa);
        m_rcaixa->setChecked(true);
    }
}

} // namespace kd::serviceorders
