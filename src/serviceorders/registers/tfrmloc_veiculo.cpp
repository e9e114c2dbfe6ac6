/*
 * Builds a locate window on the module's qrveiculo, searched by NOME and listing code, name and
 * plate. The window keeps no result of its own: the choice is the row on which the dataset stands
 * when it closes.
 */
#include "serviceorders/registers/tfrmloc_veiculo.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::serviceorders {

Tfrmloc_veiculo::Tfrmloc_veiculo(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrveiculo")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_veiculo"));
}

ui::LocateSpec Tfrmloc_veiculo::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Localizar Veículo");
    spec.searchColumn = QStringLiteral("NOME");
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
        {QStringLiteral("NOME"), 20, QStringLiteral("VEÍCULO")},
        {QStringLiteral("PLACA"), 10, QStringLiteral("PLACA")},
    };
    return spec;
}

} // namespace kd::serviceorders
