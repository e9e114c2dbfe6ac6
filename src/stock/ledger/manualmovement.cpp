/*
 * Turns one hand-typed movement into ledger rows and stores them. rows() reads the product's unit
 * and recipe code, settles date and sign once, and builds the product's row and any component rows
 * through manualRow. save() hands the whole list to the Ledger in a single insert, under
 * retryOnConflict.
 */
#include "stock/ledger/manualmovement.h"

#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/retryonconflict.h"

#include <QSqlQuery>

namespace kd::stock {

namespace {

// Quantities and values of c000032 carry three decimals.
constexpr int kMovementDecimals = 3;

MovementRow manualRow(const QString &codproduto, const QString &unidade, const QDateTime &when,
                      double unitario, double qtde)
{
    MovementRow row;
    row.codproduto = codproduto;
    row.unidade = unidade;
    // Rounding comes before the multiplication, so the total agrees with the stored quantity and
    // unit value: 0.3333 at 3.00 becomes 0.333 and totals 0.999, where the unrounded product would
    // give 1.000.
    row.qtde = text::Arredondar(kMovementDecimals, qtde);
    row.unitario = text::Arredondar(kMovementDecimals, unitario);
    row.total = text::Arredondar(kMovementDecimals, row.qtde * row.unitario);
    row.movimento = ManualMovement::kMovimento;
    row.data = when;
    row.cst = QStringLiteral("000");
    row.cupomModelo = QStringLiteral("");
    row.ecfSerie = QStringLiteral("");
    row.ecfCaixa = QStringLiteral("");
    return row;
}

} // namespace

ManualMovement::ManualMovement(db::Connection &connection, Ledger::CodeSource codes)
    : m_connection(connection)
    , m_ledger(connection, std::move(codes))
{
}

QList<MovementRow> ManualMovement::rows(const ManualMovementEntry &entry,
                                        const QDateTime &now) const
{
    QString unidade;
    QString receita;
    QSqlQuery product = db::exec(
        m_connection, QStringLiteral("select UNIDADE, CODRECEITA from C000025 where CODIGO = ?"),
        {entry.codproduto});
    if (product.next()) {
        unidade = product.value(0).toString();
        receita = product.value(1).toString().trimmed();
    }
    product.finish();

    // An invalid typed date falls back to the date of now; the time comes from now either way.
    const QDateTime when(entry.data.isValid() ? entry.data : now.date(), now.time());
    const double sign = entry.saida ? -1.0 : 1.0;
    const double qtde = sign * entry.qtde;
    const double unitario = sign * entry.unitario;
    QList<MovementRow> rows{manualRow(entry.codproduto, unidade, when, unitario, qtde)};
    if (receita.isEmpty())
        return rows;
    // The components move in the composed product's unit, with its value per unit of them.
    QSqlQuery components = db::exec(
        m_connection,
        QStringLiteral("select PRODUTO, QTDE from C000027 where CODRECEITA = ? order by CODIGO"),
        {receita});
    // qtde and unitario already carry the sign: an exit of 2 at 5.00 with 0.5 of a component per
    // unit gives a component row of -1 at -2.50.
    while (components.next()) {
        const double perUnit = components.value(1).toDouble();
        rows << manualRow(components.value(0).toString(), unidade, when, perUnit * unitario,
                          perUnit * qtde);
    }
    return rows;
}

QStringList ManualMovement::save(const ManualMovementEntry &entry, const QDateTime &now)
{
    QStringList codes;
    // rows() is called inside the lambda, so a retry reads the unit and recipe again, and the
    // assignment replaces codes left by an earlier attempt.
    retryOnConflict(m_connection, [&] { codes = m_ledger.insert(rows(entry, now)); });
    return codes;
}

} // namespace kd::stock
