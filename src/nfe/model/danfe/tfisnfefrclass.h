#pragma once

#include "nfe/model/danfe/datasetdanfe.h"
#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "platform/error/error.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace kd::report {
class Report;
struct PrintObject;
} // namespace kd::report
namespace kd::nfe::document {
struct TNFe;
} // namespace kd::nfe::document
namespace kd::nfe::events {
class TEventoNFe;
} // namespace kd::nfe::events
namespace kd::nfe::voiding {
class TRetInutNFe;
} // namespace kd::nfe::voiding

// The data a DANFE template reads: the eighteen named datasets and their filling from one
// note and the options of the DANFE component that owns this class.
namespace kd::nfe::danfe {

enum class TfrxPrintMode { pmDefault, pmSplit, pmJoin, pmScale };
enum class TfrxZoomMode { zmDefault, zmWholePage, zmPageWidth, zmManyPages };
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TConjunto<TBorderIcon>;

// What the last preparation handed to the report engine besides the template and the data:
// how the pages are printed and how the preview shows them.
struct TConfiguracaoRelatorio
{
    int Copias = 1;
    bool MostrarDialogoImpressao = false;
    TfrxPrintMode ModoImpressao = TfrxPrintMode::pmDefault;
    int PapelPorFolha = 0;
    bool MostrarProgresso = true;
    bool PermitirEdicao = true;
    bool LegendasNosBotoes = false;
    TfrxZoomMode Zoom = TfrxZoomMode::zmDefault;
    TBorderIcons BordasPreview{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize,
                               TBorderIcon::biMaximize};
    // The engine's silent, thread-safe mode without file cache.
    bool Silencioso = false;
    bool ThreadSafe = false;
    bool CacheEmArquivo = true;
    QString NomeRelatorio;
    QString Impressora;
};

// The PDF export filter: the document information and options of the next export, and the
// file it wrote.
struct TFiltroPDF
{
    QString FileName;
    QString Author;
    QString Creator;
    QString Producer;
    QString Title;
    QString Subject = QStringLiteral("Exportando DANFE para PDF");
    QString Keywords;
    bool EmbeddedFonts = true;
    bool Background = true;
    bool PrintOptimized = true;
    bool ShowDialog = true;
    bool ShowProgress = false;
};

class FisNFeDocumentosHost;

// The DANFE printer's failures: a template setting that is blank or names no file, and a
// note, event or voiding that cannot be had from the NF-e component.
class EFisNFeDANFEFR : public kd::Error
{
public:
    using kd::Error::Error;
};

class TFisNFeFRClass
{
public:
    // The owner is required: its options and text rules drive the filling.
    explicit TFisNFeFRClass(TFisNFeDANFEClass *AOwner);
    ~TFisNFeFRClass();
    TFisNFeFRClass(const TFisNFeFRClass &) = delete;
    TFisNFeFRClass &operator=(const TFisNFeFRClass &) = delete;

    TFisNFeDANFEClass &DANFEClassOwner() const { return *m_owner; }
    const document::TNFe *NFe = nullptr; // the note being printed, not owned
    // The event request and the voiding reply last printed, not owned.
    const events::TEventoNFe *Evento = nullptr;
    const voiding::TRetInutNFe *Inutilizacao = nullptr;
    // Appended to the status mark of the DANFE ("Mensagem0").
    QString MarcaDaguaMSG;

    TDataSetDANFE cdsIdentificacao;
    TDataSetDANFE cdsEmitente;
    TDataSetDANFE cdsDestinatario;
    TDataSetDANFE cdsDadosProdutos;
    TDataSetDANFE cdsParametros;
    TDataSetDANFE cdsDuplicatas;
    TDataSetDANFE cdsCalculoImposto;
    TDataSetDANFE cdsTransportador;
    TDataSetDANFE cdsVeiculo;
    TDataSetDANFE cdsVolumes;
    TDataSetDANFE cdsEventos;
    TDataSetDANFE cdsISSQN;
    TDataSetDANFE cdsFatura;
    TDataSetDANFE cdsLocalRetirada;
    TDataSetDANFE cdsLocalEntrega;
    TDataSetDANFE cdsInformacoesAdicionais;
    TDataSetDANFE cdsPagamento;
    TDataSetDANFE cdsInutilizacao;

    // The datasets in the order a report receives them.
    std::vector<TDataSetDANFE *> DataSetsDoRelatorio();
    // Replaces the report's datasets by exactly these eighteen.
    void SetDataSetsToFrxReport(report::Report &relatorio);
    // Clears and redefines the load-time fields of the events and the voiding.
    void DefinirCamposEventos();
    void DefinirCamposInutilizacao();

    // Fills the sixteen NF-e datasets from NFe, in their fixed order.
    void CarregaDadosNFe();

