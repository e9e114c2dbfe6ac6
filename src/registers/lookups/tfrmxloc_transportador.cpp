/*
 * Describes the search over table c000010 for ui::SearchWindow. Connection, channel and spec go to
 * the base in the constructor, and this class keeps no state of its own.
 */
#include "registers/lookups/tfrmxloc_transportador.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::lookups {

Tfrmxloc_transportador::Tfrmxloc_transportador(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_transportador"));
}

// Static so that the base initialiser can call it.
ui::SearchSpec Tfrmxloc_transportador::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("TRANSPORTADOR | Localizar");
    spec.table = QStringLiteral("c000010");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("NOME")},
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
        {QStringLiteral("PLACA"), QStringLiteral("PLACA")},
    };
    spec.preselectedReference = 1;
    // Since loc_sql is not read, there is no prefixColumn, and closing leaves loc_sql as it was.
    spec.locSql = ui::LocSqlUse::NotRead;
    spec.returns = {
        {QStringLiteral("codigo")},
        {QStringLiteral("nome")},
    };
    spec.escClears = 2;
    spec.closeClearsLocSql = false;
    // UFPLACA, CPF and RG are shown to tell rows apart; the items above do not offer them for
    // searching.
    spec.columns = {
        {QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
        {QStringLiteral("NOME"), 43, QStringLiteral("TRANSPORTADOR / MOTORISTA")},
        {QStringLiteral("PLACA"), 10, QStringLiteral("PLACA")},
        {QStringLiteral("UFPLACA"), 2, QStringLiteral("UF")},
        {QStringLiteral("CPF"), 13, QStringLiteral("CPF/CNPJ")},
        {QStringLiteral("RG"), 19, QStringLiteral("RG/IE")},
    };
    return spec;
}

} // namespace kd::lookups
