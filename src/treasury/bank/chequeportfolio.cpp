/*
 * Moves cheques between the Cheque struct and table C000040 and works out what a state change does
 * to one. Entry data and state data are written apart: save() stores what the forms edit, while
 * applied() computes the settlement fields in memory and writeState() stores them. The writing
 * methods take a transaction they do not use directly; it obliges the caller to hold one open, and
 * the commit is left to that caller. Refusals are thrown as ChequeRefused before the write
 * concerned.
 */
#include "treasury/bank/chequeportfolio.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/bank/chequestates.h"

#include <QSqlRecord>

namespace kd::bank {

namespace {

// The order is a contract with fromQuery(), which reads by position from 0 (CODIGO) to 24
// (CODCONTA). A column inserted in the middle shifts every index after it, so add new ones at the
// end.
const char *const kColumns
    = "CODIGO, CODCLIENTE, TITULAR, CODBANCO, AGENCIA, CONTA, DATA_CONTA, NUMERO, EMISSAO, "
      "VENCIMENTO, VALOR, DESCONTO, LIQUIDO, CODVENDA, OBS1, OBS2, SITUACAO, DATA_DEPOSITO1, "
      "DATA_DEPOSITO2, DATA_DEVOLUCAO1, DATA_DEVOLUCAO2, DATA_BAIXA, DESTINO, CODCONTA_CORRENTE, "
      "CODCONTA";

// Reads the row the query stands on, so next() must have succeeded. A NULL date arrives as an
// invalid QDate, which dateValue() turns back into NULL when written.
Cheque fromQuery(const QSqlQuery &q)
{
    Cheque c;
    c.code = q.value(0).toString();
    c.customer = q.value(1).toString();
    c.holder = q.value(2).toString();
    c.bank = q.value(3).toString();
    c.agency = q.value(4).toString();
    c.account = q.value(5).toString();
    c.accountDate = q.value(6).toDate();
    c.number = q.value(7).toString();
    c.issue = q.value(8).toDate();
    c.due = q.value(9).toDate();
    c.value = q.value(10).toDouble();
    c.discount = q.value(11).toDouble();
    c.net = q.value(12).toDouble();
    c.document = q.value(13).toString();
    c.obs1 = q.value(14).toString();
    c.obs2 = q.value(15).toString();
    c.state = q.value(16).toInt();
    c.deposit1 = q.value(17).toDate();
    c.deposit2 = q.value(18).toDate();
    c.return1 = q.value(19).toDate();
    c.return2 = q.value(20).toDate();
    c.settled = q.value(21).toDate();
    c.destino = q.value(22).toString();
    c.ownAccount = q.value(23).toString();
    c.ownAccountNumber = q.value(24).toString();
    return c;
}

QVariant dateValue(const QDate &d)
{
    // An invalid date is bound as a typed null, so the column becomes NULL. A valid one is stored
    // as the start of its day, the same form list() uses for its bounds.
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
}

} // namespace

// The connection is held by reference and must outlive this object. The code source may be empty
// as long as no new code is needed.
ChequePortfolio::ChequePortfolio(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

QString ChequePortfolio::newCode()
{
    return m_codes(QStringLiteral("000040"));
}

std::optional<Cheque> ChequePortfolio::load(const QString &code)
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT %1 FROM C000040 WHERE CODIGO = ?").arg(QLatin1String(kColumns)),
        {code});
    // No row means the code is not stored, which the caller sees as an empty optional and not as
    // an error.
    if (!q.next())
        return std::nullopt;
    return fromQuery(q);
}

void ChequePortfolio::check(const Cheque &c)
{
    // Compares the value rounded to cents, so 0.004 counts as missing just like 0. The checks run
    // in order and the first failure is thrown, so one message and one field reach the user at a
    // time.
    if (text::Arredondar(2, c.value) == 0)
        throw ChequeRefused(QStringLiteral("Favor informar o valor!"), QStringLiteral("VALOR"));
    if (!c.due.isValid())
        throw ChequeRefused(QStringLiteral("Favor informar a data de vencimento!"),
                            QStringLiteral("VENCIMENTO"));
    if (c.customer.trimmed().isEmpty())
        throw ChequeRefused(QStringLiteral("Favor informar o cliente!"),
                            QStringLiteral("CODCLIENTE"));
}

