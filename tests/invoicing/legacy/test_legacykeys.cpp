// The legacy invoice form driven by keys: where Enter leads, dates that are no dates, the
// CST's description beside its code, and the form opened only to print.
#include "legacytest.h"

#include "platform/ui/datebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace kd::testing {
namespace {

using dialogs::Button;

class LegacyInvoiceKeysTest : public LegacyInvoiceTest
{
protected:
    // Opens the form and waits until its window is active, because the key tests depend on where
    // the focus goes. The check is an EXPECT since a gtest ASSERT returns without a value and
    // can't be used in a function that returns the form.
    std::unique_ptr<invoicing::Tfrmnotafiscal> shown(const QString &codigo = {}, int opcao = 0)
    {
        auto form = open(codigo, opcao);
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // Asks the form for its own focus widget rather than the application. With no focus at all the
    // answer is an empty name, which matches no expected box and so fails the comparison instead
    // of crashing.
    static QString focusName(QWidget &form)
    {
        QWidget *focus = form.focusWidget();
        return focus ? focus->objectName() : QString();
    }
    // Stores invoice 000900 with two items of 15 each, agreeing with the header's 30 and its ITENS
    // of 2. The items differ in their CST: 060 is a plain code, while 090rep carries a suffix
    // after the three digits.
    void storedInvoice()
    {
        sql(QStringLiteral("insert into c000061 (CODIGO, NUMERO, CODFILIAL, CODCLIENTE, "
                           "MOVIMENTO, CFOP, VALOR_PRODUTOS, TOTAL_NOTA, ITENS, INDPRES) values "
                           "('000900', '000077', '000001', '000001', 'S', '5102', 30, 30, 2, 0)"));
        for (const auto &[code, item, cst] :
             {std::tuple{"000091", 1, "060"}, std::tuple{"000092", 2, "090rep"}})
            sql(QStringLiteral("insert into c000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, "
                               "UNITARIO, SUBTOTAL, TOTAL, CST, CODLANCAMENTO) values (?, "
                               "'000900', ?, '000040', 1, 15, 15, 15, ?, 'XXXXXX')"),
                {QString::fromLatin1(code), item, QString::fromLatin1(cst)});
    }
};

TEST_F(LegacyInvoiceKeysTest, EnterLeadsWhereTheFormSays)
{
    struct Case
    {
        const char *from;
        int page; // shown before the key
        const char *to;
        int pageAfter;
    };
    // The page after the key is part of each case: PESO_LIQUIDO moves on from page 2 to OBS1 on
    // page 3, and INF5 returns from page 3 to the save button with page 0 shown.
    const Case cases[] = {
        {"grid1", 0, "bgravar", 0},
        {"OS_TOTAL_GERAL", 4, "bgravar", 4},
        {"OS_TOTAL_ISS", 4, "bgravar", 4},
        {"OS_ISS", 4, "bgravar", 4},
        {"PESO_LIQUIDO", 2, "OBS1", 3},
        {"INF5", 3, "bgravar", 0},
        {"check_estoque", 0, "check_desconto", 0},
        {"check_desconto", 0, "bincluir_item", 0},
        {"check_custovenda", 0, "bincluir_item", 0},
        // Elsewhere Enter moves on as Tab does.
        {"OBS1", 3, "OBS2", 3},
    };
    // One form serves all the cases, so each must set its own page and focus and rely on nothing
    // the case before it left.
    auto form = shown();
    WindowDriver driver(*form, &m_script);
    auto *tabs = driver.child<QTabWidget>(QStringLiteral("tab_principal"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        // The page is turned before the focus is set, since a box on a hidden page can't take the
        // keyboard focus.
        tabs->setCurrentIndex(c.page);
        auto *from = driver.child<QWidget>(QString::fromLatin1(c.from));
        from->setFocus();
        // Stops here if the starting box did not get the focus; the key would otherwise prove
        // nothing about where Enter leads from it.
        ASSERT_EQ(focusName(*form), QString::fromLatin1(c.from));
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(focusName(*form), QString::fromLatin1(c.to));
        EXPECT_EQ(tabs->currentIndex(), c.pageAfter);
    }
    // Shift+Enter still breaks a line of the complementary texts.
    tabs->setCurrentIndex(3);
    auto *inf5 = driver.child<QPlainTextEdit>(QStringLiteral("INF5"));
    inf5->setFocus();
    QTest::keyClicks(inf5, QStringLiteral("LINHA 1"));
    QTest::keyClick(inf5, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(inf5, QStringLiteral("LINHA 2"));
    // Both halves matter: the line break has to reach the text, and the focus has to stay in INF5
    // rather than go to the save button as with plain Enter.
    EXPECT_EQ(inf5->toPlainText(), QStringLiteral("LINHA 1\nLINHA 2"));
    EXPECT_EQ(focusName(*form), QStringLiteral("INF5"));
}

TEST_F(LegacyInvoiceKeysTest, EnterInTheDiscountOpensTheBillingOfAnInvoiceOnCredit)
{
    struct Case
    {
        const char *name;
        int tipo; // "Vista", "Prazo", "Bonificação"
        const char *condition;
        const char *to;
        int page;
    };
    const Case cases[] = {
        {"on credit with a condition", 1, "2X 30/60", "grid_parcelas", 1},
        {"on credit without one", 1, "", "FAT_FORMA_PGTO", 1},
        // No billing page for a cash invoice: on to the save.
        {"in cash", 0, "", "bgravar", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so that the discount, the condition and the page of one case
        // can't carry over to the next.
        auto form = shown();
        WindowDriver driver(*form, &m_script);
        driver.child<QComboBox>(QStringLiteral("rtipo"))->setCurrentIndex(c.tipo);
        driver.child<QComboBox>(QStringLiteral("FAT_FORMA_PGTO"))
            ->setCurrentText(QString::fromLatin1(c.condition));
        // The products' value is written straight into the draft, without any item, so the total
        // checked below comes from it and the discount alone: 100 - 10,00 = 90.
        form->draft().setNumber(QStringLiteral("VALOR_PRODUTOS"), 100);
        auto *desconto = driver.child<QLineEdit>(QStringLiteral("DESCONTO"));
        desconto->setFocus();
        // Emptied first so that the typed digits don't join what the box already shows. The value
        // is typed with a decimal comma, as a user would.
        desconto->clear();
        QTest::keyClicks(desconto, QStringLiteral("10,00"));
        QTest::keyClick(desconto, Qt::Key_Return);
        EXPECT_EQ(focusName(*form), QString::fromLatin1(c.to));
        EXPECT_EQ(driver.child<QTabWidget>(QStringLiteral("tab_principal"))->currentIndex(),
                  c.page);
        // The discount is taken before the page plans on the total.
        EXPECT_DOUBLE_EQ(form->draft().number(QStringLiteral("TOTAL_NOTA")), 90.0);
    }
}

TEST_F(LegacyInvoiceKeysTest, ADateThatIsNoDateSaysDataInvalidaAndKeepsTheFocus)
{
    auto form = shown();
    WindowDriver driver(*form, &m_script);
    struct Case
    {
        const char *field;
        const char *typed;
        bool refused;
    };
    // The order of the cases matters, as they share one form: edata_cadastro is refused twice and
    // then corrected before EDATA_SAIDA is tried, and each box ends on an accepted date that is
    // checked after the loop.
    const Case cases[] = {
        {"edata_cadastro", "31022026", true},  // no 31st in February
        {"edata_cadastro", "1812", true},      // half typed
        {"edata_cadastro", "18122026", false}, // fixed before leaving for the other box
        {"EDATA_SAIDA", "00002026", true},     // day and month 0
        {"EDATA_SAIDA", "19122026", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        auto *box = driver.child<ui::DateBox>(QString::fromLatin1(c.field));
        box->setFocus();
        box->clear();
        // The digits are typed without slashes, so the cursor goes to the start for the first one
        // to land in the day.
        box->setCursorPosition(0);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // The count is taken before the key, so that the checks see only the messages this Tab
        // brings: exactly one for a refused date, none for a good one.
        const int before = int(m_script.calls().size());
        if (c.refused)
            m_script.answer(Button::Ok);
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        if (c.refused) {
            // An ASSERT, because last() below must not be called on an empty list.
            ASSERT_EQ(m_script.calls().size(), before + 1);
            EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Data Inválida"));
            EXPECT_EQ(focusName(*form), QString::fromLatin1(c.field));
        } else {
            EXPECT_EQ(m_script.calls().size(), before);
            EXPECT_NE(focusName(*form), QString::fromLatin1(c.field));
        }
    }
    // The draft ends with the two accepted dates, 18 and 19 December 2026, each under its own
    // column.
    EXPECT_EQ(form->draft().header.value(QStringLiteral("DATA")).toDate(), QDate(2026, 12, 18));
    EXPECT_EQ(form->draft().header.value(QStringLiteral("DATA_SAIDA")).toDate(),
              QDate(2026, 12, 19));

    // Entering "Saída:" stamps the time; a key typed there offered the coupon import.
    auto *hora = driver.child<QLineEdit>(QStringLiteral("ehora"));
    hora->clear();
    // The last case left this box by Tab, so setting the focus here really enters it again. The
    // time box was emptied just before, so whatever it holds now was put there by entering.
    driver.child<ui::DateBox>(QStringLiteral("EDATA_SAIDA"))->setFocus();
    // Only the length is checked, as the time itself changes from run to run: five characters, as
    // in 14:05.
    EXPECT_EQ(hora->text().size(), 5) << hora->text().toStdString();
    EXPECT_TRUE(driver.child<QPushButton>(QStringLiteral("bimportar_cupom"))->isVisible());

    // F2 over a date that is no date refuses the same way and saves nothing.
    auto *issue = driver.child<ui::DateBox>(QStringLiteral("edata_cadastro"));
    // April has 30 days. The text is set without typing or leaving the box, so the refusal has to
    // come from F2 and not from a change of focus.
    issue->setText(QStringLiteral("31/04/2026"));
    m_script.answer(Button::Ok);
    QTest::keyClick(form.get(), Qt::Key_F2);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Data Inválida"));
    EXPECT_EQ(m_saves, 0);
}

TEST_F(LegacyInvoiceKeysTest, TheItemGridShowsTheCstsDescriptionBesideItsCode)
{
    // Descriptions are registered for 060 and 090 only; this test adds none for 090rep, so the
    // second item's text has to be found through the first three characters of its code.
    sql(QStringLiteral("update or insert into c000083 (CODIGO, SITUACAO) values ('060', "
                       "'NACIONAL - ICMS COBRADO ANTERIORMENTE POR ST') matching (CODIGO)"));
    sql(QStringLiteral("update or insert into c000083 (CODIGO, SITUACAO) values ('090', "
                       "'NACIONAL - OUTRAS') matching (CODIGO)"));
    storedInvoice();
    auto form = open(QStringLiteral("000900"));
    auto *grid = WindowDriver(*form).child<QTableWidget>(QStringLiteral("grid1"));
    // Stops if a row is missing, since item() returns null for a cell that does not exist and the
    // checks below use its result directly.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), QStringLiteral("CST"));
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Descrição CST"));
    EXPECT_EQ(grid->item(0, 4)->text(),
              QStringLiteral("NACIONAL - ICMS COBRADO ANTERIORMENTE POR ST"));
    // A wide code is described by its origin and situation.
    EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("090rep"));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("NACIONAL - OUTRAS"));
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), QStringLiteral("CFOP"));
}

TEST_F(LegacyInvoiceKeysTest, OpenedToPrintItPrintsAtOnceAndCloses)
{
    storedInvoice();
    QStringList printed;
    // The print step is replaced by one that notes the invoice's code. It is set before the form
    // is opened, because opening with option 3 is what starts the print.
    m_print = [&](invoicing::Tfrmnotafiscal &form) {
        printed << form.draft().codigo();
        EXPECT_TRUE(form.isVisible()); // the print window comes over the form
    };
    auto form = open(QStringLiteral("000900"), 3);
    EXPECT_FALSE(WindowDriver(*form).child<QPushButton>(QStringLiteral("bgravar"))->isEnabled());
    // Lets the pending events run, so that a print put off until after the opening has taken place
    // before the list is checked. The list must hold the code once, so a second print would fail
    // too.
    QApplication::processEvents();
    EXPECT_EQ(printed, QStringList{QStringLiteral("000900")});
    EXPECT_FALSE(form->isVisible());
    // The form closes as rejected, so a caller that goes by the result doesn't take the printing
    // for a save.
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    EXPECT_EQ(m_saves, 0);

    // Opened to edit, nothing prints.
    printed.clear();
    auto edit = open(QStringLiteral("000900"), 0);
    QApplication::processEvents();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(edit->isVisible());
}

// Pictures of the form for review: only when KARDOMIR_SCREENSHOTS names a folder.
TEST_F(LegacyInvoiceKeysTest, PicturesOfTheFormWhenAsked)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENSHOTS");
    // Skips before anything is stored or opened, and reports the test as skipped rather than
    // passed.
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENSHOTS not set";
    sql(QStringLiteral("update or insert into c000083 (CODIGO, SITUACAO) values ('060', "
                       "'NACIONAL - ICMS COBRADO ANTERIORMENTE POR ST') matching (CODIGO)"));
    storedInvoice();
    auto form = shown(QStringLiteral("000900"));
    auto *tabs = WindowDriver(*form).child<QTabWidget>(QStringLiteral("tab_principal"));
    for (int page : {0, 4}) {
        tabs->setCurrentIndex(page);
        // Lets the page just chosen be laid out and painted before it is grabbed.
        QApplication::processEvents();
        const QString name = QStringLiteral("%1/tfrmnotafiscal-%2.png").arg(folder).arg(page);
        // The folder must already exist: save() does not create it, and its false result fails the
        // test with the file's name.
        EXPECT_TRUE(form->grab().save(name)) << name.toStdString();
    }
}

} // namespace
} // namespace kd::testing
