#include "registers/companies/registerforms.h"

#include "platform/ui/formregistry.h"
#include "registers/companies/tfrmempresa.h"

namespace kd::companies {

void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo,
                   ui::RegisterServices &services, const BranchMode &mode)
{
    forms.add(QStringLiteral("Tfrmempresa"), [&modulo, &services, mode](QWidget *owner) {
        auto *form = new Tfrmempresa(services, modulo, mode, owner);
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
}

} // namespace kd::companies
