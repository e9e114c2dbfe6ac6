/*
 * Holds the write side of a product's edit: the rules asked before a save, the save itself, and
 * the changes to rows beside the product. Rows such as grid cells, yield rows and extra barcodes
 * are committed as soon as the user changes them, so between beginEdit and the end of the edit
 * insertRow and deleteRows note how to reverse each one. Serial toggles are queued instead and
 * carried out by save. A successful save drops the notes, while cancelEdit drops the queue and
 * plays the notes backwards.
 */
#include "catalogue/product/productregister.h"

#include "catalogue/product/productreads.h"
#include "catalogue/product/productrepository.h"
#include "catalogue/product/productrules.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "stock/ledger/ledger.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace kd::catalogue {

namespace {

// Codes 22 and 24 (supplier returns and warranty exits) are exits of the ledger too.
const char kEntryCodes[] = "0,1,7,8,10,13,16";
// Both lists go into the SQL text of openMovements as they stand, so they may hold only numbers
// and commas. No code is in both, and a movement whose code is in neither shows up only when that
// code is asked for.
const char kExitCodes[] = "2,3,4,5,6,9,11,12,14,15,17,18,19,20,22,24,99";

struct CodeName
{
    int code;
    const char *name;
};

// Codes 22, 24 and 99 are left to movementName, where the text also depends on the list being
// shown. The names hold accents and are read as UTF-8.
const CodeName kMovementNames[] = {
    {0, "IMPLANTAÇÃO DE SALDO"},
    {1, "COMPRA"},
    {2, "VENDA"},
    {3, "DEVOLUÇÃO DE COMPRA"},
    {4, "OUTRAS SAÍDAS"},
    {5, "BAIXA DE SERIAL"},
    {6, "EXCLUSÃO SERIAL"},
    {7, "DEVOLUÇÃO DE VENDA"},
    {8, "RETORNO SERIAL"},
    {9, "VENDA EM O.S"},
    {10, "ACERTO ESTOQUE"},
    {11, "BAIXA MATÉRIA-PRIMA"},
    {12, "ESTORNA MATÉRIA-PRIMA"},
    {13, "ENTRADA PRODUTO ACABADO"},
    {14, "ESTORNA PRODUTO ACABADO"},
    {15, "BAIXA PARA RENTABILIDADE"},
    {16, "ENTRADA DA RENTABILIDADE"},
    {17, "INSTALAÇÃO/TRANSFÊNCIA"},
    {18, "GARANTIA DE SERVIÇO"},
    {19, "SAIDA PARA OFICINA"},
    {20, "DOAÇÃO"},
};

} // namespace

