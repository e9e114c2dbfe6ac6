/*
 * Supplies one read-only list of two-letter codes, built on the first call and shared by reference
 * afterwards.
 */
#include "registers/places/states.h"

namespace kd::places {

const QStringList &stateList()
{
    // The order is not alphabetical by code (AP stands before AM, RR before RO), so sorting it
    // would change what users see.
    static const QStringList states = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("EX"), QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"),
        QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RR"),
        QStringLiteral("RO"), QStringLiteral("RJ"), QStringLiteral("RN"), QStringLiteral("RS"),
        QStringLiteral("SC"), QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};
    return states;
}

} // namespace kd::places
