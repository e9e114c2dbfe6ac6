/*
 * Checks the rules of payables below the windows: how an amount is split into monthly instalments,
 * how the due state follows the date, and what an entry leaves in the table. The first two tests
 * call plain functions with no database. The others build an entry with entry(), write it with
 * save() or insert rows with the fixture, and then read C000046 back. A refused entry shows up as
 * an exception, and the row counts prove that nothing was written.
 */
#include "payablesfixture.h"

#include "platform/db/transaction.h"

using namespace kd::payables;

namespace {

class PayableEntryTest : public kd::testing::PayablesFixture
{
protected:
    // Takes its rows from the real generator, so that the entry is consistent and a test only has
    // to spoil the one field it is about.
    PayableEntry entry(double amount, int count)
    {
        PayableEntry e;
        e.emission = QDate(2026, 1, 31);
        e.supplier = QStringLiteral("000001");
        e.account = QStringLiteral("000201");
        e.invoice = invoiceNumber(QStringLiteral("123"));
        e.amount = amount;
        e.instalments = generateInstalments(e.emission, e.invoice, QStringLiteral("COMPRA"),
                                            amount, count);
        return e;
    }

    // Returns the codes of the written rows in instalment order, so codes[2] is the third
    // instalment. A refusal reaches the caller as PayableRefused.
    QStringList save(const PayableEntry &e)
    {
        auto repo = repository();
        return saveEntry(m_modulo->Conexao, repo, e);
    }
};

} // namespace

