#pragma once

// The number boxes of a product register, read with the one reader of typed numbers.
//
// A box bound to a field keeps the field's last valid value when what was typed is no
// number, and shows that value again once it is left: a bad price would be saved as the old
// one without a word. So what was typed into a bound box is remembered here; the save
// refuses it with a message that names the box, or stores the reader's value of it (the
// binding's own reading takes "1.500" for 1.5). An unbound box is read from its text.

#include <QList>
#include <QString>

class QLineEdit;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::catalogue {

class NumberBoxes
{
public:
    // caption: the box's name as the user sees it, for the message.
    void add(QLineEdit *box, const QString &caption);
    // A box bound to the column of the dataset.
    void add(QLineEdit *box, const QString &caption, db::Dataset &dataset, const QString &column);

    // The number in the box, `whenEmpty` for a blank one. Throws text::NumberError.
    double read(const QLineEdit *box, double whenEmpty = 0) const;
    // The first box (in the order added) whose text is no number is shown ("Atenção", the
    // message naming it) and gets the focus: false then. Hidden unbound boxes are passed over.
    // What was typed into a bound box is stored in its column when the dataset is in edit.
    bool check() const;
    // What was typed is forgotten: a record shown again, an edit begun or ended.
    void forget();

private:
    struct Box
    {
        QLineEdit *edit = nullptr;
        QString caption;
        db::Dataset *dataset = nullptr;
        QString column;
        bool bound = false;
        bool typed = false;
        QString text;
    };
    const Box *find(const QLineEdit *edit) const;

    QList<Box> m_boxes;
};

} // namespace kd::catalogue
