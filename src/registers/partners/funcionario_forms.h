#pragma once

// Registers the carrier and employee windows by class name: Tfrmtransportador,
// Tfrmfuncionario and, given the report services, Tfrmlista_transportador2. Their look-ups
// and the employee list are registered with the other look-ups and lists.

#include "registers/partners/registerforms.h"

namespace kd::lookups {
class ReportServices;
}

namespace kd::partners {

// The register windows work on Tfrmmodulo::current() and are not created while there is no
// data module or no services; every window frees itself on close. reports outlives the
// registry's use; without it the carrier list is not registered.
void registerCarrierEmployeeForms(ui::FormRegistry &forms, ServicesSource services,
                                  lookups::ReportServices *reports);

} // namespace kd::partners
