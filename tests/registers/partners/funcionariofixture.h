#pragma once

// A workstation for the carrier and employee registers, with the look-up windows by class
// name.

#include "support/typeddates.h"
#include "support/workstation.h"

#include "platform/db/query.h"
#include "platform/ui/datebox.h"
#include "platform/ui/registerwindow.h"
#include "registers/lookups/lookupforms.h"

#include <QApplication>
#include <QTest>

namespace kd::testing {

class CadastroFixture : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        lookups::registerForms(m_forms, *m_modulo);
    }

    // The date typed by keys into the box of a record being included, left by Tab and saved
    // by F2 from where the focus went. A date read shows with its separators and is saved; a
    // refused one says "Data Inválida" as the box is left, keeps the focus and the text, and
    // the save refuses it by the box's caption with nothing stored in table, after which the
    // inclusion is cancelled.
    void typeLeaveAndSave(ui::RegisterWindow &window, ui::DateBox *box, const TypedDate &c,
                          const QString &table)
    {
        m_script.clear();
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        if (c.read.isValid()) {
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_TRUE(m_script.calls().isEmpty());
            EXPECT_FALSE(box->hasFocus());
            EXPECT_EQ(box->text(), QStringLiteral("15/03/2027"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            ASSERT_FALSE(window.isEditing()) << m_script.problems().join('\n').toStdString();
            EXPECT_EQ(box->text(), QStringLiteral("15/03/2027"));
            return;
        }
        m_script.answer(dialogs::Button::Ok);
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Data Inválida"));
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        m_script.answer(dialogs::Button::Ok);
        QTest::keyClick(box, Qt::Key_F2);
        ASSERT_EQ(m_script.calls().size(), 2);
        EXPECT_EQ(m_script.calls()[1].text,
                  QStringLiteral("A data digitada em \"%1\" não é uma data válida: \"%2\"!")
                      .arg(box->caption(), QString::fromLatin1(c.typed)));
        EXPECT_TRUE(window.isEditing());
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 0);
        window.cancelar();
    }
};

} // namespace kd::testing
