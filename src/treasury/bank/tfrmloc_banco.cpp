/*
 * Sets up the generic locate window for banks: caption, search column and grid columns come from
 * locateSpec(), the rows from the data module's qrbanco, which prepare() fills if it is still
 * closed.
 */
#include "treasury/bank/tfrmloc_banco.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"

namespace kd::bank {

Tfrmloc_banco::Tfrmloc_banco(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrbanco")), locateSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmloc_banco"));
}

ui::LocateSpec Tfrmloc_banco::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Localizar Banco");
    spec.searchColumn = QStringLiteral("BANCO");
    spec.columns = {
        {QStringLiteral("NUMERO"), 8, QStringLiteral("NUMERO")},
        {QStringLiteral("BANCO"), 40, QStringLiteral("BANCO")},
    };
    return spec;
}

void Tfrmloc_banco::prepare()
{
    db::Dataset &banks = dataset();
    // An open dataset is left as it stands, with whatever query it was opened with.
    if (!banks.isOpen()) {
        banks.setSql(QStringLiteral("select * from c000013 order by BANCO"));
        banks.open();
    }
}

} // namespace kd::bank
