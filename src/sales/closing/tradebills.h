#pragma once

// The trade bills ("duplicatas") of a sale on credit, one pre-printed form of 91 lines per
// open instalment, for the dot-matrix sale printer. A pure function of the sale.

#include "salesdocs/printing/salecontext.h"

#include "platform/report/rowset.h"
#include "platform/textprint/textdocument.h"

#include <functional>

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::sales {

struct TradeBillData
{
    const salesdocs::SalePrintContext &sale;
    QString numeroNf;  // numero_nf: the coupon number of the sale, usually empty
    double totalVenda; // total_venda
};

// The instalments that get a bill: every grid row but the down payment, which was paid.
QList<salesdocs::SaleInstalment> billedInstalments(const salesdocs::SalePrintContext &sale);

// Nothing when the sale has no billed instalment.
textprint::TextDocument dotMatrixTradeBills(const TradeBillData &data);

inline constexpr int kTradeBillLines = 91;

// The laser layout's rows ("fsduplicata"), one per billed instalment.
report::RowSet laserTradeBillRows(const TradeBillData &data);

// Loads rel/f000150 from the program folder and runs `show` on it prepared over those rows.
// A missing or broken template is reported through kd::dialogs; answers whether it showed.
bool printLaserTradeBills(const TradeBillData &data, const QString &programFolder,
                          const std::function<void(report::Report &)> &show);

} // namespace kd::sales
