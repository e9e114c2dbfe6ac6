/*
 * Shows the shared `qrfunci` dataset in the base locate window by code and name, searched by name.
 */
#include "registers/lookups/tfrmloc_funci.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

// `modulo` serves only to look up the dataset and is not stored here; the rate picker keeps it
// because it needs a second dataset later.
Tfrmloc_funci::Tfrmloc_funci(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrfunci")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_funci"));
}

ui::LocateSpec Tfrmloc_funci::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("FUNCIONÁRIO | Localizar...");
    spec.searchColumn = QStringLiteral("NOME");
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
        {QStringLiteral("NOME"), 50, QStringLiteral("Nome")},
    };
    return spec;
}

} // namespace kd::lookups
