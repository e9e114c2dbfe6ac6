#pragma once

#include <QString>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::fiscal {

// Kind of a tax group (c000143.TIPO).
enum class TaxGroupKind { Independente = 0, Grupo = 1, Subgrupo = 2 };

// What a tax group writes with its row: for a group's or a subgroup's tax group, that
// group's COD_TRIB. It joins the unit of work of the row's save, so the row, its user-log
// entry and the link are committed once or rolled back together.
class TaxGroupRegister
{
public:
    explicit TaxGroupRegister(db::Dataset &qr_trib);

    // Links the group or subgroup of the row just posted to its code; kd::db::Error on a
    // database failure.
    void writeGroupLink();

    // The INCIDENCIA value stored for an item of the list: "SUBST.TRIBUTÁRIA" does not fit
    // the column's 10 characters and is kept as "SUBST.TRIB".
    static QString storedIncidencia(const QString &item);

private:
    db::Dataset &m_qr_trib;
};

} // namespace kd::fiscal
