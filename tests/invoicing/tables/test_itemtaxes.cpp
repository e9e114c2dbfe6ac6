/*
 * Checks the arithmetic of invoice items without a database: the taxes of one item, the stored
 * CST, line amounts, the totals of a whole note and the payment column for each form. Most tests
 * run a table of inputs and expected values, labelling each row so that a failure names it. Item
 * taxes are computed one item at a time, while the note's totals work on the list of items and
 * round only after adding.
 */
#include "invoicing/tables/invoicerecords.h"
#include "invoicing/tables/itemtaxes.h"

#include <gtest/gtest.h>

namespace {

using kd::invoicing::ItemTaxes;
using kd::invoicing::ItemTaxInput;
using kd::invoicing::ItemTaxResult;

struct TaxCase
{
    const char *name;
    ItemTaxInput in;
    double base, value, stBase, stValue, outras;
};

TEST(ItemTaxes, TheRulesOfANormalRegimeBranch)
{
    // Sets only the fields these cases vary; the regime flag and the PIS and COFINS rates keep
    // their defaults.
    const auto in = [](double total, double rate, double reduction, const char *cst,
                       const char *cfop, double mva = 0, bool substitute = false) {
        ItemTaxInput i;
        i.total = total;
        i.rate = rate;
        i.reduction = reduction;
        i.cst = QString::fromLatin1(cst);
        i.cfop = QString::fromLatin1(cfop);
        i.mva = mva;
        i.substitute = substitute;
        return i;
    };
    // For 17 % less 5, the base is 100 - 5 % = 95.00 and the tax 95 × 17 % = 16.15. At rate 0 the
    // total goes to outras for CFOP 6114 but not for 5102. With CST 060, a 40 % MVA on 100 gives a
    // substitution base of 40.00 and 7.20 at 18 %; in the row with CST 010 and no reduction the
    // base is the whole 100.00. CST 070 without the substitute flag gives zero throughout, in
    // spite of its rate.
    const TaxCase cases[] = {
        // The reduction lowers the base by its percentage, whatever the rate.
        {"17 % less 5", in(100, 17, 5, "000", "5102"), 95.00, 16.15, 0, 0, 0},
        {"18 % less 10", in(100, 18, 10, "000", "5102"), 90.00, 16.20, 0, 0, 0},
        {"17 % less 20", in(100, 17, 20, "000", "5102"), 80.00, 13.60, 0, 0, 0},
        {"no reduction", in(100, 18, 0, "000", "5102"), 100.00, 18.00, 0, 0, 0},
        {"rate 0 exporting", in(50, 0, 0, "000", "6114"), 0, 0, 0, 0, 50.00},
        {"rate 0 other CFOP", in(50, 0, 0, "000", "5102"), 0, 0, 0, 0, 0},
        {"substitution by MVA", in(100, 18, 100, "060", "5405", 40, true), 0, 0, 40.00, 7.20, 0},
        {"substitution, no reduction", in(100, 18, 0, "010", "5405", 40, true), 0, 0, 100.00,
         18.00, 0},
        {"substitution CST, not a substitute", in(100, 18, 10, "070", "5405", 40, false), 0, 0, 0,
         0, 0},
    };
    for (const TaxCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ItemTaxResult r = ItemTaxes::compute(c.in);
        EXPECT_DOUBLE_EQ(r.base, c.base);
        EXPECT_DOUBLE_EQ(r.value, c.value);
        EXPECT_DOUBLE_EQ(r.stBase, c.stBase);
        EXPECT_DOUBLE_EQ(r.stValue, c.stValue);
        EXPECT_DOUBLE_EQ(r.outras, c.outras);
    }
}

TEST(ItemTaxes, TheSimplifiedRegimeTaxesTheWholeTotalWithPisAndCofins)
{
    ItemTaxInput in;
    in.simples = true;
    in.total = 200;
    in.rate = 12;
    in.reduction = 50; // no effect in this regime
    in.pisRate = 0.65;
    in.cofinsRate = 3;
    // The 50 % reduction would halve the base to 100 under the other regime; here it stays 200,
    // giving 200 × 12 % = 24, 200 × 0.65 % = 1.30 and 200 × 3 % = 6.
    const ItemTaxResult r = ItemTaxes::compute(in);
    EXPECT_DOUBLE_EQ(r.base, 200.0);
    EXPECT_DOUBLE_EQ(r.value, 24.0);
    EXPECT_DOUBLE_EQ(r.pisValue, 1.3);
    EXPECT_DOUBLE_EQ(r.cofinsValue, 6.0);
}

TEST(ItemTaxes, StoredCstLinesAndQuantities)
{
    // The suffix depends on the CFOP as well as the CST: 060 gets it with 5656 and 6656 but stays
    // plain with 5102.
    EXPECT_EQ(ItemTaxes::storedCst(QStringLiteral("060"), QStringLiteral("5656")),
              QStringLiteral("060rep"));
    EXPECT_EQ(ItemTaxes::storedCst(QStringLiteral("060"), QStringLiteral("6656")),
              QStringLiteral("060rep"));
    EXPECT_EQ(ItemTaxes::storedCst(QStringLiteral("060"), QStringLiteral("5102")),
              QStringLiteral("060"));

    // 3 × 2.50 = 7.50, and the discount of 1.00 comes off the line as a whole, not off each unit.
    const ItemTaxes::Line line = ItemTaxes::line(3, 2.50, 1.00);
    EXPECT_DOUBLE_EQ(line.subtotal, 7.50);
    EXPECT_DOUBLE_EQ(line.total, 6.50);

    // 100 / 40 = 2.5. With a zero divisor the result is empty instead of infinite, so a caller has
    // to test it before using it.
    EXPECT_DOUBLE_EQ(ItemTaxes::quantityForTotal(100, 0, 40).value(), 2.5);
    EXPECT_FALSE(ItemTaxes::quantityForTotal(100, 0, 0).has_value());
}

TEST(InvoiceTotals, TheNoteTotalAddsInsuranceAndLeavesPisAndCofinsOut)
{
    kd::invoicing::InvoiceItem a;
    a.subtotal = 100;
    a.desconto = 10;
    a.total = 90;
    a.icmsSub = 7.2;
    // Rate and amount differ on purpose: the total must use the 5 of valorIpi, and adding the rate
    // would show as 10.
    a.ipi = 10; // the rate
    a.valorIpi = 5;
    a.pisValor = 0.65;
    a.cofinsValor = 3;
    a.outras = 2;
    a.ipiDevVlr = 1.5;
    kd::invoicing::InvoiceItem b;
    b.subtotal = b.total = 50;
    const kd::invoicing::InvoiceTotals t = kd::invoicing::invoiceTotals({a, b}, 12, 3);
    EXPECT_DOUBLE_EQ(t.produtos.toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(t.desconto.toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(t.ipi.toDouble(), 5.0);
    // 150 - 10 + 7.20 + 12 + 3 + 2 + 5 + 1.50
    EXPECT_DOUBLE_EQ(t.totalNota.toDouble(), 170.70);
    EXPECT_EQ(t.itens, 2);
    EXPECT_DOUBLE_EQ(kd::invoicing::invoiceTotals({}, 0, 0).totalNota.toDouble(), 0.0);
}

TEST(InvoiceTotals, EachSumIsRoundedOnceAfterTheItemsAreAdded)
{
    using kd::text::Decimal4;
    using kd::text::Money;
    // Describes count identical items; the first three numbers are set on each of them, the rest
    // are expected of the whole note.
    struct Case
    {
        const char *what;
        double subtotalEach, ipiDevEach, pisEach;
        int count;
        Money produtos, totalNota;
        Decimal4 ipiDevolvido, pis;
    };
    // In the third row 2 × 0.0025 = 0.005 is kept, and 20 + 0.005 = 20.005 rounds to 20.01. In the
    // last, 2 × 0.61724 = 1.23448 becomes 1.234; rounding to four places first would give 1.2345
    // and then 1.235.
    const Case cases[] = {
        // Three items of 0,004: each would be no cent, together they are one.
        {"fractions of a cent add up", 0.004, 0, 0, 3, Money(0.01), Money(0.01), Decimal4(0),
         Decimal4(0)},
        {"a half cent of the sum goes up", 0.0025, 0, 0, 2, Money(0.01), Money(0.01), Decimal4(0),
         Decimal4(0)},
        // The returned IPI keeps its third place and the note's total rounds over it.
        {"the returned IPI's third place reaches the total", 10, 0.0025, 0, 2, Money(20.0),
         Money(20.01), Decimal4(0.005), Decimal4(0)},
        {"three places are rounded on the sum, not over four first", 1, 0.61724, 0.41724, 2,
         Money(2.0), Money(3.23), Decimal4(1.234), Decimal4(0.834)},
    };
    for (const Case &c : cases) {
        QList<kd::invoicing::InvoiceItem> items;
        for (int k = 0; k < c.count; ++k) {
            kd::invoicing::InvoiceItem item;
            // Without a discount subtotal and total are equal, so produtos and itensTotal share
            // one expected value below.
            item.subtotal = item.total = c.subtotalEach;
            item.ipiDevVlr = c.ipiDevEach;
            item.pisValor = c.pisEach;
            items << item;
        }
        const kd::invoicing::InvoiceTotals t = kd::invoicing::invoiceTotals(items, 0, 0);
        EXPECT_EQ(t.produtos, c.produtos) << c.what;
        EXPECT_EQ(t.itensTotal, c.produtos) << c.what;
        EXPECT_EQ(t.ipiDevolvido, c.ipiDevolvido) << c.what;
        EXPECT_EQ(t.pis, c.pis) << c.what;
        EXPECT_EQ(t.totalNota, c.totalNota) << c.what;
    }
}

TEST(PaymentColumn, EachFormGoesToItsColumn)
{
    // Letter case and accents do not matter, and "Cheque pré" shows that extra words after the
    // form are accepted. A form without a column of its own, such as BOLETO, goes to FORMA_OUTROS.
    const std::pair<const char *, const char *> cases[] = {
        {"DINHEIRO", "FORMA_DINHEIRO"},
        {"Cheque pré", "FORMA_CHEQUE"},
        {"CARTÃO DE CRÉDITO", "FORMA_CARTAO_CRED"},
        {"cartao de credito", "FORMA_CARTAO_CRED"},
        {"CARTÃO DE DÉBITO", "FORMA_CARTAO_DEB"},
        {"Convênio", "FORMA_CONVENIO"},
        {"CREDIARIO", "FORMA_CREDIARIO"},
        {"BOLETO", "FORMA_OUTROS"},
    };
    for (const auto &[forma, column] : cases)
        EXPECT_EQ(kd::invoicing::paymentColumn(QString::fromUtf8(forma)),
                  QString::fromLatin1(column))
            << forma;
}

} // namespace