ProductRegister::ProductRegister(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// Only a stored "1" allows repeated barcodes. Without a configuration dataset, or with one that is
// closed, empty or lacks the column, the answer is no and the barcode rule stays in force.
bool ProductRegister::repeatedBarcodeAllowed(const db::Dataset *config)
{
    const QString column = QStringLiteral("VERIFICA_COD_BARRA");
    return config && config->isOpen() && !config->isEmpty() && config->hasField(column)
           && config->field(column).asString() == QLatin1String("1");
}

// rules is a set of bits choosing what is checked. The first rule broken is returned and the rest
// are not looked at, so the user sees one message at a time. Price and name come first and need no
// database; code and barcode each cost a statement and may throw.
std::optional<ProductRegister::Refusal> ProductRegister::check(const Draft &draft,
                                                               unsigned rules) const
{
    if ((rules & SalePrice) && draft.salePrice == 0.0)
        return Refusal{QStringLiteral("Favor Informar O Preço de Venda!"),
                       QStringLiteral("PRECOVENDA"), SalePrice};
    if ((rules & Name) && draft.name.trimmed().isEmpty())
        return Refusal{QStringLiteral("Favor Informar O Nome do Produto!"),
                       QStringLiteral("PRODUTO"), Name};
    // Asked only for a new product: one being changed would find its own row and be refused.
    if ((rules & Code) && draft.inserting
        && db::scalar(m_connection,
                      QStringLiteral("select count(*) from C000025 where CODIGO = ?"),
                      {draft.product})
                   .toInt()
               > 0) {
        return Refusal{QStringLiteral("Já existe um registro com este código: confira o código "
                                      "informado."),
                       QStringLiteral("CODIGO"), Code};
    }
    if (!(rules & Barcode) || draft.repeatedBarcodeAllowed)
        return std::nullopt;
    // A barcode longer than the column is nobody's; the row itself is refused by the database
    // when posted.
    if (!ProductReads(m_connection)
             .barcodeHolder(draft.barcode.trimmed(), draft.product)
             .isEmpty()) {
        return Refusal{QStringLiteral("Já existe um produto cadastro com este código de barra! "
                                      "Verifique"),
                       QStringLiteral("CODBARRA"), Barcode};
    }
    return std::nullopt;
}

void ProductRegister::step(const char *name) const
{
    if (m_step)
        m_step(name);
}

bool ProductRegister::save(db::Dataset &row, const Save &what)
{
    // Taken before the post, since a posted row is no longer in its insert. The opening stock, the
    // log kind and the saved callback depend on it.
    const bool inserting = row.state() == db::DatasetState::Insert;
    // Read before the post: the row may move when it leaves its edit.
    const QString product = row.field(QStringLiteral("CODIGO")).asString();
    const QString unidade = row.field(QStringLiteral("UNIDADE")).asString();
    const double custo = row.field(QStringLiteral("PRECOCUSTO")).asDouble();
    const double venda = row.field(QStringLiteral("PRECOVENDA")).asDouble();
    const QDateTime now = QDateTime::currentDateTime();
    // Everything up to the commit is one unit of work: the product, its side rows, opening stock,
    // log entry, price history and serial changes. An exception on the way leaves before the
    // commit and before the edit's state is cleared.
    db::Transaction unit(m_connection);
    // When the row does not post, nothing below is written. The queued serials, the undo notes and
    // m_editing are kept, so the user can correct the product and save again or cancel.
    if (!row.post()) {
        unit.commit();
        return false;
    }
    step("product");
    // The list may hold null pointers and datasets nobody touched; only those in an edit are
    // posted. They follow the product row so that it exists by then.
    for (db::Dataset *side : what.sideRows) {
        if (side && side->isEditing())
            side->post();
    }
    // Only a new product gets an opening movement, and a quantity of zero writes none.
    if (inserting && what.openingStock != 0.0)
        writeOpeningStock(product, unidade, what.openingStock, custo, now);
    // The kinds are those of productLogText: 1 for a product included, 2 for one changed.
    if (!what.logText.isEmpty() && m_log)
        m_log(what.logText, inserting ? 1 : 2);
    if (what.history)
        writeHistory(product, custo, venda, what.porcentagem, now);
    // The serials asked for during the edit change only here, so cancelling the product never
    // leaves a serial written off. as_const keeps the loop from detaching the list.
    for (const SerialToggle &toggle : std::as_const(m_serialToggles))
        toggleSerial(toggle.serial, toggle.usuario, toggle.today);
    step("side rows");
    QVariantMap stored;
    // Copied after the post, so the callback gets the row as it was left by the save rather than
    // as typed.
    if (what.saved) {
        for (const QString &name : row.fieldNames())
            stored.insert(name, row.field(name).value());
    }
    unit.commit();
    // The callback waits for the commit because it may act outside this unit of work, and a
    // failure there must not undo the save. It holds its own copies, so it does not depend on the
    // dataset or on `what`.
    if (what.saved)
        m_connection.afterCommit(
            [saved = what.saved, stored, inserting] { saved(stored, inserting); });
    // What the edit wrote meanwhile stays with the saved product.
    m_serialToggles.clear();
    m_undo.clear();
    m_editing = false;
    return true;
}

// A second request for the same serial takes back the first instead of queuing another. A serial
// in stock that is written off and then returned within one edit ends with an empty queue, and the
// save writes no movement for it.
void ProductRegister::queueSerialToggle(const QString &serialCode, const QString &usuario,
                                        const QDate &today)
{
    for (int i = 0; i < m_serialToggles.size(); ++i) {
        if (m_serialToggles.at(i).serial == serialCode) {
            m_serialToggles.removeAt(i);
            return;
        }
    }
    m_serialToggles.append({serialCode, usuario, today});
}

// Gives the state to show for a serial whose change is still waiting: a stored 1 shows as 3 and a
// stored 3 as 1. Other states, such as 2 for a sold one, show as stored, because toggleSerial
// would not change them either.
int ProductRegister::shownSerialState(const QString &serialCode, int stored) const
{
    for (const SerialToggle &toggle : m_serialToggles) {
        if (toggle.serial == serialCode)
            return stored == 1 ? 3 : stored == 3 ? 1 : stored;
    }
    return stored;
}

// From here on the row changes are noted for cancelEdit. Notes left from an earlier edit are
// forgotten, not reversed.
void ProductRegister::beginEdit()
{
    m_serialToggles.clear();
    m_undo.clear();
    m_editing = true;
}

void ProductRegister::cancelEdit()
{
    m_serialToggles.clear();
    m_editing = false;
    // The notes are moved out before the database is touched, so a second call finds nothing and
    // cannot reverse the same changes twice.
    const QList<Undo> undo = std::exchange(m_undo, {});
    if (undo.isEmpty())
        return;
    db::Transaction unit(m_connection);
    // Newest first, because a later change may rest on an earlier one. For a row added and then
    // removed, this puts it back and then deletes it, leaving nothing. In the order of the edit,
    // the delete would find no row and the insert would leave one behind.
    for (auto it = undo.crbegin(); it != undo.crend(); ++it) {
        // A note without a row stands for an insert, reversed by deleting the code it was given. A
        // note with a row stands for a delete, reversed by writing back all its columns.
        if (it->row.isEmpty()) {
            db::exec(m_connection,
                     QStringLiteral("delete from %1 where CODIGO = ?").arg(it->table), {it->code});
            continue;
        }
        QStringList columns;
        QStringList marks;
        QVariantList values;
        // Names, marks and values are gathered in one pass over the map, so the third name, mark
        // and value belong to the same column.
        for (auto column = it->row.cbegin(); column != it->row.cend(); ++column) {
            columns << column.key();
            marks << QStringLiteral("?");
            values << column.value();
        }
        db::exec(m_connection,
                 QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(it->table, columns.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", "))),
                 values);
    }
    unit.commit();
}

