/*
 * Turns a total into monthly rows and later writes the edited rows as receivables.
 * severalInstalmentRows proposes the rows; save then runs check, the credit confirmation and the
 * inserts in that order, so a refusal comes before the transaction is opened. Amounts are added
 * and compared as Money, in cents, while the rows themselves carry doubles.
 */
#include "receivables/documents/severalinstalments.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "receivables/customercredit.h"
#include "receivables/instalments.h"

#include <algorithm>

namespace kd::receivables::documents {

QList<EntryRow> severalInstalmentRows(double total, int count, const QDate &emissao,
                                      const QString &venda)
{
    QList<EntryRow> rows;
    const text::Money whole(total);
    // No total: the rows are typed one by one.
    const QList<text::Money> shares = whole.isZero() ? QList<text::Money>(std::max(count, 0))
                                                     : text::Money::split(whole, count);
    // Each due date counts from emissao, not from the row before: from 31 January the second row
    // falls on 31 March, although the first fell on the last day of February.
    for (int i = 1; i <= count; ++i) {
        EntryRow row;
        row.vencimento = emissao.addMonths(i); // Qt keeps the day or takes the month's last
        row.documento = venda + QLatin1Char('/') + QString::number(i);
        row.valor = shares.at(i - 1).toDouble();
        rows << row;
    }
    return rows;
}

SeveralInstalments::SeveralInstalments(frame::Tfrmmodulo &modulo)
    : m_modulo(modulo)
{
}

double SeveralInstalments::total(const QList<EntryRow> &rows)
{
    text::Money sum;
    for (const EntryRow &row : rows)
        sum += text::Money(row.valor);
    return sum.toDouble();
}

void SeveralInstalments::check(const SeveralInstalmentsEntry &entry)
{
    const QString customer = entry.customer.trimmed();
    if (customer.isEmpty() || customer == QLatin1String("000000"))
        throw EntryRefused(EntryRefused::Kind::Customer,
                           QStringLiteral("Favor informar o cliente!"));
    const text::Money sum(total(entry.rows));
    const text::Money given(entry.valorTotal);
    const text::Money reference = given.isZero() ? sum : given;
    // 0.05 itself is still accepted.
    const text::Money tolerance = text::Money::fromCents(5);
    // Tested both ways, as the rows may exceed the reference or fall short of it: for 100.00
    // given, 99.95 and 100.05 pass while 99.94 is refused.
    if (sum - reference > tolerance || reference - sum > tolerance)
        throw EntryRefused(EntryRefused::Kind::Total,
                           QStringLiteral("O valor total das prestação não confere com o valor da "
                                          "Nota Fiscal! Favor verificar!"));
    // Rows of zero with no total given differ by nothing and pass the test above, so without this
    // one save would have no receivable to write.
    bool any = false;
    for (const EntryRow &row : entry.rows)
        any = any || !text::Money(row.valor).isZero();
    if (!any)
        throw EntryRefused(EntryRefused::Kind::Total,
                           QStringLiteral("Não há prestações com valor para gravar!"));
}

QStringList SeveralInstalments::save(const SeveralInstalmentsEntry &entry,
                                     const std::function<bool(const QString &, int)> &autentica,
                                     bool *stopped)
{
    if (stopped)
        *stopped = false;
    check(entry);
    const CustomerCredit credit = readCustomerCredit(m_modulo.Conexao, entry.customer);
    if (!credit.found)
        throw EntryRefused(EntryRefused::Kind::Customer,
                           QStringLiteral("Favor informar o cliente!"));
    // The credit is confirmed for the sum of the rows, not for valorTotal, which may be 0 or
    // differ by up to 0.05.
    if (!confirmCustomerCredit(credit, total(entry.rows), autentica)) {
        if (stopped)
            *stopped = true;
        return {};
    }
    const QString region = db::scalar(m_modulo.Conexao,
                                      QStringLiteral("SELECT CODREGIAO FROM C000007 WHERE "
                                                     "CODIGO = ?"),
                                      {entry.customer})
                               .toString();
    QStringList codes;
    // Opened after the checks and the user's answer. An insert that throws leaves the method
    // before commit, and the caller gets no codes.
    db::Transaction unitOfWork(m_modulo.Conexao);
    InstalmentRepository repository(m_modulo.Conexao);
    for (const EntryRow &r : entry.rows) {
        // Zero rows are skipped before codifica is called, so three rows with one at zero give two
        // codes.
        if (text::Money(r.valor).isZero())
            continue;
        Instalment row;
        row.codigo = manualInstalmentCode(m_modulo.codifica(QStringLiteral("000049")));
        row.codvenda = entry.venda;
        row.codcliente = entry.customer;
        row.codregiao = region;
        row.dataEmissao = entry.emissao;
        row.dataVencimento = r.vencimento;
        row.valorOriginal = row.valorAtual = text::roundToCents(r.valor);
        row.documento = r.documento;
        row.tipo = entry.tipo;
        row.situacao = Aberta;
        repository.insert(unitOfWork, row);
        codes << row.codigo;
    }
    unitOfWork.commit();
    return codes;
}

} // namespace kd::receivables::documents
