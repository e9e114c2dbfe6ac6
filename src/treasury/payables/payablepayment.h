#pragma once

// Paying a selection of open payables from the safe, a bank account and customers' cheques at
// once, and reversing a payment of the current cash day. Everything of one payment or one
// reversal is one unit of work over the treasury's writers.

#include "treasury/cash/currentregister.h"
#include "treasury/payables/payables.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::payables {

struct PayableToPay
{
    QString code;
    double discount = 0.0;
    double surcharge = 0.0; // "Juros:"
};

struct PaymentRequest
{
    QList<PayableToPay> payables; // paid in due-date order whatever their order here
    QDate date;                   // "Data:"
    QString history;              // "Histórico:"
    QString chartAccount;         // "Plano de Contas:"
    double safe = 0.0;            // "Caixa:"
    double bank = 0.0;            // "Banco:"
    QString bankAccountNumber;    // "Conta:" (c000041.CONTA)
    QStringList cheques;          // the chosen cheques in portfolio; their sum is the third means
};

struct PaymentResult
{
    QStringList paid;        // codes in due-date order
    QStringList fixedCopies; // next month's bills
    int means = 0;           // MOVIMENTO written
    double total = 0.0;
};

// "Pgto. " + supplier + " - Docto: " + document for one payable, else the plural text.
QString chequeDestination(const QString &supplierName, const QString &document, int payables);

// A means shared over the amounts in proportion to them: each share floored to the cent, the
// rest on the last (kd::text::Money::shareByWeight).
QList<double> shareOut(double means, const QList<double> &amounts);

enum class ReversalOutcome {
    Refused,      // nothing written; message holds why
    NotConfirmed, // an earlier day's payment and the user said No
    ReopenedOnly, // reopened without any movement (earlier day, several means or payables)
    ReopenedWithCounterRows,
};

struct ReversalResult
{
    ReversalOutcome outcome = ReversalOutcome::Refused;
    QString message; // the message to show (refusal or information)
};

class PayablePayment
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    PayablePayment(const cash::CurrentRegister &current, CodeSource codes);

    // Checks the means (PayableRefused) and pays in one unit of work: each payable by a
    // conditional update that needs it open (PayableBusy when another workstation paid or
    // holds it: nothing of the payment stays), one safe row per payable for its share of the
    // safe, one cash movement 26 and 27 per means, one bank debit per payable for its share of
    // the bank, the cheques passed on (state 7) and the fixed bills' next copies.
    PaymentResult pay(const PaymentRequest &request);

    // Reverses the payment of a paid payable. registerCode is the register the operator
    // identified (only asked for same-day payments of one means: askRegister). confirmEarlier
    // answers the question about an earlier cash day.
    ReversalResult reverse(const QString &code,
                           const std::function<bool(const QString &)> &confirmEarlier,
                           const std::function<std::optional<QString>()> &askRegister);

private:
    cash::CurrentRegister m_current;
    CodeSource m_codes;
};

} // namespace kd::payables
