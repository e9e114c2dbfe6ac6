// The workshop's service order offscreen: the customer's vehicle chosen by its first letters
// or registered on the spot, the fuel level, the totals of all four parts, the open save and
// its print window, the reprint question of a closed order, and the workshop's closing.
#include "../closing/closingtest.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/auto/registerforms.h"
#include "serviceorders/auto/tfrmos_auto.h"
#include "serviceorders/auto/tfrmos_fechamento_auto.h"
#include "serviceorders/order/osformparts.h"
#include "serviceorders/printing/tfrmos_impressao.h"
#include "serviceorders/registers/tfrmcliente_veiculo.h"
#include "support/documentrows.h"
#include "support/typeddates.h"
#include "support/windowdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using kd::dialogs::Button;
using kd::serviceorders::OsKind;
using kd::serviceorders::OsWorkingSet;
using kd::serviceorders::TfrmOS_Auto;
using kd::testing::Row;
using kd::testing::WindowDriver;

namespace {

// Answers "no" or empty to every access question. It only gives FrameServices the access object it
// needs in the last test, so a form opened there runs with nobody logged in and no rights.
class AutoNoAccess : public kd::frame::MainWindowAccess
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

// Fixture for the tests below. SetUp() fills the customers and vehicles, storeOrder() or
// newOrder() supplies an order, and form() wires the window so that each dialog it would run goes
// to onModal instead. A test usually queues its answers in m_script, sets onModal, calls gravar()
// or cancelar(), and then compares shown and the database rows. Answers must be queued before the
// call that asks, because the question comes up inside it.
class AutoOrderTest : public kd::testing::ClosingTest
{
protected:
    void SetUp() override
    {
        ClosingTest::SetUp();
        m_modulo->ramo_loja = 3;
        // The three vehicles of customer 000007 are inserted out of name order: GOL G5 has code
        // 000902 and GOL 1.0 has 000903. A choice made by code would therefore differ from one
        // made by name, which is what the tests expect.
        vehicle(QStringLiteral("000901"), QStringLiteral("000007"), QStringLiteral("CORSA"),
                QStringLiteral("2005"), QStringLiteral("CCC3333"), QStringLiteral("AZUL"));
        vehicle(QStringLiteral("000902"), QStringLiteral("000007"), QStringLiteral("GOL G5"),
                QStringLiteral("2012/2013"), QStringLiteral("GGG5555"), QStringLiteral("BRANCO"));
        vehicle(QStringLiteral("000903"), QStringLiteral("000007"), QStringLiteral("GOL 1.0"),
                QStringLiteral("2010/2010"), QStringLiteral("AAA1111"), QStringLiteral("PRATA"));
        // Another customer's car, first in the order of names.
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000008', 'MARIA')"));
        // "GOL 0KM" sorts before "GOL 1.0", so a search for "GOL" that forgot to filter by
        // customer would pick this car and fail the first test.
        vehicle(QStringLiteral("000904"), QStringLiteral("000008"), QStringLiteral("GOL 0KM"),
                QStringLiteral("2026"), QStringLiteral("ZZZ9999"), QStringLiteral("PRETO"));
        // The factory runs only when a form asks for this window, and it captures the fixture.
        // m_registry is a member, so the captured pointer stays valid for as long as the registry
        // can be used.
        m_registry.add(QStringLiteral("Tfrmcliente_veiculo"), [this](QWidget *owner) -> QDialog * {
            return new kd::serviceorders::Tfrmcliente_veiculo(*m_modulo, *m_services, owner);
        });
    }

