#pragma once

// The deletion of a service order in one unit of work of the main connection: receipts are
// checked before anything goes; a closing that went into the cash is reversed into the
// order's own register (read again open under a lock), its receivables deleted, its product
// movements undone with their serials and cells, its services and its row deleted and the
// user log written; then one commit. Any refusal or failure leaves everything as it was.

#include "platform/db/error.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::serviceorders {

// Refused inside the unit of work; nothing written. Text and title are the user's message.
class DeletionRefused : public db::Error
{
public:
    DeletionRefused(const QString &text, const QString &title)
        : db::Error(text)
        , m_title(title)
    {
    }
    const QString &title() const { return m_title; }

private:
    QString m_title;
};

// What the questions before a deletion need to know of the order.
struct OsDeletionFacts
{
    QString code;
    QString customerName;
    QString cashRegister; // CODCAIXA of the closing
    QDate conclusion;     // CONCLUSAO_DATA
    QDate cashDate;       // that register's business date
    int st = 0;
    bool intoCash = false; // closed into the cash ("CAIXA_NAO" was not chosen)
    // Closed on another day than its register's business date (dates compared as dates).
    bool otherDay() const { return st == 4 && conclusion != cashDate; }
};

class OsDeletionWriter
{
public:
    enum class Step { CashRows, Receivables, Movements, Order };
    using StepHook = std::function<void(Step)>;
    using CodeSource = std::function<QString(const QString &counter)>;
    using UserLogWriter = std::function<void(const QString &text, int kind)>;

    OsDeletionWriter(db::Connection &connection, CodeSource codes, UserLogWriter userLog);

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Throws kd::Error when there is no such order.
    OsDeletionFacts facts(const QString &code) const;
    // reversal: the cash rows of the closing get their mirrors (not wanted when the order
    // was closed on another day). Throws DeletionRefused or kd::db::Error.
    void remove(const QString &code, bool reversal);

    static QString receivedText()
    {
        return QStringLiteral("Esta venda possue prestações que foram efetuados recebimentos! "
                              "Impossível continuar com o cancelamento!");
    }
    static QString registerClosedText()
    {
        return QStringLiteral("O caixa que efetuou esta venda está fechado! Impossível efetuar "
                              "o cancelamento!");
    }

private:
    void step(Step s)
    {
        if (m_hook)
            m_hook(s);
    }

    db::Connection &m_connection;
    CodeSource m_codes;
    UserLogWriter m_userLog;
    StepHook m_hook;
};

} // namespace kd::serviceorders
