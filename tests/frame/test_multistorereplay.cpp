/*
 * Repeats a change made to one product row in the databases of several branches, and checks each
 * database afterwards. SetUp fills three branch files alike, puts the module on the first and
 * leaves its product query on code 00001. A test then names the query, the kind of change and the
 * key with AddQuery, scripts the dialog answers, and calls replay with the ticked branches. The
 * outcome is compared with the rows in each file and with the database the connections end on.
 */
#include "frame/multistorereplay.h"

#include "frame/branchswitch.h"
#include "frame/branchswitch_testfolder.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using kd::frame::MultiStoreReplay;
using kd::frame::ReplayBranch;
using kd::frame::ReplayOutcome;

// Sorted, so that the column can be compared with a list in fixed order.
const QString kProducts = QStringLiteral("select codigo from c000025 order by codigo");

// Three branches with the products 00001 and 000012; the workstation is on branch 1.
class ReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const QString &file : m_files) {
            m_folder.install(file);
            // The first code is the beginning of the second. A deletion that matched by prefix
            // would take both rows, while an exact one leaves 000012.
            for (const char *code : {"00001", "000012"}) {
                m_folder.exec(file,
                              QStringLiteral("insert into c000025 (codigo, produto, precovenda, "
                                             "inverte_preco_qtd) "
                                             "values (?, ?, 1, 0)"),
                              {QString::fromLatin1(code), QStringLiteral("PRODUTO ") + code});
            }
        }
        // Puts the module on the first file, the one its connections must return to after a
        // replay.
        m_folder.start(m_modulo, m_files.first());
        m_query = m_modulo.qrproduto;
        m_query->setSql(QStringLiteral("select * from c000025 order by codigo"));
        m_query->open();
        // Leaves the cursor on the row that the tests replay.
        ASSERT_TRUE(m_query->locate(QStringLiteral("CODIGO"), QStringLiteral("00001")));
    }

    // The flags tick the branches, and the order is that of m_files: index 1 is LOJA 2 and
    // BASE22.fdb. The tests rely on this pairing when they look into a file.
    QList<ReplayBranch> branches(bool first, bool second, bool third) const
    {
        return {{QStringLiteral("LOJA 1"), QStringLiteral("11"), first},
                {QStringLiteral("LOJA 2"), QStringLiteral("22"), second},
                {QStringLiteral("LOJA 3"), QStringLiteral("33"), third}};
    }

    // Members are destroyed in reverse order, so the folder outlives the module working on its
    // files. The switch is built on the module and has to follow it.
    kd::testing::BranchTestFolder m_folder;
    const QStringList m_files{QStringLiteral("BASE11.fdb"), QStringLiteral("BASE22.fdb"),
                              QStringLiteral("BASE33.fdb")};
    kd::dialogs::ScopedDialogScript m_script;
    kd::frame::Tfrmmodulo m_modulo;
    kd::frame::BranchSwitch m_switch{m_modulo};
    kd::db::Dataset *m_query = nullptr;
};

TEST_F(ReplayTest, DeletionInTwoBranchesRemovesExactlyThatCodeAndComesBack)
{
    MultiStoreReplay replay(m_switch);
    replay.AddQuery(*m_query, kd::frame::tdtexcluir, QStringLiteral("CODIGO"),
                    QStringLiteral("00001"));
    // The closing message appears inside replay, so its answer is scripted before the call.
    m_script.accept();

    const ReplayOutcome outcome = replay.replay(branches(true, false, true), 0);

    EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.touched, 2);
    // Two branches are touched, but there are three switches, because the connections also have to
    // end on branch 1 again, as checked below.
    EXPECT_EQ(outcome.switches, 3);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Procedimento concluído com sucesso!"));
    EXPECT_EQ(m_folder.column(m_files[0], kProducts), QStringList{QStringLiteral("000012")});
    EXPECT_EQ(m_folder.column(m_files[1], kProducts),
              (QStringList{QStringLiteral("00001"), QStringLiteral("000012")}));
    EXPECT_EQ(m_folder.column(m_files[2], kProducts), QStringList{QStringLiteral("000012")});
    EXPECT_EQ(m_modulo.Conexao.params().database, m_folder.file(m_files[0]));
    EXPECT_EQ(m_modulo.econexao2.params().database, m_folder.file(m_files[0]));
    EXPECT_TRUE(m_query->isOpen());
    // The query held two rows before, so a count of one shows that it was read again after the
    // deletion.
    EXPECT_EQ(m_query->recordCount(), 1);
}

