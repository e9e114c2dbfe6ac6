// A hardware shop in Belém feeds and bleeds its drawer from the counter: the general cash gets
// its first password and opens the day in "Livro Caixa", then the sales list and the
// service-order list each put change in ("Suprimento") and take cash out ("Sangria") through
// their menus after the register log-in; a mistyped password opens nothing.

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/modalrunner.h"
#include "roaddrive.h"
#include "roadmessages.h"
#include "roadpicture.h"
#include "sales/list/registerforms.h"
#include "serviceorders/list/registerforms.h"
#include "support/fakemainwindowaccess.h"
#include "support/workstation.h"
#include "treasury/cash/tfrmcaixa.h"
#include "treasury/cash/tfrmcaixa_abertura.h"
#include "treasury/cash/tfrmsangriacaixa.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/cash/tfrmsuprimentocaixa.h"
#include "treasury/registerforms.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using kd::dialogs::Button;

namespace {

// Given twice as a text answer in openTheDay, then typed at each log-in meant to succeed. The
// refused log-in types "belem8", which differs in the last character alone.
const QString kPassword = QStringLiteral("belem7");

// A window shown and brought to the front, as the window manager would on a click.
[[nodiscard]] bool activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return kd::testing::waitUntilActive(window);
}

// openTheDay has to come first: it sets the password that enterAmount types and leaves a day open
// for the entries. The windows are driven by handlers armed beforehand, because a modal window
// holds up the call that opened it; message answers are queued in m_script for the same reason.
class CashEntriesRoad : public kd::testing::roads::ProgramMadeRoad
{
protected:
    void setUpRoad() override
    {
        upsert(QStringLiteral("c000004"),
               {{QStringLiteral("CODIGO"), QStringLiteral("000001")},
                {QStringLiteral("COD_EMP"), 1},
                {QStringLiteral("CAMINHO_BANCO"), QString()},
                {QStringLiteral("FILIAL"), QStringLiteral("FERRAGENS GUAMA")},
                {QStringLiteral("UF"), QStringLiteral("PA")}});
        // Built before the three registrations, which take it by reference, and held in a member
        // so that it outlives this method.
        m_frame = std::make_unique<kd::frame::FrameServices>(
            kd::frame::FrameServices{*m_modulo, m_access});
        kd::treasury::registerForms(m_forms, *m_frame, nullptr);
        kd::sales::registerSalesListForms(m_forms, *m_frame);
        kd::serviceorders::registerListForms(m_forms, *m_frame);
    }

