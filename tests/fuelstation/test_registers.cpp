// The tank, pump and nozzle registers and their mirror in the pump automation.
#include "fuelfixture.h"

#include "fuelstation/tfrm_bico.h"
#include "fuelstation/tfrm_bomba.h"
#include "fuelstation/tfrm_tanque.h"
#include "platform/db/dataset.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using kd::dialogs::Button;
using kd::fuelstation::Tfrm_bico;
using kd::fuelstation::Tfrm_bomba;
using kd::fuelstation::TFrm_tanque;
using kd::testing::WindowDriver;

// The helpers open a register window and fill its fields by widget name. The tests then read the
// register tables with value() and the automation's tables with peer() or peerRows(), so a fault
// in the mirroring shows up apart from a fault in the saving.
class RegistersTest : public kd::testing::FuelStationTest
{
protected:
    // Rows that a window is to show must be inserted before this call, because start() runs before
    // the window is handed back. The window is built on references to the fixture's services and
    // module, so it must not outlive the test.
    template<typename W>
    std::unique_ptr<W> open()
    {
        auto window = std::make_unique<W>(*m_services, *m_modulo);
        window->start();
        return window;
    }

    // The ASSERTs leave only this function, not the test that called it: after a failed choice the
    // test goes on, already marked as failed.
    static void choose(QWidget &window, const QString &combo, const QString &text)
    {
        auto *box = WindowDriver(window).child<QComboBox>(combo);
        ASSERT_NE(box, nullptr) << combo.toStdString();
        // findText() gives -1 for a text that is not in the list. That clears the selection, and
        // the comparison below then reports the missing entry.
        box->setCurrentIndex(box->findText(text));
        ASSERT_EQ(box->currentText(), text);
    }

    // Leaves the window in its insert state with nothing saved, so the caller decides when to
    // click "bgravar" and what answer to prepare. The fuel has to be in the list already, which is
    // why callers run addProducts() before they open the window.
    void newTank(TFrm_tanque &w, const QString &ref, const QString &capacity,
                 const QString &fuel = QStringLiteral("GASOLINA COMUM"))
    {
        WindowDriver d(w);
        d.click(QStringLiteral("bincluir"));
        d.type(QStringLiteral("eref"), ref);
        d.type(QStringLiteral("ecapacidade"), capacity);
        choose(w, QStringLiteral("cbcombustivel"), fuel);
        choose(w, QStringLiteral("cbsituacao"), QStringLiteral("ATIVO"));
    }

    // The tank is picked by its number as stored, so a tank saved as '01' must be asked for as
    // "01". The reference is derived from the number: nozzle "4" gets "R4", the text later
    // expected in the automation's row. As with newTank(), saving is left to the caller.
    void newNozzle(Tfrm_bico &w, const QString &number, const QString &tank, const QString &hexa)
    {
        WindowDriver d(w);
        d.click(QStringLiteral("bincluir"));
        d.type(QStringLiteral("enum_bico"), number);
        choose(w, QStringLiteral("cbtanque"), tank);
        d.type(QStringLiteral("ehexa"), hexa);
        d.type(QStringLiteral("eid_ref"), QStringLiteral("R") + number);
    }

    // Two fuels and a product that is none.
    void addProducts()
    {
        sql(QStringLiteral("insert into c000025 (codigo, produto, tipo, inverte_preco_qtd) "
                           "values ('000001', 'GASOLINA COMUM', '09 - Combustíveis', 0)"));
        sql(QStringLiteral("insert into c000025 (codigo, produto, tipo, inverte_preco_qtd) "
                           "values ('000002', 'DIESEL S10', '09 - Combustíveis', 0)"));
        sql(QStringLiteral("insert into c000025 (codigo, produto, tipo, inverte_preco_qtd) "
                           "values ('000003', 'FARINHA DE TRIGO', '00 - Mercadoria para "
                           "Revenda', 0)"));
    }
};

