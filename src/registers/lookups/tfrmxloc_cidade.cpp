/*
 * Describes the city search to the base search window: searchSpec() names the table, the
 * searchable columns, the values returned and the grid, and the data module supplies the
 * connection and the loc_sql channel.
 */
#include "registers/lookups/tfrmxloc_cidade.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_cidade::Tfrmxloc_cidade(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_cidade"));
}

ui::SearchSpec Tfrmxloc_cidade::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("CIDADES | Localizar");
    spec.table = QStringLiteral("c000006");
    // The first string is what the user sees and the second the column that is searched, so the
    // accent in "CÓDIGO" belongs to the caption only.
    spec.items = {
        {QStringLiteral("CIDADE"), QStringLiteral("CIDADE")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
    };
    spec.preselectedReference = 0;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("CIDADE");
    // This mode needs prefixColumn, set next, to know which name to compare: with "SANTA" in
    // loc_sql, a city called "SANTA MARIA" is listed and "NOVA SANTA" is not.
    spec.locSql = ui::LocSqlUse::NamePrefix;
    spec.prefixColumn = QStringLiteral("CIDADE");
    spec.returns = {
        {QStringLiteral("codigo")}, {QStringLiteral("CIDADE")}, {QStringLiteral("UF")},
        {QStringLiteral("ESTADO")}, {QStringLiteral("IBGE")},   {QStringLiteral("MUNICIPIO")},
    };
    spec.escClears = 6;
    spec.closeClearsLocSql = true;
    spec.columns = {
        {QStringLiteral("CODIGO"), 6, QStringLiteral("CÓDIGO")},
        {QStringLiteral("CIDADE"), 46, QStringLiteral("CIDADE")},
        {QStringLiteral("UF"), 2, QStringLiteral("UF")},
        {QStringLiteral("IBGE"), 5, QStringLiteral("IBGE")},
        {QStringLiteral("MUNICIPIO"), 10, QStringLiteral("MUNICÍPIO")},
        {QStringLiteral("ESTADO"), 10, QStringLiteral("ESTADO")},
    };
    spec.alternateColor = QColor(248, 248, 248);
    return spec;
}

} // namespace kd::lookups
