#pragma once

// The list's "Excluir": an invoice with its duplicates, its receivables ("NF" + CODIGO), and
// on a valid invoice the stock it moved, its serials and its items, in one unit of work.
// Any failure rolls it all back. The XML file goes only after the commit, and never the
// nfeProc of a cancelled note (NFE_SITUACAO 8): the authority's record outlives the row.

#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

enum class DeletionCheck { Missing, Authorised, Allowed };
enum class DeletionOutcome { Missing, Authorised, PaidInstalment, Deleted };

class InvoiceDeletion
{
public:
    // Called with each step's name inside the unit of work (tests stop it there).
    using StepHook = std::function<void(const QString &step)>;

    explicit InvoiceDeletion(db::Connection &connection, StepHook hook = {});

    // Before the log-in prompt: whether the invoice is there and may go.
    DeletionCheck check(const QString &codigo) const;
    // The whole deletion; commits once. Database errors throw kd::db::Error (rolled back).
    DeletionOutcome remove(const QString &codigo);

private:
    db::Connection &m_connection;
    StepHook m_hook;
};

} // namespace kd::invoicing
