// A counter sale through its real windows, offscreen: the sale start for a customer whose
// credit is blocked, a serial scanned, the line removed, a return, lines numbered, the sale
// cancelled; and the ribbon's two sale commands reaching the gate alike.
#include "saletest.h"

#include "frame/commands.h"
#include "platform/db/dataset.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/ribbon.h"
#include "sales/counter/counterservices.h"
#include "sales/counter/itementrywindow.h"
#include "sales/counter/tfrmvenda.h"
#include "sales/counter/tfrmvenda_inicio.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using kd::dialogs::Button;
using kd::sales::Tfrmvenda;
using kd::sales::Tfrmvenda_devolucao;
using kd::sales::Tfrmvenda_inicio;
using kd::sales::Tfrmvenda_item_2;

namespace kd::testing {
namespace {

// Drives the sale windows through their own fields and buttons and checks the work lines, the
// labels and what is stored. A sale begins in Tfrmvenda_inicio, whose runner receives the
// Tfrmvenda; that window opens the item entry or the return as a modal dialog, which a ModalRunner
// fills in. Some tests build the entry directly on a session and a work table instead. The windows
// share m_services, whose autentica hook records the requested function and level. Modal handlers,
// sale runners and message answers have to be in place before the click that leads to them.
class SaleWindowsTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        m_modulo->numero_terminal = QStringLiteral("0001");
        upsert("c000045", {{"CODIGO", "000001"},
                           {"DESCRICAO", "CAIXA 1"},
                           {"DATA", QDate(2026, 12, 16).startOfDay()},
                           {"SITUACAO", 1}});
        // Puts the register dataset on the open register 000001, since these tests enter the sale
        // start without the log-in that would choose one. The sale window shows this code.
        db::Dataset &registers = *m_modulo->qrcaixa_operador;
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        // State 3 is blocked credit, so starting a sale for this customer needs a Yes and an
        // authorisation.
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, CPF) "
                           "values ('000060', 'CARLOS', 3, 1000, '11144477735')"));
        // The third value is the barcode that the tests scan; the pen has 50 pieces at 10.00,
        // which the quantity and price tests count on.
        addProduct({QStringLiteral("000010"), QStringLiteral("CELULAR"), QStringLiteral("7891"),
                    500.0, 5.0, 0, 1});
        addSerial(QStringLiteral("000100"), QStringLiteral("000010"), QStringLiteral("SN-ABC"));
        addProduct({QStringLiteral("000030"), QStringLiteral("CANETA"), QStringLiteral("7893"),
                    10.0, 50.0});
        m_services = std::make_unique<sales::CounterServices>(sales::CounterServices{*m_modulo});
        m_services->autentica = [this](const QString &funcao, int nivel) {
            m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        m_services->forms = &m_forms;
    }

    // Reads the serial through a second connection, which sees just what has been committed. Read
    // over the sale's own connection, a change still pending in its transaction would look
    // finished.
    int committedSerialState()
    {
        db::Connection other(QStringLiteral("terminal2"), m_modulo->Conexao.params());
        other.open();
        return db::scalar(other,
                          QStringLiteral("select situacao from c000022 where codigo = '000100'"))
            .toInt();
    }

    // Types into the item entry: each text is scanned and confirmed with quantity 1.
    void addItems(Tfrmvenda &sale, const QStringList &scans)
    {
        ui::ModalRunner runner;
        // The handler is registered first because bincluirClick does not return until the dialog
        // is closed. The same dialog takes all the scans in turn, and the reject() at the end lets
        // the click return.
        runner.whenShown<Tfrmvenda_item_2>([&scans](Tfrmvenda_item_2 &w) {
            for (const QString &scan : scans) {
                QTest::keyClicks(w.eproduto(), scan);
                QTest::keyClick(w.eproduto(), Qt::Key_Return);
                w.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
            }
            w.reject();
        });
        sale.bincluirClick();
        // If the dialog had not opened, the scans would be skipped without notice.
        EXPECT_TRUE(runner.called());
    }

    QStringList items(Tfrmvenda &sale)
    {
        QStringList list;
        for (const auto &line : sale.workTable().lines())
            list << line.item;
        return list;
    }

    std::unique_ptr<sales::CounterServices> m_services;
};

