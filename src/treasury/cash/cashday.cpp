/*
 * Moves registers through a cash day by changing their state in C000045 and their rows in C000044.
 * A transition hands a lambda to inUnitOfWork, which locks the registers it depends on, tests
 * their state and then writes through CashMovementWriter or direct SQL; a failed test throws
 * CashDayRefusal before the commit. Those statements do not touch the dataset behind m_current, so
 * methods that change a state call reloadCurrent afterwards. Methods that lock both the general
 * cash and an individual register take the general cash first; keep that order, or two
 * workstations can end up waiting for each other.
 */
#include "treasury/cash/cashday.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/retryonconflict.h"
#include "treasury/cash/cashreporttotals.h"

#include "treasury/cash/cashmovementwriter.h"
#include <QSqlError>
#include <QSqlQuery>

namespace kd::cash {

namespace {

// Setting names passed on in accountSetting by the movements of openings and closings. Supplies,
// bleeds and manual entries leave the setting empty and give a chart account directly.
const QString kEntradas = QStringLiteral("PLANO_OUTRAS_ENTRADAS");
const QString kSaidas = QStringLiteral("PLANO_OUTRAS_SAIDAS");

// The next row of a locking select: Firebird takes the lock as the row is fetched, so a lost
// race shows in the fetch, not in the statement.
bool nextLocked(QSqlQuery &query)
{
    if (query.next())
        return true;
    // next() answers false both after the last row and on an error. Without this test a lock lost
    // to another workstation would read as a register that does not exist.
    if (query.lastError().isValid())
        throw db::Error::fromSql(query.lastError(), QStringLiteral("Could not lock the register"));
    return false;
}

// Rounds to two decimals before an amount is compared or stored, so that a binary residue such as
// 0.1 + 0.2 - 0.3 counts as zero and not as a difference.
double money(double value)
{
    return text::Arredondar(2, value);
}

// The amount is signed by the caller: positive for an entry (kind 1), negative for an exit (kind
// 2). Account, producer and book stay at their defaults unless the caller sets them afterwards.
CashMovement movement(int kind, double amount, const QString &history, const QString &setting)
{
    CashMovement m;
    m.kind = kind;
    m.amount = amount;
    m.history = history;
    m.accountSetting = setting;
    return m;
}

} // namespace

// The code source keeps a reference to modulo, so modulo must outlive this object.
CashDay::CashDay(frame::Tfrmmodulo &modulo)
    : CashDay(CurrentRegister(modulo),
              [&modulo](const QString &counter) { return modulo.codifica(counter); })
{
}

CashDay::CashDay(const CurrentRegister &current, CodeSource codes)
    : m_current(current)
    , m_codes(std::move(codes))
{
}

// The work may run more than once, since a conflict starts it again. It must therefore read its
// state anew on each run, and overwrite captured results rather than add to them. An exception
// from the work skips the commit.
void CashDay::inUnitOfWork(const std::function<void(db::Transaction &)> &work)
{
    db::Connection &c = m_current.connection();
    stock::retryOnConflict(c, [&] {
        // Joins the unit of work that the retry runs in.
        db::Transaction unitOfWork(c);
        work(unitOfWork);
        unitOfWork.commit();
    });
}

// Locks the register's row until the unit of work ends, so call it inside inUnitOfWork; outside,
// the state it returns could change before it is used. An unknown code gives a row with found
// false instead of an exception.
RegisterRow CashDay::lockRegister(const QString &code)
{
    db::Connection &c = m_current.connection();
    const QString sql = db::Dialect(c).locking(
        QStringLiteral("SELECT CODIGO, DATA, SITUACAO FROM C000045 WHERE CODIGO = ?"));
    QSqlQuery query = db::exec(c, sql, {code});
    RegisterRow row;
    if (nextLocked(query)) {
        row.found = true;
        row.code = query.value(0).toString();
        row.date = query.value(1).toDateTime().date();
        row.state = query.value(2).toInt();
    }
    return row;
}

// Changes the table only: m_current keeps showing the old state until reloadCurrent runs.
void CashDay::setState(const QString &code, int state)
{
    db::exec(m_current.connection(),
             QStringLiteral("UPDATE C000045 SET SITUACAO = ? WHERE CODIGO = ?"), {state, code});
}

// Closes and reopens the dataset because an open one still holds the rows read earlier, then puts
// the cursor back on the given register. The cursor is what makes a register the current one, so a
// reload without locate would switch registers. An empty code leaves the cursor where the opening
// put it.
void CashDay::reloadCurrent(const QString &code)
{
    db::Dataset &ds = m_current.dataset();
    ds.close();
    ds.setSql(QStringLiteral("select * from c000045 order by codigo"));
    ds.open();
    if (!code.isEmpty())
        ds.locate(QStringLiteral("CODIGO"), code);
}

void CashDay::requireAmount(double amount, const QString &text) const
{
    // Tests the rounded amount: 0.004 becomes 0.00 and is refused, although it is above zero as
    // typed.
    if (!(money(amount) > 0.0))
        throw CashDayRefusal(text);
}

DrawerTotals CashDay::drawerTotals(const QString &code, const QDate &date)
{
    // The range runs from midnight to the next midnight, exclusive, so rows stored with a time of
    // day are counted. COALESCE turns the null sum of a day without rows into 0.
    QString sql = QStringLiteral("SELECT COALESCE(SUM(ENTRADA), 0), COALESCE(SUM(SAIDA), 0) "
                                 "FROM C000044 WHERE DATA >= ? AND DATA < ?");
    QVariantList params{date.startOfDay(), date.addDays(1).startOfDay()};
    if (code != kGeneralCash) {
        sql += QStringLiteral(" AND CODOPERADOR = ?");
        params << code;
    }
    QSqlQuery query = db::exec(m_current.connection(), sql, params);
    DrawerTotals totals;
    if (query.next()) {
        totals.entrada = money(query.value(0).toDouble());
        totals.saida = money(query.value(1).toDouble());
    }
    return totals;
}

// Writes the previous balance as proposed and puts the user's correction in a row of its own, so
// the change stays visible in the book.
void CashDay::openGeneral(const QDate &date, double proposed, double typed, bool *adjusted)
{
    const QString before = m_current.code();
    // With 100.00 proposed and 95.50 typed the difference is -4.50: the adjustment becomes an exit
    // of kind 2 on kSaidas. With 103.00 typed it is 3.00, an entry of kind 1 on kEntradas.
    const double difference = money(typed - proposed);
    try {
        inUnitOfWork([&](db::Transaction &unitOfWork) {
            db::Connection &c = m_current.connection();
            // The general cash's row is the gate: a second opening of the day waits for
            // the first and then sees its rows.
            lockRegister(kGeneralCash);
            const int used = db::scalar(
                                 c,
                                 QStringLiteral("SELECT COUNT(*) FROM C000044 WHERE "
                                                "DATA >= ? AND DATA < ? AND "
                                                "CODCAIXA = ?"),
                                 {date.startOfDay(), date.addDays(1).startOfDay(), kGeneralCash})
                                 .toInt();
            if (used > 0)
                throw CashDayRefusal(alreadyOpenedText());
            // There is no WHERE clause: every register takes the new date at once, and individual
            // registers go to 3 whatever state the earlier day left them in.
            db::exec(c,
                     QStringLiteral("UPDATE C000045 SET DATA = ?, SITUACAO = CASE WHEN CODIGO = "
                                    "? THEN 1 ELSE 3 END"),
                     {date.startOfDay(), kGeneralCash});
            // The writer is built on m_current, so the general cash has to be current, with its
            // new date and state, before the first row is written. The read runs on the same
            // connection and sees the update before it is committed.
            reloadCurrent(kGeneralCash);
            CashMovementWriter writer(m_current, m_codes);
            writer.write(
                unitOfWork,
                movement(0, proposed, QString::fromUtf8(kPreviousBalanceHistory), kEntradas));
            if (difference != 0.0) {
                CashMovement adjustment = movement(difference > 0 ? 1 : 2, difference,
                                                   QString::fromUtf8(kAdjustmentHistory),
                                                   difference > 0 ? kEntradas : kSaidas);
                writer.write(unitOfWork, adjustment);
            }
        });
    } catch (...) {
        // The dataset may already show the opening that has just been undone, so it is read again
        // on the register that was current before the call.
        reloadCurrent(before);
        throw;
    }
    reloadCurrent(kGeneralCash);
    if (adjusted)
        *adjusted = difference != 0.0;
}

// The supply is a pair of rows, an entry in the register's book and an exit in the general cash.
// Both belong to the unit of work that opens the register, so a failure leaves neither the rows
// nor the new state. A supply that rounds to zero or less opens the register without rows.
void CashDay::openIndividual(double supply)
{
    const QString code = m_current.code();
    const double amount = money(supply);
    try {
        inUnitOfWork([&](db::Transaction &unitOfWork) {
            // The lock on the general cash also holds back its closing, which locks the same row
            // first, until this opening is committed.
            if (lockRegister(kGeneralCash).state != Aberto)
                throw CashDayRefusal(generalClosedText());
            const RegisterRow own = lockRegister(code);
            if (!own.found || code == kGeneralCash || own.state != SemCaixa)
                throw CashDayRefusal(notWaitingText());
            setState(code, Aberto);
            if (amount > 0.0) {
                CashMovementWriter writer(m_current, m_codes);
                const QString history = QString::fromUtf8(kSupplyToHistory) + code;
                CashMovement in = movement(1, amount, history, kEntradas);
                writer.write(unitOfWork, in);
                // Supplying 200.00 writes 200.00 as kind 1 above and -200.00 as kind 2 here.
                // Producer and book are set to the general cash because the current register is
                // the individual one.
                CashMovement out = movement(2, -amount, history, kSaidas);
                out.producer = kGeneralCash;
                out.book = kGeneralCash;
                writer.write(unitOfWork, out);
            }
        });
    } catch (...) {
        reloadCurrent(code);
        throw;
    }
    reloadCurrent(code);
}

double CashDay::closeGeneral(double withdrawal)
{
    // A withdrawal of zero is valid and closes the day without an exit row; only a negative one is
    // refused.
    const double amount = money(withdrawal);
    if (amount < 0.0)
        throw CashDayRefusal(invalidAmountText());
    reloadCurrent(kGeneralCash);
    double left = 0.0;
    try {
        inUnitOfWork([&](db::Transaction &unitOfWork) {
            db::Connection &c = m_current.connection();
            const RegisterRow general = lockRegister(kGeneralCash);
            if (general.state != Aberto)
                throw CashDayRefusal(closedRegisterText());
            // Every individual register locked: none can open until this unit ends.
            const QString sql = db::Dialect(c).locking(
                QStringLiteral("SELECT SITUACAO FROM C000045 WHERE CODIGO <> ?"));
            QSqlQuery others = db::exec(c, sql, {kGeneralCash});
            bool anyOpen = false;
            // The loop runs to the last row even after an open register is found, because a row is
            // locked only when it is fetched.
            while (nextLocked(others))
                anyOpen = anyOpen || others.value(0).toInt() == Aberto;
            if (anyOpen)
                throw CashDayRefusal(registersOpenText());
            // The withdrawal has no row yet, so it is subtracted here: a drawer of 500.00 less
            // 120.00 leaves 380.00. Reading the totals after the row is written would take it off
            // twice.
            left = money(drawerTotals(kGeneralCash, general.date).saldo() - amount);
            if (amount > 0.0) {
                CashMovementWriter writer(m_current, m_codes);
                CashMovement out = movement(2, -amount, QString::fromUtf8(kWithdrawalHistory),
                                            kSaidas);
                writer.write(unitOfWork, out);
            }
            db::exec(c,
                     QStringLiteral("UPDATE C000045 SET SITUACAO = 2, SALDO = ? WHERE CODIGO = ?"),
                     {left, kGeneralCash});
        });
    } catch (...) {
        reloadCurrent(kGeneralCash);
        throw;
    }
    reloadCurrent(kGeneralCash);
    return left;
}

void CashDay::closeIndividual(const QString &code)
{
    // The register closed may be another than the current one, so the current code is kept and the
    // cursor returns to it after the reload.
    const QString current = m_current.code();
    inUnitOfWork([&](db::Transaction &) {
        const RegisterRow row = lockRegister(code);
        if (!row.found || code == kGeneralCash)
            throw CashDayRefusal(closedRegisterText());
        setState(code, Fechado);
    });
    reloadCurrent(current);
}

void CashDay::reopenGeneral()
{
    inUnitOfWork([&](db::Transaction &) {
        db::Connection &c = m_current.connection();
        const RegisterRow general = lockRegister(kGeneralCash);
        // The state is tested before the delete, so a withdrawal row is removed only for a closed
        // general cash. The date comes from the locked row, not from the dataset, which may be out
        // of date. A closing without a withdrawal has no row to delete, and the reopening still
        // goes on.
        if (general.state != Fechado)
            throw CashDayRefusal(notClosedText());
        // Only the closing's own withdrawal: a typed exit may begin the same way.
        db::exec(c,
                 QStringLiteral("DELETE FROM C000044 WHERE DATA >= ? AND DATA < ? AND "
                                "CODOPERADOR = ? AND CODCAIXA = ? AND "
                                "MOVIMENTO = 2 AND HISTORICO = ?"),
                 {general.date.startOfDay(), general.date.addDays(1).startOfDay(), kGeneralCash,
                  kGeneralCash, QString::fromUtf8(kWithdrawalHistory)});
        db::exec(c, QStringLiteral("UPDATE C000045 SET SITUACAO = 1, SALDO = 0 WHERE CODIGO = ?"),
                 {kGeneralCash});
    });
    reloadCurrent(kGeneralCash);
}

void CashDay::reopenIndividual(const QString &code)
{
    const QString current = m_current.code();
    inUnitOfWork([&](db::Transaction &) {
        // A register open under a closed general cash would escape its closing.
        if (lockRegister(kGeneralCash).state != Aberto)
            throw CashDayRefusal(generalClosedText());
        if (lockRegister(code).state != Fechado)
            throw CashDayRefusal(notClosedText());
        setState(code, Aberto);
    });
    reloadCurrent(current);
}

void CashDay::supply(double amount)
{
    moveDrawer(true, amount, QStringLiteral("Suprimento de Caixa"),
               QString::fromLatin1(CashReportTotals::kSupplyAccount));
}

void CashDay::bleed(double amount)
{
    moveDrawer(false, amount, QStringLiteral("Retirada de Caixa"),
               QString::fromLatin1(CashReportTotals::kBleedAccount));
}

void CashDay::moveDrawer(bool in, double amount, const QString &history, const QString &account)
{
    requireAmount(amount, noAmountText());
    try {
        inUnitOfWork([&](db::Transaction &unitOfWork) {
            // The caller passes a positive amount and the direction gives the sign: a bleed of
            // 50.00 is written as -50.00 with kind 2.
            CashMovement m = movement(in ? 1 : 2, in ? money(amount) : -money(amount), history,
                                      {});
            m.account = account;
            CashMovementWriter(m_current, m_codes).write(unitOfWork, m);
        });
    } catch (const RegisterNotOpen &) {
        // Caught outside the unit of work, once that has ended without a commit, and turned into
        // the refusal whose text the windows show.
        throw CashDayRefusal(closedRegisterText());
    }
}

bool CashDay::isProtectedRow(int kind, const QString &historico)
{
    // Kinds other than 1 and 2 are protected whatever their text. The supply is matched by its
    // beginning, since the register's code follows it, as in "Suprimento para o Caixa 000003"; the
    // other texts must match in full.
    if (!isManualKind(kind))
        return true;
    // The openings' and the closing's own rows, known by the texts they write: each carries
    // its register in CODCAIXA as a typed row does.
    return historico == QLatin1String(kAdjustmentHistory)
           || historico.startsWith(QLatin1String(kSupplyToHistory))
           || historico == QLatin1String(kWithdrawalHistory);
}

// An unknown code is refused like a protected row, for instance when another workstation has
// deleted the entry in the meantime.
QString CashDay::manualRow(const QString &code, const QString &refusal)
{
    QSqlQuery row = db::exec(m_current.connection(),
                             QStringLiteral("SELECT MOVIMENTO, HISTORICO FROM C000044 "
                                            "WHERE CODIGO = ?"),
                             {code});
    if (!row.next() || isProtectedRow(row.value(0).toInt(), row.value(1).toString()))
        throw CashDayRefusal(refusal);
    return row.value(1).toString();
}

QString CashDay::saveEntry(const ManualEntry &entry)
{
    requireAmount(entry.amount, invalidAmountText());
    const double amount = money(entry.amount);
    const int kind = entry.entrada ? 1 : 2;
    // Tests the typed text, while manualRow below tests the stored one. Both are needed: one keeps
    // a typed row from taking a reserved text, the other keeps an opening's or closing's row from
    // being edited.
    if (isProtectedRow(kind, entry.history))
        throw CashDayRefusal(reservedHistoryText());
    const double valor = entry.entrada ? amount : -amount;
    QString code = entry.code;
    inUnitOfWork([&](db::Transaction &unitOfWork) {
        db::Connection &c = m_current.connection();
        if (code.isEmpty()) {
            CashMovement m = movement(kind, valor, entry.history, {});
            m.account = entry.account;
            code = CashMovementWriter(m_current, m_codes).write(unitOfWork, m).code;
            return;
        }
        m_current.requireOpen(unitOfWork);
        // Called only for its refusal; the history it returns is not used.
        manualRow(code, notChangeableText());
        // An exit of 50.00 gives ENTRADA 0, SAIDA 50.00, VALOR -50.00 and MOVIMENTO 2. Both
        // columns are always set, so an entry changed into an exit keeps no old amount. Account
        // and history are cut to the writer's lengths.
        db::exec(c,
                 QStringLiteral("UPDATE C000044 SET ENTRADA = ?, SAIDA = ?, VALOR = ?, "
                                "MOVIMENTO = ?, CODCONTA = ?, HISTORICO = ? WHERE CODIGO = ?"),
                 {entry.entrada ? amount : 0.0, entry.entrada ? 0.0 : amount, valor, kind,
                  entry.account.left(CashMovementWriter::kAccountLength),
                  entry.history.left(CashMovementWriter::kHistoryLength), code});
    });
    return code;
}

QString CashDay::deleteEntry(const QString &code)
{
    QString history;
    inUnitOfWork([&](db::Transaction &unitOfWork) {
        // The history has to be read before the row goes, since it is the method's answer.
        history = manualRow(code, notDeletableText());
        m_current.requireOpen(unitOfWork);
        db::exec(m_current.connection(), QStringLiteral("DELETE FROM C000044 WHERE CODIGO = ?"),
                 {code});
    });
    return history;
}

} // namespace kd::cash
