/*
 * Turns sales, invoices, service orders and their payments into rows of C000049 and C000050, and
 * reads those rows back. The free functions at the top give the codes that tie a row to its
 * origin, and the repository methods put them into parameterised statements run on the one
 * connection they share. The transaction argument is not used in the statements: it obliges the
 * caller to have a unit of work open, and nothing here commits. Where two workstations may compete
 * for a row, the state and balance the caller saw are repeated in the WHERE clause, and the count
 * of affected rows tells whether the write took place. Callers therefore have to look at the
 * returned bool before they go on with receipts or new plans.
 */
#include "receivables/instalments.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace kd::receivables {

namespace {

// Pads with a zero on the left and does not cut: 3 gives "03", 12 gives "12" and 100 gives "100".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// An invalid date becomes a null of date-time type, so the column is stored as NULL; a valid one
// is stored as the start of that day.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.startOfDay())
                          : QVariant(QMetaType::fromType<QDateTime>());
}

// An empty optional becomes a null that still carries the type T, which keeps "not filled" apart
// from a stored 0.
template<typename T>
QVariant optionalValue(const std::optional<T> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<T>());
}

QDate dateOf(const QVariant &value)
{
    return value.isNull() ? QDate() : value.toDateTime().date();
}

// A null customer or origin is stored as none: the key's filter reads both as ''.
QString orEmpty(const QString &text)
{
    // A null QString can reach the driver as SQL NULL, and a comparison with NULL matches no row,
    // not even one whose column COALESCE has turned into ''.
    return text.isNull() ? QStringLiteral("") : text;
}

// Starts with a space because it is appended straight to a statement. Its three placeholders are
// filled by keyParams, so values of a SET clause have to be bound before the key and values of
// further conditions after it.
QString keyFilter()
{
    return QStringLiteral(" WHERE CODIGO = ? AND COALESCE(CODCLIENTE, '') = ? "
                          "AND COALESCE(CODVENDA, '') = ?");
}

// The order is that of the placeholders in keyFilter; change the two together.
QVariantList keyParams(const InstalmentKey &key)
{
    return {key.codigo, orEmpty(key.codcliente), orEmpty(key.codvenda)};
}

} // namespace

// Sale "000123" with n = 2 gives "000123/02". The down payment takes n = 0, hence "/00".
QString saleInstalmentCode(const QString &saleCode, int n)
{
    return saleCode + QLatin1Char('/') + twoDigits(n);
}

// The "s" in place of the slash keeps order "000123" apart from a sale of the same digits:
// "000123s02" against "000123/02".
QString serviceOrderInstalmentCode(const QString &orderCode, int n)
{
    return orderCode + QLatin1Char('s') + twoDigits(n);
}

QString serviceOrderOrigin(const QString &orderCode)
{
    return orderCode + QLatin1Char('s');
}

QString invoiceInstalmentCode(const QString &invoiceNumber, int n)
{
    return invoiceNumber + QLatin1Char('/') + twoDigits(n);
}

// The prefix keeps an invoice's CODVENDA distinct from that of a sale with the same number, which
// matters because whole origins are deleted by CODVENDA.
QString invoiceOrigin(const QString &invoiceCode)
{
    return QStringLiteral("NF") + invoiceCode;
}

QString manualInstalmentCode(const QString &number)
{
    return number + QStringLiteral("/INC");
}

// A six-digit number, its separator and two digits are exactly 9 characters, so "000123/02" stays
// whole, while "000123/INC" becomes "000123/IN". A shorter code is returned unchanged. Look
// receipts up with this same function, or the longer codes will not match.
QString receiptAccountCode(const QString &instalmentCode)
{
    return instalmentCode.left(9);
}

// Only a reference is kept, so the connection has to outlive the repository.
InstalmentRepository::InstalmentRepository(db::Connection &connection)
    : m_connection(connection)
{
}

