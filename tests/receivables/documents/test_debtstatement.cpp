/*
 * Checks a customer's debt statement at two levels. The first test fills the data by hand, turns
 * it into printer bytes and compares them with a stored reference. The window tests click bextrato
 * on the receivables list, drive the statement window from a handler registered before the click,
 * and read back what was sent to a printer port that is really a file. Dialog answers are queued
 * in m_script before the call that asks for them.
 */
#include "receivables/documents/debtstatement.h"

#include "documentsworkstation.h"
#include "receivables/documents/tfrmcontasreceber_impressao.h"
#include "support/golden.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QPushButton>

using kd::receivables::documents::DebtStatement;
using kd::receivables::documents::Tfrmcontasreceber_impressao;

namespace {

QString artifacts(const QString &test)
{
    return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + test;
}

} // namespace

TEST(DebtStatementTest, TwoRowsMatchTheGoldenBytes)
{
    DebtStatement s;
    s.fantasia = QStringLiteral("LOJA DO ZÉ");
    s.endereco = QStringLiteral("RUA DAS FLORES, 100");
    s.cidade = QStringLiteral("CAMPINAS");
    s.cep = QStringLiteral("13010-000");
    s.telefone = QStringLiteral("(19) 3232-1000");
    s.codigo = QStringLiteral("7");
    s.nome = QStringLiteral("MARIA APARECIDA DE SOUZA CONCEIÇÃO");
    s.cpf = QStringLiteral("123.456.789-09");
    s.rg = QStringLiteral("12.345.678-9");
    s.emissao = QDate(2026, 3, 15);
    // The days in each row count from its due date to emissao: 9 February to 15 March is 34 days,
    // and 11 March to 15 March is 4.
    s.feedLines = 3;
    s.lines = {{QDate(2026, 1, 10), QDate(2026, 2, 9), 34, 1105.96},
               {QDate(2026, 1, 10), QDate(2026, 3, 11), 4, 50.00}};
    const QByteArray bytes = debtStatementDocument(s).bytes();
    // An empty string from compareWithGolden means the bytes match; otherwise the returned text
    // shows up in the failure message.
    EXPECT_EQ(kd::testing::compareWithGolden(
                  QStringLiteral(KARDOMIR_FIXTURES "/receivables/extrato-duas-contas.prn"), bytes,
                  artifacts(QStringLiteral("DebtStatementTwoRows"))),
              QString());
    EXPECT_FALSE(bytes.contains("\x1B\x6D")); // no cut
}

namespace {

// Window tests run against two unmarked instalments of one customer, with the printer port pointed
// at a file that printed() reads.
class DebtStatementWindowTest : public kd::testing::DocumentsWorkstation
{
protected:
    void SetUp() override
    {
        DocumentsWorkstation::SetUp();
        m_modulo->emitente_fantasia = QStringLiteral("LOJA");
        m_printer = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/DebtStatementWindow");
        // The folder has to exist before printing, because opening a file for writing does not
        // create missing directories. m_printer holds the folder up to here and the full file name
        // afterwards.
        QDir().mkpath(m_printer);
        m_printer += QStringLiteral("/printer.prn");
        // Output left by an earlier run would otherwise satisfy the contains() checks, or break
        // the test that expects nothing to be printed.
        QFile::remove(m_printer);
        m_modulo->porta_impressora = m_printer;
        // The 2 in BOBINA_SUBIRPAPEL gives the two feed lines that close the printed statement.
        sql(QStringLiteral("UPDATE C000001 SET BOBINA_SUBIRPAPEL = 2, EXTRATO_TIPONOTA = 0"));
        // One instalment is 12 days overdue and the other falls due tomorrow, so only the first
        // can carry late charges.
        addInstalment(QStringLiteral("000123/01"), 100, today.addDays(-12));
        addInstalment(QStringLiteral("000123/02"), 50, today.addDays(1));
    }

