#pragma once

#include "fiscalfiles/sintegra/sintegrarun.h"

namespace kd::fiscalfiles::sintegra::records {

// Record 70: freight documents received as purchases, then those of c000068.
class Registro70Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// Record 71: one line per filled invoice slot of the freight documents of c000068.
class Registro71Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

} // namespace kd::fiscalfiles::sintegra::records
