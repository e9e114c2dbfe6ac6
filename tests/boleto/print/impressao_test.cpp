/*
 * Runs the slip printer end to end and checks what comes out: PDF, HTML and JPEG files, printer
 * pages, preview windows, progress steps and error messages. Tests add titles to the fixture's
 * list, set options on impressora and call Imprimir, which fills the bank, beneficiary and title
 * tables and lays out the report. Results are read from those tables, from the report's page
 * items, or from the written files through external tools that extract text and decode bar
 * symbols. Dialogs and modal windows are answered by scripts or callbacks that must be installed
 * before Imprimir.
 */
#include "impressao.h"

#include "boleto/tfisboleto.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/report/previewwindow.h"
#include "platform/ui/modalrunner.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

namespace kd::boleto::testing {
namespace {

using report::testing::pdfPages;
using report::testing::run;

TEST_F(ImpressaoBoleto, ThreeBradescoSlipsMakeOnePdfInListOrder)
{
    tresTitulos();
    impressora.Imprimir();
    const QString pdf = impressora.NomeArquivo();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // Stored before the checks below, so the PDF is available even when one of them fails.
    guardarPdf(pdf);

    const QStringList paginas = pdfPages(pdf);
    ASSERT_EQ(paginas.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The own number is padded to 11 digits after the carteira, so page 0 must hold
        // 09/00000000001 and page 2 must hold 09/00000000003.
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("09/0000000000%1").arg(i + 1)));
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Maria da Conceição %1").arg(i + 1)));
    }
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("09/00000000002-P")));
    EXPECT_TRUE(paginas[1].contains(
        QStringLiteral("23791.23405 90000.000001 02001.234505 1 89900000015000")));

    // The bars a reader sees are the 44 digits of each title, in list order.
    const QList<QStringList> lidos = codigosPorPagina(pdf, 3);
    const report::RowSet &t = impressora.TabelaTitulo();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // I2/5 is the prefix zbarimg gives to Interleaved 2 of 5. Comparing the whole list also
        // proves that the page carries no second symbol.
        EXPECT_EQ(lidos[i], QStringList{"I2/5:" + t.at(i, "CodBarras").toString()});
    }
    EXPECT_EQ(t.at(1, "CodBarras").toString(), u"23791899000000150001234090000000000200123450");

    const QString info = run("pdfinfo", {pdf});
    // Author, creator and producer all take the SoftwareHouse text set by the fixture, while
    // title, subject and keywords read Boleto.
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Varentis Sistemas")));
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Varentis Sistemas")));
    EXPECT_TRUE(info.contains(QStringLiteral("Producer:        Varentis Sistemas")));
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Boleto")));
    EXPECT_TRUE(info.contains(QStringLiteral("Subject:         Boleto")));
    EXPECT_TRUE(info.contains(QStringLiteral("Keywords:        Boleto")));

    QFile golden(QStringLiteral(KARDOMIR_FIXTURES "/boleto/print/bradesco-pagina1.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The whole text of the first page has to match, spacing included, so a change to the template
    // or to the fixture's values also needs a new golden file.
    EXPECT_EQ(paginas[0], QString::fromUtf8(golden.readAll()));
}

TEST_F(ImpressaoBoleto, TablesDescribeTheBankTheBeneficiaryAndEachTitleOfTheLastRun)
{
    tresTitulos();
    // Set before printing because the tables are filled during Imprimir. A bank digit of 10 does
    // not fit in one character and is shown as X.
    boleto.Banco().BancoClass().Digito = 10;
    impressora.Imprimir();
    const report::RowSet &banco = impressora.TabelaBanco();
    ASSERT_EQ(banco.rowCount(), 1);
    EXPECT_EQ(banco.at(0, "Numero").toString(), u"237");
    EXPECT_EQ(banco.at(0, "Digito").toString(), u"X");
    EXPECT_EQ(banco.at(0, "Nome").toString(), u"BRADESCO");
    EXPECT_EQ(banco.at(0, "DirLogo").toString(), impressora.DirLogo());

    const report::RowSet &cedente = impressora.TabelaCedente();
    ASSERT_EQ(cedente.rowCount(), 1);
    EXPECT_EQ(cedente.at(0, "Nome").toString(), u"Loja Exemplo Comércio Ltda");
    EXPECT_EQ(cedente.at(0, "CodigoCedente").toString(),
              boleto.Banco().MontarCampoCodigoCedente(boleto.ListadeBoletos().Objects(0)));
    // The fixture beneficiary is pOutras, stored as the number 2; the same kind yields the DOC.:
    // label checked below.
    EXPECT_EQ(cedente.at(0, "TipoInscricao").toInt(), 2);

    const report::RowSet &t = impressora.TabelaTitulo();
    ASSERT_EQ(t.rowCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.at(i, "NossoNumero").toString(), QStringLiteral("0000000000%1").arg(i + 1));
    EXPECT_EQ(t.at(1, "NossoNum").toString(), u"09/00000000002-P");
    EXPECT_EQ(t.at(1, "LinhaDigitavel").toString(),
              u"23791.23405 90000.000001 02001.234505 1 89900000015000");
    EXPECT_EQ(t.at(0, "TipoDoc").toString(), u"DOC.: ");
    EXPECT_EQ(t.at(0, "Aceite").toString(), u"N");
    EXPECT_DOUBLE_EQ(t.at(0, "ValorDocumento").toDouble(), 150.0);
    // The fixture's titles set no protest date, and the table keeps that as a null value instead
    // of some default day.
    EXPECT_TRUE(t.at(0, "DataProtesto").isNull());
    // The title's own lines, then the component's standard texts.
    QStringList mensagem{QStringLiteral("Referente à compra 1")};
    boleto.AdicionarMensagensPadroes(boleto.ListadeBoletos().Objects(0), mensagem);
    // Makes sure the standard texts added something; otherwise the comparison below would cover
    // only the title's own line.
    ASSERT_GT(mensagem.size(), 1);
    EXPECT_EQ(t.at(0, "Mensagem").toString(), mensagem.join(QStringLiteral("\r\n")));

    // A second run describes only itself.
    boleto.ListadeBoletos().Clear();
    // If rows were kept between runs, the counts below would be 4 titles and 2 banks instead of 1
    // and 1.
    titulo(7);
    impressora.Imprimir();
    EXPECT_EQ(impressora.TabelaTitulo().rowCount(), 1);
    EXPECT_EQ(impressora.TabelaBanco().rowCount(), 1);
}

TEST_F(ImpressaoBoleto, AcceptanceAndDocumentKindFollowTheBankAndTheBeneficiary)
{
    // One printed slip per case: the bank and the acceptance decide the acceptance letter, and the
    // beneficiary's kind decides the document label. Acceptance prints as S for Itaú but as A for
    // Caixa, while a refusal prints as N.
    struct Caso
    {
        TFisTipoCobranca banco;
        TFisAceiteTitulo aceite;
        TFisPessoa inscricao;
        const char *carteira;
        const char *textoAceite;
        const char *tipoDoc;
    };
    const Caso casos[] = {
        {TFisTipoCobranca::cobItau, TFisAceiteTitulo::atSim, TFisPessoa::pJuridica, "109", "S",
         "CNPJ: "},
        {TFisTipoCobranca::cobCaixaEconomica, TFisAceiteTitulo::atSim, TFisPessoa::pFisica, "RG",
         "A", "CPF: "},
        {TFisTipoCobranca::cobCaixaEconomica, TFisAceiteTitulo::atNao, TFisPessoa::pOutras, "RG",
         "N", "DOC.: "},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(int(caso.banco));
        boleto.ListadeBoletos().Clear();
        boleto.Banco().setTipoCobranca(caso.banco);
        // The bank is selected first because the beneficiary is filled for the selected bank.
        // Convenio and TipoInscricao come afterwards, since this call sets the kind to pOutras and
        // would undo the case's own choice.
        preencherCedente(boleto);
        boleto.Cedente().Convenio = QStringLiteral("123456");
        boleto.Cedente().TipoInscricao = caso.inscricao;
        TFisTitulo &t = titulo(1, QString::fromLatin1(caso.carteira));
        t.Aceite = caso.aceite;
        impressora.Imprimir();
        EXPECT_EQ(impressora.TabelaTitulo().at(0, "Aceite").toString(),
                  QString::fromLatin1(caso.textoAceite));
        EXPECT_EQ(impressora.TabelaTitulo().at(0, "TipoDoc").toString(),
                  QString::fromLatin1(caso.tipoDoc));
    }
}

TEST_F(ImpressaoBoleto, EachRefusalEndsTheRunWithNothingWritten)
{
    // preparar breaks one thing in an otherwise printable setup, imprimir starts the run, and
    // mensagem is the exact text expected from it.
    struct Caso
    {
        const char *nome;
        std::function<void()> preparar;
        std::function<void()> imprimir;
        QString mensagem;
    };
    // Never linked to a TFisBoleto, which is the condition the first case needs.
    TFisBoletoFCFR solta;
    const std::function<void()> direto = [this] { impressora.Imprimir(); };
    // The two cases without a bank differ in their entry point. Printing through boleto stops at
    // its own bank check, while calling the printer directly gets as far as the barcode, which has
    // only 19 digits without a free field and is refused there.
    const Caso casos[] = {
        {"sem componente", [] {}, [&] { solta.Imprimir(); },
         QStringLiteral("Componente não está associado a FisBoleto")},
        {"lista vazia", [this] { boleto.ListadeBoletos().Clear(); }, direto,
         QStringLiteral("Lista de Boletos está vazia")},
        {"modelo em branco", [this] { impressora.FastReportFile = QStringLiteral("  "); }, direto,
         QStringLiteral("Caminho ou o arquivo de impressão do boleto não assinalado.")},
        {"modelo ausente", [this] { impressora.FastReportFile = QStringLiteral("x.fr3"); }, direto,
         QStringLiteral("Caminho do arquivo de impressão do boleto \"x.fr3\" inválido.")},
        {"senha de PDF", [this] { impressora.PdfSenha = QStringLiteral("1234"); }, direto,
         QStringLiteral("Proteção por senha de PDF não disponível")},
        {"componente sem banco",
         [this] { boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobNenhum); },
         [this] { boleto.Imprimir(); },
         QStringLiteral("Banco não definido, impossivel listar boleto")},
        {"impressora sem banco",
         [this] { boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobNenhum); }, direto,
         QStringLiteral("Código de barras inválido")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        boleto.ListadeBoletos().Clear();
        // Everything an earlier case may have changed is set again: the bank, the template name
        // and the password. The title is added before preparar runs, so the empty list case can
        // take it away.
        prepararBradesco(boleto);
        impressora.FastReportFile = QStringLiteral("rel\\Boleto de Cobrança.fr3");
        impressora.PdfSenha.clear();
        titulo(1);
        caso.preparar();
        EXPECT_EQ(falha(caso.imprimir), caso.mensagem);
        EXPECT_FALSE(QFileInfo::exists(impressora.NomeArquivo()));
        // A refused run leaves no pages in the report either, so a caller cannot show or print a
        // partial result.
        EXPECT_EQ(impressora.Report().pageCount(), 0);
    }
    // The template's own errors are errors of the printer's class.
    impressora.FastReportFile = QStringLiteral(" ");
    // falha looks only at the text of a kd::Error, so the exception type needs a check of its own.
    EXPECT_THROW(impressora.Imprimir(), EFisBoletoFCFR);
}

