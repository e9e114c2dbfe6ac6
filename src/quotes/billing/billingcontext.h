#pragma once

// What a quote billing runs on: the connections, the record codes, the register log-in, the
// logged-in user, the clock and the windows the window layer opens for it. The billing reads
// the saved quote by its code, never a window's controls; tests fill a context by hand.

#include "quotes/quotedraft.h"

#include <QDateTime>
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

namespace kd::bank {
struct Cheque;
} // namespace kd::bank

namespace kd::quotes::billing {

// A treasury form opened once the sale stands: the cheque form (rsoma, the customer and the
// sale as its document) inside the billing's unit of work, or the card form (rsoma and
// ed_venda) after the commit.
struct AfterCommitForm
{
    enum class Kind { Cheque, Card };
    Kind kind = Kind::Cheque;
    double soma = 0.0;
    QString customer;
    QString sale;
    // The cheque form's cheques, held for the billing to write in its unit of work.
    QList<bank::Cheque> *held = nullptr;
};

struct BillingContext
{
    db::Connection *connection = nullptr;
    // The workstation's own database, where the invoice lines go; none when null or closed.
    db::Connection *local = nullptr;
    // qrcaixa_operador: the register log-in leaves it on the register of the billing.
    db::Dataset *registers = nullptr;
    std::function<QString(const QString &counter)> codes;
    // autentica_caixa ("Pedido de Venda", 0).
    std::function<bool(const QString &funcao, int nivel)> autenticaCaixa;
    QString user;        // c000003.CODIGO of the logged-in user
    QString numeroCupom; // numero_cupom
    QString natoperacao = QStringLiteral("venda");
    QString usaNfe; // usa_nfe: "1" when electronic invoices are in use
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The invoice-number dialog (Tfrmvenda_nf in its quote mode) with the proposal; nothing
    // when it was cancelled. Unset: the proposal stands.
    std::function<std::optional<QString>(const QString &proposal)> invoiceNumber;
    // The cheque and card forms; unset: none opens.
    std::function<void(const AfterCommitForm &form)> openForm;
    // Tests: called inside the unit of work at "first" (after the claim), at the writer's
    // steps ("CashRows", "SaleRow", "Movements") and at "last" (after the last write).
    std::function<void(const QString &point)> hook;
};

// On the data module's connections, codifica and registers; the log-in and the windows are
// the caller's.
BillingContext contextOf(frame::Tfrmmodulo &modulo);

// What a billing answers: billed, or refused with its text (nothing written then). A billed
// one carries a refusal too when what follows the commit failed (the billing stands).
struct BillingOutcome
{
    bool billed = false;
    std::optional<Refusal> refusal;
    QString saleCode;      // the sale written, if any
    QString invoiceCode;   // c000061.CODIGO, if any
    QString invoiceNumber; // c000061.NUMERO, if any
};

} // namespace kd::quotes::billing
