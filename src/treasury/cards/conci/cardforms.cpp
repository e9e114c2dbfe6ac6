/*
 * Runs three dialogs around card receivables: typing in a card sale, changing an open one, and
 * taking its settlement. The first two share CardFields, whose boxes react as the user leaves
 * them: a code is turned into a name, and adminChosen() hands the administrator found to the
 * derived form. The sale entry writes its rows through the ledger in a transaction of its own; the
 * other two write no receivable and keep their result for the caller to read. buildFields() has to
 * run before a shared box is used, as the pointers are null until then.
 */
#include "treasury/cards/conci/cardforms.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/numberboxes.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/cards/tfrmxloc_cartao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kd::cards {

using namespace bank::detail;

namespace {

// The name takes the spare width; the code box and its button keep their own size.
QHBoxLayout *codeRow(QLineEdit *code, QPushButton *look, QLineEdit *name)
{
    auto *row = new QHBoxLayout;
    row->addWidget(code);
    row->addWidget(look);
    row->addWidget(name, 1);
    return row;
}

} // namespace

// The ledger draws its new codes through the data module. The lambda and m_modulo both hold a
// reference to it, so the data module has to outlive the form.
CardFields::CardFields(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_ledger(modulo.Conexao, [&modulo](const QString &t) { return modulo.codifica(t); })
{
}

// Runs apart from the constructor so that each derived form can name the fee itself. Call it once,
// before touching a shared box; it also installs the QVBoxLayout that the derived constructors
// cast back to and extend.
void CardFields::buildFields(const QString &feeCaption)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_banco = lineEdit(QStringLiteral("ebanco"), this, 10);
    auto *bbanco = button(QStringLiteral("bbanco"), QStringLiteral("..."), this);
    m_nomeBanco = readOnlyEdit(QStringLiteral("enome_banco"), this);
    form->addRow(QStringLiteral("Bandeira:"), codeRow(m_banco, bbanco, m_nomeBanco));
    m_dataPgto = dateBox(QStringLiteral("edata_pgto"), QStringLiteral("Dt.Recebimento:"), this);
    form->addRow(QStringLiteral("Dt.Recebimento:"), m_dataPgto);
    m_data = dateBox(QStringLiteral("edata"), QStringLiteral("Data:"), this);
    form->addRow(QStringLiteral("Data:"), m_data);
    m_cliente = lineEdit(QStringLiteral("ecliente"), this, 6);
    auto *bcliente = button(QStringLiteral("bcliente"), QStringLiteral("..."), this);
    m_nomeCliente = readOnlyEdit(QStringLiteral("enome_cliente"), this);
    form->addRow(QStringLiteral("Cliente:"), codeRow(m_cliente, bcliente, m_nomeCliente));
    m_valor = lineEdit(QStringLiteral("evalor"), this);
    form->addRow(QStringLiteral("Valor:"), m_valor);
    m_codvenda = lineEdit(QStringLiteral("ecodvenda"), this, 10);
    form->addRow(QStringLiteral("Venda Nº:"), m_codvenda);
    m_comissao = lineEdit(QStringLiteral("ecomissao"), this);
    form->addRow(feeCaption, m_comissao);
    m_liquido = lineEdit(QStringLiteral("eliquido"), this);
    form->addRow(QStringLiteral("Líquido a Receber:"), m_liquido);
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("combotipo"));
    m_tipo->addItems({QStringLiteral("CREDITO"), QStringLiteral("DEBITO")});
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    m_parcela = new QSpinBox(this);
    m_parcela->setObjectName(QStringLiteral("eparcela"));
    m_parcela->setRange(1, 100);
    form->addRow(QStringLiteral("Nº da Parcela:"), m_parcela);
    layout->addLayout(form);
    ui::makeNumberBox(m_valor, QStringLiteral("Valor:"), text::NumberRule::amount());
    ui::makeNumberBox(m_comissao, feeCaption, text::NumberRule::amount());
    ui::makeNumberBox(m_liquido, QStringLiteral("Líquido a Receber:"), text::NumberRule::amount());
    // Starts the three boxes at zero, so that fee and net can be worked out before the user has
    // filled them all.
    for (QLineEdit *e : {m_valor, m_comissao, m_liquido})
        e->setText(money(0));
    connect(bbanco, &QPushButton::clicked, this, &CardFields::chooseAdmin);
    connect(m_banco, &QLineEdit::editingFinished, this, &CardFields::leaveAdmin);
    // Emptying the box first sends leaveCustomer() down its look-up branch, whatever code was
    // there before.
    connect(bcliente, &QPushButton::clicked, this, [this] {
        m_cliente->clear();
        leaveCustomer();
    });
    connect(m_cliente, &QLineEdit::editingFinished, this, &CardFields::leaveCustomer);
    connect(m_comissao, &QLineEdit::editingFinished, this, &CardFields::leaveFee);
}

