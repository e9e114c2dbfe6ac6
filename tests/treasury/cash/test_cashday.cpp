/*
 * Checks how the cash day is opened, closed, reopened and fed with entries, through CashDay and
 * the rows it leaves behind. The general cash, 000099, opens first and puts the other registers
 * into state 3, waiting; each then opens on its own (state 1), closes (state 2), and must not be
 * left open when the general cash closes. Refusals arrive as CashDayRefusal, and after most of
 * them the tests also compare the rows or the registers to see that nothing was written.
 * movements() shows a day's rows as text and registers() each register as code, state and date.
 */
#include "treasury/cash/cashday.h"

#include "cashdayfixture.h"

using kd::cash::CashDay;
using kd::cash::CashDayRefusal;
using kd::cash::ManualEntry;

namespace {

class CashDayTest : public kd::testing::CashDayFixture
{
protected:
    // The general cash opened for the next day with the proposed 150,00 unchanged.
    void openNextDay()
    {
        standOn(QStringLiteral("000099"));
        CashDay(*m_modulo).openGeneral(kNextDay, 150.0, 150.0);
    }

    // Runs the action and returns the text of its refusal. Without one it returns a marker that
    // equals no refusal text, so a missing refusal fails the comparison. Other exceptions are not
    // caught and fail the test.
    QString refusalOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const CashDayRefusal &refusal) {
            return refusal.text();
        }
        return QStringLiteral("(no refusal)");
    }
};

} // namespace

TEST_F(CashDayTest, GeneralOpeningCarriesTheProposedBalanceAndBooksTheDifference)
{
    struct Case
    {
        const char *name;
        double typed;
        QStringList rows;
    };
    // The carried balance is booked as 150,00 in each case, whatever was typed; the correction
    // goes into a row of its own.
    const QString previous = QStringLiteral("0|000099|000099|150.00|0.00|150.00|000100|"
                                            "S A L D O   A N T E R I O R");
    const Case cases[] = {
        {"unchanged", 150.0, {previous}},
        {"less in the drawer",
         120.0,
         {previous,
          QStringLiteral("2|000099|000099|0.00|30.00|-30.00|000200|Acerto do Saldo Anterior")}},
        {"more in the drawer",
         200.0,
         {previous,
          QStringLiteral("1|000099|000099|50.00|0.00|50.00|000100|Acerto do Saldo Anterior")}},
    };
    int day = 0;
    // Typing 120 books an exit of 30 (150 - 30 = 120), typing 200 an entry of 50 (150 + 50 = 200).
    // In both cases the drawer ends at the typed amount.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes the next date, since the general cash refuses a date it has already
        // used.
        const QDate date = kNextDay.addDays(day++);
        bool adjusted = false;
        CashDay(*m_modulo).openGeneral(date, 150.0, c.typed, &adjusted);
        EXPECT_EQ(movements(date), c.rows);
        EXPECT_EQ(adjusted, c.rows.size() == 2);
        const QString iso = date.toString(Qt::ISODate);
        // Opening the general cash moves the other registers to the new date as well, in state 3,
        // where they wait for their own opening.
        EXPECT_EQ(registers(), QStringList({QStringLiteral("000003:3:") + iso,
                                            QStringLiteral("000004:3:") + iso,
                                            QStringLiteral("000099:1:") + iso}));
        EXPECT_EQ(kd::cash::CurrentRegister(*m_modulo).code(), QStringLiteral("000099"));
        EXPECT_EQ(kd::cash::CurrentRegister(*m_modulo).businessDate(), date);
        EXPECT_EQ(CashDay(*m_modulo).drawerTotals(QStringLiteral("000099"), date).saldo(),
                  c.typed);
    }
}

TEST_F(CashDayTest, ADateTheGeneralCashAlreadyUsedIsRefusedAndNothingChanges)
{
    openNextDay();
    // Opens 000003 by hand. A refused opening that had already reset the registers to state 3
    // would then show in the comparison with before.
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 1 WHERE CODIGO = '000003'"));
    const QStringList before = registers();
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).openGeneral(kNextDay, 150.0, 90.0); }),
              CashDay::alreadyOpenedText());
    EXPECT_EQ(registers(), before);
    // The single row is the carried balance of the first opening; the 90,00 would have added an
    // adjustment. The transaction must also be closed after the refusal, or later work on this
    // connection would fall into it.
    EXPECT_EQ(movements(kNextDay).size(), 1);
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
}

