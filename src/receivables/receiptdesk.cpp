/*
 * Books the receipt of customer instalments, takes it back, and deletes instalments without
 * receipts. Receiving drops lines that are not open, splits discount and interest over the rest,
 * and for each one settles the instalment, writes a bank or safe movement and stores a receipt row
 * with that movement's code. Reversing reads the receipt rows of the general cash's business date,
 * writes a counter movement for each, deletes the rows and reopens the instalment with the summed
 * principal. Each of the three commits once, at its end, and the first two run again after a lost
 * race.
 */
#include "receivables/receiptdesk.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "receivables/instalments.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/safewriter.h"
#include "treasury/cash/cashmovementwriter.h"
#include "treasury/cash/currentregister.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace kd::receivables {

namespace {

// Shares `total` over the weights in cents, the remainder on the last.
QList<double> shareByWeight(double total, const QList<double> &weights)
{
    QList<double> out;
    for (text::Money share : text::Money::shareByWeight(text::Money(total), weights))
        out << share.toDouble();
    return out;
}

// COALESCE makes a NULL customer or sale code equal to an empty one. The placeholders must stay in
// the order keyParams() fills them.
QString keyFilter()
{
    return QStringLiteral(" WHERE CODIGO = ? AND COALESCE(CODCLIENTE, '') = ? "
                          "AND COALESCE(CODVENDA, '') = ?");
}

QVariantList keyParams(const InstalmentKey &key)
{
    // Qt binds a null QString as SQL NULL, and a comparison with NULL matches no row, so null
    // codes become empty strings here. Other queries take element 1 as the customer code, so the
    // order matters to them too.
    return {key.codigo, key.codcliente.isNull() ? QStringLiteral("") : key.codcliente,
            key.codvenda.isNull() ? QStringLiteral("") : key.codvenda};
}

// An open instalment with nothing left to collect is not receivable either; receive() drops such
// lines without a message.
bool receivable(const ReceiptLine &line)
{
    return line.situacao == Aberta && line.valorAtual > 0;
}

// One c000050 row as the reversal needs it.
struct StoredReceipt
{
    QDateTime data;
    double parcela = 0, juros = 0, desconto = 0, pago = 0;
    double dinheiro = 0, chequeav = 0, chequeap = 0, cartao = 0, boleto = 0;
    int caixaBanco = 1;
    QString movimento;
    bool agreement() const
    {
        // True when the receipt carries its amounts split by kind of payment. receive() leaves
        // these columns out of its INSERT, and a NULL column reads as 0, so the split tells the
        // two sorts of receipt apart in reverse().
        return dinheiro != 0 || chequeav != 0 || chequeap != 0 || cartao != 0 || boleto != 0;
    }
};

} // namespace

QString ReceiptDesk::alreadyReceivedText()
{
    return QStringLiteral("Esta conta já foi recebida!");
}

QString ReceiptDesk::hasPaymentsText()
{
    return QStringLiteral("Esta conta possue lançamentos de pagamentos!");
}

// Works on the figures the list showed. Example: amounts 100.00 and 50.00 with interest 2.00 and
// 1.00 give weights 102.00 and 51.00; a discount of 15.00 splits into 10.00 and 5.00, and the
// lines collect 92.00 and 46.00. The result has one share per line, in the same order.
QList<ReceiptShare> shareReceipt(const ReceiptRequest &request)
{
    QList<double> weights;
    double shownInterest = 0;
    for (const ReceiptLine &line : request.lines) {
        weights << text::roundToCents(line.restante);
        shownInterest += text::roundToCents(line.juros);
    }
    const QList<double> discounts = shareByWeight(request.discount, weights);
    // Compared in cents against the sum of the rounded line interests, so a total passed in
    // unchanged keeps each line's own interest. With 3.00 shown, a request of 6.00 is shared as
    // 4.00 and 2.00 over weights 102.00 and 51.00. An explicit 0 is also a change and removes the
    // interest from all lines.
    const bool interestChanged = request.interest
                                 && text::Money(*request.interest) != text::Money(shownInterest);
    const QList<double> interests = interestChanged ? shareByWeight(*request.interest, weights)
                                                    : QList<double>{};
    QList<ReceiptShare> shares;
    for (int i = 0; i < request.lines.size(); ++i) {
        const ReceiptLine &line = request.lines[i];
        ReceiptShare s;
        s.principal = text::roundToCents(line.valorAtual);
        s.interest = interestChanged ? interests[i] : text::roundToCents(line.juros);
        s.discount = discounts[i];
        s.collected = text::roundToCents(s.principal + s.interest - s.discount);
        shares << s;
    }
    return shares;
}

