/*
 * Follows an instalment from the list to the money and back: receiving, reversing, deleting,
 * entering by hand and changing. The first fixture prepares a register, interest settings and a
 * bank account, and offers readers that turn table rows into short strings. Tests on ReceiptDesk
 * call it directly and compare those strings before and after. The second fixture adds the
 * receivables window with stubbed services, so the same effects are reached through widgets, keys
 * and modal windows. Message answers are queued in m_script before the action that raises the
 * message.
 */
#include "receivables/receiptdesk.h"

#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/modalrunner.h"
#include "receivables/tfrmcontasreceber.h"
#include "receivables/tfrmcontasreceber_ficha.h"
#include "receivables/tfrmcontasreceber_pgto2.h"

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "receivables/instalments.h"
#include "receivables/interest.h"
#include "receivables/receivableslegend.h"
#include "receivablesworkstation.h"
#include "support/rows.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using kd::receivables::InstalmentKey;
using kd::receivables::ReceiptDesk;
using kd::receivables::ReceiptDestination;
using kd::receivables::ReceiptLine;
using kd::receivables::ReceiptRefused;
using kd::receivables::ReceiptRequest;

namespace {

class ReceiptDeskTest : public kd::testing::ReceivablesWorkstation
{
protected:
    // Taken once for the fixture, so the due dates, the receipt dates and the expected strings of
    // a test agree with each other.
    const QDate today = QDate::currentDate();

    void SetUp() override
    {
        ReceivablesWorkstation::SetUp();
        // The register is dated today and has SITUACAO 1, which counts as open; the last part of
        // RefusalsKeepNothing sets 2 to close it.
        sql(QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                           "VALUES ('000099', 'CAIXA GERAL', ?, 1) MATCHING (CODIGO)"),
            {today.startOfDay()});
        // The expected interest in this fixture comes from these values: 12 days late on 100 is
        // past the grace of 10 and gives 3.96 plus a fine of 2.00.
        sql(QStringLiteral("UPDATE C000001 SET CONTASRECEBER_TAXAJUROS = 0.33, "
                           "CONTASRECEBER_MULTA = 2, CONTASRECEBER_CARENCIA = 10, "
                           "PLANO_RECEBTO_CREDIARIO = '000300'"));
        // The opening balance of 1000 is the base for the balances expected after bank receipts.
        sql(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, NOME_AGENCIA, SALDO) "
                           "VALUES ('000001', '12345-6', 'CENTRO', 1000)"));
        standOnGeneralCash();
    }

    // Closes and reopens the dataset before locating the register, so a change made to C000045 by
    // SQL is picked up. Call it again after such a change, or the desk goes on seeing the old row.
    void standOnGeneralCash()
    {
        kd::db::Dataset &ds = *m_modulo->qrcaixa_operador;
        ds.close();
        ds.setSql(QStringLiteral("select * from c000045 order by codigo"));
        ds.open();
        ASSERT_TRUE(ds.locate(QStringLiteral("CODIGO"), QStringLiteral("000099")));
    }

    // Stores an open CARTEIRA instalment of customer 000007. The sale code must fit the code in
    // the key that a test uses later, because instalments are looked up by both; the default goes
    // with the 000123 codes.
    void addInstalment(const QString &codigo, double valor, const QDate &due,
                       const QString &codvenda = QStringLiteral("000123"))
    {
        kd::testing::instalment(codigo, QStringLiteral("000007"), valor)
            .set(QStringLiteral("CODVENDA"), codvenda)
            .set(QStringLiteral("DATA_EMISSAO"), due.addDays(-30).startOfDay())
            .due(due)
            .set(QStringLiteral("DOCUMENTO"), codigo)
            .set(QStringLiteral("TIPO"), QStringLiteral("CARTEIRA"))
            .insert(m_modulo->Conexao);
    }

    // The line as the list shows it today.
    ReceiptLine line(const QString &codigo, const QString &codvenda = QStringLiteral("000123"))
    {
        // Builds the line from the stored row and the stored settings, in the same way as a list
        // would, instead of from the test's own numbers. A later UPDATE therefore makes the line
        // stale, which the refusal tests use.
        kd::receivables::InstalmentRepository repository(m_modulo->Conexao);
        const auto row = repository.find(codigo, codvenda);
        EXPECT_TRUE(row.has_value());
        const auto figures = kd::receivables::instalmentFigures(
            *row, kd::receivables::readInterestSettings(m_modulo->Conexao), today);
        ReceiptLine l;
        l.key = InstalmentKey{codigo, row->codcliente, codvenda};
        l.documento = row->documento;
        l.situacao = row->situacao;
        l.valorAtual = row->valorAtual;
        // An instalment inside the grace has no interest value at all; in the receipt line that
        // becomes 0.
        l.juros = figures.juros.value_or(0);
        l.restante = figures.restante;
        return l;
    }

    // Runs a query and gives its result as one string: cells joined by a bar, rows by a space. The
    // number of columns is passed in and must match the SELECT, since just that many cells are
    // read. An empty result gives an empty string, which the tests use to say that nothing was
    // kept.
    QString rowsOf(const QString &statement, int columns, const QVariantList &params = {})
    {
        // A connection of its own sees what has been committed. Rows written in a transaction
        // still open on m_modulo->Conexao stay out of the result, so a missing commit shows up as
        // a failed comparison.
        kd::db::Connection other(QStringLiteral("other"), m_modulo->Conexao.params());
        other.open();
        QSqlQuery q = kd::db::exec(other, statement, params);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < columns; ++i) {
                const QVariant v = q.value(i);
                // Doubles are printed with two decimals so that the strings compare exactly; other
                // values are trimmed, which removes the padding of fixed-width columns.
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2)
                                                          : v.toString().trimmed());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(' '));
    }

    // Gives state, current amount, paid amount and payment date, with a dash for no date. An open
    // instalment of 100 reads "1|100.00|0.00|-" and a received one starts with 2 and has 0.00
    // left.
    QString instalment(const QString &codigo)
    {
        return rowsOf(QStringLiteral(
                          "SELECT SITUACAO, %1, %2, COALESCE(CAST(CAST(DATA_PAGAMENTO AS DATE) AS "
                          "VARCHAR(10)), '-') FROM C000049 WHERE CODIGO = ?")
                          .arg(asDouble(QStringLiteral("VALOR_ATUAL")),
                               asDouble(QStringLiteral("VALOR_PAGO"))),
                      4, {codigo});
    }

    // Gives code, instalment amount, interest, discount, amount paid and CAIXA_BANCO for the rows
    // of C000050. The amounts fit together as 100.00 plus 5.96 less 5.96 makes 100.00.
    QString receipts()
    {
        return rowsOf(
            QStringLiteral(
                "SELECT CODCONTA, %1, %2, %3, %4, CAIXA_BANCO FROM C000050 ORDER BY CODCONTA")
                .arg(asDouble(QStringLiteral("VALOR_PARCELA")),
                     asDouble(QStringLiteral("VALOR_JUROS")),
                     asDouble(QStringLiteral("VALOR_DESCONTO")),
                     asDouble(QStringLiteral("VALOR_PAGO"))),
            6);
    }

    // Ordered by CODIGO, so the row of a receipt comes before the counter-row of its reversal.
    QString safeRows()
    {
        return rowsOf(
            QStringLiteral(
                "SELECT CODCAIXA, CODOPERACAO, %1, TIPO, TIPO_MOVIMENTACAO FROM C000138 ORDER "
                "BY CODIGO")
                .arg(asDouble(QStringLiteral("VALOR"))),
            5);
    }

    QString bankRows()
    {
        return rowsOf(
            QStringLiteral(
                "SELECT CODCONTACORRENTE, %1, TIPO, DOCUMENTO FROM C000042 ORDER BY CODIGO")
                .arg(asDouble(QStringLiteral("VALOR"))),
            4);
    }

    // A CODCAIXA that is null reads as an empty cell, which leaves two bars side by side in the
    // expected text.
    QString cashRows()
    {
        return rowsOf(
            QStringLiteral(
                "SELECT MOVIMENTO, COALESCE(CODCAIXA, ''), CODOPERADOR, %1, %2 FROM C000044 "
                "ORDER BY CODIGO")
                .arg(asDouble(QStringLiteral("VALOR")), asDouble(QStringLiteral("SAIDA"))),
            5);
    }

    double saldo()
    {
        return committed(QStringLiteral("SELECT SALDO FROM C000041 WHERE CODIGO = '000001'"))
            .toDouble();
    }

    // Leaves the destination, discount and interest at their defaults: the money goes into the
    // safe, nothing is taken off and the lines keep the interest they were listed with.
    ReceiptRequest safeRequest(QList<ReceiptLine> lines)
    {
        ReceiptRequest r;
        r.lines = std::move(lines);
        r.date = today;
        return r;
    }

    // Passes when the work throws ReceiptRefused with exactly this text. An exception of another
    // type is not caught here and fails the test, so a database error cannot pass for a refusal.
    void expectRefused(const std::function<void()> &work, const QString &text)
    {
        try {
            work();
            ADD_FAILURE() << "not refused: " << text.toStdString();
        } catch (const ReceiptRefused &e) {
            EXPECT_EQ(e.text(), text);
        }
    }

    // The code, the customer and the sale together name an instalment; addInstalment called with
    // this code and its default sale stores the matching row.
    const InstalmentKey key{QStringLiteral("000123/01"), QStringLiteral("000007"),
                            QStringLiteral("000123")};
};

} // namespace

