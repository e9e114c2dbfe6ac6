// The sales reports window over a small fixture of March 2026: what each filter selects and
// writes into the header, the period's bounds, every report printed, and the figures worked
// out in memory (commissions, ABC classes, statistics, sales per hour).
#include "salesdocs/reports/tfrmlista_venda2.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/text/text.h"
#include "salesreportfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QSpinBox>

namespace kd::testing {
namespace {

using salesdocs::reports::Tfrmlista_venda2;

// Opens the sales window on March 2026 over the registered customers, sellers and products; each
// test adds its own sales and items. run() executes one report and keeps what the preview
// received, which line() and rowsOf() then turn into text.
class SalesReportsTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        insertRegisters(db());
        m_reports = std::make_unique<LookupReportServices>(*m_modulo);
        // No shop context is passed, so these runs stay on the one database and no shop selection
        // needs an answer.
        m_window = std::make_unique<Tfrmlista_venda2>(*m_modulo, *m_reports);
        // Fixed dates replace whatever period the window starts with, so the results do not depend
        // on today's date.
        period(QDate(2026, 3, 1), QDate(2026, 3, 31));
    }
    void TearDown() override
    {
        // Closes the window while the module it was built on still exists.
        m_window.reset();
        WorkstationTest::TearDown();
    }

    db::Connection &db() { return m_modulo->Conexao; }
    void period(const QDate &first, const QDate &last)
    {
        m_window->DateEdit1()->setDate(first);
        m_window->DateEdit2()->setDate(last);
    }
    static QDateTime at(int day, int hour = 10, int minute = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
    }

    // Runs the report; keeps the header row, the template's name and a copy of each
    // dataset the report handed over.
    bool run(int entry, const QString &pdf = {})
    {
        m_window->combo_relatorio()->setCurrentIndex(entry);
        // Clears what the last run left, so a run that stops before the preview cannot pass with
        // an old header or template.
        m_header = report::RowSet();
        m_template.clear();
        m_window->setPreviewRunner([&](report::Report &r) {
            // The row set is copied because line() reads it after the preview is over. If the
            // dataset is missing or of another type, the header stays empty.
            if (auto *h = dynamic_cast<report::RowSet *>(r.dataset(QStringLiteral("fxrelatorio"))))
                m_header = *h;
            m_template = r.fileName();
            // Without a path nothing is printed, which keeps the tests on figures quick.
            if (!pdf.isEmpty()) {
                EXPECT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
            }
        });
        return m_window->visualizar();
    }
    QString line(int n) const
    {
        // The header texts are in the first row, in the columns LINHA1, LINHA2 and so on.
        return m_header.at(0, QStringLiteral("LINHA%1").arg(n)).toString();
    }
    QStringList rowsOf(const QString &dataset, const QStringList &columns) const
    {
        const report::RowSet *rows = m_window->rows(dataset);
        // The marker tells a dataset that the report did not produce from one that has no rows.
        return rows ? cells(*rows, columns) : QStringList{QStringLiteral("<none>")};
    }

    std::unique_ptr<LookupReportServices> m_reports;
    std::unique_ptr<Tfrmlista_venda2> m_window;
    report::RowSet m_header;
    QString m_template;
};

