// The shop's closing of a pre-sale: the sale with its commission shares and grid cells, and
// its paper invoices (an exchange's entry and exit) numbered and written in the sale's unit
// of work, then printed on the pre-printed form.
#include "presaletest.h"

#include "invoicing/tables/invoicenumbering.h"
#include "platform/textprint/printsink.h"
#include "platform/ui/modalrunner.h"
#include "presale/presaleclosing.h"
#include "presale/shopinvoice.h"
#include "presale/tfrmprevenda_fechamento_loja.h"
#include "presale/tfrmprevenda_impressao_loja.h"
#include "receivables/tfrmprevenda_contasreceber.h"
#include "support/golden.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace kd;
using namespace kd::testing;
using presale::Tfrmprevenda_fechamento_loja;

namespace {

// Every print of the closing, one after the other.
class AppendSink final : public textprint::PrintSink
{
public:
    // The sinks made for one closing share the fixture's buffer and failure counter, so a failure
    // used up by one print is not repeated by the next.
    AppendSink(QByteArray *bytes, int *failures)
        : m_bytes(bytes)
        , m_failures(failures)
    {
    }
    QString path() const override { return QStringLiteral("LPT1"); }
    bool open(QString *error) override
    {
        // Refuses as many openings as the counter says and then works: with 1 the first print
        // fails and the second succeeds. The buffer is not cleared here, so invoices and bills add
        // up in printing order.
        if (*m_failures > 0) {
            --*m_failures;
            *error = QStringLiteral("impressora desligada");
            return false;
        }
        return true;
    }
    bool write(QByteArrayView bytes, QString *) override
    {
        m_bytes->append(bytes.data(), bytes.size());
        return true;
    }
    bool close(QString *) override { return true; }

private:
    QByteArray *m_bytes;
    int *m_failures;
};

// Names a folder after the running test, so it may be called just from within one.
QString artifacts()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
        .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
}

} // namespace

class ShopClosingTest : public PreSaleTest
{
protected:
    // The base set-up runs first, as the statements below build on its rows. They make a branch
    // that issues invoices (ECF 'S') with its counter at 57, set the page layout, and add the
    // operation codes 5102 for goods going out and 1202 for goods coming back.
    void SetUp() override
    {
        PreSaleTest::SetUp();
        m_modulo->pdv_loja = QStringLiteral("1");
        sql(QStringLiteral(
            "update or insert into c000004 (CODIGO, COD_EMP, CAMINHO_BANCO, FILIAL, NOTAFISCAL, "
            "ECF, "
            "OPTANTE_SIMPLES, OPTANTE_SUPER_SIMPLES) values ('000001', '000001', 'X', 'LOJA', "
            "'57', 'S', 'N', 'N') matching (CODIGO)"));
        sql(QStringLiteral("update c000001 set NF_ITENS_PAGINA = 20, NF_SALTO_PAGINA = 24, "
                           "NF_LINHA_TRANSPORTE = 22, NF_LINHA_SUBTOTAL = 0, "
                           "VENDA_QTDE_VIAS_NOTA = 1, VENDA_PORTA_IMPRESSORA = 'LPT1'"));
        sql(QStringLiteral("insert into c000030 (CFOP, NATUREZA) values ('5102', 'VENDA DE "
                           "MERCADORIA')"));
        sql(QStringLiteral("insert into c000030 (CFOP, NATUREZA) values ('1202', 'DEVOLUCAO DE "
                           "VENDA')"));
    }

    // Pre-sale 000040: A given back (-1 / -40,00), B sold (2 / 100,00), discount 5,00.
    void exchangePreSale()
    {
        // The header has to agree with the items: -40,00 and 100,00 give the subtotal of 60, and
        // the discount of 5 leaves 55.
        preSale(QStringLiteral("000040"), 55)
            .set(QStringLiteral("SUBTOTAL"), 60)
            .set(QStringLiteral("DESCONTO"), 5)
            .insert(db());
        addItem(QStringLiteral("000401"), QStringLiteral("000040"), QStringLiteral("000030"), -1,
                40);
        addItem(QStringLiteral("000402"), QStringLiteral("000040"), QStringLiteral("000031"), 2,
                50);
    }