TEST_F(ImpressaoBoleto, TextWithoutFr3IsTheTemplateItselfAndAnUnwritablePdfLeavesNoFile)
{
    titulo(1);
    impressora.FastReportFile = QStringLiteral(
        "<report><page size=\"A4\"><data dataset=\"Titulo\" height=\"10\">"
        "<text left=\"0\" top=\"0\" width=\"100\" height=\"5\">[Titulo.NossoNum]</text>"
        "</data></page></report>");
    // False means no file was loaded: the value holds no .fr3 name and is used as the template
    // text.
    EXPECT_FALSE(impressora.CarregaFastReportFile());
    impressora.Imprimir();
    guardar(impressora.NomeArquivo());
    const QStringList paginas = pdfPages(impressora.NomeArquivo());
    ASSERT_EQ(paginas.size(), 1);
    // One text field on the page, so the extracted text is the formatted own number alone. Its
    // digit is 1 because number 1 leaves remainder 10 and 11 - 10 = 1.
    EXPECT_EQ(paginas[0].trimmed(), u"09/00000000001-1");

    // A folder that is a file: the engine's failure reaches the caller, and no file is left.
    QFile bloqueio(pasta + QStringLiteral("/arquivo"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // Taken after the blocking file exists and after the first PDF was written, so both are part
    // of the expected listing and any extra entry, even a partial file, makes the lists differ.
    const QStringList antes = QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    impressora.setNomeArquivo(pasta + QStringLiteral("/arquivo/boleto.pdf"));
    // Only the fact of an error is checked, not its wording, which comes from the report engine.
    EXPECT_NE(falha([&] { impressora.Imprimir(); }), u"(nada)");
    EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), antes);
}

