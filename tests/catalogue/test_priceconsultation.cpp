/*
 * Covers the price consultation window with its searches, brand picker and colours, together with
 * the product picture and the stock totals. Products are inserted along with their balance row, a
 * search is typed into the window's own field, and the resulting dataset and labels are compared.
 * The chosen product leaves the window through loc_retorno1, which is emptied when the window is
 * closed with Esc. The totals are tested apart from the window, on figures taken straight from the
 * database.
 */
#include "catalogue/tools/tfrmproduto_consultapreco.h"
#include "catalogue/tools/tfrmproduto_foto.h"
#include "catalogue/tools/tfrmproduto_total.h"
#include "platform/db/dataset.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using kd::dialogs::Button;
using namespace kd::catalogue;

namespace {

// Adds a product together with its balance, reads the names found and types a search the way a
// user does.
class PriceConsultationTest : public kd::testing::WorkstationTest
{
protected:
    void product(const QString &code, const QString &name, double stock, int situacao = 0,
                 double cost = 1, double price = 2)
    {
        // Product 000001 belongs to brand 000001 and any other to brand 000002, which the brand
        // search relies on.
        sql("insert into c000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, INVERTE_PRECO_QTD,"
            " SITUACAO, PRECOCUSTO, PRECOVENDA, CODMARCA) values (?, ?, ?, 'UN', 2, ?, ?, ?, ?)",
            {code, name, "789" + code, situacao, cost, price,
             code == "000001" ? "000001" : "000002"});
        // A balance row may already be there once the product is inserted, so it is updated in
        // that case and added otherwise; a second row would distort lists and totals.
        if (value("select count(*) from c000100 where CODPRODUTO = ?", {code}).toInt() == 0)
            sql("insert into c000100 (CODPRODUTO, CODFILIAL, ESTOQUE_ATUAL) values (?, '000001', "
                "?)",
                {code, stock});
        else
            sql("update c000100 set ESTOQUE_ATUAL = ? where CODPRODUTO = ?", {stock, code});
    }

    // Walks the rows by index, counted from 0, and keeps their order, so the tests check the
    // sorting as well.
    QStringList names(const kd::db::Dataset &query)
    {
        QStringList list;
        for (int row = 0; row < query.recordCount(); ++row)
            list << query.rowValue(row, query.fieldIndex("PRODUTO")).toString();
        return list;
    }

