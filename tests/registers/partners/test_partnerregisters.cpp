// What every partner register does the same way, over the four of them; each window's own
// file keeps its own rules.
#include "funcionariofixture.h"
#include "partnerwindows.h"

#include "platform/db/dataset.h"
#include "registers/partners/cliente.h"
#include "registers/partners/fornecedor.h"
#include "registers/partners/funcionario.h"
#include "registers/partners/transportador.h"
#include "support/windowdriver.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

using kd::dialogs::Button;

using kd::testing::maker;
using kd::testing::WindowMaker;

// One row per register, holding what differs between them. The table and the counter key are used
// to prepare and check the data, givesCodeBack tells what becomes of a cancelled code, and
// deleteText is the wording sent when a deletion asks for authorisation.
struct PartnerRegister
{
    const char *name;
    WindowMaker make;
    const char *table;
    const char *counter;
    bool givesCodeBack;
    const char *deleteText;
};

// GoogleTest finds this by the argument's type and uses it to name the row in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const PartnerRegister &row, std::ostream *out)
{
    *out << row.name;
}

// Customers and carriers return a cancelled code to the counter, while suppliers and employees
// leave a gap. The first column also becomes part of the test name, so it must be unique and made
// of letters, digits or underscores.
const PartnerRegister kRegisters[] = {
    {"customers", maker<kd::partners::Tfrmcliente>(), "c000007", "000007", true,
     "Excluir cliente"},
    {"suppliers", maker<kd::partners::Tfrmfornecedor>(), "c000009", "000009", false,
     "Excluir FORNECEDOR"},
    {"carriers", maker<kd::partners::Tfrmtransportador>(), "c000010", "000010", true,
     "Excluir transportador"},
    {"employees", maker<kd::partners::Tfrmfuncionario>(), "c000008", "000008", false,
     "Excluir funci"},
};

// Runs each test once per register. Unlike the fixture of a single window, it does not open one in
// SetUp, so a test can insert its rows first and then call open().
class PartnerRegisterTest :
    public kd::testing::CadastroFixture,
    public ::testing::WithParamInterface<PartnerRegister>
{
protected:
    void SetUp() override
    {
        CadastroFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Customers start at once, without the CPF step.
        sql(QStringLiteral("update c000001 set cliente_pede_cpf = 0"));
        // From 500 the first code given is 000500, well away from the 000001 that a test inserts
        // by hand.
        setCounter(counter(), QStringLiteral("TESTE"), 500);
    }

    void TearDown() override
    {
        // The driver works on the window, so it is dropped before it.
        m_driver.reset();
        m_window.reset();
        CadastroFixture::TearDown();
    }

    void open()
    {
        m_window = GetParam().make(*m_modulo, *m_services, &m_forms);
        m_window->start();
        // The driver is given the script, so answers queued through it show up in m_script.
        m_driver = std::make_unique<kd::testing::WindowDriver>(*m_window, &m_script);
    }

    QString table() const { return QString::fromLatin1(GetParam().table); }
    QString counter() const { return QString::fromLatin1(GetParam().counter); }
    int rows() { return value(QStringLiteral("select count(*) from %1").arg(table())).toInt(); }

    std::unique_ptr<kd::ui::RegisterWindow> m_window;
    std::unique_ptr<kd::testing::WindowDriver> m_driver;
};

TEST_P(PartnerRegisterTest, ACancelledInclusionGivesItsCodeBackWhereTheRegisterSaysSo)
{
    open();
    m_driver->click(QStringLiteral("bincluir"));
    ASSERT_TRUE(m_window->isEditing());
    EXPECT_EQ(m_window->dataset().field(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000500"));
    // The class's own counter() hides the one in the base, which reads the current number, so the
    // base is named here. The code is taken when the inclusion starts: 500 becomes 501 before
    // anything is saved.
    EXPECT_EQ(WorkstationTest::counter(counter()), 501);

    m_driver->click(QStringLiteral("bcancelar"));
    EXPECT_FALSE(m_window->isEditing());
    EXPECT_EQ(WorkstationTest::counter(counter()), GetParam().givesCodeBack ? 500 : 501);
    // The returned code is looked for as well as the number, so the counter and the record of
    // returned codes must agree.
    EXPECT_EQ(m_services->givenBack.contains(QStringLiteral("000500")), GetParam().givesCodeBack);
    EXPECT_EQ(rows(), 0);
}

TEST_P(PartnerRegisterTest, DeletingNeedsTheSupervisorAndIsLogged)
{
    sql(QStringLiteral("insert into %1 (codigo, nome) values ('000001', 'FULANO')").arg(table()));
    open();
    // The same button is pressed twice on the same row, first without and then with the
    // authorisation, so the permission is the only difference between the two outcomes.
    m_services->authorised = false;
    m_driver->answer(Button::Ok);
    m_driver->click(QStringLiteral("bexcluir"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro!"));
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
    // Compares the whole list: the refused click asked exactly once.
    EXPECT_EQ(m_services->authorisations,
              QStringList{QString::fromLatin1(GetParam().deleteText) + QStringLiteral("/4")});
    EXPECT_EQ(rows(), 1);

    m_services->authorised = true;
    m_driver->click(QStringLiteral("bexcluir"));
    EXPECT_EQ(rows(), 0) << m_script.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from UCLog where nivel = 3")).toInt(), 1);
}

TEST_P(PartnerRegisterTest, EscCancelsWhileEditingAndClosesWhileBrowsing)
{
    open();
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    m_driver->click(QStringLiteral("bincluir"));
    ASSERT_TRUE(m_window->isEditing());

    // The key goes to the focused widget, as it would from a keyboard, and to the window itself
    // when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(),
                    Qt::Key_Escape);
    EXPECT_FALSE(m_window->isEditing());
    // The first Esc must only cancel; the window stays open until a second one is pressed while
    // browsing.
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(rows(), 0);

    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(PartnerRegisters, PartnerRegisterTest, ::testing::ValuesIn(kRegisters),
                         [](const ::testing::TestParamInfo<PartnerRegister> &info) {
                             // Names the cases after the register, such as "customers", instead of
                             // a bare index.
                             return std::string(info.param.name);
                         });

} // namespace
