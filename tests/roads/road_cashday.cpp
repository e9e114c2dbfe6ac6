// A clothing store in Porto Alegre on the database the program made: its first cash day (the
// cash log-in tells it which register to open and where, the general and the individual
// openings, a supply and a bleed, the closing's cash sheet and the conference right after),
// and its billing configuration opened before any account exists.

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/salestartgate.h"
#include "frame/startup.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/ui/modalrunner.h"
#include "receivables/boleto/slipforms.h"
#include "receivables/boleto/tfrmconfig_cobranca.h"
#include "registers/lookups/reportwindow.h"
#include "registers/partners/funcionario.h"
#include "roaddrive.h"
#include "roadmessages.h"
#include "roadpicture.h"
#include "support/fakemainwindowaccess.h"
#include "support/windowdriver.h"
#include "support/workstation.h"
#include "treasury/cash/conference/tfrm_conferencia.h"
#include "treasury/cash/registerpasswords.h"
#include "treasury/cash/tfrmcaixa.h"
#include "treasury/cash/tfrmcaixa_abertura.h"
#include "treasury/cash/tfrmcaixa_abertura_individual.h"
#include "treasury/cash/tfrmcaixa_operador.h"
#include "treasury/cash/tfrmlista_caixa2.h"
#include "treasury/cash/tfrmsangriacaixa.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/cash/tfrmsuprimentocaixa.h"
#include "treasury/registerforms.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

using kd::testing::roads::pdfText;
using kd::testing::roads::RoadReports;

// Adds the treasury and slip forms to the base road's registry, along with helpers that log into a
// register, open its cash book and type into fields by object name. The tests work mostly through
// these helpers and read the outcome from the tables or the recorded dialogs.
class CashDayRoad : public kd::testing::roads::ProgramMadeRoad
{
protected:
    void setUpRoad() override
    {
        // The workstation's number is set before a form is registered or opened.
        m_modulo->numero_terminal = QStringLiteral("0001");
        m_frame = std::make_unique<kd::frame::FrameServices>(
            kd::frame::FrameServices{*m_modulo, m_access});
        // The services stay owned by the base road; the frame holds a plain pointer to them.
        m_frame->registerServices = m_services.get();
        kd::treasury::registerForms(m_forms, *m_frame, &m_reports);
        kd::receivables::boleto::registerSlipForms(m_forms, *m_frame);
    }

    void TearDown() override
    {
        // Runs after each test over the messages the script still holds, so a test gets both
        // wording checks without asking for them.
        kd::testing::expectNoEnglishShown(m_script);
        // No message names a column: a caption or a sentence, never "TIPO" or "CODCONTA".
        static const QRegularExpression column(QStringLiteral("\\b[A-Z]{3,}_[A-Z_]+\\b|"
                                                              "\\bcampo [A-Z_]{3,}\\b"));
        // The first half of the pattern catches a word such as DATA_VENCIMENTO, the second a
        // phrase such as "campo TIPO". A failure prints the whole message.
        for (const auto &call : m_script.calls())
            EXPECT_FALSE(column.match(call.text).hasMatch()) << call.text.toStdString();
        // The base tears down last, since the checks above still read the script.
        WorkstationTest::TearDown();
    }

