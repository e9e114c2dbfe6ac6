/*
 * Throws errors from several layers through a table of lambdas and catches them all by one
 * kd::Error reference, then compares text() and the decoded what() with the expected text. A
 * listed type that stopped deriving from kd::Error would slip past this handler and fail the test.
 */
#include "platform/error/error.h"

#include "platform/access/accesstypes.h"
#include "platform/db/error.h"
#include "platform/ui/formregistry.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>

// Whatever layer fails, one catch shows the user the text as it was written.
TEST(Error, EveryLayersErrorIsCaughtAsOneWithItsTextIntact)
{
    const QString accented = QStringLiteral("Não foi possível gravar \"C:/Fiscal/São João\"");
    const struct
    {
        const char *name;
        std::function<void()> fail;
        QString text;
    } rows[] = {
        {"plain", [&] { throw kd::Error(accented); }, accented},
        {"utf-8 bytes", [&] { throw kd::Error(accented.toStdString()); }, accented},
        {"database", [&] { throw kd::db::Error(accented, QStringLiteral("335544345")); },
         accented},
        {"access", [&] { throw kd::access::AccessError(accented); }, accented},
        {"form registry", [] { throw kd::ui::DuplicateFormError(QStringLiteral("Tfrmcliente")); },
         QStringLiteral("The window class \"Tfrmcliente\" is registered twice")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.fail();
            // Reached only when fail() returns normally; without it a row that throws nothing
            // would pass unnoticed.
            ADD_FAILURE() << "nothing thrown";
        } catch (const kd::Error &error) {
            EXPECT_EQ(error.text(), row.text);
            // what() carries plain bytes, so the accents match only if those bytes are UTF-8.
            EXPECT_EQ(QString::fromUtf8(error.what()), row.text);
        }
    }
}
