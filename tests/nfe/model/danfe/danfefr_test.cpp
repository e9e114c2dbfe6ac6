/*
 * Prints notes through TFisNFeDANFEFR and judges the outcome from outside: the text, codes and
 * properties read back from the PDF, or the items on the prepared pages. Settings made on danfe
 * reach the data class behind dmDanfe(), which loads the note, prepares the report and exports it;
 * ArquivoPDF then names the file. Template, file name and other options therefore have to be set
 * before each print. Cases on the Impressao fixture share its danfe, fis and pasta, and the last
 * case draws a QR Code straight into an image.
 */
#include "impressao.h"

#include "nfe/model/danfe/pintarqrcode.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/xml/fisexception.h"
#include "platform/report/previewwindow.h"
#include "platform/report/report.h"
#include "platform/ui/modalrunner.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTest>

using namespace kd::nfe;
using namespace kd::nfe::danfe;
using namespace kd::nfe::danfe::teste;
namespace report = kd::report;
using document::Decimal4;

TEST(TFisNFeDANFEFRCriacao, StartsWithItsDefaultsAndSharesItsSettingsWithTheDataClass)
{
    TFisNFeDANFEFR danfe;
    // These values are read before any setter runs, so a changed default shows up here first.
    EXPECT_EQ(danfe.EspessuraBorda, 1);
    EXPECT_TRUE(danfe.MarcaDaguaMSG().isEmpty());
    EXPECT_TRUE(danfe.FastFile().isEmpty());
    EXPECT_TRUE(danfe.FastFileEvento().isEmpty());
    EXPECT_TRUE(danfe.FastFileInutilizacao().isEmpty());
    EXPECT_TRUE(danfe.IncorporarBackgroundPdf());
    EXPECT_TRUE(danfe.IncorporarFontesPdf());
    EXPECT_TRUE(danfe.OtimizaImpressaoPdf());
    EXPECT_EQ(danfe.PrintMode(), TfrxPrintMode::pmDefault);
    EXPECT_EQ(danfe.PrintOnSheet(), 0);
    EXPECT_EQ(danfe.BorderIcon(), (TBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize,
                                                TBorderIcon::biMaximize}));
    EXPECT_FALSE(danfe.ExibeCaptionButton());
    EXPECT_EQ(danfe.ZoomModePadrao(), TfrxZoomMode::zmDefault);
    EXPECT_FALSE(danfe.ThreadSafe());
    EXPECT_EQ(danfe.dmDanfe().frxPDFExport.Subject, QStringLiteral("Exportando DANFE para PDF"));
    EXPECT_FALSE(danfe.dmDanfe().frxPDFExport.ShowProgress);

    // Checked in both directions: a value set on danfe is read from the data class, and one set on
    // the data class is read from danfe. An accessor that kept its own copy would fail one of the
    // two.
    danfe.setFastFile(QStringLiteral("modelo.fr3"));
    EXPECT_EQ(danfe.dmDanfe().FastFile, QStringLiteral("modelo.fr3"));
    danfe.dmDanfe().FastFileEvento = QStringLiteral("eventos.fr3");
    EXPECT_EQ(danfe.FastFileEvento(), QStringLiteral("eventos.fr3"));
    danfe.setMarcaDaguaMSG(QStringLiteral("CÓPIA"));
    EXPECT_EQ(danfe.dmDanfe().MarcaDaguaMSG, QStringLiteral("CÓPIA"));
}

