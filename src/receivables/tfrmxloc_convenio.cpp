/*
 * Sets up the agreement look-up as plain data: searchSpec fills in table, search items, result
 * columns and Esc behaviour, and the constructor hands that spec with the module's connection and
 * look-up channel to the shared search window.
 */
#include "receivables/tfrmxloc_convenio.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::receivables {

Tfrmxloc_convenio::Tfrmxloc_convenio(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_convenio"));
}

ui::SearchSpec Tfrmxloc_convenio::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("CONVENIO | Localizar");
    spec.table = QStringLiteral("C000071");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("NOME")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
    };
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("NOME");
    spec.locSql = ui::LocSqlUse::NamePrefix;
    spec.prefixColumn = QStringLiteral("NOME");
    // The order is a contract with the callers: DIA_FECHAMENTO stands third and so goes back as
    // loc_retorno3. Put a new column at the end, or the later numbers shift.
    spec.returns = {{QStringLiteral("CODIGO")},
                    {QStringLiteral("NOME")},
                    {QStringLiteral("DIA_FECHAMENTO")},
                    {QStringLiteral("CNPJ")}};
    spec.escClears = 4;
    spec.closeClearsLocSql = true;
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("CODIGO")},
        {QStringLiteral("NOME"), 50, QStringLiteral("NOME")},
        {QStringLiteral("TELEFONE1"), 16, QStringLiteral("TELEFONE")},
    };
    return spec;
}

} // namespace kd::receivables