TEST(ReceiptShareTest, DiscountAndChangedInterestFollowTheAmountsInCents)
{
    using kd::receivables::shareReceipt;
    ReceiptRequest r;
    ReceiptLine a, b, c;
    a.valorAtual = a.restante = 100;
    b.valorAtual = b.restante = 50;
    c.valorAtual = c.restante = 50;
    r.lines = {a, b, c};
    // The discount is shared by amount: of 200 in total the first line has half and takes 5.00,
    // the other two a quarter each and take 2.50.
    r.discount = 10;
    auto shares = shareReceipt(r);
    ASSERT_EQ(shares.size(), 3);
    EXPECT_DOUBLE_EQ(shares[0].discount, 5.00);
    EXPECT_DOUBLE_EQ(shares[1].discount, 2.50);
    EXPECT_DOUBLE_EQ(shares[2].discount, 2.50);
    EXPECT_DOUBLE_EQ(shares[0].collected, 95.00);

    r.lines = {a, b, b};
    r.discount = 0.10; // 0.05 and 0.025 floored: the last takes what is left
    // An interest set on the request replaces that of the lines, which is 0 here, and is shared by
    // amount as well: 0.50, 0.25 and 0.25.
    r.interest = 1.00;
    shares = shareReceipt(r);
    EXPECT_DOUBLE_EQ(shares[0].discount, 0.05);
    EXPECT_DOUBLE_EQ(shares[1].discount, 0.02);
    EXPECT_DOUBLE_EQ(shares[2].discount, 0.03);
    EXPECT_DOUBLE_EQ(shares[0].interest, 0.50);
    EXPECT_DOUBLE_EQ(shares[2].interest, 0.25);
    // Collected is the amount plus the interest less the discount: 50 and 0.25 less 0.02.
    EXPECT_DOUBLE_EQ(shares[1].collected, 50.23);
}

TEST_F(ReceiptDeskTest, ReceivedIntoTheSafeAndReversedTheSameDay)
{
    addInstalment(key.codigo, 100, today.addDays(-12));
    const ReceiptLine shown = line(key.codigo);
    EXPECT_DOUBLE_EQ(shown.juros, 5.96);
    EXPECT_DOUBLE_EQ(shown.restante, 105.96);

    ReceiptDesk desk(*m_modulo);
    desk.receive(safeRequest({shown}));
    // The safe takes the whole amount collected, whereas the receipt below keeps the 100.00 and
    // the 5.96 apart.
    EXPECT_EQ(safeRows(), QStringLiteral("CR|000123/01|105.96|2|Entrada CR"));
    EXPECT_EQ(receipts(), QStringLiteral("000123/01|100.00|5.96|0.00|105.96|1"));
    EXPECT_EQ(instalment(key.codigo),
              QStringLiteral("2|0.00|105.96|") + today.toString(Qt::ISODate));

    // The reversal does not delete the row of the safe but adds a second one with the negative
    // amount, so the history stays while the sum returns to zero. The receipt itself is removed
    // and the instalment is open again with its full 100.00.
    EXPECT_EQ(desk.reverse(key, QStringLiteral("000123/01"), QStringLiteral("MARIA")), 1);
    EXPECT_EQ(safeRows(), QStringLiteral("CR|000123/01|105.96|2|Entrada CR "
                                         "CR|000123/01|-105.96|2|Estorno CR"));
    // Money taken into the safe does not pass through C000044, so its reversal must leave no row
    // there.
    EXPECT_EQ(cashRows(), QString());
    EXPECT_EQ(receipts(), QString());
    EXPECT_EQ(instalment(key.codigo), QStringLiteral("1|100.00|0.00|-"));

    // Nothing left of today's: and a receipt of yesterday is not today's to reverse.
    expectRefused([&] { desk.reverse(key, {}, {}); },
                  QStringLiteral("Esta conta não possue recebimentos nesta data!"));
    sql(QStringLiteral("INSERT INTO C000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_PAGO, "
                       "CODCLIENTE, CAIXA_BANCO) VALUES ('000123/01', ?, 100, 100, '000007', 1)"),
        {today.addDays(-1).startOfDay()});
    expectRefused([&] { desk.reverse(key, {}, {}); },
                  QStringLiteral("Esta conta não possue recebimentos nesta data!"));
}

TEST_F(ReceiptDeskTest, ADiscountLowersWhatIsCollectedAndABankTakesSeveralRows)
{
    addInstalment(key.codigo, 100, today.addDays(-12));
    ReceiptDesk desk(*m_modulo);
    ReceiptRequest r = safeRequest({line(key.codigo)});
    // A discount equal to the interest brings the amount collected back to 100.00, while the
    // receipt still records both figures.
    r.discount = 5.96;
    desk.receive(r);
    EXPECT_EQ(receipts(), QStringLiteral("000123/01|100.00|5.96|5.96|100.00|1"));
    EXPECT_EQ(safeRows(), QStringLiteral("CR|000123/01|100.00|2|Entrada CR"));

    // Neither instalment is due yet, so no interest enters the bank amounts.
    addInstalment(QStringLiteral("000200/01"), 100, today.addDays(3), QStringLiteral("000200"));
    addInstalment(QStringLiteral("000200/02"), 50, today.addDays(33), QStringLiteral("000200"));
    ReceiptRequest bank = safeRequest(
        {line(QStringLiteral("000200/01"), QStringLiteral("000200")),
         line(QStringLiteral("000200/02"), QStringLiteral("000200"))});
    bank.destination = ReceiptDestination::Bank;
    // The request carries the account number as the clerk knows it; the bank rows below are stored
    // under the account's code, 000001.
    bank.bankAccount = QStringLiteral("12345-6");
    desk.receive(bank);
    // One request with two lines writes one bank row for each instalment, so that a single one can
    // be reversed later. The balance rises by the sum, from 1000 to 1150.
    EXPECT_EQ(bankRows(), QStringLiteral("000001|100.00|C|000200/01 000001|50.00|C|000200/02"));
    EXPECT_DOUBLE_EQ(saldo(), 1150.00);
    EXPECT_EQ(instalment(QStringLiteral("000200/02")),
              QStringLiteral("2|0.00|50.00|") + today.toString(Qt::ISODate));

    // The reversal takes it back out of the account.
    desk.reverse(InstalmentKey{QStringLiteral("000200/02"), QStringLiteral("000007"),
                               QStringLiteral("000200")},
                 QStringLiteral("000200/02"), QStringLiteral("MARIA"));
    // Just the 50.00 of the reversed instalment leaves the balance; the 100.00 received in the
    // same request stays.
    EXPECT_DOUBLE_EQ(saldo(), 1100.00);
    EXPECT_EQ(instalment(QStringLiteral("000200/02")), QStringLiteral("1|50.00|0.00|-"));
}

