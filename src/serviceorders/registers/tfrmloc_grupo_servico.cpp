/*
 * Binds the shared locate window to the module's own qrgrupo_servico, searched by GRUPO, so the
 * choice needs no return value: escolherGrupo in the service register reads the row on which that
 * dataset stands after exec.
 */
#include "serviceorders/registers/tfrmloc_grupo_servico.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::serviceorders {

Tfrmloc_grupo_servico::Tfrmloc_grupo_servico(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrgrupo_servico")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_grupo_servico"));
}

ui::LocateSpec Tfrmloc_grupo_servico::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("SERVIÇOS | Localizar Grupo");
    spec.searchColumn = QStringLiteral("GRUPO");
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
        {QStringLiteral("GRUPO"), 30, QStringLiteral("Grupo")},
    };
    return spec;
}

} // namespace kd::serviceorders
