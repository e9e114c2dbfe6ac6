#include "frame/permissions.h"

#include "platform/access/accesscontrol.h"

#include <algorithm>

namespace kd::frame {

Permissions::Permissions(access::AccessControl &access, WindowFactory factory)
    : m_access(access)
    , m_factory(std::move(factory))
    , m_runner([](Tfrmsenha &window) { window.exec(); })
{
}

bool Permissions::autentica(const QString &funcao, int nivel, const QString &direito)
{
    Q_UNUSED(funcao)
    std::unique_ptr<Tfrmsenha> window = m_factory(Tfrmsenha::Mode::Authorise);
    m_runner(*window);
    if (window->outcome() != Tfrmsenha::Outcome::Accepted) {
        if (window->outcome() == Tfrmsenha::Outcome::Cancelled) {
            m_programEndRequested = true;
            if (m_programEnd)
                m_programEnd();
        }
        return false;
    }
    const std::optional<access::UserRecord> user = window->acceptedUser();
    if (!user)
        return false;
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
        user = m_access.userByLogin(usuario);
        bool numeric = false;
        const int id = usuario.toInt(&numeric);
        if (!user && numeric)
            user = m_access.user(id);
    }
    const bool granted = user && !user->inactive && m_access.hasFunctionRight(user->id, funcao);
    return granted ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

} // namespace kd::frame
