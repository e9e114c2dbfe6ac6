/*
 * Describes the employee reports as data, namely table, filter, look-up window and variants, and
 * leaves the rest to RegisterListWindow.
 */
#include "registers/lookups/lista_funcionario2.h"

namespace kd::lookups {

// Static because the constructor calls it to build the argument for its base class, before the
// object itself exists.
RegisterListSpec Tfrmlista_funcionario2::listSpec()
{
    RegisterListSpec spec;
    spec.caption = QStringLiteral("FUNCIONÁRIOS | Relatórios");
    spec.table = QStringLiteral("c000008");
    spec.datasetName = QStringLiteral("fsfuncionario");
    spec.filterName = QStringLiteral("combo_funcionario");
    spec.filterLabel = QStringLiteral("Funcionário:");
    spec.lookupClass = QStringLiteral("Tfrmxloc_Funcionario");
    spec.headerPrefix = QStringLiteral("FUNCIONÁRIO: ");
    // Each entry holds the variant's name, its title and its template file, so a further variant
    // needs only a further entry here.
    spec.variants = {
        {QStringLiteral("RELAÇÃO"), QStringLiteral("RELAÇÃO DE FUNCIONÁRIOS"),
         QStringLiteral("rel\\f000007.fr3")},
        {QStringLiteral("FICHA CADASTRAL"), QStringLiteral("FICHA CADASTRAL DE FUNCIONÁRIOS"),
         QStringLiteral("rel\\f000008.fr3")},
    };
    return spec;
}

Tfrmlista_funcionario2::Tfrmlista_funcionario2(frame::Tfrmmodulo &modulo, ReportServices &services,
                                               QWidget *owner)
    : RegisterListWindow(modulo, services, listSpec(), owner)
{
    setObjectName(QStringLiteral("frmlista_funcionario2"));
}

} // namespace kd::lookups
