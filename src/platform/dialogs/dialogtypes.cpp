/*
 * Answers questions about a set of button flags and names buttons and icons as text.
 * escapeButton() picks what closing a box means, and buttonsName() joins the single names from
 * buttonName(); both walk kOrder, so their results do not depend on how the flags were combined.
 */
#include "platform/dialogs/dialogtypes.h"

#include <QStringList>

namespace kd::dialogs {

namespace {
// Sets the order of names and the fallback of escapeButton(). NoButton is left out because its
// value is 0 and testing it against a set would not succeed. A new button must be added here to be
// found by either function.
constexpr Button kOrder[] = {Button::Ok,    Button::Cancel, Button::Yes,    Button::No,
                             Button::Abort, Button::Retry,  Button::Ignore, Button::Close};
} // namespace

Button escapeButton(Buttons buttons)
{
    // The list is a ranking: Yes|No|Cancel gives Cancel, Yes|No gives No, Abort|Retry|Ignore gives
    // Abort.
    for (Button b : {Button::Cancel, Button::No, Button::Close, Button::Abort, Button::Ignore})
        if (buttons & b)
            return b;
    // Reached when no button can stand for a refusal, which leaves Ok, Yes and Retry: a box with
    // Ok alone answers Ok. An empty set falls through to NoButton.
    for (Button b : kOrder)
        if (buttons & b)
            return b;
    return Button::NoButton;
}

QString buttonsName(Buttons buttons)
{
    QStringList names;
    for (Button b : kOrder)
        if (buttons & b)
            names << buttonName(b);
    // No|Yes also gives "Yes|No", and an empty set gives "NoButton" rather than an empty text.
    return names.isEmpty() ? buttonName(Button::NoButton) : names.join(QLatin1Char('|'));
}

QString buttonName(Button button)
{
    // There is no default case, so a compiler can warn when a new enumerator lacks its name.
    switch (button) {
    case Button::NoButton:
        return QStringLiteral("NoButton");
    case Button::Ok:
        return QStringLiteral("Ok");
    case Button::Cancel:
        return QStringLiteral("Cancel");
    case Button::Yes:
        return QStringLiteral("Yes");
    case Button::No:
        return QStringLiteral("No");
    case Button::Abort:
        return QStringLiteral("Abort");
    case Button::Retry:
        return QStringLiteral("Retry");
    case Button::Ignore:
        return QStringLiteral("Ignore");
    case Button::Close:
        return QStringLiteral("Close");
    }
    // Reached by a value that is no single enumerator, such as Ok and Cancel combined into 0x03.
    return QStringLiteral("?");
}

QString iconName(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QStringLiteral("None");
    case Icon::Information:
        return QStringLiteral("Information");
    case Icon::Warning:
        return QStringLiteral("Warning");
    case Icon::Critical:
        return QStringLiteral("Critical");
    case Icon::Question:
        return QStringLiteral("Question");
    }
    // Covers a number cast to Icon that matches none of its enumerators.
    return QStringLiteral("?");
}

} // namespace kd::dialogs
