#pragma once

// What the reprints of a sale read, taken from the stored sale: the sale row with its
// customer's and seller's names (left joins: a sale without seller, or whose customer was
// deleted, still prints), the customer block ("S/CLIE" prints "CLIENTE ESPECIAL" and empty
// values), the items in their order (CUPOM_ITEM), the receivables and the issuer.

#include "salesdocs/printing/salecontext.h"

#include <QString>
#include <QTime>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::sales {

inline constexpr const char *kSemCliente = "S/CLIE"; // the code of a sale without customer

// Throws kd::db::Error; a sale not found gives a context whose venda.found is false.
salesdocs::SalePrintContext loadReprintContext(frame::Tfrmmodulo &modulo, const QString &codigo,
                                               const QTime &horaImpressao);

} // namespace kd::sales
