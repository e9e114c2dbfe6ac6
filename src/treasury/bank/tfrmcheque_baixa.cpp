/*
 * Moves a cheque from its present state to a chosen one. The cheque is loaded once, at
 * construction, and its state decides which options can be picked; choose() then shows the groups
 * the picked option needs. gravar() gathers the fields into a StateChange, has
 * ChequePortfolio::applied() work out the resulting cheque, and offers the bank movements and
 * writes the state inside one transaction. m_option, m_ownAccount and m_cheque carry the choice
 * from the event handlers to the save, so choose() must have accepted an option before gravar()
 * writes.
 */
#include "treasury/bank/tfrmcheque_baixa.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/tfrmloc_contacorrente.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/chequestates.h"
#include "treasury/bank/tfrmcontacorrente_lancamento2.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

Tfrmcheque_baixa::Tfrmcheque_baixa(frame::Tfrmmodulo &modulo, lookups::ReportServices *services,
                                   const QString &cheque, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_portfolio(modulo.Conexao, [&modulo](const QString &c) { return modulo.codifica(c); })
{
    setObjectName(QStringLiteral("Tfrmcheque_baixa"));
    setWindowTitle(QStringLiteral("CHEQUE | Baixa"));
    if (std::optional<Cheque> c = m_portfolio.load(cheque))
        m_cheque = *c;
    // The default confirmation counts as recorded only if the form was both accepted and reports
    // confirmed(). setConfirmation() swaps this step without touching the rest of the save.
    m_confirm = [this](const BankMovement &movement) {
        Tfrmcontacorrente_lancamento2 form(m_modulo, movement, m_services, this);
        return form.exec() == QDialog::Accepted && form.confirmed();
    };

    auto *layout = new QVBoxLayout(this);
    auto *motivo = new QGroupBox(QStringLiteral("Motivo da Baixa"), this);
    motivo->setObjectName(QStringLiteral("gmotivo"));
    auto *grid = new QGridLayout(motivo);
    const QList<int> disabled = disabledOptions(m_cheque.state);
    // The position in m_options is the option number: choose() indexes the list with it, so
    // buttons must be appended in option order. The grid fills downwards five to a column: option
    // 7 lands in row 7 % 5 = 2, column 7 / 5 = 1.
    for (int n = 0; n < kChequeOptions; ++n) {
        auto *r = new QRadioButton(chequeOptionCaption(n), motivo);
        r->setObjectName(QStringLiteral("opcao%1").arg(n));
        r->setEnabled(!disabled.contains(n));
        grid->addWidget(r, n % 5, n / 5);
        m_options << r;
        connect(r, &QRadioButton::clicked, this, [this, n] { choose(n); });
    }
    layout->addWidget(motivo);

    m_pdata = new QGroupBox(this);
    auto *dataForm = new QFormLayout(m_pdata);
    m_data = new ui::DateBox(QStringLiteral("Data:"), m_pdata);
    m_data->setObjectName(QStringLiteral("DATA_BAIXA"));
    m_data->setDate(QDate::currentDate());
    dataForm->addRow(QStringLiteral("Data:"), m_data);
    QLineEdit *destino = lineEdit(QStringLiteral("DESTINO"), m_pdata, 50);
    destino->setText(m_cheque.destino);
    dataForm->addRow(QStringLiteral("Destino:"), destino);
    QLineEdit *obs1 = lineEdit(QStringLiteral("OBS1"), m_pdata, 80);
    obs1->setText(m_cheque.obs1);
    QLineEdit *obs2 = lineEdit(QStringLiteral("OBS2"), m_pdata, 80);
    obs2->setText(m_cheque.obs2);
    dataForm->addRow(QStringLiteral("Observ.:"), obs1);
    dataForm->addRow(QString(), obs2);
    layout->addWidget(m_pdata);

    m_pconta = new QGroupBox(QStringLiteral("Conta Corrente:"), this);
    m_pconta->setObjectName(QStringLiteral("pconta"));
    auto *contaRow = new QHBoxLayout(m_pconta);
    QLineEdit *conta = lineEdit(QStringLiteral("CODCONTA"), m_pconta, 20);
    conta->setText(m_cheque.ownAccountNumber);
    // The account is kept twice: the field shows its number, m_ownAccount holds its code. gravar()
    // sends both, so whatever changes one has to change the other.
    m_ownAccount = m_cheque.ownAccount;
    auto *bconta = button(QStringLiteral("bconta"), QStringLiteral("..."), m_pconta);
    contaRow->addWidget(conta);
    contaRow->addWidget(bconta);
    contaRow->addWidget(readOnlyEdit(QStringLiteral("nome_banco"), m_pconta), 1);
    layout->addWidget(m_pconta);

    m_pdesconto = new QGroupBox(this);
    m_pdesconto->setObjectName(QStringLiteral("pdesconto"));
    auto *descontoForm = new QFormLayout(m_pdesconto);
    QLineEdit *desconto = lineEdit(QStringLiteral("DESCONTO"), m_pdesconto);
    desconto->setText(money(m_cheque.discount));
    descontoForm->addRow(QStringLiteral("Desconto:"), desconto);
    QLineEdit *liquido = readOnlyEdit(QStringLiteral("LIQUIDO"), m_pdesconto);
    liquido->setText(money(m_cheque.net));
    descontoForm->addRow(QStringLiteral("Líquido:"), liquido);
    layout->addWidget(m_pdesconto);

    saveButtons(this, layout, [this] { return gravar(); });
    formConventions(this);
    connect(conta, &QLineEdit::editingFinished, this, &Tfrmcheque_baixa::leaveAccount);
    // The module's dataset is reloaded before the look-up opens, and the account is then read off
    // its current row. An empty dataset leaves code, number and bank name as they were.
    connect(bconta, &QPushButton::clicked, this, [this] {
        db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
        accounts.close();
        accounts.setSql(QStringLiteral("SELECT * FROM C000041 ORDER BY CONTA"));
        accounts.open();
        lookups::Tfrmloc_contacorrente look(m_modulo, this);
        look.exec();
        if (!accounts.isEmpty()) {
            m_ownAccount = accounts.field(QStringLiteral("CODIGO")).asString();
            edit("CODCONTA")->setText(accounts.field(QStringLiteral("CONTA")).asString());
            edit("nome_banco")->setText(accounts.field(QStringLiteral("NOME_AGENCIA")).asString());
        }
    });
    connect(desconto, &QLineEdit::editingFinished, this, &Tfrmcheque_baixa::leaveDiscount);
    // No option is chosen yet (m_option is -1), so the three groups stay hidden until choose()
    // shows those that apply.
    m_pdata->hide();
    m_pconta->hide();
    m_pdesconto->hide();
}

QLineEdit *Tfrmcheque_baixa::edit(const char *name) const
{
    // The key is the object name given when the field was built, so renaming a field means
    // changing the edit() calls that ask for it.
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Keeps the previous choice when n is out of range or its button is disabled, so a caller in code
// is held to the same state rules as the mouse. setChecked() does not emit clicked, so the call
// does not come back here.
void Tfrmcheque_baixa::choose(int n)
{
    if (n < 0 || n >= kChequeOptions || !m_options[n]->isEnabled())
        return;
    m_option = n;
    m_options[n]->setChecked(true);
    m_pdata->setVisible(n != 0);
    m_pconta->setVisible(optionMovesBank(n));
    m_pdesconto->setVisible(optionTakesDiscount(n));
    if (n != 0)
        m_data->setFocus();
}

// Turns the typed number into the account code that gets saved. A blank number clears the code and
// the bank name; an unknown one shows the error and then opens the look-up by clicking its button.
void Tfrmcheque_baixa::leaveAccount()
{
    const QString number = edit("CODCONTA")->text().trimmed();
    if (number.isEmpty()) {
        m_ownAccount.clear();
        edit("nome_banco")->clear();
        return;
    }
    if (std::optional<BankAccount> a = accountByNumber(m_modulo.Conexao, number)) {
        m_ownAccount = a->code;
        edit("nome_banco")->setText(a->agencyName);
        return;
    }
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    findChild<QPushButton *>(QStringLiteral("bconta"))->click();
}

// Works from the cheque's full value, not from the net shown, so leaving the field repeatedly does
// not deduct twice: value 1000 with discount 50 gives 950 each time. Text that cannot be read
// counts as no discount.
void Tfrmcheque_baixa::leaveDiscount()
{
    double discount = 0;
    if (!parseMoney(edit("DESCONTO")->text(), &discount))
        discount = 0;
    edit("LIQUIDO")->setText(money(m_cheque.value - discount));
}

// Runs inside the transaction gravar() has opened, so that recorded movements commit with the new
// state. It expects the cheque as it will be after the change, since account, date and discount
// come from there. Declining the question or having no known account skips the movements but lets
// the state change go ahead.
bool Tfrmcheque_baixa::recordMovements(const Cheque &cheque, int chosen)
{
    if (!optionMovesBank(chosen))
        return true;
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral("Deseja fazer um lançamento da movimento de Conta "
                                         "Corrente?"))
        != dialogs::Button::Yes)
        return true;
    if (cheque.ownAccount.isEmpty() || !accountByCode(m_modulo.Conexao, cheque.ownAccount)) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Conta Corrente não encontrada no sistema!"));
        return true;
    }
    // An option may yield several movements; each gets its own confirmation, with the cheque
    // number as its document.
    for (const ChequeMovement &m : chequeMovements(chosen, cheque.value, cheque.discount)) {
        BankMovement movement;
        movement.account = cheque.ownAccount;
        movement.date = cheque.settled.startOfDay();
        movement.direction = m.direction;
        movement.amount = m.amount;
        movement.history = m.history;
        movement.document = cheque.number;
        m_confirm(movement);
    }
    return true;
}

