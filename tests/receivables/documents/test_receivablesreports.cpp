/*
 * Runs the receivables report window against a test database and checks the row sets it selects,
 * its header lines, the text of the exported PDF and the access log. Each test inserts rows, picks
 * a report and filters in the combos, then calls visualizar(), which builds the rows and hands the
 * report to the preview runner. That runner stands in for the preview window, so a test that needs
 * a PDF installs its own before the call. Dates and interest settings are fixed, which lets the
 * amounts be worked out by hand.
 */
#include "receivables/documents/tfrmlista_receber2.h"

#include "receivables/receivablesworkstation.h"
#include "reportpdftext.h"
#include "support/rows.h"
#include "treasury/recordingreportservices.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>

#include <functional>
#include <tuple>

namespace {

using kd::receivables::Tfrmlista_receber2;

// A fixed today keeps the interest independent of the clock: an instalment due on 10 March is ten
// days late, and one due on 25 March is not yet due.
const QDate kReportsToday(2026, 3, 20);

// Opens the report window for March 2026 with two customers, one bank account and known interest
// settings. Tests add their own instalments.
class ReceivablesReportsTest : public kd::testing::ReceivablesWorkstation
{
protected:
    void SetUp() override
    {
        ReceivablesWorkstation::SetUp();
        // No days of grace, 1 % interest a day and a 2 % fine, both on the original value. Ten
        // days late, 40.00 becomes 40 + 4 + 0.80 = 44.80.
        sql(QStringLiteral("UPDATE C000001 SET CONTASRECEBER_CARENCIA = 0, "
                           "CONTASRECEBER_TAXAJUROS = 1, CONTASRECEBER_MULTA = 2"));
        // The filter tests select CHEQUE in combo_forma by its text, so the form has to exist
        // before the window is shown. Matching on CODIGO overwrites an existing 900099 row instead
        // of failing on a duplicate.
        sql(QStringLiteral("UPDATE OR INSERT INTO C000014 (CODIGO, FORMAPGTO, TIPO) "
                           "VALUES ('900099', 'CHEQUE', 1) MATCHING (CODIGO)"));
        customer(QStringLiteral("000001"), QStringLiteral("ANA MARIA"));
        customer(QStringLiteral("000002"), QStringLiteral("BRUNO COSTA"));
        // Its code is the one the instalments carry in CODCEDENTE, and the tests select it as
        // index 0 of COMBOCONTA.
        sql(QStringLiteral("INSERT INTO C000064 (CODIGO, DESCRICAO, CODCONTA) VALUES "
                           "('000001', 'BANCO SUL', '1234-5')"));
        m_window = std::make_unique<Tfrmlista_receber2>(*m_modulo, m_reports);
        // Today is set before FormShow() and the period after it, so whatever dates FormShow()
        // puts in the editors, March is what the reports use.
        m_window->setToday(kReportsToday);
        m_window->FormShow();
        m_window->DateEdit1()->setDate(QDate(2026, 3, 1));
        m_window->DateEdit2()->setDate(QDate(2026, 3, 31));
        // Default runner for tests that need no PDF: nothing is displayed, but a report that
        // raises warnings still fails the test.
        m_window->setPreviewRunner(
            [](kd::report::Report &report) { EXPECT_EQ(report.warnings(), QStringList()); });
    }

