/*
 * Checks how a cash movement becomes a row of C000044: which register and date it takes, how its
 * amount is split, and when the writer refuses. The fixture adds two open registers and places the
 * shared dataset on 000003; CashMovementWriter takes the current register from there and writes
 * inside the caller's Transaction. Nothing lasts until that unit of work commits, so the tests
 * look at the stored rows afterwards. Other tests change the register from a second connection, to
 * separate a closed register from a lost lock. The last ones check the plain tables of kinds,
 * captions and account settings, and the text of the change.
 */
#include "treasury/cash/cashmovementwriter.h"
#include "treasury/cash/changetext.h"
#include "treasury/cash/currentregister.h"
#include "treasury/cash/movementkinds.h"

#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "support/engine.h"
#include "treasury/treasuryworkstation.h"

using kd::cash::CashMovement;
using kd::cash::CashMovementWriter;
using kd::cash::CurrentRegister;

namespace {

const QDate kBusinessDate(2026, 3, 10); // not the clock's date

class CashMovementsTest : public kd::testing::TreasuryWorkstation
{
protected:
    // The registers must exist before standOn, which locates one of them. The two account settings
    // are the source of the 000011 and 000012 in the expected rows below.
    void SetUp() override
    {
        TreasuryWorkstation::SetUp();
        addRegister(QStringLiteral("000099"), 1, kBusinessDate);
        addRegister(QStringLiteral("000003"), 1, kBusinessDate);
        exec(QStringLiteral("UPDATE C000001 SET PLANO_VENDA_AV = '000011', "
                            "PLANO_VENDA_AP = '000012'"));
        standOn(QStringLiteral("000003"));
    }

    // Reopens the dataset so that it holds fresh rows, then moves it to the given register. The
    // assertion in a void helper ends only the helper, not the test that called it.
    void standOn(const QString &code)
    {
        kd::db::Dataset &ds = *m_modulo->qrcaixa_operador;
        ds.close();
        ds.setSql(QStringLiteral("select * from c000045 order by codigo"));
        ds.open();
        ASSERT_TRUE(ds.locate(QStringLiteral("CODIGO"), code));
    }

    // Joins nine columns into one text, so a mismatch shows the whole row at once. The casts fix
    // the date and the two decimals. CODCONTA goes through COALESCE because one null operand would
    // turn the entire concatenation into null.
    QString row(const QString &code)
    {
        return committed(
                   QStringLiteral(
                       "SELECT CODCAIXA || '|' || CODOPERADOR || '|' || "
                       "CAST(CAST(DATA AS DATE) AS VARCHAR(10)) || '|' || "
                       "CAST(ENTRADA AS DECIMAL(15,2)) || '|' || CAST(SAIDA AS DECIMAL(15,2)) "
                       "|| '|' || CAST(VALOR AS DECIMAL(15,2)) || '|' || COALESCE(CODCONTA, '') "
                       "|| '|' || MOVIMENTO || '|' || SITUACAO FROM C000044 WHERE CODIGO = ?"),
                   {code})
            .toString();
    }
};

} // namespace

// The amount keeps its sign in VALOR, while ENTRADA and SAIDA hold it unsigned and only for drawer
// kinds. A cancelled cash sale of -60 gives 0.00 in, 60.00 out and -60.00 as value; a card sale of
// 40 gives 0.00, 0.00 and 40.00.
TEST_F(CashMovementsTest, RowsTakeTheRegisterItsBusinessDateAndOnlyDrawerKindsMoveTheDrawer)
{
    struct Case
    {
        const char *name;
        int kind;
        double amount;
        const char *expected;
    };
    // Fields in the order of row(): register, operator, date, in, out, value, account, kind,
    // state. The account is blank for 18, 13 and 25, as the fixture fills only the two sale
    // settings.
    const Case cases[] = {
        {"cash sale", 3, 60.0, "000003|000003|2026-03-10|60.00|0.00|60.00|000011|3|1"},
        {"credit card", 7, 40.0, "000003|000003|2026-03-10|0.00|0.00|40.00|000012|7|1"},
        {"cash sale cancelled", 3, -60.0, "000003|000003|2026-03-10|0.00|60.00|-60.00|000011|3|1"},
        {"card cancelled", 7, -40.0, "000003|000003|2026-03-10|0.00|0.00|-40.00|000012|7|1"},
        {"service order in cash", 18, 15.5, "000003|000003|2026-03-10|15.50|0.00|15.50||18|1"},
        {"interest received", 13, 2.25, "000003|000003|2026-03-10|0.00|0.00|2.25||13|1"},
        {"payment reversed", 25, 30.0, "000003|000003|2026-03-10|30.00|0.00|30.00||25|1"},
    };
    CashMovementWriter writer(*m_modulo);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own unit of work, committed before its row is read back.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        CashMovement m;
        m.kind = c.kind;
        m.amount = c.amount;
        m.history = QStringLiteral("Venda No. 000001 - CONSUMIDOR");
        const kd::cash::WrittenMovement written = writer.write(unitOfWork, m);
        unitOfWork.commit();
        EXPECT_EQ(written.code.size(), 6);
        EXPECT_EQ(row(written.code), QString::fromLatin1(c.expected));
    }
}

