/*
 * Presents the shared `qrregiao` dataset in the base locate window as code and region name.
 */
#include "registers/lookups/tfrmloc_regiao.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

Tfrmloc_regiao::Tfrmloc_regiao(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrregiao")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_regiao"));
}

ui::LocateSpec Tfrmloc_regiao::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Localizar Região");
    // The same field name appears again among the grid columns below, so a renamed field has to be
    // changed in both places.
    spec.searchColumn = QStringLiteral("REGIAO");
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
        {QStringLiteral("REGIAO"), 40, QStringLiteral("Região")},
    };
    return spec;
}

} // namespace kd::lookups
