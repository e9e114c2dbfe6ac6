// "F2 | Gravar" of an import: the whole note, its movements, payables, new products, the
// catalogue and the supplier's codes in one unit of work; the checks that stop it before
// any write; a fault in the middle that leaves nothing; "Gerar..." and the general margin.
#include "importtest.h"

#include "nfeimport/core/importrules.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using nfeimport::ImportDocument;
using nfeimport::ImportRefused;
using purchasing::PurchaseNoteWriter;

class ImportWriterTest : public ImportTest
{
protected:
    // Runs the statement and steps onto its first row, so callers read value() at once. The check
    // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value; an
    // empty result therefore fails the test but still returns the query.
    QSqlQuery row(const QString &statement, const QVariantList &params = {})
    {
        QSqlQuery q = db::exec(db(), statement, params);
        EXPECT_TRUE(q.next()) << statement.toStdString();
        return q;
    }
    // Tries a save and gives the text of its refusal, or a null string when the save went through.
    // An exception of another type is not caught here and fails the test. The document is passed
    // by reference, so a test can correct it and try again.
    QString refusal(ImportDocument &doc, bool model55 = false)
    {
        try {
            writer().save(doc, model55);
        } catch (const ImportRefused &r) {
            return r.text();
        }
        return QString();
    }
};

TEST_F(ImportWriterTest, TheSaveWritesTheWholeNoteInOneGo)
{
    ImportDocument doc = read();
    writer().save(doc);
    // The codes are taken from the document after the save, and the rows are then looked up by
    // them.
    const QString note = doc.note.codigo();
    const QString supplier = doc.supplier();

    QSqlQuery h = row(QStringLiteral("select * from C000087 where CODIGO = ?"), {note});
    EXPECT_EQ(h.value("CHAVE").toString(), kKey);
    EXPECT_EQ(h.value("ESPECIE").toString(), "NFE");
    EXPECT_EQ(h.value("OPERACAO").toString(), "P");
    EXPECT_EQ(h.value("INTEGRACAO").toInt(), 1);
    EXPECT_EQ(h.value("TRANSP_NOME").toString(), "TRANSPORTES LIGEIROS LTDA");
    EXPECT_EQ(h.value("TRANSP_PLACAUF").toString(), "");
    EXPECT_EQ(h.value("NUMERO").toString(), "000123");
    EXPECT_EQ(h.value("CODFORNECEDOR").toString(), supplier);
    // The same 170.00 is what the three payables below add up to: 56.67 + 56.67 + 56.66.
    EXPECT_DOUBLE_EQ(h.value("TOTAL_NOTA").toDouble(), 170.0);
    EXPECT_EQ(h.value("ITENS").toInt(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000088 where CODNOTA = ?"), {note}), 3);

    // The box of 12: 24 units at 5,00 on the emission date; stock and fraction.
    const QString box = doc.note.items[1].codlancamento();
    // The note's line is two boxes for 120.00, but the movement counts units: 2 x 12 = 24, and
    // 120.00 / 24 = 5.00 each. Its CODNOTA is the note's code with NE appended, while the item
    // rows in C000088 carry the bare code.
    QSqlQuery m = row(QStringLiteral("select * from C000032 where CODIGO = ?"), {box});
    EXPECT_EQ(m.value("CODNOTA").toString(), note + "NE");
    EXPECT_DOUBLE_EQ(m.value("QTDE").toDouble(), 24);
    EXPECT_DOUBLE_EQ(m.value("UNITARIO").toDouble(), 5.0);
    EXPECT_EQ(m.value("DATA").toDateTime().date(), QDate(2026, 12, 10));
    EXPECT_EQ(m.value("CFOP").toString(), "1403");
    QSqlQuery p = row(QStringLiteral("select * from C000025 where CODIGO = '000030'"));
    EXPECT_DOUBLE_EQ(p.value("ESTOQUE").toDouble(), 6 + 24);
    EXPECT_DOUBLE_EQ(p.value("QTDE_EMBALAGEM").toDouble(), 12);
    EXPECT_DOUBLE_EQ(p.value("PRECOVENDA").toDouble(), 8.0); // keeps its price
    // 24 units at 5.417 make about 130.00, which is 10.00 above the goods: the cost takes in the
    // item's charges, the movement's unit price does not. The tolerance accepts a cost kept with
    // three decimals as well as 5.41667.
    EXPECT_NEAR(p.value("PRECOCUSTO").toDouble(), 5.417, 0.0005);
    // This balance holds the 24 units that came in, without the 6 that the product row already
    // had.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ESTOQUE_ATUAL from C000100 where CODPRODUTO = "
                                          "'000030'"))
                         .toDouble(),
                     24);

    // The two new products, registered with the CST's tax situation.
    const QString screw = doc.note.items[0].text("CODPRODUTO");
    const QString pad = doc.note.items[2].text("CODPRODUTO");
    // Both tuples must deduce the same type to share one list, so the second barcode is a QString
    // too; a plain literal there would not compile. The pairs F with 101 and T with 102 are those
    // that taxSituation gives.
    for (const auto &[code, situacao, csosn, barcode] :
         {std::tuple{screw, "F", "101", doc.note.items[0].text("CODBARRA")},
          std::tuple{pad, "T", "102", QStringLiteral("7896004000015")}}) {
        QSqlQuery n = row(QStringLiteral("select * from C000025 where CODIGO = ?"), {code});
        EXPECT_EQ(n.value("SITUACAO_TRIBUTARIA").toString(), situacao);
        EXPECT_EQ(n.value("CSOSN").toString(), csosn);
        EXPECT_EQ(n.value("CODBARRA").toString(), barcode);
        EXPECT_EQ(n.value("CODFORNECEDOR").toString(), supplier);
    }
    // A new product starts from no stock, so its balance is just the quantity of this note.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUE from C000025 where CODIGO = ?"), {pad}).toDouble(),
        3);

    // Supplier codes with the unit prices; the price records.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FORNECEDOR_CODIGO where CODFORNECEDOR "
                                   "= ?"),
                    {supplier}),
              3);
    // The supplier's code keeps the price of the supplier's own unit, the box: 120.00 / 2 = 60.00,
    // not the 5.00 of a single unit.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select PRECO from FORNECEDOR_CODIGO where CODIGO = "
                                          "'CX12'"))
                         .toDouble(),
                     60.0);
    // One price record per product, the known one included.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000026")), 3);

    // The duplicates' payables.
    QSqlQuery pay = db::exec(db(),
                             QStringLiteral("select DOCUMENTO, DATA_VENCIMENTO, VALOR, CODCONTA "
                                            "from C000046 where CODNOTA = ? and CODFORNECEDOR = "
                                            "? order by DATA_VENCIMENTO"),
                             {QStringLiteral("000123"), supplier});
    // Payables are found by the note's number, 000123, and the supplier, not by the internal code
    // used for items and movements. Ordering by due date keeps the comparison stable, and the last
    // instalment is the one that is a cent lower.
    QStringList payables;
    while (pay.next())
        payables << QStringLiteral("%1 %2 %3 %4")
                        .arg(pay.value(0).toString(),
                             pay.value(1).toDateTime().date().toString(Qt::ISODate))
                        .arg(pay.value(2).toDouble())
                        .arg(pay.value(3).toString());
    EXPECT_EQ(payables, QStringList({"001 2027-01-15 56.67 000005", "002 2027-02-15 56.67 000005",
                                     "003 2027-03-15 56.66 000005"}));
}

