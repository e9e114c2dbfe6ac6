/*
 * Keeps the formulas and costs of finished products and the production batches that turn raw
 * materials into stock. Formula rows (C000079) and expense percentages (C000091) feed figures, and
 * computeCost stores the result. A batch (C000092) is saved with SITUACAO 1; process writes its
 * ledger movements and moves it to 2, and cancel writes the counter-movements and moves it back.
 * When the product uses a grid, the quantity is also spread over its cells, tied to the batch by
 * the ledger code of the finished movement. computeCostInside, writeAllocation and
 * removeAllocation open no transaction and rely on their caller's.
 */
#include "stock/production/production.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/retryonconflict.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace kd::stock {

namespace {

// Both texts mark a raw material. A further one must also go into isRawMaterialType,
// rawMaterialTypes and the two placeholders of the query in rawMaterials.
const QString kRawMaterialType = QStringLiteral("01 - Materia-Prima");
const QString kLightRawMaterialType = QStringLiteral("Materia-Prima");

double prodRound(int decimals, double value)
{
    return text::Arredondar(decimals, value);
}

// An invalid date becomes a null that still has the date-time type, so the column is bound as
// NULL; a valid one is bound as midnight, which the date range in batches counts on.
QVariant nullableDate(const QDate &date)
{
    return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0)))
                          : QVariant(QMetaType(QMetaType::QDateTime));
}

// Tells a duplicate key from other failures by the engine's message: the first text is Firebird's,
// the second MySQL's. saveBatch takes a match as a batch number already in use.
bool isKeyConflict(const db::Error &error)
{
    const QString text = error.engineText();
    return text.contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive)
           || text.contains(QStringLiteral("Duplicate entry"), Qt::CaseInsensitive);
}

// batchFromQuery reads these columns by position, so a change of order here must be made there
// too. The aliases are part of the contract: b for the batch table, p for the product joined to
// it.
const QString kBatchColumns = QStringLiteral(
    "b.LOTE, b.SITUACAO, b.CODPRODUTO, p.PRODUTO, b.UNIDADE, b.FABRICACAO, b.VALIDADE,"
    " b.VALIDADE_MES, b.REG_ANVISA, b.TECNICO, b.REG_TECNICO, b.LAUDO_TECNICO, b.QUANTIDADE,"
    " b.VALOR, b.OBSERVACAO, b.LANCAMENTO");

// The query must already stand on a row. The product name comes from a left join, so it is empty
// when the product is no longer registered.
Batch batchFromQuery(const QSqlQuery &q)
{
    Batch b;
    b.lote = q.value(0).toString();
    b.situacao = q.value(1).toInt();
    b.codproduto = q.value(2).toString();
    b.produto = q.value(3).toString();
    b.unidade = q.value(4).toString();
    b.fabricacao = q.value(5).toDate();
    b.validade = q.value(6).toDate();
    b.validadeMes = q.value(7).toInt();
    b.regAnvisa = q.value(8).toString();
    b.tecnico = q.value(9).toString();
    b.regTecnico = q.value(10).toString();
    b.laudoTecnico = q.value(11).toString();
    b.quantidade = q.value(12).toDouble();
    b.valor = q.value(13).toDouble();
    b.observacao = q.value(14).toString();
    b.lancamento = q.value(15).toString();
    return b;
}

// The common part of the four movement rows of a batch.
MovementRow batchMovement(const Batch &b, int movimento)
{
    MovementRow row;
    row.codnota = QString();
    row.serial = QString();
    row.numeronota = QString();
    row.loteFabricacao = b.lote;
    row.aliquota = 0.0;
    row.cupomModelo = QString();
    row.codcliente = QStringLiteral("000000");
    row.codvendedor = QStringLiteral("S/VEND");
    row.movimento = movimento;
    // Movements carry the manufacturing date at midnight, not the moment of the click, so a
    // cancelling is dated like the processing it undoes.
    row.data = QDateTime(b.fabricacao, QTime(0, 0));
    return row;
}

// Code 11 (processing) or 12 (cancelling) of one raw material.
MovementRow rawMaterialMovement(const Batch &b, const FormulaRow &f, int movimento)
{
    MovementRow row = batchMovement(b, movimento);
    row.codproduto = f.codproduto;
    // The formula gives the quantity for one unit of the finished product: a batch of 10 with 0.5
    // in the formula moves 5.000.
    row.qtde = prodRound(3, b.quantidade * f.quantidade);
    // The formula row's own cost per unit of the raw material, never the finished product's.
    const double unitario = f.quantidade != 0.0 ? f.custo / f.quantidade : 0.0;
    row.unitario = prodRound(2, unitario);
    // Multiplies by the unrounded unit cost, so rounding does not grow with the quantity. A
    // formula row of 3 units costing 1.00 in a batch of 10 gives quantity 30, unit value 0.33 and
    // total 10.00, where 30 x 0.33 would give 9.90.
    row.total = prodRound(2, row.qtde * unitario);
    row.unidade = f.unidadeMateriaPrima;
    // A cancelling row leaves the batch field empty and carries the number in codnota instead,
    // from its fifth character on: batch 0000000123 gives 000123.
    if (movimento == 12) {
        row.loteFabricacao = QString();
        row.codnota = b.lote.mid(4, 6);
    }
    return row;
}

