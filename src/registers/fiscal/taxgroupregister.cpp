/*
 * Copies a tax group's code into COD_TRIB of the product group (c000017) or subgroup (c000018)
 * named in the dataset's current row. The update runs on that dataset's own connection, so it
 * belongs to the transaction open there.
 */
#include "registers/fiscal/taxgroupregister.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"

namespace kd::fiscal {

TaxGroupRegister::TaxGroupRegister(db::Dataset &qr_trib)
    : m_qr_trib(qr_trib)
{
}

QString TaxGroupRegister::storedIncidencia(const QString &item)
{
    // Items of 10 characters or fewer, such as "NENHUMA" or "MONOFÁSICA", come back unchanged.
    return item.left(10);
}

void TaxGroupRegister::writeGroupLink()
{
    const db::Dataset &row = m_qr_trib;
    const int kind = row.field(QStringLiteral("TIPO")).asInt();
    const int code = row.field(QStringLiteral("CODIGO")).value().toInt();
    const QString group = row.field(QStringLiteral("COD_GRUPO")).asString();
    const QString subgroup = row.field(QStringLiteral("COD_SUBGRUPO")).asString();
    db::Connection &connection = m_qr_trib.connection();
    // An independent tax group, or one whose matching group code is empty, updates nothing.
    if (kind == int(TaxGroupKind::Grupo) && !group.isEmpty()) {
        db::exec(connection, QStringLiteral("update c000017 set cod_trib = ? where codigo = ?"),
                 {code, group});
    } else if (kind == int(TaxGroupKind::Subgrupo) && !subgroup.isEmpty()) {
        db::exec(connection, QStringLiteral("update c000018 set cod_trib = ? where codigo = ?"),
                 {code, subgroup});
    }
}

} // namespace kd::fiscal
