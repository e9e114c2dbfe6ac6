/*
 * Turns the condition text left in loc_sql into a small numeric filter, and that filter into the
 * description of a search that ui::SearchWindow carries out. The constructor without a filter
 * reads loc_sql while it runs and delegates to the other one. Callers must therefore set loc_sql
 * before creating the window; changing it later has no effect on the rows offered.
 */
#include "treasury/payables/tfrmxloc_conta.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

#include <QRegularExpression>

namespace kd::payables {

// " and tipo = 1 and nivel < 3 " gives kind 1 and belowLevel 3. A part that doesn't match leaves
// its 0, meaning no limit.
ChartFilter chartFilterOf(const QString &locSql)
{
    ChartFilter filter;
    // The closing \b makes "tipo = 12" fail to match instead of being read as kind 1.
    static const QRegularExpression kind(QStringLiteral("\\band\\s+tipo\\s*=\\s*([12])\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression level(QStringLiteral("\\band\\s+nivel\\s*<\\s*([1-4])\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch k = kind.match(locSql);
    if (k.hasMatch())
        filter.kind = k.captured(1).toInt();
    const QRegularExpressionMatch l = level.match(locSql);
    if (l.hasMatch())
        filter.belowLevel = l.captured(1).toInt();
    return filter;
}

Tfrmxloc_CONTA::Tfrmxloc_CONTA(frame::Tfrmmodulo &modulo, QWidget *owner)
    : Tfrmxloc_CONTA(modulo, chartFilterOf(modulo.loc_sql), owner)
{
}

Tfrmxloc_CONTA::Tfrmxloc_CONTA(frame::Tfrmmodulo &modulo, const ChartFilter &filter,
                               QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(filter), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_CONTA"));
}

ui::SearchSpec Tfrmxloc_CONTA::searchSpec(const ChartFilter &filter)
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("PLANO DE CONTAS | Localizar");
    spec.registerCaption = QStringLiteral("F2 | Cadastrar");
    // The filter holds small numbers only, so the rows searched can be a derived table that
    // every query of the window (the list and each search) reads.
    QStringList conditions;
    // The ranges are tested again because a ChartFilter can also come straight from a caller,
    // without passing through chartFilterOf.
    if (filter.kind == 1 || filter.kind == 2)
        conditions << QStringLiteral("TIPO = %1").arg(filter.kind);
    if (filter.belowLevel >= 1 && filter.belowLevel <= 4)
        conditions << QStringLiteral("NIVEL < %1").arg(filter.belowLevel);
    // Kind 1 below level 3 becomes "(SELECT * FROM C000035 WHERE TIPO = 1 AND NIVEL < 3) CONTAS",
    // which stands where a table name would.
    spec.table = conditions.isEmpty() ? QStringLiteral("C000035")
                                      : QStringLiteral("(SELECT * FROM C000035 WHERE %1) CONTAS")
                                            .arg(conditions.join(QStringLiteral(" AND ")));
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("CONTA")},
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
        {QStringLiteral("CLASSIFICAÇÃO"), QStringLiteral("CLASSIFICACAO")},
    };
    spec.emptyListsAll = true;
    spec.emptyOrder = QStringLiteral("CLASSIFICACAO");
    spec.locSql = ui::LocSqlUse::NotRead;
    // The order fixes which loc_retorno field gets what; Tfrmplano passes them to chooseParent as
    // code, level and classification.
    spec.returns = {
        {QStringLiteral("CODIGO")},
        {QStringLiteral("NIVEL")},
        {QStringLiteral("CLASSIFICACAO")},
    };
    spec.escClears = 2;
    spec.closeClearsLocSql = false;
    spec.focusGridWhenGiven = false;
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
        {QStringLiteral("CLASSIFICACAO"), 12, QStringLiteral("CLASSIFICACAO")},
        {QStringLiteral("CONTA"), 40, QStringLiteral("CONTA")},
    };
    return spec;
}

} // namespace kd::payables
