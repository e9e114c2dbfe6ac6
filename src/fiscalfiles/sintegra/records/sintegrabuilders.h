#pragma once

#include "fiscalfiles/sintegra/records/counterrecords.h"
#include "fiscalfiles/sintegra/records/documentrecords.h"
#include "fiscalfiles/sintegra/records/inventoryrecords.h"
#include "fiscalfiles/sintegra/records/itemrecords.h"
#include "fiscalfiles/sintegra/records/printerrecords.h"
#include "fiscalfiles/sintegra/records/transportrecords.h"

namespace kd::fiscalfiles::sintegra::records {

// Every record builder of the Sintegra file, owned together and installed into a run.
class SintegraRecordBuilders
{
public:
    void install(SintegraRun &run);

private:
    Registro50Builder m_r50;
    Registro51Builder m_r51;
    Registro53Builder m_r53;
    Registro54Builder m_r54;
    Registro55Builder m_r55;
    Registro60Builder m_r60;
    Registro60RBuilder m_r60R;
    Registro61Builder m_r61;
    Registro61RBuilder m_r61R;
    Registro70Builder m_r70;
    Registro71Builder m_r71;
    Registro74Builder m_r74;
    Registro75Builder m_r75;
};

// Makes every generation window put these builders into its run (called once at start-up).
void installRecordBuilders();

} // namespace kd::fiscalfiles::sintegra::records
