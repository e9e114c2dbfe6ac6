#pragma once

// Days late, interest, fine, remaining amount and the shown state of an instalment. The rule
// is the customer register's (kd::partners::calculaParcelaCliente): receivables call it so
// that every window shows the same figures. Nothing of it is stored.

#include "receivables/instalments.h"
#include "registers/partners/clientejuros.h"

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables {

using InterestSettings = partners::ClienteJurosConfig;
using InstalmentFigures = partners::ClienteParcelaFiguras;

// Shown states (situacao2).
enum ShownState { AVencer = 1, Pagas = 2, Vencidas = 3, VencendoHoje = 4, CreditoCliente = 5 };

// The legend caption of a shown state; empty for none.
QString shownStateCaption(int state);

// CONTASRECEBER_CARENCIA, _TAXAJUROS and _MULTA of the configuration row; zeros when empty.
// Failures are kd::db::Error.
InterestSettings readInterestSettings(db::Connection &connection);

// The figures of the row on `today` (the computer's date, not the business date).
InstalmentFigures instalmentFigures(const Instalment &row, const InterestSettings &settings,
                                    const QDate &today);

} // namespace kd::receivables
