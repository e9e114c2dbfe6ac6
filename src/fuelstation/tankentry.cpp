/*
 * Lists the automation's tanks and moves the level of one of them by a quantity, with the kind of
 * movement choosing between adding and subtracting.
 */
#include "fuelstation/tankentry.h"

#include "platform/db/query.h"

#include <QSqlQuery>

namespace kd::fuelstation {

TankEntry::TankEntry(db::Connection &posto)
    : m_posto(posto)
{
}

QStringList TankEntry::tanks() const
{
    QStringList numbers;
    QSqlQuery q = db::exec(m_posto, QStringLiteral("select ref_tanque from tanque"));
    while (q.next())
        numbers << q.value(0).toString();
    return numbers;
}

bool TankEntry::apply(int tank, Kind kind, double quantity) const
{
    // A transfer takes the fuel out of this tank; where it goes is not recorded.
    const QString sql = kind == Kind::Entrada
                            ? QStringLiteral("update tanque set qt_atual = coalesce(qt_atual, 0) "
                                             "+ ? where ref_tanque = ?")
                            : QStringLiteral("update tanque set qt_atual = coalesce(qt_atual, 0) "
                                             "- ? where ref_tanque = ?");
    // The values are bound in the order of the placeholders, quantity before tank. From a level of
    // 1000, a quantity of 200 gives 1200 for Entrada and 800 for the other two kinds; a null level
    // counts as 0.
    const QSqlQuery q = db::exec(m_posto, sql, {quantity, tank});
    return q.numRowsAffected() > 0;
}

} // namespace kd::fuelstation
