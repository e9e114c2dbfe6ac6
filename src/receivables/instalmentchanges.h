#pragma once

#include "receivables/receiptdesk.h"

#include <QDate>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables {

// The single-row writes of the receivables list and its instalment form: the bank slip
// number, the fields of an open instalment, a blocked customer released. Each runs in the
// unit of work open on the connection (the caller's, which commits) or commits by itself,
// and throws kd::db::Error when a statement fails.
class InstalmentChanges
{
public:
    explicit InstalmentChanges(db::Connection &conexao);

    // An empty number clears it.
    void setNossoNumero(const InstalmentKey &key, const QString &nossonumero) const;
    // Only while the instalment is open and received nothing; false when that no longer holds.
    bool changeOpen(const InstalmentKey &key, const OpenInstalmentChange &change) const;
    // A blocked customer (state 3) goes back to approved; false when it was not blocked.
    bool releaseBlockedCustomer(const QString &customer) const;

private:
    db::Connection &m_conexao;
};

} // namespace kd::receivables
