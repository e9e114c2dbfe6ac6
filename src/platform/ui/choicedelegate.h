#pragma once

// A grid column whose cell is chosen in a drop-down of names (the payment forms of a plan's
// "Tipo", the kinds of a document), and may be typed when the drop-down is editable.

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

namespace kd::ui {

class ChoiceDelegate final : public QStyledItemDelegate
{
public:
    struct Options
    {
        bool editable = true;
        QString editorName; // the drop-down's object name; none when empty
        // What reaches the cell of the text chosen or typed (as it stands when unset).
        std::function<QString(const QString &)> accepted;
    };

    ChoiceDelegate(QStringList choices, QObject *parent);
    ChoiceDelegate(QStringList choices, Options options, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    QStringList m_choices;
    Options m_options;
};

} // namespace kd::ui