double CardFields::amount(QLineEdit *edit) const
{
    return ui::boxMoney(edit).toDouble();
}

void CardFields::leaveAdmin()
{
    const QString code = m_banco->text().trimmed();
    if (code.isEmpty()) {
        chooseAdmin();
        return;
    }
    if (std::optional<CardAdministrator> admin = m_ledger.administrator(code)) {
        // The ledger's form of the code replaces the typed one, so later reads of the box get the
        // registered number.
        m_banco->setText(admin->numero);
        m_nomeBanco->setText(admin->name);
        // Lets the derived form set what depends on the administrator, such as the receipt date;
        // the base version does nothing.
        adminChosen(*admin);
        return;
    }
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
    m_banco->clear();
    m_nomeBanco->clear();
    m_banco->setFocus();
}

void CardFields::chooseAdmin()
{
    // Cleared first so that a code left by an earlier look-up cannot be taken for this choice. If
    // it is still empty afterwards, both boxes end up empty and adminChosen() is not called.
    m_modulo.loc_retorno1.clear();
    Tfrmxloc_cartao look(m_modulo, this);
    look.exec();
    m_banco->setText(m_modulo.loc_retorno1);
    m_nomeBanco->clear();
    if (!m_modulo.loc_retorno1.isEmpty()) {
        // The look-up hands back a code, so the name, rates and days are read from the ledger.
        if (std::optional<CardAdministrator> admin = m_ledger.administrator(
                m_modulo.loc_retorno1)) {
            m_nomeBanco->setText(admin->name);
            adminChosen(*admin);
        }
    }
}

