#include "platform/ui/datebox.h"

#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/ui/numberboxes.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace kd::ui {

namespace {

// The first day a calendar offers: earlier years are a database's placeholders.
const QDate kFirstDay(1900, 1, 1);

} // namespace

QDate readTypedDate(const QString &typed, const QString &caption)
{
    const QString bare = typed.trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    if (digits.match(bare).hasMatch()) {
        const QDate read = text::parseDate(bare.left(2) + QLatin1Char('/') + bare.mid(2, 2)
                                           + QLatin1Char('/') + bare.mid(4));
        if (!read.isValid())
            throw text::DateError(caption, bare);
        return read;
    }
    return text::readDate(bare, caption);
}

bool readTypedPeriod(QLineEdit *from, QLineEdit *to, const QString &caption, QDate *first,
                     QDate *last)
{
    for (QLineEdit *box : {from, to}) {
        try {
            *(box == from ? first : last) = readTypedDate(box->text(), caption);
        } catch (const text::DateError &error) {
            dialogs::warning(QStringLiteral("Atenção"), error.text());
            box->setFocus();
            return false;
        }
    }
    return true;
}

DateBox::DateBox(const QString &caption, QWidget *parent)
    : QLineEdit(parent)
    , m_caption(caption)
{
    // Digits and separators only, a few more than a date takes: an extra digit stays to be
    // refused rather than dropped.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9/ ]{0,12}")), this));
    // Entering the box selects what it holds (today's date a window puts there, or the stored
    // one), so a date typed after a click or a jump replaces it instead of joining it.
    selectOnEntry(this);
    QAction *open = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                              QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("calendario"));
    open->setToolTip(QStringLiteral("Calendário (F4)"));
    connect(open, &QAction::triggered, this, &DateBox::showCalendar);
    // A date typed without separators is shown with them once it is read.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        try {
            const QDate typed = date();
            if (typed.isValid() && text() != text::formatDate(typed))
                setText(text::formatDate(typed));
        } catch (const text::DateError &) {
            // Kept as typed for the window's refusal.
        }
    });
    setMaxLength(12);
}

void DateBox::setDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1900)
        clear();
    else
        setText(text::formatDate(date));
}

QDate DateBox::date() const
{
    return readTypedDate(text(), m_caption);
}

bool DateBox::isBlank() const
{
    QString typed = text();
    typed.remove(QLatin1Char('/'));
    return typed.trimmed().isEmpty();
}

bool DateBox::isDateOrBlank() const
{
    try {
        date();
    } catch (const text::DateError &) {
        return false;
    }
    return true;
}

void DateBox::showCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_calendar->setMinimumDate(kFirstDay);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &chosen) {
            closeCalendar();
            setDate(chosen);
            emit editingFinished();
        });
        connect(m_calendar, &QCalendarWidget::clicked, m_calendar, &QCalendarWidget::activated);
        // Esc closes it and leaves the date as it was; its grid would take the key first.
        const auto keys = m_calendar->findChildren<QWidget *>();
        m_calendar->installEventFilter(this);
        for (QWidget *child : keys)
            child->installEventFilter(this);
    }
    QDate shown;
    try {
        shown = date();
    } catch (const text::DateError &) {
    }
    if (!shown.isValid() || shown < kFirstDay)
        shown = QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateBox::closeCalendar()
{
    m_calendar->hide();
    // The window the box is in takes the keys again, its shortcuts with them.
    window()->activateWindow();
    setFocus(Qt::PopupFocusReason);
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (m_calendar && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        closeCalendar();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kd::ui

namespace kd::ui {

bool checkDateBoxes(QWidget *window)
{
    for (DateBox *box : window->findChildren<DateBox *>()) {
        if (box->isReadOnly() || !box->isEnabled())
            continue;
        try {
            box->date();
        } catch (const text::DateError &error) {
            dialogs::warning(QStringLiteral("Atenção"), error.text());
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool checkRequiredDates(std::initializer_list<DateBox *> boxes)
{
    for (DateBox *box : boxes) {
        QString refusal;
        try {
            if (box->isBlank())
                refusal = QStringLiteral("Informe a data em \"%1\"!").arg(box->caption());
            else
                box->date();
        } catch (const text::DateError &error) {
            refusal = error.text();
        }
        if (!refusal.isEmpty()) {
            dialogs::warning(QStringLiteral("Atenção"), refusal);
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

} // namespace kd::ui
