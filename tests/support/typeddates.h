#pragma once

// What every window that stores a typed date must make of the same texts: a date typed
// without separators is read, an impossible day or a year of five digits is refused by the
// box's caption with nothing stored, and the box keeps what was typed.
//
//     for (const TypedDate &c : kTypedDates) {
//         SCOPED_TRACE(c.typed);
//         typeInto(box, QString::fromLatin1(c.typed));
//         ...
//     }

#include "support/typedamounts.h"

#include <QCoreApplication>
#include <QDate>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <iterator>
#include <vector>

namespace kd::testing {

struct TypedDate
{
    const char *typed;
    QDate read; // null: refused by the caption
};

// The refusals come first, so that a window that stores once can take all of them in turn.
inline const TypedDate kTypedDates[] = {
    {"31/02/2027", QDate()},
    {"28/12/20262", QDate()},
    {"15032027", QDate(2027, 3, 15)},
};

// The same after an emptied box, which a date that must be there refuses by its caption too.
inline std::vector<TypedDate> typedDatesAfterBlank()
{
    std::vector<TypedDate> cases{{"", QDate()}};
    cases.insert(cases.end(), std::begin(kTypedDates), std::end(kTypedDates));
    return cases;
}

// Types into a grid's cell as a person does: F2, the text over what the cell held, Enter.
inline void typeIntoCell(QTableWidget *grid, int row, int column, const QString &text)
{
    ASSERT_NE(grid, nullptr);
    // The editor of an earlier cell goes first, so the one found is this cell's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->setCurrentCell(row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    const QList<QLineEdit *> editors = grid->viewport()->findChildren<QLineEdit *>();
    ASSERT_EQ(editors.size(), 1) << "the cell opened no editor";
    QLineEdit *editor = editors.first();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the grid takes the cell after the key
}

} // namespace kd::testing
