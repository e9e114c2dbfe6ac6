#pragma once

// The payment-form search ("ADMIN CARTAO | Localizar"): every payment form, searched by
// name or number; the chosen one goes back in loc_retorno1 (code) and loc_retorno2 (name).

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cards {

class Tfrmxloc_admin_cartao : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_admin_cartao(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::cards
