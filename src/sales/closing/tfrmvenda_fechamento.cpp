/*
 * Closes a counter sale: the window takes the discount, the increase and the amounts per form of
 * payment, checks them, and hands one SaleDescriptor to SaleWriter, which stores the sale. Leaving
 * a box recalculates the amounts; confirming goes from bgravarClick to confirm, then
 * runSubWindows, descriptor, the writer and at last afterCommit with the printouts. The boxes
 * themselves hold the amounts, and the sub-windows pass their answers back through fields of the
 * data module, so the order of clearing, opening and reading matters. A refusal on the way returns
 * false and leaves the window open with what was typed.
 */
#include "sales/closing/tfrmvenda_fechamento.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "receivables/tfrmvenda_contasreceber.h"
#include "sales/closing/closingparts.h"
#include "sales/closing/tradebills.h"
#include "sales/counter/reporterrors.h"
#include "sales/counter/tfrmformas.h"
#include "sales/counter/tfrmvenda.h"
#include "sales/counter/tfrmvenda_obs.h"
#include "salesdocs/delivery/deliveryprint.h"
#include "salesdocs/delivery/tfrmvenda_entrega.h"
#include "salesdocs/printing/tfrmvenda_impressaocp.h"
#include "treasury/bank/tfrmcheque_avulso.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/currentregister.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::sales {

namespace {

// The order is shared by position: the constructor lays out payments[0] to payments[7] by it,
// closingCheck pairs its captions with it, and kCash is an index into it. Moving a name means
// moving the others too, or amounts appear under the wrong caption.
const char *const kPaymentFields[] = {"rdinheiro",  "rchequeav",  "rchequeap", "rcartaocred",
                                      "rcartaodeb", "rcrediario", "rconvenio", "rfinanceira"};
const int kCash = 0; // rdinheiro: the change comes out of it

// The fields an instalment plan stands for; the others are paid at the counter.
bool isPlannedField(const char *name)
{
    // The names are plain C strings, so qstrcmp compares their text; == would compare only the
    // pointers.
    return qstrcmp(name, "rcrediario") == 0 || qstrcmp(name, "rconvenio") == 0;
}

} // namespace

// Filled by the constructor from c000001. Without a row there these defaults stand: no card
// brands, no limit check, no cheque window and no deliveries.
struct Tfrmvenda_fechamento::Config
{
    bool cadastroCartao = false;
    // A percentage, compared with m_desconto1 when confirming. Zero switches the check off instead
    // of forbidding discounts.
    double descontoTotalNota = 0.0;
    bool limiteCliente = false;
    bool cadastroCheque = false;
    bool controlaEntrega = false;
    QString portaImpressora;
    // Kept trimmed and in capitals: exactly "LASER" takes the laser report, and whatever else
    // stands here sends text to portaImpressora.
    QString tipoDuplicata;
    QString imprimeDuplicata;
};

