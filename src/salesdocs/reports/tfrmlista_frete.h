#pragma once

// "FRETE | Relatórios": the freight of the active sales of a period that name a carrier and
// a vehicle, per vehicle or per carrier (driver).

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

namespace kd::salesdocs::reports {

class Tfrmlista_frete : public lookups::ReportWindow
{
    Q_OBJECT

public:
    Tfrmlista_frete(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                    QWidget *owner = nullptr);
    ~Tfrmlista_frete() override;

    static QString className() { return QStringLiteral("Tfrmlista_frete"); }

    QComboBox *combo_veiculo() const { return m_veiculo; }
    QComboBox *combo_transportador() const { return m_transportador; }
    const report::RowSet &rows() const { return m_rows; }

    // "RELAÇÃO POR VEÍCULO", both lists "TODOS", the first day of the previous month to the
    // last day of the current one.
    void FormShow(const QDate &today = QDate::currentDate());

protected:
    Run prepareRun() override;

private:
    report::RowSet m_rows;
    QComboBox *m_veiculo = nullptr;
    QComboBox *m_transportador = nullptr;
};

} // namespace kd::salesdocs::reports
