#pragma once

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fuelstation {

// The station's tanks and nozzles as the pump automation ("f_auto") reads them: one
// `tanque` row per tank number and one `bicos` row per nozzle number, inserted the first
// time and changed afterwards. Each write commits at once on the automation connection;
// rows of numbers no longer registered stay. A failure (the automation unreachable) throws
// kd::db::Error.
class AutomationMirror
{
public:
    explicit AutomationMirror(db::Connection &posto);

    void writeTank(int ref, const QString &capacidade, const QString &situacao);
    void writeNozzle(int bico, const QString &hexa, const QString &combustivel,
                     const QString &referencia, int tanque);

private:
    db::Connection &m_posto;
};

} // namespace kd::fuelstation
