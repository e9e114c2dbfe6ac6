/*
 * Runs the employee voucher windows against a test database: paying a voucher, listing and
 * inactivating vouchers, and printing reports. Each test fills a window's boxes as a person would,
 * queues the answer to the message box it expects in m_script, calls the window's action and then
 * checks the message, the rows of C000135 and the printed text. Rows are read back with
 * committed(), over a second connection, so a row the window wrote but did not commit does not
 * count. Previews are replaced by runners that export a PDF or count the call.
 */
#include "treasury/vouchers/employeevouchers.h"
#include "treasury/vouchers/tfrmvale.h"

#include "frame/datamodule.h"
#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "support/typeddates.h"
#include "treasury/recordingreportservices.h"
#include "treasury/treasuryworkstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>

using namespace kd::vouchers;
using kd::dialogs::Button;

namespace {

class VoucherTest : public kd::testing::TreasuryWorkstation
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the insert goes through the base class. The receipt
        // test looks for this CPF in the printed text.
        TreasuryWorkstation::SetUp();
        exec(QStringLiteral("INSERT INTO C000008 (CODIGO, NOME, CPF) VALUES ('000007', "
                            "'ANA SOUZA', '123.456.789-09')"));
    }

    // The entry form filled for Ana on the day; the receipt goes to `pdf` when given.
    std::unique_ptr<TfrmVale> entry(VoucherKind kind, const QString &amount,
                                    const QString &description, const QString &pdf = {})
    {
        auto w = std::make_unique<TfrmVale>(*m_modulo, m_services);
        w->edata()->setDate(m_day);
        w->setEmployee(QStringLiteral("000007"), QStringLiteral("ANA SOUZA"));
        // The enum value is used as the combo index, so the combo's items must stand in the order
        // of VoucherKind.
        w->combo_tipo()->setCurrentIndex(int(kind));
        w->evalor()->setText(amount);
        w->mdescricao()->setPlainText(description);
        // The runner is called after entry() has returned, so it holds its own copy of `pdf`. It
        // counts the preview before exporting, so tests that give no path can still check
        // m_previews. A failed ASSERT_TRUE leaves only this lambda; the test itself goes on.
        w->setPreviewRunner([pdf, this](kd::report::Report &report) {
            ++m_previews;
            if (!pdf.isEmpty()) {
                ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
            }
        });
        return w;
    }

    // The voucher's row as one string, so a single comparison covers five columns. The cast fixes
    // two decimals, so 200 reads "200.00". A NULL in one of the columns makes the whole
    // concatenation NULL, and the comparison fails.
    QString stored(const QString &code)
    {
        return committed(QStringLiteral("SELECT TIPO || '|' || DESCRICAO || '|' || "
                                        "CAST(VALOR AS NUMERIC(15,2)) || '|' || ATIVO || '|' || "
                                        "CODFUNC FROM C000135 WHERE CODIGO = ?"),
                         {code})
            .toString();
    }

    // Counts active and inactive rows alike.
    int vouchers() { return committed(QStringLiteral("SELECT COUNT(*) FROM C000135")).toInt(); }

    // A fixed day, because the tests compare printed dates such as "15/06/2026" literally.
    const QDate m_day{2026, 6, 15};
    kd::testing::RecordingReportServices m_services;
    int m_previews = 0;
};

} // namespace

