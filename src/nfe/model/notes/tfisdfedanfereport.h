#pragma once

#include "nfe/model/codes/documentcodes.h"

#include <QObject>
#include <QString>

class QIODevice;

namespace kd::nfe::document {
struct TNFe;
} // namespace kd::nfe::document

// The DANFE printer as the NF-e component sees it: the component links itself through
// FisNFe, and each side's link is emptied when the other goes.
namespace kd::nfe::notes {

class FisNFeHost;

class TFisDFeDANFeReport : public QObject
{
    Q_OBJECT

public:
    explicit TFisDFeDANFeReport(QObject *parent = nullptr);
    ~TFisDFeDANFeReport() override;

    FisNFeHost *FisNFe() const { return m_fisNFe; }
    // Links the component (none: unlinks), keeping the component's DANFE in step.
    void setFisNFe(FisNFeHost *value);

    codes::TnfeTipoImpressao TipoDANFE = codes::TnfeTipoImpressao::tiRetrato;
    QString Logo;

    // The DANFE of one tree, or with none of every note of the linked component.
    virtual void ImprimirDANFE(const document::TNFe *nfe = nullptr) = 0;
    virtual void ImprimirDANFECancelado(const document::TNFe *nfe = nullptr) = 0;
    virtual void ImprimirDANFEResumido(const document::TNFe *nfe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(const document::TNFe *nfe = nullptr) = 0;
    virtual void ImprimirDANFEPDF(QIODevice &stream, const document::TNFe *nfe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(const document::TNFe *nfe = nullptr) = 0;
    virtual void ImprimirDANFEResumidoPDF(QIODevice &stream, const document::TNFe *nfe = nullptr)
        = 0;
    virtual void ImprimirEVENTO() = 0;
    virtual void ImprimirEVENTOPDF() = 0;
    virtual void ImprimirINUTILIZACAO() = 0;
    virtual void ImprimirINUTILIZACAOPDF() = 0;
    // The last PDF file made.
    virtual QString ArquivoPDF() const = 0;

private:
    FisNFeHost *m_fisNFe = nullptr;
};

} // namespace kd::nfe::notes
