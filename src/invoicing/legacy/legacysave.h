#pragma once

// "F2 | Gravar" of the legacy invoice form in two halves: LegacyInvoiceSave works out the
// stored invoice from the draft (checks, instalment slots, the apportioned discount, bases,
// totals, Simples texts, receivables) without touching the database, and
// LegacyInvoiceWriter writes all of it in one unit of work that commits once.

#include "invoicing/legacy/legacydraft.h"
#include "platform/error/error.h"
#include "platform/report/rowset.h"
#include "platform/text/money.h"
#include "receivables/instalmentplan.h"
#include "salesdocs/delivery/deliveries.h"
#include "treasury/bank/chequeportfolio.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::invoicing {

// What the save reads besides the draft: the branch, the configuration and the workstation.
struct LegacySaveSettings
{
    bool substituto = false;     // branch SUBSTITUTO_TRIBUTARIO "S"
    bool optanteSimples = false; // branch OPTANTE_SIMPLES "S"
    double iss = 0;              // branch iss: the Simples credit rate
    bool lancarReceber = true;   // "Lançar prestações no contas a receber"
    QString natureza;            // the nature of operation chosen
    QString numeroCupom;         // numero_cupom_nf
};

// A check that stopped the save: its message and the field to focus.
struct LegacySaveCheck
{
    QString message;
    QString field;
};

// The payment split as "NFE | Pagamento" confirmed it.
struct LegacyPayment
{
    bool semPagamento = false;
    text::Money dinheiro; // as tendered
    text::Money cheque, cartaoCred, cartaoDeb, crediario, convenio, outros, boleto;
    text::Money total, troco, desconto, acrescimo;
    // What the cash leaves once the change is given: the down payment.
    text::Money entrada() const { return dinheiro - troco; }
};

struct LegacySaveResult
{
    std::optional<LegacySaveCheck> failure;
    LegacyInvoiceDraft draft;       // the header and items as they are stored
    QList<QVariantMap> receivables; // c000049 rows, one per instalment
    int movimento = 2;              // 2 out, 1 in, 99 without stock effect
    int simples = 0;                // the Simples flag S: 0, 1 or 2
    bool lancar = false;            // the receivables are to be made again
    // Set by the writer: a receivable was already paid, so they were kept as they were.
    bool receivablesPaid = false;
    // The split to store with the invoice; none leaves c000061_1 as it is.
    std::optional<LegacyPayment> payment;
    // What the delivery control left, recorded with the invoice.
    std::optional<salesdocs::DeliveryContext> delivery;
    QList<salesdocs::DeliveryLine> deliveries;
    // The cheques captured after the split, written in the invoice's unit of work.
    QList<bank::Cheque> cheques;
};

// The first failing check of the header, in the form's order.
std::optional<LegacySaveCheck> checkLegacyHeader(const LegacyInvoiceDraft &draft);

// Apportions the header discount over the items by their SUBTOTAL (Money::shareByWeight: no
// share negative, the cents spread); returns D, the discount the header keeps.
double apportionDiscount(LegacyInvoiceDraft &draft);

LegacySaveResult computeLegacySave(const LegacyInvoiceDraft &draft,
                                   const LegacySaveSettings &settings);

// The receivable code of an instalment: "NF" + CODIGO + "/NN". The invoice's number alone
// repeats across branches and meets a sale's instalments of the same number.
QString legacyReceivableCode(const QString &invoiceCode, int numero);

// Instalments of c000117 for the billing page: rows with NUMERO, VENCIMENTO, VALOR, DOCUMENTO
// and TIPO. Equal monthly parts and the condition's by its percentages are Money::split's:
// the cents' remainder on the last; text::SplitRefused when an instalment would be under a
// cent (0,10 in 12).
QList<QVariantMap> equalInstalments(double total, int n, const QDate &from, const QString &numero);
QList<QVariantMap> conditionInstalments(double total, const QList<receivables::ConditionRow> &rows,
                                        const QDate &from, const QString &numero);
// "DIFERENÇA:": total − the sum of the instalments, 0 when within 0.10 either way.
double instalmentDifference(double total, const QList<QVariantMap> &instalments);

// A serial that another workstation sold after the draft took it.
class SerialGone : public kd::Error
{
public:
    explicit SerialGone(const QString &serial);
};

class LegacyInvoiceWriter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;
    LegacyInvoiceWriter(db::Connection &connection, CodeSource codes);
    // Writes the computed save in one transaction and commits; returns the number the invoice
    // took. Any error rolls all of it back and is thrown. A test hook runs at named steps.
    QString write(LegacySaveResult &save, const QString &proposedNumber);
    std::function<void(const char *step)> hook;

private:
    void writePayment(db::Transaction &tx, const LegacyInvoiceDraft &draft,
                      const LegacyPayment &payment);

    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::invoicing

namespace kd::invoicing {

class Tfrmnotafiscal;

// The "fsduplicata" rows of the invoice's instalments, sorted by their document.
report::RowSet legacyTradeBills(frame::Tfrmmodulo &modulo, const LegacyInvoiceDraft &draft);

// The form's "F2 | Gravar": checks, computes, writes in one unit of work and tells the user.
// True when the invoice was stored (the form closes).
bool saveLegacyInvoice(Tfrmnotafiscal &form);

} // namespace kd::invoicing
