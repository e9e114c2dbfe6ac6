/*
 * Settles open payables out of the safe, a bank account and customers' cheques, and takes such a
 * payment back. Paying loads and prices the payables first, then checks the means against their
 * total, marks the payables paid and writes the safe, cash, bank and cheque rows, all in one
 * transaction that is committed last. Reversing first decides whether counter rows can be written
 * at all, then writes them and reopens the payable. The two depend on each other: the reversal
 * finds the bank debit, the cheques and the next month's bill by the values the payment stored.
 */
#include "treasury/payables/payablepayment.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/safewriter.h"
#include "treasury/cash/cashmovementwriter.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace kd::payables {

namespace {

QString supplierName(db::Connection &connection, const QString &code)
{
    return db::scalar(connection, QStringLiteral("SELECT NOME FROM C000009 WHERE CODIGO = ?"),
                      {code})
        .toString();
}

// A lost race on a row of the payment is the same news as a row already paid.
template<typename Work>
void asBusy(Work &&work)
{
    // PayableBusy thrown by the work itself is no db::Error and passes through untouched; other
    // database errors go on unchanged as well.
    try {
        work();
    } catch (const db::Error &error) {
        if (error.isUpdateConflict())
            throw PayableBusy();
        throw;
    }
}

} // namespace

QString chequeDestination(const QString &supplierName, const QString &document, int payables)
{
    if (payables == 1)
        return QStringLiteral("Pgto. ") + supplierName + QStringLiteral(" - Docto: ") + document;
    return QStringLiteral("Pgto. de vários fornecedores");
}

QList<double> shareOut(double means, const QList<double> &amounts)
{
    // The result runs parallel to amounts, and pay relies on that when it reads share i for
    // payable i. For example 10.00 over three equal amounts gives 3.33, 3.33 and 3.34.
    QList<double> out;
    for (text::Money share : text::Money::shareByWeight(text::Money(means), amounts))
        out.append(share.toDouble());
    return out;
}

PayablePayment::PayablePayment(const cash::CurrentRegister &current, CodeSource codes)
    : m_current(current)
    , m_codes(std::move(codes))
{
}

