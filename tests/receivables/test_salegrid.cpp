/*
 * Drives the window that splits a sale into instalments through its combo boxes, grid and buttons,
 * and checks the rows, the messages and what is stored for the terminal. The fixture registers
 * three payment conditions and opens the window for a sale of 100,00 made on 10/03/2026. Message
 * boxes are answered from m_script, so a test that expects one queues the answer before the action
 * that raises it. Choosing a condition fills the grid, and Enter on a value shares what is left
 * among the later rows.
 */
#include "receivables/tfrmvenda_contasreceber.h"

#include "receivablesworkstation.h"
#include "support/windowdriver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using kd::dialogs::Button;
using kd::receivables::PlanInput;
using kd::receivables::Tfrmvenda_contasreceber;
using kd::testing::WindowDriver;

namespace {

class SaleGridTest : public kd::testing::ReceivablesWorkstation
{
protected:
    void SetUp() override
    {
        // The base comes first, since addCondition relies on the workstation it sets up.
        ReceivablesWorkstation::SetUp();
        // An entry holds the days after the sale, the percentage of the total and, last, the
        // payment form. Zero days makes a down payment: 20 percent of 100,00 is due on the day of
        // the sale itself.
        addCondition(QStringLiteral("000901"), QStringLiteral("0/30/60"),
                     {{0, 20, 0, "CARTEIRA"},
                      {30, 40, 0, "CARTAO DE CREDITO"},
                      {60, 40, 0, "CARTAO DE CREDITO"}});
        addCondition(QStringLiteral("000902"), QStringLiteral("30/60/90/120"),
                     {{30, 25, 0, "CARTEIRA"},
                      {60, 25, 0, "CARTEIRA"},
                      {90, 25, 0, "CARTEIRA"},
                      {120, 25, 0, "CARTEIRA"}});
        // Three times 33.333 is 99.999 percent, so the shares alone do not reach the total and the
        // rounding has to be settled in a row.
        addCondition(QStringLiteral("000903"), QStringLiteral("TERCOS"),
                     {{30, 33.333, 0, "CARTEIRA"},
                      {60, 33.333, 0, "CARTEIRA"},
                      {90, 33.333, 0, "CARTEIRA"}});
    }

    std::unique_ptr<Tfrmvenda_contasreceber> open()
    {
        auto window = std::make_unique<Tfrmvenda_contasreceber>(
            *m_modulo, PlanInput{QStringLiteral("000123"), QDate(2026, 3, 10), 100},
            [this](QWidget *) {
                // Stands in for the question about the down payment's kind: it counts the call and
                // answers at once. It captures the fixture, so the window must not outlive the
                // test.
                ++m_asked;
                return QStringLiteral("1");
            });
        activate(*window);
        return window;
    }

    // Types the condition and leaves the list with Enter, as the cashier does.
    void choose(Tfrmvenda_contasreceber &window, const QString &condition)
    {
        WindowDriver driver(window, &m_script);
        driver.child<QComboBox>(QStringLiteral("combocondpgto"))->setFocus();
        driver.type(QStringLiteral("combocondpgto"), condition);
        // Enter goes to the combo box itself; typing alone is not what the tests rely on to build
        // the plan.
        QTest::keyClick(driver.child<QComboBox>(QStringLiteral("combocondpgto")), Qt::Key_Return);
    }

    static QString cell(const Tfrmvenda_contasreceber &window, int row, int column)
    {
        // The item has to exist, so tests assert the row count before they read cells.
        return window.grid()->item(row, column)->text();
    }

    // Types a value into a row's value cell and presses Enter in the grid.
    static void typeValue(Tfrmvenda_contasreceber &window, int row, const QString &value)
    {
        QTableWidget *grid = window.grid();
        grid->setFocus();
        // Enter acts on the current row, so the cell is made current before the key is sent. The
        // text is put straight into the item, without opening an editor.
        grid->setCurrentCell(row, 2);
        grid->item(row, 2)->setText(value);
        QTest::keyClick(grid, Qt::Key_Return);
    }

    QString storedRows()
    {
        // The cast fixes two decimals, so amounts compare as text, with a point here and a comma
        // in the grid. Only committed rows of terminal 0001 are read.
        return committedJoined(QStringLiteral("SELECT PRESTACAO || '|' || CAST(VALOR AS "
                                              "DECIMAL(15,2)) || '|' || TIPO FROM CL00002 "
                                              "WHERE TERMINAL = '0001' ORDER BY PRESTACAO"),
                               QStringLiteral(" "));
    }

    int m_asked = 0;
};

} // namespace

