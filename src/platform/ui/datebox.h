#pragma once

// The one box for typed dates.
//
//   auto *box = new ui::DateBox(QStringLiteral("Emissão:"), parent);
//   box->setDate(QDate());          // shows empty, never a placeholder year
//   QDate d = box->date();          // null when blank; throws text::DateError naming "Emissão:"
//
// The box takes "dd/mm/yyyy" typed with or without its separators ("15032027"); what is typed
// is kept as typed, so an impossible day ("31/02/2025") or a year of five digits is refused
// when read, never cut to the month's last day or to four digits, and never emptied. Leaving
// the box writes a date read without separators back with them. Its calendar (the button at
// its end, or F4) opens at the box's date, or today, and shows no year before 1900.
// A window catches text::DateError (a kd::Error) and shows its text: nothing is saved.

#include <QDate>
#include <QLineEdit>
#include <QString>

#include <initializer_list>

class QCalendarWidget;

namespace kd::ui {

class DateBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateBox(const QString &caption, QWidget *parent = nullptr);

    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }

    // An invalid or null date, or one before 1900 (a database's placeholder), shows empty.
    void setDate(const QDate &date);
    // The typed date, a null one for a blank box. Throws text::DateError.
    QDate date() const;
    bool isBlank() const;
    // Blank or a real date: what a window's own check takes when the box is left.
    bool isDateOrBlank() const;

    // The calendar over the box; a date chosen in it is written as typed and left.
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void closeCalendar();

    QString m_caption;
    QCalendarWidget *m_calendar = nullptr; // a child of the box
};

} // namespace kd::ui

namespace kd::ui {

// What a date box reads from `typed` (a grid's cell, a search's text): a null date when blank.
// Throws text::DateError naming `caption`.
QDate readTypedDate(const QString &typed, const QString &caption);

// A period typed in two boxes as the date box reads them (a blank end is no limit, a null
// date); a date that cannot be is refused ("Atenção", naming `caption`), its box takes the
// focus, and false is answered.
bool readTypedPeriod(QLineEdit *from, QLineEdit *to, const QString &caption, QDate *first,
                     QDate *last);

// Before a save: every date box of the window that is editable reads; the first refusal is
// shown ("Atenção", naming its caption), its box takes the focus, and false is answered.
bool checkDateBoxes(QWidget *window);

// Before a save of dates that must be there: a blank box is refused as an impossible one is,
// by its caption ("Informe a data em \"Vencimento:\"!"), and takes the focus.
bool checkRequiredDates(std::initializer_list<DateBox *> boxes);

} // namespace kd::ui
