/*
 * Turns a quote into rows of four tables and back: c000056 holds the header, c000057 the items,
 * c000060 the instalments and c000140 the photos. Reading builds a QuoteDraft; saving replaces
 * items and instalments wholesale but compares photos by code. Saving an existing quote and
 * removing one both start by locking the header row and looking for a billing, inside the
 * transaction that does the writing. A refusal found there travels as an exception, so that the
 * transaction ends without a commit, and leaves the public methods as an ordinary return value.
 */
#include "quotes/quotestore.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "stock/ledger/retryonconflict.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kd::quotes {

namespace {

// header() reads these columns by position: CODIGO is 0, OBS1 to OBS4 are 8 to 11, STATUS is 17.
// Add a new column at the end, or renumber the indexes there.
const char kHeaderColumns[]
    = "CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, OBS1, OBS2, "
      "OBS3, OBS4, CODNF, CODVENDA, GERA_NF, CONDPAGTOCLIENTE, CHKLST, STATUS";

// Ends a save or a deletion that found the quote billed: the unit of work rolls back.
struct QuoteRefused
{
    Refusal refusal;
};

// A null, an empty and an all-blank column come out alike as empty text, which is what the billing
// checks test for.
QString trimmedText(const QVariant &v)
{
    return v.toString().trimmed();
}

} // namespace

// The connection is kept by reference and must outlive the store. takeCode is called in the middle
// of a save, once for each new photo.
QuoteStore::QuoteStore(db::Connection &connection,
                       std::function<QString(const QString &)> takeCode)
    : m_connection(connection)
    , m_takeCode(std::move(takeCode))
{
}

QuoteDraft QuoteStore::header(const QString &codigo) const
{
    QuoteDraft d;
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select ") + QLatin1String(kHeaderColumns)
                               + QStringLiteral(" from c000056 where CODIGO = ?"),
                           {codigo});
    // The draft returned here is untouched, and its empty codigo is the sign of a missing quote
    // that load() tests.
    if (!q.next())
        return d;
    d.codigo = q.value(0).toString();
    d.data = q.value(1).toDate();
    d.codcliente = q.value(2).toString();
    d.codvendedor = q.value(3).toString();
    // Money is rounded to cents when read as well as when written, so a stored 10.0000001 enters
    // the draft as 10.00.
    d.subtotal = text::roundToCents(q.value(4).toDouble());
    d.desconto = text::roundToCents(q.value(5).toDouble());
    d.acrescimo = text::roundToCents(q.value(6).toDouble());
    d.total = text::roundToCents(q.value(7).toDouble());
    for (int i = 0; i < 4; ++i)
        d.obs[i] = q.value(8 + i).toString();
    d.codnf = trimmedText(q.value(12));
    d.codvenda = trimmedText(q.value(13));
    d.geraNf = q.value(14).toInt();
    d.condpagtocliente = q.value(15).toString();
    d.chklst = q.value(16).toString();
    d.status = q.value(17).toInt();
    return d;
}

