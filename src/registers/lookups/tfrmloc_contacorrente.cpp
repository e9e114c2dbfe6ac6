/*
 * Ties the data module's `qrcontacorrente` dataset to a three-column grid searched by account,
 * leaving the behaviour to the base class.
 */
#include "registers/lookups/tfrmloc_contacorrente.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

Tfrmloc_contacorrente::Tfrmloc_contacorrente(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrcontacorrente")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_contacorrente"));
}

ui::LocateSpec Tfrmloc_contacorrente::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("CONTA CORRENTE | Localizar");
    // This field is also the first grid column below, so the text being searched is visible on
    // each row.
    spec.searchColumn = QStringLiteral("CONTA");
    spec.columns = {
        {QStringLiteral("CONTA"), 15, QStringLiteral("Conta")},
        {QStringLiteral("AGENCIA"), 10, QStringLiteral("Agência")},
        {QStringLiteral("TITULAR"), 30, QStringLiteral("Titular")},
    };
    spec.alternateColor = QColor(248, 248, 248);
    return spec;
}

} // namespace kd::lookups
