/*
 * Sends the loaded notes as one batch, or asks for the situation of one key or of each loaded
 * note. Both paths report bad input through GerarException, and since a handler may let that call
 * return, they also leave with false. The web service objects do the exchange and keep the reply,
 * while the notes carry what is needed for printing.
 */
#include "nfe/model/notes/tfisdfedanfereport.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfeconsulta.h"
#include "nfe/services/tnferecepcao.h"
#include "nfe/services/twebservices.h"

namespace kd::nfe::services {

bool TFisNFe::Enviar(const QString &aLote, bool imprimir, bool sincrono, bool zipado)
{
    WebServices().Enviar().Clear();
    WebServices().Retorno().Clear();

    notes::TNotasFiscais &notas = NotasFiscais();
    if (notas.Count() <= 0)
        GerarException(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    if (notas.Count() > 50)
        GerarException(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) "
                                      "excedido. Quantidade atual: ")
                       + QString::number(notas.Count()));
    // A handled raise above leaves nothing to send.
    if (notas.Count() <= 0 || notas.Count() > 50)
        return false;

    // Every note is signed and valid before the first byte leaves.
    notas.Assinar();
    notas.Validar();

    const bool resultado = WebServices().Envia(aLote, sincrono, zipado);

    // Has to follow the sending, since the reply decides which notes are authorised; the others
    // are not printed.
    if (imprimir && DANFE()) {
        for (int i = 0; i < notas.Count(); ++i)
            if (notas[i].Autorizada())
                DANFE()->ImprimirDANFE(&notas[i].NFe());
    }
    return resultado;
}

bool TFisNFe::Consultar(const QString &aChave, bool aExtrairEventos)
{
    notes::TNotasFiscais &notas = NotasFiscais();
    if (notas.Count() <= 0 && aChave.trimmed().isEmpty()) {
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
        return false;
    }
    TNFeConsulta &consulta = WebServices().Consulta();
    if (!aChave.trimmed().isEmpty()) {
        // A given key wins over loaded notes. With the collection empty, the query has no note to
        // update and just keeps the reply in its own fields.
        notas.Clear();
        consulta.setNFeChave(aChave);
        consulta.ExtrairEventos = aExtrairEventos;
        consulta.Clear();
        consulta.Executar();
        return true;
    }
    consulta.ExtrairEventos = aExtrairEventos;
    // Every turn clears the query object, so after the loop it holds only the last note's reply.
    for (int i = 0; i < notas.Count(); ++i) {
        consulta.setNFeChave(QString::fromStdString(notas[i].NumID()));
        consulta.Clear();
        consulta.Executar();
    }
    return true;
}

} // namespace kd::nfe::services
