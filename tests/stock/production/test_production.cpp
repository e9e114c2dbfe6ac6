/*
 * Checks production from formula to finished stock: raw materials and expense percentages give a
 * cost, a batch is numbered and saved, and processing it moves raw materials out and the finished
 * product in. Cancelling reverses those movements with new ones and reopens the batch. The store
 * does the work, while the helpers prepare products, formulas and grid cells and read the tables
 * back with SQL. Order matters within a test: a formula and a saved batch come before processing,
 * and a grid product also needs its cells and a full split of the quantity.
 */
#include "stockfixture.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "stock/production/production.h"
#include "support/rows.h"

#include <QSqlQuery>

namespace {

using kd::stock::Batch;
using kd::stock::FormulaRow;
using kd::stock::GridCell;
using kd::stock::ProductInfo;
using kd::stock::ProductionError;
using kd::stock::ProductionStore;

// kA and kB are the raw materials, kX is a plain finished product and kG a finished product sold
// by grid.
const QString kA = QStringLiteral("000020");
const QString kB = QStringLiteral("000021");
const QString kX = QStringLiteral("000030");
const QString kG = QStringLiteral("000031");

class ProductionTest : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        addProduct(kA, QStringLiteral("FARINHA"), 8.0, 100);
        addProduct(kB, QStringLiteral("ACUCAR"), 6.0, 50);
        addProduct(kX, QStringLiteral("BOLO"), 30.0, 0);
        addProduct(kG, QStringLiteral("CAMISETA"), 30.0, 0);
        // The two raw materials carry different TIPO texts on purpose, since both spellings have
        // to be recognised. Their units differ as well, so a movement that took the wrong unit
        // would show.
        sql(QStringLiteral("update C000025 set TIPO = ?, UNIDADE = 'KG' where CODIGO = ?"),
            {QStringLiteral("01 - Materia-Prima"), kA});
        sql(QStringLiteral("update C000025 set TIPO = ?, UNIDADE = 'LT' where CODIGO = ?"),
            {QStringLiteral("Materia-Prima"), kB});
        // 12.5 is the cost that cancelling a batch has to bring back.
        sql(QStringLiteral("update C000025 set PRECOCUSTO = 12.5 where CODIGO in (?, ?)"),
            {kX, kG});
        sql(QStringLiteral("update C000025 set USA_GRADE = 1 where CODIGO = ?"), {kG});
    }

    ProductionStore store()
    {
        return ProductionStore(m_modulo->Conexao,
                               [this](const QString &c) { return m_modulo->codifica(c); });
    }

    // custo covers the whole quantity used for one finished unit, not one unit of raw material: 2
    // of A with custo 8.0 means 4.00 each.
    static FormulaRow formulaRow(const QString &finished, const QString &raw, double qtde,
                                 double custo, const QString &unidade = QStringLiteral("KG"))
    {
        FormulaRow r;
        r.codigo = finished;
        r.produto = QStringLiteral("PRODUTO ") + finished;
        r.unidadeProduto = QStringLiteral("UN");
        r.codproduto = raw;
        r.unidadeMateriaPrima = unidade;
        r.quantidade = qtde;
        r.custo = custo;
        return r;
    }

    // Expense kinds of 10 and 5 percent. They have to exist before the first formula row is saved,
    // because that is when a product receives its expense rows.
    void addKinds()
    {
        sql(QStringLiteral("insert into C000090 (CODIGO, DESPESA, PERCENTUAL) values ('000001',"
                           " 'MAO DE OBRA', 10)"));
        sql(QStringLiteral("insert into C000090 (CODIGO, DESPESA, PERCENTUAL) values ('000002',"
                           " 'ENERGIA', 5)"));
    }

    // A formula of 2 A (4.00 each) and 0.5 B (3.00 each) per unit.
    void addFormula(const QString &finished)
    {
        ProductionStore s = store();
        s.saveFormulaRow(formulaRow(finished, kA, 2, 8.0), true);
        s.saveFormulaRow(formulaRow(finished, kB, 0.5, 1.5, QStringLiteral("LT")), true);
    }

    // Saves a new batch and lets the store choose its number, which is returned. The manufacturing
    // date is the last day of a month, so a validity of one month has to be shortened to 28
    // February.
    QString addBatch(const QString &product, double qtde, double valor)
    {
        Batch b;
        b.codproduto = product;
        b.unidade = QStringLiteral("UN");
        b.fabricacao = QDate(2027, 1, 31);
        b.validade = kd::stock::batchValidity(b.fabricacao, 1);
        b.quantidade = qtde;
        b.valor = valor;
        return store().saveBatch(b, true, true);
    }

    double cost(const QString &product)
    {
        return value(QStringLiteral("select PRECOCUSTO from C000025 where CODIGO = ?"), {product})
            .toDouble();
    }

    // Three cells with a stock of 1 each, so that later sums show both what a batch added and what
    // was there before.
    void addCells()
    {
        for (int i = 1; i <= 3; ++i)
            sql(QStringLiteral("insert into C000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE)"
                               " values (?, ?, ?, 1)"),
                {QStringLiteral("00000") + QString::number(i), kG, QStringLiteral("T%1").arg(i)});
    }

    QList<double> cellStock()
    {
        QList<double> stock;
        QSqlQuery q = kd::db::exec(
            m_modulo->Conexao,
            QStringLiteral("select ESTOQUE from C000021 where CODPRODUTO = ? order by CODIGO"),
            {kG});
        while (q.next())
            stock << q.value(0).toDouble();
        return stock;
    }

    // A ledger row reduced to what processing and cancelling must get right. Here qtde is positive
    // in both directions; the movement code tells whether stock came in or went out.
    struct Move
    {
        int movimento;
        QString codproduto;
        double qtde;
        double unitario;
        double total;
        QString unidade;
        QString codnota;
        QString lote;
        bool operator==(const Move &) const = default;
    };

    // The condition is placed in the statement as it stands, so it must be complete SQL. The fixed
    // order by movement and product allows comparison with a literal list.
    QList<Move> moves(const QString &where)
    {
        QList<Move> list;
        QSqlQuery q = kd::db::exec(
            m_modulo->Conexao,
            QStringLiteral("select MOVIMENTO, CODPRODUTO, QTDE, UNITARIO, TOTAL, UNIDADE,"
                           " coalesce(CODNOTA, ''), coalesce(LOTE_FABRICACAO, '') from C000032"
                           " where ")
                + where + QStringLiteral(" order by MOVIMENTO, CODPRODUTO"));
        while (q.next())
            list << Move{q.value(0).toInt(),    q.value(1).toString(), q.value(2).toDouble(),
                         q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toString(),
                         q.value(6).toString(), q.value(7).toString()};
        return list;
    }
};

