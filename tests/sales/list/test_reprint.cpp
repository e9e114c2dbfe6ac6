// The reprints of a stored sale: the text models against their golden files, and the
// template models' header rows and templates.
#include "listtest.h"

#include "platform/report/previewwindow.h"
#include "platform/report/report.h"
#include "sales/list/reprintcontext.h"
#include "sales/list/reprinttemplates.h"
#include "sales/list/tfrmnotas_venda.h"
#include "sales/list/tfrmnotas_venda_impressao.h"
#include "support/golden.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSpinBox>

#include <sys/stat.h>

using kd::dialogs::Button;
using kd::sales::Tfrmnotas_venda_impressao;

namespace kd::testing {
namespace {

class ReprintTest : public ListTest
{
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // Shop data, number masks and the settings below can reach the printed bytes, so changing
        // one may call for new golden files.
        m_modulo->emitente_fantasia = QStringLiteral("LOJA MODELO");
        m_modulo->emitente_endereco = QStringLiteral("AV. BRASIL 100 - CENTRO");
        m_modulo->emitente_cidade = QStringLiteral("CAMPINAS/SP");
        m_modulo->emitente_cep = QStringLiteral("13010-100");
        m_modulo->emitente_telefone = QStringLiteral("(19) 3333-4444");
        m_modulo->mascara_valor = QStringLiteral("###,###,##0.00");
        m_modulo->mascara_qtde = QStringLiteral("###,###,##0.000");
        // Relies on customer '000001' being there from the base set-up; an update without a
        // matching row would change nothing.
        sql(QStringLiteral("update c000007 set TELEFONE1 = '(19) 9999-0000', RG = '12345678' "
                           "where CODIGO = '000001'"));
        sql(QStringLiteral("update c000001 set BOBINA_SUBIRPAPEL = 2, VENDA_TIPONOTA = 2, "
                           "VENDA_QTDE_VIAS_NOTA = 1"));
    }

    // Alternates two products: even indexes give a pen at 3.25, odd ones two notebooks at 12.50.
    // Two lines therefore total 3.25 + 25.00 = 28.25, and three total 31.50.
    sales::SaleDescriptor cashSale(int lines = 2,
                                   const QString &customer = QStringLiteral("000001"))
    {
        sales::SaleDescriptor sale = header();
        sale.header.customer = customer;
        double total = 0.0;
        for (int i = 0; i < lines; ++i) {
            sales::SaleLine l = i % 2 ? line("000031", "CADERNO", 2, 12.5)
                                      : line("000030", "CANETA AZUL", 1, 3.25);
            // Pads the position to three digits, so the first line becomes "001" and the sixteenth
            // "016".
            l.item = QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            total += l.total;
            sale.items << l;
        }
        // The whole sum is paid in cash; tests of other means of payment overwrite these fields
        // afterwards.
        sale.payments.subtotal = sale.payments.total = sale.payments.dinheiro = total;
        return sale;
    }

    // The text the window sends for the model, compared with the golden file.
    void expectPrinted(int model, const QString &golden, int vias = 1)
    {
        // The window finds the sale by its code, so the sale must have been written before this
        // helper is called.
        Tfrmnotas_venda_impressao window(listServices(), QStringLiteral("000777"));
        QByteArray bytes;
        // The sink collects the output in bytes in place of a printer, and it has to be installed
        // before bgravarClick sends anything.
        window.setSinkFactory(
            [&bytes](const QString &path) { return std::make_unique<BufferSink>(path, &bytes); });
        // The model is the zero-based index in the combo box, while the golden file names count
        // from one: index 2 goes with "reimpressao-03", index 10 with "reimpressao-11".
        window.findChild<QComboBox *>(QStringLiteral("combo_modelo"))->setCurrentIndex(model);
        window.findChild<QSpinBox *>(QStringLiteral("evias"))->setValue(vias);
        // A failed ASSERT leaves this helper only; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(window.bgravarClick());
        const QString name = QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An empty result means the bytes match. The artifact folder carries the running test's
        // name, which keeps the results of different tests apart.
        const QString diff = kd::testing::compareWithGolden(
            QStringLiteral(KARDOMIR_FIXTURES "/printing/") + golden, bytes, artifactFolder(name));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }

