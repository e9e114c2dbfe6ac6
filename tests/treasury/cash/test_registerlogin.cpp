/*
 * Tests the log-in logic beneath the window, together with the password hashing and the rules for
 * deleting a register. A log-in runs in a fixed order: start(), then chooseRegister(), then
 * enter() or, for a general cash that has no password yet, setFirstPassword(). The choice is kept
 * in the login object and judged anew by each chooseRegister call, while success moves the
 * module's shared dataset to the register. The tests compare that dataset with the SENHA column,
 * which a log-in may itself rewrite.
 */
#include "treasury/cash/cashregisterlogin.h"
#include "treasury/cash/cashregisters.h"
#include "treasury/cash/registerpasswords.h"

#include "frame/schema/catalogue.h"
#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "treasury/treasuryworkstation.h"

using kd::cash::CashRegisterLogin;
using kd::cash::CashRegisters;
using kd::cash::RegisterPasswords;
using Check = kd::cash::CashRegisterLogin::Check;

namespace {

const QDate kLoginDay(2026, 3, 10);

// A low iteration count keeps the many hashes in these tests quick. It has four digits, and the
// width check in HashesFitTheColumnAndVerify counts on that.
RegisterPasswords fastPasswords()
{
    return RegisterPasswords(kd::frame::Cript(), 1000);
}

class RegisterLoginTest : public kd::testing::TreasuryWorkstation
{
protected:
    void SetUp() override
    {
        TreasuryWorkstation::SetUp();
        addRegister(QStringLiteral("000099"), 1, kLoginDay, fastPasswords().hash("geral"));
        addRegister(QStringLiteral("000003"), 1, kLoginDay, fastPasswords().hash("tres"));
    }

    // Reads the column itself, so a test can see whether a log-in changed the stored form of the
    // password.
    QString storedPassword(const QString &code)
    {
        return committed(QStringLiteral("SELECT SENHA FROM C000045 WHERE CODIGO = ?"), {code})
            .toString();
    }

    QString currentCode() const
    {
        return m_modulo->qrcaixa_operador->field(QStringLiteral("CODIGO")).asString();
    }
};

} // namespace

TEST_F(RegisterLoginTest, TypedCodeIsZeroFilledAndOnlyItsPasswordLogsIn)
{
    CashRegisterLogin login(*m_modulo, fastPasswords());
    login.start();
    QString shown;
    EXPECT_EQ(login.chooseRegister(QStringLiteral("3"), &shown), Check::Chosen);
    EXPECT_EQ(shown, QStringLiteral("000003"));
    // Wrong case, no password and the password of the general cash all fail; the last shows that
    // 000099 does not open other registers. The failures keep the choice, so the right password
    // still works afterwards.
    EXPECT_FALSE(login.enter(QStringLiteral("TRES")));
    EXPECT_FALSE(login.enter(QString()));
    EXPECT_FALSE(login.enter(QStringLiteral("geral")));
    EXPECT_TRUE(login.enter(QStringLiteral("tres")));
    EXPECT_EQ(currentCode(), QStringLiteral("000003"));

    // An empty code is filled up to 000000 but counts as no choice. It also drops the earlier one,
    // so the password of 000003, valid a moment ago, no longer logs in.
    EXPECT_EQ(login.chooseRegister(QString(), &shown), Check::Nothing);
    EXPECT_EQ(shown, QStringLiteral("000000"));
    EXPECT_FALSE(login.enter(QStringLiteral("tres")));
    // An unknown code likewise leaves nothing chosen for enter() to accept.
    EXPECT_EQ(login.chooseRegister(QStringLiteral("7")), Check::Unknown);
    EXPECT_FALSE(login.enter(QStringLiteral("tres")));
}

TEST_F(RegisterLoginTest, WithTheGeneralCashClosedOnlyTheGeneralCashIsAccepted)
{
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 2 WHERE CODIGO = '000099'"));
    CashRegisterLogin login(*m_modulo, fastPasswords());
    login.start();
    EXPECT_EQ(login.chooseRegister(QStringLiteral("000003")), Check::GeneralClosed);
    // The password is right, but a refused choice must not be usable: the rule holds in enter() as
    // well and not just in the message of chooseRegister().
    EXPECT_FALSE(login.enter(QStringLiteral("tres")));
    // The closed day can be opened: the general cash itself may be logged into.
    EXPECT_EQ(login.chooseRegister(QStringLiteral("99")), Check::Chosen);
    EXPECT_TRUE(login.enter(QStringLiteral("geral")));
    EXPECT_EQ(currentCode(), QStringLiteral("000099"));
}