    // Puts together what the closing window needs from the code alone. The header is read first,
    // because the items and the customer are looked up through it.
    presale::PreSaleContext context(const QString &code)
    {
        presale::PreSaleDesk desk(db());
        presale::PreSaleContext c;
        c.header = desk.header(code);
        c.items = desk.items(c.header);
        c.customer = presale::readCustomer(db(), c.header.codcliente);
        c.dataTexto = c.header.data.date().toString(QStringLiteral("dd/MM/yyyy"));
        return c;
    }

    // Confirms the closing with the prompt's model (None: as pre-selected) and the numbers
    // typed in turn (empty: the proposal).
    Tfrmprevenda_fechamento_loja::Outcome confirm(
        const QString &code, QStringList typed = {},
        std::optional<presale::ShopInvoiceModel> model = std::nullopt,
        const std::function<void(Tfrmprevenda_fechamento_loja &)> &before = {})
    {
        // All the runners are set before confirmar(), which calls them while it runs. They refer
        // to this call's locals, which is fine because the window ends with the call.
        Tfrmprevenda_fechamento_loja w(services(), context(code));
        w.setPromptRunner([&](presale::Tfrmprevenda_impressao_loja &p) {
            // The model is noted after a possible override, so m_prompts holds what was really
            // used. Without an override it shows the window's own choice.
            if (model)
                p.setModel(*model);
            m_prompts << p.model();
            p.imprimir();
        });
        w.setNumberRunner([&](presale::Tfrmprevenda_nf_loja &d) {
            // The proposal is noted before a typed number replaces it.
            m_proposals << d.enf()->text();
            // Takes the typed numbers in turn, one per invoice. Once they run out, or where one is
            // empty, the proposal stands.
            const QString t = typed.isEmpty() ? QString() : typed.takeFirst();
            if (!t.isEmpty())
                d.enf()->setText(t);
            d.confirmar();
        });
        w.setPrintSink([this](const QString &) {
            return std::make_unique<AppendSink>(&m_printed, &m_failures);
        });
        // Runs last, so a test can replace a runner set above or add a hook.
        if (before)
            before(w);
        const auto outcome = w.confirmar();
        // Copied out because the window is gone when this returns.
        m_invoices = w.invoices();
        m_saleCode = w.saleCode();
        return outcome;
    }

    // Reads without a where clause, so it relies on the branch table having a single row.
    QString counter()
    {
        return value(QStringLiteral("select NOTAFISCAL from c000004")).toString();
    }

    // Bytes of all the prints of a test, in the order in which they were sent.
    QByteArray m_printed;
    // How many of the next openings of the printer are to fail.
    int m_failures = 0;
    QStringList m_proposals;
    QList<presale::ShopInvoiceModel> m_prompts;
    QList<presale::ShopInvoice> m_invoices;
    QString m_saleCode;
};

