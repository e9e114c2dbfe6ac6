/*
 * Checks what registerForms() puts into a form registry and into the frame services: windows
 * created by class name, the chart search's way to the chart register, the cash book behind the
 * register log-in, and the frame's own log-in hook. What gets registered or enabled depends on the
 * services passed in, so some tests fill a second registry with fewer of them. No modal window
 * waits for a user: either the registry's modal runner takes its place or a ModalRunner answers
 * it.
 */
#include "treasury/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/reportwindow.h"
#include "treasury/cash/registerpasswords.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/treasuryworkstation.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Refuses every right and log-in and does nothing on every action, so whatever opens in these
// tests does so without a logged-in user.
class NoAccess : public kd::frame::MainWindowAccess
{
public:
    bool login(QWidget *) override { return false; }
    bool isLoggedIn() const override { return false; }
    QString currentLogin() const override { return {}; }
    QString currentUserCode() const override { return {}; }
    bool hasRight(const QString &) const override { return false; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    bool autentica(const QString &, int) override { return false; }
    QString acesso(const QString &, const QString &) override { return {}; }
};

// Serves where the report services only have to be present: it gives no folder, logs nothing and
// refuses each request.
class NoReports : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override { return {}; }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

// The log-in window answered as the cashier of register "000002" would.
void logIntoTwo(kd::cash::Tfrmsenha_caixa &form)
{
    // The short code and Return are enough; the tests then find the full 000002 as the current
    // register.
    auto *code = form.findChild<QLineEdit *>(QStringLiteral("combobox1"));
    QTest::keyClicks(code, QStringLiteral("2"));
    QTest::keyClick(code, Qt::Key_Return);
    // The text typed here must be the one the tests hash into the row of register 000002,
    // otherwise the log-in fails.
    QTest::keyClicks(form.findChild<QLineEdit *>(QStringLiteral("edit2")), QStringLiteral("dois"));
    form.findChild<QPushButton *>(QStringLiteral("bentrar"))->click();
}

class TreasuryFormsTest : public kd::testing::TreasuryWorkstation
{
protected:
    NoAccess m_access;
    NoReports m_reports;
};

} // namespace

// Every listed class name must yield a window that deletes itself when closed. Tfrmcaixa is not in
// the list because it opens only behind the register log-in, which has its own test.
TEST_F(TreasuryFormsTest, WindowsAreRegisteredByClassNameAndFreeThemselves)
{
    kd::frame::FrameServices frame{*m_modulo, m_access};
    frame.registerServices = m_services.get();
    kd::treasury::registerForms(m_forms, frame, &m_reports);
    for (const char *name : {"TfrmCaixa_operador",
                             "Tfrmloc_caixa",
                             "Tfrmvenda_troco",
                             "Tfrmplano",
                             "Tfrmcondpgto",
                             "Tfrmxloc_CONTA",
                             "Tfrmloc_conta",
                             "Tfrmcontaspagar",
                             "Tfrmlista_pagar2",
                             "Tfrmlista_planocontas2",
                             "TfrmFormaPgto",
                             "Tfrm_forma_incluir",
                             "Tfrmxloc_admin_cartao",
                             "Tfrmcaixa_abertura",
                             "Tfrmcaixa_abertura_individual",
                             "Tfrmcaixa_fechamento",
                             "Tfrmcaixa_ficha",
                             "Tfrmsuprimentocaixa",
                             "Tfrmsangriacaixa",
                             "Tfrmlista_caixa2",
                             "Tfrmcontacorrente",
                             "Tfrmloc_banco",
                             "Tfrmlista_banco2",
                             "TfrmContasreceber_banco",
                             "TFrm_Cofre",
                             "Tfrm_cofre_rel",
                             "Tfrm_transferencia",
                             "Tfrmcheque_menu",
                             "Tfrmcheque_avulso",
                             "Tfrmlista_cheque2",
                             "TfrmVale",
                             "TFrm_vale_rel",
                             "TFrm_Vale_Rel_2",
                             "TfrmFluxo_Caixa",
                             "TfrmDRE"}) {
        SCOPED_TRACE(name);
        // The guarded pointer turns null when the window is destroyed, which is how the end of the
        // loop can tell that it is gone.
        QPointer<QDialog> form = m_forms.create(QString::fromLatin1(name), nullptr);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
        form->close();
        // close() only schedules the deletion, and no event loop runs here to carry it out, so the
        // pending deletions are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form);
    }

    // A registry filled with neither the registers' services nor report services leaves these two
    // list windows out instead of offering ones that could not work.
    kd::ui::FormRegistry without;
    kd::frame::FrameServices other{*m_modulo, m_access};
    kd::treasury::registerForms(without, other, nullptr);
    EXPECT_FALSE(without.contains(QStringLiteral("Tfrmlista_planocontas2")));
    EXPECT_FALSE(without.contains(QStringLiteral("Tfrmlista_caixa2")));
}

