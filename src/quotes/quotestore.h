#pragma once

// Reads and writes quote drafts. A save is one unit of work on the main connection: the header
// is read again under lock (a quote another workstation billed meanwhile is refused), then
// header, items, instalments and photos are written and committed together. Failures are
// kd::db::Error, with nothing written.

#include "quotes/quotedraft.h"

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::quotes {

class QuoteStore
{
public:
    // takeCode: codifica, for the codes of new photo rows.
    QuoteStore(db::Connection &connection, std::function<QString(const QString &)> takeCode);

    // The quote with its items (stored order), instalments (by PRESTACAO) and photos; an
    // empty codigo when there is no such quote.
    QuoteDraft load(const QString &codigo) const;
    // Only the header (items, instalments and photos left empty).
    QuoteDraft header(const QString &codigo) const;

    // Writes the draft as the quote's whole state; inserting: the header is new.
    std::optional<Refusal> save(const QuoteDraft &draft, bool inserting);
    // Items, instalments and header; photos and lot rows stay.
    std::optional<Refusal> remove(const QString &codigo);

    // Why a quote in that state may not be changed (or deleted); nothing when it may.
    enum class Action { Change, Delete };
    static std::optional<Refusal> billedRefusal(const QuoteDraft &header, Action action);

private:
    void write(const QuoteDraft &draft, bool inserting);
    std::optional<Refusal> lockedRefusal(const QString &codigo, Action action);

    db::Connection &m_connection;
    std::function<QString(const QString &)> m_takeCode;
};

} // namespace kd::quotes
