#pragma once

// "Gravar" of the second import screen: the first screen's save (ImportWriter: its checks,
// the model 55 row, the products the catalogue lacks, the note through the one purchase
// writer in one unit of work) with the grid's own rows on top. The grid's cost, price and
// margin are what each product gets; one cost-history row (c000142) per item; nothing else
// of the catalogue changes. Refusals and faults as ImportWriter's.

#include "nfeimport/core/importwriter.h"

#include <QDateTime>

#include <functional>

namespace kd::nfeimport {

class GridImportWriter : public ImportWriter
{
public:
    using Clock = std::function<QDateTime()>;

    GridImportWriter(db::Connection &connection, CodeSource codes, Clock clock = {});

protected:
    // The grid's cost, price and margin stay the item's.
    void takeFromCatalogue(purchasing::PurchaseItem &, double) override {}
    void writeItems(const ImportDocument &doc, const purchasing::PurchaseNote &note) override;

private:
    Clock m_clock;
};

// "Gerar Manualmente": count rows appended to the payables, each an equal part of the note's
// total (cents, remainder on the last); a row's due date is the emission date plus as many
// months as rows stand before it, its document NUMERO + "/" + its place ("/01"...). A total
// of 0 or less is refused (ImportRefused) and changes nothing; a count of 0 adds nothing.
void generateFromEmission(ImportDocument &doc, int count);

} // namespace kd::nfeimport
