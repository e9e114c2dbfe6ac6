#pragma once

// The employee list "FUNCIONÁRIOS | Relatórios": relation and registration card.

#include "registers/lookups/reportwindow.h"

namespace kd::lookups {

class Tfrmlista_funcionario2 : public RegisterListWindow
{
    Q_OBJECT

public:
    Tfrmlista_funcionario2(frame::Tfrmmodulo &modulo, ReportServices &services,
                           QWidget *owner = nullptr);

    static RegisterListSpec listSpec();

    QComboBox *combo_funcionario() const { return filterList(); }
    // The report component; its records are read by the templates as "fsfuncionario".
    report::Report &fxfuncionario() { return report(); }
};

} // namespace kd::lookups
