/*
 * Drives the window that edits the interest settings and the legend that shows them, against the
 * test database. The first test types new values, saves, and compares what the window hands back
 * with what the database then holds. The second goes through the legend, where the supervisor
 * check comes first, then the modal window, then the signal and the refreshed labels.
 */
#include "receivables/receivableslegend.h"
#include "receivables/tfrmcontasreceber_juros.h"

#include "platform/db/dataset.h"
#include "platform/ui/modalrunner.h"
#include "receivablesworkstation.h"
#include "support/windowdriver.h"

#include <QLabel>
#include <QPushButton>

using kd::dialogs::Button;
using kd::receivables::ReceivablesLegend;
using kd::receivables::Tfrmcontasreceber_juros;
using kd::testing::WindowDriver;

namespace {
class InterestSettingsTest : public kd::testing::ReceivablesWorkstation
{};
} // namespace

TEST_F(InterestSettingsTest, SavedSettingsAreCommittedAndHandedBack)
{
    sql(QStringLiteral("UPDATE C000001 SET CONTASRECEBER_TAXAJUROS = 0.2, "
                       "CONTASRECEBER_MULTA = 1, CONTASRECEBER_CARENCIA = 5"));
    // The dataset may still hold the row as it was before the UPDATE; closing it makes the next
    // opening read the new values.
    m_modulo->qrconfig->close();
    Tfrmcontasreceber_juros window(*m_modulo);
    WindowDriver driver(window, &m_script);
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("ejuros"))->text(), QStringLiteral("0,200%"));
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("ecarencia"))->text(),
              QStringLiteral("5 Dias"));
    // Amounts are typed with the decimal comma and without the unit that the boxes show at rest,
    // such as the per cent sign or "Dias".
    driver.type(QStringLiteral("ejuros"), QStringLiteral("0,33"));
    driver.type(QStringLiteral("emulta"), QStringLiteral("2"));
    driver.type(QStringLiteral("ecarencia"), QStringLiteral("10"));
    driver.click(QStringLiteral("bgravar"));
    ASSERT_TRUE(window.saved());
    EXPECT_DOUBLE_EQ(window.settings().taxaJuros, 0.33);
    EXPECT_DOUBLE_EQ(window.settings().multa, 2);
    EXPECT_EQ(window.settings().carencia, 10);
    const auto stored = kd::receivables::readInterestSettings(m_modulo->Conexao);
    EXPECT_DOUBLE_EQ(stored.taxaJuros, 0.33);
    // Read through committed(), which does not see an open transaction, so a save without its
    // commit would fail here even though readInterestSettings finds the values.
    EXPECT_EQ(committed(QStringLiteral("SELECT CONTASRECEBER_CARENCIA FROM C000001")).toInt(), 10);
}

TEST_F(InterestSettingsTest, TheLegendNeedsASupervisorToChangeTheSettings)
{
    bool granted = false;
    QStringList asked;
    ReceivablesLegend legend(*m_modulo, [&](const QString &text, int level) {
        asked << text + QStringLiteral("/") + QString::number(level);
        return granted;
    });
    legend.setSettings({10, 0.33, 2});
    EXPECT_EQ(legend.findChild<QLabel *>(QStringLiteral("ltaxa"))->text(),
              QStringLiteral("0,33%"));
    EXPECT_EQ(legend.findChild<QLabel *>(QStringLiteral("lcarencia"))->text(),
              QStringLiteral("10 dia(s)"));
    // The answer must be queued before the call, because the refusal is a message that has to be
    // answered before alterarJuros returns.
    m_script.answer(Button::Ok);
    legend.alterarJuros();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Alterar Juros/4")});

    // The authorisation lambda holds this variable by reference, so the same legend is now allowed
    // in.
    granted = true;
    kd::receivables::InterestSettings told;
    QObject::connect(&legend, &ReceivablesLegend::settingsChanged,
                     [&](const kd::receivables::InterestSettings &s) { told = s; });
    kd::ui::ModalRunner runner;
    // Registered before alterarJuros, since that call stays inside the modal window until bgravar
    // closes it. Typing just the fine is enough for the signal and the label to change to 3.
    runner.whenShown<Tfrmcontasreceber_juros>([](Tfrmcontasreceber_juros &w) {
        WindowDriver driver(w);
        driver.type(QStringLiteral("emulta"), QStringLiteral("3"));
        driver.click(QStringLiteral("bgravar"));
    });
    legend.alterarJuros();
    EXPECT_TRUE(runner.called());
    EXPECT_DOUBLE_EQ(told.multa, 3);
    EXPECT_EQ(legend.findChild<QLabel *>(QStringLiteral("lmulta"))->text(),
              QStringLiteral("3,00%"));
}