// Writes one row from a map of column names to values. It opens no unit of work, which is left to
// the caller. The names go into the SQL text and only the values are bound, so table and keys must
// come from this code, not from typed text.
void ProductRegister::insertRow(const QString &table, const QVariantMap &row)
{
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (auto column = row.cbegin(); column != row.cend(); ++column) {
        columns << column.key();
        marks << QStringLiteral("?");
        values << column.value();
    }
    db::exec(m_connection,
             QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             values);
    // Noted only once the insert has succeeded. The row must carry its CODIGO, since that is all
    // cancelEdit has to find it by.
    if (m_editing)
        m_undo.append({table, row.value(QStringLiteral("CODIGO")), {}});
}

// Deletes by a condition written by the caller with its values bound. During an edit the rows are
// first read whole with the same condition, because after the delete there would be nothing left
// to restore them from.
void ProductRegister::deleteRows(const QString &table, const QString &where,
                                 const QVariantList &params)
{
    QList<Undo> undo;
    if (m_editing) {
        QSqlQuery rows = db::exec(
            m_connection, QStringLiteral("select * from %1 where %2").arg(table, where), params);
        while (rows.next()) {
            QVariantMap row;
            const QSqlRecord record = rows.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), rows.value(i));
            undo.append({table, {}, row});
        }
    }
    db::exec(m_connection, QStringLiteral("delete from %1 where %2").arg(table, where), params);
    // Added only after the delete went through; a delete that throws leaves no note that would
    // insert rows still in the table. Outside an edit the list is empty.
    m_undo.append(undo);
}

// Stored at once, without waiting for the product's save; during an edit cancelEdit takes it out
// again. The code comes from the sequence named after the table's number, and the name is cut to
// 40 characters.
void ProductRegister::addYieldRow(const QString &product, const QString &receiving,
                                  const QString &name, double share)
{
    db::Transaction unit(m_connection);
    insertRow(QStringLiteral("C000078"),
              {{QStringLiteral("CODIGO"), m_codes(QStringLiteral("000078"))},
               {QStringLiteral("RENTABILIDADE"), product},
               {QStringLiteral("CODPRODUTO"), receiving},
               {QStringLiteral("PRODUTO"), name.left(40)},
               {QStringLiteral("RENDIMENTO"), share}});
    unit.commit();
}