// Three sales differ in one respect or more: 000002 has another customer, payment form and cash
// register, and 000003 another seller and situation 2. Each filter is put back before the next,
// since the window keeps its choices between runs.
TEST_F(SalesReportsTest, FiltersNarrowTheSalesAndNameThemInTheHeader)
{
    insertSale(db(), {"000001", at(10), "000001", "000001", 100});
    insertSale(db(), {"000002", at(11), "000002", "000001", 40}, "MEIO_CONVENIO", "000007");
    insertSale(db(), {"000003", at(12), "000001", "000002", 25, 2});
    m_reports->answers.insert(QStringLiteral("Tfrmxloc_produto"),
                              {QStringLiteral("000040"), QStringLiteral("ARROZ")});
    m_reports->answers.insert(QStringLiteral("Tfrmxloc_fornecedor"),
                              {QStringLiteral("000012"), QStringLiteral("DISTRIBUIDORA")});
    m_reports->answers.insert(QStringLiteral("Tfrmxloc_marca"),
                              {QStringLiteral("000003"), QStringLiteral("TIO JOAO")});
    m_reports->answers.insert(QStringLiteral("Tfrmxloc_Funcionario"),
                              {QStringLiteral("000001"), QStringLiteral("JOAO")});

    // The cash register replaces the product's text; only its sales are summed.
    m_window->selecionar(m_window->combo_produto());
    // Register 7 matches the stored code 000007, so only sale 000002 of 40 is left, and its seller
    // is 000001.
    m_window->cod_caixa()->setValue(7);
    ASSERT_TRUE(run(Tfrmlista_venda2::PorVendedor));
    // The product chosen before would use the same header line. The trailing spaces belong to the
    // compared text.
    EXPECT_EQ(line(5), QStringLiteral("CAIXA 7   "));
    EXPECT_EQ(rowsOf("fsvenda2", {"CODVENDEDOR", "TOTAL_GERAL"}), QStringList{"000001 40"});
    // Zero means all registers.
    m_window->cod_caixa()->setValue(0);
    m_window->combo_produto()->setCurrentIndex(0);

    // Seller and supplier: the supplier; supplier and brand: the brand.
    m_window->selecionar(m_window->combo_vendedor());
    m_window->selecionar(m_window->combo_fornecedor());
    ASSERT_TRUE(run(Tfrmlista_venda2::PorVendedor));
    EXPECT_EQ(line(4), QStringLiteral("FORNECEDOR: 000012 DISTRIBUIDORA"));
    m_window->selecionar(m_window->combo_marca());
    ASSERT_TRUE(run(Tfrmlista_venda2::PorVendedor));
    EXPECT_EQ(line(4), QStringLiteral("MARCA: 000003 TIO JOAO"));
    for (QComboBox *c :
         {m_window->combo_vendedor(), m_window->combo_fornecedor(), m_window->combo_marca()})
        c->setCurrentIndex(0);

    // A payment form: its line, its sales, and the template with the forms.
    m_window->combo_forma()->setCurrentText(QStringLiteral("CONVENIO"));
    // Only 000002 was paid with CONVENIO. Choosing a form also changes the template, from
    // f000033.xml to F000033_2.xml; endsWith() compares upper and lower case exactly.
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica));
    EXPECT_EQ(line(6), QStringLiteral("FORMA DE PAGAMENTO: CONVENIO"));
    EXPECT_TRUE(m_template.endsWith(QStringLiteral("F000033_2.xml"))) << m_template.toStdString();
    EXPECT_EQ(rowsOf("jv_venda", {"CODIGO"}), QStringList{"000002"});
    m_window->combo_forma()->setCurrentIndex(0);

    // Situation: active by default, every sale with "TODAS".
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica));
    EXPECT_TRUE(m_template.endsWith(QStringLiteral("f000033.xml")));
    // 000003 has situation 2 and is missing until every situation is asked for.
    EXPECT_EQ(rowsOf("jv_venda", {"CODIGO"}), (QStringList{"000001", "000002"}));
    EXPECT_EQ(line(1), QStringLiteral("RELATÓRIO DE VENDAS"));
    EXPECT_EQ(line(2), QStringLiteral("PERÍODO: 01/03/2026 A 31/03/2026"));
    EXPECT_EQ(line(5), QStringLiteral("  SITUAÇÃO: ATIVAS"));
    m_window->COMBO_SITUACAO()->setCurrentText(QStringLiteral("TODAS"));
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica));
    EXPECT_EQ(rowsOf("jv_venda", {"CODIGO"}), (QStringList{"000001", "000002", "000003"}));
    // The log holds the report's name without accents, unlike the header.
    EXPECT_EQ(m_reports->log.last(),
              QStringLiteral("0:Abriu Relatorio Vendas - RELACAO SINTETICA"));
}

// The period includes its first midnight and excludes the one after its last day: 1 March 0:00 and
// 31 March 23:30 count, 1 April 0:00 does not.
TEST_F(SalesReportsTest, TheLastDayOfThePeriodCountsToItsLastMinute)
{
    insertSale(db(), {"000001", at(31, 23, 30), "000001", "000001", 10});
    insertSale(db(),
               {"000002", QDateTime(QDate(2026, 4, 1), QTime(0, 0)), "000001", "000001", 20});
    insertSale(db(),
               {"000003", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "000001", "000001", 30});
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica));
    // The list runs by date, so the sale with the highest code comes first.
    EXPECT_EQ(rowsOf("jv_venda", {"CODIGO"}), (QStringList{"000003", "000001"}));
}

