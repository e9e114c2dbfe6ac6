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

// Adds nothing to ImportTest and just names the suite. The usual path is variant() to make a
// changed copy of the fixture, read() to turn it into an ImportDocument, and writer().save() when
// the stored rows matter. The third argument of variant() set to false leaves the copy unsigned;
// the third argument of read() lists the answers to the questions it asks, which are collected in
// m_questions.
class ImportReaderTest : public ImportTest
{};

// Reading already writes the supplier to C000009, but the note itself stays in memory until
// save(). The three items cover three paths: no barcode in the file, a known product, and an
// unknown product with a barcode.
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
    // An ASSERT, since the items are indexed below.
    ASSERT_EQ(doc.note.items.size(), 3);

    const auto &i1 = doc.note.items[0];
    EXPECT_TRUE(i1.text("CODPRODUTO").isEmpty());
    // Thirteen digits: the prefix 978100, the item's own six-digit code and a check digit.
    EXPECT_EQ(i1.text("CODBARRA"), nfeimport::generatedBarcode(i1.codigo()));
    EXPECT_TRUE(i1.text("CODBARRA").startsWith("978100" + i1.codigo()));
    EXPECT_EQ(i1.text("CST"), "060");
    EXPECT_EQ(i1.text("CFOP"), "1102");
    EXPECT_EQ(i1.text("PRODUTO"), "PARAFUSO SEXTAVADO 10MM");

    const auto &i2 = doc.note.items[1];
    EXPECT_EQ(i2.text("CODPRODUTO"), "000030");
    EXPECT_EQ(i2.text("PRODUTO"), "CANETA AZUL");
    EXPECT_DOUBLE_EQ(i2.number("FRACAO"), 12);
    // 65.00 over 12 units is 5.41666..., hence the tolerance instead of an exact comparison.
    EXPECT_NEAR(i2.number("PRECOCUSTO"), 5.4167, 0.00005);
    EXPECT_DOUBLE_EQ(i2.number("PRECOVENDA"), 8.0);
    // The margin is taken on cost, not on the sale price: (8.00 - 5.4167) / 5.4167 gives 47.69
    // percent, while dividing by 8.00 would give 32.29.
    EXPECT_NEAR(i2.number("PMARGEM"), 47.69, 0.005);
    EXPECT_EQ(i2.text("CST"), "041");
    EXPECT_EQ(i2.text("CFOP"), "1403");

    const auto &i3 = doc.note.items[2];
    EXPECT_TRUE(i3.text("CODPRODUTO").isEmpty());
    EXPECT_EQ(i3.text("CODBARRA"), "7896004000015");
    EXPECT_DOUBLE_EQ(i3.number("FRACAO"), 1);
    // With no product to take a sale price from, the cost is proposed, which is a margin of zero.
    EXPECT_DOUBLE_EQ(i3.number("PRECOVENDA"), i3.number("PRECOCUSTO"));
    EXPECT_DOUBLE_EQ(i3.number("PRECOCUSTO"), 10.0);
    EXPECT_EQ(i3.text("CST"), "000");
    EXPECT_EQ(i3.text("CFOP"), "5949");

    // Two duplicates of 56.67 and a last one of 56.66 add up to the note's 170.00, so no question
    // about the sum arises.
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
    // The barcode is passed as an argument and not pasted into the script, so its text cannot
    // alter the code that runs.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys; from stdnum import ean; "
                                 "print(ean.is_valid(sys.argv[1]))"),
                  barcode});
    // Also false when the interpreter cannot be started, so that case fails here and is not taken
    // for an absent package.
    ASSERT_TRUE(python.waitForFinished(30000));
    // A wrong check digit prints False and still exits with 0, so a non-zero code means the script
    // itself could not run.
    if (python.exitCode() != 0)
        KARDOMIR_MISSING("python3-stdnum is not installed");
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "True");
}

