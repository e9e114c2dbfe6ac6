#pragma once

// Cash-register passwords (c000045.SENHA): stored as salted slow hashes. A password still
// scrambled with Cript (imported from an older installation) is accepted once and then
// stored hashed. An empty password never logs in.

#include "frame/cript.h"
#include "platform/access/passwordhash.h"

#include <QString>

namespace kd::cash {

class RegisterPasswords
{
public:
    enum class Match { No, Yes, YesStoreHashed };

    explicit RegisterPasswords(frame::Cript cript = frame::Cript(),
                               int iterations = access::PasswordHash::kDefaultIterations);

    // The Cript key of the settings file ini/com.ini of the program folder.
    static RegisterPasswords fromSettings();

    // What SENHA stores for a typed password; empty for an empty one (no password).
    QString hash(const QString &plain) const;
    Match verify(const QString &typed, const QString &stored) const;
    static bool isHashed(const QString &stored);

private:
    frame::Cript m_cript;
    int m_iterations;
};

} // namespace kd::cash
