// One fixture quote billed through each road, every row it writes compared: the sale's
// store-credit and bank-slip instalments numbered apart, the sale with its invoice and the
// counter moved on, the NF-e invoice's money with and without an item discount, the return
// invoice of a typed number, and the fiscal-coupon sale's item numbers and movement codes.
#include "billingtest.h"

#include <gtest/gtest.h>

#include <functional>

namespace kd::testing {
namespace {

using quotes::billing::BillingContext;
using quotes::billing::BillingOutcome;

// One road's test case, held as data. The lambdas are called from outside the fixture, so whatever
// they use of BillingTest must be public. A road with rows of its own to check needs a new entry
// in kRoads, not a new test body.
struct RoadCase
{
    const char *name;
    // Runs before the context is taken and must leave quote 000100 ready to bill, along with any
    // change to the counter or the customer.
    std::function<void(BillingTest &)> setup;
    std::function<BillingOutcome(const BillingContext &)> bill;
    // Statement, then its rows; "%S" stands for the sale's code.
    QList<std::pair<QString, QStringList>> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in RoadCase's namespace.
// Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const RoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class RoadsTest : public BillingTest, public ::testing::WithParamInterface<RoadCase>
{};

// These statements are namespace-scope objects built in order of definition, and kRoads copies
// them, so they must stay above it. The cash row's date is the register's day, 17/12/2026, while
// the sale is dated 18/12/2026.
const QString kCash = QStringLiteral("select MOVIMENTO, VALOR, CODCONTA, HISTORICO, CODCAIXA, "
                                     "DATA from c000044 order by CODIGO");
// There is no where clause and no ordering, because one sale is expected: a second sale row would
// fail the comparison too.
const QString kSale = QStringLiteral(
    "select CODIGO, DATA, MEIO_DINHEIRO, MEIO_CREDIARIO, NRVENDA, "
    "NUMERO_CUPOM_FISCAL, TOTAL from c000048");
// The coalesce to -1 tells a null EMAIL_ENVIADO from a stored 0 or 1, and the roads differ in
// exactly that. Ordering by CODIGO puts the down payment first, as its code is the bare sale code,
// then BL before CR.
const QString kReceivables = QStringLiteral(
    "select CODIGO, DOCUMENTO, TIPO, VALOR_ORIGINAL, VALOR_ATUAL, SITUACAO, DATA_EMISSAO, "
    "DATA_VENCIMENTO, coalesce(EMAIL_ENVIADO, -1), NUMERO_CUPOM from c000049 order by CODIGO");
const QString kMovements = QStringLiteral(
    "select CUPOM_ITEM, NUMERONOTA, CODNOTA, CODPRODUTO, MOVIMENTO, MOVIMENTO_ESTOQUE, CFOP, "
    "coalesce(CUPOM_MODELO, ''), CUPOM_NUMERO, DATA, PIS, COFINS from c000032 order by "
    "CUPOM_ITEM");
// NFE_SITUACAO is read as -1 when null: the NF-e road stores 3, the return invoice leaves it null.
const QString kInvoice = QStringLiteral(
    "select NUMERO, MODELO_NF, coalesce(NFE_SITUACAO, -1), CFOP, VALOR_PRODUTOS, DESCONTO, "
    "OUTRAS_DESPESAS, TOTAL_NOTA, BASE_CALCULO, VALOR_ICMS, coalesce(NATUREZA, ''), SERIE_NF, "
    "DATA, INF1, INF2, INF3 from c000061");
const QString kInvoiceItems = QStringLiteral("select CODPRODUTO, QTDE, UNITARIO, SUBTOTAL, "
                                             "DESCONTO, TOTAL, CST, ICMS, CFOP, BASE_CALCULO, "
                                             "VALOR_ICMS from c000062 order by ITEM");
// An empty second field means the quote was billed without an invoice.
const QString kQuote = QStringLiteral(
    "select CODVENDA, CODNF from c000056 where CODIGO = '000100'");
const QString kCounter = QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'");

const QString kCustomer = QStringLiteral(" - MARIA SOUZA");

// An empty row list is a check as well: it demands that the statement return nothing. A table that
// a case doesn't list is not checked by it.
const RoadCase kRoads[] = {
    {"SaleNumbersStoreCreditAndBankSlipsApart",
     [](BillingTest &t) {
         // Ten at 10 make 100: 40 in cash and three instalments of 20. The sale books 60 as
         // credit, but cash rows split it into 40 store credit and 20 bank slip. Each kind counts
         // from 01, so the 90-day row is CR/02 although it is the third instalment. The down
         // payment row falls due with the last instalment, 10/04/2023, and has nothing
         // outstanding.
         t.addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 10, 10}},
                    {{QStringLiteral("DINHEIRO"), 40, 0},
                     {QStringLiteral("CARTEIRA"), 20, 30},
                     {QStringLiteral("BOLETO BANCÁRIO"), 20, 60},
                     {QStringLiteral("CARTEIRA"), 20, 90}});
     },
     [](const BillingContext &c) { return quotes::billing::QuoteSale(c).bill("000100"); },
     {{kCash,
       {"3|40|1.01|Venda No. %S" + kCustomer + "|000001|17/12/2026",
        "4|40|1.02|Venda No. %S" + kCustomer + "|000001|17/12/2026",
        "4|20|1.02|Venda BOLETO No. %S" + kCustomer + "|000001|17/12/2026"}},
      {kSale, {"%S|18/12/2026|40|60|%S||100"}},
      {kReceivables,
       {"%S|ENTRADA|CARTEIRA|40|0|2|10/01/2023|10/04/2023|-1|",
        "BL%S/01|BL%S/01|BOLETO BANCÁRIO|20|20|1|10/01/2023|11/03/2023|-1|",
        "CR%S/01|CR%S/01|CARTEIRA|20|20|1|10/01/2023|09/02/2023|-1|",
        "CR%S/02|CR%S/02|CARTEIRA|20|20|1|10/01/2023|10/04/2023|-1|"}},
      {kMovements, {"001|000100|%S|000123|2|-10|5403|||18/12/2026|1.65|7.6"}},
      {kInvoice, {}},
      {kQuote, {"%S|"}}}},
    {"SaleWithInvoiceTakesTheCounterAndCodesItsInstalmentsBare",
     [](BillingTest &t) {
         // Both lines come to 50, so each carries PIS 0.83 (1.65% of 50 is 0.825) and COFINS 3.8.
         // With CST 060 the ICMS base stays 0. One sale yields three CFOPs: 5403 on the movements,
         // 5102 on the invoice and 5405 on its items.
         t.addQuote(QStringLiteral("000100"),
                    {{QStringLiteral("000123"), 5, 10}, {QStringLiteral("000124"), 2, 25}},
                    {{QStringLiteral("DINHEIRO"), 50, 0}, {QStringLiteral("CARTEIRA"), 50, 30}}, 0,
                    0, 1);
     },
     [](const BillingContext &c) {
         BillingContext asked = c;
         // Stands in for the number dialog by accepting the proposal. The counter at 41 gives
         // invoice 000041 and moves on to 42.
         asked.invoiceNumber = [](const QString &proposal) -> std::optional<QString> {
             return proposal;
         };
         return quotes::billing::QuoteSaleWithInvoice(asked).bill("000100");
     },
     {{kCash,
       {"3|50|1.01|Venda No. %S" + kCustomer + "|000001|17/12/2026",
        "4|50|1.02|Venda No. %S" + kCustomer + "|000001|17/12/2026"}},
      {kSale, {"%S|18/12/2026|50|50|%S|000041|100"}},
      {kReceivables,
       {"%S|ENTRADA|CARTEIRA|50|0|2|10/01/2023|09/02/2023|-1|000041",
        "%S/01|%S/01|CARTEIRA|50|50|1|10/01/2023|09/02/2023|-1|000041"}},
      {kMovements,
       {"001|000100|%S|000123|2|-5|5403|NF|000041|18/12/2026|0.83|3.8",
        "002|000100|%S|000124|2|-2|5403|NF|000041|18/12/2026|0.83|3.8"}},
      {kInvoice, {"000041|01|3|5102|100|0|0|100|0|0||1|18/12/2026|||"}},
      {kInvoiceItems,
       {"000123|5|10|50|0|50|060|18|5405|0|0", "000124|2|25|50|0|50|060|18|5405|0|0"}},
      {kCounter, {"42"}},
      {kQuote, {"%S|000041"}}}},
    {"NfeInvoiceSharesTheQuoteDiscountOverItsItems",
     [](BillingTest &t) {
         t.exec(QStringLiteral("update c000004 set NOTAFISCAL = '57'"));
         // The discount of 20 is spread by line value: 150 of 200 takes 15 and 50 takes 5. ICMS at
         // 18% is then charged on the net lines, 24.3 on 135 and 8.1 on 45, adding up to the
         // header's 32.4. With no later instalment, the down payment is due on the quote's own
         // date.
         t.addQuote(QStringLiteral("000100"),
                    {{QStringLiteral("000123"), 10, 15, 0, QStringLiteral("000"), 18},
                     {QStringLiteral("000124"), 1, 50, 0, QStringLiteral("000"), 18}},
                    {{QStringLiteral("DINHEIRO"), 180, 0}}, 20);
     },
     [](const BillingContext &c) { return quotes::billing::QuoteNfeInvoice(c).bill("000100"); },
     {{kInvoice, {"000057|55|3|5102|200|20|0|180|180|32.4|venda|1|18/12/2026|||"}},
      {kInvoiceItems,
       {"000123|10|15|150|15|135|000|18|5102|135|24.3", "000124|1|50|50|5|45|000|18|5102|45|8.1"}},
      {kCounter, {"58"}},
      {kSale, {"%S|18/12/2026|180|0|%S|000057|180"}},
      {kReceivables, {"%S|ENTRADA|DINHEIRO|180|0|2|10/01/2023|10/01/2023|0|000057"}},
      {kQuote, {"%S|000057"}}}},
    {"NfeInvoiceKeepsAnItemDiscountBesideItsShare",
     [](BillingTest &t) {
         t.exec(QStringLiteral("update c000004 set NOTAFISCAL = '57'"));
         // The first line's own discount of 10 comes off before the sharing, so the 20 is spread
         // over 140 and 50. The rows hold 10 + 14.73 = 24.73 and 5.27; the two shares must add up
         // to exactly 20, and the header's discount to 30. ICMS is rounded per line, 22.55 and
         // 8.05, and still meets the header's 30.6.
         t.addQuote(QStringLiteral("000100"),
                    {{QStringLiteral("000123"), 10, 15, 10, QStringLiteral("000"), 18},
                     {QStringLiteral("000124"), 1, 50, 0, QStringLiteral("000"), 18}},
                    {{QStringLiteral("DINHEIRO"), 170, 0}}, 20);
     },
     [](const BillingContext &c) { return quotes::billing::QuoteNfeInvoice(c).bill("000100"); },
     {{kInvoice, {"000057|55|3|5102|200|30|0|170|170|30.6|venda|1|18/12/2026|||"}},
      {kInvoiceItems,
       {"000123|10|15|150|24.73|125.27|000|18|5102|125.27|22.55",
        "000124|1|50|50|5.27|44.73|000|18|5102|44.73|8.05"}}}},
    {"NfeInvoiceNumbersStoreCreditAndBankSlipsInOneRun",
     [](BillingTest &t) {
         // Here the bank slip is BL/03, not BL/01: this road uses one counter for both kinds, and
         // the prefix alone tells them apart. EMAIL_ENVIADO is 0 where the plain sale leaves null.
         t.addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 10, 10}},
                    {{QStringLiteral("DINHEIRO"), 50, 0},
                     {QStringLiteral("CARTEIRA"), 20, 30},
                     {QStringLiteral("CARTEIRA"), 20, 60},
                     {QStringLiteral("BOLETO BANCÁRIO"), 10, 90}});
     },
     [](const BillingContext &c) { return quotes::billing::QuoteNfeInvoice(c).bill("000100"); },
     {{kReceivables,
       {"%S|ENTRADA|DINHEIRO|50|0|2|10/01/2023|10/01/2023|0|000041",
        "BL%S/03|BL%S/03|BOLETO BANCÁRIO|10|10|1|10/01/2023|10/04/2023|0|000041",
        "CR%S/01|CR%S/01|CARTEIRA|20|20|1|10/01/2023|09/02/2023|0|000041",
        "CR%S/02|CR%S/02|CARTEIRA|20|20|1|10/01/2023|11/03/2023|0|000041"}}}},
    {"NfeInvoiceOfAQuoteWithoutCustomerTakesTheOtherStatesCfops",
     [](BillingTest &t) {
         t.addQuote(QStringLiteral("000100"),
                    {{QStringLiteral("000123"), 1, 10, 0, QStringLiteral("000")},
                     {QStringLiteral("000124"), 1, 25}},
                    {{QStringLiteral("DINHEIRO"), 35, 0}});
         // Must follow addQuote, since it changes the quote row just inserted. The CST then picks
         // the CFOP: 000 gives 6102 and the default item gives 6411. The cash history ends after
         // the dash with no name, and no customer gets a last-purchase date.
         t.exec(QStringLiteral("update c000056 set CODCLIENTE = 'S/CLIE'"));
     },
     [](const BillingContext &c) { return quotes::billing::QuoteNfeInvoice(c).bill("000100"); },
     {{QStringLiteral("select CFOP, CODCLIENTE from c000061"), {"6102|S/CLIE"}},
      {QStringLiteral("select CFOP from c000062 order by ITEM"), {"6102", "6411"}},
      {QStringLiteral("select distinct CODCLIENTE from c000032"), {"S/CLIE"}},
      {QStringLiteral("select HISTORICO from c000044"), {"Venda No. %S - "}},
      {QStringLiteral("select count(*) from c000007 where DATA_ULTIMACOMPRA is not null"),
       {"0"}}}},
    {"ReturnInvoiceTakesTheTypedNumberAndWritesOnlyReturns",
     [](BillingTest &t) {
         t.exec(QStringLiteral("update c000004 set NOTAFISCAL = '57'"));
         // The cheque instalment must leave no trace: a return writes no cash and no receivables,
         // and the sale's money fields are 0 beside a total of 20.
         t.addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 2, 10}},
                    {{QStringLiteral("CHEQUE PRÉ-DATADO"), 20, 30}});
     },
     [](const BillingContext &c) {
         // The typed 120 is stored as 000120 and takes the counter from 57 to 121. The three texts
         // land in INF1 to INF3 in the order given.
         return quotes::billing::QuoteReturnInvoice(c).bill(
             "000100", QStringLiteral("120"),
             {QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA"), QStringLiteral("TERCEIRA")});
     },
     {{kCash, {}},
      {kSale, {"%S|18/12/2026|0|0|%S|000120|20"}},
      {kReceivables, {}},
      {kMovements, {"001|000100|%S|000123|22|-2|5403|NF|000120|18/12/2026|0.33|1.52"}},
      {kInvoice, {"000120|01|-1|5202|20|0|0|20|0|0||1|18/12/2026|PRIMEIRA|SEGUNDA|TERCEIRA"}},
      {kInvoiceItems, {"000123|2|10|20|0|20|060|18|5405|0|0"}},
      // The counter never offers a number already used (the typed one included).
      {kCounter, {"121"}},
      {kQuote, {"%S|000120"}}}},
    {"CouponSaleNumbersItemsByPositionAndCodesThemByKind",
     [](BillingTest &t) {
         // Product 000123 appears twice, so item numbers have to come from position, not from the
         // product. The last argument of the third item, 7, becomes its movement code and turns
         // the stock change from -1 to 1. NRVENDA holds the quote's code on this road, not the
         // sale's.
         t.addQuote(QStringLiteral("000100"),
                    {{QStringLiteral("000123"), 1, 10},
                     {QStringLiteral("000124"), 1, 25, 0, QStringLiteral("060"), 18,
                      QStringLiteral("UN"), 1, QStringLiteral("SN1")},
                     {QStringLiteral("000123"), 1, 10, 0, QStringLiteral("060"), 18,
                      QStringLiteral("UN"), 7}},
                    {{QStringLiteral("DINHEIRO"), 20, 0}, {QStringLiteral("CARTEIRA"), 25, 30}});
     },
     [](const BillingContext &c) { return quotes::billing::QuoteCouponSale(c).bill("000100"); },
     {{kSale, {"%S|18/12/2026|20|25|000100||45"}},
      {QStringLiteral("select CUPOM_ITEM, MOVIMENTO, MOVIMENTO_ESTOQUE, SERIAL, PRODUTO from "
                      "c000032 order by CUPOM_ITEM"),
       {"001|2|-1||ITEM 000123", "002|2|-1|SN1|ITEM 000124", "003|7|1||ITEM 000123"}},
      {kReceivables,
       {"%S|ENTRADA|CARTEIRA|20|0|2|10/01/2023|09/02/2023|1|",
        "CR%S/01|CR%S/01|CARTEIRA|25|25|1|10/01/2023|09/02/2023|0|"}},
      {kQuote, {"%S|"}}}},
};

// Runs once for each entry of kRoads, with a fresh fixture each time, so no case sees another's
// rows or counter.
TEST_P(RoadsTest, BillsTheQuoteRowForRow)
{
    const RoadCase &c = GetParam();
    c.setup(*this);
    const BillingOutcome outcome = c.bill(context());
    // Stops here on a refusal and prints its text; comparing rows afterwards would only bury the
    // reason.
    ASSERT_TRUE(outcome.billed) << (outcome.refusal ? outcome.refusal->text.toStdString() : "");
    ASSERT_FALSE(outcome.saleCode.isEmpty());
    for (const auto &[statement, expected] : c.expected) {
        SCOPED_TRACE(statement.toStdString());
        QStringList want;
        // The sale's code is known only after billing, so the placeholder is filled in on a copy;
        // the shared case data stays unchanged.
        for (const QString &row : expected)
            want << QString(row).replace(QStringLiteral("%S"), outcome.saleCode);
        EXPECT_EQ(rows(statement), want);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Roads, RoadsTest, ::testing::ValuesIn(kRoads),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kd::testing
