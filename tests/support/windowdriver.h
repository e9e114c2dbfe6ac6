#pragma once

// Acts on a real window the way a user does, by the objectNames of its controls:
//
//     WindowDriver driver(window, &m_script);
//     driver.type("enome", "jose da silva");
//     driver.answer(Button::No);
//     driver.click("bgravar");

#include "platform/dialogs/scripteddialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace kd::testing {

class WindowDriver
{
public:
    // script: the dialog script that answer() fills; none needed for the rest.
    explicit WindowDriver(QWidget &window, dialogs::ScriptedDialogs *script = nullptr)
        : m_window(window)
        , m_script(script)
    {
    }

    // The control of that objectName; a missing one fails the test.
    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        T *found = m_window.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
        return found;
    }

    // Empties a line edit (or an editable list's text) and types text key by key.
    void type(const QString &name, const QString &text) const
    {
        QLineEdit *edit = m_window.findChild<QLineEdit *>(name);
        if (!edit) {
            if (auto *combo = child<QComboBox>(name))
                edit = combo->lineEdit();
        }
        ASSERT_NE(edit, nullptr) << "no text field " << name.toStdString();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void click(const QString &name) const
    {
        auto *button = child<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // The answer to the next question or message of the window.
    void answer(dialogs::Button button) const
    {
        ASSERT_NE(m_script, nullptr) << "the driver has no dialog script";
        m_script->answer(button);
    }

private:
    QWidget &m_window;
    dialogs::ScriptedDialogs *m_script;
};

} // namespace kd::testing
