// What the closing records besides the money: what the customer takes now, the supplier lines
// of a return or warranty shipment, a returned serial, and the trade bills of the instalments.
#include "closingtest.h"

#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/ui/modalrunner.h"
#include "sales/closing/tradebills.h"
#include "salesdocs/delivery/tfrmvenda_entrega.h"
#include "support/golden.h"

#include "receivables/tfrmvenda_contasreceber.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

using kd::dialogs::Button;
using kd::salesdocs::TfrmVenda_Entrega;

namespace kd::testing {
namespace {

// Adds to the closing fixture the handler for the instalment window, shared by the two tests that
// print trade bills from a real closing.
class ClosingRowsTest : public ClosingTest
{
protected:
    // The instalment window, when it shows, plans "30/60" and confirms.
    static void planInTwo(ui::ModalRunner &runner)
    {
        // The handler is registered before the click on the closing's button, because the window
        // opens and must be answered within that click.
        runner.whenShown<receivables::Tfrmvenda_contasreceber>(
            [](receivables::Tfrmvenda_contasreceber &w) {
                w.findChild<QComboBox *>(QStringLiteral("combocondpgto"))
                    ->setEditText(QStringLiteral("30/60"));
                // The condition is left before confirming, the order a user's focus would follow,
                // so the typed "30/60" is taken up before the window is confirmed.
                w.leaveCondition();
                w.confirm();
            });
    }
};

TEST_F(ClosingRowsTest, WhatTheCustomerTakesNowIsRecordedWithTheSale)
{
    // The delivery settings are stored before the sale and its closing are built. The layout 1 and
    // the 2 copies come back later, both in the window and in the call to the note printer.
    sql(QStringLiteral("update c000001 set CONTROLA_ENTREGA = 1, ENTREGA_IMPRESSAO = 1, "
                       "ENTREGA_VIAS = 2"));
    // The third line returns one unit of the product sold in the first. It must neither appear in
    // the delivery window nor lower the 10 sold, so two lines remain.
    auto sale = saleWith(
        {{"000030", 10, 10.0}, {"000031", 1, 25.0}, {"000030", -1, 10.0, sales::Returned}});
    auto closing = closingOf(*sale);
    QString note;
    // Stands in for the printer and keeps its arguments as one string. The count of delivery rows
    // is taken inside the callback, so the final "committed 2" proves the order: a note printed
    // before the commit would not find both rows.
    closing->setDeliveryNotePrinter([&](const salesdocs::DeliveryContext &c,
                                        const QList<salesdocs::DeliveryLine> &lines, int layout,
                                        int copies) {
        // After the commit.
        note = QStringLiteral("%1 %2 lines layout %3 copies %4 committed %5")
                   .arg(c.saleCode)
                   .arg(lines.size())
                   .arg(layout)
                   .arg(copies)
                   .arg(committed(QStringLiteral("select count(*) from c000115")).toInt());
    });
    // The runner has to exist before bgravarClick() and stay alive through it, since the delivery
    // window is shown and answered inside that call.
    ui::ModalRunner runner;
    QStringList seen;
    runner.whenShown<TfrmVenda_Entrega>([&](TfrmVenda_Entrega &w) {
        // An ASSERT inside this lambda leaves just the lambda and not the test. The checks after
        // the click are what catch a window that was not confirmed.
        QTableWidget *grid = w.grid();
        // The returned line is not listed; the rest all taken unless lowered.
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(w.layout(), 1);
        EXPECT_EQ(w.copies(), 2);
        EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("10,000"));
        // Column 5 is what is taken now and column 6 what remains. Typing 12 against 10 sold is
        // cut to 10 with 0 remaining, then 4 leaves 6.
        grid->item(0, 5)->setText(QStringLiteral("12"));
        seen << grid->item(0, 5)->text() + u'/' + grid->item(0, 6)->text();
        grid->item(0, 5)->setText(QStringLiteral("4"));
        seen << grid->item(0, 5)->text() + u'/' + grid->item(0, 6)->text();
        // A negative quantity is raised to zero, so the whole unit sold stays to be delivered:
        // "0,000/1,000".
        grid->item(1, 5)->setText(QStringLiteral("-3"));
        seen << grid->item(1, 5)->text() + u'/' + grid->item(1, 6)->text();
        // Nothing else of the grid can be typed into.
        EXPECT_FALSE(grid->item(0, 4)->flags() & Qt::ItemIsEditable);
        // Confirms the delivery window itself, with 4 of the first product and none of the second.
        // These are the quantities the rows must show afterwards.
        w.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
    });
    EXPECT_TRUE(closing->bgravarClick());
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(note, QStringLiteral("000777 2 lines layout 1 copies 2 committed 2"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("10,000/0,000"), QStringLiteral("4,000/6,000"),
                                 QStringLiteral("0,000/1,000")}));
    // A product of which nothing was taken still gets its row, with 0 delivered, and both rows
    // carry the sale's date as the delivery date.
    EXPECT_EQ(committedJoined(
                  QStringLiteral(
                      "select CODPRODUTO || ':' || cast(QTDE_VENDIDA as decimal(15,3)) || ':' || "
                      "cast(QTDE_ENTREGUE as decimal(15,3)) || ':' || CODCLIENTE || ':' || "
                      "cast(DATA_VENDA as date) || ':' || cast(DATA_ENTREGA as date) from c000115 "
                      "where CODVENDA = '000777' order by CODPRODUTO"),
                  QStringLiteral(" ")),
              QStringLiteral("000030:10.000:4.000:000001:2026-12-17:2026-12-17 "
                             "000031:1.000:0.000:000001:2026-12-17:2026-12-17"));
}

