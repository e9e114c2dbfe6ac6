#pragma once

// A ticket of the outside point of sale (its MySQL database) turned into a new invoice of the
// branch, ready for the invoice list to issue. All reads of the outside database come first
// and use bound values; then one unit of work on the main database writes the header, the
// items, the products the catalogue lacks, the customer and the branch's counter, or nothing.
//
// The ticket number is kept in c000061.CODLANCAMENTO, and a ticket already there is refused.
// Products already in the catalogue are left as they are. Record codes come from the code
// source. The outcome is a message for the user (see Result).

#include "invoicing/tables/invoicestore.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

struct EmporiumSettings
{
    QString branch = QStringLiteral("000001");
    int store = 4;
    QString defaultCity = QStringLiteral("3242"); // c000006.CODIGO when no city matches
    QString natureza;                             // the data module's natoperacao
};

class EmporiumImport
{
public:
    enum class Step { Header, Items, Products, Customer, Counter };
    // Called after each step inside the unit of work; a throw undoes the whole import.
    using StepHook = std::function<void(Step)>;

    struct Request
    {
        QString ticket;
        QDate date;
        QString terminal;
        QString document; // CPF or CNPJ as typed
    };

    struct Result
    {
        bool imported = false;
        QString message;
        int kind = 1; // ExibirDialogo kind of the message
        QString codigo, numero;
    };

    EmporiumImport(db::Connection &main, db::Connection &pos, InvoiceStore::CodeSource codes,
                   EmporiumSettings settings);

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Never throws for the outside database (its error becomes the message); errors of the
    // main database come out as kd::db::Error after the unit of work was rolled back.
    Result run(const Request &request);

private:
    db::Connection &m_main;
    db::Connection &m_pos;
    InvoiceStore::CodeSource m_codes;
    EmporiumSettings m_settings;
    StepHook m_hook;
};

// The city row of a customer: the same name within the state (case and accents ignored),
// else the first that contains it within the state, else anywhere, else the default row.
// Empty when not even the default exists.
QVariantMap matchCity(db::Connection &main, const QString &city, const QString &state,
                      const QString &defaultCity);

} // namespace kd::invoicing
