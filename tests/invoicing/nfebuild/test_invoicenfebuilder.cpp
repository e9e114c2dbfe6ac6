/*
 * Checks the NF-e builder from three sides: its rounding helpers alone, one invoice compared with
 * a golden file and verified by outside tools, and tables of variations. Each variation is a pair
 * of functions, one that changes the fixture's rows and one that inspects the XML. The shared test
 * body runs the change, builds, inspects, then applies the rules on totals and signs and validates
 * against the schema, so each case must leave a consistent invoice. A second table holds changes
 * that must stop the build, with the exact message expected and nothing left behind.
 */
#include "buildfixture.h"
#include "invoicing/nfebuild/fiscalrounding.h"
#include "support/missing.h"
#include "totalrules.h"

#include <cctype>
#include <functional>

namespace {

using namespace kd::invoicing;
using namespace kd::invoicing::test;
using kd::text::Decimal4;

QString golden(const QString &name)
{
    return QStringLiteral(KARDOMIR_FIXTURES "/invoicing/") + name;
}

// The first occurrence in the text, or an empty string when the tag is absent, so a missing tag
// fails a comparison instead of crashing.
QString first(const QString &xml, const char *tag)
{
    return tagTexts(xml, QLatin1String(tag)).value(0);
}

// In the order of the text: the items' values come first and the total, where the tag has one,
// last. {"4.50", "4.50", "9.00"} reads as item 1, item 2, total.
QStringList every(const QString &xml, const char *tag)
{
    return tagTexts(xml, QLatin1String(tag));
}

// Debian's own interpreter, where python3-xmlschema installs (another python3 may come first
// on PATH).
bool pythonXmlschemaValid(const QString &file, QString *why)
{
    // With -c the script's own arguments start at sys.argv[1]: the schema, then the note. A
    // rejected note raises in Python, which gives a non-zero exit code and a traceback; only its
    // last 600 characters are kept, since the reason stands at the end.
    QProcess tool;
    tool.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, xmlschema\n"
                               "s = xmlschema.XMLSchema(sys.argv[1])\n"
                               "s.validate(sys.argv[2])\n"),
                QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/nfe_v4.00.xsd"), file});
    tool.waitForFinished(120000);
    *why = QString::fromUtf8(tool.readAllStandardError()).right(600);
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool pythonXmlschemaInstalled()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import xmlschema")});
    probe.waitForFinished(30000);
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

TEST(FiscalRoundingTest, CodesRoundingAndBrazilianNumbers)
{
    using nfebuild::abnt;
    // The code depends on the number alone, so building an invoice again gives the same access
    // key. 57 is the fixture's invoice number.
    EXPECT_EQ(nfebuild::codigoNumerico(1), 3137993);
    EXPECT_EQ(nfebuild::codigoNumerico(57), 78865653);
    EXPECT_EQ(nfebuild::codigoNumerico(123), 85973252);
    struct Case
    {
        double value;
        int decimals;
        Decimal4 expected;
    };
    // Halves go to the even neighbour: 2.345 gives 2.34 but 2.355 gives 2.36, and 1.0005 gives
    // 1.000 but 1.0015 gives 1.002. 2.3451 is past the half and goes up, while the excess in
    // 2.34500001 is too small to count and it is treated as an exact half.
    for (const Case &c : {Case{2.345, 2, Decimal4(2.34)},
                          {2.355, 2, Decimal4(2.36)},
                          {2.3451, 2, Decimal4(2.35)},
                          {2.34500001, 2, Decimal4(2.34)},
                          {-2.345, 2, Decimal4(-2.34)},
                          {3.3333, 2, Decimal4(3.33)},
                          {1.0005, 3, Decimal4(1.0)},
                          {1.0015, 3, Decimal4(1.002)}})
        EXPECT_EQ(abnt(c.value, c.decimals), c.expected) << c.value;
    // The same rule at four decimals: half a unit of 0.0001 goes to 0, one and a half units go to
    // 2.
    EXPECT_EQ(nfebuild::conv4(0.00005), Decimal4());
    EXPECT_EQ(nfebuild::conv4(0.00015), Decimal4::fromUnits(2));
    EXPECT_EQ(nfebuild::brazilian(Decimal4(1234567.5)), QStringLiteral("1.234.567,50"));
    // The last argument false is used here for a number without thousands separators.
    EXPECT_EQ(nfebuild::brazilian(Decimal4(20), 2, false), QStringLiteral("20,00"));
}

TEST_F(NFeBuildTest, TheDifalInvoiceIsTheGoldenNoteSignedAndValid)
{
    const QString xml = build();
    // The whole text is compared, so any change in the order of tags or in formatting shows up
    // here. The checks after it name single values, to tell which rule broke.
    const QString expected = readText(golden(QStringLiteral("nfe-difal.xml")));
    EXPECT_EQ(xml, expected) << "golden differs; written: " << m_file.toStdString();

    // Each item has 50.00 of 200.00, a share of 0.25, or 25.00 of the freight. The 50.00 left over
    // goes to item 1, which ends with 75.00. mid() leaves out the total.
    EXPECT_EQ(every(xml, "vFrete").mid(0, 2), (QStringList{"75.00", "25.00"}));
    EXPECT_EQ(every(xml, "tPag"), (QStringList{"01", "03"}));
    EXPECT_EQ(first(xml, "idDest"), "2");
    EXPECT_EQ(first(xml, "indFinal"), "1");
    EXPECT_EQ(first(xml, "indIEDest"), "9");
    EXPECT_FALSE(xml.contains(QStringLiteral("<veicTransp>")));
    // The DIFAL base is the item's 50.00 plus its plain share of 25.00 for both items: the freight
    // left over on item 1 does not enter it, although it does enter the ICMS base of 125.00.
    EXPECT_EQ(every(xml, "vBCUFDest"), (QStringList{"75.00", "75.00"}));
    // 6% of 75.00 for each item, then the total; the FCP below is 2% of the same base.
    EXPECT_EQ(every(xml, "vICMSUFDest"), (QStringList{"4.50", "4.50", "9.00"}));
    EXPECT_EQ(every(xml, "vFCPUFDest"), (QStringList{"1.50", "1.50", "3.00"}));
    EXPECT_EQ(first(xml, "infCpl"),
              QStringLiteral(";;;;;;** EC 87/2015 DIFAL valor GNRE UF destinatário 100,00% R$ "
                             "9,00, valor GNRE UF remetente 0,00% R$ 0,00, valor FCP R$ 3,00 **"));
    EXPECT_EQ(first(xml, "cNF"), "78865653");
    EXPECT_EQ(brokenTotalRules(xml), QStringList());
    EXPECT_EQ(m_fis.NotasFiscais().Count(), 1);

    // A rebuild on another day gives the same key and file.
    const QString firstFile = m_file;
    // The number and the issue date come from the stored row, so the clock must not find its way
    // into the key or the file name.
    m_now = m_now.addDays(3);
    build();
    EXPECT_EQ(m_file, firstFile);

    // Fatal, because without a signed file the steps below have nothing to verify.
    ASSERT_EQ(signAndValidate(), QString());
    const QString signedCopy = keepArtifact(m_signed);
    // Put beside the signed note so that the signature can be verified again by hand from the
    // artifacts alone.
    QFile::copy(m_pem, QFileInfo(signedCopy).path() + QStringLiteral("/certificado.pem"));
    QProcess xmlsec;
    // The signature refers to infNFe by its Id. Without a schema xmlsec doesn't know that this
    // attribute is an ID, so it has to be told which one to use, or the reference can't be
    // resolved.
    xmlsec.start(QStringLiteral("xmlsec1"),
                 {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"), m_pem,
                  QStringLiteral("--id-attr:Id"),
                  QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), m_signed});
    // The exit code means something only once the process has ended.
    ASSERT_TRUE(xmlsec.waitForFinished(30000));
    EXPECT_EQ(xmlsec.exitCode(), 0) << xmlsec.readAllStandardError().toStdString();
}

