#pragma once

// The return receipt of an exchange ("Bobina"): the shop, the sale, the customer, the items
// and the credit, with a signature line; once per copy. A pure function of its data.

#include "salesdocs/printing/salecontext.h"

#include "platform/textprint/textdocument.h"

#include <QTime>

namespace kd::sales {

struct ReturnReceiptData
{
    salesdocs::SalePrintContext sale; // header, customer, items and issuer
    double total = 0.0;               // the sale total
    double credito = 0.0;             // rcredito
    QTime time;                       // when it is printed
    int subirPapel = 0;               // bobina_subirpapel: feed after the first copy
};

// 0 copies: nothing.
textprint::TextDocument returnReceipt(const ReturnReceiptData &data, int copies);

} // namespace kd::sales
