/*
 * Sets up the carrier list by filling a description that the shared list window works from, then
 * adjusts the window once the base class has been constructed. Unlike the supplier list, it adds
 * no calculated fields and sets no user log prefix.
 */
#include "registers/partners/lista_transportador2.h"

#include <QPushButton>

namespace kd::partners {

lookups::RegisterListSpec Tfrmlista_transportador2::listSpec()
{
    lookups::RegisterListSpec spec;
    spec.caption = QStringLiteral("TRANSPORTADORES | Relatórios");
    spec.table = QStringLiteral("c000010");
    spec.datasetName = QStringLiteral("fstransportador");
    spec.filterName = QStringLiteral("combo_transportador");
    spec.filterLabel = QStringLiteral("Transportador:");
    spec.lookupClass = QStringLiteral("Tfrmxloc_transportador");
    spec.headerPrefix = QStringLiteral("TRANSPORTADOR: ");
    // The two variants differ in title and template but share the table, dataset name and filter
    // set above, so a change to those affects both reports.
    spec.variants = {
        {QStringLiteral("RELAÇÃO"), QStringLiteral("RELAÇÃO DE TRANSPORTADORES"),
         QStringLiteral("rel\\f000011.fr3")},
        {QStringLiteral("FICHA CADASTRAL"), QStringLiteral("FICHA CADASTRAL DE TRANSPORTADORES"),
         QStringLiteral("rel\\f000012.fr3")},
    };
    return spec;
}

Tfrmlista_transportador2::Tfrmlista_transportador2(frame::Tfrmmodulo &modulo,
                                                   lookups::ReportServices &services,
                                                   QWidget *owner)
    : RegisterListWindow(modulo, services, listSpec(), owner)
{
    // The button is looked up by object name, so this must run after the base constructor; if no
    // such button is found, nothing is hidden.
    setObjectName(QStringLiteral("frmlista_transportador2"));
    // This list offers no way into the template editor.
    if (auto *editar = findChild<QPushButton *>(QStringLiteral("bitbtn1")))
        editar->hide();
}

} // namespace kd::partners