TEST_F(VoucherTest, EachKindIsStoredWithItsSuffixAndItsSignedReceipt)
{
    const QString folder = kd::testing::testArtifactFolder();
    struct Case
    {
        VoucherKind kind;
        const char *amount;
        const char *suffix;
        const char *row;
    };
    // The amounts cover a plain value, a thousands point and a whole number without decimals. The
    // stored description is the kind's stored name put before the typed text: "almoço" paid as
    // Vale becomes "Vale almoço".
    const Case cases[] = {
        {VoucherKind::Vale, "50,00", "/VL", "Vale|Vale almoço|50.00|1|000007"},
        // Shown "Salário", stored without the accent.
        {VoucherKind::Salario, "1.500,00", "/SL", "Salario|Salario almoço|1500.00|1|000007"},
        {VoucherKind::Adiantamento, "200", "/ADS",
         "Adiantamento Salarial|Adiantamento Salarial almoço|200.00|1|000007"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix);
        // mid(1) drops the slash, which would otherwise be taken as a folder separator: "/VL"
        // gives "reciboVL.pdf".
        const QString pdf = folder + QStringLiteral("/recibo")
                            + QString::fromLatin1(c.suffix).mid(1) + QStringLiteral(".pdf");
        auto w = entry(c.kind, QString::fromUtf8(c.amount), QStringLiteral("almoço"), pdf);
        // The answer has to be queued before finalizar(), which shows its message before it
        // returns.
        m_script.answer(Button::Ok);
        ASSERT_TRUE(w->finalizar());
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Operação Concluída!"));
        const QString code = w->savedCode();
        // Six characters come before the suffix, so a "/VL" code has 9 characters and an "/ADS"
        // code has 10.
        EXPECT_TRUE(code.endsWith(QString::fromLatin1(c.suffix))
                    && code.size() == 6 + int(strlen(c.suffix)))
            << code.toStdString();
        EXPECT_EQ(stored(code), QString::fromUtf8(c.row));
        // Ready for the next payment; the description stays.
        EXPECT_TRUE(w->efuncionario()->text().isEmpty());
        EXPECT_EQ(w->combo_tipo()->currentIndex(), -1);
        EXPECT_TRUE(w->evalor()->text().isEmpty());
        EXPECT_EQ(w->mdescricao()->toPlainText(), QStringLiteral("almoço"));

        // simplified() turns line breaks and runs of spaces into one space, so a phrase is found
        // even where the page breaks it.
        const QString text = kd::testing::pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("1ª Via Funcionário"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2ª Via Empresa")));
        EXPECT_TRUE(text.contains(QStringLiteral("Operação: ") + code));
        EXPECT_TRUE(text.contains(QStringLiteral("CPF: 123.456.789-09")));
        EXPECT_TRUE(text.contains(QStringLiteral("no dia 15/06/2026")));
    }
    EXPECT_TRUE(kd::testing::pdfText(folder + QStringLiteral("/reciboVL.pdf"))
                    .simplified()
                    .contains(QStringLiteral("a quantia de: R$ 50,00")));
    EXPECT_EQ(m_previews, 3);
}

// "Data:" is typed: a payment is dated as typed without separators; an impossible, a
// five-digit or an empty date is refused by its caption, with no row and no receipt.
TEST_F(VoucherTest, APaymentIsDatedAsTypedOrRefusedByItsDate)
{
    for (const kd::testing::TypedDate &c : kd::testing::typedDatesAfterBlank()) {
        SCOPED_TRACE(c.typed);
        auto w = entry(VoucherKind::Vale, QStringLiteral("50,00"), QStringLiteral("almoço"));
        kd::testing::typeInto(w->edata(), QString::fromLatin1(c.typed));
        // Earlier cases of the loop leave their rows and previews behind, so a refusal is checked
        // against counts taken just before the call, not against zero.
        const int before = vouchers();
        const int previews = m_previews;
        // Both outcomes show a message, so an Ok is queued whether the date is accepted or
        // refused.
        m_script.answer(Button::Ok);
        EXPECT_EQ(w->finalizar(), c.read.isValid());
        if (!c.read.isValid()) {
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("\"Data:\"")))
                << m_script.calls().last().text.toStdString();
            // The refused text stays in the box as it was typed.
            EXPECT_EQ(w->edata()->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(vouchers(), before);
            EXPECT_EQ(m_previews, previews);
            continue;
        }
        EXPECT_EQ(committed(QStringLiteral("SELECT CAST(DATA_EMISSAO AS DATE) FROM C000135 "
                                           "WHERE CODIGO = ?"),
                            {w->savedCode()})
                      .toDate(),
                  c.read);
    }
}

