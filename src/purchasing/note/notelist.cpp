/*
 * Reads purchase notes for the list window with one query and totals the rows it returned. monthOf
 * supplies a usual starting filter, read turns a filter and an order into SQL, and summary works
 * purely on the rows in memory, so the count and total match what was read. User input reaches the
 * query as bound parameters, and the sort order as fixed text.
 */
#include "purchasing/note/notelist.h"

#include "frame/codehelpers.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/money.h"

#include <QSqlQuery>

namespace kd::purchasing {

namespace {

// Column names cannot be bound as parameters, so the enum chooses among fixed fragments. They rely
// on the alias n that read gives the notes table.
QString orderClause(NoteOrder order)
{
    switch (order) {
    case NoteOrder::Lancamento:
        // CODIGO settles the order of notes entered at the same moment.
        return QStringLiteral("n.DATA_LANCAMENTO, n.CODIGO");
    case NoteOrder::Numero:
        return QStringLiteral("n.NUMERO");
    case NoteOrder::Emissao:
        return QStringLiteral("n.DATA_EMISSAO");
    case NoteOrder::Sequencia:
        return QStringLiteral("n.OBS7");
    case NoteOrder::Modelo:
        return QStringLiteral("n.MODELO");
    case NoteOrder::Especie:
        return QStringLiteral("n.ESPECIE");
    case NoteOrder::Serie:
        return QStringLiteral("n.SERIE");
    case NoteOrder::Cfop:
        return QStringLiteral("n.CFOP");
    case NoteOrder::Total:
        return QStringLiteral("n.TOTAL_NOTA");
    case NoteOrder::BaseIcms:
        return QStringLiteral("n.BASE_ICMS");
    case NoteOrder::ValorIcms:
        return QStringLiteral("n.VALOR_ICMS");
    case NoteOrder::Ipi:
        return QStringLiteral("n.IPI");
    case NoteOrder::Fornecedor:
        return QStringLiteral("n.CODFORNECEDOR, n.DATA_LANCAMENTO");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("n.DATA_LANCAMENTO");
}

} // namespace

NoteList::NoteList(db::Connection &connection)
    : m_connection(connection)
{
}

// Both ends are inclusive days: for 10 February 2024 the range is 1 to 29 February. Number and
// supplier stay empty, so read uses the range.
NoteListFilter NoteList::monthOf(const QDate &day)
{
    NoteListFilter f;
    f.from = QDate(day.year(), day.month(), 1);
    f.to = QDate(day.year(), day.month(), day.daysInMonth());
    return f;
}

QList<NoteListRow> NoteList::read(const NoteListFilter &filter, NoteOrder order) const
{
    // Left joins keep a note whose supplier or company is not registered; its name or FILIAL is
    // then empty. The column order here is the index order used when the rows are filled below.
    QString sql = QStringLiteral(
        "select n.CODIGO, n.OBS7, n.NUMERO, n.CODFORNECEDOR, f.NOME, n.MODELO, n.ESPECIE,"
        " n.SERIE, n.CFOP, n.DATA_EMISSAO, n.DATA_LANCAMENTO, n.TOTAL_NOTA, n.BASE_ICMS,"
        " n.VALOR_ICMS, n.ICMS_ISENTO, n.ICMS_OUTRAS, n.IPI, n.SITUACAO, e.FILIAL from C000087 n"
        " left join C000009 f on f.CODIGO = n.CODFORNECEDOR"
        " left join C000004 e on e.CODIGO = n.CODEMPRESA where ");
    QVariantList params;
    const QString number = filter.number.trimmed();
    // A real number replaces the date and supplier conditions altogether instead of being added to
    // them.
    if (!number.isEmpty() && number != QLatin1String("000000")) {
        sql += QStringLiteral("n.NUMERO = ?");
        params << number;
    } else {
        // The upper limit is the start of the following day, exclusive. With a range ending on 31
        // March, a note entered that day at 18:20 is still listed, which a comparison with
        // midnight of the 31st would miss.
        sql += QStringLiteral("n.DATA_LANCAMENTO >= ? and n.DATA_LANCAMENTO < ?");
        params << filter.from.startOfDay() << filter.to.addDays(1).startOfDay();
        const QString supplier = filter.supplier.trimmed();
        if (!supplier.isEmpty()) {
            sql += QStringLiteral(" and n.CODFORNECEDOR = ?");
            params << supplier.left(6);
        }
    }
    sql += QStringLiteral(" order by ") + orderClause(order);
    QSqlQuery q = db::exec(m_connection, sql, params);
    q.setForwardOnly(true);
    QList<NoteListRow> rows;
    while (q.next()) {
        NoteListRow r;
        r.codigo = q.value(0).toString();
        r.obs7 = q.value(1).toString();
        r.numero = q.value(2).toString();
        r.fornecedor = q.value(3).toString();
        r.nomeFornecedor = q.value(4).toString();
        r.modelo = q.value(5).toString();
        r.especie = q.value(6).toString();
        r.serie = q.value(7).toString();
        r.cfop = q.value(8).toString();
        r.emissao = q.value(9).toDateTime().date();
        r.lancamento = q.value(10).toDateTime().date();
        r.total = q.value(11).toDouble();
        r.baseIcms = q.value(12).toDouble();
        r.valorIcms = q.value(13).toDouble();
        r.isento = q.value(14).toDouble();
        r.outras = q.value(15).toDouble();
        r.ipi = q.value(16).toDouble();
        r.situacao = q.value(17).toInt();
        r.empresa = q.value(18).toString();
        rows.append(r);
    }
    return rows;
}

// Sums in text::Money and converts once at the end; adding doubles row by row collects binary
// errors, as 0.1 + 0.2 already shows.
NoteListSummary NoteList::summary(const QList<NoteListRow> &rows)
{
    NoteListSummary s;
    text::Money total;
    for (const NoteListRow &r : rows)
        total += text::Money(r.total);
    s.count = int(rows.size());
    s.total = total.toDouble();
    return s;
}

} // namespace kd::purchasing