    // Writes one row of the vehicle table. The chassis is derived from the plate, so AAA1111 gives
    // CH-AAA1111, and a test can tell from either field which vehicle was taken.
    void vehicle(const QString &code, const QString &customer, const QString &name,
                 const QString &year, const QString &plate, const QString &colour)
    {
        Row(QStringLiteral("c000063"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("CODCLIENTE"), customer)
            .set(QStringLiteral("VEICULO"), name)
            .set(QStringLiteral("ANO"), year)
            .set(QStringLiteral("PLACA"), plate)
            .set(QStringLiteral("CHASSI"), QStringLiteral("CH-") + plate)
            .set(QStringLiteral("COR"), colour)
            .insert(m_modulo->Conexao);
    }

    // A stored open order of the workshop, as the list would read it.
    void storeOrder(const QString &code, int st, const QString &situacao)
    {
        // The values follow the order of the columns, so situacao is bound before st although the
        // parameters come the other way round. The amounts are fixed: trip 30 plus outside work 20
        // gives subtotal and total 50, with no service or part line behind them.
        sql(QStringLiteral(
                "insert into c000051 (CODIGO, DATA, CODCLIENTE, CODATENDENTE, SITUACAO, ST, "
                "MARCA, COMBUSTIVEL, COMBUSTIVEL_NIVEL, DESLOC_TOTAL, TERCEIRO_TOTAL, SUBTOTAL, "
                "TOTAL) values (?, ?, '000007', '000001', ?, ?, 'GOL 1.0', 'GASOLINA', 75, 30, "
                "20, 50, 50)"),
            {code, kd::testing::kOsDate.startOfDay(), situacao, st});
    }

    // Builds the form around a given working set and prepares it. Both authentication callbacks
    // agree at once, so no test here stops at a password.
    std::unique_ptr<TfrmOS_Auto> form(std::unique_ptr<OsWorkingSet> set)
    {
        kd::serviceorders::OsAutoServices services{*m_modulo};
        services.forms = &m_registry;
        services.autenticaCaixa = [](QWidget *, const QString &, int) { return true; };
        services.autentica = [](const QString &, int) { return true; };
        // Takes the place of a modal loop: the window is never executed, and onModal does what the
        // user would do. The name is recorded before the handler runs, so a window opened from
        // inside another one is listed after it. The result is 0 even after a confirmed closing,
        // so the outcomes tested here cannot come from this value.
        services.runModal = [this](QDialog &window) {
            shown << window.objectName();
            if (onModal)
                onModal(window);
            return 0;
        };
        auto w = std::make_unique<TfrmOS_Auto>(services, std::move(set));
        w->prepare();
        return w;
    }

    // A new order lives only in its working set until gravar() writes it, so c000051 has no row
    // for it yet. Attendant and customer are filled in beforehand; tests that need one of them
    // missing build the set themselves.
    std::unique_ptr<TfrmOS_Auto> newOrder(const QString &code)
    {
        auto set = std::make_unique<OsWorkingSet>(
            OsWorkingSet::include(code, kd::testing::kOsDate));
        set->setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
        set->setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
        return form(std::move(set));
    }

    // Reads the order back from the database, so it has to be stored first. Calling it after a
    // save checks what was written, not what the first form still holds in memory.
    std::unique_ptr<TfrmOS_Auto> storedOrder(const QString &code)
    {
        return form(std::make_unique<OsWorkingSet>(
            OsWorkingSet::read(m_modulo->Conexao, code, OsKind::AutoRepair)));
    }

    // Types into the vehicle box as a user would. The old text is cleared first, or a second call
    // would add to it. Key clicks without Return or a change of focus do not end the editing, so
    // editingFinished is emitted by hand.
    static void typeVehicle(TfrmOS_Auto &w, const QString &text)
    {
        QLineEdit *edit = w.comboveiculo()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        emit edit->editingFinished();
    }

    kd::ui::FormRegistry m_registry;
    // The code that the service look-up test hands back as the user's choice; empty means that
    // nothing was chosen.
    QString chosen;
    // Object names of the windows passed to runModal, in the order they opened. A test with
    // several phases clears it between them, or the earlier names would still be in the
    // comparison.
    QStringList shown;
    // Handler for every window the form runs. It stays set until it is replaced, so whatever it
    // captures by reference must outlive the last gravar() of the test. While it is empty, windows
    // are only recorded.
    std::function<void(QDialog &)> onModal;
};

TEST_F(AutoOrderTest, TheFirstLettersOfADescriptionPickTheCustomersFirstVehicle)
{
    auto w = newOrder(QStringLiteral("000600"));
    EXPECT_EQ(w->veiculos(), (QStringList{QStringLiteral("CORSA"), QStringLiteral("GOL 1.0"),
                                          QStringLiteral("GOL G5")}));
    // Two cars of the customer begin with "GOL"; GOL 1.0 wins because it comes first by name,
    // although GOL G5 has the lower code.
    typeVehicle(*w, QStringLiteral("GOL"));
    const OsWorkingSet &set = w->workingSet();
    EXPECT_EQ(set.text(QStringLiteral("MARCA")), QStringLiteral("GOL 1.0"));
    WindowDriver driver(*w);
    // The vehicle's columns land under other names: the year goes to emodelo, and the plate, shown
    // in eplaca, is kept in the set as SERIAL.
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("emodelo"))->text(),
              QStringLiteral("2010/2010"));
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("eplaca"))->text(),
              QStringLiteral("AAA1111"));
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("echassi"))->text(),
              QStringLiteral("CH-AAA1111"));
    EXPECT_EQ(set.text(QStringLiteral("COR")), QStringLiteral("PRATA"));

    // Letters of another case match nothing: the vehicle's columns stay.
    typeVehicle(*w, QStringLiteral("gol g"));
    EXPECT_EQ(set.text(QStringLiteral("SERIAL")), QStringLiteral("AAA1111"));
    EXPECT_EQ(set.text(QStringLiteral("COR")), QStringLiteral("PRATA"));
    typeVehicle(*w, QStringLiteral("GOL G"));
    EXPECT_EQ(set.text(QStringLiteral("SERIAL")), QStringLiteral("GGG5555"));
    // Neither the two matches nor the miss on "gol g" brought up a message.
    EXPECT_TRUE(m_script.calls().isEmpty());
}

