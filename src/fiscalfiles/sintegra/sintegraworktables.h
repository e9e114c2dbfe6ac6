#pragma once

#include "fiscalfiles/sintegra/sintegracompany.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fiscalfiles::sintegra {

class SintegraLibrary;

// One row of a work table, by column name; a column left out is written as null.
using WorkRow = QHash<QString, QVariant>;

// The fiscal book of one company and period in the four work tables: the exit tables
// SINTEGRA_SAIDA(_ITEM) from the company's own invoices, the entry tables
// SINTEGRA_ENTRADA(_ITEM) from its purchases. Every row carries the workstation's TERMINAL;
// a fill replaces only that workstation's rows.
//
// A fill is built whole in memory and checked before anything is written, so that the
// questions that may open a register never run inside a transaction: a participant whose
// document fails its check is asked about (Yes opens the register through `openRegister`,
// then "Reinicie o procedimento! Clique em Gerar..." and the fill ends with `Restart`); an
// entry invoice without customer or model shows its two messages and ends with `Incomplete`.
// Only then the rows are written, both fills in one transaction. Database errors throw.
class SintegraWorkTables
{
public:
    enum class Outcome { Written, Restart, Incomplete };

    struct Services
    {
        // A line for the run's log in red (a sharing base of 0 or less).
        std::function<void(const QString &)> logError;
        // Opens "Tfrmcliente", "Tfrmfornecedor" or "Tfrmnotafiscal" on the code, modally.
        std::function<void(const QString &className, const QString &code)> openRegister;
        // Called after each row built, so a window keeps painting.
        std::function<void()> processEvents;
    };

    SintegraWorkTables(db::Connection &connection, SintegraLibrary &library,
                       SintegraCompany company, QDate first, QDate last, QString terminal,
                       Services services);

    // Both fills (exit, then entry) in one unit of work.
    Outcome fill();
    // The exit fill alone (BSAIDAClick).
    Outcome ExitWorkTables();
    // The entry fill alone (BENTRADAClick), as the accounting export uses it.
    Outcome EntryWorkTables();

    // What the last build made, before or after writing (for the tests and the benchmark).
    const QList<WorkRow> &exitItems() const { return m_exitItems; }
    const QList<WorkRow> &exitDocuments() const { return m_exitDocs; }
    const QList<WorkRow> &entryItems() const { return m_entryItems; }
    const QList<WorkRow> &entryDocuments() const { return m_entryDocs; }

private:
    Outcome buildExit();
    Outcome buildEntry();
    void writeExit();
    void writeEntry();
    bool askToOpen(const QString &title, const QString &text, const QString &className,
                   const QString &code, bool warning = false);

    db::Connection &m_connection;
    SintegraLibrary &m_library;
    SintegraCompany m_company;
    QDate m_first;
    QDate m_last;
    QString m_terminal;
    Services m_services;
    QList<WorkRow> m_exitItems;
    QList<WorkRow> m_exitDocs;
    QList<WorkRow> m_entryItems;
    QList<WorkRow> m_entryDocs;
};

} // namespace kd::fiscalfiles::sintegra
