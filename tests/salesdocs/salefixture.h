/*
 * Builds fixed sample data for the printout tests and checks printed bytes against stored golden
 * files. walkInSale fills a whole print context with the help of saleItem and issuer, and
 * everyKindSale starts from that result and overwrites what differs, so a change to the first sale
 * can also reach the second. Sale totals are entered by hand and have to be kept in step with the
 * items. expectGolden names its artifact folder after the running test, so it belongs inside a
 * test body.
 */
#pragma once

// Sales as the closing hands them to the printouts, and what the tests compare them with.

#include "salesdocs/printing/salecontext.h"

#include "support/golden.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, which is why it stands in the
// global namespace beside QString. With it a failed comparison shows quoted text instead of a list
// of characters.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kd::testing {

inline salesdocs::SaleItem saleItem(int n, const QString &codigo, const QString &produto,
                                    double qtde, double unitario, const QString &serial = {})
{
    salesdocs::SaleItem i;
    // Pads the number with zeros to three digits, so 1 becomes "001"; a number above 999 would
    // come out longer, not cut.
    i.item = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    i.codproduto = codigo;
    i.produto = produto;
    i.serial = serial;
    i.qtde = qtde;
    i.numeracao = QStringLiteral("UN");
    i.unitario = unitario;
    i.total = qtde * unitario;
    return i;
}

inline salesdocs::SaleIssuer issuer()
{
    salesdocs::SaleIssuer e;
    e.nome = QStringLiteral("LOJA MODELO COMERCIO LTDA");
    e.fantasia = QStringLiteral("LOJA MODELO");
    e.endereco = QStringLiteral(u"RUA DAS FLORES, 100");
    e.cidade = QStringLiteral("SAO PAULO/SP");
    e.cep = QStringLiteral("01001-000");
    e.telefone = QStringLiteral("(11) 3333-4444");
    e.cnpj = QStringLiteral("11.222.333/0001-81");
    return e;
}

// The walk-in sale "000123": MARIA picks up two items paid with 50,00 in cash.
inline salesdocs::SalePrintContext walkInSale()
{
    salesdocs::SalePrintContext v;
    v.vendaCodigo = QStringLiteral("000123");
    v.vendaData = QStringLiteral("05/03/2022");
    v.vendedorNome = QStringLiteral("JOSE CARLOS");
    v.clienteCodigo = QStringLiteral("999999");
    v.clienteNome = QStringLiteral("CONSUMIDOR FINAL");
    v.retirado = QStringLiteral("MARIA");
    v.cliente.codigo = QStringLiteral("999999");
    v.cliente.nome = QStringLiteral("CONSUMIDOR FINAL");
    v.cliente.cidade = QStringLiteral("SAO PAULO");
    v.cliente.uf = QStringLiteral("SP");
    // 2 x 15 plus 1 x 20 gives the 50 that itensTotal, the cash amount and the totals below
    // repeat.
    v.itens = {saleItem(1, QStringLiteral("000010"), QStringLiteral(u"CAMISETA ALGODÃO"), 2, 15),
               saleItem(2, QStringLiteral("000011"), QStringLiteral(u"BONÉ AZUL"), 1, 20)};
    v.itensTotal = 50;
    v.fechamento.rdinheiro = 50;
    v.fechamento.rtotal = 50;
    v.venda.found = true;
    v.venda.codigo = v.vendaCodigo;
    v.venda.data = QDate(2022, 3, 5);
    v.venda.cliente = v.cliente.nome;
    v.venda.vendedor = v.vendedorNome;
    v.venda.subtotal = 50;
    v.venda.total = 50;
    v.venda.meio_dinheiro = 50;
    v.emitente = issuer();
    v.bobinaSubirPapel = 2;
    v.horaImpressao = QTime(14, 35, 10);
    return v;
}

// A registered customer's sale paid with every kind, store credit in three instalments.
inline salesdocs::SalePrintContext everyKindSale()
{
    salesdocs::SalePrintContext v = walkInSale();
    v.clienteCodigo = QStringLiteral("000045");
    v.clienteNome = QStringLiteral(u"JOÃO DA SILVA");
    v.retirado = QStringLiteral("PEDRO");
    salesdocs::SaleCustomer &c = v.cliente;
    c.codigo = QStringLiteral("000045");
    c.nome = QStringLiteral(u"JOÃO DA SILVA");
    c.endereco = QStringLiteral("RUA B, 45");
    c.bairro = QStringLiteral("CENTRO");
    c.cidade = QStringLiteral("CAMPINAS");
    c.uf = QStringLiteral("SP");
    c.cep = QStringLiteral("13010-000");
    c.telefone1 = QStringLiteral("(19) 3232-1010");
    c.celular = QStringLiteral("(19) 99999-0000");
    c.cpf = QStringLiteral("123.456.789-09");
    c.rg = QStringLiteral("12.345.678-9");
    // 5 x 79 adds 395 to the 50 already there, hence the 445 below.
    v.itens.append(saleItem(3, QStringLiteral("000012"), QStringLiteral("MEIA"), 5, 79));
    v.itensTotal = 445;
    salesdocs::ClosingAmounts &a = v.fechamento;
    // Drops the walk-in amounts first, so the cash-only closing leaves nothing behind in a field
    // not set below.
    a = {};
    a.rdinheiro = 10;
    a.rchequeav = 20;
    a.rchequeap = 30;
    a.rcartaocred = 40;
    a.rcartaodeb = 50;
    a.rcrediario = 300;
    a.rdesconto2 = 5;
    a.racrescimo2 = 5;
    a.rtotal = 445;
    // Three instalments of 100 make up the 300 of rcrediario, dated a month apart: i = 1 gives 5
    // April 2022 and "000123-1/3".
    for (int i = 1; i <= 3; ++i) {
        v.prestacoes.append({i, QDate(2022, 3 + i, 5), 100, QStringLiteral("000123-%1/3").arg(i),
                             QStringLiteral("CREDIARIO")});
    }
    v.venda.subtotal = 445;
    v.venda.total = 445;
    v.venda.meio_dinheiro = 10;
    v.venda.meio_chequeav = 20;
    v.venda.meio_chequeap = 30;
    v.venda.meio_cartaocred = 40;
    v.venda.meio_cartaodeb = 50;
    v.venda.meio_crediario = 300;
    return v;
}

inline QString artifactFolder()
{
    // This is null when no test is running, and the next lines dereference it.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
        .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
}

inline QString goldenPath(const QString &name)
{
    return QStringLiteral(KARDOMIR_FIXTURES "/printing/") + name;
}

// Compares with tests/fixtures/printing/<name> and leaves a copy in the test's artifacts.
inline void expectGolden(const QString &name, const QByteArray &actual)
{
    const QString diff = kd::testing::compareWithGolden(goldenPath(name), actual,
                                                        artifactFolder());
    // An empty diff means a match. EXPECT lets the test go on after a mismatch, so later checks
    // still report.
    EXPECT_TRUE(diff.isEmpty()) << name.toStdString() << ": " << diff.toStdString();
}

} // namespace kd::testing
