/*
 * Exercises the cash register form end to end: adding and changing a register with a password,
 * deleting one, and attaching an employee as operator. The tests fill fields by widget name
 * through a WindowDriver, or place the module's qrcaixa_operador on a row, and then call the
 * window's own action methods. Answers to message boxes are queued in m_script before the action
 * that opens them. Results are read back as committed rows, and a stored password is proved by
 * running a CashRegisterLogin against it.
 */
#include "treasury/cash/cashregisterlogin.h"
#include "treasury/cash/tfrmcaixa_operador.h"

#include "platform/db/dataset.h"
#include "support/windowdriver.h"
#include "treasury/treasuryworkstation.h"

#include <QLabel>
#include <QLineEdit>

using kd::cash::TfrmCaixa_operador;
using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

const QDate kRegisterDay(2026, 3, 10);

// The window that stores a password and the login that checks it both take their settings from
// here, so a hash written by one can be verified by the other.
kd::cash::RegisterPasswords fast()
{
    return kd::cash::RegisterPasswords(kd::frame::Cript(), 1000);
}

class CaixaOperadorTest : public kd::testing::TreasuryWorkstation
{
protected:
    void SetUp() override
    {
        TreasuryWorkstation::SetUp();
        addRegister(QStringLiteral("000099"), 1, kRegisterDay);
        // With the counter at 3, the first register a test adds receives the code 000003.
        setCounter(QStringLiteral("000045"), QStringLiteral("CAIXAS"), 3);
    }

    // True only when the register can be chosen and the password is then accepted; enter() is not
    // reached if the choice fails. A false result alone therefore does not tell which step
    // refused, so a wrong password is best checked next to a login that succeeds with the right
    // one.
    bool logsIn(const QString &code, const QString &password)
    {
        // A newly saved register has SITUACAO 3, so every register is set to 1 before the login.
        // The change outlasts this call: look at SITUACAO before calling logsIn().
        exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 1"));
        kd::cash::CashRegisterLogin login(*m_modulo, fast());
        login.start();
        return login.chooseRegister(code) == kd::cash::CashRegisterLogin::Check::Chosen
               && login.enter(password);
    }

    // Gives the SENHA column as it stands in the table, so two calls can be compared to see
    // whether a save rewrote it.
    QString stored(const QString &code)
    {
        return committed(QStringLiteral("SELECT SENHA FROM C000045 WHERE CODIGO = ?"), {code})
            .toString();
    }
};

} // namespace

TEST_F(CaixaOperadorTest, PasswordTypedTwiceIsStoredHashedAndSurvivesAChangeOfDescription)
{
    TfrmCaixa_operador window(*m_modulo, *m_services, fast());
    window.start();
    WindowDriver driver(window, &m_script);
    window.incluir();
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text(),
              QStringLiteral("000003"));
    driver.type(QStringLiteral("edescricao"), QStringLiteral("balcao"));
    driver.type(QStringLiteral("esenha"), QStringLiteral("123"));
    driver.type(QStringLiteral("esenha2"), QStringLiteral("124"));
    // The box opens inside gravar(), so its answer has to be waiting beforehand.
    driver.answer(Button::Ok);
    window.gravar();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("As senhas digitadas não conferem!"));
    EXPECT_TRUE(window.isEditing());
    // Only register 000099 from SetUp is there: the refused save wrote nothing and left the form
    // in editing.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000045")).toInt(), 1);

    driver.type(QStringLiteral("esenha"), QStringLiteral("123"));
    driver.type(QStringLiteral("esenha2"), QStringLiteral("123"));
    window.gravar();
    EXPECT_FALSE(window.isEditing());
    EXPECT_EQ(committed(QStringLiteral("SELECT DESCRICAO || '|' || SITUACAO || '|' || "
                                       "CAST(CAST(DATA AS DATE) AS VARCHAR(10)) FROM C000045 "
                                       "WHERE CODIGO = '000003'"))
                  .toString(),
              QStringLiteral("BALCAO|3|2026-03-10"));
    // Kept for the second half of the test, where the hash must come back unchanged.
    const QString hash = stored(QStringLiteral("000003"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(hash.contains(QStringLiteral("123")));
    EXPECT_TRUE(logsIn(QStringLiteral("3"), QStringLiteral("123")));
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Caixa - BALCAO"), 1), 1);

    // A change of the description alone keeps the password.
    window.start();
    ASSERT_TRUE(
        m_modulo->qrcaixa_operador->locate(QStringLiteral("CODIGO"), QStringLiteral("000003")));
    window.alterar();
    // The password is not shown when a register is edited. Saving with the field left blank means
    // "keep the old one", not "store an empty one".
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("esenha"))->text(), QString());
    driver.type(QStringLiteral("edescricao"), QStringLiteral("balcao 2"));
    window.gravar();
    EXPECT_EQ(committed(QStringLiteral("SELECT DESCRICAO FROM C000045 WHERE CODIGO = '000003'"))
                  .toString(),
              QStringLiteral("BALCAO 2"));
    EXPECT_EQ(stored(QStringLiteral("000003")), hash);
    EXPECT_TRUE(logsIn(QStringLiteral("000003"), QStringLiteral("123")));
    // The same register has just accepted 123, so this refusal comes from the password and not
    // from the choice of register.
    EXPECT_FALSE(logsIn(QStringLiteral("000003"), QStringLiteral("124")));
}