TEST_F(ClosingRowsTest, WithoutDeliveryControlNoWindowAndNoRow)
{
    // No handler is registered for a delivery window here, as the closing is expected to finish
    // without showing one.
    auto sale = saleWith({{"000030", 10, 10.0}});
    auto closing = closingOf(*sale);
    EXPECT_TRUE(closing->bgravarClick());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000115")).toInt(), 0);
}

TEST_F(ClosingRowsTest, SupplierLinesOfAReturnOrAWarrantyShipment)
{
    // The balance as the movements make it.
    sql(QStringLiteral("update c000100 set ESTOQUE_INICIAL = ESTOQUE_ATUAL"));
    // Each mode pairs the nature of the operation with the movement code its item row must carry,
    // 22 for a return to the supplier and 24 for a warranty shipment.
    for (const auto &[mode, movimento] : {std::pair{"devolucao", 22}, std::pair{"garantia", 24}}) {
        SCOPED_TRACE(mode);
        // The mode is set before the sale and the closing are built, so both work under the same
        // operation.
        m_modulo->natoperacao = QString::fromLatin1(mode);
        // The stock is read anew in each pass and the expectation is one less than that, so the
        // second pass does not depend on the level the first one left.
        const double before = value(QStringLiteral("select ESTOQUE_ATUAL from c000100 "
                                                   "where CODPRODUTO = '000031'"))
                                  .toDouble();
        auto sale = saleWith({{"000031", 1, 25.0, sales::SupplierPlain}});
        auto closing = closingOf(*sale);
        EXPECT_TRUE(closing->bgravarClick());
        EXPECT_EQ(value(QStringLiteral("select MOVIMENTO from c000032")).toInt(), movimento);
        // The line is entered with quantity 1, yet the stock movement is -1, because goods sent to
        // the supplier leave the shop in both modes.
        EXPECT_EQ(value(QStringLiteral("select MOVIMENTO_ESTOQUE from c000032")).toDouble(), -1.0);
        EXPECT_EQ(
            value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000031'"))
                .toDouble(),
            before - 1);
        // Both passes write a sale under the same code, and the queries above have no filter. Rows
        // left over from the first pass could collide with the second or be read in its place.
        for (const char *table : {"c000048", "c000044", "c000032"})
            sql(QStringLiteral("delete from ") + QString::fromLatin1(table));
    }
}

