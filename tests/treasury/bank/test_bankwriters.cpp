/*
 * Exercises the writers of bank movements, transfers and safe rows, and the account register,
 * directly on a database without any window. Each write gets a transaction opened by the test, and
 * the rows count only after the test commits it, which is how several writes can stand or fall
 * together. The results are mostly read back as committed rows, so a missing commit would show.
 * Refusals are expected as exceptions, followed by checks that no row or balance has changed.
 */
#include "treasury/bank/accountregister.h"
#include "treasury/bank/bankaccounts.h"
#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/safewriter.h"
#include "treasury/bank/transferwriter.h"

#include "bankfixture.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"

using namespace kd::bank;

namespace {

const QDateTime kWhen(QDate(2026, 3, 10), QTime(9, 15));

// Starts with two accounts of the same bank, 000001 with a balance of 500 and 000002 with 50. The
// expected balances in the tests are worked out from these.
class BankWritersTest : public kd::testing::BankWorkstation
{
protected:
    void SetUp() override
    {
        BankWorkstation::SetUp();
        addBank(QStringLiteral("001"), QStringLiteral("BANCO DO BRASIL"));
        addBankAccount(QStringLiteral("000001"), QStringLiteral("12345-6"), 500);
        addBankAccount(QStringLiteral("000002"), QStringLiteral("99887-1"), 50);
    }

    // The amount is passed without a sign; the direction alone decides whether it is added to or
    // taken from the balance.
    BankMovement movement(const QString &account, Direction direction, double amount)
    {
        BankMovement m;
        m.account = account;
        m.date = kWhen;
        m.direction = direction;
        m.amount = amount;
        m.history = QStringLiteral("Motivo");
        m.document = QStringLiteral("DOC1");
        return m;
    }

    // Writes one movement in a transaction of its own. If write() throws, commit() is not reached
    // and the exception passes on to the test.
    WrittenBankMovement writeAlone(const BankMovement &m)
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        WrittenBankMovement written = BankMovementWriter(*m_modulo).write(unitOfWork, m);
        unitOfWork.commit();
        return written;
    }

    WrittenTransfer transferAlone(const Transfer &t)
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        WrittenTransfer written = TransferWriter(*m_modulo).write(unitOfWork, t);
        unitOfWork.commit();
        return written;
    }

    // An empty code stands for the safe: it sets the first member of that side to true and leaves
    // the account empty. A side that is an account without a code therefore cannot be made here.
    static Transfer transfer(const QString &from, const QString &to, double amount)
    {
        Transfer t;
        t.date = kWhen;
        t.origin = {from.isEmpty(), from};
        t.destination = {to.isEmpty(), to};
        t.amount = amount;
        return t;
    }
};

} // namespace

TEST_F(BankWritersTest, EachMovementMovesTheBalanceByItsSignedAmount)
{
    struct Case
    {
        const char *name;
        Direction direction;
        double amount;
        double valor;
        const char *tipo;
        double saldo;
    };
    // Each case starts from a balance of 50. A debit may take it below zero, 50 - 100 = -50. An
    // amount of 10.005 is rounded to 10.01 before it is used, so the row and the balance agree: 50
    // + 10.01 = 60.01.
    const Case cases[] = {
        {"credit", Direction::Credit, 100, 100, "C", 150},
        {"debit beyond the balance", Direction::Debit, 100, -100, "D", -50},
        {"rounded to cents", Direction::Credit, 10.005, 10.01, "C", 60.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows and balance are put back before each case, so one case does not build on the result
        // of the last.
        exec(QStringLiteral("DELETE FROM C000042"));
        exec(QStringLiteral("UPDATE C000041 SET SALDO = 50 WHERE CODIGO = '000002'"));
        const WrittenBankMovement w = writeAlone(
            movement(QStringLiteral("000002"), c.direction, c.amount));
        EXPECT_DOUBLE_EQ(w.valor, c.valor);
        EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), c.saldo);
        EXPECT_EQ(committed(QStringLiteral("SELECT TIPO FROM C000042 WHERE CODIGO = ?"), {w.code})
                      .toString(),
                  QString::fromLatin1(c.tipo));
        EXPECT_DOUBLE_EQ(
            committed(QStringLiteral("SELECT VALOR FROM C000042 WHERE CODIGO = ?"), {w.code})
                .toDouble(),
            c.valor);
    }
}

