#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {

// How typed text is kept.
enum class TextCase { AsTyped, Upper, Lower };

// What a field holds, which decides the edit made for it.
enum class FieldKind {
    Text,
    // Shown, never typed (filled by a look-up or by another window).
    ReadOnly,
    // Digits only (document numbers, municipal codes).
    Digits,
    // A day in the date box (typed with or without separators), checked by the window when
    // left; the row's length does not apply.
    Date,
    // Postcode, phone and mobile: masked when left; the row's length limits what is typed.
    Cep,
    Phone,
    Mobile,
    // A record code (CodeField): zero-filled when left, looked up when missing.
    Code,
};

// One field of a register window as a row: its caption, its column of the dataset, the
// characters it takes (0: no limit; for a masked kind, the characters typed), the case of
// what is typed and its kind.
struct FieldRow
{
    QString caption;
    QString column;
    int length = 0;
    TextCase textCase = TextCase::AsTyped;
    FieldKind kind = FieldKind::Text;
};

// Lays a register window's fields out from rows, every one the same way: the edit named
// "e" + column and its label "l" + column (both lower case), the edit bound to its column
// of the dataset. The label and edit go into the parent's layout: a form layout takes
// them as a row, a grid layout in its next row (columns 0 and 1), a box layout one after
// the other.
class FieldFactory
{
public:
    explicit FieldFactory(db::Dataset &dataset);

    QLineEdit *add(QWidget *parent, const FieldRow &row);
    // Rows in order; answers their edits in the same order.
    QList<QLineEdit *> add(QWidget *parent, std::initializer_list<FieldRow> rows);

    // How a list stands for its column.
    enum class ListValue {
        // The list's text is the column's value.
        Text,
        // Not bound: the window reads and writes its position itself.
        Unbound,
    };
    // A list of items; an editable one takes free typing in the row's case.
    QComboBox *addList(QWidget *parent, const FieldRow &row, const QStringList &items,
                       bool editable = true, ListValue value = ListValue::Text);
    // A check box bound to a 1/0 column, named "e" + column.
    QCheckBox *addCheck(QWidget *parent, const QString &caption, const QString &column);
    // A free text of several lines bound to a text column, named "e" + column, alone in
    // its parent's layout.
    QPlainTextEdit *addMemo(QWidget *parent, const QString &column);
    // The bound edit alone, for a window that places it itself (a grid without labels).
    QLineEdit *edit(QWidget *parent, const FieldRow &row);

    // By column, without regard to case; nullptr when the factory made none.
    QLabel *label(const QString &column) const;
    QWidget *field(const QString &column) const;
    // The edits of that kind, in the order they were made.
    QList<QLineEdit *> fieldsOfKind(FieldKind kind) const;

private:
    QLineEdit *makeEdit(QWidget *parent, const FieldRow &row);
    QLabel *place(QWidget *parent, const QString &column, const QString &caption, QWidget *field);

    db::Dataset &m_dataset;
    QHash<QString, QLabel *> m_labels;
    QHash<QString, QWidget *> m_fields;
    QList<QPair<FieldKind, QLineEdit *>> m_kinds;
};

} // namespace kd::ui
