/*
 * Credits an amount given by the caller to a bank account chosen by the user. The caller sets the
 * tag, the amount and, for a card sale, the brand and sale code before gravar() runs.
 * leaveAccount() and chooseAccount() help fill in the account, but gravar() looks up the typed
 * number again and credits that account. Once the write has been tried the form closes with
 * accept() whether it worked or not, so the caller has to read success() and not the dialog's
 * result.
 */
#include "treasury/bank/tfrmcontasreceber_banco.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/tfrmloc_contacorrente.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/bankwidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

TfrmContasreceber_banco::TfrmContasreceber_banco(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("TfrmContasreceber_banco"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Banco"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *accountRow = new QHBoxLayout;
    m_conta = lineEdit(QStringLiteral("econta"), this, 15);
    auto *bconta = button(QStringLiteral("bconta"), QStringLiteral("..."), this);
    m_nomeAgencia = readOnlyEdit(QStringLiteral("enome_agencia"), this);
    accountRow->addWidget(m_conta);
    accountRow->addWidget(bconta);
    accountRow->addWidget(m_nomeAgencia, 1);
    form->addRow(QStringLiteral("Conta:"), accountRow);
    m_documento = lineEdit(QStringLiteral("Edit2"), this, BankMovementWriter::kDocumentLength);
    form->addRow(QStringLiteral("Documento:"), m_documento);
    m_data = new ui::DateBox(QStringLiteral("Data do Lançamento:"), this);
    m_data->setObjectName(QStringLiteral("DateEdit1"));
    m_data->setDate(QDate::currentDate());
    form->addRow(QStringLiteral("Data do Lançamento:"), m_data);
    m_historico = lineEdit(QStringLiteral("Edit1"), this, BankMovementWriter::kHistoryLength);
    form->addRow(QStringLiteral("Histórico:"), m_historico);
    layout->addLayout(form);
    saveButtons(
        this, layout,
        [this] {
            // gravar() closes the form itself, after a failed write too, so the callback returns a
            // fixed false and does not pass on its result.
            gravar();
            return false;
        },
        QStringLiteral("Gravar"));
    formConventions(this);
    connect(bconta, &QPushButton::clicked, this, &TfrmContasreceber_banco::chooseAccount);
    connect(m_conta, &QLineEdit::editingFinished, this, &TfrmContasreceber_banco::leaveAccount);
    // With the focus starting on the date, leaveAccount() does not run until the user has been in
    // the account field.
    m_data->setFocus();
}

// These values are used only under tag 100; with any other tag gravar() ignores them.
void TfrmContasreceber_banco::setCardSale(const QString &brand, const QString &saleCode)
{
    m_brand = brand;
    m_saleCode = saleCode;
}

// Resolves the typed number when the field is left. An empty one clears the branch name and moves
// to the look-up button, a known one shows its branch and goes on to the document, and an unknown
// one opens the look-up after the message.
void TfrmContasreceber_banco::leaveAccount()
{
    const QString number = m_conta->text().trimmed();
    if (number.isEmpty()) {
        m_accountCode.clear();
        m_nomeAgencia->clear();
        findChild<QPushButton *>(QStringLiteral("bconta"))->setFocus();
        return;
    }
    if (std::optional<BankAccount> a = accountByNumber(m_modulo.Conexao, number)) {
        m_accountCode = a->code;
        m_nomeAgencia->setText(a->agencyName);
        m_documento->setFocus();
        return;
    }
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    chooseAccount();
}

void TfrmContasreceber_banco::chooseAccount()
{
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    // The dataset belongs to the module and may still hold another query, so it is closed, given
    // the full account list and reopened before the look-up is shown.
    accounts.close();
    accounts.setSql(QStringLiteral("SELECT * FROM C000041 ORDER BY CONTA"));
    accounts.open();
    lookups::Tfrmloc_contacorrente look(m_modulo, this);
    look.exec();
    // With no accounts at all there is no current row to read, and the fields keep their content.
    if (!accounts.isEmpty()) {
        m_accountCode = accounts.field(QStringLiteral("CODIGO")).asString();
        m_conta->setText(accounts.field(QStringLiteral("CONTA")).asString());
        m_nomeAgencia->setText(accounts.field(QStringLiteral("NOME_AGENCIA")).asString());
    }
    m_documento->setFocus();
}

bool TfrmContasreceber_banco::gravar()
{
    if (!ui::checkRequiredDates({m_data}))
        return false;
    // The number typed last decides, whatever the look-up left behind.
    const QString number = m_conta->text().trimmed();
    std::optional<BankAccount> account;
    if (!number.isEmpty())
        account = accountByNumber(m_modulo.Conexao, number);
    // An empty number and an unknown one both end here, before accept(), so the form stays open
    // for a correction.
    if (!account) {
        dialogs::information(QStringLiteral("Aviso"), QStringLiteral("Escolha uma Conta!"));
        m_conta->setFocus();
        return false;
    }
    BankMovement credit;
    credit.account = account->code;
    credit.date = m_data->date().startOfDay();
    credit.direction = Direction::Credit;
    // The form has no amount field; the value is the one passed to setAmount().
    credit.amount = m_amount;
    // A card settlement ignores the typed history and document. Brand "X" and sale 000123 give the
    // history "Baixa Cartao X Venda :000123" and the document 000123.
    if (m_tag == 100) {
        credit.history = QStringLiteral("Baixa Cartao ") + m_brand + QStringLiteral(" Venda :")
                         + m_saleCode;
        credit.document = m_saleCode;
    } else {
        credit.history = m_historico->text();
        credit.document = m_documento->text();
        // Other receipts take their chart account from the setting in C000001; a NULL there
        // becomes an empty string.
        credit.chartAccount = db::scalar(m_modulo.Conexao,
                                         QStringLiteral("SELECT PLANO_RECEBTO_CREDIARIO "
                                                        "FROM C000001"))
                                  .toString()
                                  .trimmed();
    }
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_written = BankMovementWriter(m_modulo).write(unitOfWork, credit).code;
        unitOfWork.commit();
        // Set only after the commit, so a commit that throws still counts as a failure.
        m_success = true;
    } catch (const kd::Error &error) {
        // Both results are reset, so nothing from an earlier successful call on this form remains.
        m_success = false;
        m_written.clear();
        // The class shown is "EDatabaseError" for a db::Error and "Exception" for any other
        // kd::Error.
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Houve erro no processamento!\rClasse do Erro: ")
                           + (dynamic_cast<const db::Error *>(&error)
                                  ? QStringLiteral("EDatabaseError")
                                  : QStringLiteral("Exception"))
                           + QStringLiteral("\r") + QStringLiteral("Mensagem: ") + error.text());
    }
    // Runs on both paths, so the dialog's result is Accepted even after a failed write.
    accept();
    return m_success;
}

} // namespace kd::bank