void CardFields::leaveCustomer()
{
    QString code = m_cliente->text().trimmed();
    bool number = false;
    const int n = code.toInt(&number);
    // A numeric code is padded to six digits: "42" becomes "000042", and "0" becomes "000000",
    // which opens the look-up below. Text that is no number is searched as typed.
    if (number)
        code = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    if (code.isEmpty() || code == QLatin1String("000000")) {
        // Both return fields are cleared so that a customer from an earlier look-up does not end
        // up in these boxes.
        m_modulo.loc_retorno1.clear();
        m_modulo.loc_retorno2.clear();
        lookups::Tfrmxloc_cliente look(m_modulo, this);
        look.exec();
        m_cliente->setText(m_modulo.loc_retorno1);
        m_nomeCliente->setText(m_modulo.loc_retorno2);
        return;
    }
    const QVariant name = db::scalar(
        m_modulo.Conexao, QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"), {code});
    // A null name counts as not registered, and both boxes are emptied so that no name stays
    // beside a refused code.
    if (name.isNull()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
        m_cliente->clear();
        m_nomeCliente->clear();
        return;
    }
    m_cliente->setText(code);
    m_nomeCliente->setText(name.toString());
}

void CardFields::leaveFee()
{
    try {
        // The net is overwritten each time: 100.00 with a fee of 2.50 gives 97.50. If either box
        // cannot be read, the net keeps its last value.
        m_liquido->setText(money(amount(m_valor) - amount(m_comissao)));
    } catch (const text::NumberError &) {
        // Worked out while typing: the box that is no amount is refused on confirming.
    }
}

// ---------------------------------------------------------------------------------------

Tfrm_conci_cartao_ficha::Tfrm_conci_cartao_ficha(frame::Tfrmmodulo &modulo, QWidget *owner)
    : CardFields(modulo, owner)
{
    setObjectName(QStringLiteral("Tfrm_conci_cartao_ficha"));
    setWindowTitle(QStringLiteral("Lançamento de Cartão"));
    // Has to come before the rest: the layout cast, the connection and the focus below need what
    // it creates.
    buildFields(QStringLiteral("Taxa Administrativa:"));
    auto *form = new QFormLayout;
    m_somatorio = readOnlyEdit(QStringLiteral("rsomatorio"), this);
    m_diferenca = readOnlyEdit(QStringLiteral("rdiferenca"), this);
    m_somatorio->setText(money(0));
    m_diferenca->setText(money(0));
    form->addRow(QStringLiteral("SOMATÓRIO:"), m_somatorio);
    form->addRow(QStringLiteral("DIFERENÇA:"), m_diferenca);
    // The cast holds because buildFields() installed a QVBoxLayout on this form.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addLayout(form);
    QPushButton *confirm = saveButtons(
        this, layout, [this] { return confirmar(); }, QStringLiteral("Confirmar"));
    confirm->setObjectName(QStringLiteral("bconfirmar"));
    formConventions(this);
    // Leaving the value reworks fee and net from the rate. Leaving the fee, connected in
    // buildFields(), reworks just the net, so a fee typed by hand stands until the value box is
    // left again.
    connect(m_valor, &QLineEdit::editingFinished, this, &Tfrm_conci_cartao_ficha::leaveValue);
    m_data->setFocus();
}

void Tfrm_conci_cartao_ficha::setSomatorio(double value)
{
    m_somatorio->setText(money(value));
}

void Tfrm_conci_cartao_ficha::setDiferenca(double value)
{
    m_diferenca->setText(money(value));
}

void Tfrm_conci_cartao_ficha::setSaleCode(const QString &code)
{
    m_codvenda->setText(code);
}

void Tfrm_conci_cartao_ficha::setCustomer(const QString &code)
{
    // Expects the code as stored, since it is neither padded nor checked here. An unknown code
    // stays in the box with an empty name; no message or look-up appears.
    m_cliente->setText(code);
    m_nomeCliente->setText(db::scalar(m_modulo.Conexao,
                                      QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"),
                                      {code})
                               .toString());
}

void Tfrm_conci_cartao_ficha::adminChosen(const CardAdministrator &admin)
{
    // Credit and debit have their own rate and waiting days, and the type selected at this moment
    // decides. The rate stays in m_rate for leaveValue(); the receipt date is counted from today.
    const bool credit = m_tipo->currentText() == QLatin1String("CREDITO");
    m_rate = credit ? admin.feeCredit : admin.feeDebit;
    m_dataPgto->setDate(QDate::currentDate().addDays(credit ? admin.daysCredit : admin.daysDebit));
}

void Tfrm_conci_cartao_ficha::leaveValue()
{
    double value = 0;
    try {
        value = amount(m_valor);
    } catch (const text::NumberError &) {
        return; // refused on confirming
    }
    // A value of 200.00 at a rate of 3 gives a fee of 6.00 and a net of 194.00. Until an
    // administrator is chosen m_rate is 0, so the fee is zero and the net equals the value.
    const double fee = m_rate > 0 && value > 0 ? text::Arredondar(2, value * m_rate / 100.0) : 0.0;
    m_comissao->setText(money(fee));
    m_liquido->setText(money(value - fee));
}

bool Tfrm_conci_cartao_ficha::confirmar()
{
    // Goes first because the amount() calls below throw on text that is no amount, and they stand
    // outside the try block.
    if (!ui::checkNumberBoxes(this) || !ui::checkRequiredDates({m_data, m_dataPgto}))
        return false;
    CardEntry entry;
    entry.admin = m_banco->text().trimmed();
    entry.adminName = m_nomeBanco->text();
    entry.firstReceipt = m_dataPgto->date();
    entry.saleDate = m_data->date();
    entry.customer = m_cliente->text().trimmed();
    entry.valor = amount(m_valor);
    entry.fee = amount(m_comissao);
    entry.liquido = amount(m_liquido);
    entry.saleCode = m_codvenda->text().trimmed();
    entry.tipo = m_tipo->currentText();
    entry.parts = m_parcela->value();
    // Rows without an administrator or an amount would be receivables of nobody.
    if (entry.admin.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar a cartao!"));
        m_banco->setFocus();
        return false;
    }
    // Tests the net, not the gross: a value of 10.00 with a fee of 10.00 is refused as well.
    if (entry.liquido <= 0) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar o valor!"));
        m_valor->setFocus();
        return false;
    }
    try {
        // One transaction covers all the parts; an error in any of them skips commit().
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_written = m_ledger.writeEntry(unitOfWork, entry);
        unitOfWork.commit();
    } catch (const kd::Error &e) {
        // The codes are already assigned if it is commit() that fails, so they are dropped:
        // written() must not name rows that were not committed.
        m_written.clear();
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    dialogs::information(QStringLiteral("Informação"), QStringLiteral("Procedimento Concluido!"));
    return true;
}

// ---------------------------------------------------------------------------------------

Tfrm_conci_cartao_alterar::Tfrm_conci_cartao_alterar(
    frame::Tfrmmodulo &modulo, const CardRow &row,
    std::function<void(const QString &, int)> userLog, QWidget *owner)
    : CardFields(modulo, owner)
    , m_userLog(std::move(userLog))
{
    setObjectName(QStringLiteral("Tfrm_conci_cartao_alterar"));
    setWindowTitle(QStringLiteral("CARTÃO | Alterar"));
    buildFields(QStringLiteral("Comissão:"));
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    QPushButton *confirm = saveButtons(
        this, layout, [this] { return confirmar(); }, QStringLiteral("Confirmar"));
    confirm->setObjectName(QStringLiteral("bconfirmar"));
    formConventions(this);
    // No rate is applied in this form: a new value keeps the fee as it stands and moves the net.
    connect(m_valor, &QLineEdit::editingFinished, this, &CardFields::leaveFee);
    // Keeps the two code boxes silent until the constructor ends. Their names come from the row
    // itself, with no query and no look-up.
    const QSignalBlocker b1(m_banco), b2(m_cliente);
    m_dataPgto->setDate(row.receiptDate);
    m_data->setDate(row.saleDate);
    m_banco->setText(row.banco);
    m_nomeBanco->setText(row.bandeira);
    m_cliente->setText(row.customer);
    m_nomeCliente->setText(row.customerName);
    m_valor->setText(money(row.valor));
    // A part such as "2/3" gives 2. Empty or unreadable text reads as 0 and is raised to 1, the
    // lowest number the spin box takes.
    m_parcela->setValue(std::max(1, row.parcela.section(QLatin1Char('/'), 0, 0).toInt()));
    m_codvenda->setText(row.saleCode);
    m_comissao->setText(money(row.comissao));
    m_liquido->setText(money(row.liquido));
    // The positions follow the order of the items in buildFields(). Text other than CREDITO is
    // shown as DEBITO.
    m_tipo->setCurrentIndex(row.tipo == QLatin1String("CREDITO") ? 0 : 1);
    // Emptied on opening and filled again by confirmar(), so a cancelled form does not leave an
    // earlier administrator code there.
    modulo.lanc_codbanco.clear();
}

void Tfrm_conci_cartao_alterar::adminChosen(const CardAdministrator &admin)
{
    // Moves just the receipt date, counted from today. Fee and net stay as they are, since this
    // form keeps no rate.
    const bool debit = m_tipo->currentText() == QLatin1String("DEBITO");
    m_dataPgto->setDate(QDate::currentDate().addDays(debit ? admin.daysDebit : admin.daysCredit));
}

bool Tfrm_conci_cartao_alterar::confirmar()
{
    // Also guards the boxMoney() calls below, which throw on text that is no amount.
    if (!ui::checkNumberBoxes(this) || !ui::checkRequiredDates({m_data, m_dataPgto}))
        return false;
    if (m_banco->text().trimmed().isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar a cartao!"));
        return false;
    }
    if (m_cliente->text().trimmed().isEmpty()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar o Cliente!"));
        return false;
    }
    // The callback may be empty, and then nothing is logged. It runs before m_change is set, so an
    // exception from it leaves the change unconfirmed.
    if (m_userLog)
        m_userLog(QStringLiteral("Alterou Mov.Cartao Credito Nr: ") + m_codvenda->text()
                      + QStringLiteral(" Cliente: ") + m_nomeCliente->text(),
                  2);
    // Carries the amounts, receipt date, type and part. The administrator, customer, sale date and
    // sale code are not in it; they go out through the lanc_ fields below.
    CardChange change;
    change.valor = ui::boxMoney(m_valor);
    change.comissao = ui::boxMoney(m_comissao);
    change.liquido = ui::boxMoney(m_liquido);
    change.receiptDate = m_dataPgto->date();
    change.tipo = m_tipo->currentText();
    change.parcela = m_parcela->value();
    m_change = change;
    // The pending-entry block stays filled for what reads it.
    const QString mask = QStringLiteral("#############0.00");
    m_modulo.lanc_codbanco = m_banco->text().trimmed();
    m_modulo.lanc_nome = m_nomeBanco->text();
    m_modulo.lanc_data_pgto = m_dataPgto->date().toString(QStringLiteral("dd/MM/yyyy"));
    m_modulo.lanc_data = m_data->date().toString(QStringLiteral("dd/MM/yyyy"));
    m_modulo.lanc_codcliente = m_cliente->text().trimmed();
    m_modulo.lanc_valor = change.valor.format(mask);
    m_modulo.lanc_comissao = change.comissao.format(mask);
    m_modulo.lanc_liquido = change.liquido.format(mask);
    m_modulo.lanc_codvenda = m_codvenda->text().trimmed();
    // The type travels in lanc_bordero and the part number in lanc_proposta, so code that reads
    // the block has to look for them there.
    m_modulo.lanc_bordero = change.tipo;
    m_modulo.lanc_proposta = QString::number(change.parcela);
    return true;
}

// ---------------------------------------------------------------------------------------

Tfrm_conci_Cartao_PGTO::Tfrm_conci_Cartao_PGTO(double liquido, double anticipationFee,
                                               QWidget *owner)
    : QDialog(owner)
    , m_liquido(liquido)
    , m_fee(anticipationFee)
{
    setObjectName(QStringLiteral("Tfrm_conci_Cartao_PGTO"));
    setWindowTitle(QStringLiteral("Pagamento | Baixa"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_data = dateBox(QStringLiteral("edata"), QStringLiteral("Data:"), this);
    form->addRow(QStringLiteral("Data:"), m_data);
    m_valor = lineEdit(QStringLiteral("evalor"), this);
    ui::makeNumberBox(m_valor, QStringLiteral("Valor Recebido:"), text::NumberRule::amount());
    // Starts from the row's net, the amount that applies while anticipation is not ticked.
    m_valor->setText(money(liquido));
    form->addRow(QStringLiteral("Valor Recebido:"), m_valor);
    m_antecipacao = new QCheckBox(QStringLiteral("Antecipação"), this);
    m_antecipacao->setObjectName(QStringLiteral("cantecipacao"));
    form->addRow(m_antecipacao);
    m_taxa = readOnlyEdit(QStringLiteral("etaxa"), this);
    m_taxa->setText(money(anticipationFee));
    form->addRow(QStringLiteral("Taxa de Antecipação:"), m_taxa);
    // The fee stays hidden until anticipation is ticked; setAnticipation() shows and hides it.
    m_taxa->setVisible(false);
    layout->addLayout(form);
    QPushButton *confirm = saveButtons(
        this, layout, [this] { return confirmar(); }, QStringLiteral("Confirmar"));
    confirm->setObjectName(QStringLiteral("bconfirmar"));
    formConventions(this);
    connect(m_antecipacao, &QCheckBox::toggled, this, &Tfrm_conci_Cartao_PGTO::setAnticipation);
}

void Tfrm_conci_Cartao_PGTO::setAnticipation(bool on)
{
    // This runs both from the box's toggled signal and from direct calls. Without the block,
    // setChecked() in a direct call would emit toggled and enter this method a second time.
    const QSignalBlocker block(m_antecipacao);
    m_antecipacao->setChecked(on);
    // Either way the received value is rewritten below, so an amount typed by hand is lost when
    // the box is ticked or unticked.
    m_taxa->setVisible(on);
    // Always from the row's net, so ticking twice never takes the fee twice.
    m_valor->setText(money(on ? CardLedger::anticipated(m_liquido, m_fee) : m_liquido));
}

bool Tfrm_conci_Cartao_PGTO::confirmar()
{
    text::Money value;
    try {
        value = ui::boxMoney(m_valor);
    } catch (const text::NumberError &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        m_valor->setFocus();
        return false;
    }
    // Zero and negative amounts are refused; a settlement has to bring money in.
    if (value <= text::Money()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar o valor!"));
        m_valor->setFocus();
        return false;
    }
    // A blank date gets its own message here, before the general date check.
    if (m_data->isBlank()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar a data!"));
        m_data->setFocus();
        return false;
    }
    if (!ui::checkRequiredDates({m_data}))
        return false;
    // Set after the checks have passed, so received() stays 0 until a confirmation succeeds.
    m_received = value.toDouble();
    return true;
}

QDate Tfrm_conci_Cartao_PGTO::date() const
{
    return m_data->date();
}

bool Tfrm_conci_Cartao_PGTO::anticipated() const
{
    return m_antecipacao->isChecked();
}

} // namespace kd::cards
