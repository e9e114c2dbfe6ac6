/*
 * Drives the invoice list as a user would and checks both what the window shows and what is left
 * in the tables. Each test writes its invoices, opens the window, queues the answers for the
 * dialogs to come and then clicks or presses keys, since a dialog takes its answer from the script
 * while the action is still running. Three fixtures build on each other: the plain list, deletion,
 * which adds a one-line summary of everything an invoice left behind, and local cancellation,
 * which switches electronic invoicing off. Faults are injected through step hooks, to prove that a
 * deletion or reversal happens as a whole or not at all. The last tests go through the form
 * registry and the keyboard to the windows the list opens.
 */
#include "listtest.h"

#include "frame/startup.h"
#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/registerforms.h"
#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "invoicing/list/invoicecancellation.h"

#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogtypes.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datagrid.h"
#include "support/fakemainwindowaccess.h"
#include "support/windowdriver.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <stdexcept>

namespace kd::testing {
namespace {

using dialogs::Button;

TEST_F(InvoiceListTest, OpensOnLastAndThisMonthAndCountsWhatItShows)
{
    const QDate today = QDate::currentDate();
    // addMonths shortens the day where the month is shorter, so 31 March becomes the end of
    // February and never slips into another month; year and month are then taken from that date.
    // In January this gives 1 December of the year before.
    const QDate firstOfLast = QDate(today.addMonths(-1).year(), today.addMonths(-1).month(), 1);
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), firstOfLast, 100.10);
    invoice(QStringLiteral("000002"), QStringLiteral("000121"), today, 200.25);
    // Dated on the last day of the current month, usually still in the future: the default range
    // runs to the end of the month and not just to today.
    invoice(QStringLiteral("000003"), QStringLiteral("000122"), text::UltimoDiaMes(today), 0.05);
    // One day before the range starts. Its 999 would show at once in the total, which is 100.10 +
    // 200.25 + 0.05 = 300.40 without it.
    invoice(QStringLiteral("000004"), QStringLiteral("000119"), firstOfLast.addDays(-1), 999);

    auto window = open();
    EXPECT_EQ(window->qrnota_apoio().recordCount(), 3);
    EXPECT_EQ(window->count(), 3);
    EXPECT_DOUBLE_EQ(window->total(), 300.40);
    WindowDriver driver(*window);
    EXPECT_EQ(driver.child<QLabel>(QStringLiteral("rtotal"))->text(), QStringLiteral("300,40"));
    EXPECT_EQ(driver.child<QLabel>(QStringLiteral("lempresa"))->text(), QStringLiteral("LOJA SP"));
    // Ordered by number, with the customer's name joined.
    EXPECT_EQ(window->qrnota_apoio().field(QStringLiteral("NUMERO")).asString(),
              QStringLiteral("000120"));
    EXPECT_EQ(window->qrnota_apoio().field(QStringLiteral("NOME")).asString(),
              QStringLiteral("JOSE DA SILVA"));
}

// A month of more invoices than a first page: the count and the total are the whole list's,
// the grid reads the rest once it reaches its end, and a line beyond the page is found.
TEST_F(InvoiceListTest, AListLongerThanItsFirstPageCountsAndSumsEveryInvoiceAndReadsTheRest)
{
    const QDate today = QDate::currentDate();
    double sum = 0;
    for (int i = 1; i <= 450; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        // Numbers run 1000 ahead of the codes, so code 000440 has number 001440 and a mix-up of
        // the two columns cannot pass unnoticed.
        invoice(code, QStringLiteral("%1").arg(1000 + i, 6, 10, QLatin1Char('0')), today,
                i * 1.01);
        sum += i * 1.01;
    }
    // Outside the default range, so it must be missing from the count and the sum and must not be
    // found by selectInvoice below, even after the whole list has been read.
    invoice(QStringLiteral("000999"), QStringLiteral("000999"), today.addYears(-1), 5000);

    auto window = open();
    // The page size is not fixed here, only that it is below 450; later checks compare with this
    // measured value.
    const int firstPage = window->qrnota_apoio().recordCount();
    EXPECT_LT(firstPage, 450);
    EXPECT_EQ(window->count(), 450);
    // Adding 450 doubles leaves a small binary error, so the sum is rounded to two places before
    // it is compared. The exact figure is 1.01 × 101475 = 102489.75.
    EXPECT_DOUBLE_EQ(window->total(), text::Arredondar(2, sum));

    // Looking for an invoice beyond the first page makes the list read on, which is why the record
    // count is 450 afterwards.
    EXPECT_TRUE(window->selectInvoice(QStringLiteral("000440")));
    EXPECT_EQ(window->qrnota_apoio().field(QStringLiteral("NUMERO")).asString(),
              QStringLiteral("001440"));
    EXPECT_EQ(window->qrnota_apoio().recordCount(), 450);
    EXPECT_FALSE(window->selectInvoice(QStringLiteral("000999")));

    // The first window has read all its rows by now, so a fresh one is needed to see the grid
    // fetch the rest by itself.
    auto again = open();
    ASSERT_EQ(again->qrnota_apoio().recordCount(), firstPage);
    auto *grid = again->findChild<QWidget *>(QStringLiteral("grid"));
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(again->qrnota_apoio().recordCount(), 450);
    // Ctrl+End goes to the last row that was loaded when the key was pressed. Reading the
    // remaining rows must not move the cursor from there.
    EXPECT_EQ(again->qrnota_apoio().recNo(), firstPage);
}

