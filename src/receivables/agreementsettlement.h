#pragma once

// The monthly settlement of an agreement: the open "CONVENIO" instalments of its members up
// to a base date are received at once, one receipt row each and one cash movement for the
// whole amount, in one unit of work on the main connection that the bank credit form joins.

#include "platform/error/error.h"
#include "receivables/receiptdesk.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables {

// The base date of an agreement's closing day: day d of this month while today is before
// it, else day d of the next month; a day beyond the month's length is its last day. No
// closing day (0 or less): today.
QDate agreementBaseDate(int closingDay, const QDate &today);

// One open agreement instalment as it was listed: it must still hold valorAtual.
struct AgreementReceivable
{
    InstalmentKey key;
    double valorAtual = 0;
};

// The members' open "CONVENIO" instalments issued on or before the base date, by member
// name and due date.
QList<AgreementReceivable> openAgreementReceivables(db::Connection &connection,
                                                    const QString &agreementCode,
                                                    const QDate &baseDate);

enum class CreditDestination { Caixa, Banco };

struct SettlementRequest
{
    QString agreementName;
    QList<AgreementReceivable> lines;
    double discount = 0; // money
    double interest = 0;
    CreditDestination destination = CreditDestination::Caixa;
    QString paymentForm = QStringLiteral("DINHEIRO"); // "Forma de Pagamento:"
};

// One receipt row as written.
struct SettledReceipt
{
    QString codconta;
    QString codcliente;
    QDate data;
    double parcela = 0;
    double desconto = 0;
    double juros = 0;
    double pago = 0;
};

// What the printed receipt reads of a committed settlement.
struct AgreementReceiptData
{
    QString agreementName;
    QString agreementCnpj;
    QList<SettledReceipt> receipts;
    double liquido = 0;
    double desconto = 0;
    double juros = 0;
    double total = 0;
};

// The cash movement code and ENTRADA of a destination and payment form; kind 0 for a
// payment form the settlement does not know.
int agreementMovementKind(CreditDestination destination, const QString &paymentForm);

class AgreementSettlement
{
public:
    using StepHook = std::function<void(const char *step)>;
    // The bank credit inside the settlement's unit of work; false: cancelled.
    using BankCredit = std::function<bool(db::Transaction &unitOfWork, double total)>;

    // On the main connection, codes from codifica, the register the log-in chose.
    explicit AgreementSettlement(frame::Tfrmmodulo &modulo);

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Settles every line. With "Banco" the bank credit runs first in the same unit of work;
    // when it is cancelled nothing is written and the answer is empty. A line settled or
    // changed meanwhile (another workstation), a closed register or any failure throws
    // (kd::Error) and nothing is kept.
    std::optional<AgreementReceiptData> settle(const SettlementRequest &request,
                                               const BankCredit &bankCredit = {});

private:
    void step(const char *name) const;

    frame::Tfrmmodulo &m_modulo;
    StepHook m_hook;
};

} // namespace kd::receivables
