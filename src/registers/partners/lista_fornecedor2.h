#pragma once

// The supplier list "FORNECEDOR | Relatórios": relation and registration card.

#include "registers/lookups/reportwindow.h"

namespace kd::partners {

class Tfrmlista_fornecedor2 : public lookups::RegisterListWindow
{
    Q_OBJECT

public:
    Tfrmlista_fornecedor2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                          QWidget *owner = nullptr);

    static lookups::RegisterListSpec listSpec();

    QComboBox *combo_fornecedor() const { return filterList(); }
    // The report component; its records are read by the templates as "fsfornecedor".
    report::Report &fxfornecedor() { return report(); }
};

} // namespace kd::partners