TEST_F(RegisterLoginTest, AnEmptyPasswordNeverLogsIn)
{
    // Added without a password, so SENHA is empty. Comparing it directly with an empty input would
    // find them equal and let anyone in.
    addRegister(QStringLiteral("000004"), 1, kLoginDay);
    CashRegisterLogin login(*m_modulo, fastPasswords());
    login.start();
    ASSERT_EQ(login.chooseRegister(QStringLiteral("4")), Check::Chosen);
    EXPECT_FALSE(login.enter(QString()));
    EXPECT_FALSE(login.enter(QStringLiteral("x")));
}

TEST_F(RegisterLoginTest, TheGeneralCashWithoutPasswordTakesItsFirstOneAndNeverAnEmptyOne)
{
    // Replaces the general cash from SetUp with one that is closed and has no password.
    addRegister(QStringLiteral("000099"), 2, kLoginDay);
    addRegister(QStringLiteral("000004"), 1, kLoginDay);
    CashRegisterLogin login(*m_modulo, fastPasswords());
    login.start();

    // Only the general cash: an individual register without a password stays shut.
    ASSERT_EQ(login.chooseRegister(QStringLiteral("4")), Check::GeneralClosed);
    ASSERT_EQ(login.chooseRegister(QStringLiteral("99")), Check::Chosen);
    ASSERT_TRUE(login.needsFirstPassword());
    // Neither way accepts an empty password, and the refused attempt must leave the column as it
    // was.
    EXPECT_FALSE(login.enter(QString()));
    EXPECT_FALSE(login.setFirstPassword(QString()));
    EXPECT_TRUE(storedPassword(QStringLiteral("000099")).isEmpty());

    // Success does three things: it stores the hash, logs in and ends the first-password state,
    // all without choosing the register again.
    ASSERT_TRUE(login.setFirstPassword(QStringLiteral("geral")));
    const QString stored = storedPassword(QStringLiteral("000099"));
    EXPECT_TRUE(RegisterPasswords::isHashed(stored)) << stored.toStdString();
    EXPECT_EQ(currentCode(), QStringLiteral("000099"));
    EXPECT_FALSE(login.needsFirstPassword());
    // From now on the register behaves like any other, and a second password cannot be slipped in
    // through enter().
    EXPECT_FALSE(login.enter(QStringLiteral("outra")));
    EXPECT_TRUE(login.enter(QStringLiteral("geral")));
}

TEST_F(RegisterLoginTest, AFirstPasswordSetMeanwhileByAnotherWorkstationStands)
{
    addRegister(QStringLiteral("000099"), 2, kLoginDay);
    CashRegisterLogin login(*m_modulo, fastPasswords());
    login.start();
    ASSERT_EQ(login.chooseRegister(QStringLiteral("99")), Check::Chosen);
    ASSERT_TRUE(login.needsFirstPassword());

    const QString theirs = fastPasswords().hash(QStringLiteral("geral"));
    // Arrives after needsFirstPassword() has answered true. The login object's knowledge is now
    // out of date, so setFirstPassword must make sure at the time of writing that the column is
    // still empty.
    kd::db::exec(*otherWorkstation(),
                 QStringLiteral("UPDATE C000045 SET SENHA = ? WHERE CODIGO = '000099'"), {theirs});
    EXPECT_FALSE(login.setFirstPassword(QStringLiteral("outra")));
    EXPECT_EQ(storedPassword(QStringLiteral("000099")), theirs);
    // The log-in goes by the password the other workstation stored, so the refused call must not
    // leave the old, empty one in use.
    EXPECT_TRUE(login.enter(QStringLiteral("geral")));
}

TEST_F(RegisterLoginTest, PasswordScrambledTheOldWayLogsInOnceAndIsStoredHashed)
{
    const kd::frame::Cript cript;
    // Stored with the reversible scrambling, to stand for a register whose password was set before
    // hashing.
    addRegister(QStringLiteral("000005"), 1, kLoginDay, cript.scramble(QStringLiteral("cinco")));
    CashRegisterLogin login(*m_modulo, fastPasswords());
    login.start();
    ASSERT_EQ(login.chooseRegister(QStringLiteral("5")), Check::Chosen);
    // A wrong password must not trigger the conversion, or the hash of a mistyped text would
    // replace the real one.
    EXPECT_FALSE(login.enter(QStringLiteral("seis")));
    EXPECT_FALSE(RegisterPasswords::isHashed(storedPassword(QStringLiteral("000005"))));
    EXPECT_TRUE(login.enter(QStringLiteral("cinco")));

    const QString stored = storedPassword(QStringLiteral("000005"));
    EXPECT_TRUE(RegisterPasswords::isHashed(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("cinco")));
    EXPECT_EQ(currentCode(), QStringLiteral("000005"));
    // Starts over to show that the converted value works too: this second log-in is checked
    // against the hash.
    login.start();
    ASSERT_EQ(login.chooseRegister(QStringLiteral("5")), Check::Chosen);
    EXPECT_TRUE(login.enter(QStringLiteral("cinco")));
}