QuoteDraft QuoteStore::load(const QString &codigo) const
{
    QuoteDraft d = header(codigo);
    // Without a header the child tables are not read, so leftover items cannot appear as a quote
    // without a number.
    if (d.codigo.isEmpty())
        return d;
    QSqlQuery items = db::exec(
        m_connection,
        QStringLiteral("select ITEM, CODPRODUTO, CODBARRA, PRODUTO, NUMERACAO, UNIDADE, CST, "
                       "PISCOFINS, CODSUBGRUPO, SERIAL, CODGRADE, TERMINAL, LOTE, QTDE, UNITARIO, "
                       "DESCONTO, ACRESCIMO, TOTAL, ALIQUOTA, TIPO from c000057 "
                       "where CODORCAMENTO = ? order by ITEM"),
        {codigo});
    while (items.next()) {
        QuoteItem i;
        // The first 13 columns are texts copied by position: ITEM, column 0, goes to texts[0] and
        // LOTE, column 12, to texts[12]. The numbers start at column 13, so one more text column
        // shifts the indexes below as well as the loop's limit.
        QString *texts[] = {&i.item,     &i.codproduto, &i.codbarra,  &i.produto,     &i.numeracao,
                            &i.unidade,  &i.cst,        &i.piscofins, &i.codsubgrupo, &i.serial,
                            &i.codgrade, &i.terminal,   &i.lote};
        for (int c = 0; c < 13; ++c)
            *texts[c] = items.value(c).toString();
        // Quantity, unit price and rate stay unrounded, since they may carry more than two
        // decimals; the line's money amounts are rounded.
        i.qtde = items.value(13).toDouble();
        i.unitario = items.value(14).toDouble();
        i.desconto = text::roundToCents(items.value(15).toDouble());
        i.acrescimo = text::roundToCents(items.value(16).toDouble());
        i.total = text::roundToCents(items.value(17).toDouble());
        i.aliquota = items.value(18).toDouble();
        i.tipo = items.value(19).toInt();
        d.items << i;
    }
    QSqlQuery parcels = db::exec(m_connection,
                                 QStringLiteral("select PRESTACAO, VALOR, DOCUMENTO, TIPO, "
                                                "VENCIMENTO from c000060 where CODORCAMENTO = ? "
                                                "order by PRESTACAO"),
                                 {codigo});
    while (parcels.next()) {
        QuoteInstalment p;
        p.prestacao = parcels.value(0).toInt();
        p.valor = text::roundToCents(parcels.value(1).toDouble());
        p.documento = parcels.value(2).toString();
        p.tipo = parcels.value(3).toString();
        p.vencimento = parcels.value(4).toDate();
        d.instalments << p;
    }
    // The TABELA condition ties a photo to the quote table; a match on CODREF alone could belong
    // to a record of another table.
    QSqlQuery photos = db::exec(m_connection,
                                QStringLiteral("select CODIGO, IMG from c000140 where "
                                               "TABELA = '000056' and CODREF = ? order by CODIGO"),
                                {codigo});
    while (photos.next())
        d.photos << QuotePhoto{photos.value(0).toString(), photos.value(1).toByteArray()};
    return d;
}

// The fiscal note is tested before the sale, so a quote that has both is refused with the note's
// message. Nothing but codnf and codvenda is looked at, so a draft with just those two filled, as
// lockedRefusal() builds it, is enough.
std::optional<Refusal> QuoteStore::billedRefusal(const QuoteDraft &h, Action action)
{
    const QString verb = action == Action::Change ? QStringLiteral("Alterar")
                                                  : QStringLiteral("excluir");
    if (!h.codnf.trimmed().isEmpty())
        return Refusal{dialogs::Icon::Warning, QStringLiteral("Atenção!"),
                       QStringLiteral("Nota Fiscal já emitida, não é permitido ") + verb
                           + QStringLiteral("!\rPara Cancelar esta Venda somente em Notas de "
                                            "Venda!")};
    if (!h.codvenda.trimmed().isEmpty())
        return Refusal{dialogs::Icon::Warning, QStringLiteral("Atenção!"),
                       QStringLiteral("Já Foi Gerado Venda, não é permitido ") + verb
                           + (action == Action::Change
                                  ? QStringLiteral("!\rPara Cancelar esta Venda somente em Notas "
                                                   "de Venda!")
                                  : QStringLiteral("!\rPara Cancelar esta Venda vá em Notas de "
                                                   "Venda!"))};
    return std::nullopt;
}

// Must be called inside an open transaction and before its other writes. The update sets the code
// to itself: no value changes, but the row is locked, and the billing columns are read only after
// that. Read the other way round, a billing could slip in between the look and the lock.
std::optional<Refusal> QuoteStore::lockedRefusal(const QString &codigo, Action action)
{
    // The row is locked until the commit, so a billing elsewhere waits for this save or
    // has already won.
    db::exec(m_connection, QStringLiteral("update c000056 set CODIGO = CODIGO where CODIGO = ?"),
             {codigo});
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODNF, CODVENDA from c000056 where CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return std::nullopt;
    QuoteDraft h;
    h.codnf = trimmedText(q.value(0));
    h.codvenda = trimmedText(q.value(1));
    return billedRefusal(h, action);
}

