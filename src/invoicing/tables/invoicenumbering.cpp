/*
 * Proposes and assigns the number of a branch's invoice from a counter kept as text in the branch
 * row. The proposal is a plain read for display; take decides the number again at saving, under a
 * row lock, so it has to run in the transaction that stores the invoice. The lock, the reading,
 * the duplicate check and the storing of the counter depend on that order.
 */
#include "invoicing/tables/invoicenumbering.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <algorithm>

namespace kd::invoicing {

namespace {

// Six is a minimum width: 57 becomes "000057", while 1234567 keeps its seven digits.
QString sixDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

} // namespace

NumberTaken::NumberTaken(const QString &numero)
    : kd::Error(QStringLiteral("O número %1 já pertence a outra nota desta empresa!").arg(numero))
{
}

BranchMissing::BranchMissing(const QString &branch)
    : kd::Error(QStringLiteral("Empresa %1 não encontrada!").arg(branch))
{
}

InvoiceNumbering::InvoiceNumbering(db::Connection &connection)
    : m_connection(connection)
{
}

QString InvoiceNumbering::proposal(const QString &branch) const
{
    const QVariant v = db::scalar(
        m_connection, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = ?"), {branch});
    if (!v.isValid())
        return {};
    // An empty or non-numeric counter converts to 0 and is raised to 1, which gives "000001".
    return sixDigits(std::max<qint64>(v.toString().trimmed().toLongLong(), 1));
}

QString InvoiceNumbering::take(const Request &r)
{
    // The row lock first, so that the counter read next is the one this unit of work stores.
    const QSqlQuery locked = db::exec(
        m_connection,
        QStringLiteral("update c000004 set NOTAFISCAL = NOTAFISCAL where CODIGO = ?"), {r.branch});
    if (locked.numRowsAffected() < 1)
        throw BranchMissing(r.branch);
    const qint64 counter = std::max<qint64>(
        db::scalar(m_connection, QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = ?"),
                   {r.branch})
            .toString()
            .trimmed()
            .toLongLong(),
        1);
    const qint64 typed = r.typed.trimmed().toLongLong();
    // "57" typed over the proposal "000057" is still the proposal.
    const bool useCounter = r.isNew
                            && (r.typed.trimmed() == r.proposed.trimmed()
                                || (typed > 0 && typed == r.proposed.trimmed().toLongLong()));
    // With the counter at 60 and a proposal of "000057", a new invoice with "57" typed gets 60,
    // and one with "80" typed gets 80. Text that is no positive number falls back to the counter.
    const qint64 number = useCounter || typed <= 0 ? counter : typed;
    const QString numero = sixDigits(number);
    if (!useCounter) {
        // The invoice's own code is left out, so an edit does not collide with itself; coalesce
        // lets a null series match an empty one.
        const QVariant held = db::scalar(
            m_connection,
            QStringLiteral("select count(*) from c000061 where CODFILIAL = ? and "
                           "MODELO_NF = ? and coalesce(SERIE_NF, '') = ? and NUMERO = ? and "
                           "SITUACAO = 1 and CODIGO <> ?"),
            {r.branch, r.model, r.series.trimmed(), numero, r.invoiceCode});
        if (held.toInt() > 0)
            throw NumberTaken(numero);
    }
    // From a counter of 60, number 80 stores 81, while number 12 leaves 60 and needs no update.
    const qint64 next = std::max(counter, number + 1);
    if (next != counter)
        db::exec(m_connection,
                 QStringLiteral("update c000004 set NOTAFISCAL = ? where CODIGO = ?"),
                 {QString::number(next), r.branch});
    return numero;
}

} // namespace kd::invoicing
