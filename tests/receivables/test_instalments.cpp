/*
 * Checks how the repository writes, finds and changes instalments in C000049 and receipts in
 * C000050. A row is identified by its code together with its origin in CODVENDA, because a sale
 * and an invoice can produce the same code. Writes take a Transaction that the test commits, and
 * the stored rows are then read back as joined text through the committed helpers. The last test
 * runs a table of writes that may touch a row just while it still matches what the user saw
 * listed.
 */
#include "receivables/instalments.h"

#include "platform/db/transaction.h"
#include "receivables/interest.h"
#include "receivablesworkstation.h"
#include "support/rows.h"

#include <QDateTime>

#include <functional>

using kd::receivables::Instalment;
using kd::receivables::InstalmentRepository;
using kd::receivables::PlanRow;
using kd::receivables::SaleReceivables;

namespace {

class InstalmentRepositoryTest : public kd::testing::ReceivablesWorkstation
{
protected:
    // Joins the rows of one origin in code order into a single text. The COALESCE calls matter
    // because joining a null with || makes the whole expression null; a null OPERACAO therefore
    // shows as -1. Amounts are cast to two places and the due date to a plain date so the text is
    // stable.
    QString rows(const QString &codvenda)
    {
        return committedJoined(
            QStringLiteral("SELECT CODIGO || '|' || SITUACAO || '|' || "
                           "CAST(VALOR_ORIGINAL AS DECIMAL(15,2)) || '|' || "
                           "CAST(COALESCE(VALOR_PAGO, 0) AS DECIMAL(15,2)) || '|' || "
                           "CAST(VALOR_ATUAL AS DECIMAL(15,2)) || '|' || COALESCE(DOCUMENTO, '') "
                           "|| '|' || COALESCE(TIPO, '') || '|' || "
                           "CAST(CAST(DATA_VENCIMENTO AS DATE) AS VARCHAR(10)) || '|' || "
                           "FILTRO || '|' || COALESCE(OPERACAO, -1) FROM C000049 "
                           "WHERE CODVENDA = ? ORDER BY CODIGO"),
            QStringLiteral(" "), {codvenda});
    }
};

} // namespace

// Numbers are padded to two digits. Sales and invoices share the "/" form, so their codes can
// collide and the "NF" origin keeps them apart; service orders use "s" instead. The account code
// of a receipt is cut to nine characters, turning "000123/INC" into "000123/IN".
TEST(InstalmentCodesTest, CodesFollowTheirOrigin)
{
    using namespace kd::receivables;
    EXPECT_EQ(saleInstalmentCode(QStringLiteral("000123"), 0), QStringLiteral("000123/00"));
    EXPECT_EQ(saleInstalmentCode(QStringLiteral("000123"), 3), QStringLiteral("000123/03"));
    EXPECT_EQ(serviceOrderInstalmentCode(QStringLiteral("000045"), 2),
              QStringLiteral("000045s02"));
    EXPECT_EQ(serviceOrderOrigin(QStringLiteral("000045")), QStringLiteral("000045s"));
    EXPECT_EQ(invoiceInstalmentCode(QStringLiteral("000777"), 1), QStringLiteral("000777/01"));
    EXPECT_EQ(invoiceOrigin(QStringLiteral("000012")), QStringLiteral("NF000012"));
    EXPECT_EQ(manualInstalmentCode(QStringLiteral("000123")), QStringLiteral("000123/INC"));
    EXPECT_EQ(receiptAccountCode(QStringLiteral("000123/INC")), QStringLiteral("000123/IN"));
}

