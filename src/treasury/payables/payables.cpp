/*
 * Stores and reads the payables in C000046 and turns an invoice into instalments. SITUACAO drives
 * the rules: 1 is open and 2 is paid, and the statements that must not touch a payable in the
 * wrong state carry it in their WHERE clause, so test and write are one step. The writing methods
 * take a transaction they do not use, which makes the caller open one and commit it. For a new
 * entry, generateInstalments proposes the rows and saveEntry checks them against the invoice and
 * inserts one payable for each.
 */
#include "treasury/payables/payables.h"

#include "frame/codehelpers.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

#include <cmath>

namespace kd::payables {

namespace {

QVariant dateOrNull(const QDate &date)
{
    // The null still carries the QDateTime type, so the column is bound as a missing date and not
    // as a value of unknown type.
    return date.isValid() ? QVariant(date.startOfDay())
                          : QVariant(QMetaType(QMetaType::QDateTime));
}

QString text(const QString &value)
{
    // Qt binds a null QString as SQL NULL. This gives the column a string that is not null; other
    // values pass unchanged.
    return value.isNull() ? QStringLiteral("") : value;
}

bool stored(db::Connection &connection, const QString &table, const QString &code)
{
    // table is one of two fixed names.
    return db::scalar(connection,
                      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = ?").arg(table),
                      {code})
               .toInt()
           > 0;
}

} // namespace

int dueState(const Payable &payable, const QDate &today)
{
    // Payment is tested before the dates, so a bill due on the 10th and looked at on the 12th is
    // overdue only while it is unpaid.
    if (payable.state == Paga)
        return Pagas;
    if (payable.due > today)
        return AVencer;
    if (payable.due == today)
        return VencendoHoje;
    return Vencidas;
}

QString dueStateLegend(int state)
{
    switch (state) {
    case AVencer:
        return QStringLiteral("A vencer");
    case VencendoHoje:
        return QStringLiteral("Vencendo Hoje");
    case Vencidas:
        return QStringLiteral("Vencidas");
    case Pagas:
        return QStringLiteral("Pagas");
    }
    // A number outside the four states gives an empty legend.
    return {};
}

// One message serves the whole case: the callers learn that a row was not in the state they
// needed, not whether it was paid, deleted or held elsewhere.
PayableBusy::PayableBusy()
    : kd::Error(QStringLiteral("Esta conta está sendo utilizada em outro terminal! Aguarde..."))
{
}

PayableRepository::PayableRepository(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

Payable PayableRepository::fromRow(const QSqlQuery &row)
{
    // Columns are read by name, so the row may come from a join with further columns, as in dueOn.
    // A NULL date becomes an invalid QDate, which dateOrNull turns back into NULL on writing.
    Payable p;
    p.code = row.value(QStringLiteral("CODIGO")).toString();
    p.emission = row.value(QStringLiteral("DATA_EMISSAO")).toDateTime().date();
    p.due = row.value(QStringLiteral("DATA_VENCIMENTO")).toDateTime().date();
    p.paid = row.value(QStringLiteral("DATA_PAGAMENTO")).toDateTime().date();
    p.account = row.value(QStringLiteral("CODCONTA")).toString();
    p.supplier = row.value(QStringLiteral("CODFORNECEDOR")).toString();
    p.value = row.value(QStringLiteral("VALOR")).toDouble();
    p.paidValue = row.value(QStringLiteral("VALORPAGO")).toDouble();
    p.discount = row.value(QStringLiteral("DESCONTO")).toDouble();
    p.surcharge = row.value(QStringLiteral("ACRESCIMO")).toDouble();
    p.document = row.value(QStringLiteral("DOCUMENTO")).toString();
    p.invoice = row.value(QStringLiteral("NOTAFISCAL")).toString();
    p.history = row.value(QStringLiteral("HISTORICO")).toString();
    p.c = row.value(QStringLiteral("C")).toString();
    p.e = row.value(QStringLiteral("E")).toString();
    p.kind = row.value(QStringLiteral("ESPECIE")).toString();
    p.state = row.value(QStringLiteral("SITUACAO")).toInt();
    p.invoiceLink = row.value(QStringLiteral("CODNOTA")).toString();
    p.means = row.value(QStringLiteral("MOVIMENTO")).toInt();
    p.register_ = row.value(QStringLiteral("CODCAIXA")).toString();
    p.fixed = row.value(QStringLiteral("CONTA_FIXA")).toInt() == 1;
    return p;
}

std::optional<Payable> PayableRepository::load(const QString &code)
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("SELECT * FROM C000046 WHERE CODIGO = ?"),
                           {code});
    // An unknown code is no error here; the caller decides what a missing payable means.
    if (!q.next())
        return std::nullopt;
    return fromRow(q);
}