// The lambdas keep a reference to modulo, and the desk keeps references to its connection and
// register dataset, so modulo must outlive the desk.
ReceiptDesk::ReceiptDesk(frame::Tfrmmodulo &modulo)
    : ReceiptDesk(
        modulo.Conexao, *modulo.qrcaixa_operador,
        [&modulo](const QString &counter) { return modulo.codifica(counter); },
        [&modulo](const QString &user, const QString &table, const QString &history,
                  const QString &function,
                  const QString &code) { modulo.log(user, table, history, function, code); })
{
}

// The connection and the dataset are held by reference and must outlive the desk. With an empty
// audit, receiving and reversing still work, but remove() refuses.
ReceiptDesk::ReceiptDesk(db::Connection &connection, db::Dataset &registers, CodeSource codes,
                         AuditLog audit)
    : m_connection(connection)
    , m_registers(registers)
    , m_codes(std::move(codes))
    , m_audit(std::move(audit))
{
}

void ReceiptDesk::step(const char *name) const
{
    if (m_hook)
        m_hook(name);
}

void ReceiptDesk::receive(const ReceiptRequest &input)
{
    // From here on only the filtered copy is used. The shares are computed from it as well, so
    // discount and interest fall on the lines really received and shares[i] belongs to
    // request.lines[i].
    ReceiptRequest request = input;
    request.lines.clear();
    for (const ReceiptLine &line : input.lines)
        if (receivable(line))
            request.lines << line;
    if (request.lines.isEmpty())
        throw ReceiptRefused(QStringLiteral("Não tem nenhuma conta em aberto selecionada!"));
    cash::CurrentRegister current(m_connection, m_registers);
    if (!current.isOpen())
        throw ReceiptRefused(QStringLiteral("Este caixa está fechado! Favor verificar..."));
    // Stays unset for the safe. Below, its presence alone decides which movement is written and
    // whether the receipt is marked 2 (bank) or 1 (safe).
    std::optional<bank::BankAccount> account;
    if (request.destination == ReceiptDestination::Bank) {
        if (request.bankAccount.trimmed().isEmpty())
            throw ReceiptRefused(QStringLiteral("Favor informar a conta corrente!"));
        account = bank::requireAccountByNumber(m_connection, request.bankAccount.trimmed());
    }
    const QList<ReceiptShare> shares = shareReceipt(request);
    // Checked for every line before anything is written. A principal of 100.00 without interest
    // and with a discount of 120.00 would collect -20.00 and is refused; a result of exactly 0
    // passes.
    for (const ReceiptShare &s : shares)
        if (s.collected < 0)
            throw ReceiptRefused(QStringLiteral("O desconto é maior que o valor a receber!"));

    const auto codes = m_codes;
    bank::SafeWriter safe(m_connection, codes);
    bank::BankMovementWriter bankWriter(m_connection, codes);
    // The same midnight value dates the settlement, the movement and the receipt. reverse() looks
    // receipts up by this date, so it finds only those dated on the general cash's business date.
    const QDateTime when = request.date.startOfDay();
    try {
        // A lost race (the register's lock, a receivable another workstation holds) runs the
        // whole receipt again: what the other one received is then refused as received.
        db::retryOnLostRace(m_connection, [&] {
            db::Transaction unitOfWork(m_connection);
            // The check above ran outside this transaction and the register may have been closed
            // since, so it is repeated in every attempt.
            current.requireOpen(unitOfWork);
            for (int i = 0; i < request.lines.size(); ++i) {
                const ReceiptLine &line = request.lines[i];
                const ReceiptShare &s = shares[i];
                // Settled only while it is still open with the amount the list showed.
                if (!InstalmentRepository(m_connection)
                         .settle(unitOfWork, line.key, when, s.collected, line.valorAtual))
                    throw ReceiptRefused(alreadyReceivedText());
                // Code of the movement about to be written. It goes into the receipt row, where
                // reverse() uses it to tell how the money was booked.
                QString moved;
                if (account) {
                    bank::BankMovement m;
                    m.account = account->code;
                    m.date = when;
                    m.direction = bank::Direction::Credit;
                    m.amount = s.collected;
                    m.history = QStringLiteral("Entrada por Conta a Receber");
                    // Only the first nine characters are stored; the search by document in
                    // reverse() cuts its value the same way.
                    m.document = line.documento.left(9);
                    moved = bankWriter.write(unitOfWork, m).code;
                } else {
                    bank::SafeMovement m;
                    m.date = when;
                    m.kind = bank::SafeKind::Recebimentos;
                    m.amount = s.collected;
                    m.producer = QStringLiteral("CR");
                    // Ties the safe movement to the instalment; reverse() searches by this code
                    // when a receipt has no movement code.
                    m.operation = line.key.codigo;
                    m.description = QStringLiteral("Entrada CR");
                    moved = safe.write(unitOfWork, m).code;
                }
                step("money");
                // VALOR_PARCELA holds the principal and VALOR_PAGO the money collected. Reversal
                // needs both: the first restores the instalment, the second is countered in the
                // safe or bank. The payment kind columns stay unset, which keeps this row from
                // counting as an agreement receipt.
                db::exec(m_connection,
                         QStringLiteral(
                             "INSERT INTO C000050 (CODCONTA, DATA, VALOR_PARCELA, "
                             "VALOR_JUROS, VALOR_DESCONTO, VALOR_PAGO, CODCLIENTE, "
                             "CAIXA_BANCO, CODMOVIMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {receiptAccountCode(line.key.codigo), when, s.principal, s.interest,
                          s.discount, s.collected, keyParams(line.key)[1], account ? 2 : 1,
                          moved});
                step("receipt");
            }
            // One commit covers all lines: if the last one is refused, the earlier ones are not
            // kept either.
            unitOfWork.commit();
        });
    } catch (const cash::RegisterNotOpen &) {
        // A register found closed only inside the unit of work gives the user the same message as
        // the early check.
        throw ReceiptRefused(QStringLiteral("Este caixa está fechado! Favor verificar..."));
    }
}