TEST(RegisterPasswordsTest, HashesFitTheColumnAndVerify)
{
    const RegisterPasswords passwords = fastPasswords();
    const QString a = passwords.hash(QStringLiteral("123"));
    EXPECT_NE(a, passwords.hash(QStringLiteral("123"))); // salted
    EXPECT_EQ(passwords.verify(QStringLiteral("123"), a), RegisterPasswords::Match::Yes);
    EXPECT_EQ(passwords.verify(QStringLiteral("1234"), a), RegisterPasswords::Match::No);
    // An empty password stays empty and is not hashed, so a register without one can still be
    // recognised by its empty column.
    EXPECT_EQ(passwords.hash(QString()), QString());
    // The widest stored form: the iteration count may grow to eight digits.
    int width = 0;
    // Takes the width from the schema catalogue, so narrowing the column there makes this test
    // fail. If SENHA were missing, the width would stay 0 and the check would fail as well.
    for (const kd::schema::Column &c : kd::schema::findTable("C000045")->columns) {
        if (c.name == "SENHA")
            width = c.length;
    }
    // Takes off the four digits of 1000 and adds eight, so the column needs room for four
    // characters more than this hash has.
    EXPECT_LE(a.size() - 4 + 8, width);
    // A text stored in the clear never verifies, nor does its own text.
    EXPECT_EQ(passwords.verify(QStringLiteral("123"), QStringLiteral("123")),
              RegisterPasswords::Match::No);
}

TEST_F(RegisterLoginTest, GeneralCashAndRegistersWithMovementsAreNotDeleted)
{
    addRegister(QStringLiteral("000006"), 2, kLoginDay);
    addRegister(QStringLiteral("000007"), 2, kLoginDay);
    // The movement names 000006 only as CODOPERADOR and leaves CODCAIXA blank, so a check on
    // CODCAIXA alone would let the register be deleted.
    exec(QStringLiteral("INSERT INTO C000044 (CODIGO, CODCAIXA, CODOPERADOR, MOVIMENTO, VALOR, "
                        "SITUACAO) VALUES ('000001', '', '000006', 1, 10, 1)"));
    CashRegisters registers(m_modulo->Conexao, fastPasswords());
    EXPECT_EQ(registers.deletionRefusal(QStringLiteral("000099")),
              QStringLiteral("Caixa geral não pode ser apagado!"));
    EXPECT_EQ(registers.deletionRefusal(QStringLiteral("000006")),
              QStringLiteral("Este caixa possui movimentos e não pode ser excluído!"));
    // An empty refusal means that the register may be deleted.
    EXPECT_EQ(registers.deletionRefusal(QStringLiteral("000007")), QString());
    {
        // remove() works inside the caller's unit of work, so the deletion lasts only with this
        // commit.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        registers.remove(unitOfWork, QStringLiteral("000007"));
        unitOfWork.commit();
    }
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM C000045 WHERE CODIGO = '000007'")).toInt(),
        0);

    // Compares the password with its repetition. On a mismatch, field names the input to return
    // to, here the second one.
    EXPECT_FALSE(CashRegisters::checkPassword(QStringLiteral("123"), QStringLiteral("124")).ok());
    EXPECT_EQ(CashRegisters::checkPassword(QStringLiteral("123"), QStringLiteral("124")).field,
              QStringLiteral("esenha2"));
    EXPECT_TRUE(CashRegisters::checkPassword(QStringLiteral("123"), QStringLiteral("123")).ok());
    // A new password left empty keeps the stored one, so editing other data of a register does not
    // wipe it.
    EXPECT_EQ(registers.passwordToStore(QStringLiteral("old"), QString()), QStringLiteral("old"));
    // The date for a new register agrees with that of the existing ones, 10 March 2026, and not
    // with the clock.
    EXPECT_EQ(registers.newRegisterDate(), kLoginDay);
}
