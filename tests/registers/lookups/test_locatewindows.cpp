/*
 * Checks the small locate windows, most of which search by moving a dataset the data module shares
 * with their caller. A test fills a table, opens that dataset, activates the window and sends real
 * key presses. What the caller gets is not a return value but the row the dataset stands on after
 * the window has closed, so these windows have no way to cancel. The rate picker is checked for
 * its columns instead, and the tax group picker for the row in its own query.
 */
#include "lookupfixture.h"

#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "registers/lookups/tfrmloc_aliquota.h"
#include "registers/lookups/tfrmloc_cliente.h"
#include "registers/lookups/tfrmloc_filial.h"
#include "registers/lookups/tfrmloc_regiao.h"
#include "registers/lookups/tfrmxloc_tributos.h"

#include <QLineEdit>

TEST_F(LookupTest, RegionLocateMovesTheSharedDatasetAsTheUserTypes)
{
    // Two of the three names share the beginning "NOR", so the search has to tell them apart by
    // the fourth letter.
    for (const char *row : {"000001|NORTE", "000002|NORDESTE", "000003|SUL"}) {
        const QStringList f = QString::fromLatin1(row).split(QLatin1Char('|'));
        exec(QStringLiteral("insert into c000005 (codigo, regiao) values (?, ?)"), {f[0], f[1]});
    }
    kd::db::Dataset &regions = m_modulo.dataset(QStringLiteral("qrregiao"));
    regions.setSql(QStringLiteral("select * from c000005 order by codigo"));
    regions.open();
    kd::lookups::Tfrmloc_regiao window(m_modulo);
    activate(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Localizar Região"));
    // Up to "nor" the first match in code order is NORTE, 000001. The "d" rules it out and moves
    // the dataset to NORDESTE, 000002. The field also turns the typing into capitals.
    QTest::keyClicks(window.searchEdit(), QStringLiteral("nord"));
    EXPECT_EQ(window.searchEdit()->text(), QStringLiteral("NORD"));
    EXPECT_EQ(regions.field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000002"));
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    // No cancel: the caller takes the row the dataset stands on.
    EXPECT_EQ(regions.field(QStringLiteral("REGIAO")).asString(), QStringLiteral("NORDESTE"));
}

TEST_F(LookupTest, BranchPickerClosedWithEscHandsBackTheCurrentRow)
{
    exec(QStringLiteral("insert into c000004 (codigo, cod_emp, filial, caminho_banco) "
                        "values ('000001', '000001', 'MATRIZ', 'BASE.fdb')"));
    exec(QStringLiteral("insert into c000004 (codigo, cod_emp, filial, caminho_banco) "
                        "values ('000002', '000002', 'FILIAL', 'BASE.fdb')"));
    kd::db::Dataset &branches = *m_modulo.qrFilial;
    branches.setSql(QStringLiteral("select * from c000004 order by codigo"));
    branches.open();
    kd::lookups::Tfrmloc_filial window(m_modulo);
    activate(window);
    // Down moves from 000001 to 000002. Esc then closes the window without going back to the first
    // row, so it hands over the current row just as Enter would.
    QTest::keyClick(window.grid(), Qt::Key_Down);
    QTest::keyClick(window.grid(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(branches.field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000002"));
}

TEST_F(LookupTest, RatePickerShowsTheRateOfTheIssuersState)
{
    struct Row
    {
        const char *uf;
        const char *field;
        const char *title;
    };
    // XX has no rate column of its own, so the picker falls back to ES, in the field as well as in
    // the heading.
    const Row rows[] = {
        {"SP", "SP", "ICMS - SP"}, {"TO", "TOC", "ICMS - TO"}, {"XX", "ES", "ICMS - ES"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.uf);
        // Emptied and filled again each round, so exactly one issuer row exists and it carries the
        // state under test.
        exec(QStringLiteral("delete from c999999"));
        exec(QStringLiteral("insert into c999999 (codigo, nome, uf) values ('000001', 'LOJA', "
                            "?)"),
             {QString::fromLatin1(row.uf)});
        // Only closed here: the new state has to be read when the picker comes to need it.
        m_modulo.qremitente->close();
        kd::lookups::Tfrmloc_aliquota window(m_modulo);
        activate(window);
        const auto &columns = window.grid()->gridModel()->columns();
        ASSERT_EQ(columns.size(), 2);
        EXPECT_EQ(columns[1].field, QString::fromLatin1(row.field));
        EXPECT_EQ(columns[1].title, QString::fromLatin1(row.title));
        window.accept();
    }
}

TEST_F(LookupTest, TaxGroupPickerKeepsTheChosenRowAfterClosing)
{
    // The two NCM values differ from the fourth digit on, so "2203" fits the second row alone.
    exec(QStringLiteral("insert into c000143 (codigo, tipo, descricao, ncm) values ('000001', 1, "
                        "'GERAL', '22021000')"));
    exec(QStringLiteral("insert into c000143 (codigo, tipo, descricao, ncm) values ('000002', 2, "
                        "'BEBIDAS', '22030000')"));
    kd::lookups::Tfrmxloc_tributos window(m_modulo);
    activate(window);
    QTest::keyClicks(window.searchEdit(), QStringLiteral("2203"));
    // The first Enter only moves from the text to the grid. It takes a second one, in the grid, to
    // choose the row and close.
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.grid());
    QTest::keyClick(window.grid(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    // The caller reads the choice from the window's own query, which therefore has to keep its row
    // after closing.
    EXPECT_EQ(window.qr_trib().field(QStringLiteral("DESCRICAO")).asString(),
              QStringLiteral("BEBIDAS"));
}

TEST_F(LookupTest, CustomerLocateKeepsTheTextAsTypedAndFindsNamesInCapitals)
{
    for (const char *row :
         {"000001|ANA LIMA", "000002|MARCOS REIS", "000003|MARIA SOUZA", "000004|Mariana Alves"}) {
        const QStringList f = QString::fromLatin1(row).split(QLatin1Char('|'));
        exec(QStringLiteral("insert into c000007 (codigo, nome) values (?, ?)"), {f[0], f[1]});
    }
    kd::db::Dataset &customers = *m_modulo.qrcliente;
    // Sorted by name, so the first name that fits is also the first in the alphabet.
    customers.setSql(QStringLiteral("select * from c000007 order by nome"));
    customers.open();
    kd::lookups::Tfrmloc_cliente window(m_modulo);
    activate(window);
    EXPECT_EQ(QApplication::focusWidget(), window.searchEdit());
    // Each step types on from the one before, so the steps depend on their order. "mar" stops at
    // MARCOS REIS, "mari" goes on to MARIA SOUZA and "marian" to Mariana Alves, whose mixed case
    // must not hide it.
    struct Step
    {
        const char *typed; // appended to what is already there
        const char *shown;
        const char *code;
    };
    const Step steps[] = {
        {"mar", "mar", "000002"},
        {"i", "mari", "000003"},
        {"an", "marian", "000004"},
        {"x", "marianx", "000004"}, // no name begins so: the row stays
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.shown);
        QTest::keyClicks(window.searchEdit(), QString::fromLatin1(step.typed));
        EXPECT_EQ(window.searchEdit()->text(), QString::fromLatin1(step.shown));
        EXPECT_EQ(customers.field(QStringLiteral("CODIGO")).asString(),
                  QString::fromLatin1(step.code));
    }
    // Esc keeps the row reached by typing, like the other locate windows here.
    QTest::keyClick(window.searchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(customers.field(QStringLiteral("NOME")).asString(), QStringLiteral("Mariana Alves"));
}
