/*
 * Completes, sends and writes the event lot held by EventoNFe, the one list that all these
 * operations share. Cancelamento and EnviarCartaCorrecao each clear that list, fill it with their
 * own events and pass it to EnviarEvento, so events a caller had added before are lost.
 * EnviarEvento fills gaps from the loaded notes and, for a cancellation without a protocol, from a
 * status query. Errors go through GerarException, with a false return after it in case it comes
 * back.
 */
#include "nfe/model/events/teventonfe.h"
#include "nfe/model/events/tretevento.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfeconsulta.h"
#include "nfe/services/tnfeenvevento.h"
#include "nfe/services/twebservices.h"

#include <QBuffer>
#include <QFileDevice>

// The component's event operations: sending the event lot, cancelling the loaded notes and
// sending the correction letter, and writing the event request to a stream.
namespace kd::nfe::services {

// Checks the lot's size, completes each event in place, then runs the sending service. The events
// stay in the list with the filled-in values, so a second call sees them as given.
bool TFisNFe::EnviarEvento(std::int64_t idLote)
{
    events::TInfEventoCollection &lista = EventoNFe().Evento;
    const auto quantidade = lista.Count();
    if (quantidade == 0) {
        GerarException(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
        return false;
    }
    // The limit is inclusive: 20 events pass and 21 are refused, before any event is altered or
    // any service is called.
    if (quantidade > 20) {
        GerarException(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) "
                                      "excedido. Quantidade atual: ")
                       + QString::number(quantidade));
        return false;
    }

    TNFeEnvEvento &servico = WebServices().EnvEvento();
    servico.idLote = idLote;

    notes::TNotasFiscais &notas = NotasFiscais();
    for (events::TInfEventoCollectionItem &item : lista) {
        events::TInfEvento &ev = item.InfEvento;
        if (ev.nSeqEvento == 0)
            ev.nSeqEvento = 1;
        // The environment always comes from the configuration, replacing whatever the event
        // carried, even when no note is loaded.
        ev.tpAmb = Configuracoes().WebServices().Ambiente;
        // With no notes loaded there is nothing to complete from, so the event goes out with the
        // key, CNPJ and protocol the caller supplied.
        if (notas.Count() == 0)
            continue;

        // Only the digits are compared, so a key with a prefix such as NFe still matches the
        // note's NumID.
        const std::string digitos = xml::detail::somenteNumeros(ev.chNFe);
        notes::NotaFiscal *nota = nullptr;
        // An event without a key is taken to concern the first loaded note. One with a key must
        // match a loaded note, or the whole lot is abandoned.
        if (digitos.empty()) {
            nota = &notas[0];
        } else {
            for (int i = 0; i < notas.Count() && !nota; ++i)
                if (notas[i].NumID() == digitos)
                    nota = &notas[i];
            if (!nota) {
                GerarException(QStringLiteral("Não existe NFe com a chave [")
                               + QString::fromStdString(digitos) + QStringLiteral("] carregada"));
                return false;
            }
        }
        if (xml::detail::trim(ev.CNPJ).empty())
            ev.CNPJ = nota->NFe().Emit.CNPJCPF;
        if (ev.chNFe.empty())
            ev.chNFe = nota->NumID();

        // The protocol is sought in three places, cheapest first: the event, the loaded note, then
        // a query to the service. The query uses ev.chNFe, which is why the key is filled in
        // above.
        if (ev.tpEvento == codes::TnfeTpEvento::teCancelamento
            && xml::detail::trim(ev.detEvento.nProt).empty()) {
            ev.detEvento.nProt = nota->NFe().procNFe.nProt;
            if (xml::detail::trim(ev.detEvento.nProt).empty()) {
                TNFeConsulta &consulta = WebServices().Consulta();
                consulta.setNFeChave(QString::fromStdString(ev.chNFe));
                if (!consulta.Executar()) {
                    GerarException(consulta.Msg);
                    return false;
                }
                ev.detEvento.nProt = consulta.Protocolo.toStdString();
            }
        }
    }

    const bool resultado = servico.Executar();
    if (!resultado)
        GerarException(servico.Msg);
    return resultado;
}