TEST_F(AutoOrderTest, AVehicleRegisteredFromTheFormIsChosenAtOnce)
{
    auto w = newOrder(QStringLiteral("000600"));
    // An ASSERT inside this lambda leaves only the lambda, not the test, so the checks after
    // incluirVeiculo() still run.
    onModal = [this](QDialog &window) {
        auto *vehicles = qobject_cast<kd::serviceorders::Tfrmcliente_veiculo *>(&window);
        ASSERT_NE(vehicles, nullptr);
        // The window is not executed here, so the handler starts it, opens a new record, fills it
        // in and saves it, all before runModal returns to the order.
        vehicles->start();
        vehicles->incluir();
        WindowDriver driver(*vehicles, &m_script);
        driver.type(QStringLiteral("ecodcliente"), QStringLiteral("000007"));
        driver.type(QStringLiteral("eveiculo"), QStringLiteral("UNO MILLE"));
        driver.type(QStringLiteral("eplaca"), QStringLiteral("UNO1A23"));
        driver.type(QStringLiteral("eano"), QStringLiteral("2008"));
        driver.type(QStringLiteral("echassi"), QStringLiteral("9BD15822786"));
        vehicles->gravar();
    };
    w->incluirVeiculo();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(w->veiculos().contains(QStringLiteral("UNO MILLE")));
    // Taken by the order at once, though another car of the customer comes first by name.
    WindowDriver order(*w);
    EXPECT_EQ(w->comboveiculo()->currentText(), QStringLiteral("UNO MILLE"));
    EXPECT_EQ(w->workingSet().text(QStringLiteral("MARCA")), QStringLiteral("UNO MILLE"));
    EXPECT_EQ(order.child<QLineEdit>(QStringLiteral("eplaca"))->text(), QStringLiteral("UNO1A23"));
    EXPECT_EQ(order.child<QLineEdit>(QStringLiteral("emodelo"))->text(), QStringLiteral("2008"));
    EXPECT_EQ(order.child<QLineEdit>(QStringLiteral("echassi"))->text(),
              QStringLiteral("9BD15822786"));
    // Typing the first letters now finds the new car as well, so it has joined the list that the
    // search uses and not just the current order.
    typeVehicle(*w, QStringLiteral("UNO"));
    EXPECT_EQ(w->workingSet().text(QStringLiteral("MARCA")), QStringLiteral("UNO MILLE"));
}

TEST_F(AutoOrderTest, TheFuelLevelIsSavedFromTheSliderAndShownAgain)
{
    auto w = newOrder(QStringLiteral("000600"));
    // Third step of the slider.
    w->nivel()->setValue(w->nivel()->minimum());
    w->nivel()->triggerAction(QSlider::SliderSingleStepAdd);
    w->nivel()->triggerAction(QSlider::SliderSingleStepAdd);
    // "Não" to the closing question saves the order open.
    m_script.answer(Button::No);
    onModal = [this](QDialog &window) {
        // The print window follows the commit.
        ASSERT_NE(qobject_cast<kd::serviceorders::Tfrmos_impressao *>(&window), nullptr);
        EXPECT_EQ(committed(QStringLiteral("select count(*) from c000051 where codigo = "
                                           "'000600'"))
                      .toInt(),
                  1);
    };
    w->gravar();
    EXPECT_EQ(shown, QStringList{QStringLiteral("frmos_impressao")});
    EXPECT_EQ(value(QStringLiteral("select combustivel_nivel from c000051 where codigo = "
                                   "'000600'"))
                  .toInt(),
              50);
    // A second form reads the row again, so the 50 on its slider comes from the database and not
    // from the first form.
    auto again = storedOrder(QStringLiteral("000600"));
    EXPECT_EQ(again->nivel()->value(), 50);
}

TEST_F(AutoOrderTest, TheTripAndOutsideWorkOfTheRecordCountInTheSubtotal)
{
    storeOrder(QStringLiteral("000601"), 2, OsWorkingSet::aguardando());
    auto w = storedOrder(QStringLiteral("000601"));
    ASSERT_TRUE(w->incluirServico(QStringLiteral("100")));
    const OsWorkingSet &set = w->workingSet();
    // Trip 30, outside work 20 and the service of 100 make 150. The stored subtotal was 50, so it
    // has to be worked out again when a service is added.
    EXPECT_DOUBLE_EQ(set.money(QStringLiteral("SUBTOTAL")), 150.0);
    m_script.answer(Button::No);
    w->gravar();
    // Saved open, the order keeps state 2, and its trip, outside work and fuel come back unchanged
    // beside the new totals.
    EXPECT_EQ(rows(QStringLiteral("select subtotal, total, desloc_total, terceiro_total, st, "
                                  "combustivel from c000051 where codigo = '000601'")),
              QStringList{QStringLiteral("150|150|30|20|2|GASOLINA")});
}

TEST_F(AutoOrderTest, FecharOnAClosedOrderAsksToReprintAndNoWritesAndPrintsNothing)
{
    storeOrder(QStringLiteral("000602"), 4, OsWorkingSet::fechada());
    auto w = storedOrder(QStringLiteral("000602"));
    w->showAsClosed();
    // Every column of every order is kept for comparison, so even a small change made by the
    // answer "No" would show.
    const QStringList before = rows(QStringLiteral("select * from c000051"));
    m_script.answer(Button::No);
    // On an order shown as closed, cancelar() asks about reprinting instead of asking to cancel.
    // With "No" the form still ends as Accepted.
    w->cancelar();
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Deseja Reimprimir esta O.S?"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(rows(QStringLiteral("select * from c000051")), before);

    // Yes shows the print window, billed from the receivables.
    auto again = storedOrder(QStringLiteral("000602"));
    again->showAsClosed();
    m_script.answer(Button::Yes);
    again->cancelar();
    EXPECT_EQ(shown, QStringList{QStringLiteral("frmos_impressao")});
}