    // Gives an empty array when the file cannot be opened, so a statement that was never printed
    // reads as empty.
    QByteArray printed()
    {
        QFile f(m_printer);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString m_printer;
};

} // namespace

TEST_F(DebtStatementWindowTest, OnlyMarkedWithNothingMarkedPrintsTheHeadingAndZero)
{
    auto receivables = openReceivables();
    whenOpened<Tfrmcontasreceber_impressao>([this](Tfrmcontasreceber_impressao &w) {
        // Yes limits the statement to marked rows. Neither instalment is marked, so the total is
        // 0,00 although 150,00 is outstanding.
        m_script.answer(kd::dialogs::Button::Yes);
        EXPECT_TRUE(w.imprimir());
    });
    receivables->findChild<QPushButton *>(QStringLiteral("bextrato"))->click();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text,
              QStringLiteral("Deseja imprimir apenas as contas marcadas?"));
    const QByteArray bytes = printed();
    EXPECT_TRUE(bytes.contains("EXTRATO DE DEBITO"));
    EXPECT_TRUE(bytes.contains("Cliente...: 000007 MARIA DA SILVA"));
    EXPECT_TRUE(bytes.contains("DT.COMPRA     VENCIMENTO      DIAS    VALOR - R$"));
    EXPECT_TRUE(bytes.contains("TOTAL DO CLIENTE...................:        0,00\r\n"));
    // The trailing spaces tie the date to a column of a row, not to just any mention of today.
    EXPECT_FALSE(
        bytes.contains(today.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + "     "));
    // Two feed lines of the condensed prefix alone close it.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x0F\x1B\x48\x14\r\n\x0F\x1B\x48\x14\r\n")));
}

TEST_F(DebtStatementWindowTest, NoPrintsEveryRowOfTheCustomer)
{
    auto receivables = openReceivables();
    whenOpened<Tfrmcontasreceber_impressao>([this](Tfrmcontasreceber_impressao &w) {
        m_script.answer(kd::dialogs::Button::No);
        EXPECT_TRUE(w.imprimir());
    });
    receivables->findChild<QPushButton *>(QStringLiteral("bextrato"))->click();
    // The overdue 100,00 has grown to 105,96 and the 50,00 due tomorrow is unchanged, which makes
    // 155,96.
    EXPECT_TRUE(printed().contains("TOTAL DO CLIENTE...................:      155,96\r\n"));
}

TEST_F(DebtStatementWindowTest, TheListOfEveryCustomerIsRefused)
{
    // With "*" the list is not tied to one customer. The refusal comes straight from the click, so
    // its Ok is queued before clicking and the handler only records whether the statement window
    // appeared.
    auto receivables = openReceivables(QStringLiteral("*"));
    bool opened = false;
    whenOpened<Tfrmcontasreceber_impressao>(
        [&opened](Tfrmcontasreceber_impressao &) { opened = true; });
    m_script.answer(kd::dialogs::Button::Ok);
    receivables->findChild<QPushButton *>(QStringLiteral("bextrato"))->click();
    EXPECT_FALSE(opened);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text,
              QStringLiteral("Informe o cliente para imprimir o extrato!"));
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(DebtStatementWindowTest, APrinterThatCannotBeOpenedIsReportedAndTheWindowStays)
{
    m_modulo->porta_impressora = QStringLiteral("/nonexistent-folder/printer.prn");
    auto receivables = openReceivables();
    whenOpened<Tfrmcontasreceber_impressao>([this](Tfrmcontasreceber_impressao &w) {
        // Answers are used in the order they are queued: No for the question about marked rows,
        // then Ok for the error message, which is the last call recorded.
        m_script.answer(kd::dialogs::Button::No);
        m_script.answer(kd::dialogs::Button::Ok);
        EXPECT_FALSE(w.imprimir());
        // Fails only if the window has hidden itself with a nonzero result such as
        // QDialog::Accepted.
        EXPECT_TRUE(w.isVisible() || w.result() == 0);
        EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("/nonexistent-folder")));
        // After a failed print the test closes the window itself, which the tests that print
        // successfully do not need to do.
        w.reject();
    });
    receivables->findChild<QPushButton *>(QStringLiteral("bextrato"))->click();
}
