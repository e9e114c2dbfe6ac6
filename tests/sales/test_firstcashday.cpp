// A fresh install's first cash day through the windows: "Livro Caixa" logs into the general
// cash, which has no password yet, asks for one and stores it; the day opens and a sale closes
// on it. An empty or mistyped new password opens nothing.
#include "closingtest.h"

#include "adminaccess.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/modalrunner.h"
#include "support/windowdriver.h"
#include "treasury/cash/registerpasswords.h"
#include "treasury/cash/tfrmcaixa.h"
#include "treasury/cash/tfrmcaixa_abertura.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/registerforms.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

// Drives the real windows from the register's log-in to a closed sale, with prompts answered from
// m_script and nested windows by runners set up in advance.
class FirstCashDayTest : public kd::testing::ClosingTest
{
protected:
    void SetUp() override
    {
        ClosingTest::SetUp();
        // The registers as a fresh install has them: the seeded general cash alone.
        sql(QStringLiteral("delete from c000045 where codigo <> '000099'"));
        // The services are kept in a member because the registered forms are given a reference to
        // them and are opened later, in the tests.
        m_frame = std::make_unique<kd::frame::FrameServices>(
            kd::frame::FrameServices{*m_modulo, m_access});
        kd::treasury::registerForms(m_forms, *m_frame, nullptr);
    }

    QString storedPassword()
    {
        return value(QStringLiteral("select SENHA from c000045 where codigo = '000099'"))
            .toString();
    }

    // "Livro Caixa" with the general cash's code typed and "ENTRAR" pressed (what the SENHA
    // field holds does not matter while the register has no password).
    bool openBook(const std::function<void(kd::cash::Tfrmcaixa &)> &inBook = {})
    {
        // Two runners share the work: this one answers the log-in window, and the one set on
        // m_forms receives the cash book if the log-in lets it open.
        kd::ui::ModalRunner login;
        login.whenShown<kd::cash::Tfrmsenha_caixa>([](kd::cash::Tfrmsenha_caixa &form) {
            auto *code = form.findChild<QLineEdit *>(QStringLiteral("combobox1"));
            // The short code is typed and completed with Return, so "99" has to be resolved to the
            // register 000099 before the button is pressed.
            QTest::keyClicks(code, QStringLiteral("99"));
            QTest::keyClick(code, Qt::Key_Return);
            form.findChild<QPushButton *>(QStringLiteral("bentrar"))->click();
        });
        m_forms.setModalRunner([&inBook](QDialog &form) {
            auto *book = qobject_cast<kd::cash::Tfrmcaixa *>(&form);
            // The book is shown and worked on only if the test passed a callback. In either case
            // the form is closed at once, so open() can return.
            if (book && inBook) {
                book->show();
                inBook(*book);
            }
            form.close();
            return 0;
        });
        // The result tells whether the log-in let the book open. The check after it makes sure
        // that a false did not come from the log-in window failing to appear.
        const bool opened = m_forms.open(QStringLiteral("Tfrmcaixa"), nullptr);
        EXPECT_TRUE(login.called());
        return opened;
    }

    // Declared before m_frame, which is built from it, so it is destroyed after it.
    kd::testing::AdminAccess m_access;
    std::unique_ptr<kd::frame::FrameServices> m_frame;
};

} // namespace

