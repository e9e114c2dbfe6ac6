/*
 * Turns a signed amount into a row of c000044 for the register that is current. The write first
 * rereads that register under a lock, then derives the money columns and the chart account, and
 * draws the row's code last, before the insert. It works inside the caller's transaction and never
 * commits, so the row lasts only if the caller commits.
 */
#include "treasury/cash/cashmovementwriter.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "treasury/cash/movementkinds.h"

#include <QStringList>

namespace kd::cash {

namespace {

constexpr int kValueDecimals = 3; // c000044 keeps NUMERIC(15,3)

// The columns of c000001 that may name a chart account; the column name reaches the
// statement, so it must be one of these.
const QStringList &accountSettings()
{
    // The entries must stay in capitals, because accountOf upper-cases the requested setting
    // before looking it up here; a column missing from this list ends in db::Error.
    static const QStringList list = {
        QStringLiteral("PLANO_VENDA_AV"),
        QStringLiteral("PLANO_VENDA_AP"),
        QStringLiteral("PLANO_OS_AV"),
        QStringLiteral("PLANO_OS_AP"),
        QStringLiteral("PLANO_OUTRAS_ENTRADAS"),
        QStringLiteral("PLANO_OUTRAS_SAIDAS"),
        QStringLiteral("PLANO_RECEBTO_CREDIARIO"),
    };
    return list;
}

// An empty column is stored as an empty text, never as null.
QString columnText(const QString &text)
{
    // Qt binds a null QString as SQL NULL, which is why the test is isNull and not isEmpty.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

// The code source keeps a reference to modulo, so the data module must outlive the writer.
CashMovementWriter::CashMovementWriter(frame::Tfrmmodulo &modulo)
    : CashMovementWriter(CurrentRegister(modulo),
                         [&modulo](const QString &counter) { return modulo.codifica(counter); })
{
}

CashMovementWriter::CashMovementWriter(const CurrentRegister &current, CodeSource codes)
    : m_current(current)
    , m_codes(std::move(codes))
{
}

// An explicit account wins over an explicit setting, which wins over the setting of the kind. A
// kind without a setting gives an empty account, not an error.
QString CashMovementWriter::accountOf(const CashMovement &movement)
{
    if (!movement.account.isEmpty())
        return movement.account.left(kAccountLength);
    const QString setting = movement.accountSetting.isEmpty()
                                ? defaultAccountSetting(movement.kind)
                                : movement.accountSetting.toUpper();
    if (setting.isEmpty())
        return {};
    if (!accountSettings().contains(setting))
        throw db::Error(QStringLiteral("%1 is no chart-account setting").arg(setting));
    const QVariant value = db::scalar(m_current.connection(),
                                      QStringLiteral("SELECT %1 FROM C000001").arg(setting));
    return value.toString().trimmed().left(kAccountLength);
}

WrittenMovement CashMovementWriter::write(db::Transaction &unitOfWork,
                                          const CashMovement &movement)
{
    const RegisterRow reg = m_current.requireOpen(unitOfWork);

    WrittenMovement row;
    row.register_ = reg.code;
    row.date = reg.date;
    row.valor = text::Arredondar(kValueDecimals, movement.amount);
    // The sign is tested after rounding: 12.3456 becomes VALOR 12.346 and the same ENTRADA, while
    // -5 gives SAIDA 5. Other kinds leave both columns at zero and keep only VALOR.
    if (movesDrawer(movement.kind)) {
        if (row.valor > 0)
            row.entrada = row.valor;
        else
            row.saida = -row.valor;
    }
    row.account = accountOf(movement);
    // Drawn after accountOf, so a refused setting throws before a code is asked for.
    row.code = m_codes(QStringLiteral("000044"));

    db::exec(m_current.connection(),
             QStringLiteral("INSERT INTO C000044 (CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, "
                            "SAIDA, VALOR, CODCONTA, HISTORICO, MOVIMENTO, SITUACAO) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
             {row.code, columnText(movement.producer.value_or(reg.code)),
              columnText(movement.book.value_or(reg.code)), reg.date.startOfDay(), row.entrada,
              row.saida, row.valor, columnText(row.account),
              columnText(movement.history.left(kHistoryLength)), movement.kind});
    return row;
}

} // namespace kd::cash
