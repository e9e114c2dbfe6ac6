/*
 * Checks that a recipe in c000024 and its items in c000027 are saved, cancelled and deleted as one
 * unit. The window asks a callback for each product, and the callback takes the next code from
 * m_picks, so a test fills that list before it calls incluirProduto. The results are read from the
 * tables and from the window's own item dataset.
 */
#include "catalogue/tools/tfrmcomposicao.h"
#include "platform/db/dataset.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace kd::catalogue;

namespace {

class TfrmcomposicaoTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        for (const char *code : {"000001", "000002"}) {
            sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, INVERTE_PRECO_QTD)"
                " values (?, 'FARINHA', 'KG', 2)",
                {code});
        }
        // The callback runs later, at each incluirProduto, and takeFirst needs a non-empty list:
        // queue one code for each product to be added.
        m_window = std::make_unique<Tfrmcomposicao>(
            *m_modulo, *m_services, [this](QWidget *) { return m_picks.takeFirst(); });
        m_window->show();
    }

    void TearDown() override
    {
        // The window was built on *m_modulo and *m_services, so it goes before the base class
        // cleans up.
        m_window.reset();
        WorkstationTest::TearDown();
    }

    void recipeWithTwoItems()
    {
        m_window->incluir();
        kd::testing::WindowDriver(*m_window, &m_script).type("ereceita", "bolo de fuba");
        m_picks = {"000001", "000002"};
        m_window->incluirProduto();
        // The quantity is left unposted when the second product is added. The 0.5 found later for
        // 000001 shows that it is not lost on the way.
        m_window->itens().edit();
        m_window->itens().field("QTDE").setValue(0.5);
        m_window->incluirProduto();
        m_window->gravar();
    }

    QStringList m_picks;
    std::unique_ptr<Tfrmcomposicao> m_window;
};

TEST_F(TfrmcomposicaoTest, ANewRecipesItemsCarryItsCodeAndGoWithIt)
{
    recipeWithTwoItems();
    ASSERT_FALSE(m_window->isEditing());
    const QString recipe
        = value("select CODIGO from c000024 where RECEITA = 'BOLO DE FUBA'").toString();
    ASSERT_FALSE(recipe.isEmpty());
    EXPECT_EQ(m_window->codigoReceita(), recipe);
    EXPECT_EQ(value("select count(*) from c000027 where CODRECEITA = ?", {recipe}).toInt(), 2);
    EXPECT_DOUBLE_EQ(value("select QTDE from c000027 where PRODUTO = '000001'").toDouble(), 0.5);
    EXPECT_EQ(m_window->itens().recordCount(), 2);
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());

    m_window->excluir();
    EXPECT_EQ(m_services->authorisations, QStringList({"Excluir COMPOSIÇÃO/4"}));
    EXPECT_EQ(value("select count(*) from c000024").toInt(), 0);
    EXPECT_EQ(value("select count(*) from c000027").toInt(), 0);
}

TEST_F(TfrmcomposicaoTest, CancelTakesBackTheItemsAddedAndDeletedInTheEdit)
{
    recipeWithTwoItems();
    m_window->alterar();
    m_window->itens().first();
    // One item deleted and one added keep the total at 2 even without a cancel, so the later check
    // for 000001 is the one that shows the deleted row came back.
    m_window->excluirProduto();
    m_picks = {"000002"};
    m_window->incluirProduto();
    m_window->cancelar();
    EXPECT_EQ(value("select count(*) from c000027").toInt(), 2);
    EXPECT_EQ(value("select count(*) from c000027 where PRODUTO = '000001'").toInt(), 1);
    EXPECT_EQ(m_window->itens().recordCount(), 2);
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
}

} // namespace
