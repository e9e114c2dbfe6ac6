#pragma once

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables {

// The agreement search ("CONVENIO | Localizar"). loc_sql: the beginning of a name; the
// choice goes back as loc_retorno1 CODIGO, 2 NOME, 3 DIA_FECHAMENTO, 4 CNPJ.
class Tfrmxloc_convenio : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_convenio(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::receivables
