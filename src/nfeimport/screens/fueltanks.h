#pragma once

// The tanks of the pump-automation database as the second import screen lists and fills
// them. Entries are added after the purchase note is committed, all of them in one
// transaction of the pump connection: a failure adds none and leaves the note as it is.

#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::nfeimport {

struct FuelTank
{
    int ref = 0; // ref_tanque
    double capacidade = 0;
    double qtAtual = 0;
};

struct TankEntry
{
    int ref = 0;
    double quantity = 0;
};

class FuelTanks
{
public:
    explicit FuelTanks(db::Connection &posto);

    // Every tank, by its number. kd::db::Error when the pump database cannot be read.
    QList<FuelTank> read();
    // qt_atual = qt_atual + the entry, for every entry other than 0, in one transaction.
    // kd::db::Error (nothing added) on a database fault or a tank that is gone.
    void addEntries(const QList<TankEntry> &entries);

    // "Não foi possível atualizar os tanques: " + the reason, then one line per entry.
    static QString failureText(const QString &reason, const QList<TankEntry> &entries);

private:
    db::Connection &m_posto;
};

} // namespace kd::nfeimport
