/*
 * Decides whether a sale to a customer may start and fills in the sale's header. read collects the
 * customer's state, notes, limit and open debts into one CustomerCredit. allowed puts that through
 * the overdue test and then the state test, asking the operator and requiring an authorisation
 * where needed. openSaleHeader marks the sale as started and takes its code, using the same credit
 * for the limit shown.
 */
#include "sales/counter/salestartchecks.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "sales/counter/salesession.h"

namespace kd::sales {

SaleStartChecks::SaleStartChecks(frame::Tfrmmodulo &modulo, Autentica autentica, QDate today)
    : m_modulo(modulo)
    , m_autentica(std::move(autentica))
    , m_today(today)
{
}

CustomerCredit SaleStartChecks::read(const QString &customer) const
{
    CustomerCredit credit;
    QSqlQuery row = db::exec(m_modulo.Conexao,
                             QStringLiteral("select situacao, obs1, obs2, obs3, obs4, limite "
                                            "from c000007 where codigo = ?"),
                             {customer});
    // An unknown customer comes back with found unset and no debts read.
    if (!row.next())
        return credit;
    credit.found = true;
    credit.situacao = row.value(0).toInt();
    for (int i = 1; i <= 4; ++i)
        credit.obs << row.value(i).toString();
    credit.limit = row.value(5).toDouble();
    // One group per due date, oldest first; allowed relies on this order to name the longest
    // delay.
    QSqlQuery due = db::exec(
        m_modulo.Conexao,
        QStringLiteral("select data_vencimento, sum(valor_atual) from c000049 "
                       "where codcliente = ? and situacao = 1 "
                       "group by data_vencimento order by data_vencimento"),
        {customer});
    while (due.next()) {
        const double amount = due.value(1).toDouble();
        credit.dueGroups.append({due.value(0).toDate(), amount});
        credit.openAmount += amount;
    }
    return credit;
}

bool SaleStartChecks::authorised(int nivel) const
{
    // With no authentication callback the answer is a refusal. The message is shown here, so
    // callers just return false.
    if (m_autentica && m_autentica(QStringLiteral("Liberar venda"), nivel))
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"), refusedText());
    return false;
}

bool SaleStartChecks::allowed(const CustomerCredit &credit) const
{
    const QString title = QStringLiteral("Atenção");
    if (m_modulo.verifica_debito == QLatin1String("1")) {
        db::Dataset &config = *m_modulo.qrconfig;
        if (!config.isOpen())
            config.open();
        const int blockDays
            = config.isEmpty()
                  ? 0
                  : config.field(QStringLiteral("CONTASRECEBER_BLOQUEIO")).value().toInt();
        for (const auto &group : credit.dueGroups) {
            // Days are positive once the date has passed, and a missing date counts as 0. With a
            // block of 5 days and today the 20th, a debt due on the 10th gives 10 and asks, while
            // one due on the 18th gives 2 and is skipped.
            const qint64 days = group.first.isValid() ? group.first.daysTo(m_today) : 0;
            if (days < blockDays)
                continue;
            if (dialogs::question(title, QStringLiteral("Cliente com Prestação vencida a ")
                                             + QString::number(days)
                                             + QStringLiteral(" Dias!, Deseja continuar?"))
                != dialogs::Button::Yes)
                return false;
            if (!authorised(3))
                return false;
            // One question is enough, as the first group that qualifies is the oldest. Passing it
            // does not skip the state test below, so the operator may be asked twice.
            break;
        }
    }
    QString question;
    int nivel = 3;
    switch (credit.situacao) {
    case 2:
        question = QStringLiteral("Cliente com Crédito em Observação:");
        for (const QString &obs : credit.obs)
            question += QLatin1Char('\n') + obs;
        question += QStringLiteral("\nDeseja continuar?");
        break;
    case 3:
        question = QStringLiteral("Cliente com crédito Bloqueado!, Deseja continuar?");
        // A blocked customer needs level 4; the other states that ask need level 3.
        nivel = 4;
        break;
    case 4:
        question = QStringLiteral("Cliente INATIVO!, Deseja continuar?");
        break;
    case 5:
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
        // State 5 is final: no question is asked and no authorisation can lift it.
        return false;
    default:
        return true;
    }
    if (dialogs::question(title, question) != dialogs::Button::Yes)
        return false;
    return authorised(nivel);
}

void openSaleHeader(frame::Tfrmmodulo &modulo, SaleHeader &header, const CustomerCredit *credit)
{
    modulo.venda_iniciada = 1;
    modulo.numero_cupom.clear();
    header.cupom.clear();
    db::Dataset &registers = *modulo.qrcaixa_operador;
    // Without an open register row the header keeps the register code and date it already had.
    if (registers.isOpen() && !registers.isEmpty()) {
        header.caixaCodigo = registers.field(QStringLiteral("CODIGO")).value().toString();
        header.vendaData = registers.field(QStringLiteral("DATA")).value().toDate();
    }
    // A null credit means there is no limit to show, so the text is emptied. Otherwise the balance
    // goes to the data module as a number and to the header as formatted text.
    if (credit) {
        modulo.saldo_limite = credit->saldoLimite();
        header.clienteLimite = kd::text::formatFloat(QStringLiteral("###,###,##0.00"),
                                                     credit->saldoLimite());
    } else {
        header.clienteLimite.clear();
    }
    header.vendaCodigo = modulo.codifica(QStringLiteral("000048"));
}

} // namespace kd::sales
