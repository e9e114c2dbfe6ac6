#pragma once

#include "platform/ui/registerwindow.h"

namespace kd::access {
class AccessControl;
} // namespace kd::access

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::frame {

class Permissions;
class Tfrmmodulo;
class UserLog;

// The register windows' services over the frame: `autentica` for authorisations, `logUC`
// for the user log, `log` for the audit table (as the data module's `codigo_usuario`),
// `codifica` and its give-back for record codes, and the access control's rights per
// window control.
class FrameRegisterServices : public ui::RegisterServices
{
public:
    FrameRegisterServices(Tfrmmodulo &modulo, Permissions &permissions, UserLog &userLog,
                          access::AccessControl &access);

    bool authorise(const QString &text, int level) override;
    void writeUserLog(const QString &text, int kind) override;
    void writeAudit(const QString &table, const QString &history, const QString &function,
                    const QString &record) override;
    QString takeCode(const QString &counter) override;
    bool giveCodeBack(const QString &counter, const QString &code) override;
    bool registerControl(const QString &group, const QString &name,
                         const QString &caption) override;

private:
    Tfrmmodulo &m_modulo;
    Permissions &m_permissions;
    UserLog &m_userLog;
    access::AccessControl &m_access;
};

// Registers the controls of every register window of the registry under its group, with
// their captions, so that the rights tree lists registers nobody opened yet. Each window is
// built unshown and freed at once; building one reads no data.
void learnRegisterControls(const ui::FormRegistry &forms, access::AccessControl &access);

} // namespace kd::frame
