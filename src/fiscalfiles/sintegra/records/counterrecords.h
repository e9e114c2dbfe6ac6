#pragma once

#include "fiscalfiles/sintegra/sintegrarun.h"

namespace kd::fiscalfiles::sintegra::records {

// Record 61: the documents issued without a fiscal printer (models 02, 13, 14, 15, 16), one
// line per date, model, series, sub-series and rate with its first and last number.
class Registro61Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// Record 61R: their items per product, rate, tax situation, model and month.
class Registro61RBuilder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

} // namespace kd::fiscalfiles::sintegra::records
