/*
 * Colours an edit field's background while it holds the focus. installFocusColors walks the
 * widgets under a root once and gives each edit field its own filter, which saves the palette on
 * entry and restores it on exit. Fields created later need a call of their own.
 */
#include "platform/ui/focuscolor.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kd::ui {

namespace {

const char kInstalledProperty[] = "kd_focus_color";

class FocusColorFilter : public QObject
{
public:
    explicit FocusColorFilter(QWidget *field)
        : QObject(field)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *field = static_cast<QWidget *>(watched);
        // Without m_painted, a second FocusIn would save the painted palette as the field's own,
        // and the colour would stay after the focus left.
        if (event->type() == QEvent::FocusIn && !m_painted) {
            m_saved = field->palette();
            QPalette painted = m_saved;
            painted.setColor(QPalette::Base, focusColor());
            field->setPalette(painted);
            m_painted = true;
        } else if (event->type() == QEvent::FocusOut && m_painted) {
            // Restores the whole palette, so one set on the field during the focus is lost.
            field->setPalette(m_saved);
            m_painted = false;
        }
        // The field still has to handle its own focus event.
        return false;
    }

private:
    QPalette m_saved;
    bool m_painted = false;
};

} // namespace

QColor focusColor()
{
    return QColor(248, 250, 160);
}

void installFocusColor(QWidget *field)
{
    if (!field || field->property(kInstalledProperty).toBool())
        return;
    // The mark sits on the field itself, so a later call finds it whoever made the first.
    field->setProperty(kInstalledProperty, true);
    field->installEventFilter(new FocusColorFilter(field));
}

void installFocusColors(QWidget *root)
{
    if (!root)
        return;
    // Searches at every depth, but root itself is not among the results.
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // The line edit inside a combo or spin box belongs to its owner.
        if (qobject_cast<QLineEdit *>(widget) && widget->parentWidget()
            && (qobject_cast<QComboBox *>(widget->parentWidget())
                || qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))) {
            continue;
        }
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QTextEdit *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget)) {
            installFocusColor(widget);
        }
    }
}

} // namespace kd::ui
