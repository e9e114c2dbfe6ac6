/*
 * Drives the stock count window with keys and clicks and checks what it leaves in the database.
 * The window walks the products in code order, holds the typed counts in memory and writes them as
 * adjustment movements only when "Concluir" is pressed. SetUp provides three products, the middle
 * one without a balance row. The tests cover a finished count, a window closed without finishing,
 * and going back over counts already taken.
 */
#include "stockfixture.h"

#include "stock/ledger/ledger.h"
#include "stock/ledger/produto_balanco.h"
#include "stock/ledger/stockcount.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using kd::stock::Tfrmproduto_balanco;

class ProdutoBalancoTest : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        addProduct(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 5.0, 10);
        addProduct(QStringLiteral("000011"), QStringLiteral("ACUCAR 1KG"), 3.0, -1); // no row
        addProduct(QStringLiteral("000012"), QStringLiteral("SAL 1KG"), 2.0, 4);
    }

    static QString shown(QWidget &window, const char *name)
    {
        // The label must exist under that name, since the result is used without a check.
        return window.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }

    // Types the count and confirms it with the key.
    static void count(QWidget &window, const QString &typed, Qt::Key key = Qt::Key_Return)
    {
        auto *edit = window.findChild<QLineEdit *>(QStringLiteral("edtestq"));
        // The field already holds a figure; selecting it makes the typed count replace it instead
        // of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, key);
    }

    // Sells through the ledger directly, past the window, as a later movement that has to build on
    // the counted balance.
    void sell(const QString &product, double qtde)
    {
        kd::stock::Ledger ledger(m_modulo->Conexao,
                                 [this](const QString &c) { return m_modulo->codifica(c); });
        kd::stock::MovementRow sale;
        sale.codnota = QStringLiteral("V00001");
        sale.codproduto = product;
        sale.movimento = 2;
        sale.qtde = qtde;
        ledger.insert(sale);
    }
};

TEST_F(ProdutoBalancoTest, ACountIsAnAdjustmentMovementThatLaterMovementsBuildOn)
{
    Tfrmproduto_balanco window(*m_modulo);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("PRODUTO | Balancear Estoque"));
    EXPECT_EQ(shown(window, "lcodigo"), QStringLiteral("000010"));
    // The field opens with the current balance of 10 in it, so confirming it untouched counts what
    // is already there.
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("edtestq"))->text(),
              QStringLiteral("10,000"));
    count(window, QStringLiteral("7"));
    // The product without a balance row shows none and gets its own through its count.
    EXPECT_EQ(shown(window, "lcodigo"), QStringLiteral("000011"));
    EXPECT_EQ(shown(window, "lestoque"), QStringLiteral("0,000"));
    count(window, QStringLiteral("4"));
    EXPECT_EQ(movements(), 0); // nothing before "Concluir"
    window.findChild<QPushButton *>(QStringLiteral("bconcluir"))->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);

    // The count of 7 against a balance of 10 is stored as its difference, 7 - 10 = -3, not as the
    // counted figure.
    EXPECT_EQ(movements(QStringLiteral("CODPRODUTO = '000010' and MOVIMENTO = 10 and"
                                       " CODNOTA = '000000' and QTDE = -3 and"
                                       " MOVIMENTO_ESTOQUE = -3")),
              1);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 7);
    // The stock figure kept on the product itself must follow the balance row.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUE from c000025 where CODIGO = '000010'")).toDouble(),
        7);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000100 where CODPRODUTO = '000011'")).toInt(),
        1);
    // With no balance before, the whole count of 4 becomes the balance. Nothing was typed for
    // 000012, so it keeps its 4 and gets no movement.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000011")), 4);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000012")), 4);
    EXPECT_EQ(movements(QStringLiteral("CODPRODUTO = '000012'")), 0);

    sell(QStringLiteral("000010"), 2);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 5);
    // Rebuilt from the movements, the balance is the same figure.
    const double rebuilt
        = value(QStringLiteral("select max(b.ESTOQUE_INICIAL) + sum(m.MOVIMENTO_ESTOQUE)"
                               " from c000100 b join c000032 m on m.CODPRODUTO = b.CODPRODUTO"
                               " where b.CODPRODUTO = '000010'"))
              .toDouble();
    // The sale brings 7 down to 5, and the movements agree: 10 initial - 3 - 2 = 5. The query
    // takes max() of the initial stock because the join repeats it on each movement row.
    EXPECT_DOUBLE_EQ(rebuilt, 5);
}

TEST_F(ProdutoBalancoTest, ClosingWithoutConcluirWritesNothing)
{
    {
        // The inner block destroys the window before the checks, so they also cover anything its
        // destruction might write.
        Tfrmproduto_balanco window(*m_modulo);
        window.show();
        count(window, QStringLiteral("7"));
        count(window, QStringLiteral("4"));
        window.close();
    }
    EXPECT_EQ(movements(), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUE from c000025 where CODIGO = '000010'")).toDouble(),
        10);
    // The count of 4 must not have created a balance row for 000011 either.
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000100 where CODPRODUTO = '000011'")).toInt(),
        0);
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
}

TEST_F(ProdutoBalancoTest, BackShowsTheCountAlreadyTakenAndTheListStopsAtItsEnds)
{
    Tfrmproduto_balanco window(*m_modulo);
    // Starts on the last product, so that the next confirmed count has no product to move on to.
    ASSERT_TRUE(window.posicionar(QStringLiteral("000012")));
    window.show();
    count(window, QStringLiteral("6")); // the last product: stays on it
    EXPECT_EQ(shown(window, "lcodigo"), QStringLiteral("000012"));
    // Shows the count just taken, although the stored balance is still 4.
    EXPECT_EQ(shown(window, "lestoque"), QStringLiteral("6,000"));
    // Escape takes the typed count as Return does, but moves to the previous product.
    count(window, QStringLiteral("5"), Qt::Key_Escape); // recounted, then back
    EXPECT_EQ(shown(window, "lcodigo"), QStringLiteral("000011"));
    window.findChild<QPushButton *>(QStringLiteral("bvoltar"))->click();
    // The click before this one reached the first product; this one has nowhere to go and must
    // leave the window open on it.
    window.findChild<QPushButton *>(QStringLiteral("bvoltar"))->click();
    EXPECT_EQ(shown(window, "lcodigo"), QStringLiteral("000010"));
    EXPECT_TRUE(window.isVisible());
    window.findChild<QPushButton *>(QStringLiteral("bconcluir"))->click();

    // The second count of 000012 replaced the first; passing over a product counts what
    // it showed, which moves nothing.
    EXPECT_EQ(movements(QStringLiteral("CODPRODUTO = '000012' and QTDE = 1")), 1);
    // The movement of 1 is the second count against the stored balance, 5 - 4, and not against the
    // first count of 6.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000012")), 5);
    EXPECT_EQ(movements(QStringLiteral("CODPRODUTO <> '000012'")), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
}

} // namespace
