// The printing half of the DANFE data class: template loading, the engine settings, the
// preparations, preview, printing and PDF export.
#include "nfe/model/danfe/tfisnfefrclass.h"

#include "nfe/model/danfe/pintarqrcode.h"
#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/model/notes/fisnfehost.h"
#include "nfe/model/notes/notafiscal.h"
#include "platform/os/paths.h"
#include "platform/report/previewwindow.h"
#include "platform/report/printobject.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"

#include <QPrintDialog>
#include <QPrinter>

namespace kd::nfe::danfe {

namespace {

// The objects the before-print rules switch on and off.
const char *const ObjetosComutados[] = {"PageHeader1",
                                        "ReportTitle1",
                                        "ImgLogo",
                                        "Memo25",
                                        "ValorTributos",
                                        "ChildContingenciaCabecalho",
                                        "ChildContingenciaIdentificacao"};

// Takes the key out of an identifier such as "NFe3524...", which gives "3524...". QChar::isDigit
// accepts the decimal digits of any script, not just 0 to 9.
QString digitosDoTexto(const QString &texto)
{
    QString digitos;
    for (QChar c : texto) {
        if (c.isDigit())
            digitos += c;
    }
    return digitos;
}

// The numbers follow the order of TTipoImpressao, which is private to the class and so arrives as
// an int; reordering that enum would swap the messages. The preposition is part of the result
// because the text is set into "Caminho do arquivo de impressão %1".
QString nomeDaImpressao(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("do DANFE");
    case 1:
        return QStringLiteral("do EVENTO");
    default:
        return QStringLiteral("de INUTILIZAÇÃO");
    }
}

// CustomizeWindowHint switches off the default title bar buttons, so just the ones added here
// appear. The close button comes with biSystemMenu: a set without it gives a window with no close
// button.
Qt::WindowFlags bordasDaJanela(const TBorderIcons &bordas)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (bordas.Contem(TBorderIcon::biSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (bordas.Contem(TBorderIcon::biMinimize))
        flags |= Qt::WindowMinimizeButtonHint;
    if (bordas.Contem(TBorderIcon::biMaximize))
        flags |= Qt::WindowMaximizeButtonHint;
    if (bordas.Contem(TBorderIcon::biHelp))
        flags |= Qt::WindowContextHelpButtonHint;
    return flags;
}

// Zoom modes other than zmPageWidth, zmDefault and zmManyPages included, show the whole page. The
// call blocks until the window is closed, so the report must not be prepared again meanwhile.
void visualizarNaJanela(report::Report &relatorio, const TConfiguracaoRelatorio &config)
{
    report::PreviewWindow janela(&relatorio);
    janela.setWindowFlags(bordasDaJanela(config.BordasPreview));
    if (config.Zoom == TfrxZoomMode::zmPageWidth)
        janela.setZoom(report::PreviewWindow::PageWidth);
    else
        janela.setZoom(report::PreviewWindow::WholePage);
    janela.exec();
}

void imprimirNaImpressora(report::Report &relatorio, const TConfiguracaoRelatorio &config)
{
    QPrinter impressora(QPrinter::HighResolution);
    // An empty name leaves the printer that QPrinter picks by default.
    if (!config.Impressora.isEmpty())
        impressora.setPrinterName(config.Impressora);
    int copias = config.Copias;
    // The configured count is given to the printer first so that the dialog opens with it, then
    // read back because the user may have changed it. Cancelling ends the printout silently,
    // without an error.
    if (config.MostrarDialogoImpressao) {
        impressora.setCopyCount(copias);
        QPrintDialog dialogo(&impressora);
        if (dialogo.exec() != QDialog::Accepted)
            return;
        copias = impressora.copyCount();
    }
    if (!relatorio.print(impressora, copias))
        throw kd::Error(relatorio.errorString());
}

} // namespace

// The datasets are attached and the old pages cleared before the setting is examined, so a failed
// load does not leave the pages of an earlier printout behind. Each preparation loads the template
// anew, which also undoes the visibility changes made on the previous one.
void TFisNFeFRClass::CarregarModelo(const QString &modelo, TTipoImpressao tipo)
{
    SetDataSetsToFrxReport(*m_report);
    m_report->clearPages();
    const QString impressao = nomeDaImpressao(int(tipo));
    if (modelo.trimmed().isEmpty())
        throw EFisNFeDANFEFR(
            QStringLiteral("Caminho do arquivo de impressão %1 não assinalado.").arg(impressao));
    // The last four characters decide: "Retrato.fr3" gives ".FR3" and is looked up as a file,
    // while template text ending in "</frxReport>" gives "ort>" and is loaded as it is.
    const QString fim = modelo.right(4).toUpper();
    bool carregado = false;
    if (fim != QLatin1String(".FR3") && fim != QLatin1String(".XML")) {
        carregado = m_report->loadFromText(modelo.toUtf8(), kd::os::sDiretorioAplicacao());
    } else {
        const QString arquivo = report::findTemplate(kd::os::sDiretorioAplicacao(), modelo);
        if (arquivo.isEmpty())
            throw EFisNFeDANFEFR(
                QStringLiteral("Caminho do arquivo de impressão %1 \"%2\" inválido.")
                    .arg(impressao, modelo));
        carregado = m_report->load(arquivo);
    }
    if (!carregado)
        throw kd::Error(m_report->errorString());
    // Must be recorded right after loading, before AplicarVisibilidade changes any flag. A name is
    // looked for among the objects and then among the bands; one that the template lacks is not
    // recorded.
    m_visibilidadeOriginal.clear();
    for (const char *nome : ObjetosComutados) {
        const QString n = QString::fromLatin1(nome);
        if (const report::TemplateObject *o = m_report->findObject(n))
            m_visibilidadeOriginal.append({n, o->visible});
        else if (const report::TemplateBand *b = m_report->findBand(n))
            m_visibilidadeOriginal.append({n, b->visible});
    }
}

// Every preparation sets every engine setting, so nothing of a DANFE (its print mode,
// sheet, thread-safe modes, printer) stays on for a later event or voiding printout.
void TFisNFeFRClass::AplicarConfiguracoes()
{
    const TFisNFeDANFEClass &d = *m_owner;
    m_config.Copias = d.NumCopias();
    m_config.MostrarDialogoImpressao = d.MostraSetup;
    m_config.ModoImpressao = PrintMode;
    m_config.PapelPorFolha = PrintOnSheet;
    m_config.MostrarProgresso = d.MostraStatus;
    m_config.PermitirEdicao = false;
    m_config.LegendasNosBotoes = ExibeCaptionButton;
    m_config.Zoom = ZoomModePadrao;
    m_config.BordasPreview = BorderIcon;
    // ThreadSafe drives three settings together: silent and thread-safe on, file cache off.
    m_config.Silencioso = ThreadSafe;
    m_config.ThreadSafe = ThreadSafe;
    m_config.CacheEmArquivo = !ThreadSafe;
    m_config.NomeRelatorio = d.NomeDocumento();
    m_config.Impressora = d.Impressora;
}

void TFisNFeFRClass::AplicarMargens()
{
    const TFisNFeDANFEClass &d = *m_owner;
    m_report->overrideMargins(d.MargemEsquerda, d.MargemSuperior, d.MargemDireita,
                              d.MargemInferior);
}

// The rules of the before-print handler that switch whole objects; they depend only on the
// note and its data, so they are set on the template before each note is laid out.
void TFisNFeFRClass::AplicarVisibilidade()
{
    // Switches an object and a band of the same name if both exist, and tells whether either was
    // found, so that a caller can make one switch depend on another.
    auto definir = [this](const QString &nome, bool visivel) {
        bool achou = false;
        if (report::TemplateObject *o = m_report->findObject(nome)) {
            o->visible = visivel;
            achou = true;
        }
        if (report::TemplateBand *b = m_report->findBand(nome)) {
            b->visible = visivel;
            achou = true;
        }
        return achou;
    };
    // Restoring comes first because several notes share one template: a contingency band shown for
    // one note must not remain for the next. Without a note, the template's own flags are the
    // final ones.
    for (const auto &[nome, visivel] : std::as_const(m_visibilidadeOriginal))
        definir(nome, visivel);
    if (!NFe)
        return;
    const document::TNFe &nfe = *NFe;
    // Read from the first record of cdsParametros, so the datasets must be filled for this note
    // before this runs. The logo counts as present when the field is not empty.
    const bool temImagem = !cdsParametros.Valor(0, QStringLiteral("Imagem")).toString().isEmpty();
    // The logo is touched only when the template has the header that goes with it. Model 55 notes
    // in other print formats keep the template's flags.
    if (nfe.Ide.modelo == 55 && nfe.Ide.tpImp == codes::TnfeTipoImpressao::tiSimplificado) {
        if (definir(QStringLiteral("PageHeader1"), temImagem))
            definir(QStringLiteral("ImgLogo"), temImagem);
    } else if (nfe.Ide.modelo == 65) {
        if (definir(QStringLiteral("ReportTitle1"), temImagem))
            definir(QStringLiteral("ImgLogo"), temImagem);
        definir(
            QStringLiteral("Memo25"),
            !cdsParametros.Valor(0, QStringLiteral("Contingencia_Valor")).toString().isEmpty());
        // A total of 0 hides the tax line and 12.50 shows it.
        definir(QStringLiteral("ValorTributos"),
                cdsCalculoImposto.Valor(0, QStringLiteral("VTotTrib")).toDouble() > 0);
        // Every emission type other than normal counts as contingency, so a new type would show
        // both contingency bands without a change here.
        const bool contingencia = nfe.Ide.tpEmis != codes::TnfeTipoEmissao::teNormal;
        definir(QStringLiteral("ChildContingenciaCabecalho"), contingencia);
        definir(QStringLiteral("ChildContingenciaIdentificacao"), contingencia);
    }
}

bool TFisNFeFRClass::Preparar(bool anexar)
{
    // The cached QR text belongs to one note. Without this reset, the second note of a run would
    // be printed with the code of the first. The flags are set next because the layout depends on
    // them.
    m_qrCodeCalculado = false;
    AplicarVisibilidade();
    return m_report->prepare(anexar);
}

// Needs a note; frxReportBeforePrint has tested that before it calls. The text is worked out once
// per layout, since a template may hold several QR pictures.
QString TFisNFeFRClass::TextoQRCode()
{
    if (m_qrCodeCalculado)
        return m_qrCode;
    const document::TNFe &nfe = *NFe;
    QString texto = QString::fromStdString(nfe.infNFeSupl.qrCode);
    // The text stored in the note wins. Only when it is blank is one built from the note's data,
    // and only then is the linked component needed.
    if (texto.trimmed().isEmpty()) {
        notes::FisNFeHost *host = m_owner->FisNFe();
        if (!host)
            throw EFisNFeDANFEFR(QStringLiteral("Propriedade FisNFe não assinalada."));
        // A foreign identifier takes precedence over the CNPJ or CPF. With neither, an empty text
        // is passed.
        const std::string &destinatario = nfe.Dest.idEstrangeiro.empty() ? nfe.Dest.CNPJCPF
                                                                         : nfe.Dest.idEstrangeiro;
        texto = host->GetURLQRCode(
            nfe.Ide.cUF, nfe.Ide.tpAmb, digitosDoTexto(QString::fromStdString(nfe.infNFe.ID)),
            QString::fromStdString(destinatario), nfe.Ide.dEmi, nfe.Total.ICMSTot.vNF,
            nfe.Total.ICMSTot.vICMS, QString::fromStdString(nfe.signature.DigestValue),
            nfe.infNFe.Versao());
    }
    m_qrCode = texto;
    // Set last, so that if building the text raises, the next call tries again instead of
    // returning an old code.
    m_qrCodeCalculado = true;
    return m_qrCode;
}

// Does nothing for notes other than model 65 or without a note. The name test is case-sensitive
// and looks at the first nine characters: "ImgQrCode2" is painted, "imgqrcode" is not.
void TFisNFeFRClass::frxReportBeforePrint(report::PrintObject &objeto)
{
    if (!NFe || NFe->Ide.modelo != 65)
        return;
    if (!objeto.isBand && objeto.kind == report::ObjectKind::Picture
        && objeto.name.left(9) == QLatin1String("ImgQrCode"))
        PintarQRCodeBitmap(TextoQRCode(), objeto.image, TQRCodeEncoding::qrUTF8NoBOM);
}

bool TFisNFeFRClass::PrepareReport(const document::TNFe *ANFE)
{
    CarregarModelo(FastFile, TTipoImpressao::DANFE);
    AplicarConfiguracoes();
    // A note passed in is printed alone and needs no linked component at this step, unlike the
    // loop below.
    if (ANFE) {
        NFe = ANFE;
        CarregaDadosNFe();
        AplicarMargens();
        return Preparar(false);
    }
    notes::FisNFeHost *host = m_owner->FisNFe();
    if (!host)
        throw EFisNFeDANFEFR(QStringLiteral("Propriedade FisNFe não assinalada."));
    notes::TNotasFiscais &notas = host->NotasFiscais();
    if (notas.Count() > 0)
        AplicarMargens();
    // Stays false when the component has no notes, which callers take as nothing to show, print or
    // export.
    bool resultado = false;
    for (int i = 0; i < notas.Count(); ++i) {
        NFe = &notas[i].NFe();
        CarregaDadosNFe();
        // The first note starts a new set of pages and the later ones are appended: three notes
        // pass false, true, true. NFe is left on the last note when the loop ends.
        resultado = Preparar(i > 0);
    }
    return resultado;
}

report::Report *TFisNFeFRClass::GetPreparedReport()
{
    if (FastFile.trimmed().isEmpty())
        return nullptr;
    return PrepareReport(nullptr) ? m_report.get() : nullptr;
}

// Relies on a preparation having just run, because m_config and the pages come from it. A
// callback, when set, fully replaces the built-in window or printer.
void TFisNFeFRClass::VisualizarOuImprimir()
{
    if (m_owner->MostraPreview) {
        if (AoVisualizar)
            AoVisualizar(*m_report, m_config);
        else
            visualizarNaJanela(*m_report, m_config);
    } else if (AoImprimir) {
        AoImprimir(*m_report, m_config);
    } else {
        imprimirNaImpressora(*m_report, m_config);
    }
}

void TFisNFeFRClass::ImprimirDANFE(const document::TNFe *ANFE)
{
    if (PrepareReport(ANFE))
        VisualizarOuImprimir();
}

void TFisNFeFRClass::ImprimirDANFEResumido(const document::TNFe *ANFE)
{
    // Follows exactly the same path as the full DANFE, so the look depends on the template in
    // FastFile.
    ImprimirDANFE(ANFE);
}

void TFisNFeFRClass::ExportarPDF(const QString &titulo, const QString &nomeArquivo)
{
    TFisNFeDANFEClass &d = *m_owner;
    TFiltroPDF &filtro = frxPDFExport;
    filtro.Author = filtro.Creator = filtro.Producer = d.Sistema;
    filtro.Title = filtro.Subject = filtro.Keywords = titulo;
    filtro.EmbeddedFonts = IncorporarFontesPdf;
    filtro.Background = IncorporarBackgroundPdf;
    filtro.PrintOptimized = OtimizaImpressaoPdf;
    // The initialiser binds the flag and copies its value before it is switched off below. The
    // destructor puts it back even when the export raises.
    struct RestauraDialogo
    {
        bool &mostrar;
        bool anterior;
        ~RestauraDialogo() { mostrar = anterior; }
    } restaura{filtro.ShowDialog, filtro.ShowDialog};
    filtro.ShowDialog = false;

    // NomeDocumento wins over the name passed in and is used as given, with no extension added.
    QString nome = d.NomeDocumento().trimmed();
    if (nome.isEmpty())
        nome = nomeArquivo;
    QString pasta = d.PathPDF().trimmed();
    // Adds the separator only when it is missing: "/pdf" and "/pdf/" both give "/pdf/123-nfe.pdf".
    // A blank folder leaves the bare name, which is relative to the current directory.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    filtro.FileName = pasta + nome;

    report::PdfOptions opcoes;
    opcoes.title = filtro.Title;
    opcoes.creator = filtro.Creator;
    opcoes.author = filtro.Author;
    opcoes.producer = filtro.Producer;
    opcoes.subject = filtro.Subject;
    opcoes.keywords = filtro.Keywords;
    if (!m_report->exportPdf(filtro.FileName, opcoes))
        throw kd::Error(m_report->errorString());
}

void TFisNFeFRClass::ImprimirDANFEPDF(const document::TNFe *ANFE)
{
    if (!PrepareReport(ANFE)) {
        frxPDFExport.FileName.clear();
        return;
    }
    // Uses the member and not ANFE, which may be null. After a successful preparation it points to
    // the last note laid out, so a PDF holding several notes is named after the key of the last.
    ExportarPDF(QStringLiteral("Nota Fiscal Eletrônica"),
                digitosDoTexto(QString::fromStdString(NFe->infNFe.ID))
                    + QStringLiteral("-nfe.pdf"));
}

} // namespace kd::nfe::danfe