TEST_F(ImportWriterTest, ASecondImportOfTheSameProductUpdatesItsPriceRecordAndSupplierCode)
{
    ImportDocument doc = read();
    writer().save(doc);
    const QString record = value(QStringLiteral("select CODIGO from C000026 where CODPRODUTO = "
                                                "'000030'"))
                               .toString();
    // The key has to change, because a key already stored is refused as imported. The box line
    // rises to 144.00 for the same two boxes, so the supplier's price must move from 60.00 to
    // 72.00.
    ImportDocument again = read(
        variant("next.xml", {{kKey, "35261299999999999999550010000001241123456788"},
                             {"<nNF>123</nNF>", "<nNF>124</nNF>"},
                             {"<vProd>120.00</vProd>", "<vProd>144.00</vProd>"}}));
    writer().save(again);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FORNECEDOR_CODIGO where CODIGO = "
                                   "'CX12'")),
              1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select PRECO from FORNECEDOR_CODIGO where CODIGO = "
                                          "'CX12'"))
                         .toDouble(),
                     72.0);
    // The same CODIGO as before shows that the record was updated in place, not deleted and
    // inserted again.
    EXPECT_EQ(
        value(QStringLiteral("select CODIGO from C000026 where CODPRODUTO = '000030'")).toString(),
        record);
    // The second note's new items find the products the first one registered.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000025")), 3);
}

TEST_F(ImportWriterTest, APriceRecordTakesTheBranchsSaleRatesAndTheItemKeepsThePricesItFound)
{
    // Set before the note is read, so that the item can pick up 4.5 as the earlier cost. The save
    // then puts a new cost on the product, and the old one survives only in the item's row.
    sql(QStringLiteral("update C000025 set PISCOFINS = 'S', PRECOCUSTO = 4.5 where CODIGO = "
                       "'000030'"));
    ImportDocument doc = read();
    // The rates belong to this writer object, so it is kept in a variable; another call of
    // writer() would not have them.
    nfeimport::ImportWriter w = writer();
    w.setBranchRates({1.65, 7.6});
    w.save(doc);
    QSqlQuery record = row(QStringLiteral("select VD_PPIS, VD_PCOFINS from C000026 where "
                                          "CODPRODUTO = '000030'"));
    EXPECT_DOUBLE_EQ(record.value(0).toDouble(), 1.65);
    EXPECT_DOUBLE_EQ(record.value(1).toDouble(), 7.6);
    // A known product's item keeps what the product had; a new product's none.
    QSqlQuery known = row(QStringLiteral("select PRECOCUSTO_ANTERIOR, PRECOVENDA_ANTERIOR from "
                                         "C000088 where CODPRODUTO = '000030'"));
    EXPECT_DOUBLE_EQ(known.value(0).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(known.value(1).toDouble(), 8.0);
    // A stored 0 would be counted here as well: a new product's earlier cost has to be null.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000088 where CODPRODUTO <> '000030' "
                                   "and PRECOCUSTO_ANTERIOR is not null")),
              0);
}

