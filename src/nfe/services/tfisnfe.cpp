/*
 * Ties the NF-e settings, notes, events and web services into one component and supplies the NF-e
 * answers that the base look-ups need. Service look-ups turn a layout into a service name, add
 * model, UF, environment and version from the settings, and let the base search its table. Status
 * changes and the link to the DANFE printer also pass through here. The print calls go to that
 * printer and depend on it being linked first.
 */
#include "nfe/services/tfisnfe.h"

#include "nfe/services/twebservices.h"

#include "nfe/model/events/teventonfe.h"
#include "nfe/model/notes/tfisdfedanfereport.h"
#include "nfe/model/xml/fisexception.h"

namespace kd::nfe::services {

using codes::TSchemaNFe;

TFisNFe::TFisNFe()
{
    // Must come first: Configuracoes() casts the base's settings to TConfiguracoesNFe, which holds
    // only once this object is installed, and the members built next receive this component.
    iniciar(std::make_unique<TConfiguracoesNFe>(this));
    m_notasFiscais = std::make_unique<notes::TNotasFiscais>(this);
    m_cartaCorrecao = std::make_unique<events::TCartaCorrecao>();
    m_eventoNFe = std::make_unique<events::TEventoNFe>();
    m_webServices = std::make_unique<TWebServices>(*this);
}

TFisNFe::~TFisNFe()
{
    // Unlinks the printer while the component is still whole, so that it keeps no pointer to a
    // destroyed object.
    setDANFE(nullptr);
}

void TFisNFe::setStatus(codes::TStatusFisNFe value)
{
    // The exchange stores the new state and returns the old one in a single step, so two threads
    // setting the same state cause one notification. The hook runs on the calling thread.
    if (m_status.exchange(value) == value)
        return;
    if (OnStatusChange)
        OnStatusChange(*this);
}

void TFisNFe::setDANFE(notes::TFisDFeDANFeReport *printer)
{
    if (printer == m_danfe)
        return;
    notes::TFisDFeDANFeReport *antigo = m_danfe;
    // Stored before either printer is called: if setFisNFe calls back into setDANFE with the same
    // pointer, the equality test above ends the recursion. The ownership checks leave alone an old
    // printer already linked to another component.
    m_danfe = printer;
    if (antigo && antigo->FisNFe() == this)
        antigo->setFisNFe(nullptr);
    if (printer && printer->FisNFe() != this)
        printer->setFisNFe(this);
}

QString TFisNFe::GetNomeModeloDFe() const
{
    return QString::fromStdString(codes::ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF()));
}

QString TFisNFe::GetNameSpaceURI() const
{
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe");
}

QString TFisNFe::NomeSchemaDoServico(const QString &servico) const
{
    bool ok = false;
    const codes::TLayOut layout = codes::ServicoToLayOut(ok, servico.toStdString());
    // An unknown service gives an empty name, which GerarNomeArqSchema passes on as an empty path.
    if (!ok)
        return {};
    return QString::fromStdString(codes::SchemaNFeToStr(codes::LayOutToSchema(layout)));
}

bool TFisNFe::CstatConfirmada(int aValue)
{
    switch (aValue) {
    case 100:
    case 110:
    case 150:
    case 301:
    case 302:
    case 303:
        return true;
    default:
        return false;
    }
}

bool TFisNFe::CstatProcessado(int aValue)
{
    // Shares the list of CstatConfirmada, so a change there alters both answers.
    return CstatConfirmada(aValue);
}

bool TFisNFe::CstatCancelada(int aValue)
{
    return aValue == 101 || aValue == 135 || aValue == 151 || aValue == 155;
}

bool TFisNFe::EhAutorizacao(codes::TnfeVersaoDF aVersao, codes::TnfeModeloDF aModelo,
                            int aUFCodigo)
{
    using codes::TnfeVersaoDF;
    // The UF code matters only for moNFCe at ve310: code 13 gives false there, yet true at ve400,
    // which falls through to the general rule.
    if (aModelo == codes::TnfeModeloDF::moNFCe && aVersao == TnfeVersaoDF::ve310)
        return aUFCodigo != 13;
    return aVersao == TnfeVersaoDF::ve310 || aVersao == TnfeVersaoDF::ve400;
}

TSchemaNFe TFisNFe::IdentificaSchema(const QByteArray &aXML)
{
    // The first tag found decides, in this order. The tags are matched without their closing
    // bracket so that attributes may follow.
    if (aXML.contains("<infNFe"))
        return TSchemaNFe::schNfe;
    if (aXML.contains("<infCanc"))
        return TSchemaNFe::schcancNFe;
    if (aXML.contains("<infInut"))
        return TSchemaNFe::schInutNFe;
    if (!aXML.contains("<infEvento"))
        return TSchemaNFe::schNfe;
    QByteArray tipo;
    const qsizetype inicio = aXML.indexOf("<tpEvento>");
    if (inicio >= 0) {
        // sizeof counts the terminating zero, hence the minus one: a tag found at 40 is 10 bytes
        // long, so its value starts at 50.
        const qsizetype de = inicio + qsizetype(sizeof("<tpEvento>") - 1);
        const qsizetype ate = aXML.indexOf("</tpEvento>", de);
        if (ate >= 0)
            tipo = aXML.mid(de, ate - de).trimmed();
    }
    if (tipo == "110111")
        return TSchemaNFe::schEnvEventoCancNFe;
    if (tipo == "210200" || tipo == "210210" || tipo == "210220" || tipo == "210240")
        return TSchemaNFe::schEnvConfRecebto;
    if (tipo == "110140")
        return TSchemaNFe::schEnvEPEC;
    // Also reached when tpEvento is absent, unclosed or not listed above.
    return TSchemaNFe::schEnvCCe;
}

