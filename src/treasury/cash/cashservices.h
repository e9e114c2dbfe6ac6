#pragma once

// What the cash windows ask of the application frame, filled when treasury registers its
// windows (and by the tests). An empty member answers no: nothing authorised, no log
// written, no window opened, every control allowed.

#include <QString>

#include <functional>

class QWidget;

namespace kd::cash {

struct CashServices
{
    // autentica: a new log-in of a user holding the level.
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // logUC: the user activity log.
    std::function<void(const QString &text, int kind)> logUC;
    // acesso of the current user for a menu function code: "SIM" or "NAO".
    std::function<QString(const QString &funcao)> acesso;
    // Opens a window by class name modally (look-ups, the cash reports).
    std::function<bool(const QString &className, QWidget *owner)> openForm;
    // Registers a control under an access group; false when the user may not use it.
    std::function<bool(const QString &group, const QString &name, const QString &caption)>
        registerControl;

    bool authorise(const QString &funcao, int nivel) const
    {
        return autentica && autentica(funcao, nivel);
    }
    void log(const QString &text, int kind) const
    {
        if (logUC)
            logUC(text, kind);
    }
    bool open(const QString &className, QWidget *owner) const
    {
        return openForm && openForm(className, owner);
    }
    bool allows(const QString &group, const QString &name, const QString &caption) const
    {
        return !registerControl || registerControl(group, name, caption);
    }
};

} // namespace kd::cash
