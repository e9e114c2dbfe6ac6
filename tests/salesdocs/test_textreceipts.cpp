/*
 * Pins the text printouts of a sale to exact bytes and columns. Tests start from walkInSale() or
 * everyKindSale(), alter the context where a limit matters, and pass it to a layout function that
 * returns a TextDocument. Whole documents are compared with golden files through expectGolden();
 * single rows go through textOf(), which drops leading control codes so that text and columns can
 * be compared.
 */
#include "salefixture.h"

#include "salesdocs/printing/continuousorder.h"
#include "salesdocs/printing/textreceipts.h"

#include "platform/textprint/printjob.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kd::salesdocs;
using namespace kd::testing;

namespace {

// The lines of a document as text, prefixes and CR LF removed.
QStringList textOf(const kd::textprint::TextDocument &d)
{
    QStringList out;
    for (QByteArray l : d.lines()) {
        l.chop(2);
        // ESC goes together with the byte after it, which may be a printable letter that would
        // otherwise stay in the text; other control bytes go one at a time. ESC 'E' 0x0E "ABC"
        // becomes "ABC" in two rounds. Codes after the first printable byte remain.
        while (!l.isEmpty() && (uchar(l[0]) < 0x20))
            l.remove(0, l.startsWith('\x1B') ? 2 : 1);
        out << QString::fromLatin1(l);
    }
    return out;
}

} // namespace

TEST(Bobina, WalkInSalePaidInCash)
{
    expectGolden(QStringLiteral("03-bobina-consumidor.prn"), bobina(walkInSale(), 1).bytes());
}

TEST(Bobina, EveryPaymentKindAndThreeInstalments)
{
    expectGolden(QStringLiteral("03-bobina-seis-meios.prn"), bobina(everyKindSale(), 1).bytes());
}

TEST(Bobina, CopiesRepeatTheBodyAndZeroCopiesPrintNothing)
{
    const SalePrintContext v = walkInSale();
    const QByteArray one = bobina(v, 1).bytes();
    EXPECT_EQ(bobina(v, 2).bytes(), one + one);
    EXPECT_TRUE(bobina(v, 0).isEmpty());
}

TEST(Bobina, SerialNumbersTakeTheNameColumnAndWideAmountsFillWithStars)
{
    SalePrintContext v = walkInSale();
    v.itens = {saleItem(1, QStringLiteral("000010"), QStringLiteral("NOTEBOOK GAMER"), 1,
                        1234567.89, QStringLiteral("SN-0123456789ABCDEFGHIJKLMNOPQ"))};
    const QStringList lines = textOf(bobina(v, 1));
    // A missing heading gives -1, which the + 1 turns into 0, so the assertion stops the test
    // before at is used as an index. The item takes the second and third lines under the heading.
    const qsizetype at = lines.indexOf(
                             QStringLiteral("PRODUTO        QTDE.   X   UNITARIO  =  VLR.TOTAL"))
                         + 1;
    ASSERT_GT(at, 0);
    // 30 characters of serial leave 6 for the name.
    EXPECT_EQ(lines[at + 1], QStringLiteral("000010 NOTEBO SN-0123456789ABCDEFGHIJKLMNOPQ"));
    // 1234567.89 does not fit the ten characters of either money column; stars replace it rather
    // than a shortened, wrong amount.
    EXPECT_EQ(lines[at + 2], QStringLiteral("               1,000 UN X ********** = **********"));

    // Forty characters leave nothing for the name. Its two spaces stay and the serial is printed
    // whole, so the line grows from 44 to 48 characters.
    v.itens[0].serial = QString(40, u'S');
    const QStringList wide = textOf(bobina(v, 1));
    EXPECT_EQ(wide[at + 1], QStringLiteral("000010  ") + QString(40, u'S'));
}

TEST(Bobina, PaymentRowsListThePaidKindsInTheirOrder)
{
    SalePrintContext v = walkInSale();
    // The left part is 26 characters wide and the box on the right four rows high. One kind leaves
    // three left halves blank; six kinds run two rows past the box, and those end at the bar.
    EXPECT_EQ(paymentRows(v, ReceiptFamily::Bobina),
              (QStringList{QStringLiteral("Dinheiro .... R$    50,00 | DESCONTO  |      0,00"),
                           QStringLiteral("                          | ACRESCIMO |      0,00"),
                           QStringLiteral("                          |----------------------"),
                           QStringLiteral("                          | T O T A L |     50,00")}));

    v = everyKindSale();
    EXPECT_EQ(paymentRows(v, ReceiptFamily::Bobina),
              (QStringList{QStringLiteral("Dinheiro .... R$    10,00 | DESCONTO  |      5,00"),
                           QStringLiteral("Cheque  Vista R$    20,00 | ACRESCIMO |      5,00"),
                           QStringLiteral("Cheque  Prazo R$    30,00 |----------------------"),
                           QStringLiteral("Cartao Credito R$    40,00| T O T A L |    445,00"),
                           QStringLiteral("Cartao Debito R$    50,00 |"),
                           QStringLiteral("Crediario ....R$   300,00 |")}));

    // Paid with a kind outside the six (an agreement): store credit at 0,00 in row 1.
    v.fechamento = {};
    v.fechamento.rtotal = 80;
    EXPECT_EQ(paymentRows(v, ReceiptFamily::Bobina).first(),
              QStringLiteral("Crediario ... R$     0,00 | DESCONTO  |      0,00"));

    // Cash and credit card.
    v.fechamento.rdinheiro = 30;
    v.fechamento.rcartaocred = 50;
    EXPECT_EQ(paymentRows(v, ReceiptFamily::Bobina),
              (QStringList{QStringLiteral("Dinheiro .... R$    30,00 | DESCONTO  |      0,00"),
                           QStringLiteral("Cartao Credito R$    50,00| ACRESCIMO |      0,00"),
                           QStringLiteral("                          |----------------------"),
                           QStringLiteral("                          | T O T A L |     80,00")}));
    // Here the left part has 23 characters, three fewer than for Bobina, hence the shorter labels.
    EXPECT_EQ(paymentRows(v, ReceiptFamily::BobinaSemFormatacao),
              (QStringList{QStringLiteral("Dinheiro . R$    30,00 | DESCONTO  |      0,00"),
                           QStringLiteral("C.Credito. R$    50,00 | ACRESCIMO |      0,00"),
                           QStringLiteral("                       |----------------------"),
                           QStringLiteral("                       | T O T A L |     80,00")}));
}