// Builds the widgets first, then the connections, then reads the configuration and the work
// table's total. The parameter services has been moved from, so the code uses m_services. The
// order counts: loadBrands needs the configuration, and recomputeSums needs the boxes with the
// total already in them.
Tfrmvenda_fechamento::Tfrmvenda_fechamento(ClosingServices services, Tfrmvenda &sale,
                                           QWidget *owner)
    : QDialog(owner)
    , ClosingBoxes(this, {std::begin(kPaymentFields), std::end(kPaymentFields)},
                   [](const QLineEdit *box) { return ui::boxMoney(box); })
    , m_services(std::move(services))
    , m_sale(sale)
    , m_writer(m_services.modulo)
    , m_config(std::make_unique<Config>())
    , m_check(closingCheck())
{
    setObjectName(QStringLiteral("frmvenda_fechamento"));
    setWindowTitle(QStringLiteral("PEDIDO DE VENDA | Fechamento"));
    // afterCommit reaches the delivery note only through this member, so another printer can take
    // its place without a change there.
    m_notePrinter = [this](const salesdocs::DeliveryContext &context,
                           const QList<salesdocs::DeliveryLine> &lines, int layout,
                           int copies) { printSaleDeliveryNote(context, lines, layout, copies); };

    auto *form = new QGridLayout;
    int row = 0;
    // Takes row by reference, so each call fills the next grid line. The optional widgets go to
    // columns 2 and 3, which is where the card lines put their brand and their number of parts.
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr,
                      QWidget *extra2 = nullptr) {
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(field, row, 1);
        if (extra)
            form->addWidget(extra, row, 2);
        if (extra2)
            form->addWidget(extra2, row, 3);
        ++row;
    };
    QLineEdit *rsubtotal = cash::makeAmountView(this, QStringLiteral("rsubtotal"));
    const auto [rdesconto1, rdesconto2, racrescimo1, racrescimo2] = makeAdjustBoxes();
    QLineEdit *rtotal = cash::makeAmountView(this, QStringLiteral("rtotal"));
    addRow(QStringLiteral("Subtotal:"), rsubtotal);
    addRow(QStringLiteral("Desconto:"), rdesconto1, rdesconto2);
    addRow(QStringLiteral("Acréscimo:"), racrescimo1, racrescimo2);
    addRow(QStringLiteral("Total:"), rtotal);

    // Created in the order of kPaymentFields, which the fixed indexes below rely on.
    QList<QLineEdit *> payments;
    for (const char *name : kPaymentFields)
        payments << cash::makeAmountEdit(this, QString::fromLatin1(name));
    m_cbCredito = new QComboBox(this);
    m_cbCredito->setObjectName(QStringLiteral("cb_credito"));
    m_cbDebito = new QComboBox(this);
    m_cbDebito->setObjectName(QStringLiteral("cb_debito"));
    m_spinCredito = new QSpinBox(this);
    m_spinCredito->setObjectName(QStringLiteral("spin_credito"));
    m_spinDebito = new QSpinBox(this);
    m_spinDebito->setObjectName(QStringLiteral("spin_debito"));
    for (QSpinBox *spin : {m_spinCredito, m_spinDebito}) {
        // The minimum of 1 means that a card payment cannot be passed on with zero parts.
        spin->setRange(1, 100);
        spin->setPrefix(QStringLiteral("parc: "));
    }
    // The boxes are looked up by name, so this comes after they have been created. Read-only views
    // are skipped, as nobody types in them.
    for (const ClosingCheck::Box &box : m_check.boxes()) {
        if (QLineEdit *e = edit(box.field); e && !e->isReadOnly())
            ui::makeNumberBox(e, box.caption, box.rule);
    }
    addRow(QStringLiteral("Dinheiro/Outros:"), payments[0]);
    addRow(QStringLiteral("Cheque à Vista:"), payments[1]);
    addRow(QStringLiteral("Cheque à Prazo:"), payments[2]);
    addRow(QStringLiteral("Cartão de Crédito:"), payments[3], m_cbCredito, m_spinCredito);
    addRow(QStringLiteral("Cartão de Débito:"), payments[4], m_cbDebito, m_spinDebito);
    addRow(QStringLiteral("Crediário:"), payments[5]);
    addRow(QStringLiteral("Convênio:"), payments[6]);
    addRow(QStringLiteral("Financeira:"), payments[7]);
    addRow(QStringLiteral("SOMATÓRIO:"), cash::makeAmountView(this, QStringLiteral("rsoma")));
    addRow(QStringLiteral("DIFERENÇA:"), cash::makeAmountView(this, QStringLiteral("rdiferenca")));

    // The agreement's customer and discount: shown, not stored.
    m_pconvenio = new QFrame(this);
    m_pconvenio->setObjectName(QStringLiteral("pconvenio"));
    m_pconvenio->setFrameShape(QFrame::StyledPanel);
    auto *agreement = new QFormLayout(m_pconvenio);
    // The object names are plain ASCII, but a caption such as "Convênio:" is not, so captions go
    // through fromUtf8. An empty caption puts the name field under its code without a label of its
    // own.
    for (const auto &[name, caption] :
         {std::pair{"econvenio_codcliente", "Cliente:"}, std::pair{"econvenio_cliente", ""},
          std::pair{"econvenio_codconvenio", "Convênio:"}, std::pair{"econvenio_convenio", ""},
          std::pair{"rconvenio_desconto", "Desconto:"},
          std::pair{"rconvenio_liquido", "Líquido:"}}) {
        auto *field = new QLineEdit(m_pconvenio);
        field->setObjectName(QString::fromLatin1(name));
        field->setReadOnly(true);
        agreement->addRow(QString::fromUtf8(caption), field);
    }
    auto *retirado = new QComboBox(m_pconvenio);
    retirado->setObjectName(QStringLiteral("convenio_combo"));
    agreement->addRow(QStringLiteral("RETIRADO POR:"), retirado);
    m_pconvenio->hide();

    m_bgravar = new QPushButton(QStringLiteral("F5 | Confirmar"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    m_bcancelar->setObjectName(QStringLiteral("bcancelar"));
    auto *bitbtn1 = new QPushButton(QStringLiteral("F8 | Obs."), this);
    bitbtn1->setObjectName(QStringLiteral("bitbtn1"));
    // In a QDialog a push button is auto-default, so Enter in a box could press it. Enter is used
    // here to move between the boxes and must not confirm or cancel the sale.
    for (QPushButton *button : {m_bgravar, m_bcancelar, bitbtn1})
        button->setAutoDefault(false);
    // bgravarClick throws on what confirm throws, and an exception must not leave a Qt slot, so
    // both ways into it, the button and F5, go through reportErrors.
    connect(m_bgravar, &QPushButton::clicked, this,
            [this] { reportErrors([&] { bgravarClick(); }); });
    connect(m_bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bitbtn1, &QPushButton::clicked, this, [this] { bitbtn1Click(); });

    const struct
    {
        const char *name;
        const char *text;
        QKeySequence key;
        std::function<void()> run;
    } menu[] = {
        {"CondicoesdePgto1", "Condições de Pgto", Qt::Key_F2,
         [this] { reportErrors([&] { openInstalments(); }); }},
        {"Gravar1", "Gravar", Qt::Key_F5,
         [this] {
             // The action stays enabled while a confirmation is running, so it has to look at the
             // button itself.
             if (m_bgravar->isEnabled())
                 reportErrors([&] { bgravarClick(); });
         }},
        {"Observacoes1", "Observações", Qt::Key_F8, [this] { bitbtn1Click(); }},
    };
    // There is no visible menu: adding the action to the window is what makes its shortcut work.
    // connect copies entry.run, so the local table may go when the constructor ends.
    for (const auto &entry : menu) {
        auto *action = new QAction(QString::fromUtf8(entry.text), this);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setShortcut(entry.key);
        connect(action, &QAction::triggered, this, entry.run);
        addAction(action);
    }

    connect(rdesconto1, &QLineEdit::editingFinished, this,
            &Tfrmvenda_fechamento::leaveDiscountPercent);
    connect(rdesconto2, &QLineEdit::editingFinished, this,
            &Tfrmvenda_fechamento::leaveDiscountValue);
    connect(racrescimo1, &QLineEdit::editingFinished, this,
            &Tfrmvenda_fechamento::leaveIncreasePercent);
    connect(racrescimo2, &QLineEdit::editingFinished, this,
            &Tfrmvenda_fechamento::leaveIncreaseValue);
    // The agreement's box has a slot of its own, which calls leavePayment first, so the sums are
    // refreshed whichever box is left.
    for (QLineEdit *payment : payments) {
        if (payment->objectName() == QLatin1String("rconvenio"))
            connect(payment, &QLineEdit::editingFinished, this,
                    &Tfrmvenda_fechamento::leaveAgreement);
        else
            connect(payment, &QLineEdit::editingFinished, this,
                    &Tfrmvenda_fechamento::leavePayment);
    }

    // Enter moves on: discount, increase, the payments, the brands to their part counters;
    // the finance company goes to "F5 | Confirmar".
    cash::moveOnEnter(rdesconto1, rdesconto2);
    cash::moveOnEnter(rdesconto2, racrescimo1);
    cash::moveOnEnter(racrescimo1, racrescimo2);
    cash::moveOnEnter(racrescimo2, payments[0]);
    for (int i = 0; i + 1 < payments.size(); ++i)
        cash::moveOnEnter(payments[i], payments[i + 1]);
    cash::moveOnEnter(payments.last(), m_bgravar);
    cash::moveOnEnter(m_cbCredito, m_spinCredito);
    cash::moveOnEnter(m_cbDebito, m_spinDebito);
    // The parts of the credit card lead on to the debit card's amount, and those of the debit card
    // to store credit, which are positions 4 and 5 of kPaymentFields.
    cash::moveOnEnter(m_spinCredito, payments[4]);
    cash::moveOnEnter(m_spinDebito, payments[5]);
    ui::installFocusColors(this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bitbtn1);
    buttons->addStretch();
    buttons->addWidget(m_bgravar);
    buttons->addWidget(m_bcancelar);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(m_pconvenio);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // The configuration, read once when the window opens.
    QSqlQuery config = db::exec(
        m_services.modulo.Conexao,
        QStringLiteral("select VENDA_CADASTRO_CARTAO, DESCONTO_TOTALNOTA, VENDA_LIMITE_CLIENTE, "
                       "VENDA_CADASTRO_CHEQUE, CONTROLA_ENTREGA, VENDA_PORTA_IMPRESSORA, "
                       "TIPO_DUPLICATA, IMPRIME_DUPLICATA from c000001"));
    // The columns are read by position, so a change in the select's list must be repeated in these
    // indexes.
    if (config.next()) {
        m_config->cadastroCartao = config.value(0).toInt() == 1;
        m_config->descontoTotalNota = config.value(1).toDouble();
        m_config->limiteCliente = config.value(2).toInt() == 1;
        m_config->cadastroCheque = config.value(3).toInt() == 1;
        m_config->controlaEntrega = config.value(4).toInt() == 1;
        m_config->portaImpressora = config.value(5).toString();
        m_config->tipoDuplicata = config.value(6).toString().trimmed().toUpper();
        m_config->imprimeDuplicata = config.value(7).toString();
    }
    loadBrands();
    // Subtotal and total start equal because no discount or increase has been given yet. The work
    // table's total is rounded to cents first, so that the payments can match it exactly.
    const double total = text::roundToCents(m_sale.workTable().totals().total);
    cash::setAmount(rsubtotal, total);
    cash::setAmount(rtotal, total);
    recomputeSums();
}

Tfrmvenda_fechamento::~Tfrmvenda_fechamento() = default;

// Without card registration the widgets are hidden and the lists stay empty, so descriptor passes
// empty brand codes on. Otherwise both lists get the same brands from c000013.
void Tfrmvenda_fechamento::loadBrands()
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_cbCredito, m_cbDebito, m_spinCredito, m_spinDebito})
        w->setVisible(m_config->cadastroCartao);
    if (!m_config->cadastroCartao)
        return;
    QSqlQuery brands = db::exec(m_services.modulo.Conexao,
                                QStringLiteral("select NUMERO, BANCO from c000013 "
                                               "where cartao_credito = 1 order by banco"));
    while (brands.next()) {
        const QString numero = brands.value(0).toString();
        bool ok = false;
        const int n = numero.trimmed().toInt(&ok);
        // Only the shown text is padded: a NUMERO of "7" appears as "007", and one that is not a
        // number appears as it is. The item's data keeps the value as read, and that is what goes
        // into the sale.
        const QString shown = ok ? QString::number(n).rightJustified(3, u'0') : numero;
        const QString entry = shown + QStringLiteral(" - ") + brands.value(1).toString();
        m_cbCredito->addItem(entry, numero);
        m_cbDebito->addItem(entry, numero);
    }
    // With at least one brand the first is chosen beforehand. An empty list stays at -1, which
    // confirm takes as no brand chosen and refuses when the card has an amount.
    m_cbCredito->setCurrentIndex(m_cbCredito->count() ? 0 : -1);
    m_cbDebito->setCurrentIndex(m_cbDebito->count() ? 0 : -1);
}

