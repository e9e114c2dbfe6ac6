#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::serviceorders {

// The service search ("SERVIÇOS | Localizar"): empty until something is typed; hands back
// CODIGO, SERVICO and VALOR, and a close without a choice empties all three. "F2 | Cadastrar"
// opens the services register when the opener gives it one (the registry's look-up does).
class Tfrmxloc_servico : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_servico(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::serviceorders