TEST_F(RegistersTest, TankIsMirroredByItsNumberAndAnOldNumberKeepsItsRow)
{
    addProducts();
    auto w = open<TFrm_tanque>();
    WindowDriver d(*w);
    newTank(*w, QStringLiteral("1"), QStringLiteral("15000"));
    d.click(QStringLiteral("bgravar"));
    // The clicks on "balterar" below need a window that has left its editing state, so a failed
    // save ends the test here.
    ASSERT_FALSE(w->isEditing());
    EXPECT_EQ(peerRows(QStringLiteral("select ref_tanque, capacidade, situacao from tanque")),
              QStringList{QStringLiteral("1|15000|ATIVO")});

    // Saved again: the same automation row takes the new capacity and state.
    d.click(QStringLiteral("balterar"));
    d.type(QStringLiteral("ecapacidade"), QStringLiteral("20000"));
    choose(*w, QStringLiteral("cbsituacao"), QStringLiteral("INATIVO"));
    d.click(QStringLiteral("bgravar"));
    EXPECT_EQ(peerRows(QStringLiteral("select ref_tanque, capacidade, situacao from tanque")),
              QStringList{QStringLiteral("1|20000|INATIVO")});

    // A new number gets a row of its own; the old one stays for the automation.
    d.click(QStringLiteral("balterar"));
    d.type(QStringLiteral("eref"), QStringLiteral("2"));
    d.click(QStringLiteral("bgravar"));
    // The row of number 1 keeps the last values saved under it, while number 2 starts with the
    // same capacity and state because only the number was changed.
    EXPECT_EQ(peerRows(QStringLiteral("select ref_tanque, capacidade, situacao from tanque "
                                      "order by ref_tanque")),
              (QStringList{QStringLiteral("1|20000|INATIVO"), QStringLiteral("2|20000|INATIVO")}));

    newTank(*w, QStringLiteral("3"), QStringLiteral("5000"), QStringLiteral("DIESEL S10"));
    d.click(QStringLiteral("bgravar"));
    // The register itself holds no second row for the renumbered tank: code 1 now carries number
    // 2, and the tank added last has code 2 and number 3. Only the automation keeps a row for the
    // old number 1.
    EXPECT_EQ(value(QStringLiteral("select list(codigo || ':' || ref, ',') from "
                                   "(select codigo, ref from p000001 order by codigo)"))
                  .toString(),
              QStringLiteral("1:2,2:3"));
    QStringList log = userLog();
    // Sorted so that the comparison does not depend on the order in which userLog() returns its
    // entries. The two creations start with 1 and the two changes with 2.
    log.sort();
    EXPECT_EQ(log, (QStringList{QStringLiteral("1:Criou Tanque - DIESEL S10"),
                                QStringLiteral("1:Criou Tanque - GASOLINA COMUM"),
                                QStringLiteral("2:Alterou Tanque - GASOLINA COMUM"),
                                QStringLiteral("2:Alterou Tanque - GASOLINA COMUM")}));
}

TEST_F(RegistersTest, NumbersThatAreNoWholeNumbersOrTakenAreRefused)
{
    addProducts();
    // Stored with a leading zero on purpose: the case that types "1" must be refused against '01',
    // so numbers are compared by value and not as text. The nozzle below is the same test the
    // other way round, '7' stored and "07" typed.
    sql(QStringLiteral("insert into p000001 (codigo, ref, combustivel) values (90, '01', "
                       "'DIESEL S10')"));
    sql(QStringLiteral("insert into p000003 (codigo, num_bico, tanque, hexa) values (90, '7', "
                       "'1', '0A')"));
    struct Case
    {
        const char *what;
        bool nozzle;
        const char *number;
    } cases[] = {
        {"tank without a number", false, ""},
        {"tank number with a fraction", false, "1,5"},
        {"tank number with letters", false, "T1"},
        {"tank number already registered", false, "1"},
        {"nozzle number with letters", true, "B7"},
        {"nozzle number of another nozzle", true, "07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the count of one call below belongs to this case alone.
        m_script.clear();
        m_script.answer(Button::Ok);
        if (c.nozzle) {
            auto w = open<Tfrm_bico>();
            // The channel "0B" differs from the '0A' of the stored nozzle, which leaves the number
            // as the reason for the refusal.
            newNozzle(*w, QString::fromLatin1(c.number), QStringLiteral("01"),
                      QStringLiteral("0B"));
            WindowDriver(*w).click(QStringLiteral("bgravar"));
            // A refused entry stays open for correction instead of being dropped.
            EXPECT_TRUE(w->isEditing());
        } else {
            auto w = open<TFrm_tanque>();
            newTank(*w, QString::fromLatin1(c.number), QStringLiteral("1000"));
            WindowDriver(*w).click(QStringLiteral("bgravar"));
            EXPECT_TRUE(w->isEditing());
        }
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
        // The one row in each register table is the one inserted above. The automation's tables
        // are empty because those inserts went straight to the main database, past the windows
        // that do the mirroring.
        EXPECT_EQ(value(QStringLiteral("select count(*) from p000001")).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("select count(*) from p000003")).toInt(), 1);
        EXPECT_EQ(peer(QStringLiteral("select count(*) from tanque")).toInt(), 0);
        EXPECT_EQ(peer(QStringLiteral("select count(*) from bicos")).toInt(), 0);
    }
    EXPECT_TRUE(userLog().isEmpty());
}