TEST_F(BankWritersTest, AMissingAccountOrAnAmountOfZeroWritesNothing)
{
    // The first pair names an account that does not exist, the second an existing one with no
    // amount. The balance checked below is that of the second.
    for (const auto &[account, amount] :
         {std::pair{QStringLiteral("000077"), 10.0}, std::pair{QStringLiteral("000001"), 0.0}}) {
        EXPECT_THROW(writeAlone(movement(account, Direction::Credit, amount)), kd::Error);
    }
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 500);
}

TEST_F(BankWritersTest, DeletingAndChangingAMovementMoveTheBalanceByTheDifference)
{
    const WrittenBankMovement w = writeAlone(
        movement(QStringLiteral("000001"), Direction::Credit, 100));
    ASSERT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 600);
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        // The change replaces the old amount instead of adding to it: 600 - 100 + 80 = 580, still
        // in a single row.
        BankMovementWriter(*m_modulo).change(
            unitOfWork, w.code, movement(QStringLiteral("000001"), Direction::Credit, 80));
        unitOfWork.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("C000042")), 1);
    EXPECT_DOUBLE_EQ(committed(QStringLiteral("SELECT VALOR FROM C000042")).toDouble(), 80);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 580);

    {
        // Turned into a debit of the other account: each account follows.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        // The old credit of 80 leaves account 000001, 580 - 80 = 500, and the debit of 30 goes to
        // account 000002, 50 - 30 = 20.
        BankMovementWriter(*m_modulo).change(
            unitOfWork, w.code, movement(QStringLiteral("000002"), Direction::Debit, 30));
        unitOfWork.commit();
    }
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 500);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 20);

    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        // Deleting a debit gives its amount back: 20 + 30 = 50.
        BankMovementWriter(*m_modulo).remove(unitOfWork, w.code);
        unitOfWork.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 50);
}

TEST_F(BankWritersTest, DeletingACreditOfOneHundredLowersTheBalanceByOneHundred)
{
    const WrittenBankMovement w = writeAlone(
        movement(QStringLiteral("000002"), Direction::Credit, 100));
    kd::db::Transaction unitOfWork(m_modulo->Conexao);
    BankMovementWriter(*m_modulo).remove(unitOfWork, w.code);
    // Needed before the check, since saldo() sees only committed rows. The credit made 150, and
    // its deletion brings back 50.
    unitOfWork.commit();
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 50);
}

TEST_F(BankWritersTest, ATransferFromAnAccountToTheSafe)
{
    // The empty destination is the safe, so a single bank movement is written and the other side
    // becomes a safe row.
    const WrittenTransfer w = transferAlone(transfer(QStringLiteral("000001"), {}, 200));

    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 300);
    // The bank row is negative with type D, and the code of the transfer serves as its document,
    // which links the row to the transfer.
    EXPECT_EQ(bankRows(), QStringList{w.bankMovements.first() + "|000001|-200|D|Transferencia N°: "
                                      + w.code + "|" + w.code});
    EXPECT_TRUE(w.bankMovements.first().endsWith(QLatin1String("/TF")));
    // The same 200 enters the safe as a positive amount of type 4, under the transfer's code with
    // the suffix /TF.
    EXPECT_EQ(safeRows(), QStringList{"Trasnferencia|" + w.code
                                      + "/TF|200|4|Ent. Tranferencia N°: " + w.code});
    // The transfer's own row keeps the account number and not its code, and the word COFRE for the
    // side that is the safe.
    EXPECT_EQ(committed(QStringLiteral("SELECT CONTA_ORIGEM || '>' || CONTA_DESTINO FROM C000141 "
                                       "WHERE CODIGO = ?"),
                        {w.code})
                  .toString(),
              QStringLiteral("12345-6>COFRE"));
    EXPECT_DOUBLE_EQ(safeBalance(m_modulo->Conexao), 200);
}