TEST_F(ShopClosingTest, AnExchangeWritesItsEntryAndExitInvoicesWithTheSale)
{
    exchangePreSale();
    // The answers must stand in the order of the questions: the pause between the two invoices
    // comes before the question about the trade bills.
    m_script.answer(dialogs::Button::Ok); // "Pressione [ENTER] ..."
    m_script.answer(dialogs::Button::No); // no trade bills
    ASSERT_EQ(confirm(QStringLiteral("000040")), Tfrmprevenda_fechamento_loja::Outcome::Written);
    // No model was passed, so this shows that a pre-sale with an item given back selects the
    // exchange by itself.
    EXPECT_EQ(m_prompts, QList<presale::ShopInvoiceModel>{presale::ShopInvoiceModel::Exchange});
    EXPECT_EQ(m_proposals, (QStringList{"000057", "000058"}));
    EXPECT_EQ(m_script.calls().at(0).text, Tfrmprevenda_fechamento_loja::nextInvoiceText());

    // The entry takes the 40 given back, without discount or tax. The exit takes the 100 sold,
    // less the whole discount of 5, for a total of 95. Its tax base stays at 100, so the tax is
    // 18.
    EXPECT_EQ(rows(QStringLiteral(
                  "select NUMERO, CFOP, MOVIMENTO, VALOR_PRODUTOS, DESCONTO, TOTAL_NOTA, "
                  "BASE_CALCULO, VALOR_ICMS, CODFILIAL, SITUACAO, SITUACAO_A, SIT, MODELO_NF, "
                  "HORA, coalesce(INF1, '-') from c000061 order by NUMERO")),
              (QStringList{"000057|1202|E|40|0|40|0|0|000001|1|A|N|01|12:00:00|-",
                           "000058|5102|S|100|5|95|100|18|000001|1|A|N|01|12:00:00|-"}));
    // The returned item is stored as -1 in the pre-sale but as 1 on the entry invoice, where the
    // direction is told by the invoice and not by the sign.
    EXPECT_EQ(rows(QStringLiteral(
                  "select n.NUMERO, i.CODPRODUTO, i.QTDE, i.UNITARIO, i.TOTAL, i.CFOP, i.ICMS, "
                  "i.CODLANCAMENTO from c000062 i join c000061 n on n.CODIGO = i.CODNOTA "
                  "order by n.NUMERO")),
              (QStringList{"000057|000030|1|40|40|1202|0|XXXXXX",
                           "000058|000031|2|50|100|5102|18|XXXXXX"}));
    // Two invoices were numbered, 57 and 58, so the next free number is 59.
    EXPECT_EQ(counter(), QStringLiteral("59"));
    // The sale refers to the exit invoice and not to the entry, and keeps the net total of 55.
    EXPECT_EQ(rows(QStringLiteral("select NUMERO_CUPOM_FISCAL, CUPOM_FISCAL, TOTAL from c000048")),
              QStringList{"000058|1|55"});
    // The closed pre-sale is gone, and the fixture's own one is left alone.
    EXPECT_EQ(rows(QStringLiteral("select CODIGO from c000074")), QStringList{"000012"});
    const QString diff = kd::testing::compareWithGolden(
        QStringLiteral(KARDOMIR_FIXTURES "/printing/prevenda-loja-troca.prn"), m_printed,
        artifacts());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

TEST_F(ShopClosingTest, AFaultAfterTheFirstInvoiceLeavesNothing)
{
    exchangePreSale();
    m_script.answer(dialogs::Button::Ok); // the failure
    const auto outcome = confirm(QStringLiteral("000040"), {}, std::nullopt,
                                 [](Tfrmprevenda_fechamento_loja &w) {
                                     // The hook throws from inside the write, so the closing has
                                     // to undo what it has stored up to then.
                                     w.setStepHook([](int step) {
                                         if (step == 100)
                                             throw db::Error(QStringLiteral("falha do teste"));
                                     });
                                 });
    EXPECT_EQ(outcome, Tfrmprevenda_fechamento_loja::Outcome::Failed);
    EXPECT_EQ(m_script.calls().last().text, presale::Tfrmprevenda_fechamento::failureText());
    EXPECT_EQ(count("c000048"), 0);
    EXPECT_EQ(count("c000061"), 0);
    EXPECT_EQ(count("c000062"), 0);
    EXPECT_EQ(count("c000044"), 0);
    // Both pre-sales are still there, the fixture's and the exchange, so the closing can be tried
    // again.
    EXPECT_EQ(count("c000074"), 2);
    // The counter goes back with the rest because it is moved in the same unit of work. Otherwise
    // a failed closing would leave a gap in the numbers.
    EXPECT_EQ(counter(), QStringLiteral("57"));
    // Printing waits for the write to succeed, so no paper carries a number that was never stored.
    EXPECT_TRUE(m_printed.isEmpty());
}

// The branch's one counter moves past a typed number, so that it is never handed out again.
TEST_F(ShopClosingTest, ATypedNumberIsKeptAndTheCounterMovesPastIt)
{
    m_script.answer(dialogs::Button::No);
    // "120" is typed in place of the proposal, stored as 000120, and the counter then stands at
    // 121 and not at 58.
    ASSERT_EQ(confirm(QStringLiteral("000012"), {QStringLiteral("120")}),
              Tfrmprevenda_fechamento_loja::Outcome::Written);
    // The fixture's pre-sale comes to 350, and 18% of that is 63.
    EXPECT_EQ(rows(QStringLiteral("select NUMERO, TOTAL_NOTA, BASE_CALCULO, VALOR_ICMS from "
                                  "c000061")),
              QStringList{"000120|350|350|63"});
    EXPECT_EQ(counter(), QStringLiteral("121"));
    EXPECT_EQ(value(QStringLiteral("select NUMERO_CUPOM_FISCAL from c000048")).toString(),
              QStringLiteral("000120"));
}

TEST_F(ShopClosingTest, ANumberAValidInvoiceHoldsIsRefusedBeforeAnythingIsWritten)
{
    // An invoice of the same branch and model that already has the number about to be typed.
    sql(QStringLiteral(
        "insert into c000061 (CODIGO, CODFILIAL, NUMERO, MODELO_NF, SERIE_NF, "
        "SITUACAO, INDPRES) values ('000900', '000001', '000120', '01', '', 1, 1)"));
    m_script.answer(dialogs::Button::Ok);
    // Editing means that the closing is not over: the user can type another number and confirm
    // again.
    EXPECT_EQ(confirm(QStringLiteral("000012"), {QStringLiteral("120")}),
              Tfrmprevenda_fechamento_loja::Outcome::Editing);
    EXPECT_EQ(m_script.calls().last().text,
              invoicing::NumberTaken(QStringLiteral("000120")).text());
    // The one row is the invoice inserted above.
    EXPECT_EQ(count("c000048"), 0);
    EXPECT_EQ(count("c000061"), 1);
    EXPECT_EQ(counter(), QStringLiteral("57"));
}

TEST_F(ShopClosingTest, PageSettingsThatNeverReachTheJumpAreRefusedBeforeTheWrite)
{
    sql(QStringLiteral("update c000001 set NF_ITENS_PAGINA = 10, NF_SALTO_PAGINA = 8"));
    m_script.answer(dialogs::Button::Ok);
    EXPECT_EQ(confirm(QStringLiteral("000012")), Tfrmprevenda_fechamento_loja::Outcome::Editing);
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Configuração da Nota Fiscal inválida: NF_SALTO_PAGINA menor que "
                             "NF_ITENS_PAGINA!"));
    EXPECT_EQ(count("c000048"), 0);
    // The settings are checked even before the model is asked for.
    EXPECT_TRUE(m_prompts.isEmpty());
}