TEST_F(TreasuryFormsTest, TheChartSearchOffersTheChartRegisterWhereThereIsOne)
{
    kd::frame::FrameServices frame{*m_modulo, m_access};
    frame.registerServices = m_services.get();
    kd::treasury::registerForms(m_forms, frame, &m_reports);
    QStringList opened;
    // Notes the class of the window and reports it as rejected without running it, so the click
    // below returns at once.
    m_forms.setModalRunner([&opened](QDialog &form) {
        opened << QString::fromLatin1(form.metaObject()->className());
        return int(QDialog::Rejected);
    });
    {
        // The search must not be closed here: it deletes itself on closing, and the unique_ptr
        // would then delete it a second time.
        std::unique_ptr<QDialog> search(m_forms.create(QStringLiteral("Tfrmxloc_CONTA"), nullptr));
        auto *cadastrar = search->findChild<QPushButton *>(QStringLiteral("bcadastrar"));
        ASSERT_NE(cadastrar, nullptr);
        EXPECT_EQ(cadastrar->text(), QStringLiteral("F2 | Cadastrar"));
        ASSERT_TRUE(cadastrar->isEnabled());
        cadastrar->click();
        ASSERT_EQ(opened.size(), 1);
        // The class name from the meta object carries its namespace, so only the end is compared.
        EXPECT_TRUE(opened.first().endsWith(QStringLiteral("Tfrmplano")))
            << opened.first().toStdString();
    }

    // Without the registers' services there is no chart register to open.
    kd::ui::FormRegistry without;
    kd::frame::FrameServices other{*m_modulo, m_access};
    kd::treasury::registerForms(without, other, nullptr);
    std::unique_ptr<QDialog> search(without.create(QStringLiteral("Tfrmxloc_CONTA"), nullptr));
    // The button is still there, but disabled.
    EXPECT_FALSE(search->findChild<QPushButton *>(QStringLiteral("bcadastrar"))->isEnabled());
}

// The book is reached only through the register log-in: cancelling it gives a message and no
// window, while a valid log-in opens the book for the register that logged in.
TEST_F(TreasuryFormsTest, TheCashBookOpensOnlyAfterTheRegisterLogIn)
{
    kd::frame::FrameServices frame{*m_modulo, m_access};
    kd::treasury::registerForms(m_forms, frame, nullptr);
    const kd::cash::RegisterPasswords passwords(kd::frame::Cript(), 1000);
    addRegister(QStringLiteral("000099"), 1, QDate(2026, 3, 10));
    // Only this register is given a password hash; 000099 is added without one.
    addRegister(QStringLiteral("000002"), 1, QDate(2026, 3, 10),
                passwords.hash(QStringLiteral("dois")));
    QString shown;
    // Stands in for the modal run. The operator label is read between show() and close(), while
    // the window is certain to exist.
    m_forms.setModalRunner([&shown](QDialog &form) {
        form.show();
        shown = form.findChild<QLabel *>(QStringLiteral("loperador"))->text();
        form.close();
        return 0;
    });

    // Cancelled: the message, no book.
    kd::ui::ModalRunner cancelled;
    cancelled.whenShown<kd::cash::Tfrmsenha_caixa>(
        [](kd::cash::Tfrmsenha_caixa &form) { form.cancelar(); });
    // Queued before open(), because the refusal message appears inside that call.
    m_script.answer(kd::dialogs::Button::Ok);
    EXPECT_FALSE(m_forms.open(QStringLiteral("Tfrmcaixa"), nullptr));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Não autorizado!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));

    kd::ui::ModalRunner accepted;
    accepted.whenShown<kd::cash::Tfrmsenha_caixa>(logIntoTwo);
    // The runner returned 0, the same value as a rejected dialog, so the result of open() tells
    // that the log-in let the book open, not how the book was closed.
    ASSERT_TRUE(m_forms.open(QStringLiteral("Tfrmcaixa"), nullptr));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("000002 - "))) << shown.toStdString();

    // The command that starts it.
    const auto &commands = kd::frame::commandTable();
    const auto book = std::find_if(commands.begin(), commands.end(), [](const auto &def) {
        return QLatin1String(def.caption) == QLatin1String("Livro Caixa");
    });
    // Stops the test before the end iterator could be dereferenced below.
    ASSERT_NE(book, commands.end());
    EXPECT_EQ(QLatin1String(book->opens), QLatin1String("Tfrmcaixa"));
}

TEST_F(TreasuryFormsTest, TheFramesAutenticaCaixaIsTheRegisterLogIn)
{
    kd::frame::FrameServices frame{*m_modulo, m_access};
    // The hook is empty until registerForms() fills it in the frame passed to it, so code that
    // calls it needs the registration to have run first.
    EXPECT_FALSE(frame.autentica_caixa);
    kd::treasury::registerForms(m_forms, frame, nullptr);
    ASSERT_TRUE(frame.autentica_caixa);

    const kd::cash::RegisterPasswords passwords(kd::frame::Cript(), 1000);
    addRegister(QStringLiteral("000099"), 1, QDate(2026, 3, 10));
    addRegister(QStringLiteral("000002"), 1, QDate(2026, 3, 10),
                passwords.hash(QStringLiteral("dois")));
    kd::ui::ModalRunner runner;
    runner.whenShown<kd::cash::Tfrmsenha_caixa>(logIntoTwo);
    // NoAccess refuses every log-in, so a true result can only come from the register log-in.
    EXPECT_TRUE(frame.autentica_caixa(nullptr, QStringLiteral("Pedido de Venda"), 0));
    // Rules out a hook that agrees without asking.
    EXPECT_TRUE(runner.called());
    // A successful log-in also leaves the shared operator dataset on the register that logged in.
    // With 000099 in the table as well, this shows that the right row was chosen.
    EXPECT_EQ(m_modulo->qrcaixa_operador->field(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000002"));
}
