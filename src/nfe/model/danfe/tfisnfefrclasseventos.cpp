// The event and voiding printouts of the DANFE data class: their datasets and preparations.
#include "nfe/model/danfe/tfisnfefrclass.h"

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/danfe/fisnfedocumentos.h"
#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/model/events/teventonfe.h"
#include "nfe/model/notes/fisnfehost.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/voiding/tinutnfe.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "platform/report/report.h"
#include "validators/formatting.h"

#include <QDateTime>

namespace kd::nfe::danfe {

namespace {

// A null DateTime becomes an invalid QVariant, so the field stays without a value instead of
// showing an invented moment. Otherwise date and time are copied part by part, milliseconds
// included, into a QDateTime without time zone, so the clock reading is printed exactly as it
// stands in the document.
QVariant momentoDoEvento(const document::DateTime &d)
{
    if (d.isNull())
        return QVariant();
    return QDateTime(QDate(d.year(), d.month(), d.day()),
                     QTime(d.hour(), d.minute(), d.second(), d.msec()));
}

// Only taProducao gives the production text. Every other value falls to the "SEM VALOR FISCAL"
// wording, so an unexpected environment cannot be printed as production.
QString ambienteImpresso(codes::TnfeTipoAmbiente tpAmb)
{
    return tpAmb == codes::TnfeTipoAmbiente::taProducao
               ? QStringLiteral("PRODUÇÃO")
               : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL");
}

// Works byte by byte and keeps ASCII digits only, so letters and the bytes of accented characters
// drop out: "ID12-3" gives "123". A text without digits gives an empty string.
QString soDigitos(const std::string &texto)
{
    QString digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9')
            digitos += QLatin1Char(c);
    }
    return digitos;
}

} // namespace

// There are two kinds of failure here. A missing link raises, but a linked component that does not
// implement FisNFeDocumentosHost makes the dynamic_cast give null, so every caller must test the
// result before using it.
FisNFeDocumentosHost *TFisNFeFRClass::Documentos()
{
    notes::FisNFeHost *host = m_owner->FisNFe();
    if (!host)
        throw EFisNFeDANFEFR(QStringLiteral("Propriedade FisNFe não assinalada."));
    return dynamic_cast<FisNFeDocumentosHost *>(host);
}

void TFisNFeFRClass::CarregaDadosEventos()
{
    // Asked for before the dataset is touched, so a missing link raises while cdsEventos is still
    // as it was.
    FisNFeDocumentosHost *documentos = Documentos();
    const QString quebra = documentos ? documentos->QuebraDeLinhaDosEventos() : QString();
    const QString retorno = QStringLiteral("\r");
    TDataSetDANFE &ds = cdsEventos;
    ds.Close();
    DefinirCamposEventos();
    ds.CreateDataSet();
    // The test comes after the rebuild on purpose: without an Evento the fields are still defined,
    // and no record is appended.
    if (!Evento)
        return;
    for (const events::TInfEventoCollectionItem &item : Evento->Evento) {
        const events::TInfEvento &I = item.InfEvento;
        const events::TRetInfEvento &R = item.RetInfEvento;
        // The pieces below are cut from the access key by position, counted from 0. A key made of
        // 35, 2403, fourteen digits, 55, 001 and 000001234 gives Modelo "55", Serie "001", Numero
        // "000001234" and MesAno "03/24", because the key holds the year before the month. A key
        // that is too short gives cut or empty pieces, not an error.
        const QString K = QString::fromStdString(I.chNFe);
        ds.Append();
        ds.SetValor(QStringLiteral("DescricaoTipoEvento"),
                    QString::fromStdString(events::TInfEvento::DescricaoTipoEvento(I.tpEvento)));
        ds.SetValor(QStringLiteral("Modelo"), K.mid(20, 2));
        ds.SetValor(QStringLiteral("Serie"), K.mid(22, 3));
        ds.SetValor(QStringLiteral("Numero"), K.mid(25, 9));
        ds.SetValor(QStringLiteral("MesAno"), K.mid(4, 2) + QLatin1Char('/') + K.mid(2, 2));
        ds.SetValor(QStringLiteral("Barras"), K);
        ds.SetValor(QStringLiteral("ChaveAcesso"),
                    QString::fromStdString(xml::FormatarChaveAcesso(I.chNFe)));
        ds.SetValor(QStringLiteral("cOrgao"), I.cOrgao());
        ds.SetValor(QStringLiteral("tpAmb"), ambienteImpresso(I.tpAmb));
        ds.SetValor(QStringLiteral("dhEvento"), momentoDoEvento(I.dhEvento));
        ds.SetValor(QStringLiteral("TipoEvento"), QString::fromStdString(I.TipoEvento()));
        ds.SetValor(QStringLiteral("DescEvento"), QString::fromStdString(I.DescEvento()));
        ds.SetValor(QStringLiteral("nSeqEvento"), I.nSeqEvento);
        ds.SetValor(QStringLiteral("versaoEvento"), QString::fromStdString(I.versaoEvento));
        ds.SetValor(QStringLiteral("cStat"), R.cStat);
        ds.SetValor(QStringLiteral("xMotivo"), QString::fromStdString(R.xMotivo));
        ds.SetValor(QStringLiteral("nProt"), QString::fromStdString(R.nProt));
        ds.SetValor(QStringLiteral("dhRegEvento"), momentoDoEvento(R.dhRegEvento));
        // Just the correction letter has conditions of use and a correction text. All other event
        // types carry a justification, so each record fills one side and leaves the fields of the
        // other unset.
        if (I.tpEvento == codes::TnfeTpEvento::teCCe) {
            QString condicoes = QString::fromStdString(I.detEvento.xCondUso());
            // Line breaks are put into the fixed legal text by its wording: "com: I - a; II - b"
            // becomes "com:", break, " I - a;", break, " II - b". A text without these marks
            // passes through unchanged.
            condicoes.replace(QStringLiteral("com: I"),
                              QStringLiteral("com:") + retorno + QStringLiteral(" I"));
            condicoes.replace(QStringLiteral(";"), QStringLiteral(";") + retorno);
            ds.SetValor(QStringLiteral("xCondUso"), condicoes);
            QString correcao = QString::fromStdString(I.detEvento.xCorrecao);
            // The guard is needed because QString::replace with an empty search text matches at
            // every position and would put a break around each character.
            if (!quebra.isEmpty())
                correcao.replace(quebra, retorno);
            ds.SetValor(QStringLiteral("xCorrecao"), correcao);
        } else {
            ds.SetValor(QStringLiteral("xJust"), QString::fromStdString(I.detEvento.xJust));
        }
        ds.Post();
    }
}