TEST_F(CashMovementsTest, HistoryIsCutAndTheWriterNamesOtherBooksAndAccounts)
{
    CashMovementWriter writer(*m_modulo);
    kd::db::Transaction unitOfWork(m_modulo->Conexao);
    CashMovement supply;
    supply.kind = 2;
    supply.amount = -100.0;
    // Ten characters more than the 60 that the final check expects to be stored.
    supply.history = QString(70, QLatin1Char('H'));
    supply.account = QStringLiteral("299999");
    // With no producer, CODCAIXA is stored as an empty text, while the book becomes CODOPERADOR.
    // The expected row therefore starts with "|000099".
    supply.producer = QString();
    supply.book = QStringLiteral("000099");
    const QString code = writer.write(unitOfWork, supply).code;
    CashMovement typo = supply;
    // Without an explicit account the writer turns to the setting's name, so this value must be
    // rejected and not become part of a statement. The error leaves the unit of work usable: the
    // commit below still keeps the first movement.
    typo.account.clear();
    typo.accountSetting = QStringLiteral("CODIGO FROM C000001; --");
    EXPECT_THROW(writer.write(unitOfWork, typo), kd::db::Error);
    unitOfWork.commit();

    EXPECT_EQ(committed(QStringLiteral("SELECT HISTORICO FROM C000044 WHERE CODIGO = ?"), {code})
                  .toString(),
              QString(60, QLatin1Char('H')));
    EXPECT_EQ(row(code), QStringLiteral("|000099|2026-03-10|0.00|100.00|-100.00|299999|2|1"));
}

TEST_F(CashMovementsTest, RegisterClosedByAnotherWorkstationRefusesTheWholeUnitOfWork)
{
    // The log-in saw the register open; another workstation closes it afterwards.
    ASSERT_TRUE(CurrentRegister(*m_modulo).isOpen());
    // The change comes from a second connection, so the dataset in this workstation still shows
    // the register as open. The writer must check the table and not rely on the loaded row.
    kd::db::exec(*otherWorkstation(),
                 QStringLiteral("UPDATE C000045 SET SITUACAO = 2 WHERE CODIGO = '000003'"));

    CashMovementWriter writer(*m_modulo);
    QString message;
    try {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        // Unrelated work done earlier in the same unit. The count of 0 at the end shows that the
        // refusal takes it back too, as the transaction leaves scope without a commit.
        kd::db::exec(m_modulo->Conexao,
                     QStringLiteral("INSERT INTO C000005 (CODIGO, REGIAO) VALUES "
                                    "('000001', 'SUL')"));
        CashMovement sale;
        sale.kind = 3;
        sale.amount = 60.0;
        writer.write(unitOfWork, sale);
        unitOfWork.commit();
        // Reached only if write did not throw; without it, a missing refusal would show up merely
        // as an empty message.
        FAIL() << "the write went through";
    } catch (const kd::cash::RegisterNotOpen &error) {
        message = error.text();
    }
    EXPECT_EQ(message, QStringLiteral("O caixa 000003 não está aberto! Ele pode ter sido fechado "
                                      "em outra estação. Nada foi gravado."));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000005")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000044")).toInt(), 0);
    // The connection must be free again after the failure, or the next unit of work could not
    // begin cleanly.
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
}

TEST_F(CashMovementsTest, ARegisterLockLostToAnotherSaleIsRunAgainNotToldAsClosed)
{
    // Another workstation's sale on the same register locks its row and commits after this
    // unit of work began: on Firebird the lock here loses that race and is run again; either
    // way the register is still open and the sale is written once.
    std::unique_ptr<kd::db::Connection> other = otherWorkstation();
    CashMovementWriter writer(*m_modulo);
    CashMovement sale;
    sale.kind = 3;
    sale.amount = 60.0;
    QStringList attempts;
    // The whole unit of work sits inside the retried function, commit included, since after a lost
    // race it has to begin again with a new transaction. The return value is the number of races
    // lost.
    const int conflicts = kd::db::retryOnLostRace(m_modulo->Conexao, [&] {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        // Only the first attempt meets a rival. Our transaction is already open when theirs locks
        // and commits, which creates the conflict; repeating this on the second attempt would make
        // it lose again.
        if (attempts.isEmpty()) {
            kd::db::Transaction theirs(*other);
            kd::db::scalar(*other, kd::db::Dialect(*other).locking(QStringLiteral(
                                       "SELECT CODIGO FROM C000045 WHERE CODIGO = '000003'")));
            theirs.commit();
        }
        // Notes how each attempt ended and throws on, because retryOnLostRace can act only on an
        // error that reaches it. RegisterNotOpen is caught separately: reporting the register as
        // closed would be the wrong answer here.
        try {
            writer.write(unitOfWork, sale);
            attempts << QStringLiteral("written");
        } catch (const kd::cash::RegisterNotOpen &) {
            attempts << QStringLiteral("told closed");
            throw;
        } catch (const kd::db::Error &error) {
            attempts << (error.isUpdateConflict() ? QStringLiteral("lost race")
                                                  : QStringLiteral("failed"));
            throw;
        }
        unitOfWork.commit();
    });
    if (kd::testing::onMariaDb()) {
        // InnoDB's locking read takes the row the other sale committed: no race is lost there.
        EXPECT_EQ(attempts, QStringList({QStringLiteral("written")}));
        EXPECT_EQ(conflicts, 0);
    } else {
        EXPECT_EQ(attempts, QStringList({QStringLiteral("lost race"), QStringLiteral("written")}));
        EXPECT_EQ(conflicts, 1);
    }
    // One row on either engine: the attempt that lost the race left nothing behind.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000044")).toInt(), 1);
}

