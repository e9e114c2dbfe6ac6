/*
 * Sets up the invoice list's tests: it fills the shop's tables, writes sample invoices and opens
 * the list window on them. The workstation base supplies the connection, the scratch folder, the
 * form registry and the dialog script. A test writes its invoices first, then opens the window,
 * because the window reads the tables when it opens. The members a test can change, the log-in
 * answer and the deletion hook, reach the window through the services that open() builds.
 */
#pragma once

// A shop with one branch in SP, two customers and a product with a grid cell and a serial;
// invoices are written straight into the tables as the entry form leaves them.

#include "frame/datamodule.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "support/documentrows.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QDate>
#include <QFile>

#include <memory>

namespace kd::testing {

class InvoiceListTest : public WorkstationTest
{
protected:
    // The base set-up goes first because every row below is written through m_modulo's connection.
    void SetUp() override
    {
        WorkstationTest::SetUp();
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA SP"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .insert(m_modulo->Conexao);
        for (const auto &[code, name] :
             {std::pair{"000001", "JOSE DA SILVA"}, std::pair{"000002", "MARIA RIO"}})
            Row(QStringLiteral("C000007"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("NOME"), QString::fromLatin1(name))
                .set(QStringLiteral("SITUACAO"), 1)
                .insert(m_modulo->Conexao);
        product(QStringLiteral("000030"), QStringLiteral("CAMISA")).insert(m_modulo->Conexao);
        sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, ESTOQUE) values "
                           "('000100', '000030', 8)"));
        // The serial starts as sold (SITUACAO 2) with customer, sale, price and date filled in, so
        // that a test can see a deletion turn it back to 1 and clear those fields.
        sql(QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, "
                           "CODCLIENTE, CLIENTE, CODVENDA, PRECOVENDA, DATAVENDA) values "
                           "('000200', '000030', 'SN-1', 2, '000001', 'JOSE', '000009', 50, "
                           "current_timestamp)"));
    }

    // An invoice of customer 000001 and its item (grid cell 000100, serial SN-1, movement
    // of its own), one receivable and one duplicate.
    void invoice(const QString &codigo, const QString &numero, const QDate &data, double total,
                 int situacao = 1, int nfeState = 3,
                 const QString &movimento = QStringLiteral("S"))
    {
        // The row codes are built from the last five digits of `codigo`: 000001 gives M00001,
        // I00001, R00001 and D00001. Invoices in one test therefore need codes that differ in
        // those digits. Writing the movement does not touch the grid cell, whose stock stays at 8.
        movement(QStringLiteral("M") + codigo.right(5), QStringLiteral("000030"), 2, 2)
            .insert(m_modulo->Conexao);
        InvoiceRows(m_modulo->Conexao, codigo)
            .number(numero)
            .dated(data)
            .customer(QStringLiteral("000001"))
            .total(total)
            .set(QStringLiteral("SITUACAO"), situacao)
            .nfeState(nfeState)
            .set(QStringLiteral("MOVIMENTO"), movimento)
            .set(QStringLiteral("CODFILIAL"), QStringLiteral("000001"))
            .set(QStringLiteral("BAIXA_ESTOQUE"), QStringLiteral("S"))
            .set(QStringLiteral("NFE_XML"), xmlPath(codigo))
            .set(QStringLiteral("INDPRES"), 1)
            .item(QStringLiteral("000030"), 2.0, 0)
            .itemSet(QStringLiteral("CODIGO"), QStringLiteral("I") + codigo.right(5))
            .itemSet(QStringLiteral("CODGRADE"), QStringLiteral("000100"))
            .itemSet(QStringLiteral("SERIAL"), QStringLiteral("SN-1"))
            .itemSet(QStringLiteral("CODLANCAMENTO"), QStringLiteral("M") + codigo.right(5))
            .insert();
        // The receivable points to its invoice by CODVENDA with the prefix NF, such as NF000001,
        // while the duplicate below holds the bare code in COD_NOTA.
        instalment(QStringLiteral("R") + codigo.right(5), QStringLiteral("000001"), total)
            .set(QStringLiteral("CODVENDA"), QStringLiteral("NF") + codigo)
            .insert(m_modulo->Conexao);
        sql(QStringLiteral("insert into c000117 (CODIGO, COD_NOTA, VALOR) values (?, ?, ?)"),
            {QStringLiteral("D") + codigo.right(5), codigo, total});
        // A real file stands at the path stored in NFE_XML, so that a test can tell whether a
        // deletion removed it or left it.
        QFile xml(xmlPath(codigo));
        if (xml.open(QIODevice::WriteOnly))
            xml.write("<nfeProc/>");
    }

    QString xmlPath(const QString &codigo) const
    {
        return m_folder.filePath(codigo + QStringLiteral("-nfe.xml"));
    }

    // The log-in lambda reads m_login when the window asks, so a test may change it later. The
    // hook is handed over here and has to be set before this call.
    std::unique_ptr<invoicing::Tfrmnotafiscal_menu> open()
    {
        invoicing::InvoiceListServices services(*m_modulo, &m_forms);
        services.autentica = [this](const QString &, int) { return m_login; };
        services.deletionHook = m_hook;
        auto window = std::make_unique<invoicing::Tfrmnotafiscal_menu>(services);
        window->show();
        return window;
    }

    // Gives the value the statement selects as an integer, not the number of rows it returned, so
    // callers pass a select count(*).
    int rows(const QString &statement, const QVariantList &params = {})
    {
        return value(statement, params).toInt();
    }

    // With false, the log-in is refused and a deletion ends in "Acesso não permitido!".
    bool m_login = true;
    // Gets the name of each deletion step; a test throws from it to make the deletion fail at that
    // step. Empty by default.
    invoicing::InvoiceDeletion::StepHook m_hook;
};

} // namespace kd::testing