// FILTRO is a literal 0 in the middle of the VALUES list, so 23 columns take 22 bound values; a
// new column has to keep both lists in step. Document and kind are cut to 20 characters, amounts
// are rounded here, and missing dates and optionals go in as NULL.
void InstalmentRepository::insert(db::Transaction &, const Instalment &row)
{
    db::exec(m_connection,
             QStringLiteral(
                 "INSERT INTO C000049 (CODIGO, CODVENDA, CODVENDEDOR, CODCAIXA, CODCLIENTE, "
                 "CODREGIAO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_PAGAMENTO, VALOR_ORIGINAL, "
                 "VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, TIPO, SITUACAO, FILTRO, NOSSONUMERO, "
                 "CODCEDENTE, NUMERO_CUPOM, P3, P5, OPERACAO, EMAIL_ENVIADO) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"),
             {row.codigo,
              row.codvenda,
              row.codvendedor,
              row.codcaixa,
              row.codcliente,
              row.codregiao,
              dateValue(row.dataEmissao),
              dateValue(row.dataVencimento),
              dateValue(row.dataPagamento),
              text::roundToCents(row.valorOriginal),
              text::roundToCents(row.valorPago),
              text::roundToCents(row.valorAtual),
              row.documento.left(20),
              row.tipo.left(20),
              row.situacao,
              row.nossonumero,
              row.codcedente,
              row.numeroCupom,
              optionalValue(row.p3),
              optionalValue(row.p5),
              optionalValue(row.operacao),
              optionalValue(row.emailEnviado)});
}

// Writes up to three groups of rows that share the sale's header fields. The amounts are taken as
// given: nothing here checks that down payment, plan and credit add up to the sale.
void InstalmentRepository::writeSale(db::Transaction &unitOfWork, const SaleReceivables &sale)
{
    // Each row below starts as a copy of this one. What is not set here keeps its default, so the
    // open rows carry a paid amount of 0 and no payment date.
    Instalment base;
    base.codvenda = sale.saleCode;
    base.codcliente = sale.customer;
    base.codregiao = sale.region;
    base.codvendedor = sale.seller;
    base.codcaixa = sale.cashRegister;
    base.dataEmissao = sale.saleDate;
    base.numeroCupom = sale.couponNumber;
    base.p3 = sale.p3;
    base.p5 = sale.p5;

    // The test is made on the rounded amount, so a remainder of floating-point arithmetic such as
    // 0.004 does not leave a received row of 0,00.
    if (text::roundToCents(sale.downPayment) != 0) {
        Instalment down = base;
        down.codigo = saleInstalmentCode(sale.saleCode, 0);
        down.situacao = Recebida;
        // Original and paid amounts are equal and the balance is 0, which is what a row in state
        // Recebida looks like after a full receipt.
        down.valorOriginal = down.valorPago = sale.downPayment;
        down.valorAtual = 0;
        down.documento = QStringLiteral("ENTRADA");
        down.tipo = sale.downPaymentKind;
        down.dataVencimento = sale.saleDate;
        down.dataPagamento = sale.saleDate;
        insert(unitOfWork, down);
    }
    // The row's own number makes the code, not its position in the list: prestacao 3 of sale
    // "000123" becomes "000123/03". The whole amount is still owed, so original and current values
    // start equal.
    for (const PlanRow &planRow : sale.plan) {
        Instalment row = base;
        row.codigo = saleInstalmentCode(sale.saleCode, planRow.prestacao);
        row.situacao = Aberta;
        row.valorOriginal = row.valorAtual = planRow.valor;
        row.documento = planRow.documento;
        row.tipo = planRow.tipo;
        row.dataVencimento = planRow.vencimento;
        insert(unitOfWork, row);
    }
    if (text::roundToCents(sale.exchangeCredit) != 0) {
        Instalment credit = base;
        credit.codigo = saleInstalmentCode(sale.saleCode, 1);
        credit.situacao = Aberta;
        // The minus sign lets a plain sum of open balances take the credit into account: a plan of
        // 200,00 with a credit of 50,00 leaves 150,00 owed.
        credit.valorOriginal = credit.valorAtual = -sale.exchangeCredit;
        credit.documento = QStringLiteral("CRED.TROCA");
        credit.tipo = QStringLiteral("CREDIARIO");
        credit.dataVencimento = sale.saleDate;
        insert(unitOfWork, credit);
    }
}

