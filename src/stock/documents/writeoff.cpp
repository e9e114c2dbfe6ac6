/*
 * Keeps stock write-off documents: a header in C000096, its lines in C000097 and the stock
 * movements derived from them in the ledger. Saving rounds and totals the document, replaces the
 * stored lines, takes back its earlier movements and, when finalising, posts new ones. Saving and
 * removing each run as one transaction under retryOnConflict, so the three places change together
 * and the work may run more than once. The searches return only codes, which load turns into a
 * full document. A plain text listing of the lines can also be written under the program folder.
 */
#include "stock/documents/writeoff.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/os/paths.h"
#include "platform/text/linefile.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/retryonconflict.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace kd::stock {

namespace {

// Quantities and values of the write-off tables carry three decimals.
constexpr int kWriteOffDecimals = 3;

// The stored columns, the totals and the ledger rows all pass through this one rounding, so the
// same quantity or price reads alike in C000097 and in the movements.
double writeOffRound(double value)
{
    return text::Arredondar(kWriteOffDecimals, value);
}

// Pads a typed number to the stored width: "42" becomes "000042". Text longer than six characters
// is kept whole, since rightJustified does not truncate by default.
QString zeroFill6(const QString &typed)
{
    return typed.trimmed().rightJustified(6, QLatin1Char('0'));
}

} // namespace

// Discount and surcharge apply to the whole line, not to each unit: 2 at 10.50 with 1.00 off and
// 0.25 added gives 20.25. Only the result is rounded, so a quantity of 0.0004 at 1000 still totals
// 0.4 although the quantity itself is stored as zero.
double WriteOffLine::total() const
{
    return writeOffRound(qtde * unitario - desconto + acrescimo);
}

// Adds line totals that are already rounded, so the subtotal agrees with the sum of the stored
// TOTAL column; the last rounding clears the residue of adding binary fractions. A document
// without lines gives zero.
double WriteOff::subtotal() const
{
    double sum = 0.0;
    for (const WriteOffLine &line : lines)
        sum += line.total();
    return writeOffRound(sum);
}

int writeOffMovement(int tipo)
{
    switch (tipo) {
    case WriteOff::Garantia:
        return 18;
    case WriteOff::Oficina:
        return 19;
    case WriteOff::Doacao:
        return 20;
    // Movement 17 serves the remaining kinds and also a number that matches none of them, so a new
    // kind needs its own case if it is to be told apart in the ledger.
    default:
        return 17;
    }
}

QStringList writeOffKinds()
{
    return {QStringLiteral(u"INSTALAÇÃO"), QStringLiteral(u"GARANTIA DE SERVIÇO"),
            QStringLiteral("SAIDA PARA OFICINA"), QStringLiteral(u"DOAÇÃO"),
            QStringLiteral(u"TRANSFÊNCIA FILIAL")};
}

QList<MovementRow> writeOffMovements(const WriteOff &doc)
{
    QList<MovementRow> rows;
    int serial = 0;
    for (const WriteOffLine &line : doc.lines) {
        // Counted before the stock test, so the serial is the line's position in the document: if
        // the second of three lines moves no stock, the movements are numbered 001 and 003.
        ++serial;
        if (!line.movesStock())
            continue;
        MovementRow row;
        // This is the key save passes to removeDocument, so rows filed under another code would
        // survive the next save.
        row.codnota = doc.documentCode();
        row.numeronota = doc.codigo;
        row.serial = QString::number(serial).rightJustified(3, QLatin1Char('0'));
        row.codproduto = line.codproduto;
        row.produto = line.produto;
        row.unidade = line.unidade;
        row.qtde = writeOffRound(line.qtde);
        row.unitario = writeOffRound(line.unitario);
        row.total = line.total();
        row.desconto = writeOffRound(line.desconto);
        row.aliquota = 0.0;
        row.cupomModelo = QStringLiteral("");
        row.codcliente = doc.codcliente;
        row.codvendedor = doc.codvendedor;
        row.movimento = writeOffMovement(doc.tipo);
        row.data = doc.data;
        rows << row;
    }
    return rows;
}

QString writeOffTemplate(int tipo)
{
    return tipo == WriteOff::TransferenciaFilial ? QStringLiteral("rel/f000069_FILIAL")
                                                 : QStringLiteral("rel/f000069_2");
}

// The limit is strict: 28 lines give "1", 29 give "2".
QString writeOffLinha8(int lineCount)
{
    return lineCount < 29 ? QStringLiteral("1") : QStringLiteral("2");
}

WriteOffStore::WriteOffStore(db::Connection &connection, Ledger::CodeSource codes, UserLog userLog)
    : m_connection(connection)
    , m_codes(std::move(codes))
    , m_userLog(std::move(userLog))
{
}

