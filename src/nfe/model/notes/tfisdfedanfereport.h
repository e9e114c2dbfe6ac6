#pragma once

#include "nfe/model/codes/documentcodes.h"

#include <QObject>
#include <QString>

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
