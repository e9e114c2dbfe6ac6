#pragma once

// Receiving, reversing and deleting instalments: each operation is one unit of work on the
// main connection, so the money row, the receipt and the instalment commit or vanish
// together. The receivables window calls it; nothing here shows a window.

#include "platform/error/error.h"
#include "receivables/instalments.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables {

// An operation refused before anything was kept; text() is the user's message.
class ReceiptRefused : public kd::Error
{
public:
    using kd::Error::Error;
};

// A listed instalment the user marked, with the figures the list showed (cents).
struct ReceiptLine
{
    InstalmentKey key;
    QString documento;
    int situacao = 1;
    double valorAtual = 0; // as read when listed: the row must still hold it
    double juros = 0;      // interest and fine shown
    double restante = 0;   // Líquido shown
};

enum class ReceiptDestination { Safe, Bank };

struct ReceiptRequest
{
    QList<ReceiptLine> lines;
    ReceiptDestination destination = ReceiptDestination::Safe;
    QString bankAccount; // c000041.CONTA, for the bank
    QDate date;          // "Recebimento em:"
    double discount = 0; // in money, for all lines
    // A changed "Juros:" for all lines; unset: each line's own interest.
    std::optional<double> interest;
};

// What one line collects: the principal settled, interest, discount and the amount.
struct ReceiptShare
{
    double principal = 0;
    double interest = 0;
    double discount = 0;
    double collected = 0;
};

// The discount and a changed interest shared in proportion to each line's Líquido, in
// cents with the remainder on the last line; collected = principal + interest − discount.
QList<ReceiptShare> shareReceipt(const ReceiptRequest &request);

class ReceiptDesk
{
public:
    // A test's way to fail or pause at a named step of an operation.
    using StepHook = std::function<void(const char *step)>;

    using CodeSource = std::function<QString(const QString &counter)>;
    // An audit row, as Tfrmmodulo::log writes it (user, table, history, function, code).
    using AuditLog = std::function<void(const QString &, const QString &, const QString &,
                                        const QString &, const QString &)>;

    // On the main connection, codes from codifica, the register the log-in chose.
    explicit ReceiptDesk(frame::Tfrmmodulo &modulo);
    // A workstation without the data module (a second one in a test): its connection, the
    // register dataset on whose row it stands, its codes and, for deletions, its audit.
    ReceiptDesk(db::Connection &connection, db::Dataset &registers, CodeSource codes,
                AuditLog audit = {});

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Receives the open lines. Refusals (ReceiptRefused): no line with an amount to receive,
    // the register closed, a bank receipt without an account, a line received meanwhile or
    // changed by another workstation ("Esta conta já foi recebida!"). Other failures are
    // kd::Error / kd::db::Error; nothing is kept then.
    void receive(const ReceiptRequest &request);

    // Reverses the instalment's receipts of the general cash's business date; answers how
    // many. customerName goes into histories and the log. Refused without receipts of that
    // date ("Esta conta não possue recebimentos nesta data!") or when an old receipt's money
    // row is nowhere to be found.
    // How many receipts of the business date the instalment has (what reverse would undo).
    int receiptsToReverse(const InstalmentKey &key) const;
    int reverse(const InstalmentKey &key, const QString &documento, const QString &customerName);

    // Deletes the instalments (with audit rows by userCode); refuses, before deleting any, a
    // received one or one with receipts ("Esta conta possue lançamentos de pagamentos!").
    void remove(const QList<InstalmentKey> &keys, const QString &userCode,
                const QString &customerText);

    static QString alreadyReceivedText();
    static QString hasPaymentsText();

private:
    void step(const char *name) const;

    db::Connection &m_connection;
    db::Dataset &m_registers;
    CodeSource m_codes;
    AuditLog m_audit;
    StepHook m_hook;
};

} // namespace kd::receivables