QString TFisNFe::GerarNomeArqSchema(codes::TLayOut aLayOut, double versaoServico)
{
    const QString nome = NomeSchemaDoServico(
        QString::fromStdString(codes::LayOutToServico(aLayOut)));
    if (nome.isEmpty())
        return {};
    // The look-up may lower the version to the one it found; this local copy takes that change,
    // and the caller sees only the path.
    double versao = versaoServico;
    return LocalizarArquivoSchema(nome, versao);
}

QString TFisNFe::GerarNomeArqSchemaEvento(TSchemaNFe aSchemaEventoNFe, double versaoServico)
{
    if (versaoServico == 0)
        return {};
    // The path is composed without checking that the file exists, and no separator is added after
    // PathSchemas(). A version of 1 ends the name in "_v1.00.xsd".
    QString nome = Configuracoes().Arquivos().PathSchemas()
                   + QString::fromStdString(codes::TpEventoToSchemaEvento(aSchemaEventoNFe));
    if (aSchemaEventoNFe == TSchemaNFe::schEnvEPEC)
        nome += GetNomeModeloDFe();
    return nome + QStringLiteral("_v") + QString::number(versaoServico, 'f', 2)
           + QStringLiteral(".xsd");
}

void TFisNFe::LerServicoDeParams(codes::TLayOut layOutServico, double &versao, QString &url,
                                 QString &servico, QString &soapAction)
{
    const TConfiguracoesNFe &cfg = Configuracoes();
    QString uf;
    switch (cfg.Geral().FormaEmissao) {
    case codes::TnfeTipoEmissao::teSVCAN:
        uf = QStringLiteral("SVC-AN");
        break;
    case codes::TnfeTipoEmissao::teSVCRS:
        uf = QStringLiteral("SVC-RS");
        break;
    default:
        uf = cfg.WebServices().UF();
        break;
    }
    // Whatever the caller passed in versao is overwritten: the search starts from the settings'
    // version, and the base may then replace it.
    versao = codes::VersaoDFToDbl(cfg.Geral().VersaoDF);
    url.clear();
    servico.clear();
    soapAction.clear();
    TFisDFe::LerServicoDeParams(GetNomeModeloDFe(), uf, cfg.WebServices().Ambiente,
                                QString::fromStdString(codes::LayOutToServico(layOutServico)),
                                versao, url, servico, soapAction);
}

void TFisNFe::LerServicoDeParams(codes::TLayOut layOutServico, double &versao, QString &url)
{
    QString servico, soapAction;
    LerServicoDeParams(layOutServico, versao, url, servico, soapAction);
}

QString TFisNFe::LerVersaoDeParams(codes::TLayOut layOutServico)
{
    const TConfiguracoesNFe &cfg = Configuracoes();
    const double versao = TFisDFe::LerVersaoDeParams(
        GetNomeModeloDFe(), cfg.WebServices().UF(), cfg.WebServices().Ambiente,
        QString::fromStdString(codes::LayOutToServico(layOutServico)),
        codes::VersaoDFToDbl(cfg.Geral().VersaoDF));
    return QString::number(versao, 'f', 2);
}

void TFisNFe::EnviarEmail(const QString &sPara, const QString &sAssunto,
                          const QStringList &sMensagem, const QStringList &sCC,
                          const QStringList &anexos, QIODevice *streamNFe, const QString &nomeArq,
                          const QStringList &sReplyTo)
{
    setStatus(codes::TStatusFisNFe::stNFeEmail);
    try {
        TFisDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, streamNFe, nomeArq,
                             sReplyTo);
    } catch (...) {
        // Without this reset a failed mail would leave Status() at stNFeEmail; the exception still
        // reaches the caller.
        setStatus(codes::TStatusFisNFe::stIdle);
        throw;
    }
    setStatus(codes::TStatusFisNFe::stIdle);
}

notes::TFisDFeDANFeReport *TFisNFe::danfeAssociado()
{
    // GerarException returns normally when the log hook marks the message handled, so null can
    // come back. The print methods test for it and then finish without printing.
    if (!m_danfe)
        GerarException(QStringLiteral("Componente DANFE não associado."));
    return m_danfe;
}

void TFisNFe::ImprimirEvento()
{
    if (notes::TFisDFeDANFeReport *danfe = danfeAssociado())
        danfe->ImprimirEVENTO();
}

void TFisNFe::ImprimirEventoPDF()
{
    if (notes::TFisDFeDANFeReport *danfe = danfeAssociado())
        danfe->ImprimirEVENTOPDF();
}

void TFisNFe::ImprimirInutilizacao()
{
    if (notes::TFisDFeDANFeReport *danfe = danfeAssociado())
        danfe->ImprimirINUTILIZACAO();
}

void TFisNFe::ImprimirInutilizacaoPDF()
{
    if (notes::TFisDFeDANFeReport *danfe = danfeAssociado())
        danfe->ImprimirINUTILIZACAOPDF();
}

} // namespace kd::nfe::services
