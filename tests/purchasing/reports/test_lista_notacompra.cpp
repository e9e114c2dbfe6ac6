// The purchase-invoice reports over fixture notes of January to March 2026 with the CFOPs
// 1102 and 2102: which notes and items each report selects, the default period, and what the
// PDFs of the four templates print.
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "purchasing/note/purchasetest.h"
#include "purchasing/note/tfrmcompra_menu.h"
#include "purchasing/reports/registerforms.h"
#include "purchasing/reports/tfrmlista_notacompra.h"
#include "support/documentrows.h"
#include "support/windowdriver.h"
#include "treasury/recordingreportservices.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using purchasing::reports::Tfrmlista_notacompra;

// Notes (code, number, supplier, CFOP, entry) and their one item (product, item date):
//   000050 001001 000012 1102 05/02/2026       ARROZ  05/02/2026
//   000051 001002 000013 2102 10/03/2026 14:00 FEIJAO 10/03/2026
//   000052 001003 000012 1102 31/03/2026 16:00 ARROZ  31/03/2026
//   000053 000999 000012 1102 20/01/2026       SAL    01/02/2026 (item in the period only)
//   000054 001004 000013 2102 15/02/2026       FEIJAO 31/01/2026 (note in the period only)
class NoteReportsTest : public PurchaseTest
{
protected:
    // Products go in before the notes that name them. The dates are chosen so that a filter on the
    // note's entry and one on the item's own date pick different rows; changing one of them can
    // make a wrong filter pass unnoticed.
    void SetUp() override
    {
        PurchaseTest::SetUp();
        product(QStringLiteral("000040"), QStringLiteral("ARROZ")).insert(db());
        product(QStringLiteral("000041"), QStringLiteral("FEIJAO")).insert(db());
        product(QStringLiteral("000123"), QStringLiteral("SAL")).insert(db());
        // The empty braces are a null QTime, which QDateTime turns into midnight, so this note
        // enters at 00:00 while the next two carry an hour.
        note("000050", "001001", "000012", "1102", QDateTime(QDate(2026, 2, 5), {}), "000040",
             QDate(2026, 2, 5), 10, 100);
        note("000051", "001002", "000013", "2102", QDateTime(QDate(2026, 3, 10), QTime(14, 0)),
             "000041", QDate(2026, 3, 10), 4, 30);
        // Entered at 16:00 on the last day of the period: an upper bound compared as 31/03 at
        // midnight would lose this note, so it guards the whole of the closing day.
        note("000052", "001003", "000012", "1102", QDateTime(QDate(2026, 3, 31), QTime(16, 0)),
             "000040", QDate(2026, 3, 31), 5, 55);
        note("000053", "000999", "000012", "1102", QDateTime(QDate(2026, 1, 20), {}), "000123",
             QDate(2026, 2, 1), 7, 14);
        note("000054", "001004", "000013", "2102", QDateTime(QDate(2026, 2, 15), {}), "000041",
             QDate(2026, 1, 31), 3, 21);
    }

    // Writes one note with a single item. The caller gives quantity and line total, and the unit
    // price is derived from them, so qtde must not be zero: 5 units for 55 give a price of 11. The
    // tax follows from the same total at 18%, so 55 yields 9.9.
    void note(const char *code, const char *numero, const char *supplier, const char *cfop,
              const QDateTime &entry, const char *product, const QDate &itemDate, double qtde,
              double total)
    {
        // The item gets a code of its own by swapping the first two digits of the note's code for
        // 01: note 000050 has item 010050. Notes that differ in the last four digits therefore
        // never share an item code.
        PurchaseNoteRows(db(), QString::fromLatin1(code))
            .number(QString::fromLatin1(numero))
            .supplier(QString::fromLatin1(supplier))
            .entered(entry)
            .set(QStringLiteral("ESPECIE"), QStringLiteral("NF"))
            .set(QStringLiteral("SERIE"), QStringLiteral("1"))
            .set(QStringLiteral("CFOP"), QString::fromLatin1(cfop))
            .item(QString::fromLatin1(product), qtde, total / qtde)
            .itemSet(QStringLiteral("CODIGO"), QString::fromLatin1(code).replace(0, 2, "01"))
            .itemWithout(QStringLiteral("SUBTOTAL"))
            .itemSet(QStringLiteral("TOTAL"), total)
            .itemSet(QStringLiteral("CST"), QStringLiteral("000"))
            .itemSet(QStringLiteral("CFOP"), QString::fromLatin1(cfop))
            .itemSet(QStringLiteral("ICMS_ALIQUOTA"), 18.0)
            .itemSet(QStringLiteral("ICMS_BASE"), total)
            .itemSet(QStringLiteral("ICMS_VALOR"), total * 0.18)
            .itemSet(QStringLiteral("DATA"), itemDate.startOfDay())
            .insert();
    }

