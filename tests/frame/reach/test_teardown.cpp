// Every window of the program destroyed with the focus in one of its boxes: Qt hides a
// window from its base destructor, and the box then leaving the focus must not run the
// window's handlers on what is left of it.
#include "support/fakemainwindowaccess.h"
#include "support/workstation.h"

#include "frame/permissions.h"
#include "frame/startup.h"
#include "frame/tfrmsenha.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/text/dates.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "programforms.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

using namespace kd::frame;

namespace {

// The boxes of a window a person can type into.
QList<QWidget *> typingBoxes(QWidget &form)
{
    QList<QWidget *> boxes;
    for (QWidget *w : form.findChildren<QWidget *>()) {
        const bool edit = qobject_cast<QLineEdit *>(w)
                          && !qobject_cast<QAbstractSpinBox *>(w->parentWidget());
        if ((edit || qobject_cast<QAbstractSpinBox *>(w)) && w->isVisible() && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus))
            boxes << w;
    }
    return boxes;
}

// A crash names the window it happened in.
char g_window[200];
void nameTheWindow(int signal)
{
    const char said[] = "\nended while destroying ";
    [[maybe_unused]] auto ignored = ::write(2, said, sizeof said - 1);
    ignored = ::write(2, g_window, std::strlen(g_window));
    ignored = ::write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The program's whole registry over a workstation whose data module is open as at start-up
// (record codes too: a new invoice or order takes its number as it is built).
class WindowTeardownTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        // The NFS-e portal's browser: no GPU here, and no sandbox for a root test run.
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        // Windows prompt as they are built, saved or refused: any answer will do here.
        m_script.setFailureHandler([](const QString &) {});
        test::FakeUser all{QStringLiteral("ADMIN"), {}};
        for (const CommandDef &def : commandTable())
            all.rights << QString::fromLatin1(def.name);
        m_mainAccess.nextLogins << all;
        m_mainAccess.login(nullptr);
        m_modulo->numero_terminal = QStringLiteral("0001");
        m_permissions = std::make_unique<Permissions>(*m_access, [this](Tfrmsenha::Mode mode) {
            return std::make_unique<Tfrmsenha>(*m_access, TfrmsenhaSetup{}, mode);
        });
        m_permissions->setRunner([](Tfrmsenha &) {});
        m_frame = std::make_unique<FrameServices>(
            FrameServices{*m_modulo, m_mainAccess, m_access.get(), m_permissions.get(),
                          m_userLog.get(), m_services.get()});
        kd::program::registerAllForms(m_forms, *m_frame);
        // Windows and menus a window opens itself are closed at once instead of waiting for a
        // person.
        m_forms.setModalRunner([](QDialog &) { return 0; });
        m_closer.setInterval(50);
        QObject::connect(&m_closer, &QTimer::timeout, [this] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(w);
                if (dialog && dialog != m_walked && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_closer.start();
    }

    void TearDown() override
    {
        m_closer.stop();
        kd::program::releaseForms();
        WorkstationTest::TearDown();
    }

    // The window as the program builds it, shown; a register also starts an inclusion.
    void build(const QString &name)
    {
        try {
            m_walked = m_forms.create(name, nullptr);
            if (m_walked) {
                m_walked->show();
                m_walked->activateWindow();
                QApplication::processEvents();
            }
            auto *include = m_walked ? m_walked->findChild<QAbstractButton *>(
                                QStringLiteral("bincluir"))
                                     : nullptr;
            if (include && include->isVisible() && include->isEnabled()) {
                include->click();
                QApplication::processEvents();
            }
        } catch (const std::exception &) {
            // Built only over data this database lacks; its own tests drive it.
        }
    }

    // The window walked takes the keys again, as a person's click on it gives them: a form its
    // inclusion opened and closed may have left it without the focus.
    void reachAgain()
    {
        if (!m_walked || m_walked->isActiveWindow())
            return;
        m_walked->raise();
        m_walked->activateWindow();
        QApplication::setActiveWindow(m_walked);
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_walked)) << "the window takes no keys";
    }

    test::FakeAccess m_mainAccess;
    std::unique_ptr<Permissions> m_permissions;
    std::unique_ptr<FrameServices> m_frame;
    QPointer<QDialog> m_walked;
    QTimer m_closer;
};

// Each window built as the program builds it (a register also starts an inclusion), a
// character typed into one of its first boxes and the window destroyed with the focus still
// there, once per box: the edit never "finishes" while its window goes, nothing crashes.
TEST_F(WindowTeardownTest, NoWindowFinishesAnEditWhileItIsDestroyed)
{
    std::signal(SIGSEGV, nameTheWindow);
    std::signal(SIGABRT, nameTheWindow);
    constexpr int kBoxes = 4;
    QSet<QString> reached;
    for (const QString &name : m_forms.classNames()) {
        SCOPED_TRACE(name.toStdString());
        for (int i = 0; i < kBoxes; ++i) {
            build(name);
            if (!m_walked)
                break;
            const QList<QWidget *> boxes = typingBoxes(*m_walked);
            if (i >= boxes.size()) {
                delete m_walked;
                break;
            }
            QWidget *box = boxes[i];
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_1);
            QApplication::processEvents();
            if (!m_walked)
                break;
            bool going = false;
            QString finished;
            const auto watch = [&](QWidget *w) {
                const auto note = [&, w] {
                    if (going)
                        finished = w->objectName();
                };
                if (auto *edit = qobject_cast<QLineEdit *>(w))
                    QObject::connect(edit, &QLineEdit::editingFinished, note);
                else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
                    QObject::connect(spin, &QAbstractSpinBox::editingFinished, note);
            };
            // The focus may have moved on from the typed box; the box holding it counts.
            QWidget *focused = QApplication::focusWidget();
            if (focused && m_walked->isAncestorOf(focused)) {
                watch(focused);
                reached << name;
            }
            std::snprintf(g_window, sizeof g_window, "%s (box %s)", qPrintable(name),
                          focused ? qPrintable(focused->objectName()) : "");
            going = true;
            delete m_walked;
            going = false;
            QApplication::processEvents();
            EXPECT_TRUE(finished.isEmpty())
                << "the edit of " << finished.toStdString() << " finished as its window went";
        }
    }
    std::signal(SIGSEGV, SIG_DFL);
    std::signal(SIGABRT, SIG_DFL);
    // The large forms, and a register in an inclusion, had a box with the focus as they went.
    for (const char *window : {"Tfrmnotafiscal", "Tfrmos", "Tfrmproduto"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(window))) << window;
}

} // namespace