// Parametros describes no note here: a voiding has none, and the status or protocol of the
// last note printed would be false on it.
void TFisNFeFRClass::CarregaDadosInutilizacao()
{
    // CarregaParametros takes no argument and works from the member, so the note is set aside for
    // the call. Both the normal path and the catch put it back, so a failure does not lose the
    // caller's note.
    const document::TNFe *nota = NFe;
    NFe = nullptr;
    try {
        CarregaParametros();
    } catch (...) {
        NFe = nota;
        throw;
    }
    NFe = nota;

    TDataSetDANFE &ds = cdsInutilizacao;
    ds.Close();
    DefinirCamposInutilizacao();
    ds.CreateDataSet();
    // Parametros has already been refilled at this point, so a call without Inutilizacao changes
    // that dataset too and leaves the voiding one without a record.
    if (!Inutilizacao)
        return;
    const voiding::TRetInutNFe &r = *Inutilizacao;
    ds.Append();
    ds.SetValor(QStringLiteral("ID"), soDigitos(r.Id));
    ds.SetValor(QStringLiteral("CNPJ"), QString::fromStdString(validators::FormatarCNPJ(r.CNPJ)));
    ds.SetValor(QStringLiteral("nProt"), QString::fromStdString(r.nProt));
    ds.SetValor(QStringLiteral("xJust"), QString::fromStdString(r.xJust));
    ds.SetValor(QStringLiteral("versao"), QString::fromStdString(r.versao));
    ds.SetValor(QStringLiteral("verAplic"), QString::fromStdString(r.verAplic));
    ds.SetValor(QStringLiteral("xMotivo"), QString::fromStdString(r.xMotivo));
    ds.SetValor(QStringLiteral("Modelo"), r.Modelo);
    ds.SetValor(QStringLiteral("Serie"), r.Serie);
    ds.SetValor(QStringLiteral("Ano"), r.ano);
    ds.SetValor(QStringLiteral("nNFIni"), r.nNFIni);
    ds.SetValor(QStringLiteral("nNFFin"), r.nNFFin);
    ds.SetValor(QStringLiteral("cStat"), r.cStat);
    ds.SetValor(QStringLiteral("dhRecbto"), momentoDoEvento(r.dhRecbto));
    ds.SetValor(QStringLiteral("cUF"), QString::fromStdString(codes::CUFtoUF(r.cUF)));
    ds.SetValor(QStringLiteral("TpAmb"), ambienteImpresso(r.tpAmb));
    ds.Post();
}

