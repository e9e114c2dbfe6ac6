#pragma once

// The one box for typed dates.
//
//   auto *box = new ui::DateBox(QStringLiteral("Emissão:"), parent);
//   box->setDate(QDate());          // shows empty, never a placeholder year
//   QDate d = box->date();          // null when blank; throws text::DateError naming "Emissão:"
//
// The box takes "dd/mm/yyyy" through an input mask; an impossible day ("31/02/2025") is
// refused when read, never cut to the month's last day. A window catches text::DateError (a
// kd::Error) and shows its text: nothing is saved.

#include <QDate>
#include <QLineEdit>
#include <QString>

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

private:
    QString m_caption;
};

} // namespace kd::ui