TEST_F(InvoiceListTest, FiltersByNumberWhateverTheDateAndByCustomer)
{
    const QDate today = QDate::currentDate();
    // The two invoices differ in both date and number: 000120 lies in the default range, while
    // 000007 is two years old and can only be found by its number.
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), today, 10);
    invoice(QStringLiteral("000002"), QStringLiteral("000007"), today.addYears(-2), 20);
    auto window = open();
    WindowDriver driver(*window, &m_script);

    struct Case
    {
        const char *cliente, *numero;
        int rows;
        double total;
    };
    // A typed number finds its invoice outside the range; "000000" is no number; a customer
    // without invoices finds none; the typed number is zero-filled on leaving.
    for (const Case &c : {Case{"", "7", 1, 20}, Case{"", "000000", 1, 10},
                          Case{"000002 MARIA RIO", "000000", 0, 0},
                          Case{"000001 JOSE DA SILVA", "000120", 1, 10}}) {
        // Both fields are typed in every round, the empty customer too, so nothing is carried over
        // from the round before.
        driver.type(QStringLiteral("ecliente"), QString::fromLatin1(c.cliente));
        driver.type(QStringLiteral("ENUMERO"), QString::fromLatin1(c.numero));
        // The zero-filling hangs on leaving the field, so the signal is sent by hand before the
        // filter is applied: "7" becomes "000007".
        emit driver.child<QLineEdit>(QStringLiteral("ENUMERO"))->editingFinished();
        driver.click(QStringLiteral("bfiltrar"));
        EXPECT_EQ(window->qrnota_apoio().recordCount(), c.rows) << c.cliente << c.numero;
        EXPECT_EQ(window->count(), c.rows) << c.numero;
        EXPECT_DOUBLE_EQ(window->total(), c.total) << c.numero;
    }
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("ENUMERO"))->text(),
              QStringLiteral("000120"));
}

TEST_F(InvoiceListTest, SortingTitlesReadTheListAgainWithoutRecounting)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 10);
    auto window = open();
    // Written after the window has opened, as another workstation might do, so the row appears
    // only when the list is read again.
    invoice(QStringLiteral("000002"), QStringLiteral("000121"), QDate::currentDate(), 20);
    window->gridTitleButtonClick(4); // "Cliente": nothing
    EXPECT_EQ(window->qrnota_apoio().recordCount(), 1);
    window->gridTitleButtonClick(1); // "NUMERO"
    EXPECT_EQ(window->qrnota_apoio().recordCount(), 2);
    // Two rows are listed but the count is still 1: sorting reads the rows again and leaves the
    // count from the opening as it was.
    EXPECT_EQ(window->count(), 1);
}

TEST_F(InvoiceListTest, UnknownCustomerIsReportedAndKeepsTheField)
{
    auto window = open();
    WindowDriver driver(*window, &m_script);
    driver.type(QStringLiteral("ecliente"), QStringLiteral("999"));
    // Queued before the key press, because the message box appears inside that call.
    m_script.answer(Button::Ok);
    window->eclienteKeyPress();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Cliente não encontrado! Favor verificar!"));

    // A known code is completed with the name.
    driver.type(QStringLiteral("ecliente"), QStringLiteral("2"));
    window->eclienteKeyPress();
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("ecliente"))->text(),
              QStringLiteral("000002 MARIA RIO"));
}

TEST_F(InvoiceListTest, NFeButtonsFollowTheSelectedInvoiceOnlyWithElectronicInvoicing)
{
    const QDate today = QDate::currentDate();
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), today, 10, 1, 3);
    invoice(QStringLiteral("000002"), QStringLiteral("000121"), today, 20, 1, 6);
    // Writes one letter for each button in the order of the names, E for enabled and - for
    // disabled. "EE---E" means validating, DANFE and status are available while cancelling,
    // exporting and the Btn_cce button are not.
    const auto enabled = [](invoicing::Tfrmnotafiscal_menu &window) {
        QString flags;
        for (const char *name : {"bt_nfe_validar", "bt_nfe_danfe", "bt_nfe_cancelar",
                                 "bt_nfe_exportar", "Btn_cce", "bt_nfe_status"})
            flags
                += WindowDriver(window).child<QPushButton>(QString::fromLatin1(name))->isEnabled()
                       ? u'E'
                       : u'-';
        return flags;
    };
    {
        // State 3 still allows validation. State 6, an authorised note, swaps that for cancelling,
        // exporting and Btn_cce.
        auto window = open();
        ASSERT_TRUE(window->selectInvoice(QStringLiteral("000001")));
        EXPECT_EQ(enabled(*window), QStringLiteral("EE---E"));
        ASSERT_TRUE(window->selectInvoice(QStringLiteral("000002")));
        EXPECT_EQ(enabled(*window), QStringLiteral("-EEEEE"));
    }
    // The setting is changed only after the first window is gone, and a new one is opened under
    // it. isEnabled does not depend on visibility, so the flags can still be read while the panel
    // is hidden; even state 6 now leaves only the status button enabled.
    m_modulo->usa_nfe = QStringLiteral("0");
    auto window = open();
    EXPECT_FALSE(WindowDriver(*window).child<QWidget>(QStringLiteral("pn_nfe"))->isVisible());
    ASSERT_TRUE(window->selectInvoice(QStringLiteral("000002")));
    EXPECT_EQ(enabled(*window), QStringLiteral("-----E"));
}