TEST_F(AutoOrderTest, AClosingOnCreditWritesItsReceivablesAndPrintsAfterTheCommit)
{
    storeOrder(QStringLiteral("000603"), 2, OsWorkingSet::aguardando());
    auto w = storedOrder(QStringLiteral("000603"));
    ASSERT_TRUE(w->incluirServico(QStringLiteral("100")));
    ASSERT_TRUE(w->incluirServico(QStringLiteral("100")));
    EXPECT_DOUBLE_EQ(w->workingSet().money(QStringLiteral("SUBTOTAL")), 250.0);
    // Takes one of the two equal services out again: 250 - 100 leaves 150 to be paid.
    w->workingSet().removeService(1);
    // Trip 30, outside work 20 and one service of 100: half on credit in two.
    w->escolherSituacao(OsWorkingSet::fechada());
    // One handler serves all three windows and tells them apart by class. The cast to
    // Tfrmos_fechamento also matches the workshop's own closing window, whose object name is
    // frmos_fechamento_auto.
    onModal = [this](QDialog &window) {
        if (auto *closing = qobject_cast<kd::serviceorders::Tfrmos_fechamento *>(&window)) {
            EXPECT_EQ(closing->windowTitle(), QStringLiteral("O.S. AUTO | Fechamento      "));
            EXPECT_TRUE(closing->rcaixa()->isHidden());
            typeAmount(*closing, "rdinheiro", QStringLiteral("0"));
            typeAmount(*closing, "rdesconto2", QStringLiteral("0"));
            // The increase raises the 150 to 200, and the next line puts all of it on credit.
            // confirmar() accepts only payments that match the total, so the two amounts must be
            // changed together.
            typeAmount(*closing, "racrescimo2", QStringLiteral("50"));
            typeAmount(*closing, "rcrediario", QStringLiteral("200"));
            closing->confirmar();
        } else if (auto *plan = qobject_cast<kd::serviceorders::Tfrmos_contasreceber *>(&window)) {
            EXPECT_EQ(plan->windowTitle(), QStringLiteral("O.S. AUTO | Gerar Contas a Receber"));
            // Splits the 200 into two instalments of 100, which confirmar() then accepts as the
            // plan.
            plan->gerarParcelas(2);
            plan->confirmar();
        } else {
            // The print window: the closing is committed already.
            EXPECT_EQ(window.objectName(), QStringLiteral("frmos_impressao"));
            EXPECT_EQ(committed(QStringLiteral("select st from c000051 where codigo = "
                                               "'000603'"))
                          .toInt(),
                      4);
        }
    };
    w->gravar();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmos_fechamento_auto"),
                                  QStringLiteral("frmos_contasreceber_auto"),
                                  QStringLiteral("frmos_impressao")}));
    EXPECT_TRUE(w->osFinalizada());
    // The credit makes a single cash row for the full 200 with movimento 19; the closing paid in
    // cash further down writes 18.
    EXPECT_EQ(rows(QStringLiteral("select movimento, valor from c000044")),
              QStringList{QStringLiteral("19|200")});
    // A receivable's code is the order's code, an "s" and a two-digit number, so the first one of
    // order 000603 is 000603s01. The trigger in the failure test relies on this form.
    EXPECT_EQ(rows(QStringLiteral("select codigo, valor_original from c000049 order by codigo")),
              (QStringList{QStringLiteral("000603s01|100"), QStringLiteral("000603s02|100")}));
    // The vehicle's fuel stays; the order is closed.
    EXPECT_EQ(rows(QStringLiteral("select st, combustivel, total from c000051 where codigo = "
                                  "'000603'")),
              QStringList{QStringLiteral("4|GASOLINA|200")});
}

TEST_F(AutoOrderTest, ConfirmarRefusesUnpaidTotalsAndClosesAnOrderOfNothing)
{
    // Nothing typed on 150: refused, nothing written.
    storeOrder(QStringLiteral("000604"), 2, OsWorkingSet::aguardando());
    auto w = storedOrder(QStringLiteral("000604"));
    ASSERT_TRUE(w->incluirServico(QStringLiteral("100")));
    w->escolherSituacao(OsWorkingSet::fechada());
    // The Ok is for the message about the amounts, which appears inside confirmar() and so has to
    // be queued first. After the refusal the handler returns and the order stays open.
    onModal = [this](QDialog &window) {
        if (auto *closing = qobject_cast<kd::serviceorders::Tfrmos_fechamento *>(&window)) {
            m_script.answer(Button::Ok);
            closing->confirmar();
        }
    };
    w->gravar();
    EXPECT_EQ(m_script.calls().last().text, kd::serviceorders::Tfrmos_fechamento::mismatchText());
    EXPECT_FALSE(w->osFinalizada());
    EXPECT_EQ(written(), 1);

    // An order of total 0: closed at once, every payment 0, no cash row, still printed.
    kd::testing::ServiceOrderRows(m_modulo->Conexao, QStringLiteral("000605"))
        .dated(kd::testing::kOsDate)
        .customer(QStringLiteral("000007"))
        .attendant(QStringLiteral("000001"))
        .state(OsWorkingSet::aguardando(), 2)
        .set(QStringLiteral("COMBUSTIVEL"), QStringLiteral("DIESEL"))
        .insert();
    shown.clear();
    auto free = storedOrder(QStringLiteral("000605"));
    free->escolherSituacao(OsWorkingSet::fechada());
    // Nothing is typed and no answer is queued: payments of 0 already equal a total of 0, so
    // confirmar() goes through here, while the same call on 150 was refused.
    onModal = [](QDialog &window) {
        if (auto *closing = qobject_cast<kd::serviceorders::Tfrmos_fechamento *>(&window))
            closing->confirmar();
    };
    free->gravar();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmos_fechamento_auto"),
                                  QStringLiteral("frmos_impressao")}));
    EXPECT_TRUE(free->osFinalizada());
    EXPECT_EQ(rows(QStringLiteral("select st, meio_dinheiro, meio_crediario, combustivel from "
                                  "c000051 where codigo = '000605'")),
              QStringList{QStringLiteral("4|0|0|DIESEL")});
    // Counts cannot be negative, so a sum of 0 means that the cash table and the receivables are
    // both empty.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000044")).toInt()
                  + value(QStringLiteral("select count(*) from c000049")).toInt(),
              0);
}

