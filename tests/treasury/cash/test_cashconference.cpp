/*
 * Drives the windows of the cash conference as a clerk would and checks what they write and say. A
 * conference compares the amounts counted for an employee, terminal and day with the closing found
 * for them, stores the differences in C000136 and puts the counted cash into the safe, C000138.
 * Dialog replies are queued in m_script before the call that shows the message, and the text shown
 * is read back from its calls afterwards. The later tests go on to the report, the inactivation
 * and closings taken from the cash book.
 */
#include "treasury/cash/conference/cashconference.h"
#include "treasury/cash/conference/tfrm_conf_rel.h"
#include "treasury/cash/conference/tfrm_conferencia.h"

#include "frame/datamodule.h"
#include "platform/report/report.h"
#include "treasury/bank/bankfixture.h"
#include "treasury/cards/conci/cardforms.h"
#include "treasury/recordingreportservices.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace kd::cash;
using kd::dialogs::Button;

namespace {

// Gives each test two employees and one closing of terminal 2 on m_day, with 500,00 in cash and
// 120,00 in credit cards. The expected differences below are measured against these two amounts.
class CashConferenceTest : public kd::testing::BankWorkstation
{
protected:
    void SetUp() override
    {
        BankWorkstation::SetUp();
        // The mixed case and the blank at the end are deliberate. The closing holds the same name
        // in capitals without the blank, so finding it shows that neither detail may decide the
        // match.
        exec(QStringLiteral("INSERT INTO C000008 (CODIGO, NOME) VALUES ('000007', 'Ana Souza ')"));
        exec(QStringLiteral("INSERT INTO C000008 (CODIGO, NOME) VALUES ('000008', 'BRUNO')"));
        // The point-of-sale program keeps the operator's name in upper case.
        exec(QStringLiteral("INSERT INTO C000137 (CODIGO, DATA, COD_CAIXA, OPERADOR, F_DINHEIRO, "
                            "F_CART_CRED) VALUES ('000001', ?, 2, 'ANA SOUZA', 500, 120)"),
             {QDateTime(m_day, QTime(18, 0))});
    }

    // A conference window of terminal 2 on the day for the employee, with cash counted.
    std::unique_ptr<TFrm_conferencia> window(const QString &code, const QString &name,
                                             const QString &cash)
    {
        auto w = std::make_unique<TFrm_conferencia>(*m_modulo, m_services);
        w->ecaixa()->setText(QStringLiteral("2"));
        // The closing is stamped 18:00 and the conference 19:30. They must still meet, so the
        // comparison goes by the day and not by the time.
        w->edata()->setDateTime(QDateTime(m_day, QTime(19, 30)));
        // Sets the employee directly and skips the typing and the look-up, which have their own
        // test.
        w->setEmployee(code, name);
        w->amount(Counted::Dinheiro)->setText(cash);
        return w;
    }

    QString obsOf(const QString &code)
    {
        return committed(QStringLiteral("SELECT OBS FROM C000136 WHERE CODIGO = ?"), {code})
            .toString();
    }

