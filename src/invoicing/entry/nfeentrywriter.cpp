/*
 * Saves an NfeEntry inside one transaction that may be run again after a conflict. What must stay
 * the same between runs, such as the invoice code, is fixed before the transaction; the number is
 * taken inside it, in each run. The caller's entry is only read until the commit has gone through,
 * so a failed save leaves it as it was.
 */
#include "invoicing/entry/nfeentrywriter.h"

#include "invoicing/tables/invoicenumbering.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "stock/ledger/retryonconflict.h"

namespace kd::invoicing {

NfeEntryWriter::NfeEntryWriter(db::Connection &connection, InvoiceStore::CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

NfeEntryWriter::Saved NfeEntryWriter::write(NfeEntry &entry, const BranchInfo &branch,
                                            const std::optional<PaymentSplit> &payment)
{
    const bool isNew = entry.isNew();
    // Taken outside the repeated work, so each run writes under the same code and a conflict does
    // not use up another one.
    const QString codigo = isNew ? m_codes(QStringLiteral("000061")) : entry.header.codigo;
    QString numero;
    stock::retryOnConflict(m_connection, [&] {
        db::Transaction tx(m_connection);
        InvoiceStore store(m_connection, m_codes);
        store.setCodeBlocks(m_blocks);
        InvoiceNumbering numbering(m_connection);
        numero = numbering.take({entry.header.filial, entry.header.proposedNumero,
                                 entry.header.numero, entry.header.modelo, entry.header.serie,
                                 codigo, isNew});
        // The number goes into a copy: a repeated run must start again from what the user entered,
        // not from the number of the run that failed.
        NfeEntry written = entry;
        written.header.numero = numero;
        QVariantMap columns = written.headerColumns(branch);
        // The count of instalments belongs to a sale on credit only; for the other operations and
        // for returns the column is not in the map.
        if (payment && !written.isReturn() && written.header.operacao == 1)
            columns.insert(QStringLiteral("FAT_QTDE_PRESTACAO"), int(payment->lines.size()));
        if (isNew) {
            columns.insert(QStringLiteral("CODIGO"), codigo);
            store.insertHeader(columns);
        } else {
            store.updateHeader(codigo, columns);
        }
        step(Step::Header);
        store.replaceItems(codigo, written.items);
        step(Step::Items);
        if (written.isReturn()) {
            store.replaceReferences(codigo, numero, written.header.emissao, written.references);
        } else if (payment) {
            const InvoiceReceivables receivables{written.header.cliente, written.header.saida,
                                                 payment->dias};
            store.replacePayment(codigo, *payment, receivables);
            // A sale on credit ("Prazo") is billed in its payment lines: they are the
            // instalments the NF-e lists as duplicates.
            store.replaceInstalments(
                codigo, numero,
                written.header.operacao == 1 ? payment->lines : QList<PaymentLine>{}, receivables);
        }
        step(Step::Receivables);
        tx.commit();
    });
    // Reached only after the commit. From here isNew() is false, so a further save of the same
    // entry would update this invoice instead of inserting another.
    entry.header.codigo = codigo;
    entry.header.numero = numero;
    entry.header.proposedNumero = numero;
    return {codigo, numero};
}

} // namespace kd::invoicing