TEST_F(ImpressaoBoleto, WithSetupTheNameChosenInTheDialogBecomesTheOutputFile)
{
    titulo(1);
    impressora.MostrarSetup = true;
    const QString escolhido = pasta + QStringLiteral("/outro.pdf");
    {
        // The script covers only this block, so the answer given here cannot serve the cancelled
        // run further down.
        dialogs::ScopedDialogScript script;
        script.answerText(escolhido);
        impressora.Imprimir();
        // Exactly one dialog: the name is asked for once, and no other question follows before the
        // file is written.
        ASSERT_EQ(script.calls().size(), 1);
    }
    EXPECT_TRUE(QFileInfo::exists(escolhido));
    EXPECT_EQ(impressora.NomeArquivo(), escolhido);
    guardar(escolhido);

    // Cancelled: nothing is written and the name stays.
    QFile::remove(escolhido);
    {
        dialogs::ScopedDialogScript script;
        script.reject();
        impressora.Imprimir();
    }
    EXPECT_FALSE(QFileInfo::exists(escolhido));
    EXPECT_EQ(impressora.NomeArquivo(), escolhido);
}

TEST_F(ImpressaoBoleto, FileNamesFollowTheReadingRules)
{
    // Relative and default names resolve against the program folder, so the test points that at
    // its own scratch folder.
    usarPastaDoPrograma(pasta);
    const QString programa = pasta + u'/';
    impressora.setNomeArquivo(QString());
    EXPECT_EQ(impressora.NomeArquivo(), programa + QStringLiteral("boleto"));
    // Outer blanks are dropped, and a name ending in a slash counts as a folder that receives the
    // default name boleto. A bare file name, as in the next case, goes into the program folder.
    impressora.setNomeArquivo(QStringLiteral("  /tmp/slips/ "));
    EXPECT_EQ(impressora.NomeArquivo(), u"/tmp/slips/boleto");
    impressora.setNomeArquivo(QStringLiteral("titulo.pdf"));
    EXPECT_EQ(impressora.NomeArquivo(), programa + QStringLiteral("titulo.pdf"));

    EXPECT_EQ(impressora.DirLogo(), programa + QStringLiteral("Logos"));
    boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobItau);
    // Logo files are named after the bank's number, 341 for Itaú.
    EXPECT_EQ(impressora.ArquivoLogo(), programa + QStringLiteral("Logos/341.bmp"));
    // Blanks and trailing separators of both kinds are removed, so the path built below has a
    // single slash before the file name.
    impressora.setDirLogo(QStringLiteral(" /srv/logos/\\ "));
    EXPECT_EQ(impressora.DirLogo(), u"/srv/logos");
    EXPECT_EQ(impressora.ArquivoLogo(), u"/srv/logos/341.bmp");
}

