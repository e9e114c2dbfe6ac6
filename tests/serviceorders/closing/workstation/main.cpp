// A workstation closing a service order (000123 of customer 000007 unless told others; one
// service of 150,00: 50 in cash, 100 on credit in two, a periodic service) into register
// 000001 on the test server.
#include "closingworkstation.h"

int main(int argc, char *argv[])
{
    using kd::serviceorders::OsWorkingSet;
    return kd::testing::runClosingWorkstation(
        argc, argv,
        [](kd::db::Connection &, kd::serviceorders::OsClosingInput &input,
           const kd::testing::ClosingOrderCodes &codes) {
            OsWorkingSet set = OsWorkingSet::include(codes.order, QDate(2026, 3, 9));
            set.setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
            set.setValue(QStringLiteral("CODCLIENTE"), codes.customer);
            set.addService(
                {QStringLiteral("000100"), QStringLiteral("REVISAO GERAL"), {}, {}, {}, 150.0});
            input.payments.subtotal = input.payments.total = 150.0;
            input.payments.dinheiro = 50.0;
            input.payments.crediario = 100.0;
            input.instalments = kd::serviceorders::monthlyPlan(set.code(), QDate(2026, 3, 9),
                                                               100.0, 2);
            input.periodic = true;
            input.periodDays = 30;
            return set;
        });
}