// The order matters. The template is loaded first, so a template error is reported before a
// missing link or event, and the variable set further down acts on the template just loaded. The
// datasets must be full before Preparar lays out the pages.
bool TFisNFeFRClass::PrepareReportEvento(const document::TNFe *ANFE)
{
    CarregarModelo(FastFileEvento, TTipoImpressao::Evento);
    AplicarConfiguracoes();
    FisNFeDocumentosHost *documentos = Documentos();
    // A component of another kind and a component without an event request both end in the same
    // message below.
    const events::TEventoNFe *evento = documentos ? documentos->EventoParaImpressao() : nullptr;
    if (!evento)
        throw EFisNFeDANFEFR(QStringLiteral("Evento não foi assinalado."));
    Evento = evento;
    CarregaDadosEventos();

    // Cleared first so that a note left by an earlier printout cannot count as present when
    // neither an argument nor a loaded note exists.
    NFe = nullptr;
    if (ANFE) {
        NFe = ANFE;
    } else {
        // The link needs no second test: Documentos() above has already raised if it was null.
        notes::TNotasFiscais &notas = m_owner->FisNFe()->NotasFiscais();
        if (notas.Count() > 0)
            NFe = &notas[0].NFe();
    }
    // Our templates give 'N'; a note at hand turns it to 'S' for this printout only.
    m_report->setVariable(QStringLiteral("PossuiNFe"),
                          NFe ? QStringLiteral("S") : QStringLiteral("N"));
    if (NFe)
        CarregaDadosNFe();
    AplicarMargens();
    // One layout covers the whole request, since cdsEventos holds all its events, so nothing is
    // appended.
    return Preparar(false);
}

bool TFisNFeFRClass::PrepareReportInutilizacao()
{
    CarregarModelo(FastFileInutilizacao, TTipoImpressao::Inutilizacao);
    AplicarConfiguracoes();
    FisNFeDocumentosHost *documentos = Documentos();
    const voiding::TinutNFe *inutilizacao = documentos ? documentos->InutilizacaoParaImpressao()
                                                       : nullptr;
    if (!inutilizacao)
        throw EFisNFeDANFEFR(QStringLiteral("INUTILIZAÇÃO não foi assinalada."));
    // Points into the component's own object, which must therefore stay alive while Inutilizacao
    // is in use, including for the PDF name.
    Inutilizacao = &inutilizacao->RetInutNFe;
    CarregaDadosInutilizacao();
    AplicarMargens();
    // The rules of the before-print handler belong to notes, not to a voiding.
    const document::TNFe *nota = NFe;
    // With a null note AplicarVisibilidade stops after restoring the template's own flags, and
    // frxReportBeforePrint returns at once. The note is put back on success and on failure alike.
    NFe = nullptr;
    bool preparado = false;
    try {
        preparado = Preparar(false);
    } catch (...) {
        NFe = nota;
        throw;
    }
    NFe = nota;
    return preparado;
}

// A blank template gives null here, whereas PrepareReportEvento would raise. Other failures still
// raise. The report returned belongs to this class and is reused by the next preparation, so the
// caller must not delete it or count on its pages afterwards.
report::Report *TFisNFeFRClass::GetPreparedReportEvento()
{
    if (FastFileEvento.trimmed().isEmpty())
        return nullptr;
    return PrepareReportEvento(nullptr) ? m_report.get() : nullptr;
}

report::Report *TFisNFeFRClass::GetPreparedReportInutilizacao()
{
    if (FastFileInutilizacao.trimmed().isEmpty())
        return nullptr;
    return PrepareReportInutilizacao() ? m_report.get() : nullptr;
}

// The note given is the one printed (the first note of the component only without one).
void TFisNFeFRClass::ImprimirEVENTO(const document::TNFe *ANFE)
{
    if (PrepareReportEvento(ANFE))
        VisualizarOuImprimir();
}

// The event identifier is read only when NomeDocumento is blank, because ExportarPDF ignores the
// name passed to it otherwise. The count is tested before the first event is accessed, and a
// request with several events is named after the first.
void TFisNFeFRClass::ImprimirEVENTOPDF(const document::TNFe *ANFE)
{
    if (!PrepareReportEvento(ANFE)) {
        frxPDFExport.FileName.clear();
        return;
    }
    QString nome;
    if (m_owner->NomeDocumento().trimmed().isEmpty()) {
        if (Evento->Evento.Count() == 0)
            throw EFisNFeDANFEFR(QStringLiteral("Evento não foi assinalado."));
        nome = soDigitos(Evento->Evento[0].InfEvento.id) + QStringLiteral("-procEventoNFe.pdf");
    }
    ExportarPDF(QStringLiteral("Eventos Nota Fiscal Eletrônica"), nome);
}

void TFisNFeFRClass::ImprimirINUTILIZACAO()
{
    if (PrepareReportInutilizacao())
        VisualizarOuImprimir();
}

void TFisNFeFRClass::ImprimirINUTILIZACAOPDF()
{
    if (!PrepareReportInutilizacao()) {
        frxPDFExport.FileName.clear();
        return;
    }
    // The name is built in any case, but ExportarPDF uses it only when NomeDocumento is blank.
    // Inutilizacao cannot be null here, since the preparation raises without a voiding.
    ExportarPDF(QStringLiteral("Inutilização de Numeração"),
                soDigitos(Inutilizacao->Id) + QStringLiteral("-procInutNFe.pdf"));
}

} // namespace kd::nfe::danfe