// Code 13 (processing) or 14 (cancelling) of the finished product.
MovementRow finishedMovement(const Batch &b, int movimento)
{
    MovementRow row = batchMovement(b, movimento);
    row.codproduto = b.codproduto;
    row.qtde = prodRound(3, b.quantidade);
    row.unitario = prodRound(2, b.valor);
    // Computed from the batch's own figures and not from the rounded fields above: 10 units at
    // 1.234 show a unit value of 1.23 and a total of 12.34.
    row.total = prodRound(2, b.quantidade * b.valor);
    row.unidade = b.unidade;
    return row;
}

} // namespace

// Outer blanks and letter case do not matter. An empty type, which is also what an unknown product
// has, is not a raw material.
bool isRawMaterialType(const QString &tipo)
{
    const QString t = tipo.trimmed();
    return t.compare(kRawMaterialType, Qt::CaseInsensitive) == 0
           || t.compare(kLightRawMaterialType, Qt::CaseInsensitive) == 0;
}

QStringList rawMaterialTypes()
{
    return {kRawMaterialType, kLightRawMaterialType};
}

// addMonths keeps the day of the month where it can and otherwise takes the last day of the target
// month: 31 January plus one month is the last day of February. An invalid manufacturing date
// gives an invalid validity.
QDate batchValidity(const QDate &fabricacao, int months)
{
    return fabricacao.isValid() ? fabricacao.addMonths(months) : QDate();
}

// Rounding the sum removes the binary noise of adding decimals, so cells of 0.1 and 0.2 total
// exactly what 0.3 rounds to.
double allocationTotal(const QList<GridCell> &cells)
{
    double sum = 0.0;
    for (const GridCell &c : cells)
        sum += c.qtde;
    return prodRound(3, sum);
}

// Positive when the cells hold more than the quantity, negative when some is still to be spread:
// cells of 4 and 5 against 10 give -1. process compares the result with zero exactly, which works
// only because it is rounded here.
double allocationDifference(const QList<GridCell> &cells, double quantity)
{
    return prodRound(3, allocationTotal(cells) - quantity);
}

ProductionStore::ProductionStore(db::Connection &connection, Ledger::CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

namespace {

// The column name is joined into the SQL text, so it must be a literal from the code; only the
// value is bound. Without a matching row the result is a default ProductInfo with an empty codigo,
// which is how a caller sees that nothing was found.
ProductInfo productWhere(db::Connection &connection, const QString &column, const QString &value)
{
    ProductInfo info;
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("select CODIGO, PRODUTO, UNIDADE, TIPO, PRECOCUSTO, PESO,"
                       " PESO_LIQUIDO, CLASSIFICACAO_FISCAL from C000025"
                       " where ")
            + column + QStringLiteral(" = ?"),
        {value});
    if (q.next()) {
        info.codigo = q.value(0).toString();
        info.produto = q.value(1).toString();
        info.unidade = q.value(2).toString();
        info.tipo = q.value(3).toString();
        info.precocusto = q.value(4).toDouble();
        info.pesoBruto = q.value(5).toDouble();
        info.pesoLiquido = q.value(6).toDouble();
        info.classificacaoFiscal = q.value(7).toString();
    }
    return info;
}

} // namespace

// A blank barcode returns at once, since searching for it could match a product registered with an
// empty one.
ProductInfo ProductionStore::productByBarcode(const QString &codbarra) const
{
    if (codbarra.trimmed().isEmpty())
        return {};
    return productWhere(m_connection, QStringLiteral("CODBARRA"), codbarra.trimmed());
}

ProductInfo ProductionStore::productByCode(const QString &codigo) const
{
    return productWhere(m_connection, QStringLiteral("CODIGO"), codigo);
}

// The raw material test comes first, so a product that fails both tests is reported as a raw
// material. Returning without an exception means the product may start a formula.
void ProductionStore::checkNewFinishedProduct(const ProductInfo &product) const
{
    if (isRawMaterialType(product.tipo))
        throw ProductionError(production::kMateriaPrima);
    if (isFinishedProduct(product.codigo))
        throw ProductionError(production::kJaAcabado);
}

