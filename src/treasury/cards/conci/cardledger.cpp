/*
 * Reads and writes the card receivables in C000124, with one shared SELECT behind both the
 * filtered list and the lookup by code. A receivable is written as ABERTO, becomes BAIXADO when
 * settled and returns to ABERTO when reversed; change and settlement put the required state into
 * the UPDATE itself and take the affected row count as the verdict. The writing methods neither
 * commit nor roll back. They run on m_connection, so the caller must open its transaction on that
 * same connection and commit it afterwards.
 */
#include "treasury/cards/conci/cardledger.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "treasury/bank/bankmovementwriter.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::cards {

namespace {

// cardRowOf reads these columns by position, so a new column belongs at the end with its own index
// there. The left joins keep a receivable whose administrator or customer row is missing. A null
// or blank BANDEIRA falls back to the administrator's name in C000013. The closing space matters
// because callers append WHERE directly.
constexpr auto kRowSelect
    = "SELECT R.CODIGO, R.COD_VENDA, R.BANCO, COALESCE(NULLIF(TRIM(R.BANDEIRA), ''), A.BANCO), "
      "R.COD_CLIENTE, C.NOME, R.DATA_VENDA, R.VALOR, R.COMISSAO, R.LIQUIDO, R.DATA_RECEBIMENTO, "
      "R.DATA_BAIXA, R.SITUACAO, R.TIPO, R.PARCELA, R.VALOR_TOTAL, R.COD_LANCAMENTO "
      "FROM C000124 R LEFT JOIN C000013 A ON A.NUMERO = R.BANCO "
      "LEFT JOIN C000007 C ON C.CODIGO = R.COD_CLIENTE ";

// Nulls turn into an invalid QDate, 0 or an empty string. A null COD_LANCAMENTO therefore reaches
// reverse as an empty code, meaning there is no bank row to book back.
CardRow cardRowOf(const QSqlQuery &q)
{
    CardRow r;
    r.code = q.value(0).toString();
    r.saleCode = q.value(1).toString();
    r.banco = q.value(2).toString();
    r.bandeira = q.value(3).toString();
    r.customer = q.value(4).toString();
    r.customerName = q.value(5).toString();
    r.saleDate = q.value(6).toDate();
    r.valor = q.value(7).toDouble();
    r.comissao = q.value(8).toDouble();
    r.liquido = q.value(9).toDouble();
    r.receiptDate = q.value(10).toDate();
    r.settledOn = q.value(11).toDate();
    r.situacao = q.value(12).toString();
    r.tipo = q.value(13).toString();
    r.parcela = q.value(14).toString();
    r.valorTotal = q.value(15).toDouble();
    r.bankMovement = q.value(16).toString();
    return r;
}

} // namespace