void ProductRegister::removeYieldRow(const QString &rowCode)
{
    db::Transaction unit(m_connection);
    deleteRows(QStringLiteral("C000078"), QStringLiteral("CODIGO = ?"), {rowCode});
    unit.commit();
}

void ProductRegister::clearYieldRows(const QString &product)
{
    db::Transaction unit(m_connection);
    deleteRows(QStringLiteral("C000078"), QStringLiteral("RENTABILIDADE = ?"), {product});
    unit.commit();
}

// Returns the message to show when the barcode is already taken, and an empty text when the row
// was added. The check comes before the unit of work, so a refusal writes nothing and draws no
// code.
QString ProductRegister::addExtraBarcode(const QString &product, const QString &barcode)
{
    if (ProductRepository(m_connection, m_codes).extraBarcodeTaken(barcode))
        return QStringLiteral("Existe um produto cadastrado com este Código");
    db::Transaction unit(m_connection);
    insertRow(QStringLiteral("C000055"),
              {{QStringLiteral("CODIGO"), m_codes(QStringLiteral("000055"))},
               {QStringLiteral("CODPRODUTO"), product},
               {QStringLiteral("CODBARRA"), barcode}});
    unit.commit();
    return {};
}

void ProductRegister::removeExtraBarcode(const QVariant &rowCode)
{
    db::Transaction unit(m_connection);
    deleteRows(QStringLiteral("C000055"), QStringLiteral("CODIGO = ?"), {rowCode});
    unit.commit();
}

// Removes the serial's row and writes no stock movement. During an edit the whole row is kept for
// cancelEdit.
void ProductRegister::removeSerial(const QString &serialCode)
{
    db::Transaction unit(m_connection);
    deleteRows(QStringLiteral("C000022"), QStringLiteral("CODIGO = ?"), {serialCode});
    unit.commit();
}

void ProductRegister::writeHistory(const QString &product, double custo, double venda,
                                   std::optional<int> porcentagem, const QDateTime &when)
{
    // Passing through a number drops leading zeros: a code 000012 is stored here as 12.
    const QString code = QString::number(m_codes(QStringLiteral("000142")).toLongLong());
    // Without a percentage a null of integer type is bound, so the column holds NULL rather than a
    // 0 that would read as a real percentage.
    db::exec(m_connection,
             QStringLiteral("insert into C000142 (CODIGO, COD_PRODUTO, DATA, PRECO_CUSTO,"
                            " PRECO_VENDA, PORCENTAGEM) values (?, ?, ?, ?, ?, ?)"),
             {code, product, when.date(), custo, venda,
              porcentagem ? QVariant(*porcentagem) : QVariant(QMetaType(QMetaType::Int))});
}

// The first ledger row of a new product, movement 0, valued at cost: 10 units at 2.50 give a total
// of 25.00. It opens no unit of work because save already holds one.
void ProductRegister::writeOpeningStock(const QString &product, const QString &unidade,
                                        double qtde, double unitario, const QDateTime &when)
{
    stock::MovementRow row;
    row.codproduto = product;
    row.unidade = unidade;
    row.qtde = qtde;
    row.unitario = unitario;
    row.total = qtde * unitario;
    row.movimento = 0;
    row.data = when;
    row.hora = when;
    stock::Ledger(m_connection, m_codes).insert(row);
}

// Counts movements of every kind, entries and exits alike, so even a lone opening balance counts.
int ProductRegister::movementCount(const QString &product) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from C000032 where CODPRODUTO = ?"),
                      {product})
        .toInt();
}

void ProductRegister::inactivate(const QString &product)
{
    db::Transaction unit(m_connection);
    ProductRepository(m_connection).inactivate(product);
    unit.commit();
}

int ProductRegister::endFlashPromotions(const QDateTime &now)
{
    db::Transaction unit(m_connection);
    const int ended = ProductRepository(m_connection).inactivateEndedFlashPromotions(now);
    unit.commit();
    return ended;
}

// Reads the state as stored. A toggle still queued in an edit is not seen here; shownSerialState
// adds it.
int ProductRegister::serialState(db::Connection &connection, const QString &serialCode)
{
    return db::scalar(connection, QStringLiteral("select SITUACAO from C000022 where CODIGO = ?"),
                      {serialCode})
        .toInt();
}

