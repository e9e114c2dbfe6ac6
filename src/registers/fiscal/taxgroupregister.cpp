#include "registers/fiscal/taxgroupregister.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/registerwindow.h"

namespace kd::fiscal {

TaxGroupRegister::TaxGroupRegister(db::Dataset &qr_trib, ui::RegisterServices &services)
    : m_qr_trib(qr_trib)
    , m_services(services)
{
}

QString TaxGroupRegister::storedIncidencia(const QString &item)
{
    return item.left(10);
}

bool TaxGroupRegister::save()
{
    db::Dataset &row = m_qr_trib;
    if (!row.isEditing())
        return false;
    const bool inserting = row.state() == db::DatasetState::Insert;
    const QString description = row.field(QStringLiteral("DESCRICAO")).asString();
    const int kind = row.field(QStringLiteral("TIPO")).asInt();
    const QVariant code = row.field(QStringLiteral("CODIGO")).value();
    const QString group = row.field(QStringLiteral("COD_GRUPO")).asString();
    const QString subgroup = row.field(QStringLiteral("COD_SUBGRUPO")).asString();

    db::Connection &connection = row.connection();
    db::Transaction transaction(connection);
    if (!row.post())
        return false;
    try {
        m_services.writeUserLog((inserting ? QStringLiteral("Criou GP Tributação - ")
                                           : QStringLiteral("Alterou GP Tributação - "))
                                    + description,
                                inserting ? 1 : 2);
        if (kind == int(TaxGroupKind::Grupo) && !group.isEmpty()) {
            db::exec(connection, QStringLiteral("update c000017 set cod_trib = ? where codigo = ?"),
                     {code.toInt(), group});
        } else if (kind == int(TaxGroupKind::Subgrupo) && !subgroup.isEmpty()) {
            db::exec(connection, QStringLiteral("update c000018 set cod_trib = ? where codigo = ?"),
                     {code.toInt(), subgroup});
        }
        transaction.commit();
    } catch (...) {
        // Rolled back with the link: the rows shown must say so.
        transaction.rollback();
        try {
            row.refresh();
        } catch (...) {
        }
        throw;
    }
    return true;
}

} // namespace kd::fiscal
