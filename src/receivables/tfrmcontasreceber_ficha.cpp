/*
 * Builds two windows over the instalment table C000049: one writes new rows by hand, the other
 * changes an existing row. Each constructor creates and fills its widgets, and each gravar checks
 * the dates first, then the remaining fields, then writes inside a db::Transaction. A kd::Error
 * raised there is shown as a message and gravar answers false, leaving the typed values in place.
 * After a successful save the entry window empties some fields and stays open, while the change
 * window closes with accept. The small helpers at the top give both windows the same date boxes,
 * value box, payment form list and save button.
 */
#include "receivables/tfrmcontasreceber_ficha.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "receivables/customercredit.h"
#include "receivables/instalmentchanges.h"
#include "receivables/instalmentplan.h"
#include "receivables/instalments.h"
#include "treasury/cash/currentregister.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

const QString kEntryMoney = QStringLiteral("###,###,##0.00");

ui::DateBox *entryDate(QWidget *owner, const QString &name, const QString &caption,
                       const QDate &date)
{
    auto *d = new ui::DateBox(caption, owner);
    d->setObjectName(name);
    d->setDate(date);
    return d;
}

// Names are trimmed here because the combo's text is used as data: both windows save it as the
// instalment's kind, and the change window selects the stored kind, also trimmed, by comparing
// texts.
QComboBox *paymentForms(QWidget *owner, db::Connection &connection)
{
    auto *combo = new QComboBox(owner);
    combo->setObjectName(QStringLiteral("combo_forma"));
    for (const QString &forma : paymentFormNames(connection))
        combo->addItem(forma.trimmed());
    return combo;
}

// The range starts at 0, so a negative amount cannot be typed. Zero can, being the initial value,
// and each gravar refuses it with its own message.
QDoubleSpinBox *entryValue(QWidget *owner)
{
    auto *v = new QDoubleSpinBox(owner);
    v->setObjectName(QStringLiteral("evalor"));
    v->setDecimals(2);
    v->setRange(0, 999999999);
    v->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return v;
}

QPushButton *saveButton(QDialog *owner)
{
    auto *b = new QPushButton(QStringLiteral("F2 | Gravar"), owner);
    b->setObjectName(QStringLiteral("bgravar"));
    // Without this, Enter in a field of the dialog could press the button and save too early.
    // Saving is left to a click or to F2.
    b->setAutoDefault(false);
    b->setShortcut(Qt::Key_F2);
    return b;
}

} // namespace