TEST_F(InstalmentRepositoryTest, ASaleWithDownPaymentAndThreeInstalmentsWritesFourRows)
{
    const QDate sold(2026, 3, 10);
    SaleReceivables sale;
    sale.saleCode = QStringLiteral("000123");
    sale.customer = QStringLiteral("000001");
    sale.cashRegister = QStringLiteral("000099");
    sale.saleDate = sold;
    sale.downPayment = 10;
    sale.downPaymentKind = QStringLiteral("DINHEIRO");
    // 30.003 is deliberately finer than a cent: the stored original value and balance must both be
    // 30.00.
    for (int n = 1; n <= 3; ++n)
        sale.plan << PlanRow{n, sold.addDays(30 * n), 30.003, QStringLiteral("000123/%1").arg(n),
                             QStringLiteral("CARTEIRA")};
    InstalmentRepository repository(m_modulo->Conexao);
    {
        // The inner scope ends the transaction before the rows are read back.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        repository.writeSale(unitOfWork, sale);
        unitOfWork.commit();
    }
    // The down payment becomes row /00, already received: situation 2, fully paid, balance 0,
    // document ENTRADA. The others stay open, 30, 60 and 90 days after 10/03/2026, which gives
    // 09/04, 09/05 and 08/06.
    EXPECT_EQ(rows(QStringLiteral("000123")),
              QStringLiteral("000123/00|2|10.00|10.00|0.00|ENTRADA|DINHEIRO|2026-03-10|0|-1 "
                             "000123/01|1|30.00|0.00|30.00|000123/1|CARTEIRA|2026-04-09|0|-1 "
                             "000123/02|1|30.00|0.00|30.00|000123/2|CARTEIRA|2026-05-09|0|-1 "
                             "000123/03|1|30.00|0.00|30.00|000123/3|CARTEIRA|2026-06-08|0|-1"));
}

TEST_F(InstalmentRepositoryTest, AnExchangeCreditIsANegativeOpenRowTheCustomerHolds)
{
    SaleReceivables sale;
    sale.saleCode = QStringLiteral("000124");
    sale.saleDate = QDate(2026, 3, 10);
    // With neither plan nor down payment, the credit is the one row of this sale. It is written as
    // /01 with a negative value and dated on the day of the sale.
    sale.exchangeCredit = 50;
    InstalmentRepository repository(m_modulo->Conexao);
    kd::db::Transaction unitOfWork(m_modulo->Conexao);
    repository.writeSale(unitOfWork, sale);
    unitOfWork.commit();
    EXPECT_EQ(
        rows(QStringLiteral("000124")),
        QStringLiteral("000124/01|1|-50.00|0.00|-50.00|CRED.TROCA|CREDIARIO|2026-03-10|0|-1"));
    const auto row = repository.find(QStringLiteral("000124/01"), QStringLiteral("000124"));
    ASSERT_TRUE(row.has_value());
    // The reference day is months after the row's due date, yet the row must still count as the
    // customer's credit instead of an overdue debt.
    EXPECT_EQ(
        kd::receivables::instalmentFigures(*row, {10, 0.33, 2}, QDate(2026, 12, 1)).situacao2,
        kd::receivables::CreditoCliente);
}

