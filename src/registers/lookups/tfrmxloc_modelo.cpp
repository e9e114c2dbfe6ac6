/*
 * Describes the search over table c000082 for ui::SearchWindow. The constructor passes the base
 * the connection, the channel and the spec, and only sets its own object name.
 */
#include "registers/lookups/tfrmxloc_modelo.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_modelo::Tfrmxloc_modelo(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_modelo"));
}

// Must stay static, since it runs before the base is constructed.
ui::SearchSpec Tfrmxloc_modelo::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("MODELO DE DOCUMENTOS | Localizar");
    spec.table = QStringLiteral("c000082");
    spec.items = {
        {QStringLiteral("MODELO"), QStringLiteral("MODELO")},
        {QStringLiteral("SIGLA"), QStringLiteral("SIGLA")},
    };
    spec.preselectedReference = 1;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("MODELO");
    // Prefix matching works on MODELO, the column that also orders the list of an empty search.
    spec.locSql = ui::LocSqlUse::NamePrefix;
    spec.prefixColumn = QStringLiteral("MODELO");
    // Four columns go back to the caller, in this order; a change of order changes what callers
    // receive in each place.
    spec.returns = {
        {QStringLiteral("codigo")},
        {QStringLiteral("MODELO")},
        {QStringLiteral("SIGLA")},
        {QStringLiteral("SINTEGRA")},
    };
    spec.escClears = 4;
    spec.closeClearsLocSql = true;
    spec.columns = {
        {QStringLiteral("CODIGO"), 6, QStringLiteral("CÓDIGO")},
        {QStringLiteral("MODELO"), 60, QStringLiteral("MODELO")},
        {QStringLiteral("SIGLA"), 5, QStringLiteral("SIGLA")},
        {QStringLiteral("SINTEGRA"), 4, QStringLiteral("SINTEGRA")},
    };
    return spec;
}

} // namespace kd::lookups