TEST_F(ImportWriterTest, AnItemWithoutBarcodeOrPriceStopsTheSaveBeforeAnyWrite)
{
    // Taken before the first read and compared once at the end, so one check covers all three
    // refusals.
    const QString before = footprint();
    ImportDocument doc = read();
    doc.note.items[2].set("CODBARRA", QString());
    EXPECT_EQ(refusal(doc), "Atenção!\r\nExiste Produto que precisa ser localizado para "
                            "referenciamento ao cadastro, VERIFIQUE.");
    // Read afresh, because the first document still lacks a barcode and would be refused for that
    // again.
    doc = read();
    doc.note.items[0].set("PRECOVENDA", 0.0);
    EXPECT_EQ(refusal(doc), "Atenção!\r\nProduto Sem Preço de Venda, VERIFIQUE.");
    // The price is put back so that the missing account is the one thing left to refuse.
    doc.note.items[0].set("PRECOVENDA", 5.0);
    doc.note.header.set("OBS5", QString());
    EXPECT_EQ(refusal(doc), "Número da Conta Não Informada, Verifique!");
    EXPECT_EQ(footprint(), before);
}

TEST_F(ImportWriterTest, AFaultAtTheMovementsLeavesNothingAndTheDocumentAsItWas)
{
    const QString before = footprint();
    ImportDocument doc = read();
    const QString item1 = doc.note.items[0].text("CODPRODUTO");
    nfeimport::ImportWriter w = writer();
    // The hook throws once the writer has reached its movements, in the middle of the unit of
    // work, so what was written up to then has to be rolled back.
    w.setStepHook([](PurchaseNoteWriter::Step s) {
        if (s == PurchaseNoteWriter::Step::Movements)
            throw kd::Error(QStringLiteral("disco cheio"));
    });
    EXPECT_THROW(w.save(doc), kd::Error);
    EXPECT_EQ(footprint(), before);
    // The codes and the isNew mark must be as before the attempt, or a retry would treat the note
    // as one already stored.
    EXPECT_EQ(doc.note.items[0].text("CODPRODUTO"), item1);
    EXPECT_TRUE(doc.note.isNew);
    // The same document saves afterwards.
    writer().save(doc);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 1);
}

TEST_F(ImportWriterTest, AMissingModel55IsCreatedInsideTheSaveWhenAsked)
{
    // The only model row is moved away from 55 and given the code 07, so the created row must take
    // the next one, 08.
    sql(QStringLiteral("update C000082 set SINTEGRA = '01', CODIGO = '07'"));
    // Without this precondition the test could pass without anything being created.
    ASSERT_TRUE(nfeimport::ImportWriter::model55Missing(db()));
    ImportDocument doc = read();
    writer().save(doc, true);
    QSqlQuery m = row(QStringLiteral("select CODIGO, SIGLA from C000082 where SINTEGRA = '55'"));
    EXPECT_EQ(m.value(0).toString(), "08");
    EXPECT_EQ(m.value(1).toString(), "NFE");
}

TEST_F(ImportWriterTest, TheAnswerSimCreatesModel55EvenInAnEmptyTable)
{
    // With no row to count on from, the new code starts at 01.
    sql(QStringLiteral("delete from C000082"));
    ImportDocument doc = read();
    writer().save(doc, true);
    QSqlQuery m = row(QStringLiteral("select CODIGO, SIGLA from C000082 where SINTEGRA = '55'"));
    EXPECT_EQ(m.value(0).toString(), "01");
    EXPECT_EQ(m.value(1).toString(), "NFE");
}

TEST_F(ImportWriterTest, GerarSplitsTheTotalInCentsAndRefusesANoteWithoutValue)
{
    ImportDocument doc = read();
    doc.note.header.set("TOTAL_NOTA", 100.0);
    // 100.00 / 3 is cut to 33.33, and the last instalment takes the remaining cent: 100.00 - 66.66
    // = 33.34. The due dates go month by month from the emission on 2026-12-10, and the document
    // is the note's number with a running suffix.
    nfeimport::generatePayables(doc, 3);
    QStringList got;
    for (const auto &p : doc.note.payables)
        got << QStringLiteral("%1 %2 %3")
                   .arg(p.document, p.due.toString(Qt::ISODate))
                   .arg(p.value);
    EXPECT_EQ(got, QStringList({"000123/01 2027-01-10 33.33", "000123/02 2027-02-10 33.33",
                                "000123/03 2027-03-10 33.34"}));
    doc.note.header.set("TOTAL_NOTA", 0.0);
    // The refusal has to come before the old list is cleared, so the three payables generated
    // above are still there.
    EXPECT_THROW(nfeimport::generatePayables(doc, 2), ImportRefused);
    EXPECT_EQ(doc.note.payables.size(), 3); // nothing removed
}

} // namespace
} // namespace kd::testing