// Only the first showing moves the focus. When the window is shown again the user stays in the box
// being typed in.
void Tfrmvenda_fechamento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    edit("rdesconto1")->setFocus();
}

double Tfrmvenda_fechamento::percent(const char *field) const
{
    try {
        return ui::boxNumber(edit(field));
    } catch (const text::NumberError &) {
        // As an amount not typed yet: nothing until confirming refuses it by its caption.
        return 0.0;
    }
}

// The percentage leads and the value follows: 5 on a subtotal of 200.00 puts 10.00 in rdesconto2.
// m_desconto1 is kept as a member because confirm compares it with the discount limit and
// leaveAgreement adds it to the agreement's discount.
void Tfrmvenda_fechamento::leaveDiscountPercent()
{
    m_desconto1 = text::Arredondar(3, percent("rdesconto1"));
    edit("rdesconto1")->setText(percentText(m_desconto1));
    setValue("rdesconto2", amounts().ofSubtotal(m_desconto1).toDouble());
    recomputeTotal();
}

// The value leads here: 10.00 on a subtotal of 200.00 gives 5 per cent. The typed amount is shown
// again but not recalculated from the rounded percentage, so its cents stay as the user gave them.
void Tfrmvenda_fechamento::leaveDiscountValue()
{
    setValue("rdesconto2", value("rdesconto2"));
    const ClosingAmounts a = amounts();
    m_desconto1 = text::Arredondar(3, a.percentOfSubtotal(a.discount()));
    edit("rdesconto1")->setText(percentText(m_desconto1));
    recomputeTotal();
}