TEST_F(AutoOrderTest, AFailedClosingWritesNothingPrintsNothingAndKeepsTheOrder)
{
    // The database refuses the second instalment, after the cash row and the first one.
    ASSERT_TRUE(m_modulo->Conexao.isFirebird());
    // The exception must exist before the trigger that raises it can be created.
    sql(QStringLiteral("create exception RECUSA_PARCELA_AUTO 'parcela recusada'"));
    // Only the code 000607s02 is refused, so the cash row and the first instalment are inserted
    // before the failure. Finding neither afterwards shows that the whole closing was rolled back.
    sql(QStringLiteral("create trigger RECUSA_PARCELA_AUTO_BI for c000049 before insert as "
                       "begin if (new.codigo = '000607s02') then exception RECUSA_PARCELA_AUTO; "
                       "end"));
    storeOrder(QStringLiteral("000607"), 3, OsWorkingSet::executando());
    auto w = storedOrder(QStringLiteral("000607"));
    w->escolherSituacao(OsWorkingSet::fechada());
    onModal = [this](QDialog &window) {
        if (auto *closing = qobject_cast<kd::serviceorders::Tfrmos_fechamento *>(&window)) {
            // The stored total is 50, all of it on credit, so the amounts match and the closing
            // gets as far as writing.
            typeAmount(*closing, "rcrediario", QStringLiteral("50"));
            // This Ok answers the failure message. It comes up while confirmar() is still running,
            // after the plan window has done its part.
            m_script.answer(Button::Ok);
            closing->confirmar();
        } else if (auto *plan = qobject_cast<kd::serviceorders::Tfrmos_contasreceber *>(&window)) {
            plan->gerarParcelas(2);
            plan->confirmar();
        }
    };
    w->gravar();
    // No print window follows, because printing waits for a commit that did not happen.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmos_fechamento_auto"),
                                  QStringLiteral("frmos_contasreceber_auto")}));
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              kd::serviceorders::Tfrmos_fechamento::autoFailureText());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    EXPECT_FALSE(w->osFinalizada());
    EXPECT_EQ(rows(QStringLiteral("select st from c000051 where codigo = '000607'")),
              QStringList{QStringLiteral("3")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000044")).toInt()
                  + value(QStringLiteral("select count(*) from c000049")).toInt(),
              0);
}