TEST_F(ProductionTest, CostIsRawMaterialsPlusTheirPercentages)
{
    addKinds();
    ProductionStore s = store();
    // The first raw material of a product also creates one expense row for each of the two kinds.
    s.saveFormulaRow(formulaRow(kX, kA, 2, 10.0), true);
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000091 where CODIGO = ?"), {kX}).toInt(),
              2);
    s.saveFormulaRow(formulaRow(kX, kB, 1, 5.5), true);
    // The second raw material adds no expense rows.
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000091 where CODIGO = ?"), {kX}).toInt(),
              2);
    const kd::stock::CostFigures f = s.computeCost(kX);
    // Raw materials make 10 + 5.5 = 15.5. Ten percent of that is 1.55 and five percent 0.775, so
    // the cost is 17.825. Each percentage applies to the raw materials alone, not to a running
    // total.
    EXPECT_DOUBLE_EQ(f.materiaPrima, 15.5);
    ASSERT_EQ(f.valores.size(), 2);
    EXPECT_DOUBLE_EQ(f.valores.at(0), 1.55);
    EXPECT_DOUBLE_EQ(f.valores.at(1), 0.775);
    EXPECT_DOUBLE_EQ(f.custo(), 17.825);
    QSqlQuery q = kd::db::exec(m_modulo->Conexao,
                               QStringLiteral("select PRECOCUSTO from C000079 where CODIGO = ?"),
                               {kX});
    int rows = 0;
    // The cost is repeated on each formula row of the product, so both rows must have been
    // updated.
    while (q.next()) {
        ++rows;
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 17.825);
    }
    EXPECT_EQ(rows, 2);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select sum(VALOR) from C000091 where CODIGO = ?"), {kX}).toDouble(),
        2.325);

    // A browse computes without writing: a changed percentage shows only after the next run.
    s.setExpensePercentage(kX, QStringLiteral("000001"), 20);
    // With 20 percent the expense is 3.1, and 15.5 + 3.1 + 0.775 = 19.375, while the stored cost
    // stays at 17.825.
    EXPECT_DOUBLE_EQ(s.figures(kX).custo(), 19.375);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select max(PRECOCUSTO) from C000079 where CODIGO = ?"), {kX})
            .toDouble(),
        17.825);

    // Raw materials summing to 0 or below keep the stored cost.
    sql(QStringLiteral("update C000079 set CUSTO = 0 where CODIGO = ?"), {kX});
    s.computeCost(kX);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select max(PRECOCUSTO) from C000079 where CODIGO = ?"), {kX})
            .toDouble(),
        17.825);
}

