// What the NF-e component gives the event and voiding printouts, and the mail of an event
// with its printout.
#include "nfe/services/tfisnfe.h"

#include "nfe/model/events/teventonfe.h"
#include "nfe/model/notes/tfisdfedanfereport.h"
#include "nfe/model/xml/fisnfeutil.h"

#include <QBuffer>

namespace kd::nfe::services {

const events::TEventoNFe *TFisNFe::EventoParaImpressao()
{
    return m_eventoNFe.get();
}

const voiding::TinutNFe *TFisNFe::InutilizacaoParaImpressao()
{
    return &m_inutNFe;
}

QString TFisNFe::QuebraDeLinhaDosEventos() const
{
    return Configuracoes().WebServices().QuebradeLinha;
}

void TFisNFe::EnviarEmailEvento(const QString &sPara, const QString &sAssunto,
                                const QStringList &sMensagem, const QStringList &sCC,
                                const QStringList &anexos, const QStringList &sReplyTo)
{
    // The request as the event service writes it, in the 8-bit code page of the files.
    events::TEventoNFe &lote = EventoNFe();
    if (lote.Gerador.ArquivoFormatoXML.empty())
        lote.GerarXML();
    QBuffer xml;
    xml.setData(
        QByteArray::fromStdString(xml::detail::paraWindows1252(lote.Gerador.ArquivoFormatoXML)));
    xml.open(QIODevice::ReadOnly);

    ImprimirEventoPDF();
    QStringList arquivos = anexos;
    if (notes::TFisDFeDANFeReport *danfe = DANFE()) {
        if (!danfe->ArquivoPDF().isEmpty())
            arquivos << danfe->ArquivoPDF();
    }
    if (lote.Evento.Count() == 0) {
        GerarException(QStringLiteral("Evento não foi assinalado."));
        return;
    }
    QString digitos;
    for (char c : lote.Evento[0].InfEvento.id) {
        if (c >= '0' && c <= '9')
            digitos += QLatin1Char(c);
    }
    EnviarEmail(sPara, sAssunto, sMensagem, sCC, arquivos, &xml,
                digitos + QStringLiteral("-procEventoNFe.xml"), sReplyTo);
}

} // namespace kd::nfe::services