TEST_F(InvoiceListTest, TheNFeSettingsFollowTheMainWindowsSettingsRight)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        invoicing::InvoiceListServices services(*m_modulo, &m_forms);
        QStringList asked;
        // Records which right was asked for, so the check below proves that exactly one question
        // was put and that it was for Action24.
        services.hasRight = [&](const QString &name) {
            asked << name;
            return held;
        };
        invoicing::Tfrmnotafiscal_menu window(services);
        window.show();
        // Only a refusal brings up a message that needs an answer; with the right held, the panel
        // opens without a dialog.
        if (!held)
            m_script.answer(Button::Ok);
        QTest::mouseClick(WindowDriver(window).child<QPushButton>(QStringLiteral("bt_log")),
                          Qt::LeftButton);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Action24")});
        EXPECT_EQ(WindowDriver(window).child<QWidget>(QStringLiteral("pn_nfe_log"))->isVisible(),
                  held);
        if (!held) {
            EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
            EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Critical);
        }
    }
}

TEST_F(InvoiceListTest, EmailAttachesThePdfOfTheDanfeFolder)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000125"), QDate::currentDate(), 10, 1, 6);
    QStringList sent;
    invoicing::InvoiceListServices services(*m_modulo, &m_forms);
    services.sendMail = [&sent](const QString &to, const QString &subject, const QString &file) {
        sent << to << subject << file;
    };
    invoicing::Tfrmnotafiscal_menu window(services);
    window.show();
    ASSERT_TRUE(window.selectInvoice(QStringLiteral("000001")));
    // Dismissing the address prompt must send nothing, which the empty list confirms before the
    // same click is tried with an address.
    m_script.reject();
    window.bt_nfe_exportarClick();
    EXPECT_TRUE(sent.isEmpty());

    window.FisNFeDANFEFR1().setPathPDF(m_folder.filePath(QStringLiteral("PDF")) + u'/');
    m_script.answerText(QStringLiteral("cliente@example.com"));
    window.bt_nfe_exportarClick();
    // The subject uses the invoice's number, 000125, but the file is named after its code, 000001.
    // The mail is only recorded here, so the PDF itself need not exist.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("cliente@example.com"),
                                 QStringLiteral("Nota Fiscal Eletrônica - 000125"),
                                 m_folder.filePath(QStringLiteral("PDF/000001-nfe.pdf"))}));
}

TEST_F(InvoiceListTest, TheCancellationEventNeedsANumericLotAndSendsNothingWhenCancelled)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 10, 1, 6);
    auto window = open();
    ASSERT_TRUE(window->selectInvoice(QStringLiteral("000001")));
    m_script.reject(); // the lot prompt
    window->bt_nfe_cancelarClick();
    // Letters in the lot identifier are refused with a message, so this round needs two answers:
    // the text for the prompt and Ok for the message.
    m_script.answerText(QStringLiteral("12a"));
    m_script.answer(Button::Ok);
    window->bt_nfe_cancelarClick();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Identificador de lote inválido!"));
    EXPECT_EQ(value(QStringLiteral("select NFE_SITUACAO from c000061")).toInt(), 6);
    // The accepted event would reverse the receivables: a paid one refuses it before the lot
    // is even asked.
    sql(QStringLiteral("update c000049 set VALOR_PAGO = 5 where CODVENDA = 'NF000001'"));
    m_script.answer(Button::Ok);
    // The number of dialogs so far. Exactly one more may follow, the refusal itself, which shows
    // that the lot prompt was not opened first.
    const qsizetype asked = m_script.calls().size();
    window->bt_nfe_cancelarClick();
    ASSERT_EQ(m_script.calls().size(), asked + 1);
    EXPECT_EQ(m_script.calls().last().text, invoicing::InvoiceCancellation::kPrestacaoPaga);
    EXPECT_EQ(value(QStringLiteral("select NFE_SITUACAO from c000061")).toInt(), 6);
}