// Flips a serial between available (1) and written off (3) and writes the movement that goes with
// it, both in one unit of work so that stock and serial agree. The state is read again here, since
// it may have changed after the user was asked; a serial sold by then is reported and left alone.
// save calls this for each queued serial.
ProductRegister::SerialChange ProductRegister::toggleSerial(const QString &serialCode,
                                                            const QString &usuario,
                                                            const QDate &today)
{
    db::Transaction unit(m_connection);
    // The left join still finds a serial whose product row is gone; cost and unit then come out as
    // zero and empty.
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select s.SITUACAO, s.CODPRODUTO, s.SERIAL,"
                                          " p.PRECOCUSTO, p.UNIDADE from C000022 s"
                                          " left join C000025 p on p.CODIGO = s.CODPRODUTO"
                                          " where s.CODIGO = ?"),
                           {serialCode});
    if (!q.next())
        return SerialChange::Unchanged;
    const int situacao = q.value(0).toInt();
    if (situacao == 2)
        return SerialChange::Sold;
    if (situacao != 1 && situacao != 3)
        return SerialChange::Unchanged;
    const bool writeOff = situacao == 1;
    if (writeOff) {
        db::exec(m_connection,
                 QStringLiteral("update C000022 set SITUACAO = 3, CLIENTE = ?, DATAVENDA = ?"
                                " where CODIGO = ?"),
                 {QStringLiteral("BAIXADO - ") + usuario, QDateTime(today, QTime()), serialCode});
    } else {
        // A return clears the customer and date that the write-off had filled in.
        db::exec(m_connection,
                 QStringLiteral("update C000022 set SITUACAO = 1, CLIENTE = null,"
                                " DATAVENDA = null where CODIGO = ?"),
                 {serialCode});
    }
    // The query still stands on the row read before the update, so product, serial, cost and unit
    // come from that one read.
    stock::MovementRow row;
    row.codproduto = q.value(1).toString();
    row.serial = q.value(2).toString();
    row.unidade = q.value(4).toString();
    row.qtde = 1;
    row.unitario = q.value(3).toDouble();
    row.total = row.unitario;
    // 5 is among the exit codes and 8 among the entry codes, so one unit leaves stock or comes
    // back.
    row.movimento = writeOff ? 5 : 8;
    row.codvendedor = usuario;
    row.data = QDateTime(today, QTime());
    stock::Ledger(m_connection, m_codes).insert(row);
    unit.commit();
    return writeOff ? SerialChange::WrittenOff : SerialChange::Returned;
}

// Creates one grid cell for each size of the subgroup and returns how many. A subgroup without
// sizes gives -1 and writes nothing, so the caller can tell the user. Existing cells are not
// removed here; that is what clearGrid is for.
int ProductRegister::generateGrid(const QString &product, const QString &subgroup,
                                  bool withBarcode, double price)
{
    QSqlQuery sizes = db::exec(m_connection,
                               QStringLiteral("select NUMERACAO, ORDEM from C000020 where"
                                              " CODSUBGRUPO = ? order by CODIGO"),
                               {subgroup});
    // The sizes are read to the end before the first insert, so no query is half read while codes
    // are drawn and rows written on the same connection.
    QList<QPair<QString, int>> list;
    while (sizes.next())
        list.append({sizes.value(0).toString(), sizes.value(1).toInt()});
    if (list.isEmpty())
        return -1;
    db::Transaction unit(m_connection);
    for (const auto &[numeracao, ordem] : list) {
        // Going through insertRow lets cancelEdit remove the cells. Each starts with a stock of 1,
        // so a new grid of five sizes adds five to what gridStock returns.
        insertRow(QStringLiteral("C000021"),
                  {{QStringLiteral("CODIGO"), m_codes(QStringLiteral("000021"))},
                   {QStringLiteral("CODPRODUTO"), product},
                   {QStringLiteral("NUMERACAO"), numeracao},
                   {QStringLiteral("CODBARRA"),
                    withBarcode ? gridCellBarcode(product, ordem) : QString()},
                   {QStringLiteral("ESTOQUE"), 1},
                   {QStringLiteral("DIFERENCA"), price}});
    }
    unit.commit();
    return int(list.size());
}

void ProductRegister::clearGrid(const QString &product)
{
    db::Transaction unit(m_connection);
    deleteRows(QStringLiteral("C000021"), QStringLiteral("CODPRODUTO = ?"), {product});
    unit.commit();
}