CardLedger::CardLedger(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

QList<CardRow> CardLedger::list(const CardFilter &filter) const
{
    // The neutral condition lets every later one start with AND. Parameters bind in the order of
    // their question marks, so the administrator must be added before the two dates.
    QString sql = QString::fromLatin1(kRowSelect) + QStringLiteral("WHERE 1 = 1");
    QVariantList params;
    if (!filter.admin.isEmpty()) {
        sql += QStringLiteral(" AND R.BANCO = ?");
        params << filter.admin;
    }
    if (filter.situation == CardFilter::Situation::Aberto)
        sql += QStringLiteral(" AND R.SITUACAO = 'ABERTO'");
    else if (filter.situation == CardFilter::Situation::Baixada)
        sql += QStringLiteral(" AND R.SITUACAO = 'BAIXADO'");
    // A column name cannot be bound as a parameter, so it is picked from three fixed texts. A row
    // whose chosen date is null fails the comparison and drops out: by Baixa, receivables that
    // were never settled do not appear, while reversed ones still do because they keep DATA_BAIXA.
    const QString column = filter.period == CardFilter::Period::Venda
                               ? QStringLiteral("R.DATA_VENDA")
                           : filter.period == CardFilter::Period::Baixa
                               ? QStringLiteral("R.DATA_BAIXA")
                               : QStringLiteral("R.DATA_RECEBIMENTO");
    // Up to the end of the last day, so rows with a time of day count.
    sql += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(column);
    // For 1 to 31 March the bounds are 1 March 00:00 and 1 April 00:00, the latter excluded.
    params << filter.first.startOfDay() << filter.last.addDays(1).startOfDay();
    sql += QStringLiteral(" ORDER BY R.DATA_VENDA, R.BANCO, R.TIPO, R.PARCELA, R.CODIGO");
    QSqlQuery q = db::exec(m_connection, sql, params);
    QList<CardRow> out;
    while (q.next())
        out << cardRowOf(q);
    return out;
}

std::optional<CardRow> CardLedger::find(const QString &code) const
{
    QSqlQuery q = db::exec(m_connection,
                           QString::fromLatin1(kRowSelect) + QStringLiteral("WHERE R.CODIGO = ?"),
                           {code});
    if (!q.next())
        return std::nullopt;
    return cardRowOf(q);
}

std::optional<CardAdministrator> CardLedger::administrator(const QString &numero) const
{
    // A blank number is answered without a query. A row of C000013 that is not flagged as a card
    // administrator gives the same empty answer as an unknown number.
    if (numero.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT NUMERO, BANCO, COMISSAO_CREDITO, COMISSAO_DEBITO, "
                       "REC_CREDITO, REC_DEBITO, TX_ANT FROM C000013 "
                       "WHERE NUMERO = ? AND ADMIN_CARTAO = 1"),
        {numero.trimmed()});
    if (!q.next())
        return std::nullopt;
    CardAdministrator a;
    a.numero = q.value(0).toString();
    a.name = q.value(1).toString();
    a.feeCredit = q.value(2).toDouble();
    a.feeDebit = q.value(3).toDouble();
    a.daysCredit = q.value(4).toInt();
    a.daysDebit = q.value(5).toInt();
    a.anticipation = q.value(6).toDouble();
    return a;
}

QStringList CardLedger::writeEntry(db::Transaction &, const CardEntry &entry)
{
    // The check comes before the first code is drawn and the first row is inserted, so a refusal
    // leaves nothing behind.
    if (!administrator(entry.admin))
        throw CardRefusal(QStringLiteral("Registro não encontrado!"));
    // At least one part is written even for 0 or a negative count, and at most 100. By the split
    // rule, 100.00 in 3 parts gives 33.33, 33.33 and 33.34, so the parts add up to the net amount.
    const int parts = std::clamp(entry.parts, 1, 100);
    const QList<text::Money> shares = text::Money::split(text::Money(entry.liquido), parts);
    QStringList codes;
    for (int p = 1; p <= parts; ++p) {
        const double part = shares.at(p - 1).toDouble();
        const QString code = m_codes(QStringLiteral("000124"));
        // The due date counts in steps of 30 days, not calendar months: with a first receipt on 10
        // January, part 3 falls 60 days later, on 11 March in a common year.
        db::exec(m_connection,
                 QStringLiteral("INSERT INTO C000124 (CODIGO, COD_VENDA, BANCO, COD_CLIENTE, "
                                "DATA_VENDA, VALOR, COMISSAO, LIQUIDO, DATA_RECEBIMENTO, "
                                "SITUACAO, TIPO, PARCELA, VALOR_TOTAL, BANDEIRA) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'ABERTO', ?, ?, ?, ?)"),
                 {code, entry.saleCode, entry.admin.trimmed(), entry.customer,
                  entry.saleDate.startOfDay(), text::roundToCents(entry.valor),
                  text::roundToCents(entry.fee), part,
                  entry.firstReceipt.addDays(qint64(30) * (p - 1)).startOfDay(), entry.tipo, p,
                  part, entry.adminName.left(20)});
        codes << code;
    }
    return codes;
}