void ChequePortfolio::save(db::Transaction &, const Cheque &c)
{
    // Comes before newCode(), so that a refused cheque does not draw a code from the counter.
    check(c);
    const QString code = c.code.isEmpty() ? newCode() : c.code;
    // One list serves both statements below, so its order must match each of them. The code stands
    // last because it is the WHERE value of the UPDATE and the fourteenth column of the INSERT.
    const QVariantList values = {detail::storedText(c.customer),
                                 detail::storedText(c.holder),
                                 detail::storedText(c.bank),
                                 detail::storedText(c.agency),
                                 detail::storedText(c.account),
                                 dateValue(c.accountDate),
                                 detail::storedText(c.number),
                                 dateValue(c.issue),
                                 dateValue(c.due),
                                 text::Arredondar(2, c.value),
                                 detail::storedText(c.document),
                                 detail::storedText(c.obs1),
                                 detail::storedText(c.obs2),
                                 code};
    // Presence in the table decides between insert and update, not whether the cheque came with a
    // code: a code reserved beforehand through newCode() still leads to an insert.
    const bool stored = db::scalar(m_connection,
                                   QStringLiteral("SELECT 1 FROM C000040 WHERE CODIGO = ?"),
                                   {code})
                            .isValid();
    if (stored) {
        // State, discount, net amount and settlement dates are left out, so editing the entry data
        // of a settled cheque does not disturb its settlement.
        db::exec(m_connection,
                 QStringLiteral("UPDATE C000040 SET CODCLIENTE = ?, TITULAR = ?, CODBANCO = ?, "
                                "AGENCIA = ?, CONTA = ?, DATA_CONTA = ?, NUMERO = ?, EMISSAO = ?, "
                                "VENCIMENTO = ?, VALOR = ?, CODVENDA = ?, OBS1 = ?, OBS2 = ? "
                                "WHERE CODIGO = ?"),
                 values);
    } else {
        // A new row starts in state 1 with discount and net amount 0, whatever the struct holds
        // for them.
        db::exec(m_connection,
                 QStringLiteral("INSERT INTO C000040 (CODCLIENTE, TITULAR, CODBANCO, AGENCIA, "
                                "CONTA, DATA_CONTA, NUMERO, EMISSAO, VENCIMENTO, VALOR, CODVENDA, "
                                "OBS1, OBS2, CODIGO, SITUACAO, DESCONTO, LIQUIDO) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0)"),
                 values);
    }
}

void ChequePortfolio::remove(db::Transaction &, const QString &code)
{
    const QVariant state = db::scalar(
        m_connection, QStringLiteral("SELECT SITUACAO FROM C000040 WHERE CODIGO = ?"), {code});
    // A code with no row is not refused; the DELETE then simply matches nothing.
    if (state.isValid() && state.toInt() != 1)
        throw ChequeRefused(QStringLiteral("Este cheque está baixado! Desfaça a baixa (opção 0) "
                                           "antes de excluí-lo."));
    db::exec(m_connection, QStringLiteral("DELETE FROM C000040 WHERE CODIGO = ?"), {code});
}

QList<Cheque> ChequePortfolio::list(const ChequeFilter &f)
{
    QString sql = QStringLiteral("SELECT %1 FROM C000040 WHERE VENCIMENTO BETWEEN ? AND ?")
                      .arg(QLatin1String(kColumns));
    // Both ends are included: a due date on the last day is stored as that day's start, equal to
    // the upper bound. Conditions added below must append their parameters in the order of their
    // placeholders.
    QVariantList params = {f.from.startOfDay(), f.to.startOfDay()};
    if (!f.customer.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND CODCLIENTE = ?");
        params << f.customer.left(6);
    }
    // "000000" is a zero-filled blank and, like an empty number, means no filter on the cheque
    // number.
    if (!f.number.isEmpty() && f.number != QLatin1String("000000")) {
        sql += QStringLiteral(" AND NUMERO = ?");
        params << f.number;
    }
    // 0 lists active cheques, 1 all settled ones, and 2 to 9 exactly that state, so 4 gives the
    // discounted ones. Another index adds no condition and lists every state.
    if (f.situation == 0) {
        sql += QStringLiteral(" AND SITUACAO = 1");
    } else if (f.situation == 1) {
        sql += QStringLiteral(" AND SITUACAO > 1");
    } else if (f.situation >= 2 && f.situation <= 9) {
        sql += QStringLiteral(" AND SITUACAO = ?");
        params << f.situation;
    }
    // The code breaks ties between cheques due on the same day, which keeps their order stable.
    sql += QStringLiteral(" ORDER BY VENCIMENTO, CODIGO");
    QSqlQuery q = db::exec(m_connection, sql, params);
    QList<Cheque> out;
    while (q.next())
        out << fromQuery(q);
    return out;
}

