/*
 * Fetches the documents issued to the company in a loop of queries, each starting at the NSU the
 * answer before it reached; the first start comes from ManifestationStore. Sincroniza checks the
 * running flag and the waiting hour, then raises the flag, queries and stores until a stop
 * condition holds, and lowers it again. Progress and failures leave only through the callback,
 * whose second argument tells the window whether to unlock its panel. The flag and the CNPJ are
 * references to the caller's variables, which must outlive the object.
 */
#include "nfeimport/manifestation/tsincronizamanifestacao.h"

#include "frame/datamodule.h"
#include "nfe/services/distmessages.h"
#include "nfe/services/tdistribuicaodfe.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/twebservices.h"
#include "nfe/services/workerrunner.h"
#include "nfeimport/manifestation/manifestationstore.h"

#include <QRegularExpression>

#include <exception>

namespace kd::nfeimport::manifestation {

// Binds to the data module's own members, so windows sharing that module share one running flag.
TSincronizaManifestacao::TSincronizaManifestacao(frame::Tfrmmodulo &DataModule1,
                                                 nfe::services::TFisNFe &fisNFe)
    : TSincronizaManifestacao(DataModule1.Conexao, fisNFe, DataModule1.EMSincronizacaoMani,
                              DataModule1.sCNPJEmpresa)
{
}

TSincronizaManifestacao::TSincronizaManifestacao(db::Connection &Conexao,
                                                 nfe::services::TFisNFe &fisNFe,
                                                 bool &EMSincronizacaoMani,
                                                 const QString &sCNPJEmpresa)
    : m_conexao(Conexao)
    , m_fis(fisNFe)
    , m_emSincronizacao(EMSincronizacaoMani)
    , m_cnpj(sCNPJEmpresa)
{
}

QString textoDaFalhaSefaz(const QString &causa)
{
    // Checked before the network words, so a cause naming the certificate settings gets the
    // certificate advice even if it also mentions a connection. This test is case sensitive, the
    // next one is not: "Connection Timed Out" counts as network.
    if (causa.contains(QLatin1String("DadosPFX")) || causa.contains(QLatin1String("NumeroSerie")))
        return QStringLiteral("O certificado digital da empresa não está configurado: informe-o "
                              "em Configurações (NF-e) e tente de novo.");
    static const QRegularExpression rede(
        QStringLiteral("resolve host|connect to|timed out|timeout|network|unreachable|"
                       "refused|SSL connect|Failure when receiving|HTTP"),
        QRegularExpression::CaseInsensitiveOption);
    if (rede.match(causa).hasMatch())
        return QStringLiteral("Não foi possível falar com a SEFAZ (Ambiente Nacional): confira a "
                              "conexão com a internet e tente de novo em alguns minutos.");
    return causa;
}

QDateTime TSincronizaManifestacao::now() const
{
    return agora ? agora() : QDateTime::currentDateTime();
}

void TSincronizaManifestacao::mostrar(const QString &texto, bool painel)
{
    if (AtualizaFrmManifestacao)
        AtualizaFrmManifestacao(texto, painel);
}

// True also covers a run that ended early or failed; those outcomes are told by the callback's
// text.
bool TSincronizaManifestacao::Sincroniza()
{
    if (m_emSincronizacao)
        return false;
    m_consultas = 0;
    m_encontradas = 0;
    ManifestationStore store(m_conexao);
    try {
        // The service answers a query within an hour of a 137 with a refusal for overuse.
        const QDateTime vazia = store.ultimaConsultaVazia();
        // An invalid time means no empty answer is on record. After a 137 at 10:00 a start at
        // 10:59 is told to wait until 11:00, and one at 11:00 goes ahead. The flag is not raised
        // yet, so returning here leaves nothing to undo.
        if (vazia.isValid() && now() < vazia.addSecs(3600)) {
            mostrar(QStringLiteral("Nenhum documento novo. Aguarde até %1 para sincronizar "
                                   "novamente.")
                        .arg(vazia.addSecs(3600).toString(QStringLiteral("hh:mm"))),
                    true);
            return true;
        }
    } catch (const std::exception &e) {
        mostrar(QStringLiteral("Erro na Sincronização... ")
                    + textoDaFalhaSefaz(QString::fromUtf8(e.what())),
                true);
        return true;
    }

    // Raised before the first call, because the window keeps handling events during each one and a
    // second click would otherwise start another run.
    m_emSincronizacao = true;
    mostrar(QStringLiteral("Sincronizando... "), false);
    try {
        QString ultNSU = store.ultimoNSU();
        auto &ws = m_fis.Configuracoes().WebServices();
        ws.TimeOut = 30000;
        ws.AjustaAguardaConsultaRet = false;
        ws.setTentativas(10);
        ws.setIntervaloTentativas(5000);
        const int uf = ws.UFCodigo();
        // Copied once, so each query of the run uses the same CNPJ even if the variable behind
        // m_cnpj is set again while a call is under way.
        const QString cnpj = m_cnpj;
        nfe::services::WorkerRunner runner(m_fis);
        while (m_consultas < MaximoDeConsultas) {
            runner.run([&] { return m_fis.DistribuicaoDFePorUltNSU(uf, cnpj, ultNSU); });
            ++m_consultas;
            const nfe::services::TRetDistDFeInt &ret
                = m_fis.WebServices().DistribuicaoDFe().retDistDFeInt();
            // Stored before cStat is examined, so an answer of 137 also reaches the store with its
            // time.
            m_encontradas += store.gravarResposta(ret, now());
            if (aposResposta)
                aposResposta();
            ultNSU = QString::fromStdString(ret.ultNSU);
            if (ret.cStat == 137) {
                mostrar(QStringLiteral("Nenhum Documento Localizado para o Destinatário... "),
                        false);
                break;
            }
            mostrar(QStringLiteral("Sincronizando... %1 Notas Encontradas   %2 Consultas "
                                   "realizadas")
                        .arg(m_encontradas)
                        .arg(m_consultas),
                    false);
            const QString maxNSU = QString::fromStdString(ret.maxNSU);
            // Compared as numbers, so leading zeros and lengths do not matter. With a maxNSU of
            // 170, an answer that reached 150 leads to another query and one that reached 170 ends
            // the loop.
            if (maxNSU.isEmpty() || ultNSU.toLongLong() >= maxNSU.toLongLong())
                break;
        }
        mostrar(QStringLiteral("Sincronização Finalizada! (%1) Consultas Realizadas e ( %2 ) "
                               "Notas Encontradas")
                    .arg(m_consultas)
                    .arg(m_encontradas),
                true);
    } catch (const std::exception &e) {
        mostrar(QStringLiteral("Erro na Sincronização... ")
                    + textoDaFalhaSefaz(QString::fromUtf8(e.what())),
                true);
    }
    // Reached after the normal end and after a caught failure alike; while the flag stays up, each
    // later start is turned away.
    m_emSincronizacao = false;
    return true;
}

} // namespace kd::nfeimport::manifestation
