#pragma once

#include "platform/ui/lookupwindow.h"

class QLabel;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::catalogue {

// The subgroup search ("SUBGRUPO | Localizar"): loc_retorno1 the code, loc_retorno2 the
// name. In place of the conditions callers once appended as text, a group code given keeps
// every query of the window to that group's subgroups; the panel `pgrupo` names the group
// ("GRUPO: " with its code and name) or reads "TODOS OS GRUPOS".
class Tfrmxloc_subgrupo : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_subgrupo(frame::Tfrmmodulo &modulo, const QString &group = {},
                               QWidget *owner = nullptr);

    // The search as a caller asks for it by class name: the group of the condition the caller
    // left in loc_sql (lookups::subgroupCondition), or every subgroup.
    static Tfrmxloc_subgrupo *forCaller(frame::Tfrmmodulo &modulo, QWidget *owner);

    void setGroupCaption(const QString &caption);
    QString groupCaption() const;

    // A group code that is not a record code (digits only) lists no subgroup.
    static ui::SearchSpec searchSpec(const QString &group = {});

private:
    QLabel *m_pgrupo = nullptr;
};

} // namespace kd::catalogue
