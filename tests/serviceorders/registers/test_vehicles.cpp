/*
 * Exercises the vehicle register and the customers' vehicle register, which keep their rows in
 * c000054 and c000063 but draw their codes from one counter, together with the searches that
 * belong to them. The fixture seeds no vehicles, so a test adds the rows it needs or creates them
 * through the windows. Message boxes are answered from m_script, queued before the save that
 * raises them, and a search leaves its choice in the loc_retorno fields of m_modulo.
 */
#include "serviceorders/registers/tfrmcliente_veiculo.h"
#include "serviceorders/registers/tfrmveiculo.h"
#include "serviceorders/registers/tfrmxloc_cliente_veiculo.h"
#include "serviceorders/registers/tfrmxloc_veiculo.h"

#include "platform/db/dataset.h"
#include "platform/ui/codefield.h"
#include "support/rows.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QLineEdit>

using kd::dialogs::Button;
using kd::serviceorders::Tfrmcliente_veiculo;
using kd::serviceorders::Tfrmveiculo;
using kd::serviceorders::Tfrmxloc_cliente_veiculo;
using kd::serviceorders::Tfrmxloc_veiculo;
using kd::testing::Row;
using kd::testing::WindowDriver;

namespace {

class VehiclesTest : public kd::testing::WorkstationTest
{
protected:
    // Inserts straight into the vehicle table with a code given by the caller, so the shared
    // counter plays no part in these rows.
    void addVehicle(const QString &code, const QString &name, const QString &plate)
    {
        Row(QStringLiteral("c000054"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("NOME"), name)
            .set(QStringLiteral("PLACA"), plate)
            .insert(m_modulo->Conexao);
    }
};

} // namespace

TEST_F(VehiclesTest, AVehicleAndACustomerVehicleTakeConsecutiveCodesOfOneCounter)
{
    // Just the one counter, 000054, is set, and it serves both registers: the vehicle takes 000030
    // and the customer's vehicle 000031, although they are saved in different tables.
    setCounter(QStringLiteral("000054"), QStringLiteral("VEICULOS"), 30);
    Tfrmveiculo vehicles(*m_modulo, *m_services);
    vehicles.start();
    WindowDriver driver(vehicles, &m_script);
    vehicles.incluir();
    driver.type(QStringLiteral("enome"), QStringLiteral("fiorino"));
    vehicles.gravar();
    ASSERT_FALSE(vehicles.isEditing());
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Veiculo"), 1), 1);

    Tfrmcliente_veiculo customers(*m_modulo, *m_services);
    customers.start();
    WindowDriver customerDriver(customers, &m_script);
    customers.incluir();
    customerDriver.type(QStringLiteral("eveiculo"), QStringLiteral("gol 1.0"));
    customers.gravar();
    ASSERT_FALSE(customers.isEditing());

    EXPECT_EQ(
        value(QStringLiteral("select codigo from c000054 where nome = 'FIORINO'")).toString(),
        QStringLiteral("000030"));
    EXPECT_EQ(
        value(QStringLiteral("select codigo from c000063 where veiculo = 'GOL 1.0'")).toString(),
        QStringLiteral("000031"));

    // A cancelled inclusion leaves its code unused.
    vehicles.incluir();
    // The cancelled inclusion had taken 000032 and does not give it back, so the customer register
    // goes on to 000033. The service register behaves differently: there a cancelled code is
    // returned if no later one has been taken.
    vehicles.cancelar();
    customers.incluir();
    EXPECT_EQ(customers.dataset().field(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000033"));
    customers.cancelar();
}

TEST_F(VehiclesTest, ASaveWithoutDescriptionIsRefusedInEachRegister)
{
    Tfrmveiculo vehicles(*m_modulo, *m_services);
    vehicles.start();
    vehicles.incluir();
    // The refusal is a message box raised inside gravar(), so its answer has to be waiting.
    m_script.answer(Button::Ok);
    vehicles.gravar();
    EXPECT_TRUE(vehicles.isEditing());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Favor informar um nome válido para este veículo!"));
    vehicles.cancelar();

    Tfrmcliente_veiculo customers(*m_modulo, *m_services);
    customers.start();
    customers.incluir();
    m_script.answer(Button::Ok);
    customers.gravar();
    EXPECT_TRUE(customers.isEditing());
    EXPECT_EQ(m_script.calls().last().text, Tfrmcliente_veiculo::invalidNameText());
    customers.cancelar();
    // The two counts are added so that one check covers both tables: neither refused save may have
    // left a row.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000054")).toInt()
                  + value(QStringLiteral("select count(*) from c000063")).toInt(),
              0);
}

TEST_F(VehiclesTest, ThePlateSearchFromTheBeginningListsOnlyPlatesBeginningWithTheText)
{
    addVehicle(QStringLiteral("000001"), QStringLiteral("HILUX"), QStringLiteral("ABC1234"));
    addVehicle(QStringLiteral("000002"), QStringLiteral("STRADA"), QStringLiteral("XAB9876"));
    addVehicle(QStringLiteral("000003"), QStringLiteral("SAVEIRO"), QStringLiteral("ABD5555"));
    Tfrmxloc_veiculo look(*m_modulo);
    look.prepare();
    // With no text typed this search lists every vehicle, where the service search shows none.
    EXPECT_EQ(look.query().recordCount(), 3);
    // The search starts on another column and on "PARTE", so it takes two steps to reach the plate
    // and one to switch to the beginning of the text.
    look.nextSearchColumn();
    look.nextSearchColumn(); // "PLACA"
    look.nextReference();    // "PARTE" -> "INÍCIO"
    // Typed in lower case, yet it matches plates in capitals. XAB9876 contains AB but does not
    // begin with it, so it separates this search from one by part.
    look.searchEdit()->setText(QStringLiteral("ab"));
    look.search();
    QStringList plates;
    for (look.query().first(); !look.query().eof(); look.query().next())
        plates << look.query().field(QStringLiteral("PLACA")).asString();
    EXPECT_EQ(plates, (QStringList{QStringLiteral("ABC1234"), QStringLiteral("ABD5555")}));

    // The loop has run to the end of the result, so the cursor is put back on the first row before
    // that row is chosen. The third result of this search is the plate.
    look.query().first();
    look.chooseCurrent();
    EXPECT_EQ(m_modulo->loc_retorno3, QStringLiteral("ABC1234"));
}

TEST_F(VehiclesTest, EscFromTheSearchTextLeavesTheRegisterWhereItWas)
{
    addVehicle(QStringLiteral("000001"), QStringLiteral("HILUX"), QStringLiteral("ABC1234"));
    Row(QStringLiteral("c000063"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000009"))
        .set(QStringLiteral("VEICULO"), QStringLiteral("CIVIC"))
        .insert(m_modulo->Conexao);
    // The field starts with the code of a vehicle that exists, so finding it empty afterwards
    // shows that escape() cleared it and did not return the row the search was standing on.
    m_modulo->loc_retorno1 = QStringLiteral("000001");
    Tfrmxloc_veiculo look(*m_modulo);
    look.prepare();
    look.escape();
    EXPECT_EQ(m_modulo->loc_retorno1, QString());

    m_modulo->loc_retorno1 = QStringLiteral("000009");
    Tfrmxloc_cliente_veiculo customerLook(*m_modulo);
    customerLook.prepare();
    // The search does have a row to offer, so the empty result after escape() is not due to an
    // empty list.
    EXPECT_EQ(customerLook.query().recordCount(), 1);
    customerLook.escape();
    EXPECT_EQ(m_modulo->loc_retorno1, QString());
}

TEST_F(VehiclesTest, AnEmptyCustomerCodeGoesToTheLookUpButtonWithoutSearching)
{
    Tfrmcliente_veiculo customers(*m_modulo, *m_services);
    customers.start();
    // The window is shown and activated because leaving the customer field is meant to move the
    // focus on, which a hidden window cannot show.
    customers.show();
    customers.activateWindow();
    customers.incluir();
    customers.ecodcliente()->setText(QString());
    // Called by hand, as setText() moves no focus. The empty code is stored as six zeros, and the
    // absence of recorded calls shows that no message was raised about a customer not found.
    customers.ecodcliente()->leave();
    EXPECT_EQ(customers.dataset().field(QStringLiteral("CODCLIENTE")).asString(),
              QStringLiteral("000000"));
    EXPECT_TRUE(m_script.calls().isEmpty());
    customers.cancelar();
}
