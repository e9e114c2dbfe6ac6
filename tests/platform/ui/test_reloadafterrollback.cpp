/*
 * Checks that reloading a dataset after a rollback brings in rows written since it was opened
 * without raising a dialog, and that a reload the closed connection makes impossible is told to
 * the user in one error dialog.
 */
#include "platform/ui/reloadafterrollback.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

using kd::dialogs::Button;

TEST(ReloadAfterRollback, ShowsTheRowsTheDatabaseHoldsOrSaysWhyItCannot)
{
    kd::testing::TestDatabase database;
    kd::db::Connection &connection = database.connection();
    kd::db::exec(connection, "CREATE TABLE T (CODIGO INTEGER NOT NULL PRIMARY KEY)");
    kd::db::Dataset rows(connection, "SELECT * FROM T");
    rows.open();
    // The dataset was opened while T was empty, so the count of 1 below has to come from the
    // reload.
    kd::db::exec(connection, "INSERT INTO T VALUES (1)");

    kd::dialogs::ScopedDialogScript script;
    kd::ui::reloadAfterRollback(rows);
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_TRUE(script.calls().isEmpty());

    connection.close();
    script.answer(Button::Ok);
    kd::ui::reloadAfterRollback(rows);
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].title, QStringLiteral("Erro"));
    EXPECT_FALSE(script.calls()[0].text.isEmpty());
}
