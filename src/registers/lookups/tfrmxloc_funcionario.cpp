/*
 * Describes the search over table c000008 for ui::SearchWindow. The constructor forwards
 * connection, channel and spec, and the base does the rest.
 */
#include "registers/lookups/tfrmxloc_funcionario.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_Funcionario::Tfrmxloc_Funcionario(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_Funcionario"));
}

// Needs no window, because the base initialiser calls it first.
ui::SearchSpec Tfrmxloc_Funcionario::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("FUNCIONÁRIOS | Localizar");
    spec.table = QStringLiteral("c000008");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("NOME")},
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
        {QStringLiteral("CPF"), QStringLiteral("CPF")},
    };
    spec.preselectedReference = 0;
    spec.locSql = ui::LocSqlUse::NotRead;
    // Gives back three columns, and telefone is returned without being shown in the grid, so the
    // two lists need not match.
    spec.returns = {
        {QStringLiteral("codigo")},
        {QStringLiteral("nome")},
        {QStringLiteral("telefone")},
    };
    spec.escClears = 3;
    spec.closeClearsLocSql = false;
    // RG and FUNCAO are for reading only; the items above offer no search by them.
    spec.columns = {
        {QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
        {QStringLiteral("NOME"), 43, QStringLiteral("NOME")},
        {QStringLiteral("CPF"), 13, QStringLiteral("CPF/CNPJ")},
        {QStringLiteral("RG"), 15, QStringLiteral("RG/IE")},
        {QStringLiteral("FUNCAO"), 16, QStringLiteral("FUNÇÃO")},
    };
    spec.alternateColor = QColor(247, 247, 247);
    return spec;
}

} // namespace kd::lookups
