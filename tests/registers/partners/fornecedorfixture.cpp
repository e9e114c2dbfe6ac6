/*
 * Extends the common workstation with what supplier tests need: a counter set past the handwritten
 * codes, a watch on the supplier's row at log time, and the report services. The add helpers write
 * suppliers, products and movements straight into their tables, linked only by the codes the
 * caller passes.
 */
#include "fornecedorfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace kd::testing {

void FornecedorFixture::SetUp()
{
    WorkstationTest::SetUp();
    // A failed assertion in the base SetUp returns only from that function, so without this check
    // the lines below would use objects that may not exist.
    if (HasFatalFailure())
        return;
    // The counter stands past the codes that the tests write by hand.
    setCounter(QStringLiteral("000009"), QStringLiteral("FORNECEDORES"), 101);
    m_services->watchRowAtUserLog(m_modulo->dataset(QStringLiteral("qrfornecedor")),
                                  QStringLiteral("c000009"));
    m_reports = std::make_unique<FornecedorReportServices>(*m_userLog);
}

void FornecedorFixture::TearDown()
{
    // The report services hold a reference to the user log, so they go before the base class
    // releases it.
    m_reports.reset();
    WorkstationTest::TearDown();
}

// An empty name or cnpj is stored as null.
void FornecedorFixture::addSupplier(const QString &code, const QString &name, const QString &cnpj,
                                    int tipo)
{
    sql(QStringLiteral("insert into c000009 (codigo, nome, uf, cnpj, tipo, endereco) "
                       "values (?, ?, 'SP', ?, ?, 'RUA DO PORTO, 5')"),
        {code, name.isEmpty() ? QVariant() : QVariant(name),
         cnpj.isEmpty() ? QVariant() : QVariant(cnpj), tipo});
}

// Inserts the product only if its code is new, so a second call can add a balance in another
// branch. With stock 10 in "000001" and then 4 in "000002", c000100 holds both balances while
// estoque in c000025 stays 10; the second call's name and supplier are ignored.
void FornecedorFixture::addProduct(const QString &code, const QString &name,
                                   const QString &supplier, double stock, const QString &branch)
{
    if (!value(QStringLiteral("select codigo from c000025 where codigo = ?"), {code}).isValid()) {
        sql(QStringLiteral("insert into c000025 (codigo, produto, unidade, codbarra, "
                           "codfornecedor, situacao, estoque, inverte_preco_qtd) "
                           "values (?, ?, 'UN', ?, ?, 0, ?, 0)"),
            {code, name, QStringLiteral("789") + code, supplier, stock});
        sql(QStringLiteral("delete from c000100 where codproduto = ?"), {code});
    }
    // The balance row of the branch, whatever the schema made at the product's creation.
    sql(QStringLiteral("delete from c000100 where codproduto = ? and codfilial = ?"),
        {code, branch});
    // Since the old row was deleted, a repeated call replaces the branch's balance: 10 and then 4
    // leaves 4.
    sql(QStringLiteral("insert into c000100 (codproduto, codfilial, estoque_atual) "
                       "values (?, ?, ?)"),
        {code, branch, stock});
}

// Each movement is stamped 10:30 on the given date, so it falls within the day and not at
// midnight. An empty customer becomes null.
void FornecedorFixture::addMovement(const QString &code, const QString &product, int movement,
                                    double qtde, const QDate &date, const QString &customer,
                                    double total)
{
    // In the first branch, whose balance the products of the tests carry.
    sql(QStringLiteral("insert into c000032 (codigo, codproduto, movimento, qtde, data, "
                       "codcliente, total, codfilial) values (?, ?, ?, ?, ?, ?, ?, '000001')"),
        {code, product, movement, qtde, QDateTime(date, QTime(10, 30)),
         customer.isEmpty() ? QVariant() : QVariant(customer), total});
}

} // namespace kd::testing