TEST_F(BankWritersTest, ATransferFromTheSafeCreditsTheAccountUnderALowerCaseSuffix)
{
    const WrittenTransfer w = transferAlone(transfer({}, QStringLiteral("000002"), 25));
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 75);
    ASSERT_EQ(w.bankMovements.size(), 1);
    // The movement's suffix is in lower case here, while the safe row below keeps /TF in capitals.
    // A comparison that ignores case would miss the difference.
    EXPECT_TRUE(w.bankMovements.first().endsWith(QLatin1String("/tf")));
    EXPECT_EQ(safeRows(), QStringList{"Trasnferencia|" + w.code
                                      + "/TF|-25|5|Saida. Tranferencia N°: " + w.code});
}

TEST_F(BankWritersTest, ATransferBetweenAccountsWritesTheDebitBeforeTheCredit)
{
    const WrittenTransfer w = transferAlone(
        transfer(QStringLiteral("000001"), QStringLiteral("000002"), 120));
    // bankRows() sorts by code, so this also checks that the debit got the lower code of the two.
    EXPECT_EQ(bankRows(), (QStringList{w.bankMovements[0] + "|000001|-120|D|Transferencia N°: "
                                           + w.code + "|" + w.code,
                                       w.bankMovements[1] + "|000002|120|C|Transferencia N°: "
                                           + w.code + "|" + w.code}));
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 380);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 170);
    EXPECT_EQ(rows(QStringLiteral("C000138")), 0);

    // The same account on both sides is accepted: -70 and +70 cancel out, so the balance stays at
    // 380 while two more rows bring the count to 4.
    transferAlone(transfer(QStringLiteral("000001"), QStringLiteral("000001"), 70));
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 380);
    EXPECT_EQ(rows(QStringLiteral("C000042")), 4);
}

TEST_F(BankWritersTest, AFaultBetweenDebitAndCreditLeavesNothing)
{
    int bankCodes = 0;
    // Numbers are taken through this function, which makes it the place to inject a fault: the
    // first bank number is handed out for the debit, and the second request throws before the
    // credit has its number.
    TransferWriter writer(m_modulo->Conexao, [&](const QString &counter) {
        if (counter == QLatin1String("000042") && ++bankCodes == 2)
            throw kd::db::Error(QStringLiteral("injected"));
        return m_modulo->codifica(counter);
    });
    {
        // The transaction leaves its block without a commit, and that must undo what was written
        // before the fault.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        EXPECT_THROW(writer.write(unitOfWork, transfer(QStringLiteral("000001"),
                                                       QStringLiteral("000002"), 120)),
                     kd::db::Error);
    }
    // Shows that the fault struck at the second number, so the empty tables below are the result
    // of undoing and not of a transfer that never began.
    EXPECT_EQ(bankCodes, 2);
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
    EXPECT_EQ(rows(QStringLiteral("C000141")), 0);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 500);
}

