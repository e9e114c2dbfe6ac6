// The pre-printed form's paginator: which row lands on which line of which page, the
// complements kept with their item, the CFOP list and the summary lines.
#include "invoicing/printing/printlines.h"
#include "registers/lookups/reportwindow.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using invoicing::printing::InvoicePrintLines;
using invoicing::printing::PageSettings;
using invoicing::printing::PrintItem;

// Builds one line item whose code is n zero-padded to six digits, so item(7) carries 000007 and
// kinds() can turn it back into 7. Quantity is 1 and the unit price equals the total, which keeps
// the amounts consistent unless a test overrides them.
PrintItem item(int n, const QString &cfop = QStringLiteral("5102"), double total = 10)
{
    PrintItem i;
    i.codproduto = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    i.produto = QStringLiteral("PRODUTO %1").arg(n);
    i.cfop = cfop;
    i.qtde = 1;
    i.unitario = total;
    i.total = total;
    i.icms = 18;
    return i;
}

// Items are numbered from 1, so an item's number is its list index plus one: list[1] is item 2.
QList<PrintItem> items(int n)
{
    QList<PrintItem> list;
    for (int i = 1; i <= n; ++i)
        list << item(i);
    return list;
}

// Each row as a short word: the item's code, "C:" and a complement, "T" the carried-over
// line, "M" the carry-over mark, "S" a subtotal mark, "-" a blank row.
QStringList kinds(const report::RowSet &rows)
{
    // The order of the checks matters: carried-over and mark rows are recognised by their texts
    // before the code is looked at. Whatever matches nothing falls through to toInt(), which drops
    // the zero padding, so 000019 becomes "19" and compares with numbers().
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString produto = rows.at(r, QStringLiteral("PRODUTO")).toString();
        const QString code = rows.at(r, QStringLiteral("CODPRODUTO")).toString();
        if (produto == InvoicePrintLines::kCarriedOver)
            out << QStringLiteral("T");
        else if (rows.at(r, QStringLiteral("TOTAL")).toString() == QLatin1String("TRANSPORTAR")) {
            EXPECT_EQ(rows.at(r, QStringLiteral("TEXTO4")).toString(), "XXXXXXXXXX");
            // TEXTO6 is what tells a subtotal mark from a carry-over mark, so it has to stay null
            // here.
            EXPECT_TRUE(rows.at(r, QStringLiteral("TEXTO6")).isNull());
            out << QStringLiteral("M");
        } else if (rows.at(r, QStringLiteral("TEXTO6")).toString()
                   == QLatin1String("XXXXXXXXXX")) {
            EXPECT_EQ(rows.at(r, QStringLiteral("TEXTO1")).toString(), "XXXXXXXXXX");
            out << QStringLiteral("S");
        } else if (code == QLatin1String("      "))
            out << QStringLiteral("C:") + produto;
        else if (code.isEmpty() && produto.isEmpty())
            out << QStringLiteral("-");
        else
            out << QString::number(code.toInt());
    }
    return out;
}

// Both ends are included; numbers(1, 19) gives nineteen entries.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

QStringList blanks(int n)
{
    return QStringList(n, QStringLiteral("-"));
}

const PageSettings kForm{20, 25, 23, 22};

TEST(InvoicePrintLines, TwentyFiveItemsJumpToASecondPageAfterTheNineteenth)
{
    const report::RowSet rows = InvoicePrintLines(kForm).layout(items(25));
    const QStringList expected = numbers(1, 19) + QStringList{"-", "S", "M", "-", "-", "T"}
                                 + numbers(20, 25) + blanks(12);
    EXPECT_EQ(kinds(rows), expected);
    // The second page's last row is its line 19.
    EXPECT_EQ(rows.rowCount(), 25 + 19 - 1);
}

