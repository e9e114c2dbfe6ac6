#pragma once

#include "fiscalfiles/sintegra/records/documentrecords.h"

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
};

} // namespace kd::fiscalfiles::sintegra::records
