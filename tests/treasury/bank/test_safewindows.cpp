/*
 * Drives the safe window, its report and the transfer window against a test database and checks
 * the sums, texts and table rows that come out. The fixture seeds one bank and one account holding
 * 500, and the tests on the safe add their own movements before they read a window. Controls are
 * filled in directly and the window's action method is then called. Message boxes take their
 * answers from a script, so an answer has to be queued before the call that shows the message.
 */
#include "treasury/bank/tfrm_cofre.h"
#include "treasury/bank/tfrm_cofre_rel.h"
#include "treasury/bank/tfrm_transferencia.h"

#include "bankfixture.h"
#include "platform/report/report.h"
#include "registers/lookups/reportwindow.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>

using namespace kd::bank;
using kd::dialogs::Button;

namespace {

// Log lines are dropped, authorisation is granted for whatever is asked and no form is opened, so
// no result here depends on a user's rights.
class SafeServices : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return true; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

class SafeWindowsTest : public kd::testing::BankWorkstation
{
protected:
    void SetUp() override
    {
        BankWorkstation::SetUp();
        addBank(QStringLiteral("001"), QStringLiteral("BANCO DO BRASIL"));
        addBankAccount(QStringLiteral("000001"), QStringLiteral("12345-6"), 500);
    }

    // VALOR is stored with the sign given, so a caller passes money out as a negative amount. The
    // bound values follow the column list, where the amount comes before the kind, and not the
    // parameter order. The kind also ends the movement text, which lets a test look for a single
    // row.
    void safeRow(const QString &code, const QDateTime &when, const QString &kind, double valor)
    {
        exec(QStringLiteral(
                 "INSERT INTO C000138 (CODIGO, DATA, CODCAIXA, CODOPERACAO, VALOR, TIPO, "
                 "TIPO_MOVIMENTACAO) VALUES (?, ?, 'CR', '000001', ?, ?, ?)"),
             {code, when, valor, kind, QStringLiteral("Movimento ") + kind});
    }

    SafeServices m_reports;
};

} // namespace

TEST_F(SafeWindowsTest, TheFilterSumsEachKindOfThePeriodUpToItsLastEvening)
{
    const QDate day(2026, 3, 10);
    safeRow(QStringLiteral("000001"), QDateTime(day, QTime(9, 0)), QStringLiteral("1"), 100);
    safeRow(QStringLiteral("000002"), QDateTime(day, QTime(10, 0)), QStringLiteral("2"), 50);
    safeRow(QStringLiteral("000003"), QDateTime(day, QTime(11, 0)), QStringLiteral("3"), -30);
    safeRow(QStringLiteral("000004"), QDateTime(day, QTime(18, 30)), QStringLiteral("5"), -20);
    safeRow(QStringLiteral("000005"), QDateTime(day.addDays(1), QTime(8, 0)), QStringLiteral("4"),
            70);

    TFrm_Cofre w(*m_modulo, m_reports);
    w.FormShow();
    // Before a period is chosen the total takes in both days: 100 + 50 - 30 - 20 + 70 = 170.
    EXPECT_EQ(w.box("edt_saldo_total")->text(), QStringLiteral("170,00"));
    w.dt_inicial()->setDate(day);
    w.dt_final()->setDate(day);
    w.filtrar();
    // Kinds 1 and 2 make 100 + 50 = 150 in, kinds 3 and 5 make -30 - 20 = -50 out, which leaves
    // 100. The 18:30 row counts, so the final date has to reach to the end of its day and not stop
    // at midnight.
    EXPECT_EQ(w.box("edt_entradas")->text(), QStringLiteral("150,00"));
    EXPECT_EQ(w.box("edt_saidas")->text(), QStringLiteral("-50,00"));
    EXPECT_EQ(w.box("edt_saldo")->text(), QStringLiteral("100,00"));
    EXPECT_EQ(w.box("edt_saidas_diversas")->text(), QStringLiteral("-20,00"));
    // Kind 4 falls on the next day, and a kind without rows leaves its box empty rather than at
    // 0,00.
    EXPECT_EQ(w.box("edt_entradas_diversas")->text(), QString());

    w.dt_inicial()->setDate(QDate(2025, 1, 1));
    w.dt_final()->setDate(QDate(2025, 1, 2));
    w.filtrar();
    EXPECT_EQ(w.box("edt_vendas")->text(), QString());
    EXPECT_EQ(w.box("edt_saldo")->text(), QStringLiteral("0,00"));
}