// The increase is taken on the subtotal, not on what the discount leaves: with a subtotal of
// 200.00, a discount of 10 per cent and an increase of 10 per cent are both 20.00.
void Tfrmvenda_fechamento::leaveIncreasePercent()
{
    m_acrescimo1 = text::Arredondar(3, percent("racrescimo1"));
    edit("racrescimo1")->setText(percentText(m_acrescimo1));
    setValue("racrescimo2", amounts().ofSubtotal(m_acrescimo1).toDouble());
    recomputeTotal();
}

void Tfrmvenda_fechamento::leaveIncreaseValue()
{
    setValue("racrescimo2", value("racrescimo2"));
    const ClosingAmounts a = amounts();
    m_acrescimo1 = text::Arredondar(3, a.percentOfSubtotal(a.increase()));
    edit("racrescimo1")->setText(percentText(m_acrescimo1));
    recomputeTotal();
}

void Tfrmvenda_fechamento::leavePayment()
{
    reshowPayments();
}

// Does more than refresh the sums only when the agreement has an amount and store credit has none,
// as the two cannot be used together. It then opens the instalments and fills the panel, which is
// shown only if both the customer's agreement and its row in c000071 are found.
void Tfrmvenda_fechamento::leaveAgreement()
{
    leavePayment();
    if (value("rconvenio") <= 0.0 || value("rcrediario") > 0.0)
        return;
    openInstalments();
    const QString customer = m_sale.session().header.clienteCodigo;
    QSqlQuery client = db::exec(m_services.modulo.Conexao,
                                QStringLiteral("select CODIGO, NOME, CODCONVENIO from c000007 "
                                               "where codigo = ?"),
                                {customer});
    const bool found = client.next();
    edit("econvenio_codcliente")->setText(found ? client.value(0).toString() : customer);
    edit("econvenio_cliente")->setText(found ? client.value(1).toString() : QString());
    // A customer who is not found and one whose code is only blanks are treated alike: as
    // belonging to no agreement.
    const QString convenio = found ? client.value(2).toString().trimmed() : QString();
    if (convenio.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção!"),
                         QStringLiteral("Este cliente não pertence a nenhum convênio!"));
        edit("rconvenio")->setFocus();
        return;
    }
    QSqlQuery agreement = db::exec(m_services.modulo.Conexao,
                                   QStringLiteral("select CODIGO, NOME, DESCONTO from c000071 "
                                                  "where codigo = ?"),
                                   {convenio});
    if (!agreement.next()) {
        dialogs::warning(QStringLiteral("Atenção!"), QStringLiteral("Convênio não encontrado!"));
        return;
    }
    edit("econvenio_codconvenio")->setText(agreement.value(0).toString());
    edit("econvenio_convenio")->setText(agreement.value(1).toString());
    // When the sale already has a final discount the user decides whether the agreement's is
    // added; any answer but Yes sets it to zero, and the net amount is then the window's total.
    double discount = agreement.value(2).toDouble();
    if (m_desconto1 > 0.0
        && dialogs::question(QStringLiteral("Atenção"),
                             QStringLiteral("Foi dado desconto no final desta venda! Acrescentar "
                                            "o desconto do convênio?"))
               != dialogs::Button::Yes)
        discount = 0.0;
    edit("rconvenio_desconto")->setText(percentText(discount));
    const double subtotal = value("rsubtotal").toDouble();
    // The two percentages are added, not applied one after the other: a subtotal of 200.00 with 5
    // from the agreement and 10 from the sale gives 200 - 200 * 15 / 100 = 170.00.
    const double liquido = discount != 0.0 ? subtotal - subtotal * (discount + m_desconto1) / 100.0
                                           : value("rtotal").toDouble();
    edit("rconvenio_liquido")
        ->setText(text::formatFloat(QStringLiteral("###,###,##0.00"), liquido));
    auto *retirado = findChild<QComboBox *>(QStringLiteral("convenio_combo"));
    // The box can be left more than once, so the list is rebuilt each time; otherwise the names
    // would pile up. "O MESMO" goes in first and so becomes the choice shown.
    retirado->clear();
    retirado->addItem(QStringLiteral("O MESMO"));
    QSqlQuery persons = db::exec(m_services.modulo.Conexao,
                                 QStringLiteral("select NOME from c000070 where codcliente = ? "
                                                "order by nome"),
                                 {customer});
    while (persons.next())
        retirado->addItem(persons.value(0).toString());
    m_pconvenio->show();
    recomputeSums();
}

void Tfrmvenda_fechamento::bitbtn1Click()
{
    m_sale.session().observacaoVenda = Tfrmvenda_obs::observacaoVenda(this);
}