// Goes through refusals and forced failures on one instalment and checks after the failures that
// the tables are as before. The order matters: the stored amount is put back and the hook is
// cleared before the receipt that is meant to succeed.
TEST_F(ReceiptDeskTest, RefusalsKeepNothing)
{
    addInstalment(key.codigo, 100, today.addDays(-12));
    ReceiptDesk desk(*m_modulo);
    const ReceiptLine shown = line(key.codigo);

    ReceiptRequest noAccount = safeRequest({shown});
    noAccount.destination = ReceiptDestination::Bank;
    expectRefused([&] { desk.receive(noAccount); },
                  QStringLiteral("Favor informar a conta corrente!"));

    ReceiptLine received = shown;
    // The state in the line is enough for this refusal; the stored row is still open.
    received.situacao = 2;
    expectRefused([&] { desk.receive(safeRequest({received})); },
                  QStringLiteral("Não tem nenhuma conta em aberto selecionada!"));

    // Changed by another workstation since it was listed.
    sql(QStringLiteral("UPDATE C000049 SET VALOR_ATUAL = 90 WHERE CODIGO = ?"), {key.codigo});
    // The line still says 100 while the table says 90. The desk compares the two before it writes,
    // and answers a changed amount with the same text as an instalment already received.
    expectRefused([&] { desk.receive(safeRequest({shown})); },
                  QStringLiteral("Esta conta já foi recebida!"));
    sql(QStringLiteral("UPDATE C000049 SET VALOR_ATUAL = 100 WHERE CODIGO = ?"), {key.codigo});

    // A failure after the safe row keeps nothing; the retry receives once.
    desk.setStepHook([](const char *step) {
        // The hook is called with the name of a step and throws at the chosen one, which puts the
        // failure in the middle of the work, when part of the rows has been written.
        if (QByteArray(step) == "money")
            throw kd::Error(QStringLiteral("falha"));
    });
    // The safe row and the instalment must go back together. A safe row left behind would count
    // the money twice after the retry.
    EXPECT_THROW(desk.receive(safeRequest({shown})), kd::Error);
    EXPECT_EQ(safeRows(), QString());
    EXPECT_EQ(instalment(key.codigo), QStringLiteral("1|100.00|0.00|-"));
    // Without this the retry would run into the same forced failure.
    desk.setStepHook({});
    desk.receive(safeRequest({shown}));
    // The same line sent twice is refused the second time, because the stored instalment is no
    // longer open; the single receipt below confirms it.
    expectRefused([&] { desk.receive(safeRequest({shown})); },
                  QStringLiteral("Esta conta já foi recebida!"));
    EXPECT_EQ(receipts(), QStringLiteral("000123/01|100.00|5.96|0.00|105.96|1"));

    // A failure after a reversal's counter-row leaves receipt and instalment as they were.
    desk.setStepHook([](const char *step) {
        if (QByteArray(step) == "counter")
            throw kd::Error(QStringLiteral("falha"));
    });
    // If the counter-row survived the failure, the safe would lose 105.96 for a receipt that still
    // stands.
    EXPECT_THROW(desk.reverse(key, {}, {}), kd::Error);
    EXPECT_EQ(receipts(), QStringLiteral("000123/01|100.00|5.96|0.00|105.96|1"));
    EXPECT_EQ(safeRows(), QStringLiteral("CR|000123/01|105.96|2|Entrada CR"));
    desk.setStepHook({});

    // A closed register receives nothing.
    addInstalment(QStringLiteral("000124/01"), 40, today, QStringLiteral("000124"));
    const ReceiptLine other = line(QStringLiteral("000124/01"), QStringLiteral("000124"));
    // The change is made behind the dataset's back, so the register must be read again before the
    // desk can see it as closed.
    sql(QStringLiteral("UPDATE C000045 SET SITUACAO = 2 WHERE CODIGO = '000099'"));
    standOnGeneralCash();
    expectRefused([&] { desk.receive(safeRequest({other})); },
                  QStringLiteral("Este caixa está fechado! Favor verificar..."));
}

// Rows are written here by SQL in layouts that differ from what ReceiptDesk writes itself, and the
// reversal has to recognise them. The way back depends on where the money is found: in the safe,
// in the cash column of the receipt or in its deposit column.
TEST_F(ReceiptDeskTest, ReceiptsOfTheOldProgramReverseAsBefore)
{
    const QDateTime now = today.startOfDay();
    // A window receipt: the instalment kept the interest as a negative amount.
    addInstalment(key.codigo, 100, today.addDays(-12));
    sql(QStringLiteral("UPDATE C000049 SET SITUACAO = 2, VALOR_ATUAL = -5.96, VALOR_PAGO = "
                       "105.96, DATA_PAGAMENTO = ? WHERE CODIGO = ?"),
        {now, key.codigo});
    // In this layout VALOR_PARCELA already includes the interest, 105.96 instead of 100.00.
    // Reopening the instalment with that figure would be wrong; 105.96 less 5.96 gives the 100.00
    // expected below.
    sql(QStringLiteral("INSERT INTO C000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_JUROS, "
                       "VALOR_PAGO, CODCLIENTE, CAIXA_BANCO) VALUES ('000123/01', ?, 105.96, "
                       "5.96, 105.96, '000007', 1)"),
        {now});
    // The code 000000 places this row before the counter-row in the order used by safeRows.
    sql(QStringLiteral("INSERT INTO C000138 (CODIGO, DATA, CODCAIXA, CODOPERACAO, VALOR, TIPO, "
                       "TIPO_MOVIMENTACAO) VALUES ('000000', ?, 'CR', '000123/01', 105.96, '2', "
                       "'Entrada CR')"),
        {now});
    ReceiptDesk desk(*m_modulo);
    desk.reverse(key, key.codigo, QStringLiteral("MARIA"));
    EXPECT_EQ(instalment(key.codigo), QStringLiteral("1|100.00|0.00|-"));
    EXPECT_EQ(safeRows(), QStringLiteral("CR|000123/01|105.96|2|Entrada CR "
                                         "CR|000123/01|-105.96|2|Estorno CR"));
    EXPECT_EQ(cashRows(), QString());

    // Agreement receipts of 80.00 in cash and by deposit.
    struct Case
    {
        const char *codigo;
        const char *column;
        int caixaBanco;
        const char *expected;
    };
    // Both kinds take 80.00 out through C000044, but with different movements: cash is booked as 9
    // with 80.00 in SAIDA, the deposit as 15 with SAIDA at 0.00 and the register in CODCAIXA.
    for (const Case &c : {Case{"000300/01", "DINHEIRO", 1, "9||000099|-80.00|80.00"},
                          Case{"000301/01", "BOLETO", 2, "15|000099|000099|-80.00|0.00"}}) {
        SCOPED_TRACE(c.column);
        // cashRows reads the whole table, so the row of the previous case has to go first.
        sql(QStringLiteral("DELETE FROM C000044"));
        const QString codigo = QString::fromLatin1(c.codigo);
        // The first six characters of the code are the sale, for example 000300 from 000300/01.
        addInstalment(codigo, 80, today.addDays(-1), codigo.left(6));
        sql(QStringLiteral("UPDATE C000049 SET SITUACAO = 2, VALOR_ATUAL = 0, VALOR_PAGO = 80 "
                           "WHERE CODIGO = ?"),
            {codigo});
        // The name of a column cannot be bound as a parameter, so it is put into the text of the
        // statement; the values are bound.
        sql(QStringLiteral("INSERT INTO C000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_PAGO, "
                           "CODCLIENTE, CAIXA_BANCO, %1) VALUES (?, ?, 80, 80, '000007', ?, 80)")
                .arg(QString::fromLatin1(c.column)),
            {codigo, now, c.caixaBanco});
        desk.reverse(InstalmentKey{codigo, QStringLiteral("000007"), codigo.left(6)}, codigo,
                     QStringLiteral("MARIA"));
        EXPECT_EQ(cashRows(), QString::fromLatin1(c.expected));
        EXPECT_EQ(instalment(codigo), QStringLiteral("1|80.00|0.00|-"));
    }

    // An old receipt whose money row is nowhere is not reversed.
    addInstalment(QStringLiteral("000400/01"), 30, today.addDays(-1), QStringLiteral("000400"));
    // This receipt has no cash or deposit column filled and no row in the safe or the bank, so
    // there is nothing to take the money back from. Reopening the instalment anyway would leave
    // the books out of balance.
    sql(QStringLiteral("INSERT INTO C000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_PAGO, "
                       "CODCLIENTE, CAIXA_BANCO) VALUES ('000400/01', ?, 30, 30, '000007', 1)"),
        {now});
    expectRefused(
        [&] {
            desk.reverse(InstalmentKey{QStringLiteral("000400/01"), QStringLiteral("000007"),
                                       QStringLiteral("000400")},
                         {}, {});
        },
        QStringLiteral("Não foi encontrado o lançamento do cofre ou do banco deste recebimento! "
                       "Estorno cancelado."));
}

