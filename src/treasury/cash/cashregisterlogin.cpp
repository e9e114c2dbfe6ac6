/*
 * Runs the log-in as a short sequence over the shared dataset qrcaixa_operador: start loads the
 * registers, chooseRegister settles the code, and enter or setFirstPassword deals with the
 * password. The state between the steps is m_chosen, which stays empty until a code has passed its
 * checks. Each password step locates the chosen register again, since the dataset's cursor is
 * shared with the rest of the data module.
 */
#include "treasury/cash/cashregisterlogin.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "treasury/cash/currentregister.h"

namespace kd::cash {

CashRegisterLogin::CashRegisterLogin(frame::Tfrmmodulo &modulo, RegisterPasswords passwords)
    : m_modulo(modulo)
    , m_passwords(std::move(passwords))
{
}

void CashRegisterLogin::start()
{
    db::Dataset &ds = *m_modulo.qrcaixa_operador;
    ds.close();
    ds.setSql(QStringLiteral("select * from c000045 order by codigo"));
    ds.open();
    m_chosen.clear();
}

CashRegisterLogin::Check CashRegisterLogin::chooseRegister(const QString &typed, QString *shown)
{
    // Cleared before any check, so after a refused code enter returns false instead of testing the
    // password of the register chosen earlier.
    m_chosen.clear();
    // Codes are compared in their six-digit form: "12" is looked up as "000012".
    const QString code = frame::zerarcodigo(typed.trimmed(), 6);
    if (shown)
        *shown = code;
    if (code == QLatin1String("000000"))
        return Check::Nothing;
    db::Dataset &ds = *m_modulo.qrcaixa_operador;
    // Lets a caller choose a register without calling start first; start also clears m_chosen,
    // which is still empty here.
    if (!ds.isOpen())
        start();
    if (!ds.locate(QStringLiteral("CODIGO"), code))
        return Check::Unknown;
    if (code != kGeneralCash) {
        // Read from the database and not from the dataset, whose rows may date from when it was
        // opened.
        const RegisterRow general = readRegister(m_modulo.Conexao, kGeneralCash);
        if (general.state != Aberto)
            return Check::GeneralClosed;
    }
    m_chosen = code;
    return Check::Chosen;
}

bool CashRegisterLogin::enter(const QString &password)
{
    if (m_chosen.isEmpty())
        return false;
    db::Dataset &ds = *m_modulo.qrcaixa_operador;
    if (!ds.locate(QStringLiteral("CODIGO"), m_chosen))
        return false;
    const QString stored = ds.field(QStringLiteral("SENHA")).asString();
    switch (m_passwords.verify(password, stored)) {
    case RegisterPasswords::Match::No:
        return false;
    case RegisterPasswords::Match::YesStoreHashed:
        // A failure in here does not undo the log-in, because storeHashed swallows database
        // errors.
        storeHashed(password, stored);
        break;
    case RegisterPasswords::Match::Yes:
        break;
    }
    return true;
}

// Though const, it moves the dataset's cursor to the general cash.
bool CashRegisterLogin::needsFirstPassword() const
{
    if (m_chosen != kGeneralCash)
        return false;
    db::Dataset &ds = *m_modulo.qrcaixa_operador;
    if (!ds.locate(QStringLiteral("CODIGO"), m_chosen))
        return false;
    return ds.field(QStringLiteral("SENHA")).asString().trimmed().isEmpty();
}

bool CashRegisterLogin::setFirstPassword(const QString &password)
{
    // Checks the loaded rows only; the condition in the UPDATE below decides against the stored
    // value.
    if (password.isEmpty() || !needsFirstPassword())
        return false;
    db::Transaction unitOfWork(m_modulo.Conexao);
    // Only while none is stored: of two first log-ins at once the second sets nothing.
    const int set = db::exec(m_modulo.Conexao,
                             QStringLiteral("UPDATE C000045 SET SENHA = ? WHERE CODIGO = ? AND "
                                            "COALESCE(TRIM(SENHA), '') = ''"),
                             {m_passwords.hash(password), m_chosen})
                        .numRowsAffected();
    unitOfWork.commit();
    // Reloaded even when no row was changed, so that a password set elsewhere is seen and
    // needsFirstPassword then answers false.
    m_modulo.qrcaixa_operador->refresh();
    m_modulo.qrcaixa_operador->locate(QStringLiteral("CODIGO"), m_chosen);
    return set == 1;
}

// The old value in the WHERE clause limits the change to the password just verified; one changed
// in the meantime is left as it is.
void CashRegisterLogin::storeHashed(const QString &password, const QString &old)
{
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        db::exec(m_modulo.Conexao,
                 QStringLiteral("UPDATE C000045 SET SENHA = ? WHERE CODIGO = ? AND SENHA = ?"),
                 {m_passwords.hash(password), m_chosen, old});
        unitOfWork.commit();
        m_modulo.qrcaixa_operador->refresh();
        m_modulo.qrcaixa_operador->locate(QStringLiteral("CODIGO"), m_chosen);
    } catch (const db::Error &) {
        // The log-in stands; the old form stays stored and is replaced at the next log-in.
    }
}

} // namespace kd::cash
