/*
 * Plays a cash desk's day through its real windows: typed text, clicked buttons and scripted
 * message answers go in, and the movement rows, register states, totals on screen and printed
 * reports are checked coming out. The fixture supplies the database and the current register, and
 * SetUp wires the services that the cash book calls back into. A test first logs in or stands on a
 * register, then opens the book, and prepares dialog callbacks and message answers before the
 * action that needs them. The longest test carries one day from opening to reopening, so its
 * amounts build on one another; the shorter ones take up refusals, a failed opening, the report
 * variants and store credit.
 */
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/cashmovementwriter.h"
#include "treasury/cash/tfrmcaixa.h"
#include "treasury/cash/tfrmcaixa_abertura.h"
#include "treasury/cash/tfrmcaixa_abertura_individual.h"
#include "treasury/cash/tfrmcaixa_fechamento.h"
#include "treasury/cash/tfrmcaixa_ficha.h"
#include "treasury/cash/tfrmlista_caixa2.h"
#include "treasury/cash/tfrmsangriacaixa.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/cash/tfrmsuprimentocaixa.h"

#include "cashdayfixture.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "support/failure.h"
#include "support/typedamounts.h"
#include "support/typeddates.h"
#include "support/windowdriver.h"
#include "treasury/recordingreportservices.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

using kd::cash::Tfrmcaixa;
using kd::dialogs::Button;
using kd::testing::WindowDriver;
using kd::ui::ModalRunner;

namespace {

// Adds the windows' side to the cash day fixture: the callbacks a book needs, a form factory for
// the cash sheet, and helpers that act as the cashier would.
class CashDayWindowsTest : public kd::testing::CashDayFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first; the callbacks below capture this and reach the fixture's
        // members when they are called, not when they are assigned.
        CashDayFixture::SetUp();
        // Permission requests end in m_services, which lets a test check afterwards which function
        // and level were asked for, or that nothing was asked.
        m_cash.autentica = [this](const QString &funcao, int nivel) {
            return m_services->authorise(funcao, nivel);
        };
        m_cash.logUC = [this](const QString &text, int kind) { m_userLog->logUC(text, kind); };
        m_cash.openForm = [this](const QString &className, QWidget *owner) {
            return m_forms.open(className, owner);
        };
        // The book opens the cash sheet by class name, so the factory is registered under that
        // exact string. The sheet is allocated with new, and the modal runner a test installs has
        // to dispose of it.
        m_forms.add(QStringLiteral("Tfrmlista_caixa2"), [this](QWidget *owner) -> QDialog * {
            return new kd::cash::Tfrmlista_caixa2(*m_modulo, m_reports, owner);
        });
    }

    // The log-in as the cashier types it: code, Enter, password, "ENTRAR".
    void logIn(const QString &code, const QString &password)
    {
        // The window lives for this call alone. The code is confirmed with Enter before the
        // password is typed, and senhaOk() tells whether the pair was accepted. A failed assertion
        // here leaves the helper, not the calling test.
        kd::cash::Tfrmsenha_caixa login(*m_modulo, kd::cash::RegisterPasswords());
        activate(login);
        WindowDriver driver(login, &m_script);
        driver.type(QStringLiteral("combobox1"), code);
        QTest::keyClick(driver.child<QLineEdit>(QStringLiteral("combobox1")), Qt::Key_Return);
        driver.type(QStringLiteral("edit2"), password);
        driver.click(QStringLiteral("bentrar"));
        ASSERT_TRUE(login.senhaOk()) << code.toStdString();
    }

    // Shows the book without blocking, so the test can go on reading and clicking it. The caller
    // owns it and should release it before another register logs in.
    std::unique_ptr<Tfrmcaixa> openBook()
    {
        auto book = std::make_unique<Tfrmcaixa>(*m_modulo, m_cash);
        book->show();
        return book;
    }

    // Triggers a menu action by object name after checking that it exists and is enabled. A failed
    // assertion returns from this helper alone, which is why tests expecting a dialog also assert
    // that their ModalRunner was called.
    static void triggerMenu(Tfrmcaixa &book, const char *name)
    {
        auto *action = book.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }

    // The text goes in as a cashier writes it, with a decimal comma, so the window's own number
    // reading is exercised too.
    static void typeAmount(QWidget &window, const QString &name, const QString &text)
    {
        WindowDriver(window).type(name, text);
    }

    // Gives a test its own folder under the build tree, made on first use and kept afterwards, so
    // the PDFs can be opened by hand after a run.
    QString artifacts(const QString &test)
    {
        const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + test;
        QDir().mkpath(folder);
        return folder;
    }

    // Runs pdftotext, which must be on the PATH. The last argument "-" sends the text to standard
    // output, and -layout keeps a label and its amount on one line, as the patterns in the tests
    // expect. If the tool can't start, the result is empty and the text checks fail.
    static QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Handed to the windows that need it; its callbacks are empty until SetUp has run.
    kd::cash::CashServices m_cash;
    // Stands in for the report services and keeps the log lines, so a test can compare exactly
    // which reports were announced.
    kd::testing::RecordingReportServices m_reports;
};

} // namespace

