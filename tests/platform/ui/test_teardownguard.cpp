#include "platform/ui/teardownguard.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A box that finishes its edit as it is hidden, focus or not.
class HidingBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void hideEvent(QHideEvent *event) override
    {
        emit editingFinished();
        QLineEdit::hideEvent(event);
    }
};

// A window whose boxes' handlers read its own members, as the shop's windows do.
template<class Base>
class Window : public Base
{
public:
    explicit Window(int *finished)
        : m_finished(finished)
    {
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        m_first = new QLineEdit(central);
        m_second = new QLineEdit(central);
        m_spin = new QSpinBox(central);
        m_hiding = new HidingBox(central);
        layout->addWidget(m_hiding);
        layout->addWidget(m_first);
        layout->addWidget(m_second);
        layout->addWidget(m_spin);
        if constexpr (std::is_same_v<Base, QMainWindow>)
            this->setCentralWidget(central);
        else
            (new QVBoxLayout(this))->addWidget(central);
        for (QLineEdit *box : {m_first, m_second, m_hiding})
            QObject::connect(box, &QLineEdit::editingFinished, this, [this] { note(); });
        QObject::connect(m_spin, &QSpinBox::editingFinished, this, [this] { note(); });
    }
    ~Window() override { m_finished = nullptr; }

    QLineEdit *m_first;
    QLineEdit *m_second;
    QSpinBox *m_spin;
    QLineEdit *m_hiding;

private:
    void note()
    {
        // Past ~Window the pointer is null: a handler run then is counted, not crashed on.
        if (m_finished)
            ++*m_finished;
        else
            ++s_afterTeardown;
    }

    int *m_finished;

public:
    static inline int s_afterTeardown = 0;
};

template<class W>
std::unique_ptr<W> shown(int *finished)
{
    auto window = std::make_unique<W>(finished);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
}

template<class W>
void checkWindow()
{
    kd::ui::installTeardownGuard(*qApp);
    kd::ui::installTeardownGuard(*qApp); // twice: still one guard
    int finished = 0;
    W::s_afterTeardown = 0;
    auto window = shown<W>(&finished);
    // A box left by a person still finishes its edit.
    window->m_first->setFocus();
    QTest::keyClick(window->m_first, Qt::Key_1);
    window->m_second->setFocus();
    EXPECT_EQ(finished, 1);
    // A box that has the focus as its window goes finishes nothing.
    using Pick = QWidget *(*)(W &);
    for (Pick pick : {+[](W &w) -> QWidget * { return w.m_second; },
                      +[](W &w) -> QWidget * { return w.m_spin; }}) {
        auto again = shown<W>(&finished);
        QWidget *box = pick(*again);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_2);
        ASSERT_TRUE(box->hasFocus());
        again.reset();
        EXPECT_EQ(W::s_afterTeardown, 0);
    }
    // Hiding a window (not destroying it) is still leaving its box.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->m_second->setFocus();
    QTest::keyClick(window->m_second, Qt::Key_3);
    const int before = finished;
    window->hide();
    EXPECT_EQ(finished, before + 2); // and the box that signals as it hides
}

} // namespace

TEST(TeardownGuard, ADialogBeingDestroyedFinishesNoEditOfTheBoxWithTheFocus)
{
    checkWindow<Window<QDialog>>();
}

TEST(TeardownGuard, AWidgetWindowBeingDestroyedFinishesNoEditEither)
{
    checkWindow<Window<QMainWindow>>();
}

TEST(TeardownGuard, APlainDialogKeepsItsBoxesFinishingAsItGoes)
{
    // No class of its own to lose: its boxes' handlers live elsewhere and stay safe to run.
    kd::ui::installTeardownGuard(*qApp);
    int finished = 0;
    auto dialog = std::make_unique<QDialog>();
    auto *box = new QLineEdit(dialog.get());
    QObject::connect(box, &QLineEdit::editingFinished, [&finished] { ++finished; });
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_1);
    dialog.reset();
    EXPECT_EQ(finished, 1);
}
