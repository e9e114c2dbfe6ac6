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
namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::nfeimport::manifestation {

class TSincronizaManifestacao
{
public:
    static constexpr int MaximoDeConsultas = 11;

    TSincronizaManifestacao(frame::Tfrmmodulo &DataModule1, nfe::services::TFisNFe &fisNFe);

    // Mensagem for the status panel; DesativaPanel false while the run goes on.
    std::function<void(const QString &Mensagem, bool DesativaPanel)> AtualizaFrmManifestacao;
    // The clock; empty: the local clock.
    std::function<QDateTime()> agora;

    // False when a run was going on already (nothing done).
    bool Sincroniza();

    int consultas() const { return m_consultas; }
    int encontradas() const { return m_encontradas; }

private:
    QDateTime now() const;
    void mostrar(const QString &texto, bool painel);

    frame::Tfrmmodulo &m_modulo;
    nfe::services::TFisNFe &m_fis;
    int m_consultas = 0;
    int m_encontradas = 0;
};

} // namespace kd::nfeimport::manifestation
