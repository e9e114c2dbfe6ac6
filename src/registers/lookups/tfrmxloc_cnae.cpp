/*
 * Describes the CNAE search to the base search window, with the data module giving the connection
 * and the loc_sql channel; a text in loc_sql acts as a prefix of the description.
 */
#include "registers/lookups/tfrmxloc_cnae.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_cnae::Tfrmxloc_cnae(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_cnae"));
}

ui::SearchSpec Tfrmxloc_cnae::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("CNAE | Localizar");
    spec.table = QStringLiteral("CNAE");
    // The caption "CÓDIGO" searches the CNAE column here, whereas the grid below uses that same
    // title for the separate CODIGO column.
    spec.items = {
        {QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CNAE")},
    };
    spec.preselectedReference = 0;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("DESCRICAO");
    spec.locSql = ui::LocSqlUse::NamePrefix;
    spec.prefixColumn = QStringLiteral("DESCRICAO");
    // CODIGO and CNAE are returned as separate values, in this order, so a caller must take the
    // right position.
    spec.returns = {
        {QStringLiteral("CODIGO")},
        {QStringLiteral("CNAE")},
        {QStringLiteral("DESCRICAO")},
    };
    spec.escClears = 4;
    spec.closeClearsLocSql = true;
    spec.columns = {
        {QStringLiteral("CODIGO"), 6, QStringLiteral("CÓDIGO")},
        {QStringLiteral("CNAE"), 10, QStringLiteral("CNAE")},
        {QStringLiteral("DESCRICAO"), 70, QStringLiteral("DESCRIÇÃO")},
    };
    spec.alternateColor = QColor(248, 248, 248);
    return spec;
}

} // namespace kd::lookups