    // Every customer gets the same address, which the grouped report with addresses is expected to
    // print.
    void customer(const QString &code, const QString &name)
    {
        sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO, ENDERECO, CIDADE) "
                           "VALUES (?, ?, 1, 'RUA DAS FLORES 10', 'CURITIBA')"),
            {code, name});
    }

    // Filled by position, so the order of the fields matters to every caller. Values left off the
    // end give an open CARTEIRA instalment of seller and register 000001 with no cedente.
    struct Row
    {
        const char *code;
        const char *customer;
        QDate due;
        double value;
        int situacao = 1;
        const char *tipo = "CARTEIRA";
        const char *vendedor = "000001";
        const char *caixa = "000001";
        const char *cedente = "";
    };
    // Inserts one instalment issued on 1 February 2026. The sale number is the first six
    // characters of the code, so 000100/01 and 000100/02 belong to sale 000100.
    void instalment(const Row &r)
    {
        const QString code = QString::fromLatin1(r.code);
        auto row = kd::testing::instalment(code, QString::fromLatin1(r.customer), r.value)
                       .set(QStringLiteral("CODVENDA"), code.left(6))
                       .set(QStringLiteral("CODVENDEDOR"), QString::fromLatin1(r.vendedor))
                       .set(QStringLiteral("CODCAIXA"), QString::fromLatin1(r.caixa))
                       .set(QStringLiteral("DATA_EMISSAO"), QDate(2026, 2, 1).startOfDay())
                       .due(r.due)
                       .set(QStringLiteral("DOCUMENTO"), code)
                       .set(QStringLiteral("TIPO"), QString::fromLatin1(r.tipo))
                       .set(QStringLiteral("SITUACAO"), r.situacao);
        // Without a cedente the column is not set at all, which is how a test gets a row that the
        // cedente filter must drop.
        if (*r.cedente)
            row.set(QStringLiteral("CODCEDENTE"), QString::fromLatin1(r.cedente));
        // Paid in full on the day it fell due.
        if (r.situacao == 2)
            row.set(QStringLiteral("DATA_PAGAMENTO"), r.due.startOfDay())
                .set(QStringLiteral("VALOR_PAGO"), r.value)
                .set(QStringLiteral("VALOR_ATUAL"), 0.0);
        row.insert(m_modulo->Conexao);
        // Ends a transaction the insert may have left open, so the report does not depend on
        // reading uncommitted rows.
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
    }

    // Appends the item and selects it by position, so it works whether or not the combo already
    // lists that text. No user data is attached, which leaves the window only the text to filter
    // by.
    static void choose(QComboBox *combo, const QString &item)
    {
        combo->addItem(item);
        combo->setCurrentIndex(combo->count() - 1);
    }

    // Keeps the order of the row set, so comparing with a list checks the sorting as well as the
    // selection. Call it after visualizar().
    QStringList listedCodes() const
    {
        QStringList out;
        const kd::report::RowSet &rows = m_window->contasReceber();
        for (int i = 0; i < rows.rowCount(); ++i)
            out << rows.at(i, QStringLiteral("CODIGO")).toString();
        return out;
    }

    // Declared before m_window so that it is destroyed after it; the window is handed these
    // services when it is built.
    kd::testing::RecordingReportServices m_reports;
    std::unique_ptr<Tfrmlista_receber2> m_window;
};

} // namespace

TEST_F(ReceivablesReportsTest, WithEveryFilterOpenOnlyThePeriodLimitsTheRows)
{
    instalment({"000100/01", "000001", QDate(2026, 3, 10), 100.0});
    instalment({"000100/02", "000001", QDate(2026, 3, 25), 50.0, 2});
    // Due on the last day of the period, which must still count, while 1 April must not. Its kind,
    // seller, register and cedente differ from the other rows, so a filter left on by mistake
    // would show.
    instalment({"000101/01", "000002", QDate(2026, 3, 31), 30.0, 1, "CHEQUE A VISTA", "000002",
                "000002", "000001"});
    instalment({"000102/01", "000002", QDate(2026, 4, 1), 70.0}); // after the period
    // Lets the received instalment 000100/02 through along with the open ones.
    m_window->combo_situacao()->setCurrentText(QStringLiteral("TODAS"));

    const QString pdf = kd::testing::testArtifactFolder()
                        + QStringLiteral("/contas-a-receber.pdf");
    // Replaces the runner from SetUp with one that writes the PDF read further down. A failed
    // ASSERT here leaves only the lambda, not the test.
    m_window->setPreviewRunner([&pdf](kd::report::Report &report) {
        EXPECT_EQ(report.warnings(), QStringList());
        ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    });
    ASSERT_TRUE(m_window->visualizar());
    EXPECT_EQ(listedCodes(), (QStringList{QStringLiteral("000100/01"), QStringLiteral("000100/02"),
                                          QStringLiteral("000101/01")}));
    EXPECT_EQ(m_window->header().line(1), QStringLiteral("RELATÓRIO DE CONTAS A RECEBER"));
    EXPECT_EQ(m_window->header().line(2),
              QStringLiteral("PERÍODO DE VENCIMENTO: 01/03/2026 A 31/03/2026"));
    for (int line = 3; line <= 7; ++line)
        EXPECT_EQ(m_window->header().line(line), QString()) << line;
    // Ten days late at 1 % a day plus the 2 % fine.
    EXPECT_DOUBLE_EQ(m_window->contasReceber().at(0, QStringLiteral("RESTANTE")).toDouble(),
                     112.0);
    EXPECT_EQ(m_reports.log.last(),
              QStringLiteral("0:Abriu Relatorio Contas a Receber - RELACAO SINTETICA"));

    const QString out = kd::testing::reportPdfText(pdf);
    EXPECT_TRUE(out.contains(QStringLiteral("RELATÓRIO DE CONTAS A RECEBER")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("PERÍODO DE VENCIMENTO: 01/03/2026 A 31/03/2026")));
    EXPECT_TRUE(out.contains(QStringLiteral("BRUNO COSTA")));
    // Cutting the text at the grand total keeps an amount in a detail row from satisfying the
    // checks.
    const QString total = out.mid(out.indexOf(QStringLiteral("TOTAL GERAL:")));
    // Original values 100 + 50 + 30. The received 50 counts here but adds nothing to the amount
    // still due, checked next.
    EXPECT_TRUE(total.contains(QStringLiteral("180,00"))) << total.toStdString();
    EXPECT_TRUE(total.contains(QStringLiteral("142,00"))) << total.toStdString(); // 112 + 30
}