// Opens the instalment window and brings its totals back into the payment boxes. True means that
// the user confirmed it; m_confirmado holds the same answer for runSubWindows.
bool Tfrmvenda_fechamento::openInstalments()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const SaleHeader &header = m_sale.session().header;
    // The payments typed beside store credit and agreement stay; the plan spreads what they
    // leave of the total (all of it when nothing else was typed).
    text::Money typed;
    for (const char *name : kPaymentFields) {
        if (!isPlannedField(name))
            typed += value(name);
    }
    // With a total of 300.00 and 100.00 typed in cash, the plan spreads 200.00. An amount already
    // in store credit or agreement is not subtracted, since the plan replaces it.
    const double planned = (value("rtotal") - typed).toDouble();
    receivables::Tfrmvenda_contasreceber window(
        modulo, receivables::PlanInput{header.vendaCodigo, header.vendaData, planned},
        [](QWidget *owner) { return TfrmFormas::tipoEntrada(owner, QStringLiteral("1")); }, this);
    // Cleared before the window opens, so that closing it without confirming counts as a refusal.
    m_confirmado = false;
    window.exec();
    // A new plan covers the whole planned amount, so the old store credit and agreement are
    // emptied before its totals are added; otherwise they would count twice. This happens even if
    // the window is then cancelled.
    if (window.planBuilt()) {
        setValue("rcrediario", 0.0);
        setValue("rconvenio", 0.0);
        recomputeSums();
    }
    if (!window.confirmed())
        return false;
    // A plan built here adds each kind to what was typed in its field; rows kept from an
    // earlier plan stand for their fields as they are.
    const receivables::SaleGridTotals &t = window.totals();
    const std::pair<const char *, double> sums[] = {
        {"rdinheiro", t.rdinheiro},   {"rchequeav", t.rchequeav},     {"rchequeap", t.rchequeap},
        {"rcartaodeb", t.rcartaodeb}, {"rcartaocred", t.rcartaocred}, {"rcrediario", t.rcrediario},
        {"rconvenio", t.rconvenio}};
    for (const auto &[name, sum] : sums) {
        // A kind the plan does not use is skipped, so that an amount typed in its box is not
        // overwritten with zero.
        if (text::roundToCents(sum) == 0.0)
            continue;
        // Say 100.00 of cash is typed on a total of 300.00, and a new plan has 50.00 of cash and
        // 150.00 of store credit. Cash becomes 100.00 + 50.00 = 150.00 and store credit 0 +
        // 150.00, which together make 300.00 again.
        const text::Money kept = window.planBuilt() ? value(name) : text::Money();
        setValue(name, kept + text::Money(sum));
    }
    // A count of zero means that the plan has no such card row; the counter then keeps what the
    // user chose.
    if (t.spin_debito > 0)
        m_spinDebito->setValue(t.spin_debito);
    if (t.spin_credito > 0)
        m_spinCredito->setValue(t.spin_credito);
    recomputeSums();
    m_confirmado = true;
    return true;
}

// True says only that the window was found and has run, not that the user confirmed it. The call
// is modal, so what the window left in the data module can be read as soon as this returns.
bool Tfrmvenda_fechamento::openByClassName(const QString &className)
{
    ui::FormRegistry *forms = m_services.forms;
    if (!forms || !forms->contains(className))
        return false;
    // Held by a unique_ptr although it is given this window as owner: it is destroyed on return
    // instead of staying until the closing ends. A QObject leaves its parent when deleted, so it
    // is not deleted twice.
    std::unique_ptr<QDialog> window(forms->create(className, this));
    if (!window)
        return false;
    window->exec();
    return true;
}

// The disabled button is the lock against confirming twice. The sub-windows run their own event
// loops, so F5 could arrive again while confirm is still at work. The button is enabled again on
// every way out, exceptions included, so that the user can correct and retry.
bool Tfrmvenda_fechamento::bgravarClick()
{
    if (!m_bgravar->isEnabled())
        return false;
    m_bgravar->setEnabled(false);
    bool written = false;
    try {
        written = confirm();
    } catch (...) {
        m_bgravar->setEnabled(true);
        throw;
    }
    m_bgravar->setEnabled(true);
    if (written)
        accept();
    return written;
}

// The steps depend on their order, as later ones read boxes that earlier ones have changed.
// Nothing is handed to the writer until runSubWindows, so a return of false before that leaves the
// sale open.
bool Tfrmvenda_fechamento::confirm()
{
    if (!ui::checkNumberBoxes(this))
        return false;
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // F5 does not take the focus away from the box being typed in, so its editingFinished may not
    // have run yet. Without this call rsoma could still show the sum from before the last amount.
    leavePayment();
    if (showRefusal(this, m_check.negativePayment(amounts())))
        return false;

    // 2. Nothing typed: all in cash.
    if (value("rsoma") == 0.0) {
        // Negative payments have been refused by now. Otherwise 50.00 and -50.00 would also add up
        // to zero and be taken for nothing typed.
        setValue("rdinheiro", value("rtotal"));
        recomputeSums();
    }
    // 3. The moment of the sale: the register's business date with the clock's time.
    const cash::CurrentRegister current(modulo);
    // Taken once and kept: descriptor puts it into the sale's header and the delivery note uses it
    // as its clock, so both show the same moment however long the sub-windows stay open.
    m_moment = QDateTime(current.businessDate(), m_services.clock());

    // 4. The card brands.
    if (m_config->cadastroCartao) {
        if (value("rcartaocred") > 0.0 && m_cbCredito->currentIndex() < 0) {
            dialogs::error(QStringLiteral("Atenção"),
                           QStringLiteral("Favor selecionar a bandeira do cartão de Crédito!"));
            m_cbCredito->setFocus();
            return false;
        }
        if (value("rcartaodeb") > 0.0 && m_cbDebito->currentIndex() < 0) {
            dialogs::error(QStringLiteral("Atenção"),
                           QStringLiteral("Favor selecionar a bandeira do cartão de Débito!"));
            m_cbDebito->setFocus();
            return false;
        }
    }
    // 5.
    modulo.lanc_codigo.clear();
    // These fields belong to the data module and outlive this window. Left uncleared, the finance
    // company of an earlier sale could be copied by descriptor into this one.
    modulo.lanc_codbanco.clear();
    modulo.lanc_bordero.clear();
    modulo.lanc_proposta.clear();
    modulo.lanc_data_pgto.clear();
    modulo.lanc_nome.clear();

    // 6. Store credit and agreement within the total; 7. less paid than the total.
    if (showRefusal(this, m_check.overTerms(amounts()))
        || showRefusal(this, m_check.shortfall(amounts())))
        return false;
    // 8. The discount limit.
    if (m_desconto1 > 0.0 && m_config->descontoTotalNota > 0.0
        && m_desconto1 > m_config->descontoTotalNota + 1e-9) {
        // The small tolerance in the comparison keeps a discount equal to the limit from being
        // refused by floating-point noise: with a limit of 10, 10 passes and 10.001 asks for
        // authorisation. Without an autentica service the answer is a refusal.
        if (!m_services.autentica || !m_services.autentica(QStringLiteral("Desconto Nota"), 3)) {
            dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
            return false;
        }
    }
    // 9.
    if (value("rcrediario") > 0.0 && !checkStoreCredit())
        return false;
    // 10. Change, only out of the cash tendered.
    ClosingAmounts amounts = this->amounts();
    // The shortfall has been refused above, so an amount still open here is change. With a total
    // of 80.00 and 100.00 tendered in cash, 20.00 is shown and the cash goes down to 80.00.
    // showAmounts writes the copy back to the boxes, which must happen before descriptor collects
    // the payments.
    if (!amounts.owed().isZero()) {
        if (showRefusal(this, m_check.changeFromCash(amounts)))
            return false;
        cash::Tfrmvenda_troco::mostrar(this, amounts.change().toDouble());
        amounts.giveChangeFrom(kCash);
        showAmounts(amounts);
    }
    // 11.
    m_confirmado = true;
    // m_confirmado is true at this point so that a sale without instalments gets through step 15;
    // only openInstalments or a cancelled plan turns it off again.
    return runSubWindows();
}