// "F9 | Incluir", Insert on the parts and a double click on them each add the part chosen
// with the quantity typed; the stock moves when the order is closed.
TEST_F(AutoOrderTest, EachWayOfAddingAPartAddsItAndTheClosingMovesItsStock)
{
    // One way of adding a part: the name appears in a failure's trace, and add performs the
    // gesture on the form it is given.
    struct Way
    {
        const char *name;
        std::function<void(TfrmOS_Auto &)> add;
    };
    // Button, F9, Insert and double click must all lead to the same result. The double click is
    // emitted as a signal, since the grid holds no part yet and there is no cell to click.
    const Way ways[] = {
        {"F9 | Incluir",
         [](TfrmOS_Auto &w) { QTest::mouseClick(w.bincluir_produto(), Qt::LeftButton); }},
        {"F9", [](TfrmOS_Auto &w) { QTest::keyClick(w.gridproduto(), Qt::Key_F9); }},
        {"Insert", [](TfrmOS_Auto &w) { QTest::keyClick(w.gridproduto(), Qt::Key_Insert); }},
        {"double click", [](TfrmOS_Auto &w) { emit w.gridproduto()->cellDoubleClicked(0, 0); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // The position in the array gives each round its own order code, from 000610 to 000613.
        const QString code = QStringLiteral("00061") + QString::number(&way - ways);
        // Built without newOrder() because the customer must be missing at first.
        auto set = std::make_unique<OsWorkingSet>(
            OsWorkingSet::include(code, kd::testing::kOsDate));
        set->setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
        kd::serviceorders::OsAutoServices services{*m_modulo};
        // The look-up of parts answers at once with part 000010, so each gesture goes straight on
        // to the quantity.
        services.pickProduct = [](QWidget *) { return QStringLiteral("000010"); };
        services.runModal = [](QDialog &) { return 0; };
        TfrmOS_Auto w(services, std::move(set));
        w.prepare();
        w.show();
        // Keys and focus need a window that is really on display, so the round waits until this
        // one is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.pages()->setCurrentIndex(TfrmOS_Auto::Produtos);
        // No customer yet: nothing is added.
        EXPECT_FALSE(w.bincluir_produto()->isEnabled());
        way.add(w);
        EXPECT_TRUE(w.workingSet().products().isEmpty());
        // The customer is written directly into the working set. Leaving the page and entering it
        // again gives the form the occasion to look at the customer anew, and the button is
        // expected to be enabled only after that.
        w.pages()->setCurrentIndex(TfrmOS_Auto::Laudo);
        w.workingSet().setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
        w.pages()->setCurrentIndex(TfrmOS_Auto::Produtos);
        ASSERT_TRUE(w.bincluir_produto()->isEnabled());
        w.gridproduto()->setFocus();
        m_script.answerText(QStringLiteral("2"));
        way.add(w);
        ASSERT_EQ(w.workingSet().products().size(), 1);
        EXPECT_EQ(w.gridproduto()->item(0, 1)->text(), QStringLiteral("FILTRO DE AR"));
        // Two units at 25 each make 50.
        EXPECT_DOUBLE_EQ(w.workingSet().money(QStringLiteral("PRODUTO_TOTAL")), 50.0);
        EXPECT_EQ(m_script.calls().last().text, kd::serviceorders::quantityPrompt());
        // F11 on the parts takes the line out after its question.
        m_script.answer(Button::Yes);
        // F11 works on the current line, so the only line is selected first. Removing it must
        // bring the parts total back to 0 as well.
        w.gridproduto()->setCurrentCell(0, 0);
        QTest::keyClick(w.gridproduto(), Qt::Key_F11);
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral("Confirma a exclusão do registro?"));
        EXPECT_TRUE(w.workingSet().products().isEmpty());
        EXPECT_DOUBLE_EQ(w.workingSet().money(QStringLiteral("PRODUTO_TOTAL")), 0.0);
        w.hide();
    }

    // Closed: the part leaves the stock once.
    auto w = newOrder(QStringLiteral("000619"));
    ASSERT_TRUE(w->incluirServico(QStringLiteral("100")));
    ASSERT_TRUE(w->workingSet().products().isEmpty());
    // Adds the line without any gesture or prompt, with the quantity 3 passed directly. The result
    // is dereferenced unchecked, so part 000010 has to exist.
    w->workingSet().addProduct(*kd::serviceorders::productLine(
        w.get(), m_modulo->Conexao, w->workingSet(), QStringLiteral("000010"), 3, {}));
    w->escolherSituacao(OsWorkingSet::fechada());
    onModal = [](QDialog &window) {
        if (auto *closing = qobject_cast<kd::serviceorders::Tfrmos_fechamento *>(&window)) {
            // One service of 100 and three parts at 25 make the 175 paid in cash.
            typeAmount(*closing, "rdinheiro", QStringLiteral("175"));
            closing->confirmar();
        }
    };
    w->gravar();
    EXPECT_TRUE(w->osFinalizada());
    // The stock was 10, and 3 units left it with the closing. The four orders of the loop were
    // never saved and took nothing. The single movement row that follows shows that the part left
    // only once.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 7);
    EXPECT_EQ(rows(QStringLiteral("select movimento, qtde from c000032 where codnota = "
                                  "'000619'")),
              QStringList{QStringLiteral("9|3")});
}

// "Sim" to "Confirma o encerramento desta O.S.?" takes the open order to the closing, which
// writes it closed into cash; leaving the closing keeps it open; "Não" saves it open.
TEST_F(AutoOrderTest, SimToTheClosingQuestionClosesTheOrderAndNaoSavesItOpen)
{
    auto w = newOrder(QStringLiteral("000620"));
    ASSERT_TRUE(w->incluirServico(QStringLiteral("100")));
    // Leaves the closing window without confirming, as a user who changes their mind would.
    onModal = [](QDialog &window) {
        if (auto *closing = qobject_cast<kd::serviceorders::Tfrmos_fechamento *>(&window))
            closing->reject();
    };
    m_script.answer(Button::Yes);
    w->gravar();
    EXPECT_EQ(m_script.calls().first().text, kd::serviceorders::closingQuestion());
    EXPECT_EQ(shown, QStringList{QStringLiteral("frmos_fechamento_auto")});
    EXPECT_FALSE(w->osFinalizada());
    EXPECT_EQ(w->workingSet().text(QStringLiteral("SITUACAO")), OsWorkingSet::aguardando());
    // The order was never stored before, so backing out of the closing leaves the table empty. The
    // working set is still open, and therefore the same form can be saved again below.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000051")).toInt(), 0);

    shown.clear();
    QString printedState;
    // The state is read at the moment the print window opens, which shows that the working set is
    // already closed by then and not only after gravar() returns.
    onModal = [&](QDialog &window) {
        if (auto *closing = qobject_cast<kd::serviceorders::Tfrmos_fechamento *>(&window)) {
            typeAmount(*closing, "rdinheiro", QStringLiteral("100"));
            closing->confirmar();
        } else {
            printedState = w->workingSet().text(QStringLiteral("SITUACAO"));
        }
    };
    m_script.answer(Button::Yes);
    w->gravar();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmos_fechamento_auto"),
                                  QStringLiteral("frmos_impressao")}));
    EXPECT_EQ(printedState, OsWorkingSet::fechada());
    EXPECT_TRUE(w->osFinalizada());
    EXPECT_EQ(rows(QStringLiteral("select st, situacao, meio_dinheiro from c000051")),
              QStringList{QStringLiteral("4|FECHADA|100")});
    EXPECT_EQ(rows(QStringLiteral("select movimento, valor from c000044")),
              QStringList{QStringLiteral("18|100")});

    // The general cash register closed: "Sim" says so and writes nothing.
    sql(QStringLiteral("update c000045 set situacao = 2 where codigo = '000099'"));
    shown.clear();
    auto closedCash = newOrder(QStringLiteral("000621"));
    // The answers are used in the order they are queued: Yes for the closing question, then Ok for
    // the message about the closed register.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    closedCash->gravar();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O caixa do sistema está fechado! Favor verificar!"));
    EXPECT_EQ(closedCash->workingSet().text(QStringLiteral("SITUACAO")),
              OsWorkingSet::aguardando());

    // Saving the order open does not need the register, so "No" still works while it is closed.
    // The print window runs the handler set above, which reads w, so w must still exist here.
    m_script.answer(Button::No);
    closedCash->gravar();
    EXPECT_EQ(shown, QStringList{QStringLiteral("frmos_impressao")});
    EXPECT_EQ(rows(QStringLiteral("select st, situacao from c000051 where codigo = '000621'")),
              QStringList{QStringLiteral("2|ABERTA - Aguardando Confirmação")});
}