    // The cash log-in as every cash action shows it: the code typed and Enter, the password,
    // "ENTRAR"; `then` runs on the form still shown, if it is.
    bool logIn(const QString &code, const QString &password,
               const std::function<void(kd::cash::Tfrmsenha_caixa &)> &then = {})
    {
        // Set up before autentica_caixa, which shows the form and gives its answer only once the
        // form is done.
        kd::ui::ModalRunner login;
        login.whenShown<kd::cash::Tfrmsenha_caixa>(
            [&](kd::cash::Tfrmsenha_caixa &form) {
                auto *register_ = form.findChild<QLineEdit *>(QStringLiteral("combobox1"));
                register_->setFocus();
                QTest::keyClicks(register_, code);
                // Enter on the code is a step of its own: with the general cash closed, it already
                // raises a message before the password is typed.
                QTest::keyClick(register_, Qt::Key_Return);
                auto *senha = form.findChild<QLineEdit *>(QStringLiteral("edit2"));
                QTest::keyClicks(senha, password);
                QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("bentrar")),
                                  Qt::LeftButton);
                // A form still visible after "ENTRAR" has refused the log-in. The callback can
                // then look at it and has to close it, as step 2 does with Escape.
                if (then && form.isVisible())
                    then(form);
            },
            kd::testing::kRoadWait);
        const bool ok = kd::cash::Tfrmsenha_caixa::autentica_caixa(
            *m_modulo, nullptr, QStringLiteral("Pedido de Venda"), 0);
        // Separates a refusal by the form from a false returned without the form having been
        // shown.
        EXPECT_TRUE(login.called());
        return ok;
    }

    // "Livro Caixa" logged into a register, `inBook` run on the shown book.
    void inBook(const QString &code, const QString &password,
                const std::function<void(kd::cash::Tfrmcaixa &)> &inBook)
    {
        // Two mechanisms work together here: this runner answers the log-in form, while the
        // registry's modal runner below receives the book that opens after it.
        kd::ui::ModalRunner login;
        login.whenShown<kd::cash::Tfrmsenha_caixa>(
            [code, password](kd::cash::Tfrmsenha_caixa &form) {
                auto *register_ = form.findChild<QLineEdit *>(QStringLiteral("combobox1"));
                register_->setFocus();
                QTest::keyClicks(register_, code);
                QTest::keyClick(register_, Qt::Key_Return);
                QTest::keyClicks(form.findChild<QLineEdit *>(QStringLiteral("edit2")), password);
                QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("bentrar")),
                                  Qt::LeftButton);
            },
            kd::testing::kRoadWait);
        // Becomes true only when the book itself reaches the runner, so a refused log-in fails the
        // check at the end, with the script's problems as its message.
        bool shown = false;
        m_forms.setModalRunner([&](QDialog &form) {
            if (auto *book = qobject_cast<kd::cash::Tfrmcaixa *>(&form)) {
                book->show();
                QApplication::setActiveWindow(book);
                shown = true;
                inBook(*book);
            }
            // Closes whatever form arrived, the book after its callback or another one untouched,
            // so that open() can return.
            form.close();
            return 0;
        });
        EXPECT_TRUE(m_forms.open(QStringLiteral("Tfrmcaixa"), nullptr));
        EXPECT_TRUE(login.called());
        EXPECT_TRUE(shown) << m_script.problems().join(u'\n').toStdString();
    }

    static void menu(kd::cash::Tfrmcaixa &book, const char *entry)
    {
        auto *action = book.findChild<QAction *>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr) << entry;
        // Triggering a disabled action does nothing in Qt, and the test would fail later for no
        // visible reason; the check names the entry at once.
        ASSERT_TRUE(action->isEnabled()) << entry;
        action->trigger();
    }

    static void typeInto(QWidget &window, const char *name, const QString &text)
    {
        auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        // Replaces a value already in the field, such as a preset amount, instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QString texts() const
    {
        return kd::testing::roads::shownTexts(m_script).join(QStringLiteral(" | "));
    }

    kd::frame::test::FakeAccess m_access;
    RoadReports m_reports;
    // Built in setUpRoad because it needs the module. As the last member it is destroyed first,
    // before the m_access it was made with.
    std::unique_ptr<kd::frame::FrameServices> m_frame;
};

} // namespace

