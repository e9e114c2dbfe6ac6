/*
 * Exercises the grid that splits a pre-sale amount into instalment rows, either by a quantity of
 * monthly rows or by a payment condition. The fixture sets the business date on the cash register
 * row and stores one condition with interest. The tests then open the window with an amount and a
 * kind, leave a field to build the rows, and confirm. Rows are checked on screen and, where it
 * matters, in table CL00002, where they wait under the terminal's number.
 */
#include "receivables/tfrmprevenda_contasreceber.h"

#include "platform/db/dataset.h"
#include "receivablesworkstation.h"
#include "support/windowdriver.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using kd::dialogs::Button;
using kd::receivables::PlanInput;
using kd::receivables::Tfrmprevenda_contasreceber;
using kd::testing::WindowDriver;

namespace {

class PresaleGridTest : public kd::testing::ReceivablesWorkstation
{
protected:
    void SetUp() override
    {
        ReceivablesWorkstation::SetUp();
        // The business date is the last day of a 31-day month, which makes the monthly due dates
        // meet shorter months.
        sql(QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                           "VALUES ('000003', 'CAIXA 3', ?, 1) MATCHING (CODIGO)"),
            {QDate(2027, 1, 31).startOfDay()});
        kd::db::Dataset &ds = *m_modulo->qrcaixa_operador;
        ds.close();
        ds.setSql(QStringLiteral("select * from c000045 order by codigo"));
        ds.open();
        // The dataset has to stand on this register, because its current row supplies the date
        // from which the rows are counted.
        ASSERT_TRUE(ds.locate(QStringLiteral("CODIGO"), QStringLiteral("000003")));
        // The parts read as days, share of the amount in per cent, interest in per cent and type
        // of document.
        addCondition(QStringLiteral("000911"), QStringLiteral("COM JUROS"),
                     {{0, 50, 10, "CHEQUE A VISTA"}, {30, 50, 0, "CHEQUE A VISTA"}});
    }

    std::unique_ptr<Tfrmprevenda_contasreceber> open(double amount, const QString &kind)
    {
        auto window = std::make_unique<Tfrmprevenda_contasreceber>(
            *m_modulo, PlanInput{QStringLiteral("000777"), {}, amount}, kind);
        // Focus events reach the fields when the window is active, and entering the quantity box
        // relies on them.
        activate(*window);
        return window;
    }

    static QStringList row(const Tfrmprevenda_contasreceber &window, int r)
    {
        QStringList cells;
        for (int c = 0; c < window.grid()->columnCount(); ++c)
            cells << window.grid()->item(r, c)->text();
        return cells;
    }
};

} // namespace

TEST_F(PresaleGridTest, AQuantityGivesMonthlyRowsFromTheBusinessDate)
{
    auto window = open(100, QStringLiteral("CARTEIRA"));
    WindowDriver driver(*window, &m_script);
    auto *rqtde = driver.child<QSpinBox>(QStringLiteral("rqtde"));
    rqtde->setFocus();
    EXPECT_EQ(rqtde->value(), 1); // entering a quantity of 0 makes it 1
    rqtde->setValue(3);
    QTest::keyClick(rqtde, Qt::Key_Return);
    ASSERT_EQ(window->grid()->rowCount(), 3);
    // Months are added to the business date, not to the row before: 31/01 gives 28/02, then 31/03
    // again and not 28/03. The cents lost in rounding go to the last row, so 33.33 twice and 33.34
    // once make 100.
    EXPECT_EQ(row(*window, 0), (QStringList{"1", "28/02/2027", "CARTEIRA", "000777/1", "33,33"}));
    EXPECT_EQ(row(*window, 1), (QStringList{"2", "31/03/2027", "CARTEIRA", "000777/2", "33,33"}));
    EXPECT_EQ(row(*window, 2), (QStringList{"3", "30/04/2027", "CARTEIRA", "000777/3", "33,34"}));

    // Enter in the grid goes to Confirm; Confirm keeps the rows for the closing.
    QTest::keyClick(window->grid(), Qt::Key_Return);
    EXPECT_TRUE(driver.child<QPushButton>(QStringLiteral("bgravar"))->hasFocus());
    window->confirm();
    EXPECT_TRUE(window->confirmed());
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM CL00002 WHERE TERMINAL = '0001'")).toInt(),
        3);
    EXPECT_TRUE(m_script.calls().isEmpty());
}

