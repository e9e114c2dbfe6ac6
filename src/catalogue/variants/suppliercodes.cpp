/*
 * Writes the FORNECEDOR_CODIGO rows, one SQL statement per write, inside a Transaction on the
 * connection received by the constructor. A row is addressed by supplier, product and reference
 * together, and the product is never changed here. Values go in as bound parameters, so their
 * order must follow the question marks.
 */
#include "catalogue/variants/suppliercodes.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kd::catalogue {

SupplierCodes::SupplierCodes(db::Connection &connection)
    : m_connection(connection)
{
}

bool SupplierCodes::add(const QString &supplier, const QString &product, const QString &reference,
                        double price)
{
    // The count and the insert share one transaction. The early return leaves it uncommitted, with
    // nothing written by then.
    db::Transaction unitOfWork(m_connection);
    const int same = db::scalar(
                         m_connection,
                         QStringLiteral("SELECT COUNT(*) FROM FORNECEDOR_CODIGO WHERE "
                                        "CODFORNECEDOR = ? AND CODPRODUTO = ? AND CODIGO = ?"),
                         {supplier, product, reference})
                         .toInt();
    if (same > 0)
        return false;
    db::exec(m_connection,
             QStringLiteral("INSERT INTO FORNECEDOR_CODIGO (CODFORNECEDOR, CODPRODUTO, "
                            "CODIGO, PRECO) VALUES (?, ?, ?, ?)"),
             {supplier, product, reference, price});
    unitOfWork.commit();
    return true;
}

void SupplierCodes::change(const QString &supplier, const QString &product,
                           const QString &reference, const QString &newSupplier,
                           const QString &newReference, double price)
{
    db::Transaction unitOfWork(m_connection);
    // The new values fill the first three marks and the old key the last three; swapping them
    // would look for the row under its new name.
    db::exec(m_connection,
             QStringLiteral("UPDATE FORNECEDOR_CODIGO SET CODFORNECEDOR = ?, CODIGO = ?, "
                            "PRECO = ? WHERE CODFORNECEDOR = ? AND CODPRODUTO = ? AND CODIGO = ?"),
             {newSupplier, newReference, price, supplier, product, reference});
    unitOfWork.commit();
}

void SupplierCodes::remove(const QString &supplier, const QString &product,
                           const QString &reference)
{
    db::Transaction unitOfWork(m_connection);
    db::exec(m_connection,
             QStringLiteral("DELETE FROM FORNECEDOR_CODIGO WHERE CODFORNECEDOR = ? AND "
                            "CODPRODUTO = ? AND CODIGO = ?"),
             {supplier, product, reference});
    unitOfWork.commit();
}

} // namespace kd::catalogue
