/*
 * Receives a whole agreement's open instalments in one go. A caller lists them with
 * openAgreementReceivables, usually up to a date from agreementBaseDate, and gives the lines to
 * settle. That method works out the totals and each line's share first, without the database, then
 * does all the writing in one transaction: bank credit if asked for, instalments and receipt rows,
 * and the cash movement last. The transaction may be run again after a lost race, so whatever it
 * changes outside the database has to be reset at its start.
 */
#include "receivables/agreementsettlement.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "receivables/instalments.h"
#include "treasury/cash/cashmovementwriter.h"
#include "treasury/cash/currentregister.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::receivables {

namespace {

// The c000050 column that carries the amount of a payment form.
QString paymentColumn(CreditDestination destination, const QString &paymentForm)
{
    // The bank destination decides before the payment form is looked at. The result is joined into
    // the INSERT text as a column name, so it must come from these literals and not from the
    // caller's string.
    if (destination == CreditDestination::Banco)
        return QStringLiteral("BOLETO");
    if (paymentForm == QLatin1String("DINHEIRO"))
        return QStringLiteral("DINHEIRO");
    if (paymentForm == QLatin1String("CHEQUE A VISTA"))
        return QStringLiteral("CHEQUEAV");
    if (paymentForm == QLatin1String("CHEQUE A PRAZO"))
        return QStringLiteral("CHEQUEAP");
    if (paymentForm == QLatin1String("CARTAO"))
        return QStringLiteral("CARTAO");
    if (paymentForm == QLatin1String("DEPOSITO"))
        return QStringLiteral("BOLETO");
    // settle does not get here: it refuses a form of kind 0 beforehand. A form added to
    // agreementMovementKind therefore needs its column here too, or the INSERT would have an empty
    // column name.
    return {};
}

} // namespace

QDate agreementBaseDate(int closingDay, const QDate &today)
{
    if (closingDay <= 0)
        return today;
    // Only the year and month of this date are used. With closing day 10, 9 May gives 10 May,
    // while 10 May itself already gives 10 June.
    QDate month(today.year(), today.month(), 1);
    if (today.day() >= closingDay)
        month = month.addMonths(1);
    // Only the result is cut to the month's length, not the comparison above: with closing day 31,
    // 28 February 2023 gives that same day, and 31 January 2023 moves on to 28 February.
    return QDate(month.year(), month.month(), qMin(closingDay, month.daysInMonth()));
}

int agreementMovementKind(CreditDestination destination, const QString &paymentForm)
{
    // As in paymentColumn, the bank destination overrides the payment form; a deposit gets the
    // same kind. The form names are compared exactly, so another spelling ends as 0.
    if (destination == CreditDestination::Banco)
        return 15;
    if (paymentForm == QLatin1String("DINHEIRO"))
        return 9;
    if (paymentForm == QLatin1String("CHEQUE A VISTA"))
        return 10;
    if (paymentForm == QLatin1String("CHEQUE A PRAZO"))
        return 11;
    if (paymentForm == QLatin1String("CARTAO"))
        return 12;
    if (paymentForm == QLatin1String("DEPOSITO"))
        return 15;
    return 0;
}

QList<AgreementReceivable> openAgreementReceivables(db::Connection &connection,
                                                    const QString &agreementCode,
                                                    const QDate &baseDate)
{
    // DATA_EMISSAO may carry a time, so the limit is the start of the following day: base date 10
    // May takes everything before 11 May 00:00. CODIGO at the end of the ordering settles ties
    // between equal due dates.
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("SELECT R.CODIGO, R.CODCLIENTE, R.CODVENDA, R.VALOR_ATUAL "
                       "FROM C000049 R JOIN C000007 C ON C.CODIGO = R.CODCLIENTE "
                       "WHERE C.CODCONVENIO = ? AND R.SITUACAO = 1 AND R.TIPO = 'CONVENIO' "
                       "AND R.DATA_EMISSAO < ? ORDER BY C.NOME, C.CODIGO, R.DATA_VENCIMENTO, "
                       "R.CODIGO"),
        {agreementCode, baseDate.addDays(1).startOfDay()});
    QList<AgreementReceivable> out;
    while (q.next()) {
        AgreementReceivable r;
        r.key = InstalmentKey{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        r.valorAtual = text::roundToCents(q.value(3).toDouble());
        out << r;
    }
    return out;
}

AgreementSettlement::AgreementSettlement(frame::Tfrmmodulo &modulo)
    : m_modulo(modulo)
{
}

void AgreementSettlement::step(const char *name) const
{
    // The hook runs inside the open unit of work, so one that throws ends the attempt before the
    // commit.
    if (m_hook)
        m_hook(name);
}