TEST_F(ShopClosingTest, ABranchWithoutInvoicesAsksNothingAndClosesAtOnce)
{
    // ECF 'N' is what turns the invoices off for the branch. No answer is queued, as no question
    // is expected.
    sql(QStringLiteral("update c000004 set ECF = 'N'"));
    ASSERT_EQ(confirm(QStringLiteral("000012")), Tfrmprevenda_fechamento_loja::Outcome::Written);
    EXPECT_TRUE(m_prompts.isEmpty());
    EXPECT_EQ(count("c000061"), 0);
    EXPECT_EQ(count("c000074"), 0);
    EXPECT_EQ(counter(), QStringLiteral("57"));
}

// Three items of 50, 30 and 20 have commissions of 5, 10 and 2. The first two make up the expected
// 80 and the third the 20. The invoices are switched off, so the sale is seen on its own.
TEST_F(ShopClosingTest, CommissionSharesAndGridCellsGoWithTheSale)
{
    sql(QStringLiteral("update c000004 set ECF = 'N'"));
    addProduct(QStringLiteral("000032"), QStringLiteral("LAPIS"), 50);
    sql(QStringLiteral("update c000025 set COMISSAO = 5 where CODIGO = '000030'"));
    sql(QStringLiteral("update c000025 set COMISSAO = 10 where CODIGO = '000031'"));
    sql(QStringLiteral("update c000025 set COMISSAO = 2 where CODIGO = '000032'"));
    sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, ESTOQUE) values ('000077', "
                       "'000030', 10)"));
    // The surcharge of 7 is set to show that it does not reach the sale, where 0 is expected and
    // the total remains 100.
    preSale(QStringLiteral("000050"), 100).set(QStringLiteral("ACRESCIMO"), 7).insert(db());
    item(QStringLiteral("000501"), QStringLiteral("000050"), QStringLiteral("000030"), 1, 50)
        .set(QStringLiteral("CODGRADE"), QStringLiteral("000077"))
        .insert(db());
    item(QStringLiteral("000502"), QStringLiteral("000050"), QStringLiteral("000031"), 1, 30)
        .set(QStringLiteral("CODGRADE"), QStringLiteral("000099")) // no such cell
        .insert(db());
    addItem(QStringLiteral("000503"), QStringLiteral("000050"), QStringLiteral("000032"), 1, 20);
    ASSERT_EQ(confirm(QStringLiteral("000050")), Tfrmprevenda_fechamento_loja::Outcome::Written);
    EXPECT_EQ(rows(QStringLiteral("select P5, P3, ACRESCIMO, TOTAL, CUPOM_FISCAL from c000048")),
              QStringList{"80|20|0|100|1"});
    // A grid code that has no cell is left null in the sale's item, while the item itself is still
    // sold.
    EXPECT_EQ(rows(QStringLiteral("select CODPRODUTO, coalesce(CODGRADE, '-') from c000032 "
                                  "order by CODPRODUTO")),
              (QStringList{"000030|000077", "000031|-", "000032|-"}));
    // One piece was sold from the cell, so 10 becomes 9. The count after it shows that no cell was
    // created for the unknown code 000099.
    EXPECT_EQ(value(QStringLiteral("select ESTOQUE from c000021")).toDouble(), 9.0);
    EXPECT_EQ(count("c000021"), 1);
    // No last-sale date at the shop.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000025 where DATA_ULTIMAVENDA is not "
                                   "null"))
                  .toInt(),
              0);
}

