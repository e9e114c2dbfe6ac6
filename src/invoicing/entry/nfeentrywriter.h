#pragma once

// The save of the NF-e entry form as one unit of work: the number (InvoiceNumbering), the
// header, the items, then the referenced notes of a return or the payment row with its
// receivables, committed once. Any error rolls all of it back and is thrown as it came; a
// lost race runs the whole work again (stock::retryOnConflict). The invoice code of a new
// invoice is taken before the work, from its own counter.

#include "invoicing/entry/nfeentry.h"
#include "invoicing/tables/invoicestore.h"

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

class NfeEntryWriter
{
public:
    enum class Step { Header, Items, Receivables };
    using StepHook = std::function<void(Step)>;

    NfeEntryWriter(db::Connection &connection, InvoiceStore::CodeSource codes);

    // The items' codes taken all at once (see InvoiceStore::setCodeBlocks).
    void setCodeBlocks(InvoiceStore::CodeBlockSource blocks) { m_blocks = std::move(blocks); }

    // Called inside the unit of work after each step (the tests stop a process there).
    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    struct Saved
    {
        QString codigo;
        QString numero;
    };
    // Writes entry; payment is the payment dialog's split (none: the payment rows stay as
    // they are). On success entry.header.codigo and numero hold what was written.
    Saved write(NfeEntry &entry, const BranchInfo &branch,
                const std::optional<PaymentSplit> &payment);

private:
    void step(Step s)
    {
        if (m_hook)
            m_hook(s);
    }

    db::Connection &m_connection;
    InvoiceStore::CodeSource m_codes;
    InvoiceStore::CodeBlockSource m_blocks;
    StepHook m_hook;
};

} // namespace kd::invoicing
