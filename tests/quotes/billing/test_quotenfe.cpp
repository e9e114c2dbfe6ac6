// The invoice a quote's NF-e road writes is one the invoice list can issue: the NF-e built
// from it by the invoice list's builder, signed, is valid against the shipped schemas (and for
// a second validator), its items' vProd are qCom x vUnCom and its totals agree.
#include "../../invoicing/nfebuild/buildfixture.h"
#include "support/documentrows.h"
#include "support/missing.h"

#include "platform/db/dataset.h"
#include "quotes/billing/quotebilling.h"

#include <QDate>
#include <QRegularExpression>

namespace kd::invoicing::test {
namespace {

// Returns the text of each element with this name in document order, wherever it is nested, so
// item values come before the totals. It matches only opening tags without attributes and content
// without child elements; an empty element gives an empty string.
QStringList tags(const QString &xml, const QString &tag)
{
    QStringList out;
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
    for (auto it = re.globalMatch(xml); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// Tries the import with the same interpreter that validates later. A failed import makes Python
// exit with a nonzero code, which gives false here.
bool xmlschemaInstalled()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import xmlschema")});
    probe.waitForFinished(30000);
    return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

class QuoteNfeTest : public NFeBuildTest
{
protected:
    // Quote 000100 of the fixture's customer: 10 x 15,00 and 1 x 50,00 of CST "000" at 18 %,
    // 20,00 off, paid 100,00 in cash and 80,00 in store credit; the branch's counter at 57.
    QString billQuote()
    {
        // "matching (CODIGO)" overwrites a register 000001 that is already there instead of
        // failing on it. The NOTAFISCAL value set here is the nNF expected in the XML.
        for (const char *sql :
             {"update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000001', 'CAIXA 1', '2026-03-10', 1) matching (CODIGO)",
              "update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02', "
              "CADASTRO_PRODUTO = 'NORMAL'",
              "update c000004 set NOTAFISCAL = '57', CONHECIMENTO = 1"})
            exec(QString::fromUtf8(sql));
        // The amounts have to agree: 10 x 15 + 1 x 50 = 200, less 20 is the TOTAL of 180, and the
        // payments 100 + 80 cover it.
        kd::testing::QuoteRows(db(), QStringLiteral("000100"))
            .dated(QDate(2026, 3, 9))
            .customer(QStringLiteral("000001"))
            .seller(QStringLiteral("000003"))
            .item(QStringLiteral("000001"), QStringLiteral("TECLADO"), 10, 15)
            .itemSet(QStringLiteral("CST"), QStringLiteral("000"))
            .itemSet(QStringLiteral("ALIQUOTA"), 18)
            .item(QStringLiteral("000002"), QStringLiteral("MOUSE"), 1, 50)
            .itemSet(QStringLiteral("CST"), QStringLiteral("000"))
            .itemSet(QStringLiteral("ALIQUOTA"), 18)
            .set(QStringLiteral("DESCONTO"), 20)
            .set(QStringLiteral("TOTAL"), 180)
            .payment(100, QStringLiteral("DINHEIRO"), QDate(2026, 3, 9))
            .payment(80, QStringLiteral("CARTEIRA"), QDate(2026, 4, 9))
            .insert();
        // The context keeps only the address of this dataset, so it must stay alive, and on the
        // row of register 000001, until bill() returns.
        db::Dataset registers(db(), QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        quotes::billing::BillingContext c;
        c.connection = &db();
        c.registers = &registers;
        // One sequence serves every counter, as the name passed in is ignored. It increments
        // first, so the first code is 000501.
        c.codes = [this](const QString &) {
            return QString::number(++m_quoteCodes).rightJustified(6, QLatin1Char('0'));
        };
        c.autenticaCaixa = [](const QString &, int) { return true; };
        c.clock = [this] { return m_now; };
        const quotes::billing::BillingOutcome outcome = quotes::billing::QuoteNfeInvoice(c).bill(
            QStringLiteral("000100"));
        // A fatal assertion can't be used in a function that returns a value, so the caller stops
        // the test on an empty invoice code. The refusal is tested before its text is read because
        // it may be unset.
        EXPECT_TRUE(outcome.billed)
            << (outcome.refusal ? outcome.refusal->text.toStdString() : std::string());
        return outcome.invoiceCode;
    }

    int m_quoteCodes = 500;
};

TEST_F(QuoteNfeTest, TheQuoteInvoiceBuildsAValidNfeWhoseItemsAddUp)
{
    const QString invoice = billQuote();
    ASSERT_FALSE(invoice.isEmpty());
    // The builder reads the same m_now as the billing, so both work at one fixed moment.
    InvoiceNFeBuilder builder(db(), m_fis, [this] { return m_now; });
    builder.setCnpjAuth(QStringLiteral("11222333000181"));
    m_file = builder.Gerar_NFe(invoice);
    ASSERT_FALSE(m_file.isEmpty());
    keepArtifact(m_file);
    const QString xml = readText(m_file);

    const QStringList qCom = tags(xml, QStringLiteral("qCom"));
    const QStringList vUnCom = tags(xml, QStringLiteral("vUnCom"));
    const QStringList vProd = tags(xml, QStringLiteral("vProd"));
    ASSERT_EQ(qCom.size(), 2);
    ASSERT_EQ(vUnCom.size(), 2);
    // The third vProd belongs to the total, so the loop stops at the two items: 10 x 15 gives
    // "150.00" and 1 x 50 gives "50.00". Comparing text also checks the two decimals.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(vProd[i], QString::number(qCom[i].toDouble() * vUnCom[i].toDouble(), 'f', 2))
            << "item " << i + 1;
    // The items, the total, then the bill (whose own discount is none).
    EXPECT_EQ(tags(xml, QStringLiteral("vDesc")), (QStringList{"15.00", "5.00", "20.00", "0.00"}));
    // The discount of 20 is shared by value: 20 x 150 / 200 = 15 and 20 x 50 / 200 = 5. The
    // total's vProd stays gross and comes after those of the items, hence last().
    EXPECT_EQ(tags(xml, QStringLiteral("vProd")).last(), "200.00");
    // 200 gross less the discount of 20, the same sum the two payments make.
    EXPECT_EQ(tags(xml, QStringLiteral("vNF")), QStringList{"180.00"});
    EXPECT_EQ(tags(xml, QStringLiteral("nNF")), QStringList{"57"});
    EXPECT_EQ(tags(xml, QStringLiteral("CFOP")), (QStringList{"6102", "6102"}));
    // One code for each payment, in the quote's order: 01 is cash, 05 is store credit.
    EXPECT_EQ(tags(xml, QStringLiteral("tPag")), (QStringList{"01", "05"}));

    // An empty string means no complaint. The signed file is then in m_signed, which the second
    // validator needs.
    ASSERT_EQ(signAndValidate(), QString());
    const QString signedCopy = keepArtifact(m_signed);
    if (!xmlschemaInstalled())
        KARDOMIR_MISSING("python3-xmlschema is missing: run scripts/setup");
    QProcess tool;
    // With -c the script's own arguments start at argv[1]: first the schema, then the signed XML.
    // validate() raises on an invalid document, so Python exits with a nonzero code.
    tool.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, xmlschema\n"
                               "xmlschema.XMLSchema(sys.argv[1]).validate(sys.argv[2])\n"),
                QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/nfe_v4.00.xsd"), signedCopy});
    // The exit code means nothing until the process has ended, so a timeout stops the test here.
    ASSERT_TRUE(tool.waitForFinished(120000));
    // A Python traceback ends with the error itself, so the tail of the output is what gets shown.
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().right(600).toStdString();
}

} // namespace
} // namespace kd::invoicing::test