// Without cells the database's sum is NULL, which reads as 0.
double ProductRegister::gridStock(const QString &product) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select sum(ESTOQUE) from C000021 where CODPRODUTO = ?"),
                      {product})
        .toDouble();
}

// Repeats a stored product in another database, as a new copy or as an update of the one there.
// The unit of work is on that connection alone, so a failure here leaves the main database as it
// is. A column absent from the map reads as empty or zero.
void ProductRegister::exportProduct(db::Connection &additional, const QVariantMap &product,
                                    bool inserted, const QString &movementCode)
{
    const auto v = [&product](const char *column) {
        return product.value(QString::fromLatin1(column));
    };
    db::Transaction unit(additional);
    if (inserted) {
        ProductRepository(additional).insertCopy(product);
        // The product's opening row there, under the code the caller took.
        stock::MovementRow opening;
        opening.codproduto = v("CODIGO").toString();
        opening.unitario = v("PRECOCUSTO").toDouble();
        opening.unidade = v("UNIDADE").toString();
        opening.data = v("DATA_CADASTRO").toDateTime();
        opening.cupomModelo = QStringLiteral("");
        opening.ecfSerie = QStringLiteral("000000");
        opening.ecfCaixa = QStringLiteral("000000");
        opening.cst = QStringLiteral("000");
        // The ledger asks for a code when it inserts; this source hands it the one the caller
        // already took, whatever sequence is named.
        stock::Ledger(additional, [&movementCode](const QString &) {
            return movementCode;
        }).insert(opening);
    } else {
        ProductRepository(additional).updateCopy(product);
    }
    unit.commit();
}

// Lists the movements of a product in a period. A negative code means the whole group, entries or
// exits; from zero up only that code is listed and `entries` plays no part.
void ProductRegister::openMovements(db::Dataset &list, bool entries, const QString &product,
                                    const QDate &from, const QDate &to, int code)
{
    QString sql = QStringLiteral("select * from C000032 where CODPRODUTO = :produto"
                                 " and DATA >= :datai and DATA < :dataf and ");
    if (code < 0)
        sql += QStringLiteral("MOVIMENTO in (%1)")
                   .arg(QLatin1String(entries ? kEntryCodes : kExitCodes));
    else
        sql += QStringLiteral("MOVIMENTO = :movimento");
    sql += QStringLiteral(" order by DATA, CODIGO");
    list.close();
    list.clearParams();
    list.setSql(sql);
    list.setParam(QStringLiteral("produto"), product);
    list.setParam(QStringLiteral("datai"), QDateTime(from, QTime()));
    // The end is the midnight after the last day, left out by the strict comparison. For the 1st
    // to the 31st this takes in a movement at 23:59 on the 31st, which a limit at that day's own
    // midnight would lose.
    list.setParam(QStringLiteral("dataf"), QDateTime(to.addDays(1), QTime()));
    // Bound only when the statement has the parameter, that is, under the same condition that
    // added it above.
    if (code >= 0)
        list.setParam(QStringLiteral("movimento"), code);
    list.open();
    list.first();
}

// The table is searched first, then the codes whose text depends on the list shown. An unknown
// code gives an empty text.
QString ProductRegister::movementName(int code, bool entries)
{
    for (const CodeName &name : kMovementNames) {
        if (name.code == code)
            return QString::fromUtf8(name.name);
    }
    if (code == 22 && entries)
        return QStringLiteral("DEVOLUCAO P/ FORNECEDOR");
    if (code == 24 && entries)
        return QStringLiteral("GARANTIA P/ FORNECEDOR");
    if (code == 99)
        return entries ? QStringLiteral("SAÍDA SEM BAIXAR ESTOQUE")
                       : QStringLiteral("SEM BAIXA DE ESTOQUE");
    return {};
}

// Adds up QTDE by row number instead of stepping through the list with its cursor. An empty list
// gives 0.
double ProductRegister::totalQuantity(db::Dataset &list)
{
    double total = 0.0;
    for (int row = 0; row < list.recordCount(); ++row)
        total += list.rowValue(row, list.fieldIndex(QStringLiteral("QTDE"))).toDouble();
    return total;
}

} // namespace kd::catalogue