TEST_F(Impressao, AuthorisedNoteGivesItsPdfNamedAfterTheKey)
{
    const document::TNFe nfe = notaAutorizada();
    danfe.ImprimirDANFEPDF(&nfe);

    // The file is named after the key without its "NFe" prefix and lies in pasta.
    const QString esperado = pasta + QLatin1Char('/') + QString::fromStdString(ChaveFixa)
                             + QStringLiteral("-nfe.pdf");
    EXPECT_EQ(danfe.ArquivoPDF(), esperado);
    ASSERT_TRUE(QFileInfo::exists(esperado));
    guardarCopia(esperado);

    const QString texto = textoDoPdf(esperado);
    // The pieces show the formatting as well as the data: the key in groups of four digits, the
    // masked CNPJ, the decimal comma and the protocol joined with its date. Each piece is checked
    // by itself, so a failure names the one that is absent.
    for (const char *trecho :
         {"3519 0511 2223 3300 0181 5500 1000 0001 2311 0293 8471", "11.222.333/0001-81", "10,00",
          "PROTOCOLO DE AUTORIZAÇÃO DE USO", "135190000000001 01/05/2019 10:01:00",
          "CLIENTE EXEMPLO SA", "PRODUTO 3", "Pedido: PED-0001",
          "NFe sem Valor Fiscal - HOMOLOGAÇÃO"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho;
    // The barcode holds the 44 digits without the blanks of the printed key.
    EXPECT_TRUE(codigosDoPdf(esperado).contains(QStringLiteral("CODE-128:")
                                                + QString::fromStdString(ChaveFixa)));
    const QString info = infoDoPdf(esperado);
    // The label and its padding are part of the match, so these literals depend on the column
    // layout of the info text.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Nota Fiscal Eletrônica")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Kardomir")));
    EXPECT_TRUE(info.contains(QStringLiteral("Subject:         Nota Fiscal Eletrônica")));
    EXPECT_TRUE(info.contains(QStringLiteral("Keywords:        Nota Fiscal Eletrônica")));
    EXPECT_TRUE(info.contains(QStringLiteral("Producer:        Kardomir")));

    // A second note replaces the name.
    document::TNFe outra = notaAutorizada();
    // Only the key changes. If the name derived for the first note were kept as a chosen one, this
    // print would write over the first file.
    outra.infNFe.ID = "NFe35190511222333000181550010000001241102938479";
    danfe.ImprimirDANFEPDF(&outra);
    EXPECT_EQ(QFileInfo(danfe.ArquivoPDF()).fileName(),
              QStringLiteral("35190511222333000181550010000001241102938479-nfe.pdf"));
}

TEST_F(Impressao, ProductionCarriesNoHomologationMarkAndLandscapeAndNamedFilesWork)
{
    document::TNFe nfe = notaAutorizada();
    nfe.Ide.tpAmb = codes::TnfeTipoAmbiente::taProducao;
    // The template name comes with forward slashes and an extension in capitals, while other cases
    // use backslashes and fr3; both forms have to be found.
    danfe.setFastFile(QStringLiteral("NFE/DANFE/danfe_paisagem.XML"));
    // A name set by the program takes the place of the one derived from the key.
    danfe.setNomeDocumento(QStringLiteral("paisagem.pdf"));
    danfe.Sistema = QStringLiteral("Loja Sistema");
    danfe.ImprimirDANFEPDF(&nfe);
    ASSERT_EQ(danfe.ArquivoPDF(), pasta + QStringLiteral("/paisagem.pdf"));
    guardarCopia(danfe.ArquivoPDF());
    const QString texto = textoDoPdf(danfe.ArquivoPDF());
    EXPECT_FALSE(texto.contains(QStringLiteral("HOMOLOGAÇÃO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("135190000000001 01/05/2019 10:01:00")));
    EXPECT_TRUE(
        infoDoPdf(danfe.ArquivoPDF()).contains(QStringLiteral("Author:          Loja Sistema")));
    // 842 x 595 points is A4 lying on its side: 297 mm / 25.4 * 72 is about 842, and 210 mm gives
    // about 595.
    EXPECT_TRUE(infoDoPdf(danfe.ArquivoPDF())
                    .contains(QStringLiteral("Page size:       842 x 595 pts (A4)")));
}

TEST_F(Impressao, AllNotesGoIntoOnePdfWhosePageNumbersStartAgainPerNote)
{
    for (int i = 0; i < 2; ++i) {
        notes::NotaFiscal &nota = fis.NotasFiscais().Add();
        nota.NFe() = notaAutorizada();
    }
    // Only the second note gets the extra items and its own key, so the page counts of the two
    // notes differ and the file name tells which note it came from.
    document::TNFe &segunda = fis.NotasFiscais()[1].NFe();
    segunda.infNFe.ID = "NFe35190511222333000181550010000001241102938479";
    // Enough items for a second page.
    for (int i = 4; i <= 60; ++i)
        xml::teste::novoItem(segunda, i, document::Decimal4(1), 10.0, document::Decimal4(10));

    // Without an argument the notes come from the linked component.
    danfe.ImprimirDANFEPDF();
    // With no note given the name comes from the last note.
    ASSERT_EQ(QFileInfo(danfe.ArquivoPDF()).fileName(),
              QStringLiteral("35190511222333000181550010000001241102938479-nfe.pdf"));
    guardarCopia(danfe.ArquivoPDF());
    report::Report &relatorio = danfe.dmDanfe().frxReport();
    EXPECT_EQ(relatorio.documentCount(), 2);
    // The first note takes one page and the second at least two. This has to hold before page
    // index 2 is read below.
    ASSERT_GE(relatorio.pageCount(), 3);
    EXPECT_EQ(relatorio.pages().at(0).number, 1);
    EXPECT_EQ(relatorio.pages().at(1).number, 1);
    // Numbers run 1, 1, 2: the count starts again with the second note instead of going on to 3.
    EXPECT_EQ(relatorio.pages().at(2).number, 2);
    const QStringList paginas = textoDoPdf(danfe.ArquivoPDF()).split(QLatin1Char('\f'));
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("FOLHA 1/1")));
    // The total is per note as well. The first note fills one page, so the rest of pageCount()
    // belongs to the second; with three pages in all this reads "FOLHA 1/2".
    EXPECT_TRUE(
        paginas.at(1).contains(QStringLiteral("FOLHA 1/%1").arg(relatorio.pageCount() - 1)));

    EXPECT_EQ(danfe.PreparedReport(), &relatorio);
}

TEST_F(Impressao, LongAdditionalDataMovesToAFollowingPageWithinItsBounds)
{
    document::TNFe nfe = notaAutorizada();
    for (int i = 4; i <= 45; ++i)
        xml::teste::novoItem(nfe, i, document::Decimal4(1), 10.0, document::Decimal4(10));
    std::string longo;
    // The phrase has 40 characters, so the loop stops after 170 rounds with exactly 6800.
    while (longo.size() < 6800)
        longo += "informacao complementar do contribuinte ";
    nfe.InfAdic.infCpl = longo;
    ASSERT_TRUE(danfe.dmDanfe().PrepareReport(&nfe));
    const report::Report &relatorio = danfe.dmDanfe().frxReport();
    // Stays at -1 if the heading is never found, so the final check fails for a lost block as well
    // as for one on the first page, whose index is 0.
    int paginaDoBloco = -1;
    for (int p = 0; p < relatorio.pageCount(); ++p) {
        const report::PreparedPage &pagina = relatorio.pages().at(p);
        for (const report::PageItem &item : pagina.items) {
            // No item may reach into the last 8 of the page height; the 0.01 absorbs rounding.
            EXPECT_LE(item.rect.bottom(), pagina.size.height() - 8 + 0.01)
                << item.text().left(40).toStdString();
            if (item.text().startsWith(QStringLiteral("INFORMAÇÕES COMPLEMENTARES")))
                paginaDoBloco = p;
        }
    }
    EXPECT_GT(paginaDoBloco, 0) << "the block did not fit after the items of the first page";
}

TEST_F(Impressao, MarginsAboveZeroReplaceThoseOfTheTemplate)
{
    const document::TNFe nfe = notaAutorizada();
    // One margin of each kind: zero and a negative value keep the template's margin, and values
    // above zero replace it.
    danfe.MargemSuperior = 0;
    danfe.MargemEsquerda = 0.6;
    danfe.MargemDireita = -1;
    danfe.MargemInferior = 12;
    ASSERT_TRUE(danfe.dmDanfe().PrepareReport(&nfe));
    const report::TemplatePage &pagina
        = danfe.dmDanfe().frxReport().reportTemplate().pages.front();
    EXPECT_DOUBLE_EQ(pagina.top, 8); // the template's
    EXPECT_DOUBLE_EQ(pagina.left, 0.6);
    EXPECT_DOUBLE_EQ(pagina.right, 5.1); // the template's
    EXPECT_DOUBLE_EQ(pagina.bottom, 12);
    // Starts beyond any item's position and shrinks to the leftmost one. This shows that the
    // margin moves the printed items and does not merely change the template's field.
    double esquerda = 1000;
    for (const report::PageItem &item : danfe.dmDanfe().frxReport().pages().front().items)
        esquerda = std::min(esquerda, item.rect.left());
    EXPECT_NEAR(esquerda, 0.6, 0.01);
}

TEST_F(Impressao, TemplateSettingsAndLinksGiveTheirMessages)
{
    const document::TNFe nfe = notaAutorizada();
    // A text of blanks counts as not assigned, just like an empty one.
    for (const QString &vazio : {QString(), QStringLiteral("   ")}) {
        danfe.setFastFile(vazio);
        EXPECT_EQ(falhaDe([&] { danfe.ImprimirDANFEPDF(&nfe); }),
                  "Caminho do arquivo de impressão do DANFE não assinalado.");
        EXPECT_EQ(danfe.PreparedReport(), nullptr);
    }
    // The template is checked before the output folder is made, so a refused print leaves nothing
    // on disk.
    EXPECT_FALSE(QFileInfo::exists(pasta));

    // A text that looks like a template path but leads to no file is refused, with the path
    // repeated as it was given.
    danfe.setFastFile(QStringLiteral("C:\\Modelos\\danfe.FR3"));
    EXPECT_EQ(falhaDe([&] { danfe.ImprimirDANFE(&nfe); }),
              "Caminho do arquivo de impressão do DANFE \"C:\\Modelos\\danfe.FR3\" inválido.");

    // Text that is no file name is the template itself.
    danfe.setFastFile(QStringLiteral("<report><page size=\"A5\"><data height=\"10\">"
                                     "<text left=\"0\" top=\"0\" width=\"100\" height=\"5\">"
                                     "[Emitente.XNome]</text></data></page></report>"));
    danfe.setNomeDocumento(QStringLiteral("texto.pdf"));
    danfe.ImprimirDANFEPDF(&nfe);
    EXPECT_TRUE(textoDoPdf(danfe.ArquivoPDF()).contains(QStringLiteral("LOJA EXEMPLO LTDA")));
    // ... and a broken one reports the engine's own error.
    danfe.setFastFile(QStringLiteral("<report><page>"));
    // The wording belongs to the engine, so the case only asks that some error comes out.
    EXPECT_NE(falhaDe([&] { danfe.ImprimirDANFE(&nfe); }), "(nada)");

    TFisNFeDANFEFR solto;
    // A usable template is set here so that the absent link is the error reported. The link is
    // needed because no note is passed and the notes have to come from the component.
    solto.setFastFile(QStringLiteral("nfe\\danfe\\DANFE.fr3"));
    EXPECT_EQ(falhaDe([&] { solto.ImprimirDANFE(); }), "Propriedade FisNFe não assinalada.");

    EXPECT_EQ(falhaDe([] { TFisNFeFRClass sem(nullptr); }),
              "AOwner deve ser do tipo TFisDFeDANFeReport");
}

TEST_F(Impressao, WithoutNotesNothingIsPreparedOrWritten)
{
    danfe.setPathPDF(pasta);
    // An empty list of notes is no error: the call returns quietly, even with a folder set, and no
    // name, report or folder results.
    danfe.ImprimirDANFEPDF();
    EXPECT_TRUE(danfe.ArquivoPDF().isEmpty());
    EXPECT_TRUE(danfe.dmDanfe().frxPDFExport.FileName.isEmpty());
    EXPECT_EQ(danfe.PreparedReport(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

TEST_F(Impressao, PrintingHandsTheSettingsToThePrinter)
{
    const document::TNFe nfe = notaAutorizada();
    danfe.Impressora = QStringLiteral("Balcao");
    danfe.setNumCopias(2);
    danfe.setPrintMode(TfrxPrintMode::pmScale);
    danfe.setPrintOnSheet(9);
    danfe.setThreadSafe(true);
    int impressas = 0;
    TConfiguracaoRelatorio visto;
    // The hook gets the prepared report and the settings at the point of printing. The settings
    // are copied into visto so that they can be examined after the call.
    danfe.dmDanfe().AoImprimir = [&](report::Report &r, const TConfiguracaoRelatorio &c) {
        impressas += r.pageCount();
        visto = c;
    };
    danfe.ImprimirDANFE(&nfe);
    EXPECT_EQ(impressas, 1);
    EXPECT_EQ(visto.Impressora, QStringLiteral("Balcao"));
    EXPECT_EQ(visto.Copias, 2);
    EXPECT_EQ(visto.ModoImpressao, TfrxPrintMode::pmScale);
    EXPECT_EQ(visto.PapelPorFolha, 9);
    // With ThreadSafe set, the job has to be silent and must not use a cache file.
    EXPECT_TRUE(visto.Silencioso && visto.ThreadSafe && !visto.CacheEmArquivo);
    EXPECT_FALSE(visto.PermitirEdicao);

    danfe.ImprimirDANFECancelado(&nfe);
    // The hook adds up pages, so a second print of one page brings the sum to 2.
    EXPECT_EQ(impressas, 2);
    // The flag must not stay on after the call, or the next normal print would be treated as
    // cancelled.
    EXPECT_FALSE(danfe.Cancelada);
    EXPECT_EQ(falhaDe([&] {
                  QBuffer b;
                  danfe.ImprimirDANFEPDF(b, &nfe);
              }),
              "ImprimirDANFEPDF não implementado em: TFisNFeDANFEFR");
}

TEST_F(Impressao, ThePreviewOpensOnThePreparedPages)
{
    const document::TNFe nfe = notaAutorizada();
    danfe.MostraPreview = true;
    danfe.setZoomModePadrao(TfrxZoomMode::zmPageWidth);
    danfe.setBorderIcon(TBorderIcons{TBorderIcon::biSystemMenu});
    kd::ui::ModalRunner runner;
    int paginas = -1;
    bool largura = false, semMaximizar = false;
    // Runs while ImprimirDANFE is still waiting on the window, so what is to be checked is copied
    // out here. The window has to be accepted, as the print call returns only when it closes.
    runner.whenShown<report::PreviewWindow>([&](report::PreviewWindow &janela) {
        paginas = danfe.dmDanfe().frxReport().pageCount();
        largura = janela.zoomMode() == report::PreviewWindow::PageWidth;
        // biMaximize was left out of the border icons, so the window must lack the button.
        semMaximizar = !(janela.windowFlags() & Qt::WindowMaximizeButtonHint);
        janela.accept();
    });
    danfe.ImprimirDANFE(&nfe);
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(largura);
    EXPECT_TRUE(semMaximizar);
}

TEST_F(Impressao, TheNfceRollCarriesTheQrCodeOfTheNoteOrOfTheComponent)
{
    document::TNFe nfce = xml::teste::nfceSimples();
    nfce.infNFe.ID = "NFe35190511222333000181650010000001231102938471";
    danfe.setFastFile(QStringLiteral("nfe\\danfe\\DANFE_NFCE.fr3"));
    danfe.setNomeDocumento(QStringLiteral("nfce.pdf"));
    danfe.ImprimirDANFEPDF(&nfce);
    ASSERT_FALSE(danfe.ArquivoPDF().isEmpty());
    guardarCopia(danfe.ArquivoPDF());
    // The page is a roll 80 wide instead of a sheet.
    EXPECT_NEAR(danfe.dmDanfe().frxReport().pages().front().size.width(), 80, 0.01);
    EXPECT_TRUE(codigosDoPdf(danfe.ArquivoPDF())
                    .contains(QStringLiteral("QR-Code:")
                              + QString::fromStdString(nfce.infNFeSupl.qrCode)));
    EXPECT_TRUE(textoDoPdf(danfe.ArquivoPDF()).contains(QStringLiteral("VALOR A PAGAR R$")));

    // Without its text the component builds it from the note and the CSC.
    nfce.infNFeSupl.qrCode = "  ";
    fis.Configuracoes().Geral().setIdCSC(QStringLiteral("1"));
    fis.Configuracoes().Geral().setCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // The expected address comes from the same component, fed with the note's own values. What is
    // tested is that the print passes these on, not how the address is built.
    const QString esperado = fis.GetURLQRCode(
        35, nfce.Ide.tpAmb, QStringLiteral("35190511222333000181650010000001231102938471"),
        QString::fromStdString(nfce.Dest.CNPJCPF), nfce.Ide.dEmi, nfce.Total.ICMSTot.vNF,
        nfce.Total.ICMSTot.vICMS, QStringLiteral("AAAA"), nfce.infNFe.Versao());
    danfe.setNomeDocumento(QStringLiteral("nfce-componente.pdf"));
    danfe.ImprimirDANFEPDF(&nfce);
    EXPECT_TRUE(codigosDoPdf(danfe.ArquivoPDF()).contains(QStringLiteral("QR-Code:") + esperado))
        << esperado.toStdString();

    // The contingency bands show only outside normal issue.
    const report::TemplateBand *banda = danfe.dmDanfe().frxReport().findBand(
        QStringLiteral("ChildContingenciaCabecalho"));
    // Without the band there is nothing to dereference, so the case stops here.
    ASSERT_NE(banda, nullptr);
    EXPECT_FALSE(banda->visible);
    nfce.Ide.tpEmis = codes::TnfeTipoEmissao::teOffLine;
    // The band is looked up again after this preparation, so the check does not rely on the
    // earlier pointer still being valid.
    ASSERT_TRUE(danfe.dmDanfe().PrepareReport(&nfce));
    EXPECT_TRUE(danfe.dmDanfe()
                    .frxReport()
                    .findBand(QStringLiteral("ChildContingenciaCabecalho"))
                    ->visible);
}

TEST_F(Impressao, TheNfceRollListsEveryPaymentByDefault)
{
    document::TNFe nfce = xml::teste::nfceSimples();
    nfce.infNFe.ID = "NFe35190511222333000181650010000001231102938471";
    // The note's own payments go first, so the roll shows just these two: 7 in cash and 5 by card,
    // with 2 of change. ExibeCampoDePagamento is left untouched, since the default is what the
    // case is about.
    nfce.pag.Clear();
    auto &dinheiro = nfce.pag.New();
    dinheiro.tPag = codes::TnfeFormaPagamento::fpDinheiro;
    dinheiro.vPag = 7;
    auto &cartao = nfce.pag.New();
    cartao.tPag = codes::TnfeFormaPagamento::fpCartaoCredito;
    cartao.vPag = 5;
    cartao.tBand = codes::TnfeBandeiraCartao::bcVisa;
    cartao.cAut = "123456";
    nfce.pag.vTroco = 2;
    danfe.setFastFile(QStringLiteral("nfe\\danfe\\DANFE_NFCE.fr3"));
    danfe.setNomeDocumento(QStringLiteral("nfce-dinheiro-cartao.pdf"));
    danfe.ImprimirDANFEPDF(&nfce);
    ASSERT_FALSE(danfe.ArquivoPDF().isEmpty());
    guardarCopia(danfe.ArquivoPDF());
    QFile golden(QStringLiteral(KARDOMIR_FIXTURES "/nfe/danfe/nfce-dinheiro-cartao.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The whole text of the PDF is compared, so a change to the template's wording or order also
    // calls for a new stored file.
    EXPECT_EQ(xml::teste::diferenca(golden.readAll().toStdString(),
                                    textoDoPdf(danfe.ArquivoPDF()).toStdString()),
              "");
}

// A long product code, a name that wraps and a quantity of three and four decimals: each
// text of the item block keeps its own place, and the quantities print as the note has them.
TEST_F(Impressao, TheNfceRollItemBlockNeverPrintsOverItself)
{
    document::TNFe nfce = xml::teste::nfceSimples();
    nfce.infNFe.ID = "NFe35190511222333000181650010000001231102938471";
    // This reference is used only until the second item is added below, so nothing depends on it
    // surviving a growth of Det.
    auto &primeiro = nfce.Det[0].Prod;
    primeiro.cProd = "789123456789";
    primeiro.xProd = "REFRIGERANTE DE GUARANA ZERO ACUCAR GARRAFA PET 2 LITROS PACOTE COM SEIS "
                     "UNIDADES SABOR ORIGINAL";
    primeiro.qCom = Decimal4::fromUnits(12340); // 1,234
    primeiro.qTrib = primeiro.qCom;
    // fromUnits counts ten-thousandths: 5 is 0.0005, which needs all four decimals, while 12340
    // above is 1.234 and prints without a closing zero.
    auto &segundo = xml::teste::novoItem(nfce, 2, Decimal4::fromUnits(5), 3.2, 0);
    segundo.Prod.cProd = "ABCDEFGHIJKL";
    segundo.Prod.uCom = "KG";
    danfe.setFastFile(QStringLiteral("nfe\\danfe\\DANFE_NFCE.fr3"));
    danfe.setNomeDocumento(QStringLiteral("nfce-itens-longos.pdf"));
    danfe.ImprimirDANFEPDF(&nfce);
    ASSERT_FALSE(danfe.ArquivoPDF().isEmpty());
    guardarCopia(danfe.ArquivoPDF());

    // The item block runs from the column titles to the totals.
    const auto &itens = danfe.dmDanfe().frxReport().pages().front().items;
    // Both start at -1 so that a title or total that is not found fails the checks below instead
    // of giving an empty or endless block.
    double de = -1, ate = -1;
    for (const report::PageItem &item : itens) {
        // Wrapped text is held as several lines; they are joined before its start is compared.
        const QString texto = item.lines.join(' ');
        if (texto.startsWith(QStringLiteral("CÓDIGO")))
            de = item.rect.bottom();
        if (texto.startsWith(QStringLiteral("QTD. TOTAL")))
            ate = item.rect.top();
    }
    ASSERT_GT(de, 0);
    ASSERT_GT(ate, de);
    // Holds pointers into the prepared page, so the report must not be prepared again while they
    // are in use.
    QVector<const report::PageItem *> bloco;
    for (const report::PageItem &item : itens) {
        if (item.kind == report::PageItem::Text && !item.lines.isEmpty()
            && item.rect.top() >= de - 0.01 && item.rect.bottom() <= ate + 0.01)
            bloco << &item;
    }
    // Guards against a block so small that the loops below would pass without comparing anything.
    ASSERT_GE(bloco.size(), 6);
    for (int i = 0; i < bloco.size(); ++i) {
        EXPECT_FALSE(bloco[i]->clip) << bloco[i]->lines.join(' ').toStdString();
        // Starting at i + 1 compares each pair once; six items make 15 pairs.
        for (int j = i + 1; j < bloco.size(); ++j) {
            const QRectF comum = bloco[i]->rect.intersected(bloco[j]->rect);
            // Items may share an edge. Only a common area larger than 0.01 in both directions
            // counts as printing over each other.
            EXPECT_FALSE(comum.width() > 0.01 && comum.height() > 0.01)
                << bloco[i]->lines.join(' ').toStdString() << " | "
                << bloco[j]->lines.join(' ').toStdString();
        }
    }

    const QString texto = textoDoPdf(danfe.ArquivoPDF());
    EXPECT_TRUE(texto.contains(QStringLiteral("1,234 UN X"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("0,0005 KG X"))) << texto.toStdString();
    QFile golden(QStringLiteral(KARDOMIR_FIXTURES "/nfe/danfe/nfce-itens-longos.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(xml::teste::diferenca(golden.readAll().toStdString(), texto.toStdString()), "");
}

TEST(PintarQRCode, OnePixelPerModuleWithAQuietZoneOfOne)
{
    // The starting size does not matter: the image is expected to come back square and sized to
    // the code.
    QImage imagem(5, 5, QImage::Format_RGB32);
    PintarQRCodeBitmap(QStringLiteral("https://exemplo/qr?p=1"), imagem);
    ASSERT_FALSE(imagem.isNull());
    EXPECT_EQ(imagem.width(), imagem.height());
    // The border takes one pixel on each side, so an image 27 wide holds 25 modules, and (25 - 21)
    // % 4 is 0.
    const int modulos = imagem.width() - 2;
    EXPECT_EQ((modulos - 21) % 4, 0) << modulos; // versions grow by 4 modules
    for (int i = 0; i < imagem.width(); ++i) {
        EXPECT_EQ(imagem.pixelColor(i, 0), QColor(Qt::white));
        EXPECT_EQ(imagem.pixelColor(0, i), QColor(Qt::white));
    }
    EXPECT_EQ(imagem.pixelColor(1, 1), QColor(Qt::black)); // the finder pattern's corner
}
