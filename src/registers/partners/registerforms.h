#pragma once

#include <functional>

namespace kd::ui {
class FormRegistry;
class RegisterServices;
}

namespace kd::partners {

// The frame's services for register windows, found when a window is created (the data
// module and the access control exist only after the forms are registered).
using ServicesSource = std::function<ui::RegisterServices *()>;

// Registers the windows of the partner registers by class name (Tfrmcliente). They work
// on Tfrmmodulo::current(); a register window is not created while there is no data
// module or no services. The customer look-ups are registered with the other look-ups.
void registerForms(ui::FormRegistry &forms, ServicesSource services);
void registerForms(ui::FormRegistry &forms);

// Where the one-argument registerForms finds the services (app/ sets it once).
void setServicesSource(ServicesSource services);

} // namespace kd::partners
