/*
 * Keeps a list of number boxes and, for bound ones, the text the user last typed, collected
 * through textEdited. read() turns a box into a number, check() runs read() over the list before a
 * save, and forget() drops the typed texts so that old input is not stored into another record.
 */
#include "catalogue/product/numberboxes.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"

#include <QLineEdit>

namespace kd::catalogue {

void NumberBoxes::add(QLineEdit *box, const QString &caption)
{
    m_boxes.append(Box{box, caption, nullptr, {}, false, false, {}});
}

void NumberBoxes::add(QLineEdit *box, const QString &caption, db::Dataset &dataset,
                      const QString &column)
{
    m_boxes.append(Box{box, caption, &dataset, column, true, false, {}});
    // Only what the user types counts: the binding's own setText emits no textEdited.
    const int index = int(m_boxes.size()) - 1;
    // The index is captured because a pointer into the list would dangle when a later add()
    // reallocates it. The captured this means the object must stay in place while the box can
    // still be edited.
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

double NumberBoxes::read(const QLineEdit *edit, double whenEmpty) const
{
    const Box *box = find(edit);
    const QString caption = box ? box->caption : edit->objectName();
    const QString text = box && box->bound && box->typed ? box->text : edit->text();
    return text::readNumber(text, caption, whenEmpty);
}

bool NumberBoxes::check() const
{
    for (const Box &box : m_boxes) {
        // isVisibleTo() ignores whether the window itself is shown, so only boxes hidden inside it
        // are skipped.
        if (!box.bound && !box.edit->isVisibleTo(box.edit->window()))
            continue;
        if (box.bound && !box.typed)
            continue;
        try {
            // A bound box the user has blanked reads as 0 and is stored as 0. Boxes before a
            // refused one have already been stored.
            const double value = read(box.edit);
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
    for (Box &box : m_boxes) {
        box.typed = false;
        box.text.clear();
    }
}

} // namespace kd::catalogue
