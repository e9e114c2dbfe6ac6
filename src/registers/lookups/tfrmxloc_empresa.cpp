/*
 * Sets up the search over table c000004 by handing ui::SearchWindow a connection, a lookup channel
 * and a spec. The spec is plain data, so a change to columns or ordering needs no other method
 * here.
 */
#include "registers/lookups/tfrmxloc_empresa.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_empresa::Tfrmxloc_empresa(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_empresa"));
}

// Builds a new spec on each call and uses no window state, since the base asks for it before this
// object is complete.
ui::SearchSpec Tfrmxloc_empresa::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("EMPRESA | Localizar");
    spec.table = QStringLiteral("c000004");
    spec.items = {
        {QStringLiteral("FILIAL"), QStringLiteral("FILIAL")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
    };
    spec.preselectedReference = 0;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("FILIAL");
    spec.locSql = ui::LocSqlUse::NamePrefix;
    // Same column as emptyOrder, so prefix and order agree.
    spec.prefixColumn = QStringLiteral("FILIAL");
    spec.returns = {
        {QStringLiteral("codigo")},
        {QStringLiteral("FILIAL")},
    };
    spec.escClears = 3;
    spec.closeClearsLocSql = true;
    spec.columns = {
        {QStringLiteral("CODIGO"), 6, QStringLiteral("CÓDIGO")},
        {QStringLiteral("FILIAL"), 60, QStringLiteral("FILIAL")},
    };
    return spec;
}

} // namespace kd::lookups
