#include "serviceorders/auto/tfrmos_fechamento_auto.h"

#include "frame/datamodule.h"
#include "serviceorders/auto/tfrmos_auto.h"

namespace kd::serviceorders {

namespace {

OsClosingServices autoClosingServices(TfrmOS_Auto &order)
{
    OsClosingServices services;
    services.autentica = order.services().autentica;
    services.runModal = order.services().runModal;
    // The closed order is printed after the commit, billed from the instalments just made.
    services.afterCommit = [&order](QWidget *) { order.imprimir(false); };
    return services;
}

OsClosingTarget autoClosingTarget(TfrmOS_Auto &order)
{
    OsClosingTarget target;
    target.modulo = &order.modulo();
    target.set = &order.workingSet();
    // The workshop's work rows are on the main connection.
    target.workRows = &order.modulo().Conexao;
    target.setFinalizada = [&order](bool done) { order.setOsFinalizada(done); };
    target.setEditandoParcelas = [&order](bool editing) { order.editandoParcelas = editing; };
    return target;
}

} // namespace

Tfrmos_fechamento_auto::Tfrmos_fechamento_auto(TfrmOS_Auto &order)
    : Tfrmos_fechamento(autoClosingServices(order), autoClosingTarget(order),
                        OsClosingKind::AutoRepair, &order)
{
}

} // namespace kd::serviceorders