// The schema verdict of a second validator that shares nothing with libxml2.
TEST_F(NFeBuildTest, PythonXmlschemaAcceptsTheSignedDifalNote)
{
    if (!pythonXmlschemaInstalled())
        KARDOMIR_MISSING("python3-xmlschema is missing: run scripts/setup");
    build();
    // Validates the signed file rather than the built one, so m_signed must have been written
    // first.
    ASSERT_EQ(signAndValidate(), QString());
    QString why;
    EXPECT_TRUE(pythonXmlschemaValid(m_signed, &why)) << why.toStdString();
}

// One invoice changed as the case says; what the note then holds.
class NFeBuildCasesTest;

// The class is declared ahead of this struct because each needs the other: the functions take the
// fixture, and the fixture takes the struct as its parameter type.
struct BuildCase
{
    const char *name;
    // Runs before the build and may change rows, the clock or cnpjAuth. The items and charges must
    // still add up to TOTAL_NOTA, or the build stops.
    std::function<void(NFeBuildCasesTest &)> change;
    std::function<void(const QString &xml)> expect;
};

// Shows the case's name in GoogleTest's messages; without it the struct would be printed as raw
// bytes.
void PrintTo(const BuildCase &c, std::ostream *os)
{
    *os << c.name;
}

class NFeBuildCasesTest : public NFeBuildTest, public ::testing::WithParamInterface<BuildCase>
{};