// Goes through the whole report list over two sales with three items and prints each report to a
// PDF, so that a template or query that fails shows up here under the report's name.
TEST_F(SalesReportsTest, EveryReportRunsAndPrintsOverTheFixture)
{
    const QString artifacts = artifactFolder();
    insertSale(db(), {"000001", at(10, 14, 5), "000001", "000001", 100});
    insertSale(db(), {"000002", at(11, 9, 10), "000002", "000002", 40});
    insertItem(db(), "000101", "000001", "000040", at(10, 14, 5), 10, 60);
    insertItem(db(), "000102", "000001", "000041", at(10, 14, 5), 5, 40);
    insertItem(db(), "000103", "000002", "000041", at(11, 9, 10), 4, 40);
    m_script.answer(dialogs::Button::Ok); // report 9: MARIA has no commission rate
    const QStringList names = Tfrmlista_venda2::reportNames();
    // The count is fixed, so a report added to the window or removed from it has to be noted here.
    ASSERT_EQ(names.size(), 21);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // The files are numbered from one, relatorio01.pdf to relatorio21.pdf, while the entries
        // count from zero.
        const QString pdf = artifacts
                            + QStringLiteral("/relatorio%1.pdf").arg(i + 1, 2, 10, QChar('0'));
        ASSERT_TRUE(run(i, pdf));
        // Text read back from the PDF shows that the pages have content, not just that a file was
        // written.
        EXPECT_FALSE(pdfText(pdf).trimmed().isEmpty());
        EXPECT_EQ(m_reports->log.last(),
                  QStringLiteral("0:Abriu Relatorio Vendas - ") + text::RemoveAcentos(names[i]));
    }
    // One message over all the reports. It names 000002, the seller registered with a rate of
    // zero.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(
        m_script.calls()[0].text,
        QStringLiteral("O vendedor com o código: 000002 está sem comissão!\nFavor verificar!"));
    // The analytical report joins each item to its sale's figures.
    ASSERT_TRUE(run(Tfrmlista_venda2::Analitica));
    // SUBTOTAL and TOT are the sale's figures repeated on each item: both items of 000001 show
    // 100, not their own 60 and 40.
    EXPECT_EQ(
        rowsOf("jv_venda_produto2", {"CODNOTA", "PRODUTO", "SUBTOTAL", "TOT"}),
        (QStringList{"000001 ARROZ 100 100", "000001 FEIJAO 100 100", "000002 FEIJAO 40 40"}));
    EXPECT_EQ(line(2), QStringLiteral("PERÍODO: 01/03/2026 a 31/03/2026"));
    ASSERT_TRUE(run(Tfrmlista_venda2::MaisVendidos));
    // FEIJAO adds up to 5 + 4 units and 40 + 40 in amount. ARROZ stands first with its 10 units,
    // although FEIJAO brought in more money.
    EXPECT_EQ(rowsOf("fsres_venda", {"CODPRODUTO", "QTDE", "TOTAL"}),
              (QStringList{"000040 10 60", "000041 9 80"}));
}

// The list must start from the sales and not from the items, or 000002 would vanish from it.
TEST_F(SalesReportsTest, TheAnalyticalListShowsASaleWithoutItems)
{
    insertSale(db(), {"000001", at(10), "000001", "000001", 100});
    insertSale(db(), {"000002", at(11), "000002", "000002", 40});
    insertItem(db(), "000101", "000001", "000040", at(10), 10, 100);
    const QString pdf = artifactFolder() + QStringLiteral("/analitica.pdf");
    ASSERT_TRUE(run(Tfrmlista_venda2::Analitica, pdf));
    // The product of 000002 is empty, which leaves two spaces between its code and the customer.
    EXPECT_EQ(rowsOf("jv_venda_produto2", {"CODNOTA", "PRODUTO", "CLIENTE", "TOT"}),
              (QStringList{"000001 ARROZ ANA 100", "000002  BRUNO 40"}));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("BRUNO")));

    // With a product chosen, only the sales with its items.
    m_reports->answers.insert(QStringLiteral("Tfrmxloc_produto"),
                              {QStringLiteral("000040"), QStringLiteral("ARROZ")});
    m_window->selecionar(m_window->combo_produto());
    ASSERT_TRUE(run(Tfrmlista_venda2::Analitica));
    // Here the sale without items drops out, since it cannot contain the chosen product.
    EXPECT_EQ(rowsOf("jv_venda_produto2", {"CODNOTA"}), QStringList{"000001"});
}