    // The register log-in as the cashier types it: code, Enter, password, Enter, Enter.
    static void logIn(kd::cash::Tfrmsenha_caixa &form, const QString &password)
    {
        // An ASSERT here leaves only logIn, not the test, so callers have to look at the outcome
        // for themselves.
        ASSERT_TRUE(activate(form));
        auto *code = form.findChild<QLineEdit *>(QStringLiteral("combobox1"));
        auto *senha = form.findChild<QLineEdit *>(QStringLiteral("edit2"));
        ASSERT_NE(code, nullptr);
        ASSERT_NE(senha, nullptr);
        // Two digits suffice: the cash windows later show this register as "000099", the value the
        // test compares with.
        QTest::keyClicks(code, QStringLiteral("99"));
        QTest::keyClick(code, Qt::Key_Return);
        QTest::keyClicks(senha, password);
        QTest::keyClick(senha, Qt::Key_Return);
        // Space goes to whatever widget the Enter in the password box moved the focus to, and
        // presses it if it is a button. A changed tab order would therefore break the log-in here.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    }

    // The general cash's first log-in sets its password; the day opens in "Livro Caixa".
    void openTheDay()
    {
        // Queued now because the log-in runs inside m_forms.open below, where the test gets no
        // turn of its own. The "x" typed into the window is not the password that later log-ins
        // use; these answers are.
        m_script.answerText(kPassword);
        m_script.answerText(kPassword);
        kd::ui::ModalRunner login;
        login.whenShown<kd::cash::Tfrmsenha_caixa>(
            [](kd::cash::Tfrmsenha_caixa &form) { logIn(form, QStringLiteral("x")); },
            kd::testing::kRoadWait);
        kd::ui::ModalRunner day;
        // Takes the place of the modal run for windows opened through m_forms: it drives the form,
        // closes it and hands back 0 as the result. It holds a reference to the local `day`, so it
        // must be removed before this method returns.
        m_forms.setModalRunner([this, &day](QDialog &form) {
            day.whenShown<kd::cash::Tfrmcaixa_abertura>(
                [this](kd::cash::Tfrmcaixa_abertura &w) {
                    // The answer must be waiting before the click, since the message appears while
                    // the click is still being handled.
                    m_script.answer(Button::Ok); // "Caixa aberto com sucesso!"
                    auto *confirm = w.findChild<QPushButton *>(QStringLiteral("bconfirmar"));
                    ASSERT_NE(confirm, nullptr);
                    QTest::mouseClick(confirm, Qt::LeftButton);
                },
                kd::testing::kRoadWait);
            // EXPECT rather than ASSERT, because this lambda returns an int and ASSERT works only
            // in functions returning void. The null check on the menu button below is needed for
            // the same reason.
            EXPECT_TRUE(activate(form));
            auto *menu = form.findChild<QPushButton *>(QStringLiteral("bmenu"));
            EXPECT_NE(menu, nullptr);
            if (menu)
                chooseFrom([menu] { QTest::mouseClick(menu, Qt::LeftButton); },
                           QStringLiteral("Abertura de Novo Caixa"));
            form.close();
            return 0;
        });
        ASSERT_TRUE(m_forms.open(QStringLiteral("Tfrmcaixa"), nullptr));
        m_forms.setModalRunner({});
        // A handler that never ran would report nothing, so both are checked explicitly.
        ASSERT_TRUE(login.called());
        ASSERT_TRUE(day.called());
        ASSERT_EQ(m_script.calls().last().text, QStringLiteral("Caixa aberto com sucesso!"));
    }

    // The menu that `show` pops up, and the entry clicked in it.
    static void chooseFrom(const std::function<void()> &show, const QString &entry)
    {
        // A menu run with its own event loop keeps show() from returning, so the click has to come
        // from a timer that fires inside that loop. The timer runs only while show() does; a menu
        // that appeared after show() returned would not be found.
        bool clicked = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the picture and the click, as either may process events and let
            // another tick enter this handler again.
            poll.stop();
            kd::testing::roadPicture(*menu, QStringLiteral("menu - ") + entry);
            for (QAction *action : menu->actions()) {
                if (action->text() == entry) {
                    // Set before the click, which may not return until the windows opened by the
                    // entry have closed.
                    clicked = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {},
                                      menu->actionGeometry(action).center());
                    return;
                }
            }
            // Without the entry, the menu is closed so that show() can return and the check below
            // can fail, instead of the test hanging.
            menu->close();
        });
        poll.start();
        show();
        poll.stop();
        EXPECT_TRUE(clicked) << "no entry " << entry.toStdString();
    }

    // The window's own menu by the context-menu key.
    static void openByMenu(QWidget &window, const QString &entry)
    {
        chooseFrom(
            [&window] {
                // The event carries both the window's own coordinates and the screen's. sendEvent
                // delivers it at once, so an event on the stack is enough.
                const QPoint at = window.rect().center();
                QContextMenuEvent event(QContextMenuEvent::Keyboard, at, window.mapToGlobal(at));
                QApplication::sendEvent(&window, &event);
            },
            entry);
    }

    // "Suprimento" or "Sangria" from the window's menu: the log-in, then the amount typed,
    // Enter and Enter on "F2 | Gravar". Answers the register shown in "Caixa:".
    template<typename Form>
    QString enterAmount(QWidget &window, const QString &entry, const QString &amount)
    {
        // Both handlers are armed before openByMenu, because the log-in and the amount window come
        // up one after the other within that single call.
        kd::ui::ModalRunner login;
        login.whenShown<kd::cash::Tfrmsenha_caixa>(
            [](kd::cash::Tfrmsenha_caixa &form) { logIn(form, kPassword); },
            kd::testing::kRoadWait);
        QString caixa;
        kd::ui::ModalRunner form;
        form.whenShown<Form>(
            [&](Form &w) {
                EXPECT_TRUE(activate(w));
                caixa = w.edit1()->text();
                kd::testing::roadPicture(w, w.objectName());
                // The box shows 0,00: the clerk selects it and types over it.
                QTest::keyClick(w.amount(), Qt::Key_A, Qt::ControlModifier);
                // With the text selected, "50,00" replaces "0,00" instead of being added to it.
                QTest::keyClicks(w.amount(), amount);
                QTest::keyClick(w.amount(), Qt::Key_Return);
                // Checked before Space is sent, so that a focus gone astray is reported here and
                // not only as a missing entry later.
                EXPECT_EQ(QApplication::focusWidget(),
                          w.template findChild<QPushButton *>(QStringLiteral("bgravar")));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            },
            kd::testing::kRoadWait);
        openByMenu(window, entry);
        EXPECT_TRUE(login.called());
        EXPECT_TRUE(form.called());
        return caixa;
    }

    // One string per entry, in CODIGO order and limited to the two accounts used here, which
    // leaves other cash rows out. The casts fix two decimals so that amounts compare as text, as
    // in "2|000099|0.00|20.00|-20.00|299999|Retirada de Caixa". No rows give an empty list.
    QStringList entries()
    {
        return committedJoined(
                   QStringLiteral("select MOVIMENTO || '|' || CODOPERADOR || '|' || "
                                  "cast(ENTRADA as numeric(15,2)) || '|' || "
                                  "cast(SAIDA as numeric(15,2)) || '|' || "
                                  "cast(VALOR as numeric(15,2)) || '|' || CODCONTA || '|' || "
                                  "HISTORICO from c000044 where CODCONTA in ('199999', "
                                  "'299999') order by CODIGO"),
                   QStringLiteral(";"))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }

    kd::frame::test::FakeAccess m_access;
    std::unique_ptr<kd::frame::FrameServices> m_frame;
};

} // namespace

