/*
 * Describes the search over c000063 to the shared search window, which runs it on the module's
 * connection and hands the choice back through the module's lookup channel.
 */
#include "serviceorders/registers/tfrmxloc_cliente_veiculo.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::serviceorders {

Tfrmxloc_cliente_veiculo::Tfrmxloc_cliente_veiculo(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_cliente_veiculo"));
}

ui::SearchSpec Tfrmxloc_cliente_veiculo::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("CLIENTES - Veículos | Localizar...");
    spec.table = QStringLiteral("c000063");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("VEICULO")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
        {QStringLiteral("PLACA"), QStringLiteral("PLACA")},
    };
    // With no text typed the whole table is listed, so that list needs an order of its own.
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("VEICULO");
    spec.returns = {
        {QStringLiteral("CODIGO")}, {QStringLiteral("VEICULO")}, {QStringLiteral("PLACA")}};
    // Counts returns from the first: a close without a choice empties CODIGO and VEICULO, so an
    // empty CODIGO tells the caller that nothing was chosen.
    spec.escClears = 2;
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
        {QStringLiteral("VEICULO"), 30, QStringLiteral("Veículo")},
        {QStringLiteral("PLACA"), 10, QStringLiteral("Placa")},
    };
    return spec;
}

} // namespace kd::serviceorders
