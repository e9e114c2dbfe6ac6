#pragma once

// "F2 | Gravar" of an NF-e import as one unit of work through the one purchase writer: the
// model 55 row (when asked for), the new products, the items, their movements, the header,
// the payables, the catalogue updates and the supplier's prices. A failure leaves none.

#include "nfeimport/core/importdocument.h"
#include "purchasing/note/purchasenotewriter.h"

namespace kd::nfeimport {

class ImportWriter
{
public:
    using CodeSource = purchasing::PurchaseNoteWriter::CodeSource;

    ImportWriter(db::Connection &connection, CodeSource codes);
    void setStepHook(purchasing::PurchaseNoteWriter::StepHook hook) { m_hook = std::move(hook); }

    // No c000082 row of sintegra "55".
    static bool model55Missing(db::Connection &connection);
    // The NF-e model "55" the import's question offers to create.
    static void insertModel55(db::Connection &connection);
    static QString model55Question()
    {
        return QStringLiteral("Modelo 55 Nota Fiscal Eletrônica Não Cadastrado, Deseja Cria-lo?");
    }

    // Checks (account, barcodes, prices) and writes. ImportRefused when a check fails or
    // the note was imported meanwhile; kd::db::Error on a database fault; nothing is
    // written either way and the document stays as it was. createModel55: the answer to
    // the model question.
    void save(ImportDocument &doc, bool createModel55 = false);

private:
    void checkDocument(ImportDocument &doc);
    void resolveProducts(ImportDocument &doc);
    void writeCatalogue(const ImportDocument &doc, const purchasing::PurchaseNote &note,
                        bool createModel55);

    db::Connection &m_connection;
    CodeSource m_codes;
    purchasing::PurchaseNoteWriter::StepHook m_hook;
};

} // namespace kd::nfeimport
