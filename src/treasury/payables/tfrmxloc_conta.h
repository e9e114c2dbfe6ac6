#pragma once

// The chart search ("PLANO DE CONTAS | Localizar"): the accounts searched by name, code or
// classification; the chosen one goes back in loc_retorno1 (code), loc_retorno2 (level)
// and loc_retorno3 (classification).

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::payables {

// Which accounts the search offers: of one kind (0: both) and below a level (0: all).
// The picker of the register asks for the root and the groups of a kind.
struct ChartFilter
{
    int kind = 0;
    int belowLevel = 0;
};

// The condition fragments that callers hand over in loc_sql (" and tipo = 1 and nivel < 3 ")
// as a filter; anything else in the text is passed over, never run.
ChartFilter chartFilterOf(const QString &locSql);

class Tfrmxloc_CONTA : public ui::SearchWindow
{
    Q_OBJECT

public:
    // The filter is read from the data module's loc_sql.
    explicit Tfrmxloc_CONTA(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    Tfrmxloc_CONTA(frame::Tfrmmodulo &modulo, const ChartFilter &filter, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec(const ChartFilter &filter);
};

} // namespace kd::payables