class InvoiceDeletionTest : public InvoiceListTest
{
protected:
    // Everything the invoice 000001 left, as one line to compare before and after.
    QString footprint()
    {
        // The fields are, in order, the counts of headers, items, movements, receivables and
        // duplicates, then the grid cell's stock, the serial's state and whether the XML file
        // exists. A fresh invoice reads "1 1 1 1 1 8 2 xml".
        return QStringList{
            value(QStringLiteral("select count(*) from c000061 where CODIGO = '000001'"))
                .toString(),
            value(QStringLiteral("select count(*) from c000062 where CODNOTA = '000001'"))
                .toString(),
            value(QStringLiteral("select count(*) from c000032 where CODIGO = 'M00001'"))
                .toString(),
            value(QStringLiteral("select count(*) from c000049 where CODVENDA = 'NF000001'"))
                .toString(),
            value(QStringLiteral("select count(*) from c000117 where COD_NOTA = '000001'"))
                .toString(),
            value(QStringLiteral("select ESTOQUE from c000021 where CODIGO = '000100'"))
                .toString(),
            value(QStringLiteral("select SITUACAO from c000022 where CODIGO = '000200'"))
                .toString(),
            QFile::exists(xmlPath(QStringLiteral("000001"))) ? QStringLiteral("xml")
                                                             : QStringLiteral("-")}
            .join(u' ');
    }

    // A failed ASSERT_TRUE leaves only this helper and the calling test goes on, so the footprint
    // checks after it still run.
    void deleteFirst(invoicing::Tfrmnotafiscal_menu &window)
    {
        ASSERT_TRUE(window.selectInvoice(QStringLiteral("000001")));
        WindowDriver(window, &m_script).click(QStringLiteral("bexcluir"));
    }
};

TEST_F(InvoiceDeletionTest, ValidExitInvoiceGivesItsStockAndSerialBack)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100);
    EXPECT_EQ(footprint(), QStringLiteral("1 1 1 1 1 8 2 xml"));
    auto window = open();
    deleteFirst(*window);
    // The item's quantity of 2 goes back to the grid cell, 8 + 2 = 10, and the serial moves from
    // sold (2) to available (1).
    EXPECT_EQ(footprint(), QStringLiteral("0 0 0 0 0 10 1 -"));
    // In SQL, joining a null to a text gives null, hence the coalesce calls. The expected
    // "|||0|null" reads as empty customer code, name and sale, price 0 and no sale date.
    EXPECT_EQ(
        value(
            QStringLiteral(
                "select coalesce(CODCLIENTE, '') || '|' || coalesce(CLIENTE, '') "
                "|| '|' || coalesce(CODVENDA, '') || '|' || cast(PRECOVENDA as integer) || '|' || "
                "coalesce(cast(DATAVENDA as varchar(30)), 'null') from c000022"))
            .toString(),
        QStringLiteral("|||0|null"));
    EXPECT_EQ(window->qrnota_apoio().recordCount(), 0);
}

TEST_F(InvoiceDeletionTest, EntryInvoiceTakesTheGridQuantityOffAgain)
{
    // Movement E is an entry: its goods had come in, so deleting it takes them out again, 8 - 2 =
    // 6, where an exit invoice would add them.
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100, 1, 3,
            QStringLiteral("E"));
    auto window = open();
    deleteFirst(*window);
    EXPECT_EQ(value(QStringLiteral("select ESTOQUE from c000021 where CODIGO = '000100'")).toInt(),
              6);
}

TEST_F(InvoiceDeletionTest, CancelledInvoiceKeepsItsItemsStockAndItsNfeProc)
{
    // SITUACAO 2 with state 8 is what a cancellation leaves. Since cancelling already gives the
    // stock and the serial back, the deletion must not do so a second time; the stock stays at the
    // 8 the fixture wrote.
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100, 2, 8);
    auto window = open();
    deleteFirst(*window);
    // Header, duplicates and receivables go; the items and the authority's file stay.
    EXPECT_EQ(footprint(), QStringLiteral("0 1 1 0 0 8 2 xml"));
}

// A denied note (state 7) is the authority's record too: the invoice goes with its stock
// given back, the nfeProc stays.
TEST_F(InvoiceDeletionTest, DeniedInvoiceGoesAndItsNfeProcStays)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100, 1, 7);
    auto window = open();
    deleteFirst(*window);
    EXPECT_EQ(footprint(), QStringLiteral("0 0 0 0 0 10 1 xml"));
}