// Handles the notes one by one: query the status, build a single cancellation event, send it.
// Every lot carries the same aLote. A failure ends the loop, and the notes sent before it are not
// rolled back.
bool TFisNFe::Cancelamento(const QString &aJustificativa, std::int64_t aLote)
{
    notes::TNotasFiscais &notas = NotasFiscais();
    if (notas.Count() <= 0) {
        GerarException(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"));
        return false;
    }
    TNFeConsulta &consulta = WebServices().Consulta();
    for (int i = 0; i < notas.Count(); ++i) {
        consulta.setNFeChave(QString::fromStdString(notas[i].NumID()));
        if (!consulta.Executar()) {
            GerarException(consulta.Msg);
            return false;
        }
        const std::string chave = consulta.NFeChave().toStdString();

        // Cleared on every pass so that each lot holds just the current note's event.
        EventoNFe().Evento.Clear();
        events::TInfEvento &ev = EventoNFe().Evento.New().InfEvento;
        ev.CNPJ = notas[i].NFe().Emit.CNPJCPF;
        // The access key begins with the two-digit state code, which serves as the organ: a key
        // starting with 35 gives 35.
        const QString uf = QString::fromStdString(chave.substr(0, 2));
        ev.setcOrgao(uf.toInt());
        ev.dhEvento = TNFeWebService::ParaDataHora(Agora());
        ev.tpEvento = codes::TnfeTpEvento::teCancelamento;
        ev.chNFe = chave;
        ev.detEvento.nProt = consulta.Protocolo.toStdString();
        ev.detEvento.xJust = aJustificativa.toStdString();
        try {
            EnviarEvento(aLote);
        } catch (const std::exception &e) {
            // The authority's reason; without a reply, the cause itself.
            const std::string motivo = WebServices().EnvEvento().EventoRetorno().xMotivo;
            GerarException(
                QString::fromStdString(motivo.empty() ? std::string(e.what()) : motivo));
            return false;
        }
    }
    return true;
}

// Copies the correction letters from CartaCorrecao into the shared event list and sends them as an
// ordinary lot, so the limit of 20 and the completion rules of EnviarEvento apply.
bool TFisNFe::EnviarCartaCorrecao(std::int64_t idLote)
{
    events::TInfEventoCollection &lista = EventoNFe().Evento;
    lista.Clear();
    for (const events::TInfEventoCollectionItem &origem : CartaCorrecao().CCe.Evento) {
        const events::TInfEvento &de = origem.InfEvento;
        events::TInfEvento &para = lista.New().InfEvento;
        para.id = de.id;
        para.setcOrgao(de.cOrgaoInformado());
        para.tpAmb = de.tpAmb;
        para.CNPJ = de.CNPJ;
        para.chNFe = de.chNFe;
        para.dhEvento = de.dhEvento;
        para.nSeqEvento = de.nSeqEvento;
        para.versaoEvento = de.versaoEvento;
        para.detEvento.versao = de.detEvento.versao;
        para.detEvento.descEvento = de.detEvento.descEvento;
        para.detEvento.setxCondUso(de.detEvento.xCondUso());
        para.detEvento.xCorrecao = de.detEvento.xCorrecao;
        // The type is set here rather than copied, so every event in this lot is a correction
        // letter whatever the source says.
        para.tpEvento = codes::TnfeTpEvento::teCCe;
    }
    return EnviarEvento(idLote);
}

bool TFisNFe::GravarStream(QIODevice &aStream)
{
    events::TEventoNFe &lote = EventoNFe();
    // The XML is generated only if there is none yet; text generated earlier is written as it
    // stands.
    if (lote.Gerador.ArquivoFormatoXML.empty())
        lote.GerarXML();
    // Old content is removed first, or a shorter request would leave the tail of the previous one
    // behind. This covers buffers and files; other devices are not emptied.
    if (auto *buffer = qobject_cast<QBuffer *>(&aStream))
        buffer->buffer().clear();
    else if (auto *arquivo = qobject_cast<QFileDevice *>(&aStream))
        arquivo->resize(0);
    aStream.seek(0);
    aStream.write(
        QByteArray::fromStdString(xml::detail::paraWindows1252(lote.Gerador.ArquivoFormatoXML)));
    return true;
}

} // namespace kd::nfe::services