// The report's date is typed by keys: "15032027" is saved with the open order and shown as
// 15/03/2027; an impossible day or a fifth digit of the year stops "Gravar" by "Data:" before
// the closing question, and nothing is written.
TEST_F(AutoOrderTest, TheReportDateIsStoredOrRefusedByItsCaption)
{
    // Numbers the orders 000630, 000631 and so on. The code keeps its six characters only while
    // the table has at most ten dates.
    int n = 0;
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // Drops the messages of the round before, so that the count of calls below covers this
        // date alone.
        m_script.clear();
        const QString code = QStringLiteral("00063%1").arg(n++);
        auto w = newOrder(code);
        auto *box = w->findChild<kd::ui::DateBox *>(QStringLiteral("edetectado_data"));
        ASSERT_NE(box, nullptr);
        kd::testing::typeInto(box, QString::fromLatin1(c.typed));
        // A null read date marks an entry the form must refuse. Exactly one message is expected,
        // so the closing question was not reached, and the text stays as typed for the user to
        // correct.
        if (c.read.isNull()) {
            m_script.answer(Button::Ok);
            w->gravar();
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Data:")));
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            // Counts all orders, not just this one, so the refused dates have to come before the
            // accepted ones in kTypedDates; an order saved earlier would make the count 1.
            EXPECT_EQ(value(QStringLiteral("select count(*) from c000051")).toInt(), 0);
            continue;
        }
        m_script.answer(Button::No);
        w->gravar();
        // Every accepted entry is expected to show this same day, so an accepted date added to the
        // table must mean 15/03/2027 too.
        EXPECT_EQ(box->text(), QStringLiteral("15/03/2027"));
        EXPECT_EQ(value(QStringLiteral("select cast(detectado_data as date) from c000051 where "
                                       "codigo = ?"),
                        {code})
                      .toDate(),
                  c.read);
    }
}