TEST_F(ReceiptDeskTest, DeletionRefusesPaidRowsAndAuditsEachOne)
{
    for (int n = 1; n <= 4; ++n)
        addInstalment(QStringLiteral("000500/0%1").arg(n), 10, today, QStringLiteral("000500"));
    // The same code from an invoice is another row and stays.
    kd::testing::instalment(QStringLiteral("000500/05"), QStringLiteral("000007"), 10)
        .set(QStringLiteral("CODVENDA"), QStringLiteral("NF000500"))
        .insert(m_modulo->Conexao);
    ReceiptDesk desk(*m_modulo);
    QList<InstalmentKey> three;
    for (int n = 1; n <= 3; ++n)
        three << InstalmentKey{QStringLiteral("000500/0%1").arg(n), QStringLiteral("000007"),
                               QStringLiteral("000500")};
    // Takes several keys at once; the fourth instalment is not among them and must remain.
    desk.remove(three, QStringLiteral("000001"), QStringLiteral("MARIA"));
    EXPECT_EQ(committedJoined(QStringLiteral("SELECT CODIGO FROM C000049 ORDER BY CODIGO"),
                              QStringLiteral(" ")),
              QStringLiteral("000500/04 000500/05"));
    // The audit has one row for each deleted instalment, not one for the whole call.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000101 WHERE TABELA = 'C.RECEBER' "
                                       "AND FUNCAO = 'EXCLUIU'"))
                  .toInt(),
              3);

    // A payment of 5 on an instalment of 10 is enough to block the deletion, even though the
    // instalment is still open.
    sql(QStringLiteral("INSERT INTO C000050 (CODCONTA, DATA, VALOR_PAGO, CODCLIENTE) "
                       "VALUES ('000500/04', ?, 5, '000007')"),
        {today.startOfDay()});
    expectRefused(
        [&] {
            desk.remove({InstalmentKey{QStringLiteral("000500/04"), QStringLiteral("000007"),
                                       QStringLiteral("000500")}},
                        QStringLiteral("000001"), {});
        },
        ReceiptDesk::hasPaymentsText());
    // The two rows that were left before the attempt are still there.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 2);
}

namespace {

using kd::receivables::Tfrmcontasreceber;
using kd::receivables::Tfrmcontasreceber_pgto2;

// Adds the receivables window to the desk fixture. The services record what the window asks for
// and what it logs, so a test can check the authorisation and its level without a supervisor
// dialog.
class ReceivablesWindowTest : public ReceiptDeskTest
{
protected:
    std::unique_ptr<Tfrmcontasreceber> open()
    {
        kd::receivables::ReceivablesServices s;
        // The lambda reads grant when the window asks, so a test can refuse first and allow later
        // with the window still open.
        s.autentica = [this](const QString &funcao, int nivel) {
            asked << funcao + QStringLiteral("/") + QString::number(nivel);
            return grant;
        };
        // The pointer is copied at this moment; a test that needs a form registry must set forms
        // before it calls open().
        s.forms = forms;
        s.acesso = [](const QString &) { return QStringLiteral("SIM"); };
        s.logUC = [this](const QString &text, int) { logged << text; };
        // Gives the window the fixture's date, so the days late on screen match the due dates that
        // were stored.
        s.today = [this] { return today; };
        auto window = std::make_unique<Tfrmcontasreceber>(*m_modulo, std::move(s));
        window->show();
        return window;
    }

    // Reads the text that the view would display, in Brazilian form, and not the value behind it.
    QString cellText(Tfrmcontasreceber &w, int row, int column)
    {
        auto *grid = w.findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
        return grid->model()->index(row, column).data().toString();
    }

    QString label(Tfrmcontasreceber &w, const char *name)
    {
        return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }

    QStringList asked, logged;
    bool grant = true;
    kd::ui::FormRegistry *forms = nullptr;
};

} // namespace

TEST_F(ReceivablesWindowTest, ClosingTheWindowLeavesTheCallersUnitOfWorkToTheCaller)
{
    sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO) VALUES ('000007', 'MARIA', "
                       "1)"));
    // The caller's transaction is on the same connection that the window works on. If closing the
    // window committed or rolled back, the caller would lose control of its own rows.
    kd::db::Transaction caller(m_modulo->Conexao);
    addInstalment(key.codigo, 100, today);
    {
        auto w = open();
        w->reject();
    }
    ASSERT_TRUE(m_modulo->Conexao.inTransaction());
    // Zero here shows two things: the instalment is still uncommitted, and committed() does not
    // read through the open transaction.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 0);
    caller.commit();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 1);
}

// Takes one customer's rows through the whole course: filter, mark, receive in the modal window,
// list the received ones and reverse. Three due dates are used, 12 days ago, today and tomorrow,
// to separate the filters.
TEST_F(ReceivablesWindowTest, ListsMarksAndReceivesIntoTheSafe)
{
    sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, LIMITE) "
                       "VALUES ('000007', 'MARIA DA SILVA', 1, 500)"));
    addInstalment(key.codigo, 100, today.addDays(-12));
    addInstalment(QStringLiteral("000123/02"), 40, today);
    addInstalment(QStringLiteral("000123/03"), 50, today.addDays(1));
    auto w = open();
    auto *situation = w->findChild<QComboBox *>(QStringLiteral("combo_situacao"));
    EXPECT_EQ(w->list().rows().size(), 3);
    situation->setCurrentIndex(1); // Vencidas
    w->filtrar();
    // Late includes what is due today, so two of the three rows are left. The total is 105.96 with
    // interest plus 40.00, which makes 145.96.
    ASSERT_EQ(w->list().rows().size(), 2);
    EXPECT_EQ(cellText(*w, 0, 1), QStringLiteral("Vencidas"));
    EXPECT_EQ(cellText(*w, 0, 13), QStringLiteral("12"));
    EXPECT_EQ(cellText(*w, 0, 12), QStringLiteral("5,96"));
    EXPECT_EQ(cellText(*w, 0, 14), QStringLiteral("105,96"));
    EXPECT_EQ(cellText(*w, 1, 6), QStringLiteral("000123/02"));
    EXPECT_EQ(label(*w, "rtotal"), QStringLiteral("145,96"));
    {
        // The grid's captions, the late state's colour and the figures to the right.
        const QAbstractItemModel *model
            = w->findChild<QTableView *>(QStringLiteral("wwDBGrid1"))->model();
        ASSERT_EQ(model->columnCount(), 15);
        EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("CLIENTE"));
        EXPECT_EQ(model->headerData(14, Qt::Horizontal).toString(), QStringLiteral("Líquido"));
        // The expected colour is asked from the legend for the state of the row, so the grid and
        // the legend cannot drift apart unnoticed.
        EXPECT_EQ(
            model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(),
            kd::receivables::ReceivablesLegend::stateColor(w->list().rows()[0].figures.situacao2));
        EXPECT_EQ(model->index(0, 14).data(Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignRight | Qt::AlignVCenter));
        EXPECT_FALSE(model->index(0, 2).data(Qt::TextAlignmentRole).isValid());
        EXPECT_FALSE(model->index(0, 0).flags() & Qt::ItemIsEditable);
    }

    situation->setCurrentIndex(0); // Abertas
    w->filtrar();
    auto *grid = w->findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
    grid->setCurrentIndex(grid->model()->index(1, 0)); // 40.00, due today
    // toggleCurrent works on the current row of the grid, which is why the index is set before
    // each call.
    w->toggleCurrent();
    grid->setCurrentIndex(grid->model()->index(2, 0)); // 50.00, tomorrow
    w->toggleCurrent();
    EXPECT_EQ(label(*w, "rselecao"), QStringLiteral("R$ 90,00"));
    // Column 0 holds the mark. Joined over three rows, "XX" means that two are marked and one is
    // blank.
    EXPECT_EQ(cellText(*w, 0, 0) + cellText(*w, 1, 0) + cellText(*w, 2, 0), QStringLiteral("XX"));
    // Marking must leave the current row where it is, although the grid is updated.
    EXPECT_EQ(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(grid->model()->index(1, 0));
    w->toggleCurrent();
    EXPECT_EQ(label(*w, "rselecao"), QStringLiteral("R$ 50,00"));

    // Only the one 12 days late.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    w->toggleCurrent();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    w->toggleCurrent();
    // The selection adds up net amounts: the late row counts with its interest, 105.96 and not
    // 100.00.
    EXPECT_EQ(label(*w, "rselecao"), QStringLiteral("R$ 105,96"));
    kd::ui::ModalRunner runner;
    // receber() does not return until the receipt window is closed, so the code that works in that
    // window has to be registered beforehand.
    runner.whenShown<Tfrmcontasreceber_pgto2>([](Tfrmcontasreceber_pgto2 &receipt) {
        EXPECT_EQ(receipt.findChild<QDoubleSpinBox *>(QStringLiteral("rtotal"))->value(), 105.96);
        receipt.gravar();
    });
    w->receber();
    EXPECT_EQ(safeRows(), QStringLiteral("CR|000123/01|105.96|2|Entrada CR"));
    EXPECT_EQ(instalment(key.codigo),
              QStringLiteral("2|0.00|105.96|") + today.toString(Qt::ISODate));
    EXPECT_EQ(w->list().rows().size(), 2); // the list was filtered again

    // Reversed from the list of received ones.
    situation->setCurrentIndex(2);
    w->filtrar();
    ASSERT_EQ(w->list().rows().size(), 1);
    m_script.answer(kd::dialogs::Button::Ok);
    w->extornar();
    // The one message is that of the reversal, which also shows that the receipt before it went
    // through without a message.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral("Estorno efetuado com sucesso!"));
    EXPECT_TRUE(asked.contains(QStringLiteral("Estornar Recebimento/3")));
    EXPECT_EQ(instalment(key.codigo), QStringLiteral("1|100.00|0.00|-"));
    EXPECT_TRUE(
        logged.contains(QStringLiteral("Estornou Conta Nr: 000123/01 Cliente: MARIA DA SILVA")));
}