// Runs while the constructor is still initialising its members, before any widget exists, so it
// may use only constants. The boxes listed here serve twice: the constructor gives them their
// typing rules, and confirm has them checked.
ClosingCheck Tfrmvenda_fechamento::closingCheck()
{
    const char *const captions[] = {
        "Dinheiro/Outros:",  "Cheque à Vista:", "Cheque à Prazo:", "Cartão de Crédito:",
        "Cartão de Débito:", "Crediário:",      "Convênio:",       "Financeira:"};
    // Amounts may be typed below zero: a negative payment is refused by its own message.
    QList<ClosingCheck::Box> boxes{
        {"rsubtotal", QStringLiteral("Subtotal:"), text::NumberRule::signedAmount()},
        {"rdesconto1", QStringLiteral("Desconto %:"), text::NumberRule{3, true}},
        {"rdesconto2", QStringLiteral("Desconto:"), text::NumberRule::signedAmount()},
        {"racrescimo1", QStringLiteral("Acréscimo %:"), text::NumberRule{3, true}},
        {"racrescimo2", QStringLiteral("Acréscimo:"), text::NumberRule::signedAmount()},
        {"rtotal", QStringLiteral("Total:"), text::NumberRule::signedAmount()}};
    // Joins field and caption by index, so captions needs exactly one entry for each name in
    // kPaymentFields, in the same order.
    for (int i = 0; i < int(std::size(kPaymentFields)); ++i)
        boxes.append(
            {kPaymentFields[i], QString::fromUtf8(captions[i]), text::NumberRule::signedAmount()});
    return ClosingCheck(
        boxes, {std::begin(kPaymentFields), std::end(kPaymentFields)},
        {negativePaymentText(),
         QStringLiteral("Os lançamentos em crediário/convênio não pode ultrapassar "
                        "o valor total da venda! Favor verificar!"),
         shortfallText(),
         QStringLiteral("Não é possível efetuar pagamento de convênio em conjunto "
                        "com crediário! Favor verificar"),
         mismatchText()});
}