// One continuous day: general opening, register opening, sale, bleed, report, manual entries,
// closing and reopening. Later totals include the earlier rows, so changing an amount here shifts
// the figures after it.
TEST_F(CashDayWindowsTest, ACashDayThroughTheWindows)
{
    // The general cash opens the day: 150,00 proposed, 120,00 in the drawer.
    logIn(QStringLiteral("99"), QStringLiteral("geral"));
    auto general = openBook();
    // Before the day is open the book takes no new entries; the same button is checked again after
    // the opening and after the closing.
    EXPECT_FALSE(general->findChild<QPushButton *>(QStringLiteral("bincluir"))->isEnabled());
    ModalRunner opening;
    // The callback is set before the menu is triggered, because the dialog runs inside that call
    // and the test gets control back when it has closed.
    opening.whenShown<kd::cash::Tfrmcaixa_abertura>([this](kd::cash::Tfrmcaixa_abertura &w) {
        EXPECT_EQ(w.rsaldo()->text(), QStringLiteral("150,00"));
        w.edata()->setDate(kNextDay);
        typeAmount(w, QStringLiteral("rsaldo"), QStringLiteral("120,00"));
        m_script.answer(Button::Ok); // the balance was changed
        m_script.answer(Button::Ok); // opened
        WindowDriver(w).click(QStringLiteral("bconfirmar"));
    });
    triggerMenu(*general, "mabertura");
    ASSERT_TRUE(opening.called());
    // Each string holds the kind, two register codes, the amount in, the amount out, the signed
    // amount, a number and the history. The opening keeps the proposed 150,00 as the previous
    // balance and books the difference as an exit: 150,00 - 120,00 = 30,00.
    EXPECT_EQ(
        movements(kNextDay),
        QStringList({QStringLiteral("0|000099|000099|150.00|0.00|150.00|000100|S A L D O   "
                                    "A N T E R I O R"),
                     QStringLiteral("2|000099|000099|0.00|30.00|-30.00|000200|Acerto do Saldo "
                                    "Anterior")}));
    const QString iso = kNextDay.toString(Qt::ISODate);
    // A register reads as code, state and date. The general opening moves the three registers to
    // the new day, but gives state 1 to 000099 and state 3 to the others, which still need their
    // own opening.
    EXPECT_EQ(registers(),
              QStringList({QStringLiteral("000003:3:") + iso, QStringLiteral("000004:3:") + iso,
                           QStringLiteral("000099:1:") + iso}));
    EXPECT_TRUE(general->findChild<QPushButton *>(QStringLiteral("bincluir"))->isEnabled());
    // The general book is gone before register 3 logs in, so no book stays open while the current
    // register changes under it.
    general.reset();

    // Register 3 opens with 80,00 of change from the general cash.
    logIn(QStringLiteral("3"), QStringLiteral("tres"));
    auto three = openBook();
    ModalRunner individual;
    individual.whenShown<kd::cash::Tfrmcaixa_abertura_individual>(
        [](kd::cash::Tfrmcaixa_abertura_individual &w) {
            typeAmount(w, QStringLiteral("rsuprimento"), QStringLiteral("80,00"));
            WindowDriver(w).click(QStringLiteral("bconfirmar"));
        });
    triggerMenu(*three, "mabertura");
    ASSERT_TRUE(individual.called());
    QStringList rows = movements(kNextDay);
    ASSERT_EQ(rows.size(), 4);
    // The change is written as a pair: 80,00 into register 3 and 80,00 out of the general cash.
    // The sum over the drawers therefore stays the same.
    EXPECT_EQ(rows[2],
              QStringLiteral("1|000003|000003|80.00|0.00|80.00|000100|Suprimento para o Caixa "
                             "000003"));
    EXPECT_EQ(rows[3],
              QStringLiteral("2|000099|000099|0.00|80.00|-80.00|000200|Suprimento para o Caixa "
                             "000003"));

    // A sale of 100,00: 60,00 in cash and 40,00 by credit card.
    {
        // The movements name no register; they land in the one logged in, as the totals of
        // register 3 show below. Both parts of the sale share a transaction, so they are committed
        // together.
        kd::cash::CashMovementWriter writer(*m_modulo);
        kd::db::Transaction sale(m_modulo->Conexao);
        for (const auto &[kind, amount] : {std::pair{3, 60.0}, std::pair{7, 40.0}}) {
            kd::cash::CashMovement m;
            m.kind = kind;
            m.amount = amount;
            m.history = QStringLiteral("Venda No. 000001 - CONSUMIDOR");
            writer.write(sale, m);
        }
        sale.commit();
    }
    // The sale was written past the window, so the book has to be loaded again before its totals
    // are read.
    three->FormShow();
    // 80,00 of change plus 60,00 in cash make 140,00. The 40,00 by card never entered the drawer
    // and are left out here.
    EXPECT_EQ(three->amountText(QStringLiteral("rentrada")), QStringLiteral("140,00"));
    EXPECT_EQ(three->amountText(QStringLiteral("rsaida")), QStringLiteral("0,00"));
    EXPECT_EQ(three->amountText(QStringLiteral("rsaldo")), QStringLiteral("140,00"));
    three->tabs()->setCurrentIndex(1);
    // The summary tab counts the card as well: 60,00 + 40,00 = 100,00 of sales, and with the 80,00
    // of change 180,00 for the day.
    EXPECT_EQ(three->amountText(QStringLiteral("rvenda_total")), QStringLiteral("100,00"));
    EXPECT_EQ(three->amountText(QStringLiteral("routras_entradas")), QStringLiteral("80,00"));
    EXPECT_EQ(three->amountText(QStringLiteral("rdiario_saldo")), QStringLiteral("180,00"));
    // The supply, the cash part and the card part are one row each.
    EXPECT_EQ(three->grid()->rowCount(), 3);

    // A bleed of 30,00 from the sales list's menu.
    {
        // The window is given no register; it takes the current one, which is why edit1 already
        // shows 000003.
        kd::cash::Tfrmsangriacaixa bleed(*m_modulo);
        EXPECT_EQ(bleed.edit1()->text(), QStringLiteral("000003"));
        typeAmount(bleed, QStringLiteral("rvalor"), QStringLiteral("30,00"));
        WindowDriver(bleed).click(QStringLiteral("bgravar"));
    }
    EXPECT_EQ(movements(kNextDay).last(),
              QStringLiteral("2|000003|000003|0.00|30.00|-30.00|299999|Retirada de Caixa"));
    three->tabs()->setCurrentIndex(0);
    three->FormShow();
    // The bleed comes off the drawer: 140,00 - 30,00 = 110,00.
    EXPECT_EQ(three->amountText(QStringLiteral("rsaldo")), QStringLiteral("110,00"));
    three.reset();

    // The general book holds every drawer.
    logIn(QStringLiteral("000099"), QStringLiteral("geral"));
    general = openBook();
    // Entries are 150,00 + 80,00 + 60,00 = 290,00 and exits 30,00 + 80,00 + 30,00 = 140,00, which
    // leaves 150,00. The change for register 3 appears on both sides and cancels out.
    EXPECT_EQ(general->amountText(QStringLiteral("rentrada")), QStringLiteral("290,00"));
    EXPECT_EQ(general->amountText(QStringLiteral("rsaida")), QStringLiteral("140,00"));
    EXPECT_EQ(general->amountText(QStringLiteral("rsaldo")), QStringLiteral("150,00"));

    // The cash sheet of the day, printed before the closing.
    const QString folder = artifacts(
        QStringLiteral("CashDayWindowsTest.ACashDayThroughTheWindows"));
    const QString pdf = folder + QStringLiteral("/folha-de-caixa.pdf");
    // Replaces the blocking run of the form. The preview runner writes the PDF instead of showing
    // it, and the sheet made by the factory is deleted here, so nothing may touch it after this
    // callback returns.
    m_forms.setModalRunner([&](QDialog &form) {
        auto &sheet = dynamic_cast<kd::cash::Tfrmlista_caixa2 &>(form);
        sheet.show();
        sheet.setPreviewRunner([&](kd::report::Report &report) { report.exportPdf(pdf); });
        EXPECT_EQ(sheet.edata1()->date(), kNextDay);
        EXPECT_TRUE(sheet.visualizarCaixa());
        sheet.close();
        delete &sheet;
        return 0;
    });
    WindowDriver(*general).click(QStringLiteral("brelatorio"));
    const QString sheetText = pdfText(pdf);
    EXPECT_TRUE(sheetText.contains(QStringLiteral("FOLHA DE CAIXA"))) << sheetText.toStdString();
    EXPECT_TRUE(sheetText.contains(QStringLiteral("VENDA CARTÃO CRÉDITO")));
    EXPECT_TRUE(sheetText.contains(QRegularExpression(QStringLiteral("DINHEIRO:\\s+60,00"))));
    EXPECT_TRUE(
        sheetText.contains(QRegularExpression(QStringLiteral("CARTÃO CRÉDITO:\\s+40,00"))));
    EXPECT_TRUE(sheetText.contains(QRegularExpression(QStringLiteral("SALDO:\\s+150,00"))))
        << sheetText.toStdString();
    // The whole log is compared, so a second report opened by mistake would show up too.
    EXPECT_EQ(m_reports.log,
              QStringList({QStringLiteral("0:Abriu Relatorio Caixa - FOLHA DE CAIXA")}));

    // Exits typed by hand stay through a reopening, even one named like the withdrawal.
    for (const auto &[exit, history] :
         {std::pair{false, "**RETIRADA** troco"}, std::pair{true, "Troco devolvido"}}) {
        ModalRunner entry;
        // Despite its name, a true exit checks rentrada and a false one rsaida. The first pass
        // books 5,00 out and the second 5,00 in, so the balance ends at 150,00 again.
        entry.whenShown<kd::cash::Tfrmcaixa_ficha>([&](kd::cash::Tfrmcaixa_ficha &w) {
            WindowDriver driver(w);
            driver
                .child<QRadioButton>(exit ? QStringLiteral("rentrada") : QStringLiteral("rsaida"))
                ->setChecked(true);
            driver.type(QStringLiteral("ehistorico"), QString::fromLatin1(history));
            driver.type(QStringLiteral("evalor"), QStringLiteral("5,00"));
            driver.click(QStringLiteral("bconfirmar"));
        });
        WindowDriver(*general).click(QStringLiteral("bincluir"));
        ASSERT_TRUE(entry.called());
    }
    EXPECT_EQ(general->amountText(QStringLiteral("rsaldo")), QStringLiteral("150,00"));

    // The general closing waits for register 3, closed from its grid; then 100,00 leave.
    ModalRunner closing;
    closing.whenShown<kd::cash::Tfrmcaixa_fechamento>([this](kd::cash::Tfrmcaixa_fechamento &w) {
        WindowDriver driver(w);
        EXPECT_EQ(w.rsaldo_atual()->text(), QStringLiteral("150,00"));
        driver.type(QStringLiteral("rretirada"), QStringLiteral("100,00"));
        // Answers the message that refuses the closing while register 3 is still open. The dialog
        // must stay visible, since the rest of the callback closes that register from its grid.
        m_script.answer(Button::Ok);
        EXPECT_FALSE(w.confirmar());
        ASSERT_TRUE(w.isVisible());
        // The row has to be selected before bfechar_individual is clicked, as that button works on
        // the grid's current register.
        w.grid()->selectRow(0);
        EXPECT_EQ(w.grid()->item(0, 2)->text(), QStringLiteral("ABERTO"));
        m_script.answer(Button::Yes); // close register 3
        m_script.answer(Button::No);  // no sheet
        driver.click(QStringLiteral("bfechar_individual"));
        EXPECT_EQ(w.grid()->item(0, 2)->text(), QStringLiteral("FECHADO"));
        // The second attempt goes through although register 4 was never opened that day: what
        // blocks the closing is an open register, not an unopened one.
        m_script.answer(Button::Ok); // closed
        m_script.answer(Button::No); // no sheet
        driver.click(QStringLiteral("bconfirmar"));
    });
    triggerMenu(*general, "mfechamento");
    ASSERT_TRUE(closing.called());
    // The callback used five answers: the refusal, two for closing register 3 and two for the
    // general closing. The fifth call from the end is therefore the refusal.
    EXPECT_EQ(m_script.calls()[m_script.calls().size() - 5].text,
              kd::cash::CashDay::registersOpenText());
    EXPECT_TRUE(movements(kNextDay).contains(QStringLiteral(
        "2|000099|000099|0.00|100.00|-100.00|000200|**RETIRADA** - Fechamento de Caixa")))
        << movements(kNextDay).join('\n').toStdString();
    // 150,00 less the 100,00 withdrawn leaves 50,00, the amount the next opening must propose.
    EXPECT_EQ(saldo(), 50.0);
    EXPECT_FALSE(general->findChild<QPushButton *>(QStringLiteral("bincluir"))->isEnabled());
    EXPECT_EQ(userLogEntries(QStringLiteral("Fechou Caixa Geral"), 2), 1);

    // The next opening proposes what was left.
    ModalRunner proposal;
    proposal.whenShown<kd::cash::Tfrmcaixa_abertura>([](kd::cash::Tfrmcaixa_abertura &w) {
        EXPECT_EQ(w.rsaldo()->text(), QStringLiteral("50,00"));
        // Cancelling leaves the day closed, which the reopening below depends on.
        WindowDriver(w).click(QStringLiteral("bcancelar"));
    });
    triggerMenu(*general, "mabertura");
    ASSERT_TRUE(proposal.called());

    // Reopening takes back the withdrawal alone.
    const int before = int(movements(kNextDay).size());
    m_script.answer(Button::Ok);
    triggerMenu(*general, "mreabertura");
    rows = movements(kNextDay);
    EXPECT_EQ(rows.size(), before - 1);
    // The manual row starts with the same **RETIRADA** mark as the closing's own row, so the
    // reopening can't pick its row by that mark alone.
    EXPECT_TRUE(rows.filter(QStringLiteral("**RETIRADA** troco")).size() == 1);
    EXPECT_TRUE(rows.filter(QStringLiteral("Fechamento de Caixa")).isEmpty());
    // The 50,00 kept for the next opening is cleared as well, since the day is running again.
    EXPECT_EQ(saldo(), 0.0);
    EXPECT_TRUE(m_services->authorisations.contains(QStringLiteral("Reabrir caixa/4")));
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join('\n').toStdString();
}

