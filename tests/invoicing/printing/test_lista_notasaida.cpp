// The outgoing invoice reports: the default period, what each filter selects (always as a
// bound value) and the PDF of both templates.
#include "printtest.h"

#include "invoicing/printing/tfrmlista_notasaida.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace kd::testing {
namespace {

using invoicing::printing::Tfrmlista_notasaida;

// Invoices 000601-000604 of March 2024 and one of January:
//   000601 S 5102 active   000602 S 5102 cancelled   000603 S 6102 active
//   000604 E 5102 active   000605 S 5102 active, 10/01/2024 (outside the period)
class InvoiceReportsTest : public PrintTest
{
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        m_artifacts = testArtifactFolder();
        const struct
        {
            const char *codigo, *movimento, *cfop;
            int situacao;
            QDate data;
        } notes[] = {{"000601", "S", "5102", 1, QDate(2024, 3, 1)},
                     {"000602", "S", "5102", 2, QDate(2024, 3, 5)},
                     {"000603", "S", "6102", 1, QDate(2024, 3, 31)},
                     {"000604", "E", "5102", 1, QDate(2024, 3, 10)},
                     {"000605", "S", "5102", 1, QDate(2024, 1, 10)}};
        for (const auto &n : notes) {
            const QString codigo = QString::fromLatin1(n.codigo);
            // The code doubles as the number. Each invoice has two items worth 10 each, so the
            // items report has two rows for each invoice it selects.
            invoice(codigo, codigo, QString::fromLatin1(n.movimento),
                    {{"000040", n.cfop, 1, 10}, {"000041", n.cfop, 2, 5}});
            // invoice() stores a fixed date and situation 1, so the values of the case can be
            // written only after it.
            sql(QStringLiteral("update C000061 set SITUACAO = ?, DATA = ? where CODIGO = ?"),
                {n.situacao, n.data.startOfDay(), codigo});
        }
        m_window = std::make_unique<Tfrmlista_notasaida>(*m_modulo, m_reports);
        // The date passed in stands for today; the default period is worked out from it, not from
        // the computer's clock.
        m_window->FormShow(QDate(2024, 3, 15));
    }

    QStringList column(const report::RowSet &rows, const QString &name)
    {
        // One text per row in row order, so a comparison checks the sorting as well as the
        // selection. No rows give an empty list.
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << rows.at(i, name).toString();
        return out;
    }

    // Declared before m_window, so it is destroyed after the window that was given it.
    RecordingReportServices m_reports;
    std::unique_ptr<Tfrmlista_notasaida> m_window;
    QString m_artifacts;
};

TEST_F(InvoiceReportsTest, TheWindowOpensOnThePreviousAndTheCurrentMonth)
{
    // For 15/03/2024 the period runs from the first day of February to the last day of March,
    // which takes in four of the five invoices.
    EXPECT_EQ(m_window->DateEdit1()->text(), "01/02/2024");
    EXPECT_EQ(m_window->DateEdit2()->text(), "31/03/2024");
    EXPECT_EQ(m_window->combo_relatorio()->currentText(), "NOTA FISCAL DE SAÍDA");
    EXPECT_EQ(m_window->combo_ordem()->currentText(), "DATA EMISSÃO");
    // The window has to fit a screen of 1366 by 768.
    EXPECT_LE(m_window->sizeHint().width(), 1366);
    EXPECT_LE(m_window->sizeHint().height(), 768);
}

// Enter in the order, the filters and the dates moves on to the next field, in the order they
// stand: the window's own filters come before the period, the CFOP after it.
TEST_F(InvoiceReportsTest, EnterMovesFromFieldToFieldInTheirOrder)
{
    m_window->show();
    // Keyboard focus is reported only for an active window, so the test waits until this one has
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    const QStringList order = {QStringLiteral("combo_ordem"),
                               QStringLiteral("combo_situacao"),
                               QStringLiteral("combo_movimento"),
                               QStringLiteral("combo_cliente"),
                               QStringLiteral("DateEdit1"),
                               QStringLiteral("DateEdit2"),
                               QStringLiteral("ecfop")};
    // Seven fields give six steps; the last one has no successor to check. Each step sets the
    // focus itself, so a wrong move in one does not carry over to the next.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(order[i].toStdString());
        auto *field = m_window->findChild<QWidget *>(order[i]);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        // Without this stop a lost focus would be dereferenced as a null pointer in the comparison
        // below.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(),
                  order[i + 1].toStdString());
    }
}

