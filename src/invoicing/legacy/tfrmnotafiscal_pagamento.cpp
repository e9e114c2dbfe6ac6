/*
 * Seeds a set of amount boxes from the draft and any stored row, then turns them into a
 * LegacyPayment. The text in the boxes is the working state: recompute() parses it into m_soma and
 * m_diferenca, and Confirmar() parses it again before filling m_payment. Confirming checks the
 * numbers first, then the split, the customer's credit and the change, and a refusal at any step
 * leaves the dialog open. Both ways of finishing set bFinalizado and accept, while cancelling does
 * neither, so payment() is meaningful only once bFinalizado is true.
 */
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"

#include "frame/datamodule.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/numberboxes.h"
#include "receivables/customercredit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::invoicing {

namespace {

// Position is the payment kind: rdinheiro is 0 and rboleto 8. recompute() and closingCheck() both
// take their order from here, which keeps them in step, and each name needs a box of the same name
// in closingCheck().
const char *const kPaymentAmounts[] = {"rdinheiro",   "rchequeav",  "rchequeap",
                                       "rcartaocred", "rcartaodeb", "rcrediario",
                                       "rconvenio",   "routros",    "rboleto"};

QString paymentMoney(double v)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), v);
}

} // namespace

// The services and the draft are held by reference and used again by creditAllowed(), so both must
// outlive the dialog. The stored row is read only here.
Tfrmnotafiscal_pagamento::Tfrmnotafiscal_pagamento(LegacyInvoiceServices &services,
                                                   const LegacyInvoiceDraft &draft,
                                                   const QVariantMap &stored, QWidget *owner)
    : QDialog(owner)
    , m_services(services)
    , m_draft(draft)
    , m_check(closingCheck())
{
    setWindowTitle(QStringLiteral("NFE | Pagamento"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const auto edit = [this, form](const char *name, const QString &label, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        ui::makeNumberBox(e, label, text::NumberRule::amount());
        form->addRow(label, e);
        m_edits.insert(QString::fromLatin1(name), e);
        return e;
    };
    for (const sales::ClosingCheck::Box &box : m_check.boxes()) {
        const bool sum = qstrcmp(box.field, "rsubtotal") == 0 || qstrcmp(box.field, "rtotal") == 0;
        QLineEdit *e = edit(box.field, box.caption, sum);
        // Only payment boxes feed the sums. The total is filled once below, and the discount and
        // surcharge boxes do not enter recompute().
        if (m_check.kind(box.field) >= 0)
            connect(e, &QLineEdit::editingFinished, this, [this] { recompute(); });
    }
    m_rsoma = new QLabel(this);
    m_rsoma->setObjectName(QStringLiteral("rsoma"));
    form->addRow(QStringLiteral("SOMATÓRIO:"), m_rsoma);
    m_rdiferenca = new QLabel(this);
    m_rdiferenca->setObjectName(QStringLiteral("rdiferenca"));
    form->addRow(QStringLiteral("DIFERENÇA:"), m_rdiferenca);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_bconfirmar = new QPushButton(QStringLiteral("F5 | Confirmar"), this);
    m_bconfirmar->setObjectName(QStringLiteral("bconfirmar"));
    auto *bsem = new QPushButton(QStringLiteral("F6 | Sem pagamento"), this);
    bsem->setObjectName(QStringLiteral("bsem_pagamento"));
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    for (QPushButton *b : {m_bconfirmar, bsem, bcancelar}) {
        // Push buttons in a QDialog are auto-default, so Enter in an amount box could otherwise
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(m_bconfirmar, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(bsem, &QPushButton::clicked, this, [this] { SemPagamento(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_edits.value(QStringLiteral("rdesconto1")), &QLineEdit::editingFinished, this,
            [this] { descontoLeft(true); });
    connect(m_edits.value(QStringLiteral("rdesconto2")), &QLineEdit::editingFinished, this,
            [this] { descontoLeft(false); });

    const double produtos = draft.number(QStringLiteral("VALOR_PRODUTOS"));
    setAmount("rsubtotal", text::Money::fromDouble(produtos));
    setAmount("rtotal", text::Money::fromDouble(draft.number(QStringLiteral("TOTAL_NOTA"))));
    text::Money desconto = text::Money::fromDouble(draft.number(QStringLiteral("DESCONTO")));
    if (!stored.isEmpty()) {
        const auto v = [&stored](const char *c) {
            return text::Money::fromDouble(stored.value(QString::fromLatin1(c)).toDouble());
        };
        setAmount("rdinheiro", v("FORMA_DINHEIRO"));
        // Confirmar() adds both cheque boxes into one figure, 50.00 and 30.00 as 80.00. The stored
        // row likewise has one cheque column, shown whole in this box.
        setAmount("rchequeap", v("FORMA_CHEQUE"));
        setAmount("rcartaocred", v("FORMA_CARTAO_CRED"));
        setAmount("rcartaodeb", v("FORMA_CARTAO_DEB"));
        setAmount("rcrediario", v("FORMA_CREDIARIO"));
        setAmount("rconvenio", v("FORMA_CONVENIO"));
        setAmount("routros", v("FORMA_OUTROS"));
        setAmount("rboleto", v("FORMA_BOLETO"));
        desconto += v("DESCONTO");
        setAmount("racrescimo2", v("ACRESCIMO"));
    }
    // setText() does not emit editingFinished, so the percentage and the sums must be worked out
    // explicitly here. A discount of 25.00 on products of 200.00 gives 25 * 100 / 200 = 12.50
    // percent; products of zero give 0 instead of a division by zero.
    setAmount("rdesconto2", desconto);
    m_edits.value(QStringLiteral("rdesconto1"))
        ->setText(paymentMoney(produtos != 0 ? desconto.toDouble() * 100 / produtos : 0));
    recompute();
    m_edits.value(QStringLiteral("rdesconto2"))->setFocus();
}

// The constructor makes a form row from each entry and files its edit under the field name, so
// renaming a field also means changing kPaymentAmounts and the amount() and setAmount() calls.
// Being static, it needs no open dialog.
sales::ClosingCheck Tfrmnotafiscal_pagamento::closingCheck()
{
    const auto amount = text::NumberRule::amount();
    return sales::ClosingCheck(
        {{"rsubtotal", QStringLiteral("Subtotal:"), amount},
         {"rdesconto1", QStringLiteral("Desconto %:"), amount},
         {"rdesconto2", QStringLiteral("Desconto R$:"), amount},
         {"racrescimo1", QStringLiteral("Acréscimo %:"), amount},
         {"racrescimo2", QStringLiteral("Acréscimo R$:"), amount},
         {"rtotal", QStringLiteral("Total:"), amount},
         {"rdinheiro", QStringLiteral("Dinheiro/Outros:"), amount},
         {"rchequeav", QStringLiteral("Cheque à Vista:"), amount},
         {"rchequeap", QStringLiteral("Cheque a Prazo:"), amount},
         {"rcartaocred", QStringLiteral("Cartão de Crédito:"), amount},
         {"rcartaodeb", QStringLiteral("Cartão de Débito:"), amount},
         {"rcrediario", QStringLiteral("Crediário:"), amount},
         {"rconvenio", QStringLiteral("Convênio:"), amount},
         {"routros", QStringLiteral("Outros"), amount},
         {"rboleto", QStringLiteral("Boleto"), amount}},
        {std::begin(kPaymentAmounts), std::end(kPaymentAmounts)},
        {{},
         QStringLiteral("Os lançamentos em crediário/convênio não pode ultrapassar "
                        "o valor total da venda! Favor verificar!"),
         QStringLiteral("O Somatório dos valores pagos é inferior ao total da venda!"),
         QStringLiteral("Não é possível efetuar pagamento de convênio em "
                        "conjunto com crediário! Favor verificar"),
         QStringLiteral("Os valores informados nas formas de pagamento não "
                        "confere com o valor total desta venda! Favor verificar!")});
}

// recompute() and descontoLeft() catch the error for a bad number; Confirmar() does not, and
// relies on checkNumberBoxes() having passed first.
text::Money Tfrmnotafiscal_pagamento::amount(const char *name) const
{
    return ui::boxMoney(m_edits.value(QString::fromLatin1(name)));
}

// Changes the text only: m_soma and m_diferenca stay as they were until recompute() runs.
void Tfrmnotafiscal_pagamento::setAmount(const char *name, text::Money v)
{
    m_edits.value(QString::fromLatin1(name))->setText(paymentMoney(v.toDouble()));
}

void Tfrmnotafiscal_pagamento::recompute()
{
    // A box that holds no number leaves the sums as they were; confirming refuses it.
    sales::ClosingAmounts amounts(int(std::size(kPaymentAmounts)));
    // Every box is read into the local amounts before a member changes, so a bad box halfway
    // through cannot leave a sum and a difference that disagree.
    try {
        amounts.setTotal(amount("rtotal"));
        for (int kind = 0; kind < amounts.kinds(); ++kind)
            amounts.setPayment(kind, amount(kPaymentAmounts[kind]));
    } catch (const text::NumberError &) {
        return;
    }
    m_soma = amounts.paid();
    m_diferenca = amounts.owed();
    m_rsoma->setText(paymentMoney(m_soma.toDouble()));
    m_rdiferenca->setText(paymentMoney(m_diferenca.toDouble()));
}

// Keeps the two discount boxes in step, with the one just left as the source. On a subtotal of
// 200.00, 10 percent puts 20.00 in rdesconto2, and 20.00 typed there puts 10.00 in rdesconto1.
void Tfrmnotafiscal_pagamento::descontoLeft(bool percent)
{
    try {
        sales::ClosingAmounts amounts;
        amounts.setSubtotal(amount("rsubtotal"));
        QLineEdit *rdesconto1 = m_edits.value(QStringLiteral("rdesconto1"));
        if (percent)
            setAmount("rdesconto2", amounts.ofSubtotal(ui::boxNumber(rdesconto1)));
        else
            rdesconto1->setText(paymentMoney(amounts.percentOfSubtotal(amount("rdesconto2"))));
    } catch (const text::NumberError &) {
        // Left as typed: confirming refuses it by its caption.
    }
}

// True lets Confirmar() go on. A blocked customer is refused outright; one under observation needs
// a yes and must still pass the limit check.
bool Tfrmnotafiscal_pagamento::creditAllowed(text::Money crediario)
{
    db::Connection &c = m_services.modulo.Conexao;
    // Any setting but 1, including a null that toInt() reads as 0, skips the whole check, the
    // blocked state too.
    if (db::scalar(c, db::Dialect(c).firstRows(
                          QStringLiteral("select VENDA_LIMITE_CLIENTE from c000001"), 1))
            .toInt()
        != 1)
        return true;
    const QString customer = m_draft.text(QStringLiteral("CODCLIENTE"));
    const receivables::CustomerCredit credit = receivables::readCustomerCredit(c, customer);
    if (credit.state == 3) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Cliente com crédito bloqueado! Não será possível "
                                      "prosseguir com o fechamento!"));
        return false;
    }
    if (credit.state == 2) {
        QString text = QStringLiteral("Cliente está com cadastro em observação: \n");
        QSqlQuery q = db::exec(
            c, QStringLiteral("select OBS1, OBS2, OBS3, OBS4 from c000007 where CODIGO = ?"),
            {customer});
        // Without a customer row the question is still asked, just without the notes.
        if (q.next())
            for (int i = 0; i < 4; ++i)
                text += q.value(i).toString().trimmed() + QLatin1Char('\n');
        text += QStringLiteral("\nDeseja prosseguir com a venda?");
        if (dialogs::question(QStringLiteral("Crédito em Observação"), text,
                              dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            != dialogs::Button::Yes)
            return false;
    }
    // The limit left now, from what the customer owes, not a figure kept since the last sale.
    if (credit.limit != 0 && crediario > text::Money::fromDouble(credit.available())) {
        // Reached only with a non-zero limit and an amount strictly above what is left: with
        // 500.00 available, 500.00 passes unasked and 500.01 comes here. A yes is not enough, as
        // authorisation follows.
        if (dialogs::question(QStringLiteral("Atenção"),
                              QStringLiteral("Este cliente possue um limite disponível de:\n ---> "
                                             "R$ %1  <--- \nÉ necessário autorização para "
                                             "prosseguir! \nDeseja continuar?")
                                  .arg(paymentMoney(credit.available())),
                              dialogs::Button::Yes | dialogs::Button::No)
            != dialogs::Button::Yes)
            return false;
        // An unset callback counts as a refusal, and testing it first avoids calling an empty
        // function.
        if (!m_services.autentica || !m_services.autentica(QStringLiteral("Liberar venda"), 3)) {
            dialogs::error(QStringLiteral("Aviso"),
                           QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            return false;
        }
    }
    return true;
}

// Returns true when the dialog was accepted, and false when something was refused and it stays
// open.
bool Tfrmnotafiscal_pagamento::Confirmar()
{
    // What was typed counts even when no field was left; a box that holds no number (or a
    // negative) is refused by its caption and nothing is confirmed.
    if (!ui::checkNumberBoxes(this))
        return false;
    recompute();
    const text::Money total = amount("rtotal");
    // With nothing entered, the whole total is taken as cash: a total of 150.00 fills rdinheiro
    // with 150.00. The second recompute() is needed to bring that into m_soma.
    if (m_soma.isZero()) {
        setAmount("rdinheiro", total);
        recompute();
    }
    // Still zero after the total went into cash means that the total itself is zero.
    if (m_soma.isZero()) {
        dialogs::warning(
            QStringLiteral("Atenção"),
            QStringLiteral("Sem pagamento informado, será salvo como SEM PAGAMENTO."));
        SemPagamento();
        return true;
    }
    sales::ClosingAmounts amounts;
    m_check.read(
        [this](const char *field) { return m_edits.value(QString::fromLatin1(field))->text(); },
        amounts);
    // The || stops at the first refusal, so the user sees one message at a time.
    if (sales::showRefusal(this, m_check.overTerms(amounts))
        || sales::showRefusal(this, m_check.shortfall(amounts)))
        return false;
    const text::Money crediario = amount("rcrediario"), convenio = amount("rconvenio");
    // A convênio amount alone skips this block: the clash of both terms needs a crediário amount,
    // and the credit check covers crediário only.
    if (crediario > text::Money()) {
        if (sales::showRefusal(this, m_check.bothTerms(amounts)))
            return false;
        if (!creditAllowed(crediario)) {
            m_edits.value(QStringLiteral("rcrediario"))->setFocus();
            return false;
        }
    }
    // The change comes out of the cash only: an excess beyond it is refused, so neither the
    // cash nor the down payment goes negative.
    if (sales::showRefusal(this, m_check.changeFromCash(amounts)))
        return false;
    const text::Money dinheiro = amount("rdinheiro");
    const text::Money troco = amounts.change();
    // Starting from an empty value drops whatever an earlier run left behind.
    m_payment = {};
    m_payment.dinheiro = dinheiro;
    m_payment.troco = troco;
    m_payment.cheque = amount("rchequeav") + amount("rchequeap");
    m_payment.cartaoCred = amount("rcartaocred");
    m_payment.cartaoDeb = amount("rcartaodeb");
    m_payment.crediario = crediario;
    m_payment.convenio = convenio;
    m_payment.outros = amount("routros");
    m_payment.boleto = amount("rboleto");
    // This is the sum handed over, not the invoice total: 100.00 in cash on an invoice of 80.00
    // gives 100.00 here and in dinheiro, with 20.00 as troco.
    m_payment.total = m_soma;
    m_payment.desconto = amount("rdesconto2");
    m_payment.acrescimo = amount("racrescimo2");
    // Set before accept(), so code reacting to the dialog's signals already finds the finished
    // payment.
    bFinalizado = true;
    accept();
    return true;
}

// Reads no box, so it works even when one holds no number; typed amounts, discount and surcharge
// are all dropped.
void Tfrmnotafiscal_pagamento::SemPagamento()
{
    m_payment = {};
    m_payment.semPagamento = true;
    bFinalizado = true;
    accept();
}

// Other keys go to QDialog, whose own handling of Escape rejects the dialog.
void Tfrmnotafiscal_pagamento::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        Confirmar();
        return;
    case Qt::Key_F6:
        SemPagamento();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kd::invoicing