// The table has one row for each raw material and repeats the finished product's columns on each,
// so the grouping folds them into one entry. That holds only while those columns agree on the rows
// of a product; a differing PRECOCUSTO would list it twice.
QList<FinishedProduct> ProductionStore::finishedProducts() const
{
    QList<FinishedProduct> list;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select CODIGO, PRODUTO, UNIDADE_PRODUTO, PRECOCUSTO from C000079"
                       " group by CODIGO, PRODUTO, UNIDADE_PRODUTO, PRECOCUSTO order by PRODUTO"));
    while (q.next())
        list << FinishedProduct{q.value(0).toString(), q.value(1).toString(),
                                q.value(2).toString(), q.value(3).toDouble()};
    return list;
}

// A product counts as finished as soon as it has one formula row; no separate flag is read.
bool ProductionStore::isFinishedProduct(const QString &codigo) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select count(*) from C000079 where CODIGO = ?"), {codigo})
               .toInt()
           > 0;
}

// The left join keeps a row whose raw material is no longer registered, with an empty name, so it
// still counts in the costs and movements. The rows come in no set order.
QList<FormulaRow> ProductionStore::formula(const QString &codigo) const
{
    QList<FormulaRow> rows;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral(
            "select f.CODIGO, f.PRODUTO, f.UNIDADE_PRODUTO, f.CODPRODUTO, p.PRODUTO,"
            " f.UNIDADE_MATERIAPRIMA, f.QUANTIDADE, f.CUSTO, f.PRECOCUSTO from C000079 f"
            " left join C000025 p on p.CODIGO = f.CODPRODUTO where f.CODIGO = ?"),
        {codigo});
    while (q.next()) {
        FormulaRow r;
        r.codigo = q.value(0).toString();
        r.produto = q.value(1).toString();
        r.unidadeProduto = q.value(2).toString();
        r.codproduto = q.value(3).toString();
        r.materiaPrima = q.value(4).toString();
        r.unidadeMateriaPrima = q.value(5).toString();
        r.quantidade = q.value(6).toDouble();
        r.custo = q.value(7).toDouble();
        r.precocusto = q.value(8).toDouble();
        rows << r;
    }
    return rows;
}

QList<ExpenseKind> ProductionStore::expenseKinds() const
{
    QList<ExpenseKind> kinds;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select CODIGO, DESPESA, PERCENTUAL from C000090 order by CODIGO"));
    while (q.next())
        kinds << ExpenseKind{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
    return kinds;
}

// The order by is needed as well as handy: computeCostInside pairs these rows by index with the
// values that figures worked out from the same list.
QList<ProductExpense> ProductionStore::expenses(const QString &codigo) const
{
    QList<ProductExpense> list;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select e.CODDESPESA, k.DESPESA, e.PERCENTUAL, e.VALOR from C000091 e"
                       " left join C000090 k on k.CODIGO = e.CODDESPESA where e.CODIGO = ?"
                       " order by e.CODDESPESA"),
        {codigo});
    while (q.next())
        list << ProductExpense{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                               q.value(3).toDouble()};
    return list;
}

// The stock is the sum over the product's balance rows; without one the sum is null and reads as
// 0. The type is compared by the database here, not with the trimming and case folding of
// isRawMaterialType.
QList<RawMaterial> ProductionStore::rawMaterials() const
{
    QList<RawMaterial> list;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select p.CODIGO, p.PRODUTO, p.UNIDADE, p.CLASSIFICACAO_FISCAL, p.CST,"
                       " p.ALIQUOTA, p.IPI, p.PRECOCUSTO, (select sum(b.ESTOQUE_ATUAL) from"
                       " C000100 b where b.CODPRODUTO = p.CODIGO) from C000025 p where p.TIPO in"
                       " (?, ?) order by p.PRODUTO"),
        {kRawMaterialType, kLightRawMaterialType});
    while (q.next()) {
        RawMaterial r;
        r.codigo = q.value(0).toString();
        r.produto = q.value(1).toString();
        r.unidade = q.value(2).toString();
        r.classificacaoFiscal = q.value(3).toString();
        r.cst = q.value(4).toString();
        r.aliquota = q.value(5).toDouble();
        r.ipi = q.value(6).toDouble();
        r.precocusto = q.value(7).toDouble();
        r.estoque = q.value(8).toDouble();
        list << r;
    }
    return list;
}

// Only reads. Takes the raw material cost from the formula and recomputes each expense from its
// percentage, without looking at the stored VALOR. With materials of 200.00 and expenses of 10 and
// 2.5 percent, valores holds 20 and 5 and despesas is 25. A product without formula rows gets
// zeros through the coalesce.
CostFigures ProductionStore::figures(const QString &codigo) const
{
    CostFigures f;
    f.materiaPrima = prodRound(
        2,
        db::scalar(m_connection,
                   QStringLiteral("select coalesce(sum(CUSTO), 0) from C000079 where CODIGO = ?"),
                   {codigo})
            .toDouble());
    for (const ProductExpense &e : expenses(codigo)) {
        const double valor = prodRound(4, f.materiaPrima * e.percentual / 100.0);
        // One value for each expense, in the order of expenses, because computeCostInside looks
        // them up by index.
        f.valores << valor;
        f.despesas += valor;
    }
    f.despesas = prodRound(4, f.despesas);
    return f;
}

