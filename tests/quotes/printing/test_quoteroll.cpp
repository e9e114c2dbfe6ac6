// The quote's roll receipt as the printer gets it, against golden files: eight instalments
// all printed, a remark of 70 characters cut to 24, the feed of BOBINA_SUBIRPAPEL, accents in
// the printer's code page ("ç" as 0x87), and the walk-in customer's empty block.
#include "printtest.h"
#include "quotes/printing/quoteroll.h"
#include "support/golden.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using quotes::printing::QuotePrintData;

// A complete quote built in memory, so these tests need neither a database nor a printer. The
// second test changes a copy of it, and any change here alters the output that both golden files
// are compared with.
QuotePrintData rollQuote()
{
    QuotePrintData d;
    d.quote.codigo = QStringLiteral("000045");
    d.quote.data = QDate(2026, 12, 10);
    // The sums agree: 2 x 500 = 1000 and 1.5 x 156.33, rounded to 234.50, make 1234.50, and taking
    // off the discount of 34.50 leaves 1200.
    d.quote.subtotal = 1234.5;
    d.quote.desconto = 34.5;
    d.quote.acrescimo = 0;
    d.quote.total = 1200;
    d.quote.obs[0] = QStringLiteral("Entrega em domicílio após a confirmação do pagamento pelo "
                                    "cliente ok!!");
    d.quote.obs[1] = QStringLiteral("Garantia de 90 dias");
    // Filled by position: the empty braces hold the places of unused fields, so a member added to
    // or moved in the item type shifts the values after it. The last five numbers run from the
    // quantity and the unit price to the line's total.
    d.quote.items = {{QStringLiteral("001"),
                      QStringLiteral("123"),
                      {},
                      QStringLiteral("CAIXA DE AÇO INOX ç"),
                      {},
                      QStringLiteral("UN"),
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      2,
                      500,
                      0,
                      0,
                      1000},
                     {QStringLiteral("002"),
                      QStringLiteral("124"),
                      {},
                      QStringLiteral("PARAFUSO SEXTAVADO"),
                      {},
                      QStringLiteral("CX"),
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      1.5,
                      156.33,
                      0,
                      0,
                      234.5}};
    // Eight times 150 makes the total of 1200. The numbers run from 000045/1 to 000045/8 and the
    // dates go month by month, from 10/12/2026 to 10/07/2027.
    for (int i = 0; i < 8; ++i)
        d.quote.instalments << quotes::QuoteInstalment{
            i + 1, 150, QStringLiteral("000045/%1").arg(i + 1),
            i == 0 ? QStringLiteral("DINHEIRO") : QStringLiteral("CARTEIRA"),
            QDate(2026, 12, 10).addMonths(i)};
    d.vendedor = QStringLiteral("ANA VENDAS DO BALCÃO");
    d.customer = {QStringLiteral("7"),
                  QStringLiteral("MARIA DA CONCEIÇÃO SOUZA"),
                  QStringLiteral("RUA DAS FLORES, 100"),
                  QStringLiteral("CENTRO"),
                  QStringLiteral("CAMPINAS"),
                  QStringLiteral("SP"),
                  QStringLiteral("13010-000"),
                  QStringLiteral("(19) 3232-0000/(19) 99999-0000/"),
                  QStringLiteral("111.444.777-35"),
                  QStringLiteral("12.345.678-9")};
    d.issuer = {QStringLiteral("LOJA DO JOÃO"), QStringLiteral("AV. BRASIL, 500 - CENTRO"),
                QStringLiteral("CAMPINAS/SP"), QStringLiteral("13010-100"),
                QStringLiteral("(19) 3000-0000")};
    d.hora = QTime(15, 7);
    // One feed line for each unit, which the first test counts at the end of the receipt.
    d.subirPapel = 5;
    return d;
}

TEST(QuoteRoll, EightInstalmentsCutRemarksAccentsAndTheFeed)
{
    const QByteArray bytes = quotes::printing::quoteRoll(rollQuote()).bytes();
    // An empty string means that the bytes match the golden file; otherwise the text returned
    // appears in the test's output.
    EXPECT_EQ(kd::testing::compareWithGolden(fixture(QStringLiteral("orcamento-bobina.prn")),
                                             bytes,
                                             artifactFolder(QStringLiteral("QuoteRoll.Eight"))),
              QString());
    // The capital Ç has a code of its own, 0x80, apart from the 0x87 of the small one.
    EXPECT_TRUE(bytes.contains("CAIXA DE A\x80O INOX \x87"));
    // The remark keeps its first 24 characters beside the totals.
    EXPECT_TRUE(bytes.contains("Entrega em domic\xA1lio ap\xA2| DESCONTO  |"));
    // The last lines are the feed: the roll-mode sequence alone, five times.
    const QList<QByteArray> lines = bytes.split('\n');
    // The output ends with a line break, so the last element of the split is empty. The five feed
    // lines are therefore elements size-2 to size-6 and the signature is size-7, which needs more
    // than seven elements.
    ASSERT_GT(lines.size(), 7);
    // Splitting at the line feed leaves the carriage return at the end of each element, so the
    // expected bytes include it.
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(lines.at(lines.size() - i), QByteArray("\x0F\x1B\x48\x14\r"));
    EXPECT_EQ(lines.at(lines.size() - 7), QByteArray("\x0F\x1B\x48\x14"
                                                     "                      Assinatura\r"));
}

TEST(QuoteRoll, TheWalkInCustomerPrintsClienteEspecialWithEmptyFields)
{
    QuotePrintData d = rollQuote();
    // Clears the whole customer first, so that only the code and the name set next are filled.
    d.customer = {};
    d.customer.codigo = QStringLiteral("S/CLIE");
    d.customer.nome = QStringLiteral("CLIENTE ESPECIAL");
    // With no feed wanted, the receipt ends without the extra lines that the other test looks for.
    d.subirPapel = 0;
    const QByteArray bytes = quotes::printing::quoteRoll(d).bytes();
    EXPECT_EQ(kd::testing::compareWithGolden(fixture(QStringLiteral("orcamento-bobina-sclie.prn")),
                                             bytes,
                                             artifactFolder(QStringLiteral("QuoteRoll.SClie"))),
              QString());
    EXPECT_TRUE(bytes.contains("Cliente...: S/CLIE CLIENTE ESPECIAL"));
    // An empty address still fills its 39 columns with blanks, so the width of the line does not
    // depend on the customer.
    EXPECT_TRUE(bytes.contains(QByteArray("Endereco..: ") + QByteArray(39, ' ') + "\r\n"));
}

} // namespace
} // namespace kd::testing
