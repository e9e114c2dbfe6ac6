/*
 * Lets the user pick an NCM code from the whole table, searching by the code itself and reloading
 * the shared `qrNCM` dataset in prepare().
 */
#include "registers/lookups/tfrmncm.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::lookups {

TfrmNcm::TfrmNcm(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrNCM")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("TfrmNcm"));
}

ui::LocateSpec TfrmNcm::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("PRODUTOS | NCM - Nomeclatura Comum ao Mercosul");
    spec.searchColumn = QStringLiteral("NCM");
    spec.columns = {
        {QStringLiteral("NCM"), 10, QStringLiteral("NCM")},
        {QStringLiteral("DESCRICAO"), 65, QStringLiteral("DESCRICAO")},
        {QStringLiteral("CEST"), 10, QStringLiteral("CEST")},
    };
    spec.enterInSearchMovesToGrid = true;
    spec.searchLabel = QStringLiteral("LOCALIZAR:");
    spec.closeCaption = QStringLiteral("ESC | Sair");
    spec.hideOnClose = true;
    return spec;
}

void TfrmNcm::prepare()
{
    db::Dataset &ncm = dataset();
    // The order matters: close, replace the statement, open, then go to the first row, so the list
    // starts at the top of the NCM order whatever statement or position the dataset had before.
    ncm.close();
    ncm.setSql(QStringLiteral("select * from NCM order by NCM"));
    ncm.open();
    ncm.first();
}

} // namespace kd::lookups
