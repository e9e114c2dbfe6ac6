#pragma once

// "EMISSÃO DE NOTAS FISCAIS | Relatórios": the outgoing invoices of a period, or their items,
// narrowed by situation, movement, CFOP and (the invoice list only) customer. Every filter
// reaches the query as a bound value. It writes nothing: the header lines are in memory.

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

#include <QDate>

class QDateEdit;
class QLineEdit;

namespace kd::invoicing::printing {

class Tfrmlista_notasaida : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_notasaida(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                        QWidget *owner = nullptr);
    ~Tfrmlista_notasaida() override;

    static QString className() { return QStringLiteral("Tfrmlista_notasaida"); }

    QComboBox *combo_ordem() const { return m_combo_ordem; }
    QComboBox *combo_situacao() const { return m_combo_situacao; }
    QComboBox *combo_movimento() const { return m_combo_movimento; }
    QComboBox *combo_cliente() const { return m_combo_cliente; }
    QDateEdit *DateEdit1() const { return m_DateEdit1; }
    QDateEdit *DateEdit2() const { return m_DateEdit2; }
    QLineEdit *ecfop() const { return m_ecfop; }
    const report::RowSet &notas() const { return m_nota; }
    const report::RowSet &itens() const { return m_notaItem; }

    // Report 0, order 0, from the first day of the previous month to the last of this one.
    void FormShow(const QDate &today = QDate::currentDate());

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    Run prepareRun() override;

private:
    report::RowSet m_nota;
    report::RowSet m_notaItem;
    QComboBox *m_combo_ordem = nullptr;
    QComboBox *m_combo_situacao = nullptr;
    QComboBox *m_combo_movimento = nullptr;
    QComboBox *m_combo_cliente = nullptr;
    QDateEdit *m_DateEdit1 = nullptr;
    QDateEdit *m_DateEdit2 = nullptr;
    QLineEdit *m_ecfop = nullptr;
    bool m_shown = false;
};

} // namespace kd::invoicing::printing
