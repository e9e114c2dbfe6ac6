// The small pickers of the sale, driven offscreen: what each hands back, and that the two
// whose choice is compulsory cannot be closed without one.
#include "saletest.h"

#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "sales/counter/tfrm_tb_preco.h"
#include "sales/counter/tfrmformas.h"
#include "sales/counter/tfrmloc_funci_venda.h"
#include "sales/counter/tfrmloc_venda_produto_auto.h"
#include "sales/counter/tfrmvenda_grade.h"
#include "sales/counter/tfrmvenda_obs.h"
#include "sales/counter/tfrmvenda_serial.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace kd::testing {
namespace {

using sales::Tfrmvenda_grade;
using sales::Tfrmvenda_serial;

// Three rows that differ in size alone. A picker reports the position counted from 0, so 2 stands
// for "G".
QList<QVariantMap> cells()
{
    QList<QVariantMap> rows;
    for (const char *size : {"P", "M", "G"})
        rows << QVariantMap{{QStringLiteral("NUMERACAO"), QString::fromLatin1(size)},
                            {QStringLiteral("ESTOQUE"), 2},
                            {QStringLiteral("COR"), QStringLiteral("AZUL")}};
    return rows;
}

// Fires a menu action by its object name. ASSERT_NE returns from this function alone, which is why
// it must be void: a missing action is recorded as a failure and the calling test goes on.
void trigger(QWidget &window, const char *action)
{
    auto *a = window.findChild<QAction *>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

class PickerTest : public SaleTest
{};

TEST_F(PickerTest, TheGridPickerChoosesOnlyWithEnter)
{
    {
        Tfrmvenda_grade window(cells());
        window.show();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("PEDIDO DE VENDA | Grade"));
        // Moving the cursor is not a choice. The row becomes the answer with Return, and the
        // blocks below leave by Esc and by the cancel button to show that the cursor's row is then
        // not handed back.
        window.setCurrentRow(2);
        QTest::keyClick(window.grid(), Qt::Key_Return);
        EXPECT_EQ(window.chosen(), std::optional<int>(2));
        EXPECT_FALSE(window.isVisible());
    }
    {
        // Esc after moving the cursor: nothing chosen.
        Tfrmvenda_grade window(cells());
        window.show();
        window.setCurrentRow(1);
        QTest::keyClick(window.grid(), Qt::Key_Escape);
        EXPECT_FALSE(window.chosen().has_value());
    }
    {
        Tfrmvenda_grade window(cells());
        window.show();
        window.findChild<QPushButton *>(QStringLiteral("bcancelar"))->click();
        EXPECT_FALSE(window.chosen().has_value());
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(PickerTest, TheSerialPickerChoosesWithADoubleClick)
{
    QList<QVariantMap> serials{{{QStringLiteral("SERIAL"), QStringLiteral("S-1")}},
                               {{QStringLiteral("SERIAL"), QStringLiteral("S-2")}}};
    Tfrmvenda_serial window(serials);
    window.show();
    EXPECT_EQ(window.grid()->item(1, 0)->text(), QStringLiteral("S-2"));
    // The signal emitted below does not move the cursor as a real double click would, so the row
    // is selected first.
    window.setCurrentRow(1);
    emit window.grid()->cellDoubleClicked(1, 0);
    EXPECT_EQ(window.chosen(), std::optional<int>(1));
}

TEST_F(PickerTest, ThePriceLevelPickerShowsTheLevelsAndNeedsAChoice)
{
    // The level price of 1234.5 has a thousands part and one decimal, so the label shows both
    // sides of the format: 1.234,50.
    addProduct({QStringLiteral("000015"), QStringLiteral("ALICATE"), QString(), 50.0, 10.0, 0, 0,
                QStringLiteral("SIM"), 1234.5});
    sales::Tfrm_tb_preco window(m_modulo->Conexao, QStringLiteral("000015"));
    window.show();
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lat2"))->text(),
              QStringLiteral("1.234,50"));
    // Closing without a level is ignored and the window stays open, because the entry could not
    // price the product without one.
    window.reject();
    EXPECT_TRUE(window.isVisible());
    const struct
    {
        const char *menu;
        const char *tipo;
    } rows[] = {{"mat1", "at1"}, {"mat5", "at5"}, {"mvr1", "vr1"}, {"mvr5", "vr5"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.menu);
        // A choice hides the window, so it is shown again before the next action. The same window
        // is used throughout, which shows that a new choice replaces the previous one.
        window.show();
        trigger(window, row.menu);
        EXPECT_EQ(window.tipoPreco(), QString::fromLatin1(row.tipo));
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(window.findChild<QAction *>(QStringLiteral("mvr5"))->shortcut(),
              QKeySequence(Qt::Key_F10));
}

TEST_F(PickerTest, ThePaymentKindPickerAnswersOneOfThreeKinds)
{
    const struct
    {
        const char *menu;
        const char *button;
        const char *tipo;
    } rows[] = {{"Dinheiro1", "bdinheiro", "1"},
                {"ChequeaVista1", "bcheque", "2"},
                {"CartoDbito1", "bdebito", "3"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tipo);
        sales::TfrmFormas byMenu;
        byMenu.tipo_entrada = QStringLiteral("1");
        byMenu.show();
        byMenu.reject(); // Esc: a kind must be chosen
        EXPECT_TRUE(byMenu.isVisible());
        trigger(byMenu, row.menu);
        EXPECT_EQ(byMenu.tipo_entrada, QString::fromLatin1(row.tipo));
        EXPECT_FALSE(byMenu.isVisible());

        // A second window, so that the button's answer cannot be left over from the menu's.
        sales::TfrmFormas byButton;
        byButton.show();
        byButton.findChild<QPushButton *>(QString::fromLatin1(row.button))->click();
        EXPECT_EQ(byButton.tipo_entrada, QString::fromLatin1(row.tipo));
    }
    sales::TfrmFormas window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tipo Entrada"));
    EXPECT_EQ(window.findChild<QPushButton *>(QStringLiteral("bcheque"))->text(),
              QStringLiteral("F2 - Cheque à Vista"));
}

TEST_F(PickerTest, TheRemarksAreKeptHoweverTheWindowCloses)
{
    sales::Tfrmvenda_obs window;
    window.show();
    QTest::keyClicks(window.edit(), QStringLiteral("ENTREGAR A TARDE"));
    // The window is left through its menu action, with no separate step to save. The text must
    // still be there afterwards.
    trigger(window, "Fechar1");
    EXPECT_EQ(window.observacao(), QStringLiteral("ENTREGAR A TARDE"));
}

TEST_F(PickerTest, TheSalesmanPickerLocatesByTheBeginningOfTheName)
{
    // Both flags are set to 1 because the dataset below selects on them. A salesman without them
    // would not be in the list.
    sql(QStringLiteral("insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values "
                       "('000001', 'ANTONIO', 1, 1)"));
    sql(QStringLiteral("insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) values "
                       "('000002', 'BEATRIZ', 1, 1)"));
    // The picker works on the caller's dataset and moves its cursor. The caller therefore reads
    // the salesman from this dataset, and the window itself says just whether a choice was made.
    db::Dataset qrfunci(
        m_modulo->Conexao,
        QStringLiteral("select * from c000008 where f_vendedor = 1 and situacao = 1"));
    qrfunci.open();
    {
        sales::Tfrmloc_funci_venda window(qrfunci);
        window.show();
        // Typed in small letters and shown in capitals. Two letters are enough to move from
        // ANTONIO to BEATRIZ, before Return is pressed.
        QTest::keyClicks(window.localizar(), QStringLiteral("be"));
        EXPECT_EQ(window.localizar()->text(), QStringLiteral("BE"));
        EXPECT_EQ(qrfunci.field(QStringLiteral("CODIGO")).value().toString(),
                  QStringLiteral("000002"));
        QTest::keyClick(window.localizar(), Qt::Key_Return);
        EXPECT_TRUE(window.chosen());
    }
    // The dataset may still stand on the salesman chosen before. After Esc, chosen() is what tells
    // the caller not to use that row.
    sales::Tfrmloc_funci_venda window(qrfunci);
    window.show();
    QTest::keyClick(window.localizar(), Qt::Key_Escape);
    EXPECT_FALSE(window.chosen());
}

TEST_F(PickerTest, TheAutoPartsSearchStartsFromTheTypedTextAndTakesADoubleClick)
{
    // "oleo" has to find this product, where the word comes last, and OLEO 5W30, where it comes
    // first. PASTILHA FREIO does not contain it, so two records are expected.
    addProduct({QStringLiteral("000031"), QStringLiteral("FILTRO DE OLEO"), QString(), 20.0});
    addProduct({QStringLiteral("000032"), QStringLiteral("PASTILHA FREIO"), QString(), 90.0});
    sql(QStringLiteral("update c000025 set situacao = 1 where codigo = '000032'"));
    addProduct({QStringLiteral("000033"), QStringLiteral("OLEO 5W30"), QString(), 40.0});
    // A code left from an earlier search. The constructor must clear it, or closing the window
    // without a choice would hand back the old product.
    m_modulo->codigo_produto_loc = QStringLiteral("999999");
    sales::Tfrmloc_venda_produto_auto window(*m_modulo, QStringLiteral("oleo"));
    EXPECT_TRUE(m_modulo->codigo_produto_loc.isEmpty());
    EXPECT_TRUE(
        window.windowTitle().startsWith(QStringLiteral("Pedido de Venda - Localizar Produtos")));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(":: Auto ::")));
    window.show();
    ASSERT_EQ(window.query().recordCount(), 2);
    // Moves the query to the second product found, so that the double click on the grid's current
    // row takes that one and not whichever comes first.
    window.query().locate(QStringLiteral("CODIGO"), QStringLiteral("000033"));
    auto *grid = window.findChild<ui::DataGrid *>(QStringLiteral("GRID"));
    emit grid->doubleClicked(grid->currentIndex());
    // The choice is handed back in three places, two in the shared module and one in the window,
    // and they must agree.
    EXPECT_EQ(m_modulo->codigo_produto_loc, QStringLiteral("000033"));
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("000033"));
    EXPECT_EQ(window.codigoProdutoAuto(), QStringLiteral("000033"));
}

} // namespace
} // namespace kd::testing