QString PayableRepository::insert(db::Transaction &, Payable p)
{
    // A code already set is kept, otherwise the next one of counter 000046 is drawn. The payable
    // is taken by value, so the caller's copy keeps its empty code and must use the returned one.
    if (p.code.isEmpty())
        p.code = m_codes(QStringLiteral("000046"));
    // The row goes in open whatever p.state and p.paid say: SITUACAO 1, FILTRO 0 and no payment
    // date are fixed in the text. The other 20 columns are bound by position, so a new column
    // needs its name, its mark and its value at the same place. Texts are cut to fixed lengths,
    // for instance 30 characters for the document, and LIQUIDO takes the value rounded to the
    // cent.
    db::exec(m_connection,
             QStringLiteral(
                 "INSERT INTO C000046 (CODIGO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_PAGAMENTO, "
                 "CODCONTA, CODFORNECEDOR, VALOR, VALORPAGO, LIQUIDO, DESCONTO, ACRESCIMO, "
                 "DOCUMENTO, NOTAFISCAL, HISTORICO, C, E, FILTRO, ESPECIE, SITUACAO, CODNOTA, "
                 "MOVIMENTO, CODCAIXA, CONTA_FIXA) VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, 0, ?, 1, ?, ?, ?, ?)"),
             {p.code,
              dateOrNull(p.emission),
              dateOrNull(p.due),
              text(p.account),
              text(p.supplier),
              p.value,
              text::Arredondar(2, p.paidValue),
              text::Arredondar(2, p.value),
              text::Arredondar(2, p.discount),
              text::Arredondar(2, p.surcharge),
              text(p.document.left(30)),
              text(p.invoice.left(10)),
              text(p.history.left(60)),
              text(p.c.left(1)),
              text(p.e.left(1)),
              text(p.kind.left(20)),
              text(p.invoiceLink.left(10)),
              p.means,
              text(p.register_.left(6)),
              p.fixed ? 1 : 0});
    return p.code;
}

void PayableRepository::change(db::Transaction &, const Payable &p)
{
    // Touches only what the user edits on an open bill. Payment columns, the invoice link and the
    // fixed flag keep their stored values even if p differs. The text lengths must match those in
    // insert.
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("UPDATE C000046 SET DATA_EMISSAO = ?, CODFORNECEDOR = ?, CODCONTA = ?, "
                       "NOTAFISCAL = ?, VALOR = ?, LIQUIDO = ?, DOCUMENTO = ?, HISTORICO = ?, "
                       "ESPECIE = ?, C = ?, E = ?, DATA_VENCIMENTO = ? WHERE CODIGO = ? AND "
                       "SITUACAO = 1"),
        {dateOrNull(p.emission), text(p.supplier), text(p.account), text(p.invoice.left(10)),
         p.value, text::Arredondar(2, p.value), text(p.document.left(30)),
         text(p.history.left(60)), text(p.kind.left(20)), text(p.c.left(1)), text(p.e.left(1)),
         dateOrNull(p.due), p.code});
    // No row changed means that the payable was paid or deleted in the meantime, or that the code
    // does not exist.
    if (q.numRowsAffected() != 1)
        throw PayableBusy();
}

bool PayableRepository::changePaymentDate(db::Transaction &, const QString &code,
                                          const QDate &paid)
{
    // The mirror of change: only a paid payable has a payment date to correct. An open or unknown
    // one is reported by false and not by an exception.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("UPDATE C000046 SET DATA_PAGAMENTO = ? WHERE "
                                          "CODIGO = ? AND SITUACAO = 2"),
                           {paid.startOfDay(), code});
    return q.numRowsAffected() == 1;
}

void PayableRepository::remove(db::Transaction &, const QString &code)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("DELETE FROM C000046 WHERE CODIGO = ? AND SITUACAO = 1"),
                           {code});
    // An unknown code ends in the same refusal as a paid payable, since both delete no row.
    if (q.numRowsAffected() != 1)
        throw PayableRefused(QStringLiteral("Esta conta já foi paga! Impossível excluir!"));
}

