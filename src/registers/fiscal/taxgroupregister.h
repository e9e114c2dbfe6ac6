#pragma once

#include <QString>

namespace kd::db {
class Dataset;
}

namespace kd::ui {
class RegisterServices;
}

namespace kd::fiscal {

// Kind of a tax group (c000143.TIPO).
enum class TaxGroupKind { Independente = 0, Grupo = 1, Subgrupo = 2 };

// The save of a tax group: the row, its user-log entry and, for a group's or a subgroup's
// tax group, that group's COD_TRIB, in one unit of work committed once. A failure rolls all
// of it back, the rows are read again, and the error goes to the caller as kd::db::Error.
class TaxGroupRegister
{
public:
    TaxGroupRegister(db::Dataset &qr_trib, ui::RegisterServices &services);

    // False when the row was not being edited or a hook stopped the post.
    bool save();

    // The INCIDENCIA value stored for an item of the list: "SUBST.TRIBUTÁRIA" does not fit
    // the column's 10 characters and is kept as "SUBST.TRIB".
    static QString storedIncidencia(const QString &item);

private:
    db::Dataset &m_qr_trib;
    ui::RegisterServices &m_services;
};

} // namespace kd::fiscal
