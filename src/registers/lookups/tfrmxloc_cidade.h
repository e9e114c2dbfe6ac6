#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The city search ("CIDADES | Localizar"), a member of the search windows. loc_sql:
// a name prefix: the cities whose name begins with it.
class Tfrmxloc_cidade : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_cidade(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