int ReceiptDesk::receiptsToReverse(const InstalmentKey &key) const
{
    // The date comes from the general cash, not from the clock. The range runs from its midnight
    // up to but excluding the next one, so receipts stored with a time of day count too. The
    // filter must stay equal to the one in reverse(), or the number announced differs from the
    // number undone.
    const QDate businessDate = cash::CurrentRegister(m_connection, m_registers).generalCash().date;
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COUNT(*) FROM C000050 WHERE CODCONTA = ? AND "
                                     "COALESCE(CODCLIENTE, '') = ? AND DATA >= ? AND DATA < ?"),
                      {receiptAccountCode(key.codigo), keyParams(key)[1],
                       businessDate.startOfDay(), businessDate.addDays(1).startOfDay()})
        .toInt();
}

int ReceiptDesk::reverse(const InstalmentKey &key, const QString &documento,
                         const QString &customerName)
{
    cash::CurrentRegister current(m_connection, m_registers);
    // Read once, before the retries, so every attempt selects and counters on the same day.
    const QDate businessDate = current.generalCash().date;
    const QString customer = customerName.left(40);
    const QVariantList receiptKey{receiptAccountCode(key.codigo), keyParams(key)[1],
                                  businessDate.startOfDay(), businessDate.addDays(1).startOfDay()};
    // Shared by the SELECT and the DELETE below, together with receiptKey, so that both address
    // the same rows.
    const QString receiptFilter = QStringLiteral(
        " FROM C000050 WHERE CODCONTA = ? AND COALESCE(CODCLIENTE, '') = ? "
        "AND DATA >= ? AND DATA < ?");
    const auto codes = m_codes;
    bank::SafeWriter safe(m_connection, codes);
    bank::BankMovementWriter bankWriter(m_connection, codes);
    cash::CashMovementWriter cashWriter(current, codes);
    const QString suffix = customer + QStringLiteral(" - Docto: ") + documento;

    // Lives outside the lambda to carry the count out of it; it is set only after the commit.
    int reversed = 0;
    db::retryOnLostRace(m_connection, [&] {
        db::Transaction unitOfWork(m_connection);
        // Declared inside the lambda so that a repeated attempt starts empty and reads the rows
        // afresh.
        QList<StoredReceipt> receipts;
        {
            // The surrounding block destroys the query before the counter rows are written on the
            // same connection.
            QSqlQuery q = db::exec(
                m_connection,
                QStringLiteral(
                    "SELECT DATA, VALOR_PARCELA, VALOR_JUROS, VALOR_DESCONTO, VALOR_PAGO, "
                    "DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, BOLETO, CAIXA_BANCO, "
                    "CODMOVIMENTO")
                    + receiptFilter,
                receiptKey);
            while (q.next()) {
                StoredReceipt r;
                r.data = q.value(0).toDateTime();
                r.parcela = q.value(1).toDouble();
                r.juros = q.value(2).toDouble();
                r.desconto = q.value(3).toDouble();
                r.pago = q.value(4).toDouble();
                r.dinheiro = q.value(5).toDouble();
                r.chequeav = q.value(6).toDouble();
                r.chequeap = q.value(7).toDouble();
                r.cartao = q.value(8).toDouble();
                r.boleto = q.value(9).toDouble();
                r.caixaBanco = q.value(10).toInt();
                // Trimmed so that a code of blanks only counts as missing and takes the search
                // path below.
                r.movimento = q.value(11).toString().trimmed();
                receipts << r;
            }
        }
        // This also catches a reversal made meanwhile elsewhere: the repeated attempt finds no
        // rows and refuses instead of countering the money twice.
        if (receipts.isEmpty())
            throw ReceiptRefused(QStringLiteral("Esta conta não possue recebimentos nesta data!"));

        // A cash row is countered by a negative amount of the same kind: 50.00 becomes -50.00. The
        // book is the general cash in both cases; `general` only decides whether the producer
        // names it or stays empty.
        const auto cashRow = [&](int kind, double amount, bool general) {
            cash::CashMovement m;
            m.kind = kind;
            m.amount = -text::roundToCents(amount);
            m.history = QStringLiteral("Estorno ") + suffix;
            m.accountSetting = QStringLiteral("PLANO_RECEBTO_CREDIARIO");
            m.producer = general ? cash::kGeneralCash : QStringLiteral("");
            m.book = cash::kGeneralCash;
            cashWriter.write(unitOfWork, m);
        };
        // Unlike the cash rows, the amount keeps its sign here, and counterRow marks the movement
        // as a reversal.
        const auto safeCounter = [&](double amount, const QDateTime &date) {
            bank::SafeMovement m;
            m.date = date;
            m.kind = bank::SafeKind::Recebimentos;
            m.amount = text::roundToCents(amount);
            m.counterRow = true;
            m.producer = QStringLiteral("CR");
            m.operation = key.codigo;
            m.description = QStringLiteral("Estorno CR");
            safe.write(unitOfWork, m);
        };
        // Mirrors the credit written by receive(): the amount stays positive and the direction
        // carries the reversal.
        const auto bankCounter = [&](const QString &accountCode, double amount,
                                     const QDateTime &date) {
            bank::BankMovement m;
            m.account = accountCode;
            m.date = date;
            m.direction = bank::Direction::Debit;
            m.amount = text::roundToCents(amount);
            m.history = QStringLiteral("Estorno de Conta a Receber");
            m.document = documento.left(9);
            bankWriter.write(unitOfWork, m);
        };
        // Counter rows in the safe and the bank carry the business date, even where the receipt
        // row holds a time of day.
        const QDateTime counterDate = businessDate.startOfDay();
        double restored = 0;
        for (const StoredReceipt &r : receipts) {
            if (r.agreement()) {
                // The agreement receipt recorded the money as cash rows: counter them per kind.
                if (r.caixaBanco == 1) {
                    // Pairs each amount with its cash movement kind. A receipt of 30.00 in
                    // dinheiro and 20.00 in cartao yields two rows, -30.00 of kind 9 and -20.00 of
                    // kind 12; amounts of zero write none.
                    const std::pair<double, int> kinds[] = {{r.dinheiro, 9},
                                                            {r.chequeav, 10},
                                                            {r.chequeap, 11},
                                                            {r.cartao, 12},
                                                            {r.boleto, 15}};
                    for (const auto &[amount, kind] : kinds)
                        if (amount != 0)
                            cashRow(kind, amount, false);
                } else {
                    // An agreement receipt not marked 1 gets a single row of kind 15: the boleto
                    // amount if there is one, otherwise the whole amount paid.
                    cashRow(15, r.boleto != 0 ? r.boleto : r.pago, true);
                }
            } else if (!r.movimento.isEmpty()) {
                if (r.caixaBanco == 2) {
                    // The account is taken from the original movement, so the debit goes to the
                    // account that was credited.
                    const QString accountCode
                        = db::scalar(m_connection,
                                     QStringLiteral(
                                         "SELECT CODCONTACORRENTE FROM C000042 WHERE CODIGO = ?"),
                                     {r.movimento})
                              .toString();
                    // Throwing here leaves the unit of work uncommitted, so counter rows already
                    // written for earlier receipts of this loop are not kept.
                    if (accountCode.isEmpty())
                        throw ReceiptRefused(QStringLiteral(
                            "O lançamento bancário deste recebimento não foi encontrado! "
                            "Estorno cancelado."));
                    bankCounter(accountCode, r.pago, counterDate);
                } else {
                    safeCounter(r.pago, counterDate);
                }
            } else {
                // A receipt of the old program: find the money row it wrote.
                const QVariant safeRow = db::scalar(
                    m_connection,
                    db::Dialect(m_connection)
                        .firstRows(
                            QStringLiteral("SELECT CODIGO FROM C000138 WHERE CODCAIXA = 'CR' "
                                           "AND CODOPERACAO = ? AND DATA >= ? AND DATA < ? "
                                           "AND ABS(VALOR - ?) < 0.005"),
                            1),
                    {key.codigo, r.data.date().startOfDay(), r.data.date().addDays(1).startOfDay(),
                     r.pago});
                if (!safeRow.isNull()) {
                    safeCounter(r.pago, counterDate);
                } else {
                    // Next the bank, whose search has no instalment code to go by: the fixed
                    // history text, the shortened document, the day and the amount must all match.
                    // The document comes from the caller, so it has to be the one the receipt was
                    // booked with.
                    const QString accountCode
                        = db::scalar(
                              m_connection,
                              db::Dialect(m_connection)
                                  .firstRows(QStringLiteral(
                                                 "SELECT CODCONTACORRENTE FROM C000042 "
                                                 "WHERE HISTORICO = 'Entrada por Conta a Receber' "
                                                 "AND DOCUMENTO = ? AND DATA >= ? AND DATA < ? "
                                                 "AND ABS(VALOR - ?) < 0.005"),
                                             1),
                              {documento.left(9), r.data.date().startOfDay(),
                               r.data.date().addDays(1).startOfDay(), r.pago})
                              .toString();
                    // Neither place has the money row, so there is nothing to counter and the
                    // whole reversal stops.
                    if (accountCode.isEmpty())
                        throw ReceiptRefused(QStringLiteral(
                            "Não foi encontrado o lançamento do cofre ou do banco deste "
                            "recebimento! Estorno cancelado."));
                    bankCounter(accountCode, r.pago, counterDate);
                }
            }
            step("counter");
            // The principal is summed, not the money paid. A receipt of 100.00 with 2.00 interest
            // and 10.00 discount counters 92.00 but gives 100.00 back to the instalment.
            restored += r.parcela;
        }
        // Runs after the loop because the counter rows are derived from the receipts, and before
        // the commit so that no receipt remains beside its counter row.
        db::exec(m_connection, QStringLiteral("DELETE") + receiptFilter, receiptKey);
        // If the instalment cannot be reopened, the exception also discards the counter rows and
        // the deletion above.
        if (!InstalmentRepository(m_connection).reopen(unitOfWork, key, restored))
            throw ReceiptRefused(QStringLiteral("Não tem nenhuma conta selecionada!"));
        unitOfWork.commit();
        reversed = int(receipts.size());
    });
    return reversed;
}