Tfrmcontasreceber_ficha::Tfrmcontasreceber_ficha(frame::Tfrmmodulo &modulo, Authorise autentica,
                                                 QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_autentica(std::move(autentica))
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_ficha"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Inclusão"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const QDate today = QDate::currentDate();
    m_emissao = entryDate(this, QStringLiteral("edata_emissao"), QStringLiteral("Emissão:"),
                          today);
    // The due date proposed is one calendar month ahead, and addMonths falls back to the last day
    // of a shorter month: 31 January gives 28 or 29 February.
    m_vencimento = entryDate(this, QStringLiteral("edata_vencimento"),
                             QStringLiteral("Vencimento:"), today.addMonths(1));
    m_venda = new QLineEdit(this);
    m_venda->setObjectName(QStringLiteral("evenda"));
    m_documento = new QLineEdit(this);
    m_documento->setObjectName(QStringLiteral("edocumento"));
    m_forma = paymentForms(this, modulo.Conexao);
    m_cliente = new QLineEdit(this);
    m_cliente->setObjectName(QStringLiteral("ecliente"));
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("lnome_cliente"));
    m_vendedor = new QLineEdit(this);
    m_vendedor->setObjectName(QStringLiteral("evendedor"));
    m_valor = entryValue(this);
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("combo_tipo"));
    // The order matters: gravar stores the index, not the text, so VENDA is saved as 0 and SERVIÇO
    // as 1. A new kind must go at the end, or the numbers would change their meaning.
    m_tipo->addItems({QStringLiteral("VENDA"), QStringLiteral("SERVIÇO")});
    auto *customer = new QHBoxLayout;
    customer->addWidget(m_cliente);
    customer->addWidget(m_nome, 1);
    form->addRow(QStringLiteral("Cliente:"), customer);
    form->addRow(QStringLiteral("Emissão:"), m_emissao);
    form->addRow(QStringLiteral("Vencimento:"), m_vencimento);
    form->addRow(QStringLiteral("No. Venda:"), m_venda);
    form->addRow(QStringLiteral("Documento:"), m_documento);
    form->addRow(QStringLiteral("Forma Pag.:"), m_forma);
    form->addRow(QStringLiteral("Vendedor:"), m_vendedor);
    form->addRow(QStringLiteral("Valor:"), m_valor);
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    layout->addLayout(form);
    auto *panel = new QFormLayout;
    m_limite = new QLabel(this);
    m_limite->setObjectName(QStringLiteral("llimite"));
    m_utilizado = new QLabel(this);
    m_utilizado->setObjectName(QStringLiteral("lutilizado"));
    m_disponivel = new QLabel(this);
    m_disponivel->setObjectName(QStringLiteral("ldisponivel"));
    panel->addRow(QStringLiteral("Limite de Crédito"), m_limite);
    panel->addRow(QStringLiteral("Utilizado"), m_utilizado);
    panel->addRow(QStringLiteral("Disponível"), m_disponivel);
    layout->addLayout(panel);
    auto *buttons = new QHBoxLayout;
    auto *bgravar = saveButton(this);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setAutoDefault(false);
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes on Enter as well as on loss of focus, so the panel can be refreshed
    // without leaving the field.
    connect(m_cliente, &QLineEdit::editingFinished, this, &Tfrmcontasreceber_ficha::customerLeft);
    ui::installFocusColors(this);
}

// Rewrites the field with the six-digit code and reads the customer's credit anew to fill the
// labels. An unknown code empties the name without any message; the refusal comes later, in
// gravar.
void Tfrmcontasreceber_ficha::customerLeft()
{
    const QString code = frame::zerarcodigo(m_cliente->text().trimmed(), 6);
    m_cliente->setText(code);
    const CustomerCredit credit = readCustomerCredit(m_modulo.Conexao, code);
    m_nome->setText(credit.found ? credit.name : QString());
    m_limite->setText(text::formatFloat(kEntryMoney, credit.limit));
    m_utilizado->setText(text::formatFloat(kEntryMoney, credit.used));
    m_disponivel->setText(text::formatFloat(kEntryMoney, credit.available()));
    // The empty style sheet is needed as much as the red one: it removes the colour left by a
    // previous customer. With a limit of 500 and 620 used, 120 over, the figure turns red; at
    // exactly zero it stays normal.
    m_disponivel->setStyleSheet(credit.available() < 0 ? QStringLiteral("color: red") : QString());
}

