/*
 * Covers the window that edits a product group (c000017) with its subgroups (c000018) and their
 * sizes (c000020) as one unit, and the search that lists subgroups. Subgroups and sizes are
 * datasets of the shared m_modulo, so a test posts rows into them directly while the window is in
 * an edit and then saves, cancels or deletes through the window. The outcome is read from the
 * tables, the code counter and the user log. The recorded authorisations show what was asked of
 * m_services, whose authorised switch turns a request into a refusal.
 */
#include "catalogue/classification/tfrmgrupo.h"
#include "catalogue/classification/tfrmxloc_subgrupo.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "registers/lookups/lookupchannel.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

class TfrmgrupoTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        m_window = std::make_unique<Tfrmgrupo>(*m_modulo, *m_services);
        m_window->show();
    }

    void TearDown() override
    {
        // The window holds on to the module and services it was given, so it is destroyed before
        // the base class cleans up.
        m_window.reset();
        WorkstationTest::TearDown();
    }

    // Both datasets belong to the module and not to the window, which is why rows posted here take
    // part in the window's edit and vanish with its cancel.
    kd::db::Dataset &subgrupo() { return m_modulo->dataset("qrsubgrupo"); }
    kd::db::Dataset &grade() { return m_modulo->dataset("qrgrade_subgrupo"); }

    void addRow(kd::db::Dataset &ds, const char *field, const QString &value)
    {
        ds.append();
        ds.field(field).setValue(value);
        // ASSERT_TRUE leaves this helper but not the test that called it, so after a failed post
        // the caller still runs on and its own checks may fail too.
        ASSERT_TRUE(ds.post());
    }

    // The sizes as "NUMERACAO=ORDEM" in code order.
    QStringList sizes()
    {
        QStringList out;
        QSqlQuery q = kd::db::exec(m_modulo->Conexao,
                                   "select NUMERACAO, ORDEM from c000020 order by CODIGO");
        while (q.next())
            out << q.value(0).toString() + "=" + q.value(1).toString();
        return out;
    }

    void newGroupWithSizes()
    {
        kd::testing::WindowDriver driver(*m_window, &m_script);
        m_window->incluir();
        driver.type("enome", "calcados");
        // The subgroup is posted before its sizes, so that there is a current subgroup for them to
        // belong to. No ORDEM is given; the numbers 1 to 3 come from the save.
        addRow(subgrupo(), "SUBGRUPO", "tenis");
        for (const char *size : {"A", "B", "C"})
            addRow(grade(), "NUMERACAO", size);
        m_window->gravar();
    }

    std::unique_ptr<Tfrmgrupo> m_window;
};

TEST_F(TfrmgrupoTest, ASavedSizeListIsNumberedInOrderAndRenumberedAfterADeletion)
{
    newGroupWithSizes();
    ASSERT_FALSE(m_window->isEditing());
    EXPECT_EQ(value("select GRUPO from c000017").toString(), "CALCADOS");
    // The join goes through the group's code, so it also proves that the subgroup was stored under
    // this group and not just stored. The names were typed in small letters and are expected in
    // capitals.
    EXPECT_EQ(value("select count(*) from c000018 s join c000017 g on g.CODIGO = s.CODGRUPO"
                    " where s.SUBGRUPO = 'TENIS'")
                  .toInt(),
              1);
    EXPECT_EQ(sizes(), QStringList({"A=1", "B=2", "C=3"}));
    EXPECT_EQ(userLog(), QStringList({"1:Incluiu Grupo - CALCADOS"}));
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());

    m_window->alterar();
    // B is the middle size, so its deletion leaves a gap: A=1, C=3. The save has to close it and
    // give C=2.
    ASSERT_TRUE(grade().locate("NUMERACAO", "B"));
    m_window->excluirGrade();
    m_window->gravar();
    EXPECT_EQ(sizes(), QStringList({"A=1", "C=2"}));
    EXPECT_EQ(m_services->authorisations, QStringList({"Excluir numeração/4"}));
}

TEST_F(TfrmgrupoTest, CancelUndoesTheSubgroupsAndSizesPostedInTheEditAndGivesTheCodeBack)
{
    // The counter is set to a known value because incluir draws a number from it; after the cancel
    // it has to stand at 5 again, so that no code is skipped.
    setCounter("000017", "GRUPOS", 5);
    m_window->incluir();
    kd::testing::WindowDriver(*m_window, &m_script).type("enome", "bebidas");
    addRow(subgrupo(), "SUBGRUPO", "sucos");
    addRow(grade(), "NUMERACAO", "1L");
    m_window->cancelar();
    // The subgroup and the size were both posted before the cancel, so empty tables show that
    // posted rows are undone and not just a pending one.
    EXPECT_EQ(value("select count(*) from c000018").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000020").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000017").toInt(), 0);
    EXPECT_EQ(counter("000017"), 5);
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
}

