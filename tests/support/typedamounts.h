#pragma once

// What every window that takes an amount must make of the same typed texts: Brazilian and
// dotted separators read alike, and a text that is no amount, or a negative where none is
// allowed, refused by the box's caption with nothing saved.
//
//     for (const TypedAmount &c : kTypedAmounts) {
//         SCOPED_TRACE(c.typed);
//         typeInto(box, c.typed);
//         ...
//     }

#include "platform/dialogs/scripteddialogs.h"

#include <QLineEdit>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace kd::testing {

struct TypedAmount
{
    const char *typed;
    double value; // what the window reads
    bool refused; // refused by the caption, nothing saved
};

inline constexpr TypedAmount kTypedAmounts[] = {
    {"1.500,50", 1500.50, false},
    {"1500,50", 1500.50, false},
    {"1500.50", 1500.50, false},
    {"10.25", 10.25, false},
    {"abc", 0, true},
    {"-5", 0, true},
};

// The box emptied and the text typed key by key, then the box left when asked, as a user
// would. Leaving a box sends editingFinished only for a text the box accepts as a number (as
// Qt does on focus-out): for anything else the window refuses the box when it reads it.
inline void typeInto(QLineEdit *box, const QString &text, bool leave = true)
{
    ASSERT_NE(box, nullptr);
    box->clear();
    QTest::keyClicks(box, text);
    EXPECT_EQ(box->text(), text) << "the box did not take what was typed";
    if (leave && box->hasAcceptableInput())
        emit box->editingFinished();
}

// Whether the script's last message names the caption (a refusal says which box it was).
inline bool lastMessageNames(const dialogs::ScriptedDialogs &script, const QString &caption)
{
    return !script.calls().isEmpty() && script.calls().last().text.contains(caption);
}

} // namespace kd::testing
