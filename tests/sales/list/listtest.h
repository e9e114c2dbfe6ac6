/*
 * Builds the database rows and sample sales that the tests of stored sales start from. SetUp adds
 * registers, products and stock units on top of what ClosingTest prepares. A test then composes a
 * descriptor from header and line, or takes serialAndCellSale, stores it with write and hands
 * listServices to the code it exercises. balance and counterRows read the outcome back from the
 * database. The codes tie the parts together: the units created in SetUp are the ones
 * serialAndCellSale refers to, so a change to one needs the same change in the other.
 */
#pragma once

// A workstation with an open register and the general cash, a customer, a seller, a serial
// product and a grid product, and sales closed by the real sale writer, for the sales list,
// its cancellation and its reprints.

#include "../closingtest.h"

#include "sales/counter/reservations.h"
#include "sales/list/saleslistservices.h"

namespace kd::testing {

class ListTest : public ClosingTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use the database and
        // m_modulo.
        ClosingTest::SetUp();
        // Matching on CODIGO lets this run whether or not register '000099' exists already: a
        // present row is updated, a missing one is inserted.
        sql(QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                           "values ('000099', 'CAIXA GERAL', ?, 1) matching (CODIGO)"),
            {QDate(2026, 12, 17).startOfDay()});
        // The closing pair of figures tells the products apart: 0, 1 goes with the one sold by
        // serial number, 1, 0 with the one sold by grid cell.
        addProduct({QStringLiteral("000040"), QStringLiteral("CELULAR X"), QStringLiteral("7895"),
                    60.0, 10.0, 0, 1});
        addProduct({QStringLiteral("000041"), QStringLiteral("CAMISETA"), QStringLiteral("7896"),
                    40.0, 10.0, 1, 0});
        addSerial(QStringLiteral("000501"), QStringLiteral("000040"), QStringLiteral("SN-1"));
        addCell(QStringLiteral("000601"), QStringLiteral("000041"), QStringLiteral("7896001"),
                QStringLiteral("M"), 5.0);
        m_modulo->codigo_usuario = QStringLiteral("000001");
        // The balance follows the movements from the stock the products start with.
        sql(QStringLiteral("update c000100 set ESTOQUE_INICIAL = ESTOQUE_ATUAL"));
    }

    // The services hold a reference to m_forms and a lambda that captures this, so they must not
    // be used after the fixture is gone.
    sales::SalesListServices listServices()
    {
        sales::SalesListServices s(*m_modulo);
        s.autentica = m_counter->autentica;
        s.userLog = [this](const QString &text, int kind) { m_userLog->logUC(text, kind); };
        s.forms = &m_forms;
        // A fixed time keeps whatever is derived from the clock the same from run to run.
        s.clock = [] { return QTime(10, 30, 15); };
        return s;
    }

    // Fills the header alone; the caller still has to add items and payments before writing.
    sales::SaleDescriptor header(const QString &code = QStringLiteral("000777"))
    {
        sales::SaleDescriptor sale;
        sale.header.saleCode = code;
        sale.header.saleDate = QDate(2026, 12, 17);
        sale.header.moment = QDateTime(sale.header.saleDate, QTime(10, 30));
        sale.header.customer = QStringLiteral("000001");
        sale.header.customerName = QStringLiteral("JOSE DA SILVA");
        sale.header.seller = QStringLiteral("000005");
        sale.header.sellerName = QStringLiteral("ANA VENDAS");
        sale.header.saleCash = QStringLiteral("000001");
        return sale;
    }

    static sales::SaleLine line(const char *product, const char *name, double qtde,
                                double unitario, int tipo = sales::Plain)
    {
        sales::SaleLine l;
        l.codproduto = QString::fromLatin1(product);
        l.produto = QString::fromLatin1(name);
        l.numeracao = QStringLiteral("UN");
        l.qtde = qtde;
        l.unitario = unitario;
        // No rounding happens here, so pick figures that give whole cents, such as 2 x 12.5 =
        // 25.00.
        l.total = qtde * unitario;
        l.tipo = tipo;
        l.cst = QStringLiteral("000");
        l.piscofins = QStringLiteral("N");
        return l;
    }

    // 30.00 cash + 70.00 credit card in two parts: the serial "SN-1" at 60.00 and a shirt of
    // the cell "000601" at 40.00, both reserved as the sale form reserves them.
    sales::SaleDescriptor serialAndCellSale()
    {
        sales::SaleDescriptor sale = header();
        sales::PaymentSplit &p = sale.payments;
        p.subtotal = p.total = 100.0;
        p.dinheiro = 30.0;
        p.cartaocred = 70.0;
        sale.registerCards = true;
        sale.credit = {QStringLiteral("000007"), 2};
        sales::SaleLine serial = line("000040", "CELULAR X", 1, 60.0, sales::SerialSale);
        serial.item = QStringLiteral("001");
        serial.serial = QStringLiteral("SN-1");
        serial.codgrade = QStringLiteral("000501");
        serial.unit = sales::ReservedUnit::Serial;
        sales::SaleLine cell = line("000041", "CAMISETA", 1, 40.0, sales::GridSale);
        cell.item = QStringLiteral("002");
        cell.serial = QStringLiteral("M");
        cell.codgrade = QStringLiteral("000601");
        cell.unit = sales::ReservedUnit::Cell;
        sale.items << serial << cell;
        // The units are reserved here, on the shared connection and before the sale is written, so
        // merely building this descriptor already acts on the stock rows.
        sales::Reservations units(m_modulo->Conexao);
        units.sellSerial(QStringLiteral("000501"),
                         {QStringLiteral("JOSE DA SILVA"), QStringLiteral("000001"),
                          QDate(2026, 12, 17), QStringLiteral("000777"), 60.0});
        units.takeFromCell(QStringLiteral("000601"), 1.0);
        return sale;
    }

    void write(const sales::SaleDescriptor &sale)
    {
        sales::SaleWriter writer(*m_modulo);
        writer.write(sale);
    }

    double balance(const char *product)
    {
        return value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = ?"),
                     {QString::fromLatin1(product)})
            .toDouble();
    }

    // The counter-rows of the cancellation as "kind entrada saida valor register date".
    std::string counterRows()
    {
        // The casts fix two decimals and drop the time of day, so rows compare as plain text. A
        // null ENTRADA or SAIDA reads as zero, and CODIGO order makes the sequence predictable.
        return rows(QStringLiteral(
            "select MOVIMENTO, cast(coalesce(ENTRADA, 0) as numeric(15,2)), "
            "cast(coalesce(SAIDA, 0) as numeric(15,2)), cast(VALOR as numeric(15,2)), CODCAIXA, "
            "cast(DATA as date), CODCONTA from c000044 where HISTORICO starting with "
            "'CANCELAMENTO' order by CODIGO"));
    }
};

} // namespace kd::testing
