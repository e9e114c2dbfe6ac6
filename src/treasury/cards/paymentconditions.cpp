/*
 * Reads the names of payment conditions and forms, computes the instalment rows of a condition and
 * writes both registers. generateInstalments() is pure arithmetic; PaymentConditions::generate()
 * stores its result in place of the old rows. The write methods first check that a transaction is
 * open, and leave commit and rollback to the caller.
 */
#include "treasury/cards/paymentconditions.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

namespace kd::cards {

namespace {

constexpr int kPercentDecimals = 3; // c000016.PERCENTUAL is NUMERIC(15,3)

// Throws before a write when the connection has no open transaction. The write methods don't read
// their Transaction argument, so this is the check made at run time.
void requireUnitOfWork(db::Connection &connection)
{
    if (!connection.inTransaction())
        throw db::Error(QStringLiteral("The write needs an open unit of work"));
}

QStringList firstColumn(db::Connection &connection, const QString &select)
{
    QSqlQuery q = db::exec(connection, select);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

QStringList conditionNames(db::Connection &connection)
{
    return firstColumn(connection,
                       QStringLiteral("select CONDPGTO from c000015 order by CONDPGTO"));
}

QStringList paymentFormNames(db::Connection &connection)
{
    return firstColumn(connection,
                       QStringLiteral("select FORMAPGTO from c000014 order by FORMAPGTO"));
}

// With 3 instalments 30 days apart the rows are due after 30, 60 and 90 days, or after 0, 30 and
// 60 with a down payment.
QList<InstalmentRow> generateInstalments(const GeneratorInput &input)
{
    QList<InstalmentRow> rows;
    const int n = input.parcelas;
    if (n < 1)
        return rows;
    const double share = text::Arredondar(kPercentDecimals, 100.0 / n);
    double given = 0.0;
    for (int k = 1; k <= n; ++k) {
        InstalmentRow row;
        row.numero = k;
        row.dias = input.diasEntreParcelas * (input.possuiEntrada ? k - 1 : k);
        // The last row takes what is left: 3 rows give 33.333, 33.333 and 33.334, while 6 give
        // five of 16.667 and a last one of 16.665. Rounding it drops the floating-point noise of
        // the running sum.
        row.percentual = k < n ? share : text::Arredondar(kPercentDecimals, 100.0 - given);
        given += row.percentual;
        row.tipo = input.possuiEntrada && k == 1 ? input.tipoEntrada : input.tipoCrediario;
        rows << row;
    }
    return rows;
}

// The order is data, since TIPO holds the position: 2 means "Cartão de Crédito". A new kind goes
// at the end, or stored rows change meaning.
QStringList paymentFormKinds()
{
    return {QStringLiteral("Dinheiro"),
            QStringLiteral("Cheque"),
            QStringLiteral("Cartão de Crédito"),
            QStringLiteral("Cartão de Débito"),
            QStringLiteral("Crédito Loja"),
            QStringLiteral("Vale Alimentação"),
            QStringLiteral("Vale Refeição"),
            QStringLiteral("Vale Presente"),
            QStringLiteral("Vale Combustível"),
            QStringLiteral("Convenio"),
            QStringLiteral("Outros")};
}

PaymentConditions::PaymentConditions(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// A count below 1 still deletes the old rows and then inserts none. Each new row draws its own
// code, and JUROS starts at 0.
QList<InstalmentRow> PaymentConditions::generate(db::Transaction &, const QString &condition,
                                                 const GeneratorInput &input)
{
    requireUnitOfWork(m_connection);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000016 WHERE CODCONDPGTO = ?"),
             {condition});
    const QList<InstalmentRow> rows = generateInstalments(input);
    for (const InstalmentRow &row : rows) {
        db::exec(m_connection,
                 QStringLiteral("INSERT INTO C000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, "
                                "PERCENTUAL, JUROS, TIPO) VALUES (?, ?, ?, ?, ?, 0, ?)"),
                 {m_codes(QStringLiteral("000016")), condition, row.numero, row.dias,
                  row.percentual, row.tipo});
    }
    return rows;
}

void PaymentConditions::remove(db::Transaction &, const QString &condition)
{
    requireUnitOfWork(m_connection);
    // The instalment rows go first, so none is left naming a deleted condition.
    db::exec(m_connection, QStringLiteral("DELETE FROM C000016 WHERE CODCONDPGTO = ?"),
             {condition});
    db::exec(m_connection, QStringLiteral("DELETE FROM C000015 WHERE CODIGO = ?"), {condition});
}

QString PaymentConditions::addPaymentForm(db::Transaction &, const PaymentForm &form)
{
    requireUnitOfWork(m_connection);
    const QString code = m_codes(QStringLiteral("000014"));
    // The cut to 25 comes after upper-casing, which can lengthen a text.
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000014 (CODIGO, FORMAPGTO, TIPO, TX_ADMIN, TX_ADIANT, "
                            "DIAS_REC) VALUES (?, ?, ?, ?, ?, ?)"),
             {code, form.name.trimmed().toUpper().left(25), form.kind, form.txAdmin, form.txAdiant,
              form.diasRec});
    return code;
}

} // namespace kd::cards
