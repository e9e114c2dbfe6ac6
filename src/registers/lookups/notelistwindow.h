#pragma once

// The report window over the notes of a period, as the outgoing and the purchase invoice lists
// share it: the report list, combo_ordem, and above the filters the period (DateEdit1 to
// DateEdit2) with the CFOP field (ecfop) under it; Enter in a field moves to the next one.
// Each list adds its own filters, then finishWindow(), and its run.

#include "registers/lookups/reportwindow.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QLineEdit;

namespace kd::lookups {

class NoteListWindow : public ReportWindow
{
    Q_OBJECT

public:
    // What tells the lists apart when the window is built.
    struct Shape
    {
        QString caption;
        QStringList reports; // combo_relatorio
        QStringList orders;  // combo_ordem
        QString periodJoin;  // the label between the two dates
        int height = 0;
    };

    NoteListWindow(frame::Tfrmmodulo &modulo, ReportServices &services, const Shape &shape,
                   QWidget *owner = nullptr);
    ~NoteListWindow() override;

    QComboBox *combo_ordem() const { return m_combo_ordem; }
    // This window's own period pair; ReportWindow::addPeriod() is not used here.
    QDateEdit *DateEdit1() const { return m_DateEdit1; }
    QDateEdit *DateEdit2() const { return m_DateEdit2; }
    QLineEdit *ecfop() const { return m_ecfop; }

    // Report 0, order 0, from the first day of the previous month to the last of this one.
    void FormShow(const QDate &today = QDate::currentDate());

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // After the list's own filters, so that Enter and Tab reach them first: the period and the
    // CFOP field, Enter moving on in the report list, the order and the dates; the size.
    void finishWindow();
    // Enter in these fields moves to the next one too.
    void moveOnEnter(std::initializer_list<QWidget *> fields);
    // The period's days as the header prints them ("dd/MM/yyyy").
    QString firstDay() const;
    QString lastDay() const;
    // Header lines 6 and 7: "CFOP: " with the code typed, "PERIODO: " with the period.
    void setCfopAndPeriodLines();

private:
    Shape m_shape;
    QComboBox *m_combo_ordem = nullptr;
    QDateEdit *m_DateEdit1 = nullptr;
    QDateEdit *m_DateEdit2 = nullptr;
    QLineEdit *m_ecfop = nullptr;
    bool m_shown = false;
};

} // namespace kd::lookups
