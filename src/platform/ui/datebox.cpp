#include "platform/ui/datebox.h"

#include "platform/text/dates.h"

namespace kd::ui {

DateBox::DateBox(const QString &caption, QWidget *parent)
    : QLineEdit(parent)
    , m_caption(caption)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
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
    QString typed = text();
    typed.remove(QLatin1Char('_'));
    return text::readDate(typed, m_caption);
}

bool DateBox::isBlank() const
{
    QString typed = text();
    typed.remove(QLatin1Char('_')).remove(QLatin1Char('/'));
    return typed.trimmed().isEmpty();
}

} // namespace kd::ui