    // Runs "Visualizar" on the report with the CFOP typed; the rows of its dataset as
    // "column value, column value..." of the given columns, and its PDF under the artifacts.
    QStringList run(Tfrmlista_notacompra &w, int relatorio, const QString &cfop,
                    const QString &dataset, const QStringList &columns, QString *printed = nullptr)
    {
        // The filters are set before visualizar, which reads the window as it stands. The period
        // and the order are not touched here, so they stay as the test left them from one run to
        // the next.
        w.combo_relatorio()->setCurrentIndex(relatorio);
        w.ecfop()->setText(cfop);
        QStringList rows;
        // The runner refers to this call's locals, so every run installs its own before the report
        // starts. It reads the dataset while the report is still open and leaves the cells behind
        // as text.
        w.setPreviewRunner([&](report::Report &r) {
            auto *set = dynamic_cast<report::RowSet *>(r.dataset(dataset));
            // A failed assertion leaves only the lambda, not run: the rows stay empty and the
            // caller's comparison fails as well.
            ASSERT_NE(set, nullptr);
            for (int i = 0; i < set->rowCount(); ++i) {
                QStringList cells;
                for (const QString &c : columns) {
                    const QVariant v = set->at(i, c);
                    // Doubles go through QString::number with its six significant digits, so that
                    // rounding noise in a product such as 30 * 0.18 does not reach the text, which
                    // stays 5.4.
                    cells << (v.metaType().id() == QMetaType::Double
                                  ? QString::number(v.toDouble())
                                  : v.toString());
                }
                rows << cells.join(QLatin1Char(' '));
            }
            // The PDF is exported only for a caller that asks for its text, so tests that compare
            // rows alone need no artifact folder.
            if (printed) {
                // The report's index is part of the file name, so the four PDFs of one test do not
                // overwrite each other.
                const QString pdf = m_artifacts + QStringLiteral("/report%1.pdf").arg(relatorio);
                EXPECT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
                *printed = pdfText(pdf);
            }
        });
        // The rows are filled during this call. A report that refuses to run fails here and
        // returns an empty list.
        EXPECT_TRUE(w.visualizar());
        return rows;
    }

    // Lives in the fixture because the windows, which are locals of the tests, are built on it and
    // must be gone before it is.
    RecordingReportServices m_reportServices;
    // Stays empty until a test sets it; it has to be set before a run that asks for the printed
    // text.
    QString m_artifacts;
};

TEST_F(NoteReportsTest, ThePeriodStartsOnTheFirstOfThePreviousMonthAndEndsWithThisOne)
{
    struct Case
    {
        QDate today, first, last;
    };
    // The second case crosses the year, from January 2026 back to December 2025. The third starts
    // on a 31st whose previous month has no such day, and the last must end on the 29th of a leap
    // February.
    for (const Case &c : {Case{QDate(2026, 3, 15), QDate(2026, 2, 1), QDate(2026, 3, 31)},
                          Case{QDate(2026, 1, 31), QDate(2025, 12, 1), QDate(2026, 1, 31)},
                          Case{QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 3, 31)},
                          Case{QDate(2024, 2, 10), QDate(2024, 1, 1), QDate(2024, 2, 29)}}) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        Tfrmlista_notacompra w(*m_modulo, m_reportServices);
        // Another report is chosen first, so that the index 0 expected below proves that FormShow
        // resets the choice.
        w.combo_relatorio()->setCurrentIndex(2);
        w.FormShow(c.today);
        EXPECT_EQ(w.DateEdit1()->date(), c.first);
        EXPECT_EQ(w.DateEdit2()->date(), c.last);
        EXPECT_EQ(w.combo_relatorio()->currentIndex(), 0);
        EXPECT_EQ(w.combo_ordem()->currentIndex(), 0);
        EXPECT_EQ(w.combo_ordem()->currentText(), "DATA");
    }
}