// Clicking "ESC | Cancelar" from an empty attendant asks the cancel question, not the
// employee look-up.
TEST_F(AutoOrderTest, CancelFromAnEmptyAttendantAsksOnlyTheCancelQuestion)
{
    // Neither attendant nor customer is set, unlike in newOrder(), because the empty attendant is
    // the case under test.
    auto set = std::make_unique<OsWorkingSet>(
        OsWorkingSet::include(QStringLiteral("000622"), kd::testing::kOsDate));
    auto w = form(std::move(set));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    WindowDriver driver(*w);
    auto *atendente = driver.child<QLineEdit>(QStringLiteral("eatendent"));
    // The click on the button takes the focus away from this empty field, and that is the moment
    // at which a look-up could open.
    atendente->setFocus();
    m_script.answer(Button::No);
    // A look-up opened by mistake is closed and named, so that the test ends.
    QString lookedUp;
    // The timer can fire only while events are being processed, as in the loop of a modal look-up.
    // Having w as its context, it is dropped when the form is destroyed.
    QTimer::singleShot(500, w.get(), [&lookedUp] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            lookedUp = modal->objectName();
            modal->close();
        }
    });
    QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bcancelar")), Qt::LeftButton);
    EXPECT_TRUE(lookedUp.isEmpty()) << lookedUp.toStdString();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().first().text,
              QStringLiteral("Tem certeza que deseja cancelar esta Ordem de Serviço?"));
    // Offscreen the application may have no focus widget at all, so that is accepted; focus on
    // some other widget is not.
    EXPECT_TRUE(atendente->hasFocus() || !QApplication::focusWidget());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(AutoOrderTest, AnUnknownServiceCodeSaysSoAndOffersTheServicesLookUp)
{
    QStringList opened;
    // A bare QDialog registered under the look-up's name is enough, because the runner below
    // returns without showing it.
    m_registry.add(QStringLiteral("Tfrmxloc_servico"),
                   [](QWidget *owner) -> QDialog * { return new QDialog(owner); });
    // Hands the choice over in loc_retorno1 and returns 1 both times, so only an empty code tells
    // the form that nothing was chosen.
    m_registry.setModalRunner([&](QDialog &) {
        opened << QStringLiteral("Tfrmxloc_servico");
        m_modulo->loc_retorno1 = chosen;
        return 1;
    });
    auto w = newOrder(QStringLiteral("000623"));
    WindowDriver driver(*w);
    auto *code = driver.child<QLineEdit>(QStringLiteral("enovo_servico"));
    // Both rounds use the same order, so the empty choice has to come first: it expects 0
    // services, and the second round then expects exactly 1.
    for (const QString &answer : {QString(), QStringLiteral("000100")}) {
        SCOPED_TRACE(answer.toStdString());
        chosen = answer;
        opened.clear();
        m_script.clear();
        m_script.answer(Button::Ok);
        code->setText(QStringLiteral("999"));
        QTest::keyClick(code, Qt::Key_Return);
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_EQ(m_script.calls().first().text, QStringLiteral("Serviço não encontrado!"));
        EXPECT_EQ(opened, QStringList{QStringLiteral("Tfrmxloc_servico")});
        // Nothing chosen adds nothing and keeps what was typed.
        EXPECT_EQ(w->workingSet().services().size(), answer.isEmpty() ? 0 : 1);
        // The field is emptied only once a service was added; otherwise 999 stays there to be
        // corrected.
        EXPECT_EQ(code->text(), answer.isEmpty() ? QStringLiteral("999") : QString());
    }
}

TEST_F(AutoOrderTest, TheWindowsFitTheSmallScreen)
{
    auto w = newOrder(QStringLiteral("000600"));
    // The closing window is built on the order form, so w must outlive it; being declared later,
    // closing is destroyed first.
    kd::serviceorders::Tfrmos_fechamento_auto closing(*w);
    for (QWidget *window : {static_cast<QWidget *>(w.get()), static_cast<QWidget *>(&closing)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        EXPECT_LE(window->frameGeometry().width(), 1366);
        // The frame, title bar included, may be at most 1366 wide and 768 - 40 = 728 high.
        EXPECT_LE(window->frameGeometry().height(), 768 - 40);
        // Checked besides the frame, because a window merely squeezed to this height would pass
        // the line above while its contents still ask for more.
        EXPECT_LE(window->minimumSizeHint().height(), 768 - 40);
        window->hide();
    }
}

TEST_F(AutoOrderTest, TheListOpensTheOrderItNamesOrANewOne)
{
    storeOrder(QStringLiteral("000606"), 4, OsWorkingSet::fechada());
    AutoNoAccess access;
    kd::frame::FrameServices frame{*m_modulo, access};
    kd::ui::FormRegistry forms;
    kd::serviceorders::registerAutoForms(forms, frame);
    // A plain widget plays the list: the form learns which order to open, and that it is only to
    // be viewed, from the dynamic properties of its owner.
    QWidget list;
    list.setProperty("os_codigo", QStringLiteral("000606"));
    list.setProperty("os_visualizar", true);
    // The owner is declared before the pointer, so the dialog is destroyed first. In the other
    // order a parent could delete a child that the pointer still owns.
    std::unique_ptr<QDialog> viewed(forms.create(QStringLiteral("TfrmOS_Auto"), &list));
    auto *shownOrder = qobject_cast<TfrmOS_Auto *>(viewed.get());
    ASSERT_NE(shownOrder, nullptr);
    EXPECT_EQ(shownOrder->workingSet().code(), QStringLiteral("000606"));
    EXPECT_EQ(shownOrder->workingSet().kind(), OsKind::AutoRepair);
    WindowDriver driver(*shownOrder);
    // An order opened for viewing cannot be saved, and its cancel button reads "Fechar".
    EXPECT_TRUE(driver.child<QPushButton>(QStringLiteral("bgravar"))->isHidden());
    EXPECT_EQ(driver.child<QPushButton>(QStringLiteral("bcancelar"))->text(),
              QStringLiteral("Fechar"));
    viewed.reset();

    // Without the two properties the same factory starts a new order, with a code other than that
    // of the stored one.
    QWidget including;
    std::unique_ptr<QDialog> fresh(forms.create(QStringLiteral("TfrmOS_Auto"), &including));
    // This local name hides the fixture's newOrder() for the rest of the test.
    auto *newOrder = qobject_cast<TfrmOS_Auto *>(fresh.get());
    ASSERT_NE(newOrder, nullptr);
    EXPECT_TRUE(newOrder->workingSet().isNew());
    EXPECT_NE(newOrder->workingSet().code(), QStringLiteral("000606"));
}

} // namespace
