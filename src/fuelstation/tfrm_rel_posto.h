#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::fuelstation {

// "Posto | Relatórios": the lists of tanks, pumps and nozzles and the shift closings of a
// period, previewed or exported to a spreadsheet.
class Tfrm_rel_posto : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        // Where "rel" lies; empty: the program folder.
        QString programFolder;
        // Shows the prepared report; empty: a modal preview.
        std::function<void(report::Report &)> preview;
    };

    Tfrm_rel_posto(frame::Tfrmmodulo &modulo, Services services, QWidget *owner = nullptr);

    void cb_relChange();
    // "Visualizar" (excel false) and "Exportar para Excel"; false when nothing was shown or
    // written (the message was shown).
    bool btn_ImprimirClick(bool excel);

private:
    frame::Tfrmmodulo &m_modulo;
    Services m_services;
    QComboBox *m_rel = nullptr;
    QGroupBox *m_periodo = nullptr;
    QDateEdit *m_inicial = nullptr;
    QDateEdit *m_final = nullptr;
};

} // namespace kd::fuelstation
