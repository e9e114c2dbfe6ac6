/*
 * Sets up the search windows for brands and for recipes, each over its dataset of the data module,
 * and leaves the behaviour to ui::LocateWindow.
 */
#include "catalogue/classification/tfrmloc_marca.h"

#include "frame/datamodule.h"

namespace kd::catalogue {

Tfrmloc_marca::Tfrmloc_marca(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(
        modulo.dataset(QStringLiteral("qrmarca")),
        [] {
            // The base class takes a finished spec, so a lambda called on the spot fills it in
            // before the constructor's body runs.
            ui::LocateSpec spec;
            spec.caption = QStringLiteral(" MARCA/FABRICANTE | Localizar...");
            spec.searchColumn = QStringLiteral("NOME");
            spec.columns = {{QStringLiteral("CODIGO"), 8, QStringLiteral("Código")},
                            {QStringLiteral("NOME"), 40, QStringLiteral("Nome")}};
            spec.escInGridReturnsToSearch = true;
            spec.registerCaption = QStringLiteral("F2 | Cadastrar");
            return spec;
        }(),
        owner)
{
    setObjectName(QStringLiteral("Tfrmloc_marca"));
}

Tfrmloc_receita::Tfrmloc_receita(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(
        modulo.dataset(QStringLiteral("qrreceita")),
        [] {
            // Unlike the brand window, this one sets neither escInGridReturnsToSearch nor
            // registerCaption and so keeps the defaults of LocateSpec for both.
            ui::LocateSpec spec;
            spec.caption = QStringLiteral("RECEITA | Localizar");
            spec.searchColumn = QStringLiteral("RECEITA");
            spec.columns = {{QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
                            {QStringLiteral("RECEITA"), 40, QStringLiteral("RECEITA")}};
            return spec;
        }(),
        owner)
{
    setObjectName(QStringLiteral("Tfrmloc_receita"));
}

} // namespace kd::catalogue
