#pragma once

#include "boleto/tfisboletofc.h"
#include "platform/error/error.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QProgressDialog;

namespace kd::boleto {

class TFisTitulo;

// The printer's own failures: no template named, a template file that is not there.
class EFisBoletoFCFR : public kd::Error
{
public:
    using kd::Error::Error;
};

// The slip printer of this system: fills the tables Banco (one row), Cedente (one row) and
// Titulo (one row per title, in list order) and hands them to a band-report template, which
// is previewed, printed, or exported to PDF, HTML or JPEG. Besides the base's checks it
// refuses a title whose barcode is not 44 digits ("Código de barras inválido") and a PDF
// password ("Proteção por senha de PDF não disponível": the writer cannot protect a file);
// the engine's own errors (a broken template, a file that cannot be written) reach the
// caller as kd::Error. Nothing is printed or written after a failure.
//
// With MostrarProgresso (and not ModoThread) a run shows a progress window: one step per
// title read into the tables, one for laying out the pages, one for the output; its
// "Cancelar" ends the run before the next step, nothing printed or written. ModoThread is the
// engine's silent mode: no window of any kind (no print or save dialog, no progress, no
// preview; the pages go to the printer or the file), failures only as kd::Error, and the
// template loaded once and used again while its name stays. CustomPreview, when set, shows a
// run's pages instead of the engine's own preview window.
class TFisBoletoFCFR : public TFisBoletoFCClass
{
public:
    TFisBoletoFCFR();
    ~TFisBoletoFCFR() override;

    // A name containing ".fr3" (any case) is found among the program's templates; any other
    // text is the template itself.
    QString FastReportFile;
    QString Impressora;
    bool ModoThread = false;
    bool IncorporarBackgroundPdf = false;
    bool IncorporarFontesPdf = false;
    // When set, supplies the bank logo (picture, bank number) instead of ArquivoLogo.
    std::function<void(QImage &, int)> OnObterLogo;
    // Called with the printer of a run without preview, once its name and copies are set.
    std::function<void(QPrinter &)> AoConfigurarImpressora;
    // The preview control handed to the engine: shows the prepared report (not prepared again).
    std::function<void(kd::report::Report &)> CustomPreview;
    // Called after each step the progress window shows (tests press its "Cancelar" here).
    std::function<void(QProgressDialog &)> AoAvancarProgresso;
    // Whether the last run was cancelled in its progress window.
    bool Cancelado() const { return m_cancelado; }

    kd::report::Report &Report() { return m_report; }
    const kd::report::RowSet &TabelaBanco() const { return m_banco; }
    const kd::report::RowSet &TabelaCedente() const { return m_cedente; }
    const kd::report::RowSet &TabelaTitulo() const { return m_titulo; }
    const QStringList &MensagemPadrao() const { return m_mensagemPadrao; }
    // The first title of the list; null without a component or titles.
    TFisTitulo *Titulo() const;

    // True when the template came from a file, false when FastReportFile held its text.
    bool CarregaFastReportFile();
    void CarregaLogo(QImage &imagem, int numeroBanco) const;
    void Imprimir() override;

private:
    bool prepararRelatorio();
    void preencherDataSets();
    void preencherTitulo(TFisTitulo &titulo);
    void aoIniciarProgresso();
    void imprimirOuVisualizar();
    void exportarPdf();
    void exportarPaginas(bool html);
    // One step of the progress window; false once the user cancelled (or there is none and
    // nothing was cancelled: true).
    bool avancar();

    kd::report::Report m_report;
    kd::report::RowSet m_banco;
    kd::report::RowSet m_cedente;
    kd::report::RowSet m_titulo;
    QStringList m_mensagemPadrao;
    QImage m_logo;
    QProgressDialog *m_progresso = nullptr;
    bool m_cancelado = false;
};

} // namespace kd::boleto