TEST_F(SalesReportsTest, TheSelectedAmountIsTheChosenFormsOrTheTotal)
{
    insertSale(db(), {"000001", at(10), "000001", "000001", 100});
    // insertSale() put the whole 100 into cash; the update splits it into 30 and 70 and leaves the
    // total alone.
    sql(QStringLiteral("update c000048 set MEIO_DINHEIRO = 30, MEIO_CONVENIO = 70 where "
                       "CODIGO = '000001'"));
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica));
    // With no form chosen the selected amount is the total, not one of the two parts.
    EXPECT_EQ(rowsOf("jv_venda", {"CODIGO", "VALOR_SELECIONADO"}), QStringList{"000001 100"});
    m_window->combo_forma()->setCurrentText(QStringLiteral("CONVENIO"));
    ASSERT_TRUE(run(Tfrmlista_venda2::Sintetica));
    EXPECT_EQ(rowsOf("jv_venda", {"CODIGO", "VALOR_SELECIONADO"}), QStringList{"000001 70"});
    // The analytical list hides the payment list: the total again.
    ASSERT_TRUE(run(Tfrmlista_venda2::Analitica));
    // CONVENIO is still chosen in the list, but a filter hidden for this report must not act, so
    // the amount is 100 and not 70.
    EXPECT_EQ(rowsOf("jv_venda", {"CODIGO", "VALOR_SELECIONADO"}), QStringList{"000001 100"});
}

// P5 and P3 divide the base of a sale in percent between two rates. At 5 and 3 percent, a base of
// 100 split 60 to 40 earns 3 + 1.2 = 4.2.
TEST_F(SalesReportsTest, CommissionsCountActiveSalesAndReceiptsToTheCent)
{
    // Inserts a sale of JOAO on 5 March with its cash and crediário parts apart, which
    // insertSale() cannot do because it fills a single payment column.
    auto cash = [&](const char *code, double subtotal, double dinheiro, double crediario,
                    int situacao) {
        sale(QString::fromLatin1(code), QStringLiteral("000001"), subtotal)
            .set(QStringLiteral("DATA"), at(5))
            .set(QStringLiteral("HORA"), at(5))
            .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000001"))
            .set(QStringLiteral("SITUACAO"), situacao)
            .set(QStringLiteral("MEIO_DINHEIRO"), dinheiro)
            .set(QStringLiteral("MEIO_CREDIARIO"), crediario)
            .set(QStringLiteral("P5"), 60.0)
            .set(QStringLiteral("P3"), 40.0)
            .insert(db());
    };
    cash("000001", 100, 100, 0, 1);
    ASSERT_TRUE(run(Tfrmlista_venda2::Comissao));
    EXPECT_EQ(rowsOf("fscomissao", {"CODVENDEDOR", "NOME_VENDEDOR", "TIPO", "VALOR_5", "VALOR_3",
                                    "COMISSAO_5", "COMISSAO_3", "TOTAL_COMISSAO"}),
              QStringList{"000001 JOAO VENDA A VISTA 60 40 3 1.2 4.2"});
    EXPECT_EQ(line(1), QStringLiteral("RELATÓRIO DE COMISSÕES"));

    // Crediário 30 and cash 70: the base is 70; a cancelled sale and one on crediário alone
    // add nothing; a receipt makes the second row.
    cash("000002", 100, 70, 30, 1);
    cash("000003", 500, 500, 0, 2);
    cash("000004", 80, 0, 80, 1);
    // A receipt belongs to the period by its payment date. Its P5 of 100 puts the whole 50 paid
    // under the 5 percent rate, which makes 2.5.
    instalment(QStringLiteral("000090"), QStringLiteral("000001"), 50)
        .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000001"))
        .set(QStringLiteral("SITUACAO"), 2)
        .set(QStringLiteral("VALOR_PAGO"), 50.0)
        .set(QStringLiteral("DATA_PAGAMENTO"), at(20))
        .set(QStringLiteral("P5"), 100.0)
        .insert(db());
    ASSERT_TRUE(run(Tfrmlista_venda2::Comissao));
    // The base is 100 + 70 = 170. Its split gives 102 and 68, and the commissions are 5.1 + 2.04 =
    // 7.14. Had the cancelled sale counted, the base would be 670.
    EXPECT_EQ(rowsOf("fscomissao",
                     {"TIPO", "VALOR_5", "VALOR_3", "COMISSAO_5", "COMISSAO_3", "TOTAL_COMISSAO"}),
              (QStringList{"VENDA A VISTA 102 68 5.1 2.04 7.14", "RECEBIMENTOS 50 0 2.5 0 2.5"}));

    // An empty period: no row.
    period(QDate(2026, 4, 1), QDate(2026, 4, 30));
    ASSERT_TRUE(run(Tfrmlista_venda2::Comissao));
    // The dataset exists but is empty; a missing one would show the marker of rowsOf().
    EXPECT_EQ(rowsOf("fscomissao", {"TIPO"}), QStringList());
}

