#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The CSOSN search ("CSOSN | Localizar"), a member of the search windows. loc_sql:
// a code prefix.
class Tfrmxloc_csosn : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_csosn(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
