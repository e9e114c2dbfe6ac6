#include "invoicing/legacy/legacydraft.h"

#include <gtest/gtest.h>

namespace kd::invoicing {
namespace {

InvoiceItem taxedItem(double qtde)
{
    InvoiceItem i;
    i.codproduto = QStringLiteral("000040");
    i.codgrade = QStringLiteral("000401");
    i.qtde = qtde;
    i.unitario = 10;
    i.subtotal = 10 * qtde;
    i.desconto = 1;
    i.total = i.subtotal - 1;
    i.baseCalculo = i.total;
    i.valorIcms = i.total * 0.18;
    i.baseSub = 5 * qtde;
    i.icmsSub = 0.9 * qtde;
    i.valorIpi = 0.5 * qtde;
    i.ipiDevVlr = 2;
    i.pisValor = 0.1 * qtde;
    i.cofinsValor = 0.3 * qtde;
    i.pesoBruto = 1.5;
    i.pesoLiquido = 1.25;
    return i;
}

const char *const kAdjusted[] = {
    "VALOR_PRODUTOS", "DESCONTO",        "BASE_CALCULO",        "VALOR_ICMS", "BASE_SUB",
    "ICMS_SUB",       "VALOR_TOTAL_IPI", "VALOR_TOTAL_IPI_DEV", "PIS",        "COFINS",
    "PESO_BRUTO",     "PESO_LIQUIDO",    "TOTAL_NOTA"};

// Changing an item moves the header by the difference only (the returned IPI too), every
// total uses the one formula with ST and services, and deleting gives back exactly what the
// item brought.
TEST(LegacyInvoiceDraft, TheHeaderFollowsItsItemsByDifference)
{
    LegacyInvoiceDraft d = LegacyInvoiceDraft::fresh({});
    d.setText(QStringLiteral("BAIXA_ESTOQUE"), QStringLiteral("S"));
    d.setNumber(QStringLiteral("FRETE"), 10);
    d.setNumber(QStringLiteral("OS_QTDE1"), 2);
    d.setNumber(QStringLiteral("OS_UNIT1"), 15);
    d.recomputeServices();
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("TOTAL_NOTA")), 40.0);
    const QVariantMap empty = d.header;

    d.putItem(taxedItem(2), -1);
    d.putItem(taxedItem(2), 0); // saved again unchanged: nothing is added twice
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_TOTAL_IPI_DEV")), 2.0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_PRODUTOS")), 20.0);
    // 20 + 10 freight + 1 IPI + 2 returned IPI + 1.8 ST + 30 services - 1 discount
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("TOTAL_NOTA")), 63.8);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("PESO_BRUTO")), 3.0);

    d.putItem(taxedItem(3), 0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_PRODUTOS")), 30.0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_TOTAL_IPI")), 1.5);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_TOTAL_IPI_DEV")), 2.0);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("TOTAL_NOTA")), 75.2);
    EXPECT_EQ(d.pendingGrid(), (QMap<QString, double>{{QStringLiteral("000401"), -3.0}}));

    d.removeItem(0);
    for (const char *column : kAdjusted) {
        SCOPED_TRACE(column);
        EXPECT_NEAR(d.number(QString::fromLatin1(column)),
                    empty.value(QString::fromLatin1(column)).toDouble(), 1e-9);
    }
    EXPECT_EQ(d.header.value(QStringLiteral("ITENS")).toInt(), 0);
    EXPECT_TRUE(d.pendingGrid().isEmpty());
}

// A grid cell moves only when the invoice moves stock, by the invoice's direction.
TEST(LegacyInvoiceDraft, GridCellsMoveOnlyWhenTheInvoiceMovesStock)
{
    struct Case
    {
        const char *movimento, *baixa;
        double expected; // 0: no movement
    };
    for (const Case &c :
         {Case{"S", "S", -2}, Case{"E", "S", 2}, Case{"S", "N", 0}, Case{"E", "N", 0}}) {
        SCOPED_TRACE(std::string(c.movimento) + c.baixa);
        LegacyInvoiceDraft d = LegacyInvoiceDraft::fresh({});
        d.setText(QStringLiteral("MOVIMENTO"), QString::fromLatin1(c.movimento));
        d.setText(QStringLiteral("BAIXA_ESTOQUE"), QString::fromLatin1(c.baixa));
        d.putItem(taxedItem(2), -1);
        EXPECT_DOUBLE_EQ(d.pendingGrid().value(QStringLiteral("000401")), c.expected);
    }
}

} // namespace
} // namespace kd::invoicing
