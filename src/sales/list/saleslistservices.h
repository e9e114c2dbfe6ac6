#pragma once

// What the sales list, the cancellation and the reprint window get from the program: the
// data module, the supervisor's log-in, the user log, the form registry (look-ups, the
// invoice window, the reports and the reprint window by class name), the rights of the
// window's controls, the clock of the printouts and the report preview (tests replace it).

#include "sales/list/salecancellation.h"

#include <QTime>

#include <functional>

namespace kd::report {
class Report;
} // namespace kd::report

class QDialog;

namespace kd::sales {

struct SalesListServices
{
    explicit SalesListServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // autentica_caixa, before "Suprimento" and "Sangria"; empty: refused.
    std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autenticaCaixa;
    CancellationWriter::UserLogWriter userLog;
    ui::FormRegistry *forms = nullptr;
    // registerControl(group, name, caption): the control is listed in the rights tree;
    // answers whether the user may use it. Empty: every control enabled.
    std::function<bool(const QString &, const QString &, const QString &)> registerControl;
    std::function<QTime()> clock = [] { return QTime::currentTime(); };
    // Shows a prepared report; empty: the report engine's preview window.
    std::function<void(report::Report &)> showReport;
    // Shows a form modally; empty: exec().
    std::function<int(QDialog &)> runDialog;

    CancellationServices cancellation() const
    {
        CancellationServices s(modulo);
        s.autentica = autentica;
        s.userLog = userLog;
        s.forms = forms;
        return s;
    }
};

} // namespace kd::sales
