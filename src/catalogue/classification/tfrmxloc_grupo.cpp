/*
 * Describes the group search over table C000017 and passes that description to the generic search
 * window, together with the connection and lookup channel taken from the data module.
 */
#include "catalogue/classification/tfrmxloc_grupo.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::catalogue {

// searchSpec() is evaluated before the base window exists, so it must not depend on any state of
// this object.
Tfrmxloc_grupo::Tfrmxloc_grupo(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_grupo"));
}

ui::SearchSpec Tfrmxloc_grupo::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("GRUPO | Localizar");
    spec.table = QStringLiteral("C000017");
    spec.items = {{QStringLiteral("NOME"), QStringLiteral("GRUPO")},
                  {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")}};
    spec.preselectedReference = 0;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("GRUPO");
    // Position counts here: code first, name second, as in the brand and subgroup searches.
    spec.returns = {{QStringLiteral("CODIGO")}, {QStringLiteral("GRUPO")}};
    spec.escClears = 2;
    spec.columns = {{QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
                    {QStringLiteral("GRUPO"), 40, QStringLiteral("GRUPO")}};
    return spec;
}

} // namespace kd::catalogue
