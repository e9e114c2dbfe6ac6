#pragma once

#include "platform/ui/lookupwindow.h"

class QLabel;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {

// The customer search (" CLIENTE | Localizar"), a member of the search windows that
// searches on Enter and says "Cliente não encontrado!" when nothing matches; a side panel
// shows the current customer's address, phones and credit limit. In place of a statement
// in loc_sql, a caller that wants a preselection sets a filter (setFilter).
class Tfrmxloc_cliente : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_cliente(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();

private:
    void showCurrent();

    QList<QPair<QString, QLabel *>> m_panel;
};

} // namespace kd::lookups
