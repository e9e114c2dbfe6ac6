/*
 * Turns a list of payment slips into a report that is previewed, printed or exported. Imprimir
 * drives a run: it clears the three row sets, has prepararRelatorio bind them, load the template,
 * fill them and lay out the pages, then sends the pages to the output chosen by Filtro. avancar
 * counts the steps and records a cancellation in m_cancelado, which the stages test before going
 * on. The hooks set in the constructor read m_logo and m_titulo, so both must be filled before the
 * report is prepared.
 */
#include "boleto/print/tfisboletofcfr.h"

#include "boleto/tfisboleto.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/pagepainter.h"
#include "platform/report/qrcodebitmap.h"
#include "platform/report/templatefinder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace kd::boleto {

namespace {

// The quality the slips were always exported with; JPEG's scale ends at 100.
constexpr int kQualidadeJpeg = 200;

// Picture names a template may use for the bank logo. The constructor hooks each of them, and
// aoIniciarProgresso looks for them to decide whether a logo is needed.
const QString kLogos[] = {QStringLiteral("Logo_1"), QStringLiteral("Logo_2"),
                          QStringLiteral("Logo_3")};

// A null date is no date: an empty cell, never 30/12/1899.
QVariant celulaData(const QDate &data)
{
    return data.isValid() ? QVariant(data) : QVariant();
}

QVariant celulaData(const QDateTime &data)
{
    return data.isValid() ? QVariant(data) : QVariant();
}

bool tem44Digitos(const QString &codigo)
{
    if (codigo.size() != 44)
        return false;
    for (QChar c : codigo) {
        // Compared with '0' and '9' rather than through QChar::isDigit, which also accepts the
        // digits of other scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves an earlier file of that name as it was.
void gravarInteiro(const QString &caminho, const QByteArray &bytes)
{
    QSaveFile arquivo(caminho);
    // The order matters: the folder must exist before the file is opened in it, and commit comes
    // last. The chain stops at the first failure, and without a commit the temporary file is
    // discarded.
    if (!QDir().mkpath(QFileInfo(caminho).absolutePath()) || !arquivo.open(QIODevice::WriteOnly)
        || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw kd::Error(QStringLiteral("Não foi possível gravar \"%1\".").arg(caminho));
}

} // namespace

// Templates refer to these column names, while appendRow supplies the values by position. A name
// added, removed or moved here needs the same change in preencherDataSets or preencherTitulo, or
// the later cells land under the wrong names.
TFisBoletoFCFR::TFisBoletoFCFR()
    : m_banco({"Numero", "Digito", "Nome", "DirLogo", "OrientacoesBanco", "CIP"})
    , m_cedente({"Nome",          "CodigoCedente", "CodigoTransmissao",
                 "Agencia",       "AgenciaDigito", "Conta",
                 "ContaDigito",   "Modalidade",    "Convenio",
                 "ResponEmissao", "CNPJCPF",       "TipoInscricao",
                 "Logradouro",    "NumeroRes",     "Complemento",
                 "Bairro",        "Cidade",        "UF",
                 "CEP",           "Telefone"})
    , m_titulo({"NossoNum",
                "CodCedente",
                "CodBarras",
                "LinhaDigitavel",
                "TipoDoc",
                "Vencimento",
                "DataDocumento",
                "NumeroDocumento",
                "TotalParcelas",
                "Parcela",
                "EspecieDoc",
                "EspecieMod",
                "UsoBanco",
                "Aceite",
                "DataProcessamento",
                "NossoNumero",
                "Carteira",
                "ValorDocumento",
                "LocalPagamento",
                "ValorMoraJuros",
                "ValorDesconto",
                "ValorAbatimento",
                "DataMoraJuros",
                "DataDesconto",
                "DataAbatimento",
                "DataProtesto",
                "PercentualMulta",
                "Mensagem",
                "OcorrenciaOriginal",
                "Instrucao1",
                "Instrucao2",
                "TextoLivre",
                "Asbace",
                "EMV",
                "ArquivoLogoEmp",
                "Sacado_NomeSacado",
                "Sacado_CNPJCPF",
                "Sacado_Logradouro",
                "Sacado_Complemento",
                "Sacado_Numero",
                "Sacado_Bairro",
                "Sacado_Cidade",
                "Sacado_UF",
                "Sacado_CEP",
                "Sacado_Avalista",
                "Sacado_Avalista_CNPJCPF",
                "Sacado_Fone"})
{
    for (const QString &nome : kLogos) {
        // The hook looks at m_logo when it runs, not when it is registered, so one registration
        // serves each run's logo. With no logo the object is left untouched.
        m_report.setBeforePrint(nome, [this](report::PrintObject &objeto) {
            if (!m_logo.isNull())
                objeto.image = m_logo;
        });
    }
    m_report.setBeforePrint(QStringLiteral("ImgEmvQrcode"), [this](report::PrintObject &objeto) {
        if (objeto.name != QLatin1String("ImgEmvQrcode"))
            return; // the engine matches names without regard to case; this one is exact
        const QString emv = m_titulo.value(QStringLiteral("EMV")).toString().trimmed();
        // Visibility is assigned both ways on each call: a title without a payment code hides the
        // picture, and the next one that has a code shows it again.
        objeto.visible = !emv.isEmpty();
        if (objeto.visible)
            report::PintarQRCodeBitmap(emv, objeto.image, report::QrCodificacao::Automatica);
    });
}

TFisBoletoFCFR::~TFisBoletoFCFR() = default;

TFisTitulo *TFisBoletoFCFR::Titulo() const
{
    if (!FisBoleto() || FisBoleto()->ListadeBoletos().Count() == 0)
        return nullptr;
    return &FisBoleto()->ListadeBoletos().Objects(0);
}

bool TFisBoletoFCFR::CarregaFastReportFile()
{
    const QString nome = FastReportFile.trimmed();
    if (nome.isEmpty())
        throw EFisBoletoFCFR(
            QStringLiteral("Caminho ou o arquivo de impressão do boleto não assinalado."));
    const QString pasta = os::sDiretorioAplicacao();
    // The test looks for ".fr3" anywhere in the text, not just at its end.
    if (nome.contains(QLatin1String(".fr3"), Qt::CaseInsensitive)) {
        const QString arquivo = report::findTemplate(pasta, nome);
        if (arquivo.isEmpty())
            throw EFisBoletoFCFR(
                QStringLiteral("Caminho do arquivo de impressão do boleto \"%1\" inválido.")
                    .arg(nome));
        if (!m_report.load(arquivo))
            throw kd::Error(m_report.errorString());
        return true;
    }
    // The trimmed copy serves only to detect a blank setting; the engine receives the template
    // text exactly as it was given.
    if (!m_report.loadFromText(FastReportFile.toUtf8(), pasta))
        throw kd::Error(m_report.errorString());
    return false;
}

void TFisBoletoFCFR::CarregaLogo(QImage &imagem, int numeroBanco) const
{
    // The callback replaces the file lookup altogether: even if it leaves the picture empty,
    // ArquivoLogo is not tried.
    if (OnObterLogo) {
        OnObterLogo(imagem, numeroBanco);
        return;
    }
    const QString arquivo = ArquivoLogo();
    if (QFileInfo::exists(arquivo)) {
        // Read into a local image first, so a file that cannot be decoded leaves the caller's
        // picture as it was.
        QImage lida(arquivo);
        if (!lida.isNull())
            imagem = lida;
    }
}

void TFisBoletoFCFR::Imprimir()
{
    TFisBoletoFCClass::Imprimir();
    // Qt's PDF writer cannot protect a file: refuse rather than write it open.
    if (Filtro == TFisBoletoFCFiltro::fiPDF && !PdfSenha.isEmpty())
        throw kd::Error(QStringLiteral("Proteção por senha de PDF não disponível"));
    // Cleared only after the checks above, so a refused run keeps the previous run's tables.
    // Without the clearing, rows would pile up from one run to the next.
    m_banco.clear();
    m_cedente.clear();
    m_titulo.clear();
    m_cancelado = false;
    std::unique_ptr<QProgressDialog> progresso;
    if (MostrarProgresso && !ModoThread) {
        // The range is one step per title plus two: 3 titles give a maximum of 5, with three steps
        // taken in preencherDataSets, one after the layout and the last when the output is done.
        const int titulos = FisBoleto()->ListadeBoletos().Count();
        progresso = std::make_unique<QProgressDialog>(QStringLiteral("Gerando os boletos..."),
                                                      QStringLiteral("Cancelar"), 0, titulos + 2);
        progresso->setObjectName(QStringLiteral("progresso_boletos"));
        progresso->setWindowTitle(QStringLiteral("Boletos"));
        // For a modal dialog setValue also processes pending events, which is how a click on the
        // cancel button gets noticed while this loop of work keeps the thread busy.
        progresso->setWindowModality(Qt::ApplicationModal);
        // Shows the window at once; by default QProgressDialog waits to see whether the work will
        // take long.
        progresso->setMinimumDuration(0);
        progresso->setValue(0);
    }
    m_progresso = progresso.get();
    // m_progresso only borrows the dialog. This guard resets it on every way out, exceptions
    // included, and being declared after `progresso` it is destroyed first, so the member never
    // points to a deleted window.
    const struct Fim
    {
        QProgressDialog *&ponteiro;
        ~Fim() { ponteiro = nullptr; }
    } fim{m_progresso};
    // The avancar call here is the layout step. A cancellation while reading titles or right after
    // the layout leaves before any output starts.
    if (!prepararRelatorio() || !avancar())
        return;
    if (!TituloPreview.isEmpty())
        m_report.setDocumentName(TituloPreview);
    switch (Filtro) {
    case TFisBoletoFCFiltro::fiNenhum:
        imprimirOuVisualizar();
        break;
    case TFisBoletoFCFiltro::fiPDF:
        exportarPdf();
        break;
    case TFisBoletoFCFiltro::fiHTML:
        exportarPaginas(true);
        break;
    case TFisBoletoFCFiltro::fiJPG:
        exportarPaginas(false);
        break;
    }
    // Jumping to the maximum takes the final step, whatever the count reached so far.
    if (m_progresso)
        m_progresso->setValue(m_progresso->maximum());
}

bool TFisBoletoFCFR::avancar()
{
    // Without a window nothing can be cancelled during the run, so this returns true once Imprimir
    // has reset the flag.
    if (!m_progresso)
        return !m_cancelado;
    // Tested before and after the step: a cancelled bar is not moved again, while setValue and the
    // callback can themselves bring about a cancellation that the second test must catch.
    if (!m_progresso->wasCanceled()) {
        m_progresso->setValue(m_progresso->value() + 1);
        if (AoAvancarProgresso)
            AoAvancarProgresso(*m_progresso);
    }
    m_cancelado = m_progresso->wasCanceled();
    return !m_cancelado;
}

bool TFisBoletoFCFR::prepararRelatorio()
{
    m_report.clearDatasets();
    // The report is given the addresses of the members, so the tables can be bound while still
    // empty and filled further down.
    m_report.setDataset(QStringLiteral("Banco"), &m_banco);
    m_report.setDataset(QStringLiteral("Titulo"), &m_titulo);
    m_report.setDataset(QStringLiteral("Cedente"), &m_cedente);
    // Outside ModoThread the template is loaded again on each run; in ModoThread a report that
    // already has a file name is kept.
    if (!ModoThread || m_report.fileName().trimmed().isEmpty())
        CarregaFastReportFile();
    preencherDataSets();
    // preencherDataSets returns nothing, so an interrupted reading is recognised by the flag. The
    // tables may then hold only part of the titles and must not be laid out.
    if (m_cancelado)
        return false;
    // Has to come after the template is loaded, because it searches the template for logo objects,
    // and before prepare, which needs the logo and its variable.
    aoIniciarProgresso();
    return m_report.prepare();
}

void TFisBoletoFCFR::preencherDataSets()
{
    TFisBoleto &boleto = *FisBoleto();
    TFisBanco &banco = boleto.Banco();
    const TFisCedente &c = boleto.Cedente();
    // The bank number is padded to three digits, so 1 becomes "001" and 33 becomes "033". A check
    // digit above 9 is written as "X".
    m_banco.appendRow({QStringLiteral("%1").arg(banco.Numero(), 3, 10, QLatin1Char('0')),
                       banco.Digito() > 9 ? QStringLiteral("X") : QString::number(banco.Digito()),
                       banco.Nome(), DirLogo(),
                       banco.OrientacoesBanco().join(QStringLiteral("\r\n")), banco.CIP});
    // The beneficiary code is formatted by the bank from a title, and this single row uses the
    // first one. The list must therefore have at least one title here.
    m_cedente.appendRow({c.Nome,
                         banco.MontarCampoCodigoCedente(*Titulo()),
                         c.CodigoTransmissao,
                         c.Agencia(),
                         c.AgenciaDigito,
                         c.Conta(),
                         c.ContaDigito,
                         c.Modalidade,
                         c.Convenio,
                         int(c.ResponEmissao),
                         c.CNPJCPF(),
                         int(c.TipoInscricao),
                         c.Logradouro,
                         c.NumeroRes,
                         c.Complemento,
                         c.Bairro,
                         c.Cidade,
                         c.UF,
                         c.CEP,
                         c.Telefone});
    const TListadeBoletos &lista = boleto.ListadeBoletos();
    for (int i = 0; i < lista.Count(); ++i) {
        preencherTitulo(lista.Objects(i));
        // The step is counted after the title's row is in the table, so a cancellation takes
        // effect between titles and not in the middle of one.
        if (!avancar())
            return;
    }
}

void TFisBoletoFCFR::preencherTitulo(TFisTitulo &t)
{
    TFisBoleto &boleto = *FisBoleto();
    TFisBanco &banco = boleto.Banco();
    // The receivables call this printer directly, past the component's checks: a title the
    // bank cannot give 44 digits never reaches a page.
    const QString barras = banco.MontarCodigoBarras(t);
    if (!tem44Digitos(barras))
        throw kd::Error(QStringLiteral("Código de barras inválido"));
    const QString linha = banco.MontarLinhaDigitavel(barras, t);

    // Works on a copy of the title's own messages. Adding the standard texts to t.Mensagem itself
    // would repeat them each time the title is printed. After a run the member holds the texts of
    // the last title read.
    m_mensagemPadrao = t.Mensagem;
    boleto.AdicionarMensagensPadroes(t, m_mensagemPadrao);

    // The label follows the beneficiary's kind of registration, not the payer's.
    const TFisPessoa inscricao = boleto.Cedente().TipoInscricao;
    const QString tipoDoc = inscricao == TFisPessoa::pFisica     ? QStringLiteral("CPF: ")
                            : inscricao == TFisPessoa::pJuridica ? QStringLiteral("CNPJ: ")
                                                                 : QStringLiteral("DOC.: ");
    // A title without acceptance prints "N" at every bank; an accepted one prints "A" under
    // cobCaixaEconomica and "S" elsewhere.
    const QString aceite = t.Aceite == TFisAceiteTitulo::atNao ? QStringLiteral("N")
                           : banco.TipoCobranca() == TFisTipoCobranca::cobCaixaEconomica
                               ? QStringLiteral("A")
                               : QStringLiteral("S");
    const TFisSacado &s = t.Sacado;
    // The values follow the constructor's column list one for one; the empty text in the middle
    // keeps the place of Asbace. Money is passed as double and enums as int.
    m_titulo.appendRow({banco.MontarCampoNossoNumero(t),
                        banco.MontarCampoCodigoCedente(t),
                        barras,
                        linha,
                        tipoDoc,
                        celulaData(t.Vencimento()),
                        celulaData(t.DataDocumento),
                        t.NumeroDocumento,
                        t.TotalParcelas,
                        t.Parcela,
                        t.EspecieDoc,
                        t.EspecieMod,
                        t.UsoBanco,
                        aceite,
                        celulaData(t.DataProcessamento),
                        t.NossoNumero(),
                        banco.MontarCampoCarteira(t),
                        t.ValorDocumento().toDouble(),
                        t.LocalPagamento,
                        t.ValorMoraJuros.toDouble(),
                        t.ValorDesconto.toDouble(),
                        t.ValorAbatimento.toDouble(),
                        celulaData(t.DataMoraJuros),
                        celulaData(t.DataDesconto),
                        celulaData(t.DataAbatimento),
                        celulaData(t.DataProtesto),
                        t.PercentualMulta,
                        m_mensagemPadrao.join(QStringLiteral("\r\n")),
                        int(t.OcorrenciaOriginal.Tipo),
                        t.Instrucao1,
                        t.Instrucao2,
                        t.TextoLivre,
                        QString(),
                        t.QrCode.emv,
                        t.ArquivoLogoEmp,
                        s.NomeSacado,
                        s.CNPJCPF,
                        s.Logradouro,
                        s.Complemento,
                        s.Numero,
                        s.Bairro,
                        s.Cidade,
                        s.UF,
                        s.CEP,
                        s.Avalista(),
                        s.SacadoAvalista.CNPJCPF,
                        s.Fone});
}

void TFisBoletoFCFR::aoIniciarProgresso()
{
    // The logo is read once per run; the templates' "Logo_n" pictures keep what they were
    // designed with when there is none, and the variable lets them show the name instead.
    m_logo = QImage();
    bool algum = false;
    for (const QString &nome : kLogos)
        algum = algum || m_report.findObject(nome);
    // A template with none of the logo pictures skips the loading, so OnObterLogo is not called
    // for it.
    if (algum)
        CarregaLogo(m_logo, FisBoleto()->Banco().Numero());
    // Set on every run, false included, so a report that is reused does not keep the answer of an
    // earlier run.
    m_report.setVariable(QStringLiteral("LogoBanco"), !m_logo.isNull());
}

void TFisBoletoFCFR::imprimirOuVisualizar()
{
    if (MostrarPreview && !ModoThread) {
        if (m_progresso)
            m_progresso->hide(); // the preview is the user's now
        if (CustomPreview)
            CustomPreview(m_report);
        else
            m_report.showPreview();
        return;
    }
    QPrinter impressora(QPrinter::HighResolution);
    if (!Impressora.isEmpty())
        impressora.setPrinterName(Impressora);
    // Zero or a negative number of copies prints one.
    int copias = std::max(1, NumCopias);
    if (MostrarSetup && !ModoThread) {
        // The dialog opens with the configured count and the user's choice is read back from the
        // printer afterwards. Dismissing it ends the run quietly: no exception, and m_cancelado
        // stays false.
        impressora.setCopyCount(copias);
        QPrintDialog dialogo(&impressora);
        if (dialogo.exec() != QDialog::Accepted)
            return;
        copias = impressora.copyCount();
    }
    // Called after the dialog, so what it sets on the printer prevails over the choices made
    // there.
    if (AoConfigurarImpressora)
        AoConfigurarImpressora(impressora);
    if (!m_report.print(impressora, copias))
        throw kd::Error(m_report.errorString());
}

void TFisBoletoFCFR::exportarPdf()
{
    QString arquivo = NomeArquivo();
    if (MostrarSetup && !ModoThread) {
        arquivo = dialogs::saveFile(QStringLiteral("Salvar boletos"), arquivo,
                                    QStringLiteral("PDF (*.pdf)"));
        if (arquivo.isEmpty())
            return;
    }
    report::PdfOptions opcoes;
    opcoes.author = opcoes.creator = opcoes.producer = SoftwareHouse;
    opcoes.title = opcoes.subject = opcoes.keywords = QStringLiteral("Boleto");
    if (!m_report.exportPdf(arquivo, opcoes))
        throw kd::Error(m_report.errorString());
    // A name picked in the dialog becomes NomeArquivo only once the export has succeeded.
    if (arquivo != NomeArquivo())
        setNomeArquivo(arquivo);
}

void TFisBoletoFCFR::exportarPaginas(bool html)
{
    // Each run writes under the name of its own NomeArquivo: an exporter that kept the first
    // run's name would overwrite that run's slips with the next one's.
    QString arquivo = NomeArquivo();
    // Only the HTML export asks for a name; the JPEG one goes straight to NomeArquivo.
    if (html && MostrarSetup && !ModoThread) {
        arquivo = dialogs::saveFile(QStringLiteral("Salvar boletos"), arquivo,
                                    QStringLiteral("HTML (*.html)"));
        if (arquivo.isEmpty())
            return;
    }
    const QFileInfo info(arquivo);
    QString base = info.absolutePath() + u'/' + info.fileName();
    // One known extension is removed so that page numbers go before the new one: "boleto.html"
    // yields "boleto_1.png", "boleto_2.png". The break limits this to a single removal, so
    // "a.jpg.html" becomes "a.jpg". Other extensions stay in the name.
    for (const char *fim : {".html", ".htm", ".jpg", ".jpeg"}) {
        if (base.endsWith(QLatin1String(fim), Qt::CaseInsensitive)) {
            base.chop(qsizetype(qstrlen(fim)));
            break;
        }
    }
    const QVector<report::PreparedPage> &paginas = m_report.pages();
    QByteArray pagina = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Boleto"
                        "</title></head>\n<body>\n";
    for (int i = 0; i < paginas.size(); ++i) {
        const QString nome = base + QStringLiteral("_%1").arg(i + 1);
        if (html) {
            // CSS counts 96 pixels to the inch, so at this resolution the images, which carry no
            // width of their own, appear at paper size.
            const QImage imagem = report::PagePainter::render(paginas[i], 96);
            QByteArray png;
            {
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                imagem.save(&buffer, "PNG");
            }
            gravarInteiro(nome + QStringLiteral(".png"), png);
            // Only the file name goes into the link, so the page and its images can be moved
            // together. It is escaped because a name may contain characters such as "&" that have
            // a meaning in HTML.
            pagina += "<p><img src=\"" + QFileInfo(nome).fileName().toHtmlEscaped().toUtf8()
                      + ".png\" alt=\"Página " + QByteArray::number(i + 1) + "\"></p>\n";
        } else {
            // Monochrome at 160 dpi.
            const QImage imagem = report::PagePainter::render(paginas[i], 160)
                                      .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                                      .convertToFormat(QImage::Format_Grayscale8);
            // ThresholdDither has made each pixel plain black or white, without dot patterns that
            // would blur the bars; the return to 8-bit grey is there because JPEG has no one-bit
            // format.
            QByteArray jpg;
            {
                QBuffer buffer(&jpg);
                buffer.open(QIODevice::WriteOnly);
                // The clamp turns the constant's 200 into 100, the highest quality QImage::save
                // accepts.
                imagem.save(&buffer, "JPG", std::clamp(kQualidadeJpeg, 0, 100));
            }
            gravarInteiro(nome + QStringLiteral(".jpg"), jpg);
        }
    }
    if (html) {
        pagina += "</body></html>\n";
        // The page is written last, after all its images, so it never refers to a picture that
        // failed to be saved. It keeps the chosen name with its extension, unlike the images built
        // from `base`.
        gravarInteiro(arquivo, pagina);
        if (arquivo != NomeArquivo())
            setNomeArquivo(arquivo);
    }
}

} // namespace kd::boleto
