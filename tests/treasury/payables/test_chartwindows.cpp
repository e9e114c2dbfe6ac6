/*
 * Drives the chart's search, locate and print windows with key presses and calls, and checks what
 * they leave behind. The module is the shared channel: a caller puts its filter text in loc_sql
 * before opening the search, and a picked row comes back in the loc_retorno fields as code, level,
 * classification and, from the locate window, the name. The print window runs with a preview
 * runner that collects the page texts. The reading of the filter text is tested apart, without a
 * window.
 */
#include "treasury/payables/tfrmlista_planocontas2.h"
#include "treasury/payables/tfrmloc_conta.h"
#include "treasury/payables/tfrmxloc_conta.h"

#include "platform/db/dataset.h"
#include "platform/report/preparedpage.h"
#include "platform/ui/datagrid.h"
#include "support/windowdriver.h"
#include "treasury/recordingreportservices.h"
#include "treasury/treasuryworkstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using kd::payables::ChartFilter;
using kd::testing::WindowDriver;

namespace {

class ChartWindowsTest : public kd::testing::TreasuryWorkstation
{
protected:
    // The base comes first, because addAccount needs the fixture ready. With the two seeded roots
    // the chart then has seven rows.
    void SetUp() override
    {
        TreasuryWorkstation::SetUp();
        addAccount("000001", "VENDAS", 1, "1.01");
        addAccount("000002", "BALCAO", 1, "1.01.001", "000001");
        addAccount("000003", "SERVICOS", 1, "1.02");
        addAccount("000004", "FIXAS", 2, "2.01");
        addAccount("000005", "ALUGUEL", 2, "2.01.001", "000004");
    }

    static QStringList listed(kd::db::Dataset &query, const QString &field)
    {
        QStringList out;
        // A closed query reads as an empty list, the same as one without matches.
        if (!query.isOpen())
            return out;
        for (int row = 0; row < query.recordCount(); ++row)
            out << query.rowValue(row, query.fieldIndex(field)).toString();
        return out;
    }
};

using Services = kd::testing::RecordingReportServices;

} // namespace

TEST(ChartFilterOfLocSql, ReadsKindAndLevelAndNothingElse)
{
    struct Case
    {
        const char *locSql;
        int kind;
        int below;
    };
    // 0 means no restriction. The text is only read for two numbers: the delete after tipo = 1
    // leaves kind 1 and nothing else, and a kind of 7 counts as none. Case and spacing don't
    // matter.
    const Case cases[] = {
        {" and tipo = 1 and nivel < 3 ", 1, 3},
        {" AND TIPO=2 AND NIVEL<3", 2, 3},
        {"", 0, 0},
        {" and tipo = 1; delete from c000035", 1, 0},
        {" and tipo = 7 or 1 = 1", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locSql);
        const ChartFilter f = kd::payables::chartFilterOf(QString::fromLatin1(c.locSql));
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.belowLevel, c.below);
    }
}

TEST_F(ChartWindowsTest, SearchKeepsTheCallersKindAndLevelAndHandsBackCodeLevelClassification)
{
    // Set before the window is made, since the window takes its restriction from here. A level
    // below 3 keeps the root and the groups, so BALCAO (1.01.001) drops out.
    m_modulo->loc_sql = QStringLiteral(" and tipo = 1 and nivel < 3 ");
    kd::payables::Tfrmxloc_CONTA search(*m_modulo);
    activate(search);
    EXPECT_EQ(search.windowTitle(), QStringLiteral("PLANO DE CONTAS | Localizar"));
    EXPECT_EQ(listed(search.query(), QStringLiteral("CLASSIFICACAO")),
              (QStringList{"1", "1.01", "1.02"}));

    WindowDriver driver(search, &m_script);
    // Matching goes from the start of the name and ignores case: VENDAS also contains an s and
    // isn't listed.
    driver.type(QStringLiteral("loc"), QStringLiteral("s"));
    EXPECT_EQ(listed(search.query(), QStringLiteral("CONTA")), QStringList{"SERVICOS"});
    // ALUGUEL begins with an a but is an expense account of level 3, so the empty list shows that
    // typing narrows the caller's filter and doesn't replace it.
    driver.type(QStringLiteral("loc"), QStringLiteral("a"));
    EXPECT_EQ(listed(search.query(), QStringLiteral("CONTA")), QStringList());

    driver.type(QStringLiteral("loc"), QStringLiteral("ven"));
    // Return takes the current row, writes it to the module and closes the window; the level comes
    // back as text.
    QTest::keyClick(search.searchEdit(), Qt::Key_Return);
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("000001"));
    EXPECT_EQ(m_modulo->loc_retorno2, QStringLiteral("2"));
    EXPECT_EQ(m_modulo->loc_retorno3, QStringLiteral("1.01"));
    EXPECT_FALSE(search.isVisible());

    // Without a filter every account is offered, in classification order.
    m_modulo->loc_sql.clear();
    kd::payables::Tfrmxloc_CONTA all(*m_modulo);
    activate(all);
    EXPECT_EQ(listed(all.query(), QStringLiteral("CLASSIFICACAO")),
              (QStringList{"1", "1.01", "1.01.001", "1.02", "2", "2.01", "2.01.001"}));
}

