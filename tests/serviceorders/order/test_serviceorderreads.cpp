// What the service-order forms read, without a form: the registers a code is checked
// against, a service by its description or code, a technician's name, the free serials, the
// periodic maintenance and the general cash register's day.
#include "ordertest.h"

#include "serviceorders/order/serviceorderreads.h"

#include <string>
#include <tuple>
#include <utility>

using kd::serviceorders::OsRegister;
using kd::serviceorders::ServiceOrderReads;
using kd::testing::Row;

namespace {

using ServiceOrderReadsTest = kd::testing::OrderTest;

// Looks up the same codes in different registers, so a query on the wrong table or without its
// condition gives a wrong answer. Code 000001, for example, is an employee but no customer.
TEST_F(ServiceOrderReadsTest, EachRegisterFindsACodeByItsOwnRule)
{
    kd::db::Connection &c = m_modulo->Conexao;
    // The two employees differ only in SITUACAO, 1 against 2, so that column alone decides which
    // of them is a technician.
    for (const auto &[code, name, situacao, tecnico] :
         {std::tuple{"000002", "PEDRO TECNICO", 1, 1}, std::tuple{"000003", "RITA INATIVA", 2, 1}})
        Row(QStringLiteral("c000008"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("NOME"), QString::fromLatin1(name))
            .set(QStringLiteral("SITUACAO"), situacao)
            .set(QStringLiteral("F_TECNICO"), tecnico)
            .insert(c);
    // The sector has code 000004 and the vehicle below 000005; each is also looked up in the
    // other's register and must be missing there.
    Row(QStringLiteral("c000052"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000004"))
        .set(QStringLiteral("SETOR"), QStringLiteral("BANCADA"))
        .insert(c);
    Row(QStringLiteral("c000054"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000005"))
        .set(QStringLiteral("NOME"), QStringLiteral("FIORINO"))
        .insert(c);
    // Employee ignores both SITUACAO and F_TECNICO, so the inactive 000003 is found; Technician
    // needs 1 in both.
    const struct
    {
        OsRegister which;
        const char *code;
        bool found;
    } cases[] = {
        {OsRegister::Customer, "000007", true},
        {OsRegister::Customer, "000001", false},
        // The attendant is an employee but no technician; an inactive technician is none.
        {OsRegister::Employee, "000001", true},
        {OsRegister::Employee, "000003", true},
        {OsRegister::Technician, "000001", false},
        {OsRegister::Technician, "000002", true},
        {OsRegister::Technician, "000003", false},
        {OsRegister::Sector, "000004", true},
        {OsRegister::Sector, "000005", false},
        {OsRegister::Vehicle, "000005", true},
        {OsRegister::Vehicle, "000004", false},
    };
    const ServiceOrderReads reads(c);
    for (const auto &row : cases) {
        // The register appears as the number of its enum value, which tells apart cases that share
        // a code.
        SCOPED_TRACE(std::string(row.code) + " in register " + std::to_string(int(row.which)));
        EXPECT_EQ(reads.exists(row.which, QString::fromLatin1(row.code)), row.found);
    }
}

// Adds a second service whose name differs from the fixture's REVISAO GERAL only in case, so the
// name alone is ambiguous and the code has to settle it.
TEST_F(ServiceOrderReadsTest, AServiceByNameIgnoresCaseAndSpacesAndTakesTheLowestCode)
{
    for (const auto &[code, name] :
         {std::pair{"000050", "Revisao Geral"}, std::pair{"000060", "ALINHAMENTO"}})
        Row(QStringLiteral("c000011"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("SERVICO"), QString::fromLatin1(name))
            .set(QStringLiteral("VALOR"), 80.0)
            .insert(m_modulo->Conexao);
    const ServiceOrderReads reads(m_modulo->Conexao);
    // Once trimmed and compared without case, the text matches both 000050 and 000100, and the
    // lower code is returned.
    EXPECT_EQ(reads.serviceCodeByName(QStringLiteral("  REVISAO geral ")),
              std::optional<QString>(QStringLiteral("000050")));
    // The whole name must match; the beginning of one finds nothing.
    EXPECT_EQ(reads.serviceCodeByName(QStringLiteral("REVISAO")), std::nullopt);
    const QStringList names = reads.serviceNames();
    // Two added and one from the fixture: names that differ only in case are both kept.
    ASSERT_EQ(names.size(), 3);
    // Sorted by name: in code order 000050, Revisao Geral, would come first.
    EXPECT_EQ(names.first(), QStringLiteral("ALINHAMENTO"));
}

// A service read by code comes back as a line ready to add to an order, with the register's price
// and with technician and complement still empty.
TEST_F(ServiceOrderReadsTest, AServiceByCodeIsANewRowAndATechnicianMustBeActive)
{
    kd::db::Connection &c = m_modulo->Conexao;
    const ServiceOrderReads reads(c);
    const std::optional<kd::serviceorders::OsService> service = reads.service(
        QStringLiteral("000100"));
    ASSERT_TRUE(service);
    EXPECT_EQ(service->codservico, QStringLiteral("000100"));
    EXPECT_EQ(service->servico, QStringLiteral("REVISAO GERAL"));
    EXPECT_DOUBLE_EQ(service->valor, 100.0);
    EXPECT_TRUE(service->codtecnico.isEmpty() && service->complemento.isEmpty());
    // An unknown code gives an empty optional rather than a blank service.
    EXPECT_FALSE(reads.service(QStringLiteral("000101")));

    for (const auto &[code, name, situacao, tecnico] :
         {std::tuple{"000002", "PEDRO TECNICO", 1, 1}, std::tuple{"000003", "RITA INATIVA", 2, 1}})
        Row(QStringLiteral("c000008"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("NOME"), QString::fromLatin1(name))
            .set(QStringLiteral("SITUACAO"), situacao)
            .set(QStringLiteral("F_TECNICO"), tecnico)
            .insert(c);
    // The attendant is active but no technician.
    const std::pair<const char *, const char *> names[] = {
        {"000002", "PEDRO TECNICO"}, {"000003", ""}, {"000001", ""}, {"000009", ""}};
    for (const auto &[code, name] : names)
        EXPECT_EQ(reads.technicianName(QString::fromLatin1(code)), QString::fromLatin1(name))
            << code;
}

// One reads object answers all three questions, so it must query the table each time and not
// remember the first answer.
TEST_F(ServiceOrderReadsTest, TheGeneralCashDayIsKnownOnlyWhileItIsOpen)
{
    const ServiceOrderReads reads(m_modulo->Conexao);
    // The day is returned as midnight, the value the fixture stored.
    EXPECT_EQ(reads.openGeneralCashDay(), std::optional(kd::testing::kCashDay.startOfDay()));
    // The row keeps its date when closed, so it is SITUACAO that decides; 1 is open.
    sql(QStringLiteral("update c000045 set situacao = 2 where codigo = '000099'"));
    EXPECT_EQ(reads.openGeneralCashDay(), std::nullopt);
    // A missing row gives the same answer as a closed cash, not an error.
    sql(QStringLiteral("delete from c000045 where codigo = '000099'"));
    EXPECT_EQ(reads.openGeneralCashDay(), std::nullopt);
}

TEST_F(ServiceOrderReadsTest, OnlyTheSerialsStillInStockAreFreeInCodeOrder)
{
    // Beside the fixture's free SN-777, one serial is free and one is in state 2, the state a sold
    // serial has.
    for (const auto &[code, serial, situacao] :
         {std::tuple{"000003", "SN-900", 1}, std::tuple{"000002", "SN-800", 2}})
        Row(QStringLiteral("c000022"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000020"))
            .set(QStringLiteral("SERIAL"), QString::fromLatin1(serial))
            .set(QStringLiteral("SITUACAO"), situacao)
            .set(QStringLiteral("PRECOVENDA"), 0)
            .insert(m_modulo->Conexao);
    const ServiceOrderReads reads(m_modulo->Conexao);
    QStringList serials;
    for (const QVariantMap &row : reads.freeSerials(QStringLiteral("000020")))
        serials << row.value(QStringLiteral("SERIAL")).toString();
    // SN-800 is left out, and the others follow their codes, 000001 before 000003.
    EXPECT_EQ(serials, (QStringList{QStringLiteral("SN-777"), QStringLiteral("SN-900")}));
    // A product without serials gives an empty list.
    EXPECT_TRUE(reads.freeSerials(QStringLiteral("000010")).isEmpty());
    const std::optional<QVariantMap> product = reads.product(QStringLiteral("000020"));
    ASSERT_TRUE(product);
    // This flag marks a product as sold by serial; it is read from the product's own row, not from
    // the existence of serials.
    EXPECT_EQ(product->value(QStringLiteral("USA_SERIAL")).toInt(), 1);
    // The code 000099 belongs to the general cash, and it is not found among the products.
    EXPECT_EQ(reads.product(QStringLiteral("000099")), std::nullopt);
}

// Stores one maintenance of 90 days and then changes one part of the key at a time, so a query
// that ignored customer, brand, model or serial would fail in exactly one case.
TEST_F(ServiceOrderReadsTest, APeriodicMaintenanceIsTheCustomersOwnEquipmentOnly)
{
    Row(QStringLiteral("servicos_periodicos"))
        .set(QStringLiteral("ID"), 1)
        .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
        .set(QStringLiteral("MARCA"), QStringLiteral("BOSCH"))
        .set(QStringLiteral("MODELO"), QStringLiteral("GSB 13"))
        .set(QStringLiteral("SERIE"), QStringLiteral("X1"))
        .set(QStringLiteral("PERIODO"), 90)
        .insert(m_modulo->Conexao);
    const struct
    {
        const char *customer, *brand, *model, *serial;
        // Empty when nothing matches, which keeps no maintenance apart from a period of 0 days.
        std::optional<int> days;
    } cases[] = {
        {"000007", "BOSCH", "GSB 13", "X1", 90},
        {"000008", "BOSCH", "GSB 13", "X1", std::nullopt},
        {"000007", "MAKITA", "GSB 13", "X1", std::nullopt},
        {"000007", "BOSCH", "GSB 14", "X1", std::nullopt},
        {"000007", "BOSCH", "GSB 13", "X2", std::nullopt},
    };
    const ServiceOrderReads reads(m_modulo->Conexao);
    for (const auto &c : cases) {
        // Joins the four key parts, since the cases differ from the first in one part only.
        SCOPED_TRACE(std::string(c.customer) + c.brand + c.model + c.serial);
        EXPECT_EQ(reads.periodicDays(QString::fromLatin1(c.customer), QString::fromLatin1(c.brand),
                                     QString::fromLatin1(c.model), QString::fromLatin1(c.serial)),
                  c.days);
    }
}

} // namespace