// Takes the item by value and returns the changed copy, so calls can be nested inside a list of
// items. baseSub and icmsSub are the tax substitution base and amount.
InvoiceItem withCst(InvoiceItem i, const char *cst, double baseSub = 0, double icmsSub = 0)
{
    i.cst = QString::fromLatin1(cst);
    i.baseSub = baseSub;
    i.icmsSub = icmsSub;
    return i;
}

const QString p1 = QStringLiteral("000001"), p2 = QStringLiteral("000002"),
              p3 = QStringLiteral("000003");

const std::vector<BuildCase> &buildCases()
{
    // Built on the first call and kept. The functions inside use p1 to p3 only when a test runs,
    // long after those are set.
    static const std::vector<BuildCase> cases = {
        {"insurance apportioned, the rest on item 1",
         [](NFeBuildCasesTest &t) {
             // Shares of 0.25: 5.00 each, the first item takes the other 10.00.
             t.setHeader("FRETE", 80.0);
             // Freight 80.00 plus insurance 20.00 keeps the charges at 100.00, so TOTAL_NOTA can
             // stay at 200.00.
             t.setHeader("SEGURO", 20.0);
             t.noPayment();
         },
         [](const QString &xml) {
             EXPECT_EQ(every(xml, "vSeg"), (QStringList{"15.00", "5.00", "20.00"}));
             // 0.25 of 80.00 is 20.00 for each item; the first also takes the remaining 40.00.
             EXPECT_EQ(every(xml, "vFrete"), (QStringList{"60.00", "20.00", "80.00"}));
         }},
        {"other costs over three items",
         [](NFeBuildCasesTest &t) {
             t.setItems({item(p1, 50, 0), item(p2, 50, 0), item(p3, 50, 0)});
             t.setHeader("FRETE", 0.0);
             t.setHeader("OUTRAS_DESPESAS", 10.0);
             // Three items of 50.00 plus the 10.00 of other costs.
             t.setHeader("TOTAL_NOTA", 160.0);
             t.noPayment();
         },
         [](const QString &xml) {
             // A third of 10.00 rounds to 3.33; three of them make 9.99, and the missing cent goes
             // to item 1 so that the items still add up to the total.
             EXPECT_EQ(every(xml, "vOutro"), (QStringList{"3.34", "3.33", "3.33", "10.00"}));
         }},
        {"barcodes of 13, 8 and none",
         [](NFeBuildCasesTest &t) {
             // The third item is worth nothing, so the total of 200.00 still holds with all three
             // barcodes in the note.
             t.setItems({item(p1, 50, 0), item(p2, 50, 0), item(p3, 0, 0)});
             t.noPayment();
         },
         [](const QString &xml) {
             // Only the 13-digit barcode gets through; the 8-digit one gives SEM GTIN, as does the
             // empty one.
             EXPECT_EQ(every(xml, "cEAN"), (QStringList{"7891000315507", "SEM GTIN", "SEM GTIN"}));
             EXPECT_EQ(every(xml, "cEANTrib"), every(xml, "cEAN"));
         }},
        {"IPI -1, 6 and empty",
         [](NFeBuildCasesTest &t) {
             InvoiceItem none = item(p1, 50, 0), other = item(p2, 50, 0), empty = item(p3, 50, 0);
             other.ipiCst = 6;
             empty.ipiCst = 0;
             t.setItems({none, other, empty});
             // Has to come after setItems, which writes the rows anew. It turns the stored 0 into
             // a NULL, the state this case is about.
             t.exec("update c000062 set IPI_CST = null where CODPRODUTO = '000003'");
             t.setHeader("TOTAL_NOTA", 250.0);
             t.noPayment();
         },
         [](const QString &xml) {
             const QStringList dets = blocks(xml, "det");
             // Fatal, to guard the indexing below. It leaves only this function: the checks of the
             // test body still run.
             ASSERT_EQ(dets.size(), 3);
             // -1 gives no IPITrib, 6 gives CST 99, and NULL is taken as CST 50 with the item's
             // 50.00 as base.
             EXPECT_FALSE(dets[0].contains("<IPITrib>"));
             EXPECT_TRUE(dets[1].contains("<IPI><cEnq>999</cEnq><IPITrib><CST>99</CST>"));
             EXPECT_TRUE(dets[2].contains("<IPITrib><CST>50</CST><vBC>50.00</vBC>"));
         }},
        {"CRT 1: CSOSN 500 and 102",
         [](NFeBuildCasesTest &t) {
             t.setBranch("CRT", "1");
             InvoiceItem a = item(p1, 50, 0), b = item(p2, 50, 0);
             a.csosn = "500";
             a.baseSub = 60;
             a.icmsSub = 7.2;
             // The same substitution amounts as on the first item, to show that CSOSN 102 ignores
             // them: its group holds only origin and CSOSN.
             b.csosn = "102";
             b.baseSub = 60;
             b.icmsSub = 7.2;
             t.setItems({a, b});
             t.noPayment();
         },
         [](const QString &xml) {
             const QStringList dets = blocks(xml, "det");
             EXPECT_TRUE(dets[0].contains("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN>"
                                          "<vBCSTRet>60.00</vBCSTRet>"));
             EXPECT_TRUE(
                 dets[1].contains("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"));
             EXPECT_FALSE(xml.contains("EC 87/2015")) << "CRT 1 carries no DIFAL note";
         }},
        {"CRT 3: CST 010, 040 and 060rep",
         [](NFeBuildCasesTest &t) {
             t.setItems({withCst(item(p1, 50, 6), "010", 60, 1.2), withCst(item(p2, 50, 0), "040"),
                         withCst(item(p3, 50, 0), "060rep", 40, 2.5)});
             // 150.00 of items, 100.00 of freight and the 1.20 of substitution tax of the CST 010
             // item. The 2.50 of the 060rep item stays out of the total and out of vST.
             t.setHeader("TOTAL_NOTA", 251.2);
             t.noPayment();
         },
         [](const QString &xml) {
             const QStringList dets = blocks(xml, "det");
             // The stored CST picks the group: 010 gives ICMS10, 040 gives ICMS40 with no amounts,
             // and 060rep gives ICMSST.
             EXPECT_TRUE(dets[0].contains("<ICMS10>")) << dets[0].toStdString();
             EXPECT_EQ(first(dets[0], "vICMSST"), "1.20");
             EXPECT_TRUE(dets[1].contains("<ICMS40><orig>0</orig><CST>40</CST></ICMS40>"));
             EXPECT_TRUE(dets[2].contains("<ICMSST>")) << dets[2].toStdString();
             EXPECT_EQ(first(xml, "vST"), "1.20");
         }},
        {"return of 5 of 10",
         [](NFeBuildCasesTest &t) {
             InvoiceItem r = item(p1, 100, 0);
             r.qtde = 5;
             r.unitario = 20;
             // The quantity of the original purchase; 5 returned out of 10 gives pDevol 50.00.
             r.ipiDevQtd = 10;
             r.ipiDevVlr = 3.5;
             t.setItems({r});
             t.setBranch("CONTRIBUINTE_IPI", "N");
             t.setHeader("TIPO_FINALIDADE", 3);
             // 100.00 of goods, 100.00 of freight and the 3.50 of returned IPI, which counts
             // towards the total.
             t.setHeader("TOTAL_NOTA", 203.5);
             t.noPayment();
         },
         [](const QString &xml) {
             // The stored finality 3 is written as finNFe 4.
             EXPECT_EQ(first(xml, "finNFe"), "4");
             EXPECT_EQ(first(xml, "pDevol"), "50.00");
             EXPECT_EQ(every(xml, "vIPIDevol"), (QStringList{"3.50", "3.50"}));
         }},
        {"imported item with its IBPT rate",
         [](NFeBuildCasesTest &t) {
             kd::testing::Row("IBPT_ALIQUOTAS")
                 .set("NCM", "84713012")
                 .set("ALIQNAC", 10.0)
                 .set("ALIQIMP", 13.45)
                 .insert(t.db());
             InvoiceItem imported = item(p1, 100, 0);
             // Origin 1 selects both import rates: ALIQIMP for the approximate tax and
             // ALIQIMPORTADO for the interstate rate.
             imported.origem = 1;
             t.setItems({imported});
             t.noPayment();
         },
         [](const QString &xml) {
             // 13.45% of the product's 100.00; the freight isn't part of this base.
             EXPECT_EQ(every(xml, "vTotTrib"), (QStringList{"13.45", "13.45"}));
             EXPECT_EQ(first(xml, "pICMSInter"), "4.00");
         }},
        {"no CNPJ authorised to download the XML",
         [](NFeBuildCasesTest &t) { t.cnpjAuth.clear(); },
         [](const QString &xml) { EXPECT_FALSE(xml.contains(QStringLiteral("autXML"))); }},
        {"a company with ISENTO and ten instalments",
         [](NFeBuildCasesTest &t) {
             t.setCustomer("TIPO", 2);
             // ISENTO in the registration gives indIEDest 2, and the company still counts as a
             // final consumer.
             t.setCustomer("RG", "ISENTO");
             t.setCustomer("CPF", "11.444.777/0001-61");
             // The header's count agrees with the ten rows inserted below, whose 20.00 each make
             // the invoice's 200.00.
             t.setHeader("FAT_QTDE_PRESTACAO", 10);
             for (int i = 1; i <= 10; ++i)
                 kd::testing::Row("C000117")
                     .set("CODIGO", QString::number(i))
                     .set("COD_NOTA", "000001")
                     .set("NUMERO", QString::number(i).rightJustified(2, '0'))
                     .set("VENCIMENTO", QDate(2026, 3, 10).addMonths(i).startOfDay())
                     .set("VALOR", 20.0)
                     .insert(t.db());
         },
         [](const QString &xml) {
             EXPECT_EQ(first(xml, "indIEDest"), "2");
             EXPECT_EQ(first(xml, "indFinal"), "1");
             // The stored numbers have two digits and the note's have three: 01 becomes 001.
             EXPECT_EQ(every(xml, "nDup"), (QStringList{"001", "002", "003", "004", "005", "006",
                                                        "007", "008", "009", "010"}));
             EXPECT_EQ(every(xml, "dVenc").size(), 10);
             EXPECT_EQ(every(xml, "vDup"), QStringList(10, QStringLiteral("20.00")));
             EXPECT_EQ(first(xml, "dVenc"), "2026-04-10");
             EXPECT_EQ(every(xml, "dVenc").last(), "2027-01-10");
             EXPECT_EQ(first(xml, "vLiq"), "200.00");
         }},
        {"no freight, two references, no payment",
         [](NFeBuildCasesTest &t) {
             // With customer and branch in the same state the sale is internal: idDest is 1 and no
             // DIFAL group is written.
             t.setCustomer("UF", "PR");
             t.setCustomer("COD_MUNICIPIO_IBGE", "4106902");
             kd::testing::Row("C000010")
                 .set("CODIGO", "000009")
                 .set("NOME", " TRANSPORTES RAPIDO ")
                 .set("CPF", "11.222.333/0001-81")
                 .set("RG", "1234567890")
                 .set("ENDERECO", "RUA A")
                 .set("NUMERO", "9")
                 .set("CIDADE", "CURITIBA")
                 .set("UF", "PR")
                 .insert(t.db());
             t.setHeader("CODTRANSPORTADOR", "000009");
             t.setHeader("FRETE_CONTA", 9);
             for (const char *key : {"41260311222333000181550010000000011031379930",
                                     "41260311222333000181550010000000021000000000"})
                 kd::testing::Row("NFE_COMPLEMENTAR")
                     .set("CODIGO", QString::fromLatin1(key).mid(28, 6))
                     .set("CODNOTA", "000001")
                     .set("NUMNOTA", "000057")
                     .set("CHAVE", key)
                     .insert(t.db());
             t.noPayment();
         },
         [](const QString &xml) {
             EXPECT_EQ(first(xml, "idDest"), "1");
             EXPECT_EQ(first(xml, "modFrete"), "9");
             EXPECT_EQ(first(xml, "xNome").isEmpty(), false);
             // The name loses its surrounding blanks.
             EXPECT_TRUE(xml.contains("<transporta><xNome>TRANSPORTES RAPIDO</xNome><IE>"
                                      "1234567890</IE><xMun>CURITIBA</xMun><UF>PR</UF>"))
                 << xml.toStdString();
             EXPECT_FALSE(xml.contains("<veicTransp>"));
             // Only the first key is referenced; the second, which ends in nine zeros, is left
             // out.
             EXPECT_EQ(every(xml, "refNFe"),
                       QStringList{"41260311222333000181550010000000011031379930"});
             EXPECT_EQ(every(xml, "tPag"), QStringList{"90"});
             EXPECT_FALSE(xml.contains("ICMSUFDest"));
         }},
        {"DIFAL after 2018 on a base of 500.00",
         [](NFeBuildCasesTest &t) {
             t.setItems({item(p1, 500, 0)});
             // Without freight the DIFAL base is the item's 500.00 alone, so the percentages can
             // be read directly from the amounts.
             t.setHeader("FRETE", 0.0);
             t.setHeader("TOTAL_NOTA", 500.0);
             t.noPayment();
         },
         [](const QString &xml) {
             // 6% of 500.00 is 30.00, all of it for the destination; FCP is 2%, or 10.00.
             EXPECT_EQ(every(xml, "vICMSUFDest"), (QStringList{"30.00", "30.00"}));
             // The total leaves out a zero sender share.
             EXPECT_EQ(every(xml, "vICMSUFRemet"), (QStringList{"0.00"}));
             EXPECT_EQ(every(xml, "vFCPUFDest"), (QStringList{"10.00", "10.00"}));
             EXPECT_EQ(first(xml, "pICMSInterPart"), "100.0000");
         }},
        {"DIFAL built in 2018",
         [](NFeBuildCasesTest &t) {
             t.setItems({item(p1, 500, 0)});
             t.setHeader("FRETE", 0.0);
             t.setHeader("TOTAL_NOTA", 500.0);
             t.noPayment();
             // The split follows the build's clock and not the invoice's DATA, which stays in
             // 2026.
             t.m_now = QDateTime(QDate(2018, 6, 1), QTime(9, 0));
         },
         [](const QString &xml) {
             // The 30.00 of DIFAL divided 80 to 20: 24.00 for the destination and 6.00 for the
             // sender.
             EXPECT_EQ(every(xml, "vICMSUFDest"), (QStringList{"24.00", "24.00"}));
             EXPECT_EQ(every(xml, "vICMSUFRemet"), (QStringList{"6.00", "6.00"}));
             EXPECT_EQ(first(xml, "pICMSInterPart"), "80.0000");
         }},
        {"DIFAL of an SP branch in 2018",
         [](NFeBuildCasesTest &t) {
             t.setBranch("UF", "SP");
             t.setBranch("COD_MUNICIPIO_IBGE", "3550308");
             t.setItems({item(p1, 500, 0)});
             t.setHeader("FRETE", 0.0);
             t.setHeader("TOTAL_NOTA", 500.0);
             t.noPayment();
             t.m_now = QDateTime(QDate(2018, 6, 1), QTime(9, 0));
         },
         [](const QString &xml) {
             // For an SP branch the sender's part is written as 0.00 in the item, and with nothing
             // to add up there is no total tag. The 6.00 appears only in the additional
             // information.
             EXPECT_EQ(every(xml, "vICMSUFRemet"), (QStringList{"0.00"}));
             EXPECT_TRUE(first(xml, "infCpl")
                             .contains(QStringLiteral(
                                 "valor GNRE UF destinatário 80,00% R$ 24,00, valor GNRE UF "
                                 "remetente 20,00% R$ 6,00, valor FCP R$ 10,00 **")))
                 << first(xml, "infCpl").toStdString();
         }},
        {"a company with a registration: no DIFAL",
         [](NFeBuildCasesTest &t) {
             t.setCustomer("TIPO", 2);
             // A registration number in place of ISENTO makes the customer a taxpayer: indIEDest 1
             // and indFinal 0, with the number written without its punctuation.
             t.setCustomer("RG", "12.345.678-9");
             t.setCustomer("CPF", "11.444.777/0001-61");
         },
         [](const QString &xml) {
             EXPECT_EQ(first(xml, "indIEDest"), "1");
             EXPECT_EQ(first(xml, "IE").isEmpty(), false);
             EXPECT_TRUE(blocks(xml, "dest").value(0).contains("<IE>123456789</IE>"));
             EXPECT_EQ(first(xml, "indFinal"), "0");
             EXPECT_FALSE(xml.contains("<ICMSUFDest>"));
             // The DIFAL text is written even with no DIFAL due, with 0% for the destination, 100%
             // for the sender and zero amounts.
             EXPECT_TRUE(first(xml, "infCpl")
                             .endsWith(QStringLiteral(
                                 "destinatário 0,00% R$ 0,00, valor GNRE UF remetente 100,00% R$ "
                                 "0,00, valor FCP R$ 0,00 **")));
         }},
        {"a vehicle of the auto-parts trade",
         [](NFeBuildCasesTest &t) {
             // Two switches make the product a vehicle: the company's product register set to
             // PECAS, and CODRECEITA set to SIM on the product.
             t.exec("update c000001 set CADASTRO_PRODUTO = 'PECAS'");
             t.exec("update c000025 set CODRECEITA = 'SIM', VEIC_ESPECIE = 'AUTOMOVEL', "
                    "VEIC_TIPO = 'PASSAGEIRO', VEIC_COD_MARCA = 'FIAT', VEIC_ANO_FABRICACAO = "
                    "2025, VEIC_ANO_MODELO = 2026, VEIC_COR = 'PRATA', VEIC_TIPO_COMBUSTIVEL = "
                    "'FLEX', VEIC_SERIE = 'ABC1D23', VEIC_RENAVAM = '12345678901', VEIC_CHASSI "
                    "= '9BWZZZ377VT004251', VEIC_NUMERO_MOTOR = 'PARTICULAR' where CODIGO = "
                    "'000001'");
             // A vehicle must be the invoice's only item, so the fixture's two give way to one of
             // 100.00.
             t.setItems({item(p1, 100, 12)});
             t.noPayment();
         },
         [](const QString &xml) {
             EXPECT_EQ(blocks(xml, "det").size(), 1);
             // The first three letters of the species, a slash and the type take the place of the
             // product's name, which moves to the additional data.
             EXPECT_EQ(first(xml, "xProd"), "AUT/PASSAGEIRO");
             // The product does have a 13-digit barcode; a vehicle doesn't use it.
             EXPECT_EQ(first(xml, "cEAN"), "SEM GTIN");
             // The plate comes from VEIC_SERIE and the category from VEIC_NUMERO_MOTOR.
             EXPECT_EQ(first(xml, "infAdProd"),
                       "FIAT/TECLADO;Ano: 2025 Mod: 2026;Cor: PRATA;Combustivel: FLEX;Placa: "
                       "ABC1D23;Renavam: 12345678901;Chassi: 9BWZZZ377VT004251;Categoria: "
                       "PARTICULAR");
             EXPECT_FALSE(xml.contains("<ICMSUFDest>"));
             EXPECT_EQ(first(xml, "vFrete"), "100.00");
         }},
        {"CRT 2 fills ICMS as CRT 3, an exempt issuer",
         [](NFeBuildCasesTest &t) {
             t.setBranch("CRT", "2");
             // ISENTO is accepted as the issuer's registration and written as it is; an empty one
             // stops the build.
             t.setBranch("IE", "ISENTO");
         },
         [](const QString &xml) {
             EXPECT_EQ(first(xml, "CRT"), "2");
             EXPECT_TRUE(blocks(xml, "emit").value(0).contains("<IE>ISENTO</IE>"));
             // vBC is the item's 50.00 plus its 75.00 of freight.
             EXPECT_TRUE(
                 blocks(xml, "det")
                     .value(0)
                     .contains(
                         "<ICMS00><orig>0</orig><CST>00</CST><modBC>2</modBC><vBC>125.00</vBC>"));
             EXPECT_FALSE(xml.contains("EC 87/2015")) << "the note is for CRT 3";
         }},
        {"a return without the returned quantity",
         [](NFeBuildCasesTest &t) {
             InvoiceItem r = item(p1, 100, 0);
             // ipiDevQtd is left unset, so there is no quantity to work out a returned percentage
             // from. The whole impostoDevol group is left out and the 3.50 isn't in the total,
             // which stays at 200.00.
             r.ipiDevVlr = 3.5;
             t.setItems({r});
             t.setBranch("CONTRIBUINTE_IPI", "N");
             t.setHeader("TIPO_FINALIDADE", 3);
             t.noPayment();
         },
         [](const QString &xml) {
             EXPECT_EQ(first(xml, "finNFe"), "4");
             EXPECT_FALSE(xml.contains("<impostoDevol>"));
         }},
        {"the payment row's discount and surcharge leave the items' sums",
         [](NFeBuildCasesTest &t) {
             InvoiceItem discounted = item(p1, 50, 15);
             discounted.desconto = 5;
             t.setItems({discounted, item(p2, 50, 9)});
             // 100.00 of items less the item's discount of 5.00, plus 100.00 of freight. The 30.00
             // of the header and the 20.00 and 7.00 of the payment row are there to show that they
             // don't count.
             t.setHeader("TOTAL_NOTA", 195.0);
             t.setHeader("DESCONTO", 30.0);
             // Cash falls by the same 5.00: 145.00 and the card's 50.00 pay 195.00.
             t.exec("update c000061_1 set FORMA_DINHEIRO = 145, DESCONTO = 20, ACRESCIMO = 7, "
                    "TROCO = 0");
         },
         [](const QString &xml) {
             const QString tot = blocks(xml, "ICMSTot").value(0);
             EXPECT_EQ(first(tot, "vDesc"), "5.00");
             EXPECT_EQ(first(tot, "vOutro"), "0.00");
             EXPECT_EQ(first(tot, "vNF"), "195.00");
         }},
    };
    return cases;
}

