#include "receivables/receivableslist.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace kd::receivables {

namespace {

double listCents(double value)
{
    return text::Arredondar(2, value);
}

QString situationClause(SituationFilter s, QVariantList &params, const QDate &today)
{
    switch (s) {
    case SituationFilter::Abertas:
        return QStringLiteral(" AND SITUACAO = 1 ");
    case SituationFilter::Vencidas:
        // Due today counts: compared to the start of tomorrow so a time of day does too.
        params << today.addDays(1).startOfDay();
        return QStringLiteral(" AND SITUACAO = 1 AND DATA_VENCIMENTO < ? ");
    case SituationFilter::Recebidas:
        return QStringLiteral(" AND SITUACAO = 2 ");
    case SituationFilter::Todas:
        break;
    }
    return {};
}

QString dateClause(const ListFilter &f, QVariantList &params)
{
    static const char *const columns[] = {"DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_PAGAMENTO"};
    const QString column = QString::fromLatin1(columns[int(f.dateField)]);
    params << f.from.startOfDay() << f.to.addDays(1).startOfDay();
    return QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column
           + QStringLiteral(" < ? ");
}

QString operationClause(OperationFilter o)
{
    switch (o) {
    case OperationFilter::Venda:
        return QStringLiteral(" AND OPERACAO = 0 ");
    case OperationFilter::Servico:
        return QStringLiteral(" AND OPERACAO = 1 ");
    case OperationFilter::Todas:
        break;
    }
    return {};
}

QString orderClause(ListOrder o)
{
    static const char *const orders[] = {" ORDER BY DATA_EMISSAO", " ORDER BY CODVENDA",
                                         " ORDER BY CODIGO", " ORDER BY DATA_VENCIMENTO",
                                         " ORDER BY DATA_PAGAMENTO"};
    return QString::fromLatin1(orders[int(o)]);
}

} // namespace

QString carneCode(const QString &typed)
{
    QString code = typed;
    const int semicolon = code.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        code[semicolon] = QLatin1Char('/');
    return code;
}

ReceiptLine ListedRow::receiptLine() const
{
    ReceiptLine l;
    l.key = key();
    l.documento = row.documento;
    l.situacao = row.situacao;
    l.valorAtual = row.valorAtual;
    l.juros = juros;
    l.restante = restante;
    return l;
}

InstalmentKey ListedRow::key() const
{
    return InstalmentKey{row.codigo, row.codcliente, row.codvenda};
}

ReceivablesList::ReceivablesList(db::Connection &connection)
    : m_connection(connection)
{
}

void ReceivablesList::load(const ListFilter &f, const InterestSettings &settings,
                           const QDate &today)
{
    QVariantList params;
    QString where;
    m_byCode = false;
    if (f.customer.isEmpty() && !f.carne.trimmed().isEmpty()) {
        m_byCode = true;
        const QString carne = f.carne.trimmed();
        if (!carne.contains(QLatin1Char(';')) && !carne.contains(QLatin1Char('/'))) {
            where = QStringLiteral("NOSSONUMERO LIKE ?");
            params << QStringLiteral("%") + carne + QStringLiteral("%");
            where += situationClause(f.situation, params, today);
        } else {
            where = QStringLiteral("CODIGO = ?");
            params << carneCode(carne);
            where += situationClause(f.situation, params, today);
            where += dateClause(f, params);
        }
    } else if (f.customer.isEmpty() && !f.boleto.trimmed().isEmpty()) {
        m_byCode = true;
        where = QStringLiteral("CONTROLE_INTERNO = ?");
        params << f.boleto.trimmed();
        where += situationClause(f.situation, params, today);
        where += dateClause(f, params);
    } else {
        if (f.customer.isEmpty()) {
            where = QStringLiteral("1=1");
        } else {
            where = QStringLiteral("CODCLIENTE = ?");
            params << f.customer;
        }
        // One after the other: the parameters follow the order of the fragments.
        where += situationClause(f.situation, params, today);
        where += dateClause(f, params);
        where += operationClause(f.operation);
    }
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT R.*, (SELECT NOME FROM C000007 C WHERE C.CODIGO = "
                       "R.CODCLIENTE) AS NOME_CLI FROM C000049 R WHERE ")
            + where + orderClause(f.order),
        params);
    m_rows.clear();
    m_totals = {};
    // The driver describes the columns anew at each record() call (a catalogue query per
    // column): taken once, then only the values of each row.
    QSqlRecord r = q.record();
    while (q.next()) {
        for (int i = 0; i < r.count(); ++i)
            r.setValue(i, q.value(i));
        ListedRow listed;
        listed.row = instalmentFromRecord(r);
        listed.controleInterno = r.value(QStringLiteral("CONTROLE_INTERNO")).toString();
        listed.retiradoPor = r.value(QStringLiteral("RETIRADO_POR")).toString();
        listed.nomeCliente = r.value(QStringLiteral("NOME_CLI")).toString();
        listed.filtro = 0;
        listed.figures = instalmentFigures(listed.row, settings, today);
        listed.juros = listCents(listed.figures.juros.value_or(0));
        listed.restante = listCents(listed.figures.restante);
        m_totals.original += listed.row.valorOriginal;
        m_totals.pago += listed.row.valorPago;
        m_totals.subtotal += listed.row.valorAtual;
        m_totals.juros += listed.juros;
        m_totals.total += listed.restante;
        m_rows << listed;
    }
    // The order chosen goes into the statement, but the list always runs by due date.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const ListedRow &a, const ListedRow &b) {
        return a.row.dataVencimento < b.row.dataVencimento;
    });
    m_totals.original = listCents(m_totals.original);
    m_totals.pago = listCents(m_totals.pago);
    m_totals.subtotal = listCents(m_totals.subtotal);
    m_totals.juros = listCents(m_totals.juros);
    m_totals.total = listCents(m_totals.total);
    clearMarks();
}

void ReceivablesList::toggle(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    ListedRow &r = m_rows[index];
    const double sign = r.filtro == 0 ? 1 : -1;
    r.filtro = r.filtro == 0 ? 1 : 0;
    if (r.row.situacao == Aberta) {
        m_rselecao = listCents(m_rselecao + sign * r.restante);
        m_valorAtual = listCents(m_valorAtual + sign * r.row.valorAtual);
        m_juros = listCents(m_juros + sign * r.juros);
    }
}

void ReceivablesList::markAll()
{
    clearMarks();
    for (ListedRow &r : m_rows) {
        r.filtro = 1;
        m_rselecao = listCents(m_rselecao + r.restante);
        m_valorAtual = listCents(m_valorAtual + r.row.valorAtual);
        m_juros = listCents(m_juros + r.juros);
    }
}

void ReceivablesList::clearMarks()
{
    for (ListedRow &r : m_rows)
        r.filtro = 0;
    m_rselecao = m_valorAtual = m_juros = 0;
}

QList<int> ReceivablesList::marked() const
{
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].filtro == 1)
            out << i;
    return out;
}

} // namespace kd::receivables
