#pragma once

#include "fiscalfiles/sintegra/sintegrarun.h"

namespace kd::fiscalfiles::sintegra::records {

// Record 54: one line per item of the invoices of record 50's three passes (model 04 left
// out), each item tied to its invoice by the invoice's code.
class Registro54Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// Record 55: one line per GNRE payment of the period, up to the end of its last day, for a
// company that is a tax substitute.
class Registro55Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

} // namespace kd::fiscalfiles::sintegra::records
