#pragma once

// A grid column of dates typed as in every date box: with or without separators, a date read
// is written back with them, and one that does not read stays as typed for the window to
// refuse by the column's caption.
//
//     grid->setItemDelegateForColumn(2, new ui::DateCellDelegate(QStringLiteral("Vencimento"), grid));

#include <QString>
#include <QStyledItemDelegate>

namespace kd::ui {

class DateCellDelegate final : public QStyledItemDelegate
{
public:
    DateCellDelegate(const QString &caption, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    QString m_caption;
};

} // namespace kd::ui
