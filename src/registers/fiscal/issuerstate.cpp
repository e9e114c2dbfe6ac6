/*
 * Maps a Brazilian state code to the name of its rate column, with an empty string as the answer
 * for unknown input.
 */
#include "registers/fiscal/issuerstate.h"

#include <QStringList>

namespace kd::fiscal {

QString rateColumnOfState(const QString &uf)
{
    static const QStringList states = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
        QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
        QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
        QStringLiteral("SE"), QStringLiteral("SP"),
    };
    // Input may carry spaces or lower case: " sp " becomes "SP".
    const QString state = uf.trimmed().toUpper();
    // Handled apart because its column name differs from the code; "TO" is therefore absent from
    // the list above.
    if (state == QLatin1String("TO"))
        return QStringLiteral("TOC");
    return states.contains(state) ? state : QString();
}

} // namespace kd::fiscal