TEST_F(ImportReaderTest, AMedicinesBatchAndABaseReductionReachTheItemAndItsPriceRecord)
{
    // The opening and closing ICMS tags have to be replaced together or the file is no longer well
    // formed. The first pattern takes in the ICMS00 group, which picks out the third item.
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
    // Not the 41.67 of pRedBC itself: a 12 percent rate on the remaining 58.33 percent of the base
    // comes to 6.9996, that is 7.0.
    EXPECT_DOUBLE_EQ(item.number("ICMS_REDUCAO"), 7.0);
    EXPECT_EQ(item.text("LOTE_FABRICACAO"), "L123");
    EXPECT_EQ(item.value("LOTE_VALIDADE").toDate(), QDate(2027, 6, 30));
    EXPECT_TRUE(doc.productLog.contains("L123"));
    EXPECT_TRUE(doc.productLog.contains("25.90"));
    // The document is not const because save() fills in the code of the newly created product,
    // which the next query relies on.
    writer().save(doc);
    EXPECT_DOUBLE_EQ(value("select CP_PICMS from C000026 where CODPRODUTO = ?",
                           {doc.note.items[2].text("CODPRODUTO")})
                         .toDouble(),
                     7.0);
    // The item's codlancamento is the CODIGO of its row in C000032, so the batch can be followed
    // from item to stored record.
    EXPECT_EQ(value("select LOTE_FABRICACAO from C000032 where CODIGO = ?",
                    {doc.note.items[2].codlancamento()})
                  .toString(),
              "L123");
}

TEST_F(ImportReaderTest, TheSuppliersCodeTicksAsBarcodeForTheUnknownItems)
{
    nfeimport::ImportOptions options;
    // Without this option item 1 gets a generated barcode and item 3 keeps the 7896004000015 of
    // the file.
    options.useSupplierCode = true;
    const ImportDocument doc = read(importFixture(), options);
    EXPECT_EQ(doc.note.items[0].text("CODBARRA"), "ABC123");
    EXPECT_EQ(doc.note.items[1].text("CODBARRA"), "7891000100103"); // matched: its own
    EXPECT_EQ(doc.note.items[2].text("CODBARRA"), "XYZ9");
}

TEST_F(ImportReaderTest, AProductOfTheSuppliersCodeTableWinsAndAGoneOneLeavesTheItemUnmatched)
{
    // The first read registers the supplier, whose code the rows of FORNECEDOR_CODIGO below need.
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
    // The same file can be read again and again here because nothing is saved; after a save() the
    // note would be refused as already imported.
    const ImportDocument gone = read();
    EXPECT_TRUE(gone.note.items[0].text("CODPRODUTO").isEmpty());
    sql(QStringLiteral("update FORNECEDOR_CODIGO set CODPRODUTO = '000030' where CODIGO = "
                       "'ABC123'"));
    // Both routes now lead to an existing product, and the code table's 000030 wins over 000040,
    // the product with barcode ABC123.
    EXPECT_EQ(read().note.items[0].text("CODPRODUTO"), "000030");
    sql(QStringLiteral("delete from FORNECEDOR_CODIGO"));
    // "SEM GTIN": the supplier's code as barcode.
    EXPECT_EQ(read().note.items[0].text("CODPRODUTO"), "000040");
}

