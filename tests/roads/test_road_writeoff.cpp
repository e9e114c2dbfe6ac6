// A stock write-off typed by a new user on the program's own database: a product by its code
// in the lines grid, a quantity of -2, 0 and "abc" refused with nothing saved, then 2 taken
// and the stock lowered by 2 at "Gravar".
#include "stockfixture.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "stock/documents/tfrmbaixa_estoque.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using kd::dialogs::Button;

class WriteOffRoad : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // What a first start leaves, and one product with 10 in stock.
        kd::schema::updateSchema(m_modulo->Conexao);
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
        addProduct(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 5.0, 10);
    }

    // A click in the middle of a cell of the lines grid, then the keys and Enter.
    void typeInCell(QTableWidget &grid, int row, int column, const QString &keys)
    {
        grid.scrollTo(grid.model()->index(row, column));
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        // The first key opens the cell's editor, which takes the next ones.
        for (const QChar key : keys)
            QTest::keyClicks(QApplication::focusWidget(), QString(key));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The view commits the cell from its event loop.
        QCoreApplication::processEvents();
    }

    void click(QWidget &window, const char *name)
    {
        auto *b = window.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(WriteOffRoad, AQuantityNotAboveZeroIsRefusedAndTwoLowerTheStockByTwo)
{
    kd::stock::Tfrmbaixa_estoque window(*m_modulo, *m_services);
    window.start();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000) || window.isActiveWindow());
    auto *grid = window.findChild<QTableWidget *>(QStringLiteral("grid"));
    ASSERT_NE(grid, nullptr);
    const int before = movements();

    click(window, "bincluir");
    ASSERT_TRUE(window.isEditing());
    typeInCell(*grid, grid->rowCount() - 1, 0, QStringLiteral("10"));
    ASSERT_EQ(window.document().lines.size(), 1);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("CAFE 500G"));

    for (const char *typed : {"-2", "0", "abc"}) {
        SCOPED_TRACE(typed);
        m_script.answer(Button::Ok);
        typeInCell(*grid, 0, 3, QString::fromLatin1(typed));
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral(u"Quantidade inválida"));
        EXPECT_GT(window.document().lines.at(0).qtde, 0.0);
    }
    EXPECT_EQ(movements(), before) << "nothing saved";
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);

    typeInCell(*grid, 0, 3, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(window.document().lines.at(0).qtde, 2);
    m_script.answer(Button::Yes); // "Deseja Finalizar a Operação?"
    m_script.answer(Button::No);  // "Deseja imprimir esta Baixa?"
    click(window, "bgravar");
    EXPECT_FALSE(window.isEditing()) << m_script.problems().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 8);
    EXPECT_EQ(movements(), before + 1);
}

} // namespace