// An empty result means that the quote was saved. Only QuoteRefused is caught here, so a database
// failure goes on to the caller as an exception.
std::optional<Refusal> QuoteStore::save(const QuoteDraft &d, bool inserting)
{
    try {
        // The lambda holds the whole unit of work, transaction included, so it can be run again
        // from the start. Keep it so: a step moved outside would not be repeated with the rest.
        stock::retryOnConflict(m_connection, [&] { write(d, inserting); });
    } catch (const QuoteRefused &refused) {
        return refused.refusal;
    }
    return std::nullopt;
}

void QuoteStore::write(const QuoteDraft &d, bool inserting)
{
    {
        db::Transaction tx(m_connection);
        // A new quote has no stored header to lock or to find billed.
        if (!inserting) {
            if (auto refusal = lockedRefusal(d.codigo, Action::Change))
                throw QuoteRefused{*refusal};
        }
        // One list serves both statements. The update needs the code last, for its where clause,
        // so the insert names CODIGO right after STATUS and takes GERA_NF as a sixteenth value
        // behind these fifteen. An invalid date is stored as null.
        const QVariantList values{d.data.isValid() ? QVariant(d.data.startOfDay()) : QVariant(),
                                  d.codcliente,
                                  d.codvendedor,
                                  text::roundToCents(d.subtotal),
                                  text::roundToCents(d.desconto),
                                  text::roundToCents(d.acrescimo),
                                  text::roundToCents(d.total),
                                  d.obs[0],
                                  d.obs[1],
                                  d.obs[2],
                                  d.obs[3],
                                  d.condpagtocliente,
                                  d.chklst,
                                  d.status,
                                  d.codigo};
        if (inserting) {
            QVariantList insert = values;
            // GERA_NF is written only when the quote is created; the update leaves the stored flag
            // alone. CODNF and CODVENDA are in neither statement, so a save cannot overwrite a
            // billing.
            insert << d.geraNf;
            db::exec(
                m_connection,
                QStringLiteral("insert into c000056 (DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, "
                               "DESCONTO, ACRESCIMO, TOTAL, OBS1, OBS2, OBS3, OBS4, "
                               "CONDPAGTOCLIENTE, CHKLST, STATUS, CODIGO, GERA_NF) values "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                insert);
        } else {
            db::exec(
                m_connection,
                QStringLiteral("update c000056 set DATA = ?, CODCLIENTE = ?, CODVENDEDOR = ?, "
                               "SUBTOTAL = ?, DESCONTO = ?, ACRESCIMO = ?, TOTAL = ?, "
                               "OBS1 = ?, OBS2 = ?, OBS3 = ?, OBS4 = ?, CONDPAGTOCLIENTE = ?, "
                               "CHKLST = ?, STATUS = ? where CODIGO = ?"),
                values);
        }
        // Stored items and instalments are not compared with the draft: the old rows go and the
        // draft's are inserted anew. The draft must therefore be complete. Saving one that came
        // from header(), whose lists are empty, would erase both.
        db::exec(m_connection, QStringLiteral("delete from c000057 where CODORCAMENTO = ?"),
                 {d.codigo});
        db::exec(m_connection, QStringLiteral("delete from c000060 where CODORCAMENTO = ?"),
                 {d.codigo});
        QSqlQuery item = db::prepare(
            m_connection,
            QStringLiteral("insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, CODBARRA, "
                           "PRODUTO, NUMERACAO, UNIDADE, CST, PISCOFINS, CODSUBGRUPO, SERIAL, "
                           "CODGRADE, TERMINAL, LOTE, QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL, "
                           "ALIQUOTA, TIPO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)"));
        for (const QuoteItem &i : d.items) {
            // The values follow the column list above one for one. An empty unit or lot is stored
            // as null, while the other empty texts are handed over as they are.
            db::bindAndExec(item, {d.codigo,
                                   i.item,
                                   i.codproduto,
                                   i.codbarra,
                                   i.produto,
                                   i.numeracao,
                                   i.unidade.isEmpty() ? QVariant() : QVariant(i.unidade),
                                   i.cst,
                                   i.piscofins,
                                   i.codsubgrupo,
                                   i.serial,
                                   i.codgrade,
                                   i.terminal,
                                   i.lote.isEmpty() ? QVariant() : QVariant(i.lote),
                                   i.qtde,
                                   i.unitario,
                                   text::roundToCents(i.desconto),
                                   text::roundToCents(i.acrescimo),
                                   text::roundToCents(i.total),
                                   i.aliquota,
                                   i.tipo});
        }
        QSqlQuery parcel = db::prepare(
            m_connection,
            QStringLiteral("insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, "
                           "DOCUMENTO, TIPO, VENCIMENTO) values (?, ?, ?, ?, ?, ?)"));
        for (const QuoteInstalment &p : d.instalments) {
            db::bindAndExec(
                parcel,
                {d.codigo, p.prestacao, text::roundToCents(p.valor), p.documento, p.tipo,
                 p.vencimento.isValid() ? QVariant(p.vencimento.startOfDay()) : QVariant()});
        }
        // A photo that has a code is already stored and is left as it is; one without a code is
        // new. With A and B stored and a draft holding B and an uncoded photo, A is deleted, B is
        // not touched and the third is inserted under a fresh code.
        QStringList kept;
        for (const QuotePhoto &photo : d.photos) {
            if (!photo.codigo.isEmpty())
                kept << photo.codigo;
        }
        QSqlQuery stored = db::exec(m_connection,
                                    QStringLiteral("select CODIGO from c000140 where TABELA = "
                                                   "'000056' and CODREF = ?"),
                                    {d.codigo});
        // The codes to delete are gathered first, so that no delete runs on the table while the
        // select over it is still being walked.
        QStringList gone;
        while (stored.next()) {
            if (!kept.contains(stored.value(0).toString()))
                gone << stored.value(0).toString();
        }
        for (const QString &code : std::as_const(gone))
            db::exec(m_connection, QStringLiteral("delete from c000140 where CODIGO = ?"), {code});
        for (const QuotePhoto &photo : d.photos) {
            if (!photo.codigo.isEmpty())
                continue;
            // A code taken by a save that then fails is simply not used.
            const QString code = m_takeCode(QStringLiteral("000140"));
            // The draft is const and does not learn the new code. Saved again without a reload, it
            // would have this row deleted as unknown and the photo inserted once more under
            // another code.
            db::exec(m_connection,
                     QStringLiteral("insert into c000140 (CODIGO, CODCLI, IMG, CODREF, TABELA) "
                                    "values (?, ?, ?, ?, '000056')"),
                     {code, d.codcliente, photo.img, d.codigo});
        }
        // Until this line an exception from any step leaves the transaction uncommitted, and with
        // it the deletions above.
        tx.commit();
    }
}

// Works as save() does: lock, billing check and deletions form one repeatable transaction, and a
// refusal comes back as a value. The child rows go before the header, so a reference from them to
// the header would hold at every step.
std::optional<Refusal> QuoteStore::remove(const QString &codigo)
{
    try {
        stock::retryOnConflict(m_connection, [&] {
            db::Transaction tx(m_connection);
            if (auto refusal = lockedRefusal(codigo, Action::Delete))
                throw QuoteRefused{*refusal};
            db::exec(m_connection, QStringLiteral("delete from c000057 where CODORCAMENTO = ?"),
                     {codigo});
            db::exec(m_connection, QStringLiteral("delete from c000060 where CODORCAMENTO = ?"),
                     {codigo});
            db::exec(m_connection, QStringLiteral("delete from c000056 where CODIGO = ?"),
                     {codigo});
            tx.commit();
        });
    } catch (const QuoteRefused &refused) {
        return refused.refusal;
    }
    return std::nullopt;
}

} // namespace kd::quotes
