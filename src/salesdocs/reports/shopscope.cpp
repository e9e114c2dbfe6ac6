#include "salesdocs/reports/shopscope.h"

#include "frame/branchswitch.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"

namespace kd::salesdocs::reports {

CurrentShopGuard::CurrentShopGuard(frame::BranchSwitch &branches)
    : m_branches(branches)
    , m_start(branches.currentDatabase())
{
}

CurrentShopGuard::~CurrentShopGuard()
{
    if (!m_moved)
        return;
    try {
        m_branches.switchToDatabase(m_start);
    } catch (const db::Error &) {
        // The switch itself put every connection back where it was.
    }
}

void CurrentShopGuard::switchTo(const QString &cnpj)
{
    m_moved = true;
    m_branches.TrocaBaseLoja(cnpj);
}

} // namespace kd::salesdocs::reports
