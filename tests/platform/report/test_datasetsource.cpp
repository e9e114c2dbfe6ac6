/*
 * Checks the adapter through which a report reads a live database dataset as its rows. The fixture
 * fills a small customer table and prepares a dataset on it without opening it, so that a test can
 * open it, change its query or leave it closed. Tests then wrap it in one or more sources, bind
 * these to a report by address and compare the printed texts. The adapter walks the rows with a
 * position of its own, which lets several sources share one dataset and leaves its current row and
 * edits alone.
 */
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

using kd::db::Dataset;
using kd::report::DatasetSource;
using kd::report::PageItem;
using kd::report::Report;

namespace {

class DatasetSourceTest : public ::testing::Test
{
protected:
    // The dataset stays closed at the end, because some tests need that state or set another query
    // first.
    void SetUp() override
    {
        kd::db::exec(m_db.connection(),
                     "CREATE TABLE CLI (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY, "
                     "NOME VARCHAR(40), CIDADE VARCHAR(40))");
        const char *rows[][3] = {{"000001", "ANA", "RECIFE"},
                                 {"000002", "BRUNO", "OLINDA"},
                                 {"000003", "CARLA", "RECIFE"}};
        for (const auto &r : rows)
            kd::db::exec(m_db.connection(), "INSERT INTO CLI VALUES (?, ?, ?)",
                         {r[0], r[1], r[2]});
        m_clients.setSql("SELECT * FROM CLI ORDER BY CODIGO");
        m_clients.setTable("CLI");
        m_clients.setKeyFields({"CODIGO"});
        // This field exists in no table: the function below works it out from NOME. Reading it
        // through a source shows that rows other than the current one are calculated too.
        m_clients.addCalculatedField("apelido");
        m_clients.setOnCalcFields([](Dataset &ds) {
            ds.field("apelido").setValue(ds.field("NOME").asString().toLower());
        });
    }

    // Gathers the texts of the pages in print order, so one list comparison checks both the
    // content and its sequence.
    QStringList texts(const Report &report)
    {
        QStringList out;
        for (const auto &page : report.pages()) {
            for (const PageItem &item : page.items) {
                if (item.kind == PageItem::Text)
                    out << item.text();
            }
        }
        return out;
    }

    // The database comes before the dataset that uses its connection: it is built first and
    // destroyed last.
    kd::testing::TestDatabase m_db;
    Dataset m_clients{m_db.connection()};
};

} // namespace

TEST_F(DatasetSourceTest, WalksEveryRowWithoutMovingTheDataset)
{
    m_clients.open();
    m_clients.setRecNo(2);
    int scrolls = 0;
    // Set after the move to record 2, so the count holds only scrolling caused by the source.
    m_clients.setAfterScroll([&scrolls](Dataset &) { ++scrolls; });

    DatasetSource source(m_clients);
    EXPECT_EQ(source.value("nome").toString(), "BRUNO"); // the current row before first()
    QStringList seen;
    for (source.first(); !source.eof(); source.next())
        seen << source.value("CODIGO").toString() + source.value("APELIDO").toString();
    EXPECT_EQ(seen, QStringList({"000001ana", "000002bruno", "000003carla"}));
    // Past the last row there is nothing to read, and the value is an invalid QVariant.
    EXPECT_EQ(source.value("NOME"), QVariant());
    EXPECT_EQ(source.fieldIndex("NADA"), -1);

    // The dataset is still on BRUNO, and its scroll handler has not run.
    EXPECT_EQ(m_clients.recNo(), 2);
    EXPECT_EQ(scrolls, 0);
}

// The edit is on the first record and is never posted. The header and the list must both show the
// new name, while a separate query still finds ANA in the table.
TEST_F(DatasetSourceTest, ARowInEditIsReadFromItsBufferAndStaysUnposted)
{
    m_clients.open();
    m_clients.edit();
    m_clients.field("NOME").setValue("ANA MARIA");

    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page>
        <pageHeader height="6">
          <text left="0" top="0" width="80" height="5">Cabeçalho [fx.NOME]</text>
        </pageHeader>
        <data dataset="lista" height="5">
          <text left="0" top="0" width="80" height="5">[lista.NOME]</text>
        </data>
      </page></report>)"));
    // Two sources on one dataset keep separate positions, so walking the list does not disturb the
    // header.
    DatasetSource header(m_clients);
    DatasetSource rows(m_clients);
    report.setDataset("fx", &header);
    report.setDataset("lista", &rows);
    ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();

    EXPECT_EQ(texts(report), QStringList({"Cabeçalho ANA MARIA", "ANA MARIA", "BRUNO", "CARLA"}));
    // Moving the dataset itself could have ended the edit, so the unchanged state shows that it
    // was not moved.
    EXPECT_EQ(m_clients.state(), kd::db::DatasetState::Edit);
    EXPECT_EQ(kd::db::scalar(m_db.connection(), "SELECT NOME FROM CLI WHERE CODIGO = '000001'")
                  .toString(),
              "ANA");
}