// Columns are found by name, so their order in the statement does not matter. NULL amounts read as
// 0 and NULL dates as invalid ones. P3, P5, OPERACAO and EMAIL_ENVIADO are not read, so inserting
// a row obtained here would store them as NULL.
Instalment instalmentFromRecord(const QSqlRecord &r)
{
    Instalment row;
    row.codigo = r.value(QStringLiteral("CODIGO")).toString();
    row.codvenda = r.value(QStringLiteral("CODVENDA")).toString();
    row.codvendedor = r.value(QStringLiteral("CODVENDEDOR")).toString();
    row.codcaixa = r.value(QStringLiteral("CODCAIXA")).toString();
    row.codcliente = r.value(QStringLiteral("CODCLIENTE")).toString();
    row.codregiao = r.value(QStringLiteral("CODREGIAO")).toString();
    row.dataEmissao = dateOf(r.value(QStringLiteral("DATA_EMISSAO")));
    row.dataVencimento = dateOf(r.value(QStringLiteral("DATA_VENCIMENTO")));
    row.dataPagamento = dateOf(r.value(QStringLiteral("DATA_PAGAMENTO")));
    row.valorOriginal = r.value(QStringLiteral("VALOR_ORIGINAL")).toDouble();
    row.valorPago = r.value(QStringLiteral("VALOR_PAGO")).toDouble();
    row.valorAtual = r.value(QStringLiteral("VALOR_ATUAL")).toDouble();
    row.documento = r.value(QStringLiteral("DOCUMENTO")).toString();
    row.tipo = r.value(QStringLiteral("TIPO")).toString();
    row.situacao = r.value(QStringLiteral("SITUACAO")).toInt();
    row.nossonumero = r.value(QStringLiteral("NOSSONUMERO")).toString();
    row.codcedente = r.value(QStringLiteral("CODCEDENTE")).toString();
    row.numeroCupom = r.value(QStringLiteral("NUMERO_CUPOM")).toString();
    return row;
}

// The order of these names is a contract with instalmentAt, which reads by position. Adding or
// moving a column means changing this array, kInstalmentColumnCount, the date positions tested
// below and the offsets there.
QString instalmentColumns(const QString &alias)
{
    static const char *const columns[kInstalmentColumnCount] = {
        "CODIGO",      "CODVENDA",     "CODVENDEDOR",     "CODCAIXA",       "CODCLIENTE",
        "CODREGIAO",   "DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_PAGAMENTO", "VALOR_ORIGINAL",
        "VALOR_PAGO",  "VALOR_ATUAL",  "DOCUMENTO",       "TIPO",           "SITUACAO",
        "NOSSONUMERO", "CODCEDENTE",   "NUMERO_CUPOM"};
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QStringList named;
    for (int i = 0; i < kInstalmentColumnCount; ++i) {
        const QString column = prefix + QLatin1String(columns[i]);
        // Positions 6 to 8 are the three dates. With alias "r" the seventh column reads
        // CAST(r.DATA_EMISSAO AS DATE); it gets no name of its own, so it is to be read by
        // position.
        named << (i >= 6 && i <= 8 ? QStringLiteral("CAST(") + column + QStringLiteral(" AS DATE)")
                                   : column);
    }
    return named.join(QStringLiteral(", "));
}

// The query has to stand on a row already. With first = 2 the code is read from column 2, the
// dates from 8 to 10 and the coupon number from 19, so the caller's next own column is first +
// kInstalmentColumnCount, here 20.
Instalment instalmentAt(const QSqlQuery &q, int first)
{
    // toDate(): a DATE column comes as a QDate, with no time zone to work out.
    const auto date = [&](int i) {
        const QVariant v = q.value(first + i);
        return v.isNull() ? QDate() : v.toDate();
    };
    Instalment row;
    row.codigo = q.value(first).toString();
    row.codvenda = q.value(first + 1).toString();
    row.codvendedor = q.value(first + 2).toString();
    row.codcaixa = q.value(first + 3).toString();
    row.codcliente = q.value(first + 4).toString();
    row.codregiao = q.value(first + 5).toString();
    row.dataEmissao = date(6);
    row.dataVencimento = date(7);
    row.dataPagamento = date(8);
    row.valorOriginal = q.value(first + 9).toDouble();
    row.valorPago = q.value(first + 10).toDouble();
    row.valorAtual = q.value(first + 11).toDouble();
    row.documento = q.value(first + 12).toString();
    row.tipo = q.value(first + 13).toString();
    row.situacao = q.value(first + 14).toInt();
    row.nossonumero = q.value(first + 15).toString();
    row.codcedente = q.value(first + 16).toString();
    row.numeroCupom = q.value(first + 17).toString();
    return row;
}