TEST_F(InstalmentRepositoryTest, AnInstalmentIsFoundByItsCodeAndItsOrigin)
{
    InstalmentRepository repository(m_modulo->Conexao);
    Instalment sale;
    sale.codigo = QStringLiteral("000500/01");
    sale.codvenda = QStringLiteral("000500");
    sale.valorOriginal = sale.valorAtual = 40;
    sale.dataVencimento = QDate(2026, 4, 1);
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        repository.insert(unitOfWork, sale);
        unitOfWork.commit();
    }
    const QString invoice = kd::receivables::invoiceOrigin(QStringLiteral("000500"));
    // The code exists, but under the sale. With the invoice origin "NF000500" the lookup must come
    // back empty.
    EXPECT_FALSE(repository.find(sale.codigo, invoice).has_value());
    {
        // The invoice's "000500/01" is not the sale's.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        Instalment paid = sale;
        paid.codvenda = invoice;
        paid.valorPago = 40;
        paid.valorAtual = 0;
        paid.situacao = kd::receivables::Recebida;
        // Both writes report false when no row has that code and origin. They share a transaction
        // with the valid update below, so the commit also shows that they left the sale's row
        // alone.
        EXPECT_FALSE(repository.updatePayment(unitOfWork, paid));
        EXPECT_FALSE(repository.remove(unitOfWork, sale.codigo, invoice));
        // Correcting the origin is what makes the same update apply; the payment date is added to
        // have something to read back.
        paid.codvenda = sale.codvenda;
        paid.dataPagamento = QDate(2026, 4, 2);
        EXPECT_TRUE(repository.updatePayment(unitOfWork, paid));
        unitOfWork.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("000500")),
              QStringLiteral("000500/01|2|40.00|40.00|0.00|||2026-04-01|0|-1"));
    const auto found = repository.find(sale.codigo, sale.codvenda);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->dataPagamento, QDate(2026, 4, 2));

    // An invoice numbered like the sale keeps an instalment of the same code beside it.
    Instalment invoiceRow = sale;
    // Just the origin and the amounts differ from the sale's instalment, so this insert works only
    // if the table accepts the same code under two origins.
    invoiceRow.codvenda = invoice;
    invoiceRow.valorOriginal = invoiceRow.valorAtual = 15;
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        repository.insert(unitOfWork, invoiceRow);
        unitOfWork.commit();
    }
    ASSERT_TRUE(repository.find(sale.codigo, invoice).has_value());
    EXPECT_DOUBLE_EQ(repository.find(sale.codigo, invoice)->valorAtual, 15);
    // The sale's row must still carry its payment, untouched by its namesake.
    EXPECT_EQ(repository.find(sale.codigo, sale.codvenda)->dataPagamento, QDate(2026, 4, 2));
}

TEST_F(InstalmentRepositoryTest, ACancelledSaleTakesAllItsRowsAndReceiptsUseNineCharacters)
{
    InstalmentRepository repository(m_modulo->Conexao);
    SaleReceivables sale;
    sale.saleCode = QStringLiteral("000600");
    sale.saleDate = QDate(2026, 3, 10);
    sale.downPayment = 5;
    sale.plan << PlanRow{1, QDate(2026, 4, 9), 20, QStringLiteral("000600/1"),
                         QStringLiteral("CARTEIRA")};
    // Writing, inserting the receipt and removing all happen in one transaction, so removeOrigin()
    // has to see rows that are not yet committed.
    kd::db::Transaction unitOfWork(m_modulo->Conexao);
    repository.writeSale(unitOfWork, sale);
    kd::receivables::Receipt receipt;
    receipt.instalmentCode = kd::receivables::manualInstalmentCode(QStringLiteral("000123"));
    receipt.codcliente = QStringLiteral("000001");
    receipt.data = QDate(2026, 4, 1);
    receipt.valorPago = receipt.valorParcela = 12.345;
    repository.insertReceipt(unitOfWork, receipt);
    // The two rows are the down payment /00 and the instalment /01.
    EXPECT_EQ(repository.removeOrigin(unitOfWork, QStringLiteral("000600")), 2);
    unitOfWork.commit();
    EXPECT_EQ(rows(QStringLiteral("000600")), QString());
    // The receipt belongs to another code and survives the cancellation. Its account code is cut
    // to nine characters and 12.345 is stored as 12.35.
    EXPECT_EQ(committed(QStringLiteral("SELECT CODCONTA || '|' || CAST(VALOR_PAGO AS "
                                       "DECIMAL(15,2)) || '|' || CAIXA_BANCO FROM C000050"))
                  .toString(),
              QStringLiteral("000123/IN|12.35|1"));
}