    // Reads the stored sale anew on each call, so call it after write, and call it again once a
    // statement has changed the sale's rows.
    salesdocs::SalePrintContext context()
    {
        return sales::loadReprintContext(*m_modulo, QStringLiteral("000777"), QTime(10, 30));
    }
};

TEST_F(ReprintTest, TheRollReceiptOfACashSale)
{
    write(cashSale());
    expectPrinted(2, QStringLiteral("reimpressao-03-bobina-dinheiro.prn"));
}

TEST_F(ReprintTest, TheRollReceiptOfASaleWithAllSixKindsAndInstalments)
{
    sales::SaleDescriptor sale = cashSale(3);
    // The sums are set by hand in place of those from cashSale: 120.00 - 2.00 + 1.00 = 119.00, and
    // the six kinds 10 + 15 + 20 + 25 + 9 + 40 also give 119.00.
    sales::PaymentSplit &p = sale.payments;
    p.subtotal = 120.0;
    p.desconto = 2.0;
    p.acrescimo = 1.0;
    p.total = 119.0;
    p.dinheiro = 10.0;
    p.chequeav = 15.0;
    p.chequeap = 20.0;
    p.cartaocred = 25.0;
    p.cartaodeb = 9.0;
    p.crediario = 40.0;
    // The two instalments of 20.00 make up the 40.00 of crediario.
    sale.instalments = {
        {1, QDate(2027, 1, 17), 20.0, QStringLiteral("000777/01"), QStringLiteral("CARTEIRA")},
        {2, QDate(2027, 2, 17), 20.0, QStringLiteral("000777/02"), QStringLiteral("CARTEIRA")}};
    write(sale);
    expectPrinted(2, QStringLiteral("reimpressao-03-bobina-seis-meios.prn"));
    // Prints the same stored sale a second time, through another model, without writing it again.
    expectPrinted(12, QStringLiteral("reimpressao-13-bobina-sem-formatacao.prn"));
}

TEST_F(ReprintTest, ASaleWithoutCustomerPrintsTheSpecialCustomer)
{
    // The customer code is replaced but customerName stays as header set it, so the golden file
    // shows which of them the receipt goes by.
    write(cashSale(1, QStringLiteral("S/CLIE")));
    expectPrinted(2, QStringLiteral("reimpressao-03-bobina-sem-cliente.prn"));
}

TEST_F(ReprintTest, TheContinuousFormHoldsSixteenItemsAPage)
{
    // Sixteen items fill a page exactly and seventeen go one past it, so the pair pins both sides
    // of the page break.
    write(cashSale(16));
    expectPrinted(10, QStringLiteral("reimpressao-11-continuo-16-itens.prn"));
    // Both sales carry the code 000777, so the rows of the first are removed before the second is
    // written; otherwise they would stand in its way or mix with it.
    sql(QStringLiteral("delete from c000032"));
    sql(QStringLiteral("delete from c000048"));
    write(cashSale(17));
    expectPrinted(10, QStringLiteral("reimpressao-11-continuo-17-itens.prn"));
}

TEST_F(ReprintTest, ModelsThatPrintNothingCloseTheWindow)
{
    write(cashSale());
    // These are combo box indexes, as in expectPrinted. A new window per model keeps one model's
    // state from reaching the next, and the trace names the model that failed.
    for (int model : {0, 1, 4, 5, 7, 8, 9, 11, 14}) {
        SCOPED_TRACE(model);
        Tfrmnotas_venda_impressao window(listServices(), QStringLiteral("000777"));
        QByteArray bytes;
        window.setSinkFactory(
            [&bytes](const QString &path) { return std::make_unique<BufferSink>(path, &bytes); });
        window.findChild<QComboBox *>(QStringLiteral("combo_modelo"))->setCurrentIndex(model);
        // True with no bytes sent is the point: a model with nothing to print counts as done,
        // unlike the missing printer path in the next test, which returns false.
        EXPECT_TRUE(window.bgravarClick());
        EXPECT_TRUE(bytes.isEmpty());
    }
}

TEST_F(ReprintTest, NoPrinterPathSaysWhereToSetIt)
{
    write(cashSale());
    // The path is cleared both in the module in memory and in the stored settings, so neither
    // source can supply one.
    m_modulo->porta_impressora.clear();
    sql(QStringLiteral("update c000001 set VENDA_PORTA_IMPRESSORA = ''"));
    Tfrmnotas_venda_impressao window(listServices(), QStringLiteral("000777"));
    window.findChild<QComboBox *>(QStringLiteral("combo_modelo"))->setCurrentIndex(2);
    // The answer is queued before the click because the message is raised while bgravarClick is
    // still running.
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(window.bgravarClick());
    // Guards the call to last() below, which must not be made on an empty list.
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O caminho da impressora não foi configurado.\nInforme-o em "
                             "Configurações | Configurações, aba Faturamento, quadro "
                             "\"Impressora Matricial\", campo \"Caminho\"."));
}

