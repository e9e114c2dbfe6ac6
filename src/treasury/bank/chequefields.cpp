/*
 * Lays out the entry boxes of one cheque, names each editable box after its database column and
 * reaches it afterwards by that name through edit(). load() keeps the whole cheque and shows it;
 * read() lays the typed text over the kept copy. A save calls datesRead() first, because read()
 * turns an unreadable date into none. Leaving a date, bank or customer box runs its rule, and
 * m_leaving keeps a refused date from setting off the others. Lookup dialogs hand their choice
 * back through the module's shared dataset and loc_ fields.
 */
#include "treasury/bank/chequefields.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "treasury/bank/accountregister.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/chequestates.h"
#include "treasury/bank/tfrmcheque_conta.h"
#include "treasury/bank/tfrmloc_banco.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kd::bank {

using namespace detail;

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Read once the save has checked the boxes: what is no date is none here.
QDate dateOf(const QLineEdit *edit)
{
    // The cast gives null for a plain line edit. Text such as 31/02/2024 and a blank box both end
    // as an invalid QDate, so the caller cannot tell them apart from the result.
    const auto *box = qobject_cast<const ui::DateBox *>(edit);
    return box && box->isDateOrBlank() ? box->date() : QDate();
}

ui::DateBox *dateField(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new ui::DateBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QString dateText(const QDate &d)
{
    // A cheque without this date shows a blank box; 5 March 2024 shows as 05/03/2024.
    return d.isValid() ? d.toString(kDateFormat) : QString();
}

} // namespace

ChequeFields::ChequeFields(frame::Tfrmmodulo &modulo, QWidget *parent)
    : QWidget(parent)
    , m_modulo(modulo)
{
    // The object names given below are lookup keys for edit() and focusField(), and ChequeRefused
    // carries the same names. Renaming one makes edit() return null, which load(), read() and the
    // leaving rules dereference.
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Código:"), readOnlyEdit(QStringLiteral("CODIGO"), this));
    auto *customerRow = new QHBoxLayout;
    QLineEdit *customer = lineEdit(QStringLiteral("CODCLIENTE"), this, 6);
    auto *bcliente = button(QStringLiteral("bcliente"), QStringLiteral("..."), this);
    customerRow->addWidget(customer);
    customerRow->addWidget(bcliente);
    customerRow->addWidget(readOnlyEdit(QStringLiteral("nome_cliente"), this), 1);
    form->addRow(QStringLiteral("Cliente:"), customerRow);
    form->addRow(QStringLiteral("Emissão:"),
                 dateField(QStringLiteral("EMISSAO"), QStringLiteral("Emissão:"), this));
    auto *bankRow = new QHBoxLayout;
    QLineEdit *bank = lineEdit(QStringLiteral("CODBANCO"), this, 6);
    auto *bbanco = button(QStringLiteral("bbanco"), QStringLiteral("..."), this);
    bankRow->addWidget(bank);
    bankRow->addWidget(bbanco);
    bankRow->addWidget(readOnlyEdit(QStringLiteral("nome_banco"), this), 1);
    form->addRow(QStringLiteral("Banco:"), bankRow);
    form->addRow(QStringLiteral("Agência:"), lineEdit(QStringLiteral("AGENCIA"), this, 8));
    form->addRow(QStringLiteral("Nº Conta:"), lineEdit(QStringLiteral("CONTA"), this, 15));
    form->addRow(
        QStringLiteral("Data da Abertura:"),
        dateField(QStringLiteral("DATA_CONTA"), QStringLiteral("Data da Abertura:"), this));
    form->addRow(QStringLiteral("Titular:"), lineEdit(QStringLiteral("TITULAR"), this, 80));
    form->addRow(QStringLiteral("Nº do Cheque:"), lineEdit(QStringLiteral("NUMERO"), this, 15));
    form->addRow(QStringLiteral("Nº da Venda:"), lineEdit(QStringLiteral("CODVENDA"), this, 6));
    form->addRow(QStringLiteral("Vencimento:"),
                 dateField(QStringLiteral("VENCIMENTO"), QStringLiteral("Vencimento:"), this));
    QLineEdit *valor = lineEdit(QStringLiteral("VALOR"), this);
    valor->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Valor - R$:"), valor);
    form->addRow(QStringLiteral("Observações:"), lineEdit(QStringLiteral("OBS1"), this, 80));
    form->addRow(QString(), lineEdit(QStringLiteral("OBS2"), this, 80));
    form->addRow(QString(), readOnlyEdit(QStringLiteral("situacao"), this));

    for (const char *name : {"EMISSAO", "DATA_CONTA", "VENCIMENTO"}) {
        QLineEdit *d = edit(name);
        d->installEventFilter(this);
        // The focus a refusal puts back is no second leaving of the box.
        connect(d, &QLineEdit::editingFinished, this, [this, d] {
            if (m_leaving)
                return;
            // Raised before leaveDate() because its error dialog and its setFocus() can both make
            // a box emit editingFinished again while this call is still running. It is lowered
            // only once the focus is back.
            m_leaving = true;
            leaveDate(d);
            m_leaving = false;
        });
    }
    // Nor is it a leaving of the field the user had gone to, which would move the focus on.
    connect(bank, &QLineEdit::editingFinished, this, [this] {
        if (!m_leaving)
            leaveBank();
    });
    connect(customer, &QLineEdit::editingFinished, this, [this] {
        if (!m_leaving)
            leaveCustomer();
    });
    connect(bbanco, &QPushButton::clicked, this, [this] {
        Tfrmloc_banco look(m_modulo, this);
        look.exec();
        // The chosen bank is the current row of the module's shared qrbanco dataset, not a result
        // of exec(). With that dataset closed or empty, the boxes keep what they had.
        db::Dataset &banks = m_modulo.dataset(QStringLiteral("qrbanco"));
        if (banks.isOpen() && !banks.isEmpty()) {
            edit("CODBANCO")->setText(banks.field(QStringLiteral("NUMERO")).asString());
            edit("nome_banco")->setText(banks.field(QStringLiteral("BANCO")).asString());
        }
        edit("AGENCIA")->setFocus();
    });
    connect(bcliente, &QPushButton::clicked, this, [this] {
        // Cleared before the dialog opens, so that a code left by an earlier lookup is not taken
        // for a choice. Empty afterwards means that no customer was picked.
        m_modulo.loc_sql.clear();
        m_modulo.loc_retorno1.clear();
        lookups::Tfrmxloc_cliente look(m_modulo, this);
        look.exec();
        if (m_modulo.loc_retorno1.isEmpty()) {
            edit("CODCLIENTE")->setFocus();
            return;
        }
        edit("CODCLIENTE")->setText(m_modulo.loc_retorno1);
        // setText() does not emit editingFinished, so the customer rule is run by hand to fill the
        // name, offer the accounts and set the holder.
        leaveCustomer();
    });
}

