#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The company search ("EMPRESA | Localizar"), a member of the search windows. loc_sql:
// a company name prefix.
class Tfrmxloc_empresa : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_empresa(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
