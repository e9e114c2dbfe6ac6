/*
 * Turns line edits into boxes for typed numbers by storing caption, decimals and sign as dynamic
 * properties on the edit itself, so a later read needs no more than the edit pointer. The plain
 * readers pass the current text to the text:: functions and let NumberError reach the caller; the
 * checking functions catch it and show it. NumberBoxes adds a memory for boxes bound to a dataset
 * column: textEdited records what was typed, check() reads that record and stores the value, and
 * forget() must clear it before another record is edited.
 */
#include "platform/ui/numberboxes.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidgetItem>
#include <QTimer>
#include <QValidator>

namespace kd::ui {

namespace {

constexpr const char *kCaption = "kdNumberCaption";
constexpr const char *kDecimals = "kdNumberDecimals";
constexpr const char *kNegative = "kdNumberNegative";

// Marks what is no number (yet) as intermediate: the box then sends no editingFinished or
// returnPressed for it, so nothing is worked out from it. Nothing typed is blocked: "abc" or
// "-5" stays in the box to be refused by its caption when read, never silently dropped.
class NumberValidator : public QValidator
{
public:
    explicit NumberValidator(QObject *parent)
        : QValidator(parent)
    {
    }

    State validate(QString &input, int &) const override
    {
        return input.trimmed().isEmpty() || text::parseFloat(input) ? Acceptable : Intermediate;
    }
};

// Entering a box selects what it holds, so the first key typed replaces "0,00" instead of
// joining it. A spin box takes no second comma: it would read "0,0010,00" as thousands, where
// a number box keeps it to refuse it by its caption.
class EntrySelection : public QObject
{
public:
    explicit EntrySelection(QObject *parent)
        : QObject(parent)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the box: for a line edit, watched is the line itself; for a spin box,
        // the line is its child.
        QLineEdit *line = qobject_cast<QLineEdit *>(watched);
        if (!line)
            line = watched->findChild<QLineEdit *>();
        if (!line)
            return false;
        if (event->type() == QEvent::FocusIn) {
            // After the mouse press that gave the focus has placed the caret.
            QTimer::singleShot(0, line, [line] {
                if (line->hasFocus() || (line->parentWidget() && line->parentWidget()->hasFocus()))
                    line->selectAll();
            });
        } else if (event->type() == QEvent::KeyPress
                   && qobject_cast<QAbstractSpinBox *>(watched)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->text() == QLatin1String(",")) {
                QString kept = line->text();
                // The key replaces the selection, so that part is left out: in "10,00" with ",00"
                // selected a comma is let through, with nothing selected it is swallowed.
                if (line->hasSelectedText())
                    kept.remove(line->selectionStart(), line->selectedText().size());
                if (kept.contains(QLatin1Char(',')))
                    return true;
            }
        }
        return false;
    }
};

} // namespace

void selectOnEntry(QWidget *box)
{
    // The property marks a box already served; a second filter would only repeat the work.
    if (box->property("kdSelectOnEntry").toBool())
        return;
    box->setProperty("kdSelectOnEntry", true);
    box->installEventFilter(new EntrySelection(box));
}

namespace {

text::NumberRule ruleOf(const QLineEdit *edit)
{
    // A property never set leaves the default of NumberRule, so an edit that is no number box can
    // be read too.
    text::NumberRule rule;
    const QVariant decimals = edit->property(kDecimals);
    if (decimals.isValid())
        rule.decimals = decimals.toInt();
    const QVariant negative = edit->property(kNegative);
    if (negative.isValid())
        rule.negative = negative.toBool();
    return rule;
}

} // namespace

void makeNumberBox(QLineEdit *edit, const QString &caption, text::NumberRule rule)
{
    edit->setProperty(kCaption, caption);
    edit->setProperty(kDecimals, rule.decimals);
    edit->setProperty(kNegative, rule.negative);
    edit->setValidator(new NumberValidator(edit));
    selectOnEntry(edit);
}

bool isNumberBox(const QLineEdit *edit)
{
    // An empty caption still counts, as the property holds a valid empty string; numberCaption
    // then gives that, not the objectName.
    return edit->property(kCaption).isValid();
}

QString numberCaption(const QLineEdit *edit)
{
    const QVariant caption = edit->property(kCaption);
    return caption.isValid() ? caption.toString() : edit->objectName();
}

double boxNumber(const QLineEdit *edit, double whenEmpty)
{
    return text::readNumber(edit->text(), numberCaption(edit), ruleOf(edit), whenEmpty);
}