TEST_F(SaleGridTest, AConditionWithADownPaymentGivesDatedRowsAndAsksTheKindOnce)
{
    auto window = open();
    choose(*window, QStringLiteral("0/30/60"));
    ASSERT_EQ(window->grid()->rowCount(), 3);
    // Thirty days from 10/03/2026 is 09/04/2026 and sixty is 09/05/2026. Row 0 shows DINHEIRO,
    // from the answer to the question, although the condition itself says CARTEIRA.
    const QStringList expected[] = {
        {"0", "10/03/2026", "20,00", "000123/0", "DINHEIRO"},
        {"1", "09/04/2026", "40,00", "000123/1", "CARTAO DE CREDITO"},
        {"2", "09/05/2026", "40,00", "000123/2", "CARTAO DE CREDITO"},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(cell(*window, r, c), expected[r].at(c)) << r << "," << c;
    }
    // Only the row due on the day of the sale raises the question; the two card rows do not.
    EXPECT_EQ(m_asked, 1);
    EXPECT_TRUE(window->planBuilt());
    EXPECT_EQ(window->condicaoPagamento(), QStringLiteral("0/30/60"));
    EXPECT_EQ(
        storedRows(),
        QStringLiteral("0|20.00|DINHEIRO 1|40.00|CARTAO DE CREDITO 2|40.00|CARTAO DE CREDITO"));

    window->confirm();
    EXPECT_TRUE(window->confirmed());
    const auto &t = window->totals();
    EXPECT_DOUBLE_EQ(t.rdinheiro, 20);
    // The two card rows of 40 add up to 80 in 2 instalments, and with the 20 in cash make the 100
    // of the sale.
    EXPECT_DOUBLE_EQ(t.rcartaocred, 80);
    EXPECT_EQ(t.spin_credito, 2);
    EXPECT_DOUBLE_EQ(t.rsoma, 100);
    EXPECT_TRUE(m_script.calls().isEmpty());
}

// The condition picked with the mouse from the open list plans as one typed does.
TEST_F(SaleGridTest, AConditionPickedFromTheOpenListByTheMouseGivesItsRows)
{
    auto window = open();
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("combocondpgto"));
    combo->setFocus();
    QApplication::processEvents();
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(list->isVisible());
    // findText gives -1 when the condition is not in the list, which the next check catches before
    // an index is made from it.
    const int row = combo->findText(QStringLiteral("30/60/90/120"));
    ASSERT_GE(row, 0);
    const QModelIndex index = list->model()->index(row, combo->modelColumn());
    // An entry outside the visible part of the list has its rectangle outside the viewport, and
    // the click would miss it.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    QApplication::processEvents();
    EXPECT_EQ(combo->currentText(), QStringLiteral("30/60/90/120"));
    ASSERT_EQ(window->grid()->rowCount(), 4);
    EXPECT_EQ(cell(*window, 3, 2), QStringLiteral("25,00"));
    EXPECT_TRUE(window->planBuilt());
}

TEST_F(SaleGridTest, ThirdsOfAConditionAddUpToTheSale)
{
    auto window = open();
    // Typed in lower case on purpose: the condition is registered as TERCOS.
    choose(*window, QStringLiteral("tercos"));
    ASSERT_EQ(window->grid()->rowCount(), 3);
    EXPECT_EQ(cell(*window, 0, 2), QStringLiteral("33,33"));
    EXPECT_EQ(cell(*window, 1, 2), QStringLiteral("33,33"));
    // The first two rows are 33,33 each, and the last takes what is left: 100,00 - 66,66 = 33,34.
    EXPECT_EQ(cell(*window, 2, 2), QStringLiteral("33,34"));
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("rdiferenca"))->text(),
              QStringLiteral("0,00"));
}

TEST_F(SaleGridTest, AValueTypedIntoARowIsSharedByTheLaterRows)
{
    auto window = open();
    choose(*window, QStringLiteral("30/60/90/120"));
    typeValue(*window, 0, QStringLiteral("50,00"));
    EXPECT_EQ(cell(*window, 0, 2), QStringLiteral("50,00"));
    // The 50,00 left over three rows is 16,666..., cut to 16,66 and not rounded up; the last row
    // takes 50,00 - 33,32 = 16,68.
    EXPECT_EQ(cell(*window, 1, 2), QStringLiteral("16,66"));
    EXPECT_EQ(cell(*window, 2, 2), QStringLiteral("16,66"));
    EXPECT_EQ(cell(*window, 3, 2), QStringLiteral("16,68"));
    // An accepted value moves the grid on to the next row; a refused one, further down, stays
    // where it is.
    EXPECT_EQ(window->grid()->currentRow(), 1);
    EXPECT_EQ(storedRows(), QStringLiteral("1|50.00|CARTEIRA 2|16.66|CARTEIRA 3|16.66|CARTEIRA "
                                           "4|16.68|CARTEIRA"));

    // The total itself in a row would leave the later ones at nothing.
    m_script.answer(Button::Ok);
    // The row before already holds 50,00, so another 50,00 reaches the total of 100,00 and is
    // refused without touching the later rows.
    typeValue(*window, 1, QStringLiteral("50,00"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls().at(0).text.startsWith(
        QStringLiteral("A soma das parcelas anteriores + a parcela atual")));
    EXPECT_EQ(cell(*window, 2, 2), QStringLiteral("16,66"));
    EXPECT_EQ(window->grid()->currentRow(), 1);

    // The last row takes no input: any key goes back to the first row and to Confirm.
    window->grid()->setCurrentCell(3, 2);
    QTest::keyClick(window->grid(), Qt::Key_5);
    EXPECT_EQ(window->grid()->currentRow(), 0);
    EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("bgravar"))->hasFocus());
}

