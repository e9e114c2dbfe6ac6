#pragma once

// The one writer of cash movements (c000044) for every subsystem: a row of the current
// register, dated with its business date, in the caller's unit of work.

#include "treasury/cash/currentregister.h"

#include <QString>

#include <functional>
#include <optional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

struct CashMovement
{
    int kind = 0;        // MOVIMENTO
    double amount = 0.0; // VALOR, signed: money received positive, paid out negative
    QString history;     // cut to 60 characters
    // CODCONTA. Empty: the chart account of the configuration setting below.
    QString account;
    // A PLANO_* column of c000001; empty: the kind's own setting (defaultAccountSetting).
    QString accountSetting;
    // CODCAIXA and CODOPERADOR; unset: the current register ("" leaves the column empty).
    std::optional<QString> producer;
    std::optional<QString> book;
};

// The written row, as stored.
struct WrittenMovement
{
    QString code;
    QString register_;
    QDate date;
    double entrada = 0.0;
    double saida = 0.0;
    double valor = 0.0;
    QString account;
};

class CashMovementWriter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    // Codes come from the data module's codifica.
    explicit CashMovementWriter(frame::Tfrmmodulo &modulo);
    CashMovementWriter(const CurrentRegister &current, CodeSource codes);

    // Writes one movement in the open unit of work of the main connection: the current
    // register is read again under a lock first (CurrentRegister::requireOpen), so a
    // register closed meanwhile refuses the write with RegisterNotOpen. Only the drawer
    // kinds carry ENTRADA (a positive amount) or SAIDA (a negative one); VALOR is the
    // amount rounded to the column's 3 decimals; SITUACAO is 1. A setting that is no
    // PLANO_* column throws kd::db::Error; so do database failures.
    WrittenMovement write(db::Transaction &unitOfWork, const CashMovement &movement);

    static constexpr int kHistoryLength = 60;
    static constexpr int kAccountLength = 20;

private:
    QString accountOf(const CashMovement &movement);

    CurrentRegister m_current;
    CodeSource m_codes;
};

} // namespace kd::cash