TEST_F(PresaleGridTest, AConditionsInterestRaisesItsRowAndAnAgreementMarksTheRows)
{
    auto window = open(200, QStringLiteral("CONVENIO"));
    window->findChild<QComboBox *>(QStringLiteral("combocondpgto"))
        ->setEditText(QStringLiteral("COM JUROS"));
    window->leaveCondition();
    ASSERT_EQ(window->grid()->rowCount(), 2);
    // Half of 200 is 100, and the 10 per cent of the first part raises it to 110; the second part
    // carries none. Thirty days after 31/01/2027 is 02/03. The condition names "CHEQUE A VISTA",
    // but a window opened for CONVENIO puts its own kind on the rows.
    EXPECT_EQ(row(*window, 0), (QStringList{"1", "31/01/2027", "CONVENIO", "000777/1", "110,00"}));
    EXPECT_EQ(row(*window, 1), (QStringList{"2", "02/03/2027", "CONVENIO", "000777/2", "100,00"}));
    // The interest does not count as a difference: the rows add up to 210 for an amount of 200,
    // and confirming still goes through.
    EXPECT_DOUBLE_EQ(window->rdiferenca(), 0);
    window->confirm();
    EXPECT_TRUE(window->confirmed());
}

TEST_F(PresaleGridTest, AnAgreementAmountIsSplitIntoAgreementRows)
{
    auto window = open(90, QStringLiteral("CONVENIO"));
    auto *rqtde = window->findChild<QSpinBox *>(QStringLiteral("rqtde"));
    rqtde->setValue(2);
    window->leaveQuantity();
    ASSERT_EQ(window->rows().size(), 2);
    EXPECT_EQ(window->rows().at(0).tipo, QStringLiteral("CONVENIO"));
    EXPECT_DOUBLE_EQ(window->rows().at(1).valor, 45);

    // Rows edited short of the amount are refused.
    window->grid()->item(1, 4)->setText(QStringLiteral("44,99"));
    m_script.answer(Button::Ok);
    window->confirm();
    EXPECT_FALSE(window->confirmed());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).title, QStringLiteral("Atenção"));
}

TEST_F(PresaleGridTest, AQuantityTooLargeForTheAmountIsRefusedAndWritesNoRow)
{
    struct Case
    {
        double amount;
        int quantity;
        int rows; // 0: refused
    };
    // A row needs at least one cent: 10 cents cannot fill 12 rows nor 5 cents 6 rows, while 12
    // cents in 12 rows is the limit that still works, with 0.01 in the last row too.
    for (const Case c : {Case{0.10, 12, 0}, Case{0.05, 6, 0}, Case{0.12, 12, 12}}) {
        SCOPED_TRACE(std::to_string(c.amount) + " in " + std::to_string(c.quantity));
        // The cases share one database, so rows kept by an earlier case would spoil the count.
        sql(QStringLiteral("DELETE FROM CL00002"));
        auto window = open(c.amount, QStringLiteral("CARTEIRA"));
        WindowDriver driver(*window, &m_script);
        auto *rqtde = driver.child<QSpinBox>(QStringLiteral("rqtde"));
        rqtde->setFocus();
        rqtde->setValue(c.quantity);
        if (c.rows == 0)
            m_script.answer(Button::Ok);
        // The script keeps its calls from case to case, so the new message is counted from here.
        const qsizetype before = m_script.calls().size();
        QTest::keyClick(rqtde, Qt::Key_Return);
        EXPECT_EQ(window->grid()->rowCount(), c.rows);
        EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM CL00002 WHERE TERMINAL = '0001'"))
                      .toInt(),
                  c.rows);
        if (c.rows == 0) {
            ASSERT_EQ(m_script.calls().size(), before + 1);
            EXPECT_TRUE(m_script.calls().last().text.startsWith(
                QStringLiteral("Não é possível dividir R$ ")));
            // The focus stays on the quantity so that the clerk can correct it at once.
            EXPECT_TRUE(rqtde->hasFocus());
        } else {
            EXPECT_EQ(row(*window, c.rows - 1).last(), QStringLiteral("0,01"));
        }
    }
}
