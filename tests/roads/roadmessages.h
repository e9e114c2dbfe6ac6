#pragma once

// What the message boxes of a road showed: never a library's, the system's or the engine's
// English, nor a column's name.

#include "platform/dialogs/scripteddialogs.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kd::testing {

inline void expectNoEnglishShown(const dialogs::ScriptedDialogs &script)
{
    static const QRegularExpression english(
        QStringLiteral("\\b(the|not|found|failed|unable|error|could|couldn't|such|file|"
                       "connection|database|invalid|field|host|resolve|denied|request|value|"
                       "unknown|server)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto &call : script.calls())
        EXPECT_FALSE(english.match(call.text).hasMatch()) << call.text.toStdString();
}

// A column's name ("ESTOQUE_ATUAL", "NUMERACAO") never stands in a message's text: the user
// is told what a box is called on the screen.
inline void expectNoColumnNameShown(const dialogs::ScriptedDialogs &script)
{
    static const QRegularExpression name(QStringLiteral("(?<![\\w])[A-Z_]{6,}(?![\\w])"));
    for (const auto &call : script.calls())
        EXPECT_FALSE(name.match(call.text).hasMatch()) << call.text.toStdString();
}

} // namespace kd::testing