// Stores what figures computes: each expense's VALOR, then the product cost on its formula rows.
// Must run inside the caller's transaction, which lets saveFormulaRow and chooseExpense commit
// their own change together with the new cost.
CostFigures ProductionStore::computeCostInside(const QString &codigo)
{
    const CostFigures f = figures(codigo);
    const QList<ProductExpense> list = expenses(codigo);
    QSqlQuery set = db::prepare(
        m_connection,
        QStringLiteral("update C000091 set VALOR = ? where CODIGO = ? and CODDESPESA = ?"));
    for (int i = 0; i < list.size(); ++i)
        db::bindAndExec(set, {f.valores.at(i), codigo, list.at(i).coddespesa});
    set.finish();
    // A cost of zero is not written, so a product without material costs keeps the PRECOCUSTO it
    // had. The update covers the product's formula rows together, which keeps them equal for
    // finishedProducts.
    if (f.custo() > 0.0)
        db::exec(m_connection,
                 QStringLiteral("update C000079 set PRECOCUSTO = ? where CODIGO = ?"),
                 {prodRound(3, f.custo()), codigo})
            .finish();
    return f;
}

// Wraps computeCostInside in its own transaction; the commit is reached only when both the expense
// values and the product cost were written.
CostFigures ProductionStore::computeCost(const QString &codigo)
{
    db::Transaction transaction(m_connection);
    const CostFigures f = computeCostInside(codigo);
    transaction.commit();
    return f;
}

// Adds a formula row, or replaces the one that original identifies. Only the first row of a
// product sets up its expenses and computes its cost; after later additions and edits the stored
// cost stays as it was until computeCost runs.
void ProductionStore::saveFormulaRow(const FormulaRow &row, bool adding,
                                     const FormulaRow &original)
{
    if (row.quantidade <= 0.0)
        throw ProductionError(production::kQuantidadeInvalida);
    if (row.codigo.isEmpty())
        throw ProductionError(production::kSemProdutoAcabado);
    db::Transaction transaction(m_connection);
    // Must be asked before the insert below, which itself makes the product a finished one.
    const bool firstRow = adding && !isFinishedProduct(row.codigo);
    if (firstRow) {
        // Typed by code, chosen by barcode or look-up: a raw material never becomes one.
        const ProductInfo p = productByCode(row.codigo);
        if (isRawMaterialType(p.tipo))
            throw ProductionError(production::kMateriaPrima);
    }
    // An edit deletes under the old key and inserts again, so the raw material of a row can be
    // changed as well. Both steps share the transaction, so the row is not lost if the insert
    // fails to commit.
    if (!adding)
        db::exec(m_connection,
                 QStringLiteral("delete from C000079 where CODIGO = ? and CODPRODUTO = ?"),
                 {original.codigo, original.codproduto})
            .finish();
    // On an edit the cost per product comes from original, not from row, so the new row keeps the
    // same PRECOCUSTO as its sister rows.
    db::exec(
        m_connection,
        QStringLiteral("insert into C000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO, CODPRODUTO,"
                       " UNIDADE_MATERIAPRIMA, QUANTIDADE, CUSTO, PRECOCUSTO) values (?, ?, ?,"
                       " ?, ?, ?, ?, ?)"),
        {row.codigo, row.produto, row.unidadeProduto, row.codproduto, row.unidadeMateriaPrima,
         prodRound(3, row.quantidade), prodRound(2, row.custo),
         adding ? prodRound(3, row.precocusto) : prodRound(3, original.precocusto)})
        .finish();
    if (firstRow) {
        QSqlQuery add = db::prepare(
            m_connection, QStringLiteral("insert into C000091 (CODIGO, CODDESPESA, PERCENTUAL,"
                                         " VALOR) values (?, ?, ?, 0)"));
        // A new finished product starts with a copy of every registered expense kind at its
        // standard percentage. VALOR is 0 only until computeCostInside fills it a moment later.
        for (const ExpenseKind &k : expenseKinds())
            db::bindAndExec(add, {row.codigo, k.codigo, k.percentual});
        add.finish();
        computeCostInside(row.codigo);
    }
    transaction.commit();
}