    // Template settings: a text ending in ".fr3" or ".xml" (any case) names a template
    // file, found without regard to case from the program folder; any other text is the
    // template itself.
    QString FastFile;
    QString FastFileEvento;
    QString FastFileInutilizacao;
    bool IncorporarBackgroundPdf = true;
    bool IncorporarFontesPdf = true;
    bool OtimizaImpressaoPdf = true;
    TfrxPrintMode PrintMode = TfrxPrintMode::pmDefault;
    int PrintOnSheet = 0;
    TBorderIcons BorderIcon{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize,
                            TBorderIcon::biMaximize};
    bool ExibeCaptionButton = false;
    TfrxZoomMode ZoomModePadrao = TfrxZoomMode::zmDefault;
    bool ThreadSafe = false;

    // The one report every printout of this class prepares, and its PDF filter.
    report::Report &frxReport() { return *m_report; }
    TFiltroPDF frxPDFExport;
    const TConfiguracaoRelatorio &ConfiguracaoRelatorio() const { return m_config; }

    // Load the template, fill the data and lay out the pages; true when there are pages.
    // A null note prints every note of the linked NF-e component. Errors:
    // EFisNFeDANFEFR with the template and link messages; the engine's own errors as
    // kd::Error with its text.
    bool PrepareReport(const document::TNFe *ANFE = nullptr);
    // The DANFE of every note, or null when FastFile is blank or nothing was prepared.
    report::Report *GetPreparedReport();

    // Prepare, then preview (MostraPreview) or print.
    void ImprimirDANFE(const document::TNFe *ANFE = nullptr);
    void ImprimirDANFEResumido(const document::TNFe *ANFE = nullptr);
    // Prepare, then export to PathPDF + NomeDocumento (or the key + "-nfe.pdf"); the
    // filter's FileName is the file written, empty when there were no pages.
    void ImprimirDANFEPDF(const document::TNFe *ANFE = nullptr);

    // The printout of every event of the component's request, with the given note (else
    // its first note) in the NF-e datasets and "PossuiNFe" 'S'. Raises besides the template
    // messages "Propriedade FisNFe não assinalada." and "Evento não foi assinalado.".
    bool PrepareReportEvento(const document::TNFe *ANFE = nullptr);
    // The printout of the component's voiding; "INUTILIZAÇÃO não foi assinalada." without one.
    bool PrepareReportInutilizacao();
    report::Report *GetPreparedReportEvento();
    report::Report *GetPreparedReportInutilizacao();
    // One record per event of Evento; one record of Inutilizacao, with Parametros filled
    // without a note.
    void CarregaDadosEventos();
    void CarregaDadosInutilizacao();
    void ImprimirEVENTO(const document::TNFe *ANFE = nullptr);
    // "<event identifier digits>-procEventoNFe.pdf" without NomeDocumento.
    void ImprimirEVENTOPDF(const document::TNFe *ANFE = nullptr);
    void ImprimirINUTILIZACAO();
    // "<voiding identifier digits>-procInutNFe.pdf" without NomeDocumento.
    void ImprimirINUTILIZACAOPDF();

    // Called for every band and object before it is laid out: pictures whose name begins
    // with "ImgQrCode" receive the NFC-e's QR code.
    void frxReportBeforePrint(report::PrintObject &objeto);

    // How prepared pages reach the screen and the printer; tests replace them.
    std::function<void(report::Report &, const TConfiguracaoRelatorio &)> AoVisualizar;
    std::function<void(report::Report &, const TConfiguracaoRelatorio &)> AoImprimir;

private:
    enum class TTipoImpressao { DANFE, Evento, Inutilizacao };
    void CarregarModelo(const QString &modelo, TTipoImpressao tipo);
    void AplicarConfiguracoes();
    void AplicarVisibilidade();
    void AplicarMargens();
    bool Preparar(bool anexar);
    void VisualizarOuImprimir();
    void ExportarPDF(const QString &titulo, const QString &nomeArquivo);
    QString TextoQRCode();
    // The component's documents; raises without a link.
    FisNFeDocumentosHost *Documentos();

    void CarregaParametros();
    void CarregaIdentificacao();
    void CarregaEmitente();
    void CarregaDestinatario();
    void CarregaDadosProdutos();
    void CarregaCalculoImposto();
    void CarregaTransportador();
    void CarregaVeiculo();
    void CarregaVolumes();
    void CarregaDuplicatas();
    void CarregaISSQN();
    void CarregaLocalRetirada();
    void CarregaLocalEntrega();
    void CarregaFatura();
    void CarregaPagamento();
    void CarregaInformacoesAdicionais();

    TFisNFeDANFEClass *m_owner;
    std::unique_ptr<report::Report> m_report;
    TConfiguracaoRelatorio m_config;
    QVector<QPair<QString, bool>> m_visibilidadeOriginal; // as the template has them
    QString m_qrCode;                                     // of the note being laid out
    bool m_qrCodeCalculado = false;
};

// The municipality name as the DANFE prints it: capitals without accents ("Embu-Guaçu"
// gives "EMBU-GUACU"); other punctuation is dropped.
QString TratarNomeMunicipio(const QString &nome);
// Splits at ";" outside double quotes, which are removed; blanks do not split.
QStringList DividirInformacoes(const QString &texto);

} // namespace kd::nfe::danfe
