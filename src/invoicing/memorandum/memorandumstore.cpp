/*
 * Stores export memoranda in C000094, with the sender's invoice of each in C000095, and finds the
 * invoices they refer to in C000061 and C000062. The window uses the look-ups to check what was
 * typed, then hands save a column map and the sender invoice it found; save picks the number, adds
 * the carrier's address and writes both tables in one transaction. The two invoice look-ups fill
 * their numbers to six digits themselves, while memorandum codes are compared exactly as given.
 * The connection reference is the only state, so the connection must outlive the store.
 */
#include "invoicing/memorandum/memorandumstore.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/rowmap.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QSqlQuery>
#include <QStringList>

namespace kd::invoicing::memorandum {

namespace {

// Trims and fills with zeros to six places, so a typed "42" is searched for as "000042", the form
// in which the codes are stored.
QString sixDigits(const QString &text)
{
    return text::texto_justifica(text.trimmed(), 6, QStringLiteral("E"), u'0');
}

// The carrier's address columns, from the register as it stands at the save.
const char *const kCarrierColumns[][2] = {
    {"TRANSPORTADOR_ENDERECO", "ENDERECO"}, {"TRANSPORTADOR_BAIRRO", "BAIRRO"},
    {"TRANSPORTADOR_CIDADE", "CIDADE"},     {"TRANSPORTADOR_UF", "UF"},
    {"TRANSPORTADOR_CNPJCPF", "CPF"},       {"TRANSPORTADOR_INSCRG", "RG"}};

// The columns the form writes; anything else in the map is left out.
const QStringList &memorandumColumns()
{
    // Built once and shared by all calls. save walks this list, so a new form column must be added
    // here as well as to the window's columns(), or it is dropped without an error.
    static const QStringList columns = {QStringLiteral("DATA"),
                                        QStringLiteral("NOTAFISCAL"),
                                        QStringLiteral("NOTAFISCAL_MODELO"),
                                        QStringLiteral("NOTAFISCAL_SERIE"),
                                        QStringLiteral("NOTAFISCAL_DATA"),
                                        QStringLiteral("CODFORNECEDOR"),
                                        QStringLiteral("DESPACHO"),
                                        QStringLiteral("DESPACHO_DATA"),
                                        QStringLiteral("REGISTRO"),
                                        QStringLiteral("REGISTRO_DATA"),
                                        QStringLiteral("CONHECIMENTO_EMBARQUE"),
                                        QStringLiteral("CONHECIMENTO_EMBARQUE_DATA"),
                                        QStringLiteral("ESTADO_FABRICANTE"),
                                        QStringLiteral("PAIS_DESTINO"),
                                        QStringLiteral("CONHECIMENTO"),
                                        QStringLiteral("CONHECIMENTO_MODELO"),
                                        QStringLiteral("CONHECIMENTO_SERIE"),
                                        QStringLiteral("CONHECIMENTO_DATA"),
                                        QStringLiteral("TRANSPORTADOR_CODIGO"),
                                        QStringLiteral("TRANSPORTADOR_NOME"),
                                        QStringLiteral("TRANSPORTADOR_PAIS"),
                                        QStringLiteral("SITUACAO")};
    return columns;
}

} // namespace

MemorandumStore::MemorandumStore(db::Connection &connection)
    : m_connection(connection)
{
}

QString MemorandumStore::nextNumber() const
{
    // Codes are six digits, so the highest text is the highest number.
    const QVariant max = db::scalar(m_connection,
                                    QStringLiteral("select max(CODIGO) from C000094"));
    // With no rows the maximum is null and converts to 0, which gives "000001"; a highest code of
    // "000041" gives 42 and so "000042".
    return sixDigits(QString::number(max.toString().toInt() + 1));
}

std::optional<ExportInvoice> MemorandumStore::exportInvoice(const QString &numero,
                                                            const QString &branch) const
{
    // The coalesce makes a row with a null MOVIMENTO count as an exit invoice; a plain <> 'E'
    // would drop it, since a comparison with null is never true.
    QString sql = QStringLiteral("select CODIGO, NUMERO, MODELO_NF, SERIE_NF, DATA from "
                                 "C000061 where NUMERO = ? and coalesce(MOVIMENTO, 'S') <> 'E'");
    // The values must stay in the order of the question marks: the number first, then the branch
    // if its condition is appended.
    QVariantList params = {sixDigits(numero)};
    if (!branch.isEmpty()) {
        sql += QStringLiteral(" and CODFILIAL = ?");
        params << branch;
    }
    // When several invoices carry the number, the one with the lowest CODIGO is taken, so repeated
    // calls agree on the same invoice.
    QSqlQuery q = db::exec(
        m_connection,
        db::Dialect(m_connection).firstRows(sql + QStringLiteral(" order by CODIGO"), 1), params);
    if (!q.next())
        return std::nullopt;
    ExportInvoice invoice;
    invoice.codigo = q.value(0).toString();
    invoice.numero = q.value(1).toString();
    invoice.modelo = q.value(2).toString();
    invoice.serie = q.value(3).toString();
    invoice.data = q.value(4).toDate();
    // The left join keeps an item whose product is missing from C000025; its unit and name are
    // then empty, but quantity and values still show.
    QSqlQuery items = db::exec(m_connection,
                               QStringLiteral("select i.QTDE, p.UNIDADE, p.PRODUTO, i.UNITARIO, "
                                              "i.TOTAL from C000062 i left join C000025 p on "
                                              "p.CODIGO = i.CODPRODUTO where i.CODNOTA = ? "
                                              "order by i.ITEM, i.CODIGO"),
                               {invoice.codigo});
    while (items.next())
        invoice.items << ExportedProduct{items.value(0).toDouble(), items.value(1).toString(),
                                         items.value(2).toString(), items.value(3).toDouble(),
                                         items.value(4).toDouble()};
    return invoice;
}

std::optional<SenderInvoice> MemorandumStore::senderInvoice(const QString &numero,
                                                            const QString &sender) const
{
    // Number and customer must both match, because different senders can use the same invoice
    // number. The subquery adds up the item quantities; for an invoice without items the sum is
    // null and reads as 0.
    QSqlQuery q = db::exec(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(
                QStringLiteral("select n.NUMERO, n.MODELO_NF, n.DATA, c.NOME,"
                               " (select sum(i.QTDE) from C000062 i where i.CODNOTA = n.CODIGO)"
                               " from C000061 n left join C000007 c on c.CODIGO = n.CODCLIENTE"
                               " where n.NUMERO = ? and n.MOVIMENTO = 'E' and n.CODCLIENTE = ?"
                               " order by n.CODIGO"),
                1),
        {sixDigits(numero), sixDigits(sender)});
    if (!q.next())
        return std::nullopt;
    SenderInvoice invoice;
    invoice.numero = q.value(0).toString();
    invoice.modelo = q.value(1).toString();
    invoice.data = q.value(2).toDate();
    invoice.fornecedor = q.value(3).toString();
    invoice.quantidade = text::Arredondar(2, q.value(4).toDouble());
    // Kept in the filled form because the window compares it with its own zero-filled supplier box
    // to see whether the supplier was changed since.
    invoice.codfornecedor = sixDigits(sender);
    return invoice;
}

bool MemorandumStore::hasMemorandum(const QString &notafiscal, const QString &except) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from C000094 where NOTAFISCAL = ? and "
                                     "CODIGO <> ?"),
                      {notafiscal, except})
               .toInt()
           > 0;
}

