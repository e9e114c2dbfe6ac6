// The delivery note's three text layouts, byte for byte.
#include "deliverynotefixture.h"

#include "platform/textprint/printjob.h"
#include "platform/textprint/printsink.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using salesdocs::fullPageNote;
using salesdocs::halfPageNote;
using salesdocs::rollNote;

// Latin-1 turns each byte into the character with the same code, so byte 0x87 becomes U+0087 and a
// printer line can be compared with an ordinary string literal.
QString lineText(const QByteArray &line)
{
    return QString::fromLatin1(line);
}

TEST(DeliveryNoteLayouts, HalfPageOfNineteenItemsRunsOntoASecondPage)
{
    salesdocs::DeliveryNoteContext note = saleNote(19);
    note.lines[0].produto = QString(70, u'X');
    const textprint::TextDocument doc = halfPageNote(note);
    expectGolden(QStringLiteral("entrega-meia-folha-19-itens.prn"), doc.bytes());

    const QList<QByteArray> &lines = doc.lines();
    ASSERT_EQ(lines.size(), 66);
    // The header carries the bold sale number zero-filled.
    EXPECT_TRUE(lines[0].contains("VENDA NR.: \x1B\x50\x12\x1B\x47\x14"
                                  "000123"));
    // The 70-character description keeps its first 58 characters.
    EXPECT_EQ(lines[8].mid(6 + 7, 58), QByteArray(58, 'X'));
    // The 6 skips the control bytes that open the line and the 7 skips the columns before the
    // description. The unit must therefore start at 6 + 7 + 58 = 71, whatever the length of the
    // description.
    EXPECT_EQ(lines[8].mid(6 + 7 + 58, 2), "UN");
    // The break: "Continua" from column 44, five bare lines, the header again.
    const QByteArray continua = lines[27].mid(6);
    // indexOf counts from 0, so 43 is column 44 once the 6 control bytes are cut off.
    EXPECT_EQ(continua.indexOf("****"), 43);
    for (int i = 28; i < 33; ++i)
        EXPECT_EQ(lines[i], "\r\n") << i;
    EXPECT_EQ(lines[33], lines[0]);
    // Page 2: one item line, 17 bare lines, then the end lines.
    EXPECT_TRUE(lines[41].contains("PRODUTO 19"));
    // The item rows of page 2 start at 33 + 8 = 41. With one used, rows 42 to 58 stay bare to keep
    // the end lines in their fixed place.
    for (int i = 42; i < 59; ++i)
        EXPECT_EQ(lines[i], "\r\n") << i;
    // 0x87 is the c with cedilla in the printer's DOS code page. It stands at index 7, right after
    // "Reconhe", because this line carries no control bytes in front.
    EXPECT_EQ(lines[60].at(7), '\x87');
    EXPECT_EQ(lineText(lines[60]),
              QStringLiteral("Reconhe\u0087o que recebi a(s) mercadoria(s) acima relacionada(s) "
                             "em perfeito estado.\r\n"));
}

TEST(DeliveryNoteLayouts, HalfPageOfEighteenItemsIsOnePage)
{
    const textprint::TextDocument doc = halfPageNote(saleNote(18));
    expectGolden(QStringLiteral("entrega-meia-folha-18-itens.prn"), doc.bytes());
    EXPECT_EQ(doc.lines().size(), 33);
    EXPECT_FALSE(doc.bytes().contains("Continua"));
}

TEST(DeliveryNoteLayouts, FullPageHoldsFiftyOneItems)
{
    // One item more than a full page holds, so the note becomes two pages of 66 lines.
    const textprint::TextDocument doc = fullPageNote(saleNote(52));
    expectGolden(QStringLiteral("entrega-folha-inteira-52-itens.prn"), doc.bytes());
    ASSERT_EQ(doc.lines().size(), 132);
    EXPECT_TRUE(doc.lines()[60].contains("**** Continua na proxima pagina ****"));
}

TEST(DeliveryNoteLayouts, RollAvulsaTwiceWithItsPaperFeed)
{
    salesdocs::DeliveryNoteContext note = avulsaNote(3);
    // Of the three items this leaves two to print, hence 2 items times 2 copies in the count of
    // "PRODUTO " below.
    note.lines[1].qtdeEntregue = 0;          // not printed
    note.lines[2].qtdeEntregue = 12345678.5; // wider than its column
    note.copies = 2;
    note.bobinaSubirPapel = 4;
    const textprint::TextDocument doc = rollNote(note);
    expectGolden(QStringLiteral("entrega-bobina-avulsa-2-vias.prn"), doc.bytes());
    const QList<QByteArray> &lines = doc.lines();
    // The copies follow each other in one document, so an even line count split in the middle must
    // give two identical halves.
    ASSERT_EQ(lines.size() % 2, 0);
    const int copy = int(lines.size() / 2);
    EXPECT_EQ(lines.mid(0, copy), lines.mid(copy));
    EXPECT_TRUE(lines[5].contains("GUIA DE ENTREGA - AVULSA  Emis: 07/03/2022 09:05"));
    EXPECT_EQ(doc.bytes().count("PRODUTO "), 2 * 2);
    EXPECT_TRUE(doc.bytes().contains("**********")); // never a cut number
    // indexOf finds the signature of the first copy. The four feed lines after it, one for each
    // unit of bobinaSubirPapel, carry the control bytes but no text, which tells them from the
    // bare line that follows.
    const int assinatura = int(lines.indexOf(QByteArray("\x0F\x1B\x48\x14"
                                                        "                  ASSINATURA\r\n")));
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(lines[assinatura + i], QByteArray("\x0F\x1B\x48\x14\r\n"));
    EXPECT_EQ(lines[assinatura + 5], "\r\n");
}

TEST(DeliveryNoteLayouts, NothingDeliveredPrintsTheFrameWithoutItems)
{
    salesdocs::DeliveryNoteContext note = saleNote(5);
    for (salesdocs::DeliveryLine &line : note.lines)
        line.qtdeEntregue = 0;
    const textprint::TextDocument page = halfPageNote(note);
    expectGolden(QStringLiteral("entrega-meia-folha-nada-entregue.prn"), page.bytes());
    ASSERT_EQ(page.lines().size(), 33);
    // Rows 8 to 25 are the 18 item rows. They are left blank rather than removed, so the page
    // keeps its 33 lines.
    for (int i = 8; i < 26; ++i)
        EXPECT_EQ(page.lines()[i], "\r\n") << i;
    const textprint::TextDocument roll = rollNote(note);
    expectGolden(QStringLiteral("entrega-bobina-nada-entregue.prn"), roll.bytes());
    EXPECT_FALSE(roll.bytes().contains("PRODUTO "));
}

TEST(DeliveryNoteLayouts, NoCopiesOpensAndClosesThePrinterOnly)
{
    salesdocs::DeliveryNoteContext note = saleNote(2);
    note.copies = 0;
    for (int layout : {0, 1, 2}) {
        SCOPED_TRACE(layout);
        // A new sink for each layout, since the open and close counts are expected to be 1 for
        // each document, not summed over the three.
        textprint::CaptureSink sink;
        textprint::printDocument(sink, salesdocs::textNote(note, layout));
        EXPECT_EQ(sink.opens(), 1);
        EXPECT_EQ(sink.closes(), 1);
        EXPECT_TRUE(sink.bytes().isEmpty());
    }
}

} // namespace
} // namespace kd::testing