TEST_F(ShopClosingTest, AFailedPrintKeepsTheInvoiceAndIsOfferedAgain)
{
    // Just the first opening fails, so the second attempt gets through.
    m_failures = 1;
    m_script.answer(dialogs::Button::Ok); // the printer's error
    m_script.answer(dialogs::Button::No); // no trade bills
    // The result is Written although the first print failed: by then the sale is stored, and a
    // printer fault must not undo it.
    ASSERT_EQ(confirm(QStringLiteral("000012")), Tfrmprevenda_fechamento_loja::Outcome::Written);
    // The model prompt, then the reprint prompt.
    EXPECT_EQ(m_prompts.size(), 2);
    EXPECT_EQ(count("c000061"), 1);
    // Moved by one and not by two, as the second print uses the stored invoice again and takes no
    // new number.
    EXPECT_EQ(counter(), QStringLiteral("58"));
    EXPECT_FALSE(m_printed.isEmpty());
}

// The invoices as drafted, without a database.
TEST(ShopInvoices, RatesQuantitiesAndEmptySides)
{
    auto item = [](const char *code, double qtde, double total, double aliquota) {
        presale::PreSaleItem i;
        i.codproduto = QString::fromLatin1(code);
        i.qtde = qtde;
        i.total = total;
        i.aliquota = aliquota;
        return i;
    };
    presale::ShopSaleValues sale;
    // The subtotal and the total are both 180, which is the sum of the four items below.
    sale.subtotal = sale.total = 180;
    const auto single = presale::shopInvoices(
        presale::ShopInvoiceModel::Single,
        {item("A", 1, 100, 18), item("B", 1, 50, 18), item("C", 1, 30, 0), item("D", 0, 0, 18)},
        sale, {});
    ASSERT_EQ(single.size(), 1);
    // The two items at 18% make up the base of 100 + 50 = 150, and the tax on it is 27. The item
    // at rate 0 adds to neither.
    EXPECT_DOUBLE_EQ(single[0].header.value(QStringLiteral("BASE_CALCULO")).toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(single[0].header.value(QStringLiteral("VALOR_ICMS")).toDouble(), 27.0);
    EXPECT_EQ(single[0].items.size(), 4);
    // The unit price is the total divided by the quantity, so a quantity of 0 needs its own
    // answer, which is 0.
    EXPECT_EQ(single[0].items[3].unitario, 0.0); // quantity 0
    EXPECT_FALSE(single[0].header.contains(QStringLiteral("INF1")));

    const auto third = presale::shopInvoices(presale::ShopInvoiceModel::Single,
                                             {item("A", 3, 10, 0)}, sale, {"S", "N"});
    // The draft keeps the full quotient of 10 / 3, and rounding to 3,33 happens just when the
    // lines are made for printing.
    EXPECT_NEAR(third[0].items[0].unitario, 10.0 / 3, 1e-12);
    EXPECT_EQ(third[0].header.value(QStringLiteral("INF2")).toString(),
              QStringLiteral("OPTANTE PELO SIMPLES NACIONAL"));
    const auto lines = presale::shopInvoiceLines(third[0], {20, 24, 22, 0});
    EXPECT_EQ(lines.at(0, QStringLiteral("UNITARIO")).toString(), QStringLiteral("3,33"));

    // Nothing given back: only the exit; only given back: only the entry.
    EXPECT_EQ(
        presale::shopInvoices(presale::ShopInvoiceModel::Exchange, {item("A", 1, 10, 0)}, sale, {})
            .size(),
        1);
    // An item of quantity 0 belongs to neither side of an exchange, unlike in the single invoice
    // above, where it is kept. So the entry has one item and no exit is made.
    const auto back = presale::shopInvoices(presale::ShopInvoiceModel::Exchange,
                                            {item("A", -1, -10, 0), item("B", 0, 0, 0)}, sale, {});
    ASSERT_EQ(back.size(), 1);
    EXPECT_TRUE(back[0].entrada);
    EXPECT_EQ(back[0].items.size(), 1);
}

TEST(ShopInvoices, LinesCarryOverAndPutTheDiscountBeforeTheLastFiller)
{
    presale::ShopInvoice nf;
    for (int i = 1; i <= 6; ++i)
        nf.items << presale::ShopInvoiceItem{
            QString::number(i), QStringLiteral("ITEM"), QStringLiteral("UN"), {}, 1, 1, 1, 0};
    // Turns each printed row into a short mark: an item's code, T for the amount carried forward,
    // C for the line that takes it up again, D with the amount for the discount, and a dash for a
    // filler. The whole layout can then be compared as one text.
    auto shape = [](const report::RowSet &rows) {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString code = rows.at(r, QStringLiteral("CODPRODUTO")).toString();
            const QString produto = rows.at(r, QStringLiteral("PRODUTO")).toString();
            const QString total = rows.at(r, QStringLiteral("TOTAL")).toString();
            out << (!code.isEmpty()                ? code
                    : total == u"TRANSPORTAR"      ? QStringLiteral("T")
                    : produto.startsWith(u"***")   ? QStringLiteral("C")
                    : produto.startsWith(u"D E S") ? QStringLiteral("D") + total
                                                   : QStringLiteral("-"));
        }
        return out.join(QLatin1Char(' '));
    };
    const invoicing::printing::PageSettings pages{5, 7, 6, 0};
    EXPECT_EQ(shape(presale::shopInvoiceLines(nf, pages)), QStringLiteral("1 2 3 4 T - C 5 6 -"));
    nf.header[QStringLiteral("DESCONTO")] = 5.0;
    // The discount goes in between the last item and the filler, and the rows before it stay where
    // they were.
    EXPECT_EQ(shape(presale::shopInvoiceLines(nf, pages)),
              QStringLiteral("1 2 3 4 T - C 5 6 D5,00 -"));
}