// Puts an expense on a product, or swaps one for another, and returns the recomputed cost. An
// unknown kind, or one without a percentage, is stored with 0 percent.
CostFigures ProductionStore::chooseExpense(const QString &codigo, const QString &coddespesa,
                                           const QString &previousKind)
{
    if (codigo.isEmpty())
        throw ProductionError(production::kSemProdutoAcabado);
    const QVariant percentual = db::scalar(
        m_connection, QStringLiteral("select PERCENTUAL from C000090 where CODIGO = ?"),
        {coddespesa});
    db::Transaction transaction(m_connection);
    // With no previous kind, the chosen one is itself deleted first, so choosing the same expense
    // again resets it to its standard percentage and does not add a second row. Changing kind 02
    // to 05 deletes 02 and inserts 05.
    const QString replaced = previousKind.isEmpty() ? coddespesa : previousKind;
    db::exec(m_connection,
             QStringLiteral("delete from C000091 where CODIGO = ? and CODDESPESA = ?"),
             {codigo, replaced})
        .finish();
    db::exec(m_connection,
             QStringLiteral("insert into C000091 (CODIGO, CODDESPESA, PERCENTUAL, VALOR) values"
                            " (?, ?, ?, 0)"),
             {codigo, coddespesa, percentual.isNull() ? 0.0 : percentual.toDouble()})
        .finish();
    const CostFigures f = computeCostInside(codigo);
    transaction.commit();
    return f;
}

// Changes the percentage for this product only, not the standard one in C000090. VALOR and the
// product cost keep their old figures until computeCost runs.
void ProductionStore::setExpensePercentage(const QString &codigo, const QString &coddespesa,
                                           double percentual)
{
    db::Transaction transaction(m_connection);
    db::exec(
        m_connection,
        QStringLiteral("update C000091 set PERCENTUAL = ? where CODIGO = ? and CODDESPESA = ?"),
        {prodRound(2, percentual), codigo, coddespesa})
        .finish();
    transaction.commit();
}

// Identified by finished product and raw material together. The remaining rows keep their
// PRECOCUSTO until the cost is computed again.
void ProductionStore::deleteFormulaRow(const FormulaRow &row)
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection,
             QStringLiteral("delete from C000079 where CODIGO = ? and CODPRODUTO = ?"),
             {row.codigo, row.codproduto})
        .finish();
    transaction.commit();
}

// Formula and expenses go in one transaction, so no expense rows are left behind for a product
// without a formula.
void ProductionStore::deleteFinishedProduct(const QString &codigo)
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection, QStringLiteral("delete from C000079 where CODIGO = ?"), {codigo})
        .finish();
    db::exec(m_connection, QStringLiteral("delete from C000091 where CODIGO = ?"), {codigo})
        .finish();
    transaction.commit();
}

// Takes one expense off the product; the stored cost still includes it until computeCost runs.
void ProductionStore::deleteExpense(const QString &codigo, const QString &coddespesa)
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection,
             QStringLiteral("delete from C000091 where CODIGO = ? and CODDESPESA = ?"),
             {codigo, coddespesa})
        .finish();
    transaction.commit();
}

// Removes the product's expenses and leaves its formula and stored cost alone.
void ProductionStore::clearExpenses(const QString &codigo)
{
    db::Transaction transaction(m_connection);
    db::exec(m_connection, QStringLiteral("delete from C000091 where CODIGO = ?"), {codigo})
        .finish();
    transaction.commit();
}

// The numbers are text padded to ten digits, so the greatest text is also the greatest number:
// 0000000041 proposes 0000000042, and an empty table proposes 0000000001. Nothing is reserved by
// this call, which is why saveBatch reads the number again when it writes.
QString ProductionStore::proposeBatchNumber() const
{
    // Numbers only: a batch typed with letters does not stop the numbering.
    const QVariant highest = db::scalar(
        m_connection, QStringLiteral("select max(LOTE) from C000092 where LOTE between"
                                     " '0000000000' and '9999999999'"));
    const qlonglong next = highest.isNull() ? 1 : highest.toString().trimmed().toLongLong() + 1;
    return QString::number(next).rightJustified(10, QLatin1Char('0'));
}

// Lists batches in number order. The product and batch filters work only along with a date: with
// neither date given, the list holds every batch whatever the other arguments say.
QList<Batch> ProductionStore::batches(const QString &codproduto, const QString &lote,
                                      const QDate &from, const QDate &to) const
{
    QString sql = QStringLiteral("select ") + kBatchColumns
                  + QStringLiteral(" from C000092 b left join C000025 p on p.CODIGO ="
                                   " b.CODPRODUTO");
    QVariantList params;
    if (from.isValid() || to.isValid()) {
        sql += QStringLiteral(" where b.FABRICACAO >= ? and b.FABRICACAO < ?");
        // The range is half open: the end is the start of the day after, so a batch at any time on
        // the last day is included. A missing limit is replaced by a very early or very late date;
        // the late one stops a day short so that addDays stays within four-digit years.
        params << nullableDate(from.isValid() ? from : QDate(1900, 1, 1))
               << nullableDate((to.isValid() ? to : QDate(9999, 12, 30)).addDays(1));
        if (!codproduto.trimmed().isEmpty()) {
            sql += QStringLiteral(" and b.CODPRODUTO = ?");
            params << codproduto.trimmed().left(6);
        }
        // A number of ten zeros means no batch was chosen, just like a blank one.
        if (!lote.trimmed().isEmpty() && lote.trimmed() != QStringLiteral("0000000000")) {
            sql += QStringLiteral(" and b.LOTE = ?");
            params << lote.trimmed();
        }
    }
    sql += QStringLiteral(" order by b.LOTE");
    QList<Batch> list;
    QSqlQuery q = db::exec(m_connection, sql, params);
    while (q.next())
        list << batchFromQuery(q);
    return list;
}