TEST_F(ReplayTest, ABranchThatFailsStopsTheReplayAndTheConnectionsComeBack)
{
    // Branch 2 has no database any more, so the replay fails there, after branch 1 and before
    // branch 3.
    QFile::remove(m_folder.file(m_files[1]));
    MultiStoreReplay replay(m_switch);
    replay.AddQuery(*m_query, kd::frame::tdtexcluir, QStringLiteral("CODIGO"),
                    QStringLiteral("00001"));

    const ReplayOutcome outcome = replay.replay(branches(true, true, true), 0);

    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    // No success message is shown, which is why no answer was scripted.
    EXPECT_TRUE(m_script.calls().isEmpty());
    // Branch 1 keeps its deletion although the replay failed: branches already done are not
    // undone. Branch 3 still has both rows because it was never reached.
    EXPECT_EQ(m_folder.column(m_files[0], kProducts), QStringList{QStringLiteral("000012")});
    EXPECT_EQ(m_folder.column(m_files[2], kProducts),
              (QStringList{QStringLiteral("00001"), QStringLiteral("000012")}));
    EXPECT_EQ(m_modulo.Conexao.params().database, m_folder.file(m_files[0]));
    EXPECT_EQ(m_modulo.conn.params().database, m_folder.file(m_files[0]));
    EXPECT_TRUE(m_modulo.Conexao.isOpen());
}

TEST_F(ReplayTest, InsertAsksWhereTheCodeExistsAndCopiesTheRowElsewhere)
{
    // Gives the branches three different states: branch 1 has the new name, branch 2 lacks the
    // code, and branch 3 holds the old name.
    m_folder.exec(m_files[1], QStringLiteral("delete from c000025 where codigo = '00001'"));
    m_folder.exec(m_files[0], QStringLiteral("update c000025 set produto = 'NOVO NOME' "
                                             "where codigo = '00001'"));
    // The update went past the open query, so it must read its rows again before the new name can
    // be copied. The cursor is then placed anew on the row.
    m_query->refresh();
    ASSERT_TRUE(m_query->locate(QStringLiteral("CODIGO"), QStringLiteral("00001")));
    MultiStoreReplay replay(m_switch);
    replay.AddQuery(*m_query, kd::frame::tdtinserir, QStringLiteral("CODIGO"),
                    QStringLiteral("00001"));
    // Answers are used in the order given, so the one for the question comes before the one for
    // the closing message.
    m_script.answer(kd::dialogs::Button::No); // branch 3 keeps its row
    m_script.accept();

    const ReplayOutcome outcome = replay.replay(branches(true, true, true), 0);

    EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
    // One question and one closing message. Branch 2 takes the row without being asked about, and
    // branch 1, where the row comes from, raises no question either.
    ASSERT_EQ(m_script.calls().size(), 2);
    // The number shown counts from 1, so the branch at index 2 reads "loja 3".
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Já existe um registro com esse código na loja 3 - LOJA 3, "
                             "Deseja atualizar os dados?"));
    const QString name = QStringLiteral("select produto from c000025 where codigo = '00001'");
    EXPECT_EQ(m_folder.column(m_files[1], name), QStringList{QStringLiteral("NOVO NOME")});
    EXPECT_EQ(m_folder.column(m_files[2], name), QStringList{QStringLiteral("PRODUTO 00001")});
}

TEST_F(ReplayTest, ReadCollectsTheTickedCnpjsWithoutSwitching)
{
    MultiStoreReplay replay(m_switch);
    // Reading needs no key field or code: it collects the CNPJs of the ticked branches, in list
    // order.
    replay.AddQuery(*m_query, kd::frame::tdtler);

    const ReplayOutcome outcome = replay.replay(branches(true, false, true), 0);

    EXPECT_EQ(outcome.selected, (QStringList{QStringLiteral("11"), QStringLiteral("33")}));
    EXPECT_EQ(outcome.switches, 0);
    EXPECT_TRUE(m_script.calls().isEmpty());
}

} // namespace