TEST_P(NFeBuildCasesTest, BuildsValidWithTotalsThatAgree)
{
    const BuildCase &c = GetParam();
    // Must come before build(), which reads the rows as they are at that moment. signAndValidate()
    // comes last because it reloads the file build() wrote.
    c.change(*this);
    const QString xml = build();
    c.expect(xml);
    EXPECT_EQ(brokenTotalRules(xml), QStringList());
    EXPECT_EQ(signAndValidate(), QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, NFeBuildCasesTest, ::testing::ValuesIn(buildCases()),
                         [](const ::testing::TestParamInfo<BuildCase> &info) {
                             // GoogleTest takes no blanks or punctuation in a test name, so only
                             // letters and digits are kept: "IPI -1, 6 and empty" becomes
                             // IPI16andempty. Two names that differ only in punctuation would
                             // collide.
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

struct FailureCase
{
    const char *name;
    std::function<void(NFeBuildTest &)> change;
    // The complete text, accents and amounts included, is compared.
    QString message;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class NFeBuildFailureTest : public NFeBuildTest, public ::testing::WithParamInterface<FailureCase>
{};

// The build stops with a message before anything is written: no note stays, no file.
TEST_P(NFeBuildFailureTest, StopsWithItsMessageAndLeavesNoNoteNorFile)
{
    GetParam().change(*this);
    // Stands in for what a previous build left: a failed build must empty the list too, or a
    // caller could go on to issue the old note.
    m_fis.NotasFiscais().Add(); // a note of an earlier build
    EXPECT_EQ(failure(), GetParam().message);
    EXPECT_EQ(m_fis.NotasFiscais().Count(), 0);
    // The builder's output folder lies inside the fixture's temporary one. If it was never created
    // the listing is empty as well, which passes.
    EXPECT_TRUE(QDir(m_folder.filePath(QStringLiteral("nfe")))
                    .entryList(QDir::Files | QDir::NoDotAndDotDot)
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NFeBuildFailureTest,
    ::testing::Values(
        FailureCase{
            "EmptySeries", [](NFeBuildTest &t) { t.setHeader("SERIE_NF", ""); },
            QStringLiteral("O campo \"Série da nota\" não contém um número válido: \"\"!")},
        FailureCase{"TotalsDisagree", [](NFeBuildTest &t) { t.setHeader("TOTAL_NOTA", 190.0); },
                    QStringLiteral("O total da nota (R$ 190,00) difere do total dos itens (R$ "
                                   "200,00)!")},
        FailureCase{"NoIssuerRegistration", [](NFeBuildTest &t) { t.setBranch("IE", ""); },
                    QStringLiteral("Inscrição Estadual do emitente não informada!")},
        FailureCase{"VehicleWithOtherItems",
                    [](NFeBuildTest &t) {
                        t.exec("update c000001 set CADASTRO_PRODUTO = 'PECAS'");
                        // The fixture's second item is still on the invoice, and that is what the
                        // build objects to.
                        t.exec("update c000025 set CODRECEITA = 'SIM' where CODIGO = '000001'");
                    },
                    QStringLiteral("Nota com veículo deve ter um único item!")},
        FailureCase{"ZeroTotalGivesNoShares",
                    [](NFeBuildTest &t) { t.setHeader("TOTAL_NOTA", 0.0); },
                    QStringLiteral("O total da nota (R$ 0,00) difere do total dos itens (R$ "
                                   "200,00)!")}),
    [](const ::testing::TestParamInfo<FailureCase> &info) {
        // These names are plain letters already and need no filtering.
        return std::string(info.param.name);
    });

} // namespace
