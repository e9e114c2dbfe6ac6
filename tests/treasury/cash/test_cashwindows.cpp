/*
 * Drives the register log-in window, the register look-up and the change dialog as a user would,
 * with typed text, keys and clicks. Message boxes are answered from m_script, which also records
 * their texts, so an answer has to be queued before the action that raises the box. A successful
 * log-in shows in two places: senhaOk() on the window and the row on which the module's shared
 * dataset stands. The tests follow the steps code, password and "ENTRAR", and check at each
 * refusal whether the window stays open.
 */
#include "treasury/cash/tfrmloc_caixa.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/cash/tfrmvenda_troco.h"

#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modalrunner.h"
#include "support/windowdriver.h"
#include "treasury/treasuryworkstation.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using kd::cash::Tfrmsenha_caixa;
using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

const QDate kWindowDay(2026, 3, 10);

class CashWindowsTest : public kd::testing::TreasuryWorkstation
{
protected:
    void SetUp() override
    {
        TreasuryWorkstation::SetUp();
        // The windows check these hashes with a RegisterPasswords built from its defaults. That
        // works because the iteration count, 1000 here, is part of the stored text.
        const kd::cash::RegisterPasswords passwords(kd::frame::Cript(), 1000);
        addRegister(QStringLiteral("000099"), 1, kWindowDay,
                    passwords.hash(QStringLiteral("geral")));
        addRegister(QStringLiteral("000003"), 1, kWindowDay,
                    passwords.hash(QStringLiteral("tres")));
    }

    // Types the code and Enter, then the password, and presses "ENTRAR".
    void logIn(Tfrmsenha_caixa &window, const QString &code, const QString &password)
    {
        WindowDriver driver(window, &m_script);
        driver.type(QStringLiteral("combobox1"), code);
        // Enter is what submits the code: it looks the register up and may already raise a
        // message.
        QTest::keyClick(driver.child<QLineEdit>(QStringLiteral("combobox1")), Qt::Key_Return);
        // The code step alone can close the window, as after "No" to an unknown code; there is
        // then no password field left to use.
        if (!window.isVisible())
            return;
        driver.type(QStringLiteral("edit2"), password);
        driver.click(QStringLiteral("bentrar"));
    }

    std::unique_ptr<Tfrmsenha_caixa> window()
    {
        return std::make_unique<Tfrmsenha_caixa>(*m_modulo, kd::cash::RegisterPasswords());
    }

    // Reads the dataset of the module and not the window, so it shows the register that the rest
    // of the program would work with.
    QString current() const
    {
        return m_modulo->qrcaixa_operador->field(QStringLiteral("CODIGO")).asString();
    }
};

} // namespace

TEST_F(CashWindowsTest, TypedCodeIsShownZeroFilledAndItsPasswordLogsIn)
{
    auto w = window();
    activate(*w);
    WindowDriver driver(*w, &m_script);
    driver.type(QStringLiteral("combobox1"), QStringLiteral("3"));
    QTest::keyClick(driver.child<QLineEdit>(QStringLiteral("combobox1")), Qt::Key_Return);
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("combobox1"))->text(),
              QStringLiteral("000003"));
    // The password field must hide what is typed.
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("edit2"))->echoMode(), QLineEdit::Password);
    driver.type(QStringLiteral("edit2"), QStringLiteral("tres"));
    driver.click(QStringLiteral("bentrar"));
    EXPECT_TRUE(w->senhaOk());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(current(), QStringLiteral("000003"));
    // A log-in that succeeds raises no message at all.
    EXPECT_TRUE(m_script.calls().isEmpty());

    // A wrong password closes the form with a word on where the password is set.
    auto wrong = window();
    activate(*wrong);
    // Queued before logIn, because the message appears during the click on "ENTRAR" and needs its
    // answer then.
    m_script.answer(Button::Ok);
    logIn(*wrong, QStringLiteral("3"), QStringLiteral("quatro"));
    EXPECT_FALSE(wrong->senhaOk());
    EXPECT_FALSE(wrong->isVisible());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Senha incorreta para o caixa 000003!\nA senha do caixa é "
                             "cadastrada em Configurações | Operadores de Caixa."));
}