TEST_F(CashDayTest, IndividualOpeningMovesItsSupplyFromTheGeneralCash)
{
    openNextDay();
    standOn(QStringLiteral("000003"));
    // A supply of zero opens the register without booking rows.
    CashDay(*m_modulo).openIndividual(0.0);
    EXPECT_EQ(movements(kNextDay).size(), 1);
    standOn(QStringLiteral("000004"));
    CashDay(*m_modulo).openIndividual(80.0);
    const QStringList rows = movements(kNextDay);
    // The carried balance and the two sides of the supply: 80,00 enters 000004 and the same 80,00
    // leaves 000099, so the shop's total doesn't change.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1],
              QStringLiteral("1|000004|000004|80.00|0.00|80.00|000100|Suprimento para o Caixa "
                             "000004"));
    EXPECT_EQ(rows[2],
              QStringLiteral("2|000099|000099|0.00|80.00|-80.00|000200|Suprimento para o Caixa "
                             "000004"));
    const QString iso = kNextDay.toString(Qt::ISODate);
    EXPECT_EQ(registers(),
              QStringList({QStringLiteral("000003:1:") + iso, QStringLiteral("000004:1:") + iso,
                           QStringLiteral("000099:1:") + iso}));
    EXPECT_TRUE(kd::cash::CurrentRegister(*m_modulo).isOpen());

    // Opened already, or under a closed general cash: refused, nothing written.
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).openIndividual(10.0); }),
              CashDay::notWaitingText());
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 2 WHERE CODIGO = '000099'"));
    // Puts the register back to waiting, so that the closed general cash is the one reason left
    // for the refusal.
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 3 WHERE CODIGO = '000004'"));
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).openIndividual(10.0); }),
              CashDay::generalClosedText());
    EXPECT_EQ(movements(kNextDay).size(), 3);
}

TEST_F(CashDayTest, GeneralClosingWaitsForTheRegistersAndKeepsWhatTheDrawerHolds)
{
    openNextDay();
    // 500,00 in, 120,00 out on the general book of the day.
    addMovement(QStringLiteral("000099"), QStringLiteral("000099"), 1, 350.0, 0.0, 350.0,
                QStringLiteral("Entrada"));
    addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 2, 0.0, 120.0, -120.0,
                QStringLiteral("Saida"));
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 1 WHERE CODIGO = '000004'"));
    // Refused before the withdrawal is booked: the three rows are the carried balance, the entry
    // and the exit.
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).closeGeneral(300.0); }),
              CashDay::registersOpenText());
    EXPECT_EQ(movements(kNextDay).size(), 3);

    CashDay(*m_modulo).closeIndividual(QStringLiteral("000004"));
    // 000003 waits for its opening (state 3): it does not block.
    EXPECT_EQ(CashDay(*m_modulo).closeGeneral(300.0), 80.0);
    // 150 + 350 = 500 in, less 120 out and 300 withdrawn, leaves 80. The withdrawal is a row like
    // others, and the rest is kept as the balance for the next opening.
    EXPECT_TRUE(movements(kNextDay).contains(QStringLiteral(
        "2|000099|000099|0.00|300.00|-300.00|000200|**RETIRADA** - Fechamento de Caixa")));
    EXPECT_EQ(saldo(), 80.0);
    EXPECT_EQ(registers().last(), QStringLiteral("000099:2:") + kNextDay.toString(Qt::ISODate));

    // Reopened and closed again with the same withdrawal: the same state.
    CashDay(*m_modulo).reopenGeneral();
    // Reopening clears the stored balance and removes the withdrawal's row. If the row stayed, the
    // second closing would take the 300 off twice and make five rows instead of four.
    EXPECT_EQ(saldo(), 0.0);
    EXPECT_EQ(CashDay(*m_modulo).closeGeneral(300.0), 80.0);
    EXPECT_EQ(movements(kNextDay).size(), 4);
    // The next opening proposes what was left.
    EXPECT_EQ(saldo(), 80.0);
}

TEST_F(CashDayTest, ClosingWithoutWithdrawalStoresTheBalanceAndANegativeOneIsRefused)
{
    openNextDay();
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).closeGeneral(-10.0); }),
              CashDay::invalidAmountText());
    // Withdrawing nothing is allowed and books no row; the carried 150,00 is simply kept as the
    // balance.
    EXPECT_EQ(CashDay(*m_modulo).closeGeneral(0.0), 150.0);
    EXPECT_EQ(movements(kNextDay).size(), 1);
    EXPECT_EQ(saldo(), 150.0);
}