QVariantMap MemorandumStore::memorandum(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("select * from C000094 where CODIGO = ?"),
                           {codigo});
    return q.next() ? db::rowMap(q) : QVariantMap();
}

// Gives only the four fields read here; codfornecedor and fornecedor stay empty. The window
// therefore takes just the number from it and fetches the full invoice through senderInvoice.
std::optional<SenderInvoice> MemorandumStore::memorandumSender(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select NOTAFISCAL, NF_MODELO, NF_DATA, NF_QUANTIDADE "
                                          "from C000095 where MEMORANDO = ?"),
                           {codigo});
    if (!q.next())
        return std::nullopt;
    SenderInvoice invoice;
    invoice.numero = q.value(0).toString();
    invoice.modelo = q.value(1).toString();
    invoice.data = q.value(2).toDate();
    invoice.quantidade = q.value(3).toDouble();
    return invoice;
}

QString MemorandumStore::save(QVariantMap columns, const std::optional<SenderInvoice> &sender,
                              bool include)
{
    // The number is read after the transaction starts, and an exception anywhere before commit
    // undoes every write below.
    db::Transaction work(m_connection);
    const QString codigo = include ? nextNumber()
                                   : columns.value(QStringLiteral("CODIGO")).toString();
    QVariantMap row;
    // A column missing from the map becomes an invalid QVariant, and an update then overwrites the
    // stored value with null. Callers must pass the full set, not only what changed.
    for (const QString &c : memorandumColumns())
        row.insert(c, columns.value(c));
    QSqlQuery carrier = db::exec(m_connection,
                                 QStringLiteral("select ENDERECO, BAIRRO, CIDADE, UF, CPF, RG "
                                                "from C000010 where CODIGO = ?"),
                                 {columns.value(QStringLiteral("TRANSPORTADOR_CODIGO"))});
    const bool found = carrier.next();
    // Value i of the select goes to row i of kCarrierColumns, so the select list, the table and
    // the bound of 6 must change together. An unknown carrier sets all six columns to null, which
    // also clears an address saved earlier.
    for (int i = 0; i < 6; ++i)
        row.insert(QString::fromLatin1(kCarrierColumns[i][0]),
                   found ? carrier.value(i) : QVariant());
    row.insert(QStringLiteral("MEMORANDO"), codigo);
    // Names and values are both taken in the map's key order, which keeps each value beside its
    // column. There are 29 of them here: 22 form columns, 6 carrier columns and MEMORANDO.
    QStringList names = row.keys();
    QVariantList values;
    for (const QString &n : names)
        values << row.value(n);
    if (include) {
        // CODIGO goes to the front of both lists alike; the insert then has 30 names, 30 question
        // marks and 30 values.
        names.prepend(QStringLiteral("CODIGO"));
        values.prepend(codigo);
        db::exec(
            m_connection,
            QStringLiteral("insert into C000094 (%1) values (%2)")
                .arg(names.join(QStringLiteral(", ")),
                     QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
    } else {
        QStringList sets;
        for (const QString &n : names)
            sets << n + QStringLiteral(" = ?");
        // The code comes last because the question mark of the where clause follows the 29 of the
        // set list.
        values << codigo;
        db::exec(m_connection,
                 QStringLiteral("update C000094 set %1 where CODIGO = ?")
                     .arg(sets.join(QStringLiteral(", "))),
                 values);
        // The one sender invoice of the memorandum: a second choice replaces the first.
        db::exec(m_connection, QStringLiteral("delete from C000095 where MEMORANDO = ?"),
                 {codigo});
    }
    // Without a sender nothing is inserted, so a changed memorandum ends up with no C000095 row,
    // its old one having just been deleted.
    if (sender)
        db::exec(m_connection,
                 QStringLiteral("insert into C000095 (MEMORANDO, NOTAFISCAL, NF_DATA, NF_MODELO, "
                                "NF_QUANTIDADE, NF_UNIDADE) values (?, ?, ?, ?, ?, ?)"),
                 {codigo, sender->numero, sender->data.startOfDay(), sender->modelo,
                  text::Arredondar(2, sender->quantidade), QString()});
    work.commit();
    return codigo;
}

void MemorandumStore::remove(const QString &codigo)
{
    // A code that matches nothing deletes no rows and raises no error; the commit still goes
    // through.
    db::Transaction work(m_connection);
    db::exec(m_connection, QStringLiteral("delete from C000095 where MEMORANDO = ?"), {codigo});
    db::exec(m_connection, QStringLiteral("delete from C000094 where CODIGO = ?"), {codigo});
    work.commit();
}

} // namespace kd::invoicing::memorandum
