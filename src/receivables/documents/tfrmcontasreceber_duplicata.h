#pragma once

// The trade-bill renegotiation: the renegotiation window whose "Gravar" also previews one
// trade bill per new instalment, after the commit. A failure of the printout leaves the
// renegotiation saved and is reported.

#include "receivables/documents/tfrmcontasreceber_renegociar.h"
#include "receivables/documents/tradebills.h"

namespace kd::receivables::documents {

class Tfrmcontasreceber_duplicata final : public Tfrmcontasreceber_renegociar
{
    Q_OBJECT

public:
    Tfrmcontasreceber_duplicata(frame::Tfrmmodulo &modulo, RenegotiationInput input,
                                RenegotiationServices services, QString programFolder,
                                QWidget *owner = nullptr);

    void setPreviewRunner(PreviewRunner runner) { m_preview = std::move(runner); }
    const TradeBillInvoice &invoice() const { return m_invoice; }

protected:
    void afterSave(const RenegotiationResult &result) override;

private:
    QString m_programFolder;
    PreviewRunner m_preview;
    TradeBillInvoice m_invoice;
};

} // namespace kd::receivables::documents
