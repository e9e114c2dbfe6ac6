// A workstation closing the workshop's order 000124 of customer 000007 (one service of 200,00,
// all on credit in two) into register 000001 on the test server.
#include "../../closing/workstation/closingworkstation.h"

int main(int argc, char *argv[])
{
    using kd::serviceorders::OsWorkingSet;
    return kd::testing::runClosingWorkstation(
        argc, argv,
        [](kd::db::Connection &connection, kd::serviceorders::OsClosingInput &input,
           const kd::testing::ClosingOrderCodes &) {
            OsWorkingSet set = OsWorkingSet::read(connection, QStringLiteral("000124"),
                                                  kd::serviceorders::OsKind::AutoRepair);
            input.payments.subtotal = input.payments.total = 200.0;
            input.payments.crediario = 200.0;
            input.autoRepair = true;
            input.instalments = kd::serviceorders::monthlyPlan(set.code(), QDate(2026, 3, 9),
                                                               200.0, 2);
            return set;
        });
}