TEST_F(ProductionTest, RawMaterialOfEitherTextIsNeverAFinishedProduct)
{
    ProductionStore s = store();
    for (const QString &raw : {kA, kB}) {
        SCOPED_TRACE(raw.toStdString());
        const ProductInfo byBarcode = s.productByBarcode(QStringLiteral("789") + raw);
        ASSERT_TRUE(byBarcode.exists());
        try {
            // Has to throw; reaching the next line is the failure. The same pattern is used
            // wherever the text of the error matters as well as its type.
            s.checkNewFinishedProduct(byBarcode);
            ADD_FAILURE() << "taken";
        } catch (const ProductionError &e) {
            EXPECT_EQ(e.text(), kd::stock::production::kMateriaPrima);
        }
        // The code path, written straight through the store, is refused too.
        try {
            s.saveFormulaRow(formulaRow(raw, kA, 1, 1), true);
            ADD_FAILURE() << "saved";
        } catch (const ProductionError &e) {
            EXPECT_EQ(e.text(), kd::stock::production::kMateriaPrima);
        }
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000079")).toInt(), 0);
    // Both texts are listed as raw materials.
    QStringList listed;
    for (const kd::stock::RawMaterial &r : s.rawMaterials())
        listed << r.codigo;
    // ACUCAR comes before FARINHA although its code is higher, so the list is not in code order.
    EXPECT_EQ(listed, (QStringList{kB, kA}));

    // A product that already has a formula cannot be started as a new finished product again; this
    // refusal has its own text.
    addFormula(kX);
    try {
        s.checkNewFinishedProduct(s.productByCode(kX));
        ADD_FAILURE() << "taken twice";
    } catch (const ProductionError &e) {
        EXPECT_EQ(e.text(), kd::stock::production::kJaAcabado);
    }
}

TEST_F(ProductionTest, QuantitiesOfZeroOrBelowAreRefused)
{
    ProductionStore s = store();
    for (double qtde : {0.0, -1.0}) {
        try {
            s.saveFormulaRow(formulaRow(kX, kA, qtde, 1), true);
            ADD_FAILURE() << qtde;
        } catch (const ProductionError &e) {
            EXPECT_EQ(e.text(), kd::stock::production::kQuantidadeInvalida);
        }
        // The product is filled in, so the quantity is what the batch is refused for.
        Batch b;
        b.codproduto = kX;
        b.quantidade = qtde;
        EXPECT_THROW(s.saveBatch(b, true, true), ProductionError);
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000079")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000092")).toInt(), 0);
}