// The customers are matched again for each city: the left side of the link is a field of the
// detail and the right side a value of the master. OLINDA takes BRUNO, and RECIFE takes ANA and
// CARLA in code order.
TEST_F(DatasetSourceTest, DetailRowsFollowTheirMasterByTheLink)
{
    Dataset cities(m_db.connection(),
                   "SELECT CIDADE, COUNT(*) AS TOTAL FROM CLI GROUP BY CIDADE ORDER BY CIDADE");
    cities.open();
    m_clients.open();
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page>
        <data dataset="cidades" height="5">
          <text left="0" top="0" width="80" height="5">[cidades.CIDADE] ([cidades.TOTAL])</text>
          <detail dataset="clientes" link="CIDADE=cidades.CIDADE" height="5">
            <text left="5" top="0" width="80" height="5">[clientes.NOME]</text>
          </detail>
        </data></page></report>)"));
    DatasetSource master(cities);
    DatasetSource detail(m_clients);
    report.setDataset("cidades", &master);
    report.setDataset("clientes", &detail);
    ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();

    EXPECT_EQ(texts(report), QStringList({"OLINDA (1)", "BRUNO", "RECIFE (2)", "ANA", "CARLA"}));
}

// A closed dataset has neither rows nor fields, while an open one without rows still knows its
// columns, so NOME is found at index 1 although its value is empty.
TEST_F(DatasetSourceTest, ClosedOrEmptyDatasetsGiveNoRows)
{
    DatasetSource closed(m_clients);
    closed.first();
    EXPECT_TRUE(closed.eof());
    EXPECT_EQ(closed.fieldCount(), 0);
    EXPECT_EQ(closed.value(0), QVariant());

    m_clients.setSql("SELECT * FROM CLI WHERE CODIGO = 'xxxxxx'");
    m_clients.open();
    DatasetSource empty(m_clients);
    EXPECT_TRUE(empty.eof()); // on the current row, which there is not
    empty.first();
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.fieldIndex("nome"), 1);
    EXPECT_EQ(empty.value("NOME"), QVariant());
}

TEST_F(DatasetSourceTest, FootersReadTheirGroupsLastRowAndFieldsFollowADatasetOpenedAgain)
{
    // Groups form from neighbouring rows, so the city has to lead the order; by code alone RECIFE
    // would appear twice.
    m_clients.setSql("SELECT * FROM CLI ORDER BY CIDADE, CODIGO");
    m_clients.open();
    Dataset extra(m_db.connection());
    // VALOR is column 0 in the first statement and column 1 in the second. An index kept from the
    // first would read B from the second instead of X.
    const QStringList statements{
        "SELECT 'A' AS VALOR, 'B' AS OUTRO FROM RDB$DATABASE",
        "SELECT 'B' AS OUTRO, 'X' AS VALOR FROM RDB$DATABASE"}; // VALOR moves
    Report report;
    ASSERT_TRUE(report.loadFromText(R"(<report><page>
        <data name="Clientes" dataset="clientes" height="5">
          <group name="GrupoCidade" condition="clientes.CIDADE" height="5">
            <text width="80" height="5">[clientes.CIDADE]</text>
            <footer height="5"><text width="80" height="5">fim [clientes.NOME]</text></footer>
          </group>
          <text width="80" height="5">[clientes.NOME] [Trim(extra.VALOR)]</text>
        </data>
        <pageFooter height="5"><text width="80" height="5">[Page#]/[TotalPages#]</text></pageFooter>
        </page></report>)"));
    DatasetSource clients(m_clients);
    DatasetSource extraSource(extra);
    report.setDataset("clientes", &clients);
    report.setDataset("extra", &extraSource);
    // Before each row the other statement: the same field is found where it went.
    QStringList shown;
    // Runs once for each row in each pass, alternating the statements and noting what VALOR should
    // print. The query is changed while the dataset is closed.
    report.setBeforePrint("Clientes", [&](kd::report::PrintObject &) {
        const int n = int(shown.size()) % 2;
        extra.close();
        extra.setSql(statements[n]);
        extra.open();
        shown << (n == 0 ? "A" : "X");
    });
    ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();

    // The page total in the footer calls for two passes over three rows. The pages hold the second
    // pass, so the entries to compare are 3, 4 and 5, which are X, A and X.
    ASSERT_EQ(shown.size(), 6); // both passes
    // The city changes at ANA, yet the first footer must still name BRUNO, the last row of the
    // group it closes.
    EXPECT_EQ(texts(report),
              QStringList({"OLINDA", "BRUNO " + shown[3], "fim BRUNO", "RECIFE", "ANA " + shown[4],
                           "CARLA " + shown[5], "fim CARLA", "1/1"}));
}