TEST_F(ReceivablesWindowTest, TheTotalShownIsTheTotalRecorded)
{
    // As a fresh database has it: no interest rate, so the cashier types the interest.
    sql(QStringLiteral("UPDATE C000001 SET CONTASRECEBER_TAXAJUROS = 0, CONTASRECEBER_MULTA = 0"));
    // The figures start from an instalment of 20.00, and the total is 20.00 plus the interest less
    // the discount, for example 20.00 plus 1.50 less 0.50 is 21.00.
    const struct
    {
        const char *name;
        double interest; // typed after "Mudar Juros"; < 0: not changed
        double discount;
        double total;
    } cases[] = {
        {"as listed", -1, 0, 20.00},
        {"interest typed", 1.50, 0, 21.50},
        {"interest and a discount", 1.50, 0.50, 21.00},
        {"a discount alone", -1, 2.00, 18.00},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Received instalments stay in the table, so a new code is made for each case: 000300/01,
        // 000300/02 and so on.
        const QString codigo = QStringLiteral("000300/0%1").arg(++n);
        addInstalment(codigo, 20, today.addDays(-15), QStringLiteral("000300"));
        Tfrmcontasreceber_pgto2 receipt(*m_modulo, {line(codigo, QStringLiteral("000300"))},
                                        nullptr);
        receipt.show();
        auto *total = receipt.findChild<QDoubleSpinBox *>(QStringLiteral("rtotal"));
        // Fifteen days late is past the grace, yet with the rate and the fine at zero nothing is
        // added.
        EXPECT_EQ(total->value(), 20.00);
        if (c.interest >= 0) {
            // Comes before the interest is entered, in the order the cashier works; the cases with
            // a negative interest skip it, so the listed interest stands.
            receipt.mudarJuros();
            receipt.findChild<QDoubleSpinBox *>(QStringLiteral("rjuros"))->setValue(c.interest);
        }
        receipt.findChild<QDoubleSpinBox *>(QStringLiteral("rdesconto2"))->setValue(c.discount);
        EXPECT_EQ(total->value(), c.total);
        receipt.gravar();
        EXPECT_TRUE(receipt.received());
        // The same total must reach the receipt and the safe; a difference between the two would
        // leave the cash wrong by the typed interest or the discount.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT %1 FROM C000050 WHERE CODCONTA = ?")
                             .arg(asDouble(QStringLiteral("VALOR_PAGO"))),
                         1, {codigo}),
                  QString::number(c.total, 'f', 2));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT %1 FROM C000138 WHERE CODOPERACAO = ?")
                             .arg(asDouble(QStringLiteral("VALOR"))),
                         1, {codigo}),
                  QString::number(c.total, 'f', 2));
    }
}

// "Recebimento em:" typed by keys, without its separators, is the date recorded; an
// impossible day is refused by the box's caption and records nothing.
TEST_F(ReceivablesWindowTest, TheReceiptDateTypedByKeysIsTheDateRecorded)
{
    // A day other than today is needed here: with today's date, a box that ignored the keys would
    // still pass.
    const QDate typedDay = today.addDays(-3);
    const struct
    {
        const char *name;
        QString typed;
        bool received;
    } cases[] = {
        {"a day before today", typedDay.toString(QStringLiteral("ddMMyyyy")), true},
        {"no such day", QStringLiteral("31/02/2027"), false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString codigo = QStringLiteral("000310/0%1").arg(++n);
        addInstalment(codigo, 20, today.addDays(-15), QStringLiteral("000310"));
        Tfrmcontasreceber_pgto2 receipt(*m_modulo, {line(codigo, QStringLiteral("000310"))},
                                        nullptr);
        receipt.show();
        auto *date = receipt.findChild<kd::ui::DateBox *>(QStringLiteral("edata"));
        ASSERT_NE(date, nullptr);
        date->setFocus();
        // The box opens with a date in it; the selection makes the keys replace that text instead
        // of adding to it.
        date->selectAll();
        QTest::keyClicks(date, c.typed);
        // Calls from the previous case are dropped so that the count after the click belongs to
        // this one. An answer is queued just where a refusal is expected.
        m_script.clear();
        if (!c.received)
            m_script.answer(kd::dialogs::Button::Ok);
        QTest::mouseClick(receipt.findChild<QPushButton *>(QStringLiteral("bgravar")),
                          Qt::LeftButton);
        EXPECT_EQ(receipt.received(), c.received);
        if (c.received) {
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT CAST(DATA AS DATE) FROM C000050 WHERE "
                                            "CODCONTA = ?"),
                             1, {codigo}),
                      typedDay.toString(Qt::ISODate));
        } else {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text,
                      QStringLiteral("A data digitada em \"Recebimento em:\" não é uma data "
                                     "válida: \"31/02/2027\"!"));
            // The refusal has to come before anything is written, so the instalment has no receipt
            // at all.
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM C000050 WHERE CODCONTA = ?"), 1,
                             {codigo}),
                      QStringLiteral("0"));
        }
    }
}

