#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// One synchronisation with the national distribution service: queries by the last NSU until
// the service has nothing new (137), the NSU reached is the service's highest (maxNSU), or
// 11 queries were made. Each call runs on a worker (nfe::services::WorkerRunner) so the
// window keeps its event loop; each answer is stored on the calling thread, in one unit of
// work of its own, after its call returned. Within an hour of a 137 no query is made.
// Failures (a refused answer, a transport or database error) end the run with
// "Erro na Sincronização... " and the reason; the answers stored before stay.
namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::nfeimport::manifestation {

// What the clerk reads of a failure to reach the tax authority: a missing certificate or an
// authority out of reach said with what to do; any other cause (the authority's own refusal,
// in Portuguese) as it is.
QString textoDaFalhaSefaz(const QString &causa);

class TSincronizaManifestacao
{
public:
    static constexpr int MaximoDeConsultas = 11;

    TSincronizaManifestacao(frame::Tfrmmodulo &DataModule1, nfe::services::TFisNFe &fisNFe);
    // The parts of the data module it uses: the main connection, the flag of a running
    // synchronisation and the company's CNPJ (read at each run).
    TSincronizaManifestacao(db::Connection &Conexao, nfe::services::TFisNFe &fisNFe,
                            bool &EMSincronizacaoMani, const QString &sCNPJEmpresa);

    // Mensagem for the status panel; DesativaPanel false while the run goes on.
    std::function<void(const QString &Mensagem, bool DesativaPanel)> AtualizaFrmManifestacao;
    // The clock; empty: the local clock.
    std::function<QDateTime()> agora;
    // Told after each answer was stored (its unit of work committed).
    std::function<void()> aposResposta;

    // False when a run was going on already (nothing done).
    bool Sincroniza();

    int consultas() const { return m_consultas; }
    int encontradas() const { return m_encontradas; }

private:
    QDateTime now() const;
    void mostrar(const QString &texto, bool painel);

    db::Connection &m_conexao;
    nfe::services::TFisNFe &m_fis;
    bool &m_emSincronizacao;
    const QString &m_cnpj;
    int m_consultas = 0;
    int m_encontradas = 0;
};

} // namespace kd::nfeimport::manifestation
