/*
 * Configures a ui::SearchWindow over table c000083. The constructor adds nothing but the object
 * name; what the window lists, searches and returns comes from the spec that searchSpec fills in.
 */
#include "registers/lookups/tfrmxloc_cst.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_cst::Tfrmxloc_cst(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_cst"));
}

// Called while the base is being constructed, so it must stay static.
ui::SearchSpec Tfrmxloc_cst::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("CST | Localizar");
    spec.table = QStringLiteral("c000083");
    spec.items = {
        {QStringLiteral("DESCRIÇÃO"), QStringLiteral("SITUACAO")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
    };
    spec.preselectedReference = 0;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("SITUACAO");
    spec.locSql = ui::LocSqlUse::NamePrefix;
    spec.prefixColumn = QStringLiteral("SITUACAO");
    spec.returns = {
        {QStringLiteral("codigo")},
        {QStringLiteral("SITUACAO")},
    };
    spec.escClears = 4;
    spec.closeClearsLocSql = true;
    spec.columns = {
        {QStringLiteral("CODIGO"), 6, QStringLiteral("CÓDIGO")},
        {QStringLiteral("SITUACAO"), 70, QStringLiteral("DESCRIÇÃO")},
    };
    return spec;
}

} // namespace kd::lookups