TEST(PayableInstalments, SplitMonthlyWithTheRemainderOnTheLast)
{
    struct Case
    {
        QDate emission;
        double amount;
        int count;
        QStringList expected; // "due document value"
    };
    // Due dates count from the emission and not from the previous due date: 31 January gives 28
    // February, then 31 March again. The last row takes what the others leave: 1000.00 in 7 is six
    // times 142.85, which makes 857.10, and 142.90. A zero amount still gets its rows, while a
    // count of 0 gives an empty list.
    const Case cases[] = {
        {QDate(2026, 1, 31),
         100.0,
         3,
         {"2026-02-28 000123/1 33.33", "2026-03-31 000123/2 33.33", "2026-04-30 000123/3 33.34"}},
        {QDate(2028, 1, 31), 10.0, 1, {"2028-02-29 000123/1 10.00"}},
        {QDate(2026, 5, 15), 0.0, 2, {"2026-06-15 000123/1 0.00", "2026-07-15 000123/2 0.00"}},
        {QDate(2026, 5, 15), 50.0, 0, {}},
        {QDate(2026, 5, 15), 1.005, 1, {"2026-06-15 000123/1 1.01"}}, // as in receivables
        {QDate(2026, 5, 15),
         1000.0,
         7,
         {"2026-06-15 000123/1 142.85", "2026-07-15 000123/2 142.85", "2026-08-15 000123/3 142.85",
          "2026-09-15 000123/4 142.85", "2026-10-15 000123/5 142.85", "2026-11-15 000123/6 142.85",
          "2026-12-15 000123/7 142.90"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emission.toString().toStdString());
        // Each row becomes one line of text, so that dates, documents and values are compared at
        // once and a failure prints them all.
        QStringList got;
        for (const Instalment &row :
             generateInstalments(c.emission, invoiceNumber(QStringLiteral("123")),
                                 QStringLiteral("H"), c.amount, c.count))
            got << row.due.toString(Qt::ISODate) + QLatin1Char(' ') + row.document
                       + QLatin1Char(' ') + QString::number(row.value, 'f', 2);
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_THROW(generateInstalments(QDate(2026, 1, 1), QStringLiteral("1"), {}, 10, -1),
                 PayableRefused);
    // Twelve instalments of 0,10 would end in one of -0,01.
    try {
        generateInstalments(QDate(2026, 1, 1), QStringLiteral("1"), {}, 0.10, 12);
        // Without this line the test would pass silently if no exception came. The try block is
        // used because the text of the refusal is checked too.
        ADD_FAILURE() << "0,10 in 12 was split";
    } catch (const PayableRefused &refused) {
        EXPECT_EQ(refused.text(), QStringLiteral("Não é possível dividir R$ 0,10 em 12 parcelas: "
                                                 "cada parcela precisa ter ao menos R$ 0,01!"));
    }
}

TEST(PayableDueState, FollowsTheDueDateWhileOpen)
{
    const QDate today(2026, 3, 10);
    Payable p;
    p.due = today;
    EXPECT_EQ(dueState(p, today), VencendoHoje);
    p.due = today.addDays(-1);
    EXPECT_EQ(dueState(p, today), Vencidas);
    p.due = today.addDays(1);
    EXPECT_EQ(dueState(p, today), AVencer);
    // The due date is still tomorrow here, so this proves that a paid state wins over the date.
    p.state = Paga;
    EXPECT_EQ(dueState(p, today), Pagas);
    EXPECT_EQ(dueStateLegend(VencendoHoje), QStringLiteral("Vencendo Hoje"));
}

TEST_F(PayableEntryTest, SavesOneOpenPayablePerInstalmentAddingUpToTheAmount)
{
    const QStringList codes = save(entry(100.0, 3));
    ASSERT_EQ(codes.size(), 3);
    EXPECT_DOUBLE_EQ(sum(QStringLiteral("C000046")), 100.0);
    EXPECT_EQ(column(codes[0], QStringLiteral("DOCUMENTO")).toString(),
              QStringLiteral("000123/1"));
    EXPECT_EQ(column(codes[2], QStringLiteral("DOCUMENTO")).toString(),
              QStringLiteral("000123/3"));
    EXPECT_DOUBLE_EQ(column(codes[2], QStringLiteral("VALOR")).toDouble(), 33.34);
    EXPECT_DOUBLE_EQ(column(codes[2], QStringLiteral("LIQUIDO")).toDouble(), 33.34);
    EXPECT_EQ(column(codes[0], QStringLiteral("SITUACAO")).toInt(), 1);
    EXPECT_EQ(column(codes[0], QStringLiteral("FILTRO")).toInt(), 0);
    EXPECT_EQ(column(codes[0], QStringLiteral("CONTA_FIXA")).toInt(), 0);
    // toString() gives an empty text for NULL as well, so this accepts a column that was never
    // filled.
    EXPECT_EQ(column(codes[0], QStringLiteral("CODNOTA")).toString(), QString());
    EXPECT_EQ(column(codes[1], QStringLiteral("DATA_VENCIMENTO")).toDateTime().date(),
              QDate(2026, 3, 31));
    // The key is the bare invoice number, the supplier and a due date; the "/1" of DOCUMENTO is
    // not part of it.
    EXPECT_TRUE(repository().duplicateExists(QStringLiteral("000123"), QStringLiteral("000001"),
                                             QDate(2026, 2, 28)));
}

TEST_F(PayableEntryTest, AFixedBillIsOneInstalmentAMonthLater)
{
    PayableEntry e = entry(150.0, 1);
    e.fixed = true;
    const QStringList codes = save(e);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(column(codes[0], QStringLiteral("CONTA_FIXA")).toInt(), 1);
    EXPECT_EQ(column(codes[0], QStringLiteral("DATA_VENCIMENTO")).toDateTime().date(),
              QDate(2026, 2, 28));
    EXPECT_DOUBLE_EQ(column(codes[0], QStringLiteral("VALOR")).toDouble(), 150.0);
}

TEST_F(PayableEntryTest, RefusedEntriesAndAnEmptyGridWriteNothing)
{
    // Each of the four copies has exactly one thing wrong, so each refusal can only come from that
    // field.
    PayableEntry edited = entry(100.0, 3);
    edited.instalments[1].value = 33.40; // total 100.07
    PayableEntry noSupplier = entry(100.0, 3);
    noSupplier.supplier.clear();
    PayableEntry unknownSupplier = entry(100.0, 3);
    unknownSupplier.supplier = QStringLiteral("000777");
    PayableEntry noAccount = entry(100.0, 3);
    noAccount.account = QStringLiteral("000777");
    for (const PayableEntry &e : {edited, noSupplier, unknownSupplier, noAccount})
        EXPECT_THROW(save(e), PayableRefused);
    // No rows means nothing to write: the save returns no codes and does not throw, although the
    // amount of 100.00 matches no total.
    PayableEntry empty = entry(100.0, 0);
    EXPECT_TRUE(save(empty).isEmpty());
    EXPECT_EQ(count(QStringLiteral("C000046")), 0);

    // With no amount the grid's own total is the reference.
    PayableEntry typed = entry(0.0, 2);
    typed.instalments[0].value = 12.5;
    typed.instalments[1].value = 7.25;
    EXPECT_EQ(save(typed).size(), 2);
}

TEST_F(PayableEntryTest, ChangesAndDeletesOnlyWhileOpenAndListsTodaysDue)
{
    const QString open = addPayable(80.0, kPayDay);
    const QString other = addPayable(20.0, kPayDay.addDays(1));
    auto repo = repository();
    Payable p = *repo.load(open);
    p.value = 85.0;
    p.history = QStringLiteral("ALTERADA");
    {
        // The block ends this unit of work before the next one is opened on the same connection.
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        repo.change(unitOfWork, p);
        unitOfWork.commit();
    }
    EXPECT_DOUBLE_EQ(column(open, QStringLiteral("LIQUIDO")).toDouble(), 85.0);
    const QList<DueTodayRow> due = repo.dueOn(kPayDay);
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].payable.code, open);
    EXPECT_EQ(due[0].supplierName, QStringLiteral("DISTRIBUIDORA NORTE"));

    // The row is paid behind the repository while p still holds it as open. The stale change is
    // therefore refused as busy, and the deletion as not allowed.
    exec(QStringLiteral("UPDATE C000046 SET SITUACAO = 2 WHERE CODIGO = ?"), {open});
    kd::db::Transaction unitOfWork(m_modulo->Conexao);
    EXPECT_THROW(repo.change(unitOfWork, p), PayableBusy);
    EXPECT_THROW(repo.remove(unitOfWork, open), PayableRefused);
    // The two refusals leave the unit of work usable: this deletion is still committed, and only
    // the paid row remains.
    repo.remove(unitOfWork, other);
    unitOfWork.commit();
    EXPECT_EQ(count(QStringLiteral("C000046")), 1);
}
