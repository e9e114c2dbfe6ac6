#pragma once

// "Gravar" of the second import screen as one unit of work through the one purchase
// writer: the model 55 row (when asked for), the products the catalogue lacks, the items,
// their movements, the header, the payables, one cost-history row (c000142) per item, and
// cost, price and margin of every product. Nothing else of the catalogue changes. The
// first screen's checks (account of the payables, barcode and sale price of every item,
// the note imported meanwhile) refuse with ImportRefused before anything is written;
// kd::db::Error on a database fault. Either way nothing is written and the document stays.

#include "nfeimport/core/importdocument.h"
#include "purchasing/note/purchasenotewriter.h"

#include <QDateTime>

#include <functional>

namespace kd::nfeimport {

class GridImportWriter
{
public:
    using CodeSource = purchasing::PurchaseNoteWriter::CodeSource;
    using Clock = std::function<QDateTime()>;

    GridImportWriter(db::Connection &connection, CodeSource codes, Clock clock = {});
    void setStepHook(purchasing::PurchaseNoteWriter::StepHook hook) { m_hook = std::move(hook); }

    void save(ImportDocument &doc, bool createModel55 = false);

private:
    void check(ImportDocument &doc);
    void resolveProducts(ImportDocument &doc);
    void writeCatalogue(const ImportDocument &doc, const purchasing::PurchaseNote &note,
                        bool createModel55);

    db::Connection &m_connection;
    CodeSource m_codes;
    Clock m_clock;
    purchasing::PurchaseNoteWriter::StepHook m_hook;
};

// "Gerar Manualmente": count rows appended to the payables, each an equal part of the note's
// total (cents, remainder on the last); a row's due date is the emission date plus as many
// months as rows stand before it, its document NUMERO + "/" + its place ("/01"...). A total
// of 0 or less is refused (ImportRefused) and changes nothing; a count of 0 adds nothing.
void generateFromEmission(ImportDocument &doc, int count);

} // namespace kd::nfeimport