TEST_F(ReceivablesReportsTest, EachFilterNarrowsTheRowsAndNamesItselfInTheHeader)
{
    // The first two rows share customer 000001 and differ in status. The last two belong to 000002
    // and differ in kind, seller and register, and 000101/01 alone has a cedente.
    instalment({"000100/01", "000001", QDate(2026, 3, 10), 100.0});
    instalment({"000100/02", "000001", QDate(2026, 3, 12), 50.0, 2});
    instalment({"000101/01", "000002", QDate(2026, 3, 15), 30.0, 1, "CHEQUE A VISTA", "000002",
                "000002", "000001"});
    instalment(
        {"000102/01", "000002", QDate(2026, 3, 16), 20.0, 1, "CHEQUE PRE", "000003", "000003"});

    // One filter setting, the codes it should leave in listing order, and the header line that
    // should name it.
    struct Case
    {
        const char *name;
        std::function<void(Tfrmlista_receber2 &)> set;
        QStringList codes;
        int line;
        QString text;
    };
    const QList<Case> cases = {
        {"customer",
         [](Tfrmlista_receber2 &w) {
             choose(w.combo_cliente(), QStringLiteral("000002 BRUNO COSTA"));
         },
         {QStringLiteral("000101/01"), QStringLiteral("000102/01")},
         3,
         QStringLiteral("CLIENTE: 000002 BRUNO COSTA")},
        {"seller",
         [](Tfrmlista_receber2 &w) { choose(w.combo_vendedor(), QStringLiteral("000002 JOAO")); },
         {QStringLiteral("000101/01")},
         4,
         QStringLiteral("VENEDEDOR: 000002 JOAO")},
        {"register",
         [](Tfrmlista_receber2 &w) { choose(w.combo_caixa(), QStringLiteral("000003 CAIXA 3")); },
         {QStringLiteral("000102/01")},
         5,
         QStringLiteral("CAIXA 000003 CAIXA 3   ")},
        {"form contained in the kind",
         [](Tfrmlista_receber2 &w) { w.combo_forma()->setCurrentText(QStringLiteral("CHEQUE")); },
         {QStringLiteral("000101/01"), QStringLiteral("000102/01")},
         5,
         QStringLiteral("FORMA DE RECEBIMENTO: CHEQUE")},
        {"register and form share their line",
         [](Tfrmlista_receber2 &w) {
             // The form alone would also keep 000102/01; the register removes it, so the two
             // filters must combine. The three spaces that end the register text separate it from
             // the form, and are there even when no form follows.
             choose(w.combo_caixa(), QStringLiteral("000002 CAIXA 2"));
             w.combo_forma()->setCurrentText(QStringLiteral("CHEQUE"));
         },
         {QStringLiteral("000101/01")},
         5,
         QStringLiteral("CAIXA 000002 CAIXA 2   FORMA DE RECEBIMENTO: CHEQUE")},
        {"cedente",
         [](Tfrmlista_receber2 &w) { w.COMBOCONTA()->setCurrentIndex(0); },
         {QStringLiteral("000101/01")},
         7,
         QStringLiteral("CENDENTE: BANCO SUL   ")},
        {"open only",
         [](Tfrmlista_receber2 &w) {
             // Drops 000100/02, the one row with SITUACAO 2. The next case expects exactly that
             // row.
             w.combo_situacao()->setCurrentText(QStringLiteral("A RECEBER"));
         },
         {QStringLiteral("000100/01"), QStringLiteral("000101/01"), QStringLiteral("000102/01")},
         6,
         QStringLiteral("SITUAÇÃO: A RECEBER")},
        {"received only",
         [](Tfrmlista_receber2 &w) {
             w.combo_situacao()->setCurrentText(QStringLiteral("RECEBIDAS"));
         },
         {QStringLiteral("000100/02")},
         6,
         QStringLiteral("SITUAÇÃO: RECEBIDAS")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // FormShow() has to clear the choices of the previous case. With the cedente still
        // selected, the open-only case would list just 000101/01 instead of three rows.
        m_window->FormShow();
        m_window->DateEdit1()->setDate(QDate(2026, 3, 1));
        m_window->DateEdit2()->setDate(QDate(2026, 3, 31));
        m_window->combo_situacao()->setCurrentText(QStringLiteral("TODAS"));
        // Applied last, so that the status cases can replace the TODAS set just above.
        c.set(*m_window);
        ASSERT_TRUE(m_window->visualizar());
        EXPECT_EQ(listedCodes(), c.codes);
        EXPECT_EQ(m_window->header().line(c.line), c.text);
    }
}

TEST_F(ReceivablesReportsTest, TheSummaryTotalsWithAndWithoutInterestUnderTheSameFilters)
{
    instalment({"000100/01", "000001", QDate(2026, 3, 10), 100.0, 1, "CARTEIRA", "000001",
                "000001", "000001"});
    // Makes the cedente filter visible later on: with it, ANA MARIA drops from 140.00 to 100.00.
    instalment({"000100/02", "000001", QDate(2026, 3, 10), 40.0}); // no cedente
    instalment({"000101/01", "000002", QDate(2026, 3, 25), 30.0, 1, "CARTEIRA", "000001", "000001",
                "000001"});
    instalment({"000101/02", "000002", QDate(2026, 3, 26), 30.0, 2}); // received: nothing due
    m_window->combo_relatorio()->setCurrentText(QStringLiteral("RESUMO POR CLIENTE"));
    m_window->combo_situacao()->setCurrentText(QStringLiteral("TODAS"));

    ASSERT_TRUE(m_window->visualizar());
    const kd::report::RowSet &all = m_window->resumo();
    ASSERT_EQ(all.rowCount(), 2);
    EXPECT_EQ(all.at(0, QStringLiteral("NOME")).toString(), QStringLiteral("ANA MARIA"));
    EXPECT_DOUBLE_EQ(all.at(0, QStringLiteral("TOTAL")).toDouble(), 140.0);
    EXPECT_DOUBLE_EQ(all.at(0, QStringLiteral("TOTALGERAL")).toDouble(), 156.8); // 112 + 44.80
    // The received 30.00 of 000101/02 is left out of both columns even under TODAS, whereas the
    // plain listing does add received instalments to its total of original values.
    EXPECT_DOUBLE_EQ(all.at(1, QStringLiteral("TOTAL")).toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(all.at(1, QStringLiteral("TOTALGERAL")).toDouble(), 30.0); // not yet due
    EXPECT_EQ(m_window->header().line(1),
              QStringLiteral("RELATÓRIO DE CONTAS A RECEBER - RESUMIDO POR CLIENTE"));

    // The cedente narrows the total with interest as it does the one without.
    m_window->COMBOCONTA()->setCurrentIndex(0);
    const QString pdf = kd::testing::testArtifactFolder() + QStringLiteral("/resumo.pdf");
    m_window->setPreviewRunner([&pdf](kd::report::Report &report) {
        EXPECT_EQ(report.warnings(), QStringList());
        ASSERT_TRUE(report.exportPdf(pdf));
    });
    ASSERT_TRUE(m_window->visualizar());
    const kd::report::RowSet &billed = m_window->resumo();
    ASSERT_EQ(billed.rowCount(), 2);
    // The 40.00 without a cedente is gone from both columns, so 156.80 falls to 112.00. If the
    // filter reached only one of the two sums, one of these checks would fail.
    EXPECT_DOUBLE_EQ(billed.at(0, QStringLiteral("TOTAL")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(billed.at(0, QStringLiteral("TOTALGERAL")).toDouble(), 112.0);
    const QString out = kd::testing::reportPdfText(pdf);
    EXPECT_TRUE(out.contains(QStringLiteral("TOTAL COM JUROS"))) << out.toStdString();
    const QString total = out.mid(out.indexOf(QStringLiteral("TOTAL GERAL:")));
    // 100 + 30 without interest, and 112 + 30 with it.
    EXPECT_TRUE(total.contains(QStringLiteral("130,00"))) << total.toStdString();
    EXPECT_TRUE(total.contains(QStringLiteral("142,00"))) << total.toStdString();
}

TEST_F(ReceivablesReportsTest, TheGroupedReportsPrintEachGroupOnceWithItsSubtotal)
{
    // None of these is due by 20 March, so the subtotals are plain sums: 10 + 30 = 40 for ANA
    // MARIA and 20 + 30 = 50 for CARTEIRA. By due date the customers alternate, so rows not sorted
    // by customer would print her heading twice.
    instalment({"000100/01", "000001", QDate(2026, 3, 22), 10.0, 1, "CHEQUE A VISTA"});
    instalment({"000101/01", "000002", QDate(2026, 3, 22), 20.0, 1, "CARTEIRA"});
    instalment({"000100/02", "000001", QDate(2026, 3, 23), 30.0, 1, "CARTEIRA"});
    const QString folder = kd::testing::testArtifactFolder();
    struct Case
    {
        const char *report;
        const char *file;
        QString group;
        QString subtotal;
        // Further text the PDF must contain, given only for the report with addresses.
        QString extra;
    };
    const Case cases[] = {
        {"RELAÇÃO AGRUPADA POR CLIENTE SINTÉTICA",
         "por-cliente.pdf",
         QStringLiteral("000001 - ANA MARIA"),
         QStringLiteral("40,00"),
         {}},
        {"RELAÇÃO AGRUPADA POR CLIENTE SINTÉTICA - COM ENDEREÇO", "por-cliente-endereco.pdf",
         QStringLiteral("000001 - ANA MARIA"), QStringLiteral("40,00"),
         QStringLiteral("RUA DAS FLORES 10")},
        {"RELAÇÃO AGRUPADA POR FORMA DE PAGAMENTO",
         "por-forma.pdf",
         QStringLiteral("FORMA DE RECEBIMENTO: CARTEIRA"),
         QStringLiteral("50,00"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        // The report names contain accented letters, so they are decoded as UTF-8; a Latin-1
        // conversion would give text that matches no item.
        m_window->combo_relatorio()->setCurrentText(QString::fromUtf8(c.report));
        const QString pdf = folder + QLatin1Char('/') + QLatin1String(c.file);
        m_window->setPreviewRunner([&pdf](kd::report::Report &report) {
            EXPECT_EQ(report.warnings(), QStringList());
            ASSERT_TRUE(report.exportPdf(pdf));
        });
        ASSERT_TRUE(m_window->visualizar());
        const QString out = kd::testing::reportPdfText(pdf);
        // Exactly one heading: a second would mean the group was split, none that it is missing.
        EXPECT_EQ(out.count(c.group), 1) << out.toStdString();
        EXPECT_TRUE(out.contains(c.extra));
        // Looks at the first subtotal after the group's heading and only 200 characters on, so the
        // same amount elsewhere in the report does not count.
        const QString after = out.mid(out.indexOf(c.group));
        EXPECT_TRUE(
            after.mid(after.indexOf(QStringLiteral("SUBTOTAL:")), 200).contains(c.subtotal))
            << out.toStdString();
    }
}

TEST_F(ReceivablesReportsTest, TheReceiptsAreNarrowedByPeriodAndCustomerOnly)
{
    // The second receipt belongs to another customer and the third falls in April, so the period
    // and the customer filter each have a row to remove and one receipt is left.
    for (const auto &[account, customer, day, value] :
         {std::tuple{"000100/01", "000001", QDate(2026, 3, 5), 100.0},
          std::tuple{"000101/01", "000002", QDate(2026, 3, 6), 40.0},
          std::tuple{"000102/01", "000001", QDate(2026, 4, 6), 70.0}}) {
        sql(QStringLiteral("INSERT INTO C000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_JUROS, "
                           "VALOR_DESCONTO, VALOR_PAGO, CODCLIENTE, CAIXA_BANCO) "
                           "VALUES (?, ?, ?, 0, 0, ?, ?, 1)"),
            {QString::fromLatin1(account).left(9), day.startOfDay(), value, value,
             QString::fromLatin1(customer)});
    }
    m_window->combo_relatorio()->setCurrentText(QStringLiteral("RELAÇÃO DE RECEBIMENTOS"));
    // isHidden() reports an explicit hide, so it works without the window on screen, where
    // isVisible() would be false for every combo.
    EXPECT_TRUE(m_window->combo_vendedor()->isHidden());
    EXPECT_TRUE(m_window->COMBOCONTA()->isHidden());
    EXPECT_FALSE(m_window->combo_cliente()->isHidden());
    // Filters left on from another report do not narrow the receipts.
    choose(m_window->combo_caixa(), QStringLiteral("000009 OUTRO"));
    m_window->combo_situacao()->setCurrentText(QStringLiteral("RECEBIDAS"));
    // Of the three filters set here, only this one may affect the result.
    choose(m_window->combo_cliente(), QStringLiteral("000001 ANA MARIA"));

    const QString pdf = kd::testing::testArtifactFolder() + QStringLiteral("/recebimentos.pdf");
    m_window->setPreviewRunner([&pdf](kd::report::Report &report) {
        EXPECT_EQ(report.warnings(), QStringList());
        ASSERT_TRUE(report.exportPdf(pdf));
    });
    ASSERT_TRUE(m_window->visualizar());
    ASSERT_EQ(m_window->recebimentos().rowCount(), 1);
    EXPECT_EQ(m_window->recebimentos().at(0, QStringLiteral("CLIENTE")).toString(),
              QStringLiteral("ANA MARIA"));
    EXPECT_EQ(m_window->header().line(3), QStringLiteral("CLIENTE: 000001 ANA MARIA"));
    for (int line = 5; line <= 7; ++line)
        EXPECT_EQ(m_window->header().line(line), QString()) << line;
    EXPECT_EQ(m_window->header().line(2),
              QStringLiteral("PERÍODO DE VENCIMENTO: 01/03/2026 A 31/03/2026"));
    const QString out = kd::testing::reportPdfText(pdf);
    EXPECT_TRUE(out.contains(QStringLiteral("RELATÓRIO DE RECEBIMENTOS"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("100,00")));
    EXPECT_EQ(m_reports.log.last(),
              QStringLiteral("0:Abriu Relatorio Contas a Receber - RELACAO DE RECEBIMENTOS"));
}

TEST_F(ReceivablesReportsTest, EditingATemplateNeedsTheReportRight)
{
    m_window->combo_relatorio()->setCurrentText(
        QStringLiteral("RELAÇÃO AGRUPADA POR CLIENTE SINTÉTICA - COM ENDEREÇO"));
    // Makes the recording services grant the right; they also keep each request in asked, which is
    // compared below.
    m_reports.authorised = true;
    QString shown;
    // Takes the place of running the editor dialog and copies its text into shown, which is read
    // as soon as editar() returns.
    m_window->setEditorRunner([&shown](QDialog &editor) {
        shown = editor.findChild<QPlainTextEdit *>()->toPlainText();
    });
    ASSERT_TRUE(m_window->editar());
    // The right is asked for exactly once, even though it is granted.
    EXPECT_EQ(m_reports.asked, QStringList{QStringLiteral("Editar Relatórios/4")});
    // This wording shows that the editor opened the template of the report selected in the combo.
    EXPECT_TRUE(shown.contains(QStringLiteral("agrupadas por cliente com endereço")));
}
