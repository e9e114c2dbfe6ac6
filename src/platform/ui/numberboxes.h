#pragma once

// The one box for typed numbers.
//
//   ui::makeNumberBox(edit, "Valor:", text::NumberRule::amount());   // caption, decimals, sign
//   text::Money v = ui::boxMoney(edit);          // throws text::NumberError naming "Valor:"
//   double q = ui::boxNumber(qty, 1);            // a quantity; 1 for a blank box
//   if (!ui::checkNumberBoxes(this)) return;     // before a save: refusal shown, box focused
//
// A box is a QLineEdit that carries its caption and rule and a validator that marks what is
// no number as intermediate (no editingFinished for it); nothing typed is blocked, so "abc"
// or "-5" stays to be refused by its caption when read, never dropped without a word. Every
// read goes through text::readNumber, so "1.500,50", "1500,50" and "1500.50" are 1500,50 and
// "10.25" is 10,25 everywhere. A window catches text::NumberError (a kd::Error) and shows its
// text: nothing is saved.
//
// NumberBoxes keeps the boxes of a register: a box bound to a field keeps the field's last
// valid value when what was typed is no number, and shows that value again once it is left:
// a bad price would be saved as the old one without a word. So what was typed into a bound
// box is remembered here; check() refuses it with a message that names the box, or stores
// the reader's value of it.

#include "platform/text/numberformat.h"

#include <QList>
#include <QString>

#include <optional>

class QLineEdit;
class QTableWidgetItem;
class QWidget;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {

// Makes `edit` a number box: its caption for refusals, its rule and its validator.
void makeNumberBox(QLineEdit *edit, const QString &caption, text::NumberRule rule = {});
bool isNumberBox(const QLineEdit *edit);
// Entering the box (a line edit or a spin box) selects its text, so typing replaces "0,00";
// a spin box refuses a second comma as a number box does. makeNumberBox does it itself.
void selectOnEntry(QWidget *box);
// The caption given, else the edit's objectName.
QString numberCaption(const QLineEdit *edit);

// The number in the box by its rule, `whenEmpty` for a blank one. Throws text::NumberError.
double boxNumber(const QLineEdit *edit, double whenEmpty = 0);
text::Money boxMoney(const QLineEdit *edit, text::Money whenEmpty = {});
text::Decimal4 boxDecimal(const QLineEdit *edit, text::Decimal4 whenEmpty = {});

// The amount typed into a grid's cell, by the same reader; `caption` names its column.
// Throws text::NumberError; a blank cell is `whenEmpty`.
text::Money cellMoney(const QTableWidgetItem *cell, const QString &caption,
                      text::Money whenEmpty = {},
                      text::NumberRule rule = text::NumberRule::amount());

// A quantity or percentage typed into a grid's cell, by its rule. Throws text::NumberError.
double cellNumber(const QTableWidgetItem *cell, const QString &caption, text::NumberRule rule,
                  double whenEmpty = 0);
// The same for a cell just edited: a refusal is shown ("Atenção", the message naming the
// column) and the answer is nothing.
std::optional<double> checkedCellNumber(const QTableWidgetItem *cell, const QString &caption,
                                        text::NumberRule rule);

// Reads every number box under `window` that a person can type into (enabled, not read-only,
// on a page shown or not): the first refused is shown ("Atenção", the message naming its
// caption) and gets the focus, and the answer is false. A window calls it before it saves.
bool checkNumberBoxes(QWidget *window);

class NumberBoxes
{
public:
    // caption: the box's name as the user sees it, for the message. The box is made a
    // number box under `rule`.
    void add(QLineEdit *box, const QString &caption, text::NumberRule rule = {});
    // A box bound to the column of the dataset.
    void add(QLineEdit *box, const QString &caption, db::Dataset &dataset, const QString &column,
             text::NumberRule rule = {});

    // The number in the box, `whenEmpty` for a blank one. Throws text::NumberError.
    double read(const QLineEdit *box, double whenEmpty = 0) const;
    text::Money money(const QLineEdit *box, text::Money whenEmpty = {}) const;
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
        db::Dataset *dataset = nullptr;
        QString column;
        bool bound = false;
        bool typed = false;
        QString text;
    };
    const Box *find(const QLineEdit *edit) const;
    QString textOf(const QLineEdit *edit) const;

    QList<Box> m_boxes;
};

} // namespace kd::ui