TEST_F(CashDayTest, ReopeningRemovesOnlyTheClosingsOwnWithdrawal)
{
    openNextDay();
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).reopenGeneral(); }), CashDay::notClosedText());
    ManualEntry typed;
    typed.entrada = false;
    // Begins like the closing's own withdrawal on purpose. Reopening must compare the whole
    // history, or it would delete this typed row too.
    typed.history = QStringLiteral("**RETIRADA** troco");
    typed.amount = 20.0;
    CashDay(*m_modulo).saveEntry(typed);
    // A typed row never passes for the closing's own withdrawal or an opening's row.
    const int before = int(movements(kNextDay).size());
    // The supply's history ends with a register code, so the reserved texts can't be recognised by
    // equality alone.
    for (const QString &history :
         {QString::fromUtf8(CashDay::kWithdrawalHistory),
          QString::fromUtf8(CashDay::kAdjustmentHistory),
          QString::fromUtf8(CashDay::kSupplyToHistory) + QStringLiteral("000004")}) {
        ManualEntry reserved = typed;
        reserved.history = history;
        EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).saveEntry(reserved); }),
                  CashDay::reservedHistoryText());
    }
    EXPECT_EQ(movements(kNextDay).size(), before);
    // The same history on another day and on another book stays as well.
    addMovement(QStringLiteral("000099"), QString(), 2, 0.0, 5.0, -5.0,
                QString::fromUtf8(CashDay::kWithdrawalHistory), kDay);
    addMovement(QStringLiteral("000004"), QString(), 2, 0.0, 5.0, -5.0,
                QString::fromUtf8(CashDay::kWithdrawalHistory));
    CashDay(*m_modulo).closeGeneral(100.0);
    // The carried balance, the typed exit, the row of 000004 and the closing's withdrawal.
    // Reopening takes away the last one and leaves three.
    ASSERT_EQ(movements(kNextDay).size(), 4);

    CashDay(*m_modulo).reopenGeneral();
    const QStringList rows = movements(kNextDay);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("|**RETIRADA** troco")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("2||000004|")));
    EXPECT_EQ(movements(kDay).size(), 1);
    EXPECT_EQ(saldo(), 0.0);
    EXPECT_EQ(registers().last(), QStringLiteral("000099:1:") + kNextDay.toString(Qt::ISODate));
}

TEST_F(CashDayTest, AnIndividualRegisterReopensOnlyUnderAnOpenGeneralCash)
{
    openNextDay();
    CashDay(*m_modulo).closeIndividual(QStringLiteral("000004"));
    // The general cash has to be open again before a register under it can be, so the order of the
    // two reopenings below matters.
    CashDay(*m_modulo).closeGeneral(0.0);
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).reopenIndividual(QStringLiteral("000004")); }),
              CashDay::generalClosedText());
    CashDay(*m_modulo).reopenGeneral();
    CashDay(*m_modulo).reopenIndividual(QStringLiteral("000004"));
    EXPECT_EQ(registers()[1], QStringLiteral("000004:1:") + kNextDay.toString(Qt::ISODate));
}

TEST_F(CashDayTest, SupplyAndBleedMoveOneDrawerOfAnOpenRegisterOnly)
{
    openNextDay();
    standOn(QStringLiteral("000004"));
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 1 WHERE CODIGO = '000004'"));
    struct Case
    {
        const char *name;
        bool supply;
        double amount;
        QString refusal;
        QString row;
    };
    // The cases run in order on one database: the supply of 80 and the bleed of 30 leave 50 in the
    // drawer, and the two refused amounts add nothing. Each kind has its own fixed account, 199999
    // for supplies and 299999 for bleeds.
    const Case cases[] = {
        {"supply",
         true,
         80.0,
         {},
         QStringLiteral("1|000004|000004|80.00|0.00|80.00|199999|Suprimento de Caixa")},
        {"bleed",
         false,
         30.0,
         {},
         QStringLiteral("2|000004|000004|0.00|30.00|-30.00|299999|Retirada de Caixa")},
        {"supply of nothing", true, 0.0, CashDay::noAmountText(), {}},
        {"negative bleed", false, -5.0, CashDay::noAmountText(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(movements(kNextDay).size());
        // The whole call sits inside the action, so a refusal from either branch is caught in the
        // same place.
        const QString refusal = refusalOf([&] {
            CashDay day(*m_modulo);
            c.supply ? day.supply(c.amount) : day.bleed(c.amount);
        });
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refusal, QStringLiteral("(no refusal)"));
            EXPECT_EQ(movements(kNextDay).last(), c.row);
        } else {
            EXPECT_EQ(refusal, c.refusal);
            EXPECT_EQ(movements(kNextDay).size(), before);
        }
    }
    EXPECT_EQ(CashDay(*m_modulo).drawerTotals(QStringLiteral("000004"), kNextDay).saldo(), 50.0);

    // Closed by another workstation after the log-in: refused, nothing written.
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 2 WHERE CODIGO = '000004'"));
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).supply(10.0); }), CashDay::closedRegisterText());
    EXPECT_EQ(refusalOf([&] { CashDay(*m_modulo).bleed(10.0); }), CashDay::closedRegisterText());
    EXPECT_EQ(movements(kNextDay).size(), 3);
}

