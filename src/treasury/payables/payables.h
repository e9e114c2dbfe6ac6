#pragma once

// Payables (c000046): one instalment owed to a supplier. The repository is the one writer of
// the table for this subsystem, the purchase entry and the NF-e import: entries, changes,
// deletions, the due state and the dashboard's list. Writes run in the caller's unit of work.

#include "platform/error/error.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QSqlQuery;

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::payables {

enum PayableState { Aberta = 1, Paga = 2 };

// MOVIMENTO: the means of the last payment.
enum PaymentMeansKind { MeioCofre = 25, MeioBanco = 26, MeioCheques = 27, MeioVarios = 99 };

// The derived due state shown by the window (never stored).
enum DueState { AVencer = 1, Pagas = 2, Vencidas = 3, VencendoHoje = 4 };

struct Payable
{
    QString code;
    QDate emission;
    QDate due;
    QDate paid;             // DATA_PAGAMENTO; invalid while open
    QString account;        // CODCONTA
    QString supplier;       // CODFORNECEDOR
    double value = 0.0;     // VALOR (LIQUIDO is kept equal to it)
    double paidValue = 0.0; // VALORPAGO
    double discount = 0.0;
    double surcharge = 0.0; // ACRESCIMO
    QString document;
    QString invoice; // NOTAFISCAL
    QString history;
    QString c, e;
    QString kind; // ESPECIE
    int state = Aberta;
    QString invoiceLink; // CODNOTA
    int means = 0;       // MOVIMENTO
    QString register_;   // CODCAIXA
    bool fixed = false;  // CONTA_FIXA
};

int dueState(const Payable &payable, const QDate &today);
QString dueStateLegend(int state);

// A payable refused before anything is written; the text is the user's message.
class PayableRefused : public kd::Error
{
public:
    using kd::Error::Error;
};

// Another workstation paid, reversed or holds the payable meanwhile.
class PayableBusy : public kd::Error
{
public:
    PayableBusy();
};

// One line of the dashboard: an open payable due today with its supplier's name.
struct DueTodayRow
{
    Payable payable;
    QString supplierName;
};

class PayableRepository
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    PayableRepository(db::Connection &connection, CodeSource codes);

    std::optional<Payable> load(const QString &code);
    // Open (SITUACAO 1), FILTRO 0, a new code of "000046" when the payable has none; LIQUIDO =
    // VALOR. Returns the code.
    QString insert(db::Transaction &unitOfWork, Payable payable);
    // The columns the change form writes, only while the payable is open; PayableBusy when it
    // was paid or deleted meanwhile.
    void change(db::Transaction &unitOfWork, const Payable &payable);
    // Moves the payment date of a paid payable; false when it is not paid (or not there): only
    // a paid one has a payment date.
    bool changePaymentDate(db::Transaction &unitOfWork, const QString &code, const QDate &paid);
    // Deletes an open payable (PayableRefused "Esta conta já foi paga! Impossível excluir!").
    void remove(db::Transaction &unitOfWork, const QString &code);
    // The purchase entry and the NF-e import start over: the invoice's payables by CODNOTA.
    // Paid ones stay when openOnly.
    void removeByInvoiceLink(db::Transaction &unitOfWork, const QString &invoiceLink,
                             bool openOnly = false);
    // Deleting a purchase invoice deletes its open payables by invoice number.
    void removeOpenByInvoiceNumber(db::Transaction &unitOfWork, const QString &invoice);
    // The payables of a purchase note: CODNOTA = the note's number and the note's supplier,
    // by due date (another supplier's note of the same number is not this note's).
    QList<Payable> listForNote(const QString &invoiceLink, const QString &supplier);
    // Deletes the open payables of a purchase note (same selection); paid ones stay.
    void removeOpenForNote(db::Transaction &unitOfWork, const QString &invoiceLink,
                           const QString &supplier);
    // A purchase note's number or supplier corrected: its payables (paid ones too) follow it.
    struct NoteKey
    {
        QString invoiceLink, supplier;
    };
    void moveNote(db::Transaction &unitOfWork, const NoteKey &from, const NoteKey &to);
    // A payable of the same invoice number, supplier and due date exists.
    bool duplicateExists(const QString &invoice, const QString &supplier, const QDate &due);
    // The dashboard: open payables due on day, with the supplier's name, by due date.
    QList<DueTodayRow> dueOn(const QDate &day);

    static Payable fromRow(const QSqlQuery &row);

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

// The instalments of one entry, kept in memory by its form.
struct Instalment
{
    QDate due;
    QString document;
    QString history;
    double value = 0.0;
    QString c, e;
    QString kind;
};

// "GERAR...": count instalments due emission + i months (the day clamped to a shorter month),
// documents invoice + "/" + i, the amount split by kd::text::Money::split (each floored to the
// cent, the rest on the last) so that they add up to it; rows without a value for an amount
// of 0. A count below 0, or an amount that cannot give every instalment a cent, is refused.
QList<Instalment> generateInstalments(const QDate &emission, const QString &invoice,
                                      const QString &history, double amount, int count);

// The invoice number as stored: zero-filled to 6.
QString invoiceNumber(const QString &typed);

struct PayableEntry
{
    QDate emission;
    QString supplier;
    QString account;
    QString invoice;
    double amount = 0.0; // "Valor Nota Fiscal:"; 0: the grid's own total is the reference
    bool fixed = false;
    QList<Instalment> instalments;
};

// Checks the entry and writes one open payable per instalment in one unit of work of the
// connection; an empty grid writes nothing. Returns the codes written, in order.
// Refusals (PayableRefused, nothing written): no supplier or one not stored, no account or
// one not stored, the grid's total more than 0.05 away from the amount.
QStringList saveEntry(db::Connection &connection, PayableRepository &repository,
                      const PayableEntry &entry);

} // namespace kd::payables
