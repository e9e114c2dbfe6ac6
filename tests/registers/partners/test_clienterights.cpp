// The rights a cashier is given through the user management, as the customer register and the
// ribbon read them: "Clientes" alone opens the register with its buttons at hand.
#include "clientefixture.h"

#include "frame/datamodule.h"
#include "frame/permissions.h"
#include "frame/registerservices.h"
#include "platform/access/usermanagementwindow.h"
#include "registers/partners/cliente.h"
#include "support/windowdriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using kd::partners::Tfrmcliente;

// Builds the rights tree in SetUp, then lets a test create cashiers through the real user
// management window and act as one of them.
class ClienteRightsTest : public kd::testing::ClienteFixture
{
protected:
    void SetUp() override
    {
        ClienteFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // The test saves a customer with only a name and a state, so this flag is cleared before
        // any register window is built.
        sql(QStringLiteral("update c000001 set cliente_pede_cpf = 0"));
        // The rights tree as the program learns it: the ribbon's actions and every register's
        // controls.
        m_access->registerAction(
            {QStringLiteral("Action9"), QStringLiteral("Clientes"), QStringLiteral("Cadastros")});
        m_access->registerAction({QStringLiteral("Action10"), QStringLiteral("Fornecedores"),
                                  QStringLiteral("Cadastros")});
        // This window is never started; it exists only to supply its access group and control
        // list. Registration has to come before addCashier, which looks for "Clientes" in the tree
        // made from it.
        Tfrmcliente probe(*m_modulo, *m_services);
        for (const auto &control : probe.controlCatalogue())
            m_access->registerControl(probe.accessGroup(), control.name, control.caption);
        // The same control name as in the customer register, but under another group, so rights
        // have to be told apart by group and not by name alone.
        m_access->registerControl(QStringLiteral("Form.Fornecedores"), QStringLiteral("bincluir"),
                                  QStringLiteral("Incluir"));
    }

    // A cashier saved from "Gerenciamento" with, or without, "Clientes" ticked.
    int addCashier(const QString &login, bool clientes)
    {
        kd::access::UserManagementWindow users(*m_access);
        users.newUser();
        users.findChild<QLineEdit *>(QStringLiteral("edtNome"))->setText(login.toUpper());
        users.findChild<QLineEdit *>(QStringLiteral("edtLogin"))->setText(login);
        if (clientes) {
            auto *tree = users.findChild<QTreeWidget *>(QStringLiteral("treeDireitos"));
            // The caption can occur at more than one level of the tree, so the search is recursive
            // and only the item directly under "Cadastros" is ticked.
            for (QTreeWidgetItem *item : tree->findItems(QStringLiteral("Clientes"),
                                                         Qt::MatchExactly | Qt::MatchRecursive)) {
                if (item->parent() && item->parent()->text(0) == QLatin1String("Cadastros"))
                    item->setCheckState(0, Qt::Checked);
            }
        }
        // Both answers are queued before save() asks for them, and they match the password used
        // later to log in.
        m_script.answerText(QStringLiteral("c1"));
        m_script.answerText(QStringLiteral("c1"));
        // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(users.save());
        return m_access->userByLogin(login)->id;
    }
};

TEST_F(ClienteRightsTest, ACashierGivenOnlyClientesIncludesACustomerAndOneWithoutItCannotOpenIt)
{
    // Both cashiers are created before the login below, so the session that follows belongs to the
    // one with the right.
    const int with = addCashier(QStringLiteral("caixa"), true);
    const int without = addCashier(QStringLiteral("caixa2"), false);
    EXPECT_TRUE(m_access->hasActionRight(with, QStringLiteral("Action9")));
    EXPECT_FALSE(m_access->hasActionRight(with, QStringLiteral("Action10")));
    EXPECT_FALSE(m_access->hasActionRight(without, QStringLiteral("Action9")));

    ASSERT_TRUE(m_access->logIn(QStringLiteral("caixa"), QStringLiteral("c1")));
    kd::frame::Permissions permissions(*m_access, {});
    // The window gets services built on the real permissions of the logged-in cashier, in place of
    // the fixture's own m_services, so the button states below come from the rights that were
    // saved.
    kd::frame::FrameRegisterServices services(*m_modulo, permissions, *m_userLog, *m_access);
    Tfrmcliente window(*m_modulo, services);
    window.start();
    kd::testing::WindowDriver driver(window, &m_script);
    // Checked before editing starts, since only "Clientes" was ticked and neither button was
    // granted by itself.
    for (const char *name : {"bincluir", "balterar"}) {
        SCOPED_TRACE(name);
        auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
    }
    driver.click(QStringLiteral("bincluir"));
    ASSERT_TRUE(window.isEditing());
    EXPECT_TRUE(window.findChild<QPushButton *>(QStringLiteral("bgravar"))->isEnabled());
    // Typed in lower case on purpose: the query at the end looks for the name in capitals.
    driver.type(QStringLiteral("enome"), QStringLiteral("maria do caixa"));
    window.findChild<QComboBox *>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
    driver.click(QStringLiteral("bgravar"));
    // If the save was stopped, the window is still editing, and the script's list of problems is
    // printed to show why.
    EXPECT_FALSE(window.isEditing()) << m_script.problems().join('\n').toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007 where nome = 'MARIA DO CAIXA'"))
                  .toInt(),
              1);
}

} // namespace