// The tank's fuel list holds the fuels of the catalogue, and the fuel a tank was saved with
// before, not every product of the shop.
TEST_F(RegistersTest, TheTanksFuelListShowsFuelsOnly)
{
    addProducts();
    // This fuel is not among the products added above, so it can reach the list only through the
    // tank that was saved with it.
    sql(QStringLiteral("insert into p000001 (codigo, ref, combustivel) values (1, '1', "
                       "'ETANOL ANTIGO')"));
    auto w = open<TFrm_tanque>();
    auto *box = WindowDriver(*w).child<QComboBox>(QStringLiteral("cbcombustivel"));
    ASSERT_NE(box, nullptr);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // The catalogue's fuels come first and the tank's old fuel last. 'FARINHA DE TRIGO' is missing
    // because its type is not the one the two fuels have.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("GASOLINA COMUM"), QStringLiteral("DIESEL S10"),
                                  QStringLiteral("ETANOL ANTIGO")}));
    // The window opens on the stored tank, so the box must be able to show that tank's fuel even
    // though the catalogue no longer offers it.
    EXPECT_EQ(box->currentText(), QStringLiteral("ETANOL ANTIGO"));
}

// The automation's channel is a hexadecimal number: "ZZ" (or nothing) is refused in the
// clerk's words and nothing is written; "0A" is taken.
TEST_F(RegistersTest, ANozzleChannelThatIsNoHexadecimalNumberIsRefused)
{
    sql(QStringLiteral("insert into p000001 (codigo, ref, combustivel) values (1, '1', "
                       "'GASOLINA COMUM')"));
    auto w = open<Tfrm_bico>();
    WindowDriver d(*w);
    // "0G" has a valid first digit, so a check that stopped there would let it pass. The null
    // string stands for a channel left blank.
    for (const QString &hexa : {QStringLiteral("ZZ"), QStringLiteral("0G"), QString()}) {
        SCOPED_TRACE(hexa.toStdString());
        // Only the first pass fills in a new nozzle. A refusal keeps the window editing, so the
        // later passes retype the channel alone.
        if (!w->isEditing())
            newNozzle(*w, QStringLiteral("4"), QStringLiteral("1"), hexa);
        else
            d.type(QStringLiteral("ehexa"), hexa);
        m_script.answer(Button::Ok);
        d.click(QStringLiteral("bgravar"));
        // The script is not cleared between the passes, so the message of this pass is the last
        // one.
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("O código Hexa do bico deve ser um número hexadecimal (0 a 9 "
                                 "e A a F)!"));
        EXPECT_TRUE(w->isEditing());
        EXPECT_EQ(value(QStringLiteral("select count(*) from p000003")).toInt(), 0);
        EXPECT_EQ(peer(QStringLiteral("select count(*) from bicos")).toInt(), 0);
    }
    // Nothing else is typed again: the number, tank and reference entered in the first pass must
    // have survived three refusals for this save to succeed.
    d.type(QStringLiteral("ehexa"), QStringLiteral("0A"));
    d.click(QStringLiteral("bgravar"));
    EXPECT_FALSE(w->isEditing());
    EXPECT_EQ(peerRows(QStringLiteral("select bico, hexa from bicos")),
              QStringList{QStringLiteral("4|0A")});
}

TEST_F(RegistersTest, NozzleTakesItsTankFuelAndItsRowOutlivesTheNozzle)
{
    sql(QStringLiteral("insert into p000001 (codigo, ref, combustivel) values (1, '1', "
                       "'GASOLINA COMUM')"));
    // The null fuel is for the second half of the test, where a nozzle moves to a tank that has
    // none.
    sql(QStringLiteral("insert into p000001 (codigo, ref, combustivel) values (2, '2', null)"));
    sql(QStringLiteral("insert into p000002 (codigo, numero) values (1, '3')"));
    auto w = open<Tfrm_bico>();
    WindowDriver d(*w);
    newNozzle(*w, QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("04"));
    // The pump's number '3' appears in the list as "Bomba 3", and it is this text, not the number,
    // that the nozzle's row stores.
    choose(*w, QStringLiteral("cbbomba"), QStringLiteral("Bomba 3"));
    // The description is filled in when the tank is chosen, before anything is saved.
    EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("edescricao"))->text(),
              QStringLiteral("GASOLINA COMUM"));
    d.click(QStringLiteral("bgravar"));
    ASSERT_FALSE(w->isEditing());
    EXPECT_EQ(peerRows(QStringLiteral("select bico, hexa, combustivel, referencia, tanque "
                                      "from bicos")),
              QStringList{QStringLiteral("4|04|GASOLINA COMUM|R4|1")});
    EXPECT_EQ(value(QStringLiteral("select bomba from p000003")).toString(),
              QStringLiteral("Bomba 3"));

    // Deleted after the supervisor's log-in: the automation row stays.
    d.click(QStringLiteral("bexcluir"));
    // The 4 is not the nozzle's number: the refused deletion of pump 3 further down asks with the
    // same 4.
    EXPECT_EQ(m_services->authorisations, QStringList{QStringLiteral("Excluir Bico/4")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from p000003")).toInt(), 0);
    EXPECT_EQ(peer(QStringLiteral("select count(*) from bicos")).toInt(), 1);

    // The same number again, on a tank without fuel: that row is updated, not doubled.
    newNozzle(*w, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("14"));
    EXPECT_TRUE(d.child<QLineEdit>(QStringLiteral("edescricao"))->text().isEmpty());
    d.click(QStringLiteral("bgravar"));
    // The empty field between the bars is the fuel. The update has to blank the earlier GASOLINA
    // COMUM as well as replace the channel and the tank, or the automation would go on with the
    // old fuel.
    EXPECT_EQ(peerRows(QStringLiteral("select bico, hexa, combustivel, referencia, tanque "
                                      "from bicos")),
              QStringList{QStringLiteral("4|14||R4|2")});
    QStringList log = userLog();
    log.sort();
    // Both creations are logged by the nozzle's number 4, whereas the deletion is logged by the
    // row's code, 1.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("1:Criou Bico - 4"), QStringLiteral("1:Criou Bico - 4"),
                           QStringLiteral("3:Excluiu Bico - Cod:1")}));
}

