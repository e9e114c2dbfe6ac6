/*
 * Sets up two searches over the same table, C000013, each handing a static description to the base
 * search window. The card search is narrowed by CARTAO_CREDITO, with the kind passed through the
 * data module's loc_sql, and returns six columns. The bank search names no kind column and returns
 * two.
 */
#include "treasury/cards/tfrmxloc_cartao.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::cards {

Tfrmxloc_cartao::Tfrmxloc_cartao(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    // The assignment below runs after the base constructor and replaces whatever loc_sql held, so
    // a value set by the caller before construction is lost.
    setObjectName(QStringLiteral("Tfrmxloc_cartao"));
    // The look-up takes no input of its caller: the kind it reads says "cards only".
    modulo.loc_sql = QStringLiteral("1");
}

ui::SearchSpec Tfrmxloc_cartao::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("CARTÃO | Localizar");
    spec.table = QStringLiteral("C000013");
    spec.codeColumn = QStringLiteral("NUMERO");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("BANCO")},
        {QStringLiteral("NÚMERO"), QStringLiteral("NUMERO")},
    };
    spec.emptyListsAll = false;
    spec.locSql = ui::LocSqlUse::Kind;
    spec.kindColumn = QStringLiteral("CARTAO_CREDITO");
    // Slots are filled by position, NUMERO in loc_retorno1 up to COMISSAO_CREDITO in loc_retorno6.
    // Moving an entry would give callers a fee where they expect days.
    spec.returns = {{QStringLiteral("NUMERO")},          {QStringLiteral("BANCO")},
                    {QStringLiteral("REC_DEBITO")},      {QStringLiteral("REC_CREDITO")},
                    {QStringLiteral("COMISSAO_DEBITO")}, {QStringLiteral("COMISSAO_CREDITO")}};
    spec.escClears = 2;
    spec.focusGridWhenGiven = false;
    spec.columns = {
        {QStringLiteral("NUMERO"), 8, QStringLiteral("NÚMERO")},
        {QStringLiteral("BANCO"), 40, QStringLiteral("BANCO")},
    };
    return spec;
}

Tfrmxloc_banco::Tfrmxloc_banco(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_banco"));
}

ui::SearchSpec Tfrmxloc_banco::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("BANCOS | Localizar");
    spec.table = QStringLiteral("C000013");
    spec.codeColumn = QStringLiteral("NUMERO");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("BANCO")},
        {QStringLiteral("NÚMERO"), QStringLiteral("NUMERO")},
    };
    // An empty text lists the table here, ordered by BANCO, whereas the card search lists nothing
    // and so needs no emptyOrder.
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("BANCO");
    spec.returns = {{QStringLiteral("NUMERO")}, {QStringLiteral("BANCO")}};
    spec.escClears = 2;
    spec.columns = {
        {QStringLiteral("NUMERO"), 8, QStringLiteral("NÚMERO")},
        {QStringLiteral("BANCO"), 40, QStringLiteral("BANCO")},
    };
    return spec;
}

} // namespace kd::cards
