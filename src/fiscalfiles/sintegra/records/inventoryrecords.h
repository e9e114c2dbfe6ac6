#pragma once

#include "fiscalfiles/sintegra/sintegrarun.h"

#include <QDate>

namespace kd::fiscalfiles::sintegra::records {

// Record 74: the stock of the inventory date (31/12 rows, or those filed under the first day
// of a January period), valued at the row's total.
class Registro74Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// Record 75: one line per product code, NCM and description of the file's other records.
class Registro75Builder : public SintegraRecordBuilder
{
public:
    bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override;
};

// The inventory snapshot: asks first; on Yes, in one unit of work, every product takes
// DATA_INVENTARIO 31/12 of the year a month before `today`, its stock and its cost, and
// "Inventário Gerado Com sucesso!" is shown. False when the user said No.
bool bgerar_inventarioClick(db::Connection &connection, const QDate &today);

} // namespace kd::fiscalfiles::sintegra::records