TEST_F(RegistersTest, RefusedDeletionChangesNothing)
{
    sql(QStringLiteral("insert into p000002 (codigo, numero) values (1, '3')"));
    auto w = open<Tfrm_bomba>();
    // Makes the fixture's services turn down the supervisor's log-in that the deletion asks for.
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    WindowDriver(*w).click(QStringLiteral("bexcluir"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro!"));
    // The request is recorded even though it was refused, which shows that the window asked before
    // it gave up.
    EXPECT_EQ(m_services->authorisations, QStringList{QStringLiteral("Excluir Bomba/4")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from p000002")).toInt(), 1);
}

// The automation's copy is written after the register's row commits: with the automation
// down the row is kept and the user told that the automation was not updated; a register
// row the main database refuses never reaches the automation.
TEST_F(RegistersTest, UnreachableAutomationKeepsTheRowAndSaysTheCopyIsBehind)
{
    QString reason;
    // A server of its own for this test, so that stopping it leaves the fixture's main database
    // running.
    auto other = kd::testing::MariaDbTestServer::start(&reason);
    ASSERT_TRUE(other) << reason.toStdString();
    m_modulo->Conexao_Posto.close();
    m_modulo->Conexao_Posto.open(other->createDatabase());
    other.reset(); // the automation's server goes down

    // These products go into the main database, which is still up, so the window can open and
    // offer its fuels.
    addProducts();
    auto w = open<TFrm_tanque>();
    newTank(*w, QStringLiteral("1"), QStringLiteral("15000"));
    m_script.answer(Button::Ok);
    WindowDriver(*w).click(QStringLiteral("bgravar"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro"));
    // Only the start of the message is compared; what follows it is left open.
    EXPECT_TRUE(m_script.calls()[0].text.startsWith(
        QStringLiteral("O cadastro foi gravado, mas a automação das bombas não foi atualizada")))
        << m_script.calls()[0].text.toStdString();
    // Unlike a refused entry, this one counts as saved: the window leaves its editing state
    // although the copy failed.
    EXPECT_FALSE(w->isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from p000001")).toInt(), 1);
}

} // namespace

// "Local Automação" written as the main database's address or as a MySQL server is typed:
// the automation's own server, on a port of its own, is reached either way.
TEST_F(RegistersTest, TheAutomationIsReachedOnThePortItsAddressNames)
{
    const struct
    {
        QString typed;
        QString host;
        int port; // 0: the connection splits "host/port" itself
    } cases[] = {
        {QStringLiteral("127.0.0.1:%1").arg(m_posto.port), QStringLiteral("127.0.0.1"),
         m_posto.port},
        {QStringLiteral(" 127.0.0.1/%1 ").arg(m_posto.port),
         QStringLiteral("127.0.0.1/%1").arg(m_posto.port), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const kd::db::ConnectionParams address = kd::frame::fuelAutomationAddress(c.typed);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        // Starts from the fixture's own parameters, so only the host and the port come from the
        // typed address.
        kd::db::ConnectionParams params = m_posto;
        params.host = address.host;
        params.port = address.port;
        kd::db::Connection station(QStringLiteral("posto_endereco"));
        ASSERT_NO_THROW(station.open(params));
        // The count is zero, but the query can run only where the automation's table exists, so it
        // also tells that the right server was reached.
        EXPECT_EQ(kd::db::scalar(station, QStringLiteral("select count(*) from tanque")).toInt(),
                  0);
    }
    // A bare name gives no port, and 0 marks that.
    EXPECT_EQ(kd::frame::fuelAutomationAddress(QStringLiteral("automacao")).port, 0);
}
