/*
 * Hashes and checks cash-register passwords, telling the two stored forms apart by their prefix.
 * verify() writes nothing itself: it reports a match on the old form as YesStoreHashed, and the
 * caller then has to store what hash() returns.
 */
#include "treasury/cash/registerpasswords.h"

#include "platform/os/paths.h"

namespace kd::cash {

RegisterPasswords::RegisterPasswords(frame::Cript cript, int iterations)
    : m_cript(std::move(cript))
    , m_iterations(iterations)
{
}

RegisterPasswords RegisterPasswords::fromSettings()
{
    return RegisterPasswords(frame::Cript::fromSettings(
        os::resolveNoCase(os::programPath(QStringLiteral("ini/com.ini")))));
}

bool RegisterPasswords::isHashed(const QString &stored)
{
    return stored.startsWith(QLatin1String("pbkdf2-"));
}

QString RegisterPasswords::hash(const QString &plain) const
{
    if (plain.isEmpty())
        return {};
    return access::PasswordHash::make(plain, m_iterations);
}

RegisterPasswords::Match RegisterPasswords::verify(const QString &typed,
                                                   const QString &stored) const
{
    // Tested before either form is looked at, so a register with no stored password matches no
    // input, not even an empty one.
    if (typed.isEmpty() || stored.isEmpty())
        return Match::No;
    if (isHashed(stored))
        return access::PasswordHash::verify(typed, stored) ? Match::Yes : Match::No;
    const QString plain = m_cript.unscramble(stored);
    if (!plain.isEmpty() && plain == typed)
        return Match::YesStoreHashed;
    return Match::No;
}

} // namespace kd::cash
