#include "platform/ui/datagrid.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/databinding.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QSqlQuery>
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

namespace {

// A list of names typed in an editable grid, by keys only.
class TypedGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kd::db::exec(m_db.connection(), "CREATE TABLE T (CODIGO INTEGER NOT NULL PRIMARY KEY, "
                                        "NOME VARCHAR(20) NOT NULL, QTDE INTEGER)");
        m_rows.setTable("T");
        m_rows.setKeyFields({"CODIGO"});
        m_rows.setBeforePost([this](kd::db::Dataset &ds) {
            if (ds.state() == kd::db::DatasetState::Insert)
                ds.field("CODIGO").setValue(++m_next);
        });
        m_rows.open();
        m_grid.setEditable(true);
        m_grid.setDataset(
            m_rows,
            {{"CODIGO", 6, "Código", true}, {"NOME", 20, "Nome"}, {"QTDE", 6, "Quantidade"}});
        m_grid.show();
        QApplication::setActiveWindow(&m_grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_grid));
        m_grid.setFocus();
    }

    // Key by key into whatever has the focus, as a person types: the first key opens the
    // cell's editor.
    static void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    static void enter()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }

    QStringList stored()
    {
        QStringList out;
        QSqlQuery q = kd::db::exec(m_db.connection(), "SELECT NOME || '=' || COALESCE(QTDE, 0) "
                                                      "FROM T ORDER BY CODIGO");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    kd::testing::TestDatabase m_db;
    kd::db::Dataset m_rows{m_db.connection(), "SELECT * FROM T ORDER BY CODIGO"};
    kd::ui::DataGrid m_grid;
    int m_next = 0;
};

} // namespace

// Down opens a row on its first column that takes text; Enter goes past the code, and past
// the last column posts the row; a row opened and left blank is no row.
TEST_F(TypedGridTest, EnterPastTheLastColumnPostsTheRowTypedAndABlankRowIsDropped)
{
    int lastPosted = 0;
    QObject::connect(&m_grid, &kd::ui::DataGrid::lastRowPosted, [&] { ++lastPosted; });
    QTest::keyClick(&m_grid, Qt::Key_Down);
    ASSERT_EQ(m_grid.currentIndex().column(), 1);
    type("camisa");
    enter();
    EXPECT_EQ(m_grid.currentIndex().column(), 2);
    type("3");
    enter();
    EXPECT_EQ(stored(), QStringList{"camisa=3"});
    EXPECT_EQ(lastPosted, 1);
    // The next row by Down, typed, and posted by Down again; then a blank one is dropped.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    type("bermuda");
    enter();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(stored(), (QStringList{"camisa=3", "bermuda=0"}));
    EXPECT_TRUE(m_grid.postRow());
    EXPECT_EQ(stored(), (QStringList{"camisa=3", "bermuda=0"}));
    EXPECT_FALSE(m_rows.isEditing());
}

// A cell changed over a stored row keeps its editor while the edit begins, so every key
// typed reaches it; a text the column cannot take is refused by the column's title.
TEST_F(TypedGridTest, ACellChangedInPlaceTakesEveryKeyAndARefusalNamesTheColumnsTitle)
{
    kd::db::exec(m_db.connection(), "INSERT INTO T VALUES (1, 'CAMISA', 1)");
    kd::db::exec(m_db.connection(), "INSERT INTO T VALUES (2, 'BERMUDA', 2)");
    m_next = 2;
    m_rows.refresh();
    m_grid.setCurrentIndex(m_grid.model()->index(1, 1));
    type("CALCA");
    enter();
    EXPECT_EQ(m_grid.currentIndex(), m_grid.model()->index(1, 2));
    kd::dialogs::ScopedDialogScript script;
    script.answer(kd::dialogs::Button::Ok);
    type("abc");
    enter();
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text,
              QStringLiteral("O valor digitado em \"Quantidade\" não é válido: \"abc\"!"));
    m_grid.setCurrentIndex(m_grid.model()->index(0, 2));
    EXPECT_EQ(stored(), (QStringList{"CAMISA=1", "CALCA=2"}));
}
