/*
 * Turns the filter of the sales list into SQL. salesCondition builds one where clause with its
 * bound values, and both the list statement and the totals query take that same clause, so rows,
 * count and sum follow the same conditions. The clause names the sales table as "s", an alias each
 * statement using it must supply.
 */
#include "sales/list/salesfilter.h"

#include "platform/db/query.h"

#include <QSqlQuery>

namespace kd::sales {

QString zeroFilledCode(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? t : t.rightJustified(6, u'0');
}

SalesCondition salesCondition(const SalesFilter &f)
{
    SalesCondition c;
    c.where = QStringLiteral("s.data >= :inicio and s.data < :fim");
    c.params.insert(QStringLiteral("inicio"), f.start());
    c.params.insert(QStringLiteral("fim"), f.end());
    const QString number = f.number.trimmed();
    // The number is compared as it stands, so the caller has to zero-fill it first.
    if (!number.isEmpty() && number != QLatin1String("000000")) {
        c.where += QStringLiteral(" and s.codigo = :numero");
        c.params.insert(QStringLiteral("numero"), number);
    }
    // From "000123 MARIA" only "000123" is compared.
    const QString customer = f.customer.trimmed().left(6);
    if (!customer.isEmpty()) {
        c.where += QStringLiteral(" and s.codcliente = :cliente");
        c.params.insert(QStringLiteral("cliente"), customer);
    }
    // The enum value is the stored situacao itself: Active binds 1, Cancelled 2.
    if (f.state != SaleState::All) {
        c.where += QStringLiteral(" and s.situacao = :situacao");
        c.params.insert(QStringLiteral("situacao"), int(f.state));
    }
    return c;
}

QString salesListSql(const SalesCondition &condition)
{
    return QStringLiteral("select s.*, c.codigo as codigo_1, c.nome, f.nome as nome_1 "
                          "from c000048 s left join c000007 c on c.codigo = s.codcliente "
                          "left join c000008 f on f.codigo = s.codvendedor where ")
           + condition.where + QStringLiteral(" order by s.codigo");
}

SalesTotals salesTotals(db::Connection &connection, const SalesCondition &condition)
{
    QSqlQuery q = db::execNamed(connection,
                                QStringLiteral("select count(s.codigo), sum(s.total) "
                                               "from c000048 s where ")
                                    + condition.where,
                                condition.params);
    SalesTotals t;
    if (q.next()) {
        t.count = q.value(0).toInt();
        t.total = q.value(1).toDouble();
    }
    return t;
}

} // namespace kd::sales