TEST(InvoicePrintLines, AShortInvoiceIsPaddedToTheLastItemLine)
{
    const report::RowSet rows = InvoicePrintLines(PageSettings{19, 25, 23, 22}).layout(items(3));
    EXPECT_EQ(kinds(rows), numbers(1, 3) + blanks(15));
}

TEST(InvoicePrintLines, AnItemRowHoldsItsFormattedValuesAndLeavesZerosEmpty)
{
    PrintItem zero = item(7);
    zero.qtde = 0;
    PrintItem big = item(8);
    big.qtde = 1234.5;
    big.unitario = 2.25;
    big.total = 2777.63;
    big.icms = 4.5;
    big.classificacaoFiscal = QStringLiteral("61091000");
    big.cst = QStringLiteral("000");
    big.unidade = QStringLiteral("UN");
    big.codgrade = QStringLiteral("000401");
    const report::RowSet rows = InvoicePrintLines(PageSettings{3, 5, 4, 0}).layout({zero, big});
    // A zero quantity prints as nothing, while the IPI rate, left unset by this test, is expected
    // as "0" further down.
    EXPECT_EQ(rows.at(0, QStringLiteral("QTDE")).toString(), QString());
    EXPECT_EQ(rows.at(0, QStringLiteral("TOTAL")).toString(), "10,00");
    // Decimals differ by column: three for the quantity, four for the unit price, two for the
    // total, with a comma as decimal separator and a point for thousands. The ICMS rate is not
    // padded.
    EXPECT_EQ(rows.at(1, QStringLiteral("QTDE")).toString(), "1.234,500");
    EXPECT_EQ(rows.at(1, QStringLiteral("UNITARIO")).toString(), "2,2500");
    EXPECT_EQ(rows.at(1, QStringLiteral("TOTAL")).toString(), "2.777,63");
    EXPECT_EQ(rows.at(1, QStringLiteral("ICMS")).toString(), "4,5");
    EXPECT_EQ(rows.at(1, QStringLiteral("IPI")).toString(), "0");
    EXPECT_EQ(rows.at(1, QStringLiteral("CF")).toString(), "61091000");
    EXPECT_EQ(rows.at(1, QStringLiteral("STR")).toString(), "000");
    EXPECT_EQ(rows.at(1, QStringLiteral("UN")).toString(), "UN");
    EXPECT_EQ(rows.at(1, QStringLiteral("TEXTO8")).toString(), "5102");
    EXPECT_EQ(rows.at(1, QStringLiteral("TEXTO7")).toString(), "000401");
}

TEST(InvoicePrintLines, ComplementsFollowTheirItemAlsoAfterAPageJump)
{
    QList<PrintItem> list = items(5);
    list[1].complemento = QStringLiteral("LOTE 12\r\n\r\nVALIDADE 2027");
    // Items 3 and 5 open a page: their complements come with them.
    list[2].complemento = QStringLiteral("COR AZUL");
    // Seventy characters go in and sixty are expected back: a complement is cut to the column, not
    // wrapped onto another row.
    list[4].complemento = QString(70, QLatin1Char('A'));
    const report::RowSet rows = InvoicePrintLines(PageSettings{5, 7, 6, 0}).layout(list);
    EXPECT_EQ(kinds(rows), (QStringList{"1", "2", "C:LOTE 12", "C:VALIDADE 2027", "M", "-", "T",
                                        "3", "C:COR AZUL", "4", "M", "-", "T", "5",
                                        "C:" + QString(60, QLatin1Char('A')), "-"}));
}

TEST(InvoicePrintLines, ComplementsRunningPastThePageMoveTheNextItemOn)
{
    QList<PrintItem> list = items(3);
    list[1].complemento = QStringLiteral("A\nB\nC");
    const report::RowSet rows = InvoicePrintLines(PageSettings{4, 6, 5, 0}).layout(list);
    // Lines 1-5 hold item 1, item 2 and its three complements, past the 4 item lines: item
    // 3 goes to the next page all the same.
    EXPECT_EQ(kinds(rows), (QStringList{"1", "2", "C:A", "C:B", "C:C", "T", "3", "-"}));
}