TEST_F(InvoiceDeletionTest, RefusalsChangeNothing)
{
    struct Case
    {
        const char *name;
        int nfeState;
        bool paid, login;
        const char *title, *message;
    };
    for (const Case &c :
         {Case{"authorised", 6, false, true, "",
               "Nota Validada e Transmitida, não é possível realizar o procedimento."},
          Case{"paid", 3, true, true, "Aviso",
               "Esta nota fiscal possue prestações que já foram feito pagamentos! Favor "
               "verificar!"},
          Case{"no log-in", 3, false, false, "Erro!", "Acesso não permitido!"}}) {
        // Each round writes invoice 000001 again, so the rows of the round before have to go. The
        // grid cell and the serial need no reset, because a refusal leaves them untouched.
        sql(QStringLiteral("delete from c000061"));
        sql(QStringLiteral("delete from c000062"));
        sql(QStringLiteral("delete from c000032"));
        sql(QStringLiteral("delete from c000049"));
        sql(QStringLiteral("delete from c000117"));
        invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100, 1,
                c.nfeState);
        if (c.paid)
            sql(QStringLiteral("update c000049 set VALOR_PAGO = 10"));
        // Set before the deletion is tried, as the window asks for the log-in during it.
        m_login = c.login;
        const QString before = footprint();
        auto window = open();
        m_script.answer(Button::Ok);
        deleteFirst(*window);
        EXPECT_EQ(footprint(), before) << c.name;
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.message)) << c.name;
        // An empty title in the case means that the title is not checked.
        if (*c.title) {
            EXPECT_EQ(m_script.calls().last().title, QString::fromUtf8(c.title)) << c.name;
        }
    }
}

TEST_F(InvoiceDeletionTest, FailureHalfwayRollsEverythingBack)
{
    // The faults come at three different steps, so whatever had been written by then must be
    // undone: an early fault and a late one have to leave the same footprint.
    for (const char *at : {"receivables", "stock", "header"}) {
        invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100);
        const QString before = footprint();
        // Installed before open(), which hands the hook to the window. The window is expected to
        // catch the error and show its text in a message, not to let it out to the test.
        m_hook = [at](const QString &step) {
            if (step == QLatin1String(at))
                throw kd::Error(QStringLiteral("disco cheio"));
        };
        auto window = open();
        m_script.answer(Button::Ok);
        deleteFirst(*window);
        EXPECT_EQ(footprint(), before) << at;
        EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("disco cheio"))) << at;
        // The window is closed before the tables are emptied for the next round, so it no longer
        // holds a list of rows that are about to vanish.
        window.reset();
        m_hook = {};
        sql(QStringLiteral("delete from c000062"));
        sql(QStringLiteral("delete from c000061"));
        sql(QStringLiteral("delete from c000032"));
        sql(QStringLiteral("delete from c000049"));
        sql(QStringLiteral("delete from c000117"));
    }
}

class LocalCancellationTest : public InvoiceDeletionTest
{
protected:
    void SetUp() override
    {
        InvoiceDeletionTest::SetUp();
        // Set in SetUp, so that it is in force before any test opens its window.
        m_modulo->usa_nfe = QStringLiteral("0"); // no component: nothing to void
    }

    // F4 on invoice 000001, the cancellation dialog confirmed and the reason typed.
    void cancelFirst(invoicing::Tfrmnotafiscal_menu &window)
    {
        ASSERT_TRUE(window.selectInvoice(QStringLiteral("000001")));
        // Any form run through the registry is accepted at once, so no modal loop can hold up the
        // test.
        m_forms.setModalRunner([](QDialog &) { return int(QDialog::Accepted); });
        window.bcancelarClick();
    }

    // Differs from open() in two ways: dialogs are confirmed by clicking their bconfirmar button,
    // and the hook passed on is the one for cancellation. m_cancelHook therefore has to be set
    // before this call.
    std::unique_ptr<invoicing::Tfrmnotafiscal_menu> openConfirming()
    {
        invoicing::InvoiceListServices services(*m_modulo, &m_forms);
        services.autentica = [this](const QString &, int) { return m_login; };
        services.runDialog = [](QDialog &dialog) {
            WindowDriver(dialog).click(QStringLiteral("bconfirmar"));
            return int(QDialog::Accepted);
        };
        services.cancellationHook = m_cancelHook;
        auto window = std::make_unique<invoicing::Tfrmnotafiscal_menu>(services);
        window->show();
        return window;
    }

    invoicing::InvoiceCancellation::StepHook m_cancelHook;
};

TEST_F(LocalCancellationTest, ReversesEverythingButTheItemsAndMarksTheInvoice)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100);
    auto window = openConfirming();
    // The reason for the prompt. It is expected to end up in MOTIVO exactly as typed.
    m_script.answerText(QStringLiteral("Cliente desistiu"));
    cancelFirst(*window);
    // Header and items stay; movements, receivables and duplicates go; grid and serial back.
    EXPECT_EQ(footprint(), QStringLiteral("1 1 0 0 0 10 1 xml"));
    // All in one line: SITUACAO 2, SITUACAO_A C, the reason, and NFE_SITUACAO 8.
    EXPECT_EQ(value(QStringLiteral("select SITUACAO || '|' || SITUACAO_A || '|' || MOTIVO || '|' "
                                   "|| NFE_SITUACAO from c000061"))
                  .toString(),
              QStringLiteral("2|C|Cliente desistiu|8"));

    // Once cancelled, F4 does nothing more.
    window->bcancelarClick();
    // A second reversal would show here as a stock of 12 instead of 10.
    EXPECT_EQ(footprint(), QStringLiteral("1 1 0 0 0 10 1 xml"));
}

