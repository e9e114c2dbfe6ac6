#pragma once

#include "salesdocs/printing/salecontext.h"

#include "platform/textprint/textdocument.h"

namespace kd::salesdocs {

// "11 - Formulário Contínuo - Razão 2": the sale order on 80-column continuous forms, 16
// item rows a form, the heading repeated on each form; once per copy (0 copies: nothing).
textprint::TextDocument formularioContinuo(const SalePrintContext &venda, int vias);

// The payment kinds of the sale row joined with "/" ("À Vista/Cartão Crédito").
QString paymentKindsText(const SaleRecord &venda);

} // namespace kd::salesdocs
