/*
 * Ties the printer and its NF-e component together in both directions, and unlinks them when the
 * printer is destroyed.
 */
#include "nfe/model/notes/tfisdfedanfereport.h"

#include "nfe/model/notes/fisnfehost.h"

namespace kd::nfe::notes {

TFisDFeDANFeReport::TFisDFeDANFeReport(QObject *parent)
    : QObject(parent)
{
}

TFisDFeDANFeReport::~TFisDFeDANFeReport()
{
    setFisNFe(nullptr);
}

void TFisDFeDANFeReport::setFisNFe(FisNFeHost *value)
{
    if (value == m_fisNFe)
        return;
    FisNFeHost *antigo = m_fisNFe;
    // Stored before either component is called, so a nested call with the same value returns at
    // once.
    m_fisNFe = value;
    if (antigo && antigo->DANFE() == this)
        antigo->setDANFE(nullptr);
    if (value && value->DANFE() != this)
        value->setDANFE(this);
}

} // namespace kd::nfe::notes
