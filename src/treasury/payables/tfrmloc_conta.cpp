/*
 * Lets the user pick an account from the module's shared qrplano dataset. All three grid signals
 * lead to choose, which copies the current row into the module's loc_retorno fields, where the
 * caller finds it.
 */
#include "treasury/payables/tfrmloc_conta.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"

namespace kd::payables {

// locateSpec is called before the base class is built, so it must not use any member of this
// window.
Tfrmloc_conta::Tfrmloc_conta(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrplano")), locateSpec(), owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrmloc_conta"));
    connect(grid(), &ui::DataGrid::enterPressed, this, &Tfrmloc_conta::choose);
    connect(grid(), &ui::DataGrid::escapePressed, this, &Tfrmloc_conta::choose);
    connect(grid(), &ui::DataGrid::doubleClicked, this, &Tfrmloc_conta::choose);
}

ui::LocateSpec Tfrmloc_conta::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("PLANO DE CONTAS | Localizar");
    spec.searchColumn = QStringLiteral("CONTA");
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
        {QStringLiteral("CONTA"), 40, QStringLiteral("Conta")},
    };
    return spec;
}

void Tfrmloc_conta::choose()
{
    db::Dataset &plano = dataset();
    // With no row to take, the loc_retorno fields keep their earlier values while the window still
    // closes as accepted, so acceptance alone does not prove a choice.
    if (plano.isOpen() && !plano.isEmpty()) {
        m_modulo.loc_retorno1 = plano.field(QStringLiteral("CODIGO")).asString();
        m_modulo.loc_retorno2 = plano.field(QStringLiteral("NIVEL")).asString();
        m_modulo.loc_retorno3 = plano.field(QStringLiteral("CLASSIFICACAO")).asString();
        m_modulo.loc_retorno4 = plano.field(QStringLiteral("CONTA")).asString();
    }
    accept();
}

} // namespace kd::payables
