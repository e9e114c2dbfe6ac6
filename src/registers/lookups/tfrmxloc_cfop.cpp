/*
 * Describes the CFOP search to the base search window, which takes the connection and the loc_sql
 * channel from the data module and the table, columns and rules from searchSpec(), rather than a
 * ready dataset as the locate windows do.
 */
#include "registers/lookups/tfrmxloc_cfop.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_cfop::Tfrmxloc_cfop(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_cfop"));
}

ui::SearchSpec Tfrmxloc_cfop::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("CFOP | Localizar");
    spec.table = QStringLiteral("c000030");
    spec.codeColumn = QStringLiteral("CFOP");
    spec.items = {
        {QStringLiteral("NATUREZA"), QStringLiteral("NATUREZA")},
        {QStringLiteral("CFOP"), QStringLiteral("CFOP")},
    };
    spec.preselectedReference = 1;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("NATUREZA");
    spec.locSql = ui::LocSqlUse::Kind;
    // The entries carry column names only, so position alone tells one returned value from the
    // next; an entry added in the middle would shift those after it.
    spec.returns = {
        {QStringLiteral("cfop")},
        {QStringLiteral("NATUREZA")},
    };
    spec.escClears = 4;
    spec.closeClearsLocSql = true;
    spec.columns = {
        {QStringLiteral("CFOP"), 6, QStringLiteral("CFOP")},
        {QStringLiteral("NATUREZA"), 70, QStringLiteral("NATUREZA")},
    };
    spec.focusGridWhenGiven = false;
    return spec;
}

} // namespace kd::lookups
