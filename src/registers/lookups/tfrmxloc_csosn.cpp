/*
 * Describes the CSOSN search to the generic ui::SearchWindow. The constructor passes the base the
 * module's connection, its lookup channel and the result of searchSpec; the searching itself is
 * left to that base.
 */
#include "registers/lookups/tfrmxloc_csosn.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_csosn::Tfrmxloc_csosn(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_csosn"));
}

// Static because it is called in the base initialiser, before the window exists.
ui::SearchSpec Tfrmxloc_csosn::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("CSOSN | Localizar");
    spec.table = QStringLiteral("CSOSN");
    spec.items = {
        {QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
    };
    spec.preselectedItem = 1;
    spec.preselectedReference = 0;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("CODIGO");
    spec.locSql = ui::LocSqlUse::NamePrefix;
    // The prefix is matched on CODIGO, the column that also orders the full list shown for an
    // empty search.
    spec.prefixColumn = QStringLiteral("CODIGO");
    spec.returns = {
        {QStringLiteral("CODIGO")},
        {QStringLiteral("DESCRICAO")},
    };
    spec.escClears = 4;
    spec.closeClearsLocSql = true;
    spec.columns = {
        {QStringLiteral("CODIGO"), 6, QStringLiteral("CÓDIGO")},
        {QStringLiteral("DESCRICAO"), 80, QStringLiteral("DESCRIÇÃO")},
    };
    return spec;
}

} // namespace kd::lookups
