/*
 * Puts the shared `qrsetor` dataset behind a locate window searched by sector name; it overrides
 * no prepare(), so this class itself neither opens nor sorts the rows.
 */
#include "registers/lookups/tfrmloc_setor.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

Tfrmloc_setor::Tfrmloc_setor(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrsetor")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_setor"));
}

ui::LocateSpec Tfrmloc_setor::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Localizar Setor");
    spec.searchColumn = QStringLiteral("SETOR");
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
        {QStringLiteral("SETOR"), 40, QStringLiteral("Setor")},
    };
    return spec;
}

} // namespace kd::lookups