// The opening must be all or nothing: the injected error lets the kind 0 row through and stops the
// kind 2 adjustment, so the first row and the register changes have to be rolled back.
TEST_F(CashDayWindowsTest, AFailureInsideTheOpeningLeavesNothingAndKeepsTheDialogOpen)
{
    // The adjustment row fails after the previous balance was written.
    kd::testing::failOn(m_modulo->Conexao, QStringLiteral("C000044"),
                        QStringLiteral("falha injetada"), QStringLiteral("NEW.MOVIMENTO <> 0"));
    const QStringList before = registers();
    kd::cash::Tfrmcaixa_abertura w(*m_modulo);
    w.propose(kNextDay, 150.0);
    activate(w);
    typeAmount(w, QStringLiteral("rsaldo"), QStringLiteral("120,00"));
    // The first answer is for the notice that the balance was changed, the second for the failure
    // message.
    m_script.answer(Button::Ok);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.confirmar());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Esta função não pode ser processada corretamente, a execução da "
                             "mesma foi cancelada!"));
    EXPECT_TRUE(movements(kNextDay).isEmpty());
    EXPECT_EQ(registers(), before);
    // A successful opening leaves states 1 and 3, as the first test shows; 2 means that the
    // register was not opened.
    EXPECT_EQ(kd::cash::CurrentRegister(*m_modulo).state(), 2);
}

