// Reading a supplier's NF-e into the import document: supplier found or registered, items
// matched, barcodes, CFOP and CST, cost, price and margin, duplicates and carrier; refusals
// of a note already imported and of a broken file; the user's stop.
#include "importtest.h"
#include "support/missing.h"

#include "nfe/model/xml/fisnfeutil.h"
#include "nfeimport/core/importrules.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using nfeimport::ImportDocument;
using nfeimport::ImportReader;
using nfeimport::ImportRefused;

class ImportReaderTest : public ImportTest
{};

TEST_F(ImportReaderTest, ANewSuppliersNoteIsReadWithItsItemsMatchedOrProposed)
{
    const ImportDocument doc = read();

    EXPECT_EQ(doc.key, kKey);
    EXPECT_TRUE(doc.supplierRegistered);
    EXPECT_EQ(value(QStringLiteral("select CNPJ from C000009 where CODIGO = ?"), {doc.supplier()})
                  .toString(),
              "99.999.999/9999-99");
    EXPECT_EQ(value(QStringLiteral("select NOME from C000009 where CODIGO = ?"), {doc.supplier()})
                  .toString(),
              "FORNECEDOR NOVO DE TESTE LTDA");
    EXPECT_EQ(doc.numero(), "000123");
    EXPECT_EQ(doc.tipoVenda, "P"); // layout 4.00: no indPag in ide
    EXPECT_EQ(doc.tipoNota, "S");
    EXPECT_EQ(doc.emission, QDate(2026, 12, 10));
    const purchasing::ColumnRow &h = doc.note.header;
    EXPECT_EQ(h.text("CFOP"), "1102");
    EXPECT_DOUBLE_EQ(h.number("TOTAL_NOTA"), 170.0);
    EXPECT_DOUBLE_EQ(h.number("CONF_FRETE"), 10.0);
    EXPECT_EQ(h.text("TRANSP_NOME"), "TRANSPORTES LIGEIROS LTDA");
    EXPECT_EQ(h.text("TRANSP_FRETE"), "1 - EMITENTE");
    EXPECT_DOUBLE_EQ(h.number("TRANSP_QTDE"), 3);
    ASSERT_EQ(doc.note.items.size(), 3);

    const auto &i1 = doc.note.items[0];
    EXPECT_TRUE(i1.text("CODPRODUTO").isEmpty());
    EXPECT_EQ(i1.text("CODBARRA"), nfeimport::generatedBarcode(i1.codigo()));
    EXPECT_TRUE(i1.text("CODBARRA").startsWith("978100" + i1.codigo()));
    EXPECT_EQ(i1.text("CST"), "060");
    EXPECT_EQ(i1.text("CFOP"), "1102");
    EXPECT_EQ(i1.text("PRODUTO"), "PARAFUSO SEXTAVADO 10MM");

    const auto &i2 = doc.note.items[1];
    EXPECT_EQ(i2.text("CODPRODUTO"), "000030");
    EXPECT_EQ(i2.text("PRODUTO"), "CANETA AZUL");
    EXPECT_DOUBLE_EQ(i2.number("FRACAO"), 12);
    EXPECT_NEAR(i2.number("PRECOCUSTO"), 5.4167, 0.00005);
    EXPECT_DOUBLE_EQ(i2.number("PRECOVENDA"), 8.0);
    EXPECT_NEAR(i2.number("PMARGEM"), 47.69, 0.005);
    EXPECT_EQ(i2.text("CST"), "041");
    EXPECT_EQ(i2.text("CFOP"), "1403");

    const auto &i3 = doc.note.items[2];
    EXPECT_TRUE(i3.text("CODPRODUTO").isEmpty());
    EXPECT_EQ(i3.text("CODBARRA"), "7896004000015");
    EXPECT_DOUBLE_EQ(i3.number("FRACAO"), 1);
    EXPECT_DOUBLE_EQ(i3.number("PRECOVENDA"), i3.number("PRECOCUSTO"));
    EXPECT_DOUBLE_EQ(i3.number("PRECOCUSTO"), 10.0);
    EXPECT_EQ(i3.text("CST"), "000");
    EXPECT_EQ(i3.text("CFOP"), "5949");

    ASSERT_EQ(doc.note.payables.size(), 3);
    EXPECT_EQ(doc.note.payables[2].document, "003");
    EXPECT_EQ(doc.note.payables[2].due, QDate(2027, 3, 15));
    EXPECT_DOUBLE_EQ(doc.note.payables[2].value, 56.66);
    EXPECT_EQ(doc.note.payables[0].account, "000005");
    EXPECT_EQ(h.text("OBS5"), "000025");
    // Nothing of the note is stored before the save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000088")), 0);
}