// The amounts tie the steps together: 50,00 at the till's opening, a supply of 20,00 and a bleed
// of 100,00. The cash sheet must show 20,00 and 100,00, while the conference is given 70,00 of
// supply, the opening's 50,00 included.
TEST_F(CashDayRoad, TheFirstCashDayIsGuidedAndItsClosingAndConferenceCountTheSupplyAndBleed)
{
    // 1. The cashier, a seller too, in the employee register.
    {
        kd::partners::Tfrmfuncionario window(*m_modulo, *m_services, &m_forms);
        window.show();
        window.start();
        WindowDriver driver(window, &m_script);
        driver.click(QStringLiteral("bincluir"));
        driver.type(QStringLiteral("esituacao"), QStringLiteral("1"));
        driver.type(QStringLiteral("enome"), QStringLiteral("bruna farias"));
        auto *seller = driver.child<QCheckBox>(QStringLiteral("cvendedor"));
        // Aimed at the indicator near the left edge, because a click at the centre of a wide check
        // box can miss it.
        QTest::mouseClick(seller, Qt::LeftButton, {}, QPoint(6, seller->height() / 2));
        driver.click(QStringLiteral("bgravar"));
        ASSERT_FALSE(window.isEditing()) << texts().toStdString();
    }
    // These queries have no condition, so they rely on the cashier just saved being the only
    // employee.
    const QString cashier = value(QStringLiteral("select CODIGO from c000008")).toString();
    ASSERT_FALSE(cashier.isEmpty());
    ASSERT_EQ(value(QStringLiteral("select F_VENDEDOR from c000008")).toInt(), 1);
    ASSERT_EQ(value(QStringLiteral("select SITUACAO from c000008")).toInt(), 1);

    // The first sale with no till yet: the gate names where a till and its password are set
    // and opens that register.
    {
        QStringList opened;
        kd::frame::SaleStartGate::Hooks hooks;
        // The log-in is scripted to refuse, which sends the gate down the path where it explains
        // itself and opens a register; the second hook only notes which one.
        hooks.autenticaCaixa = [](QWidget *, const QString &, int) { return false; };
        hooks.openRegister = [&opened](const QString &form) { opened << form; };
        m_script.answer(Button::Ok);
        EXPECT_FALSE(kd::frame::SaleStartGate(*m_modulo, hooks).run());
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_TRUE(m_script.calls().last().text.contains(
            QStringLiteral("Configurações | Operadores de Caixa")))
            << texts().toStdString();
        EXPECT_EQ(opened, QStringList{QStringLiteral("TfrmCaixa_operador")});
        // Step 2 counts the messages of the log-in alone, so the gate's message has to be dropped
        // first.
        m_script.clear();
    }

    // The till and its password, there.
    {
        kd::cash::TfrmCaixa_operador window(*m_modulo, *m_services, kd::cash::RegisterPasswords());
        window.show();
        window.start();
        WindowDriver driver(window, &m_script);
        window.incluir();
        driver.type(QStringLiteral("edescricao"), QStringLiteral("caixa da loja"));
        driver.type(QStringLiteral("esenha"), QStringLiteral("gaucha1"));
        // The password is typed a second time in its confirmation field, with the same text.
        driver.type(QStringLiteral("esenha2"), QStringLiteral("gaucha1"));
        kd::testing::roadPicture(window, QStringLiteral("road-cashday-register"));
        window.gravar();
        ASSERT_FALSE(window.isEditing()) << texts().toStdString();
    }
    // The general cash 000099 has a row of its own, so it is left out to find the new till, which
    // must have received the first code.
    ASSERT_EQ(
        value(QStringLiteral("select CODIGO from c000045 where CODIGO <> '000099'")).toString(),
        QStringLiteral("000001"));

    // 2. The sale's cash log-in while the general cash is closed: Enter and "ENTRAR" each
    // say which register to open first and where, and the form waits for the general cash.
    m_script.answer(Button::Ok);
    // One answer for each of the two messages, the one after Enter and the one after "ENTRAR".
    m_script.answer(Button::Ok);
    bool stayed = false;
    EXPECT_FALSE(logIn(
        QStringLiteral("1"), QStringLiteral("gaucha1"), [&](kd::cash::Tfrmsenha_caixa &form) {
            // Set only if the form was still visible after the refusal, which the return value
            // alone would not tell.
            stayed = true;
            kd::testing::roadPicture(form, QStringLiteral("road-cashday-gate"));
            // Leaves the waiting form, so the log-in can return its false.
            QTest::keyClick(form.findChild<QLineEdit *>(QStringLiteral("combobox1")),
                            Qt::Key_Escape);
        }));
    EXPECT_TRUE(stayed);
    // Exactly two: one message missing would mean that Enter or "ENTRAR" was refused without an
    // explanation.
    ASSERT_EQ(m_script.calls().size(), 2) << texts().toStdString();
    for (const auto &call : m_script.calls()) {
        EXPECT_TRUE(call.text.contains(QStringLiteral("Livro Caixa")));
        EXPECT_TRUE(call.text.contains(QStringLiteral("000099")));
        EXPECT_TRUE(call.text.contains(QStringLiteral("Abertura de Novo Caixa")));
    }

    // 3. "Livro Caixa" on the general cash: its first password, then the day.
    m_script.answerText(QStringLiteral("geral-rs"));
    // The new password is given twice, in two text prompts, while the password field of the log-in
    // is left empty.
    m_script.answerText(QStringLiteral("geral-rs"));
    inBook(QStringLiteral("99"), QString(), [this](kd::cash::Tfrmcaixa &book) {
        // The day's opening is a modal form on top of the book, so its runner is set up inside the
        // book's callback, before the menu entry that shows it.
        kd::ui::ModalRunner day;
        day.whenShown<kd::cash::Tfrmcaixa_abertura>(
            [this](kd::cash::Tfrmcaixa_abertura &w) {
                m_script.answer(Button::Ok); // "Caixa aberto com sucesso!"
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bconfirmar")),
                                  Qt::LeftButton);
            },
            kd::testing::kRoadWait);
        menu(book, "mabertura");
        EXPECT_TRUE(day.called());
    });
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Caixa aberto com sucesso!"));
    // The day is taken from the general cash's row and not from the clock. The conference uses the
    // same value later, so both speak of the same cash day.
    const QDate day
        = value(QStringLiteral("select DATA from c000045 where CODIGO = '000099'")).toDate();
    ASSERT_TRUE(day.isValid());

    // 4. The till's own opening, with 50,00 of change.
    inBook(QStringLiteral("1"), QStringLiteral("gaucha1"), [](kd::cash::Tfrmcaixa &book) {
        kd::ui::ModalRunner opening;
        opening.whenShown<kd::cash::Tfrmcaixa_abertura_individual>(
            [](kd::cash::Tfrmcaixa_abertura_individual &w) {
                // Amounts are typed with a decimal comma, as in the other fields of this road.
                typeInto(w, "rsuprimento", QStringLiteral("50,00"));
                QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bconfirmar")),
                                  Qt::LeftButton);
            },
            kd::testing::kRoadWait);
        menu(book, "mabertura");
        EXPECT_TRUE(opening.called());
        kd::testing::roadPicture(book, QStringLiteral("road-cashday-book"));
    });

    // 5. A supply of 20,00 and a bleed of 100,00, each after the till's log-in.
    for (const auto &[supply, amount] : {std::pair{true, "20,00"}, std::pair{false, "100,00"}}) {
        // Each round logs in afresh, and the form then shows till 000001 without it being typed.
        ASSERT_TRUE(logIn(QStringLiteral("1"), QStringLiteral("gaucha1")))
            << texts().toStdString();
        // The supply and bleed forms share a base class, so one set of steps serves both and the
        // flag only picks the type.
        std::unique_ptr<kd::cash::CashAmountForm> form;
        if (supply)
            form = std::make_unique<kd::cash::Tfrmsuprimentocaixa>(*m_modulo);
        else
            form = std::make_unique<kd::cash::Tfrmsangriacaixa>(*m_modulo);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_EQ(form->edit1()->text(), QStringLiteral("000001"));
        typeInto(*form, "rvalor", QString::fromLatin1(amount));
        // Enter ends the entry of the amount before the save button is clicked.
        QTest::keyClick(form->amount(), Qt::Key_Return);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("bgravar")),
                          Qt::LeftButton);
    }
    // Two rows, one for each round. The 50,00 of the opening must not appear under these accounts
    // for the till, or the count would be three.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000044 where CODOPERADOR = '000001' "
                                   "and CODCONTA in ('199999', '299999')"))
                  .toInt(),
              2)
        << texts().toStdString();

    // 6. The till's closing and its cash sheet: the supply and the bleed of the day.
    const QString pdf = kd::testing::roads::artifactFolder(QStringLiteral("road_cashday"))
                        + QStringLiteral("/folha-de-caixa.pdf");
    // A sheet left by an earlier run would satisfy the check for the file below, so it is removed
    // first.
    QFile::remove(pdf);
    inBook(QStringLiteral("1"), QStringLiteral("gaucha1"), [&](kd::cash::Tfrmcaixa &book) {
        // The cash sheet opens through the same registry as the book, so the closing needs a
        // runner that knows the sheet.
        m_forms.setModalRunner([&](QDialog &form) {
            if (auto *sheet = qobject_cast<kd::cash::Tfrmlista_caixa2 *>(&form)) {
                sheet->show();
                // Must be set before the print click: the report then goes straight to a PDF whose
                // text can be read, and no preview waits for a person.
                sheet->setPreviewRunner(
                    [&](kd::report::Report &report) { report.exportPdf(pdf); });
                QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("bimprimir")),
                                  Qt::LeftButton);
            }
            form.close();
            return 0;
        });
        m_script.answer(Button::Yes); // "Confirma a fechamento deste caixa?"
        // Queued in the order asked: the closing first, then the printing, whose Yes leads to the
        // cash sheet.
        m_script.answer(Button::Yes); // "Deseja imprimir a folha de caixa?"
        menu(book, "mfechamento");
    });
    ASSERT_TRUE(QFile::exists(pdf)) << texts().toStdString();
    const QString sheet = pdfText(pdf);
    // The pattern allows any run of white space between caption and amount, since the spacing of
    // text taken from a PDF depends on the layout.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("SANGRIA:\\s+100,00"))))
        << sheet.toStdString();
    // The sheet's supply is the 20,00 of step 5 alone; the change of the opening is not added to
    // it.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("SUPRIMENTO:\\s+20,00"))))
        << sheet.toStdString();

    // 7. The conference right after: the till's closing of the day is there to confer with.
    {
        kd::ui::ModalRunner look;
        auto *window = m_forms.create(QStringLiteral("TFrm_conferencia"), nullptr);
        ASSERT_NE(window, nullptr);
        // The registry hands over a form that is not run modally here, so the test owns it and
        // deletes it at the end of the block.
        std::unique_ptr<QDialog> owned(window);
        // The cast to a reference throws if the registry made another class, instead of yielding a
        // null pointer.
        auto &conference = dynamic_cast<kd::cash::TFrm_conferencia &>(*window);
        conference.show();
        QApplication::setActiveWindow(&conference);
        // The date has to be the cash day for the till's closing to be found; the time is an
        // ordinary hour of that day.
        conference.edata()->setDateTime(QDateTime(day, QTime(18, 30)));
        typeInto(conference, "efuncionario", QStringLiteral("bruna"));
        // Only part of the name is typed; Tab leaves the field so that the window can deal with it
        // before the rest is filled in.
        QTest::keyClick(conference.findChild<QLineEdit *>(QStringLiteral("efuncionario")),
                        Qt::Key_Tab);
        typeInto(conference, "edinheiro", QStringLiteral("0,00"));
        // 50,00 of change from the opening plus the 20,00 of step 5.
        typeInto(conference, "esuprimento", QStringLiteral("70,00"));
        typeInto(conference, "esangria", QStringLiteral("100,00"));
        kd::testing::roadPicture(conference, QStringLiteral("road-cashday-conference"));
        m_script.answer(Button::Ok);
        QTest::keyClick(&conference, Qt::Key_F2);
        // The last message must be the success, so a complaint after it would fail here too.
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("Conferencia Concluida com Sucesso!"))
            << texts().toStdString();
    }
}