// Checks run from cheap to costly, and each refusal after the dates puts the focus on the field to
// correct. True is answered only once the row is committed.
bool Tfrmcontasreceber_ficha::gravar()
{
    const QString attention = QStringLiteral("Atenção");
    if (!ui::checkRequiredDates({m_emissao, m_vencimento}))
        return false;
    // Code and credit are read again instead of relying on customerLeft, because F2 can arrive
    // while the cursor is still in the customer field, before editingFinished. It also makes the
    // credit check use current figures.
    const QString code = frame::zerarcodigo(m_cliente->text().trimmed(), 6);
    const CustomerCredit credit = readCustomerCredit(m_modulo.Conexao, code);
    if (code == QLatin1String("000000") || !credit.found) {
        dialogs::warning(attention, QStringLiteral("Favor informar o cliente!"));
        m_cliente->setFocus();
        return false;
    }
    // Rounded once, so that the zero test, the credit check and both stored amounts work with the
    // same number.
    const double value = text::Arredondar(2, m_valor->value());
    if (value == 0) {
        dialogs::warning(attention, QStringLiteral("O valor está zerado!"));
        m_valor->setFocus();
        return false;
    }
    // This comes before the transaction is opened, so nothing is pending on the connection while
    // m_autentica is consulted. A refusal writes nothing.
    if (!confirmCustomerCredit(credit, value, m_autentica)) {
        m_cliente->setFocus();
        return false;
    }
    Instalment row;
    row.codigo = manualInstalmentCode(m_modulo.codifica(QStringLiteral("000049")));
    row.codvenda = m_venda->text().trimmed();
    row.codcliente = code;
    // The region is copied from the customer's record as it stands now; a null there becomes an
    // empty string.
    row.codregiao = db::scalar(m_modulo.Conexao,
                               QStringLiteral("SELECT CODREGIAO FROM C000007 WHERE CODIGO = ?"),
                               {code})
                        .toString();
    // A blank salesman is kept blank. Passing it through zerarcodigo would turn it into a code
    // instead of leaving the instalment without one.
    row.codvendedor = m_vendedor->text().trimmed().isEmpty()
                          ? QString()
                          : frame::zerarcodigo(m_vendedor->text().trimmed(), 6);
    row.codcaixa = cash::CurrentRegister(m_modulo).code();
    row.dataEmissao = m_emissao->date();
    row.dataVencimento = m_vencimento->date();
    // Nothing has been received yet, so the current amount starts equal to the original one.
    row.valorOriginal = row.valorAtual = value;
    row.documento = m_documento->text().trimmed();
    // Mind the names: the row's tipo takes the payment form, while the combo called m_tipo
    // supplies operacao below.
    row.tipo = m_forma->currentText();
    row.situacao = Aberta;
    row.operacao = m_tipo->currentIndex();
    try {
        // The insert receives the transaction and counts only after commit. An exception leaves
        // the block before that, and the fields keep what was typed for another try.
        db::Transaction unitOfWork(m_modulo.Conexao);
        InstalmentRepository(m_modulo.Conexao).insert(unitOfWork, row);
        unitOfWork.commit();
    } catch (const kd::Error &e) {
        dialogs::error(attention, e.text());
        return false;
    }
    // Set after the commit, so lastCode still gives the previous successful row when a save fails.
    m_lastCode = row.codigo;
    dialogs::ExibirDialogo(QStringLiteral("Conta inserida para o cliente: ") + credit.name
                               + QStringLiteral("."),
                           QStringLiteral("Kardomir"), dialogs::tdtInfo);
    // Customer, name and value are emptied for the next entry. Dates, sale, document, payment
    // form, salesman and kind stay, which suits a run of similar instalments.
    m_cliente->clear();
    m_nome->clear();
    m_valor->setValue(0);
    m_cliente->setFocus();
    return true;
}