TEST_F(ProductionTest, ProcessingAndCancellingMoveTheFormulaThroughTheLedger)
{
    addFormula(kX);
    const QString lote = addBatch(kX, 10, 3.9);
    EXPECT_EQ(lote, QStringLiteral("0000000001"));
    ProductionStore s = store();
    s.process(lote);

    // The formula is multiplied by the 10 units of the batch: 20 of A at 4 is 80 and 5 of B at 3
    // is 15. Movement 11 takes the raw materials out and 13 brings in the finished product at the
    // batch's own value, 3.9, which also becomes the product's cost.
    EXPECT_EQ(moves(QStringLiteral("MOVIMENTO in (11, 13)")),
              (QList<Move>{{11, kA, 20, 4, 80, QStringLiteral("KG"), {}, lote},
                           {11, kB, 5, 3, 15, QStringLiteral("LT"), {}, lote},
                           {13, kX, 10, 3.9, 39, QStringLiteral("UN"), {}, lote}}));
    EXPECT_DOUBLE_EQ(balance(kA), 80);
    EXPECT_DOUBLE_EQ(balance(kB), 45);
    EXPECT_DOUBLE_EQ(balance(kX), 10);
    EXPECT_DOUBLE_EQ(cost(kX), 3.9);
    Batch b = s.batch(lote);
    EXPECT_EQ(b.situacao, Batch::Processed);
    // The batch remembers the ledger row of its finished product; the grid test uses the same code
    // to find the cell rows.
    EXPECT_EQ(b.lancamento,
              value(QStringLiteral("select CODIGO from C000032 where MOVIMENTO = 13")).toString());

    // Processed twice, deleted or changed while processed: refused, nothing written.
    EXPECT_THROW(s.process(lote), ProductionError);
    EXPECT_THROW(s.deleteBatch(lote), ProductionError);
    EXPECT_THROW(s.saveBatch(b, false, false), ProductionError);
    EXPECT_EQ(movements(), 3);

    s.cancel(lote);
    // Cancelling adds opposite movements, 12 for the raw materials and 14 for the finished
    // product, and leaves the first three in place. The raw material rows carry a CODNOTA and no
    // batch number, while the finished product's row keeps the batch.
    EXPECT_EQ(moves(QStringLiteral("MOVIMENTO in (12, 14)")),
              (QList<Move>{{12, kA, 20, 4, 80, QStringLiteral("KG"), QStringLiteral("000001"), {}},
                           {12, kB, 5, 3, 15, QStringLiteral("LT"), QStringLiteral("000001"), {}},
                           {14, kX, 10, 3.9, 39, QStringLiteral("UN"), {}, lote}}));
    EXPECT_DOUBLE_EQ(balance(kA), 100);
    EXPECT_DOUBLE_EQ(balance(kB), 50);
    EXPECT_DOUBLE_EQ(balance(kX), 0);
    EXPECT_DOUBLE_EQ(cost(kX), 12.5);
    EXPECT_EQ(s.batch(lote).situacao, Batch::Open);
    // The batch is open again, so there is nothing left to cancel.
    EXPECT_THROW(s.cancel(lote), ProductionError);

    // Once open again it is deleted; its movements stay.
    s.deleteBatch(lote);
    EXPECT_TRUE(s.batch(lote).lote.isEmpty());
    // Three movements from processing and three from cancelling.
    EXPECT_EQ(movements(), 6);
}

TEST_F(ProductionTest, AProductWithoutFormulaIsNotProcessed)
{
    const QString lote = addBatch(kX, 10, 3.9);
    try {
        store().process(lote);
        ADD_FAILURE() << "processed";
    } catch (const ProductionError &e) {
        EXPECT_EQ(e.text(), kd::stock::production::kSemIndustrializacao);
    }
    // The refusal comes before anything is written, so the cost is still 12.5.
    EXPECT_EQ(movements(), 0);
    EXPECT_DOUBLE_EQ(cost(kX), 12.5);
}