// The ban on store credit together with an agreement applies in every case. The customer's
// situation and limit are looked at only when the configuration asks for it, and a customer
// without a row in c000007 passes, as there is nothing to compare with.
bool Tfrmvenda_fechamento::checkStoreCredit()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if (showRefusal(this, m_check.bothTerms(amounts())))
        return false;
    if (!m_config->limiteCliente)
        return true;
    QSqlQuery client = db::exec(modulo.Conexao,
                                QStringLiteral("select SITUACAO, OBS1, OBS2, OBS3, OBS4, LIMITE "
                                               "from c000007 where codigo = ?"),
                                {m_sale.session().header.clienteCodigo});
    if (!client.next())
        return true;
    // Only 3 and 2 are treated specially: 3 stops the closing, and 2 shows the customer's notes
    // and asks, with No as the default button. Any other value, or an empty column, goes on to the
    // limit.
    const int situacao = client.value(0).toInt();
    if (situacao == 3) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Cliente com crédito bloqueado! Não será possível "
                                      "prosseguir com o fechamento!"));
        edit("rcrediario")->setFocus();
        return false;
    }
    if (situacao == 2) {
        const QString text = QStringLiteral("Cliente está com cadastro em observação: \r")
                             + client.value(1).toString() + u'\r' + client.value(2).toString()
                             + u'\r' + client.value(3).toString() + u'\r'
                             + client.value(4).toString() + QStringLiteral("\r\r")
                             + QStringLiteral("Deseja prosseguir com a venda?");
        if (dialogs::question(QStringLiteral("Crédito em Observação"), text,
                              dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            != dialogs::Button::Yes)
            return false;
    }
    // LIMITE only tells whether a limit applies, zero meaning none; the amount is compared with
    // what is still available in saldo_limite. With 120.00 available, store credit of 120.00
    // passes and 150.00 needs both a Yes and an authorisation.
    if (client.value(5).toDouble() != 0.0
        && value("rcrediario") > text::Money(modulo.saldo_limite)) {
        const QString text = QStringLiteral(
                                 "Este cliente possue um limite disponível de:\r ---> R$ ")
                             + m_sale.session().header.clienteLimite + QStringLiteral("  <--- ")
                             + u'\r' + QStringLiteral("É necessário autorização para prosseguir! ")
                             + u'\r' + QStringLiteral("Deseja continuar?");
        if (dialogs::question(QStringLiteral("Atenção"), text) != dialogs::Button::Yes)
            return false;
        if (!m_services.autentica || !m_services.autentica(QStringLiteral("Liberar venda"), 3)) {
            dialogs::error(QStringLiteral("Aviso"),
                           QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
            return false;
        }
    }
    return true;
}

// Collects what the sub-windows answer, then builds the descriptor, so that it already contains
// their results. The sale goes to the writer as the last step, after which only the printouts
// remain.
bool Tfrmvenda_fechamento::runSubWindows()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const SaleHeader &header = m_sale.session().header;
    // 12. Cheques, typed in their own window once it is registered and held for the sale's
    // unit of work.
    QList<bank::Cheque> cheques;
    if ((value("rchequeav") != 0.0 || value("rchequeap") != 0.0) && m_config->cadastroCheque) {
        // heldCheques receives just the registry and the owner, so the customer and the sale's
        // code have to be in the data module before the call.
        modulo.cheque_codcliente = header.clienteCodigo;
        modulo.cheque_coddocumento = header.vendaCodigo;
        cheques = bank::heldCheques(m_services.forms, this);
    }
    // 13. The finance company.
    if (value("rfinanceira") != 0.0) {
        // Emptied right before the window opens, so an empty code afterwards means that no company
        // was chosen, whether the user cancelled or the window is not registered. That is why the
        // result of openByClassName is not needed.
        modulo.lanc_codbanco.clear();
        openByClassName(QStringLiteral("Tfrmvenda_financeira"));
        if (modulo.lanc_codbanco.isEmpty()) {
            dialogs::error(QStringLiteral("Erro"), financeMissingText());
            return false;
        }
    }
    // 14. The instalments.
    if (value("rcrediario") != 0.0) {
        // The plan can change the payment boxes after the shortfall check in confirm, so the
        // difference is tested again. With a total of 300.00 and payments of 280.00 it is 20.00,
        // still short; below zero the payments exceed the total. A cancelled plan ends at step 15
        // without a message.
        if (!openInstalments())
            m_confirmado = false;
        else if (value("rdiferenca") > text::Money()) {
            dialogs::error(QStringLiteral("Erro"), shortfallText());
            return false;
        } else if (value("rdiferenca") < text::Money()) {
            dialogs::warning(QStringLiteral("Atenção"), mismatchText());
            return false;
        }
    }
    // 15.
    if (!m_confirmado)
        return false;

    // 16. What the customer takes now, then the one unit of work.
    SaleDescriptor sale = descriptor();
    sale.cheques = cheques;
    if (sale.recordDeliveries) {
        QList<salesdocs::DeliveryLine> lines;
        // The quantity sold goes into both quantity fields of the delivery line as the starting
        // point for the delivery window.
        for (const SaleLine &line : sale.items)
            lines << salesdocs::DeliveryLine{line.item,      line.codproduto, line.produto,
                                             line.numeracao, line.qtde,       line.qtde};
        salesdocs::TfrmVenda_Entrega delivery(
            modulo.Conexao, {header.vendaCodigo, header.clienteCodigo, header.vendaData}, lines,
            this);
        delivery.exec();
        sale.deliveries = delivery.lines();
        // -1 stands for no note wanted; afterCommit prints only from 0 upwards.
        m_noteLayout = delivery.printRequested() ? delivery.layout() : -1;
        m_noteCopies = delivery.copies();
    }
    // The work table's rows go in the same commit as the sale, so a failed write leaves them there
    // for another try. The writer may call this again after a lost race, so it must work through
    // tx alone and keep no count or other state of its own.
    m_writer.setInsideUnitOfWork(
        [this](db::Transaction &tx) { m_sale.workTable().discardClosed(tx); });
    // A failure is shown here and the window stays open, so the user can confirm again. Only
    // kd::Error is caught; other exceptions go up through bgravarClick, which enables the button
    // again.
    try {
        m_written = m_writer.write(sale);
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
        return false;
    }
    afterCommit(sale);
    return true;
}