// A made-up mark (no bank's logo is shipped): a red box with the bank's number.
QImage logoDeTeste()
{
    QImage logo(200, 50, QImage::Format_RGB32);
    logo.fill(QColor(200, 0, 0));
    QPainter p(&logo);
    p.setPen(Qt::white);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("237"));
    return logo;
}

TEST_F(ImpressaoBoleto, TheLogoFileOfTheBankIsPaintedInTheThreeLogoPictures)
{
    // The program folder holds the template (given as text) and Logos/237.bmp.
    QFile modelo(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/Boleto de Cobrança.xml"));
    ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
    // Passed as text because the program folder changes on the next line, and a relative template
    // name would then be looked up in the scratch folder, which has no rel directory.
    impressora.FastReportFile = QString::fromUtf8(modelo.readAll());
    usarPastaDoPrograma(pasta);
    titulo(1);

    // Lists, in page order, the logo pictures that hold an image and the texts that are exactly
    // the bank's name, so one list shows which of the two was painted.
    auto logosDaPagina = [this] {
        QStringList vistos;
        for (const report::PageItem &item : impressora.Report().pages().front().items) {
            if (item.name.startsWith(QLatin1String("Logo_")) && !item.image.isNull())
                vistos << item.name;
            if (item.kind == report::PageItem::Text && item.text() == u"BRADESCO")
                vistos << item.text();
        }
        return vistos;
    };
    impressora.Imprimir();
    // Without a logo file the bank's name stands in for the picture, in two places. Once the file
    // exists, the second run has three pictures and no such text.
    EXPECT_EQ(logosDaPagina(), QStringList({"BRADESCO", "BRADESCO"}));

    QDir().mkpath(pasta + QStringLiteral("/Logos"));
    ASSERT_TRUE(logoDeTeste().save(pasta + QStringLiteral("/Logos/237.bmp")));
    impressora.Imprimir();
    EXPECT_EQ(logosDaPagina(), QStringList({"Logo_1", "Logo_2", "Logo_3"}));
    // Stored now, because the next run writes to the same output name.
    guardarPdf(impressora.NomeArquivo());

    // A supplier of logos takes the place of the file.
    int pedido = 0;
    // The supplier receives the bank's number and fills the image. Its 10 by 10 size cannot be
    // confused with the 200 by 50 file in the Logos folder.
    impressora.OnObterLogo = [&](QImage &imagem, int banco) {
        pedido = banco;
        imagem = QImage(10, 10, QImage::Format_RGB32);
    };
    impressora.Imprimir();
    EXPECT_EQ(pedido, 237);
    for (const report::PageItem &item : impressora.Report().pages().front().items) {
        if (item.name == u"Logo_1")
            EXPECT_EQ(item.image.size(), QSize(10, 10));
    }
}

TEST_F(ImpressaoBoleto, TheInstantPaymentPictureShowsOnlyForATitleWithACode)
{
    const QString emv = QStringLiteral("00020126180014br.gov.bcb.pix520400005303");
    ASSERT_EQ(emv.size(), 40);
    titulo(1);
    // The blanks around the code must not reach the symbol: the decoded text is compared with emv
    // alone.
    titulo(2).QrCode.emv = QStringLiteral("  ") + emv + QStringLiteral(" ");
    impressora.Imprimir();
    const QString pdf = impressora.NomeArquivo();
    guardarPdf(pdf);

    auto qrDaPagina = [this](int pagina) {
        for (const report::PageItem &item : impressora.Report().pages().at(pagina).items) {
            if (item.name == u"ImgEmvQrcode")
                return item.image;
        }
        // A missing item and an item without an image both end up as a null image, so either
        // counts as no picture.
        return QImage();
    };
    EXPECT_TRUE(qrDaPagina(0).isNull());
    const QImage qr = qrDaPagina(1);
    ASSERT_FALSE(qr.isNull());
    // Enlarged eight times before decoding, so that each module of the symbol covers enough pixels
    // for the reader.
    EXPECT_EQ(report::testing::decode(qr.scaled(qr.size() * 8), pasta + QStringLiteral("/qr.png")),
              QStringList{"QR-Code:" + emv});

    // On the printed page the reader finds both symbols of the second slip.
    const QList<QStringList> lidos = codigosPorPagina(pdf, 2);
    // The first slip has its barcode and nothing else. On the second the order of the symbols is
    // left open, so the code is searched for in the list.
    EXPECT_EQ(lidos[0].size(), 1);
    EXPECT_TRUE(lidos[1].contains("QR-Code:" + emv));
    EXPECT_TRUE(pdfPages(pdf)[1].contains(QStringLiteral("Pague com Pix")));
    EXPECT_FALSE(pdfPages(pdf)[0].contains(QStringLiteral("Pague com Pix")));
}

TEST_F(ImpressaoBoleto, WithoutFilterThePreviewOpensOrThePagesGoToThePrinter)
{
    tresTitulos();
    impressora.Filtro = TFisBoletoFCFiltro::fiNenhum;
    impressora.TituloPreview = QStringLiteral("Boletos de maio");
    kd::ui::ModalRunner runner;
    int paginas = -1;
    // Accepts the modal preview from inside, since Imprimir would otherwise wait for a user. The
    // page count is taken while the window is open, which shows that the report was laid out
    // before the preview appeared.
    runner.whenShown<report::PreviewWindow>([&](report::PreviewWindow &janela) {
        paginas = impressora.Report().pageCount();
        janela.accept();
    });
    impressora.Imprimir();
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(paginas, 3);
    EXPECT_EQ(impressora.Report().documentName(), u"Boletos de maio");

    // Without the preview, straight to the printer: no dialog, the copies asked for.
    impressora.MostrarPreview = false;
    impressora.NumCopias = 2;
    const QString saida = pasta + QStringLiteral("/impresso.pdf");
    // Called with the printer before the pages go out; sending them to a PDF file lets the test
    // read what would have been printed.
    impressora.AoConfigurarImpressora = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(saida);
    };
    impressora.Imprimir();
    guardarPdf(saida);
    const QStringList impressas = pdfPages(saida);
    // Two copies of three titles, collated: titles 1, 2, 3, 1, 2, 3. Index 4 is therefore title 2
    // of the second copy; uncollated copies would have title 3 there.
    ASSERT_EQ(impressas.size(), 6);
    EXPECT_TRUE(impressas[4].contains(QStringLiteral("09/00000000002-P")));
    // With no filter chosen, neither the preview run nor the printer run writes the output file.
    EXPECT_FALSE(QFileInfo::exists(impressora.NomeArquivo()));
}