// Loads the row by its three-part key and shows it. The same key is kept in m_key for the save, so
// the change is aimed at the row that was opened.
Tfrmcontasreceber_alterar::Tfrmcontasreceber_alterar(frame::Tfrmmodulo &modulo, InstalmentKey key,
                                                     QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_key(std::move(key))
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_alterar"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Alteração de Conta"));
    // COALESCE lets a row with a null customer or sale match an empty key part; a plain comparison
    // with null is never true and would not find it.
    QSqlQuery q = db::exec(
        modulo.Conexao,
        QStringLiteral("SELECT * FROM C000049 WHERE CODIGO = ? AND "
                       "COALESCE(CODCLIENTE, '') = ? AND COALESCE(CODVENDA, '') = ?"),
        {m_key.codigo, m_key.codcliente, m_key.codvenda});
    Instalment row;
    if (q.next())
        row = instalmentFromRecord(q.record());
    m_nome = db::scalar(modulo.Conexao,
                        QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"),
                        {row.codcliente})
                 .toString();
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_emissao = entryDate(this, QStringLiteral("edata_emissao"), QStringLiteral("Emissão:"),
                          row.dataEmissao);
    m_vencimento = entryDate(this, QStringLiteral("edata_vencimento"),
                             QStringLiteral("Vencimento:"), row.dataVencimento);
    m_documento = new QLineEdit(row.documento, this);
    m_documento->setObjectName(QStringLiteral("edocumento"));
    m_forma = paymentForms(this, modulo.Conexao);
    m_forma->setCurrentText(row.tipo.trimmed());
    m_valor = entryValue(this);
    // The amount edited is the original one, not the current balance.
    m_valor->setValue(row.valorOriginal);
    m_nossonumero = new QLineEdit(row.nossonumero, this);
    m_nossonumero->setObjectName(QStringLiteral("enossonumero"));
    // The billing configurations by description, with their bank account.
    m_cedente = new QComboBox(this);
    m_cedente->setObjectName(QStringLiteral("ecedente"));
    m_cedente->setEditable(true);
    // The field is editable to allow typing a description. NoInsert keeps Enter from adding the
    // typed text as an entry without account data behind it.
    m_cedente->setInsertPolicy(QComboBox::NoInsert);
    // Entry 0 is the blank one and stands for no cedente. showCedente falls back to it and
    // cedenteSaiu relies on it being first.
    m_cedente->addItem(QString());
    // The left join keeps configurations whose account is not registered; their bank and branch
    // just come out empty.
    QSqlQuery cedentes = db::exec(
        modulo.Conexao,
        QStringLiteral("SELECT c.CODIGO, c.DESCRICAO, a.CODBANCO, a.AGENCIA, c.CODCONTA FROM "
                       "C000064 c LEFT JOIN C000041 a ON a.CONTA = c.CODCONTA "
                       "ORDER BY c.DESCRICAO"));
    while (cedentes.next()) {
        // The data list holds code, bank, branch and account in this order, and showCedente picks
        // them by position 0 to 3. Change both together.
        m_cedente->addItem(cedentes.value(1).toString().trimmed(),
                           QStringList{cedentes.value(0).toString().trimmed(),
                                       cedentes.value(2).toString().trimmed(),
                                       cedentes.value(3).toString().trimmed(),
                                       cedentes.value(4).toString().trimmed()});
    }
    m_banco = new QLabel(this);
    m_banco->setObjectName(QStringLiteral("lbanco"));
    m_agencia = new QLabel(this);
    m_agencia->setObjectName(QStringLiteral("lagencia"));
    m_conta = new QLabel(this);
    m_conta->setObjectName(QStringLiteral("lconta"));
    // Must come after the list is filled and the three labels exist, since it searches the one and
    // writes to the others.
    showCedente(row.codcedente.trimmed());
    // Two signals are needed: editingFinished covers typed text, activated covers a choice from
    // the list. The answer of cedenteSaiu matters only to gravar.
    connect(m_cedente->lineEdit(), &QLineEdit::editingFinished, this, [this] { cedenteSaiu(); });
    connect(m_cedente, &QComboBox::activated, this, [this] { cedenteSaiu(); });
    // These values are shown as plain labels because the save does not send them.
    auto readOnly = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        return l;
    };
    form->addRow(QStringLiteral("No. Venda:"), readOnly(row.codvenda));
    form->addRow(QStringLiteral("Cliente:"),
                 readOnly(row.codcliente + QStringLiteral(" ") + m_nome));
    form->addRow(QStringLiteral("Vendedor:"), readOnly(row.codvendedor));
    form->addRow(QStringLiteral("Emissão:"), m_emissao);
    form->addRow(QStringLiteral("Vencimento:"), m_vencimento);
    form->addRow(QStringLiteral("Documento:"), m_documento);
    form->addRow(QStringLiteral("Tipo:"), m_forma);
    form->addRow(QStringLiteral("Valor:"), m_valor);
    layout->addLayout(form);
    auto *boleto = new QGroupBox(QStringLiteral("Informações de Boleto"), this);
    auto *slip = new QFormLayout(boleto);
    slip->addRow(QStringLiteral("Cedente:"), m_cedente);
    auto *account = new QHBoxLayout;
    for (const auto &[caption, label] :
         {std::pair{"Banco:", m_banco}, std::pair{"Ag.:", m_agencia},
          std::pair{"Conta:", m_conta}}) {
        account->addWidget(new QLabel(QString::fromLatin1(caption), boleto));
        account->addWidget(label, 1);
    }
    slip->addRow(account);
    slip->addRow(QStringLiteral("Nosso Número:"), m_nossonumero);
    layout->addWidget(boleto);
    auto *buttons = new QHBoxLayout;
    auto *bgravar = saveButton(this);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setAutoDefault(false);
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    ui::installFocusColors(this);
}