// An unknown code returns a default-constructed document, not an error. The stored SUBTOTAL and
// TOTAL are not read, because the document works them out from its lines. Values are fetched by
// position, so a change to a select list must be matched in the indexes below it.
WriteOff WriteOffStore::load(const QString &codigo) const
{
    WriteOff doc;
    QSqlQuery header = db::exec(
        m_connection,
        QStringLiteral("select CODIGO, DATA, CODCLIENTE, CODVENDEDOR, DESCONTO, ACRESCIMO, OBS1,"
                       " OBS2, OBS3, OBS4, TIPO, FINALIZADO, CODFILIAL, USA_PRECO_VENDA"
                       " from C000096 where CODIGO = ?"),
        {codigo});
    if (!header.next())
        return doc;
    doc.codigo = header.value(0).toString();
    doc.data = header.value(1).toDateTime();
    doc.codcliente = header.value(2).toString();
    doc.codvendedor = header.value(3).toString();
    doc.desconto = header.value(4).toDouble();
    doc.acrescimo = header.value(5).toDouble();
    // Columns 6 to 9 are OBS1 to OBS4.
    for (int i = 0; i < 4; ++i)
        doc.obs[size_t(i)] = header.value(6 + i).toString();
    doc.tipo = header.value(10).toInt();
    doc.finalizado = header.value(11).toInt();
    doc.codfilial = header.value(12).toString();
    doc.usaPrecoVenda = header.value(13).toInt() == 1;
    header.finish();
    // The lines have no key: their order of insertion is the only order they keep.
    QSqlQuery lines = db::exec(
        m_connection,
        QStringLiteral("select CODPRODUTO, PRODUTO, UNIDADE, QTDE, UNITARIO, DESCONTO, ACRESCIMO"
                       " from C000097 where CODORCAMENTO = ?"),
        {codigo});
    while (lines.next()) {
        WriteOffLine line;
        line.codproduto = lines.value(0).toString();
        line.produto = lines.value(1).toString();
        line.unidade = lines.value(2).toString();
        line.qtde = lines.value(3).toDouble();
        line.unitario = lines.value(4).toDouble();
        line.desconto = lines.value(5).toDouble();
        line.acrescimo = lines.value(6).toDouble();
        doc.lines << line;
    }
    return doc;
}

// Works on its own copy and returns it, with the state and customer code as stored; the caller's
// document is unchanged, so the returned one is the one to go on with.
WriteOff WriteOffStore::save(WriteOff doc, bool inserting, bool finalise)
{
    doc.finalizado = finalise ? WriteOff::Finalised : WriteOff::Saved;
    // The branch takes the customer's place in a transfer, which carries it into the header, the
    // ledger movements and the search by customer. It must happen before the header values are
    // gathered.
    if (doc.tipo == WriteOff::TransferenciaFilial)
        doc.codcliente = doc.codfilial;
    // One list is bound to both the insert and the update, so both statements name the columns in
    // this order, with CODIGO last because the update needs it in its where clause. An empty
    // branch code is stored as NULL.
    const QVariantList header{doc.data,
                              doc.codcliente,
                              doc.codvendedor,
                              doc.subtotal(),
                              writeOffRound(doc.desconto),
                              writeOffRound(doc.acrescimo),
                              writeOffRound(doc.total()),
                              doc.obs[0],
                              doc.obs[1],
                              doc.obs[2],
                              doc.obs[3],
                              doc.tipo,
                              doc.finalizado,
                              doc.codfilial.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                      : QVariant(doc.codfilial),
                              doc.usaPrecoVenda ? 1 : 0,
                              doc.codigo};
    // A conflict starts this block again from the top, so it has to open its own transaction and
    // must not alter the document; everything computed from it was settled above.
    retryOnConflict(m_connection, [&] {
        db::Transaction transaction(m_connection);
        db::exec(m_connection,
                 inserting
                     ? QStringLiteral("insert into C000096 (DATA, CODCLIENTE, CODVENDEDOR,"
                                      " SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, OBS1, OBS2, OBS3,"
                                      " OBS4, TIPO, FINALIZADO, CODFILIAL, USA_PRECO_VENDA,"
                                      " CODIGO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                                      " ?, ?, ?)")
                     : QStringLiteral("update C000096 set DATA = ?, CODCLIENTE = ?,"
                                      " CODVENDEDOR = ?, SUBTOTAL = ?, DESCONTO = ?,"
                                      " ACRESCIMO = ?, TOTAL = ?, OBS1 = ?, OBS2 = ?, OBS3 = ?,"
                                      " OBS4 = ?, TIPO = ?, FINALIZADO = ?, CODFILIAL = ?,"
                                      " USA_PRECO_VENDA = ? where CODIGO = ?"),
                 header)
            .finish();
        // The lines have no key to update by, so the whole set is deleted and inserted again, in
        // the document's order.
        db::exec(m_connection, QStringLiteral("delete from C000097 where CODORCAMENTO = ?"),
                 {doc.codigo})
            .finish();
        QSqlQuery line = db::prepare(
            m_connection,
            QStringLiteral("insert into C000097 (CODORCAMENTO, CODPRODUTO, PRODUTO, UNIDADE,"
                           " QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL) values (?, ?, ?, ?, ?,"
                           " ?, ?, ?, ?)"));
        for (const WriteOffLine &l : doc.lines)
            db::bindAndExec(line,
                            {doc.codigo, l.codproduto, l.produto, l.unidade, writeOffRound(l.qtde),
                             writeOffRound(l.unitario), writeOffRound(l.desconto),
                             writeOffRound(l.acrescimo), l.total()});
        line.finish();
        // Called inside the block, so a repeated attempt calls it again. The number passed is 1
        // for an insert, 2 for a change and 3 for a removal.
        if (m_userLog)
            m_userLog((inserting ? QStringLiteral("Incluiu Baixa Estoque - ")
                                 : QStringLiteral("Alterou Baixa Estoque - "))
                          + doc.codigo,
                      inserting ? 1 : 2);
        Ledger ledger(m_connection, m_codes);
        // Done on every save, finalised or not: saving a finalised document again does not count
        // its stock twice, and saving it without finalising withdraws its movements.
        ledger.removeDocument(doc.documentCode());
        if (finalise) {
            const QList<MovementRow> rows = writeOffMovements(doc);
            for (int i = 0; i < rows.size(); ++i) {
                ledger.insert(rows.at(i));
                // Reports how many movements have been inserted so far, starting at 1; lines that
                // move no stock are not counted.
                if (m_afterRow)
                    m_afterRow(i + 1);
            }
        }
        transaction.commit();
    });
    return doc;
}

