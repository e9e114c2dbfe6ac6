/*
 * Drives the brand card, the brand search and the colour and size lists through their own methods
 * or real key presses, then checks the dialogs shown and the rows stored. An answer is queued in
 * m_script before the step that raises its dialog, and the recorded calls are read afterwards. The
 * shared fixture supplies one brand, which the duplicate-name test collides with and the search
 * counts. Codes come from named counters, so a test that cares about them sets the counter first.
 */
#include "catalogue/classification/codelistwindow.h"
#include "catalogue/classification/tfrmmarca.h"
#include "catalogue/classification/tfrmxloc_marca.h"
#include "platform/db/dataset.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

class BrandTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // Inserted by SQL and in mixed case, unlike names saved through the window, which end up
        // in upper case ("makita" is stored as MAKITA).
        sql("insert into c000019 (CODIGO, NOME, ENDERECO) values ('000003', 'Bosch', 'RUA A')");
    }
};

TEST_F(BrandTest, ANameAlreadyTakenIsOfferedAndNoDiscardsTheNewCard)
{
    Tfrmmarca window(*m_modulo, *m_services);
    window.show();
    // A known starting value makes a code that was taken and given back visible: the counter must
    // read 10 again at the end.
    setCounter("000019", "MARCAS", 10);
    window.incluir();
    kd::testing::WindowDriver driver(window, &m_script);
    // Lower case on purpose: "bosch" has to meet the stored "Bosch", so the name check ignores
    // case.
    driver.type("enome", "bosch");
    m_script.answer(Button::No);
    window.nomeSaiu();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              "Existe uma marca/fabricante cadastrado com este nome!\n000003 - Bosch\n"
              "Endereço: RUA A!\nDeseja prosseguir?");
    EXPECT_FALSE(window.isEditing());
    EXPECT_EQ(counter("000019"), 10); // the code went back
    EXPECT_EQ(value("select count(*) from c000019").toInt(), 1);
}

TEST_F(BrandTest, ACnpjOfDigitsIsStoredWithItsPunctuationAndAWrongOneKeepsTheFocus)
{
    EXPECT_EQ(Tfrmmarca::formattedCnpj("11222333000181"), "11.222.333/0001-81");
    Tfrmmarca window(*m_modulo, *m_services);
    window.show();
    window.incluir();
    kd::testing::WindowDriver driver(window, &m_script);
    driver.type("enome", "makita");
    driver.type("ecnpj", "11222333000181");
    EXPECT_TRUE(window.cnpjSaiu());
    // Only the last check digit differs from the valid number (82 instead of 81), so the refusal
    // comes from the check digits and not from the length.
    driver.type("ecnpj", "11222333000182");
    m_script.answer(Button::Ok);
    EXPECT_FALSE(window.cnpjSaiu());
    EXPECT_EQ(m_script.calls().last().text, "CNPJ Inválido!");
    // The valid number is typed again before saving; no answer is queued, as no further dialog is
    // expected.
    driver.type("ecnpj", "11222333000181");
    window.cnpjSaiu();
    window.gravar();
    EXPECT_EQ(value("select CNPJ from c000019 where NOME = 'MAKITA'").toString(),
              "11.222.333/0001-81");
}

// The registration date typed by keys, without separators, over the day the new card
// offers: an impossible one is refused and kept to be mended; a real one is saved as a day.
TEST_F(BrandTest, ARegistrationDateTypedByKeysIsSavedAndAnImpossibleOneKeptToMend)
{
    Tfrmmarca window(*m_modulo, *m_services);
    window.show();
    // Key events and focus checks depend on the window being active, hence the wait before the
    // first key.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // F2 has two roles: here it opens a new card, and further down, while editing, it saves it.
    QTest::keyClick(&window, Qt::Key_F2);
    ASSERT_TRUE(window.isEditing());
    kd::testing::WindowDriver driver(window, &m_script);
    auto *data = driver.child<QLineEdit>("edata");
    ASSERT_TRUE(data->hasFocus());
    EXPECT_EQ(data->text(), QDate::currentDate().toString("dd/MM/yyyy"));

    data->selectAll();
    // The year has five digits, so the text cannot be read as a date; the refusal must leave both
    // the focus and the typed text alone.
    QTest::keyClicks(data, "28/12/20262");
    m_script.answer(Button::Ok);
    QTest::keyClick(data, Qt::Key_Tab);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Data Inválida");
    EXPECT_TRUE(data->hasFocus());
    EXPECT_EQ(data->text(), "28/12/20262");

    data->selectAll();
    // Eight bare digits are read day first: 02032027 becomes 02/03/2027, which is 2 March.
    QTest::keyClicks(data, "02032027");
    QTest::keyClick(data, Qt::Key_Tab);
    // Still the one call from the refused date: the real date raised no dialog.
    EXPECT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(data->text(), "02/03/2027");
    auto *nome = driver.child<QLineEdit>("enome");
    ASSERT_TRUE(nome->hasFocus());
    QTest::keyClicks(nome, "tramontina");
    QTest::keyClick(nome, Qt::Key_F2);
    ASSERT_FALSE(window.isEditing());
    EXPECT_EQ(value("select DATA from c000019 where NOME = 'TRAMONTINA'").toDate(),
              QDate(2027, 3, 2));
    EXPECT_EQ(data->text(), "02/03/2027");
}

TEST_F(BrandTest, TheBrandSearchClosedWithEscGivesNothing)
{
    // Filled beforehand, so that finding it empty proves that escape() clears it and not that it
    // was never set.
    m_modulo->loc_retorno1 = "x";
    Tfrmxloc_marca lookup(*m_modulo);
    lookup.prepare();
    EXPECT_EQ(lookup.query().recordCount(), 1);
    lookup.escape();
    EXPECT_TRUE(m_modulo->loc_retorno1.isEmpty());
}

TEST_F(BrandTest, AColourDeletionLogsThatRowAndASizeIsStoredInUpperCaseWithTheNextCode)
{
    sql("insert into c000129 (CODIGO, NOME, COR) values ('000001', 'AZUL', 'AZUL ROYAL')");
    sql("insert into c000129 (CODIGO, NOME, COR) values ('000002', 'VERDE', 'VERDE AGUA')");
    {
        Tfrmcor colours(*m_modulo, *m_services);
        colours.show();
        // The second row is chosen so that the log entry shows the deletion follows the current
        // row and not the first one.
        ASSERT_TRUE(colours.query().locate("CODIGO", "000002"));
        m_script.answer(Button::Yes);
        colours.excluir();
    }
    EXPECT_EQ(userLog(), QStringList({"3:Excluiu Cor - VERDE / VERDE AGUA"}));
    EXPECT_EQ(value("select count(*) from c000129").toInt(), 1);

    // The counter holds the next code to hand out, not the last one used: 7 gives 000007.
    setCounter("000128", "TAMANHOS", 7);
    Tfrmtamanho sizes(*m_modulo, *m_services);
    sizes.show();
    sizes.query().append();
    // No code is set here; posting the row both assigns it and turns "gg" into GG.
    sizes.query().field("TAMANHO").setValue("gg");
    ASSERT_TRUE(sizes.query().post());
    EXPECT_EQ(value("select CODIGO || '=' || TAMANHO from c000128").toString(), "000007=GG");
}

} // namespace