text::Money boxMoney(const QLineEdit *edit, text::Money whenEmpty)
{
    text::NumberRule rule = ruleOf(edit);
    // Money is read with two decimals whatever the box's rule says; the sign still follows the
    // rule.
    rule.decimals = 2;
    return text::readMoney(edit->text(), numberCaption(edit), whenEmpty, rule);
}

text::Decimal4 boxDecimal(const QLineEdit *edit, text::Decimal4 whenEmpty)
{
    return text::readDecimal4(edit->text(), numberCaption(edit), ruleOf(edit), whenEmpty);
}

text::Money cellMoney(const QTableWidgetItem *cell, const QString &caption, text::Money whenEmpty,
                      text::NumberRule rule)
{
    // A grid cell without an item comes as null and counts as blank.
    return cell ? text::readMoney(cell->text(), caption, whenEmpty, rule) : whenEmpty;
}

double cellNumber(const QTableWidgetItem *cell, const QString &caption, text::NumberRule rule,
                  double whenEmpty)
{
    return cell ? text::readNumber(cell->text(), caption, rule, whenEmpty) : whenEmpty;
}

std::optional<double> checkedCellNumber(const QTableWidgetItem *cell, const QString &caption,
                                        text::NumberRule rule)
{
    try {
        return cellNumber(cell, caption, rule);
    } catch (const text::NumberError &error) {
        dialogs::warning(QStringLiteral("Atenção"), error.text());
        return std::nullopt;
    }
}

bool checkNumberBoxes(QWidget *window)
{
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        // A box on a page of tabs not shown counts: what it holds is saved all the same.
        if (!isNumberBox(edit) || edit->isReadOnly() || !edit->isEnabled())
            continue;
        try {
            // The value is dropped; the read is made for the error it throws.
            boxNumber(edit);
        } catch (const text::NumberError &error) {
            dialogs::warning(QStringLiteral("Atenção"), error.text());
            edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void NumberBoxes::add(QLineEdit *box, const QString &caption, text::NumberRule rule)
{
    makeNumberBox(box, caption, rule);
    m_boxes.append(Box{box, nullptr, {}, false, false, {}});
}

void NumberBoxes::add(QLineEdit *box, const QString &caption, db::Dataset &dataset,
                      const QString &column, text::NumberRule rule)
{
    makeNumberBox(box, caption, rule);
    m_boxes.append(Box{box, &dataset, column, true, false, {}});
    // Only what the user types counts: the binding's own setText emits no textEdited.
    const int index = int(m_boxes.size()) - 1;
    // The lambda keeps an index because a later append may move the boxes in memory. It also keeps
    // this, so the NumberBoxes must stay at its address for as long as the box can be typed into.
    QObject::connect(box, &QLineEdit::textEdited, box, [this, index](const QString &text) {
        m_boxes[index].typed = true;
        m_boxes[index].text = text;
    });
}

const NumberBoxes::Box *NumberBoxes::find(const QLineEdit *edit) const
{
    for (const Box &box : m_boxes) {
        if (box.edit == edit)
            return &box;
    }
    return nullptr;
}

QString NumberBoxes::textOf(const QLineEdit *edit) const
{
    const Box *box = find(edit);
    // With "abc" typed and the field's "10,00" shown again, this still gives "abc".
    return box && box->bound && box->typed ? box->text : edit->text();
}

double NumberBoxes::read(const QLineEdit *edit, double whenEmpty) const
{
    return text::readNumber(textOf(edit), numberCaption(edit), ruleOf(edit), whenEmpty);
}

text::Money NumberBoxes::money(const QLineEdit *edit, text::Money whenEmpty) const
{
    text::NumberRule rule = ruleOf(edit);
    rule.decimals = 2;
    return text::readMoney(textOf(edit), numberCaption(edit), whenEmpty, rule);
}

bool NumberBoxes::check() const
{
    for (const Box &box : m_boxes) {
        // Visibility is asked relative to the window, so a window not shown yet doesn't hide its
        // boxes; a bound box is checked even when hidden.
        if (!box.bound && !box.edit->isVisibleTo(box.edit->window()))
            continue;
        // An untouched bound box is neither read nor stored, so the column keeps its value.
        if (box.bound && !box.typed)
            continue;
        try {
            const double value = read(box.edit);
            // Boxes that come before a refused one have already been stored when false is
            // returned.
            if (box.bound && box.dataset->isEditing())
                box.dataset->field(box.column).setValue(value);
        } catch (const text::NumberError &error) {
            dialogs::warning(QStringLiteral("Atenção"), error.text());
            box.edit->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void NumberBoxes::forget()
{
    // Without this, check() would write text typed for one record into the column of the next.
    for (Box &box : m_boxes) {
        box.typed = false;
        box.text.clear();
    }
}

} // namespace kd::ui