TEST_F(FirstCashDayTest, LivroCaixaSetsTheGeneralCashPasswordOpensTheDayAndASaleCloses)
{
    ASSERT_TRUE(storedPassword().isEmpty());
    // The same text is queued twice, for the new password and for its confirmation. Both prompts
    // appear inside openBook(), so the answers must be ready before it.
    m_script.answerText(QStringLiteral("geral1"));
    m_script.answerText(QStringLiteral("geral1"));
    bool opened = false;
    // The ASSERTs in this callback end just the callback. The flag starts false and is checked
    // afterwards, so an early exit still fails the test.
    ASSERT_TRUE(openBook([&](kd::cash::Tfrmcaixa &book) {
        auto *opening = book.findChild<QAction *>(QStringLiteral("mabertura"));
        ASSERT_NE(opening, nullptr);
        ASSERT_TRUE(opening->isEnabled());
        kd::ui::ModalRunner day;
        // A third level of nesting: trigger() opens the day's window, and this handler confirms it
        // before trigger() returns. The answer is queued before the click that raises the message.
        day.whenShown<kd::cash::Tfrmcaixa_abertura>([this](kd::cash::Tfrmcaixa_abertura &w) {
            m_script.answer(Button::Ok); // "Caixa aberto com sucesso!"
            WindowDriver(w).click(QStringLiteral("bconfirmar"));
        });
        opening->trigger();
        opened = day.called();
    }));
    ASSERT_TRUE(opened);
    ASSERT_GE(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Nova Senha"));
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral("Confirme a nova senha:"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Caixa aberto com sucesso!"));

    const QString stored = storedPassword();
    // The stored text must be a hash and not the password itself, and verify() must still match
    // "geral1" against it.
    EXPECT_TRUE(kd::cash::RegisterPasswords::isHashed(stored)) << stored.toStdString();
    EXPECT_EQ(kd::cash::RegisterPasswords().verify(QStringLiteral("geral1"), stored),
              kd::cash::RegisterPasswords::Match::Yes);
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000045 where codigo = '000099'")).toInt(),
        kd::cash::Aberto);

    // The next log-in takes the password now stored.
    {
        // A new login object works from what the database now holds. The register no longer asks
        // for a first password, and the empty entry that fits a register without one is refused.
        kd::cash::CashRegisterLogin again(*m_modulo, kd::cash::RegisterPasswords());
        again.start();
        ASSERT_EQ(again.chooseRegister(QStringLiteral("99")),
                  kd::cash::CashRegisterLogin::Check::Chosen);
        EXPECT_FALSE(again.needsFirstPassword());
        EXPECT_FALSE(again.enter(QString()));
        EXPECT_TRUE(again.enter(QStringLiteral("geral1")));
    }

    auto sale = saleWith({{"000030", 10, 10.0}});
    // The sale is moved to the general cash before its closing is built, so the cash movement is
    // booked on the register just opened.
    sale->session().header.caixaCodigo = QStringLiteral("000099");
    auto closing = closingOf(*sale);
    closing->show();
    type(*closing, "rdinheiro", QStringLiteral("100,00"));
    EXPECT_TRUE(closing->bgravarClick());
    // The filter on the history text keeps movements other than this sale's out of the comparison.
    EXPECT_EQ(rows(QStringLiteral("select MOVIMENTO, VALOR, CODCAIXA from c000044 "
                                  "where HISTORICO like 'Venda No. 000777%'")),
              "3|100|000099");
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000048 where codigo = '000777'")).toInt(), 1);
}

TEST_F(FirstCashDayTest, AnEmptyOrMistypedNewPasswordOpensNothing)
{
    // In the first case the confirmation is also asked for after an empty password, so a blank is
    // refused after the second prompt and not at the first.
    const struct
    {
        const char *first;
        const char *second;
        const char *refusal;
    } cases[] = {
        {"", "", "A senha do caixa não pode ficar em branco."},
        {"geral1", "geral2", "As senhas não conferem."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusal);
        m_script.answerText(QString::fromUtf8(c.first));
        m_script.answerText(QString::fromUtf8(c.second));
        m_script.answer(Button::Ok); // the refusal
        m_script.answer(Button::Ok); // "Não autorizado!"
        // The list of calls grows across the passes, so positions are counted from here: two
        // password prompts, then the refusal, then the message that access is denied.
        const qsizetype before = m_script.calls().size();
        EXPECT_FALSE(openBook());
        ASSERT_EQ(m_script.calls().size(), before + 4);
        EXPECT_EQ(m_script.calls()[before + 2].text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(m_script.calls()[before + 3].text, QStringLiteral("Não autorizado!"));
        // Nothing may be stored by a refused attempt. The second case also relies on this, as it
        // needs a register that still has no password.
        EXPECT_TRUE(storedPassword().isEmpty());
    }
}
