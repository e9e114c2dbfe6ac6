/*
 * Describes a search over C000014 by name or code and hands it, with the connection and the
 * look-up channel, to the base search window.
 */
#include "treasury/cards/tfrmxloc_admin_cartao.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::cards {

Tfrmxloc_admin_cartao::Tfrmxloc_admin_cartao(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_admin_cartao"));
}

// Static because the constructor calls it for the base class's argument, before the object itself
// exists.
ui::SearchSpec Tfrmxloc_admin_cartao::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("ADMIN CARTAO | Localizar");
    spec.table = QStringLiteral("C000014");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("FORMAPGTO")},
        {QStringLiteral("NÚMERO"), QStringLiteral("CODIGO")},
    };
    spec.emptyListsAll = true;
    spec.locSql = ui::LocSqlUse::NotRead;
    // The order is the contract with callers: CODIGO lands in loc_retorno1 and FORMAPGTO in
    // loc_retorno2, so swapping them would exchange code and name.
    spec.returns = {{QStringLiteral("CODIGO")}, {QStringLiteral("FORMAPGTO")}};
    spec.escClears = 2;
    spec.focusGridWhenGiven = false;
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
        {QStringLiteral("DIAS_REC"), 8, QStringLiteral("DIAS")},
        {QStringLiteral("FORMAPGTO"), 30, QStringLiteral("FORMA DE PAGAMENTO")},
        {QStringLiteral("TX_ADMIN"), 10, QStringLiteral("TAXA")},
    };
    return spec;
}

} // namespace kd::cards