TEST_F(ImpressaoBoleto, TheProgressWindowStepsThroughTheTitlesAndItsCancelWritesNothing)
{
    tresTitulos();
    impressora.MostrarProgresso = true;
    int passos = 0;
    int maximo = 0;
    // Runs at each reported step, when the window's value already equals the number of calls so
    // far. Cancelling at the second call must stop the run, so passos stays at 2.
    impressora.AoAvancarProgresso = [&](QProgressDialog &janela) {
        ++passos;
        maximo = janela.maximum();
        EXPECT_EQ(janela.value(), passos);
        if (passos == 2)
            janela.cancel();
    };
    impressora.Imprimir();
    EXPECT_TRUE(impressora.Cancelado());
    EXPECT_EQ(passos, 2);
    EXPECT_EQ(maximo, 5); // three titles, the pages, the output
    EXPECT_FALSE(QFileInfo::exists(impressora.NomeArquivo()));

    passos = 0;
    // Replaces the cancelling callback. The same printer must then finish normally, with Cancelado
    // back to false.
    impressora.AoAvancarProgresso = [&](QProgressDialog &) { ++passos; };
    impressora.Imprimir();
    EXPECT_FALSE(impressora.Cancelado());
    // A complete run calls back four times although the window's maximum is five.
    EXPECT_EQ(passos, 4);
    EXPECT_TRUE(QFileInfo::exists(impressora.NomeArquivo()));
}