// An unknown number gives a default Batch with an empty lote; process, cancel and editGrid test
// that field to find out whether the batch exists.
Batch ProductionStore::batch(const QString &lote) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select ") + kBatchColumns
                               + QStringLiteral(" from C000092 b left join C000025 p on p.CODIGO"
                                                " = b.CODPRODUTO where b.LOTE = ?"),
                           {lote});
    return q.next() ? batchFromQuery(q) : Batch{};
}

// Inserts or updates a batch and returns the number it was stored under. With proposed set, the
// number in b is only a suggestion and may be replaced; a typed number is kept or refused with
// kLoteCadastrado. b is a copy, so the caller's batch does not change and must take over the
// returned number.
QString ProductionStore::saveBatch(Batch b, bool adding, bool proposed)
{
    if (b.codproduto.trimmed().isEmpty())
        throw ProductionError(production::kProdutoNaoInformado);
    if (b.quantidade <= 0.0)
        throw ProductionError(production::kQuantidadeInvalida);
    // A processed batch has movements in the ledger that were made from its figures, so it must be
    // cancelled before it can be edited.
    if (!adding && batch(b.lote).situacao == Batch::Processed)
        throw ProductionError(production::kProdutoProcessado);
    const QString insertSql = QStringLiteral(
        "insert into C000092 (CODPRODUTO, UNIDADE, FABRICACAO, VALIDADE, VALIDADE_MES, TECNICO,"
        " REG_TECNICO, LAUDO_TECNICO, REG_ANVISA, QUANTIDADE, VALOR, OBSERVACAO, SITUACAO, LOTE)"
        " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)");
    // Takes its parameters in the same order as the insert, with LOTE last, so that one list
    // serves both. SITUACAO is absent, so an edit does not change the state of the batch.
    const QString updateSql = QStringLiteral(
        "update C000092 set CODPRODUTO = ?, UNIDADE = ?, FABRICACAO = ?, VALIDADE = ?,"
        " VALIDADE_MES = ?, TECNICO = ?, REG_TECNICO = ?, LAUDO_TECNICO = ?, REG_ANVISA = ?,"
        " QUANTIDADE = ?, VALOR = ?, OBSERVACAO = ? where LOTE = ?");
    qlonglong refused = 0; // the last number another workstation's batch took first
    // Each round is a full new attempt with a new number. If two workstations both read 41 as the
    // highest, both try 42; the second is refused, notes 42 in refused and goes on with 43, even
    // if its next reading still shows 41.
    for (int attempt = 0;; ++attempt) {
        try {
            retryOnConflict(m_connection, [&] {
                db::Transaction transaction(m_connection);
                if (adding && proposed) {
                    // The next free number, read again; past the refused one only when this
                    // reading does not see the row that refused it yet, so no number is
                    // skipped.
                    const qlonglong next = std::max(proposeBatchNumber().toLongLong(),
                                                    refused + 1);
                    b.lote = QString::number(next).rightJustified(10, QLatin1Char('0'));
                }
                if (adding && !proposed
                    && db::scalar(m_connection,
                                  QStringLiteral("select count(*) from C000092 where LOTE = ?"),
                                  {b.lote})
                               .toInt()
                           > 0)
                    throw ProductionError(production::kLoteCadastrado);
                // Two stations can pass the check above with the same typed number; the key of the
                // table then decides here, and the catch below turns the refusal into the same
                // message.
                db::exec(m_connection, adding ? insertSql : updateSql,
                         {b.codproduto, b.unidade, nullableDate(b.fabricacao),
                          nullableDate(b.validade), b.validadeMes, b.tecnico, b.regTecnico,
                          b.laudoTecnico, b.regAnvisa, prodRound(3, b.quantidade),
                          prodRound(3, b.valor), b.observacao, b.lote})
                    .finish();
                transaction.commit();
            });
            return b.lote;
        } catch (const db::Error &error) {
            // Only an insert that hit a taken key is handled here; other database errors go on to
            // the caller.
            if (!adding || !isKeyConflict(error))
                throw;
            if (!proposed)
                throw ProductionError(production::kLoteCadastrado);
            // Bounds the loop, so a conflict that a new number does not cure reaches the caller in
            // the end.
            if (attempt > 1000)
                throw;
            refused = b.lote.toLongLong();
        }
    }
}

