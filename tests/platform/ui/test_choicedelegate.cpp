/*
 * Walks the drop-down delegate through one full edit by hand, in the order an item view would:
 * create the editor, load it from the cell, change it, write it back. A one-cell model is enough
 * for this, so no view is needed. The cases differ in the options given and the entry made, and
 * each one runs against a fresh delegate.
 */
#include "platform/ui/choicedelegate.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <memory>

using kd::ui::ChoiceDelegate;

// The drop-down offers the names in their order, starts at the cell's text, and writes back
// what is chosen, shaped by the column's rule when it has one.
TEST(ChoiceDelegate, OffersTheNamesAndWritesBackTheChoiceShapedByTheColumn)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("CARTEIRA"));
    const QModelIndex cell = model.index(0, 0);
    const QStringList names{QStringLiteral("DINHEIRO"), QStringLiteral("CARTEIRA")};

    ChoiceDelegate::Options listed;
    listed.editable = false;
    listed.editorName = QStringLiteral("cbtipo");
    ChoiceDelegate::Options upper;
    upper.accepted = [](const QString &typed) { return typed.toUpper(); };
    struct Case
    {
        const char *name;
        ChoiceDelegate::Options options;
        bool editable;
        const char *editorName;
        QString typed;  // typed into an editable drop-down; none picks the first name
        QString stored; // what reaches the cell
    } cases[] = {
        {"as it stands", {}, true, "", QStringLiteral("boleto"), QStringLiteral("boleto")},
        {"upper case", upper, true, "", QStringLiteral("boleto"), QStringLiteral("BOLETO")},
        {"a listed name only", listed, false, "cbtipo", QString(), QStringLiteral("DINHEIRO")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The write of the case before is still in the cell, so it goes back to CARTEIRA for the
        // start check below.
        model.setData(cell, QStringLiteral("CARTEIRA"));
        ChoiceDelegate delegate(names, c.options, nullptr);
        // No parent is passed, so the pointer held here is what frees the editor.
        std::unique_ptr<QWidget> editor(delegate.createEditor(nullptr, {}, cell));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->isEditable(), c.editable);
        EXPECT_EQ(combo->objectName(), QString::fromLatin1(c.editorName));
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("DINHEIRO"));
        delegate.setEditorData(combo, cell);
        EXPECT_EQ(combo->currentText(), QStringLiteral("CARTEIRA"));
        // A null string, not just an empty one, chooses the list branch: index 0 is DINHEIRO, a
        // change from the CARTEIRA loaded at index 1.
        if (c.typed.isNull())
            combo->setCurrentIndex(0);
        else
            combo->setEditText(c.typed);
        delegate.setModelData(combo, &model, cell);
        EXPECT_EQ(model.data(cell).toString(), c.stored);
    }
}