// Every date box of every window, as the program builds it (a register in an inclusion): the
// three dates a person may type, by keys, then left by Tab. "15032027" is 15/03/2027 and shows
// with its separators; an impossible day and a five-digit year are refused by the box's own
// caption and stay as typed, never emptied.
TEST_F(WindowTeardownTest, EveryDateBoxReadsTypedDatesAndRefusesImpossibleOnesByItsCaption)
{
    struct Typed
    {
        const char *text;
        QDate read; // null: refused
    };
    std::signal(SIGSEGV, nameTheWindow);
    std::signal(SIGABRT, nameTheWindow);
    const Typed typed[] = {
        {"31/02/2027", QDate()},
        {"15032027", QDate(2027, 3, 15)},
        {"28/12/20262", QDate()},
    };
    struct Held
    {
        const char *window;
        const char *field;
        const char *text;
    };
    const Held heldFields[] = {{"Tfrmtransportador", "etipo", "1"}};
    // The customer register includes at once, not through its first step's window.
    sql(QStringLiteral("update c000001 set cliente_pede_cpf = 0"));
    QSet<QString> reached;
    for (const QString &name : m_forms.classNames()) {
        SCOPED_TRACE(name.toStdString());
        std::snprintf(g_window, sizeof g_window, "%s", qPrintable(name));
        build(name);
        if (!m_walked)
            continue;
        // A first field the window refuses to leave blank holds the focus: it is typed
        // first, as a person would.
        for (const Held &held : heldFields) {
            if (name != QLatin1String(held.window))
                continue;
            auto *edit = m_walked->findChild<QLineEdit *>(QString::fromLatin1(held.field));
            ASSERT_NE(edit, nullptr) << held.field;
            reachAgain();
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(edit, QString::fromLatin1(held.text));
        }
        for (kd::ui::DateBox *box : m_walked->findChildren<kd::ui::DateBox *>()) {
            // A box on a page not shown: its page is turned to, as a person would.
            for (QWidget *w = box; w && w != m_walked; w = w->parentWidget()) {
                if (auto *pages = qobject_cast<QStackedWidget *>(w->parentWidget()))
                    pages->setCurrentWidget(w);
            }
            QApplication::processEvents();
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_FALSE(box->caption().isEmpty()) << "a refusal would name no box";
            reached << name;
            for (const Typed &t : typed) {
                SCOPED_TRACE(t.text);
                reachAgain();
                box->setFocus(Qt::TabFocusReason);
                // A window that keeps the focus on a date it refused lets no other box take
                // it: that date is mended first, as a person would.
                auto *held = qobject_cast<kd::ui::DateBox *>(QApplication::focusWidget());
                if (held && held != box && !held->isDateOrBlank()) {
                    held->clear();
                    box->setFocus(Qt::TabFocusReason);
                }
                // Leaving an empty code may open its look-up, which closes leaving the window
                // inactive: the person clicks the box again.
                if (!box->hasFocus()) {
                    m_walked->activateWindow();
                    QApplication::processEvents();
                    box->setFocus(Qt::MouseFocusReason);
                }
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Delete);
                QTest::keyClicks(box, QString::fromLatin1(t.text));
                if (t.read.isValid()) {
                    EXPECT_EQ(box->date(), t.read);
                } else {
                    try {
                        box->date();
                        ADD_FAILURE() << "read as " << box->text().toStdString();
                    } catch (const kd::text::DateError &e) {
                        EXPECT_TRUE(e.text().contains(box->caption())) << e.text().toStdString();
                    }
                }
                QTest::keyClick(box, Qt::Key_Tab);
                QApplication::processEvents();
                if (!m_walked)
                    break;
                EXPECT_EQ(box->text(), t.read.isValid() ? QStringLiteral("15/03/2027")
                                                        : QString::fromLatin1(t.text));
            }
            if (!m_walked)
                break;
        }
        delete m_walked;
        QApplication::processEvents();
    }
    std::signal(SIGSEGV, SIG_DFL);
    std::signal(SIGABRT, SIG_DFL);
    // The windows named by the new users take the box, and so do the registers whose fields
    // are laid out from rows, the employee and carrier registers, the cheque portfolio (whose
    // inclusion opens and closes the cheque's own form) and the cheques of a closing.
    for (const char *window : {"Tfrmempresa", "TfrmOrcamento", "Tfrmproduto", "Tfrmcliente",
                               "Tfrmconvenio", "Tfrmmarca", "Tfrmfuncionario", "Tfrmtransportador",
                               "Tfrmcheque_menu", "Tfrmcheque_avulso"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(window))) << window;
}
