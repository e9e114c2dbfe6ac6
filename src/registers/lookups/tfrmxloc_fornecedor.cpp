/*
 * Supplies ui::SearchWindow with the spec for table c000009. Construction passes connection,
 * channel and spec to the base, which then runs the search.
 */
#include "registers/lookups/tfrmxloc_fornecedor.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_fornecedor::Tfrmxloc_fornecedor(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_fornecedor"));
}

// Static, as the base initialiser needs the result before the window exists.
ui::SearchSpec Tfrmxloc_fornecedor::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("FORNECEDOR | Localizar");
    spec.table = QStringLiteral("c000009");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("NOME")},
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
        {QStringLiteral("CPF/CNPJ"), QStringLiteral("CNPJ")},
        {QStringLiteral("FANTASIA"), QStringLiteral("FANTASIA")},
    };
    spec.preselectedReference = 1;
    // With a filter in use there is no prefixColumn to set, and emptyListsAll keeps its default
    // here.
    spec.locSql = ui::LocSqlUse::Filter;
    spec.returns = {
        {QStringLiteral("codigo")},
        {QStringLiteral("nome")},
    };
    spec.escClears = 2;
    spec.closeClearsLocSql = false;
    // The CNPJ column serves both document kinds, hence the double captions in the search items
    // and in the grid.
    spec.columns = {
        {QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
        {QStringLiteral("NOME"), 40, QStringLiteral("NOME/RAZÃO SOCIAL")},
        {QStringLiteral("FANTASIA"), 31, QStringLiteral("FANTASIA")},
        {QStringLiteral("CNPJ"), 17, QStringLiteral("CNPJ/CPF")},
    };
    spec.registerCaption = QStringLiteral("F2 | Cadastrar ");
    return spec;
}

} // namespace kd::lookups
