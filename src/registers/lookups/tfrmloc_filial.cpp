/*
 * Offers the branches of the shared `qrFilial` dataset as a plain two-column list; it names no
 * search column, so that setting keeps its ui::LocateSpec default, unlike in the customer and
 * supplier windows.
 */
#include "registers/lookups/tfrmloc_filial.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

Tfrmloc_filial::Tfrmloc_filial(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrFilial")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_filial"));
}

ui::LocateSpec Tfrmloc_filial::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Localizar Filial");
    spec.columns = {
        {QStringLiteral("CODIGO"), 7, QStringLiteral("Código")},
        {QStringLiteral("FILIAL"), 37, QStringLiteral("Nome da Empresa")},
    };
    return spec;
}

} // namespace kd::lookups