// Keeps the code and brings combo and labels into line with it. A code that is not in the list
// stays in m_codcedente although the blank entry is shown.
void Tfrmcontasreceber_alterar::showCedente(const QString &codigo)
{
    m_codcedente = codigo;
    int found = 0;
    // Starts at 1 to pass over the blank entry, and an empty code skips the search. If the join
    // returned a code twice, the last entry is the one shown.
    for (int i = 1; i < m_cedente->count() && !codigo.isEmpty(); ++i) {
        if (m_cedente->itemData(i).toStringList().value(0) == codigo)
            found = i;
    }
    m_cedente->setCurrentIndex(found);
    // The blank entry carries no data, so the list is empty and value() gives empty strings, which
    // clears the labels.
    const QStringList account = m_cedente->itemData(found).toStringList();
    m_banco->setText(account.value(1));
    m_agencia->setText(account.value(2));
    m_conta->setText(account.value(3));
}

bool Tfrmcontasreceber_alterar::cedenteSaiu()
{
    const QString typed = m_cedente->currentText().trimmed();
    if (typed.isEmpty()) {
        showCedente(QString());
        return true;
    }
    // MatchFixedString compares the whole text without regard to case, so "conta a" finds "CONTA
    // A" but "conta" does not. Not found is -1, and 0 is the blank entry, hence the test below.
    const int index = m_cedente->findText(typed, Qt::MatchFixedString);
    if (index <= 0) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Cedente não encontrado!"));
        showCedente(QString());
        m_cedente->setEditText(QString());
        return false;
    }
    showCedente(m_cedente->itemData(index).toStringList().value(0));
    return true;
}

// Settles the cedente, checks the value, then writes change and log entry before a single commit.
// The window closes only on success.
bool Tfrmcontasreceber_alterar::gravar()
{
    if (!ui::checkRequiredDates({m_emissao, m_vencimento}))
        return false;
    // A description typed and not yet left is taken (or refused) as leaving it would.
    if (m_cedente->currentText().trimmed() != m_cedente->itemText(m_cedente->currentIndex())
        && !cedenteSaiu())
        return false;
    const double value = text::Arredondar(2, m_valor->value());
    if (value == 0) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("O valor está zerado!"));
        m_valor->setFocus();
        return false;
    }
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        // Only while it is still open and received nothing.
        const OpenInstalmentChange change{m_emissao->date(),
                                          m_vencimento->date(),
                                          m_documento->text().trimmed(),
                                          m_forma->currentText(),
                                          value,
                                          m_nossonumero->text().trimmed(),
                                          m_codcedente};
        // A refusal is raised as an exception so that both the log entry and the commit are
        // skipped.
        if (!InstalmentChanges(m_modulo.Conexao).changeOpen(m_key, change))
            throw ReceiptRefused(ReceiptDesk::hasPaymentsText());
        m_modulo.log(m_modulo.codigo_usuario, QStringLiteral("C.RECEBER"),
                     m_key.codigo + QStringLiteral(" - ") + m_nome, QStringLiteral("ALTEROU"),
                     m_key.codigo);
        unitOfWork.commit();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return false;
    }
    accept();
    return true;
}

} // namespace kd::receivables
