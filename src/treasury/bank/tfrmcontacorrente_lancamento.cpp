/*
 * Takes one credit or debit for a bank account, either new or loaded from C000042 for changing.
 * The constructor shows the account read-only and then branches on the movement code: an empty one
 * gets a fresh code, any other has its row read into the controls. gravar() branches on the same
 * m_movement, choosing between the writer's write and change. The amount on screen carries no
 * sign, since the kind list alone tells a debit from a credit.
 */
#include "treasury/bank/tfrmcontacorrente_lancamento.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/bankwidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kd::bank {

using namespace detail;

Tfrmcontacorrente_lancamento::Tfrmcontacorrente_lancamento(frame::Tfrmmodulo &modulo,
                                                           const BankAccount &account,
                                                           const QString &movement, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_account(account)
    , m_movement(movement)
{
    setObjectName(QStringLiteral("Tfrmcontacorrente_lancamento"));
    setWindowTitle(QStringLiteral("Conta Corrente - Ficha de Lançamento"));
    auto *layout = new QVBoxLayout(this);
    auto *shown = new QFormLayout;
    auto *banco = readOnlyEdit(QStringLiteral("ebanco"), this);
    banco->setText(account.agencyName);
    shown->addRow(QStringLiteral("Banco:"), banco);
    auto *agencia = readOnlyEdit(QStringLiteral("eagencia"), this);
    agencia->setText(account.agency);
    shown->addRow(QStringLiteral("Agência:"), agencia);
    auto *titular = readOnlyEdit(QStringLiteral("etitular"), this);
    titular->setText(account.holder);
    shown->addRow(QStringLiteral("Titular:"), titular);
    layout->addLayout(shown);
    auto *group = new QGroupBox(QStringLiteral("Conta"), this);
    auto *groupLayout = new QHBoxLayout(group);
    auto *conta = readOnlyEdit(QStringLiteral("econta"), group);
    conta->setText(account.number);
    groupLayout->addWidget(conta);
    layout->addWidget(group);

    auto *form = new QFormLayout;
    m_codigo = readOnlyEdit(QStringLiteral("ecodigo"), this);
    form->addRow(QStringLiteral("Código:"), m_codigo);
    m_data = new ui::DateBox(QStringLiteral("Data:"), this);
    m_data->setObjectName(QStringLiteral("edata"));
    // Today is only the starting value; a stored movement that is found replaces it below.
    m_data->setDate(QDate::currentDate());
    form->addRow(QStringLiteral("Data:"), m_data);
    m_documento = lineEdit(QStringLiteral("edocumento"), this,
                           BankMovementWriter::kDocumentLength);
    form->addRow(QStringLiteral("Documento:"), m_documento);
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("ctipo"));
    // The order counts: index 0 is credit and index 1 is debit, both when a row is loaded and in
    // gravar().
    m_tipo->addItems({QStringLiteral("Crédito"), QStringLiteral("Débito")});
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    m_motivo = lineEdit(QStringLiteral("emotivo"), this, BankMovementWriter::kHistoryLength);
    form->addRow(QStringLiteral("Motivo:"), m_motivo);
    m_valor = lineEdit(QStringLiteral("evalor"), this);
    m_valor->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Valor:"), m_valor);
    layout->addLayout(form);
    saveButtons(this, layout, [this] { return gravar(); });
    formConventions(this);

    // A new movement has no row to read, so the constructor ends here and the other fields keep
    // their defaults.
    if (movement.isEmpty()) {
        m_newCode = modulo.codifica(QStringLiteral("000042"));
        m_codigo->setText(m_newCode);
        return;
    }
    // A debit is shown as a positive amount of the kind "Débito".
    QSqlQuery q = db::exec(modulo.Conexao,
                           QStringLiteral("SELECT DATA, DOCUMENTO, TIPO, HISTORICO, VALOR "
                                          "FROM C000042 WHERE CODIGO = ?"),
                           {movement});
    m_codigo->setText(movement);
    // If the code has no row, the dialog still shows the code, with today's date and an empty
    // amount.
    if (q.next()) {
        m_data->setDate(q.value(0).toDate());
        m_documento->setText(q.value(1).toString());
        // Any stored kind other than "D", NULL included, is shown as credit.
        m_tipo->setCurrentIndex(q.value(2).toString() == QLatin1String("D") ? 1 : 0);
        m_motivo->setText(q.value(3).toString());
        // A stored -150 appears as 150, which gravar() can take back, because it refuses amounts
        // that are not above zero.
        m_valor->setText(money(std::abs(q.value(4).toDouble())));
    }
}

bool Tfrmcontacorrente_lancamento::gravar()
{
    if (!ui::checkRequiredDates({m_data}))
        return false;
    BankMovement m;
    // Written as !(amount > 0) so that a NaN is refused along with 0 and negative numbers.
    if (!parseMoney(m_valor->text(), &m.amount) || !(m.amount > 0)) {
        dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar o valor!"));
        m_valor->setFocus();
        return false;
    }
    m.account = m_account.code;
    // The date box gives only a day, so the movement is dated at its first moment.
    m.date = m_data->date().startOfDay();
    m.direction = m_tipo->currentIndex() == 1 ? Direction::Debit : Direction::Credit;
    m.history = m_motivo->text();
    m.document = m_documento->text();
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        // The writer asks this callback for codes by counter name. Only counter 000042 is answered
        // with the code already on screen; other counters draw a new one. m_newCode is kept after
        // a failed save, so a second try uses the same code.
        BankMovementWriter writer(m_modulo.Conexao, [this](const QString &counter) {
            // The code shown is the one stored.
            return counter == QLatin1String("000042") && !m_newCode.isEmpty()
                       ? m_newCode
                       : m_modulo.codifica(counter);
        });
        if (m_movement.isEmpty())
            writer.write(unitOfWork, m);
        else
            writer.change(unitOfWork, m_movement, m);
        // Reached only if write or change did not throw, so a failed step is never committed.
        unitOfWork.commit();
    } catch (const kd::Error &error) {
        // The message is shown and false returned, with the entered values still in the controls
        // for another try.
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

} // namespace kd::bank
