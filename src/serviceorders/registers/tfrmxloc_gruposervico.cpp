/*
 * Describes the search over c000012 to the shared search window, which runs it on the module's
 * connection and hands the choice back through the module's lookup channel.
 */
#include "serviceorders/registers/tfrmxloc_gruposervico.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::serviceorders {

Tfrmxloc_gruposervico::Tfrmxloc_gruposervico(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_gruposervico"));
}

ui::SearchSpec Tfrmxloc_gruposervico::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("GRUPO DE SERVIÇOS | Localizar");
    spec.table = QStringLiteral("c000012");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("GRUPO")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
    };
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("GRUPO");
    spec.returns = {{QStringLiteral("CODIGO")}, {QStringLiteral("GRUPO")}};
    // Covers both returns, so a close without a choice leaves neither the code nor the name of an
    // earlier search behind.
    spec.escClears = 2;
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
        {QStringLiteral("GRUPO"), 30, QStringLiteral("GRUPO")},
    };
    return spec;
}

} // namespace kd::serviceorders