// "Data Caixa:" is typed: the day opens on a date typed without separators; an impossible,
// a five-digit or an empty one is refused by its caption and no register or movement moves.
TEST_F(CashDayWindowsTest, TheGeneralOpeningOpensOnTheTypedDateOrRefusesIt)
{
    // The cases share one database. An accepted date changes the registers for good, so the
    // refused dates must come earlier in the list for this comparison to hold.
    const QStringList before = registers();
    for (const kd::testing::TypedDate &c : kd::testing::typedDatesAfterBlank()) {
        SCOPED_TRACE(c.typed);
        kd::cash::Tfrmcaixa_abertura w(*m_modulo);
        w.propose(kNextDay, 150.0);
        activate(w);
        kd::testing::typeInto(w.edata(), QString::fromLatin1(c.typed));
        // One answer is enough either way, because both a refusal and a successful opening show a
        // single message.
        m_script.answer(Button::Ok);
        EXPECT_EQ(w.confirmar(), c.read.isValid());
        if (!c.read.isValid()) {
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("\"Data Caixa:\"")))
                << m_script.calls().last().text.toStdString();
            // The refused text stays in the box as typed, so the cashier can correct it.
            EXPECT_EQ(w.edata()->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(registers(), before);
            EXPECT_TRUE(movements(kNextDay).isEmpty());
            continue;
        }
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Caixa aberto com sucesso!"));
        EXPECT_EQ(w.edata()->text(), QStringLiteral("15/03/2027"));
        EXPECT_TRUE(
            registers().contains(QStringLiteral("000099:1:") + c.read.toString(Qt::ISODate)))
            << registers().join(' ').toStdString();
        // The proposed 150,00 was not touched, so there is a previous balance row and no
        // adjustment row.
        EXPECT_EQ(movements(c.read).size(), 1);
        EXPECT_TRUE(movements(kNextDay).isEmpty());
    }
}

