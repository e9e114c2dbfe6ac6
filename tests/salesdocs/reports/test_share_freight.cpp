// The sales share by supplier and group, and the freight reports.
#include "salesdocs/reports/tfrmlista_fornecedor_grupo.h"
#include "salesdocs/reports/tfrmlista_frete.h"

#include "frame/datamodule.h"
#include "salesreportfixture.h"

#include <QComboBox>
#include <QDateEdit>

namespace kd::testing {
namespace {

using salesdocs::reports::TfrmLista_Fornecedor_Grupo;
using salesdocs::reports::Tfrmlista_frete;

QDateTime marchDay(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(10, 0));
}

// Puts two suppliers, two groups and five stock lines in the database and opens the share report
// on March 2026. The figures are small enough to work out each percentage by hand.
class ShareReportTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        // The base class comes first: the services and db() both use the module it prepares.
        WorkstationTest::SetUp();
        m_reports = std::make_unique<LookupReportServices>(*m_modulo);
        for (const auto &[code, name] : {std::pair{"000001", "A"}, std::pair{"000002", "B"}})
            Row(QStringLiteral("C000009"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("NOME"), QString::fromLatin1(name))
                .insert(db());
        for (const auto &[code, name] : {std::pair{"000011", "G1"}, std::pair{"000012", "G2"}})
            Row(QStringLiteral("C000017"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("GRUPO"), QString::fromLatin1(name))
                .insert(db());
        // A/G1 300, A/G2 100, B/G1 600; a product of no registered supplier sells 50 and a
        // purchase (code 1) of A/G1 counts nowhere.
        struct P
        {
            const char *code, *supplier, *group;
            double sold;
        };
        int n = 0;
        for (const P &p :
             {P{"000040", "000001", "000011", 300}, P{"000041", "000001", "000012", 100},
              P{"000042", "000002", "000011", 600}, P{"000043", "000009", "000011", 50}}) {
            product(QString::fromLatin1(p.code), QStringLiteral("PRODUTO"))
                .set(QStringLiteral("CODFORNECEDOR"), QString::fromLatin1(p.supplier))
                .set(QStringLiteral("CODGRUPO"), QString::fromLatin1(p.group))
                .insert(db());
            // The last product's line is of another kind.
            const int kind = n == 3 ? 9 : 2;
            // The lines get the codes 000001 to 000004. The kind above is chosen before n grows,
            // so n == 3 means the fourth product. The temporary byte array lives until the call
            // ends, which keeps the pointer valid.
            insertItem(db(), QString::number(++n).rightJustified(6, '0').toLatin1().constData(),
                       "000001", p.code, marchDay(10), 1, p.sold, kind);
        }
        // If this line counted, A G1 would show 1299 instead of 300.
        insertItem(db(), "000099", "000001", "000040", marchDay(10), 1, 999, 1);
        m_window = std::make_unique<TfrmLista_Fornecedor_Grupo>(*m_modulo, *m_reports);
        m_window->DateEdit1()->setDate(QDate(2026, 3, 1));
        m_window->DateEdit2()->setDate(QDate(2026, 3, 31));
        // An empty runner lets visualizar() come back without a preview waiting for the user.
        m_window->setPreviewRunner([](report::Report &) {});
    }
    void TearDown() override
    {
        // The window was built on the module and the services, so it goes before the base class
        // takes down the workstation.
        m_window.reset();
        WorkstationTest::TearDown();
    }
    db::Connection &db() { return m_modulo->Conexao; }

    std::unique_ptr<LookupReportServices> m_reports;
    std::unique_ptr<TfrmLista_Fornecedor_Grupo> m_window;
};

// The last two columns are the row's share of its supplier's sales and its share of all sales,
// both in percent.
const QStringList kShareColumns = {"FORNECEDOR", "GRUPO", "TOTAL_VENDA", "perc_fornecedor",
                                   "perc_total"};

// Checks both percentages without a filter, then with one group chosen. For A G1 they are 300 /
// 400 = 75 and 300 / 1050 = 28.57.
TEST_F(ShareReportTest, SharesOfTheSupplierAndOfAllSales)
{
    ASSERT_TRUE(m_window->visualizar());
    // 300 + 100 + 600 + 50: the line of kind 9 is part of the total, the purchase of 999 is not.
    EXPECT_DOUBLE_EQ(m_window->grandTotal(), 1050);
    // A product without a registered supplier counts in the grand total only.
    EXPECT_EQ(cells(m_window->rows(), kShareColumns),
              (QStringList{"A G1 300 75 28.57", "A G2 100 25 9.52", "B G1 600 100 57.14"}));
    EXPECT_EQ(m_reports->log, QStringList{"0:Abriu Relatorio Lista- Fornecedor/Grupo"});

    // The answer must be there before selecionar(), which opens the look-up and takes the values
    // at once.
    m_reports->answers.insert(QStringLiteral("Tfrmxloc_grupo"),
                              {QStringLiteral("000011"), QStringLiteral("G1")});
    m_window->selecionar(m_window->combo_grupo());
    ASSERT_TRUE(m_window->visualizar());
    // Only group 000011 is left: 300 + 600 + 50, where the 50 belongs to the supplier that is not
    // registered. A keeps its 75 because its own total still includes G2, while the share of all
    // sales becomes 300 / 950 = 31.58.
    EXPECT_DOUBLE_EQ(m_window->grandTotal(), 950);
    EXPECT_EQ(cells(m_window->rows(), kShareColumns),
              (QStringList{"A G1 300 75 31.58", "B G1 600 100 63.16"}));
}

TEST_F(ShareReportTest, TheExportReadsBackWithTheSameFigures)
{
    // No visualizar() comes before, so the export has to gather its rows by itself.
    expectGoldenExport(*m_window, m_script, artifactFolder(), QStringLiteral("f000195"));
}

TEST_F(ShareReportTest, TheSupplierTotalKeepsEveryGroupAndAnEmptyPeriodIsEmpty)
{
    // Without the 50 of this product the grand total is a round 1000, which gives 30, 10 and 60
    // percent.
    sql(QStringLiteral("delete from c000032 where codproduto = '000043'"));
    ASSERT_TRUE(m_window->visualizar());
    EXPECT_EQ(cells(m_window->rows(), kShareColumns),
              (QStringList{"A G1 300 75 30", "A G2 100 25 10", "B G1 600 100 60"}));
    m_reports->answers.insert(QStringLiteral("Tfrmxloc_grupo"),
                              {QStringLiteral("000011"), QStringLiteral("G1")});
    m_window->selecionar(m_window->combo_grupo());
    ASSERT_TRUE(m_window->visualizar());
    // With the group filter the grand total is 900, so A has 300 / 900 = 33.33, but still 75
    // within its own 400.
    EXPECT_EQ(cells(m_window->rows(), kShareColumns).first(), QStringLiteral("A G1 300 75 33.33"));

    // A period without sales: an empty report, no division by zero.
    m_window->DateEdit1()->setDate(QDate(2026, 4, 1));
    // The group chosen above stays in force; the new dates alone leave no line to list.
    m_window->DateEdit2()->setDate(QDate(2026, 4, 30));
    ASSERT_TRUE(m_window->visualizar());
    EXPECT_EQ(m_window->rows().rowCount(), 0);
}

class FreightReportTest : public WorkstationTest
{
protected:
    db::Connection &db() { return m_modulo->Conexao; }
};

// Each of the five sales tests one rule. 000001 on the first day and 000003 at 18:00 on the last
// are listed. 000002 has no vehicle, 000004 has situation 2, and 000005 falls on the day before
// the period.
TEST_F(FreightReportTest, ActiveSalesWithAVehicleBetweenThePreviousMonthAndTheEndOfThisOne)
{
    LookupReportServices reports(*m_modulo);
    insertRegisters(db());
    Row(QStringLiteral("C000010"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000005"))
        .set(QStringLiteral("NOME"), QStringLiteral("CARLOS"))
        .insert(db());
    for (const auto &[code, name, plate] :
         {std::tuple{"000007", "CAMINHAO", "ABC1D23"}, std::tuple{"000008", "VAN", "XYZ9K87"}})
        Row(QStringLiteral("C000054"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("NOME"), QString::fromLatin1(name))
            .set(QStringLiteral("PLACA"), QString::fromLatin1(plate))
            .insert(db());
    struct Freight
    {
        const char *sale, *vehicle;
        QDate day;
        int situacao;
    };
    for (const Freight &f : {Freight{"000001", "000007", QDate(2026, 2, 1), 1},
                             Freight{"000002", "", QDate(2026, 2, 10), 1},
                             Freight{"000003", "000008", QDate(2026, 3, 31), 1},
                             Freight{"000004", "000007", QDate(2026, 3, 2), 2},
                             Freight{"000005", "000007", QDate(2026, 1, 31), 1}}) {
        Row r = sale(QString::fromLatin1(f.sale), QStringLiteral("000001"), 100);
        r.set(QStringLiteral("DATA"), QDateTime(f.day, QTime(18, 0)))
            .set(QStringLiteral("HORA"), QDateTime(f.day, QTime(18, 0)))
            .set(QStringLiteral("SITUACAO"), f.situacao)
            .set(QStringLiteral("CODTRANSPORTADOR"), QStringLiteral("000005"))
            .set(QStringLiteral("FRETE_VALOR"), 15.0);
        // A row whose vehicle text is empty leaves the column alone, so that sale is stored
        // without a vehicle code from the table.
        if (*f.vehicle)
            r.set(QStringLiteral("CODVEICULO"), QString::fromLatin1(f.vehicle));
        r.insert(db());
    }
    Tfrmlista_frete w(*m_modulo, reports);
    // The day is passed in, so the default period does not depend on when the test runs: 15 March
    // gives 1 February to 31 March.
    w.FormShow(QDate(2026, 3, 15));
    EXPECT_EQ(w.DateEdit1()->date(), QDate(2026, 2, 1));
    EXPECT_EQ(w.DateEdit2()->date(), QDate(2026, 3, 31));
    QString linha1;
    // The header row is read while the preview has the report in hand, and only its first line is
    // kept for the check below.
    w.setPreviewRunner([&](report::Report &r) {
        linha1
            = r.dataset(QStringLiteral("fxrelatorio"))->value(QStringLiteral("LINHA1")).toString();
    });
    ASSERT_TRUE(w.visualizar());
    EXPECT_EQ(
        cells(w.rows(), {"CODIGO", "NOME_VEICULO", "PLACA", "NOME_TRANSPORTADOR", "FRETE_VALOR"}),
        (QStringList{"000001 CAMINHAO ABC1D23 CARLOS 15", "000003 VAN XYZ9K87 CARLOS 15"}));
    EXPECT_EQ(linha1, QStringLiteral("PERíODO: 01/02/2026 A 31/03/2026"));
    // Opening the form and running the report once leave a single entry in the log.
    EXPECT_EQ(reports.log, QStringList{"0:Abriu Relatorio CTe / Frtes - RELACAO POR VEICULO"});

    // The vehicle chosen through its look-up: code, name and plate; its code filters.
    reports.answers.insert(
        QStringLiteral("Tfrmxloc_veiculo"),
        {QStringLiteral("000008"), QStringLiteral("VAN"), QStringLiteral("XYZ9K87")});
    w.selecionar(w.combo_veiculo());
    // The three returned values make the entry: the code, a space, the name, then a dash and the
    // plate.
    EXPECT_EQ(w.combo_veiculo()->currentText(), QStringLiteral("000008 VAN - XYZ9K87"));
    w.combo_relatorio()->setCurrentIndex(1);
    ASSERT_TRUE(w.visualizar());
    EXPECT_EQ(cells(w.rows(), {"CODIGO"}), QStringList{"000003"});
    // The second entry of the report list prints with a template of its own.
    EXPECT_TRUE(w.report().fileName().endsWith(QStringLiteral("f000190_2.xml")));

    // Both lists go back to their first entry, so the export is not narrowed to vehicle 000008 and
    // uses the first report again.
    w.combo_veiculo()->setCurrentIndex(0);
    w.combo_relatorio()->setCurrentIndex(0);
    expectGoldenExport(w, m_script, artifactFolder(), QStringLiteral("f000190"));
}

} // namespace
} // namespace kd::testing