QList<CustomerAccount> ChequePortfolio::customerAccounts(const QString &customer)
{
    // Each distinct mix of account, bank, agency and opening date gives one entry: three cheques
    // alike in all four yield one with a count of 3, while a different opening date makes a second
    // entry. The order is not fixed.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("SELECT CONTA, CODBANCO, AGENCIA, DATA_CONTA, COUNT(*) "
                                          "FROM C000040 WHERE CODCLIENTE = ? "
                                          "GROUP BY CONTA, CODBANCO, AGENCIA, DATA_CONTA"),
                           {customer});
    QList<CustomerAccount> out;
    while (q.next())
        out << CustomerAccount{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toDate(), q.value(4).toInt()};
    return out;
}

Cheque ChequePortfolio::applied(const Cheque &cheque, const StateChange &s)
{
    Cheque c = cheque;
    c.state = stateOfOption(s.option);
    // Undoing returns the cheque to state 1 and wipes amounts and dates, then leaves early so that
    // the form's date, destino and notes are not copied in.
    if (s.option == 0) {
        c.discount = 0;
        c.net = 0;
        c.settled = c.deposit1 = c.deposit2 = c.return1 = c.return2 = QDate();
        c.ownAccountNumber.clear();
        return c;
    }
    c.settled = s.date;
    c.destino = s.destino;
    c.obs1 = s.obs1;
    c.obs2 = s.obs2;
    // The other options keep the own account recorded by an earlier change.
    if (optionMovesBank(s.option)) {
        c.ownAccount = s.ownAccount;
        c.ownAccountNumber = s.ownAccountNumber;
    }
    switch (s.option) {
    case 1:
        // A first deposit starts the cycle afresh: the net is the full value, and later deposit
        // and return dates are cleared.
        c.discount = 0;
        c.net = c.value;
        c.deposit1 = s.date;
        c.deposit2 = c.return1 = c.return2 = QDate();
        break;
    case 2:
        // The first deposit and first return dates stay as history; only a second return is
        // cleared.
        c.deposit2 = s.date;
        c.return2 = QDate();
        break;
    case 3:
    case 6:
    case 8:
        // The discount is rounded first and the net taken from the rounded figure, so the stored
        // amounts add up: 1000.00 less 25.50 gives 974.50.
        c.discount = text::Arredondar(2, s.discount);
        c.net = text::Arredondar(2, c.value - c.discount);
        break;
    case 4:
        c.return1 = s.date;
        break;
    case 5:
        c.return2 = s.date;
        break;
    case 7:
        // All four dates take the date of the change, replacing earlier ones.
        c.deposit1 = c.deposit2 = c.return1 = c.return2 = s.date;
        break;
    default:
        break;
    }
    return c;
}

void ChequePortfolio::writeState(db::Transaction &, const Cheque &c)
{
    // Expects a cheque that has been through applied(), since every settlement column is
    // overwritten with what the struct holds. The value, due date and customer are not written.
    db::exec(m_connection,
             QStringLiteral("UPDATE C000040 SET SITUACAO = ?, DESCONTO = ?, LIQUIDO = ?, "
                            "DATA_BAIXA = ?, DATA_DEPOSITO1 = ?, DATA_DEPOSITO2 = ?, "
                            "DATA_DEVOLUCAO1 = ?, DATA_DEVOLUCAO2 = ?, DESTINO = ?, OBS1 = ?, "
                            "OBS2 = ?, CODCONTA_CORRENTE = ?, CODCONTA = ? WHERE CODIGO = ?"),
             {c.state, c.discount, c.net, dateValue(c.settled), dateValue(c.deposit1),
              dateValue(c.deposit2), dateValue(c.return1), dateValue(c.return2),
              detail::storedText(c.destino.left(50)), detail::storedText(c.obs1),
              detail::storedText(c.obs2), detail::storedText(c.ownAccount),
              detail::storedText(c.ownAccountNumber), c.code});
}

} // namespace kd::bank
