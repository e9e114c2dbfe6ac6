/*
 * Edits a grid cell through a combo box. The view calls createEditor, then setEditorData to show
 * the cell's value, and setModelData to store the result; the choices and options are fixed at
 * construction.
 */
#include "platform/ui/choicedelegate.h"

#include <QComboBox>

#include <utility>

namespace kd::ui {

ChoiceDelegate::ChoiceDelegate(QStringList choices, QObject *parent)
    : ChoiceDelegate(std::move(choices), Options{}, parent)
{
}

ChoiceDelegate::ChoiceDelegate(QStringList choices, Options options, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_choices(std::move(choices))
    , m_options(std::move(options))
{
}

QWidget *ChoiceDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                      const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    if (!m_options.editorName.isEmpty())
        combo->setObjectName(m_options.editorName);
    combo->setEditable(m_options.editable);
    combo->addItems(m_choices);
    return combo;
}

void ChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The cast relies on createEditor making nothing but combo boxes.
    static_cast<QComboBox *>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
}

void ChoiceDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const
{
    const QString text = static_cast<QComboBox *>(editor)->currentText();
    // The accepted function has the last word: its result is stored, even where it differs from
    // the text in the box.
    model->setData(index, m_options.accepted ? m_options.accepted(text) : text);
}

} // namespace kd::ui
