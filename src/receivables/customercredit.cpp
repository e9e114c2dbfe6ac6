/*
 * Reads a customer's register state, limit and open debt into one CustomerCredit, then turns that
 * snapshot and the value of a new entry into a yes or no, putting questions to the user and a
 * supervisor where needed. The reading uses the database and the decision only the dialogs and the
 * callback, so a caller reads first and passes the result on. The debt is not read again while the
 * questions are open.
 */
#include "receivables/customercredit.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::receivables {

CustomerCredit readCustomerCredit(db::Connection &connection, const QString &customer)
{
    CustomerCredit c;
    QSqlQuery q = db::exec(
        connection, QStringLiteral("SELECT NOME, SITUACAO, LIMITE FROM C000007 WHERE CODIGO = ?"),
        {customer});
    // With no such customer the defaults go back: found false, state 0, limit 0.
    // confirmCustomerCredit does not look at found and answers true for them, so a caller that
    // cares has to test it.
    if (!q.next())
        return c;
    c.found = true;
    c.name = q.value(0).toString();
    c.state = q.value(1).toInt();
    c.limit = q.value(2).toDouble();
    // One sum over every open instalment, whatever its due date.
    c.used = text::Arredondar(
        2, db::scalar(connection,
                      QStringLiteral("SELECT SUM(VALOR_ATUAL) FROM C000049 WHERE CODCLIENTE = ? "
                                     "AND SITUACAO = 1"),
                      {customer})
               .toDouble());
    return c;
}

bool confirmCustomerCredit(const CustomerCredit &credit, double value,
                           const std::function<bool(const QString &, int)> &autentica)
{
    using dialogs::Button;
    const QString attention = QStringLiteral("Atenção");
    // Without a callback nobody can authorise, which counts as a refusal.
    const auto authorised = [&](int level) {
        if (autentica && autentica(QStringLiteral("Liberar venda"), level))
            return true;
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        return false;
    };
    if (credit.state == 5) {
        dialogs::warning(QStringLiteral("Aviso"),
                         QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
        return false;
    }
    if (credit.state == 3 || credit.state == 4) {
        const QString text = credit.state == 3
                                 ? QStringLiteral(
                                     "Cliente com crédito Bloqueado!, Deseja continuar?")
                                 : QStringLiteral("Cliente INATIVO!, Deseja continuar?");
        if (dialogs::question(attention, text) != Button::Yes)
            return false;
        if (!authorised(credit.state == 3 ? 4 : 3))
            return false;
    }
    // Using the limit up exactly also asks: limit 1000, used 400 and value 600 leave 0. A blocked
    // customer who reaches the limit too must pass both questions and both authorisations.
    if (credit.limit != 0 && credit.available() - value <= 0) {
        const QString text = QStringLiteral(
                                 "Este cliente possue um limite disponível de:\r ---> R$ ")
                             + text::formatFloat(QStringLiteral("###,###,##0.00"),
                                                 credit.available())
                             + QStringLiteral("  <--- \rÉ necessário autorização para prosseguir! "
                                              "\rDeseja continuar?");
        if (dialogs::question(attention, text) != Button::Yes)
            return false;
        if (!authorised(3))
            return false;
    }
    return true;
}

} // namespace kd::receivables