void PayableRepository::removeByInvoiceLink(db::Transaction &, const QString &invoiceLink,
                                            bool openOnly)
{
    // With openOnly false the paid payables of the link go too, along with their payment data.
    // Deleting nothing is accepted in both cases.
    db::exec(m_connection,
             openOnly ? QStringLiteral("DELETE FROM C000046 WHERE CODNOTA = ? AND SITUACAO = 1")
                      : QStringLiteral("DELETE FROM C000046 WHERE CODNOTA = ?"),
             {invoiceLink});
}

void PayableRepository::removeOpenByInvoiceNumber(db::Transaction &, const QString &invoice)
{
    // Goes by the number in NOTAFISCAL and not by the link in CODNOTA, and without a supplier, so
    // open payables of different suppliers with the same number are deleted together.
    db::exec(m_connection,
             QStringLiteral("DELETE FROM C000046 WHERE NOTAFISCAL = ? AND SITUACAO = 1"),
             {invoice});
}

QList<Payable> PayableRepository::listForNote(const QString &invoiceLink, const QString &supplier)
{
    // The code breaks ties between equal due dates, so that the rows come in the same order at
    // each call.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("SELECT * FROM C000046 WHERE CODNOTA = ? AND "
                                          "CODFORNECEDOR = ? ORDER BY DATA_VENCIMENTO, CODIGO"),
                           {invoiceLink, supplier});
    QList<Payable> out;
    while (q.next())
        out.append(fromRow(q));
    return out;
}

void PayableRepository::removeOpenForNote(db::Transaction &, const QString &invoiceLink,
                                          const QString &supplier)
{
    // Paid payables of the note stay, so a caller that writes the instalments anew has to reckon
    // with those still there.
    db::exec(m_connection,
             QStringLiteral("DELETE FROM C000046 WHERE CODNOTA = ? AND CODFORNECEDOR = ? AND "
                            "SITUACAO = 1"),
             {invoiceLink, supplier});
}

void PayableRepository::moveNote(db::Transaction &, const NoteKey &from, const NoteKey &to)
{
    // NOTAFISCAL follows only where it was the note's number (a typed one stays).
    db::exec(m_connection,
             QStringLiteral("UPDATE C000046 SET NOTAFISCAL = ? WHERE CODNOTA = ? AND "
                            "CODFORNECEDOR = ? AND NOTAFISCAL = ?"),
             {text(to.invoiceLink.left(10)), from.invoiceLink, from.supplier,
              from.invoiceLink.left(10)});
    // Must come second: the statement above finds its rows by the old link and supplier, which
    // this one replaces. Open and paid payables move alike.
    db::exec(m_connection,
             QStringLiteral("UPDATE C000046 SET CODNOTA = ?, CODFORNECEDOR = ? WHERE CODNOTA = ? "
                            "AND CODFORNECEDOR = ?"),
             {to.invoiceLink, to.supplier, from.invoiceLink, from.supplier});
}

bool PayableRepository::duplicateExists(const QString &invoice, const QString &supplier,
                                        const QDate &due)
{
    // The due date is searched as a span from midnight to the next midnight, so a stored time of
    // day does not hide a match. Paid payables count as duplicates too. saveEntry does not call
    // this check.
    return db::scalar(m_connection,
                      QStringLiteral("SELECT COUNT(*) FROM C000046 WHERE NOTAFISCAL = ? AND "
                                     "CODFORNECEDOR = ? AND DATA_VENCIMENTO >= ? AND "
                                     "DATA_VENCIMENTO < ?"),
                      {invoice, supplier, due.startOfDay(), due.addDays(1).startOfDay()})
               .toInt()
           > 0;
}

QList<DueTodayRow> PayableRepository::dueOn(const QDate &day)
{
    // The left join keeps a payable whose supplier row is missing; it is listed with an empty
    // name. The supplier's name gets an alias of its own, so that fromRow can read the payable's
    // columns from the same row.
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT P.*, F.NOME AS NOME_FORNECEDOR FROM C000046 P LEFT JOIN C000009 F "
                       "ON F.CODIGO = P.CODFORNECEDOR WHERE P.SITUACAO = 1 AND "
                       "P.DATA_VENCIMENTO >= ? AND P.DATA_VENCIMENTO < ? ORDER BY "
                       "P.DATA_VENCIMENTO, P.CODIGO"),
        {day.startOfDay(), day.addDays(1).startOfDay()});
    QList<DueTodayRow> out;
    while (q.next())
        out.append({fromRow(q), q.value(QStringLiteral("NOME_FORNECEDOR")).toString()});
    return out;
}

