#pragma once

#include "fiscalfiles/sintegra/sintegrarun.h"

#include <QString>
#include <QVariant>

namespace kd::fiscalfiles::sintegra::records {

// The tax-situation code of a coupon group: "F", "I", "N" by its CST, else the rate as four
// digits. `monthly` (60R) turns CST "000" at a zero rate into "I".
QString printerTaxCode(const QString &cst, double rate, bool monthly);

// Records 60M and 60A per Z reduction and, nested under it, 60D and 60I of its day and
// printer (once per day and printer, however many Z rows it has).
class Registro60Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// Record 60R: one line per month, product and tax-situation code of the coupon items.
class Registro60RBuilder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

} // namespace kd::fiscalfiles::sintegra::records