// Compares CODVENDA directly, without the COALESCE of keyFilter, so a row whose origin is NULL is
// not found this way.
std::optional<Instalment> InstalmentRepository::find(const QString &codigo,
                                                     const QString &codvenda) const
{
    QSqlQuery query = db::exec(
        m_connection, QStringLiteral("SELECT * FROM C000049 WHERE CODIGO = ? AND CODVENDA = ?"),
        {codigo, codvenda});
    if (!query.next())
        return std::nullopt;
    return instalmentFromRecord(query.record());
}

// Stores the final figures as the caller worked them out; it neither adds to the old ones nor
// tests the state. An invalid payment date clears the column, and the original amount and due date
// stay as they were.
bool InstalmentRepository::updatePayment(db::Transaction &, const Instalment &row)
{
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("UPDATE C000049 SET VALOR_PAGO = ?, VALOR_ATUAL = ?, DATA_PAGAMENTO = ?, "
                       "SITUACAO = ? WHERE CODIGO = ? AND CODVENDA = ?"),
        {text::roundToCents(row.valorPago), text::roundToCents(row.valorAtual),
         dateValue(row.dataPagamento), row.situacao, row.codigo, row.codvenda});
    return query.numRowsAffected() > 0;
}

bool InstalmentRepository::remove(db::Transaction &, const QString &codigo,
                                  const QString &codvenda)
{
    QSqlQuery query = db::exec(
        m_connection, QStringLiteral("DELETE FROM C000049 WHERE CODIGO = ? AND CODVENDA = ?"),
        {codigo, codvenda});
    return query.numRowsAffected() > 0;
}

// Takes received rows as well as open ones; a result of 0 means the origin had none.
int InstalmentRepository::removeOrigin(db::Transaction &, const QString &codvenda)
{
    QSqlQuery query = db::exec(
        m_connection, QStringLiteral("DELETE FROM C000049 WHERE CODVENDA = ?"), {codvenda});
    return query.numRowsAffected();
}

// An empty number is bound as NULL, so a cleared slip number is stored as no value and not as ''.
void InstalmentRepository::setSlipNumber(db::Transaction &, const InstalmentKey &key,
                                         const QString &nossonumero)
{
    db::exec(m_connection, QStringLiteral("UPDATE C000049 SET NOSSONUMERO = ?") + keyFilter(),
             QVariantList{nossonumero.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                : QVariant(nossonumero)}
                 + keyParams(key));
}

// The last two conditions are the guard: the row must still be open with nothing paid, a NULL paid
// amount counting as 0. That is why one value can serve as both original and current amount, since
// no receipt has to be subtracted.
bool InstalmentRepository::reviseOpen(db::Transaction &, const InstalmentKey &key,
                                      const OpenInstalmentChange &change)
{
    // The key as the form holds it: a row without customer or origin is not changed here.
    QSqlQuery changed = db::exec(
        m_connection,
        QStringLiteral(
            "UPDATE C000049 SET DATA_EMISSAO = ?, DATA_VENCIMENTO = ?, "
            "DOCUMENTO = ?, TIPO = ?, VALOR_ORIGINAL = ?, VALOR_ATUAL = ?, "
            "NOSSONUMERO = ?, CODCEDENTE = ?, SITUACAO = 1, FILTRO = 0 WHERE CODIGO = ? AND "
            "COALESCE(CODCLIENTE, '') = ? AND COALESCE(CODVENDA, '') = ? AND "
            "SITUACAO = 1 AND COALESCE(VALOR_PAGO, 0) = 0"),
        {change.emissao.startOfDay(), change.vencimento.startOfDay(), change.documento,
         change.tipo, change.valor, change.valor, change.nossonumero, change.codcedente,
         key.codigo, key.codcliente, key.codvenda});
    return changed.numRowsAffected() == 1;
}