void CardLedger::change(db::Transaction &, const QString &code, const CardChange &values)
{
    // The state is tested in the same statement that writes, so a receivable settled by someone
    // else after the list was loaded is not overwritten.
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral(
            "UPDATE C000124 SET COMISSAO = ?, LIQUIDO = ?, DATA_RECEBIMENTO = ?, "
            "TIPO = ?, PARCELA = ?, VALOR = ? WHERE CODIGO = ? AND SITUACAO = 'ABERTO'"),
        {values.comissao.toDouble(), values.liquido.toDouble(), values.receiptDate.startOfDay(),
         values.tipo, values.parcela, values.valor.toDouble(), code});
    // No affected row means the code is settled or no longer exists; both end in this refusal.
    if (q.numRowsAffected() != 1)
        throw CardRefusal(QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
}

void CardLedger::remove(db::Transaction &, const QString &code)
{
    db::exec(m_connection, QStringLiteral("DELETE FROM C000124 WHERE CODIGO = ?"), {code});
}

void CardLedger::settle(db::Transaction &, const QString &code, const QDate &date, double received,
                        const QString &bankMovement)
{
    // LIQUIDO is overwritten with what was really received. An empty bank code is stored as a
    // typed null, which a later reversal reads as no credit to book back.
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("UPDATE C000124 SET SITUACAO = 'BAIXADO', LIQUIDO = ?, DATA_BAIXA = ?, "
                       "COD_LANCAMENTO = ? WHERE CODIGO = ? AND SITUACAO = 'ABERTO'"),
        {text::roundToCents(received), date.startOfDay(),
         bankMovement.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                : QVariant(bankMovement),
         code});
    if (q.numRowsAffected() != 1)
        throw CardRefusal(QStringLiteral("Este lançamento já foi baixado!"));
}

void CardLedger::reverse(db::Transaction &unitOfWork, const QString &code,
                         bank::BankMovementWriter &bank)
{
    const std::optional<CardRow> row = find(code);
    // An unknown or already open receivable is left alone without an error, so calling this a
    // second time after a reversal does not book the credit back twice.
    if (!row || row->situacao == QLatin1String("ABERTO"))
        return;
    if (!row->bankMovement.isEmpty()) {
        QSqlQuery credit = db::exec(m_connection,
                                    QStringLiteral("SELECT CODCONTACORRENTE, VALOR FROM C000042 "
                                                   "WHERE CODIGO = ?"),
                                    {row->bankMovement});
        // The amount comes from the bank row itself, not from LIQUIDO. If that row is gone or its
        // value is not positive, no debit is written, but the receivable is still opened again
        // below.
        if (credit.next() && credit.value(1).toDouble() > 0) {
            bank::BankMovement back;
            back.account = credit.value(0).toString();
            back.date = QDate::currentDate().startOfDay();
            back.direction = bank::Direction::Debit;
            back.amount = credit.value(1).toDouble();
            back.history = QStringLiteral("Estorno Baixa Cartao ") + row->bandeira
                           + QStringLiteral(" Venda :") + row->saleCode;
            back.document = row->saleCode;
            bank.write(unitOfWork, back);
        }
    }
    // Clearing COD_LANCAMENTO cuts the tie to the old credit, so the next settlement starts with
    // its own bank row.
    db::exec(m_connection,
             QStringLiteral("UPDATE C000124 SET SITUACAO = 'ABERTO', COD_LANCAMENTO = NULL "
                            "WHERE CODIGO = ?"),
             {code});
}

double CardLedger::anticipated(double value, double fee)
{
    // The fee is a percentage and is rounded to cents before it is subtracted: 33.33 at 2.5 gives
    // a fee of 0.83325, taken as 0.83, and the result is 32.50. The outer rounding removes binary
    // residue from the subtraction.
    return text::roundToCents(value - text::roundToCents(value * fee / 100.0));
}

} // namespace kd::cards