TEST_F(InvoiceReportsTest, EachFilterNarrowsTheInvoices)
{
    // Index 0 of either combo box and an empty cfop leave that filter off.
    struct Case
    {
        const char *name;
        int situacao, movimento;
        QString cfop;
        QStringList expected;
    };
    // visualizar() hands its report to this runner, which does nothing: the test reads the
    // selected rows and needs no preview.
    m_window->setPreviewRunner([](report::Report &) {});
    // The expected order is by issue date, so 000604 of 10/03 comes before 000603 of 31/03, which
    // also shows that the last day belongs to the period. 000605 is outside it and appears in no
    // case. The CFOP with a quote finds nothing but must not fail, as it would if it were pasted
    // into the statement.
    for (const Case &c : {Case{"all", 0, 0, {}, {"000601", "000602", "000604", "000603"}},
                          Case{"ativas", 1, 0, {}, {"000601", "000604", "000603"}},
                          Case{"canceladas", 2, 0, {}, {"000602"}},
                          Case{"saidas", 0, 1, {}, {"000601", "000602", "000603"}},
                          Case{"entradas", 0, 2, {}, {"000604"}},
                          Case{"cfop", 0, 0, QStringLiteral("6102"), {"000603"}},
                          Case{"quote", 0, 0, QStringLiteral("5102'"), {}}}) {
        SCOPED_TRACE(c.name);
        // All three filters are set for each case, so nothing stays behind from the one before.
        m_window->combo_situacao()->setCurrentIndex(c.situacao);
        m_window->combo_movimento()->setCurrentIndex(c.movimento);
        m_window->ecfop()->setText(c.cfop);
        ASSERT_TRUE(m_window->visualizar());
        EXPECT_EQ(column(m_window->notas(), QStringLiteral("CODIGO")), c.expected);
    }
}

TEST_F(InvoiceReportsTest, TheItemsReportOfExitsOfOneCfopNamesBothFiltersAndPrints)
{
    m_window->combo_relatorio()->setCurrentIndex(1);
    m_window->combo_movimento()->setCurrentIndex(1);
    m_window->ecfop()->setText(QStringLiteral("5102"));
    QString text;
    m_window->setPreviewRunner([&](report::Report &r) {
        const QString pdf = m_artifacts + QStringLiteral("/f000089_2.pdf");
        ASSERT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        text = pdfText(pdf);
    });
    ASSERT_TRUE(m_window->visualizar());
    // 000603 falls to the CFOP, 000604 to the movement and 000605 to the period. The cancelled
    // 000602 stays, because the situation is not filtered, and each of the two invoices left has
    // two items.
    EXPECT_EQ(column(m_window->itens(), QStringLiteral("CODNOTA")),
              (QStringList{"000601", "000601", "000602", "000602"}));
    // The header names the filters in use, each on a line of its own: the movement on 3, the CFOP
    // on 6 and the title on 1.
    EXPECT_EQ(m_window->header().line(3), "MOVIMENTO: SAIDAS");
    EXPECT_EQ(m_window->header().line(6), "CFOP: 5102");
    EXPECT_EQ(m_window->header().line(1),
              QStringLiteral("RELAÇÃO DE ITENS DA NOTA FISCAL DE SAIDA"));
    EXPECT_TRUE(text.contains(QStringLiteral("MOVIMENTO: SAIDAS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CALÇA JEANS")));
}

TEST_F(InvoiceReportsTest, TheInvoiceReportExportsToPdf)
{
    QString text;
    // The runner writes to text through a reference, so it may run only while this test body does.
    // A failed export leaves text empty and the checks below then fail.
    m_window->setPreviewRunner([&](report::Report &r) {
        const QString pdf = m_artifacts + QStringLiteral("/f000089.pdf");
        ASSERT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        text = pdfText(pdf);
    });
    ASSERT_TRUE(m_window->visualizar());
    EXPECT_TRUE(text.contains(QStringLiteral("RELAÇÃO DE NOTA FISCAL DE SAÍDA")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PERIODO: 01/02/2024 A 31/03/2024")));
}

TEST_F(InvoiceReportsTest, EditarNeedsASupervisor)
{
    // m_reports refuses here without any preparation, and the refusal is a message that needs its
    // answer queued first.
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(m_window->editar());
    EXPECT_EQ(m_script.calls().last().text, "Acesso não permitido!");
    // This list belongs to the recording services and is separate from the fixture's own asked.
    EXPECT_EQ(m_reports.asked, QStringList{"Editar Relatórios/4"});
}

} // namespace
} // namespace kd::testing