TEST_F(ProductionTest, AGridProductSplitsTheBatchOverItsCells)
{
    addFormula(kG);
    const QString lote = addBatch(kG, 10, 3.9);
    ProductionStore s = store();
    // Without cells it cannot be processed.
    EXPECT_THROW(s.process(lote, {}), ProductionError);
    addCells();
    QList<GridCell> cells = s.gridCells(kG);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells.at(0).numeracao, QStringLiteral("T1"));

    // Part of the quantity, or nothing: refused, nothing written.
    cells[0].qtde = 6;
    // The difference is allocated minus required: 6 - 10 = -4. Processing a grid product needs it
    // to be 0.
    EXPECT_DOUBLE_EQ(kd::stock::allocationDifference(cells, 10), -4);
    EXPECT_THROW(s.process(lote, cells), ProductionError);
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(s.batch(lote).situacao, Batch::Open);

    cells[1].qtde = 4;
    s.process(lote, cells);
    // Each cell had 1, so 6, 4 and 0 give 7, 5 and 1. The cell that received nothing still gets a
    // row in C000033, hence the three rows counted next.
    EXPECT_EQ(cellStock(), (QList<double>{7, 5, 1}));
    const QString lancamento = s.batch(lote).lancamento;
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000033 where CODITEM = ?"), {lancamento})
                  .toInt(),
              3);
    EXPECT_EQ(s.gridCells(kG, lancamento).at(0).qtde, 6);

    // Edited afterwards in a unit of its own: the cells follow the difference.
    cells[0].qtde = 5;
    cells[2].qtde = 1;
    s.editGrid(lote, cells);
    EXPECT_EQ(cellStock(), (QList<double>{6, 5, 2}));

    s.cancel(lote);
    // Cancelling takes off the edited split, not the first one: 6 - 5, 5 - 4 and 2 - 1 all return
    // to 1.
    EXPECT_EQ(cellStock(), (QList<double>{1, 1, 1}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000033")).toInt(), 0);
    EXPECT_DOUBLE_EQ(cost(kG), 12.5);
}

TEST_F(ProductionTest, BatchNumbersAndValidity)
{
    // One month after 31 January is the last day of February, the 29th in a leap year.
    EXPECT_EQ(kd::stock::batchValidity(QDate(2027, 1, 31), 1), QDate(2027, 2, 28));
    EXPECT_EQ(kd::stock::batchValidity(QDate(2028, 1, 31), 1), QDate(2028, 2, 29));
    ProductionStore s = store();
    // Proposing does not use up the number, as the batch saved next still receives it.
    EXPECT_EQ(s.proposeBatchNumber(), QStringLiteral("0000000001"));
    EXPECT_EQ(addBatch(kX, 1, 1), QStringLiteral("0000000001"));
    EXPECT_EQ(addBatch(kX, 1, 1), QStringLiteral("0000000002"));
    Batch typed = s.batch(QStringLiteral("0000000002"));
    EXPECT_EQ(typed.validade, QDate(2027, 2, 28));
    try {
        s.saveBatch(typed, true, false);
        ADD_FAILURE() << "saved twice";
    } catch (const ProductionError &e) {
        EXPECT_EQ(e.text(), kd::stock::production::kLoteCadastrado);
    }
    // With the last flag false the typed number is kept, even when it leaves a gap.
    typed.lote = QStringLiteral("0000000050");
    EXPECT_EQ(s.saveBatch(typed, true, false), QStringLiteral("0000000050"));
    // A number typed with letters does not stop the numbering.
    typed.lote = QStringLiteral("LOTE-A");
    EXPECT_EQ(s.saveBatch(typed, true, false), QStringLiteral("LOTE-A"));
    // Numbering continues from the highest numeric batch, 50 + 1, and skips LOTE-A.
    EXPECT_EQ(s.proposeBatchNumber(), QStringLiteral("0000000051"));
    Batch noProduct;
    try {
        s.saveBatch(noProduct, true, true);
        ADD_FAILURE() << "saved";
    } catch (const ProductionError &e) {
        EXPECT_EQ(e.text(), kd::stock::production::kProdutoNaoInformado);
    }
    // Both dates blank list every batch, whatever the other fields say.
    EXPECT_EQ(s.batches(kA, QStringLiteral("0000000001")).size(), 4);
    EXPECT_EQ(
        s.batches({}, QStringLiteral("0000000001"), QDate(2027, 1, 1), QDate(2027, 1, 31)).size(),
        1);
    // The batches expire on 28 February 2027, inside this range, but were made in January. None is
    // found, so the dates filter on manufacture, not validity.
    EXPECT_EQ(s.batches({}, {}, QDate(2027, 2, 1), QDate(2027, 2, 28)).size(), 0);
}

} // namespace
