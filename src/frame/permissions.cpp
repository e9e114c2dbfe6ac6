/*
 * Decides whether a user may do something, in two ways: by asking for credentials on the spot
 * (autentica) or by looking up stored rights without a window (acesso, hasRight). Permissions
 * holds the rules for the first two and gets its window from a factory. LumbraAccess supplies that
 * factory, forwards to Permissions and passes the remaining session work to the same
 * AccessControl.
 */
#include "frame/permissions.h"

#include "platform/access/accesscontrol.h"
#include "platform/db/error.h"

#include <algorithm>

namespace kd::frame {

Permissions::Permissions(access::AccessControl &access, WindowFactory factory)
    : m_access(access)
    , m_factory(std::move(factory))
    , m_runner([](Tfrmsenha &window) { window.exec(); })
{
}

// Judges the person who fills in the window, not the logged-in user, so a supervisor can approve a
// step in a clerk's session. The runner must return only once the window is finished, because the
// outcome is read right after it.
bool Permissions::autentica(const QString &funcao, int nivel, const QString &direito)
{
    std::unique_ptr<Tfrmsenha> window = m_factory(Tfrmsenha::Mode::Authorise);
    window->setPurpose(funcao);
    m_runner(*window);
    if (window->outcome() != Tfrmsenha::Outcome::Accepted)
        return false;
    const std::optional<access::UserRecord> user = window->acceptedUser();
    if (!user)
        return false;
    // A privileged user counts as at least level 4: stored level 2 becomes 4, while 5 stays 5.
    const int level = user->privileged ? std::max(user->level, 4) : user->level;
    if (level < nivel)
        return false;
    return direito.isEmpty() || m_access.hasRight(user->id, direito);
}

QString Permissions::acesso(const QString &usuario, const QString &funcao)
{
    std::optional<access::UserRecord> user;
    if (usuario.isEmpty()) {
        if (m_access.isLoggedIn())
            user = m_access.currentUser();
    } else {
        // The login is tried before the id, so "12" finds the user whose login is "12" and only
        // otherwise the one with id 12.
        user = m_access.userByLogin(usuario);
        bool numeric = false;
        const int id = usuario.toInt(&numeric);
        if (!user && numeric)
            user = m_access.user(id);
    }
    // An unknown user, nobody logged in and an inactive user all end in "NAO", whatever rights are
    // stored.
    const bool granted = user && !user->inactive && m_access.hasFunctionRight(user->id, funcao);
    return granted ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

LumbraAccess::LumbraAccess(access::AccessControl &access, TfrmsenhaSetup setup)
    : m_access(access)
    , m_setup(std::move(setup))
    , m_permissions(access, [this](Tfrmsenha::Mode mode) {
        return std::make_unique<Tfrmsenha>(m_access, m_setup, mode);
    })
{
}

bool LumbraAccess::login(QWidget *owner)
{
    // The factory keeps this object and owner by pointer, so both must outlive any call to it.
    m_access.setLoginForm(
        [this, owner] { return new Tfrmsenha(m_access, m_setup, Tfrmsenha::Mode::LogIn, owner); });
    return m_access.startLogin();
}

bool LumbraAccess::isLoggedIn() const
{
    return m_access.isLoggedIn();
}

QString LumbraAccess::currentLogin() const
{
    return m_access.currentUser().login;
}

QString LumbraAccess::currentUserCode() const
{
    return m_access.currentUser().login;
}

bool LumbraAccess::hasRight(const QString &actionName) const
{
    // Checked first, so even the two actions open to every user need somebody logged in.
    if (!m_access.isLoggedIn())
        return false;
    // Every user may change his own password and hand the workstation to another user.
    if (actionName == QLatin1String("trocasenha") || actionName == QLatin1String("trocausuario"))
        return true;
    try {
        return m_access.hasActionRight(m_access.currentUser().id, actionName);
    } catch (const db::Error &) {
        return false; // a right that cannot be read is not granted
    }
}

void LumbraAccess::registerActions(const QList<QStringList> &nameCategoryCaption)
{
    // Rows arrive as name, category, caption but are registered as name, caption, category; those
    // with fewer than three entries are skipped.
    for (const QStringList &row : nameCategoryCaption)
        if (row.size() >= 3)
            m_access.registerAction({row.at(0), row.at(2), row.at(1)});
}

void LumbraAccess::userManagement(QWidget *owner)
{
    m_access.showUserManagement(owner);
}

void LumbraAccess::changePassword(QWidget *owner)
{
    m_access.showChangePassword(owner);
}

void LumbraAccess::logoff()
{
    m_access.logOff();
}

bool LumbraAccess::autentica(const QString &funcao, int nivel)
{
    return m_permissions.autentica(funcao, nivel);
}

QString LumbraAccess::acesso(const QString &usuario, const QString &funcao)
{
    return m_permissions.acesso(usuario, funcao);
}

} // namespace kd::frame