TEST_F(BankWritersTest, TransfersWithoutTwoSidesOrAmountAreRefused)
{
    struct Case
    {
        const char *name;
        Transfer transfer;
    };
    // transfer() would turn an empty code into the safe. A dummy code is passed and then cleared,
    // which leaves a side that is an account but has none chosen.
    Transfer noOrigin = transfer(QStringLiteral("x"), QStringLiteral("000002"), 10);
    noOrigin.origin.account.clear();
    Transfer noDestination = transfer(QStringLiteral("000001"), QStringLiteral("x"), 10);
    noDestination.destination.account.clear();
    const Case cases[] = {
        {"safe to safe", transfer({}, {}, 10)},
        {"origin account not chosen", noOrigin},
        {"destination account not chosen", noDestination},
        {"no amount", transfer(QStringLiteral("000001"), {}, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(transferAlone(c.transfer), TransferRefused);
    }
    // An account that is chosen but does not exist is reported with a different exception from an
    // incomplete transfer.
    EXPECT_THROW(transferAlone(transfer(QStringLiteral("000055"), {}, 10)), AccountNotFound);
    EXPECT_EQ(rows(QStringLiteral("C000141")), 0);
    EXPECT_EQ(rows(QStringLiteral("C000138")), 0);
}

TEST_F(BankWritersTest, TheSafePeriodSumsEachKindUpToTheEndOfItsLastDay)
{
    const QDate first(2026, 3, 1);
    const QDate last(2026, 3, 10);
    SafeWriter writer(*m_modulo);
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        // All amounts are given as positive; for the two kinds that leave the safe the sums below
        // expect them with a minus sign.
        const std::pair<SafeKind, double> rows[] = {{SafeKind::Vendas, 100},
                                                    {SafeKind::Recebimentos, 50},
                                                    {SafeKind::Pagamentos, 30},
                                                    {SafeKind::SaidasDiversas, 20}};
        for (const auto &[kind, amount] : rows) {
            SafeMovement m;
            m.kind = kind;
            m.amount = amount;
            m.date = first.startOfDay();
            writer.write(unitOfWork, m);
        }
        // The last day in the evening counts; the next day does not.
        SafeMovement evening;
        evening.kind = SafeKind::EntradasDiversas;
        evening.amount = 10;
        evening.date = QDateTime(last, QTime(18, 30));
        writer.write(unitOfWork, evening);
        // Midnight of the following day is the first moment outside the period, so this row shows
        // whether the upper limit is exclusive.
        SafeMovement after = evening;
        after.date = last.addDays(1).startOfDay();
        writer.write(unitOfWork, after);
        unitOfWork.commit();
    }
    // Incoming is 100 + 50 + 10 = 160 and outgoing is -30 - 20 = -50, which leaves 110. The second
    // 10, dated the next day, is not in the sum.
    SafePeriod p = safePeriod(m_modulo->Conexao, first, last);
    EXPECT_DOUBLE_EQ(p.entradas, 160);
    EXPECT_DOUBLE_EQ(p.saidas, -50);
    EXPECT_DOUBLE_EQ(p.saldo, 110);
    EXPECT_DOUBLE_EQ(p.byKind[2], -30);
    EXPECT_TRUE(p.hasRows[3]);

    // Type 4 is the kind of the two evening rows, so only the 10 inside the period leaves the
    // incoming sum: 160 becomes 150 and the result 100.
    exec(QStringLiteral("DELETE FROM C000138 WHERE TIPO = '4'"));
    p = safePeriod(m_modulo->Conexao, first, last);
    EXPECT_DOUBLE_EQ(p.entradas, 150);
    EXPECT_DOUBLE_EQ(p.saidas, -50);
    EXPECT_DOUBLE_EQ(p.saldo, 100);

    // A period without rows gives a sum of zero and no row marks, not an error.
    p = safePeriod(m_modulo->Conexao, QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_FALSE(p.hasRows[0]);
    EXPECT_DOUBLE_EQ(p.saldo, 0);
}

TEST_F(BankWritersTest, TheRegisterRefusesANumberInUseAndKeepsTheMovementsInTheBalance)
{
    writeAlone(movement(QStringLiteral("000002"), Direction::Credit, 30));
    AccountRegister accounts(m_modulo->Conexao,
                             [this](const QString &c) { return m_modulo->codifica(c); });
    // The opening balance is the stored balance without the movements: the account stands at 80
    // after the credit of 30, so 50 is loaded.
    std::optional<AccountEntry> e = accounts.load(QStringLiteral("000002"));
    ASSERT_TRUE(e);
    EXPECT_DOUBLE_EQ(e->initialBalance, 50);

    // Typed again as 10: the balance is 10 plus the movement.
    e->initialBalance = 10;
    e->bank = QStringLiteral("1");
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        accounts.save(unitOfWork, *e);
        unitOfWork.commit();
    }
    // The new opening balance of 10 plus the movement of 30. Saving must not replace the balance
    // with the typed value alone.
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 40);
    EXPECT_EQ(committed(QStringLiteral("SELECT CODBANCO FROM C000041 WHERE CODIGO = '000002'"))
                  .toString(),
              QStringLiteral("001"));

    AccountEntry twin;
    twin.number = QStringLiteral("12345-6");
    // Two new accounts that must be refused: one with the number of account 000001, and one with
    // no number at all.
    for (const AccountEntry &refused : {twin, AccountEntry{}}) {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        EXPECT_THROW(accounts.save(unitOfWork, refused), kd::Error);
    }
    // The rule holds for a change too: account 000002 may not take over the number of account
    // 000001.
    e->number = QStringLiteral("12345-6");
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        EXPECT_THROW(accounts.save(unitOfWork, *e), kd::Error);
    }
    EXPECT_EQ(rows(QStringLiteral("C000041")), 2);
}
