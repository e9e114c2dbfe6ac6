/*
 * Collects what must be known about a service order before its deletion, and carries the deletion
 * out. facts() reads the order, its customer and its register; a caller can use it for its
 * questions, and remove() calls it again inside its own transaction so that it acts on current
 * values. remove() makes its refusal checks before its first write and commits as the very last
 * step. The step hook is called after each stage, still ahead of the commit.
 */
#include "serviceorders/list/osdeletion.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"
#include "platform/text/money.h"
#include "receivables/instalments.h"
#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/oswriter.h"
#include "stock/ledger/retryonconflict.h"
#include "treasury/cash/cashmovementwriter.h"
#include "treasury/cash/currentregister.h"

#include <QSqlQuery>
#include <QStringList>

#include <iterator>

namespace kd::serviceorders {

namespace {

// Ties a payment column of the order to the kind its cash row carries. remove() selects the
// columns in table order and uses one index for both, so entry 2 is MEIO_CHEQUEAP in the result
// and kind 21 in the row.
struct ClosedPayment
{
    int kind;
    const char *column;
};

// The closing's kinds, in the order it wrote them.
constexpr ClosedPayment kClosedPayments[] = {
    {18, "MEIO_DINHEIRO"},   {20, "MEIO_CHEQUEAV"},  {21, "MEIO_CHEQUEAP"},
    {22, "MEIO_CARTAOCRED"}, {23, "MEIO_CARTAODEB"}, {19, "MEIO_CREDIARIO"},
};

} // namespace

OsDeletionWriter::OsDeletionWriter(db::Connection &connection, CodeSource codes,
                                   UserLogWriter userLog)
    : m_connection(connection)
    , m_codes(std::move(codes))
    , m_userLog(std::move(userLog))
{
}

OsDeletionFacts OsDeletionWriter::facts(const QString &code) const
{
    // The left join keeps an order whose customer row is gone: it is still found, with an empty
    // name.
    QSqlQuery row = db::exec(m_connection,
                             QStringLiteral("select o.st, o.combustivel, o.codcaixa, "
                                            "o.conclusao_data, c.nome from c000051 o left join "
                                            "c000007 c on c.codigo = o.codcliente where "
                                            "o.codigo = ?"),
                             {code});
    if (!row.next())
        throw Error(QStringLiteral("Registro não encontrado!!"));
    OsDeletionFacts f;
    f.code = code;
    f.st = row.value(0).toInt();
    // Only an order with st 4 can have gone into the cash, and only the exact mark CAIXA_NAO says
    // it did not. A null or blank column therefore counts as posted.
    f.intoCash = f.st == 4 && row.value(1).toString().trimmed() != QLatin1String("CAIXA_NAO");
    f.cashRegister = row.value(2).toString().trimmed();
    f.conclusion = row.value(3).toDate();
    f.customerName = row.value(4).toString().trimmed();
    const cash::RegisterRow reg = cash::readRegister(m_connection, f.cashRegister);
    f.cashDate = reg.date;
    return f;
}

void OsDeletionWriter::remove(const QString &code, bool reversal)
{
    db::Connection &c = m_connection;
    // All working state is created inside this body, so running it again starts from fresh reads
    // and not from leftovers.
    stock::retryOnConflict(c, [&] {
        db::Transaction tx(c);
        const OsDeletionFacts f = facts(code);
        QStringList columns;
        for (const ClosedPayment &payment : kClosedPayments)
            columns << QString::fromLatin1(payment.column);
        QSqlQuery amounts = db::exec(c,
                                     QStringLiteral("select ") + columns.join(QStringLiteral(", "))
                                         + QStringLiteral(" from c000051 where codigo = ?"),
                                     {code});
        // The row is there: facts() has just thrown if the order did not exist. The values are
        // used only when cash rows are reversed.
        amounts.next();

        // Nothing goes while any instalment has a receipt.
        const QString origin = receivables::serviceOrderOrigin(code);
        QSqlQuery instalments = db::exec(
            c, QStringLiteral("select codigo from c000049 where codvenda = ?"), {origin});
        while (instalments.next()) {
            const QString account = receivables::receiptAccountCode(
                instalments.value(0).toString().trimmed());
            // One receipt on a single instalment refuses the whole deletion.
            if (db::scalar(c, QStringLiteral("select count(*) from c000050 where codconta = ?"),
                           {account})
                    .toInt()
                > 0)
                throw DeletionRefused(receivedText(), QStringLiteral("Atenção"));
        }

        // The register checked is the one stored in the order, not the one in use now. It must be
        // open even when reversal is false and no rows are written.
        if (f.intoCash) {
            db::Dataset registers(c, QStringLiteral("select * from c000045 where codigo = "
                                                    ":codigo"));
            registers.setParam(QStringLiteral("codigo"), f.cashRegister);
            registers.open();
            const cash::CurrentRegister target(c, registers);
            try {
                target.requireOpen(tx);
            } catch (const cash::RegisterNotOpen &) {
                throw DeletionRefused(registerClosedText(), QStringLiteral("Atenção"));
            }
            if (reversal) {
                const QString history = (QStringLiteral("CANCELAMENTO O.S. No. ") + code
                                         + QStringLiteral(" - ") + f.customerName)
                                            .left(cash::CashMovementWriter::kHistoryLength);
                cash::CashMovementWriter rows(target, m_codes);
                for (int i = 0; i < int(std::size(kClosedPayments)); ++i) {
                    // Rounded before the test, so a null column or a remainder below half a cent
                    // gives no row. A cash payment of 150.00 gives a row of kind 18 with -150.00.
                    const double amount = text::roundToCents(amounts.value(i).toDouble());
                    if (amount == 0.0)
                        continue;
                    cash::CashMovement row;
                    row.kind = kClosedPayments[i].kind;
                    row.amount = -amount;
                    row.history = history;
                    rows.write(tx, row);
                }
            }
        }
        step(Step::CashRows);

        // Relies on the receipt check above, which used the same origin to find the instalments.
        receivables::InstalmentRepository(c).removeOrigin(tx, origin);
        step(Step::Receivables);

        // The order's own writer undoes its product lines (serials, cells, movements).
        OsWorkingSet set = OsWorkingSet::read(c, code);
        // Removes from the front until the list is empty, as the positions shift after each
        // removal. The emptied set is then written, which must happen while the order's rows still
        // exist, so the deletes come later.
        while (!set.products().isEmpty())
            set.removeProduct(0);
        OsWriter(c, m_codes).write(set);
        step(Step::Movements);

        if (m_userLog)
            m_userLog(QStringLiteral("Excluiu OS Nr: ") + code + QStringLiteral(" Cliente: ")
                          + f.customerName,
                      3);
        // The service lines go before the order row they refer to.
        db::exec(c, QStringLiteral("delete from c000053 where codos = ?"), {code});
        db::exec(c, QStringLiteral("delete from c000051 where codigo = ?"), {code});
        step(Step::Order);
        // A hook or statement that throws anywhere above skips this line, and the work stays
        // uncommitted.
        tx.commit();
    });
}

} // namespace kd::serviceorders