TEST_F(CashWindowsTest, EnterAfterThePasswordReachesEntrarAndTheNextEnterLogsIn)
{
    auto w = window();
    activate(*w);
    WindowDriver driver(*w, &m_script);
    driver.type(QStringLiteral("combobox1"), QStringLiteral("3"));
    QTest::keyClick(driver.child<QLineEdit>(QStringLiteral("combobox1")), Qt::Key_Return);
    driver.type(QStringLiteral("edit2"), QStringLiteral("tres"));
    QTest::keyClick(driver.child<QLineEdit>(QStringLiteral("edit2")), Qt::Key_Return);
    // The first Enter only moves the focus and must not log in yet. This is an assertion that
    // stops the test, since the next key goes to whatever widget has the focus.
    ASSERT_EQ(QApplication::focusWidget(), driver.child<QPushButton>(QStringLiteral("bentrar")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(w->senhaOk());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(current(), QStringLiteral("000003"));
}

TEST_F(CashWindowsTest, WithTheGeneralCashClosedAnIndividualRegisterIsRefused)
{
    exec(QStringLiteral("UPDATE C000045 SET SITUACAO = 2 WHERE CODIGO = '000099'"));
    auto w = window();
    activate(*w);
    // Enter on the code, then "ENTRAR": each says which register to open first and where,
    // and the form stays for another code.
    m_script.answer(Button::Ok);
    // Two answers for one logIn call: the refusal appears once for Enter on the code and again for
    // "ENTRAR".
    m_script.answer(Button::Ok);
    logIn(*w, QStringLiteral("3"), QStringLiteral("tres"));
    ASSERT_EQ(m_script.calls().size(), 2);
    for (const auto &call : m_script.calls()) {
        EXPECT_EQ(call.text,
                  QStringLiteral("O Caixa Geral está fechado! Impossível acessar caixa "
                                 "individual!\nAbra primeiro o Caixa Geral: Financeiro | Livro "
                                 "Caixa, entre no caixa 000099 e escolha Menu | Abertura de Novo "
                                 "Caixa. Depois abra este caixa da mesma forma, entrando nele."));
        EXPECT_EQ(call.title, QStringLiteral("Aviso"));
        EXPECT_EQ(call.icon, kd::dialogs::Icon::Warning);
    }
    EXPECT_FALSE(w->senhaOk());
    EXPECT_TRUE(w->isVisible());

    // The same form then takes the general cash, and "ENTRAR" with no code says what to type.
    logIn(*w, QStringLiteral("99"), QStringLiteral("geral"));
    // The general cash is exempt from the refusal, and the earlier refused code leaves no trace in
    // the window. The count of messages stays at 2.
    EXPECT_TRUE(w->senhaOk());
    EXPECT_EQ(current(), QStringLiteral("000099"));
    EXPECT_EQ(m_script.calls().size(), 2);

    // A new window, as the successful log-in has closed the other one. Its message is the third in
    // the script, hence index 2.
    auto empty = window();
    activate(*empty);
    m_script.answer(Button::Ok);
    WindowDriver driver(*empty, &m_script);
    driver.click(QStringLiteral("bentrar"));
    ASSERT_EQ(m_script.calls().size(), 3);
    EXPECT_EQ(m_script.calls()[2].text,
              QStringLiteral("Informe o número do caixa!\nOs caixas são cadastrados em "
                             "Configurações | Operadores de Caixa."));
    EXPECT_TRUE(empty->isVisible());
}

TEST_F(CashWindowsTest, UnknownCodeOffersAnotherTryAndNoRefuses)
{
    auto w = window();
    activate(*w);
    WindowDriver driver(*w, &m_script);
    // Goes into m_script, which the driver was given, so answers from the driver and from the
    // script share one queue.
    driver.answer(Button::Yes);
    driver.type(QStringLiteral("combobox1"), QStringLiteral("7"));
    QTest::keyClick(driver.child<QLineEdit>(QStringLiteral("combobox1")), Qt::Key_Return);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Caixa não cadastrado!\nDeseja tentar outra vez?"));
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Critical);
    EXPECT_TRUE(w->isVisible());
    // "Yes" clears the field for the next code and keeps the window open.
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("combobox1"))->text(), QString());

    // "No" gives up: the window closes without a log-in, so a caller is told that access was not
    // granted.
    driver.answer(Button::No);
    driver.type(QStringLiteral("combobox1"), QStringLiteral("8"));
    QTest::keyClick(driver.child<QLineEdit>(QStringLiteral("combobox1")), Qt::Key_Return);
    EXPECT_EQ(m_script.calls().size(), 2);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->senhaOk());
}

