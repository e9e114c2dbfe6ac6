#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The CFOP search ("CFOP | Localizar"), a member of the search windows. loc_sql:
// the kind of operation (TIPO): "1", "2" ... or " = 1"; " is not null " for every kind; anything else lists nothing.
class Tfrmxloc_cfop : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_cfop(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
