#pragma once

// Small pieces the NF-e windows share: number fields that take "1500,50", the display
// masks, Enter moving on like Tab, and a labelled row of a form.

#include "platform/text/numberformat.h"

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame
namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {

// "#####0.00" and friends, in Brazilian separators.
QString money2(double v);
QString quantity3(double v);
QString percent2(double v);

// The number typed in a number box (ui::makeNumberBox: "1500,50", "1.500,50", "1500.50",
// "%" and blanks passed over); 0 for a blank box. Throws text::NumberError naming the box's
// caption for anything else, and for a negative where its rule takes none.
double numberIn(const QLineEdit *edit);

// A refusal of what was typed, shown as "Atenção".
void showRefusal(const QString &message);
// Runs `work`; a typed number it refuses is shown and the rest of it does not happen.
template<class Work>
void refusingTyped(Work &&work)
{
    try {
        work();
    } catch (const text::NumberError &refused) {
        showRefusal(refused.text());
    }
}
// Runs `work` while a field is worked out as it is left: a box that holds no number leaves
// the figures as they are, for the save to refuse by its caption.
template<class Work>
void whileTyping(Work &&work)
{
    try {
        work();
    } catch (const text::NumberError &) {
    }
}

// `work` of `window` run when `edit` is left (or Enter pressed in it, with `onEnter`), through
// whileTyping.
template<class Window, class Member>
void workOnLeave(QLineEdit *edit, Window *window, Member work, bool onEnter = false)
{
    const auto run = [window, work] { whileTyping([window, work] { (window->*work)(); }); };
    if (onEnter)
        QObject::connect(edit, &QLineEdit::returnPressed, window, run);
    else
        QObject::connect(edit, &QLineEdit::editingFinished, window, run);
}

// Enter and Return in a field of the window move the focus on like Tab, except in the
// widgets that keep them: multi-line texts, grids, buttons and fields whose property
// kOwnEnter is true (they act on Enter themselves, through returnPressed).
inline constexpr const char *kOwnEnter = "kdOwnEnter";
class EnterAsTab : public QObject
{
    Q_OBJECT
public:
    explicit EnterAsTab(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};

// One EnterAsTab for the window, on each of its line edits, lists and date fields, and the
// focus colour on every field.
void installEnterAsTab(QWidget *window);

// A line edit with its objectName, read-only when asked.
QLineEdit *namedEdit(QWidget *parent, const char *name, bool readOnly = false);

// The fiscal models: the look-up over them hands back the chosen model's Sintegra code
// (empty when none was chosen); a model's kind is the SIGLA of its row (invalid when there
// is no row of that code).
QString chooseFiscalModel(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, QWidget *owner);
QVariant fiscalModelKind(frame::Tfrmmodulo &modulo, const QString &modelo);

} // namespace kd::invoicing