PaymentResult PayablePayment::pay(const PaymentRequest &request)
{
    db::Connection &connection = m_current.connection();
    // Both refusals come before any payable is read, so they cost no query on C000046 and leave
    // nothing to undo.
    if (request.payables.isEmpty())
        throw PayableRefused(QStringLiteral("Favor selecionar uma conta!"));
    if (!m_current.isOpen())
        throw cash::RegisterNotOpen(m_current.code());

    PayableRepository repository(connection, m_codes);
    QList<Payable> payables;
    // This read happens before the transaction and only prices the payables and turns away the
    // obvious cases. The conditional update further down decides whether a payable is really still
    // open.
    for (const PayableToPay &item : request.payables) {
        std::optional<Payable> p = repository.load(item.code);
        if (!p || p->state != Aberta)
            throw PayableBusy();
        p->discount = text::Arredondar(2, item.discount);
        p->surcharge = text::Arredondar(2, item.surcharge);
        // A value of 100.00 with a surcharge of 2.50 and a discount of 1.00 is paid with 101.50.
        // The two inputs are rounded before, so that the stored discount and surcharge explain the
        // stored paid value to the cent.
        p->paidValue = text::Arredondar(2, p->value + p->surcharge - p->discount);
        payables.append(*p);
    }
    // The order matters beyond the result list: the last payable takes the cents left over when a
    // means is shared out. Being stable, the sort keeps payables of one due date in the order of
    // the request.
    std::stable_sort(payables.begin(), payables.end(),
                     [](const Payable &a, const Payable &b) { return a.due < b.due; });

    // Summed as Money, so that the comparison with the means below is exact and not subject to the
    // drift of added doubles.
    text::Money paid;
    QList<double> paidValues;
    for (const Payable &p : payables) {
        paid += text::Money::fromDouble(p.paidValue);
        paidValues.append(p.paidValue);
    }

    // A lost race on the register's lock runs the whole payment again.
    PaymentResult result;
    // Only a conflict that leaves the block as a database error can be retried. Those on the
    // payables, the bank row and the cheques pass through asBusy and come out as PayableBusy; the
    // register check is left unwrapped for this reason.
    db::retryOnLostRace(connection, [&] {
        // An abandoned run may already have added codes to the lists, so each run starts from an
        // empty result.
        result = {};
        // The cheques' sum is the third means; read with the rest inside the unit of work.
        db::Transaction unitOfWork(connection);
        // Only cheques in state 1 add to the sum, so one that has left the portfolio makes the
        // total fall short and the payment is refused. A code listed twice would count twice here,
        // but its second update below finds no row and stops the payment.
        double cheques = 0.0;
        for (const QString &code : request.cheques)
            cheques += db::scalar(connection,
                                  QStringLiteral("SELECT VALOR FROM C000040 WHERE CODIGO = ? AND "
                                                 "SITUACAO = 1"),
                                  {code})
                           .toDouble();
        cheques = text::Arredondar(2, cheques);

        const text::Money safeAmount = text::Money::fromDouble(request.safe);
        const text::Money bankAmount = text::Money::fromDouble(request.bank);
        const text::Money chequesAmount = text::Money::fromDouble(cheques);
        // For 101.50 to pay, 50.00 from the safe, 30.00 from the bank and 21.50 in cheques match.
        // The signs are tested apart, because 150.00 and -48.50 would add up to the same total.
        if (safeAmount + bankAmount + chequesAmount != paid || request.safe < 0
            || request.bank < 0)
            throw PayableRefused(QStringLiteral(
                "O Valor informado não confere com o somatório das contas! Favor verificar!"));
        if (!bankAmount.isZero() && request.bankAccountNumber.trimmed().isEmpty())
            throw PayableRefused(QStringLiteral("Impossível prosseguir com pagamento relacionado "
                                                "com o Banco sem informar a conta!"));
        // Stays default when the bank pays nothing; it is read only inside the bank branch below.
        bank::BankAccount account;
        if (!bankAmount.isZero())
            account = bank::requireAccountByNumber(connection, request.bankAccountNumber);

        // Counts the means that are not zero. The specific kind is stored only when exactly one is
        // used; two or three give MeioVarios, and so does none, as when a discount cancels the
        // whole value. The reversal reads this kind to decide whether it can write counter rows.
        const int used = (!safeAmount.isZero()) + (!bankAmount.isZero())
                         + (!chequesAmount.isZero());
        int means = MeioVarios;
        if (used == 1)
            means = !safeAmount.isZero()   ? MeioCofre
                    : !bankAmount.isZero() ? MeioBanco
                                           : MeioCheques;

        const QString registerCode = m_current.code();
        const QDateTime when = request.date.startOfDay();
        result.means = means;
        result.total = paid.toDouble();

        // The payables first: one that another workstation paid or holds stops everything.
        asBusy([&] {
            for (const Payable &p : payables) {
                QSqlQuery q = db::exec(
                    connection,
                    QStringLiteral(
                        "UPDATE C000046 SET SITUACAO = 2, FILTRO = 0, DATA_PAGAMENTO = ?, "
                        "CODCAIXA = ?, MOVIMENTO = ?, VALORPAGO = ?, DESCONTO = ?, ACRESCIMO = ? "
                        "WHERE CODIGO = ? AND SITUACAO = 1"),
                    {when, registerCode, means, p.paidValue, p.discount, p.surcharge, p.code});
                // Leaving by the exception skips the commit, so payables already updated in this
                // loop do not stay paid.
                if (q.numRowsAffected() != 1)
                    throw PayableBusy();
                result.paid << p.code;
            }
        });
        // The register stays open until the payment ends.
        m_current.requireOpen(unitOfWork);

        bank::SafeWriter safe(connection, m_codes);
        const QList<double> safeShares = shareOut(request.safe, paidValues);
        for (int i = 0; i < payables.size(); ++i) {
            // A share can come out as zero and then gets no row: 0.01 over two equal payables
            // gives 0.00 and 0.01, so only the second is written.
            if (text::Money::fromDouble(safeShares[i]) <= text::Money())
                continue;
            safe.write(unitOfWork,
                       {when, bank::SafeKind::Pagamentos, safeShares[i], QStringLiteral("CP"),
                        payables[i].code, QStringLiteral("Saida CP")});
        }

        cash::CashMovementWriter cashWriter(m_current, m_codes);
        // The cash register gets one movement for the whole bank amount, negative because it goes
        // out, while the bank account gets one row per payable. The safe part has no cash movement
        // here, only its safe rows.
        if (!bankAmount.isZero()) {
            cash::CashMovement m;
            m.kind = MeioBanco;
            m.amount = -request.bank;
            m.history = request.history;
            m.account = request.chartAccount;
            cashWriter.write(unitOfWork, m);
            bank::BankMovementWriter bankWriter(connection, m_codes);
            const QList<double> bankShares = shareOut(request.bank, paidValues);
            for (int i = 0; i < payables.size(); ++i) {
                if (text::Money::fromDouble(bankShares[i]) <= text::Money())
                    continue;
                // The amount is positive and the direction carries the sign, unlike in the cash
                // movement. Document and date must be this payable's own and the payment day,
                // since the reversal searches for the debit by them to learn the account.
                bank::BankMovement b;
                b.account = account.code;
                b.date = when;
                b.direction = bank::Direction::Debit;
                b.amount = bankShares[i];
                b.document = payables[i].document;
                b.history = supplierName(connection, payables[i].supplier) + QStringLiteral(" - ")
                            + request.history;
                b.chartAccount = request.chartAccount;
                asBusy([&] { bankWriter.write(unitOfWork, b); });
            }
        }

        // One negative movement covers the cheques together. They are handed on whole and not
        // shared out over the payables.
        if (!chequesAmount.isZero()) {
            cash::CashMovement m;
            m.kind = MeioCheques;
            m.amount = -cheques;
            m.history = request.history;
            m.account = request.chartAccount;
            cashWriter.write(unitOfWork, m);
            // The supplier is looked up only when one payable is paid, as the plural text does not
            // use it. The result is cut to 50 characters before it is stored.
            const QString destination
                = chequeDestination(payables.size() == 1
                                        ? supplierName(connection, payables.first().supplier)
                                        : QString(),
                                    payables.first().document, static_cast<int>(payables.size()))
                      .left(50);
            // A cheque paying one payable remembers it, so that its reversal gives it back.
            const QString mark = payables.size() == 1 ? payables.first().code
                                                      : QStringLiteral("1");
            asBusy([&] {
                for (const QString &code : request.cheques) {
                    QSqlQuery q = db::exec(
                        connection,
                        QStringLiteral(
                            "UPDATE C000040 SET SITUACAO = 7, DESTINO = ?, DATA_BAIXA = ?, "
                            "CODCONTAS_PAGAR = ? WHERE CODIGO = ? AND SITUACAO = 1"),
                        {destination, when, mark, code});
                    // A cheque that left state 1 since its value was read stops the payment here,
                    // together with the payables marked paid above.
                    if (q.numRowsAffected() != 1)
                        throw PayableBusy();
                }
            });
        }

        // A fixed bill renews itself when paid. The copy keeps supplier, document, value and
        // account, loses what belongs to the payment, and has its code cleared so that insert
        // draws a new one. The month is added to this bill's own due date: 31 January gives the
        // end of February, and the copy after that falls on the same day in March, not on the
        // 31st.
        for (const Payable &p : payables) {
            if (!p.fixed)
                continue;
            Payable copy = p;
            copy.code.clear();
            copy.due = p.due.addMonths(1);
            copy.paid = {};
            copy.paidValue = 0;
            copy.discount = 0;
            copy.surcharge = 0;
            copy.means = 0;
            copy.register_.clear();
            result.fixedCopies << repository.insert(unitOfWork, copy);
        }
        unitOfWork.commit();
    });
    return result;
}