TEST_F(ChartWindowsTest, LocateHandsBackOnlyFromTheGrid)
{
    // The locate window moves the current record of this shared query, so the test opens it with
    // its rows before creating the window.
    kd::db::Dataset &plano = m_modulo->dataset(QStringLiteral("qrplano"));
    plano.close();
    plano.setSql(QStringLiteral("select * from c000035 order by conta"));
    plano.open();
    // A marker: it must survive the first pass, which picks nothing.
    m_modulo->loc_retorno1 = QStringLiteral("antes");
    {
        kd::payables::Tfrmloc_conta look(*m_modulo);
        activate(look);
        QTest::keyClicks(look.searchEdit(), QStringLiteral("alu"));
        EXPECT_EQ(plano.field(QStringLiteral("CONTA")).asString(), QStringLiteral("ALUGUEL"));
        // Return in the search box closes the window but hands nothing back, though the query
        // already stands on ALUGUEL.
        QTest::keyClick(look.searchEdit(), Qt::Key_Return);
        EXPECT_FALSE(look.isVisible());
    }
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("antes"));

    kd::payables::Tfrmloc_conta look(*m_modulo);
    activate(look);
    QTest::keyClicks(look.searchEdit(), QStringLiteral("BAL"));
    // The same key pressed in the grid does pick the row.
    look.grid()->setFocus();
    QTest::keyClick(look.grid(), Qt::Key_Return);
    EXPECT_FALSE(look.isVisible());
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("000002"));
    EXPECT_EQ(m_modulo->loc_retorno2, QStringLiteral("3"));
    EXPECT_EQ(m_modulo->loc_retorno3, QStringLiteral("1.01.001"));
    EXPECT_EQ(m_modulo->loc_retorno4, QStringLiteral("BALCAO"));
}

TEST_F(ChartWindowsTest, ReportPrintsEachRootOnItsOwnPageWithItsKindsRows)
{
    Services services;
    kd::payables::Tfrmlista_planocontas2 window(*m_modulo, services);
    // Filled by the preview runner, one list of texts per printed page.
    QList<QStringList> pages;
    // The chart as printed, for people and tools to look at.
    const QString artifacts = QStringLiteral(KARDOMIR_BINARY_DIR
                                             "/test-artifacts/"
                                             "ChartWindowsTest.ReportPrintsEachRootOnItsOwnPage");
    QDir().mkpath(artifacts);
    int printed = 0;
    // The lambda holds pages and printed by reference, so both must outlive the last visualizar
    // call. The PDF number rises with each run, which keeps the second report from overwriting the
    // first.
    window.setPreviewRunner([&](kd::report::Report &report) {
        report.exportPdf(artifacts + QStringLiteral("/planocontas-%1.pdf").arg(++printed));
        for (const kd::report::PreparedPage &page : report.pages()) {
            QStringList texts;
            for (const kd::report::PageItem &item : page.items) {
                // Empty texts are skipped, and the position checks below depend on that.
                if (item.kind == kd::report::PageItem::Text && !item.text().isEmpty())
                    texts << item.text();
            }
            pages << texts;
        }
    });
    window.show();
    ASSERT_TRUE(window.visualizar());
    // ASSERT, as pages[0] and pages[1] are indexed right after.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("PLANO DE CONTAS")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RECEITAS")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1.01.001 - BALCAO")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("2.01 - FIXAS")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("DESPESAS")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("2.01.001 - ALUGUEL")));
    // Two places apart means a single text lies between them, so the account is printed directly
    // after its group.
    EXPECT_EQ(pages[0].indexOf(QStringLiteral("1.01 - VENDAS")) + 2,
              pages[0].indexOf(QStringLiteral("1.01.001 - BALCAO")));

    // By name: ALUGUEL before FIXAS.
    pages.clear();
    // Index 1 selects the order by name, which ignores the hierarchy: account 2.01.001 comes
    // before its own group 2.01.
    window.combo_ordem()->setCurrentIndex(1);
    ASSERT_TRUE(window.visualizar());
    EXPECT_LT(pages[1].indexOf(QStringLiteral("2.01.001 - ALUGUEL")),
              pages[1].indexOf(QStringLiteral("2.01 - FIXAS")));
    // One entry per visualizar call, not per page.
    EXPECT_EQ(services.log.size(), 2);
    EXPECT_TRUE(services.log[0].startsWith(QStringLiteral("0:Abriu Relatorio")));
}