TEST_F(NoteReportsTest, OnlyTheNotesReportNarrowsByCfop)
{
    Tfrmlista_notacompra w(*m_modulo, m_reportServices);
    // Showing the form on 15/03/2026 sets the period to 01/02/2026 to 31/03/2026, which every run
    // of this test uses.
    w.FormShow(QDate(2026, 3, 15));
    const QStringList columns = {QStringLiteral("NUMERO"), QStringLiteral("CFOP"),
                                 QStringLiteral("FORNECEDOR")};
    // Note 000999 has this CFOP too but entered on 20/01, so only two of the three notes with 1102
    // are left.
    EXPECT_EQ(run(w, 0, QStringLiteral("1102"), QStringLiteral("fsnota"), columns),
              QStringList({"001001 1102 DISTRIBUIDORA MINAS", "001003 1102 DISTRIBUIDORA MINAS"}));
    // An empty CFOP means no filter. In order of entry, 001004 of 15/02 comes before 001002 of
    // 10/03, which tells this order apart from the one by number.
    EXPECT_EQ(run(w, 0, QString(), QStringLiteral("fsnota"), {QStringLiteral("NUMERO")}),
              QStringList({"001001", "001004", "001002", "001003"}));
    w.combo_ordem()->setCurrentIndex(1);
    EXPECT_EQ(run(w, 0, QString(), QStringLiteral("fsnota"), {QStringLiteral("NUMERO")}),
              QStringList({"001001", "001002", "001003", "001004"}));
    w.combo_ordem()->setCurrentIndex(2);
    // Only the CFOP column is compared, so the order among notes with the same CFOP is left open.
    EXPECT_EQ(run(w, 0, QString(), QStringLiteral("fsnota"), {QStringLiteral("CFOP")}),
              QStringList({"1102", "1102", "2102", "2102"}));
    // The order combo keeps its value between runs, so it goes back to DATA before the other
    // reports are compared.
    w.combo_ordem()->setCurrentIndex(0);

    // The other three ignore the field; the items and the register by entry date, the
    // purchases per product by the items' own date.
    EXPECT_EQ(run(w, 1, QStringLiteral("1102"), QStringLiteral("fsnota_item"),
                  {QStringLiteral("NUMERO"), QStringLiteral("PRODUTO_CADASTRO")}),
              QStringList({"001001 ARROZ", "001004 FEIJAO", "001002 FEIJAO", "001003 ARROZ"}));
    // ARROZ adds 10 and 5 units to 15 and 100 plus 55 to 155. Its price is 11, that of the 31/03
    // item, not the average of about 10.33. FEIJAO counts only the 4 units of March, since the
    // other 3 are dated 31/01.
    EXPECT_EQ(
        run(w, 2, QStringLiteral("1102"), QStringLiteral("fscompra_produto"),
            {QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("QTDE"),
             QStringLiteral("PRECO"), QStringLiteral("TOTAL")}),
        QStringList({"000040 ARROZ 15 11 155", "000041 FEIJAO 4 7.5 30", "000123 SAL 7 2 14"}));
    // 001004 stands last although it entered on 15/02, so these rows are not in order of entry.
    // The tax is 18% of each base: 21 gives 3.78.
    EXPECT_EQ(run(w, 3, QStringLiteral("1102"), QStringLiteral("fxentrada"),
                  {QStringLiteral("NUMERO"), QStringLiteral("UF"), QStringLiteral("CFOP"),
                   QStringLiteral("VALOR_TOTAL"), QStringLiteral("BASE_CALCULO"),
                   QStringLiteral("IMPOSTO")}),
              QStringList({"001001 MG 1102 100 100 18", "001002 SP 2102 30 30 5.4",
                           "001003 MG 1102 55 55 9.9", "001004 SP 2102 21 21 3.78"}));
}