TEST_F(CaixaOperadorTest, TheGeneralCashAndARegisterWithMovementsAreNotDeleted)
{
    addRegister(QStringLiteral("000001"), 2, kRegisterDay);
    addRegister(QStringLiteral("000002"), 2, kRegisterDay);
    // This movement is what makes register 000001 undeletable, while 000002 has none and can go.
    exec(QStringLiteral("INSERT INTO C000044 (CODIGO, CODCAIXA, CODOPERADOR, MOVIMENTO, VALOR, "
                        "SITUACAO) VALUES ('000001', '000001', '000001', 3, 10, 1)"));
    TfrmCaixa_operador window(*m_modulo, *m_services, fast());
    window.start();
    // One deletion attempt: a null message means that it succeeds, and left is the number of
    // registers remaining afterwards. The cases share one table and run in order, so moving the
    // successful one forward would change the counts after it.
    struct Case
    {
        const char *code;
        const char *message;
        int left;
    };
    const Case cases[] = {
        {"000099", "Caixa geral não pode ser apagado!", 3},
        {"000001", "Este caixa possui movimentos e não pode ser excluído!", 3},
        {"000002", nullptr, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Drops the calls of the previous case, so that the count of one below refers to this
        // deletion alone.
        m_script.clear();
        ASSERT_TRUE(m_modulo->qrcaixa_operador->locate(QStringLiteral("CODIGO"),
                                                       QString::fromLatin1(c.code)));
        if (c.message)
            m_script.answer(Button::Ok);
        window.excluir();
        if (c.message) {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Critical);
        }
        EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000045")).toInt(), c.left);
    }
    EXPECT_EQ(m_services->authorisations.first(), QStringLiteral("Excluir Operador/4"));
}

TEST_F(CaixaOperadorTest, TheOperatorIsAnEmployeeShownByName)
{
    exec(QStringLiteral("INSERT INTO C000008 (CODIGO, NOME) VALUES ('000007', 'ANA')"));
    TfrmCaixa_operador window(*m_modulo, *m_services, fast());
    window.start();
    WindowDriver driver(window, &m_script);
    window.incluir();
    driver.type(QStringLiteral("edescricao"), QStringLiteral("FRENTE"));
    driver.type(QStringLiteral("ecodfuncionario"), QStringLiteral("7"));
    // Called directly in place of moving the focus; it completes the typed 7 to 000007 and looks
    // up the name ANA.
    window.leaveOperator();
    EXPECT_EQ(driver.child<QLabel>(QStringLiteral("lnome"))->text(), QStringLiteral("ANA"));
    window.gravar();
    EXPECT_EQ(committed(QStringLiteral("SELECT CODFUNCIONARIO FROM C000045 WHERE CODIGO = "
                                       "'000003'"))
                  .toString(),
              QStringLiteral("000007"));
    // No password was typed in this test, so a register can be saved without one and no message
    // appears.
    EXPECT_TRUE(m_script.calls().isEmpty());
}