TEST_F(SafeWindowsTest, TheSafeReportListsThePeriodWithItsTotal)
{
    const QDate day(2026, 3, 10);
    safeRow(QStringLiteral("000001"), QDateTime(day, QTime(9, 0)), QStringLiteral("1"), 100);
    safeRow(QStringLiteral("000002"), QDateTime(day, QTime(19, 0)), QStringLiteral("3"), -30.25);
    safeRow(QStringLiteral("000003"), QDateTime(day.addDays(1), QTime(8, 0)), QStringLiteral("4"),
            70);
    Tfrm_cofre_rel report(*m_modulo, m_reports);
    report.dt_inicial()->setDate(day);
    report.dt_final()->setDate(day);
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                               .arg(QString::fromLatin1(info->test_suite_name()),
                                    QString::fromLatin1(info->name()));
    QDir().mkpath(folder);
    const QString pdf = folder + QStringLiteral("/cofre.pdf");
    // Exports the report where the preview would be shown. ASSERT_TRUE leaves just the lambda, so
    // a failed export does not end the test at this point.
    report.setPreviewRunner([&pdf](kd::report::Report &r) {
        ASSERT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        EXPECT_EQ(r.warnings(), QStringList());
    });
    ASSERT_TRUE(report.visualizar());
    QProcess text;
    // The final "-" sends the text to standard output, and -layout keeps a label and its amount on
    // one line, which the Total pattern relies on.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Relátorio COFRE"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Periodo: 10/03/2026 até 10/03/2026")));
    EXPECT_TRUE(out.contains(QStringLiteral("-30,25")));
    EXPECT_FALSE(out.contains(QStringLiteral("Movimento 4")));
    // 100 - 30,25 = 69,75; with the next day's 70 it would be 139,75.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total:\\s+69,75")).match(out).hasMatch())
        << out.toStdString();
}

TEST_F(SafeWindowsTest, TheTransferWindowMovesMoneyOnlyWithBothSidesChosen)
{
    Tfrm_transferencia w(*m_modulo);
    m_script.answer(Button::Ok);
    EXPECT_TRUE(w.finalizar().isEmpty());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Digite um valor para Tranferencia"));

    w.edit_Valor_origem()->setText(QStringLiteral("200,00"));
    w.rb_cofre_origem()->setChecked(true);
    w.rb_cofre_dest()->setChecked(true);
    // Safe to safe is refused without a message: no answer is queued and the count of calls stays
    // at one.
    EXPECT_TRUE(w.finalizar().isEmpty());
    EXPECT_EQ(m_script.calls().size(), 1);

    // An account side whose account was never looked up.
    w.rb_conta_origem()->setChecked(true);
    m_script.answer(Button::Ok);
    EXPECT_TRUE(w.finalizar().isEmpty());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Escolha a Conta Origem!"));
    EXPECT_EQ(rows(QStringLiteral("C000141")), 0);

    // The flag picks the origin side. The account falls from 500 to 300, and the safe gains one
    // row of kind 4 with the same 200, tied to the transfer by its code.
    w.setAccount(true, QStringLiteral("000001"));
    m_script.answer(Button::Ok);
    const QString code = w.finalizar();
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Tranferencia N°: ") + code
                                                + QStringLiteral(" concluida com Sucesso! "));
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 300);
    EXPECT_EQ(safeRows(),
              QStringList{"Trasnferencia|" + code + "/TF|200|4|Ent. Tranferencia N°: " + code});
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
}