TEST_F(ImpressaoBoleto, ACustomPreviewShowsThePagesAndTheSilentModeOpensNoWindow)
{
    tresTitulos();
    impressora.Filtro = TFisBoletoFCFiltro::fiNenhum;
    kd::ui::ModalRunner runner;
    runner.whenShown<report::PreviewWindow>(
        [](report::PreviewWindow &janela) { janela.accept(); });
    int paginas = -1;
    // Takes the place of the preview window and receives the finished report, so the runner
    // registered above must stay unused.
    impressora.CustomPreview = [&](report::Report &r) { paginas = r.pageCount(); };
    impressora.Imprimir();
    EXPECT_EQ(paginas, 3);
    EXPECT_FALSE(runner.called());

    // Silent mode: every window asked for, none shown; the pages go to the printer.
    paginas = -1;
    // Wins over the setup and progress options set below, and over both kinds of preview: paginas
    // keeps its -1, passos stays 0 and the runner is still not called.
    impressora.ModoThread = true;
    impressora.MostrarSetup = true;
    impressora.MostrarProgresso = true;
    int passos = 0;
    impressora.AoAvancarProgresso = [&](QProgressDialog &) { ++passos; };
    const QString saida = pasta + QStringLiteral("/silencioso.pdf");
    impressora.AoConfigurarImpressora = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(saida);
    };
    impressora.Imprimir();
    EXPECT_EQ(paginas, -1);
    EXPECT_EQ(passos, 0);
    EXPECT_FALSE(runner.called());
    // One page per title, so the silent run still prints everything.
    EXPECT_EQ(pdfPages(saida).size(), 3);
}

