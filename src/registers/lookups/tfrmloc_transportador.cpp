/*
 * Lists the carriers for the caller to choose from and, unlike the plain locate windows, resets
 * its dataset in prepare(), so that a statement left in the shared `qrtransportador` does not
 * limit the list.
 */
#include "registers/lookups/tfrmloc_transportador.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

Tfrmloc_transportador::Tfrmloc_transportador(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrtransportador")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_transportador"));
}

ui::LocateSpec Tfrmloc_transportador::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Localizar Transportador");
    spec.searchColumn = QStringLiteral("NOME");
    spec.columns = {
        {QStringLiteral("CODIGO"), 7, QStringLiteral("Código")},
        {QStringLiteral("NOME"), 54, QStringLiteral("Nome")},
    };
    spec.registerCaption = QStringLiteral("F2 | Cadastrar");
    return spec;
}

void Tfrmloc_transportador::prepare()
{
    // Reopened over the whole table, in name order.
    db::Dataset &carriers = dataset();
    // Closed before the statement is replaced, since the open rows belong to the old one; nothing
    // here puts the old statement back afterwards.
    carriers.close();
    carriers.setSql(QStringLiteral("select * from c000010 order by NOME"));
    carriers.open();
    carriers.first();
}

} // namespace kd::lookups
