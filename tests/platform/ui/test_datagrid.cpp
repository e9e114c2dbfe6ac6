#include "platform/ui/datagrid.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/databinding.h"
#include "support/testdatabase.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A window may free its queries before its grids: the grid then shows nothing and never
// reaches for the dataset that is gone.
TEST(GridOverADatasetThatDies, ShowsNothingAndKeepsWorking)
{
    kd::testing::TestDatabase database;
    kd::db::exec(database.connection(), "CREATE TABLE T (CODIGO INTEGER NOT NULL PRIMARY KEY)");
    kd::db::exec(database.connection(), "INSERT INTO T VALUES (1)");
    auto rows = std::make_unique<kd::db::Dataset>(database.connection(), "SELECT * FROM T");
    rows->setTable("T");
    rows->setKeyFields({"CODIGO"});
    rows->open();

    kd::ui::DataGrid grid;
    grid.setEditable(true);
    grid.setDataset(*rows, {{"CODIGO", 6, "Código"}});
    QTableView view;
    kd::db::DatasetModel *model = kd::ui::bindTableView(&view, *rows);
    grid.show();
    view.show();
    ASSERT_EQ(grid.model()->rowCount(), 1);
    ASSERT_EQ(model->rowCount(), 1);

    rows.reset();
    EXPECT_EQ(grid.dataset(), nullptr);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(model->dataset(), nullptr);
    EXPECT_EQ(model->rowCount(), 0);
    QTest::keyClick(&grid, Qt::Key_Insert);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_FALSE(grid.grab().isNull());
    EXPECT_FALSE(view.grab().isNull());
}
