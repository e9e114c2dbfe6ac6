#pragma once

#include "salesdocs/printing/salecontext.h"

#include "platform/textprint/textdocument.h"

#include <QStringList>

// The three text receipts of the print dialog, as the printer receives them.
namespace kd::salesdocs {

enum class ReceiptFamily { Bobina, Carta, BobinaSemFormatacao };

// The payment rows under the summary caption: the kinds paid, in their fixed order, one
// per row, with the discount, surcharge and total on the right.
QStringList paymentRows(const SalePrintContext &venda, ReceiptFamily family);

// "03 - Bobina": the roll receipt, once per copy (0 copies: nothing).
textprint::TextDocument bobina(const SalePrintContext &venda, int vias);
// "05 - Formulário Contínuo - Carta": one copy whatever the copies say.
textprint::TextDocument cartaContinuo(const SalePrintContext &venda);
// "13 - Bobina sem formatação": one copy whatever the copies say.
textprint::TextDocument bobinaSemFormatacao(const SalePrintContext &venda);

// Money and quantities as the layouts print them.
QString money(const SalePrintContext &venda, double value);
QString quantity(const SalePrintContext &venda, double value);
// "hh:mm" of the time of printing, R(5).
QString printTime(const SalePrintContext &venda);

} // namespace kd::salesdocs