namespace {

// One guarded write of the list, the receipts or the renegotiation against one stored row.
struct GuardedCase
{
    const char *what;
    // Inserted into an emptied table before the write, so a case states its complete starting
    // point.
    kd::testing::Row stored;
    // Calls one repository method and passes on its result, which tells whether a row was touched.
    std::function<bool(InstalmentRepository &, kd::db::Transaction &)> write;
    bool applies;
    QString after; // CODIGO|SITUACAO|VALOR_PAGO|VALOR_ATUAL of what is left of the origin
};

// An open row with a balance of 50, whose code, customer and origin are those of listedKey(). The
// cases vary this row or the key, so one difference decides the outcome.
kd::testing::Row openRow()
{
    return kd::testing::instalment(QStringLiteral("000700/01"), QStringLiteral("000042"), 50.0)
        .set(QStringLiteral("CODVENDA"), QStringLiteral("000700"));
}

kd::receivables::InstalmentKey listedKey()
{
    return {QStringLiteral("000700/01"), QStringLiteral("000042"), QStringLiteral("000700")};
}

// The row as a list would have shown it. The balance is a parameter because the renegotiation
// compares it with the stored one.
Instalment listedRow(double balance)
{
    Instalment row;
    row.codigo = QStringLiteral("000700/01");
    row.codcliente = QStringLiteral("000042");
    row.codvenda = QStringLiteral("000700");
    row.valorAtual = balance;
    return row;
}

// The new terms for an open row. The cases change the amount; the other fields just need valid
// content.
kd::receivables::OpenInstalmentChange revisedTo(double valor)
{
    kd::receivables::OpenInstalmentChange change;
    change.emissao = QDate(2026, 5, 1);
    change.vencimento = QDate(2026, 6, 1);
    change.documento = QStringLiteral("000700/1");
    change.tipo = QStringLiteral("CARTEIRA");
    change.valor = valor;
    return change;
}

} // namespace

