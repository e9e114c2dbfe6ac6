/*
 * Checks how a card sale is split into receivables in C000124 and how a cancelled sale takes them
 * out again. A test hands a sale to the writer inside a transaction that the caller commits, then
 * reads the stored rows back as one line of text. The fee and the days to receipt come from the
 * one card seeded in C000013, so a change to that row changes the expected numbers.
 */
#include "treasury/cards/cardreceivables.h"

#include "frame/datamodule.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "treasury/treasuryworkstation.h"

using kd::cards::CardKind;
using kd::cards::CardReceivables;
using kd::cards::CardSale;

namespace {

class CardReceivablesTest : public kd::testing::TreasuryWorkstation
{
protected:
    void SetUp() override
    {
        TreasuryWorkstation::SetUp();
        // Credit takes 3 percent and 30 days per part. The NULL debit fee is the case that the
        // second test needs.
        exec(QStringLiteral("INSERT INTO C000013 (NUMERO, BANCO, CARTAO_CREDITO, ADMIN_CARTAO, "
                            "COMISSAO_CREDITO, REC_CREDITO, COMISSAO_DEBITO, REC_DEBITO) VALUES "
                            "('000101', 'VISA', 1, 1, 3, 30, NULL, 1)"));
    }

    // The lambda keeps the fixture's pointer, so a writer must not outlive the test that made it.
    CardReceivables receivables()
    {
        return CardReceivables(m_modulo->Conexao,
                               [this](const QString &table) { return m_modulo->codifica(table); });
    }

    QStringList write(const CardSale &sale)
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        CardReceivables writer = receivables();
        const QStringList codes = writer.writeSale(unitOfWork, sale);
        unitOfWork.commit();
        return codes;
    }

    QString rows(const QString &sale)
    {
        // The inner ORDER BY fixes the order in which LIST meets the parts. A NULL column would
        // make the joined text of its row NULL, and LIST leaves NULLs out, so such a part would be
        // missing from the result. A sale without rows gives an empty string.
        return committed(
                   QStringLiteral(
                       "SELECT LIST(PARCELA || '|' || CAST(VALOR AS NUMERIC(15,2)) || '|' || "
                       "CAST(COMISSAO AS NUMERIC(15,2)) || '|' || CAST(LIQUIDO AS NUMERIC(15,2)) "
                       "|| '|' || DATEDIFF(DAY FROM DATA_VENDA TO DATA_RECEBIMENTO) || '|' || "
                       "BANCO || '|' || TIPO || '|' || SITUACAO || '|' || "
                       "CAST(VALOR_TOTAL AS NUMERIC(15,2)), ' ') FROM (SELECT * FROM C000124 "
                       "WHERE COD_VENDA = ? ORDER BY PARCELA)"),
                   {sale})
            .toString();
    }
};

} // namespace

TEST_F(CardReceivablesTest, ACreditSaleInThreePartsLeavesOneReceivablePerPart)
{
    const QStringList codes = write({QStringLiteral("000321"), QStringLiteral("000001"),
                                     QDate(2026, 3, 10), 100, 3, QStringLiteral("000101"),
                                     CardKind::Credito});
    EXPECT_EQ(codes.size(), 3);
    EXPECT_EQ(codes.first().size(), 6);
    // 100 / 3 is floored to 33.33 for the first two parts and the last takes 33.34. Three percent
    // of these is 0.9999 and 1.0002, both rounded to 1.00, so the nets are 32.33 and 32.34.
    EXPECT_EQ(rows(QStringLiteral("000321")),
              QStringLiteral("1|33.33|1.00|32.33|30|000101|CREDITO|ABERTO|100.00 "
                             "2|33.33|1.00|32.33|60|000101|CREDITO|ABERTO|100.00 "
                             "3|33.34|1.00|32.34|90|000101|CREDITO|ABERTO|100.00"));
}

TEST_F(CardReceivablesTest, AnEmptyFeeTakesNothingAndAnUnknownCardIsRefused)
{
    write({QStringLiteral("000322"), QStringLiteral("000001"), QDate(2026, 3, 10), 50, 1,
           QStringLiteral("000101"), CardKind::Debito});
    EXPECT_EQ(rows(QStringLiteral("000322")),
              QStringLiteral("1|50.00|0.00|50.00|1|000101|DEBITO|ABERTO|50.00"));

    kd::db::Transaction unitOfWork(m_modulo->Conexao);
    CardReceivables writer = receivables();
    // The card code is matched as stored: "101" does not find '000101'.
    EXPECT_THROW(writer.writeSale(unitOfWork, {QStringLiteral("000323"), QStringLiteral("000001"),
                                               QDate(2026, 3, 10), 50, 1, QStringLiteral("101"),
                                               CardKind::Credito}),
                 kd::cards::UnknownCardAdministrator);
}

TEST_F(CardReceivablesTest, ACancelledSaleTakesItsReceivablesOnly)
{
    write({QStringLiteral("000324"), QStringLiteral("000001"), QDate(2026, 3, 10), 90, 2,
           QStringLiteral("000101"), CardKind::Credito});
    write({QStringLiteral("000325"), QStringLiteral("000001"), QDate(2026, 3, 10), 10, 1,
           QStringLiteral("000101"), CardKind::Credito});
    kd::db::Transaction unitOfWork(m_modulo->Conexao);
    CardReceivables writer = receivables();
    // The return value counts the removed parts, two for this sale.
    EXPECT_EQ(writer.removeSale(unitOfWork, QStringLiteral("000324")), 2);
    unitOfWork.commit();
    EXPECT_EQ(rows(QStringLiteral("000324")), QString());
    EXPECT_FALSE(rows(QStringLiteral("000325")).isEmpty());
}

TEST_F(CardReceivablesTest, ASaleTooSmallForItsPartsIsRefusedAndWritesNothing)
{
    {
        // 0.02 over three parts would floor to 0.00 for the first two. The block ends the
        // uncommitted transaction before the table is read and the next sale is written.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        CardReceivables writer = receivables();
        EXPECT_THROW(
            writer.writeSale(unitOfWork, {QStringLiteral("000326"), QStringLiteral("000001"),
                                          QDate(2026, 3, 10), 0.02, 3, QStringLiteral("000101"),
                                          CardKind::Credito}),
            kd::text::SplitRefused);
    }
    EXPECT_EQ(rows(QStringLiteral("000326")), QString());
    // Seven parts of 1.000,00: six floored to the cent, the rest on the last.
    write({QStringLiteral("000327"), QStringLiteral("000001"), QDate(2026, 3, 10), 1000, 7,
           QStringLiteral("000101"), CardKind::Debito});
    // Six times 142.85 is 857.10, which leaves 142.90. The debit delay of one day is multiplied by
    // the part number, hence 6 and 7 days.
    EXPECT_TRUE(
        rows(QStringLiteral("000327"))
            .endsWith(QStringLiteral("6|142.85|0.00|142.85|6|000101|DEBITO|ABERTO|1000.00 "
                                     "7|142.90|0.00|142.90|7|000101|DEBITO|ABERTO|1000.00")));
}