// Both cases run on a closed register, yet 0,00 gets the message about the amount: the amount is
// checked before the register's state.
TEST_F(CashDayWindowsTest, SupplyIntoAClosedRegisterWritesNothingAndTheFormCloses)
{
    standOn(QStringLiteral("000003"));
    struct Case
    {
        const char *name;
        const char *amount;
        QString message;
    };
    const Case cases[] = {
        {"closed register", "50,00", kd::cash::CashDay::closedRegisterText()},
        {"no amount", "0,00", kd::cash::CashDay::noAmountText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kd::cash::Tfrmsuprimentocaixa supply(*m_modulo);
        activate(supply);
        typeAmount(supply, QStringLiteral("rvalor"), QString::fromLatin1(c.amount));
        m_script.answer(Button::Ok);
        // Works the form from the keyboard: Enter leaves the amount, and Space presses the control
        // that received the focus.
        QTest::keyClick(supply.amount(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(supply.isVisible());
        EXPECT_EQ(m_script.calls().last().text, c.message);
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000044")).toInt(), 0);
}

TEST_F(CashDayWindowsTest, ASupplyThatIsNoAmountIsRefusedByItsCaptionBeforeTheRegisterIsAsked)
{
    standOn(QStringLiteral("000003"));
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        // A negative is the cash day's to refuse, with its own message.
        if (QLatin1String(c.typed) == QLatin1String("-5"))
            continue;
        SCOPED_TRACE(c.typed);
        kd::cash::Tfrmsuprimentocaixa supply(*m_modulo);
        activate(supply);
        kd::testing::typeInto(supply.amount(), QString::fromLatin1(c.typed));
        m_script.answer(Button::Ok);
        // Nothing is saved in either case. Unreadable text stops at the field's caption, while a
        // readable amount gets as far as the closed register; the message tells the two apart.
        EXPECT_FALSE(supply.gravar());
        if (c.refused) {
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Suprimento:")));
        } else {
            EXPECT_DOUBLE_EQ(kd::cash::amountOf(supply.amount()), c.value);
            // Read as typed, the amount reaches the register, closed here.
            EXPECT_EQ(m_script.calls().last().text, kd::cash::CashDay::closedRegisterText());
        }
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM C000044")).toInt(), 0);
}

TEST_F(CashDayWindowsTest, TheBookRefusesToChangeOrDeleteWhatTheOpeningsWrote)
{
    standOn(QStringLiteral("000099"));
    // The day is opened directly, without its window, and before the book is built, so the rows
    // are there when the grid fills: previous balance, adjustment of 30,00 and then the sale.
    kd::cash::CashDay(*m_modulo).openGeneral(kNextDay, 150.0, 120.0);
    addMovement(QStringLiteral("000099"), QStringLiteral("000099"), 3, 10.0, 0, 10.0,
                QStringLiteral("Venda"));
    auto book = openBook();
    ASSERT_EQ(book->grid()->rowCount(), 3);
    for (int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        book->grid()->setCurrentCell(row, 0);
        m_script.answer(Button::Ok);
        book->alterar();
        EXPECT_EQ(m_script.calls().last().text, kd::cash::CashDay::notChangeableText());
        m_script.answer(Button::Ok);
        book->excluir();
        EXPECT_EQ(m_script.calls().last().text, kd::cash::CashDay::notDeletableText());
    }
    // The exit row of the adjustment is written in red.
    EXPECT_EQ(book->grid()->item(1, 2)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(book->grid()->item(1, 1)->text(), QStringLiteral("LANCTO. SAÍDA"));
    EXPECT_EQ(movements(kNextDay).size(), 3);
    // The refusal comes before any permission is asked, so nobody has to authorise a change that
    // can't be made.
    EXPECT_TRUE(m_services->authorisations.isEmpty());
}

// Five movements feed the report variants, with amounts chosen so that a row wrongly counted or
// left out changes the expected total.
TEST_F(CashDayWindowsTest, EachCashReportFillsItsHeaderAndTheSeparatorOnlyLogs)
{
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 3, 60.0, 0, 60.0,
                QStringLiteral("Venda"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 2, 0, 30.0, -30.0,
                QStringLiteral("Retirada de Caixa"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 26, 0, 0, -20.0,
                QStringLiteral("Pagto"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 9, 15.0, 0, 15.0,
                QStringLiteral("Recebto"));
    // A cash sale after hours: out of the points-of-sale summary only.
    const QString late = addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 3, 5.0, 0,
                                     5.0, QStringLiteral("Venda"));
    // The late sale gets 20:00 and the other rows 10:00, on either side of the 18:00 limit set
    // next.
    exec(QStringLiteral("UPDATE C000044 SET HORA = CASE WHEN CODIGO = ? THEN '20:00:00' ELSE "
                        "'10:00:00' END"),
         {late});
    exec(QStringLiteral("UPDATE C000001 SET RELATORIO_HORA_MIN = '08:00:00', "
                        "RELATORIO_HORA_MAX = '18:00:00'"));
    // The general register is dated before the window is built, because the window is expected to
    // start on that day.
    exec(QStringLiteral("UPDATE C000045 SET DATA = ? WHERE CODIGO = '000099'"),
         {kNextDay.startOfDay()});
    kd::cash::Tfrmlista_caixa2 window(*m_modulo, m_reports);
    window.show();
    EXPECT_EQ(window.edata1()->date(), kNextDay);
    EXPECT_TRUE(window.cbpagar()->isChecked());
    const QString folder = artifacts(
        QStringLiteral("CashDayWindowsTest.EachCashReportFillsItsHeader"));
    struct Case
    {
        int variant;
        bool payables;
        const char *title;
        const char *column;
        double value;
    };
    // Cash sales give 60 + 5 = 65, exits -30 - 20 = -50, and receipts 60 + 15 + 5 = 80. The 50 of
    // the summary matches 80 received less 30 withdrawn, and the points of sale show 60 because
    // the sale at 20:00 is out of hours.
    const Case cases[] = {
        {0, false, "FOLHA DE CAIXA", "VALOR4", 65.0}, // the payables left out, still printed
        {1, true, "RESUMO DE SAÍDAS", "VALOR1", -50.0},
        {2, true, "RESUMO DE RECEBIMENTOS", "VALOR22", 80.0},
        {4, true, "RESUMO DA FOLHA DE CAIXA", "VALOR3", 50.0},
        {5, true, "RESUMO GERAL DE VENDAS DOS PDVS", "VALOR4", 60.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        window.combo_relatorio()->setCurrentIndex(c.variant);
        window.cbpagar()->setChecked(c.payables);
        qsizetype pages = 0;
        // Set anew on each pass, since it captures pages, which lives for one pass.
        window.setPreviewRunner([&](kd::report::Report &report) {
            report.exportPdf(folder + QStringLiteral("/relatorio-%1.pdf").arg(c.variant));
            pages = report.pages().size();
        });
        ASSERT_TRUE(window.visualizarCaixa());
        EXPECT_GE(pages, 1);
        EXPECT_EQ(window.header().line(1), QString::fromUtf8(c.title));
        EXPECT_EQ(window.header().line(2), QStringLiteral("PERÍODO : 11/03/2026 A 11/03/2026"));
        EXPECT_EQ(window.header().value(QString::fromLatin1(c.column)).toDouble(), c.value);
        // With the payables unticked their total must be null, not zero.
        if (!c.payables) {
            EXPECT_TRUE(window.header().value(QStringLiteral("VALOR19")).isNull());
        }
    }
    // Drops the lines logged by the reports above, so the separator's own line can be compared
    // alone.
    m_reports.log.clear();
    window.combo_relatorio()->setCurrentIndex(kd::cash::Tfrmlista_caixa2::kSeparator);
    // The separator is a selectable entry with no report behind it: choosing it is logged, but the
    // preview must not run.
    window.setPreviewRunner([](kd::report::Report &) { ADD_FAILURE() << "nothing to show"; });
    EXPECT_FALSE(window.visualizarCaixa());
    EXPECT_EQ(m_reports.log, QStringList({QStringLiteral("0:Abriu Relatorio Caixa - ---")}));
}

// Takes screenshots for a person to look at and is skipped unless the variable names a folder. The
// folder must already exist, as saving a picture does not create it.
TEST_F(CashDayWindowsTest, PicturesOfTheBookWhenAsked)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENS not set";
    standOn(QStringLiteral("000099"));
    kd::cash::CashDay(*m_modulo).openGeneral(kNextDay, 150.0, 120.0);
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 3, 60.0, 0, 60.0,
                QStringLiteral("Venda No. 000001 - CONSUMIDOR"));
    addMovement(QStringLiteral("000003"), QStringLiteral("000003"), 7, 0, 0, 40.0,
                QStringLiteral("Venda No. 000001 - CONSUMIDOR"));
    auto book = openBook();
    // Lets the event loop run so that the window is laid out and painted before it is grabbed.
    QTest::qWait(200);
    EXPECT_TRUE(book->grab().save(folder + QStringLiteral("/tfrmcaixa.png")));
    book->tabs()->setCurrentIndex(1);
    QTest::qWait(200);
    EXPECT_TRUE(book->grab().save(folder + QStringLiteral("/tfrmcaixa-resumo.png")));
    kd::cash::Tfrmcaixa_fechamento closing(*m_modulo, m_cash);
    // The figures are given by hand for the picture, with 220,00 - 30,00 = 190,00; they are not
    // worked out from the rows above.
    closing.setSummary(220.0, 30.0, 190.0, kNextDay);
    closing.show();
    QTest::qWait(200);
    EXPECT_TRUE(closing.grab().save(folder + QStringLiteral("/tfrmcaixa_fechamento.png")));
}

TEST_F(CashDayWindowsTest, AStoreCreditSaleStaysApartFromTheCashInTheSummary)
{
    logIn(QStringLiteral("99"), QStringLiteral("geral"));
    auto general = openBook();
    ModalRunner opening;
    opening.whenShown<kd::cash::Tfrmcaixa_abertura>([this](kd::cash::Tfrmcaixa_abertura &w) {
        w.edata()->setDate(kNextDay);
        // One answer is enough here: the proposed balance is kept, so there is no notice about a
        // change.
        m_script.answer(Button::Ok); // opened
        WindowDriver(w).click(QStringLiteral("bconfirmar"));
    });
    triggerMenu(*general, "mabertura");
    ASSERT_TRUE(opening.called());
    general->FormShow();
    // Read before the sale, so the check below measures what the sale added, whatever the opening
    // balance was.
    const QString before = general->amountText(QStringLiteral("rsaldo"));

    // A sale of 50,80: 10,80 in cash, 40,00 on the customer's account.
    {
        kd::cash::CashMovementWriter writer(*m_modulo);
        kd::db::Transaction sale(m_modulo->Conexao);
        for (const auto &[kind, amount] : {std::pair{3, 10.80}, std::pair{4, 40.0}}) {
            kd::cash::CashMovement m;
            m.kind = kind;
            m.amount = amount;
            m.history = QStringLiteral("Venda No. 000001 - JOSE DA SILVA");
            writer.write(sale, m);
        }
        sale.commit();
    }
    general->FormShow();
    // Only the cash reaches the drawer.
    EXPECT_EQ(kd::text::Money(
                  kd::text::parseFloat(general->amountText(QStringLiteral("rsaldo"))).value_or(0)),
              kd::text::Money(kd::text::parseFloat(before).value_or(0)) + kd::text::Money(10.80));
    general->tabs()->setCurrentIndex(1);
    // The summary does show the 40,00 on account, in a field of its own, and adds it to the sales:
    // 10,80 + 40,00 = 50,80.
    const std::pair<const char *, const char *> shown[] = {
        {"rvenda_dinheiro", "10,80"},
        {"rvenda_crediario", "40,00"},
        {"rvenda_total", "50,80"},
    };
    for (const auto &[field, text] : shown)
        EXPECT_EQ(general->amountText(QString::fromLatin1(field)), QString::fromLatin1(text))
            << field;
}