// A product is classed by its own share of the profit, not by the running sum. The cases fix the
// limits: 70 is already A and 60 still B, 20 is already B and 15 still C.
TEST_F(SalesReportsTest, AbcClassesFollowEachProductsOwnShare)
{
    struct Case
    {
        const char *name;
        // The three profits add up to 100 in every case, so each profit is also the share expected
        // in the result.
        double profits[3];
        const char *classes;
    };
    const Case cases[] = {
        {"80/15/5", {80, 15, 5}, "000040:80:A 000041:15:C 000042:5:C"},
        {"exactly 70 and 20", {70, 20, 10}, "000040:70:A 000041:20:B 000042:10:C"},
        {"a product without profit", {60, 40, 0}, "000040:60:B 000041:40:B 000042::"},
    };
    // A cost of zero lets the third product sell for exactly its profit, including a profit of
    // nothing.
    product(QStringLiteral("000042"), QStringLiteral("SAL"))
        .set(QStringLiteral("PRECOCUSTO"), 0.0)
        .insert(db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the lines of the case before, whose codes are used again. No sale is inserted at
        // all: this report works from the items.
        sql(QStringLiteral("delete from c000032"));
        // Cost 2, 3 and 0 a unit; one unit sold for cost + profit.
        const double costs[] = {2, 3, 0};
        const char *products[] = {"000040", "000041", "000042"};
        // The lines get the codes 000200 to 000202. In the first case ARROZ sells for 2 + 80 = 82
        // and FEIJAO for 3 + 15 = 18.
        for (int i = 0; i < 3; ++i)
            insertItem(db(),
                       QString::number(200 + i).rightJustified(6, '0').toLatin1().constData(),
                       "000001", products[i], at(3), 1, costs[i] + c.profits[i]);
        ASSERT_TRUE(run(Tfrmlista_venda2::CurvaAbc));
        const QStringList rows = rowsOf("fsabc", {"CODIGO", "VALOR3", "CAMPO3"});
        QStringList got;
        // split() keeps empty parts, so a row with a code and two empty fields becomes "000042::"
        // and remains visible in the comparison.
        for (const QString &r : rows)
            got << r.split(' ').join(':');
        // A row without a share shows empty fields.
        EXPECT_EQ(got.join(' '), QString::fromLatin1(c.classes));
    }
}

// Two windows run in turn on one connection, each for its own customer. Rows kept in a common
// table would be overwritten by the second run and show up in the first window.
TEST_F(SalesReportsTest, TwoRunsAtOnceKeepTheirOwnRowsAndWriteNoSharedTable)
{
    insertItem(db(), "000101", "000001", "000040", at(3), 1, 12);
    insertItem(db(), "000102", "000002", "000041", at(3), 1, 13);
    // insertItem() books both lines to customer 000001; this moves the second to BRUNO, so each
    // window finds one product.
    sql(QStringLiteral("update c000032 set CODCLIENTE = '000002' where CODIGO = '000102'"));
    // A second workstation's window, narrowed to the other customer.
    Tfrmlista_venda2 other(*m_modulo, *m_reports);
    other.DateEdit1()->setDate(QDate(2026, 3, 1));
    other.DateEdit2()->setDate(QDate(2026, 3, 31));
    Tfrmlista_venda2::choose(other.combo_cliente(), QStringLiteral("000002 BRUNO"));
    Tfrmlista_venda2::choose(m_window->combo_cliente(), QStringLiteral("000001 ANA"));
    other.setPreviewRunner([](report::Report &) {});
    other.combo_relatorio()->setCurrentIndex(Tfrmlista_venda2::CurvaAbc);
    // The order matters: the other window runs between this window's ABC run and the reading of
    // its rows, and another report follows in this window.
    ASSERT_TRUE(run(Tfrmlista_venda2::CurvaAbc));
    ASSERT_TRUE(other.visualizar());
    ASSERT_TRUE(run(Tfrmlista_venda2::Comissao));
    // The ABC rows are still there after the commission run. Both profits are 10, 12 - 2 for ARROZ
    // and 13 - 3 for FEIJAO, so it is the product code that tells the windows apart.
    EXPECT_EQ(rowsOf("fsabc", {"CODIGO", "VALOR2"}), QStringList{"000040 10"});
    EXPECT_EQ(cells(*other.rows(QStringLiteral("fsabc")), {"CODIGO", "VALOR2"}),
              QStringList{"000041 10"});
    // The results live in memory, and these three tables must remain empty after all the runs.
    EXPECT_EQ(value(QStringLiteral("select count(*) from CL00006")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from COMISSAO")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from L000003")).toInt(), 0);
    EXPECT_FALSE(db().inTransaction());
}

