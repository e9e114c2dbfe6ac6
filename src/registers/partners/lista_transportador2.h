#pragma once

// The carrier list "TRANSPORTADORES | Relatórios": relation and registration card of the
// carriers (c000010) that have a name, all of them or the one picked, by name or by code.

#include "registers/lookups/reportwindow.h"

namespace kd::partners {

class Tfrmlista_transportador2 : public lookups::RegisterListWindow
{
    Q_OBJECT

public:
    Tfrmlista_transportador2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                             QWidget *owner = nullptr);

    static lookups::RegisterListSpec listSpec();

    QComboBox *combo_transportador() const { return filterList(); }
};

} // namespace kd::partners
