#include "receivables/documents/severalinstalments.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "receivables/cents.h"
#include "receivables/customercredit.h"
#include "receivables/instalments.h"

#include <cmath>

namespace kd::receivables::documents {

QList<EntryRow> severalInstalmentRows(double total, int count, const QDate &emissao,
                                      const QString &venda)
{
    QList<EntryRow> rows;
    const double whole = toCents(total);
    const double share = count > 0 ? toCents(whole / count) : 0;
    double given = 0;
    for (int i = 1; i <= count; ++i) {
        EntryRow row;
        row.vencimento = emissao.addMonths(i); // Qt keeps the day or takes the month's last
        row.documento = venda + QLatin1Char('/') + QString::number(i);
        if (whole != 0) {
            row.valor = i == count ? toCents(whole - given) : share;
            given += row.valor;
        }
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
    double sum = 0;
    for (const EntryRow &row : rows)
        sum += toCents(row.valor);
    return toCents(sum);
}

void SeveralInstalments::check(const SeveralInstalmentsEntry &entry)
{
    const QString customer = entry.customer.trimmed();
    if (customer.isEmpty() || customer == QLatin1String("000000"))
        throw EntryRefused(EntryRefused::Kind::Customer,
                           QStringLiteral("Favor informar o cliente!"));
    const double sum = total(entry.rows);
    const double reference = toCents(entry.valorTotal) != 0 ? toCents(entry.valorTotal) : sum;
    // Compared in cents, so that 0.05 itself is still accepted.
    if (std::llround(std::fabs(sum - reference) * 100) > 5)
        throw EntryRefused(EntryRefused::Kind::Total,
                           QStringLiteral("O valor total das prestação não confere com o valor da "
                                          "Nota Fiscal! Favor verificar!"));
    bool any = false;
    for (const EntryRow &row : entry.rows)
        any = any || toCents(row.valor) != 0;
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
    db::Transaction unitOfWork(m_modulo.Conexao);
    InstalmentRepository repository(m_modulo.Conexao);
    for (const EntryRow &r : entry.rows) {
        if (toCents(r.valor) == 0)
            continue;
        Instalment row;
        row.codigo = manualInstalmentCode(m_modulo.codifica(QStringLiteral("000049")));
        row.codvenda = entry.venda;
        row.codcliente = entry.customer;
        row.codregiao = region;
        row.dataEmissao = entry.emissao;
        row.dataVencimento = r.vencimento;
        row.valorOriginal = row.valorAtual = toCents(r.valor);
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
