/*
 * Connects the look-up windows to the data module's shared fields, and writes and reads the group
 * condition passed through loc_sql.
 */
#include "registers/lookups/lookupchannel.h"

#include "frame/datamodule.h"

#include <QRegularExpression>

namespace kd::lookups {

// The channel holds the addresses of the module's fields, not copies, so modulo must outlive it.
ui::LookupChannel channelOf(frame::Tfrmmodulo &modulo)
{
    ui::LookupChannel channel;
    channel.locSql = &modulo.loc_sql;
    channel.results = {&modulo.loc_retorno1, &modulo.loc_retorno2, &modulo.loc_retorno3,
                       &modulo.loc_retorno4, &modulo.loc_retorno5, &modulo.loc_retorno6,
                       &modulo.loc_retorno7, &modulo.loc_retorno8, &modulo.loc_retorno9,
                       &modulo.loc_retorno10};
    return channel;
}

QString subgroupCondition(const QString &groupCode)
{
    return QStringLiteral("CODGRUPO = '%1'").arg(groupCode.trimmed());
}

// Both "CODGRUPO = '000001'" and "and codgrupo='000001'" give 000001; anything after the closing
// quote except spaces gives an empty text.
QString groupOfSubgroupCondition(const QString &locSql)
{
    static const QRegularExpression kCondition(
        QStringLiteral("^\\s*(?:and\\s+)?CODGRUPO\\s*=\\s*'([0-9]{1,10})'\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kCondition.match(locSql);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace kd::lookups
