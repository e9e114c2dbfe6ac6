#pragma once

// How the sales reports read other shops: every switch goes through one guard that puts
// every connection back on the shop it found them on, whatever way the run ends, and every
// read runs in a transaction of its own that is always rolled back.

#include "platform/db/transaction.h"

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class BranchSwitch;
} // namespace kd::frame

namespace kd::salesdocs::reports {

class CurrentShopGuard
{
public:
    explicit CurrentShopGuard(frame::BranchSwitch &branches);
    // Back on the shop of the start when restore() was not reached (qrFilial reread); a
    // failure there is left silent, since the run's own error is the one to show.
    ~CurrentShopGuard();
    CurrentShopGuard(const CurrentShopGuard &) = delete;
    CurrentShopGuard &operator=(const CurrentShopGuard &) = delete;

    // TrocaBaseLoja; throws kd::db::Error as the switch does.
    void switchTo(const QString &cnpj);
    // Back on the shop of the start at the end of a run that went well; throws kd::db::Error
    // as the switch does, so that a clerk left on another shop's database is told.
    void restore();

private:
    frame::BranchSwitch &m_branches;
    QString m_start;
    bool m_moved = false;
};

// Every read of the reports runs in a unit of work of its own that is never committed.
using ReadScope = db::ReadScope;

} // namespace kd::salesdocs::reports
