#pragma once

#include <QString>

// What the manifestation window does with one row: the recipient's event at the national
// environment (cOrgao 91) and the download of the full XML of an acknowledged NF-e, which is
// kept as the service sent it (UTF-8, signature intact) in the one folder the import reads:
// PathSalvar + "20" + year and month of the key + "/Down/" + key + "-nfe.xml". Calls run
// through nfe::services::WorkerRunner; the row changes in a unit of work after the call.
// A call that raises (a lot not processed, a refused distribution answer) raises on and
// changes nothing.
namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::nfeimport::manifestation {

class RecipientManifestation
{
public:
    RecipientManifestation(db::Connection &connection, nfe::services::TFisNFe &fisNFe,
                           QString cnpjEmpresa);

    // opMani: 0 "Ciência da Operação", 1 "Confirmar Operação", 2 "Operação Não Realizada",
    // 3 "Operação Desconhecida". "Operação Não Realizada" carries the recipient's reason
    // (15 to 255 characters, the event's schema asks for it). Answers the status text.
    QString enviarManifestacao(const QString &chave, int opMani,
                               const QString &justificativa = {});
    // The manifestation state a registered event of that choice gives.
    static QString situacaoDoEvento(int opMani);

    // The downloaded file of a key (empty for a key that is no 44 digits).
    QString arquivoBaixado(const QString &chave) const;
    // Fetches the XML unless it is there already. `sitConf` is the row's state; only "4"
    // and "1" may download. Answers the status text; `consultou` tells whether a query was
    // made, `permitido` whether the state allowed it.
    QString baixarXml(const QString &chave, const QString &sitConf, bool *consultou = nullptr,
                      bool *permitido = nullptr);
    // Copies the downloaded file to `destino` (".xml" added when missing), replacing it.
    static bool copiar(const QString &origem, QString destino);

private:
    db::Connection &m_connection;
    nfe::services::TFisNFe &m_fis;
    QString m_cnpj;
};

} // namespace kd::nfeimport::manifestation