TEST_F(ShopClosingTest, StoreCreditFromTheListCarriesTheSharesAndBillsTheInvoiceNumber)
{
    // Set up early because the instalment plan opens from inside confirmar(), where the test has
    // no other chance to act on it.
    ui::ModalRunner plan;
    m_script.answer(dialogs::Button::Yes); // the trade bills
    presale::TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    list.localizar(QStringLiteral("12"));
    Tfrmprevenda_fechamento_loja::Outcome outcome = Tfrmprevenda_fechamento_loja::Outcome::Editing;
    list.setShopClosingRunner([&](Tfrmprevenda_fechamento_loja &w) {
        // The 50 in cash and the 300 on store credit cover the total of 350 exactly.
        typeAmount(w, "rdinheiro", QStringLiteral("50,00"));
        typeAmount(w, "rcrediario", QStringLiteral("300,00"));
        plan.whenShown<receivables::Tfrmprevenda_contasreceber>(
            [](receivables::Tfrmprevenda_contasreceber &p) {
                p.findChild<QSpinBox *>(QStringLiteral("rqtde"))->setValue(2);
                // Called by hand because setting the value from code does not move the focus, so
                // the step that follows leaving the field would not run.
                p.leaveQuantity();
                p.confirm();
            });
        w.setPromptRunner([](presale::Tfrmprevenda_impressao_loja &p) { p.imprimir(); });
        w.setNumberRunner([](presale::Tfrmprevenda_nf_loja &d) { d.confirmar(); });
        w.setPrintSink([this](const QString &) {
            return std::make_unique<AppendSink>(&m_printed, &m_failures);
        });
        outcome = w.confirmar();
        m_saleCode = w.saleCode();
    });
    WindowDriver(list).click(QStringLiteral("bfechamento"));
    // Checked first: if the plan had never been shown, the instalments expected below would fail
    // without telling why.
    ASSERT_TRUE(plan.called());
    ASSERT_EQ(outcome, Tfrmprevenda_fechamento_loja::Outcome::Written);
    const QString c = m_saleCode;
    EXPECT_EQ(rows(QStringLiteral("select MEIO_DINHEIRO, MEIO_CREDIARIO, P5, P3, "
                                  "NUMERO_CUPOM_FISCAL from c000048")),
              QStringList{"50|300|0|100|000057"});
    // Row /00 is the cash part, with neither shares nor an invoice number, shown as -1 and a dash.
    // The 300 is split into two instalments of 150, and these carry the sale's shares.
    EXPECT_EQ(rows(QStringLiteral("select CODIGO, VALOR_ORIGINAL, coalesce(P5, -1), "
                                  "coalesce(P3, -1), coalesce(NUMERO_CUPOM, '-') from c000049 "
                                  "order by CODIGO")),
              (QStringList{c + "/00|50|-1|-1|-", c + "/01|150|0|100|-", c + "/02|150|0|100|-"}));
    // The invoice, then one bill per instalment under the invoice's number.
    EXPECT_TRUE(m_printed.contains("000057/01"));
    EXPECT_TRUE(m_printed.contains("000057/02"));
    // The list has to be read again after the closing, since its one pre-sale is now a sale.
    EXPECT_TRUE(list.list().rows().isEmpty());
}
