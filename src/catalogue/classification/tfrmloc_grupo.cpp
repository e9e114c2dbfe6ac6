/*
 * Sets up two search windows, for groups and for subgroups, over datasets of the data module. Both
 * build their settings through one helper and leave the searching to ui::LocateWindow. The
 * datasets are the same ones the group register uses, so the cursor is shared.
 */
#include "catalogue/classification/tfrmloc_grupo.h"

#include "frame/datamodule.h"

namespace kd::catalogue {

namespace {

// The column searched is also the second grid column, after CODIGO, so the user sees the text the
// search runs on.
ui::LocateSpec locateSpecOf(const QString &caption, const QString &column, const QString &title)
{
    ui::LocateSpec spec;
    spec.caption = caption;
    spec.searchColumn = column;
    spec.columns = {{QStringLiteral("CODIGO"), 8, QStringLiteral("Código")}, {column, 40, title}};
    spec.escInGridReturnsToSearch = true;
    spec.registerCaption = QStringLiteral("F2 | Cadastrar");
    return spec;
}

} // namespace

Tfrmloc_grupo::Tfrmloc_grupo(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrgrupo")),
                       locateSpecOf(QStringLiteral(" GRUPO DE PRODUTOS | Localizar..."),
                                    QStringLiteral("GRUPO"), QStringLiteral("Nome do Grupo")),
                       owner)
{
    setObjectName(QStringLiteral("Tfrmloc_grupo"));
}

Tfrmloc_subgrupo::Tfrmloc_subgrupo(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qrsubgrupo")),
                       locateSpecOf(QStringLiteral("SUBGRUPO DE PRODUTOS | Localizar..."),
                                    QStringLiteral("SUBGRUPO"), QStringLiteral("Subgrupo")),
                       owner)
{
    setObjectName(QStringLiteral("Tfrmloc_subgrupo"));
}

} // namespace kd::catalogue
