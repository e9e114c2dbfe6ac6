/*
 * Sends the recipient's manifestation events for an NF-e and downloads its XML by key from the
 * distribution service. Both go through the shared m_fis object: a request is run by WorkerRunner,
 * and the reply is then read from m_fis.WebServices(). An accepted event is recorded through
 * ManifestationStore as a state code, and a state of "4" or "1" is what baixarXml requires before
 * it downloads. arquivoBaixado decides where the XML is kept, and copiar places a copy elsewhere.
 */
#include "nfeimport/manifestation/recipientmanifestation.h"

#include "nfe/model/codes/eventcodes.h"
#include "nfe/model/events/teventonfe.h"
#include "nfe/model/events/tretevento.h"
#include "nfe/services/distmessages.h"
#include "nfe/services/tdistribuicaodfe.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfeenvevento.h"
#include "nfe/services/twebservices.h"
#include "nfe/services/workerrunner.h"
#include "nfeimport/manifestation/manifestationstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kd::nfeimport::manifestation {
namespace {

// Accepts exactly 44 ASCII digits, with no punctuation and no test of the check digit. The key
// becomes part of a file path in arquivoBaixado, so separators and other characters must not get
// through.
bool chaveValida(const QString &chave)
{
    if (chave.size() != 44)
        return false;
    for (const QChar c : chave)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Must stay in step with situacaoDoEvento, which turns the same opMani into the stored state; any
// number but 1, 2 or 3 means teManifDestCiencia in both.
nfe::codes::TnfeTpEvento tipoDoEvento(int opMani)
{
    using T = nfe::codes::TnfeTpEvento;
    switch (opMani) {
    case 1:
        return T::teManifDestConfirmacao;
    case 2:
        return T::teManifDestOperNaoRealizada;
    case 3:
        return T::teManifDestDesconhecimento;
    default:
        return T::teManifDestCiencia;
    }
}

// The settings a download switches off, back as they were however the call ends.
class ConfiguracaoGuardada
{
public:
    explicit ConfiguracaoGuardada(nfe::services::TFisNFe &fis)
        : m_fis(fis)
        , m_visualizar(fis.Configuracoes().WebServices().Visualizar)
        , m_salvar(fis.Configuracoes().Geral().Salvar)
    {
        // The initialisers above have already saved the old values, so switching them off here
        // loses nothing. The destructor puts them back, also when an exception leaves the block.
        fis.Configuracoes().WebServices().Visualizar = false;
        fis.Configuracoes().Geral().Salvar = false;
    }
    ~ConfiguracaoGuardada()
    {
        m_fis.Configuracoes().WebServices().Visualizar = m_visualizar;
        m_fis.Configuracoes().Geral().Salvar = m_salvar;
    }
    ConfiguracaoGuardada(const ConfiguracaoGuardada &) = delete;
    ConfiguracaoGuardada &operator=(const ConfiguracaoGuardada &) = delete;

private:
    nfe::services::TFisNFe &m_fis;
    bool m_visualizar;
    bool m_salvar;
};

} // namespace

RecipientManifestation::RecipientManifestation(db::Connection &connection,
                                               nfe::services::TFisNFe &fisNFe, QString cnpjEmpresa)
    : m_connection(connection)
    , m_fis(fisNFe)
    , m_cnpj(std::move(cnpjEmpresa))
{
}

// The codes for 2 and 3 cross over: opMani 2, operation not carried out, is stored as "3", and
// opMani 3, operation unknown, as "2".
QString RecipientManifestation::situacaoDoEvento(int opMani)
{
    switch (opMani) {
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("3");
    case 3:
        return QStringLiteral("2");
    default:
        return QStringLiteral("4");
    }
}

QString RecipientManifestation::enviarManifestacao(const QString &chave, int opMani,
                                                   const QString &justificativa)
{
    // The batch belongs to m_fis and outlives this call, so it is emptied first; otherwise events
    // from an earlier call would be sent again.
    auto &lote = m_fis.EventoNFe();
    lote.Evento.Clear();
    auto &ev = lote.Evento.New().InfEvento;
    ev.chNFe = chave.toStdString();
    ev.CNPJ = m_cnpj.toStdString();
    const QDateTime agora = QDateTime::currentDateTime();
    ev.dhEvento = nfe::document::DateTime::fromDateTime(
        agora.date().year(), agora.date().month(), agora.date().day(), agora.time().hour(),
        agora.time().minute(), agora.time().second());
    ev.setcOrgao(91);
    ev.tpEvento = tipoDoEvento(opMani);
    // Fixed at 1, so repeating an event of the same type for the same key carries the same
    // sequence number.
    ev.nSeqEvento = 1;
    // The justification goes into the event just for opMani 2; for the others the argument is
    // ignored.
    if (ev.tpEvento == nfe::codes::TnfeTpEvento::teManifDestOperNaoRealizada)
        ev.detEvento.xJust = justificativa.trimmed().toStdString();
    nfe::services::WorkerRunner(m_fis).run([this] { return m_fis.EnviarEvento(1); });

    const auto &retorno = m_fis.WebServices().EnvEvento().EventoRetorno().retEvento;
    // No event result came back. The text keeps the "ERRO : code - reason" shape of the other
    // failures, with 0 as the code.
    if (retorno.Empty())
        return QStringLiteral("ERRO : 0 - ");
    const auto &resultado = retorno[0];
    // Both 135 and 573 count as success and go on to update the row; any other status returns
    // before the database is touched.
    if (resultado.cStat != 135 && resultado.cStat != 573)
        return QStringLiteral("ERRO : %1 - %2")
            .arg(resultado.cStat)
            .arg(QString::fromStdString(resultado.xMotivo));
    ManifestationStore(m_connection).gravarSituacaoConfirmacao(chave, situacaoDoEvento(opMani));
    return QStringLiteral("Evento associado a nota com sucesso...");
}

// For a key beginning 352403, mid(2, 4) is "2403", so the file lies in "202403/Down/" under the
// save path. An invalid key gives an empty name, which baixarXml takes as nothing to do.
QString RecipientManifestation::arquivoBaixado(const QString &chave) const
{
    if (!chaveValida(chave))
        return {};
    // Characters 3 to 6 of a key are the year and month of issue.
    return m_fis.Configuracoes().Arquivos().PathSalvar() + QStringLiteral("20") + chave.mid(2, 4)
           + QStringLiteral("/Down/") + chave + QStringLiteral("-nfe.xml");
}

QString RecipientManifestation::baixarXml(const QString &chave, const QString &sitConf,
                                          bool *consultou, bool *permitido)
{
    // Both flags are optional and are cleared first, so an early return leaves them right.
    // permitido turns true once the state allows a download, consultou just before the service is
    // asked.
    if (consultou)
        *consultou = false;
    if (permitido)
        *permitido = false;
    if (sitConf != QLatin1String("4") && sitConf != QLatin1String("1"))
        return QStringLiteral("Você precisa primeiro Manifestar ciência de operação!");
    if (permitido)
        *permitido = true;
    const QString arquivo = arquivoBaixado(chave);
    // A file already there spares a request to the service. The empty answer is the same for an
    // invalid key, and consultou stays false in both cases.
    if (arquivo.isEmpty() || QFileInfo::exists(arquivo))
        return {};
    if (consultou)
        *consultou = true;
    const int uf = m_fis.Configuracoes().WebServices().UFCodigo();
    {
        // The inner block ends the guard's life as soon as the request is over, so the settings
        // are back before the reply is handled.
        ConfiguracaoGuardada guardada(m_fis);
        nfe::services::WorkerRunner(m_fis).run(
            [&] { return m_fis.DistribuicaoDFePorChaveNFe(uf, m_cnpj, chave); });
    }
    const auto &ret = m_fis.WebServices().DistribuicaoDFe().retDistDFeInt();
    if (ret.cStat == 138) {
        for (const auto &item : ret.docZip) {
            // The reply may hold other kinds of document, such as summaries; just the full
            // processed NF-e is written to disk.
            if (item.schema != nfe::codes::TSchemaDFe::schprocNFe)
                continue;
            // The bytes the service packed: re-writing the document would break its signature.
            const std::string bytes = nfe::services::TRetDistDFeInt::DescompactarDocZip(
                item.InfZip, 10 * 1024 * 1024);
            QDir().mkpath(QFileInfo(arquivo).absolutePath());
            // QSaveFile writes to a temporary file and renames it on commit. A half-written file
            // thus does not appear under the final name, where the existence test above would take
            // it for a finished download.
            QSaveFile f(arquivo);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(bytes.data(), qint64(bytes.size()));
                f.commit();
            }
        }
    }
    // This is the service's own reason text, whatever the status, so it does not tell whether a
    // file was saved; the existence of arquivoBaixado's file does.
    return QString::fromStdString(ret.xMotivo);
}

bool RecipientManifestation::copiar(const QString &origem, QString destino)
{
    if (!QFileInfo::exists(origem) || destino.isEmpty())
        return false;
    // "nota" becomes "nota.xml", while "nota.XML" is kept as it is.
    if (!destino.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        destino += QStringLiteral(".xml");
    // Must come before the remove below: when source and target are the same file, removing the
    // target would delete the source.
    if (QFileInfo(destino).absoluteFilePath() == QFileInfo(origem).absoluteFilePath())
        return true;
    // QFile::copy does not overwrite an existing file, so the old target is removed first.
    QFile::remove(destino);
    return QFile::copy(origem, destino);
}

} // namespace kd::nfeimport::manifestation