TEST_F(LocalCancellationTest, AFaultInTheReversalChangesNothing)
{
    for (const char *at : {"receivables", "stock", "header"}) {
        invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100);
        const QString before = footprint();
        // The hook throws at the named step of the reversal, and the window turns the error into a
        // message. Two answers are queued for that: the reason and the Ok.
        m_cancelHook = [at](const QString &step) {
            if (step == QLatin1String(at))
                throw kd::Error(QStringLiteral("disco cheio"));
        };
        auto window = openConfirming();
        m_script.answerText(QStringLiteral("motivo"));
        m_script.answer(Button::Ok);
        cancelFirst(*window);
        EXPECT_EQ(footprint(), before) << at;
        // The footprint only counts the header, so the mark on it is checked separately: it must
        // still be 1, not cancelled.
        EXPECT_EQ(value(QStringLiteral("select SITUACAO from c000061")).toInt(), 1) << at;
        EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("disco cheio"))) << at;
        window.reset();
        for (const char *table : {"c000062", "c000061", "c000032", "c000049", "c000117"})
            sql(QStringLiteral("delete from ") + QString::fromLatin1(table));
        // Stock and serial are put back by hand, so that a round which failed to roll back cannot
        // spoil the starting point of the next one.
        sql(QStringLiteral("update c000021 set ESTOQUE = 8"));
        sql(QStringLiteral("update c000022 set SITUACAO = 2"));
    }
}

TEST_F(LocalCancellationTest, AuthorisedOrPaidInvoicesAreNotCancelledHere)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100, 1, 6);
    auto window = openConfirming();
    const QString before = footprint();
    cancelFirst(*window); // state 6 goes through the cancellation event: no prompt at all
    EXPECT_EQ(footprint(), before);
    EXPECT_TRUE(m_script.calls().isEmpty());

    // The tables change under the open window, and the invoice is then selected again. The refusal
    // expected below can come only if the new state 3 is seen, as state 6 would end without any
    // dialog.
    sql(QStringLiteral("update c000061 set NFE_SITUACAO = 3"));
    sql(QStringLiteral("update c000049 set VALOR_PAGO = 10"));
    m_script.answerText(QStringLiteral("motivo"));
    m_script.answer(Button::Ok);
    cancelFirst(*window);
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Esta nota fiscal possue prestações que já foram feito pagamentos! "
                             "Favor verificar!"));
}

// The accepted cancellation event of an authorised invoice reverses what it left, as the
// local cancellation does, and only once: a second recording (the consult after it) changes
// nothing; a fault while recording leaves everything as it was, to be recorded again.
TEST_F(LocalCancellationTest, AnAcceptedEventReversesTheInvoiceOnce)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 100, 1, 6);
    const QString before = footprint();
    for (const char *at : {"receivables", "stock", "header"}) {
        // Called directly, without a window, so the error reaches the caller and can be checked
        // with EXPECT_THROW. All three faults hit the same invoice one after another, which works
        // only if each of them leaves it as it was.
        invoicing::InvoiceCancellation failing(m_modulo->Conexao, [at](const QString &step) {
            if (step == QLatin1String(at))
                throw kd::Error(QStringLiteral("disco cheio"));
        });
        EXPECT_THROW(failing.markCancelled(QStringLiteral("000001"), QStringLiteral("motivo")),
                     kd::Error)
            << at;
        EXPECT_EQ(footprint(), before) << at;
    }
    // A long reason of 255 characters, compared in full below, so that any shortening on its way
    // into MOTIVO would be noticed.
    const QString reason(255, QLatin1Char('x'));
    invoicing::InvoiceCancellation cancellation(m_modulo->Conexao);
    // The first pass reverses and the second must find nothing left to do. If it gave the stock
    // back again, the footprint would show 12 in place of 10.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        cancellation.markCancelled(QStringLiteral("000001"), reason);
        EXPECT_EQ(footprint(), QStringLiteral("1 1 0 0 0 10 1 xml"));
        EXPECT_EQ(value(QStringLiteral("select SITUACAO || '|' || SITUACAO_A || '|' || "
                                       "NFE_SITUACAO || '|' || MOTIVO from c000061"))
                      .toString(),
                  QStringLiteral("2|C|8|") + reason);
    }
}

