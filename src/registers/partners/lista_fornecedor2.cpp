/*
 * Describes the supplier list as data and leaves the window's work to the shared list window. The
 * constructor hands the finished description to the base class, which takes from it the table, the
 * filter, the report variants and the log text. The one piece of logic kept here is the calculated
 * person type.
 */
#include "registers/partners/lista_fornecedor2.h"

#include "platform/db/dataset.h"

namespace kd::partners {

lookups::RegisterListSpec Tfrmlista_fornecedor2::listSpec()
{
    lookups::RegisterListSpec spec;
    spec.caption = QStringLiteral("FORNECEDOR | Relatórios");
    spec.table = QStringLiteral("c000009");
    spec.datasetName = QStringLiteral("fsfornecedor");
    spec.filterName = QStringLiteral("combo_fornecedor");
    spec.filterLabel = QStringLiteral("Fornecedor:");
    spec.lookupClass = QStringLiteral("Tfrmxloc_fornecedor");
    spec.headerPrefix = QStringLiteral("FORNECEDOR: ");
    // Each variant holds a short name, a full title and its template's path, in that order; the
    // doubled backslash stands for a single one.
    spec.variants = {
        {QStringLiteral("RELAÇÃO"), QStringLiteral("RELAÇÃO DE FORNECEDORES"),
         QStringLiteral("rel\\f000009.fr3")},
        {QStringLiteral("FICHA CADASTRAL"), QStringLiteral("FICHA CADASTRAL DE FORNECEDORES"),
         QStringLiteral("rel\\f000010.fr3")},
    };
    spec.userLogPrefix = QStringLiteral("Abriu Relatorio Fornecedor - ");
    spec.userLogWithoutAccents = true;
    // Producers and "others" print as persons: only kind 2 is a company.
    spec.calculatedFields = {QStringLiteral("pessoa")};
    // The field set here must be named in calculatedFields above. Null is tested before the number
    // is read: kind 2 gives JURIDICA, while 1, 3 or an empty kind gives FISICA.
    spec.calcFields = [](db::Dataset &ds) {
        const db::Field tipo = ds.field(QStringLiteral("TIPO"));
        ds.field(QStringLiteral("pessoa"))
            .setValue(!tipo.isNull() && tipo.asInt() == 2 ? QStringLiteral("JURIDICA")
                                                          : QStringLiteral("FISICA"));
    };
    return spec;
}

// The description is built before the base class exists, which works because listSpec is static
// and touches no member.
Tfrmlista_fornecedor2::Tfrmlista_fornecedor2(frame::Tfrmmodulo &modulo,
                                             lookups::ReportServices &services, QWidget *owner)
    : RegisterListWindow(modulo, services, listSpec(), owner)
{
    setObjectName(QStringLiteral("frmlista_fornecedor2"));
}

} // namespace kd::partners
