/*
 * Checks that registerForms makes both terminal dialogs available by name, and that creating the
 * export dialog asks for authorisation first. The Access double supplies the answer and notes what
 * was asked; a refusal shows a message and yields no dialog.
 */
#include "terminalstest.h"

#include "exchange/terminals/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

#include <QDialog>

namespace {

class Access : public kd::frame::MainWindowAccess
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
    // The request is noted before the answer, so refused requests appear in asked as well.
    bool autentica(const QString &funcao, int nivel) override
    {
        asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
        return granted;
    }
    QString acesso(const QString &, const QString &) override { return {}; }

    bool granted = false;
    QStringList asked;
};

class TerminalFormsTest : public kd::testing::TerminalsTest
{
protected:
    void SetUp() override
    {
        TerminalsTest::SetUp();
        m_frame = std::make_unique<kd::frame::FrameServices>(
            kd::frame::FrameServices{*m_modulo, m_access});
        kd::exchange::terminals::registerForms(m_forms, *m_frame);
    }

    // Declared before m_frame, which is built from it, so it is destroyed later.
    Access m_access;
    std::unique_ptr<kd::frame::FrameServices> m_frame;
};

TEST_F(TerminalFormsTest, TheUpdateOpensByItsNameAndTheExportOnlyAfterTheLogIn)
{
    // No parent is passed, so the test owns the dialog through the unique_ptr.
    std::unique_ptr<QDialog> update(m_forms.create(QStringLiteral("Tfrmproduto_pdv"), nullptr));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->windowTitle(), QStringLiteral("Atualizar Check-Out (PDV)"));

    // The refusal message is shown inside create(), so its answer has to be queued beforehand.
    m_script.answer(kd::dialogs::Button::Ok);
    EXPECT_EQ(m_forms.create(QStringLiteral("Tfrmproduto_pdv2"), nullptr), nullptr);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));

    m_access.granted = true;
    std::unique_ptr<QDialog> exporter(m_forms.create(QStringLiteral("Tfrmproduto_pdv2"), nullptr));
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->windowTitle(), QStringLiteral("EXPORTAÇÃO DE DADOS | Atualização de PDV"));
    // One entry comes from the refused attempt and one from the granted one; opening the update
    // dialog added none.
    EXPECT_EQ(m_access.asked,
              (QStringList{QStringLiteral("Exportação/3"), QStringLiteral("Exportação/3")}));
}

} // namespace
