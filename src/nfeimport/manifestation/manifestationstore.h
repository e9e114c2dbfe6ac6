#pragma once

#include <QDateTime>
#include <QString>

// The recipient's rows of NOTAS_MANIFESTACAO and the distribution service's place in
// c000001 (ULTNSU, and ULTNSU_DATA: the moment the service last answered "nothing new").
// Each answer is stored in one unit of work with the NSU it reached, so a run that dies
// between two answers keeps exactly the answers before. Database errors throw kd::db::Error.
namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::nfe::services {
class TRetDistDFeInt;
} // namespace kd::nfe::services

namespace kd::nfeimport::manifestation {

class ManifestationStore
{
public:
    explicit ManifestationStore(db::Connection &connection);

    // The last NSU received; "0" while none was.
    QString ultimoNSU();
    // When the service last answered 137; invalid when never.
    QDateTime ultimaConsultaVazia();

    // Stores one answer: a row per new key (state "0"), the situation of known keys
    // refreshed from later summaries and cancellation events (their manifestation state
    // kept), the NSU reached and, for a 137, `agora`. Answers the summaries carrying a key.
    int gravarResposta(const nfe::services::TRetDistDFeInt &resposta, const QDateTime &agora);

    // The manifestation state of the row of `chave` after a registered event.
    void gravarSituacaoConfirmacao(const QString &chave, const QString &sitConf);
    QString situacaoConfirmacao(const QString &chave);

private:
    db::Connection &m_connection;
};

} // namespace kd::nfeimport::manifestation
