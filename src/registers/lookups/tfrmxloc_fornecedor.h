#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The supplier search ("FORNECEDOR | Localizar"), a member of the search windows. loc_sql:
// a filter set with setFilter (in place of a statement).
class Tfrmxloc_fornecedor : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_fornecedor(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