TEST(Carta, ThreeItemsFillNineteenRowsAndEndWithTheFormFeed)
{
    const kd::textprint::TextDocument d = cartaContinuo(everyKindSale());
    expectGolden(QStringLiteral("05-carta-tres-itens.prn"), d.bytes());
    EXPECT_EQ(d.lines().last(), QByteArray("\x0C\r\n"));
    // A registered customer is named as on the roll receipts, not by "Retirado por:".
    EXPECT_TRUE(
        textOf(d).contains(QStringLiteral("Cliente...: 000045 JOAO DA SILVA                   ")));
    SalePrintContext many = everyKindSale();
    while (many.itens.size() < 25)
        many.itens.append(many.itens.first());
    // Three items leave 16 of the 19 rows blank. The 22 added items use up that padding first, so
    // the document grows by 22 - 16 = 6 lines, the same as 25 - 19.
    EXPECT_EQ(cartaContinuo(many).lines().size(), d.lines().size() - 16 + 22);
}

TEST(BobinaSemFormatacao, OneCopyOfThePlainRollReceipt)
{
    expectGolden(QStringLiteral("13-bobina-sem-formatacao.prn"),
                 bobinaSemFormatacao(everyKindSale()).bytes());
}

TEST(FormularioContinuo, SeventeenItemsTakeTwoFormsOfThirtyThreeLines)
{
    SalePrintContext v = walkInSale();
    v.itens.clear();
    for (int i = 1; i <= 17; ++i)
        v.itens.append(saleItem(i, QStringLiteral("%1").arg(100 + i, 6, 10, QLatin1Char('0')),
                                QStringLiteral("PRODUTO %1").arg(i), i, 2.5));
    const kd::textprint::TextDocument d = formularioContinuo(v, 1);
    expectGolden(QStringLiteral("11-continuo-17-itens.prn"), d.bytes());
    ASSERT_EQ(d.lines().size(), 66);
    const QStringList lines = textOf(d);
    EXPECT_EQ(lines[25].indexOf(u'*'), 43); // the notice begins at column 44
    EXPECT_TRUE(lines[25].endsWith(QStringLiteral("**** Continua na proxima pagina ****")));
    // The first form names who picks up; the next ones the registered customer.
    EXPECT_TRUE(d.lines()[2].contains("MARIA"));
    EXPECT_TRUE(d.lines()[35].contains("CONSUMIDOR FINAL"));

    // Sixteen is the last count that fits on one form, without the notice.
    v.itens.removeLast();
    const kd::textprint::TextDocument sixteen = formularioContinuo(v, 1);
    expectGolden(QStringLiteral("11-continuo-16-itens.prn"), sixteen.bytes());
    EXPECT_EQ(sixteen.lines().size(), 33);
    EXPECT_FALSE(sixteen.bytes().contains("Continua"));
    EXPECT_TRUE(formularioContinuo(v, 0).isEmpty());
}

TEST(FormularioContinuo, PaymentLineNamesTheKindsAndKeepsEveryInstalment)
{
    SalePrintContext v = everyKindSale();
    // paymentKindsText() takes its kinds from the sale record, whereas the paymentRows() cases
    // above set v.fechamento.
    v.venda = {};
    v.venda.meio_dinheiro = 30;
    v.venda.meio_cartaocred = 50;
    EXPECT_EQ(paymentKindsText(v.venda), QStringLiteral(u"À Vista/Cartão Crédito"));

    v.prestacoes.clear();
    for (int i = 1; i <= 8; ++i)
        v.prestacoes.append({i, QDate(2022, 3, 5).addMonths(i), 10, {}, {}});
    const QStringList lines = textOf(formularioContinuo(v, 1));
    const qsizetype at
        = lines.indexOf(QStringLiteral(
              "                                               ----------- Assinatura ----------"))
          - 3;
    // The kinds fill 27 characters and each instalment 22, six to a row; the last two go to a
    // second row indented by the same 27. In print À becomes a plain A, while ã and é are the
    // single bytes 0x86 and 0x82. The literal is split after 0x82 because the following d is a hex
    // digit and would join the escape.
    EXPECT_EQ(lines[at], QString::fromLatin1("A Vista/Cart\x86o Cr\x82"
                                             "dito     ")
                             + QStringLiteral("05/04/2022 -> 10,00 | 05/05/2022 -> 10,00 | "
                                              "05/06/2022 -> 10,00 | 05/07/2022 -> 10,00 | "
                                              "05/08/2022 -> 10,00 | 05/09/2022 -> 10,00 | "));
    EXPECT_EQ(lines[at + 1],
              QString(27, u' ') + QStringLiteral("05/10/2022 -> 10,00 | 05/11/2022 -> 10,00 | "));
}