TEST_F(ImportReaderTest, TheGeneratedBarcodesCheckDigitAgreesWithAnIndependentEanCheck)
{
    const ImportDocument doc = read();
    const QString barcode = doc.note.items[0].text("CODBARRA");
    ASSERT_EQ(barcode.size(), 13);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys; from stdnum import ean; "
                                 "print(ean.is_valid(sys.argv[1]))"),
                  barcode});
    ASSERT_TRUE(python.waitForFinished(30000));
    if (python.exitCode() != 0)
        KARDOMIR_MISSING("python3-stdnum is not installed");
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "True");
}

TEST_F(ImportReaderTest, AMedicinesBatchAndABaseReductionReachTheItemAndItsPriceRecord)
{
    ImportDocument doc = read(variant(
        "medicine.xml",
        {{"<indTot>1</indTot></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST>"
          "<modBC>3</modBC>",
          "<indTot>1</indTot><rastro><nLote>L123</nLote><qLote>3.000</qLote>"
          "<dFab>2026-01-10</dFab><dVal>2027-06-30</dVal></rastro><med>"
          "<cProdANVISA>1234567890123</cProdANVISA><vPMC>25.90</vPMC></med></prod><imposto>"
          "<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>41.6700</pRedBC>"},
         {"</ICMS00>", "</ICMS20>"}}));
    const auto &item = doc.note.items[2];
    EXPECT_EQ(item.text("CST"), "020");
    EXPECT_DOUBLE_EQ(item.number("ICMS_REDUCAO"), 7.0);
    EXPECT_EQ(item.text("LOTE_FABRICACAO"), "L123");
    EXPECT_EQ(item.value("LOTE_VALIDADE").toDate(), QDate(2027, 6, 30));
    EXPECT_TRUE(doc.productLog.contains("L123"));
    EXPECT_TRUE(doc.productLog.contains("25.90"));
    writer().save(doc);
    EXPECT_DOUBLE_EQ(value("select CP_PICMS from C000026 where CODPRODUTO = ?",
                           {doc.note.items[2].text("CODPRODUTO")})
                         .toDouble(),
                     7.0);
    EXPECT_EQ(value("select LOTE_FABRICACAO from C000032 where CODIGO = ?",
                    {doc.note.items[2].codlancamento()})
                  .toString(),
              "L123");
}

TEST_F(ImportReaderTest, TheSuppliersCodeTicksAsBarcodeForTheUnknownItems)
{
    nfeimport::ImportOptions options;
    options.useSupplierCode = true;
    const ImportDocument doc = read(importFixture(), options);
    EXPECT_EQ(doc.note.items[0].text("CODBARRA"), "ABC123");
    EXPECT_EQ(doc.note.items[1].text("CODBARRA"), "7891000100103"); // matched: its own
    EXPECT_EQ(doc.note.items[2].text("CODBARRA"), "XYZ9");
}

TEST_F(ImportReaderTest, AProductOfTheSuppliersCodeTableWinsAndAGoneOneLeavesTheItemUnmatched)
{
    const ImportDocument first = read();
    const QString supplier = first.supplier();
    product(QStringLiteral("000040"), QStringLiteral("PARAFUSO DA CASA"))
        .set(QStringLiteral("CODBARRA"), QStringLiteral("ABC123"))
        .insert(db());
    // By the supplier's code table first (even over the barcode ABC123), to a product
    // that is gone: unmatched, the barcode steps are not tried.
    sql(QStringLiteral("insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, CODIGO, PRECO) "
                       "values (?, '000099', 'ABC123', 0)"),
        {supplier});
    const ImportDocument gone = read();
    EXPECT_TRUE(gone.note.items[0].text("CODPRODUTO").isEmpty());
    sql(QStringLiteral("update FORNECEDOR_CODIGO set CODPRODUTO = '000030' where CODIGO = "
                       "'ABC123'"));
    EXPECT_EQ(read().note.items[0].text("CODPRODUTO"), "000030");
    sql(QStringLiteral("delete from FORNECEDOR_CODIGO"));
    // "SEM GTIN": the supplier's code as barcode.
    EXPECT_EQ(read().note.items[0].text("CODPRODUTO"), "000040");
}