TEST_F(ClosingRowsTest, SerialAndCellLinesCarryTheirUnitAndPisCofinsFollowTheBranch)
{
    // The descriptor is filled by hand and given straight to SaleWriter, without a window. This
    // allows serial, grid and returned lines to be mixed freely in one sale.
    sales::SaleDescriptor sale;
    sale.header.saleCode = QStringLiteral("000777");
    sale.header.saleDate = QDate(2026, 12, 17);
    sale.header.moment = QDateTime(sale.header.saleDate, QTime(11, 0));
    sale.header.customer = QStringLiteral("000001");
    sale.header.customerName = QStringLiteral("JOSE DA SILVA");
    sale.header.seller = QStringLiteral("000005");
    sale.header.saleCash = QStringLiteral("000001");
    // The amounts agree with the lines below: 100 + 40 - 10 - 10 = 120, paid wholly in cash.
    sale.payments.total = sale.payments.subtotal = sale.payments.dinheiro = 120.0;
    // These rates are percentages set on the whole sale. Each line's piscofins flag decides
    // whether they apply to it: "S" takes them and "N" records zero.
    sale.pis = 1.65;
    sale.cofins = 7.6;
    // The returned lines share one tipo, so the unit is what tells a returned serial from a
    // returned grid cell.
    const struct
    {
        int tipo;
        sales::ReservedUnit unit;
        double qtde, total;
        const char *piscofins;
    } lines[] = {
        {sales::SerialSale, sales::ReservedUnit::Serial, 1, 100, "S"},
        {sales::GridSale, sales::ReservedUnit::Cell, 2, 40, "N"},
        {sales::Returned, sales::ReservedUnit::Serial, -1, -10, "S"},
        {sales::Returned, sales::ReservedUnit::Cell, -1, -10, "N"},
    };
    int n = 0;
    for (const auto &l : lines) {
        sales::SaleLine line;
        line.item = QStringLiteral("00%1").arg(++n);
        line.codproduto = QStringLiteral("000030");
        // Each line is given both a serial and a grid code on purpose. The writer must keep the
        // one its unit names and drop the other, which shows as [] in the result.
        line.serial = QStringLiteral("SN-%1").arg(n);
        line.codgrade = QStringLiteral("00010%1").arg(n);
        line.tipo = l.tipo;
        line.unit = l.unit;
        line.qtde = l.qtde;
        line.total = l.total;
        line.piscofins = QString::fromLatin1(l.piscofins);
        sale.items << line;
    }
    sales::SaleWriter writer(*m_modulo);
    writer.write(sale);
    QStringList got;
    // coalesce turns a null serial or grid code into an empty text, so the result does not
    // distinguish null from empty. The casts fix the taxes at two decimals before they are
    // compared.
    QSqlQuery q = db::exec(m_modulo->Conexao,
                           QStringLiteral("select CUPOM_ITEM, MOVIMENTO, coalesce(SERIAL, ''), "
                                          "coalesce(CODGRADE, ''), cast(PIS as decimal(15,2)), "
                                          "cast(COFINS as decimal(15,2)) from c000032 "
                                          "order by CUPOM_ITEM"));
    while (q.next())
        got << QStringLiteral("%1 %2 [%3] [%4] %5 %6")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), QString::number(q.value(4).toDouble(), 'f', 2),
                        QString::number(q.value(5).toDouble(), 'f', 2));
    // The taxes follow the sign of the line: 1.65% of 100 is 1.65, and of -10 it is -0.165, stored
    // as -0.17. Sold lines carry movement 2 and returned lines movement 7.
    EXPECT_EQ(got.join(u'\n').toStdString(), "001 2 [SN-1] [] 1.65 7.60\n"
                                             "002 2 [] [000102] 0.00 0.00\n"
                                             "003 7 [SN-3] [] -0.17 -0.76\n"
                                             "004 7 [] [000104] 0.00 0.00");
}

TEST_F(ClosingRowsTest, TradeBillsOfTwoInstalments)
{
    salesdocs::SalePrintContext sale;
    sale.vendaCodigo = QStringLiteral("000777");
    sale.vendaData = QStringLiteral("17/12/2026");
    sale.cliente.nome = QStringLiteral("JOSE DA SILVA");
    sale.cliente.endereco = QStringLiteral("RUA DAS FLORES 10");
    sale.cliente.cidade = QStringLiteral("CAMPINAS");
    sale.cliente.uf = QStringLiteral("SP");
    sale.cliente.cep = QStringLiteral("13010-000");
    sale.cliente.cpf = QStringLiteral("111.444.777-35");
    sale.emitente.cidade = QStringLiteral("CAMPINAS");
    // Instalment 0 is the down payment, dated on the day of the sale and paid in cash. The other
    // two fall 30 and 60 days later, and the three add up to the 1350.50 passed on below.
    sale.prestacoes = {
        {0, QDate(2026, 12, 17), 50, QStringLiteral("000777/0"), QStringLiteral("DINHEIRO")},
        {1, QDate(2027, 1, 16), 50, QStringLiteral("000777/1"), QStringLiteral("CARTEIRA")},
        {2, QDate(2027, 2, 15), 1250.5, QStringLiteral("000777/2"), QStringLiteral("CARTEIRA")}};
    const textprint::TextDocument bills = sales::dotMatrixTradeBills({sale, QString(), 1350.5});
    // The paid down payment gets no bill: two forms of 91 lines.
    EXPECT_EQ(bills.lines().size(), 2 * sales::kTradeBillLines);
    // The comparison is on the bytes sent to the printer, so a change in spacing or in a control
    // code shows up as well as a change in the text.
    EXPECT_EQ(kd::testing::compareWithGolden(
                  QStringLiteral(KARDOMIR_FIXTURES "/printing/duplicatas-duas-parcelas.prn"),
                  bills.bytes(), artifactFolder(QStringLiteral("TradeBillsOfTwoInstalments"))),
              QString());
}

