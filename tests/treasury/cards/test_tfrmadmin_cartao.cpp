/*
 * Tests the window that keeps banks, card administrators and cards together in C000013, and the
 * card search that reads from it. A typical test calls start(), opens an edit with incluir() or
 * alterar(), fills the boxes, and ends with gravar() or cancelar(). A refused save leaves the
 * window editing, so the test must cancel before going on. Results are checked in the table, in
 * the user log, in the recorded messages and in the loc_retorno fields of m_modulo.
 */
#include "treasury/cards/tfrmadmin_cartao.h"
#include "treasury/cards/tfrmxloc_cartao.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/ui/modalrunner.h"
#include "support/windowdriver.h"
#include "treasury/treasuryworkstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using kd::cards::Tfrmadmin_cartao;
using kd::cards::Tfrmxloc_cartao;
using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

class AdminCartaoTest : public kd::testing::TreasuryWorkstation
{
protected:
    // The card search's rows for a text, as "NUMERO BANCO".
    QStringList cardsFound(const QString &text)
    {
        // Each call builds a new search window, so no text or rows carry over from an earlier
        // search. It is run through prepare() and search() without being shown.
        Tfrmxloc_cartao look(*m_modulo);
        look.prepare();
        look.searchEdit()->setText(text);
        look.search();
        QStringList found;
        kd::db::Dataset &query = look.query();
        // The walk starts with first() because it must not depend on where the search left the
        // cursor.
        for (query.first(); !query.eof(); query.next())
            found << query.field(QStringLiteral("NUMERO")).asString() + QLatin1Char(' ')
                         + query.field(QStringLiteral("BANCO")).asString();
        return found;
    }
};

} // namespace

TEST_F(AdminCartaoTest, ANewRowIsAnAdministratorAndACardOnlyOnceTicked)
{
    Tfrmadmin_cartao window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    window.incluir();
    // The code is read from the box before saving because the later queries need it to find this
    // row.
    const QString code = driver.child<QLineEdit>(QStringLiteral("enumero"))->text();
    ASSERT_EQ(code.size(), 6);
    driver.type(QStringLiteral("ebanco"), QStringLiteral("elo"));
    driver.child<QLineEdit>(QStringLiteral("ecomissao_credito"))->setText(QStringLiteral("3,5"));
    driver.child<QLineEdit>(QStringLiteral("erec_credito"))->setText(QStringLiteral("30"));
    window.gravar();
    ASSERT_FALSE(window.isEditing());
    // ADMIN_CARTAO is 1 and REC_DEBITO is 1 although the test set neither, so both come from the
    // new row's defaults. COALESCE guards the card flag, since one null would turn the whole
    // joined text into null. The typed "3,5" is stored as 3.50.
    EXPECT_EQ(
        committed(QStringLiteral("SELECT BANCO || '|' || ADMIN_CARTAO || '|' || "
                                 "COALESCE(CARTAO_CREDITO, 0) || '|' || REC_DEBITO || '|' || "
                                 "REC_CREDITO || '|' || CAST(COMISSAO_CREDITO AS "
                                 "NUMERIC(15,2)) FROM C000013 WHERE NUMERO = ?"),
                  {code})
            .toString(),
        QStringLiteral("ELO|1|0|1|30|3.50"));
    // In these tests the number beside the log text is 1 for an inclusion, 2 for a change and 3
    // for a deletion.
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Banco - ELO"), 1), 1);
    // The row exists but is not marked as a card, so the card search must not offer it yet.
    EXPECT_EQ(cardsFound(QStringLiteral("EL")), QStringList());

    window.alterar();
    // Ticking credit on the same row is enough for the search to find it, under the unchanged
    // code.
    driver.child<QCheckBox>(QStringLiteral("ecartao_credito"))->setChecked(true);
    window.gravar();
    EXPECT_EQ(cardsFound(QStringLiteral("EL")), QStringList{code + QStringLiteral(" ELO")});
    EXPECT_EQ(cardsFound(QString()), QStringList()); // an empty text lists none
    EXPECT_EQ(userLogEntries(QStringLiteral("Alterou Banco - ELO"), 2), 1);
}

