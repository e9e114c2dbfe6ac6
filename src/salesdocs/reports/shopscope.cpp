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
        // Only while another error goes up: that one is what the run shows.
    }
}

void CurrentShopGuard::switchTo(const QString &cnpj)
{
    m_moved = true;
    m_branches.TrocaBaseLoja(cnpj);
}

void CurrentShopGuard::restore()
{
    if (!m_moved)
        return;
    // Not tried again by the destructor: its failure is the one to show.
    m_moved = false;
    m_branches.switchToDatabase(m_start);
}

} // namespace kd::salesdocs::reports