TEST_F(InstalmentRepositoryTest, AGuardedWriteTouchesTheRowOnlyWhileItIsAsListed)
{
    const QDateTime paidOn = QDate(2026, 5, 2).startOfDay();
    // A fully received row: situation 2 and nothing left to pay. Tests of a second receipt start
    // from it.
    const auto received = [] {
        return openRow()
            .set(QStringLiteral("SITUACAO"), 2)
            .set(QStringLiteral("VALOR_PAGO"), 50.0)
            .set(QStringLiteral("VALOR_ATUAL"), 0.0);
    };
    // Part of the money has come in, but the situation is still open. It shows that a revision
    // must look at the paid amount too.
    const auto partPaid = [] {
        return openRow()
            .set(QStringLiteral("VALOR_PAGO"), 10.0)
            .set(QStringLiteral("VALOR_ATUAL"), 40.0);
    };
    const QList<GuardedCase> cases = {
        {"received with the balance listed", openRow(),
         [&](InstalmentRepository &r, kd::db::Transaction &t) {
             // The last two arguments are the amount received and the balance listed. The balance
             // matches the stored 50, so the row is closed with 48.50 paid and nothing left owing.
             return r.settle(t, listedKey(), paidOn, 48.5, 50);
         },
         true, QStringLiteral("000700/01|2|48.50|0.00")},
        {"received after its balance changed", openRow(),
         [&](InstalmentRepository &r, kd::db::Transaction &t) {
             // The user saw 45, but 50 is stored. The mismatch means the row changed in between,
             // so the write must not apply.
             return r.settle(t, listedKey(), paidOn, 45, 45);
         },
         false, QStringLiteral("000700/01|1|0.00|50.00")},
        {"received twice", received(),
         [&](InstalmentRepository &r, kd::db::Transaction &t) {
             // The listed balance of 0 agrees with the stored one here, so it is the situation
             // that has to refuse the second receipt.
             return r.settle(t, listedKey(), paidOn, 50, 0);
         },
         false, QStringLiteral("000700/01|2|50.00|0.00")},
        {"received by a key of another origin", openRow(),
         [&](InstalmentRepository &r, kd::db::Transaction &t) {
             // Code, customer and balance all match; the origin "NF000700" alone keeps this key
             // from reaching the sale's row.
             return r.settle(t,
                             {QStringLiteral("000700/01"), QStringLiteral("000042"),
                              kd::receivables::invoiceOrigin(QStringLiteral("000700"))},
                             paidOn, 50, 50);
         },
         false, QStringLiteral("000700/01|1|0.00|50.00")},
        {"a row of no customer received by a key of none",
         openRow().nullText(QStringLiteral("CODCLIENTE")),
         [&](InstalmentRepository &r, kd::db::Transaction &t) {
             // A null customer in the key must match a null column. A plain = in SQL is not true
             // for two nulls, so the condition needs to handle that case separately.
             return r.settle(t, {QStringLiteral("000700/01"), QString(), QStringLiteral("000700")},
                             paidOn, 50, 50);
         },
         true, QStringLiteral("000700/01|2|50.00|0.00")},
        {"an agreement's receipt adds to what was paid", partPaid(),
         [](InstalmentRepository &r, kd::db::Transaction &t) {
             // The 40 received is added to the 10 paid earlier, giving 50.00, where overwriting
             // would lose the first payment.
             return r.settleForAgreement(t, listedKey(), QDate(2026, 5, 2), 40);
         },
         true, QStringLiteral("000700/01|2|50.00|0.00")},
        {"reopened with its receipts given back", received(),
         [](InstalmentRepository &r, kd::db::Transaction &t) {
             // Reopening clears the paid amount and restores the balance it is given, rounded:
             // 50.004 becomes 50.00.
             return r.reopen(t, listedKey(), 50.004);
         },
         true, QStringLiteral("000700/01|1|0.00|50.00")},
        {"an open row revised", openRow(),
         [](InstalmentRepository &r, kd::db::Transaction &t) {
             return r.reviseOpen(t, listedKey(), revisedTo(60));
         },
         true, QStringLiteral("000700/01|1|0.00|60.00")},
        {"a part-paid row is not revised", partPaid(),
         [](InstalmentRepository &r, kd::db::Transaction &t) {
             // Replacing the balance with 60 would disregard the 10 already paid, so the row stays
             // as it is although it is still open.
             return r.reviseOpen(t, listedKey(), revisedTo(60));
         },
         false, QStringLiteral("000700/01|1|10.00|40.00")},
        {"taken into a renegotiation as listed", openRow(),
         [](InstalmentRepository &r, kd::db::Transaction &t) {
             // The listed 50.001 still counts as the stored 50.00, so balances are compared to the
             // cent. Afterwards no row is left under this origin, hence the empty text.
             return r.takeIntoRenegotiation(t, listedRow(50.001));
         },
         true, QString()},
        {"a received row stays out of a renegotiation", received(),
         [](InstalmentRepository &r, kd::db::Transaction &t) {
             // The balances agree at 0, so the refusal has to come from the row being received.
             return r.takeIntoRenegotiation(t, listedRow(0));
         },
         false, QStringLiteral("000700/01|2|50.00|0.00")},
    };
    InstalmentRepository repository(m_modulo->Conexao);
    for (const GuardedCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left behind. All cases use the same code and origin, so a
        // leftover row would show up in the next result.
        kd::testing::execStatement(m_modulo->Conexao, QStringLiteral("DELETE FROM C000049"));
        c.stored.insert(m_modulo->Conexao);
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        EXPECT_EQ(c.write(repository, unitOfWork), c.applies);
        // Refused writes are committed too. The comparison after it then proves that they changed
        // nothing, not merely that a change was rolled back.
        unitOfWork.commit();
        EXPECT_EQ(committedJoined(
                      QStringLiteral("SELECT CODIGO || '|' || SITUACAO || '|' || "
                                     "CAST(COALESCE(VALOR_PAGO, 0) AS DECIMAL(15,2)) || '|' || "
                                     "CAST(VALOR_ATUAL AS DECIMAL(15,2)) FROM C000049 "
                                     "WHERE CODVENDA = ? ORDER BY CODIGO"),
                      QStringLiteral(" "), {QStringLiteral("000700")}),
                  c.after);
    }
}