ReversalResult PayablePayment::reverse(const QString &code,
                                       const std::function<bool(const QString &)> &confirmEarlier,
                                       const std::function<std::optional<QString>()> &askRegister)
{
    // Works in two stages: the questions and refusals come first, outside a transaction, so
    // nothing is locked while the user answers. The writing follows in one unit of work, steered
    // by the movements flag.
    db::Connection &connection = m_current.connection();
    PayableRepository repository(connection, m_codes);
    const std::optional<Payable> p = repository.load(code);
    if (!p)
        throw PayableBusy();
    if (p->state != Paga)
        return {ReversalOutcome::Refused, QStringLiteral("Esta conta não foi paga!")};

    const cash::RegisterRow general = m_current.generalCash();
    bool movements = true;
    QString information;
    // The payment date is compared with the day of the general cash, not with the clock. When they
    // differ the user must agree, and the payable is then reopened without counter rows, because
    // those would fall on another cash day than the payment.
    if (general.date != p->paid) {
        if (!confirmEarlier(p->paid.toString(QStringLiteral("dd/MM/yyyy"))))
            return {ReversalOutcome::NotConfirmed, {}};
        movements = false;
    }
    // The payment stamps its cheques with the payable's code only when it paid a single one. No
    // cheque in state 7 carrying this code therefore means that the cheques covered several
    // payables, and they cannot be given back for one alone.
    const bool severalPayables
        = p->means == MeioCheques
          && db::scalar(connection,
                        QStringLiteral("SELECT COUNT(*) FROM C000040 WHERE SITUACAO = 7 AND "
                                       "CODCONTAS_PAGAR = ?"),
                        {p->code})
                     .toInt()
                 == 0;
    // One counter row cannot mirror a payment split over several means, and a means of 0 tells
    // nothing about where the money came from. The payable is still reopened, and the text asks
    // the user to settle the cash by hand.
    if (movements && (p->means == MeioVarios || p->means == 0 || severalPayables)) {
        information = QStringLiteral(
            "Esta conta foi paga com várias formas de pagamento ou em conjunto com outras "
            "contas. Isto impede que seja feito um lançamento automático do estorno no caixa. "
            "Favor entrar no caixa, e providenciar o acerto manualmente.");
        movements = false;
    }
    // Asked only when counter rows will be written: they belong to the register that made the
    // payment, so the identified one must be the same and must be open now.
    if (movements) {
        const std::optional<QString> identified = askRegister();
        if (!identified)
            return {ReversalOutcome::Refused, QStringLiteral("Acesso não permitido!")};
        if (*identified != p->register_)
            return {ReversalOutcome::Refused,
                    QStringLiteral("Esta conta foi baixada pelo caixa ") + p->register_
                        + QStringLiteral(". Apenas ele tem autorização para extorná-la!")};
        const cash::RegisterRow row = cash::readRegister(connection, *identified);
        if (!row.found || row.state != cash::Aberto)
            return {ReversalOutcome::Refused,
                    QStringLiteral("Não há caixa aberto para este operador! Impossível "
                                   "prosseguir com o estorno!")};
    }

    db::retryOnLostRace(connection, [&] {
        db::Transaction unitOfWork(connection);
        const QDateTime when = general.date.startOfDay();
        if (movements) {
            const QString history = QStringLiteral("Estorno de Pagto. Docto. ") + p->document;
            // Mirrors the payment with the sign turned: the safe gets an entry, while bank and
            // cheques get a positive cash movement of the same kind that was written as a negative
            // one.
            if (p->means == MeioCofre) {
                bank::SafeWriter(connection, m_codes)
                    .write(unitOfWork,
                           {when, bank::SafeKind::EntradasDiversas, p->paidValue,
                            QStringLiteral("CP"), p->code, QStringLiteral("Estorno CP")});
            } else {
                cash::CashMovement m;
                m.kind = p->means;
                m.amount = p->paidValue;
                m.history = history;
                m.account = p->account;
                cash::CashMovementWriter(m_current, m_codes).write(unitOfWork, m);
            }
            // The payable does not store the bank account, so it is taken from the newest debit
            // with the same document, cut to 15 characters, between midnight of the payment day
            // and midnight of the next. The credit goes to that account in addition to the cash
            // movement above.
            if (p->means == MeioBanco) {
                // The debit of this payable's document on its payment date gives the account back.
                const QString account
                    = db::scalar(
                          connection,
                          db::Dialect(connection)
                              .firstRows(
                                  QStringLiteral(
                                      "SELECT CODCONTACORRENTE FROM C000042 WHERE DOCUMENTO = ? "
                                      "AND TIPO = 'D' AND DATA >= ? AND DATA < ? ORDER BY CODIGO "
                                      "DESC"),
                                  1),
                          {p->document.left(15), p->paid.startOfDay(),
                           p->paid.addDays(1).startOfDay()})
                          .toString();
                if (!account.isEmpty()) {
                    bank::BankMovement b;
                    b.account = account;
                    b.date = when;
                    b.direction = bank::Direction::Credit;
                    b.amount = p->paidValue;
                    b.document = p->document;
                    b.history = history;
                    b.chartAccount = p->account;
                    bank::BankMovementWriter(connection, m_codes).write(unitOfWork, b);
                }
            }
            // Puts the cheques back into the portfolio, state 1, and wipes the trace of the
            // payment. The payable's code in CODCONTAS_PAGAR selects exactly those handed on for
            // it.
            if (p->means == MeioCheques)
                db::exec(
                    connection,
                    QStringLiteral("UPDATE C000040 SET SITUACAO = 1, DESTINO = '', DATA_BAIXA = "
                                   "NULL, CODCONTAS_PAGAR = '0' WHERE SITUACAO = 7 AND "
                                   "CODCONTAS_PAGAR = ?"),
                    {p->code});
        }
        // The next month's copy of a fixed bill goes while nobody paid it.
        if (p->fixed)
            db::exec(
                connection,
                QStringLiteral("DELETE FROM C000046 WHERE CONTA_FIXA = 1 AND SITUACAO = 1 AND "
                               "CODFORNECEDOR = ? AND DOCUMENTO = ? AND DATA_VENCIMENTO >= ? AND "
                               "DATA_VENCIMENTO < ?"),
                {p->supplier, p->document, p->due.addMonths(1).startOfDay(),
                 p->due.addMonths(1).addDays(1).startOfDay()});
        // Needs the payable still paid, so a second reversal running at the same time fails and
        // its counter rows do not stay. Discount, surcharge, means and register remain in the row
        // until the next payment overwrites them.
        asBusy([&] {
            QSqlQuery q = db::exec(connection,
                                   QStringLiteral("UPDATE C000046 SET SITUACAO = 1, FILTRO = 0, "
                                                  "VALORPAGO = 0, DATA_PAGAMENTO = NULL WHERE "
                                                  "CODIGO = ? AND SITUACAO = 2"),
                                   {p->code});
            if (q.numRowsAffected() != 1)
                throw PayableBusy();
        });
        unitOfWork.commit();
    });
    // The information text is filled only when the means prevented the counter rows; an earlier
    // day's payment that the user confirmed returns it empty.
    return {movements ? ReversalOutcome::ReopenedWithCounterRows : ReversalOutcome::ReopenedOnly,
            information};
}

} // namespace kd::payables