TEST_F(ClosingRowsTest, TheTradeBillsAreOfferedAfterTheCommit)
{
    // Trade bills are switched on before the closing is built. The printer path is stored in the
    // settings as well, and comes back as the argument of the sink factory.
    m_modulo->imprime_duplicata = QStringLiteral("1");
    sql(QStringLiteral("update c000001 set VENDA_PORTA_IMPRESSORA = '/tmp/duplicatas.prn'"));
    auto sale = saleWith({{"000030", 10, 10.0}});
    auto closing = closingOf(*sale);
    QByteArray printed;
    QString path;
    // The factory notes the path it is asked for and returns a sink that writes to memory, so the
    // output can be inspected without a printer or a file.
    closing->setTradeBillSink([&](const QString &p) {
        path = p;
        return std::make_unique<BufferSink>(p, &printed);
    });
    // The full 100.00 goes on credit, which brings up the instalment window that the plan runner
    // answers.
    type(*closing, "rcrediario", QStringLiteral("100,00"));
    ui::ModalRunner plan;
    planInTwo(plan);
    // The condition typed in the window has to exist in the database before the click: one header
    // with 2 instalments, and two rows of 50% at 30 and 60 days.
    sql(QStringLiteral(
        "insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000902', '30/60', 2)"));
    sql(QStringLiteral(
        "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, "
        "TIPO) values ('800011', '000902', 1, 30, 50, 0, 'CARTEIRA')"));
    sql(QStringLiteral(
        "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, "
        "TIPO) values ('800012', '000902', 2, 60, 50, 0, 'CARTEIRA')"));
    // The answer is queued beforehand because the question comes up while bgravarClick() is still
    // running.
    m_script.answer(Button::Yes);
    EXPECT_TRUE(closing->bgravarClick());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Deseja imprimir as duplicatas?"));
    EXPECT_EQ(path, QStringLiteral("/tmp/duplicatas.prn"));
    // Each line ends in CR LF, so counting the pairs counts the lines: two instalments give two
    // complete forms.
    EXPECT_EQ(printed.count("\r\n"), 2 * sales::kTradeBillLines);
    EXPECT_TRUE(printed.contains("/01"));
}

TEST_F(ClosingRowsTest, LaserTradeBillsTwoToAPage)
{
    m_modulo->imprime_duplicata = QStringLiteral("1");
    // This setting turns the same closing from the dot-matrix text to the report, so the test
    // supplies a preview runner and no trade bill sink.
    sql(QStringLiteral("update c000001 set TIPO_DUPLICATA = 'LASER'"));
    sql(QStringLiteral(
        "insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000902', '30/60', 2)"));
    sql(QStringLiteral(
        "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, "
        "TIPO) values ('800011', '000902', 1, 30, 50, 0, 'CARTEIRA')"));
    sql(QStringLiteral(
        "insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, JUROS, "
        "TIPO) values ('800012', '000902', 2, 60, 50, 0, 'CARTEIRA')"));
    auto sale = saleWith({{"000030", 10, 10.0}});
    auto closing = closingOf(*sale);
    // Points the closing at the runtime folder of the source tree, before the click that produces
    // the report.
    closing->setProgramFolder(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime"));
    int pages = 0;
    QStringList numbers;
    // Takes the place of the preview window. The page count and the rows are copied out inside the
    // callback, so the checks after the click do not need the report to be still alive.
    closing->setPreviewRunner([&](report::Report &bills) {
        pages = bills.pageCount();
        const QString folder = artifactFolder(QStringLiteral("LaserTradeBillsTwoToAPage"));
        // The PDF is written into this folder, so it is created first. mkpath also makes missing
        // parents and succeeds if the folder already exists.
        QDir().mkpath(folder);
        EXPECT_TRUE(bills.exportPdf(folder + QStringLiteral("/duplicatas.pdf")));
        // static_cast checks nothing at run time, so the dataset registered under this name has to
        // remain a RowSet.
        auto *rows = static_cast<report::RowSet *>(bills.dataset(QStringLiteral("fsduplicata")));
        for (int r = 0; r < rows->rowCount(); ++r)
            numbers << rows->at(r, QStringLiteral("duplicata_numero")).toString() + u' '
                           + rows->at(r, QStringLiteral("extenso")).toString();
    });
    type(*closing, "rcrediario", QStringLiteral("100,00"));
    ui::ModalRunner plan;
    planInTwo(plan);
    m_script.answer(Button::Yes);
    EXPECT_TRUE(closing->bgravarClick());
    EXPECT_EQ(pages, 1);
    // Each bill is 50% of the 100.00 on credit, with the value spelled out in words. The bills are
    // numbered from 01 in the order of the instalments.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("000777/01 CINQUENTA REAIS."),
                                    QStringLiteral("000777/02 CINQUENTA REAIS.")}));
}

} // namespace
} // namespace kd::testing
