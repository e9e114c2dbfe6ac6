/*
 * Turns the payment split of a service order into a closed order: calculations that touch no table
 * come first, then a writer that stores the result. The writer does not run the split check
 * itself, so the payments and instalments must reach it already settled. It fills a copy of the
 * working set, describes the closing as a sale, and lets the sale writer run the order and
 * periodic-service writes as a callback on the same connection. The caller's set is replaced only
 * once that writer has returned without throwing.
 */
#include "serviceorders/closing/osclosing.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "sales/closing/salewriter.h"
#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/oswriter.h"

#include <QSqlQuery>

namespace kd::serviceorders {

namespace {

// The rows come by value, so the caller's list stays as it was. Whatever document and type the
// plan builder gave are overwritten: for code "123" the second instalment becomes "123s2", of type
// CARTEIRA.
QList<receivables::PlanRow> asOrderPlan(QList<receivables::PlanRow> rows, const QString &code)
{
    for (receivables::PlanRow &row : rows) {
        row.documento = code + QLatin1Char('s') + QString::number(row.prestacao);
        row.tipo = QStringLiteral("CARTEIRA");
    }
    return rows;
}

} // namespace

// Rounding happens once, on the result: 100.00 less 10.00 plus 2.50 gives 92.50. Nothing here
// stops a discount greater than the subtotal from giving a negative total.
double closingTotal(double subtotal, double desconto, double acrescimo)
{
    return text::roundToCents(subtotal - desconto + acrescimo);
}

// Sums the six fields as Money, so equality is tested without floating-point residue. Take a total
// of 100.00 paid with 60.00 cash and 50.00 by credit card: the difference is -10.00, the cash
// covers it, and the verdict is Change with troco 10.00 and dinheiro 50.00. With 5.00 cash and
// 105.00 by card the same excess is a Mismatch, since change can come only out of cash.
SplitVerdict checkSplit(const sales::PaymentSplit &p)
{
    using text::Money;
    SplitVerdict verdict;
    const Money dinheiro = p.dinheiro;
    // Set to the cash as tendered at the start; only the Change branch lowers it.
    verdict.dinheiro = dinheiro.toDouble();
    const Money fields[] = {dinheiro,     p.chequeav,  p.chequeap,
                            p.cartaocred, p.cartaodeb, p.crediario};
    Money sum;
    bool negative = false;
    bool any = false;
    for (Money field : fields) {
        sum += field;
        negative = negative || field < Money();
        // A negative field also counts as filled, so 5.00 and -5.00 against a total of 0 end as a
        // Mismatch and not as Nothing.
        any = any || !field.isZero();
    }
    const Money total = p.total;
    if (!any && total.isZero())
        return verdict;
    // A negative field would be booked as money leaving the drawer.
    const Money difference = total - sum;
    if (negative || difference > Money() || -difference > dinheiro) {
        verdict.kind = SplitVerdict::Mismatch;
        return verdict;
    }
    if (difference.isZero()) {
        verdict.kind = SplitVerdict::Exact;
        return verdict;
    }
    verdict.kind = SplitVerdict::Change;
    verdict.troco = (-difference).toDouble();
    // The difference is negative here, so adding it takes the change off the cash. The earlier
    // test against dinheiro keeps the result from going below zero.
    verdict.dinheiro = (dinheiro + difference).toDouble();
    return verdict;
}

QList<receivables::PlanRow> conditionPlan(const QString &code, const QDate &date, double credit,
                                          const QList<receivables::ConditionRow> &rows)
{
    return asOrderPlan(
        receivables::presalePlan({code, date, credit}, rows, date, QStringLiteral("CARTEIRA")),
        code);
}

QList<receivables::PlanRow> monthlyPlan(const QString &code, const QDate &date, double credit,
                                        int n)
{
    return asOrderPlan(
        receivables::presaleMonthlyPlan({code, date, credit}, n, date, QStringLiteral("CARTEIRA")),
        code);
}

// Text that is no number converts to 0 and so never raises the maximum. Stored values "9" and "10"
// give "11"; with no rows the answer is "1".
QString nextPeriodicStatus(db::Connection &connection, const QString &customer,
                           const QString &serial)
{
    // The greatest number so far, compared as a number ("9" < "10").
    QSqlQuery rows = db::exec(connection,
                              QStringLiteral("select status from servicos_periodicos where "
                                             "codcliente = ? and serie = ?"),
                              {customer, serial});
    long long last = 0;
    while (rows.next())
        last = std::max(last, rows.value(0).toString().trimmed().toLongLong());
    return QString::number(last + 1);
}

// Both maintenance dates start as the order's date, and the status continues the numbering of the
// same customer and serial.
void insertPeriodicService(db::Connection &connection, const OsWorkingSet &set, int days,
                           const std::function<QString(const QString &counter)> &nextCode)
{
    // An order without services still gets its row, with the codes of a default OsService.
    const OsService first = set.services().isEmpty() ? OsService{} : set.services().first();
    const QString serial = set.text(QStringLiteral("SERIAL"));
    const QDateTime day = set.value(QStringLiteral("DATA")).toDate().startOfDay();
    // Each number is handed out once, on the counter's own connection; a number a row of the
    // time before the counter already holds is skipped (once per such row).
    const qint64 highest = db::scalar(connection, QStringLiteral("select coalesce(max(id), 0) "
                                                                 "from servicos_periodicos"))
                               .toLongLong();
    qint64 id = 0;
    // The count query runs only for numbers up to the highest ID read above; a larger one is
    // accepted at once. With a highest ID of 40, a counter that gives 38 (held by a row) and then
    // 39 (free) stops at 39.
    do {
        id = nextCode(QStringLiteral("PERIOD")).toLongLong();
    } while (id <= highest
             && db::scalar(connection,
                           QStringLiteral("select count(*) from servicos_periodicos where id = ?"),
                           {id})
                        .toInt()
                    > 0);
    db::exec(connection,
             QStringLiteral("insert into servicos_periodicos (ID, CODCLIENTE, CODSERVICO, "
                            "CODTECNICO, MARCA, MODELO, SERIE, PRIMEIRA_MANUTENCAO, "
                            "ULTIMA_MANUTENCAO, PERIODO, STATUS) values (?, ?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?)"),
             {id, set.customer(), first.codservico, first.codtecnico,
              set.text(QStringLiteral("MARCA")), set.text(QStringLiteral("MODELO")), serial, day,
              day, days, nextPeriodicStatus(connection, set.customer(), serial)});
}

// The connection is kept by reference and the code source captures modulo by reference, so modulo
// must outlive this writer.
OsClosingWriter::OsClosingWriter(frame::Tfrmmodulo &modulo)
    : OsClosingWriter(modulo.Conexao, cash::CurrentRegister(modulo),
                      [&modulo](const QString &counter) { return modulo.codifica(counter); })
{
}

OsClosingWriter::OsClosingWriter(db::Connection &connection, const cash::CurrentRegister &current,
                                 CodeSource codes)
    : m_connection(connection)
    , m_current(current)
    , m_codes(std::move(codes))
{
}

// Until the last line every change goes to the local copy, so an exception from any step leaves
// the caller with the order as it was before the closing.
void OsClosingWriter::write(OsWorkingSet &set, const OsClosingInput &input)
{
    const sales::PaymentSplit &p = input.payments;
    const QString code = set.code();
    // Read once, so that the order's CODCAIXA and the sale's register are the same even if the
    // current register changes meanwhile.
    const QString cashRegister = m_current.code();

    OsWorkingSet closed = set;
    // The customer's name of the cash rows' history, for the code the order has now.
    closed.refreshLookups(m_connection);
    closed.setValue(QStringLiteral("DESCONTO"), p.desconto.toDouble());
    closed.setValue(QStringLiteral("ACRESCIMO"), p.acrescimo.toDouble());
    closed.setValue(QStringLiteral("MEIO_DINHEIRO"), p.dinheiro.toDouble());
    closed.setValue(QStringLiteral("MEIO_CHEQUEAV"), p.chequeav.toDouble());
    closed.setValue(QStringLiteral("MEIO_CHEQUEAP"), p.chequeap.toDouble());
    closed.setValue(QStringLiteral("MEIO_CARTAOCRED"), p.cartaocred.toDouble());
    closed.setValue(QStringLiteral("MEIO_CARTAODEB"), p.cartaodeb.toDouble());
    closed.setValue(QStringLiteral("MEIO_CREDIARIO"), p.crediario.toDouble());
    // For a general order this column records whether the closing was posted to the cash.
    if (!input.autoRepair)
        closed.setValue(QStringLiteral("COMBUSTIVEL"), closedMarker(input.lancarNoCaixa));
    closed.setValue(QStringLiteral("CODCAIXA"), cashRegister);
    closed.setValue(QStringLiteral("SITUACAO"), OsWorkingSet::fechada());
    closed.setValue(QStringLiteral("ST"), 4);

    sales::SaleDescriptor sale;
    sale.variant = sales::SaleVariant::ServiceOrder;
    sale.header.saleCode = code;
    sale.header.saleDate = set.value(QStringLiteral("DATA")).toDate();
    sale.header.customer = set.customer();
    // Taken from the copy because only its lookups were refreshed.
    sale.header.customerName = closed.lookup(QStringLiteral("cliente"));
    sale.header.seller = set.text(QStringLiteral("CODATENDENTE"));
    sale.header.saleCash = cashRegister;
    sale.payments = p;
    sale.cashRows = input.lancarNoCaixa;
    sale.instalments = input.instalments;
    // The last instalment decides: a plan typed CARTEIRA and then CHEQUE gives CHEQUE.
    sale.downPaymentKind = input.instalments.isEmpty() ? QStringLiteral("CARTEIRA")
                                                       : input.instalments.last().tipo;

    sales::SaleWriter writer(m_connection, m_current, m_codes);
    writer.setStepHook([this](sales::SaleWriter::Step s) {
        step(s == sales::SaleWriter::Step::CashRows  ? QStringLiteral("cash")
             : s == sales::SaleWriter::Step::SaleRow ? QStringLiteral("sale")
                                                     : QStringLiteral("movements"));
    });
    QStringList movementCodes;
    // The lambda captures locals by reference, which holds because write(sale) below is called
    // while they are still alive. An exception from the order or periodic write passes through the
    // sale writer.
    writer.setInsideUnitOfWork([&](db::Transaction &) {
        OsWriter orders(m_connection, m_codes);
        orders.setStepHook([this](const QString &name) { step(name); });
        movementCodes = orders.write(closed);
        if (input.periodic && !input.autoRepair) {
            insertPeriodicService(m_connection, closed, input.periodDays, m_codes);
            step(QStringLiteral("periodic"));
        }
    });
    writer.write(sale);
    // The movement codes collected in the callback are recorded on the copy only after the sale
    // writer has finished; the copy then becomes the caller's set.
    closed.markWritten(movementCodes);
    set = closed;
}

} // namespace kd::serviceorders