TEST_F(CashWindowsTest, AutenticaCaixaShowsTheFunctionLineAndAnswersTheLogIn)
{
    struct Case
    {
        const char *name;
        bool cancel;
        const char *password;
        bool answer;
    };
    // Both failures must give the same answer, false, although one passes through a message and
    // the other closes the window directly.
    const Case cases[] = {
        {"accepted", false, "tres", true},
        {"wrong password", false, "x", false},
        {"cancelled with Esc", true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kd::ui::ModalRunner runner;
        QString line;
        // autentica_caixa does not return until its window closes, so the steps are registered
        // beforehand and run once the window is shown.
        runner.whenShown<Tfrmsenha_caixa>([&](Tfrmsenha_caixa &form) {
            line = form.findChild<QLabel *>(QStringLiteral("lfuncao"))->text();
            if (c.cancel) {
                QTest::keyClick(form.findChild<QLineEdit *>(QStringLiteral("combobox1")),
                                Qt::Key_Escape);
                return;
            }
            // Only the wrong password gets this far with a false answer, and its message needs an
            // Ok; the Esc case has already returned.
            if (!c.answer)
                m_script.answer(Button::Ok);
            logIn(form, QStringLiteral("000003"), QString::fromLatin1(c.password));
        });
        EXPECT_EQ(Tfrmsenha_caixa::autentica_caixa(*m_modulo, nullptr,
                                                   QStringLiteral("Acesso ao Caixa"), 0),
                  c.answer);
        // Without this check the two cases that expect false could pass although the window was
        // never shown.
        EXPECT_TRUE(runner.called());
        // The line is put together from the last two arguments, the number 0 and the text.
        EXPECT_EQ(line, QStringLiteral("0 - Acesso ao Caixa"));
    }
}

TEST_F(CashWindowsTest, RegisterLookUpHandsBackTheDoubleClickedRegister)
{
    exec(QStringLiteral("INSERT INTO C000008 (CODIGO, NOME) VALUES ('000001', 'ANA')"));
    // Links the register to the employee row above; the look-up takes the name it hands back from
    // there.
    exec(QStringLiteral("UPDATE C000045 SET CODFUNCIONARIO = '000001' WHERE CODIGO = '000003'"));
    // Marker values: leaving the look-up by reject() must not touch what an earlier search
    // returned.
    m_modulo->loc_retorno1 = QStringLiteral("antes");
    m_modulo->loc_retorno2 = QStringLiteral("antes");
    {
        kd::cash::Tfrmloc_caixa look(*m_modulo);
        activate(look);
        look.reject();
    }
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("antes"));
    EXPECT_EQ(m_modulo->loc_retorno2, QStringLiteral("antes"));

    kd::cash::Tfrmloc_caixa look(*m_modulo);
    activate(look);
    // Rows follow the code, so 000003 is row 0 and 000099 is row 1. Column 2 shows the state as a
    // word, "ABERTO" for 1.
    ASSERT_EQ(look.grid()->model()->rowCount(), 2);
    EXPECT_EQ(look.grid()->model()->index(1, 2).data().toString(), QStringLiteral("ABERTO"));
    // choose() works on the grid's current row, so the row has to be selected first.
    look.grid()->setCurrentIndex(look.grid()->model()->index(0, 1));
    look.choose(); // what the double click does
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("000003"));
    EXPECT_EQ(m_modulo->loc_retorno2, QStringLiteral("ANA"));
    EXPECT_FALSE(look.isVisible());
}

TEST(ChangeDialog, ShowsTheChangeWithBrazilianSeparatorsAndOk)
{
    kd::cash::Tfrmvenda_troco dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Troco"));
    // With no close button in the title bar, the user is led to the Ok button.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    dialog.setTroco(19.5);
    EXPECT_EQ(dialog.ltroco()->text(), QStringLiteral("19,50"));
    // A second call replaces the text, so the dialog can be used again for another sale.
    dialog.setTroco(1500);
    EXPECT_EQ(dialog.ltroco()->text(), QStringLiteral("1.500,00"));
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("bok"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