TEST_F(ReceivablesWindowTest, CarneSearchAndDeletionOfMarkedRows)
{
    sql(QStringLiteral(
        "INSERT INTO C000007 (CODIGO, NOME, SITUACAO) VALUES ('000007', 'MARIA', 1)"));
    addInstalment(key.codigo, 100, today.addDays(5));
    addInstalment(QStringLiteral("000123/02"), 100, today.addDays(35));
    auto w = open();
    auto *carne = w->findChild<QLineEdit *>(QStringLiteral("edit2"));
    // The customer box is emptied so that the booklet number in edit2 is the one thing searched
    // for.
    w->findChild<QLineEdit *>(QStringLiteral("edit1"))->clear();
    // The semicolon stands for the slash; the search rewrites the box to 000123/01 and finds that
    // single instalment.
    carne->setText(QStringLiteral("000123;01"));
    w->filtrar();
    EXPECT_EQ(carne->text(), QStringLiteral("000123/01"));
    ASSERT_EQ(w->list().rows().size(), 1);
    // The search by booklet number also fills in the customer that the instalment belongs to.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(),
              QStringLiteral("000007"));

    carne->setText(QStringLiteral("000999/01"));
    // The previous search left its customer behind. Both customer boxes are cleared, so the
    // message below comes from the booklet number alone.
    w->findChild<QLineEdit *>(QStringLiteral("edit1"))->clear();
    w->findChild<QLineEdit *>(QStringLiteral("Edit3"))->clear();
    m_script.answer(kd::dialogs::Button::Ok);
    w->filtrar();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral("Boleto não encontrado!"));

    carne->clear();
    // The asterisk lists without choosing a customer.
    w->findChild<QLineEdit *>(QStringLiteral("edit1"))->setText(QStringLiteral("*"));
    w->filtrar();
    ASSERT_EQ(w->list().rows().size(), 2);
    auto *grid = w->findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    w->toggleCurrent();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    w->toggleCurrent();
    w->excluir();
    // The authorisation is asked with level 4, one above the level asked for a reversal. Two
    // marked rows then give two deletions and two log entries.
    EXPECT_TRUE(asked.contains(QStringLiteral("Excluir Prestação/4")));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), 0);
    EXPECT_EQ(logged.filter(QStringLiteral("Excluiu Conta Nr: ")).size(), 2);
}

// Works in three stages on one database: a manual entry above the credit, a change of the value,
// and a refusal by the list for a row that was received. The messages add up across the stages, so
// later checks look at the last call or count from a saved number.
TEST_F(ReceivablesWindowTest, ManualEntryWithinTheCreditAndChange)
{
    using kd::dialogs::Button;
    sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, LIMITE) VALUES "
                       "('000007', 'MARIA', 1, 500)"));
    sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, LIMITE) VALUES "
                       "('000008', 'JOSE', 5, 0)"));
    // Of the limit of 500 this leaves 50.00 available, the figure expected once the customer is
    // filled in.
    addInstalment(key.codigo, 450, today.addDays(10));
    QStringList authorised;
    kd::receivables::Tfrmcontasreceber_ficha entry(
        *m_modulo, [&](const QString &funcao, int nivel) {
            authorised << funcao + QStringLiteral("/") + QString::number(nivel);
            return true;
        });
    entry.findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("7"));
    // The short code 7 is accepted for customer 000007, so leaving the field completes it before
    // the credit is worked out.
    entry.customerLeft();
    EXPECT_EQ(entry.findChild<QLabel *>(QStringLiteral("ldisponivel"))->text(),
              QStringLiteral("50,00"));
    entry.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(100);
    // The entry of 100 exceeds the 50.00 available. Yes goes on in spite of the warning, and the
    // authorisation that follows is asked with level 3; Ok answers the second message.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    ASSERT_TRUE(entry.gravar());
    ASSERT_GE(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls().at(0).text.contains(QStringLiteral("R$ 50,00  <---")));
    EXPECT_EQ(authorised, QStringList{QStringLiteral("Liberar venda/3")});
    EXPECT_TRUE(entry.lastCode().endsWith(QStringLiteral("/INC")));
    EXPECT_EQ(instalment(entry.lastCode()), QStringLiteral("1|100.00|0.00|-"));

    // A customer in the SPC gets nothing.
    const int before = committed(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt();
    // SITUACAO 5 stands for this block. customerLeft is not called this time, so the refusal comes
    // from gravar itself, and not from leaving the field.
    entry.findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("000008"));
    entry.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(10);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(entry.gravar());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000049")).toInt(), before);

    // Change of the value sets both amounts.
    sql(QStringLiteral(
            "UPDATE C000049 SET VALOR_ORIGINAL = 100, VALOR_ATUAL = 100 WHERE CODIGO = ?"),
        {key.codigo});
    kd::receivables::Tfrmcontasreceber_alterar change(*m_modulo, key);
    change.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(120);
    ASSERT_TRUE(change.gravar());
    // Both amounts are joined in one text so that a single comparison shows whether one of them
    // was left at 100.00.
    EXPECT_EQ(committed(QStringLiteral("SELECT CAST(VALOR_ORIGINAL AS DECIMAL(15,2)) || '|' || "
                                       "CAST(VALOR_ATUAL AS DECIMAL(15,2)) FROM C000049 WHERE "
                                       "CODIGO = ?"),
                        {key.codigo})
                  .toString(),
              QStringLiteral("120.00|120.00"));

    // A received row is refused by the list before the window opens.
    sql(QStringLiteral("UPDATE C000049 SET SITUACAO = 2 WHERE CODIGO = ?"), {key.codigo});
    auto w = open();
    // Received rows are not in the list of open ones, so another entry of the combo is chosen and
    // the row is then searched for by its code.
    w->findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(3);
    w->filtrar();
    auto *grid = w->findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
    for (int i = 0; i < w->list().rows().size(); ++i)
        if (w->list().rows()[i].row.codigo == key.codigo)
            grid->setCurrentIndex(grid->model()->index(i, 0));
    const int calls = int(m_script.calls().size());
    m_script.answer(Button::Ok);
    w->alterar();
    ASSERT_EQ(m_script.calls().size(), calls + 1);
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Esta conta não está em aberto! Impossível alterar."));
}

// Dates are typed by the clerk: an impossible or a missing one is refused by its caption, the
// box keeps what was typed, and neither a new instalment nor a change is stored.
TEST_F(ReceivablesWindowTest, ManualEntryAndChangeRefuseImpossibleOrMissingDates)
{
    using kd::dialogs::Button;
    sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, LIMITE) VALUES "
                       "('000007', 'MARIA', 1, 5000)"));
    addInstalment(key.codigo, 80, today.addDays(10));
    struct Case
    {
        const char *box;
        const char *typed;
        const char *refusal;
    };
    // The texts cover a day that does not exist, an empty box and a year with five digits. An
    // invalid date is matched by the caption of its box, a missing one by the whole sentence.
    const Case cases[] = {
        {"edata_vencimento", "31/02/2027", "\"Vencimento:\""},
        {"edata_vencimento", "", "Informe a data em \"Vencimento:\"!"},
        {"edata_emissao", "28/12/20262", "\"Emissão:\""},
    };
    const QString stored = QStringLiteral("SELECT COUNT(*) FROM C000049");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = committed(stored).toInt();
        // The supervisor says yes to everything and the limit of 5000 is far above the amounts, so
        // a refusal can come from the date alone.
        kd::receivables::Tfrmcontasreceber_ficha entry(*m_modulo,
                                                       [](const QString &, int) { return true; });
        entry.findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("7"));
        entry.customerLeft();
        entry.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(100);
        auto *box = entry.findChild<kd::ui::DateBox *>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        // Set directly, without key presses, so the text reaches the check exactly as written,
        // even where typing would have shaped it.
        box->setText(QString::fromLatin1(c.typed));
        m_script.clear();
        m_script.answer(Button::Ok);
        EXPECT_FALSE(entry.gravar());
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_TRUE(m_script.calls().at(0).text.contains(QString::fromUtf8(c.refusal)))
            << m_script.calls().at(0).text.toStdString();
        EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(committed(stored).toInt(), before);

        // The change window names its date boxes as the entry window does, so the same case serves
        // both.
        kd::receivables::Tfrmcontasreceber_alterar change(*m_modulo, key);
        change.findChild<kd::ui::DateBox *>(QString::fromLatin1(c.box))
            ->setText(QString::fromLatin1(c.typed));
        change.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(95);
        m_script.clear();
        m_script.answer(Button::Ok);
        EXPECT_FALSE(change.gravar());
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_TRUE(m_script.calls().at(0).text.contains(QString::fromUtf8(c.refusal)));
        // The value was raised to 95 along with the bad date; the stored 80.00 shows that the
        // window does not save one field without the other.
        EXPECT_EQ(instalment(key.codigo), QStringLiteral("1|80.00|0.00|-"));
    }
}