TEST_F(AdminCartaoTest, DaysOutsideOneToAHundredAreNotSaved)
{
    Tfrmadmin_cartao window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    window.incluir();
    driver.type(QStringLiteral("ebanco"), QStringLiteral("MASTER"));
    // Zero days is refused with the text from daysText(), and the row stays open for correction.
    driver.child<QLineEdit>(QStringLiteral("erec_debito"))->setText(QStringLiteral("0"));
    m_script.answer(Button::Ok);
    window.gravar();
    EXPECT_TRUE(window.isEditing());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, Tfrmadmin_cartao::daysText());
    // The refused row is still being edited, so the edit is closed before the window goes away.
    window.cancelar();
}

TEST_F(AdminCartaoTest, ARowNamedByCardReceivablesIsNotDeleted)
{
    exec(QStringLiteral("INSERT INTO C000013 (NUMERO, BANCO, ADMIN_CARTAO) VALUES ('000201', "
                        "'CIELO', 1)"));
    // BANCO in C000124 holds the NUMERO of the C000013 row. This link to 000201 is what blocks the
    // deletion.
    exec(QStringLiteral("INSERT INTO C000124 (CODIGO, COD_VENDA, BANCO, SITUACAO) VALUES "
                        "('000001', '000555', '000201', 'ABERTO')"));
    Tfrmadmin_cartao window(*m_modulo, *m_services);
    window.start();
    ASSERT_TRUE(window.dataset().locate(QStringLiteral("NUMERO"), QStringLiteral("000201")));
    m_script.answer(Button::Ok);
    window.excluir();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, Tfrmadmin_cartao::inUseText());
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM C000013 WHERE NUMERO = '000201'")).toInt(),
        1);

    // With the receivable gone, the same row, still current, can be deleted. This shows that the
    // link was the one obstacle.
    exec(QStringLiteral("DELETE FROM C000124"));
    window.excluir();
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM C000013 WHERE NUMERO = '000201'")).toInt(),
        0);
    EXPECT_EQ(userLogEntries(QStringLiteral("Excluiu Banco - CIELO"), 3), 1);
}

TEST_F(AdminCartaoTest, TheCardSearchHandsBackFeesAndDaysAsText)
{
    // The debit fee is left null on purpose, to tell an absent fee from a fee of zero in the
    // returned text.
    exec(QStringLiteral("INSERT INTO C000013 (NUMERO, BANCO, CARTAO_CREDITO, REC_DEBITO, "
                        "REC_CREDITO, COMISSAO_DEBITO, COMISSAO_CREDITO) VALUES ('000301', "
                        "'AMEX', 1, 2, 30, NULL, 4.5)"));
    Tfrmxloc_cartao look(*m_modulo);
    look.prepare();
    look.searchEdit()->setText(QStringLiteral("AM"));
    look.search();
    look.chooseCurrent();
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("000301"));
    EXPECT_EQ(m_modulo->loc_retorno2, QStringLiteral("AMEX"));
    // Fields 3 and 4 carry the debit and credit days, 5 and 6 the debit and credit fees. The null
    // fee comes back as empty text rather than "0", and 4.5 comes back with a decimal comma.
    EXPECT_EQ(m_modulo->loc_retorno3, QStringLiteral("2"));
    EXPECT_EQ(m_modulo->loc_retorno4, QStringLiteral("30"));
    EXPECT_EQ(m_modulo->loc_retorno5, QString());
    EXPECT_EQ(m_modulo->loc_retorno6, QStringLiteral("4,5"));
}