// Refuses a processed batch, whose movements would otherwise remain in the ledger without it. The
// condition in the delete repeats the test, so a batch that another workstation processes after
// the read is not removed.
void ProductionStore::deleteBatch(const QString &lote)
{
    db::Transaction transaction(m_connection);
    const Batch b = batch(lote);
    if (b.situacao == Batch::Processed)
        throw ProductionError(production::kLoteProcessado);
    db::exec(m_connection, QStringLiteral("delete from C000092 where LOTE = ? and SITUACAO <> 2"),
             {lote})
        .finish();
    transaction.commit();
}

// A null flag or an unknown product reads as 0 and so counts as having no grid.
bool ProductionStore::usesGrid(const QString &codproduto) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select USA_GRADE from C000025 where CODIGO = ?"),
                      {codproduto})
               .toInt()
           == 1;
}

// Lists the product's cells, each with the quantity allocated to it under coditem, the ledger code
// of a batch's finished movement. A cell without an allocation shows 0 because its sum is null.
// process calls it without coditem, just to learn whether the product has cells.
QList<GridCell> ProductionStore::gridCells(const QString &codproduto, const QString &coditem) const
{
    QList<GridCell> cells;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select g.CODIGO, g.NUMERACAO, (select sum(a.QTDE) from C000033 a where"
                       " a.CODGRADE = g.CODIGO and a.CODITEM = ? and a.CODPRODUTO = ?) from"
                       " C000021 g where g.CODPRODUTO = ? order by g.CODIGO"),
        {coditem, codproduto, codproduto});
    while (q.next())
        cells << GridCell{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
    return cells;
}

// Records the allocation and adds it to the stock of each cell, treating a null stock as 0. The
// caller provides the transaction. coditem must be the batch's LANCAMENTO, since removeAllocation
// finds the rows again by it.
void ProductionStore::writeAllocation(const Batch &b, const QString &coditem,
                                      const QList<GridCell> &cells)
{
    QSqlQuery row = db::prepare(
        m_connection, QStringLiteral("insert into C000033 (CODIGO, CODPRODUTO, CODNOTA, CODITEM,"
                                     " CODGRADE, QTDE) values (?, ?, '', ?, ?, ?)"));
    QSqlQuery cell = db::prepare(
        m_connection,
        QStringLiteral("update C000021 set ESTOQUE = coalesce(ESTOQUE, 0) + ? where CODIGO = ?"
                       " and CODPRODUTO = ?"));
    for (const GridCell &c : cells) {
        const double qtde = prodRound(2, c.qtde);
        db::bindAndExec(
            row, {m_codes(QStringLiteral("000033")), b.codproduto, coditem, c.codgrade, qtde});
        // A cell with nothing allocated gets its row in C000033 but needs no stock update.
        if (qtde != 0.0)
            db::bindAndExec(cell, {qtde, c.codgrade, b.codproduto});
    }
    row.finish();
    cell.finish();
}

// The reverse of writeAllocation: takes each recorded quantity off its cell and then deletes the
// records. A cell at 12 with 5 allocated goes back to 7. The stock must be corrected first,
// because the deleted rows are the only source of the quantities.
void ProductionStore::removeAllocation(const QString &codproduto, const QString &coditem)
{
    QList<std::pair<QString, double>> rows;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select CODGRADE, QTDE from C000033 where CODITEM = ? and CODPRODUTO = ?"),
        {coditem, codproduto});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toDouble()});
    // The rows are collected and the query closed before the updates start, so no result set is
    // open while the same connection writes.
    q.finish();
    QSqlQuery cell = db::prepare(
        m_connection,
        QStringLiteral("update C000021 set ESTOQUE = coalesce(ESTOQUE, 0) - ? where CODIGO = ?"
                       " and CODPRODUTO = ?"));
    for (const auto &[codgrade, qtde] : rows)
        if (qtde != 0.0)
            db::bindAndExec(cell, {qtde, codgrade, codproduto});
    cell.finish();
    db::exec(m_connection,
             QStringLiteral("delete from C000033 where CODITEM = ? and CODPRODUTO = ?"),
             {coditem, codproduto})
        .finish();
}

