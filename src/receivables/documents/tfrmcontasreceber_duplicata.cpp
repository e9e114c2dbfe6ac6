/*
 * Adds the trade-bill printout to a renegotiation: construction hands everything but the program
 * folder to the base window, and afterSave takes the saved result, loads the bills of the new sale
 * and previews them.
 */
#include "receivables/documents/tfrmcontasreceber_duplicata.h"

#include "platform/dialogs/dialogs.h"

namespace kd::receivables::documents {

Tfrmcontasreceber_duplicata::Tfrmcontasreceber_duplicata(frame::Tfrmmodulo &modulo,
                                                         RenegotiationInput input,
                                                         RenegotiationServices services,
                                                         QString programFolder, QWidget *owner)
    : Tfrmcontasreceber_renegociar(modulo, std::move(input), std::move(services), owner)
    , m_programFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_duplicata"));
}

void Tfrmcontasreceber_duplicata::afterSave(const RenegotiationResult &result)
{
    // Kept in a member because invoice() still exposes it after the preview has run.
    m_invoice = tradeBillInvoice(result.sales);
    QString failure;
    try {
        report::RowSet bills = renegotiatedTradeBills(m_modulo, result.saleCode, m_invoice);
        failure = previewTradeBills(bills, m_programFolder, m_preview, this);
    } catch (const kd::Error &e) {
        // Both kinds of failure end in one string, the text previewTradeBills returns or that of a
        // thrown kd::Error; empty means the preview succeeded.
        failure = e.text();
    }
    if (!failure.isEmpty())
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("A renegociação foi gravada, mas as duplicatas não puderam "
                                      "ser impressas: ")
                           + failure);
}

} // namespace kd::receivables::documents