TEST_F(ImportReaderTest, ASupplierStoredWithOtherMarksIsFoundAndNotRegisteredAgain)
{
    for (const char *stored : {"99999999999999", "99999999/9999-99", " 99.999.999/9999-99"}) {
        SCOPED_TRACE(stored);
        sql(QStringLiteral("delete from C000009"));
        Row(QStringLiteral("C000009"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000077"))
            .set(QStringLiteral("NOME"), QStringLiteral("FORNECEDOR ANTIGO"))
            .set(QStringLiteral("CNPJ"), QString::fromLatin1(stored))
            .insert(db());
        const ImportDocument doc = read();
        EXPECT_FALSE(doc.supplierRegistered);
        EXPECT_EQ(doc.supplier(), "000077");
        EXPECT_EQ(count(QStringLiteral("select count(*) from C000009")), 1);
    }
}

TEST_F(ImportReaderTest, ANoteAlreadyImportedIsRefusedByItsKeyOrByNumberAndSupplier)
{
    ImportDocument doc = read();
    writer().save(doc);
    const auto refusal = [this](const QString &path) {
        try {
            read(path);
        } catch (const ImportRefused &r) {
            return r.text();
        }
        return QString();
    };
    EXPECT_EQ(refusal(importFixture()), "Nota Fiscal Já Importada! Verifique!");
    // Renumbered, same key.
    EXPECT_EQ(refusal(variant("renumbered.xml", {{"<nNF>123</nNF>", "<nNF>124</nNF>"}})),
              "Nota Fiscal Já Importada! Verifique!");
    // Another key, same number and supplier.
    const QString otherKey = QStringLiteral("35261299999999999999550010000001231123456799");
    EXPECT_EQ(refusal(variant("rekeyed.xml", {{kKey, otherKey}})),
              "Nota Fiscal Já Importada! Verifique!");
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000009")), 1);
}

TEST_F(ImportReaderTest, ABrokenFileIsRefusedWithTheReason)
{
    for (const QString &path : {variant("cut.xml", {{"</nfeProc>", ""}, {"</NFe>", "</NFe"}}),
                                m_folder.filePath("missing.xml")}) {
        try {
            read(path);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const ImportRefused &r) {
            EXPECT_TRUE(r.text().startsWith("XML inválido! Verifique. "))
                << r.text().toStdString();
            EXPECT_GT(r.text().size(), QStringLiteral("XML inválido! Verifique. ").size());
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000009")), 0);
}

TEST_F(ImportReaderTest, AStopDuringTheItemLoopDropsTheWholeDocument)
{
    int seen = 0;
    EXPECT_THROW(nfeimport::ImportReader(db(), codes())
                     .read(importFixture(), {},
                           [&seen](int done, int, const QString &) {
                               seen = done;
                               return done < 2;
                           }),
                 nfeimport::ImportCancelled);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 0);
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// The hand-written fixtures stand against the published schemas, checked by a second,
// independent schema processor and by libxml2's.
TEST(ImportFixtures, TheKeysCheckDigitAgreesWithAHandComputation)
{
    // Weights 2 to 9 from the right, remainder of 11; 0 and 1 give 0.
    const std::string key = kKey.toStdString();
    int sum = 0, weight = 2;
    for (auto it = key.rbegin() + 1; it != key.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int byHand = sum % 11 < 2 ? 0 : 11 - sum % 11;
    const nfe::xml::DigitoChave landed = nfe::xml::CalcularDigitoChave(key.substr(0, 43));
    ASSERT_TRUE(landed.ok);
    EXPECT_EQ(landed.digito, byHand);
    EXPECT_EQ(key.back() - '0', byHand);
}

TEST(ImportFixtures, AreValidAgainstTheProcNFeSchema)
{
    const QString schema = QStringLiteral(KARDOMIR_SOURCE_DIR
                                          "/runtime/Schemas/procNFe_v4.00.xsd");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xmlschema; "
                                 "xmlschema.XMLSchema(sys.argv[1]).validate(sys.argv[2]); "
                                 "print('valid')"),
                  schema, importFixture()});
    ASSERT_TRUE(python.waitForFinished(60000));
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named"))
        KARDOMIR_MISSING("python3-xmlschema is not installed");
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "valid");
    QProcess xmllint;
    xmllint.start(
        QStringLiteral("xmllint"),
        {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, importFixture()});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

} // namespace
} // namespace kd::testing
