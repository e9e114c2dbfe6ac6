#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables {

// The finance-company search ("FINANCEIRA | Localizar") over the c000013 rows with
// FINANCEIRA = 1; it opens empty and lists nothing for an empty text. The choice goes back
// as loc_retorno1 NUMERO, 2 BANCO, 3 RESSARCIMENTO, 4 PRAZO.
class Tfrmxloc_financeira : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_financeira(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::receivables
