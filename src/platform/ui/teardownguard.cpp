#include "platform/ui/teardownguard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QWidget>

#include <typeinfo>

namespace kd::ui {

namespace {

// Remembers each window's class when it shows and when one of its boxes takes the focus.
// While a window is destroyed its dynamic class falls back to the Qt class whose destructor
// runs; the Qt classes that hide a window from their destructor are QDialog and QWidget. A
// window seen so from its hide on has its widgets silenced: their signals would reach the
// window's handlers (or lambdas holding its `this`), and their focus changes its filters.
class TeardownGuard final : public QObject
{
public:
    static constexpr const char *kName = "kdTeardownGuard";

    explicit TeardownGuard(QObject *parent)
        : QObject(parent)
    {
        setObjectName(kName);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool focusLeaves = type == QEvent::FocusOut || type == QEvent::FocusAboutToChange;
        if (!focusLeaves && type != QEvent::FocusIn && type != QEvent::Show
            && type != QEvent::Hide)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (type == QEvent::Show && !widget->isWindow())
            return false;
        QWidget *window = widget->window();
        if (type == QEvent::FocusIn || type == QEvent::Show) {
            remember(window);
            return false;
        }
        if (!tornDown(window))
            return false;
        silence(window);
        return focusLeaves;
    }

private:
    struct Known
    {
        const std::type_info *cls = nullptr;
        bool silenced = false;
    };

    void remember(QWidget *window)
    {
        const std::type_info *now = &typeid(*window);
        auto it = m_known.find(window);
        if (it == m_known.end()) {
            m_known.insert(window, {now, false});
            connect(window, &QObject::destroyed, this,
                    [this](QObject *gone) { m_known.remove(gone); });
        } else if (!it->silenced) {
            it->cls = now;
        }
    }

    bool tornDown(QWidget *window) const
    {
        const auto it = m_known.constFind(window);
        if (it == m_known.cend())
            return false;
        const std::type_info &now = typeid(*window);
        return *it->cls != now && (now == typeid(QDialog) || now == typeid(QWidget));
    }

    void silence(QWidget *window)
    {
        Known &known = m_known[window];
        if (known.silenced)
            return;
        known.silenced = true;
        // They go with the window: nobody is left to hear them.
        for (QWidget *w : window->findChildren<QWidget *>())
            w->blockSignals(true);
    }

    QHash<const QObject *, Known> m_known;
};

} // namespace

void installTeardownGuard(QApplication &app)
{
    if (app.findChild<QObject *>(QLatin1String(TeardownGuard::kName), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new TeardownGuard(&app));
}

} // namespace kd::ui
