// A shop chooses "Posto de Combustível" in the settings with an automation address where
// nothing answers, starts the program again: the main window opens, says which host did not
// answer, and the settings window sets another one.

#include "roaddrive.h"
#include "roadmessages.h"
#include "roadpicture.h"

#include "frame/datamodule.h"
#include "frame/settings/tfrmconfig.h"
#include "frame/startup.h"
#include "frame/tfrmprincipal.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/modalrunner.h"
#include "support/fakemainwindowaccess.h"
#include "support/workstation.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace kd::testing {
namespace {

using dialogs::Button;

// An address and port on this machine, typed into the settings and read back from the table as one
// text. The warning expected at the end spells it out again, so a change here must be made there
// too.
const QString kNobody = QStringLiteral("127.0.0.1/9");

// The base supplies the module, the scripted dialogs and the database reads; the helpers here only
// find a field's page, type into it and gather the messages for a failure's text.
class FuelStartRoad : public kd::testing::roads::ProgramMadeRoad
{
protected:
    QString shown() const
    {
        return kd::testing::roads::shownTexts(m_script).join(QStringLiteral(" | "));
    }

    // The page of the settings window that holds `w`, made current as a click on its tab.
    static void showPageOf(QWidget *w)
    {
        // Qt puts a page inside a stacked widget inside the QTabWidget, so the tab widget is
        // sought two parents above each ancestor. The climb ends at the innermost tab widget that
        // owns the page; with none, nothing changes.
        for (QWidget *p = w; p; p = p->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(
                    p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
                const int index = tabs->indexOf(p);
                if (index >= 0) {
                    tabs->setCurrentIndex(index);
                    return;
                }
            }
        }
    }