// Sales of different days meet in one row when their hour is the same: 14:05 on 2 March and 14:50
// on 3 March make 40 in 2 sales, an average of 20.
TEST_F(SalesReportsTest, HourlyStatisticsBucketSalesByTheHourOfAnyDay)
{
    insertSale(db(), {"000001", at(2, 14, 5), "000001", "000001", 10});
    insertSale(db(), {"000002", at(3, 14, 50), "000001", "000001", 30});
    insertSale(db(), {"000003", at(3, 9, 10), "000001", "000001", 20});
    ASSERT_TRUE(run(Tfrmlista_venda2::EstatisticaHora));
    // The hourly rows are part of the header dataset, one row for each hour that has a sale.
    EXPECT_EQ(cells(m_header, {"VALOR25", "VALOR26", "VALOR27", "VALOR28"}),
              (QStringList{"14 40 2 20", "9 20 1 20"}));
    // The count of the hour divided by its 60 minutes, so 2 sales in the hour of 14 give 2 / 60.
    EXPECT_DOUBLE_EQ(m_header.at(0, QStringLiteral("VALOR29")).toDouble(), 2.0 / 60);
    EXPECT_DOUBLE_EQ(m_header.at(1, QStringLiteral("VALOR29")).toDouble(), 1.0 / 60);
    // Figures of the whole period, read from the first row: 60 in 3 sales, an average of 20, the
    // largest 30 and the smallest 10.
    EXPECT_EQ(cells(m_header, {"VALOR30", "VALOR31", "VALOR32", "VALOR33", "VALOR34"}).first(),
              QStringLiteral("60 3 20 30 10"));
    EXPECT_EQ(line(1), QStringLiteral("ESTATISTICA DE VENDAS POR HORA"));

    // No sale: zeros and no division by zero.
    period(QDate(2026, 4, 1), QDate(2026, 4, 30));
    ASSERT_TRUE(run(Tfrmlista_venda2::Estatistica));
    // The averages must come out as 0 here, where dividing by the number of sales would fail.
    EXPECT_EQ(cells(m_header, {"VALOR30", "VALOR31", "VALOR32", "VALOR33", "VALOR34"}),
              QStringList{"0 0 0 0 0"});
    ASSERT_TRUE(run(Tfrmlista_venda2::EstatisticaHora));
    // One row remains even without an hour to show.
    EXPECT_EQ(m_header.rowCount(), 1);
}