    // Clears the field first, so searches can follow one another in the same window; Return is
    // what starts the search.
    void search(Tfrmproduto_consultapreco &window, const QString &text)
    {
        auto *loc = kd::testing::WindowDriver(window).child<QLineEdit>("loc");
        loc->setFocus();
        loc->clear();
        QTest::keyClicks(loc, text);
        QTest::keyClick(loc, Qt::Key_Return);
    }
};

TEST_F(PriceConsultationTest, SearchesListActiveProductsWithABalanceRow)
{
    product("000001", "CANETA AZUL", 0);
    product("000002", "BORRACHA", 0.5);
    product("000003", "AZUL ANTIGO", 3, 1);
    // A situacao of 1 makes it inactive, so it must stay out although its name contains AZUL.
    product("000004", "APONTADOR", 1);
    // Without a balance row APONTADOR must not be listed, whereas CANETA AZUL, whose balance is 0,
    // must be.
    sql("delete from c000100 where CODPRODUTO = '000004'");
    Tfrmproduto_consultapreco window(*m_modulo, &m_forms);
    window.show();
    kd::testing::WindowDriver driver(window);
    // The query is open from the start but holds no rows until something is searched.
    EXPECT_TRUE(window.query().isOpen());
    EXPECT_EQ(window.query().recordCount(), 0);

    // The asterisk lists every product that qualifies, sorted by name.
    search(window, "*");
    EXPECT_EQ(names(window.query()), QStringList({"BORRACHA", "CANETA AZUL"}));

    driver.child<QComboBox>("combo_referencia")->setCurrentIndex(1); // PARTE
    // Lower case still finds AZUL, here in the middle of the name. The balance of the row found is
    // 0, which is shown in red.
    search(window, "azul");
    EXPECT_EQ(names(window.query()), QStringList({"CANETA AZUL"}));
    EXPECT_EQ(driver.child<QLabel>("lestoque")->palette().color(QPalette::WindowText),
              QColor(Qt::red));
    window.alternarReferencia(); // INÍCIO
    // The only name that begins with AZUL is that of the inactive product, so nothing is found.
    search(window, "AZUL");
    EXPECT_TRUE(names(window.query()).isEmpty());

    // Quotes in the text are only text.
    search(window, "' OR '1'='1");
    EXPECT_TRUE(names(window.query()).isEmpty());

    window.proximoCampo(); // CODIGO
    // Matching is still by beginning, so "00000" fits all codes; the order is now by code, which
    // puts CANETA AZUL first.
    search(window, "00000");
    EXPECT_EQ(names(window.query()), QStringList({"CANETA AZUL", "BORRACHA"}));
    // Record numbers count from 1, so this is BORRACHA: its 0.5 appears with three decimals and,
    // being above zero, in cyan.
    window.query().setRecNo(2);
    EXPECT_EQ(driver.child<QLabel>("lestoque")->text(), "0,500");
    EXPECT_EQ(driver.child<QLabel>("lestoque")->palette().color(QPalette::WindowText),
              QColor(0, 255, 255));
    EXPECT_EQ(driver.child<QLabel>("lpreco")->text(), "2,00");
}

TEST_F(PriceConsultationTest, BrandPickerAndEscape)
{
    sql("insert into c000019 (CODIGO, NOME) values ('000001', 'NESTLE')");
    sql("insert into c000019 (CODIGO, NOME) values ('000002', 'NEVE')");
    sql("insert into c000019 (CODIGO, NOME) values ('000003', 'BIC')");
    product("000001", "CHOCOLATE", 2);
    product("000002", "PAPEL", 2);
    product("000005", "LENCO", 2);
    Tfrmproduto_consultapreco window(*m_modulo, &m_forms);
    window.show();
    kd::testing::WindowDriver driver(window);
    driver.child<QComboBox>("combo_localizar")->setCurrentIndex(4); // MARCA
    auto *loc = driver.child<QLineEdit>("loc");
    loc->setFocus();
    // Typing alone opens the picker: "ne" fits NESTLE and NEVE but not BIC.
    QTest::keyClicks(loc, "ne");
    EXPECT_EQ(window.picker().recordCount(), 2);
    EXPECT_TRUE(driver.child<QWidget>("PPROCURA")->isVisible());
    window.picker().setRecNo(2); // NEVE
    // The first Return takes the brand and lists its products; the second one, below, takes the
    // product itself.
    QTest::keyClick(loc, Qt::Key_Return);
    EXPECT_EQ(names(window.query()), QStringList({"LENCO", "PAPEL"}));
    EXPECT_FALSE(driver.child<QWidget>("PPROCURA")->isVisible());
    QTest::keyClick(loc, Qt::Key_Return);
    // The first row in name order is LENCO, hence 000005 and not 000002.
    EXPECT_EQ(m_modulo->loc_retorno1, "000005");

    // Down moves into the grid, where Esc only leads back to the search field. The second Esc,
    // from that field, closes the window and drops the product chosen before.
    QTest::keyClick(loc, Qt::Key_Down);
    EXPECT_EQ(driver.child<QLabel>("lesc")->text(), "ESC | VOLTAR");
    QTest::keyClick(driver.child<QWidget>("grid"), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.focusWidget(), loc);
    EXPECT_EQ(driver.child<QLabel>("lesc")->text(), "ESC | FECHAR");
    QTest::keyClick(loc, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(m_modulo->loc_retorno1.isEmpty());
}

TEST_F(PriceConsultationTest, PictureFromBytesOrFilePathElseInvalidPath)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString path = m_folder.filePath("foto.jpg");
    ASSERT_TRUE(image.save(path, "JPG"));

    // The same function accepts the bytes of a picture or a file path in UTF-8, and gives a null
    // image for anything else, empty input included.
    EXPECT_EQ(Tfrmproduto_foto::imageOf(png).size(), QSize(8, 8));
    EXPECT_EQ(Tfrmproduto_foto::imageOf(path.toUtf8()).size(), QSize(8, 8));
    EXPECT_TRUE(Tfrmproduto_foto::imageOf("not a picture").isNull());
    EXPECT_TRUE(Tfrmproduto_foto::imageOf({}).isNull());

    product("000001", "SEM FOTO", 1);
    // These bytes are neither a picture nor the path of one.
    sql("update c000025 set FOTO = ? where CODIGO = '000001'", {QByteArray("lixo")});
    Tfrmproduto_consultapreco window(*m_modulo, &m_forms);
    window.show();
    search(window, "*");
    // Having something stored is enough to offer the picture; whether it can be shown is found out
    // only by mostrarFoto().
    EXPECT_TRUE(window.fotoDisponivel());
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window.mostrarFoto());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Aviso");
    EXPECT_EQ(m_script.calls()[0].text, "Caminho inválido!");
    EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Critical);
}

TEST_F(PriceConsultationTest, StockTotalsAtCostAndSalePrice)
{
    {
        // Without products the texts are empty and not "0,00", which keeps "nothing to add up"
        // apart from a sum of zero.
        Tfrmproduto_total empty(stockTotals(m_modulo->Conexao));
        EXPECT_EQ(empty.custoText(), "");
        EXPECT_EQ(empty.vendaText(), "");
    }
    product("000001", "UM", 10, 0, 1.00, 2.00);
    // Inactive and with a negative balance, yet it counts: at cost 10 x 1 - 2 x 5 = 0, at sale
    // price 10 x 2 - 2 x 8 = 4.
    product("000002", "DOIS", -2, 1, 5.00, 8.00);
    Tfrmproduto_total totals(stockTotals(m_modulo->Conexao));
    EXPECT_EQ(totals.custoText(), "0,00");
    EXPECT_EQ(totals.vendaText(), "4,00");
}

} // namespace