TEST(InvoicePrintLines, ADiscountRowFollowsTheItemsWithoutTakingALine)
{
    const report::RowSet rows = InvoicePrintLines(PageSettings{5, 7, 6, 0}).layout(items(2), 3.5);
    ASSERT_EQ(rows.rowCount(), 2 + 1 + 2);
    EXPECT_EQ(rows.at(2, QStringLiteral("PRODUTO")).toString(), "D E S C O N T O ");
    EXPECT_EQ(rows.at(2, QStringLiteral("TOTAL")).toString(), "3,50");
    EXPECT_EQ(InvoicePrintLines(PageSettings{5, 7, 6, 0}).layout(items(2)).rowCount(), 4);
}

TEST(InvoicePrintLines, TheCfopListNamesTheFirstAndTheFirstOtherCfop)
{
    struct Case
    {
        QStringList cfops;
        QString list;
    };
    // The cases cover a repeated CFOP, a third distinct one that is dropped, an empty one that is
    // skipped, and a list without items.
    for (const Case &c :
         {Case{{"5102", "5102", "5405"}, "5102/5405"}, Case{{"5102", "5405", "6102"}, "5102/5405"},
          Case{{"5102", "", "5102"}, "5102"}, Case{{}, ""}}) {
        SCOPED_TRACE(c.cfops.join(u',').toStdString());
        QList<PrintItem> list;
        for (const QString &cfop : c.cfops)
            list << item(1, cfop);
        EXPECT_EQ(InvoicePrintLines::cfopList(list), c.list);
    }
}

TEST(InvoicePrintLines, TheInvoiceSummarySharesTheCostsOverTheCfopGroups)
{
    lookups::ReportHeader header;
    header.clear();
    const QList<PrintItem> list = {item(1, "5405", 20), item(2, "5102", 60), item(3, "5405", 30),
                                   item(4, "5102", 40)};
    InvoicePrintLines::writeInvoiceSummary(header, list, 0, 30);
    EXPECT_EQ(header.line(5), " CFOP 5102  = R$ 115,00 /  CFOP 5405  = R$ 65,00 / ");
    EXPECT_EQ(header.line(4), QString());
    EXPECT_EQ(header.line(6), QString());
    EXPECT_EQ(header.line(8), "5405/5102");
    InvoicePrintLines::writeInvoiceSummary(header, list, 1234.5, 0);
    EXPECT_EQ(header.line(4), "DESCONTO INCONDICIONAL : R$ 1.234,50");
}

TEST(InvoicePrintLines, TheMemorandumSummaryHoldsTheTwoFirstCfops)
{
    lookups::ReportHeader header;
    header.clear();
    InvoicePrintLines::writeMemorandumSummary(
        header, {item(1, "7101", 100), item(2, "7101", 50.5), item(3, "7102", 25)}, 0);
    EXPECT_EQ(header.line(8), "7101/7102");
    EXPECT_EQ(header.line(5), "SUB-TOTAL DO CFOP 7101 = R$ 150,50");
    EXPECT_EQ(header.line(6), "SUB-TOTAL DO CFOP 7102 = R$ 25,00");
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("VALOR1")).toDouble(), 150.5);
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("VALOR2")).toDouble(), 25);

    // The same header is reused on purpose of the checks below: with one CFOP, the second subtotal
    // and VALOR2 left by the previous call must be reset.
    InvoicePrintLines::writeMemorandumSummary(header, {item(1, "7101", 100)}, 3);
    EXPECT_EQ(header.line(8), "7101");
    EXPECT_EQ(header.line(6), QString());
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("VALOR2")).toDouble(), 0);
    EXPECT_EQ(header.line(4), "DESCONTO INCONDICIONAL : R$ 3,00");
}

} // namespace
} // namespace kd::testing
