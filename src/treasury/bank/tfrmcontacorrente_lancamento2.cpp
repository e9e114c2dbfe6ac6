/*
 * Shows a prepared bank movement, lets the user alter it and writes the result. The constructor
 * fills the controls from the copy in m_movement. leaveTipo() and leavePlano() tidy their fields
 * when the focus leaves them, and gravar() runs leaveTipo() once more before it builds the record
 * from the controls. m_written keeps the outcome of the write, and confirmed() looks at its code,
 * so it must stay empty unless the write succeeded.
 */
#include "treasury/bank/tfrmcontacorrente_lancamento2.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/reportwindow.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/bank/bankwidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

Tfrmcontacorrente_lancamento2::Tfrmcontacorrente_lancamento2(frame::Tfrmmodulo &modulo,
                                                             const BankMovement &movement,
                                                             lookups::ReportServices *services,
                                                             QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_movement(movement)
    , m_services(services)
{
    setObjectName(QStringLiteral("Tfrmcontacorrente_lancamento2"));
    setWindowTitle(QStringLiteral("Conta Corrente - Ficha de Lançamento"));
    // An account code that is not found leaves the four account fields blank instead of stopping
    // the dialog.
    const std::optional<BankAccount> account = accountByCode(modulo.Conexao, movement.account);
    // The bank name is not part of the account; it is read from C000013 by the account's bank
    // number, and only when there is an account.
    const QString bankName = account ? db::scalar(modulo.Conexao,
                                                  QStringLiteral("SELECT BANCO FROM C000013 "
                                                                 "WHERE NUMERO = ?"),
                                                  {account->bank})
                                           .toString()
                                     : QString();
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const std::pair<const char *, QString> shown[] = {
        {"Banco:", bankName},
        {"Agência:", account ? account->agency : QString()},
        {"Titular:", account ? account->holder : QString()},
        {"Conta:", account ? account->number : QString()}};
    // The labels are UTF-8 char literals, so they go through fromUtf8; Latin-1 would garble
    // "Agência:".
    for (const auto &[label, value] : shown) {
        QLineEdit *e = readOnlyEdit(QString::fromUtf8(label), this);
        e->setText(value);
        form->addRow(QString::fromUtf8(label), e);
    }
    QLineEdit *codigo = readOnlyEdit(QStringLiteral("CODIGO"), this);
    codigo->setEnabled(false);
    form->addRow(QStringLiteral("Código:"), codigo);
    m_data = new ui::DateBox(QStringLiteral("Data:"), this);
    m_data->setObjectName(QStringLiteral("DATA"));
    // A movement prepared without a valid date is offered with today's.
    m_data->setDate(movement.date.isValid() ? movement.date.date() : QDate::currentDate());
    form->addRow(QStringLiteral("Data:"), m_data);
    // The names DOCUMENTO, HISTORICO and VALOR are how gravar() finds these fields through edit().
    // Renaming one here alone would make edit() return null there.
    QLineEdit *documento = lineEdit(QStringLiteral("DOCUMENTO"), this,
                                    BankMovementWriter::kDocumentLength);
    documento->setText(movement.document);
    form->addRow(QStringLiteral("Documento:"), documento);
    m_tipo = lineEdit(QStringLiteral("TIPO"), this, 1);
    m_tipo->setText(movement.direction == Direction::Debit ? QStringLiteral("D")
                                                           : QStringLiteral("C"));
    auto *tipoRow = new QHBoxLayout;
    tipoRow->addWidget(m_tipo);
    tipoRow->addWidget(new QLabel(QStringLiteral("D ÉBITO   C RÉDITO"), this), 1);
    form->addRow(QStringLiteral("Tipo:"), tipoRow);
    QLineEdit *historico = lineEdit(QStringLiteral("HISTORICO"), this,
                                    BankMovementWriter::kHistoryLength);
    historico->setText(movement.history);
    form->addRow(QStringLiteral("Histórico:"), historico);
    QLineEdit *valor = lineEdit(QStringLiteral("VALOR"), this);
    valor->setAlignment(Qt::AlignRight);
    valor->setText(money(movement.amount));
    form->addRow(QStringLiteral("Valor:"), valor);
    auto *planoRow = new QHBoxLayout;
    m_plano = lineEdit(QStringLiteral("CODCONTA"), this, 6);
    m_plano->setText(movement.chartAccount);
    auto *bplano = button(QStringLiteral("bplano"), QStringLiteral("..."), this);
    m_nomePlano = readOnlyEdit(QStringLiteral("nome_plano"), this);
    planoRow->addWidget(m_plano);
    planoRow->addWidget(bplano);
    planoRow->addWidget(m_nomePlano, 1);
    form->addRow(QStringLiteral("Plano de Contas:"), planoRow);
    layout->addLayout(form);
    saveButtons(this, layout, [this] { return gravar(); });
    formConventions(this);
    // The result is ignored here, as leaveTipo() has already told the user; gravar() is the caller
    // that acts on it.
    connect(m_tipo, &QLineEdit::editingFinished, this, [this] { leaveTipo(); });
    connect(m_plano, &QLineEdit::editingFinished, this,
            &Tfrmcontacorrente_lancamento2::leavePlano);
    connect(bplano, &QPushButton::clicked, this, [this] {
        // Without services, or when openForm reports false, the chart account fields stay as they
        // are.
        if (!m_services || !m_services->openForm(QStringLiteral("Tfrmloc_conta"), this))
            return;
        // The look-up passes its choice back through the current row of the module's qrplano
        // dataset, which is read only if it is open and has rows.
        db::Dataset &chart = m_modulo.dataset(QStringLiteral("qrplano"));
        if (chart.isOpen() && !chart.isEmpty()) {
            m_plano->setText(chart.field(QStringLiteral("CODIGO")).asString());
            m_nomePlano->setText(chart.field(QStringLiteral("CONTA")).asString());
        }
    });
}

// Searches the dialog's children by object name and returns null if no line edit has that name.
QLineEdit *Tfrmcontacorrente_lancamento2::edit(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Trims and upper-cases the kind before testing it, so "d" becomes "D" in the field itself.
// Anything else, an empty field included, brings the message, puts the focus back and returns
// false.
bool Tfrmcontacorrente_lancamento2::leaveTipo()
{
    const QString t = m_tipo->text().trimmed().toUpper();
    if (t == QLatin1String("D") || t == QLatin1String("C")) {
        m_tipo->setText(t);
        return true;
    }
    dialogs::information(QStringLiteral("Aviso"),
                         QStringLiteral("Favor Digitar \"D\" para Débito ou \"C\" para Crédito"));
    m_tipo->setFocus();
    return false;
}

// Brings the typed chart account into its zero-filled form and shows its name. An empty field is
// allowed and only clears the name.
void Tfrmcontacorrente_lancamento2::leavePlano()
{
    if (m_plano->text().trimmed().isEmpty()) {
        m_nomePlano->clear();
        return;
    }
    const QString code = ui::zeroFill(m_plano->text().trimmed());
    m_plano->setText(code);
    // 000000 means no chart account: no query is run, the focus moves to the look-up button, and
    // gravar() stores the code as empty.
    if (code == QLatin1String("000000")) {
        findChild<QPushButton *>(QStringLiteral("bplano"))->setFocus();
        return;
    }
    const QVariant name = db::scalar(
        m_modulo.Conexao, QStringLiteral("SELECT CONTA FROM C000035 WHERE CODIGO = ?"), {code});
    if (name.isValid()) {
        m_nomePlano->setText(name.toString());
        return;
    }
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    // click() runs the button's handler at once, so an unknown code leads to the same look-up as
    // pressing the button.
    findChild<QPushButton *>(QStringLiteral("bplano"))->click();
}

bool Tfrmcontacorrente_lancamento2::gravar()
{
    if (!ui::checkRequiredDates({m_data}))
        return false;
    // Checked again here because leaving the field only warns; it does not stop the user from
    // going on to save.
    if (!leaveTipo())
        return false;
    // Starting from the prepared movement keeps what the form cannot edit, such as the account.
    // Working on a copy leaves m_movement unchanged when a check below refuses the input.
    BankMovement m = m_movement;
    if (!parseMoney(edit("VALOR")->text(), &m.amount) || !(m.amount > 0)) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar o valor!"));
        return false;
    }
    m.date = m_data->date().startOfDay();
    m.document = edit("DOCUMENTO")->text();
    m.history = edit("HISTORICO")->text();
    // leaveTipo() has just reduced the text to exactly "D" or "C", so whatever is not "D" is a
    // credit.
    m.direction = m_tipo->text() == QLatin1String("D") ? Direction::Debit : Direction::Credit;
    // 000000 is written as an empty chart account, while a code such as 000012 goes through
    // unchanged.
    m.chartAccount = m_plano->text().trimmed() == QLatin1String("000000")
                         ? QString()
                         : m_plano->text().trimmed();
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        // m_written is set before the commit, so the catch block has to clear it: if commit()
        // throws, confirmed() must not report a movement that was not kept.
        m_written = BankMovementWriter(m_modulo).write(unitOfWork, m);
        unitOfWork.commit();
    } catch (const kd::Error &error) {
        m_written = {};
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

} // namespace kd::bank