// Turns an open batch into stock: code 11 for each raw material, code 13 for the finished product,
// the new product cost, and the grid allocation when there is one. It is one transaction that may
// run again from the top after a conflict, so everything it decides on is read inside it.
void ProductionStore::process(const QString &lote, const QList<GridCell> &allocation)
{
    retryOnConflict(m_connection, [&] {
        db::Transaction transaction(m_connection);
        // Held for the unit: a second workstation processing the same batch waits and then
        // finds it processed.
        db::exec(m_connection,
                 QStringLiteral("update C000092 set SITUACAO = SITUACAO where LOTE = ?"), {lote})
            .finish();
        // Read after the update above and not before, so the state tested here is the one held by
        // this transaction.
        const Batch b = batch(lote);
        if (b.lote.isEmpty())
            throw ProductionError(production::kProdutoNaoInformado);
        if (b.situacao == Batch::Processed)
            throw ProductionError(production::kLoteProcessado);
        const QList<FormulaRow> rows = formula(b.codproduto);
        // Without a formula there would be a finished product with no raw materials taken out, so
        // the batch is refused.
        if (rows.isEmpty())
            throw ProductionError(production::kSemIndustrializacao);
        const bool grid = usesGrid(b.codproduto);
        if (grid) {
            if (gridCells(b.codproduto).isEmpty())
                throw ProductionError(production::kGradeSemCelulas);
            // The cells must add up to the batch quantity: for a batch of 10, cells of 6 and 4
            // pass, 6 and 3 do not. A product without a grid skips this and its allocation
            // argument is ignored.
            if (allocationDifference(allocation, b.quantidade) != 0.0)
                throw ProductionError(production::kGradeNaoConfere);
        }
        // The cost it replaces is kept on the batch for the cancelling.
        db::exec(m_connection,
                 QStringLiteral("update C000092 set PRECOCUSTO_ANTERIOR = (select PRECOCUSTO"
                                " from C000025 where CODIGO = ?) where LOTE = ?"),
                 {b.codproduto, lote})
            .finish();
        Ledger ledger(m_connection, m_codes);
        ledger.setProducedCost(b.codproduto, prodRound(3, b.valor));
        for (const FormulaRow &f : rows)
            ledger.insert(rawMaterialMovement(b, f, 11));
        // An optional hook between the raw materials and the finished product. If it throws, the
        // commit below is not reached.
        if (m_afterRaw)
            m_afterRaw();
        // The returned ledger code is stored on the batch and also marks its allocation rows;
        // cancel and editGrid find them through it. So this insert must come before both.
        const QString lancamento = ledger.insert(finishedMovement(b, 13));
        db::exec(m_connection,
                 QStringLiteral("update C000092 set SITUACAO = 2, LANCAMENTO = ? where LOTE = ?"),
                 {lancamento, lote})
            .finish();
        if (grid)
            writeAllocation(b, lancamento, allocation);
        transaction.commit();
    });
}

// Undoes process for a processed batch: the cost is restored, the grid allocation removed, codes
// 12 and 14 are written against 11 and 13, and the batch is open again. The original movements
// stay in the ledger.
void ProductionStore::cancel(const QString &lote)
{
    retryOnConflict(m_connection, [&] {
        db::Transaction transaction(m_connection);
        db::exec(m_connection,
                 QStringLiteral("update C000092 set SITUACAO = SITUACAO where LOTE = ?"), {lote})
            .finish();
        // The update above touches the row before this read, as in process, so two workstations do
        // not both cancel the same batch.
        const Batch b = batch(lote);
        if (b.lote.isEmpty() || b.situacao != Batch::Processed)
            throw ProductionError(production::kLoteNaoProcessado);
        // Back to the cost before the processing; a batch processed before the column
        // existed gets the batch's value, as it always did.
        Ledger(m_connection, m_codes)
            .restoreCostOfBatch(b.codproduto, lote, prodRound(3, b.valor));
        // The allocation goes whatever the product's grid flag says now: its rows exist only
        // when the processing made them.
        if (!b.lancamento.isEmpty())
            removeAllocation(b.codproduto, b.lancamento);
        Ledger ledger(m_connection, m_codes);
        for (const FormulaRow &f : formula(b.codproduto))
            ledger.insert(rawMaterialMovement(b, f, 12));
        ledger.insert(finishedMovement(b, 14));
        // The saved cost is cleared only after restoreCostOfBatch has run. LANCAMENTO keeps its
        // old code, which the next process overwrites.
        db::exec(m_connection,
                 QStringLiteral("update C000092 set SITUACAO = 1, PRECOCUSTO_ANTERIOR = null"
                                " where LOTE = ?"),
                 {lote})
            .finish();
        transaction.commit();
    });
}

// Replaces the grid allocation of a processed batch under the same LANCAMENTO. No ledger movement
// is written, as only the spread over the cells changes.
void ProductionStore::editGrid(const QString &lote, const QList<GridCell> &allocation)
{
    retryOnConflict(m_connection, [&] {
        db::Transaction transaction(m_connection);
        const Batch b = batch(lote);
        if (b.lote.isEmpty() || b.situacao != Batch::Processed)
            throw ProductionError(production::kLoteNaoProcessado);
        // The old quantities must leave the cells before the new ones go in, because both carry
        // the same coditem: removing afterwards would take the new rows away too.
        removeAllocation(b.codproduto, b.lancamento);
        writeAllocation(b, b.lancamento, allocation);
        transaction.commit();
    });
}

} // namespace kd::stock
