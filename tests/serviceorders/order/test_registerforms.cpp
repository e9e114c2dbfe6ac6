/*
 * Checks that the service-order windows can be created from the form registry by class name, and
 * that an order abandoned unsaved returns its code to the counter. SetUp() builds the frame
 * services over stubs that refuse every right and then runs both registration functions on
 * m_forms. The tests ask m_forms for a window, without a parent, and delete it themselves.
 */
#include "ordertest.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "registers/lookups/reportwindow.h"
#include "serviceorders/order/registerforms.h"
#include "serviceorders/registers/registerforms.h"

#include <QDialog>

namespace {

// Answers as if nobody were logged in, so creating the windows must not depend on a user or a
// right.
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

class NoReports : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override { return {}; }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

class ServiceOrderFormsTest : public kd::testing::OrderTest
{
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        // Kept as a member, like the two stubs, because the windows are created later, in the test
        // bodies. It is declared after the stubs and so destroyed before them.
        m_frame = std::make_unique<kd::frame::FrameServices>(
            kd::frame::FrameServices{*m_modulo, m_noAccess});
        m_frame->registerServices = m_services.get();
        kd::serviceorders::registerServiceRegisters(m_forms, *m_frame, &m_noReports);
        kd::serviceorders::registerOrderForms(m_forms, *m_frame);
    }

    NoAccess m_noAccess;
    NoReports m_noReports;
    std::unique_ptr<kd::frame::FrameServices> m_frame;
};

} // namespace

TEST_F(ServiceOrderFormsTest, EveryWindowIsReachedByItsClassName)
{
    for (const char *name :
         {"Tfrmservico", "Tfrmgrupo_servico", "Tfrmxloc_servico", "Tfrmxloc_gruposervico",
          "Tfrmloc_grupo_servico", "Tfrmlista_servicos2", "Tfrmveiculo", "Tfrmcliente_veiculo",
          "Tfrmxloc_veiculo", "Tfrmxloc_cliente_veiculo", "Tfrmloc_veiculo", "Tfrmos"}) {
        SCOPED_TRACE(name);
        QDialog *window = m_forms.create(QString::fromLatin1(name), nullptr);
        // Stops the test on a name that is not registered, since the next line uses the pointer.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QString::fromLatin1(name));
        delete window;
    }
}

TEST_F(ServiceOrderFormsTest, ANewOrderLeftUnsavedGivesItsCodeBack)
{
    // The counter holds the next code to give: 40 becomes 000040 when the form is created.
    setCounter(QStringLiteral("000051"), QStringLiteral("OS"), 40);
    QDialog *window = m_forms.create(QStringLiteral("Tfrmos"), nullptr);
    ASSERT_NE(window, nullptr);
    auto *os = qobject_cast<kd::serviceorders::Tfrmos *>(window);
    ASSERT_NE(os, nullptr);
    EXPECT_EQ(os->workingSet().code(), QStringLiteral("000040"));
    window->done(QDialog::Rejected);
    delete window;
    // Back at 40, so the next order takes 000040 and the numbering has no gap.
    EXPECT_EQ(counter(QStringLiteral("000051")), 40);
}
