/*
 * Connects the shared `qrfornecedor` dataset to the base locate window, searched by supplier name,
 * with a caption that offers registration on F2.
 */
#include "registers/lookups/tfrmloc_fornecedor.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

// The window works on a dataset that belongs to the data module, so the module has to outlive it.
TfrmLoc_fornecedor::TfrmLoc_fornecedor(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrfornecedor")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("TfrmLoc_fornecedor"));
}

ui::LocateSpec TfrmLoc_fornecedor::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("FORNECEDOR | Localizar");
    spec.searchColumn = QStringLiteral("NOME");
    spec.columns = {
        {QStringLiteral("CODIGO"), 7, QStringLiteral("Código")},
        {QStringLiteral("NOME"), 54, QStringLiteral("Nome")},
    };
    spec.escInGridReturnsToSearch = true;
    spec.registerCaption = QStringLiteral("F2 | Cadastrar");
    return spec;
}

} // namespace kd::lookups