std::optional<AgreementReceiptData> AgreementSettlement::settle(const SettlementRequest &request,
                                                                const BankCredit &bankCredit)
{
    // The form, the lines and the total are all checked before the transaction starts, so a bad
    // request fails without touching the register.
    const int kind = agreementMovementKind(request.destination, request.paymentForm);
    if (kind == 0)
        throw kd::Error(QStringLiteral("Forma de pagamento inválida: ") + request.paymentForm);
    if (request.lines.isEmpty())
        throw kd::Error(QStringLiteral("Não Há Contas de Convênio na Faixa de Data Base "
                                       "Vencidas! Favor verificar..."));

    // Discount and interest are shared over the receipts like every other receipt does.
    ReceiptRequest shared;
    shared.discount = text::roundToCents(request.discount);
    shared.interest = text::roundToCents(request.interest);
    AgreementReceiptData result;
    result.agreementName = request.agreementName;
    for (const AgreementReceivable &line : request.lines) {
        ReceiptLine l;
        l.key = line.key;
        l.valorAtual = line.valorAtual;
        l.restante = line.valorAtual;
        shared.lines << l;
        result.liquido += line.valorAtual;
    }
    // Adding doubles can leave a tiny remainder, so the sum is rounded again. Lines worth 300,00
    // with a discount of 10,00 and interest of 5,00 give a total of 295,00.
    result.liquido = text::roundToCents(result.liquido);
    result.desconto = shared.discount;
    result.juros = *shared.interest;
    result.total = text::roundToCents(result.liquido - result.desconto + result.juros);
    // A discount that brings the total to exactly zero is allowed; only a negative total is
    // refused.
    if (result.total < 0)
        throw kd::Error(QStringLiteral("O desconto é maior que o valor a receber!"));
    // The shares are matched to request.lines by position in the loop below, so both lists must
    // keep the same order.
    const QList<ReceiptShare> shares = shareReceipt(shared);

    db::Connection &connection = m_modulo.Conexao;
    cash::CurrentRegister current(m_modulo);
    const QString column = paymentColumn(request.destination, request.paymentForm);
    const int caixaBanco = request.destination == CreditDestination::Banco ? 2 : 1;

    // The bank credit cancelled: out of the retry, with everything rolled back.
    struct Cancelled
    {};
    const AgreementReceiptData computed = result;
    try {
        // A lost race (the register's lock, a receivable another workstation holds) runs the
        // whole settlement again.
        db::retryOnLostRace(connection, [&] {
            // An attempt that lost its race may already have added receipts; starting again from
            // the computed copy keeps them from appearing twice.
            result = computed;
            db::Transaction unitOfWork(connection);
            const cash::RegisterRow row = current.requireOpen(unitOfWork);
            // The open register's date, not the computer's, goes on the settled instalments and
            // the receipts.
            const QDate businessDate = row.date;
            // A missing callback counts as a cancelled credit. The exception leaves before the
            // commit, where a plain return would look like success. A repeated attempt calls
            // bankCredit again.
            if (request.destination == CreditDestination::Banco) {
                if (!bankCredit || !bankCredit(unitOfWork, result.total))
                    throw Cancelled();
                step("bank");
            }
            for (int i = 0; i < request.lines.size(); ++i) {
                const AgreementReceivable &line = request.lines[i];
                const ReceiptShare &s = shares[i];
                // Settled only while still open with what was listed: a second workstation settling
                // the same agreement finds nothing left and the whole settlement goes back.
                const bool settled = InstalmentRepository(connection)
                                         .settleForAgreement(unitOfWork, line.key, businessDate,
                                                             line.valorAtual);
                if (!settled)
                    throw kd::Error(ReceiptDesk::alreadyReceivedText());
                SettledReceipt receipt;
                receipt.codconta = receiptAccountCode(line.key.codigo);
                receipt.codcliente = line.key.codcliente;
                receipt.data = businessDate;
                receipt.parcela = s.principal;
                receipt.desconto = s.discount;
                receipt.juros = s.interest;
                receipt.pago = s.collected;
                // The amount paid is bound twice, once for VALOR_PAGO and once for the payment
                // form's own column. A null customer code becomes an empty string so that it is
                // not stored as NULL.
                db::exec(connection,
                         QStringLiteral(
                             "INSERT INTO C000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_JUROS, "
                             "VALOR_DESCONTO, VALOR_PAGO, ")
                             + column
                             + QStringLiteral(", CODCLIENTE, CAIXA_BANCO) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {receipt.codconta, businessDate.startOfDay(), receipt.parcela,
                          receipt.juros, receipt.desconto, receipt.pago, receipt.pago,
                          receipt.codcliente.isNull() ? QStringLiteral("") : receipt.codcliente,
                          caixaBanco});
                result.receipts << receipt;
                step("receipt");
            }
            // One movement carries the total of all the receipts, so it is written after the loop
            // and within the same transaction: the cash and the receipts stand or fall together.
            cash::CashMovement movement;
            movement.kind = kind;
            movement.amount = result.total;
            movement.history = QStringLiteral("Recebto.Convenio: ") + request.agreementName;
            movement.accountSetting = QStringLiteral("PLANO_RECEBTO_CREDIARIO");
            movement.producer = QStringLiteral("");
            cash::CashMovementWriter(current, [this](const QString &counter) {
                return m_modulo.codifica(counter);
            }).write(unitOfWork, movement);
            step("cash");
            unitOfWork.commit();
        });
    } catch (const Cancelled &) {
        // No bank credit made: everything rolled back, and the empty answer says so.
        return std::nullopt;
    }
    return result;
}

} // namespace kd::receivables
