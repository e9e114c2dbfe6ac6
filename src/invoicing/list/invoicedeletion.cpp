/*
 * Deletes an invoice and undoes its effects in one transaction, then removes its XML file from
 * disk. The refusals come first, before anything is written; receivables go next, then stock and
 * serials, and the header row last. The file is touched only after the commit, because a rollback
 * could bring back the row but not the file.
 */
#include "invoicing/list/invoicedeletion.h"

#include "invoicing/tables/invoicestock.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "receivables/instalments.h"

#include <QFile>
#include <QSqlQuery>

namespace kd::invoicing {

InvoiceDeletion::InvoiceDeletion(db::Connection &connection, StepHook hook)
    : m_connection(connection)
    , m_hook(std::move(hook))
{
}

DeletionCheck InvoiceDeletion::check(const QString &codigo) const
{
    // The coalesce turns a null state into 0, so an invalid or null result can only mean that
    // there is no such row.
    const QVariant state = db::scalar(
        m_connection,
        QStringLiteral("select coalesce(NFE_SITUACAO, 0) from c000061 where CODIGO = ?"),
        {codigo});
    if (!state.isValid() || state.isNull())
        return DeletionCheck::Missing;
    // Only state 6 blocks the deletion here. Paid instalments are not looked at; remove tests them
    // itself.
    return state.toInt() == 6 ? DeletionCheck::Authorised : DeletionCheck::Allowed;
}

DeletionOutcome InvoiceDeletion::remove(const QString &codigo)
{
    const auto step = [this](const char *name) {
        if (m_hook)
            m_hook(QString::fromLatin1(name));
    };
    // Both are declared outside the block so that they outlive the transaction, and the file is
    // handled after it has ended.
    QString xml;
    bool keepXml = false;
    {
        db::Transaction work(m_connection);
        InvoiceStore store(m_connection, {});
        const QVariantMap header = store.header(codigo);
        if (header.isEmpty())
            return DeletionOutcome::Missing;
        // The state is tested again although check may have been asked earlier, as the note could
        // have been authorised in between.
        const int nfeState = header.value(QStringLiteral("NFE_SITUACAO")).toInt();
        if (nfeState == 6)
            return DeletionOutcome::Authorised;
        const QString sale = QStringLiteral("NF") + codigo;
        const double paid = db::scalar(
                                m_connection,
                                QStringLiteral("select coalesce(sum(VALOR_PAGO), 0) from c000049 "
                                               "where CODVENDA = ? and VALOR_PAGO > 0"),
                                {sale})
                                .toDouble();
        if (paid > 0)
            return DeletionOutcome::PaidInstalment;

        db::exec(m_connection, QStringLiteral("delete from c000117 where COD_NOTA = ?"), {codigo});
        receivables::InstalmentRepository(m_connection).removeOrigin(work, sale);
        step("receivables");

        // Only a valid invoice still holds its stock movement. One with SITUACAO 2 gave it back
        // when it was cancelled, and a second giveBack would count the goods twice.
        if (header.value(QStringLiteral("SITUACAO")).toInt() == 1) {
            const QList<InvoiceItem> items = store.items(codigo);
            InvoiceStockHeader stock;
            stock.codigo = codigo;
            stock.outgoing = header.value(QStringLiteral("MOVIMENTO")).toString().trimmed()
                             == QLatin1String("S");
            stock.movesGrid = header.value(QStringLiteral("BAIXA_ESTOQUE")).toString().trimmed()
                              == QLatin1String("S");
            InvoiceStock(m_connection, {}).giveBack(stock, items);
            for (const InvoiceItem &item : items) {
                if (!item.serial.isEmpty())
                    db::exec(m_connection,
                             QStringLiteral("update c000022 set DATAVENDA = null where SERIAL = ? "
                                            "and CODPRODUTO = ?"),
                             {item.serial, item.codproduto});
            }
            step("stock");
            db::exec(m_connection, QStringLiteral("delete from c000062 where CODNOTA = ?"),
                     {codigo});
        }
        db::exec(m_connection, QStringLiteral("delete from c000061 where CODIGO = ?"), {codigo});
        step("header");
        work.commit();
        // The path comes from the header read at the start, since the row itself is gone by now.
        xml = header.value(QStringLiteral("NFE_XML")).toString().trimmed();
        // A cancelled or denied note is the authority's record: its file stays.
        keepXml = nfeState == 8 || nfeState == 7;
    }
    // A missing file is no error.
    if (!xml.isEmpty() && !keepXml)
        QFile::remove(xml);
    return DeletionOutcome::Deleted;
}

} // namespace kd::invoicing