TEST_F(SaleGridTest, AKindThatIsNoPaymentFormIsRefused)
{
    auto window = open();
    choose(*window, QStringLiteral("30/60/90/120"));
    // The kind is written into the current row, so the row is chosen before the combo box is typed
    // into.
    window->grid()->setCurrentCell(0, 2);
    WindowDriver driver(*window, &m_script);
    driver.type(QStringLiteral("combotipo"), QStringLiteral("FIADO"));
    // Any text reaches the cell; the kind is checked only when Enter is pressed on the row.
    EXPECT_EQ(cell(*window, 0, 4), QStringLiteral("FIADO"));
    m_script.answer(Button::Ok);
    typeValue(*window, 0, QStringLiteral("10,00"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral("Forma de Pagamento Inválida!"));
    EXPECT_EQ(m_script.calls().at(0).title, QStringLiteral("Atenção!"));
    EXPECT_EQ(cell(*window, 1, 2), QStringLiteral("25,00")); // nothing redistributed

    // A kind typed in another case is taken as the form is registered.
    driver.type(QStringLiteral("combotipo"), QStringLiteral("dinheiro"));
    typeValue(*window, 0, QStringLiteral("10,00"));
    EXPECT_EQ(window->rows().at(0).tipo, QStringLiteral("DINHEIRO"));
    // With 10,00 in the first row, the remaining 90,00 is shared as 30,00 for each of the three
    // others.
    EXPECT_EQ(cell(*window, 1, 2), QStringLiteral("30,00"));
}

TEST_F(SaleGridTest, RowsThatMissTheTotalAreNotConfirmed)
{
    auto window = open();
    choose(*window, QStringLiteral("30/60/90/120"));
    // A row changed without Enter leaves the plan a cent short.
    window->grid()->item(3, 2)->setFlags(window->grid()->item(3, 2)->flags() | Qt::ItemIsEditable);
    window->grid()->item(3, 2)->setText(QStringLiteral("24,99"));
    // Three rows of 25,00 and one of 24,99 make 99,99, so the difference shown is 0,01 as soon as
    // the cell changes.
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("rdiferenca"))->text(),
              QStringLiteral("0,01"));
    m_script.answer(Button::Ok);
    window->findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text,
              QStringLiteral("Os valores informados nas parcelas não confere com o valor total "
                             "desta venda! Favor verificar!"));
    EXPECT_FALSE(window->confirmed());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SaleGridTest, AnUnknownConditionIsSaidAndThePlanStays)
{
    auto window = open();
    choose(*window, QStringLiteral("0/30/60"));
    m_script.answer(Button::Ok);
    choose(*window, QStringLiteral("NENHUMA"));
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Condição de Pagamento não encontrada!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));
    // The three rows are those of 0/30/60, chosen before the unknown condition was typed.
    EXPECT_EQ(window->grid()->rowCount(), 3);

    // Opening again shows the plan left on the terminal.
    window.reset();
    auto again = open();
    EXPECT_EQ(again->grid()->rowCount(), 3);
    // The rows are shown again, but no condition was chosen in this opening, so the plan does not
    // count as built.
    EXPECT_FALSE(again->planBuilt());
}

TEST_F(SaleGridTest, TheStartOfAConditionFindsItAndTheCountShowsItsInstalments)
{
    // The text is matched from the start and in any case: terc finds TERCOS, and 0/ finds 0/30/60
    // but not 30/60/90/120, which merely contains it.
    const struct
    {
        const char *typed;
        const char *condition; // empty: not found
        int instalments;
    } cases[] = {
        // First, while the terminal holds no plan of an earlier opening.
        {"3X", "", 0},
        {"30/60/90/120", "30/60/90/120", 4},
        {"terc", "TERCOS", 3},
        {"0/", "0/30/60", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto window = open();
        const bool found = *c.condition != '\0';
        // An answer is queued only where the message is expected.
        if (!found)
            m_script.answer(Button::Ok);
        choose(*window, QString::fromLatin1(c.typed));
        auto *rqtde = window->findChild<QSpinBox *>(QStringLiteral("rqtde"));
        ASSERT_NE(rqtde, nullptr);
        if (!found) {
            EXPECT_EQ(m_script.calls().last().text,
                      QStringLiteral("Condição de Pagamento não encontrada!"));
            EXPECT_FALSE(window->planBuilt());
            EXPECT_EQ(rqtde->value(), 0);
            continue;
        }
        EXPECT_EQ(window->condicaoPagamento(), QString::fromLatin1(c.condition));
        // The combo box is completed to the registered name, so 0/ becomes 0/30/60.
        EXPECT_EQ(window->findChild<QComboBox *>(QStringLiteral("combocondpgto"))->currentText(),
                  QString::fromLatin1(c.condition));
        EXPECT_EQ(window->grid()->rowCount(), c.instalments);
        EXPECT_EQ(rqtde->value(), c.instalments);
    }
}
