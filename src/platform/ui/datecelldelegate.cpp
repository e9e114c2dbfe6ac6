/*
 * Edits a grid's date cells in a date box. The cell's text goes into the box unread, and on commit
 * the box's reading decides whether the model gets a formatted date or the text as typed.
 */
#include "platform/ui/datecelldelegate.h"

#include "platform/text/dates.h"
#include "platform/ui/datebox.h"

namespace kd::ui {

DateCellDelegate::DateCellDelegate(const QString &caption, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_caption(caption)
{
}

QWidget *DateCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    return new DateBox(m_caption, parent);
}

void DateCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Text, not setDate, which would empty the box for an entry that does not read.
    static_cast<DateBox *>(editor)->setText(index.data(Qt::EditRole).toString());
}

void DateCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    const auto *box = static_cast<DateBox *>(editor);
    // Stays the answer when the box is blank or its text throws: "31/02/2025" reaches the model
    // unchanged.
    QString shown = box->text().trimmed();
    try {
        const QDate date = box->date();
        if (date.isValid())
            shown = text::formatDate(date);
    } catch (const text::DateError &) {
    }
    model->setData(index, shown, Qt::EditRole);
}

} // namespace kd::ui