TEST_F(ReceivablesWindowTest, ProductsTabOwnNumberAndCustomerLookUp)
{
    sql(QStringLiteral(
        "INSERT INTO C000007 (CODIGO, NOME, SITUACAO) VALUES ('000007', 'MARIA', 1)"));
    sql(QStringLiteral(
        "INSERT INTO C000007 (CODIGO, NOME, SITUACAO) VALUES ('000008', 'JOSE', 1)"));
    addInstalment(key.codigo, 100, today);
    kd::testing::product(QStringLiteral("000001"), QStringLiteral("CANETA AZUL"))
        .insert(m_modulo->Conexao);
    // The cells are the movement's code, its kind and the customer. The three rows belong to the
    // same sale, so the products tab has to filter by kind and customer as well as by sale.
    const char *const moves[][3] = {{"0000000001", "2", "000007"},  // sold: shown
                                    {"0000000002", "1", "000007"},  // another movement
                                    {"0000000003", "2", "000008"}}; // another customer
    for (const auto &m : moves)
        kd::testing::movement(QString::fromLatin1(m[0]), QStringLiteral("000001"),
                              QString::fromLatin1(m[1]).toInt(), 2)
            .set(QStringLiteral("CODNOTA"), QStringLiteral("000123"))
            .set(QStringLiteral("UNITARIO"), 1.5)
            .set(QStringLiteral("TOTAL"), 3)
            .set(QStringLiteral("CODCLIENTE"), QString::fromLatin1(m[2]))
            .insert(m_modulo->Conexao);
    sql(QStringLiteral("INSERT INTO C000053 (CODSERVICO, SERVICO, CODOS, CODCLIENTE, QTDE, "
                       "UNITARIO, TOTAL) VALUES ('000009', 'MONTAGEM', '000123', '000007', 1, 10, "
                       "10)"));

    // Declared before the window, so it is destroyed after it; the window holds a pointer to it.
    kd::ui::FormRegistry registry;
    // The factory writes the two return fields that the caller reads after the look-up, the code
    // and the name, and hands over an empty dialog.
    registry.add(QStringLiteral("Tfrmxloc_cliente"), [this](QWidget *owner) {
        m_modulo->loc_retorno1 = QStringLiteral("000008");
        m_modulo->loc_retorno2 = QStringLiteral("JOSE");
        return new QDialog(owner);
    });
    // Replaces the modal loop: the dialog is not shown and counts as accepted, so the test does
    // not have to close it.
    registry.setModalRunner([](QDialog &) { return int(QDialog::Accepted); });
    forms = &registry;
    grant = false;
    auto w = open();
    auto *grid = w->findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // F9 fills and opens the tab for the current row, which is why the row is chosen first.
    QTest::keyClick(w.get(), Qt::Key_F9);
    auto *products = w->findChild<QTableWidget *>(QStringLiteral("grid_produtos"));
    auto *services = w->findChild<QTableWidget *>(QStringLiteral("grid_servicos"));
    EXPECT_EQ(w->findChild<QTabWidget *>(QStringLiteral("tabs"))->currentIndex(), 2);
    ASSERT_EQ(products->rowCount(), 1);
    EXPECT_EQ(products->item(0, 1)->text(), QStringLiteral("CANETA AZUL"));
    EXPECT_EQ(products->item(0, 4)->text(), QStringLiteral("3,00"));
    ASSERT_EQ(services->rowCount(), 1);
    EXPECT_EQ(services->item(0, 1)->text(), QStringLiteral("MONTAGEM"));

    // The own number: refused, nothing is asked; granted once, then typed twice.
    auto *number = w->findChild<QLabel *>(QStringLiteral("lnossonumero"));
    const auto stored = [this] {
        return committed(QStringLiteral("SELECT NOSSONUMERO FROM C000049 WHERE CODIGO = ?"),
                         {key.codigo})
            .toString();
    };
    // With the authorisation refused, the click must not reach the question for the number, and
    // the column stays empty.
    QTest::mouseClick(number, Qt::LeftButton);
    EXPECT_TRUE(m_script.calls().isEmpty());
    EXPECT_EQ(stored(), QString());
    grant = true;
    m_script.answerText(QStringLiteral("4711"));
    QTest::mouseClick(number, Qt::LeftButton);
    EXPECT_EQ(stored(), QStringLiteral("4711"));
    EXPECT_EQ(number->text(), QStringLiteral("4711"));
    EXPECT_EQ(number->palette().color(QPalette::Window), kd::ui::focusColor());
    // The second change is made without another authorisation. The list of requests below has two
    // entries, the refused one and the granted one, although the label was clicked three times.
    m_script.answerText(QStringLiteral("4712"));
    QTest::mouseClick(number, Qt::LeftButton);
    EXPECT_EQ(stored(), QStringLiteral("4712"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Alterar Boleto/3"),
                                  QStringLiteral("Alterar Boleto/3")}));
    // The edit of Maria's row found her row only.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE NOSSONUMERO IS NOT "
                                       "NULL"))
                  .toInt(),
              1);

    // Ctrl+L on the customer field opens the look-up and takes its answer.
    auto *customer = w->findChild<QLineEdit *>(QStringLiteral("edit1"));
    // The keys go to the field itself, while the Alt shortcuts further down go to the window.
    QTest::keyClick(customer, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(customer->text(), QStringLiteral("JOSE"));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("Edit3"))->text(),
              QStringLiteral("000008"));
    // JOSE has no instalments, so an empty list shows that the answer of the look-up was also used
    // as a filter.
    EXPECT_TRUE(w->list().rows().isEmpty());

    QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
    // focusWidget() gives the child that last took the focus inside the window, so the check does
    // not need the window to be the active one.
    EXPECT_EQ(w->focusWidget(), w->findChild<QLineEdit *>(QStringLiteral("edit4")));
    QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(w->focusWidget(), w->findChild<QLineEdit *>(QStringLiteral("edit2")));
    QTest::keyClick(w.get(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(w->focusWidget(), w->findChild<QComboBox *>(QStringLiteral("combo_ordena")));
}

// The customer-code box shows a whole code at the window's own size.
TEST_F(ReceivablesWindowTest, TheCustomerCodeBoxShowsTheWholeCode)
{
    auto w = open();
    auto *code = w->findChild<QLineEdit *>(QStringLiteral("edit1"));
    ASSERT_NE(code, nullptr);
    code->setText(QStringLiteral("000101"));
    // Lets the pending layout finish, since the width is not final before that.
    QApplication::processEvents();
    // Eight pixels more than the text itself are asked for, so the last digit does not sit at the
    // very edge.
    EXPECT_GE(code->contentsRect().width(),
              code->fontMetrics().horizontalAdvance(QStringLiteral("000101")) + 8);
}

// The figures under the grid, whole and in Brazilian form, for the rows listed: a person reads
// them at a shop screen's size with the customer's name in the search box.
TEST_F(ReceivablesWindowTest, TheTotalsUnderTheGridAreTheListsAndShowWhole)
{
    // One row to be stored. The amount still open is derived as valor less pago, so a case cannot
    // give three amounts that contradict each other.
    struct Instalment
    {
        const char *codigo;
        double valor;
        int dueInDays;
        double pago = 0;
    };
    struct Case
    {
        const char *name;
        std::vector<Instalment> rows;
        QStringList shown; // original, pago, subtotal, juros, total
    };
    // The first three figures are sums over the rows, and the total adds the interest: 140.00 plus
    // 5.96 is 145.96. In the last case 1,234,577.89 less 234,567.89 leaves 1,000,010.00, the
    // widest texts that the labels have to hold.
    const std::vector<Case> cases{
        {"one row", {{"000123/01", 150.00, 30}}, {"150,00", "0,00", "150,00", "0,00", "150,00"}},
        {"three rows",
         {{"000123/01", 150.00, 30}, {"000123/02", 249.90, 60}, {"000123/03", 1000.01, 90}},
         {"1.399,91", "0,00", "1.399,91", "0,00", "1.399,91"}},
        {"one late with interest",
         {{"000123/01", 100.00, -12}, {"000123/02", 40.00, 0}},
         {"140,00", "0,00", "140,00", "5,96", "145,96"}},
        {"part paid, millions",
         {{"000123/01", 1234567.89, 30, 234567.89}, {"000123/02", 10.00, 60}},
         {"1.234.577,89", "234.567,89", "1.000.010,00", "0,00", "1.000.010,00"}},
    };
    const QString name = QStringLiteral("MARIA APARECIDA DA CONCEICAO DOS SANTOS");
    sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, LIMITE, CPF) "
                       "VALUES ('000007', ?, 1, 25000, '123.456.789-09')"),
        {name});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same codes, and the window must also open on an empty list, so the
        // table is cleared before open().
        sql(QStringLiteral("DELETE FROM C000049"));
        // Opened on an empty list, its figures at zero; the rows come while it is open.
        auto w = open();
        w->resize(1366, 768 - 40 - 30);
        QApplication::processEvents();
        for (const Instalment &i : c.rows) {
            const QString codigo = QString::fromLatin1(i.codigo);
            kd::testing::instalment(codigo, QStringLiteral("000007"), i.valor)
                .set(QStringLiteral("CODVENDA"), QStringLiteral("000123"))
                .set(QStringLiteral("DATA_EMISSAO"), today.addDays(-30).startOfDay())
                .due(today.addDays(i.dueInDays))
                .set(QStringLiteral("DOCUMENTO"), codigo)
                .set(QStringLiteral("TIPO"), QStringLiteral("CARTEIRA"))
                .set(QStringLiteral("VALOR_PAGO"), i.pago)
                .set(QStringLiteral("VALOR_ATUAL"), i.valor - i.pago)
                .insert(m_modulo->Conexao);
        }
        auto *search = w->findChild<QLineEdit *>(QStringLiteral("edit1"));
        search->setFocus();
        // The box starts with an asterisk; without the selection the typed code would be added to
        // it and searched for as a name.
        search->selectAll();
        QTest::keyClicks(search, QStringLiteral("000007"));
        QTest::keyClick(search, Qt::Key_Return);
        ASSERT_EQ(w->list().rows().size(), qsizetype(c.rows.size()));
        // Whole at once, before the window lays itself out again for the new texts.
        const char *labels[] = {"roriginal", "rpago", "rsubtotal", "rjuros", "rtotal"};
        for (int n = 0; n < 5; ++n) {
            SCOPED_TRACE(labels[n]);
            auto *l = w->findChild<QLabel *>(QString::fromLatin1(labels[n]));
            EXPECT_EQ(l->text(), c.shown[n]);
            // A QLabel cuts off text that is wider than itself, and text() would still return the
            // whole figure. Comparing widths finds the cut that the text comparison misses.
            EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()));
            // The position is translated into window coordinates, so a label that is wide enough
            // but pushed out of the window is found as well.
            EXPECT_TRUE(w->rect().contains(QRect(l->mapTo(w.get(), QPoint(0, 0)), l->size())));
        }
        QApplication::processEvents();
        // After the search the box holds the customer's name in place of the typed code, and this
        // long name has to fit too.
        ASSERT_EQ(search->text(), name);
        EXPECT_GE(search->contentsRect().width(), search->fontMetrics().horizontalAdvance(name));
        for (const char *shown : {"ltipo", "lcpf", "llimite"}) {
            SCOPED_TRACE(shown);
            auto *l = w->findChild<QLabel *>(QString::fromLatin1(shown));
            EXPECT_FALSE(l->text().isEmpty());
            EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()));
        }
        // Saves a picture for each case when the environment variable names a folder; spaces in
        // the case name become hyphens in the file name. Without the variable nothing is written.
        if (const QString screens = qEnvironmentVariable("KARDOMIR_SCREENS"); !screens.isEmpty())
            w->grab().save(screens
                           + QStringLiteral("/receivables-totals-%1.png")
                                 .arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
    }
}