TEST_F(CashEntriesRoad, TheSalesListAndTheServiceOrderListFeedAndBleedTheDrawer)
{
    openTheDay();
    // A failed ASSERT in openTheDay ends only that method; without this the test would go on with
    // no open day.
    if (HasFatalFailure())
        return;

    std::unique_ptr<QDialog> sales(m_forms.create(QStringLiteral("Tfrmnotas_venda"), nullptr));
    ASSERT_NE(sales, nullptr);
    // The unique_ptr owns the window. Were it also deleted on close, it would be destroyed twice.
    sales->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(activate(*sales));
    kd::testing::roadPicture(*sales, QStringLiteral("Tfrmnotas_venda"));
    EXPECT_EQ(enterAmount<kd::cash::Tfrmsuprimentocaixa>(*sales, QStringLiteral("Suprimento"),
                                                         QStringLiteral("50,00")),
              QStringLiteral("000099"));
    EXPECT_EQ(enterAmount<kd::cash::Tfrmsangriacaixa>(*sales, QStringLiteral("Sangria"),
                                                      QStringLiteral("20,00")),
              QStringLiteral("000099"));
    sales->close();

    std::unique_ptr<QDialog> orders(m_forms.create(QStringLiteral("TfrmOs_menu"), nullptr));
    ASSERT_NE(orders, nullptr);
    orders->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(activate(*orders));
    EXPECT_EQ(enterAmount<kd::cash::Tfrmsuprimentocaixa>(*orders, QStringLiteral("Suprimento"),
                                                         QStringLiteral("35,50")),
              QStringLiteral("000099"));
    EXPECT_EQ(enterAmount<kd::cash::Tfrmsangriacaixa>(*orders, QStringLiteral("Sangria"),
                                                      QStringLiteral("12,25")),
              QStringLiteral("000099"));

    // A mistyped password: the log-in says where the password is set, the list refuses,
    // nothing opens, nothing is written.
    m_script.answer(Button::Ok);
    m_script.answer(Button::Ok);
    {
        kd::ui::ModalRunner login;
        login.whenShown<kd::cash::Tfrmsenha_caixa>(
            [](kd::cash::Tfrmsenha_caixa &form) { logIn(form, QStringLiteral("belem8")); },
            kd::testing::kRoadWait);
        kd::ui::ModalRunner form;
        // Expected never to run. If the window does open, rejecting it lets openByMenu return, so
        // the test fails instead of blocking.
        form.whenShown<kd::cash::Tfrmsangriacaixa>([](kd::cash::Tfrmsangriacaixa &w) {
            ADD_FAILURE() << "opened after a refused log-in";
            w.reject();
        });
        openByMenu(*orders, QStringLiteral("Sangria"));
        EXPECT_TRUE(login.called());
        // Ends the wait for a window that should not come, before the block is left.
        form.stop();
    }
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Não autorizado!"));
    EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Critical);
    orders->close();

    // The whole list is compared, so an entry written by the refused "Sangria" would show up as a
    // fifth string. VALOR is signed: 50.00 for money put in, -20.00 for money taken out.
    EXPECT_EQ(
        entries(),
        QStringList({QStringLiteral("1|000099|50.00|0.00|50.00|199999|Suprimento de Caixa"),
                     QStringLiteral("2|000099|0.00|20.00|-20.00|299999|Retirada de Caixa"),
                     QStringLiteral("1|000099|35.50|0.00|35.50|199999|Suprimento de Caixa"),
                     QStringLiteral("2|000099|0.00|12.25|-12.25|299999|Retirada de Caixa")}));

    // The drawer's book counts them with the opening's balance of 0,00.
    kd::cash::Tfrmcaixa book(*m_modulo, kd::cash::CashServices{});
    book.show();
    // Both lists feed the same register: 50,00 + 35,50 = 85,50 in, 20,00 + 12,25 = 32,25 out,
    // which leaves 53,25.
    EXPECT_EQ(book.amountText(QStringLiteral("rentrada")), QStringLiteral("85,50"));
    EXPECT_EQ(book.amountText(QStringLiteral("rsaida")), QStringLiteral("32,25"));
    EXPECT_EQ(book.amountText(QStringLiteral("rsaldo")), QStringLiteral("53,25"));
    kd::testing::expectNoEnglishShown(m_script);
}
