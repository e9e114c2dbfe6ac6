/*
 * Describes the brand search over table C000019 for the generic search window, which does the
 * searching; this class adds only the description and its object name.
 */
#include "catalogue/classification/tfrmxloc_marca.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::catalogue {

Tfrmxloc_marca::Tfrmxloc_marca(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_marca"));
}

// Each item pairs the caption the user sees with the column searched, so a caption can change
// freely while the column must exist in C000019.
ui::SearchSpec Tfrmxloc_marca::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("MARCA / FABRICANTE / LABORATÓRIO | Localizar");
    spec.table = QStringLiteral("C000019");
    spec.items = {{QStringLiteral("NOME"), QStringLiteral("NOME")},
                  {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")}};
    spec.preselectedReference = 0;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("NOME");
    spec.returns = {{QStringLiteral("CODIGO")}, {QStringLiteral("NOME")}};
    spec.escClears = 2;
    // The telephone is only displayed: it is not among the returns above.
    spec.columns = {{QStringLiteral("CODIGO"), 8, QStringLiteral("CODIGO")},
                    {QStringLiteral("NOME"), 40, QStringLiteral("NOME")},
                    {QStringLiteral("TELEFONE1"), 15, QStringLiteral("TELEFONE")}};
    return spec;
}

} // namespace kd::catalogue
