// Amounts typed key by key into real registers, as a user types them: the edit keeps the text
// until it is left, so "1.500,50" is stored as 1500.50, never as the digits it passed
// through on the way.

#include "clientefixture.h"
#include "funcionariofixture.h"

#include "platform/db/dataset.h"
#include "registers/partners/cliente.h"
#include "registers/partners/funcionario.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// One row feeds both amount fields of a record: the text is typed as it stands, and both columns
// must then hold `stored`.
struct Typed
{
    const char *text;
    double stored;
    const char *name; // of the row, unlike the others' (a namesake is asked about)
};

// The first amount has both separators, so a dot taken for a decimal point would give 1.5. "0,01"
// passes through "0" and "0,0", both zero, before its last key makes it one hundredth.
const Typed kAmounts[] = {
    {"1.500,50", 1500.50, "ANA"}, {"2,5", 2.5, "BRUNO"}, {"0,01", 0.01, "CARLA"}};

// Shows the window and brings the edit's page to the front, so the edit can take the focus.
QLineEdit *focusOn(QWidget &window, const QString &name)
{
    auto *edit = window.findChild<QLineEdit *>(name);
    if (!edit)
        return nullptr;
    // Climbs from the edit to the window, treating each ancestor as a possible tab page. A
    // QTabWidget keeps its pages in an inner stack, so it is not the page's direct parent and the
    // inner loop has to search further up for it. Nested tabs are switched too.
    for (QWidget *page = edit; page; page = page->parentWidget()) {
        for (QWidget *up = page->parentWidget(); up; up = up->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
                if (tabs->indexOf(page) >= 0)
                    tabs->setCurrentWidget(page);
                // Only the nearest tab widget is asked about this page; an outer one gets its turn
                // when the climb reaches its own page.
                break;
            }
        }
    }
    edit->setFocus(Qt::TabFocusReason);
    return edit;
}

// Types into the focused edit; leaving by Enter, or staying there for the save to flush.
void typeInto(QWidget &window, const QString &name, const QString &text, bool pressEnter)
{
    QLineEdit *edit = focusOn(window, name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    ASSERT_TRUE(edit->hasFocus()) << name.toStdString();
    // The keys replace whatever the edit already shows instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    EXPECT_EQ(edit->text(), text) << "kept as typed while focused";
    if (pressEnter)
        QTest::keyClick(edit, Qt::Key_Return);
}

// Needed before typeInto: an edit has the keyboard focus only while its window is active, and
// hasFocus() is asserted there.
void showActive(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

class CustomerDecimalTyping : public kd::testing::ClienteFixture
{};

class EmployeeDecimalTyping : public kd::testing::CadastroFixture
{};

} // namespace

TEST_F(CustomerDecimalTyping, LimitAndIncomeAreStoredAsTyped)
{
    // No CPF is typed for the customers below, so the setting is cleared before the window starts.
    sql(QStringLiteral("update c000001 set cliente_pede_cpf = 0"));
    kd::partners::Tfrmcliente window(*m_modulo, *m_services);
    window.start();
    showActive(window);
    for (const Typed &row : kAmounts) {
        SCOPED_TRACE(row.text);
        window.findChild<QPushButton *>(QStringLiteral("bincluir"))->click();
        ASSERT_TRUE(window.isEditing());
        typeInto(window, QStringLiteral("enome"), QString::fromLatin1(row.name), true);
        window.findChild<QComboBox *>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("AL"));
        typeInto(window, QStringLiteral("elimite"), QString::fromLatin1(row.text), true);
        // The dataset row is checked before the save, which shows that leaving the edit is enough
        // to convert the text.
        EXPECT_DOUBLE_EQ(m_modulo->qrcliente->field(QStringLiteral("LIMITE")).asDouble(),
                         row.stored)
            << "written on Enter";
        // No Enter here: click() on a button does not move the focus, so the income is still plain
        // text in the edit when the save begins.
        typeInto(window, QStringLiteral("erenda"), QString::fromLatin1(row.text), false);
        window.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
        ASSERT_FALSE(window.isEditing()) << m_script.problems().join('\n').toStdString();

        const QString code = m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString();
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select limite from c000007 where codigo = ?"), {code})
                .toDouble(),
            row.stored);
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select renda from c000007 where codigo = ?"), {code}).toDouble(),
            row.stored)
            << "the save writes the edit still focused";
    }
}

TEST_F(EmployeeDecimalTyping, SalaryAndCommissionAreStoredAsTyped)
{
    kd::partners::Tfrmfuncionario window(*m_modulo, *m_services, &m_forms);
    window.start();
    showActive(window);
    for (const Typed &row : kAmounts) {
        SCOPED_TRACE(row.text);
        window.findChild<QPushButton *>(QStringLiteral("bincluir"))->click();
        ASSERT_TRUE(window.isEditing());
        typeInto(window, QStringLiteral("enome"), QString::fromLatin1(row.name), true);
        window.findChild<QComboBox *>(QStringLiteral("efuncao"))
            ->setCurrentText(QStringLiteral("VENDEDOR"));
        typeInto(window, QStringLiteral("esalario"), QString::fromLatin1(row.text), true);
        // Salary has been left with Enter and commission keeps the focus, so one save covers both
        // ways of committing an amount.
        typeInto(window, QStringLiteral("ecomissao"), QString::fromLatin1(row.text), false);
        window.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
        ASSERT_FALSE(window.isEditing()) << m_script.problems().join('\n').toStdString();

        const QString code = m_modulo->dataset(QStringLiteral("qrfunci"))
                                 .field(QStringLiteral("CODIGO"))
                                 .asString();
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select salario from c000008 where codigo = ?"), {code})
                .toDouble(),
            row.stored);
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select comissao from c000008 where codigo = ?"), {code})
                .toDouble(),
            row.stored);
    }
}