TEST_F(CashDayRoad, TheBillingConfigurationOpensOnTheFreshDatabase)
{
    // "Boletos | Configuração Cobrança", as the ribbon opens it, before any account.
    bool shown = false;
    m_forms.setModalRunner([&](QDialog &form) {
        auto *config = qobject_cast<kd::receivables::boleto::Tfrmconfig_cobranca *>(&form);
        if (config) {
            form.show();
            QApplication::setActiveWindow(&form);
            QApplication::processEvents();
            // Read after the pending events have run, so a window that closed itself while opening
            // would count as not shown.
            shown = form.isVisible();
            QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("bincluir")),
                              Qt::LeftButton);
            // With no account registered, a new configuration must still go into edit.
            EXPECT_TRUE(config->isEditing()) << texts().toStdString();
            kd::testing::roadPicture(form, QStringLiteral("road-cashday-billing"));
        }
        form.close();
        return 0;
    });
    m_forms.open(QStringLiteral("Tfrmconfig_cobranca"), nullptr);
    // Stays false if the registry opens nothing or hands over another class, in which case the
    // checks inside the runner would never have run.
    EXPECT_TRUE(shown);
    // No answer was queued, and none may be needed: opening the window and starting a record must
    // raise no dialog.
    EXPECT_TRUE(m_script.calls().isEmpty()) << texts().toStdString();
}
