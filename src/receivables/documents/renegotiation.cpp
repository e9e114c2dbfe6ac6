/*
 * Turns marked instalments into a new payment plan. renegotiationInput copies the selection out of
 * the list, renegotiationPlan proposes the rows, and Renegotiation::save checks the request and
 * then swaps old instalments for new ones inside a single transaction. The new sale code drawn at
 * the start of save ties the steps together: goods movements, new instalments and the link to the
 * original sale all use it. Anything thrown before the commit abandons the whole change.
 */
#include "receivables/documents/renegotiation.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/ledger.h"

#include <QSqlQuery>

#include <cmath>

namespace kd::receivables::documents {

namespace {

const QString kGeneralCash = QStringLiteral("000099");

QString money(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

} // namespace

// Marked rows are copied in the order list.marked() gives, which later decides the customer and
// the origin. With current out of range, such as -1, the sale, seller, document and name stay
// empty while the marked rows are still handed over.
RenegotiationInput renegotiationInput(const ReceivablesList &list, int current)
{
    RenegotiationInput input;
    for (int index : list.marked())
        input.marked << list.rows().at(index);
    input.rselecao = list.rselecao();
    input.selecaoJuros = list.selecaoJuros();
    if (current >= 0 && current < list.rows().size()) {
        const ListedRow &row = list.rows().at(current);
        input.codvenda = row.row.codvenda;
        input.codvendedor = row.row.codvendedor;
        input.documento = row.row.documento;
        input.nomeCliente = row.nomeCliente;
    }
    return input;
}

// A count of zero or less gives an empty plan, which check() refuses later. For 100.00 in 3 rows
// the shares are 33.33, 33.33 and 33.34.
QList<PlanRow> renegotiationPlan(double liquido, int count, int interval, const QDate &issued)
{
    QList<PlanRow> plan;
    if (count <= 0)
        return plan;
    const QList<text::Money> shares = text::Money::split(text::Money(liquido), count);
    for (int n = 1; n <= count; ++n) {
        PlanRow row;
        row.prestacao = n;
        // Counts days, not calendar months: issued on 10 January with an interval of 30, the first
        // row falls due on 9 February. Widening n first keeps the product from overflowing int.
        row.vencimento = issued.addDays(qint64(n) * interval);
        row.valor = shares.at(n - 1).toDouble();
        // Padded to at least two digits: 1 gives RENEGO/01, and 100 gives RENEGO/100.
        row.documento = QStringLiteral("RENEGO/%1").arg(n, 2, 10, QLatin1Char('0'));
        row.tipo = QStringLiteral("CARTEIRA");
        plan << row;
    }
    return plan;
}

// Keeps a reference, so the module must outlive this object.
Renegotiation::Renegotiation(frame::Tfrmmodulo &modulo)
    : m_modulo(modulo)
{
}

// Works on the request alone and touches no database, so it cannot tell whether a marked row is
// still open; save() finds that out row by row.
void Renegotiation::check(const RenegotiationRequest &request)
{
    const RenegotiationInput &in = request.input;
    if (in.marked.isEmpty())
        throw RenegotiationRefused(QStringLiteral("Nenhuma prestação foi marcada!"));
    for (const ListedRow &row : in.marked) {
        if (row.row.codcliente != in.marked.first().row.codcliente)
            throw RenegotiationRefused(QStringLiteral("As prestações marcadas são de mais de um "
                                                      "cliente! Renegocie um cliente por vez."));
    }
    if (request.plan.isEmpty())
        throw RenegotiationRefused(
            QStringLiteral("Nenhuma parcela foi gerada! Use \"Gerar Parcelas...\"."));
    if (!request.issued.isValid())
        throw RenegotiationRefused(QStringLiteral("Data de emissão não informada!"));
    double sum = 0;
    QList<int> numbers;
    for (const PlanRow &row : request.plan) {
        // Numbers must be positive and unique because save() builds each instalment's code from
        // the sale code and this number. Gaps are accepted.
        if (row.prestacao <= 0 || numbers.contains(row.prestacao))
            throw RenegotiationRefused(QStringLiteral("Numeração das parcelas inválida!"));
        numbers << row.prestacao;
        if (!row.vencimento.isValid())
            throw RenegotiationRefused(QStringLiteral("Há parcela sem vencimento!"));
        sum += text::roundToCents(row.valor);
    }
    // Compared as Money, not as doubles, so binary residue from the additions cannot refuse a plan
    // that matches to the cent.
    if (text::Money(sum) != text::Money(request.liquido))
        throw RenegotiationRefused(QStringLiteral("A soma das parcelas (R$ ") + money(sum)
                                   + QStringLiteral(") não confere com o Total Líquido (R$ ")
                                   + money(request.liquido) + QStringLiteral(")!"));
}

RenegotiationResult Renegotiation::save(const RenegotiationRequest &request)
{
    // Runs before the transaction opens; the first() below relies on its refusal of an empty
    // selection.
    check(request);
    const RenegotiationInput &in = request.input;
    const QString customer = in.marked.first().row.codcliente;
    db::Connection &conn = m_modulo.Conexao;
    RenegotiationResult result;
    db::Transaction unitOfWork(conn);
    result.saleCode = m_modulo.codifica(QStringLiteral("000048"));
    // The sale the plan comes from, carried over a renegotiation of a renegotiation: its
    // instalments are that sale's revenue, not receivables of their own.
    QString origin;
    for (const ListedRow &marked : in.marked) {
        const Instalment &row = marked.row;
        stock::Ledger(conn, {}).moveCustomerSales(row.codvenda, result.saleCode, row.codcliente);
        // Has to be read before takeIntoRenegotiation removes the row that holds it.
        const QString earlier
            = db::scalar(conn,
                         QStringLiteral("SELECT COD_VENDA_ORIGINAL FROM C000049 WHERE CODIGO = ? "
                                        "AND COALESCE(CODVENDA, '') = ?"),
                         {row.codigo, row.codvenda})
                  .toString()
                  .trimmed();
        // Still open and as listed: a row received or changed meanwhile stops it all.
        if (!InstalmentRepository(conn).takeIntoRenegotiation(unitOfWork, row))
            throw RenegotiationRefused(QStringLiteral("A prestação ") + row.codigo
                                       + QStringLiteral(" foi recebida ou alterada em outro "
                                                        "terminal! Filtre a lista novamente."));
        QSqlQuery sale = db::exec(
            conn,
            QStringLiteral("SELECT NUMERO_CUPOM_FISCAL, TOTAL FROM C000048 WHERE CODIGO = ?"),
            {row.codvenda});
        RenegotiatedSale s;
        if (sale.next()) {
            s.produto = sale.value(0).toString().trimmed();
            s.total = text::roundToCents(sale.value(1).toDouble());
            s.codvenda = row.codvenda;
        } else {
            s.produto = row.codvenda;
            s.total = marked.restante;
        }
        // The first marked row that yields a code decides. If its sale is in C000048, that sale is
        // the origin; if not, the origin recorded on the instalment is used. So a row of sale
        // 000200, absent from C000048 but recorded as coming from 000045, gives 000045.
        if (origin.isEmpty())
            origin = s.codvenda.isEmpty() ? earlier : s.codvenda;
        result.sales << s;
    }
    // The hook runs inside the transaction, so an exception thrown from it also undoes the steps
    // before it.
    if (m_hook)
        m_hook("deleted");
    InstalmentRepository repository(conn);
    for (const PlanRow &p : request.plan) {
        Instalment row;
        row.codigo = saleInstalmentCode(result.saleCode, p.prestacao);
        row.codvenda = result.saleCode;
        row.codcliente = customer;
        // The seller comes from the list's current row, which need not be marked, while the
        // customer comes from the first marked row.
        row.codvendedor = in.codvendedor;
        row.codcaixa = kGeneralCash;
        row.dataEmissao = request.issued;
        row.dataVencimento = p.vencimento;
        row.valorOriginal = row.valorAtual = text::roundToCents(p.valor);
        row.documento = p.documento;
        row.tipo = p.tipo;
        row.situacao = Aberta;
        repository.insert(unitOfWork, row);
    }
    // Without any known origin the new instalments are left unlinked.
    if (!origin.isEmpty())
        repository.markRenegotiatedFrom(unitOfWork, result.saleCode, origin);
    if (m_hook)
        m_hook("inserted");
    unitOfWork.commit();
    return result;
}

} // namespace kd::receivables::documents