QList<Instalment> generateInstalments(const QDate &emission, const QString &invoice,
                                      const QString &history, double amount, int count)
{
    // A count of zero is valid and gives an empty list, while a negative count or a missing
    // emission date is refused.
    if (count < 0 || !emission.isValid())
        throw PayableRefused(QStringLiteral(
            "Houve erro ao tentar gerar as prestações! Verifique a quantidade informada ou o "
            "valor da nota fiscal!"));
    QList<Instalment> out;
    if (count == 0)
        return out;
    QList<text::Money> shares(count); // no amount: the values are typed row by row
    // Only a real amount is split; with zero the rows keep zero values. A refusal of the split is
    // passed on as PayableRefused, so callers have one kind of exception to handle.
    if (!text::Money(amount).isZero()) {
        try {
            shares = text::Money::split(text::Money(amount), count);
        } catch (const text::SplitRefused &refused) {
            throw PayableRefused(refused.text());
        }
    }
    for (int i = 1; i <= count; ++i) {
        Instalment row;
        // Counted from the emission each time and not from the row before, so a short month does
        // not shift the later ones: from 31 January the dues are the last day of February, 31
        // March and 30 April.
        row.due = emission.addMonths(i); // clamps the day to a shorter month
        // The number of the instalment makes the documents of one invoice differ: 000123/1,
        // 000123/2 and so on.
        row.document = invoice + QLatin1Char('/') + QString::number(i);
        row.history = history;
        row.value = shares.at(i - 1).toDouble();
        out.append(row);
    }
    return out;
}

QString invoiceNumber(const QString &typed)
{
    return frame::zerarcodigo(typed.trimmed(), 6);
}

QStringList saveEntry(db::Connection &connection, PayableRepository &repository,
                      const PayableEntry &entry)
{
    // Without instalments nothing is checked or written, and the empty list is the answer.
    if (entry.instalments.isEmpty())
        return {};
    // The blank test comes first and spares the query. Both codes are checked against their tables
    // before the transaction opens, so a refusal has nothing to undo.
    if (entry.supplier.trimmed().isEmpty()
        || !stored(connection, QStringLiteral("C000009"), entry.supplier))
        throw PayableRefused(QStringLiteral("Fornecedor não encontrado! Favor verificar!"));
    if (entry.account.trimmed().isEmpty()
        || !stored(connection, QStringLiteral("C000035"), entry.account))
        throw PayableRefused(QStringLiteral("Conta não encontrada! Favor verificar!"));
    text::Money sum;
    for (const Instalment &row : entry.instalments)
        sum += text::Money(row.value);
    // Without an invoice amount the sum is compared with itself, and the instalments are accepted
    // as typed.
    const text::Money reference = text::Money(entry.amount).isZero() ? sum
                                                                     : text::Money(entry.amount);
    const text::Money tolerance = text::Money::fromCents(5); // 0.05 itself is accepted
    // Tested in both directions, because the difference carries a sign. For an invoice of 100.00,
    // three instalments of 33.33 add up to 99.99 and pass, while a sum of 99.94 or 100.06 is
    // refused.
    if (sum - reference > tolerance || reference - sum > tolerance)
        throw PayableRefused(QStringLiteral("O valor total das prestação não confere com o valor "
                                            "da Nota Fiscal! Favor verificar!"));
    QStringList codes;
    // One transaction for the whole entry: if an insert fails, the instalments before it do not
    // stay.
    db::Transaction unitOfWork(connection);
    // Supplier, account, invoice, emission and the fixed flag are shared by the instalments;
    // value, due date and texts are each row's own. The code stays empty, so insert draws one for
    // each, and the codes are returned in the order of the entry.
    for (const Instalment &row : entry.instalments) {
        Payable p;
        p.emission = entry.emission;
        p.supplier = entry.supplier;
        p.account = entry.account;
        p.invoice = entry.invoice;
        p.value = row.value;
        p.document = row.document;
        p.history = row.history;
        p.kind = row.kind;
        p.c = row.c;
        p.e = row.e;
        p.due = row.due;
        p.fixed = entry.fixed;
        codes << repository.insert(unitOfWork, p);
    }
    unitOfWork.commit();
    return codes;
}

} // namespace kd::payables
