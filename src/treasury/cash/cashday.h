#pragma once

// The transitions of a cash day: the general opening that carries the previous balance into
// a new business date, the individual opening with its supply from the general cash, the
// closings (the general one with its withdrawal), the reopenings, and the supply, bleed and
// manual entries of the current register. Each call is one unit of work on the register's
// connection: it reads again, under a row lock, every register whose state it tests, so
// that two workstations never act on a state one of them has just changed; a refusal
// writes nothing. Shows nothing: the windows show the texts below.

#include "treasury/cash/currentregister.h"

#include "platform/error/error.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kd::cash {

// An action refused by the state of the cash; its text is the user's message. Nothing of
// the action was written.
class CashDayRefusal : public kd::Error
{
public:
    using kd::Error::Error;
};

// The drawer totals of a book: ENTRADA and SAIDA summed over its rows of the date.
struct DrawerTotals
{
    double entrada = 0.0;
    double saida = 0.0;
    double saldo() const { return entrada - saida; }
};

// A manual entry of the cash book: "Entrada" (kind 1) or "Saída" (kind 2).
struct ManualEntry
{
    QString code; // empty: a new row
    bool entrada = true;
    QString account; // CODCONTA
    QString history;
    double amount = 0.0; // as typed, positive
};

class CashDay
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    explicit CashDay(frame::Tfrmmodulo &modulo);
    CashDay(const CurrentRegister &current, CodeSource codes);

    // The drawer totals of the book of a register for a date: every row of the date for
    // the general cash, the register's own rows otherwise.
    DrawerTotals drawerTotals(const QString &code, const QDate &date);

    // General opening: every register takes the date, the general cash state 1, the others
    // 3; the kind-0 row carries the proposed balance and an adjustment row the difference
    // to the typed one. Refused (alreadyOpenedText) when the general cash has a row of the
    // date. On return the current register is the general cash, read again.
    // adjusted: whether an adjustment row was written.
    void openGeneral(const QDate &date, double proposed, double typed, bool *adjusted = nullptr);
    // Individual opening of the current register, with an optional supply moved from the
    // general cash. Refused while the general cash is not open (generalClosedText) or when
    // the register is not waiting for its opening (notWaitingText).
    void openIndividual(double supply);
    // General closing with the withdrawal: refused while an individual register is open
    // (registersOpenText) or when the general cash is not open. The balance left is
    // computed from the rows of the date inside the unit of work; it is stored in SALDO
    // and returned.
    double closeGeneral(double withdrawal);
    // Individual closing of a register (the current one or one of the closing's grid).
    void closeIndividual(const QString &code);
    // Reopening of the general cash: only its closing withdrawal of the date goes, SALDO
    // becomes 0. Refused when it is not closed (notClosedText).
    void reopenGeneral();
    // Reopening of an individual register; refused while the general cash is not open.
    void reopenIndividual(const QString &code);

    // Supply and bleed of the current register (kinds 1 and 2 on "199999" and "299999");
    // refused unless the amount is above 0 (noAmountText) and the register is open
    // (closedRegisterText).
    void supply(double amount);
    void bleed(double amount);

    // A manual entry of the current register: inserted, or the row of entry.code changed.
    // Refused unless the amount is above 0 (invalidAmountText), when the row is not a
    // manual one (notChangeableText) and when the register is not open. Answers the code.
    QString saveEntry(const ManualEntry &entry);
    // Deletes a manual row of the current register; refused as saveEntry. Answers its
    // history.
    QString deleteEntry(const QString &code);

    // Rows that only the openings and closings write: never changed or deleted by hand.
    static bool isProtectedRow(int kind, const QString &historico);
    static bool isManualKind(int kind) { return kind == 1 || kind == 2; }

    static QString alreadyOpenedText()
    {
        return QStringLiteral("Já existe um caixa com esta data! Favor verificar");
    }
    static QString adjustmentText()
    {
        return QStringLiteral("O saldo anterior foi modificado! Será feito um lançamento para "
                              "justificar a diferença.");
    }
    static QString registersOpenText()
    {
        return QStringLiteral("Existem caixas individuais abertos! Para prosseguir é "
                              "necessário o fechamento dos mesmos!");
    }
    static QString generalClosedText()
    {
        return QStringLiteral("O Caixa Geral está fechado! Impossível acessar caixa individual!");
    }
    static QString notWaitingText()
    {
        return QStringLiteral("Este caixa já foi aberto nesta data! Favor verificar...");
    }
    static QString notClosedText() { return QStringLiteral("Caixa não está fechado!"); }
    static QString closedRegisterText()
    {
        return QStringLiteral("Este caixa está fechado! Favor verificar...");
    }
    static QString noAmountText() { return QStringLiteral("Favor informar o valor!"); }
    static QString invalidAmountText()
    {
        return QStringLiteral("Valor informar um valor válido!");
    }
    // A typed row may not pass for one of the openings' or the closing's own rows: those are
    // known by their texts, and a reopening deletes the closing's withdrawal.
    static QString reservedHistoryText()
    {
        return QStringLiteral("Este histórico é dos lançamentos de abertura e fechamento do "
                              "caixa. Informe outro histórico.");
    }
    static QString notChangeableText()
    {
        return QStringLiteral("Este lançamento não pode ser alterado!");
    }
    static QString notDeletableText()
    {
        return QStringLiteral("Este lançamento não pode ser excluído!");
    }

    static constexpr const char *kWithdrawalHistory = "**RETIRADA** - Fechamento de Caixa";
    static constexpr const char *kPreviousBalanceHistory = "S A L D O   A N T E R I O R";
    static constexpr const char *kAdjustmentHistory = "Acerto do Saldo Anterior";
    static constexpr const char *kSupplyToHistory = "Suprimento para o Caixa ";

private:
    // Runs one unit of work; a lost race on a locked row starts it again on fresh data.
    void inUnitOfWork(const std::function<void(db::Transaction &)> &work);
    RegisterRow lockRegister(const QString &code);
    void setState(const QString &code, int state);
    void reloadCurrent(const QString &code);
    void requireAmount(double amount, const QString &text) const;
    // Supply (in) or bleed of the current register's drawer.
    void moveDrawer(bool in, double amount, const QString &history, const QString &account);
    // The history of a row that may be changed by hand; refusal thrown otherwise.
    QString manualRow(const QString &code, const QString &refusal);

    CurrentRegister m_current;
    CodeSource m_codes;
};

} // namespace kd::cash