    const QDate m_day{2026, 6, 15};
    kd::testing::RecordingReportServices m_services;
};

// Runs the pdftotext program on the file: -layout keeps a label and its amount on one line, and
// the final dash sends the text to standard output. If the program is missing or fails to start,
// the result is an empty string, and the checks that look for a text in it fail.
QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

TEST_F(CashConferenceTest, TheCountIsConfrontedAndTheCashGoesIntoTheSafe)
{
    auto w = window(QStringLiteral("000007"), QStringLiteral("Ana Souza "),
                    QStringLiteral("480,00"));
    // Equal to the closing's 120,00, so that cash is the one kind that differs.
    w->amount(Counted::Credito)->setText(QStringLiteral("120,00"));
    m_script.answer(Button::Ok);
    ASSERT_TRUE(w->salvar());
    // The difference is the closing less the count: 500 - 480 = 20,00. A positive amount means
    // that money is short.
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Conferencia gravada com diferenças:\nDinheiro: R$ 20,00"));
    // A saved conference can't be saved again from the same window. After a refused save the
    // button stays enabled, as the test of the bad amount shows.
    EXPECT_FALSE(w->bsalvar()->isEnabled());
    const QString code = w->savedCode();
    EXPECT_EQ(obsOf(code), QStringLiteral("Confronto com o Fechamento\nDinheiro: R$ 20,00"));
    EXPECT_DOUBLE_EQ(
        committed(QStringLiteral("SELECT F_DINHEIRO FROM C000136 WHERE CODIGO = ?"), {code})
            .toDouble(),
        480);
    // The safe receives the 480 that was counted, not the 500 of the closing. The conference's
    // code with /CF ties the row to its origin.
    EXPECT_EQ(safeRows().join(QLatin1Char(';')),
              QStringLiteral("2|%1/CF|480|1|Ent. Conf").arg(code));

    // "Lançar Cartões" opens the card entry for the shop's customer and a conference number.
    QString customer, sale;
    // Takes the place of showing the dialog. The fields are copied while the card entry still
    // exists, and Rejected closes it without entering anything.
    w->setDialogRunner([&](QDialog &d) {
        if (auto *entry = qobject_cast<kd::cards::Tfrm_conci_cartao_ficha *>(&d)) {
            customer = entry->ecliente()->text();
            sale = entry->ecodvenda()->text();
        }
        return int(QDialog::Rejected);
    });
    w->lancarCartoes();
    EXPECT_EQ(customer, QStringLiteral("000001"));
    // Nine characters: six for the number and three for /CF.
    EXPECT_TRUE(sale.endsWith(QStringLiteral("/CF")) && sale.size() == 9) << sale.toStdString();

    // A second active conference of the employee, terminal and day is refused.
    auto again = window(QStringLiteral("000007"), QStringLiteral("Ana Souza "),
                        QStringLiteral("1,00"));
    m_script.answer(Button::Ok);
    // The other amount, 1,00, makes no difference to the refusal; employee, terminal and day
    // decide. One row in C000136 shows that nothing was added.
    EXPECT_FALSE(again->salvar());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    EXPECT_EQ(rows(QStringLiteral("C000136")), 1);
}

TEST_F(CashConferenceTest, EqualAmountsAddOnlyTheHeadingAndABadAmountWritesNothing)
{
    // The kinds not listed are zero, so both sides agree in each kind and the heading stands
    // alone.
    const std::array<double, kCountedKinds> same{500, 120};
    EXPECT_EQ(CashConference::confrontation(same, same),
              QStringList{QStringLiteral("Confronto com o Fechamento")});
    std::array<double, kCountedKinds> counted{};
    // Nothing in the closing and 12,50 counted gives 0 - 12,50, hence the minus sign for a
    // surplus.
    counted[int(Counted::Sangria)] = 12.5;
    EXPECT_EQ(CashConference::confrontation(counted, {}),
              (QStringList{QStringLiteral("Confronto com o Fechamento"),
                           QStringLiteral("Sangria: R$ -12,50")}));
    // Below a cent is no difference; a thousand shows as money does.
    counted[int(Counted::Sangria)] = 0.001;
    // The 0,001 has replaced the 12,50 under Sangria and vanishes from the list, which leaves the
    // cash line by itself: 0 - 1234,50, with a point for the thousands.
    counted[int(Counted::Dinheiro)] = 1234.5;
    EXPECT_EQ(CashConference::confrontation(counted, {}),
              (QStringList{QStringLiteral("Confronto com o Fechamento"),
                           QStringLiteral("Dinheiro: R$ -1.234,50")}));

    auto w = window(QStringLiteral("000007"), QStringLiteral("Ana Souza "),
                    QStringLiteral("12,3x"));
    m_script.answer(Button::Ok);
    // The amount is checked before anything is written: neither the conference nor the safe row
    // may exist afterwards. The message quotes the typed text so the clerk can find the field, and
    // the button stays enabled for another try.
    EXPECT_FALSE(w->salvar());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("12,3x")));
    EXPECT_EQ(rows(QStringLiteral("C000136")), 0);
    EXPECT_EQ(rows(QStringLiteral("C000138")), 0);
    EXPECT_TRUE(w->bsalvar()->isEnabled());

    // Built by hand because window() would already fill in an employee.
    auto none = std::make_unique<TFrm_conferencia>(*m_modulo, m_services);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(none->salvar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Selecione o Funcionário!"));
}

