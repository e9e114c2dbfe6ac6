/*
 * Drives slips and remittances from the receivables window itself, through the menus of its
 * buttons. SlipsFromTheReceivablesWindow registers the slip forms, replaces the modal loop with a
 * runner that confirms the account choice, and opens the window on one customer. The single test
 * then works in sequence on the same account: slips with a remittance, a remittance alone, and a
 * remittance into another folder. Each step depends on the counters and files the one before it
 * left.
 */
#include "slipfixture.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/dialogs/dialogs.h"
#include "receivables/boleto/boletorun.h"
#include "receivables/boleto/slipforms.h"
#include "receivables/boleto/tfrmcontasreceber_cedente.h"
#include "receivables/tfrmcontasreceber.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using kd::dialogs::Button;
using kd::receivables::boleto::Tfrmcontasreceber_cedente;
using namespace kd::receivables::boleto::testing;

namespace {

// Stands in for the main window's login: each question about rights gets yes and the user is
// fixed, so no menu entry is held back by a permission.
class SlipAccess : public kd::frame::MainWindowAccess
{
public:
    bool login(QWidget *) override { return true; }
    bool isLoggedIn() const override { return true; }
    QString currentLogin() const override { return QStringLiteral("ADMIN"); }
    QString currentUserCode() const override { return QStringLiteral("000001"); }
    bool hasRight(const QString &) const override { return true; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    bool autentica(const QString &, int) override { return true; }
    QString acesso(const QString &, const QString &) override { return QStringLiteral("SIM"); }
};

class SlipsFromTheReceivablesWindow : public SlipWorkstation
{
protected:
    void SetUp() override
    {
        SlipWorkstation::SetUp();
        m_modulo->numero_terminal = QStringLiteral("0001");
        // The receivables belong to more than one customer at first; giving them all to 000101
        // lets one window list the five.
        sql(QStringLiteral("UPDATE C000049 SET CODCLIENTE = '000101'"));
        m_frame = std::make_unique<kd::frame::FrameServices>(
            kd::frame::FrameServices{*m_modulo, m_access});
        kd::receivables::boleto::registerSlipForms(m_forms, *m_frame);
        // The choice confirms the first account by name.
        m_forms.setModalRunner([](QDialog &form) {
            if (auto *w = dynamic_cast<Tfrmcontasreceber_cedente *>(&form))
                w->gravar();
            return form.result();
        });
    }

    std::unique_ptr<kd::receivables::Tfrmcontasreceber> abrir()
    {
        kd::receivables::ReceivablesServices s;
        s.autentica = [](const QString &, int) { return true; };
        s.acesso = [](const QString &) { return QStringLiteral("SIM"); };
        s.forms = &m_forms;
        auto window = std::make_unique<kd::receivables::Tfrmcontasreceber>(*m_modulo,
                                                                           std::move(s));
        window->setProperty("boleto_sem_preview", true);
        window->show();
        window->findChild<QLineEdit *>(QStringLiteral("edit1"))->setText(QStringLiteral("000101"));
        // setText does not count as finished editing, so loading the customer has to be called by
        // hand.
        window->customerEntered();
        return window;
    }

    // Triggers the entry directly, without opening the menu, whose popup would wait for input. The
    // text must match exactly. ASSERT and FAIL leave only this function, so the calling test goes
    // on after a failure here.
    static void escolher(QPushButton *b, const QString &entrada)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        for (QAction *a : b->menu()->actions())
            if (a->text() == entrada)
                return a->trigger();
        FAIL() << "no entry " << entrada.toStdString();
    }

    // Declared before m_frame, which was built with it, so it is destroyed after it.
    SlipAccess m_access;
    std::unique_ptr<kd::frame::FrameServices> m_frame;
};

} // namespace

TEST_F(SlipsFromTheReceivablesWindow, WholeListSlipsThenRemittanceOnlyKeepsTheirNumbers)
{
    auto w = abrir();
    ASSERT_EQ(w->list().rows().size(), 5);
    // Both answers are queued before the click, since the dialogs come up while trigger() is still
    // running.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    escolher(w->findChild<QPushButton *>(QStringLiteral("bboletos")),
             QStringLiteral("Boleto de toda a listagem"));
    // Five receivables take 99 to 103 in order of due date. The counter is then stored as plain
    // "104", without the zeros that the normal run adds.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(NOSSONUMERO, ',') FROM (SELECT NOSSONUMERO FROM "
                                   "C000049 ORDER BY DATA_VENCIMENTO)"))
                  .toString(),
              QStringLiteral("00000000099,00000000100,00000000101,00000000102,00000000103"));
    EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
              QStringLiteral("104"));
    EXPECT_EQ(arquivos(QStringLiteral("pdf")).size(), 5);
    // The name is E, the day in two digits and a four-digit count: on the 7th, E070001.REM. It
    // uses the real date, because the window is given no clock.
    const QString primeiro = QStringLiteral("E%1").arg(QDate::currentDate().day(), 2, 10,
                                                       QLatin1Char('0'));
    EXPECT_TRUE(QFileInfo::exists(programa + u'/' + primeiro + QStringLiteral("0001.REM")));
    guardar(programa + u'/' + primeiro + QStringLiteral("0001.REM"));

    m_script.answer(Button::Ok);
    escolher(w->findChild<QPushButton *>(QStringLiteral("bremessa")),
             QStringLiteral("Remessa de toda a listagem"));
    EXPECT_EQ(m_script.calls().last().text,
              kd::receivables::boleto::remessaGeradaTexto(programa + u'/' + primeiro
                                                          + QStringLiteral("0002.REM")));
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("Arquivo: /")));
    // A remittance alone reuses the stored numbers, so the counter does not move. Only the file
    // count and the sequence go up, the latter from 12 to 14 over the two files.
    EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
              QStringLiteral("104"));
    EXPECT_TRUE(QFileInfo::exists(programa + u'/' + primeiro + QStringLiteral("0002.REM")));
    EXPECT_EQ(value(QStringLiteral("SELECT REMESSA_SEQUENCIA FROM C000064")).toInt(), 14);

    // Into the folder typed in the billing configuration, written as typed.
    const QString typed = programa + QStringLiteral("/Banco\\Remessas");
    sql(QStringLiteral("UPDATE C000064 SET REMESSA_LOCAL = ?"), {typed});
    m_script.answer(Button::Ok);
    escolher(w->findChild<QPushButton *>(QStringLiteral("bremessa")),
             QStringLiteral("Remessa de toda a listagem"));
    // The count starts again at 0001, because it depends on the files already in the target folder
    // and this one has none from today.
    const QString inTyped = programa + QStringLiteral("/Banco/Remessas/") + primeiro
                            + QStringLiteral("0001.REM");
    EXPECT_TRUE(QFileInfo::exists(inTyped));
    EXPECT_EQ(m_script.calls().last().text, kd::receivables::boleto::remessaGeradaTexto(inTyped));
}