bool InstalmentRepository::settle(db::Transaction &, const InstalmentKey &key,
                                  const QDateTime &paidOn, double collected, double listedBalance)
{
    // Bound in the order of the text: the two SET values, the three key values, then the balance.
    QSqlQuery settled = db::exec(
        m_connection,
        QStringLiteral("UPDATE C000049 SET DATA_PAGAMENTO = ?, VALOR_PAGO = ?, "
                       "VALOR_ATUAL = 0, SITUACAO = 2")
            + keyFilter() + QStringLiteral(" AND SITUACAO = 1 AND ABS(VALOR_ATUAL - ?) < 0.005"),
        QVariantList{paidOn, collected} + keyParams(key) + QVariantList{listedBalance});
    // Exactly one row counts as success. False can also mean that several rows matched and were
    // updated, so the caller has to roll back on false, not merely skip the row.
    return settled.numRowsAffected() == 1;
}

// Unlike settle, this keeps earlier part payments: with 30,00 paid and 70,00 open the row ends
// with 100,00 paid and 0 open. The balance is therefore bound twice, once to be added and once for
// the guard.
bool InstalmentRepository::settleForAgreement(db::Transaction &, const InstalmentKey &key,
                                              const QDate &businessDate, double listedBalance)
{
    QSqlQuery settled = db::exec(
        m_connection,
        QStringLiteral("UPDATE C000049 SET VALOR_PAGO = COALESCE(VALOR_PAGO, 0) + ?, "
                       "DATA_PAGAMENTO = ?, VALOR_ATUAL = 0, SITUACAO = 2, FILTRO = 0")
            + keyFilter() + QStringLiteral(" AND SITUACAO = 1 AND ABS(VALOR_ATUAL - ?) < 0.005"),
        QVariantList{listedBalance, businessDate.startOfDay()} + keyParams(key)
            + QVariantList{listedBalance});
    return settled.numRowsAffected() == 1;
}

// The restored amount is added to the balance still there: 40,00 open plus 60,00 restored gives
// 100,00. COALESCE is needed because NULL plus a number stays NULL. The state is not tested, so
// call it once for a reversal; a second call would add the amount again.
bool InstalmentRepository::reopen(db::Transaction &, const InstalmentKey &key, double restored)
{
    QSqlQuery reopened = db::exec(
        m_connection,
        QStringLiteral("UPDATE C000049 SET VALOR_PAGO = 0, "
                       "VALOR_ATUAL = COALESCE(VALOR_ATUAL, 0) + ?, SITUACAO = 1, "
                       "DATA_PAGAMENTO = NULL")
            + keyFilter(),
        QVariantList{text::roundToCents(restored)} + keyParams(key));
    return reopened.numRowsAffected() == 1;
}

// Deletes whatever the row's state and reports nothing, so a row already gone passes silently.
void InstalmentRepository::removeListed(db::Transaction &, const InstalmentKey &key)
{
    db::exec(m_connection, QStringLiteral("DELETE FROM C000049") + keyFilter(), keyParams(key));
}

// The delete is itself the claim on the row: of two workstations renegotiating the same
// instalment, the second finds nothing and gets false. The caller's copy then holds the values for
// the new plan, so the new rows should be written only after true.
bool InstalmentRepository::takeIntoRenegotiation(db::Transaction &, const Instalment &listed)
{
    QSqlQuery gone = db::exec(
        m_connection,
        QStringLiteral("DELETE FROM C000049 WHERE CODIGO = ? AND COALESCE(CODCLIENTE, '') = ? "
                       "AND COALESCE(CODVENDA, '') = ? AND SITUACAO = 1 AND "
                       "ABS(VALOR_ATUAL - ?) < 0.005"),
        {listed.codigo, listed.codcliente, listed.codvenda,
         text::roundToCents(listed.valorAtual)});
    return gone.numRowsAffected() == 1;
}

// Works on rows already stored, so the new plan has to be inserted first. The codvenda selects the
// rows and origin is the value written, the reverse of the parameter order.
void InstalmentRepository::markRenegotiatedFrom(db::Transaction &, const QString &codvenda,
                                                const QString &origin)
{
    db::exec(m_connection,
             QStringLiteral("UPDATE C000049 SET COD_VENDA_ORIGINAL = ? WHERE CODVENDA = ?"),
             {origin, codvenda});
}

// Reaches the rows that exist at the time of the call, received ones included, so it belongs after
// the plan is written.
void InstalmentRepository::assignBillingAccount(db::Transaction &, const QString &codvenda,
                                                const QString &codcedente)
{
    db::exec(m_connection, QStringLiteral("UPDATE C000049 SET CODCEDENTE = ? WHERE CODVENDA = ?"),
             {codcedente, codvenda});
}