TEST_F(ReprintTest, ContractAndPreviewOfACashSaleShowTheDeliveryGuide)
{
    write(cashSale(3));
    QStringList shown;
    sales::SalesListServices services = listServices();
    // Stands in for the report display: nothing opens on screen, and each report handed over
    // leaves its page count in shown.
    services.showReport = [&shown](report::Report &r) { shown << QString::number(r.pageCount()); };
    Tfrmnotas_venda_impressao window(services, QStringLiteral("000777"));
    // Template names such as rel\f000050.fr3 are relative, so the window needs the folder they
    // start from.
    window.setProgramFolder(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"));

    window.findChild<QComboBox *>(QStringLiteral("combo_modelo"))
        ->setCurrentIndex(sales::kModelContrato);
    ASSERT_TRUE(window.bgravarClick());
    // A sale without instalments gets this single template; with instalments the same model plans
    // f000074 and f000153, as the tests below show.
    EXPECT_EQ(window.templatesShown(), QStringList{QStringLiteral("rel\\f000050.fr3")});
    EXPECT_EQ(window.header().line(6), QStringLiteral("3"));
    EXPECT_EQ(window.header().line(3), QString());

    // Uses the same window again. templatesShown still has one entry afterwards while shown has
    // two, so the window's list covers the latest run and not both.
    window.AdvGlowButton1Click();
    EXPECT_EQ(window.templatesShown(), QStringList{QStringLiteral("rel\\f000050.fr3")});
    EXPECT_EQ(window.header().line(3), QStringLiteral("0"));
    EXPECT_EQ(window.header().line(4), QStringLiteral("0,00"));
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(ReprintTest, InstalmentListsRunInTheOrderEachModelReadsThem)
{
    sales::SaleDescriptor sale = cashSale(1);
    // The total is the sum of the instalments, 12345.67 + 50.00 + 50.00. The large first value is
    // there to overflow the amount column checked below.
    sale.payments.subtotal = sale.payments.total = 12445.67;
    sale.payments.dinheiro = 0.0;
    sale.payments.crediario = 12445.67;
    sale.instalments = {
        {1, QDate(2027, 1, 10), 12345.67, QStringLiteral("000777/01"), QStringLiteral("CARTEIRA")},
        {2, QDate(2027, 2, 10), 50.0, QStringLiteral("000777/02"), QStringLiteral("CARTEIRA")},
        {3, QDate(2027, 3, 10), 50.0, QStringLiteral("000777/03"), QStringLiteral("CARTEIRA")}};
    write(sale);
    const salesdocs::SalePrintContext v = context();
    // One header object goes through several plans in turn, so each group of checks must stay
    // right after its own plan call.
    lookups::ReportHeader h;

    salesdocs::TemplatePlan plan = sales::planReprintTemplates(sales::kModelRazao, v, h,
                                                               QStringLiteral("3x"));
    // Amounts take eight characters: 50,00 is padded on the left to "   50,00", while 12.345,67
    // has nine and loses its last digit, giving "12.345,6".
    EXPECT_EQ(h.line(8), QStringLiteral("10/01/2027 - R$ 12.345,6 | 10/02/2027 - R$    50,00 | "
                                        "10/03/2027 - R$    50,00 | "));
    EXPECT_EQ(h.line(7), QStringLiteral("3x"));
    EXPECT_EQ(plan.templates, QStringList{QStringLiteral("rel\\f000110.fr3")});

    plan = sales::planReprintTemplates(sales::kModelPedidoCarne, v, h);
    // This model lists the latest due date first, the reverse of the one before.
    EXPECT_EQ(h.line(8), QStringLiteral("10/03/2027 - R$    50,00 | 10/02/2027 - R$    50,00 | "
                                        "10/01/2027 - R$ 12.345,6 | "));
    EXPECT_EQ(h.line(3), QStringLiteral("3"));
    EXPECT_EQ(h.line(4), QStringLiteral("50,00")); // the latest open instalment's
    EXPECT_EQ(plan.templates, (QStringList{QStringLiteral("rel\\f000110.fr3"),
                                           QStringLiteral("rel\\f000049.fr3")}));

    plan = sales::planReprintTemplates(sales::kModelLaser2, v, h);
    EXPECT_EQ(h.value(QStringLiteral("TEXTO_GRANDE")).toString(),
              QStringLiteral("10/01/2027 - R$ 12.345,6 10/02/2027 - R$    50,00 "
                             "10/03/2027 - R$    50,00 "));
    // The first instalment's value outside the list is not cut to eight characters, so the 7 is
    // still there.
    EXPECT_EQ(h.line(4), QStringLiteral("12.345,67"));
    EXPECT_EQ(h.line(6), QStringLiteral("1"));

    plan = sales::planReprintTemplates(sales::kModelContrato, v, h);
    // The open instalments bring in the second template, f000153, after the contract itself.
    EXPECT_EQ(plan.templates, (QStringList{QStringLiteral("rel\\f000074.fr3"),
                                           QStringLiteral("rel\\f000153.fr3")}));
    EXPECT_EQ(h.line(4), QStringLiteral("12.345,67"));
    EXPECT_EQ(h.line(2).isEmpty(), false);

    // All paid: no booklet, "A VISTA"; model 04 still lists every instalment.
    sql(QStringLiteral("update c000049 set SITUACAO = 2 where CODVENDA = '000777'"));
    // The context loaded earlier still holds the instalments as open, so a new one is read after
    // the update.
    const salesdocs::SalePrintContext paid = context();
    plan = sales::planReprintTemplates(sales::kModelPedidoBarras, paid, h);
    EXPECT_EQ(h.line(8), QStringLiteral("A VISTA"));
    EXPECT_EQ(plan.templates, QStringList{QStringLiteral("rel\\f000154.fr3")});
}

TEST_F(ReprintTest, TheContractTemplateOfACreditSaleLoads)
{
    // Two lines total 28.25. That sum moves from cash to crediario and forms one instalment, so
    // payments and instalments stay equal.
    sales::SaleDescriptor sale = cashSale(2);
    sale.payments.dinheiro = 0.0;
    sale.payments.crediario = sale.payments.total;
    sale.instalments = {{1, QDate(2027, 1, 10), sale.payments.total.toDouble(),
                         QStringLiteral("000777/01"), QStringLiteral("CARTEIRA")}};
    write(sale);
    QStringList shown;
    sales::SalesListServices services = listServices();
    services.showReport = [&shown](report::Report &r) { shown << QString::number(r.pageCount()); };
    Tfrmnotas_venda_impressao window(services, QStringLiteral("000777"));
    window.setProgramFolder(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"));
    window.findChild<QComboBox *>(QStringLiteral("combo_modelo"))
        ->setCurrentIndex(sales::kModelContrato);
    ASSERT_TRUE(window.bgravarClick());
    EXPECT_EQ(window.templatesShown(), (QStringList{QStringLiteral("rel\\f000074.fr3"),
                                                    QStringLiteral("rel\\f000153.fr3")}));
    // An ASSERT, because shown[0] below must not be read from an empty list.
    ASSERT_EQ(shown.size(), 2);
    // A page count other than zero shows that the contract was really laid out from its template
    // file.
    EXPECT_NE(shown[0], QStringLiteral("0"));
}

// After /01 was received the contract still quotes an instalment to pay, shows the shop's
// CNPJ punctuated and is saved, owner only, under the sale's code.
TEST_F(ReprintTest, TheContractAfterAPaidInstalmentQuotesTheNextOne)
{
    // Stored as fourteen bare digits; the punctuation expected in the contract text further down
    // has to be added on the way to the page.
    m_modulo->emitente_cnpj = QStringLiteral("45997418000153");
    sales::SaleDescriptor sale = cashSale(2);
    sale.payments.dinheiro = 0.0;
    sale.payments.crediario = sale.payments.total;
    // Three different values make the quoted one recognisable: 30,00 would be the received
    // instalment, 35,00 the last, and 45,00 is the next to pay.
    sale.instalments = {
        {1, QDate(2027, 1, 10), 30.0, QStringLiteral("000777/01"), QStringLiteral("CARTEIRA")},
        {2, QDate(2027, 2, 10), 45.0, QStringLiteral("000777/02"), QStringLiteral("CARTEIRA")},
        {3, QDate(2027, 3, 10), 35.0, QStringLiteral("000777/03"), QStringLiteral("CARTEIRA")}};
    write(sale);
    // Marks the instalment due on 10 January as received, picking it by date, with nothing left to
    // pay.
    sql(QStringLiteral("update c000049 set SITUACAO = 2, VALOR_ATUAL = 0 "
                       "where CODVENDA = '000777' and DATA_VENCIMENTO = '2027-01-10'"));

    lookups::ReportHeader h;
    const salesdocs::TemplatePlan plan = sales::planReprintTemplates(sales::kModelContrato,
                                                                     context(), h);
    EXPECT_EQ(h.line(4), QStringLiteral("45,00"));
    // Document names are looked up by template path, so each template of a plan can have a name of
    // its own.
    EXPECT_EQ(plan.documentNames.value(QStringLiteral("rel\\f000074.fr3")),
              QStringLiteral("Contrato_000777"));

    const QString name = QString::fromLatin1(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    QStringList texts;
    QStringList suggested;
    QString pdf;
    sales::SalesListServices services = listServices();
    // Runs once for each report shown, contract first and booklet second, and takes what it needs
    // while the report is at hand.
    services.showReport = [&](report::Report &r) {
        // Joins the text of the page items with spaces, so a phrase broken over lines or items can
        // still be found with contains.
        QStringList words;
        for (const report::PreparedPage &page : r.pages())
            for (const report::PageItem &item : page.items)
                words << item.lines.join(u' ');
        texts << words.join(u' ');
        // The preview is built only to ask which path it would suggest; it is not shown.
        report::PreviewWindow preview(&r);
        suggested << preview.suggestedPdfPath();
        // Only the first report, the contract, is exported: pdf is no longer empty when the
        // booklet arrives.
        if (pdf.isEmpty()) {
            // Keeps the suggested file name but moves the file to the test's artifact folder.
            pdf = artifactFolder(name) + QStringLiteral("/")
                  + QFileInfo(suggested.last()).fileName();
            // A file left by an earlier run could keep its old permissions, so it is removed and
            // the mode checked below belongs to a file created now.
            QFile::remove(pdf);
            EXPECT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        }
    };
    Tfrmnotas_venda_impressao window(services, QStringLiteral("000777"));
    window.setProgramFolder(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"));
    window.findChild<QComboBox *>(QStringLiteral("combo_modelo"))
        ->setCurrentIndex(sales::kModelContrato);
    ASSERT_TRUE(window.bgravarClick());
    // Stops the test before the indexed checks below if either report is missing.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("a primeira de R$ 45,00")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("CNPJ: 45.997.418/0001-53")))
        << texts[0].toStdString();
    EXPECT_TRUE(suggested[0].endsWith(QStringLiteral("/PDF/Contrato_000777.pdf")))
        << suggested[0].toStdString();
    // The booklet printed after it keeps its own name.
    EXPECT_TRUE(suggested[1].endsWith(QStringLiteral("/PDF/f000153.pdf")))
        << suggested[1].toStdString();
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &st), 0) << pdf.toStdString();
    // The mask drops the file type bits, and 0600 means read and write for the owner and nothing
    // for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ReprintTest, TheListReprintsTheSelectedSaleAndStopsWhenItsCustomerIsGone)
{
    write(cashSale());
    QString opened;
    // The factory takes the place of the reprint window: it notes the sale code that the owner
    // widget carries as a property and returns null, so no dialog is created.
    m_forms.add(Tfrmnotas_venda_impressao::className(), [&opened](QWidget *owner) -> QDialog * {
        opened = owner->property("codigo_venda").toString();
        return nullptr;
    });
    sales::Tfrmnotas_venda list(listServices());
    list.abrir();
    ASSERT_TRUE(list.selectSale(QStringLiteral("000777")));
    list.AdvGlowButton2Click();
    EXPECT_EQ(opened, QStringLiteral("000777"));

    // Without this reset the code from the first reprint would still be there and the emptiness
    // check below would fail.
    opened.clear();
    // The sale row stays in the list while its customer disappears, which is the case the message
    // is for.
    sql(QStringLiteral("delete from c000007 where CODIGO = '000001'"));
    m_script.answer(Button::Ok);
    list.AdvGlowButton1Click();
    // Still empty means the factory was not called: the missing customer stopped the reprint
    // before a window was asked for.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Houve erro na procura do cliente! Impossível prosseguir!"));
}

} // namespace
} // namespace kd::testing
