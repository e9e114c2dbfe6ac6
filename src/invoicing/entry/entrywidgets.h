#pragma once

// Small pieces the NF-e windows share: number fields that take "1500,50", the display
// masks, Enter moving on like Tab, and a labelled row of a form.

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace kd::invoicing {

// "#####0.00" and friends, in Brazilian separators.
QString money2(double v);
QString quantity3(double v);
QString percent2(double v);

// The number typed in a field ("1500,50", "1.500,50", "%" and blanks passed over); 0 when
// it holds none.
double numberIn(const QLineEdit *edit);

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

} // namespace kd::invoicing