// The row is matched by CODIGO alone, without the origin. TIPO is left as it was.
void InstalmentRepository::numberModelSlip(db::Transaction &, const QString &codigo,
                                           const QString &nossonumero, const QString &banco,
                                           const QString &codcedente)
{
    db::exec(m_connection,
             QStringLiteral("UPDATE C000049 SET NOSSONUMERO = ?, BANCO = ?, CODCEDENTE = ? "
                            "WHERE CODIGO = ?"),
             {nossonumero, banco, codcedente, codigo});
}

// The counterpart of numberModelSlip: it sets TIPO and leaves BANCO untouched. The parameters are
// all strings, so a swapped pair would compile without complaint.
void InstalmentRepository::numberBankSlip(db::Transaction &, const QString &codigo,
                                          const QString &nossonumero, const QString &codcedente,
                                          const QString &tipo)
{
    db::exec(m_connection,
             QStringLiteral("UPDATE C000049 SET NOSSONUMERO = ?, CODCEDENTE = ?, TIPO = ? "
                            "WHERE CODIGO = ?"),
             {nossonumero, codcedente, tipo, codigo});
}

// NULL is what insert stores when a row has no shares, so a cleared row looks like one that had
// none from the start.
void InstalmentRepository::clearCommission(db::Transaction &, const QString &codigo)
{
    db::exec(m_connection,
             QStringLiteral("UPDATE C000049 SET P3 = NULL, P5 = NULL WHERE CODIGO = ?"), {codigo});
}

// Run it before insertInvoiceDownPayment with the same code, so that the new row replaces the old
// one. No row to delete is not an error.
void InstalmentRepository::removeInvoiceDownPayment(db::Transaction &, const QString &codigo)
{
    db::exec(m_connection, QStringLiteral("DELETE FROM C000049 WHERE CODIGO = ?"), {codigo});
}

// Balance 0, document ENTRADA and state 2 are literals, giving the same shape as the down payment
// of writeSale. The one date fills three columns and the one amount both original and paid; the
// amount is not rounded here, so pass it in cents.
void InstalmentRepository::insertInvoiceDownPayment(db::Transaction &,
                                                    const InvoiceDownPayment &row)
{
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, CODCLIENTE, CODREGIAO, "
                            "DATA_EMISSAO, DATA_VENCIMENTO, DATA_PAGAMENTO, VALOR_ORIGINAL, "
                            "VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, TIPO, SITUACAO, FILTRO, "
                            "NUMERO_CUPOM) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'ENTRADA', ?, "
                            "2, 0, ?)"),
             {row.codigo, row.codvenda, row.codcliente, row.codregiao, row.date, row.date,
              row.date, row.amount, row.amount, row.tipo, row.numeroCupom});
}

// When the kept code matches no row of the origin, all its rows go.
void InstalmentRepository::removeInvoiceInstalments(db::Transaction &, const QString &codvenda,
                                                    const QString &keptCodigo)
{
    db::exec(m_connection,
             QStringLiteral("DELETE FROM C000049 WHERE CODVENDA = ? AND CODIGO <> ?"),
             {codvenda, keptCodigo});
}

// No rounding, cutting or default is applied on this path, not even the 0 that insert gives
// FILTRO, so the caller supplies each column it needs.
void InstalmentRepository::insertInvoiceRow(db::Transaction &, const QVariantMap &columns)
{
    db::insertRow(m_connection, QStringLiteral("C000049"), columns);
}

// Adds the receipt only; the instalment's paid amount and balance are changed separately, by
// settle or updatePayment for example, in the same unit of work so that both stand or fall
// together.
void InstalmentRepository::insertReceipt(db::Transaction &, const Receipt &receipt)
{
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_JUROS, "
                            "VALOR_DESCONTO, VALOR_PAGO, CODCLIENTE, CAIXA_BANCO) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {receiptAccountCode(receipt.instalmentCode), dateValue(receipt.data),
              text::roundToCents(receipt.valorParcela), text::roundToCents(receipt.valorJuros),
              text::roundToCents(receipt.valorDesconto), text::roundToCents(receipt.valorPago),
              receipt.codcliente, receipt.caixaBanco});
}

} // namespace kd::receivables