bool Tfrmcheque_baixa::gravar()
{
    if (m_option < 0) {
        dialogs::information(QStringLiteral("Aviso"), QStringLiteral("Selecione uma opção!"));
        return false;
    }
    // The first option takes no date: its box is hidden.
    if (m_option != 0 && !ui::checkRequiredDates({m_data}))
        return false;
    StateChange change;
    change.option = m_option;
    try {
        change.date = m_data->date();
    } catch (const text::DateError &) {
        // Only the first option's hidden box gets here: it was left as typed under another one.
        change.date = QDate::currentDate();
    }
    change.destino = edit("DESTINO")->text();
    change.obs1 = edit("OBS1")->text();
    change.obs2 = edit("OBS2")->text();
    // The discount box may still hold text from an option chosen earlier, so it is read only when
    // the present option takes a discount.
    if (optionTakesDiscount(m_option) && !parseMoney(edit("DESCONTO")->text(), &change.discount))
        change.discount = 0;
    change.ownAccount = m_ownAccount;
    change.ownAccountNumber = edit("CODCONTA")->text().trimmed();
    // The new state is worked out on a copy; m_cheque stays as loaded, so a failed save can be
    // tried again from the same starting point.
    const Cheque after = ChequePortfolio::applied(m_cheque, change);
    try {
        // Opened before the confirmations are shown, because the movements they record must belong
        // to it. The commit comes last, after the state is written; an error on the way skips it
        // and keeps the form's cheque unchanged.
        db::Transaction unitOfWork(m_modulo.Conexao);
        recordMovements(after, m_option);
        m_portfolio.writeState(unitOfWork, after);
        unitOfWork.commit();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // Taken over only after the commit, so a further save would start from what is really stored.
    m_cheque = after;
    return true;
}

} // namespace kd::bank