TEST_F(CashConferenceTest, TheEmployeeIsTypedByCodeOrNameAndAnUnclearOneOpensTheLookUp)
{
    // With this name BRUN fits two employees, so it can't be resolved and the look-up opens, just
    // as for a name that fits nobody. The full name still finds its one owner.
    exec(QStringLiteral("INSERT INTO C000008 (CODIGO, NOME) VALUES ('000009', 'BRUNA')"));
    const struct
    {
        const char *typed;
        // A short code is filled up with zeros, 7 to 000007, and names are found in any case and
        // from their beginning. The local name rows hides the fixture's rows() inside this test.
        const char *code; // empty: the look-up opens
    } rows[] = {
        {"7", "000007"},     {"000008", "000008"}, {"ana", "000007"},
        {"bruno", "000008"}, {"BRUN", ""},         {"CARLOS", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        TFrm_conferencia w(*m_modulo, m_services);
        QStringList opened;
        // Counts the look-ups by their titles and cancels each one, so the employee's code must
        // stay empty in the cases that open it.
        w.setDialogRunner([&opened](QDialog &dialog) {
            opened << dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        // Reached as a clerk does: a click on the field, then the keys go where the focus is.
        w.show();
        QApplication::setActiveWindow(&w);
        // A widget gets the keyboard focus only in an active window, so the test waits for that
        // before it clicks. The focus check that follows also keeps a null widget from being
        // handed to keyClicks().
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.efuncionario(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), w.efuncionario());
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(row.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w.employeeCode(), QString::fromLatin1(row.code));
        EXPECT_EQ(opened.size(), *row.code ? 0 : 1);
    }
}

TEST_F(CashConferenceTest, TheReportTotalsActiveAndInactiveConferences)
{
    auto first = window(QStringLiteral("000007"), QStringLiteral("Ana Souza "),
                        QStringLiteral("480,00"));
    m_script.answer(Button::Ok);
    ASSERT_TRUE(first->salvar());
    auto second = window(QStringLiteral("000008"), QStringLiteral("BRUNO"),
                         QStringLiteral("300,00"));
    m_script.answer(Button::Ok);
    ASSERT_TRUE(second->salvar());

    const QString folder = kd::testing::testArtifactFolder();
    // Prints one report for the day and returns its text; index 0 of the box picks the active
    // conferences and 1 the inactive ones. Each call gets its own file name, so no run can read
    // the PDF of an earlier one.
    auto run = [&](int situation, const QString &file) {
        TFrm_Conf_Rel r(*m_modulo, m_services);
        r.combo_situacao()->setCurrentIndex(situation);
        r.edata1()->setDate(m_day);
        r.edata2()->setDate(m_day);
        const QString pdf = folder + file;
        r.setPreviewRunner([&pdf](kd::report::Report &report) {
            // A fatal assertion is allowed here because the inner lambda returns void. It leaves
            // only that lambda, so the outer one still goes on to read the PDF.
            ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
            EXPECT_EQ(report.warnings(), QStringList());
        });
        EXPECT_TRUE(r.visualizar());
        return pdfText(pdf);
    };
    QString active = run(0, QStringLiteral("/ativos.pdf"));
    EXPECT_TRUE(active.contains(QStringLiteral("RELATÓRIO DE FORMAS DE PAGAMENTO - Ativos")));
    // 480 + 300 = 780,00. The pattern accepts any run of blanks, since the layout decides how many
    // there are.
    EXPECT_TRUE(
        active.contains(QRegularExpression(QStringLiteral("TOTAL:\\s+Dinheiro:\\s+780,00"))))
        << active.toStdString();

    // Inactivated, it moves to "Inativos" and its safe row stays.
    Tfrm_conf_inativar inativar(*m_modulo);
    inativar.eautorizador()->setText(QStringLiteral("GERENTE"));
    inativar.ecodigo()->setText(first->savedCode());
    inativar.mmotivo()->setPlainText(QStringLiteral("Contagem refeita"));
    m_script.answer(Button::Ok);
    EXPECT_TRUE(inativar.finalizar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Inativação Concluida com Sucesso!"));
    // Joining the three columns checks them together, and a null in one of them would make the
    // whole result null and fail the comparison.
    EXPECT_EQ(committed(QStringLiteral("SELECT ATIVO || '|' || MOTIVO_INATIVIDADE || '|' || "
                                       "AUTORIZADOR FROM C000136 WHERE CODIGO = ?"),
                        {first->savedCode()})
                  .toString(),
              QStringLiteral("0|Contagem refeita|GERENTE"));
    // Both conferences keep their safe rows, although the totals now split into 300,00 active and
    // 480,00 inactive.
    EXPECT_EQ(rows(QStringLiteral("C000138")), 2);
    active = run(0, QStringLiteral("/ativos2.pdf"));
    EXPECT_TRUE(
        active.contains(QRegularExpression(QStringLiteral("TOTAL:\\s+Dinheiro:\\s+300,00"))));
    const QString inactive = run(1, QStringLiteral("/inativos.pdf"));
    EXPECT_TRUE(inactive.contains(QStringLiteral("RELATÓRIO DE FORMAS DE PAGAMENTO - Inativo")));
    EXPECT_TRUE(
        inactive.contains(QRegularExpression(QStringLiteral("TOTAL:\\s+Dinheiro:\\s+480,00"))));

    // An unknown code says so and changes nothing.
    inativar.ecodigo()->setText(QStringLiteral("999999"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(inativar.finalizar());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
}

TEST_F(CashConferenceTest, SuccessIsSaidOnlyWhereTheCountAgreesWithAClosing)
{
    const struct
    {
        const char *terminal;
        const char *cash;
        const char *title;
        const char *text;
    } cases[] = {
        {"2", "500,00", "Informação", "Conferencia Concluida com Sucesso!"},
        {"2", "560,80", "Atenção", "Conferencia gravada com diferenças:\nDinheiro: R$ -60,80"},
        // A terminal with no closing: the counts stand alone, no difference is a real one.
        {"3", "60,80", "Atenção",
         "Conferencia gravada sem confronto: não há fechamento do caixa 3 de Ana Souza nesta "
         "data."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share employee and day, and two of them the terminal, so an earlier conference
        // would make the next save be refused.
        exec(QStringLiteral("DELETE FROM C000136"));
        auto w = window(QStringLiteral("000007"), QStringLiteral("Ana Souza "),
                        QString::fromUtf8(c.cash));
        // Replaces the terminal 2 that window() has set. For terminal 3 there is no closing, and
        // the message must name that instead of listing 60,80 and 120,00 as differences.
        w->ecaixa()->setText(QString::fromLatin1(c.terminal));
        w->amount(Counted::Credito)->setText(QStringLiteral("120,00"));
        m_script.answer(Button::Ok);
        ASSERT_TRUE(w->salvar());
        EXPECT_EQ(m_script.calls().last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.text));
    }
}

TEST_F(CashConferenceTest, ARegisterClosedInTheCashBookIsTheClosingOfItsNumberAndDay)
{
    // Register 000004 of the cash book, its day on the business date: a cash sale, a card
    // sale, the change of its opening, a supply and a bleed of the forms.
    const struct
    {
        int kind;
        double entrada, saida, valor;
        const char *account;
        const char *history;
    } book[] = {
        {3, 230, 0, 230, "", "Venda 000010"},
        {7, 0, 0, 75.5, "", "Venda 000011"},
        {1, 40, 0, 40, "", "Suprimento para o Caixa 000004"},
        {1, 25, 0, 25, "199999", "Suprimento de Caixa"},
        {2, 0, 100, -100, "299999", "Retirada de Caixa"},
    };
    // Raised before each use, so the codes run from 701 to 705.
    int next = 700;
    for (const auto &row : book)
        exec(QStringLiteral("INSERT INTO C000044 (CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, "
                            "SAIDA, VALOR, CODCONTA, HISTORICO, MOVIMENTO, SITUACAO) VALUES "
                            "(?, '000004', '000004', ?, ?, ?, ?, ?, ?, ?, 1)"),
             {QString::number(++next), m_day.startOfDay(), row.entrada, row.saida, row.valor,
              QString::fromLatin1(row.account), QString::fromLatin1(row.history), row.kind});
    exec(QStringLiteral("INSERT INTO C000045 (CODIGO, DATA, SITUACAO) VALUES ('000004', ?, 1)"),
         {m_day.startOfDay()});

    const struct
    {
        const char *name;
        int situacao;
        const char *cash;
        const char *text;
    } cases[] = {
        // Still open: nothing was closed to confer with.
        {"open", 1, "230,00",
         "Conferencia gravada sem confronto: não há fechamento do caixa 4 de BRUNO nesta data."},
        {"agrees", 2, "230,00", "Conferencia Concluida com Sucesso!"},
        {"short", 2, "200,00", "Conferencia gravada com diferenças:\nDinheiro: R$ 30,00"},
    };
    // The rows above make a closing of 230,00 in cash, 75,50 in cards, 40 + 25 = 65,00 in supplies
    // and 100,00 in bleeds. The loop types the last three as they are and varies only the cash:
    // 200,00 gives 230 - 200 = 30,00.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM C000136"));
        // The state decides: at 1 the register is open and its rows are no closing yet, at 2 they
        // are.
        exec(QStringLiteral("UPDATE C000045 SET SITUACAO = ? WHERE CODIGO = '000004'"),
             {c.situacao});
        auto w = window(QStringLiteral("000008"), QStringLiteral("BRUNO"),
                        QString::fromLatin1(c.cash));
        // Typed as 4, it must find register 000004 of the cash book, so the match is by number and
        // not by text.
        w->ecaixa()->setText(QStringLiteral("4"));
        w->amount(Counted::Credito)->setText(QStringLiteral("75,50"));
        w->amount(Counted::Suprimento)->setText(QStringLiteral("65,00"));
        w->amount(Counted::Sangria)->setText(QStringLiteral("100,00"));
        m_script.answer(Button::Ok);
        ASSERT_TRUE(w->salvar());
        EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.text));
    }

    // The register's closing of another day is not this day's.
    exec(QStringLiteral("DELETE FROM C000136"));
    auto later = window(QStringLiteral("000008"), QStringLiteral("BRUNO"),
                        QStringLiteral("230,00"));
    later->ecaixa()->setText(QStringLiteral("4"));
    // The loop has left the register closed and the cash is the same 230,00, so the date is what
    // keeps the closing from being found.
    later->edata()->setDateTime(QDateTime(m_day.addDays(1), QTime(9, 0)));
    m_script.answer(Button::Ok);
    ASSERT_TRUE(later->salvar());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("sem confronto")));
}