void ReceiptDesk::remove(const QList<InstalmentKey> &keys, const QString &userCode,
                         const QString &customerText)
{
    // Every deletion leaves its audit row: without a way to write one, nothing goes.
    if (!m_audit)
        throw kd::Error(QStringLiteral("Exclusão sem registro de auditoria: nada foi excluído."));
    db::Transaction unitOfWork(m_connection);
    // A first pass checks every instalment and a second one deletes, so a single refused key keeps
    // the whole selection.
    for (const InstalmentKey &key : keys) {
        const QVariant state = db::scalar(
            m_connection, QStringLiteral("SELECT SITUACAO FROM C000049") + keyFilter(),
            keyParams(key));
        // Counts receipts of any date, unlike receiptsToReverse(), because a receipt from an
        // earlier day blocks the deletion too.
        const int receipts = db::scalar(m_connection,
                                        QStringLiteral(
                                            "SELECT COUNT(*) FROM C000050 WHERE CODCONTA = ? AND "
                                            "COALESCE(CODCLIENTE, '') = ?"),
                                        {receiptAccountCode(key.codigo), keyParams(key)[1]})
                                 .toInt();
        // Either sign is enough: an instalment that is not marked received may still have receipt
        // rows.
        if (state.toInt() == Recebida || receipts > 0)
            throw ReceiptRefused(hasPaymentsText());
    }
    for (const InstalmentKey &key : keys) {
        // The audit call comes before its deletion, so an exception from it stops the loop before
        // this instalment is removed and before the commit.
        m_audit(userCode, QStringLiteral("C.RECEBER"),
                key.codigo + QStringLiteral(" - ") + customerText, QStringLiteral("EXCLUIU"),
                key.codigo);
        InstalmentRepository(m_connection).removeListed(unitOfWork, key);
    }
    unitOfWork.commit();
}

} // namespace kd::receivables