TEST_F(ImportReaderTest, ASupplierStoredWithOtherMarksIsFoundAndNotRegisteredAgain)
{
    // Digits alone, part of the punctuation, and full punctuation after a leading space: the
    // comparison must not depend on how the CNPJ was typed.
    for (const char *stored : {"99999999999999", "99999999/9999-99", " 99.999.999/9999-99"}) {
        SCOPED_TRACE(stored);
        // Removes the previous pass's row, so that the count of 1 below proves no second supplier
        // was added.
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
    // Gives the refusal's text, or an empty string when the note was read. Other exceptions pass
    // through and fail the test.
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
    // The other key has a correct check digit, so the refusal comes from number and supplier and
    // not from an invalid key.
    EXPECT_EQ(refusal(variant("rekeyed.xml", {{kKey, otherKey}})),
              "Nota Fiscal Já Importada! Verifique!");
    // The one supplier is from the first read; the refused ones added none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000009")), 1);
}

TEST_F(ImportReaderTest, ABrokenFileIsRefusedWithTheReason)
{
    // One file that exists but is cut short, left unsigned, and one path that does not exist. Both
    // must end in the same kind of refusal.
    for (const QString &path :
         {variant("cut.xml", {{"</nfeProc>", ""}, {"</NFe>", "</NFe"}}, false),
          m_folder.filePath("missing.xml")}) {
        try {
            read(path);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const ImportRefused &r) {
            EXPECT_TRUE(r.text().startsWith("XML inválido! Verifique. "))
                << r.text().toStdString();
            // Longer than the fixed opening, so some reason follows it. The wording is left open
            // because it depends on what went wrong.
            EXPECT_GT(r.text().size(), QStringLiteral("XML inválido! Verifique. ").size());
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000009")), 0);
}

// The protocol, the signature and the key say whether the note is the one the authority
// authorised: a note that is not is refused with the reason, and nothing is written.
TEST_F(ImportReaderTest, ADeniedAlteredOrMiskeyedNoteIsRefusedWithItsReason)
{
    // Taken before any read and compared after each case, so that a refusal which leaves something
    // behind is noticed.
    const QString before = footprint();
    // Changed after it was signed: the supplier's signature no longer covers it.
    QFile signedFile(importFixture());
    ASSERT_TRUE(signedFile.open(QIODevice::ReadOnly));
    QByteArray altered = signedFile.readAll();
    // Changed in the bytes of the signed file. A copy made by variant() would carry a signature
    // that matches its new content.
    altered.replace("<vProd>120.00</vProd>", "<vProd>12.00</vProd>");
    const QString alteredPath = m_folder.filePath("altered.xml");
    {
        // The block closes the file, which flushes it before read() opens it.
        QFile out(alteredPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(altered);
    }
    // Valid in itself: the weighted sum is 1025, the remainder by 11 is 2, and 11 - 2 gives the
    // final 9. The bad key below ends in 1 where the rule gives 0.
    const QString otherKey = QStringLiteral("35261299999999999999550010000001231123456799");
    const QString badDigit = QStringLiteral("35261299999999999999550010000001231123456781");
    struct Case
    {
        QString path;
        QString reason;
    };
    // Each case breaks one thing: the authorisation status, the signed content, the key in the
    // protocol, or the check digit. In the protocol case the pattern includes the chNFe tag, so
    // the note's own key stays as it was.
    const Case cases[] = {
        {variant("denied.xml", {{"<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>",
                                 "<cStat>302</cStat><xMotivo>Uso Denegado: Irregularidade "
                                 "fiscal do destinatario</xMotivo>"}}),
         "Uso denegado da NF-e (cStat 302 - Uso Denegado: Irregularidade fiscal do "
         "destinatario): a nota não pode ser importada."},
        {alteredPath, "Assinatura digital da nota inválida: DigestValue não confere. Conteúdo "
                      "de \"infNFe\" foi alterado"},
        {variant("otherprotocol.xml", {{"<chNFe>" + kKey, "<chNFe>" + otherKey}}),
         "A chave do protocolo de autorização (" + otherKey + ") não é a chave da nota (" + kKey
             + ")."},
        {variant("baddigit.xml", {{kKey, badDigit}}),
         "Chave de acesso " + badDigit + " inválida: o dígito verificador não confere."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            // Four "yes" answers are ready, so a reader that asked instead of refusing would get
            // through and fail the test.
            read(c.path, {}, {true, true, true, true});
            ADD_FAILURE() << "read";
        } catch (const ImportRefused &r) {
            EXPECT_EQ(r.text(), c.reason);
        }
        EXPECT_TRUE(m_questions.isEmpty()) << m_questions.join('|').toStdString();
        EXPECT_EQ(footprint(), before);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000009")), 0);
}

// What may be a fault of the supplier's program is asked: a "no" leaves everything as it
// was, a "yes" reads the note.
TEST_F(ImportReaderTest, ANoteWithoutProtocolOrSignatureOrForAnotherShopIsAskedAbout)
{
    // Has to match the fixture's protocol character for character, since it is the pattern whose
    // removal makes the note one without protocol.
    const QString protocol
        = QStringLiteral(
              "<protNFe "
              "versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
              "<chNFe>%1</chNFe><dhRecbto>2026-12-10T10:05:00-03:00</"
              "dhRecbto><nProt>135260000000001"
              "</nProt><digVal>AAAA</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
              "</xMotivo></infProt></protNFe>")
              .arg(kKey);
    struct Case
    {
        QString path;
        QString question;
    };
    // In the last case duplicates 002 and 003 are removed first, so the 56.67 then changed to 1.00
    // is that of the first one. That leaves 1.00 against a total of 170.00.
    const Case cases[] = {
        {variant("noprotocol.xml", {{protocol, QString()}}),
         "Nota sem protocolo de autorização. Importar mesmo assim?"},
        {variant("unsigned.xml", {}, false), "Nota sem assinatura digital. Importar mesmo assim?"},
        {variant("othershop.xml",
                 {{"<CNPJ>11222333000181</CNPJ>", "<CNPJ>11444777000161</CNPJ>"}}),
         "O destinatário da nota (11.444.777/0001-61 - LOJA COMPRADORA LTDA) não é uma empresa "
         "deste banco de dados. Importar mesmo assim?"},
        {variant("oneduplicate.xml",
                 {{"<dup><nDup>002</nDup><dVenc>2027-02-15</dVenc><vDup>56.67</vDup></dup>"
                   "<dup><nDup>003</nDup><dVenc>2027-03-15</dVenc><vDup>56.66</vDup></dup>",
                   QString()},
                  {"<vDup>56.67</vDup>", "<vDup>1.00</vDup>"}}),
         "As duplicatas somam R$ 1,00 e o total da nota é R$ 170,00. Importar mesmo assim?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Taken anew in each pass, as the "yes" read at the end of a pass writes to the database.
        const QString before = footprint();
        m_questions.clear();
        // A "no" ends in ImportCancelled, not ImportRefused: the user stopped, the note was not
        // rejected.
        EXPECT_THROW(read(c.path, {}, {false}), nfeimport::ImportCancelled);
        // Comparing the whole list shows that this was the one question asked, so the cases do not
        // trigger each other's checks.
        EXPECT_EQ(m_questions, QStringList{c.question});
        // With no one to ask, the question is the refusal.
        try {
            // The reader is used directly here, with nothing given to it that could answer a
            // question.
            ImportReader(db(), codes()).read(c.path);
            ADD_FAILURE() << "read without asking";
        } catch (const ImportRefused &r) {
            EXPECT_EQ(r.text(), c.question);
        }
        EXPECT_EQ(footprint(), before);
        EXPECT_EQ(count(QStringLiteral("select count(*) from C000009")), 0);

        m_questions.clear();
        const ImportDocument doc = read(c.path, {}, {true});
        EXPECT_EQ(m_questions, QStringList{c.question});
        EXPECT_EQ(doc.note.items.size(), 3);
        // The "yes" read registered the supplier, and the next pass expects to find none.
        sql(QStringLiteral("delete from C000009"));
    }

    // A note this shop issued itself.
    Row(QStringLiteral("C000004"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("FILIAL"), QStringLiteral("FILIAL"))
        .set(QStringLiteral("CNPJ"), QStringLiteral("99999999999999"))
        .set(QStringLiteral("COD_EMP"), 2)
        .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("localhost:filial"))
        .insert(db());
    // The company row added above holds the issuer's CNPJ as bare digits, so it has to be
    // recognised without its punctuation, although the question shows it formatted.
    m_questions.clear();
    EXPECT_THROW(read(importFixture(), {}, {false}), nfeimport::ImportCancelled);
    EXPECT_EQ(m_questions,
              QStringList{"O emitente da nota (99.999.999/9999-99 - FORNECEDOR NOVO DE "
                          "TESTE LTDA) é esta empresa. Importar mesmo assim?"});
}

TEST_F(ImportReaderTest, BoxesOfAProductEnterTheStockInItsUnitsAtTheirOwnCost)
{
    // Starts with 10 units in stock and a package of 20, the figures the stock check after the
    // save builds on.
    product(QStringLiteral("000040"), QStringLiteral("SUCO DE UVA 1L"))
        .set(QStringLiteral("CODBARRA"), QStringLiteral("7891000200209"))
        .set(QStringLiteral("QTDE_EMBALAGEM"), 20)
        .set(QStringLiteral("PRECOVENDA"), 3.5)
        .set(QStringLiteral("ESTOQUE"), 10.0)
        .insert(db());
    // 12 boxes of 20 units at 38,00 a box: 240 units at 1,90 each.
    ImportDocument doc = read(variant(
        "boxes.xml",
        {{"<cEAN>7896004000015</cEAN>", "<cEAN>7891000200209</cEAN>"},
         {"<uCom>UN</uCom><qCom>3.0000</qCom><vUnCom>10.0000000000</vUnCom><vProd>30.00</vProd>"
          "<cEANTrib>7896004000015</cEANTrib><uTrib>UN</uTrib><qTrib>3.0000</qTrib>"
          "<vUnTrib>10.0000000000</vUnTrib>",
          "<uCom>CX</uCom><qCom>12.0000</qCom><vUnCom>38.0000000000</vUnCom><vProd>456.00</vProd>"
          "<cEANTrib>7891000200209</cEANTrib><uTrib>UN</uTrib><qTrib>240.0000</qTrib>"
          "<vUnTrib>1.9000000000</vUnTrib>"}}));
    const auto &item = doc.note.items[2];
    EXPECT_EQ(item.text("CODPRODUTO"), "000040");
    EXPECT_EQ(item.text("UN_COMPRA"), "CX");
    EXPECT_DOUBLE_EQ(item.number("QTDE"), 12.0);
    EXPECT_DOUBLE_EQ(item.number("UNITARIO"), 38.0);
    // Both sources agree on 20: the note's 240 taxable units over 12 boxes, and the product's
    // QTDE_EMBALAGEM.
    EXPECT_DOUBLE_EQ(item.number("FRACAO"), 20.0);
    // 38.00 a box over 20 units is 1.90, the cost of a unit and not of a box.
    EXPECT_DOUBLE_EQ(item.number("PRECOCUSTO"), 1.9);
    writer().save(doc);
    // 10 in stock plus 12 boxes of 20 units makes 250.
    EXPECT_DOUBLE_EQ(value("select ESTOQUE from C000025 where CODIGO = '000040'").toDouble(),
                     250.0);
    EXPECT_DOUBLE_EQ(value("select PRECOCUSTO from C000025 where CODIGO = '000040'").toDouble(),
                     1.9);
    // The supplier's code of the matched product is kept for the next note.
    EXPECT_EQ(count("select count(*) from FORNECEDOR_CODIGO where CODPRODUTO = '000040' and "
                    "CODIGO = 'XYZ9'"),
              1);
}

TEST_F(ImportReaderTest, TheOriginAndTheSimplesNacionalSituationReachTheItemAndTheNewProduct)
{
    // Item 1 gets the group of a Simples Nacional supplier, which has a CSOSN and no CST. Item 3
    // gets origin 2 in place of 0.
    ImportDocument doc = read(
        variant("origin.xml",
                {{"<ICMS60><orig>0</orig><CST>60</CST></ICMS60>",
                  "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>10.00</vBCSTRet>"
                  "<vICMSSTRet>1.80</vICMSSTRet></ICMSSN500>"},
                 {"<ICMS00><orig>0</orig><CST>00</CST>", "<ICMS10><orig>2</orig><CST>10</CST>"},
                 {"</ICMS00>", "</ICMS10>"}}));
    // CSOSN 500 is stored as its counterpart 60, after the origin digit 0.
    EXPECT_EQ(doc.note.items[0].text("CST"), "060");
    // The first digit is the origin and the other two are the CST: 2 and 10 give 210.
    EXPECT_EQ(doc.note.items[2].text("CST"), "210");
    writer().save(doc);
    // Finds the created product through the supplier's code that save() recorded. Both columns are
    // joined into one text, and if either were null the whole result would be null and match
    // neither expectation.
    const auto situation = [this](const QString &supplierCode) {
        return value("select P.CST || '/' || P.SITUACAO_TRIBUTARIA from C000025 P join "
                     "FORNECEDOR_CODIGO F on F.CODPRODUTO = P.CODIGO where F.CODIGO = ?",
                     {supplierCode})
            .toString();
    };
    EXPECT_EQ(situation("ABC123"), "060/F");
    EXPECT_EQ(situation("XYZ9"), "210/F");
}

TEST_F(ImportReaderTest, LongLegalTextsAreCutOrKeptWholeAndTheNoteIsSaved)
{
    const QString address = QStringLiteral("RODOVIA PRESIDENTE DUTRA KM 225 GALPAO 14 SALA");
    const QString district = QStringLiteral("DISTRITO INDUSTRIAL DO CONDOMINIO EMPRESARIAL SUL");
    const QString lot = QStringLiteral("LT2026-0001-ABCD-XYZ");
    // Guards the test data: the address must exceed its 40 characters and the district its 30, or
    // nothing would be cut and the checks would prove nothing.
    ASSERT_EQ(address.size(), 46);
    ASSERT_EQ(district.size(), 49);
    ASSERT_EQ(lot.size(), 20);
    ImportDocument doc = read(variant(
        "long.xml",
        {{"<xBairro>BRAS</xBairro>", "<xBairro>" + district + "</xBairro>"},
         {"RODOVIA ANHANGUERA KM 20", address},
         {"<indTot>1</indTot></prod><imposto><ICMS><ICMS00>",
          "<indTot>1</indTot><rastro><nLote>" + lot
              + "</nLote><qLote>3.000</qLote><dFab>2026-01-10</dFab><dVal>2027-06-30</dVal>"
                "</rastro><med><cProdANVISA>1234567890123</cProdANVISA><vPMC>25.90</vPMC></med>"
                "</prod><imposto><ICMS><ICMS00>"}}));
    // Descriptive texts cut to their columns, the lot number whole.
    EXPECT_EQ(doc.note.header.text("TRANSP_ENDERECO"), address.left(40));
    EXPECT_EQ(doc.note.items[2].text("LOTE_FABRICACAO"), lot);
    // Already in the table before any save, because the supplier is registered while reading.
    EXPECT_EQ(value("select BAIRRO from C000009").toString(), district.left(30));

    // Any other text too long for its column is refused with the column named.
    ImportDocument tooLong = doc;
    // Eleven characters for a column of 10. Set on a copy, so that the original document can still
    // be saved further down.
    tooLong.note.header.set("TRANSP_PLACA", QStringLiteral("ABC1D234567"));
    try {
        writer().save(tooLong);
        ADD_FAILURE() << "saved";
    } catch (const ImportRefused &r) {
        EXPECT_EQ(r.text(),
                  "O campo TRANSP_PLACA tem 11 caracteres; o banco de dados aceita até 10.");
    }
    // The refusal came before any header was stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000087")), 0);

    writer().save(doc);
    EXPECT_EQ(value("select TRANSP_ENDERECO from C000087").toString(), address.left(40));
    // The whole lot number has to survive in both places: the note's item here and the C000032
    // record below.
    EXPECT_EQ(value("select LOTE_FABRICACAO from C000088 where ITEM = '003'").toString(), lot);
    EXPECT_EQ(value("select LOTE_FABRICACAO from C000032 where CODIGO = ?",
                    {doc.note.items[2].codlancamento()})
                  .toString(),
              lot);
}

// The same note as another program may write it: the same items.
TEST_F(ImportReaderTest, SpacingAndQuotesOfTheFileDoNotChangeTheItems)
{
    const ImportDocument plain = read();
    // Puts the supplier table back as it was, so the second read starts from the same state as the
    // first.
    sql(QStringLiteral("delete from C000009"));
    // Double spaces, single quotes, spaces around the equals sign and a line break inside a tag
    // are all legal XML and mean the same.
    const ImportDocument other = read(
        variant("quoted.xml", {{"<det nItem=\"1\">", "<det  nItem = '1' >"},
                               {"<det nItem=\"2\">", "<det\r\n nItem='2'>"},
                               {"</prod>", "</prod>\r\n  "}}));
    // Stops here if the counts differ, since the loop indexes both lists by the same position.
    ASSERT_EQ(other.note.items.size(), plain.note.items.size());
    for (qsizetype i = 0; i < plain.note.items.size(); ++i) {
        for (const char *column : {"ITEM", "PRODUTO", "QTDE", "UNITARIO", "CST", "CFOP", "TOTAL"})
            EXPECT_EQ(other.note.items[i].value(column), plain.note.items[i].value(column))
                << i << column;
    }
}

TEST_F(ImportReaderTest, AStopDuringTheItemLoopDropsTheWholeDocument)
{
    int seen = 0;
    // The callback's return value says whether to go on. It turns false when done reaches 2,
    // before the last of the three items.
    EXPECT_THROW(nfeimport::ImportReader(db(), codes())
                     .read(importFixture(), {},
                           [&seen](int done, int, const QString &) {
                               seen = done;
                               return done < 2;
                           }),
                 nfeimport::ImportCancelled);
    // Shows that the callback was not called again after it had said stop.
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
    // For this key the sum is 1023, which is 93 times 11, so the remainder is 0 and so is the
    // digit.
    int sum = 0, weight = 2;
    // Starts one past the last character, because the check digit does not take part in its own
    // sum.
    for (auto it = key.rbegin() + 1; it != key.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int byHand = sum % 11 < 2 ? 0 : 11 - sum % 11;
    // Gets the first 43 digits without the check digit, so the function cannot simply hand back
    // the one it was given.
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
    // validate() raises an error on an invalid file, so "valid" is printed only after it has
    // passed.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xmlschema; "
                                 "xmlschema.XMLSchema(sys.argv[1]).validate(sys.argv[2]); "
                                 "print('valid')"),
                  schema, importFixture()});
    ASSERT_TRUE(python.waitForFinished(60000));
    // Just an absent Python module counts as not installed. Any other failure goes on to the next
    // check, where the output is not "valid".
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named"))
        KARDOMIR_MISSING("python3-xmlschema is not installed");
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "valid");
    QProcess xmllint;
    xmllint.start(
        QStringLiteral("xmllint"),
        {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, importFixture()});
    // There is no way round an absent xmllint: when it cannot start, this assertion fails.
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    // xmllint exits with 0 for a file that fits the schema; its own messages are shown otherwise.
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

} // namespace
} // namespace kd::testing