// Takes back the movements, the lines and the header in one transaction, so the stock is not left
// reduced by a document that is gone.
void WriteOffStore::remove(const QString &codigo)
{
    retryOnConflict(m_connection, [&] {
        db::Transaction transaction(m_connection);
        // Only the code is at hand here, so the ledger key is built by hand; it has to stay equal
        // to what documentCode() gives, or the movements would remain.
        Ledger(m_connection, m_codes).removeDocument(codigo + QStringLiteral("BE"));
        db::exec(m_connection, QStringLiteral("delete from C000097 where CODORCAMENTO = ?"),
                 {codigo})
            .finish();
        if (m_userLog)
            m_userLog(QStringLiteral("Excluiu Baixa Estoque - ") + codigo, 3);
        db::exec(m_connection, QStringLiteral("delete from C000096 where CODIGO = ?"), {codigo})
            .finish();
        transaction.commit();
    });
}

// Matches the whole padded code, not a part of it: "42" finds 000042 but not 000421.
QStringList WriteOffStore::findByNumber(const QString &typed) const
{
    QStringList found;
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("select CODIGO from C000096 where upper(CODIGO) = ? order by CODIGO"),
        {zeroFill6(typed).toUpper()});
    while (query.next())
        found << query.value(0).toString();
    return found;
}

// Transfers are stored with the branch code as customer, so a branch code finds them here as well.
QStringList WriteOffStore::findByCustomer(const QString &codcliente) const
{
    QStringList found;
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("select CODIGO from C000096 where CODCLIENTE = ? order by CODIGO"),
        {codcliente});
    while (query.next())
        found << query.value(0).toString();
    return found;
}

// The inner join drops write-offs whose customer code has no row in C000007, which includes a
// transfer unless its branch code also exists there. The typed name is trimmed and upper-cased to
// compare with upper(c.NOME).
QStringList WriteOffStore::findByCustomerName(const QString &typed) const
{
    QStringList found;
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("select b.CODIGO from C000096 b join C000007 c on c.CODIGO = b.CODCLIENTE"
                       " where %1 order by b.CODIGO")
            .arg(db::Dialect(m_connection).startsWith("upper(c.NOME)", "?")),
        {typed.trimmed().toUpper()});
    while (query.next())
        found << query.value(0).toString();
    return found;
}

// "Logs" is appended directly, so programFolder must end with a separator. Code 000042 gives the
// file name TRANSFERENCIA_PRODUTOS000042.txt.
QString writeOffLogPath(const QString &programFolder, const QString &codigo)
{
    QString folder = os::resolveNoCase(programFolder + QStringLiteral("Logs"));
    return folder + QStringLiteral("/TRANSFERENCIA_PRODUTOS") + codigo + QStringLiteral(".txt");
}

void writeWriteOffLog(const QString &programFolder, const WriteOff &doc)
{
    const QString path = writeOffLogPath(programFolder, doc.codigo);
    // The folder may not exist yet, so it is created before the writer is given the path; mkpath
    // accepts one that is already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    text::LineFileWriter file(path, text::LineFileWriter::Mode::Whole);
    // Every line is listed, including those that move no stock. The quantity has three decimals
    // and a point whatever the locale, so 2.5 is written as 2.500 after the comma.
    for (const WriteOffLine &line : doc.lines)
        file.writeLine(line.produto + QLatin1Char(',') + QString::number(line.qtde, 'f', 3));
    file.commit();
}

} // namespace kd::stock