// The body of the sale sits in the runner, which is called from within bgravarClick further down.
// So the customer entry and the Yes to the blocked credit come first in time, although they stand
// last in the text.
TEST_F(SaleWindowsTest, ASaleFromItsStartToItsCancel)
{
    Tfrmvenda_inicio start(*m_services);
    start.show();
    bool ran = false;
    start.setSaleRunner([&](Tfrmvenda &sale) {
        ran = true;
        // The authorisation for blocked credit has been asked before the sale window is handed
        // over.
        EXPECT_EQ(m_asked, QStringList{QStringLiteral("Liberar venda/4")});
        sale.show();
        EXPECT_EQ(sale.findChild<QLabel *>(QStringLiteral("lcliente_nome"))->text(),
                  QStringLiteral("CARLOS"));
        EXPECT_EQ(sale.findChild<QLabel *>(QStringLiteral("lcaixa_codigo"))->text(),
                  QStringLiteral("000001"));
        EXPECT_EQ(sale.findChild<QLabel *>(QStringLiteral("lcliente_limite"))->text(),
                  QStringLiteral("1.000,00"));

        // A serial scanned is sold for every terminal at once.
        addItems(sale, {QStringLiteral("SN-ABC")});
        EXPECT_EQ(committedSerialState(), 2);
        {
            // A second terminal with its own session and work table looks for the same serial and
            // must not find it, because the serial's state is shared.
            sales::SaleSession other;
            other.terminal = QStringLiteral("0002");
            sales::SaleWorkTable otherTable(m_modulo->Conexao, other.terminal);
            sales::ItemEntry second(*m_modulo, other, otherTable, hooks());
            m_script.answer(Button::Ok);
            EXPECT_FALSE(second.lookUp(QStringLiteral("SN-ABC")));
            EXPECT_EQ(messages().last(), QStringLiteral("Serial não encontrado!"));
        }
        // F4 gives it back.
        m_script.answer(Button::Yes);
        // The serial's line is the only one in the sale, so no line has to be selected before
        // removing it.
        sale.bexcluirClick();
        EXPECT_EQ(committedSerialState(), 1);

        // A return of 2 x 10.00 with 1.00 off.
        ui::ModalRunner runner;
        runner.whenShown<Tfrmvenda_devolucao>([](Tfrmvenda_devolucao &w) {
            QTest::keyClicks(w.eproduto(), QStringLiteral("7893"));
            QTest::keyClick(w.eproduto(), Qt::Key_Return);
            w.rqtde()->setText(QStringLiteral("2"));
            w.runitario()->setText(QStringLiteral("10,00"));
            w.rdesconto2()->setText(QStringLiteral("1,00"));
            w.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
        });
        // Drops the request from the sale start, so that the comparison below sees just the one
        // for the return.
        m_asked.clear();
        sale.BitBtn1Click();
        EXPECT_TRUE(runner.called());
        EXPECT_EQ(m_asked, QStringList{QStringLiteral("Devolução/4")});
        const auto lines = sale.workTable().lines();
        ASSERT_EQ(lines.size(), 1);
        // A return is stored with a negative quantity while price and discount stay positive. The
        // discount lowers the amount given back: -(2 x 10 - 1) = -19.
        EXPECT_DOUBLE_EQ(lines[0].qtde, -2);
        EXPECT_DOUBLE_EQ(lines[0].unitario, 10);
        EXPECT_DOUBLE_EQ(lines[0].desconto, 1);
        EXPECT_DOUBLE_EQ(lines[0].total, -19);
        EXPECT_EQ(lines[0].tipo, 10);
        EXPECT_EQ(sale.findChild<QLabel *>(QStringLiteral("rtotal"))->text(),
                  QStringLiteral("-19,00"));

        // Lines "001" "002" "003"; "002" removed; the next is "004".
        sale.workTable().openSale();
        sale.refreshLines();
        addItems(sale, {QStringLiteral("7893"), QStringLiteral("SN-ABC"), QStringLiteral("7893")});
        EXPECT_EQ(items(sale), (QStringList{QStringLiteral("001"), QStringLiteral("002"),
                                            QStringLiteral("003")}));
        // bexcluirClick removes the line on which the dataset stands, so the middle one is
        // selected first.
        sale.qrvenda_produto().locate(QStringLiteral("ITEM"), QStringLiteral("002"));
        m_script.answer(Button::Yes);
        sale.bexcluirClick();
        // The old "003" moves up to "002", yet the next number does not follow from the lines
        // left: three were given out, so the next is "004" and not "003".
        EXPECT_EQ(items(sale), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
        EXPECT_EQ(committedSerialState(), 1);
        // The removed serial can be scanned again, which shows that removing its line had really
        // released it.
        addItems(sale, {QStringLiteral("SN-ABC")});
        EXPECT_EQ(items(sale).last(), QStringLiteral("004"));
        EXPECT_EQ(committedSerialState(), 2);

        // F9 undoes everything and closes the sale.
        m_script.answer(Button::Yes);
        sale.bcancelarClick();
        EXPECT_FALSE(sale.isVisible());
    });

    // The short entry 60 is enough to find customer 000060.
    QTest::keyClicks(start.ecliente(), QStringLiteral("60"));
    QTest::keyClick(start.ecliente(), Qt::Key_Return);
    m_script.answer(Button::Yes);
    EXPECT_TRUE(start.bgravarClick());
    // Without this check a runner that was not called would let the test pass with none of its
    // assertions carried out.
    EXPECT_TRUE(ran);
    EXPECT_EQ(m_script.calls().first().text,
              QStringLiteral("Cliente com crédito Bloqueado!, Deseja continuar?"));
    // Cancelling has released the serial for other terminals and removed the work rows of terminal
    // 0001.
    EXPECT_EQ(committedSerialState(), 1);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from cl00001 where terminal = '0001'")).toInt(), 0);
}

TEST_F(SaleWindowsTest, ASerialLineTakesTheSubgroupChosenInTheEntry)
{
    sql(QStringLiteral("update c000025 set codgrupo = '000001', codsubgrupo = '000001' "
                       "where codigo = '000010'"));
    sql(QStringLiteral("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values "
                       "('000001', '000001', 'APARELHOS')"));
    // Both subgroups belong to the product's group 000001, so either is a valid choice for the
    // line.
    sql(QStringLiteral("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO) values "
                       "('000002', '000001', 'SEMINOVOS')"));
    sales::SaleSession session;
    session.terminal = QStringLiteral("0001");
    Tfrmvenda_item_2 entry(*m_services, session, *m_table);
    entry.show();
    QTest::keyClicks(entry.eproduto(), QStringLiteral("7893"));
    QTest::keyClick(entry.eproduto(), Qt::Key_Return);
    // The pen has no serial, so the subgroup panel stays hidden. The fields are then cleared for
    // the next scan in the same window.
    EXPECT_FALSE(entry.psubgrupo()->isVisible());
    entry.clearFields();

    QTest::keyClicks(entry.eproduto(), QStringLiteral("SN-ABC"));
    QTest::keyClick(entry.eproduto(), Qt::Key_Return);
    ASSERT_TRUE(entry.psubgrupo()->isVisible());
    // The field starts with the product's own subgroup. An unknown 9 is refused with a message,
    // while 2 is accepted and stored in full as 000002.
    EXPECT_EQ(entry.esubgrupo()->text(), QStringLiteral("000001"));
    entry.esubgrupo()->setText(QStringLiteral("9"));
    m_script.answer(Button::Ok);
    entry.subgroupEntered();
    EXPECT_EQ(messages().last(), QStringLiteral("Subgrupo não cadastrado!"));
    entry.esubgrupo()->setText(QStringLiteral("2"));
    entry.subgroupEntered();
    ASSERT_TRUE(entry.confirm());
    EXPECT_EQ(m_table->lines().first().codsubgrupo, QStringLiteral("000002"));
    // The product record keeps its own subgroup.
    EXPECT_EQ(value(QStringLiteral("select codsubgrupo from c000025 where codigo = '000010'"))
                  .toString(),
              QStringLiteral("000001"));
}

// While the vehicle is in the sale the flag is set, its panel is shown and a further item is
// turned away. Removing the line has to undo both, or the sale would stay closed to other
// products.
TEST_F(SaleWindowsTest, AVehicleIsSoldAloneInTheAutoPartsVariant)
{
    sql(QStringLiteral("update c000001 set cadastro_produto = 'PECAS'"));
    m_modulo->qrconfig->close();
    sql(QStringLiteral("update c000025 set codreceita = 'SIM', aplicacao = 'CHASSI 9BW' "
                       "where codigo = '000030'"));
    Tfrmvenda sale(*m_services);
    sale.show();
    addItems(sale, {QStringLiteral("7893")});
    EXPECT_TRUE(m_modulo->flag_pecas_aplicacao);
    EXPECT_TRUE(sale.findChild<QWidget *>(QStringLiteral("pveiculo"))->isVisible());
    m_script.answer(Button::Ok);
    // No ModalRunner is set here, as the click has to end in the message and not in the item
    // entry.
    sale.bincluirClick();
    EXPECT_EQ(messages().last(),
              QStringLiteral("Venda de veículo não pode conter outros produtos!"));
    m_script.answer(Button::Yes);
    sale.bexcluirClick();
    EXPECT_FALSE(m_modulo->flag_pecas_aplicacao);
    EXPECT_FALSE(sale.findChild<QWidget *>(QStringLiteral("pveiculo"))->isVisible());
}

// The stock is 50, so 51 is refused and 50 is just allowed. Leaving the field and pressing the
// button both check the quantity, but the user must see one message for the same wrong value;
// confirm() still refuses it silently.
TEST_F(SaleWindowsTest, AQuantityAboveTheStockIsRefusedOnceAndWritesNothing)
{
    sales::SaleSession session;
    session.terminal = QStringLiteral("0001");
    Tfrmvenda_item_2 entry(*m_services, session, *m_table);
    entry.show();
    QTest::keyClicks(entry.eproduto(), QStringLiteral("7893"));
    QTest::keyClick(entry.eproduto(), Qt::Key_Return);
    entry.rqtde()->setText(QStringLiteral("51"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(entry.quantityLeft()); // leaving the field for the button
    EXPECT_FALSE(entry.confirm());
    EXPECT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(messages().last(),
              QStringLiteral("Este produto não possue esta quantidade em estoque!"));
    entry.rqtde()->setText(QStringLiteral("50"));
    EXPECT_TRUE(entry.confirm());
    EXPECT_DOUBLE_EQ(m_table->lines().first().qtde, 50);
}

TEST_F(SaleWindowsTest, AUnitPriceThatIsNoNumberIsRefusedAndWritesNothing)
{
    m_modulo->altera_unitario = true;
    sales::SaleSession session;
    session.terminal = QStringLiteral("0001");
    Tfrmvenda_item_2 entry(*m_services, session, *m_table);
    entry.show();
    QTest::keyClicks(entry.eproduto(), QStringLiteral("7893"));
    QTest::keyClick(entry.eproduto(), Qt::Key_Return);
    entry.runitario()->setText(QStringLiteral("abc"));
    // Enter in the field and the button both refuse it.
    m_script.answer(Button::Ok);
    QTest::keyClick(entry.runitario(), Qt::Key_Return);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(entry.confirm());
    ASSERT_EQ(m_script.calls().size(), 2);
    for (const auto &call : m_script.calls()) {
        EXPECT_EQ(call.text, Tfrmvenda_item_2::badPriceText());
        EXPECT_EQ(call.title, QStringLiteral("Atenção"));
    }
    // Nothing may be left in the work table nor in the stored rows of any terminal.
    EXPECT_TRUE(m_table->lines().isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from cl00001")).toInt(), 0);

    // The decimal comma is read as 8.5, and the same window accepts the corrected price.
    entry.runitario()->setText(QStringLiteral("8,50"));
    EXPECT_TRUE(entry.confirm());
    ASSERT_EQ(m_table->lines().size(), 1);
    EXPECT_DOUBLE_EQ(m_table->lines().first().unitario, 8.5);
}

// A value of 0 leaves the price field open and 1 locks it, which is easily read the other way
// round from the column's name. With the field open the line takes 8.50, otherwise it keeps the
// product's 10.00; neither case asks a question.
TEST_F(SaleWindowsTest, ALoweredUnitPriceFollowsTheSettingThatLocksIt)
{
    const struct
    {
        int setting; // ALTERAR_UNITARIO
        bool editable;
    } cases[] = {{0, true}, {1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        sql(QStringLiteral("update c000001 set ALTERAR_UNITARIO = ?"), {c.setting});
        m_modulo->qrconfig->close();
        Tfrmvenda sale(*m_services);
        sale.show();
        Tfrmvenda_item_2 entry(*m_services, sale.session(), sale.workTable());
        entry.show();
        EXPECT_EQ(entry.runitario()->isEnabled(), c.editable);
        QTest::keyClicks(entry.eproduto(), QStringLiteral("7893"));
        QTest::keyClick(entry.eproduto(), Qt::Key_Return);
        // setText would also change a disabled field, so the test types a price just where a user
        // could.
        if (entry.runitario()->isEnabled())
            entry.runitario()->setText(QStringLiteral("8,50"));
        m_script.clear();
        EXPECT_TRUE(entry.confirm());
        EXPECT_TRUE(m_script.calls().isEmpty());
        ASSERT_EQ(sale.workTable().lines().size(), 1);
        EXPECT_DOUBLE_EQ(sale.workTable().lines().first().unitario, c.editable ? 8.5 : 10.0);
        // The next case expects exactly one line, so this one is cleared away.
        sale.workTable().openSale();
    }
}

// State 5 is refused at the sale start itself, so the runner is not called. The button stays
// enabled afterwards, which leaves the window usable for another customer.
TEST_F(SaleWindowsTest, ACustomerInTheSpcNeverStartsASale)
{
    sql(QStringLiteral("update c000007 set situacao = 5 where codigo = '000060'"));
    Tfrmvenda_inicio start(*m_services);
    start.show();
    bool ran = false;
    start.setSaleRunner([&](Tfrmvenda &) { ran = true; });
    QTest::keyClicks(start.ecliente(), QStringLiteral("60"));
    QTest::keyClick(start.ecliente(), Qt::Key_Return);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(start.bgravarClick());
    EXPECT_FALSE(ran);
    EXPECT_EQ(messages().last(), QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
    EXPECT_TRUE(start.bgravar()->isEnabled());
}

TEST_F(SaleWindowsTest, WithoutATerminalNumberTheSaleFormSaysSoAndCloses)
{
    // The number is cleared before the window is built. FormShow is called directly because its
    // return value tells whether the sale may go on.
    m_modulo->numero_terminal.clear();
    Tfrmvenda sale(*m_services);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(sale.FormShow());
    EXPECT_EQ(
        messages().last(),
        QStringLiteral("Não foi configurado o número do terminal! Esta venda será finalizada!"));
}

TEST_F(SaleWindowsTest, TheRibbonsVendasAndF5BothRunTheGate)
{
    QWidget owner;
    ui::FormRegistry forms;
    int gates = 0;
    frame::Commands::Context context;
    context.owner = &owner;
    context.forms = &forms;
    context.saleStart = [&gates] { ++gates; };
    frame::Commands commands(context);
    ui::Ribbon ribbon;
    commands.build(ribbon);
    // Runs the two commands by name from the real command table. Each has to reach the saleStart
    // callback once; a command that was missing or led elsewhere would leave the count below 2.
    for (const frame::CommandDef &def : frame::commandTable()) {
        if (QByteArray(def.name) == "Action45" || QByteArray(def.name) == "Action81")
            commands.run(def);
    }
    EXPECT_EQ(gates, 2);
}

} // namespace
} // namespace kd::testing
