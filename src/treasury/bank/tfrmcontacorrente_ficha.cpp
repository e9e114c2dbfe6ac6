/*
 * Shows and saves the record of one bank account. The constructor fills the boxes from an
 * AccountEntry, blank or loaded by code, and gravar collects them into a new AccountEntry and
 * saves it in a transaction. The bank is settled on the way by leaveBank and chooseBank, which
 * both work through the module's qrbanco dataset: its current row supplies the bank's name. An
 * empty m_code means a new account throughout.
 */
#include "treasury/bank/tfrmcontacorrente_ficha.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/codefield.h"
#include "registers/lookups/reportwindow.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/tfrmloc_banco.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

// The callback given to m_accounts captures modulo by reference, so the module must outlive this
// window.
Tfrmcontacorrente_ficha::Tfrmcontacorrente_ficha(frame::Tfrmmodulo &modulo,
                                                 lookups::ReportServices &services,
                                                 const QString &code, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_accounts(modulo.Conexao, [&modulo](const QString &c) { return modulo.codifica(c); })
    , m_code(code)
{
    setObjectName(QStringLiteral("Tfrmcontacorrente_ficha"));
    setWindowTitle(QStringLiteral("CONTA CORRENTE | Ficha de Cadastro"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_codigo = readOnlyEdit(QStringLiteral("CODIGO"), this);
    // Disabled because the code identifies the record; gravar takes it from m_code, never from
    // this box.
    m_codigo->setEnabled(false);
    form->addRow(QStringLiteral("Código:"), m_codigo);
    auto *bankRow = new QHBoxLayout;
    m_banco = lineEdit(QStringLiteral("CODBANCO"), this, 6);
    auto *lookup = button(QStringLiteral("bbanco"), QStringLiteral("..."), this);
    m_nomeBanco = readOnlyEdit(QStringLiteral("nome_banco"), this);
    bankRow->addWidget(m_banco);
    bankRow->addWidget(lookup);
    bankRow->addWidget(m_nomeBanco, 1);
    form->addRow(QStringLiteral("Banco:"), bankRow);
    auto *agencyRow = new QHBoxLayout;
    m_agencia = lineEdit(QStringLiteral("AGENCIA"), this, 10);
    m_agenciaDig = lineEdit(QStringLiteral("AGENCIADIG"), this, 20);
    agencyRow->addWidget(m_agencia, 3);
    agencyRow->addWidget(m_agenciaDig, 1);
    form->addRow(QStringLiteral("Agência/Dig:"), agencyRow);
    m_nomeAgencia = lineEdit(QStringLiteral("NOME_AGENCIA"), this, 30);
    form->addRow(QStringLiteral("Nome da Ag.:"), m_nomeAgencia);
    auto *accountRow = new QHBoxLayout;
    m_conta = lineEdit(QStringLiteral("CONTA"), this, 15);
    m_contaDig = lineEdit(QStringLiteral("CONTADIG"), this, 20);
    accountRow->addWidget(m_conta, 3);
    accountRow->addWidget(m_contaDig, 1);
    form->addRow(QStringLiteral("Conta/Dig:"), accountRow);
    m_titular = lineEdit(QStringLiteral("TITULAR"), this, 30);
    form->addRow(QStringLiteral("Titular:"), m_titular);
    m_saldo = lineEdit(QStringLiteral("SALDO"), this);
    m_saldo->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Saldo Inicial:"), m_saldo);
    layout->addLayout(form);
    m_bgravar = saveButtons(this, layout, [this] { return gravar(); });
    formConventions(this);

    connect(lookup, &QPushButton::clicked, this, &Tfrmcontacorrente_ficha::chooseBank);
    connect(m_banco, &QLineEdit::editingFinished, this, &Tfrmcontacorrente_ficha::leaveBank);
    // Enter in either of the last two boxes jumps to the save button, so the record can be
    // finished from the keyboard.
    for (QLineEdit *last : {m_titular, m_saldo})
        connect(last, &QLineEdit::returnPressed, m_bgravar, [this] { m_bgravar->setFocus(); });

    // A new account keeps the defaults of AccountEntry, so one set of setText calls below serves
    // both cases.
    AccountEntry entry;
    if (!code.isEmpty()) {
        if (std::optional<AccountEntry> loaded = m_accounts.load(code))
            entry = *loaded;
        m_codigo->setText(code);
    }
    m_banco->setText(entry.bank);
    m_agencia->setText(entry.agency);
    m_agenciaDig->setText(entry.agencyDigit);
    m_nomeAgencia->setText(entry.agencyName);
    m_conta->setText(entry.number);
    m_contaDig->setText(entry.numberDigit);
    m_titular->setText(entry.holder);
    m_saldo->setText(money(entry.initialBalance));
}

// Finds a box by its object name, at any depth below the window; the result is nullptr when no
// line edit has that name.
QLineEdit *Tfrmcontacorrente_ficha::field(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Writes the normalised number back before testing it, so the user sees the value that is looked
// up and later saved.
void Tfrmcontacorrente_ficha::leaveBank()
{
    const QString number = bankNumber(m_banco->text());
    m_banco->setText(number);
    // "000" stands for no bank given: focus goes to the "..." button, from which the look-up can
    // be opened, and no search is made.
    if (number == QLatin1String("000")) {
        findChild<QPushButton *>(QStringLiteral("bbanco"))->setFocus();
        return;
    }
    db::Dataset &banks = m_modulo.dataset(QStringLiteral("qrbanco"));
    // Opened on first need and left open, so later visits to the box search the same dataset
    // without another query.
    if (!banks.isOpen()) {
        banks.setSql(QStringLiteral("select * from c000013 order by BANCO"));
        banks.open();
    }
    // A hit leaves the dataset on the bank found, which is why its name can be read from the
    // current row.
    if (ui::Locregistro(banks, number, QStringLiteral("NUMERO"))) {
        m_nomeBanco->setText(banks.field(QStringLiteral("BANCO")).asString());
        m_agencia->setFocus();
        return;
    }
    chooseBank();
}

// The choice comes back through the current row of qrbanco, not through what exec returns. With
// the dataset closed or empty, the boxes keep their contents.
void Tfrmcontacorrente_ficha::chooseBank()
{
    Tfrmloc_banco look(m_modulo, this);
    look.exec();
    db::Dataset &banks = m_modulo.dataset(QStringLiteral("qrbanco"));
    if (banks.isOpen() && !banks.isEmpty()) {
        m_banco->setText(banks.field(QStringLiteral("NUMERO")).asString());
        m_nomeBanco->setText(banks.field(QStringLiteral("BANCO")).asString());
    }
    m_agencia->setFocus();
}

// Returns true only after the commit. On a refusal the boxes keep what was typed and the focus
// moves to one to correct.
bool Tfrmcontacorrente_ficha::gravar()
{
    AccountEntry entry;
    entry.code = m_code;
    entry.bank = m_banco->text();
    entry.agency = m_agencia->text();
    entry.agencyDigit = m_agenciaDig->text();
    entry.agencyName = m_nomeAgencia->text();
    entry.number = m_conta->text();
    entry.numberDigit = m_contaDig->text();
    entry.holder = m_titular->text();
    // An empty balance counts as 0; text that parseMoney rejects stops the save before a
    // transaction is opened.
    if (!parseMoney(m_saldo->text().isEmpty() ? QStringLiteral("0") : m_saldo->text(),
                    &entry.initialBalance)) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Valor inválido!"));
        m_saldo->setFocus();
        return false;
    }
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_saved = m_accounts.save(unitOfWork, entry);
        // Only a new account is logged here; for a change, Tfrmcontacorrente::alterarConta writes
        // the log itself before opening this window.
        if (m_code.isEmpty())
            m_services.writeUserLog(
                QStringLiteral("Incluiu Conta Corrente - Nr: ") + entry.agencyName, 1);
        unitOfWork.commit();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        m_conta->setFocus();
        return false;
    }
    return true;
}

} // namespace kd::bank
