/*
 * Describes the search over c000054 to the shared search window, which runs it on the module's
 * connection; the vehicle register's locate then reads the chosen code from loc_retorno1.
 */
#include "serviceorders/registers/tfrmxloc_veiculo.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::serviceorders {

Tfrmxloc_veiculo::Tfrmxloc_veiculo(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_veiculo"));
}

ui::SearchSpec Tfrmxloc_veiculo::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("VEÍCULOS | Localizar");
    spec.table = QStringLiteral("c000054");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("NOME")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
        {QStringLiteral("PLACA"), QStringLiteral("PLACA")},
    };
    // Starts the window on matching part of the text, so a word from the middle of a name finds
    // the vehicle.
    spec.preselectedReference = 1;
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("NOME");
    spec.returns = {
        {QStringLiteral("CODIGO")}, {QStringLiteral("NOME")}, {QStringLiteral("PLACA")}};
    // A close without a choice empties CODIGO and NOME; locate relies on the empty code to stay on
    // its record.
    spec.escClears = 2;
    // The list shows more than is returned: year, fuel, state and city help to tell vehicles
    // apart.
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
        {QStringLiteral("NOME"), 20, QStringLiteral("VEÍCULO")},
        {QStringLiteral("PLACA"), 10, QStringLiteral("PLACA")},
        {QStringLiteral("ANO"), 10, QStringLiteral("ANO/MODELO")},
        {QStringLiteral("COMBUSTIVEL"), 15, QStringLiteral("COMBUSTÍVEL")},
        {QStringLiteral("UFPLACA"), 3, QStringLiteral("UF")},
        {QStringLiteral("CIDADE"), 25, QStringLiteral("CIDADE")},
    };
    return spec;
}

} // namespace kd::serviceorders