bool ChequeFields::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a date of a new cheque dates its issue today, unless one was typed: the focus
    // put back by a refusal, or another date entered, keeps it.
    QLineEdit *emissao = edit("EMISSAO");
    if (event->type() == QEvent::FocusIn && m_inserting && emissao->text().trimmed().isEmpty())
        emissao->setText(dateText(QDate::currentDate()));
    // The filter only observes: the base class lets the event through, so the date box still
    // receives its focus.
    return QWidget::eventFilter(watched, event);
}

QLineEdit *ChequeFields::edit(const char *name) const
{
    // Matches date boxes too, since they derive from QLineEdit. The result is null for an unknown
    // name, and callers in this class do not test for it.
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

void ChequeFields::focusField(const QString &column)
{
    // Takes a column name as ChequeRefused::field() gives it, for example VENCIMENTO, and
    // tolerates a name that no box bears.
    if (QLineEdit *e = findChild<QLineEdit *>(column))
        e->setFocus();
}

void ChequeFields::load(const Cheque &c, bool inserting)
{
    m_cheque = c;
    // Decides whether eventFilter() may fill a blank issue date with today; an existing cheque
    // keeps its blank.
    m_inserting = inserting;
    edit("CODIGO")->setText(c.code);
    edit("CODCLIENTE")->setText(c.customer);
    edit("EMISSAO")->setText(dateText(c.issue));
    edit("CODBANCO")->setText(c.bank);
    edit("AGENCIA")->setText(c.agency);
    edit("CONTA")->setText(c.account);
    edit("DATA_CONTA")->setText(dateText(c.accountDate));
    edit("TITULAR")->setText(c.holder);
    edit("NUMERO")->setText(c.number);
    edit("CODVENDA")->setText(c.document);
    edit("VENCIMENTO")->setText(dateText(c.due));
    edit("VALOR")->setText(money(c.value));
    edit("OBS1")->setText(c.obs1);
    edit("OBS2")->setText(c.obs2);
    edit("situacao")->setText(chequeStateText(c.state));
    // The cheque holds only the customer's code, so the name is fetched here. A code with no row
    // gives an empty text, which also wipes the name of the cheque shown before.
    edit("nome_cliente")
        ->setText(db::scalar(m_modulo.Conexao,
                             QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"),
                             {c.customer})
                      .toString());
}

Cheque ChequeFields::read() const
{
    // Starting from the loaded cheque preserves what has no editable box: the code, state,
    // discount, net amount, deposit and return dates, and own account. Starting from a blank one
    // would lose them.
    Cheque c = m_cheque;
    c.customer = edit("CODCLIENTE")->text().trimmed();
    c.issue = dateOf(edit("EMISSAO"));
    c.bank = edit("CODBANCO")->text().trimmed();
    c.agency = edit("AGENCIA")->text();
    c.account = edit("CONTA")->text();
    c.accountDate = dateOf(edit("DATA_CONTA"));
    c.holder = edit("TITULAR")->text();
    c.number = edit("NUMERO")->text();
    c.document = edit("CODVENDA")->text();
    c.due = dateOf(edit("VENCIMENTO"));
    // An unreadable amount becomes 0 rather than the loaded value, and ChequePortfolio::check()
    // then refuses the cheque for its missing value.
    if (!parseMoney(edit("VALOR")->text(), &c.value))
        c.value = 0;
    c.obs1 = edit("OBS1")->text();
    c.obs2 = edit("OBS2")->text();
    return c;
}

bool ChequeFields::datesRead()
{
    return ui::checkDateBoxes(this);
}

bool ChequeFields::leaveDate(QLineEdit *date)
{
    const auto *box = qobject_cast<const ui::DateBox *>(date);
    // A blank date passes here even for the due date; that it is required is enforced by
    // ChequePortfolio::check() at the save.
    if (!box || box->isDateOrBlank())
        return true;
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Data Inválida"));
    date->setFocus();
    return false;
}

void ChequeFields::leaveBank()
{
    const QString number = bankNumber(edit("CODBANCO")->text());
    // The normalised number goes back into the box before the query, so that what is shown and
    // what is looked up are the same key.
    edit("CODBANCO")->setText(number);
    // "000" stands for no bank: the focus moves to the lookup button, with neither a query nor an
    // error.
    if (number == QLatin1String("000")) {
        findChild<QPushButton *>(QStringLiteral("bbanco"))->setFocus();
        return;
    }
    const QVariant name = db::scalar(
        m_modulo.Conexao, QStringLiteral("SELECT BANCO FROM C000013 WHERE NUMERO = ?"), {number});
    if (name.isValid()) {
        edit("nome_banco")->setText(name.toString());
        edit("AGENCIA")->setFocus();
        return;
    }
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    // click() runs the button's handler at once, so the bank lookup opens inside this call.
    findChild<QPushButton *>(QStringLiteral("bbanco"))->click();
}

void ChequeFields::leaveCustomer()
{
    // An empty customer may be left without complaint; the save is what demands one.
    if (edit("CODCLIENTE")->text().trimmed().isEmpty())
        return;
    const QString code = ui::zeroFill(edit("CODCLIENTE")->text().trimmed());
    // offerAccounts() reads the code from this box, so the zero-filled form must be in place
    // before it runs.
    edit("CODCLIENTE")->setText(code);
    if (code == QLatin1String("000000")) {
        findChild<QPushButton *>(QStringLiteral("bcliente"))->setFocus();
        return;
    }
    const QVariant name = db::scalar(
        m_modulo.Conexao, QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"), {code});
    if (!name.isValid()) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
        // The click opens the lookup, whose handler calls this method again for the picked
        // customer. That inner call fills the name, accounts and holder, so the outer one must
        // stop here instead of going on with the unknown code.
        findChild<QPushButton *>(QStringLiteral("bcliente"))->click();
        return;
    }
    edit("nome_cliente")->setText(name.toString());
    offerAccounts();
    // Fills the holder only when blank, so a name that was typed or loaded survives a change of
    // customer.
    if (edit("TITULAR")->text().isEmpty())
        edit("TITULAR")->setText(name.toString());
    edit("TITULAR")->setFocus();
}

void ChequeFields::offerAccounts()
{
    // The empty code source is enough because customerAccounts() never asks for a new code;
    // calling newCode() on this object, or save() with a cheque lacking a code, would throw
    // std::bad_function_call.
    ChequePortfolio portfolio(m_modulo.Conexao, {});
    const QList<CustomerAccount> accounts = portfolio.customerAccounts(
        edit("CODCLIENTE")->text().trimmed());
    // A customer without earlier cheques gets no dialog.
    if (accounts.isEmpty())
        return;
    Tfrmcheque_conta picker(m_modulo, accounts, this);
    picker.exec();
    // The picker answers through the module: loc_retorno1 to loc_retorno4 carry the account, bank,
    // agency and opening date. An empty account means no choice, and the four boxes stay as they
    // are.
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    edit("CONTA")->setText(m_modulo.loc_retorno1);
    edit("CODBANCO")->setText(m_modulo.loc_retorno2);
    edit("AGENCIA")->setText(m_modulo.loc_retorno3);
    edit("DATA_CONTA")->setText(m_modulo.loc_retorno4);
}

} // namespace kd::bank
