/*
 * Checks how a branch's CNPJ is turned into a database file name, and how BranchSwitch moves a
 * running data module from one branch file to another. The name rule is tested alone; the other
 * tests share a folder of small databases and a data module started on BASE11.fdb. A switch is
 * treated as all or nothing: either the six connections listed in connectionsNotOn() are open on
 * the new file, or the call throws and they are still on the old one.
 */
#include "frame/branchswitch.h"

#include "frame/branchswitch_testfolder.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <gtest/gtest.h>

namespace {

using kd::frame::branchDatabaseFile;
using kd::frame::BranchSwitch;

TEST(BranchDatabaseFile, CnpjGivesTheSameFileWithOrWithoutSeparators)
{
    struct Row
    {
        const char *cnpj;
        const char *file;
    };
    // Dots, slashes, hyphens and spaces are dropped and letters become capitals, so "../../etc/x"
    // turns into ETCX and stays inside the folder. An empty CNPJ gives plain BASE.fdb. A
    // backslash, a colon or a letter outside ASCII is refused, shown by an empty file name.
    const Row rows[] = {
        {"11222333000181", "/bd/BASE11222333000181.fdb"},
        {"11.222.333/0001-81", "/bd/BASE11222333000181.fdb"},
        {" 11 222 333 0001 81 ", "/bd/BASE11222333000181.fdb"},
        {"12abc34500000108", "/bd/BASE12ABC34500000108.fdb"},
        {"", "/bd/BASE.fdb"},
        {"../../etc/x", "/bd/BASEETCX.fdb"},
        {"11222333\\000181", ""},
        {"1122:333", ""},
        {"11222333ç", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.cnpj);
        EXPECT_EQ(branchDatabaseFile(QStringLiteral("/bd"), QString::fromUtf8(row.cnpj)),
                  QString::fromUtf8(row.file));
    }
}

// A workstation on branch A, with branches A and B in the folder and the directory.
class BranchSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_folder.install(QStringLiteral("BASE.fdb"));
        // Each branch file gets one row naming itself: mid(4, 2) cuts "11" out of "BASE11.fdb" for
        // the CNPJ, and FILIAL holds the file name, so a later read tells which database answered.
        // BASE.fdb gets no rows here.
        for (const char *file : {"BASE11.fdb", "BASE22.fdb"}) {
            m_folder.install(QString::fromLatin1(file));
            m_folder.exec(QString::fromLatin1(file),
                          QStringLiteral("insert into c000004 (codigo, filial, cnpj, cod_emp, "
                                         "caminho_banco) values (?, ?, ?, 0, '')"),
                          {QStringLiteral("000001"), QString::fromLatin1(file),
                           QString::fromLatin1(file).mid(4, 2)});
        }
        m_folder.start(m_modulo, QStringLiteral("BASE11.fdb"));
    }

    // Returns the labels of connections that are closed or on another file. Comparing that list
    // with an empty one makes a failure name the connections left behind.
    QStringList connectionsNotOn(const QString &file) const
    {
        QStringList wrong;
        const kd::db::Connection *all[] = {&m_modulo.Conexao,   &m_modulo.conexao_adic,
                                           &m_modulo.DB,        &m_modulo.conexao_ecfserver,
                                           &m_modulo.econexao2, &m_modulo.conn};
        for (const kd::db::Connection *c : all) {
            if (c->params().database != m_folder.file(file) || !c->isOpen())
                wrong << c->label();
        }
        return wrong;
    }

    // Members are destroyed in reverse order, so the data module goes before the folder that holds
    // its database files. Keep the folder declared first.
    kd::testing::BranchTestFolder m_folder;
    kd::dialogs::ScopedDialogScript m_script;
    kd::frame::Tfrmmodulo m_modulo;
};

TEST_F(BranchSwitchTest, EveryConnectionFollowsToTheBranchFile)
{
    BranchSwitch branches(m_modulo);
    branches.TrocaBaseLoja(QStringLiteral("22"));

    EXPECT_EQ(connectionsNotOn(QStringLiteral("BASE22.fdb")), QStringList());
    EXPECT_EQ(m_modulo.qrFilial->field(QStringLiteral("FILIAL")).asString(),
              QStringLiteral("BASE22.fdb"));
    // Record codes are taken in the branch's own counters.
    m_modulo.codifica(QStringLiteral("000777"));
    // Read from the BASE22.fdb file through the test folder. If the code had been taken in
    // BASE11.fdb, this counter would not stand at 2.
    EXPECT_EQ(m_folder.column(QStringLiteral("BASE22.fdb"),
                              QStringLiteral("select sequencia from c000000 where codigo = ?"),
                              {QStringLiteral("000777")}),
              QStringList{QStringLiteral("2")});
}

TEST_F(BranchSwitchTest, AFailedSwitchLeavesEveryConnectionOnTheBranchInUse)
{
    BranchSwitch branches(m_modulo);
    // No BASE33.fdb was installed, so the switch has nothing to open.
    EXPECT_THROW(branches.TrocaBaseLoja(QStringLiteral("33")), kd::db::Error);
    EXPECT_EQ(connectionsNotOn(QStringLiteral("BASE11.fdb")), QStringList());

    // A unit of work in progress is never carried into another branch.
    kd::db::Transaction open(m_modulo.Conexao);
    // BASE22.fdb does exist, so it is the open transaction that makes this call throw.
    EXPECT_THROW(branches.TrocaBaseLoja(QStringLiteral("22")), kd::db::Error);
    EXPECT_EQ(m_modulo.Conexao.params().database, m_folder.file(QStringLiteral("BASE11.fdb")));
}

TEST_F(BranchSwitchTest, BranchListComesFromTheDirectoryInCodeOrder)
{
    const QString insert = QStringLiteral("insert into c000004 (codigo, filial, cnpj, cod_emp, "
                                          "caminho_banco) values (?, ?, ?, 0, '')");
    // The higher code goes in first, so coming out as LOJA A, LOJA B shows sorting by code and not
    // by order of entry.
    m_folder.exec(QStringLiteral("BASE.fdb"), insert,
                  {QStringLiteral("000002"), QStringLiteral("LOJA B"), QStringLiteral("22")});
    m_folder.exec(QStringLiteral("BASE.fdb"), insert,
                  {QStringLiteral("000001"), QStringLiteral("LOJA A"), QStringLiteral("11")});

    BranchSwitch branches(m_modulo);
    const kd::frame::BranchSwitchResult result = branches.afterCompanyRegister(5);

    EXPECT_EQ(result.branches.names,
              (QStringList{QStringLiteral("LOJA A"), QStringLiteral("LOJA B")}));
    EXPECT_EQ(result.branches.cnpjs, (QStringList{QStringLiteral("11"), QStringLiteral("22")}));
    // Position 0 is LOJA A with CNPJ 11, the branch the workstation is on.
    EXPECT_EQ(result.index, 0);
    // The list comes from BASE.fdb, yet reading it must not leave any connection there.
    EXPECT_EQ(connectionsNotOn(QStringLiteral("BASE11.fdb")), QStringList());
}

} // namespace