TEST_F(InvoiceListTest, PopupEntriesAndIntegracaoOpenTheirWindows)
{
    invoice(QStringLiteral("000001"), QStringLiteral("000120"), QDate::currentDate(), 10, 1, 3);
    QStringList opened;
    for (const char *name : {"Tfrmnfe_exporta_nota", "Tfrmmemorando_menu",
                             "Tfrmintegracaonfe_emporium", "TfrmNFE_legenda"})
        m_forms.add(QString::fromLatin1(name), [&opened, name](QWidget *owner) -> QDialog * {
            EXPECT_NE(qobject_cast<invoicing::Tfrmnotafiscal_menu *>(owner), nullptr);
            opened << QString::fromLatin1(name);
            return nullptr;
        });
    m_modulo->usa_nfe = QStringLiteral("1");
    // Writes the settings file and closes it before the window is built, so the window finds the
    // full contents on disk. The flag habintegracao decides whether the integration button is
    // shown.
    const auto openWith = [this](bool integracao) {
        const QString file = m_folder.filePath(QStringLiteral("Kardomir-integracao.ini"));
        QFile ini(file);
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(integracao ? "[IntegracaoNFE]\r\nhabintegracao=1\r\ntipo=0\r\n"
                             : "[IntegracaoNFE]\r\nhabintegracao=0\r\n");
        ini.close();
        invoicing::InvoiceListServices services(*m_modulo, &m_forms);
        services.autentica = [](const QString &, int) { return true; };
        services.settingsFile = file;
        auto window = std::make_unique<invoicing::Tfrmnotafiscal_menu>(services);
        window->show();
        return window;
    };

    auto window = openWith(false);
    auto *integracao = WindowDriver(*window).child<QPushButton>(QStringLiteral("btnIntegracao"));
    EXPECT_FALSE(integracao->isVisible());
    // The menu entries are triggered through their actions; popping up the menu would wait for a
    // user.
    for (const char *entry : {"NfeExportarNotaFiscal1", "MemorandodeExportacao1"}) {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Tfrmnfe_exporta_nota"),
                                   QStringLiteral("Tfrmmemorando_menu")}));

    window = openWith(true);
    // Assigning the new window destroyed the old one together with its buttons, so the pointer has
    // to be looked up again.
    integracao = WindowDriver(*window).child<QPushButton>(QStringLiteral("btnIntegracao"));
    EXPECT_TRUE(integracao->isVisible());
    integracao->click();
    EXPECT_EQ(opened.last(), QStringLiteral("Tfrmintegracaonfe_emporium"));
    // The NF-e strip's "Legenda" shows what the state pictures mean.
    WindowDriver(*window).click(QStringLiteral("bt_legenda"));
    EXPECT_EQ(opened.last(), QStringLiteral("TfrmNFE_legenda"));
}

// Enter on a listed invoice opens that invoice in the legacy form, and its save changes it.
TEST_F(InvoiceListTest, EnterOpensTheSelectedInvoiceInTheLegacyFormAndItsSaveChangesIt)
{
    // Two invoices, so that opening the wrong one shows in the number, and saving a new one
    // instead of changing the old shows in the header count.
    invoice(QStringLiteral("000301"), QStringLiteral("000124"), QDate::currentDate(), 40);
    invoice(QStringLiteral("000302"), QStringLiteral("000125"), QDate::currentDate(), 60);
    sql(QStringLiteral("update c000061 set OBS1 = 'ENTREGAR DE MANHA', CFOP = '5102', "
                       "MODELO_NF = '55', SERIE_NF = '1' where CODIGO = '000302'"));
    frame::test::FakeAccess access;
    frame::FrameServices frame{*m_modulo, access};
    // The handler passed here is what saves the form. Saving asks for the payment split, so
    // showModal is replaced first with a function that closes it through bsem_pagamento. The cast
    // to a reference throws if some other dialog turns up.
    invoicing::legacy::registerForms(m_forms, frame, [](invoicing::Tfrmnotafiscal &form) {
        // The split closes without a payment.
        form.services().showModal = [](QDialog &dialog) {
            auto &split = dynamic_cast<invoicing::Tfrmnotafiscal_pagamento &>(dialog);
            WindowDriver(split).click(QStringLiteral("bsem_pagamento"));
            return split.result();
        };
        return invoicing::saveLegacyInvoice(form);
    });
    m_script.setFailureHandler([](const QString &) {});
    QString shownNumber;
    QStringList items;
    // The lambda is called on the spot. The runDialog it installs keeps references to shownNumber
    // and items, which are declared before the window and so outlive it.
    auto window = [&] {
        invoicing::InvoiceListServices s(*m_modulo, &m_forms);
        s.autentica = [](const QString &, int) { return true; };
        // Stands in for the user while the form is open: it notes what the form loaded, changes
        // OBS1 and saves. The number and the items are read before the save, so they show what was
        // loaded and not what was written.
        s.runDialog = [&](QDialog &form) {
            auto &legacy = dynamic_cast<invoicing::Tfrmnotafiscal &>(form);
            WindowDriver driver(legacy, &m_script);
            shownNumber = driver.child<QLineEdit>(QStringLiteral("ENUMERO"))->text();
            auto *grid = driver.child<QTableWidget>(QStringLiteral("grid1"));
            for (int r = 0; r < grid->rowCount(); ++r)
                items << grid->item(r, 1)->text();
            driver.type(QStringLiteral("OBS1"), QStringLiteral("ENTREGAR A TARDE"));
            driver.click(QStringLiteral("bgravar"));
            return legacy.result();
        };
        auto w = std::make_unique<invoicing::Tfrmnotafiscal_menu>(s);
        w->show();
        return w;
    }();
    ASSERT_TRUE(window->selectInvoice(QStringLiteral("000302")));
    auto *grid = window->findChild<ui::DataGrid *>();
    ASSERT_NE(grid, nullptr);
    // The form is opened, edited and saved within this key press, so the checks can follow
    // directly.
    QTest::keyClick(grid, Qt::Key_Return);

    EXPECT_EQ(shownNumber, QStringLiteral("000125"));
    EXPECT_EQ(items, QStringList{QStringLiteral("000030")});
    // Still two headers: the save changed 000302 and did not add a third.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from c000061")), 2);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from c000061 where NUMERO = '000125'")), 1);
    EXPECT_EQ(value(QStringLiteral("select OBS1 from c000061 where CODIGO = '000302'")).toString(),
              QStringLiteral("ENTREGAR A TARDE"));
    // The item was saved again without leaving a second copy of the line.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from c000062 where CODNOTA = '000302'")), 1);
}