TEST_F(CashDayTest, ManualEntriesTakePositiveAmountsAndLeaveTheRowsOfOpeningsAlone)
{
    standOn(QStringLiteral("000099"));
    // Typing 120 against 150 gives an adjustment row, and the supply further down gives two more.
    // These are the three rows that entries may not change.
    CashDay(*m_modulo).openGeneral(kNextDay, 150.0, 120.0);
    standOn(QStringLiteral("000004"));
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 3 WHERE CODIGO = '000004'"));
    CashDay(*m_modulo).openIndividual(80.0);
    CashDay day(*m_modulo);

    ManualEntry exit;
    exit.entrada = false;
    exit.account = QStringLiteral("000200");
    exit.history = QStringLiteral("Lanche");
    exit.amount = 50.0;
    // Keeping the code turns the next saveEntry() into a change of this row; with an empty code it
    // would add another one.
    exit.code = day.saveEntry(exit);
    EXPECT_EQ(movements(kNextDay).last(),
              QStringLiteral("2|000004|000004|0.00|50.00|-50.00|000200|Lanche"));
    // Changed as an exit again: the same row, the same drawer.
    exit.history = QStringLiteral("Lanche da equipe");
    EXPECT_EQ(day.saveEntry(exit), exit.code);
    EXPECT_EQ(movements(kNextDay).last(),
              QStringLiteral("2|000004|000004|0.00|50.00|-50.00|000200|Lanche da equipe"));
    // 80 supplied less the exit of 50 is 30. A change that booked a second row would leave -20.
    EXPECT_EQ(day.drawerTotals(QStringLiteral("000004"), kNextDay).saldo(), 30.0);

    for (double amount : {0.0, -10.0}) {
        ManualEntry bad;
        bad.amount = amount;
        EXPECT_EQ(refusalOf([&] { day.saveEntry(bad); }), CashDay::invalidAmountText());
    }

    // The rows of the openings: the adjustment, both sides of the supply; each names the
    // register whose book holds it.
    auto other = otherWorkstation();
    // Picks kinds 1 and 2, so the carried balance, kind 0, isn't among them. The rows are read
    // through the other workstation's connection.
    QSqlQuery written = kd::db::exec(
        *other, QStringLiteral("SELECT CODIGO, CODCAIXA, CODOPERADOR FROM C000044 WHERE "
                               "MOVIMENTO IN (1, 2) AND (HISTORICO = 'Acerto do Saldo Anterior' "
                               "OR HISTORICO LIKE 'Suprimento para o Caixa %') "
                               "ORDER BY CODIGO"));
    int protectedRows = 0;
    while (written.next()) {
        ++protectedRows;
        EXPECT_EQ(written.value(1).toString(), written.value(2).toString());
        ManualEntry change;
        change.code = written.value(0).toString();
        // A valid amount, so the refusal has to come from the row and not from the check on the
        // amount.
        change.amount = 1.0;
        EXPECT_EQ(refusalOf([&] { day.saveEntry(change); }), CashDay::notChangeableText());
        EXPECT_EQ(refusalOf([&] { day.deleteEntry(change.code); }), CashDay::notDeletableText());
    }
    // Makes sure the loop really saw the three rows, for with an empty result it would have
    // checked nothing.
    EXPECT_EQ(protectedRows, 3);
    const QString sale = addMovement(QStringLiteral("000004"), QStringLiteral("000004"), 3, 60.0,
                                     0.0, 60.0, QStringLiteral("Venda No. 000001 - CONSUMIDOR"));
    EXPECT_EQ(refusalOf([&] { day.deleteEntry(sale); }), CashDay::notDeletableText());

    EXPECT_EQ(day.deleteEntry(exit.code), QStringLiteral("Lanche da equipe"));
    // Four rows from the openings and the sale. The exit is gone, and deleteEntry() returned the
    // history it had after the change.
    EXPECT_EQ(movements(kNextDay).size(), 5);
}