// Typed after the "*" the list leaves in the box, a code is longer than any code: it is
// looked for as a name, and not finding one says so instead of failing the search.
TEST_F(ReceivablesWindowTest, ATypedTextLongerThanACodeIsSearchedAsAName)
{
    sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO) VALUES ('000007', 'MARIA', "
                       "1)"));
    auto w = open();
    auto *search = w->findChild<QLineEdit *>(QStringLiteral("edit1"));
    ASSERT_EQ(search->text(), QStringLiteral("*"));
    search->setFocus();
    // Puts the cursor at the end without selecting, so the text becomes "*000007", seven
    // characters where a code has six.
    search->end(false);
    QTest::keyClicks(search, QStringLiteral("000007"));
    m_script.answer(kd::dialogs::Button::Ok);
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral("Cliente não encontrado!"));

    // The same length without the asterisk: seven digits look like a code but are too long for
    // one.
    search->selectAll();
    QTest::keyClicks(search, QStringLiteral("1234567"));
    m_script.answer(kd::dialogs::Button::Ok);
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls().at(1).text, QStringLiteral("Cliente não encontrado!"));
}

// "Cedente:" of the change window: a billing configuration's description gives the
// instalment its CODCEDENTE, an empty box clears it and an unknown one is refused and emptied.
TEST_F(ReceivablesWindowTest, TheChangeWindowsCedenteSetsOrClearsTheBillingAccount)
{
    // The branch shown in the change window comes from here, through the account number 40123 that
    // the billing configuration below refers to.
    sql(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, AGENCIA) VALUES "
                       "('000071', '40123', '004', '0031')"));
    sql(QStringLiteral("INSERT INTO C000064 (CODIGO, DESCRICAO, CODCONTA) VALUES "
                       "('000071', 'BNB BELEM', '40123')"));
    // Its account number has no row in C000041; the description is accepted all the same.
    sql(QStringLiteral("INSERT INTO C000064 (CODIGO, DESCRICAO, CODCONTA) VALUES "
                       "('000072', 'BASA SANTAREM', '8811')"));
    const InstalmentKey key{QStringLiteral("000777/01"), QStringLiteral("000007"),
                            QStringLiteral("000123")};
    addInstalment(key.codigo, 80, today);
    struct Case
    {
        const char *typed;
        const char *stored;
        const char *message;
    };
    // The second text is in small letters and still finds BASA SANTAREM, so the comparison does
    // not depend on the case of the letters.
    const Case cases[] = {{"BNB BELEM", "000071", nullptr},
                          {"basa santarem", "000072", nullptr},
                          {"", "", nullptr},
                          {"CAIXA ECONOMICA", "", "Cedente não encontrado!"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Starting again from 000071 makes the cleared cases meaningful: an empty column
        // afterwards was emptied by this save.
        sql(QStringLiteral("UPDATE C000049 SET CODCEDENTE = '000071' WHERE CODIGO = ?"),
            {key.codigo});
        kd::receivables::Tfrmcontasreceber_alterar change(*m_modulo, key);
        change.show();
        auto *cedente = change.findChild<QComboBox *>(QStringLiteral("ecedente"));
        ASSERT_NE(cedente, nullptr);
        EXPECT_EQ(cedente->currentText(), QStringLiteral("BNB BELEM"));
        EXPECT_EQ(change.findChild<QLabel *>(QStringLiteral("lagencia"))->text(),
                  QStringLiteral("0031"));
        // The old description is removed first; for the case with no text nothing is typed
        // afterwards, and the box stays empty.
        cedente->lineEdit()->selectAll();
        cedente->lineEdit()->del();
        QTest::keyClicks(cedente->lineEdit(), QString::fromUtf8(c.typed));
        const qsizetype before = m_script.calls().size();
        if (c.message)
            m_script.answer(kd::dialogs::Button::Ok);
        // Returns true for a known description and for an empty box, and false after the message
        // for an unknown one.
        EXPECT_EQ(change.cedenteSaiu(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(m_script.calls().size(), before + 1);
            EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.message));
            EXPECT_TRUE(cedente->currentText().isEmpty());
        }
        // Saving works after the refusal too. The box was emptied, so the unknown text ends as a
        // cleared CODCEDENTE, the same as an empty box.
        ASSERT_TRUE(change.gravar());
        EXPECT_EQ(committed(QStringLiteral("SELECT COALESCE(CODCEDENTE, '') FROM C000049 "
                                           "WHERE CODIGO = ?"),
                            {key.codigo})
                      .toString()
                      .trimmed(),
                  QString::fromLatin1(c.stored));
    }
}