TEST_F(ImpressaoBoleto, HtmlShowsEachPageAsAPictureAndJpegWritesOneMonochromeFilePerPage)
{
    tresTitulos();
    impressora.Filtro = TFisBoletoFCFiltro::fiHTML;
    // The html folder does not exist yet; the run creates it and puts the page pictures beside the
    // HTML file.
    impressora.setNomeArquivo(pasta + QStringLiteral("/html/boletos.html"));
    impressora.Imprimir();
    QFile html(pasta + QStringLiteral("/html/boletos.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray texto = html.readAll();
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const QString png = QStringLiteral("boletos_%1.png").arg(p);
        // The page must refer to each picture by name, and the next check loads the file to prove
        // that it is a readable image.
        EXPECT_TRUE(texto.contains(png.toUtf8()));
        EXPECT_FALSE(QImage(pasta + QStringLiteral("/html/") + png).isNull());
        guardar(pasta + QStringLiteral("/html/") + png);
    }
    guardar(html.fileName());

    impressora.Filtro = TFisBoletoFCFiltro::fiJPG;
    impressora.setNomeArquivo(pasta + QStringLiteral("/jpg/boletos.jpg"));
    impressora.Imprimir();
    const QStringList jpgs = QDir(pasta + QStringLiteral("/jpg")).entryList(QDir::Files);
    // The whole folder listing is compared, so a plain boletos.jpg without a page number would
    // also fail. QDir sorts by name, which is page order here.
    EXPECT_EQ(jpgs, QStringList({"boletos_1.jpg", "boletos_2.jpg", "boletos_3.jpg"}));
    for (const QString &jpg : jpgs)
        guardar(pasta + QStringLiteral("/jpg/") + jpg);
    const QImage pagina(pasta + QStringLiteral("/jpg/boletos_2.jpg"));
    ASSERT_FALSE(pagina.isNull());
    // 210 mm / 25.4 x 160 = 1322.8 and 297 mm / 25.4 x 160 = 1870.9, both rounded up.
    EXPECT_EQ(pagina.size(), QSize(1323, 1871)); // A4 at 160 dpi
    EXPECT_TRUE(pagina.isGrayscale());
    const QList<QStringList> lidos{
        report::testing::run("zbarimg", {"-q", pasta + QStringLiteral("/jpg/boletos_2.jpg")})
            .split(u'\n', Qt::SkipEmptyParts)};
    // Page 2 is title 2, and its bars must still be readable after the lower resolution and JPEG
    // compression.
    EXPECT_EQ(lidos[0], QStringList{"I2/5:23791899000000150001234090000000000200123450"});
}

} // namespace
} // namespace kd::boleto::testing
