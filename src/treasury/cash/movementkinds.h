#pragma once

// The kinds of cash movement (c000044.MOVIMENTO): the caption the cash book shows, whether
// the kind moves notes and coins (only those carry ENTRADA or SAIDA) and the chart setting
// of the configuration row that a sale or service-order row of the kind is booked on.

#include <QString>

namespace kd::cash {

// Caption of a kind; empty for codes without one (24, 28 to 39, 43 to 63 and unknown ones).
QString movementCaption(int kind);

// True for the drawer kinds 0, 1, 2, 3, 9, 18 and 25.
bool movesDrawer(int kind);

// The PLANO_* column of c000001 that the sale and service-order kinds take their account
// from (3 and 5 PLANO_VENDA_AV; 4, 6, 7, 8, 40 and 42 PLANO_VENDA_AP; 18 and 20 PLANO_OS_AV;
// 19, 21, 22 and 23 PLANO_OS_AP); empty for the kinds whose writer names its account.
QString defaultAccountSetting(int kind);

} // namespace kd::cash