// Exports six reports and compares each workbook with its stored text. Then it adds up one of the
// workbooks as a user would, and checks the payment forms, where a careless join would count items
// twice.
TEST_F(SalesReportsTest, ExportsReadBackWithTheSameFigures)
{
    const QString artifacts = artifactFolder();
    insertSale(db(), {"000001", at(10, 14, 5), "000001", "000001", 100});
    insertSale(db(), {"000002", at(11, 9, 10), "000002", "000001", 1250.5});
    // Gives both sales the split that the commission report needs; insertSale() does not set it.
    sql(QStringLiteral("update c000048 set P5 = 60, P3 = 40"));
    insertItem(db(), "000101", "000001", "000040", at(10, 14, 5), 10, 60);
    insertItem(db(), "000102", "000001", "000041", at(10, 14, 5), 5, 40);
    insertItem(db(), "000103", "000002", "000041", at(11, 9, 10), 50, 1250.5);
    // Sets a cost of 2 on every line and copies the sale's code into the note number, two columns
    // that insertItem() does not fill.
    sql(QStringLiteral("update c000032 set CUSTO = 2, NUMERONOTA = CODNOTA"));
    for (const auto &[code, name, tipo] :
         {std::tuple{"000001", "VISA CREDITO", 1}, std::tuple{"000002", "ELO DEBITO", 2}})
        Row(QStringLiteral("C000014"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("FORMAPGTO"), QString::fromLatin1(name))
            .set(QStringLiteral("TIPO"), tipo)
            .insert(db());
    // Two card rows of one form for sale 000002: its items count once.
    for (const auto &[code, forma, nota] :
         {std::tuple{"000001", "000001", "000002"}, std::tuple{"000002", "000001", "000002"},
          std::tuple{"000003", "000002", "000001"}})
        Row(QStringLiteral("C000133"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("CODFORMA"), QString::fromLatin1(forma))
            .set(QStringLiteral("CODNOTA"), QString::fromLatin1(nota))
            .insert(db());
    struct Case
    {
        int entry;
        const char *name;
    };
    for (const Case &c : {Case{Tfrmlista_venda2::Analitica, "relatorio02"},
                          Case{Tfrmlista_venda2::Lucratividade, "relatorio05"},
                          Case{Tfrmlista_venda2::CurvaAbc, "relatorio10"},
                          Case{Tfrmlista_venda2::Comissao, "relatorio11"},
                          Case{Tfrmlista_venda2::EstatisticaHora, "relatorio15"},
                          Case{Tfrmlista_venda2::FormasPagamento, "relatorio19"}}) {
        // Only the entry is chosen here, not run(), because expectGoldenExport() starts the export
        // itself.
        m_window->combo_relatorio()->setCurrentIndex(c.entry);
        expectGoldenExport(*m_window, m_script, artifacts, QString::fromLatin1(c.name));
    }
    // A user sums the amount column of the items and gets the report's total.
    double items = 0;
    std::optional<double> total;
    // Reads the workbook that the first case of the loop has just written, so this part must come
    // after it.
    for (const QString &row :
         readWorkbook(artifacts + QStringLiteral("/relatorio02.xlsx")).split('\n')) {
        // Rows are recognised by their first cell: the total's label in column A, an item's text
        // in column B. The amount is in column N for both, and an item row without a number there
        // adds nothing.
        if (row.startsWith(QStringLiteral("A=S:TOTAL DOS ITENS")))
            total = workbookNumber(row, QStringLiteral("N"));
        else if (row.startsWith(QStringLiteral("B=S:")))
            items += workbookNumber(row, QStringLiteral("N")).value_or(0);
    }
    // Stops here if no total row was found, before the empty optional is read.
    ASSERT_TRUE(total.has_value());
    EXPECT_DOUBLE_EQ(items, *total);
    // 60 + 40 of the first sale and 1250.5 of the second.
    EXPECT_DOUBLE_EQ(items, 1350.5);
    ASSERT_TRUE(run(Tfrmlista_venda2::FormasPagamento));
    // Sale 000002 has two card rows of the same form, yet VISA shows 1250.5 and not 2501.
    EXPECT_EQ(rowsOf("fsvendas_formas", {"FORMAPGTO", "TOTAL"}),
              (QStringList{"VISA CREDITO 1250.5", "ELO DEBITO 100"}));
}

// The analytic list reads, of a year of items, the columns its template prints; a shop's
// edited template that prints another column gets it, and so does the template editor.
TEST_F(SalesReportsTest, TheItemListReadsTheColumnsItsTemplatePrints)
{
    insertSale(db(), {"000010", at(5), "000002", "000001", 30});
    insertItem(db(), "000201", "000010", "000040", at(5), 2, 30);
    // A value that occurs nowhere else in the fixture, so finding it on a page proves that the
    // column was both read and printed.
    db::exec(db(), QStringLiteral("UPDATE c000032 SET SERIAL = 'SN-77'"));

    // Plays a shop with its own program folder, and grants the permission that the base class
    // refuses.
    class EditingServices : public LookupReportServices
    {
    public:
        using LookupReportServices::LookupReportServices;
        QString programFolder() const override { return folder; }
        bool authorise(const QString &, int) override { return true; }
        QString folder;
    } edited(*m_modulo);
    edited.folder = artifactFolder() + QStringLiteral("/");
    // The folder was just emptied, so the subfolder for the templates has to be made before the
    // copy is written.
    QDir().mkpath(edited.folder + QStringLiteral("rel"));
    QFile original(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/F000034.xml"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray text = original.readAll();
    // Swaps one printed column for SERIAL in the copy only. If the template no longer had this
    // exact text, nothing would be replaced and the check for SN-77 would fail.
    text.replace("[fsvenda_produto2.UN]", "[fsvenda_produto2.\"SERIAL\"]");
    QFile copy(edited.folder + QStringLiteral("rel/F000034.xml"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    // Closing writes out what is still in the buffer, so the window below reads a complete
    // template.
    copy.close();

    const auto itemColumns = [&](Tfrmlista_venda2 &w) {
        const report::RowSet *rows = w.rows(QStringLiteral("jv_venda_produto2"));
        return rows ? rows->columns() : QStringList();
    };
    ASSERT_TRUE(run(Tfrmlista_venda2::Analitica));
    // The standard template does not print SERIAL, so the query leaves it out.
    EXPECT_FALSE(itemColumns(*m_window).contains(QStringLiteral("SERIAL")));
    EXPECT_EQ(rowsOf(QStringLiteral("jv_venda_produto2"),
                     {QStringLiteral("CODNOTA"), QStringLiteral("CLIENTE"),
                      QStringLiteral("PRODUTO"), QStringLiteral("TOT")})
                  .join('|')
                  .toStdString(),
              "000010 ANA ARROZ 30");

    // A second window on the same data; only the services, and with them the template folder,
    // differ.
    Tfrmlista_venda2 shop(*m_modulo, edited);
    shop.DateEdit1()->setDate(QDate(2026, 3, 1));
    shop.DateEdit2()->setDate(QDate(2026, 3, 31));
    shop.combo_relatorio()->setCurrentIndex(Tfrmlista_venda2::Analitica);
    QStringList printed;
    shop.setPreviewRunner([&](report::Report &r) {
        // Gathers the text of every item on every prepared page, so the check does not depend on
        // where the column stands.
        for (const report::PreparedPage &page : r.pages())
            for (const report::PageItem &item : page.items)
                printed << item.text().trimmed();
    });
    ASSERT_TRUE(shop.visualizar());
    EXPECT_TRUE(printed.contains(QStringLiteral("SN-77"))) << printed.join('|').toStdString();

    // An empty runner stands for an editor that is opened and closed without a change.
    shop.setEditorRunner([](QDialog &) {});
    ASSERT_TRUE(shop.editar());
    // NUMERONOTA must be among the columns once the editor was opened, whether or not the template
    // prints it.
    EXPECT_TRUE(itemColumns(shop).contains(QStringLiteral("NUMERONOTA")))
        << "the editor may add any column";
}

// Each case lists which filters one report shows. A hidden filter matters beyond looks, because
// the report then ignores its value.
TEST_F(SalesReportsTest, FiltersShownFollowTheChosenReport)
{
    struct Case
    {
        int entry;
        // Filled by position in the table below; the last flag belongs to bTodos_Produtos.
        bool cliente, caixa, produto, grupo, situacao, baixados;
    };
    const Case cases[] = {
        {Tfrmlista_venda2::Sintetica, true, true, false, false, true, false},
        {Tfrmlista_venda2::ResumoProdutos, true, false, true, false, true, true},
        {Tfrmlista_venda2::ResumoRecebimento, false, false, false, false, false, false},
        {Tfrmlista_venda2::Comissao, true, true, true, true, false, false},
    };
    // Qt reports a child of a hidden window as not visible, so without this every expected true
    // would fail.
    m_window->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        m_window->combo_relatorio()->setCurrentIndex(c.entry);
        EXPECT_EQ(m_window->combo_cliente()->isVisible(), c.cliente);
        EXPECT_EQ(m_window->cod_caixa()->isVisible(), c.caixa);
        EXPECT_EQ(m_window->combo_produto()->isVisible(), c.produto);
        EXPECT_EQ(m_window->combo_grupo()->isVisible(), c.grupo);
        EXPECT_EQ(m_window->COMBO_SITUACAO()->isVisible(), c.situacao);
        EXPECT_EQ(m_window->bTodos_Produtos()->isVisible(), c.baixados);
        // The seller filter is offered by all four reports, so it has no flag of its own.
        EXPECT_TRUE(m_window->combo_vendedor()->isVisible());
    }
    // The window must fit a screen 768 pixels high. It is measured with the last report of the
    // table, which shows the most filters of the four.
    EXPECT_LE(m_window->sizeHint().height(), 768);
}

} // namespace
} // namespace kd::testing
