#pragma once

// The cancellation of a closed sale: in one unit of work of the main connection it marks the
// sale cancelled (the first statement, so two workstations cancelling at once write one set
// of rows), writes a counter-row for every cash row the closing wrote, deletes the sale's
// receivables, finance-company and card receivables, gives lots, grid cells and serials back
// and deletes the sale's stock movements, then commits once. Any failure leaves the sale
// active and nothing written. The list window and the invoice cancellation both call it.

#include "platform/db/error.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::sales {

// A cancellation refused inside its unit of work (already cancelled, register closed, an
// instalment received): nothing was written; the text and title are the user's message.
class CancellationRefused : public db::Error
{
public:
    CancellationRefused(const QString &text, const QString &title)
        : db::Error(text)
        , m_title(title)
    {
    }
    const QString &title() const { return m_title; }

private:
    QString m_title;
};

// What a committed cancellation did.
struct CancelledSale
{
    QString code;
    QString customerName;
    double total = 0.0;
    QString cashRegister; // where the counter-rows went
    QDate cashDate;       // its business date, the rows' DATA
};

// The unit of work alone, without a window or a question: any workstation (a second one in a
// test) runs it on its own connection.
class CancellationWriter
{
public:
    enum class Step { CashRows, Receivables, Movements, CardRows };
    using StepHook = std::function<void(Step)>;
    using CodeSource = std::function<QString(const QString &counter)>;
    // The user-log line (text, kind), written in the unit of work.
    using UserLogWriter = std::function<void(const QString &text, int kind)>;

    CancellationWriter(db::Connection &connection, CodeSource codes, UserLogWriter userLog);

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Cancels the sale, its counter-rows going to registerCode (which must be open) on its
    // business date; commits. Throws CancellationRefused, or kd::db::Error when a statement
    // fails (everything rolled back).
    CancelledSale cancel(const QString &saleCode, const QString &registerCode);

    static QString alreadyCancelledText()
    {
        return QStringLiteral("Esta venda já foi cancelada!");
    }
    static QString registerClosedText()
    {
        return QStringLiteral(
            "O caixa que efetuou esta venda está fechado! Impossível efetuar o cancelamento!");
    }
    static QString generalCashClosedText()
    {
        return QStringLiteral(
            "O caixa geral (000099) está fechado! Impossível efetuar o cancelamento!");
    }
    static QString receivedInstalmentsText()
    {
        return QStringLiteral("Esta venda possue prestações que foram efetuados recebimentos! "
                              "Impossível continuar com o cancelamento!");
    }

private:
    CancelledSale run(db::Transaction &unitOfWork, const QString &saleCode,
                      const QString &registerCode);
    void step(Step s);

    db::Connection &m_connection;
    CodeSource m_codes;
    UserLogWriter m_userLog;
    StepHook m_hook;
};

// What the cancellation gets from the program.
struct CancellationServices
{
    explicit CancellationServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    // autentica(funcao, nivel): a supervisor's new log-in.
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // logUC(text, kind) on the main connection, joining its open unit of work.
    CancellationWriter::UserLogWriter userLog;
    // The invoice window "Tfrmnotafiscal_menu" opens through it when registered.
    ui::FormRegistry *forms = nullptr;
};

// The whole operation as the user meets it: the admission (the invoice question, the
// supervisor's log-in), the register check and its question, the unit of work, the
// messages, and the audit row after the commit. cancelou_venda_nf is cleared on every exit.
class SaleCancellation
{
public:
    explicit SaleCancellation(CancellationServices services);

    // The cancelled sale, or nothing when it was refused or declined (the user was told).
    std::optional<CancelledSale> cancel(const QString &saleCode, QWidget *owner = nullptr);

    CancellationWriter &writer() { return m_writer; }

    static QString invoiceWindow() { return QStringLiteral("Tfrmnotafiscal_menu"); }

private:
    std::optional<CancelledSale> admitAndRun(const QString &saleCode, QWidget *owner);
    bool admitted(const QString &fiscalNumber, QWidget *owner);

    CancellationServices m_services;
    CancellationWriter m_writer;
};

} // namespace kd::sales