// The keys the buttons' captions promise reach their actions wherever the focus is in the
// list, as a user presses them: the shortcuts belong to the window, not to the button row.
TEST_F(InvoiceListTest, TheCaptionsKeysReachTheirActionsFromTheGridAndTheFilters)
{
    invoice(QStringLiteral("000401"), QStringLiteral("000130"), QDate::currentDate(), 25);
    // One log for every kind of outcome: the name of a form asked for, the function named at a
    // log-in, or the title of a dialog that was run.
    QStringList done;
    for (const char *name : {"Tfrmlista_notasaida", "Tfrmnotafiscal"})
        m_forms.add(QString::fromLatin1(name), [&done, name](QWidget *) -> QDialog * {
            done << QString::fromLatin1(name);
            return nullptr;
        });
    m_script.setFailureHandler([](const QString &) {}); // "Acesso não permitido!"
    invoicing::InvoiceListServices services(*m_modulo, &m_forms);
    // Refusing the log-in stops deletion and cancellation right after the function's name is
    // noted, so the invoice is still there for the next key.
    services.autentica = [&done](const QString &funcao, int) {
        done << funcao;
        return false;
    };
    services.runDialog = [&done](QDialog &form) {
        done << form.findChild<QLabel *>(QStringLiteral("ltitulo"))->text();
        return int(QDialog::Rejected);
    };
    invoicing::Tfrmnotafiscal_menu list(services);
    list.show();
    // A widget has the keyboard focus only while its window is the active one, so the focus checks
    // below depend on this wait.
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    ASSERT_TRUE(list.selectInvoice(QStringLiteral("000401")));

    struct Press
    {
        Qt::Key key;
        QString action;
    };
    // The expected text depends on how far the action gets: F2 and F3 reach a dialog and log its
    // title, F4 stops at the log-in with the function's name, and F8 asks the registry for a form.
    const QList<Press> fromAnywhere{
        {Qt::Key_F2, QStringLiteral("NFE |Criação")},
        {Qt::Key_F3, QStringLiteral("NFE | ALTERAÇÃO DA NOTA 000130")},
        {Qt::Key_F4, QStringLiteral("Cancelar NF")},
        {Qt::Key_F8, QStringLiteral("Tfrmlista_notasaida")},
    };
    // Del and Enter are the grid's: in a filter field they edit or move on.
    const QList<Press> fromTheGrid{
        {Qt::Key_Delete, QStringLiteral("Excluir NF")},
        {Qt::Key_Return, QStringLiteral("Tfrmnotafiscal")},
    };
    // One table, three filter fields and a button: four keys from each of the five widgets and two
    // more from the grid make 22 presses.
    for (const char *name : {"grid", "ecliente", "ENUMERO", "DateEdit1", "bfiltrar"}) {
        auto *focus = list.findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(focus, nullptr) << name;
        QList<Press> presses = fromAnywhere;
        if (qstrcmp(name, "grid") == 0)
            presses += fromTheGrid;
        for (const Press &press : presses) {
            // The focus is set again before every key, because the action before it may have moved
            // it.
            focus->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([focus] { return focus->hasFocus(); })) << name;
            done.clear();
            QTest::keyClick(QApplication::focusWidget(), press.key);
            // The whole list is compared, so a key that fires twice or also sets off a second
            // action fails as surely as one that does nothing.
            EXPECT_EQ(done, QStringList{press.action})
                << name << " " << QKeySequence(press.key).toString().toStdString();
            ASSERT_TRUE(list.isVisible());
            // Selected again in case the action read the list anew and moved the cursor; F3, F4,
            // Del and Enter all work on the selected invoice.
            ASSERT_TRUE(list.selectInvoice(QStringLiteral("000401")));
        }
    }
    // "ESC | Sair".
    QTest::keyClick(list.findChild<QWidget *>(QStringLiteral("grid")), Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.result(), int(QDialog::Rejected));
}

} // namespace
} // namespace kd::testing
