/*
 * Carries the items of an invoice into stock and takes them out again. move() writes one ledger
 * movement per item and stores its code in the item, then adjusts the grid cell and the serial.
 * giveBack() finds the movement by that stored code, so it needs the items as move() left them and
 * a header with the same outgoing and movesGrid flags.
 */
#include "invoicing/tables/invoicestock.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "stock/ledger/ledger.h"

namespace kd::invoicing {

InvoiceStock::InvoiceStock(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

void InvoiceStock::changeCell(const InvoiceItem &item, double delta)
{
    // A NULL stock counts as zero here; without coalesce the sum would stay NULL and the change
    // would be lost.
    db::exec(m_connection,
             QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + ? where "
                            "CODIGO = ? and CODPRODUTO = ?"),
             {delta, item.codgrade, item.codproduto});
}

void InvoiceStock::move(const InvoiceStockHeader &header, QList<InvoiceItem> &items)
{
    stock::Ledger ledger(m_connection, m_codes);
    for (InvoiceItem &item : items) {
        stock::MovementRow row;
        row.codnota = header.codigo;
        row.numeronota = header.numero;
        row.codproduto = item.codproduto;
        row.produto = item.produto;
        row.unidade = item.unidade;
        row.qtde = item.qtde;
        row.unitario = item.unitario;
        row.total = item.total;
        row.desconto = item.desconto;
        row.movimento = header.outgoing ? 2 : 1;
        row.data = header.data.startOfDay();
        row.codcliente = header.customer;
        row.codgrade = item.codgrade;
        if (!item.serial.isEmpty())
            row.serial = item.serial;
        row.codbarra = item.codbarra.left(13);
        row.cfop = item.cfop;
        row.aliquota = item.icms;
        row.cupomModelo = header.model;
        // The item is a reference into the caller's list, so the code must be saved with the items
        // after move(), or giveBack() can't find the movement.
        item.codlancamento = ledger.insert(row);
        // With 10 in the cell and a quantity of 3, an outgoing invoice leaves 7 and an incoming
        // one 13.
        if (!item.codgrade.isEmpty() && header.movesGrid)
            changeCell(item, header.outgoing ? -item.qtde : item.qtde);
        if (!item.serial.isEmpty() && header.outgoing) {
            db::exec(
                m_connection,
                QStringLiteral("update c000022 set SITUACAO = 2, CLIENTE = ?, CODCLIENTE = ?, "
                               "DATAVENDA = ?, CODVENDA = ?, PRECOVENDA = ? where SERIAL = ? "
                               "and CODPRODUTO = ?"),
                {header.customerName.left(40), header.customer, header.data.startOfDay(),
                 header.codigo, item.unitario, item.serial, item.codproduto});
        }
    }
}

void InvoiceStock::giveBack(const InvoiceStockHeader &header, const QList<InvoiceItem> &items)
{
    for (const InvoiceItem &item : items) {
        // An item without a code, or with the "XXXXXX" mark, has no movement to remove, but its
        // cell and serial are still handled below.
        if (!item.codlancamento.isEmpty() && item.codlancamento != QLatin1String("XXXXXX"))
            stock::Ledger(m_connection, {}).removeMovement(item.codlancamento);
        // The signs mirror those of move(), so the two changes cancel out.
        if (!item.codgrade.isEmpty() && header.movesGrid)
            changeCell(item, header.outgoing ? item.qtde : -item.qtde);
        if (!item.serial.isEmpty()) {
            db::exec(m_connection,
                     QStringLiteral("update c000022 set SITUACAO = 1, CLIENTE = '', "
                                    "CODCLIENTE = '', CODVENDA = '', PRECOVENDA = 0 where "
                                    "SERIAL = ? and CODPRODUTO = ?"),
                     {item.serial, item.codproduto});
        }
    }
}

} // namespace kd::invoicing