// Gathers the sale from the session, the boxes, the data module, the instalment table and the work
// table. It must run after the sub-windows, since the finance fields and the plan's rows are their
// results.
SaleDescriptor Tfrmvenda_fechamento::descriptor()
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    const SaleSession &session = m_sale.session();
    SaleDescriptor sale;
    sale.variant = SaleVariant::Counter;
    sale.header = headerOf(session, modulo.Conexao);
    // Set after headerOf, so that the moment taken in confirm is the one that stands.
    sale.header.moment = m_moment;
    sale.header.coupon = modulo.numero_cupom;

    sale.payments = paymentSplit();
    const PaymentSplit &p = sale.payments;

    sale.registerCards = m_config->cadastroCartao;
    sale.credit = {m_cbCredito->currentData().toString(), m_spinCredito->value()};
    sale.debit = {m_cbDebito->currentData().toString(), m_spinDebito->value()};
    sale.finance.codbanco = modulo.lanc_codbanco;
    sale.finance.nome = modulo.lanc_nome;
    sale.finance.proposta = modulo.lanc_proposta;
    sale.finance.bordero = modulo.lanc_bordero;
    // Text that is not in this form, or no text, gives an invalid QDate instead of an error.
    sale.finance.dataPgto = QDate::fromString(modulo.lanc_data_pgto, QStringLiteral("dd/MM/yyyy"));

    if (p.crediario != 0.0 || p.convenio != 0.0) {
        // The plan's rows are read through econexao2, not the main connection, and are told apart
        // by terminal, so rows of another terminal do not get into this sale.
        QSqlQuery plan = db::exec(modulo.econexao2,
                                  QStringLiteral("select PRESTACAO, VENCIMENTO, VALOR, DOCUMENTO, "
                                                 "TIPO from cl00002 where terminal = ? "
                                                 "order by prestacao"),
                                  {session.terminal});
        while (plan.next())
            sale.instalments << receivables::PlanRow{
                plan.value(0).toInt(), plan.value(1).toDate(), plan.value(2).toDouble(),
                plan.value(3).toString(), plan.value(4).toString()};
        if (!sale.instalments.isEmpty())
            sale.downPaymentKind = sale.instalments.last().tipo;
    }
    sale.items = linesOf(m_sale.workTable());
    sale.recordDeliveries = m_config->controlaEntrega;
    // The branch query may be absent, closed or empty, or lack one of the columns. In each case
    // the descriptor keeps its own initial rate, so the closing does not fail over it.
    if (modulo.qrFilial && modulo.qrFilial->isOpen() && !modulo.qrFilial->isEmpty()) {
        if (modulo.qrFilial->hasField(QStringLiteral("PIS")))
            sale.pis = modulo.qrFilial->field(QStringLiteral("PIS")).asDouble();
        if (modulo.qrFilial->hasField(QStringLiteral("COFINS")))
            sale.cofins = modulo.qrFilial->field(QStringLiteral("COFINS")).asDouble();
    }
    return sale;
}

// The sale is stored by now and nothing here can take it back. The session is marked as finished
// before anything prints, and each printout handles its own kd::Error, so a failed receipt does
// not hold back the delivery note or the trade bills.
void Tfrmvenda_fechamento::afterCommit(const SaleDescriptor &sale)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    m_sale.session().vendaConcluida = true;
    // Set before the printouts because printTradeBills reads both the total and the number from
    // the data module.
    modulo.total_venda = sale.payments.total.toDouble();
    modulo.numero_nf = modulo.numero_cupom;
    // The printouts come after the commit; a failure there never touches the sale.
    try {
        // A printer set from outside takes the place of the notice window and gets the same
        // context, as returned by the writer.
        if (m_printer) {
            m_printer(m_written);
        } else {
            salesdocs::Tfrmvenda_impressaoCP notice(modulo, m_written, this);
            notice.exec();
        }
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
    if (m_noteLayout >= 0 && m_notePrinter) {
        try {
            m_notePrinter({sale.header.saleCode, sale.header.customer, sale.header.saleDate},
                          sale.deliveries, m_noteLayout, m_noteCopies);
        } catch (const kd::Error &failure) {
            dialogs::error(QStringLiteral("Erro"), failure.text());
        }
    }
    // The question stands last in the condition, so the user is asked only when the setting allows
    // it, store credit was used and the written sale has instalments to print.
    if (modulo.imprime_duplicata == QLatin1String("1") && sale.payments.crediario != 0.0
        && !m_written.prestacoes.isEmpty()
        && dialogs::question(QStringLiteral("Aviso"),
                             QStringLiteral("Deseja imprimir as duplicatas?"))
               == dialogs::Button::Yes)
        printTradeBills(m_written);
}

void Tfrmvenda_fechamento::printSaleDeliveryNote(const salesdocs::DeliveryContext &context,
                                                 const QList<salesdocs::DeliveryLine> &lines,
                                                 int layout, int copies)
{
    // Read after the commit: the note shows the sale as it was stored.
    salesdocs::DeliveryPrinter printer(m_services.modulo);
    // The sink and the preview are passed on only when they have been set; otherwise the printer
    // keeps its own.
    if (m_sinkFactory)
        printer.setSinkFactory(m_sinkFactory);
    if (m_previewRunner)
        printer.setPreviewRunner(m_previewRunner);
    printer.setProgramFolder(m_programFolder);
    // The note's clock is replaced before printing, and it holds a copy of m_moment, so it does
    // not depend on this window or on the time of printing.
    salesdocs::DeliveryNoteContext note = salesdocs::saleDeliveryNote(m_services.modulo, context,
                                                                      lines, copies);
    // The moment of the closing, as on the receipt.
    note.clock = [moment = m_moment] { return moment; };
    printer.printNote(note, layout);
}

// Chooses between the laser report and plain text by tipoDuplicata. Failures are shown here and
// not passed on, because the sale is already stored when this runs.
void Tfrmvenda_fechamento::printTradeBills(const salesdocs::SalePrintContext &sale)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    TradeBillData data{sale, modulo.numero_nf, modulo.total_venda};
    try {
        if (m_config->tipoDuplicata == QLatin1String("LASER")) {
            // An empty program folder means that none was set, and the program's own path is used.
            // The report is shown through m_previewRunner if there is one, else in its own preview
            // above this window.
            printLaserTradeBills(
                data, m_programFolder.isEmpty() ? os::programPath(QString()) : m_programFolder,
                [this](report::Report &bills) {
                    if (m_previewRunner)
                        m_previewRunner(bills);
                    else
                        bills.showPreview(this);
                });
            return;
        }
        // Reached by any type other than "LASER"; m_sinkFactory goes along so that the text can be
        // sent somewhere else than the configured port.
        printText(m_config->portaImpressora, dotMatrixTradeBills(data), m_sinkFactory);
    } catch (const textprint::PrintError &failure) {
        // PrintError gives its text through message() and kd::Error through text(), so each needs
        // a handler of its own.
        dialogs::error(QStringLiteral("Erro"), failure.message());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
}

} // namespace kd::sales
