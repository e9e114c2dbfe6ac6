// The planner and the reports are reached by the class names the ribbon and the customer
// register open.
#include "../order/ordertest.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "registers/lookups/reportwindow.h"
#include "serviceorders/planner/registerforms.h"
#include "serviceorders/reports/registerforms.h"

#include <QDialog>

namespace {

// Answers no to every question of the frame. Creating the windows must work without a logged-in
// user, and this test creates them without showing them.
class NoPlannerAccess : public kd::frame::MainWindowAccess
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

// The reports counterpart, with an empty program folder and each form or authorisation refused, so
// that creating a report window cannot lean on either.
class NoPlannerReports : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override { return {}; }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

// Takes the module and the form registry from the order fixture and gives these tests a suite name
// of their own.
class PlannerFormsTest : public kd::testing::OrderTest
{};

TEST_F(PlannerFormsTest, EveryWindowIsReachedByItsClassName)
{
    NoPlannerAccess access;
    NoPlannerReports reports;
    kd::frame::FrameServices frame{*m_modulo, access};
    kd::serviceorders::registerPlannerForms(m_forms, frame);
    kd::serviceorders::registerReportForms(m_forms, frame, &reports);
    const struct
    {
        // The registry key carries a leading T that the object name lacks: "Tfrmagendav2" creates
        // "frmagendav2". The key has to match the text used by the callers exactly, as a misspelt
        // one is found at run time and not by the compiler.
        const char *className;
        const char *objectName;
        QString caption;
    } windows[] = {
        {"Tfrmagendav2", "frmagendav2", QStringLiteral("Agenda de Serviços")},
        {"Tfrmlista_os", "frmlista_os", QStringLiteral("O.S. | Relatórios")},
        {"Tfrmlista_servicos_periodicos", "frmlista_servicos_periodicos",
         QStringLiteral("CLIENTES - SERVIÇOS PERIÓDICOS | Relatórios")},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.className);
        // Without a parent the form belongs to the unique_ptr and is deleted before the next one
        // is created.
        std::unique_ptr<QDialog> form(m_forms.create(QString::fromLatin1(w.className), nullptr));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), QString::fromLatin1(w.objectName));
        EXPECT_EQ(form->windowTitle(), w.caption);
    }
}

} // namespace