    // Selecting the old text first makes the keys replace it, and Tab leaves the field as a person
    // would. The page is shown before the focus is set because a field on a hidden page cannot
    // take it. A null field fails the test but returns only from this helper.
    static void retype(QLineEdit *edit, const QString &text)
    {
        ASSERT_NE(edit, nullptr);
        showPageOf(edit);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
};

TEST_F(FuelStartRoad, AnUnansweredAutomationOpensTheProgramNamesItsHostAndSettingsSetIt)
{
    // 1. The settings: the line of business and an address where nothing listens.
    {
        frame::Tfrmconfig config(*m_modulo);
        config.show();
        QApplication::setActiveWindow(&config);
        auto *posto = config.findChild<QRadioButton *>(QStringLiteral("eramo_atividade_4"));
        ASSERT_NE(posto, nullptr);
        showPageOf(posto);
        // Six pixels from the left edge lands on the button itself; the centre of a widget
        // stretched by its layout can lie beyond its text, where a click does not count.
        QTest::mouseClick(posto, Qt::LeftButton, {}, QPoint(6, posto->height() / 2));
        ASSERT_TRUE(posto->isChecked());
        retype(config.findChild<QLineEdit *>(QStringLiteral("ehost_posto")), kNobody);
        QTest::mouseClick(config.findChild<QPushButton *>(QStringLiteral("bgravar")),
                          Qt::LeftButton);
        ASSERT_EQ(config.result(), int(QDialog::Accepted)) << shown().toStdString();
    }
    // Read from the table, not from the window: the start below depends on what was stored.
    ASSERT_EQ(value(QStringLiteral("SELECT RAMO_ATIVIDADE FROM C000001")).toInt(), 4);
    ASSERT_EQ(value(QStringLiteral("SELECT HOST_POSTO FROM C000001")).toString(), kNobody);

    // 2. The program started again, as main() starts it.
    frame::ProgramParts parts;
    // The login is scripted to carry Action24, the same action the walk later triggers to open the
    // settings.
    parts.makeAccess = [](frame::Tfrmmodulo &) -> std::unique_ptr<frame::MainWindowAccess> {
        auto access = std::make_unique<frame::test::FakeAccess>();
        access->nextLogins = {{QStringLiteral("ADMIN"), {QStringLiteral("Action24")}}};
        return access;
    };
    parts.registerForms = [](ui::FormRegistry &forms, frame::FrameServices &services) {
        frame::registerForms(forms, services.modulo, {});
    };
    // The program folder as installed holds its update folder.
    QDir().mkpath(m_folder.path() + QStringLiteral("/atualizacao"));
    // Both answers are queued before the start, in the order they will be asked, since runProgram
    // holds this thread until the program ends.
    m_script.answerText(QStringLiteral("001")); // this workstation's number, asked once
    m_script.answer(Button::Ok);                // the warning that names the host

    // The walk only records what it saw; the checks wait until runProgram has returned. A failed
    // ASSERT inside the callback would leave just the callback, skipping the exit that ends the
    // program.
    bool walked = false;
    QString warning;
    QString storedHost;
    QString nextProblem;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        frame::TfrmPrincipal *main = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frame::TfrmPrincipal *>(w); p && p->isVisible())
                main = p;
        // Both must hold: a visible main window and the station's warning as the latest message.
        // The empty test comes first because last() needs an element.
        if (!main || m_script.calls().isEmpty()
            || !m_script.calls().last().text.contains(QStringLiteral("automação do posto")))
            return;
        // Stopped before anything else, as the modal settings window runs its own event loop, in
        // which another tick would start the walk again.
        poll.stop();
        warning = m_script.calls().last().text;
        roadPicture(*main, QStringLiteral("fuelstart_main"));
        // 3. "Configurações" of the main window: another address, saved.
        ui::ModalRunner settings;
        // Set up before the action is triggered, because trigger() does not come back until the
        // modal window has closed.
        settings.whenShown<frame::Tfrmconfig>(
            [&](frame::Tfrmconfig &config) {
                retype(config.findChild<QLineEdit *>(QStringLiteral("ehost_posto")),
                       QStringLiteral("127.0.0.1/19"));
                retype(config.findChild<QLineEdit *>(QStringLiteral("eusuario_posto")),
                       QStringLiteral("frentista"));
                roadPicture(config, QStringLiteral("fuelstart_settings"));
                QTest::mouseClick(config.findChild<QPushButton *>(QStringLiteral("bgravar")),
                                  Qt::LeftButton);
            },
            kRoadWait);
        auto *action = main->findChild<QAction *>(QStringLiteral("Action24"));
        // Without the action the walk still reaches the exit, and the check of walked fails the
        // test afterwards.
        if (action)
            action->trigger();
        walked = settings.called();
        storedHost = value(QStringLiteral("SELECT HOST_POSTO FROM C000001")).toString();
        // Asked of the module of the running program, with no restart in between, so an answer
        // naming port 19 shows that the saved address is already the one tried.
        if (frame::Tfrmmodulo *running = frame::Tfrmmodulo::current())
            nextProblem = running->connectFuelStation(true);
        QCoreApplication::exit(0);
    });
    poll.start();
    int argc = 1;
    char name[] = "kardomir";
    char *argv[] = {name, nullptr};
    const int exitCode = frame::runProgram(argc, argv, parts);
    poll.stop();
    // Puts the fixture's module back as the current one after a run that had its own.
    frame::Tfrmmodulo::setCurrent(m_modulo.get());

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("A automação do posto em \"127.0.0.1/9\" não "
                                                  "respondeu no endereço e porta informados")))
        << shown().toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("o resto do programa funciona")));
    // Stops here when the settings were never opened, as the values compared below would say
    // nothing.
    ASSERT_TRUE(walked) << shown().toStdString();
    EXPECT_EQ(storedHost, QStringLiteral("127.0.0.1/19"));
    // The next fuel window tries the address set.
    EXPECT_TRUE(nextProblem.contains(QStringLiteral("\"127.0.0.1/19\"")))
        << nextProblem.toStdString();
    expectNoEnglishShown(m_script);
}

} // namespace
} // namespace kd::testing