// Each case spoils one thing in an otherwise complete form, so the message can only come from that
// one.
TEST_F(VoucherTest, ARefusedPaymentWritesNothing)
{
    struct Case
    {
        const char *name;
        bool employee;
        // An int rather than a VoucherKind, because -1 stands for no kind chosen.
        int kind;
        const char *amount;
        const char *message; // empty: nothing is said
    };
    const Case cases[] = {
        {"no employee", false, int(VoucherKind::Vale), "50,00", "Selecione o Funcionário!"},
        {"no value", true, int(VoucherKind::Vale), "", "O valor está zerado!"},
        {"zero", true, int(VoucherKind::Vale), "0,00", "O valor está zerado!"},
        {"not a number", true, int(VoucherKind::Vale), "12,3x", "'12,3x' não é um valor válido!"},
        {"no kind", true, -1, "50,00", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = entry(VoucherKind::Vale, QString::fromUtf8(c.amount), QStringLiteral("x"));
        w->combo_tipo()->setCurrentIndex(c.kind);
        if (!c.employee)
            w->setEmployee({}, {});
        // The script keeps the calls of earlier cases, so silence is shown by an unchanged count;
        // last() would still return an older message.
        const int said = m_script.calls().size();
        if (*c.message)
            m_script.answer(Button::Ok);
        EXPECT_FALSE(w->finalizar());
        if (*c.message) {
            EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.message));
        } else {
            EXPECT_EQ(m_script.calls().size(), said);
        }
    }
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(m_previews, 0);
}

