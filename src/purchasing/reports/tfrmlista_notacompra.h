#pragma once

// "NOTA DE ENTRADA | Relatórios": four reports over the purchase notes of a period: the
// notes (the only one narrowed by the CFOP field), the notes with their items, the purchases
// per product (by the items' own date) and the entry register per rate, CST and CFOP.

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

#include <QDate>

class QDateEdit;
class QLineEdit;

namespace kd::purchasing::reports {

class Tfrmlista_notacompra : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_notacompra(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                         QWidget *owner = nullptr);
    ~Tfrmlista_notacompra() override;

    static QString className() { return QStringLiteral("Tfrmlista_notacompra"); }

    QComboBox *combo_ordem() const { return m_combo_ordem; }
    QDateEdit *DateEdit1() const { return m_DateEdit1; }
    QDateEdit *DateEdit2() const { return m_DateEdit2; }
    QLineEdit *ecfop() const { return m_ecfop; }

    // The show: report 0, order 0, the first day of the previous month to the last day of
    // the current one.
    void FormShow(const QDate &today = QDate::currentDate());

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    Run prepareRun() override;

private:
    report::RowSet m_nota;
    report::RowSet m_notaItem;
    report::RowSet m_compraProduto;
    report::RowSet m_entrada;
    QComboBox *m_combo_ordem = nullptr;
    QDateEdit *m_DateEdit1 = nullptr;
    QDateEdit *m_DateEdit2 = nullptr;
    QLineEdit *m_ecfop = nullptr;
    bool m_shown = false;
};

} // namespace kd::purchasing::reports
