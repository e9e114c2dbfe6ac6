#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The fiscal document model search ("MODELO DE DOCUMENTOS | Localizar"), a member of the search windows. loc_sql:
// a model prefix.
class Tfrmxloc_modelo : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_modelo(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::lookups