TEST_F(VoucherTest, TheListShowsActiveVouchersAndInactivationNeedsAKnownCode)
{
    // Writes the row directly instead of through the entry form, so the test can choose the code,
    // the day and the active flag.
    auto addVoucher = [this](const QString &code, int ativo, const QDate &day, double value) {
        exec(QStringLiteral("INSERT INTO C000135 (CODIGO, CODFUNC, VALOR, TIPO, DATA_EMISSAO, "
                            "DESCRICAO, ATIVO) VALUES (?, '000007', ?, 'Vale', ?, 'Vale x', ?)"),
             {code, value, day.startOfDay(), ativo});
    };
    // Filtered from m_day to the next day, the list must keep 000001 and 000002, one on each end
    // of the range. 000003 is inside the range but inactive, and 000004 is active but one day too
    // late.
    addVoucher(QStringLiteral("000001/VL"), 1, m_day, 10);
    addVoucher(QStringLiteral("000002/VL"), 1, m_day.addDays(1), 20);
    addVoucher(QStringLiteral("000003/VL"), 0, m_day, 30);
    addVoucher(QStringLiteral("000004/VL"), 1, m_day.addDays(2), 40);

    TFrm_vale_rel list(*m_modulo, m_services);
    list.setEmployee(QStringLiteral("000007"), QStringLiteral("ANA SOUZA"));
    list.edata1()->setDate(m_day);
    list.edata2()->setDate(m_day.addDays(1));
    list.filtrar();
    ASSERT_EQ(list.grid()->rowCount(), 2);
    EXPECT_EQ(list.grid()->item(0, 0)->text(), QStringLiteral("000001/VL"));
    EXPECT_EQ(list.grid()->item(1, 0)->text(), QStringLiteral("000002/VL"));
    EXPECT_EQ(list.grid()->item(1, 1)->text(), QStringLiteral("20,00"));

    Tfrm_vale_inativar dialog(*m_modulo);
    dialog.eautorizador()->setText(QStringLiteral("GERENTE"));
    dialog.ecodigo()->setText(QStringLiteral("000002/VL"));
    dialog.mmotivo()->setPlainText(QStringLiteral("Lançado em dobro"));
    m_script.answer(Button::Ok);
    EXPECT_TRUE(dialog.finalizar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Inativação Concluida com Sucesso!"));
    EXPECT_EQ(committed(QStringLiteral("SELECT ATIVO || '|' || MOTIVO_INATIVIDADE || '|' || "
                                       "AUTORIZADOR FROM C000135 WHERE CODIGO = '000002/VL'"))
                  .toString(),
              QStringLiteral("0|Lançado em dobro|GERENTE"));
    // The grid shows what the last filtrar() read, so it is filtered again to see 000002 gone.
    list.filtrar();
    EXPECT_EQ(list.grid()->rowCount(), 1);

    // A code that names no voucher says so and changes nothing.
    dialog.ecodigo()->setText(QStringLiteral("999999/VL"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(dialog.finalizar());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    // Three vouchers started active and 000002 was inactivated, which leaves 000001 and 000004.
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000135 WHERE ATIVO = 1")).toInt(),
              2);
}

TEST_F(VoucherTest, TheReportsTakeTheirTitleTemplateAndSituation)
{
    exec(QStringLiteral("INSERT INTO C000008 (CODIGO, NOME) VALUES ('000008', 'BRUNO')"));
    // Ana's two active vouchers add up to the 1.010,00 of the summary. Bruno has one active
    // voucher of 25,50 and one inactive of 99,00, so the amount printed beside his name tells
    // which situation was listed.
    const struct
    {
        const char *code;
        const char *employee;
        int ativo;
        double value;
    } rows[] = {{"000001/VL", "000007", 1, 10},
                {"000002/SL", "000007", 1, 1000},
                {"000003/VL", "000008", 1, 25.5},
                {"000004/VL", "000008", 0, 99}};
    for (const auto &r : rows)
        exec(QStringLiteral("INSERT INTO C000135 (CODIGO, CODFUNC, VALOR, TIPO, DATA_EMISSAO, "
                            "DESCRICAO, ATIVO) VALUES (?, ?, ?, 'Vale', ?, 'Vale x', ?)"),
             {QString::fromLatin1(r.code), QString::fromLatin1(r.employee), r.value,
              m_day.startOfDay(), r.ativo});

    const QString folder = kd::testing::testArtifactFolder();
    struct Case
    {
        // Both numbers are combo indexes: report 0 prints one total per employee and 1 prints each
        // voucher with its date; situation 0 is active and 1 inactive.
        int report;
        int situation;
        const char *title;
        const char *shows;
    };
    // The titles are compared exactly, and the spacing before the hyphen differs between them.
    const Case cases[] = {
        {0, 0, "Relátorio Sintético (Ativos) - Funcionários", "ANA SOUZA 1.010,00"},
        {0, 1, "Relátorio Sintético (Inativos)- Funcionários", "BRUNO 99,00"},
        // No situation chosen lists the inactive ones.
        {0, -1, "Relátorio Sintético (Inativos)- Funcionários", "BRUNO 99,00"},
        {1, 0, "Relátorio Analítico (Ativos)- Funcionários", "BRUNO 15/06/2026 25,50"},
        {1, 1, "Relátorio Analítico (Inativos) - Funcionários", "BRUNO 15/06/2026 99,00"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TFrm_Vale_Rel_2 w(*m_modulo, m_services);
        w.combo_relatorio()->setCurrentIndex(c.report);
        w.combo_situacao()->setCurrentIndex(c.situation);
        w.edata1()->setDate(m_day);
        w.edata2()->setDate(m_day);
        // A numbered file for each case, so no case can read the PDF of an earlier one.
        const QString pdf = folder + QStringLiteral("/relatorio%1.pdf").arg(++n);
        // Capturing `pdf` by reference works because the runner is called within
        // visualizarRelatorio(), while this pass of the loop still holds the string.
        w.setPreviewRunner([&pdf](kd::report::Report &report) {
            ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
        });
        ASSERT_TRUE(w.visualizarRelatorio());
        EXPECT_EQ(w.header().line(1), QString::fromUtf8(c.title));
        EXPECT_EQ(w.header().line(2), QStringLiteral("Periodo: 15/06/2026 até 15/06/2026"));
        const QString text = kd::testing::pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shows))) << text.toStdString();
    }

    // With no report chosen nothing happens.
    TFrm_Vale_Rel_2 none(*m_modulo, m_services);
    // The return value alone would not show that a preview was opened, so the runner itself fails
    // the test if it is called.
    none.setPreviewRunner([](kd::report::Report &) { ADD_FAILURE() << "previewed"; });
    EXPECT_FALSE(none.visualizarRelatorio());
}
