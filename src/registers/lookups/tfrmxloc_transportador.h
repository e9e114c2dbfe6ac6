#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The carrier search ("TRANSPORTADOR | Localizar"), a member of the search windows. loc_sql:
// not read.
class Tfrmxloc_transportador : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_transportador(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