TEST_F(TfrmgrupoTest, APendingSubgroupWithoutNameStopsTheSaveAndWritesNothing)
{
    m_window->incluir();
    kd::testing::WindowDriver(*m_window, &m_script).type("enome", "ferragens");
    // The row is changed but not posted when gravar runs. The save has to notice it, stop without
    // a message and stay in the edit, with no entry in the user log.
    subgrupo().append(); // no name
    subgrupo().field("COMISSAO").setValue(2.0);
    m_window->gravar();
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_TRUE(m_script.calls().isEmpty()); // silently
    EXPECT_TRUE(userLog().isEmpty());
    // The pending row is still in the dataset here, and the cancel has to drop it along with the
    // group.
    m_window->cancelar();
    EXPECT_EQ(value("select count(*) from c000017").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000018").toInt(), 0);
}

TEST_F(TfrmgrupoTest, AGroupWithoutNameIsRefusedWithItsMessage)
{
    m_window->incluir();
    m_script.answer(Button::Ok);
    m_window->gravar();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Favor informar um nome válido para este grupo!");
    EXPECT_EQ(m_script.calls()[0].title, "Atenção");
    EXPECT_TRUE(m_window->isEditing());
    m_window->cancelar();
}

TEST_F(TfrmgrupoTest, DeletingAGroupTakesItsSubgroupsAndSizesAlongButNotItsProducts)
{
    newGroupWithSizes();
    // The group's code was drawn from the counter, so the product takes it by a select instead of
    // a fixed text.
    sql("insert into c000025 (CODIGO, PRODUTO, CODGRUPO, INVERTE_PRECO_QTD)"
        " select '000001', 'TENIS X', CODIGO, 2 from c000017");
    m_window->excluir();
    EXPECT_EQ(m_services->authorisations, QStringList({"Excluir grupo/4"}));
    EXPECT_EQ(value("select count(*) from c000017").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000018").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000020").toInt(), 0);
    // The product keeps the code of a group that no longer exists: the deletion leaves its
    // CODGRUPO untouched rather than emptying it.
    EXPECT_FALSE(value("select CODGRUPO from c000025").toString().isEmpty());
    EXPECT_EQ(userLogEntries("Excluiu Grupo/SubGrupo - CALCADOS", 3), 1);
}

TEST_F(TfrmgrupoTest, ARefusedAuthorisationDeletesNothing)
{
    newGroupWithSizes();
    // Switched off after the group is saved, so that the refusal meets the deletion and nothing
    // earlier.
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    m_window->excluir();
    EXPECT_EQ(value("select count(*) from c000017").toInt(), 1);
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text, "Acesso não permitido!");
}

TEST_F(TfrmgrupoTest, TheSubgroupSearchListsOnlyTheGroupsSubgroups)
{
    // Both names begin with T but belong to different groups. Typing t later would bring up TINTA
    // as well if the search text replaced the group condition instead of adding to it.
    sql("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values ('000001', '000001', 'TENIS')");
    sql("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values ('000002', '000002', 'TINTA')");
    Tfrmxloc_subgrupo lookup(*m_modulo, "000001");
    lookup.prepare();
    EXPECT_EQ(lookup.query().recordCount(), 1);
    kd::testing::WindowDriver(lookup, &m_script).type("loc", "t");
    ASSERT_EQ(lookup.query().recordCount(), 1);
    EXPECT_EQ(lookup.query().field("SUBGRUPO").asString(), "TENIS");

    // Without a group code the search has no group to keep to, so both subgroups are listed.
    Tfrmxloc_subgrupo all(*m_modulo);
    all.prepare();
    EXPECT_EQ(all.query().recordCount(), 2);
}

TEST_F(TfrmgrupoTest, TheSubgroupSearchOpenedByNameTakesTheCallersGroup)
{
    sql("insert into c000017 (CODIGO, GRUPO) values ('000001', 'CALCADOS')");
    sql("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values ('000001', '000001', 'TENIS')");
    sql("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values ('000002', '000002', 'TINTA')");
    // Rows and caption are checked together: a condition ending in "or 1 = 1" would list both
    // subgroups even if it were applied, and the caption then tells whether a group was taken from
    // it.
    const struct
    {
        QString locSql;
        int rows;
        const char *caption;
    } cases[] = {
        {kd::lookups::subgroupCondition("000001"), 1, "GRUPO: 000001 CALCADOS"},
        {QString(), 2, "TODOS OS GRUPOS"},
        // What another look-up left there never narrows this one.
        {" is not null ", 2, "TODOS OS GRUPOS"},
        {"CODGRUPO = '1' or 1 = 1", 2, "TODOS OS GRUPOS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locSql.toStdString());
        // The condition travels through the module's loc_sql, so it has to be there before
        // forCaller builds the window.
        m_modulo->loc_sql = c.locSql;
        // Created with a null parent, so the unique_ptr is the one owner and each case starts with
        // a new window.
        std::unique_ptr<Tfrmxloc_subgrupo> lookup(
            Tfrmxloc_subgrupo::forCaller(*m_modulo, nullptr));
        lookup->prepare();
        EXPECT_EQ(lookup->query().recordCount(), c.rows);
        EXPECT_EQ(lookup->findChild<QLabel *>("pgrupo")->text(), c.caption);
    }
}

} // namespace
