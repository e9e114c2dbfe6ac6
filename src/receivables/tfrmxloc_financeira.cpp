/*
 * Sets up the finance-company look-up as a spec for the shared search window, and fixes the kind
 * in loc_sql so that the listing stays within the rows marked in FINANCEIRA.
 */
#include "receivables/tfrmxloc_financeira.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::receivables {

Tfrmxloc_financeira::Tfrmxloc_financeira(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_financeira"));
    // The look-up takes no input of its caller: the kind it reads says "finance companies".
    modulo.loc_sql = QStringLiteral("1");
}

ui::SearchSpec Tfrmxloc_financeira::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("FINANCEIRA | Localizar");
    spec.table = QStringLiteral("C000013");
    spec.codeColumn = QStringLiteral("NUMERO");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("BANCO")},
        {QStringLiteral("NÚMERO"), QStringLiteral("NUMERO")},
    };
    spec.emptyListsAll = false;
    spec.locSql = ui::LocSqlUse::Kind;
    spec.kindColumn = QStringLiteral("FINANCEIRA");
    // Callers read these by position, so PRAZO as the fourth entry is loc_retorno4; keep the
    // order.
    spec.returns = {{QStringLiteral("NUMERO")},
                    {QStringLiteral("BANCO")},
                    {QStringLiteral("RESSARCIMENTO")},
                    {QStringLiteral("PRAZO")}};
    spec.escClears = 2;
    spec.focusGridWhenGiven = false;
    spec.columns = {
        {QStringLiteral("NUMERO"), 8, QStringLiteral("NÚMERO")},
        {QStringLiteral("BANCO"), 40, QStringLiteral("BANCO")},
    };
    return spec;
}

} // namespace kd::receivables
