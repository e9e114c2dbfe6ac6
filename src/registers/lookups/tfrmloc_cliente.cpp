/*
 * Builds the customer locate window by handing the base class the data module's shared `qrcliente`
 * dataset and the layout from locateSpec(); the search and grid behaviour come from that base.
 */
#include "registers/lookups/tfrmloc_cliente.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

Tfrmloc_cliente::Tfrmloc_cliente(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrcliente")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_cliente"));
}

// Static because the constructor calls it before the base class is built, when no member of this
// object may be used yet.
ui::LocateSpec Tfrmloc_cliente::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Localizar Cliente");
    spec.searchColumn = QStringLiteral("NOME");
    spec.columns = {
        {QStringLiteral("NOME"), 40, QStringLiteral("NOME")},
        {QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
        {QStringLiteral("CPF"), 18, QStringLiteral("CPF/CNPJ")},
        {QStringLiteral("ENDERECO"), 40, QStringLiteral("ENDEREÇO")},
    };
    spec.upperCase = false;
    spec.escInGridReturnsToSearch = true;
    spec.registerCaption = QStringLiteral("F2 | Cadastrar ");
    return spec;
}

} // namespace kd::lookups
