#pragma once

// The closing of a general service order into money: the checks of the split the window
// runs before anything is written, the instalment plans of the credit part, and the one
// unit of work that writes the cash rows and receivables (sales::SaleWriter's ServiceOrder
// variant), the closed order (OsWriter) and the periodic-service row together.

#include "receivables/instalmentplan.h"
#include "sales/closing/saledescriptor.h"
#include "treasury/cash/currentregister.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::serviceorders {

class OsWorkingSet;

// What "Confirmar" makes of the split: the difference and the change in cents, recomputed
// from the fields as they stand (never a difference left over from an earlier edit).
struct SplitVerdict
{
    enum Kind {
        Nothing,  // every field and the total at 0: the button does nothing
        Mismatch, // short of the total, a negative field, or change beyond the cash tendered
        Exact,
        Change, // overpaid out of the cash: troco goes back, dinheiro is the net cash
    };
    Kind kind = Nothing;
    double troco = 0.0;
    double dinheiro = 0.0;
};
SplitVerdict checkSplit(const sales::PaymentSplit &split);

// The total of subtotal, discount and surcharge, in cents.
double closingTotal(double subtotal, double desconto, double acrescimo);

// The credit part's instalments, numbered 1, 2, ... with DOCUMENTO code + "s" + n and
// TIPO "CARTEIRA": from a payment condition (due the order's date plus each row's days,
// its interest kept in the rows) or n monthly ones; cents with the rest on the last.
QList<receivables::PlanRow> conditionPlan(const QString &code, const QDate &date, double credit,
                                          const QList<receivables::ConditionRow> &rows);
QList<receivables::PlanRow> monthlyPlan(const QString &code, const QDate &date, double credit,
                                        int n);

// The next maintenance number of a customer's equipment, as a number: "1" for the first.
QString nextPeriodicStatus(db::Connection &connection, const QString &customer,
                           const QString &serial);
// A servicos_periodicos row for the order's first service, in the caller's unit of work. Its
// ID comes from the counter "PERIOD" (nextCode), so that workstations closing at the same time
// never take the same number; numbers that rows written before the counter hold are passed.
void insertPeriodicService(db::Connection &connection, const OsWorkingSet &set, int days,
                           const std::function<QString(const QString &counter)> &nextCode);

struct OsClosingInput
{
    sales::PaymentSplit payments; // after the change: dinheiro is the net cash
    bool lancarNoCaixa = true;
    QList<receivables::PlanRow> instalments;
    bool periodic = false; // the order form's "S"
    int periodDays = 0;
    // The workshop's order: COMBUSTIVEL holds its vehicle's fuel and is left as it is.
    bool autoRepair = false;
};

class OsClosingWriter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;
    // After each step: "cash", "sale", "movements" (the sale writer's), "os", "services",
    // "products" (the order writer's) and "periodic".
    using StepHook = std::function<void(const QString &step)>;

    explicit OsClosingWriter(frame::Tfrmmodulo &modulo);
    OsClosingWriter(db::Connection &connection, const cash::CurrentRegister &current,
                    CodeSource codes);

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Writes and commits the closing; the set becomes the closed order only after the
    // commit. Throws kd::Error (a register closed meanwhile, a taken serial, the database).
    void write(OsWorkingSet &set, const OsClosingInput &input);

    static QString closedMarker(bool lancarNoCaixa)
    {
        return lancarNoCaixa ? QStringLiteral("CAIXA_SIM") : QStringLiteral("CAIXA_NAO");
    }

private:
    void step(const QString &name)
    {
        if (m_hook)
            m_hook(name);
    }

    db::Connection &m_connection;
    cash::CurrentRegister m_current;
    CodeSource m_codes;
    StepHook m_hook;
};

} // namespace kd::serviceorders
