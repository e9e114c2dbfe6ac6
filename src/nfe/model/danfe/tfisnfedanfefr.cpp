/*
 * Connects the DANFE component to the class that does the printing: every print method hands its
 * call, with the optional note, to the owned m_dmDanfe. The PDF variants also keep ArquivoPDF in
 * step with the export, clearing it before the work and copying the file name afterwards.
 */
#include "nfe/model/danfe/tfisnfedanfefr.h"

namespace kd::nfe::danfe {

TFisNFeDANFEFR::TFisNFeDANFEFR(QObject *parent)
    : TFisNFeDANFEClass(parent)
    , m_dmDanfe(std::make_unique<TFisNFeFRClass>(this))
{
}

// The data class goes first: it reads this component's options up to its end.
TFisNFeDANFEFR::~TFisNFeDANFEFR()
{
    m_dmDanfe.reset();
}

void TFisNFeDANFEFR::ImprimirDANFE(const document::TNFe *nfe)
{
    m_dmDanfe->ImprimirDANFE(nfe);
}

void TFisNFeDANFEFR::ImprimirDANFEResumido(const document::TNFe *nfe)
{
    m_dmDanfe->ImprimirDANFEResumido(nfe);
}

void TFisNFeDANFEFR::ImprimirDANFEPDF(const document::TNFe *nfe)
{
    // Cleared first, so that an exception in the next call cannot leave the name of an earlier
    // file behind as if it were this result.
    setArquivoPDFGravado(QString());
    m_dmDanfe->ImprimirDANFEPDF(nfe);
    setArquivoPDFGravado(m_dmDanfe->frxPDFExport.FileName);
}

void TFisNFeDANFEFR::ImprimirEVENTO(const document::TNFe *nfe)
{
    m_dmDanfe->ImprimirEVENTO(nfe);
}

void TFisNFeDANFEFR::ImprimirEVENTOPDF(const document::TNFe *nfe)
{
    setArquivoPDFGravado(QString());
    m_dmDanfe->ImprimirEVENTOPDF(nfe);
    setArquivoPDFGravado(m_dmDanfe->frxPDFExport.FileName);
}

void TFisNFeDANFEFR::ImprimirINUTILIZACAO()
{
    m_dmDanfe->ImprimirINUTILIZACAO();
}

void TFisNFeDANFEFR::ImprimirINUTILIZACAOPDF()
{
    setArquivoPDFGravado(QString());
    m_dmDanfe->ImprimirINUTILIZACAOPDF();
    setArquivoPDFGravado(m_dmDanfe->frxPDFExport.FileName);
}

} // namespace kd::nfe::danfe