TEST_F(CashMovementsTest, NoRegisterOrNoUnitOfWorkWritesNothing)
{
    CashMovement sale;
    sale.kind = 3;
    sale.amount = 10.0;
    {
        // A closed dataset means that there is no current register. The block also ends this
        // transaction before the next one begins on the same connection.
        kd::db::Dataset &ds = *m_modulo->qrcaixa_operador;
        ds.close();
        CashMovementWriter writer(*m_modulo);
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        EXPECT_THROW(writer.write(unitOfWork, sale), kd::cash::RegisterNotOpen);
    }
    // Back on an open register, so that the second refusal can only come from the finished unit of
    // work. The error type differs accordingly: kd::db::Error in place of RegisterNotOpen.
    standOn(QStringLiteral("000003"));
    CashMovementWriter writer(*m_modulo);
    kd::db::Transaction finished(m_modulo->Conexao);
    finished.commit();
    EXPECT_THROW(writer.write(finished, sale), kd::db::Error);
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000044")).toInt(), 0);
}

TEST_F(CashMovementsTest, TheGeneralCashIsReadWithoutMovingTheCurrentRegister)
{
    // Gives the two registers different states, 2 and 1, so the assertions can tell which row was
    // read. The dates are equal and could not show it.
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 2 WHERE CODIGO = '000099'"));
    CurrentRegister current(*m_modulo);
    const kd::cash::RegisterRow general = current.generalCash();
    EXPECT_TRUE(general.found);
    EXPECT_EQ(general.state, 2);
    EXPECT_EQ(general.date, kBusinessDate);
    EXPECT_EQ(current.code(), QStringLiteral("000003"));
    EXPECT_EQ(current.businessDate(), kBusinessDate);
    EXPECT_EQ(current.state(), 1);
}

TEST(CashMovementKinds, CaptionsAndDrawerKinds)
{
    struct Case
    {
        int kind;
        const char *caption;
        bool drawer;
    };
    // Kinds 24, 43 and 59 have no caption and must not count as drawer kinds. Being a receipt is
    // not enough either: 9, received in cash, moves the drawer, while 10, received by cheque, does
    // not.
    const Case cases[] = {
        {0, "IMPLANTAÇÃO DE SALDO", true},
        {2, "LANCTO. SAÍDA", true},
        {3, "VENDA DINHEIRO", true},
        {4, "VENDA CREDIÁRIO", false},
        {9, "RECEBTO. DINHEIRO", true},
        {10, "RECEBTO. CHEQUE A.V.", false},
        {18, "O.S. DINHEIRO", true},
        {24, "", false},
        {25, "PAGTO - CAIXA", true},
        {27, "PAGTO - CHEQUE TERC.", false},
        {42, "VENDA FINANCEIRA", false},
        {43, "", false},
        {59, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The captions contain accented letters, so they are decoded as UTF-8.
        EXPECT_EQ(kd::cash::movementCaption(c.kind), QString::fromUtf8(c.caption));
        EXPECT_EQ(kd::cash::movesDrawer(c.kind), c.drawer);
    }
    // Names of settings, not account codes. A kind without a default, such as 1, gives an empty
    // name.
    EXPECT_EQ(kd::cash::defaultAccountSetting(5), QStringLiteral("PLANO_VENDA_AV"));
    EXPECT_EQ(kd::cash::defaultAccountSetting(42), QStringLiteral("PLANO_VENDA_AP"));
    EXPECT_EQ(kd::cash::defaultAccountSetting(20), QStringLiteral("PLANO_OS_AV"));
    EXPECT_EQ(kd::cash::defaultAccountSetting(23), QStringLiteral("PLANO_OS_AP"));
    EXPECT_EQ(kd::cash::defaultAccountSetting(1), QString());
}

TEST(ChangeText, BrazilianSeparatorsWithoutCurrency)
{
    EXPECT_EQ(kd::cash::changeText(19.5), QStringLiteral("19,50"));
    EXPECT_EQ(kd::cash::changeText(1500), QStringLiteral("1.500,00"));
    EXPECT_EQ(kd::cash::changeText(0), QStringLiteral("0,00"));
    // The third decimal is rounded and not cut off: 1234567.005 ends in ,01, where cutting would
    // give ,00.
    EXPECT_EQ(kd::cash::changeText(1234567.005), QStringLiteral("1.234.567,01"));
}
