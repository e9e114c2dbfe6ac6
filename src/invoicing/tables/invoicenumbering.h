#pragma once

// The fiscal numbers of a branch's invoices: c000004.NOTAFISCAL of the invoice's own branch
// holds the number the next invoice takes. Used inside the writer's unit of work: the branch
// row is locked first (a no-op update, so two workstations queue on it), the number decided,
// and the counter stored as max(NOTAFISCAL, number + 1), so that it never moves backwards
// and a typed number is never handed out again. A lost race is for the writer's
// retryOnConflict to run again.

#include "platform/error/error.h"

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

// A typed number that a valid invoice of the same branch, model and series already holds.
class NumberTaken : public kd::Error
{
public:
    explicit NumberTaken(const QString &numero);
};

// A branch that is not in c000004.
class BranchMissing : public kd::Error
{
public:
    explicit BranchMissing(const QString &branch);
};

class InvoiceNumbering
{
public:
    explicit InvoiceNumbering(db::Connection &connection);

    // The number proposed for the branch's next invoice, zero-filled to six digits ("" when
    // the branch is missing). Reads without a lock: a window shows it.
    QString proposal(const QString &branch) const;

    struct Request
    {
        QString branch;
        QString proposed; // what the window proposed
        QString typed;    // what the number field holds at saving
        QString model;
        QString series;
        QString invoiceCode; // the invoice's own CODIGO (an edit keeps its number)
        bool isNew = true;
    };

    // Inside the caller's transaction: the number the invoice takes (six digits). A new
    // invoice whose field still holds the proposal takes the counter as it stands now
    // (another workstation may have taken the proposal meanwhile); a typed number is kept
    // unless another valid invoice of the branch, model and series holds it (NumberTaken).
    QString take(const Request &request);

private:
    db::Connection &m_connection;
};

} // namespace kd::invoicing
