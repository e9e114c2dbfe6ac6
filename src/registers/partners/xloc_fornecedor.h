#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::partners {

// The supplier search "FORNECEDOR | Localizar": c000009 by name, code, CPF/CNPJ or trade
// name, anywhere in the column unless "INÍCIO" is chosen; the choice goes back in
// loc_retorno1 (code) and loc_retorno2 (name). A caller that wants a list at show gives a
// filter (setFilter) in place of statement text; the search text is always bound.
class Tfrmxloc_fornecedor : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_fornecedor(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::partners