// A bank is kept under its clearing number, so that accounts and slips find it by it.
TEST_F(AdminCartaoTest, ABankIsIncludedUnderItsClearingNumberTypedOrChosen)
{
    Tfrmadmin_cartao window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    auto *numero = driver.child<QComboBox>(QStringLiteral("cbnumero_banco"));
    // The number can be entered only during an inclusion: the box is disabled before one starts
    // and again when a saved row is altered.
    EXPECT_FALSE(numero->isEnabled());

    window.incluir();
    ASSERT_TRUE(numero->isEnabled());
    // incluir() has already taken a record code. It is remembered here because clearing the number
    // must bring back this same code, not a new one.
    const QString taken = driver.child<QLineEdit>(QStringLiteral("enumero"))->text();
    // A short number is padded to three digits, so "1" is shown and saved as 001.
    numero->setEditText(QStringLiteral("1"));
    // The code box shows what the row is saved under; without a number, the code taken.
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("enumero"))->text(), QStringLiteral("001"));
    numero->setEditText(QString());
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("enumero"))->text(), taken);
    numero->setEditText(QStringLiteral("1"));
    driver.type(QStringLiteral("ebanco"), QStringLiteral("banco do brasil"));
    window.gravar();
    ASSERT_FALSE(window.isEditing());
    EXPECT_EQ(
        committed(QStringLiteral("SELECT BANCO FROM C000013 WHERE NUMERO = '001'")).toString(),
        QStringLiteral("BANCO DO BRASIL"));

    // Chosen from the list, the bank's name comes with it.
    window.incluir();
    const int bradesco = numero->findText(QStringLiteral("237 - BRADESCO"));
    ASSERT_GE(bradesco, 0);
    numero->setCurrentIndex(bradesco);
    // Qt emits activated() for a choice made by the user, not for setCurrentIndex(), so the test
    // emits it itself. The window needs the signal to fill in the bank's name, which is not typed
    // here.
    emit numero->activated(bradesco);
    window.gravar();
    ASSERT_FALSE(window.isEditing());
    EXPECT_EQ(
        committed(QStringLiteral("SELECT BANCO FROM C000013 WHERE NUMERO = '237'")).toString(),
        QStringLiteral("BRADESCO"));

    // Pairs a number that must be refused with the message expected for it.
    struct Caso
    {
        const char *numero;
        QString mensagem;
    };
    // The first case relies on bank 001 having been saved earlier in this test. The others break
    // the form of the number: "12a" has a letter and "1234" has four digits.
    for (const Caso &c : {Caso{"001", Tfrmadmin_cartao::takenText(QStringLiteral("001"))},
                          Caso{"12a", Tfrmadmin_cartao::numberText()},
                          Caso{"1234", Tfrmadmin_cartao::numberText()}}) {
        SCOPED_TRACE(c.numero);
        // Each pass opens its own inclusion and cancels it at the end, since the refused save
        // leaves the window editing.
        window.incluir();
        numero->setEditText(QString::fromLatin1(c.numero));
        driver.type(QStringLiteral("ebanco"), QStringLiteral("OUTRO"));
        m_script.answer(Button::Ok);
        window.gravar();
        EXPECT_TRUE(window.isEditing());
        EXPECT_EQ(m_script.calls().last().text, c.mensagem);
        window.cancelar();
    }
    // A card left without a number takes the next record code; no row lost its name.
    window.incluir();
    driver.type(QStringLiteral("ebanco"), QStringLiteral("VISA"));
    window.gravar();
    // The length tells the two kinds of number apart: a record code has six characters, a clearing
    // number three.
    EXPECT_EQ(committed(QStringLiteral("SELECT CHAR_LENGTH(NUMERO) FROM C000013 WHERE BANCO = "
                                       "'VISA'"))
                  .toInt(),
              6);
    window.alterar();
    EXPECT_FALSE(numero->isEnabled());
    // Emptying the name of a saved row must be refused just as on a new one, so the row keeps the
    // name VISA.
    driver.type(QStringLiteral("ebanco"), QString());
    m_script.answer(Button::Ok);
    window.gravar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Informe o nome do banco ou da instituição!"));
    window.cancelar();
}