TEST_F(NoteReportsTest, TheFourPdfsPrintTheirTitlesThePeriodAndTheRows)
{
    // The path of each PDF is built from this folder, so it is set before the first run.
    m_artifacts = testArtifactFolder();
    Tfrmlista_notacompra w(*m_modulo, m_reportServices);
    w.FormShow(QDate(2026, 3, 15));
    struct Case
    {
        int relatorio;
        QString dataset;
        QStringList expected;
    };
    const QString periodo = QStringLiteral("PERIODO: 01/02/2026 A 31/03/2026");
    const QString cfop = QStringLiteral("CFOP: 1102");
    // The totals show which rows each template summed: 100 + 55 = 155,00 for the notes with 1102;
    // 100 + 30 + 55 + 21 = 206,00 for all items by entry; 155 + 30 + 14 = 199,00 by item date; and
    // 18 + 5,40 + 9,90 + 3,78 = 37,08 of tax. The typed CFOP is printed on all four, even where it
    // filters nothing.
    const QList<Case> cases = {
        {0,
         QStringLiteral("fsnota"),
         {QStringLiteral("RELAÇÃO DE NOTA FISCAL DE COMPRA"), periodo, cfop,
          QStringLiteral("DISTRIBUIDORA MINAS"), QStringLiteral("001003"),
          QStringLiteral("155,00")}},
        {1,
         QStringLiteral("fsnota_item"),
         {QStringLiteral("RELAÇÃO DE ITENS DA NOTA FISCAL DE COMPRA"), periodo, cfop,
          QStringLiteral("FEIJAO"), QStringLiteral("ATACADO PAULISTA"), QStringLiteral("206,00")}},
        {2,
         QStringLiteral("fscompra_produto"),
         {QStringLiteral("RELAÇÃO DE COMPRAS DE PRODUTOS"), periodo, cfop,
          QStringLiteral("Período: 01/02/2026 a 31/03/2026"), QStringLiteral("SAL"),
          QStringLiteral("199,00")}},
        {3,
         QStringLiteral("fxentrada"),
         {QStringLiteral("01/02/2026 a 31/03/2026"), QStringLiteral("REGISTRO DE ENTRADA"),
          periodo, cfop, QStringLiteral("37,08")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relatorio);
        QString text;
        // No columns are asked for, since only the printed text matters here; the dataset name
        // must still be right, or the runner stops before the export.
        run(w, c.relatorio, QStringLiteral("1102"), c.dataset, {}, &text);
        for (const QString &e : c.expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(NoteReportsTest, TheWindowFitsTheScreenWithItsFourReports)
{
    Tfrmlista_notacompra w(*m_modulo, m_reportServices);
    // The window is measured without being shown, so this is the size its construction gives it.
    EXPECT_LE(w.width(), 1366);
    EXPECT_LE(w.height(), 728);
    EXPECT_EQ(w.windowTitle(), "NOTA DE ENTRADA | Relatórios");
    EXPECT_EQ(w.combo_relatorio()->count(), 4);
    EXPECT_EQ(w.combo_relatorio()->itemText(3), "REGISTRO DE ENTRADA");
}

// Enter in the order and the dates moves on to the next field, in the order they stand: the
// period comes after the order and the CFOP after the period.
TEST_F(NoteReportsTest, EnterMovesFromFieldToFieldInTheirOrder)
{
    Tfrmlista_notacompra w(*m_modulo, m_reportServices);
    w.FormShow(QDate(2026, 3, 15));
    w.show();
    // QApplication::focusWidget is null while no window of the program is active, so the test
    // waits for activation before it sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QStringList order = {QStringLiteral("combo_ordem"), QStringLiteral("DateEdit1"),
                               QStringLiteral("DateEdit2"), QStringLiteral("ecfop")};
    // The loop stops one short of the end because each step compares a field with its successor:
    // four names make three steps.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(order[i].toStdString());
        auto *field = w.findChild<QWidget *>(order[i]);
        ASSERT_NE(field, nullptr);
        // Focus is set afresh for each step, so one wrong jump does not spoil the steps after it.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(),
                  order[i + 1].toStdString());
    }
}

TEST_F(NoteReportsTest, ThePurchaseNoteListOpensTheReportsWithTheirDefaults)
{
    // The list finds the report window through this registry, so the registration comes before the
    // click.
    purchasing::reports::registerForms(m_forms, *m_modulo, &m_reportServices);
    QString opened;
    QDate first;
    // The runner takes the place of the modal loop, so the click returns without anyone closing a
    // dialog. It keeps what it saw in locals that must outlive the click.
    m_forms.setModalRunner([&](QDialog &window) {
        opened = window.objectName();
        if (auto *reports = qobject_cast<Tfrmlista_notacompra *>(&window)) {
            window.show(); // the show selects the first report and the period
            first = reports->DateEdit1()->date();
            window.hide();
        }
        return int(QDialog::Rejected);
    });
    purchasing::PurchaseServices services(*m_modulo);
    services.forms = &m_forms;
    purchasing::Tfrmcompra_menu list(services);
    WindowDriver(list).click(QStringLiteral("brelatorio"));
    EXPECT_EQ(opened, "Tfrmlista_notacompra");
    // The window takes the real date here, so the expectation is worked out from today. addMonths
    // shortens the day where needed, 31/03 becoming 28/02 or 29/02, and only the year and month
    // are used.
    const QDate previous = QDate::currentDate().addMonths(-1);
    EXPECT_EQ(first, QDate(previous.year(), previous.month(), 1));
}

} // namespace
} // namespace kd::testing
