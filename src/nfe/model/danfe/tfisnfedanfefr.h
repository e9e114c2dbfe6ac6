#pragma once

#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "nfe/model/danfe/tfisnfefrclass.h"

#include <memory>

// The DANFE printer the program links to the NF-e component: it prints the DANFE of the
// notes, the printout of the events of a note and that of a number voiding through report
// templates, to the preview, the printer or a PDF file. The work is done by its owned
// TFisNFeFRClass; the template and engine settings below are stored there. Failures raise
// EFisNFeDANFEFR (see TFisNFeFRClass) and nothing is printed or written.
namespace kd::nfe::danfe {

class TFisNFeDANFEFR : public TFisNFeDANFEClass
{
    Q_OBJECT

public:
    explicit TFisNFeDANFEFR(QObject *parent = nullptr);
    ~TFisNFeDANFEFR() override;

    TFisNFeFRClass &dmDanfe() { return *m_dmDanfe; }

    // Stored only; no printout reads it.
    int EspessuraBorda = 1;
    // Appended to the status mark of the DANFE.
    QString MarcaDaguaMSG() const { return m_dmDanfe->MarcaDaguaMSG; }
    void setMarcaDaguaMSG(const QString &value) { m_dmDanfe->MarcaDaguaMSG = value; }

    QString FastFile() const { return m_dmDanfe->FastFile; }
    void setFastFile(const QString &value) { m_dmDanfe->FastFile = value; }
    QString FastFileEvento() const { return m_dmDanfe->FastFileEvento; }
    void setFastFileEvento(const QString &value) { m_dmDanfe->FastFileEvento = value; }
    QString FastFileInutilizacao() const { return m_dmDanfe->FastFileInutilizacao; }
    void setFastFileInutilizacao(const QString &value) { m_dmDanfe->FastFileInutilizacao = value; }
    bool IncorporarBackgroundPdf() const { return m_dmDanfe->IncorporarBackgroundPdf; }
    void setIncorporarBackgroundPdf(bool value) { m_dmDanfe->IncorporarBackgroundPdf = value; }
    bool IncorporarFontesPdf() const { return m_dmDanfe->IncorporarFontesPdf; }
    void setIncorporarFontesPdf(bool value) { m_dmDanfe->IncorporarFontesPdf = value; }
    bool OtimizaImpressaoPdf() const { return m_dmDanfe->OtimizaImpressaoPdf; }
    void setOtimizaImpressaoPdf(bool value) { m_dmDanfe->OtimizaImpressaoPdf = value; }
    TfrxPrintMode PrintMode() const { return m_dmDanfe->PrintMode; }
    void setPrintMode(TfrxPrintMode value) { m_dmDanfe->PrintMode = value; }
    int PrintOnSheet() const { return m_dmDanfe->PrintOnSheet; }
    void setPrintOnSheet(int value) { m_dmDanfe->PrintOnSheet = value; }
    TBorderIcons BorderIcon() const { return m_dmDanfe->BorderIcon; }
    void setBorderIcon(TBorderIcons value) { m_dmDanfe->BorderIcon = value; }
    bool ExibeCaptionButton() const { return m_dmDanfe->ExibeCaptionButton; }
    void setExibeCaptionButton(bool value) { m_dmDanfe->ExibeCaptionButton = value; }
    TfrxZoomMode ZoomModePadrao() const { return m_dmDanfe->ZoomModePadrao; }
    void setZoomModePadrao(TfrxZoomMode value) { m_dmDanfe->ZoomModePadrao = value; }
    bool ThreadSafe() const { return m_dmDanfe->ThreadSafe; }
    void setThreadSafe(bool value) { m_dmDanfe->ThreadSafe = value; }

    // The report prepared with every note's DANFE, the component's events or its voiding;
    // null when the template setting is blank or nothing was prepared.
    report::Report *PreparedReport() { return m_dmDanfe->GetPreparedReport(); }
    report::Report *PreparedReportEvento() { return m_dmDanfe->GetPreparedReportEvento(); }
    report::Report *PreparedReportInutilizacao()
    {
        return m_dmDanfe->GetPreparedReportInutilizacao();
    }

    void ImprimirDANFE(const document::TNFe *nfe = nullptr) override;
    void ImprimirDANFEResumido(const document::TNFe *nfe = nullptr) override;
    // ArquivoPDF names the file written, or is empty when nothing was prepared.
    void ImprimirDANFEPDF(const document::TNFe *nfe = nullptr) override;
    using TFisNFeDANFEClass::ImprimirDANFEPDF;

    // The events of the component's request, with the given note (else its first one).
    void ImprimirEVENTO() override { ImprimirEVENTO(nullptr); }
    virtual void ImprimirEVENTO(const document::TNFe *nfe);
    void ImprimirEVENTOPDF() override { ImprimirEVENTOPDF(nullptr); }
    virtual void ImprimirEVENTOPDF(const document::TNFe *nfe);
    using TFisNFeDANFEClass::ImprimirEVENTOPDF;
    void ImprimirINUTILIZACAO() override;
    void ImprimirINUTILIZACAOPDF() override;
    using TFisNFeDANFEClass::ImprimirINUTILIZACAOPDF;

private:
    std::unique_ptr<TFisNFeFRClass> m_dmDanfe;
};

} // namespace kd::nfe::danfe
