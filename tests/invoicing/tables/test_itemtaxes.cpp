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
    const ItemTaxResult r = ItemTaxes::compute(in);
    EXPECT_DOUBLE_EQ(r.base, 200.0);
    EXPECT_DOUBLE_EQ(r.value, 24.0);
    EXPECT_DOUBLE_EQ(r.pisValue, 1.3);
    EXPECT_DOUBLE_EQ(r.cofinsValue, 6.0);
}

TEST(ItemTaxes, StoredCstLinesAndQuantities)
{
    EXPECT_EQ(ItemTaxes::storedCst(QStringLiteral("060"), QStringLiteral("5656")),
              QStringLiteral("060rep"));
    EXPECT_EQ(ItemTaxes::storedCst(QStringLiteral("060"), QStringLiteral("6656")),
              QStringLiteral("060rep"));
    EXPECT_EQ(ItemTaxes::storedCst(QStringLiteral("060"), QStringLiteral("5102")),
              QStringLiteral("060"));

    const ItemTaxes::Line line = ItemTaxes::line(3, 2.50, 1.00);
    EXPECT_DOUBLE_EQ(line.subtotal, 7.50);
    EXPECT_DOUBLE_EQ(line.total, 6.50);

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
    a.ipi = 10; // the rate
    a.valorIpi = 5;
    a.pisValor = 0.65;
    a.cofinsValor = 3;
    a.outras = 2;
    a.ipiDevVlr = 1.5;
    kd::invoicing::InvoiceItem b;
    b.subtotal = b.total = 50;
    const kd::invoicing::InvoiceTotals t = kd::invoicing::invoiceTotals({a, b}, 12, 3);
    EXPECT_DOUBLE_EQ(t.produtos, 150.0);
    EXPECT_DOUBLE_EQ(t.desconto, 10.0);
    EXPECT_DOUBLE_EQ(t.ipi, 5.0);
    // 150 - 10 + 7.20 + 12 + 3 + 2 + 5 + 1.50
    EXPECT_DOUBLE_EQ(t.totalNota, 170.70);
    EXPECT_EQ(t.itens, 2);
    EXPECT_DOUBLE_EQ(kd::invoicing::invoiceTotals({}, 0, 0).totalNota, 0.0);
}

TEST(PaymentColumn, EachFormGoesToItsColumn)
{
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
