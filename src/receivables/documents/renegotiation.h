#pragma once

// Replaces a customer's marked instalments by a new plan: a new sale code, the old sale's
// goods movements re-pointed to it, the marked instalments deleted by their full key and the
// plan inserted, in one unit of work. The renegotiation window, the trade-bill renegotiation
// and the bank-slip renegotiation all save through it.
//
// Refusals (RenegotiationRefused, nothing written): no marked instalment, instalments of more
// than one customer, an empty plan, a plan whose rows do not add up to the net total to the
// cent, and a marked instalment that another workstation received, changed or deleted
// meanwhile. Database failures are kd::db::Error; they too leave nothing.

#include "platform/error/error.h"
#include "receivables/instalments.h"
#include "receivables/receivableslist.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables::documents {

class RenegotiationRefused : public kd::Error
{
public:
    using kd::Error::Error;
};

// What the receivables window hands over: the marked rows and the values of its selection.
struct RenegotiationInput
{
    QList<ListedRow> marked;
    double rselecao = 0;     // what the marked rows come to today
    double selecaoJuros = 0; // the interest in it
    QString codvenda;        // receber_codvenda: the current row's sale
    QString codvendedor;     // receber_codvendedor
    QString documento;       // the current row's document and customer name, for the user log
    QString nomeCliente;
};

// The list's marked rows and the current row (index; -1 none), as the window hands them on.
RenegotiationInput renegotiationInput(const ReceivablesList &list, int current);

// "Gerar Parcelas...": count rows every `interval` days after `issued`, the net total shared
// in cents with the remainder on the last row; documents "RENEGO/01"…, kind "CARTEIRA".
QList<PlanRow> renegotiationPlan(double liquido, int count, int interval, const QDate &issued);

// The sale behind a renegotiated instalment, as the trade bill names it: the sale's coupon
// number and total, or, when the sale row is missing, the instalment's sale code and balance.
struct RenegotiatedSale
{
    QString produto;
    double total = 0;
    // The sale's code when its row was found: its total counts once however many of its
    // instalments were marked. Empty for a missing sale, whose balances add up.
    QString codvenda;
};

struct RenegotiationResult
{
    QString saleCode;
    QList<RenegotiatedSale> sales; // one per marked instalment, in list order
};

struct RenegotiationRequest
{
    RenegotiationInput input;
    double liquido = 0; // "Total Líquido:"
    QDate issued;       // "Data da Emissão:"
    QList<PlanRow> plan;
};

class Renegotiation
{
public:
    explicit Renegotiation(frame::Tfrmmodulo &modulo);

    // Checks the request without writing; throws RenegotiationRefused.
    static void check(const RenegotiationRequest &request);
    RenegotiationResult save(const RenegotiationRequest &request);

    // Tests break the unit of work after a step ("deleted", "inserted").
    using StepHook = std::function<void(const char *step)>;
    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

private:
    frame::Tfrmmodulo &m_modulo;
    StepHook m_hook;
};

} // namespace kd::receivables::documents
