#pragma once

#include <functional>

namespace kd::lookups {
class ReportServices;
}

namespace kd::ui {
class FormRegistry;
class RegisterServices;
}

namespace kd::partners {

// Where the supplier windows find the frame's services when one is created (they exist
// only after the forms are registered).
struct SupplierFormServices
{
    std::function<ui::RegisterServices *()> registers;
    std::function<lookups::ReportServices *()> reports;
};

// Registers the supplier windows by class name: Tfrmfornecedor, Tfrmfornecedor_compras and
// Tfrmlista_fornecedor2 (the supplier look-ups Tfrmxloc_fornecedor and TfrmLoc_fornecedor
// are the look-up family's). They work on Tfrmmodulo::current() and free themselves on
// close; none is created while the data module or its services are missing.
void registerSupplierForms(ui::FormRegistry &forms, SupplierFormServices services);

} // namespace kd::partners
