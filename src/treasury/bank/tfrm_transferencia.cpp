/*
 * Collects a transfer between the safe and bank accounts and hands it to TransferWriter. Each side
 * has a choice of safe or account, the code of the chosen account, and two read-only boxes that
 * show its number and name. A look-up goes through chooseAccount to setAccount, which keeps code,
 * boxes and radio button in step. finalizar then checks the input, builds the Transfer from the
 * radio buttons and stored codes, writes it in one transaction and closes the window once that is
 * committed.
 */
#include "treasury/bank/tfrm_transferencia.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "registers/lookups/tfrmloc_contacorrente.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/transferwriter.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

Tfrm_transferencia::Tfrm_transferencia(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrm_transferencia"));
    setWindowTitle(QStringLiteral("TRANSFERÊNCIAS"));
    auto *layout = new QVBoxLayout(this);
    // Builds one side of the window. The radio buttons and edits come in as references to the
    // member pointers, so each call fills the members of its own side; origin picks the object
    // names of the edits and the look-up button.
    auto side = [this, layout](const QString &title, const QString &safeName,
                               const QString &accountName, QRadioButton *&safe,
                               QRadioButton *&account, QLineEdit *&number, QLineEdit *&name,
                               bool origin) {
        auto *group = new QGroupBox(title, this);
        auto *box = new QVBoxLayout(group);
        auto *radios = new QHBoxLayout;
        safe = new QRadioButton(QStringLiteral("Cofre"), group);
        safe->setObjectName(safeName);
        account = new QRadioButton(QStringLiteral("Conta Corrente"), group);
        account->setObjectName(accountName);
        // Each side has its own group, so a choice on one leaves the other alone. Neither button
        // is checked at the start, which finalizar takes as a side not chosen.
        auto *exclusive = new QButtonGroup(group);
        exclusive->addButton(safe);
        exclusive->addButton(account);
        radios->addWidget(safe);
        radios->addWidget(account);
        radios->addStretch(1);
        box->addLayout(radios);
        auto *row = new QHBoxLayout;
        number = readOnlyEdit(origin ? QStringLiteral("edt_conta_origem")
                                     : QStringLiteral("edt_conta_destino"),
                              group);
        name = readOnlyEdit(origin ? QStringLiteral("edt_nome_origem")
                                   : QStringLiteral("edt_nome_destino"),
                            group);
        auto *look = button(origin ? QStringLiteral("btn_loc_origem")
                                   : QStringLiteral("btn_loc_destino"),
                            QStringLiteral("..."), group);
        row->addWidget(number);
        row->addWidget(name, 1);
        row->addWidget(look);
        box->addLayout(row);
        layout->addWidget(group);
        // origin is captured by value because the click comes after this call of side has
        // returned.
        connect(look, &QPushButton::clicked, this, [this, origin] { chooseAccount(origin); });
    };
    side(QStringLiteral("Selecione a Conta Origem"), QStringLiteral("rb_cofre_origem"),
         QStringLiteral("rb_conta_origem"), m_cofreOrigem, m_contaOrigem, m_origemConta,
         m_origemNome, true);
    side(QStringLiteral("Selecione a Conta Destino"), QStringLiteral("rb_cofre_dest"),
         QStringLiteral("rb_conta_dest"), m_cofreDestino, m_contaDestino, m_destinoConta,
         m_destinoNome, false);
    auto *form = new QFormLayout;
    m_valor = lineEdit(QStringLiteral("edit_Valor_origem"), this);
    m_valor->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Valor R$"), m_valor);
    m_data = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    m_data->setObjectName(QStringLiteral("dt_transfe"));
    m_data->setCalendarPopup(true);
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
    form->addRow(QStringLiteral("Data de Transferencia"), m_data);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *bfinalizar = button(QStringLiteral("btn_finalizar"), QStringLiteral("F2 | Finalizar"),
                              this);
    auto *bfechar = button(QStringLiteral("btn_fechar"), QStringLiteral("ESC | Fechar"), this);
    buttons->addStretch(1);
    buttons->addWidget(bfinalizar);
    buttons->addWidget(bfechar);
    layout->addLayout(buttons);
    formConventions(this);
    shortcut(this, Qt::Key_F2, bfinalizar);
    connect(bfinalizar, &QPushButton::clicked, this, [this] { finalizar(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_transferencia::setAccount(bool origin, const QString &code)
{
    // A code that is not found empties the stored code and both boxes, so no account of an earlier
    // look-up remains on the side. The radio button changes only when an account was found.
    const std::optional<BankAccount> a = accountByCode(m_modulo.Conexao, code);
    (origin ? m_originAccount : m_destinationAccount) = a ? a->code : QString();
    (origin ? m_origemConta : m_destinoConta)->setText(a ? a->number : QString());
    (origin ? m_origemNome : m_destinoNome)->setText(a ? a->agencyName : QString());
    if (a)
        (origin ? m_contaOrigem : m_contaDestino)->setChecked(true);
}

void Tfrm_transferencia::chooseAccount(bool origin)
{
    db::Dataset &accounts = m_modulo.dataset(QStringLiteral("qrcontacorrente"));
    // The dataset is shared through the data module, so a result left open from earlier use is
    // closed before the SQL is replaced.
    accounts.close();
    accounts.setSql(QStringLiteral("select * from c000041 order by conta"));
    accounts.open();
    lookups::Tfrmloc_contacorrente look(m_modulo, this);
    look.exec();
    // The choice is read from the dataset's current row, so it has to be taken before the close
    // below. An empty account table leaves the side as it was.
    if (!accounts.isEmpty())
        setAccount(origin, accounts.field(QStringLiteral("CODIGO")).asString());
    accounts.close();
}

QString Tfrm_transferencia::finalizar()
{
    Transfer t;
    // Blank text gets a notice and unreadable text an error: three spaces lead to the first
    // message, abc to the second. Either way the window stays open with the input kept.
    if (m_valor->text().trimmed().isEmpty()) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Digite um valor para Tranferencia"));
        return {};
    }
    if (!parseMoney(m_valor->text(), &t.amount)) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("'%1' não é um valor válido").arg(m_valor->text()));
        return {};
    }
    const bool originChosen = m_cofreOrigem->isChecked() || m_contaOrigem->isChecked();
    const bool destinationChosen = m_cofreDestino->isChecked() || m_contaDestino->isChecked();
    // Safe to safe, or a side not chosen, is no transfer.
    if (!originChosen || !destinationChosen
        || (m_cofreOrigem->isChecked() && m_cofreDestino->isChecked()))
        return {};
    t.date = m_data->dateTime();
    // The flag says whether the side is the safe. The account code is passed along regardless, so
    // it may still hold an earlier look-up while the safe is checked.
    t.origin = {m_cofreOrigem->isChecked(), m_originAccount};
    t.destination = {m_cofreDestino->isChecked(), m_destinationAccount};
    // Lives outside the try because the success message and the return value need it after the
    // transaction object is gone.
    QString code;
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        code = TransferWriter(m_modulo).write(unitOfWork, t).code;
        // A kd::Error from the writer skips this line, so the transfer is not committed and the
        // window stays open.
        unitOfWork.commit();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return {};
    }
    dialogs::information(QStringLiteral("Aviso"),
                         QStringLiteral("Tranferencia N°: ") + code
                             + QStringLiteral(" concluida com Sucesso! "));
    accept();
    return code;
}

} // namespace kd::bank
