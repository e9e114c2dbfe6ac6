/*
 * Writes a lot of events as envEvento XML and fills a lot from INI text or from a stored event.
 * GerarXML walks Evento, writes the envelope shared by the event types and leaves the author and
 * the type's own fields to an Escritor that writes into the same Gerador. Invalid content is still
 * handed to the Gerador and adds an alert, and the alerts decide the result. LerFromIni replaces
 * the events in the list, while LerXML and LerXMLFromString add one to it. Unusable INI input,
 * dates and files raise EventoException.
 */
#include "nfe/model/events/teventonfe.h"

#include "nfe/model/codes/nfeeventcodes.h"
#include "nfe/model/events/tretevento.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/model/xml/tsignature.h"
#include "platform/text/inifile.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <fstream>
#include <sstream>

namespace kd::nfe::events {

using codes::TnfeTipoCampo;
using T = codes::TnfeTpEvento;

namespace {

const std::string NameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";

// The four answers a recipient can give to a note. autor() asks this to keep their 14-digit
// document whole.
bool ehManifestacao(TnfeTpEvento tipo)
{
    return tipo == T::teManifDestConfirmacao || tipo == T::teManifDestCiencia
           || tipo == T::teManifDestDesconhecimento || tipo == T::teManifDestOperNaoRealizada;
}

std::string digitos(const std::string &texto)
{
    return xml::detail::somenteNumeros(texto);
}

// YYYY-MM-DDThh:mm:ss and the offset of that state at that moment.
std::string dataHoraDoEstado(DateTime momento, int cUF)
{
    // cUF is the numeric state code, turned into the state's letters because the offset is looked
    // up by them. The offset is asked for the given moment, not for the present one.
    return xml::DataHoraParaXML(momento) + xml::FusoHorarioDaUF(xml::CodigoParaUF(cUF), momento);
}

// Writes the parts of one event that depend on its author and type. It holds only references, so
// the generator and the event must outlive it. Each call writes at the generator's current
// position: autor() belongs between tpAmb and chNFe, detalhe() inside detEvento.
class Escritor
{
public:
    Escritor(xml::TGerador &g, const TInfEvento &ev)
        : g(g)
        , ev(ev)
        , det(ev.detEvento)
    {
    }

    void autor()
    {
        // Punctuation is dropped first, because the number of digits chooses the tag below. An
        // event without a document takes the one in its key.
        std::string doc = digitos(ev.CNPJ);
        if (doc.empty())
            doc = xml::CNPJCPFDaChave(ev.chNFe);
        // The series comes from the key. For a series such as 920, dropping the first 3 of 14
        // digits leaves 11, so the document goes out as a CPF; with series 1 it stays a CNPJ.
        const int serie = xml::SerieDaChave(ev.chNFe);
        // A person issues in the series 910 to 969 and signs with a CPF in a 14-digit field,
        // but a recipient's manifestation is the company's.
        if (doc.size() == 14 && serie >= 910 && serie <= 969 && !ehManifestacao(ev.tpEvento))
            doc = doc.substr(3);
        if (doc.size() == 11) {
            g.wCampo(TnfeTipoCampo::tcStr, "HP11", "CPF", 11, 11, 1, doc, "CPF");
            if (!xml::CPFValido(doc))
                g.wAlerta("HP11", "CPF", "CPF", "Conteúdo inválido");
        } else if (doc.size() == 14) {
            g.wCampo(TnfeTipoCampo::tcStr, "HP10", "CNPJ", 14, 14, 1, doc, "CNPJ(MF)");
            if (!xml::CNPJValido(doc))
                g.wAlerta("HP10", "CNPJ", "CNPJ(MF)", "Conteúdo inválido");
        }
    }

    // cOrgaoAutor, tpAutor and verAplic, which several types open their detail with.
    void autorDoEvento(bool tpAutorComoCodigo = true)
    {
        g.wCampo(TnfeTipoCampo::tcInt, "P20", "cOrgaoAutor", 1, 2, 1, det.cOrgaoAutor);
        if (tpAutorComoCodigo)
            g.wCampo(TnfeTipoCampo::tcStr, "P21", "tpAutor", 1, 1, 1,
                     codes::TipoAutorToStr(det.tpAutor));
        g.wCampo(TnfeTipoCampo::tcStr, "P22", "verAplic", 1, 20, 1, det.verAplic);
    }

    // A foreign id, or the state "EX", takes precedence over CNPJCPF, and idEstrangeiro is then
    // the field written even when its text is empty. Otherwise 11 digits make a CPF and 14 a CNPJ.
    void identificacaoDoDestinatario()
    {
        const TDestinatario &d = det.dest;
        if (!d.idEstrangeiro.empty() || d.UF == "EX") {
            g.wCampo(TnfeTipoCampo::tcStr, "P30", "idEstrangeiro", 5, 20, 1, d.idEstrangeiro);
            return;
        }
        const std::string doc = digitos(d.CNPJCPF);
        if (doc.size() == 11) {
            g.wCampo(TnfeTipoCampo::tcStr, "P29", "CPF", 11, 11, 1, doc);
            if (!xml::CPFValido(doc))
                g.wAlerta("P29", "CPF", "CPF", "Conteúdo inválido");
        } else if (doc.size() == 14) {
            g.wCampo(TnfeTipoCampo::tcStr, "P28", "CNPJ", 14, 14, 1, doc);
            if (!xml::CNPJValido(doc))
                g.wAlerta("P28", "CNPJ", "CNPJ", "Conteúdo inválido");
        }
    }

    // Writes the amounts at the current position, since their place depends on the model: epec()
    // calls this inside dest for model 55 and after dest for the NFC-e, which has no vST.
    void valoresEPEC(bool comST)
    {
        g.wCampo(TnfeTipoCampo::tcDe2, "P32", "vNF", 1, 15, 1, det.vNF, "Valor Total do DF-e");
        g.wCampo(TnfeTipoCampo::tcDe2, "P33", "vICMS", 1, 15, 1, det.vICMS, "Valor do ICMS");
        if (comST)
            g.wCampo(TnfeTipoCampo::tcDe2, "P34", "vST", 1, 15, 1, det.vST,
                     "Valor TOTAL Icms substituição Tributária");
    }

    // The opening fields are the same for both models; the model in the key then decides the
    // layout of the recipient and the amounts. The offset of dhEmi is that of the state in
    // cOrgaoAutor.
    void epec()
    {
        g.wCampo(TnfeTipoCampo::tcInt, "P20", "cOrgaoAutor", 1, 2, 1, det.cOrgaoAutor);
        g.wCampo(TnfeTipoCampo::tcStr, "P21", "tpAutor", 1, 1, 1,
                 codes::TipoAutorToStr(det.tpAutor));
        g.wCampo(TnfeTipoCampo::tcStr, "P22", "verAplic", 1, 20, 1, det.verAplic);
        g.wCampo(TnfeTipoCampo::tcStr, "P23", "dhEmi", 1, 50, 1,
                 dataHoraDoEstado(det.dhEmi, det.cOrgaoAutor));
        g.wCampo(TnfeTipoCampo::tcStr, "P24", "tpNF", 1, 1, 1, codes::TipoNFeToStr(det.tpNF));
        g.wCampo(TnfeTipoCampo::tcStr, "P25", "IE", 2, 14, 1, det.IE);
        const TDestinatario &d = det.dest;
        // Model 55 keeps the recipient's IE and the three amounts within dest, so the group closes
        // only after valoresEPEC.
        if (xml::ModeloDaChave(ev.chNFe) == "55") {
            g.wGrupo("dest");
            g.wCampo(TnfeTipoCampo::tcStr, "P27", "UF", 2, 2, 1, d.UF);
            identificacaoDoDestinatario();
            if (!d.IE.empty())
                g.wCampo(TnfeTipoCampo::tcStr, "P31", "IE", 2, 14, 1, d.IE);
            valoresEPEC(true);
            g.wGrupo("/dest");
            return;
        }
        // The NFC-e detail always has dest: a consumer who was not identified goes as an
        // empty foreign id, which that schema admits, in the state of the note.
        g.wGrupo("dest");
        g.wCampo(TnfeTipoCampo::tcStr, "P27", "UF", 2, 2, 1,
                 d.UF.empty() ? xml::CodigoParaUF(xml::UFDaChave(ev.chNFe)) : d.UF);
        // The minimum length is 0 here, against 5 in identificacaoDoDestinatario, because the
        // empty value is intended. A recipient with a document, a foreign id or the state "EX"
        // takes the usual path.
        if (digitos(d.CNPJCPF).empty() && d.idEstrangeiro.empty() && d.UF != "EX")
            g.wCampo(TnfeTipoCampo::tcStr, "P30", "idEstrangeiro", 0, 20, 1, std::string());
        else
            identificacaoDoDestinatario();
        g.wGrupo("/dest");
        valoresEPEC(false);
    }

    // Writes the fields that follow descEvento, in the order of the calls, so moving a line moves
    // its tag. A type without a case, such as teManifDestCiencia, adds nothing and its detail
    // holds descEvento alone. A new type with fields needs a case here as well as a description in
    // the table behind DescEvento.
    void detalhe()
    {
        switch (ev.tpEvento) {
        case T::teCCe:
            g.wCampo(TnfeTipoCampo::tcStr, "HP20", "xCorrecao", 15, 1000, 1, det.xCorrecao);
            g.wCampo(TnfeTipoCampo::tcStr, "HP20a", "xCondUso", 1, 5000, 1, det.xCondUso());
            break;
        case T::teCancelamento:
            g.wCampo(TnfeTipoCampo::tcStr, "HP20", "nProt", 15, 15, 1, det.nProt);
            g.wCampo(TnfeTipoCampo::tcStr, "HP21", "xJust", 15, 255, 1, det.xJust);
            break;
        case T::teManifDestOperNaoRealizada:
            g.wCampo(TnfeTipoCampo::tcStr, "HP21", "xJust", 15, 255, 1, det.xJust);
            break;
        case T::teCancSubst:
            g.wCampo(TnfeTipoCampo::tcInt, "HP20", "cOrgaoAutor", 1, 2, 1, det.cOrgaoAutor);
            // The author type is fixed at 1 for this event, whatever det.tpAutor holds.
            g.wCampo(TnfeTipoCampo::tcInt, "HP21", "tpAutor", 1, 1, 1, 1);
            g.wCampo(TnfeTipoCampo::tcStr, "HP22", "verAplic", 1, 20, 1, det.verAplic);
            g.wCampo(TnfeTipoCampo::tcStr, "HP23", "nProt", 15, 15, 1, det.nProt);
            g.wCampo(TnfeTipoCampo::tcStr, "HP30", "xJust", 15, 255, 1, det.xJust);
            g.wCampo(TnfeTipoCampo::tcStr, "HP31", "chNFeRef", 44, 44, 1, det.chNFeRef,
                     "Chave do DFe");
            // The length passed above says nothing of the key's content, so the key of the
            // replacing note is also validated; a bad one adds an alert and writing goes on.
            if (!xml::ValidarChaveAcesso(det.chNFeRef))
                g.wAlerta("HP31", "chNFeRef", "Chave do DFe", "Chave de NFe Refenciada inválida");
            break;
        case T::teEPECNFe:
            epec();
            break;
        case T::tePedProrrog1:
        case T::tePedProrrog2:
            g.wCampo(TnfeTipoCampo::tcStr, "P19", "nProt", 15, 15, 1, det.nProt);
            for (const TitemPedidoCollectionItem &item : det.itemPedido) {
                // The attribute travels inside the group name, so the closing call below must name
                // the bare tag.
                g.wGrupo("itemPedido numItem=\"" + std::to_string(item.numItem) + "\"");
                g.wCampo(TnfeTipoCampo::tcDe2, "P22", "qtdeItem", 1, 15, 1, item.qtdeItem);
                g.wGrupo("/itemPedido");
            }
            break;
        case T::teCanPedProrrog1:
        case T::teCanPedProrrog2:
            // 54 is the length of an event Id as GerarXML builds it: this field names the earlier
            // request, not the note.
            g.wCampo(TnfeTipoCampo::tcStr, "P19", "idPedidoCancelado", 54, 54, 1,
                     det.idPedidoCancelado);
            g.wCampo(TnfeTipoCampo::tcStr, "P20", "nProt", 15, 15, 1, det.nProt);
            break;
        case T::teComprEntregaNFe:
            autorDoEvento();
            // The 25 characters are 19 for YYYY-MM-DDThh:mm:ss and 6 for an offset such as -03:00.
            // The state is the one in cOrgaoAutor, not the event's cOrgao.
            g.wCampo(TnfeTipoCampo::tcStr, "P30", "dhEntrega", 25, 25, 1,
                     dataHoraDoEstado(det.dhEntrega, det.cOrgaoAutor), "Data de emissão");
            g.wCampo(TnfeTipoCampo::tcStr, "P31", "nDoc", 2, 20, 1, det.nDoc);
            g.wCampo(TnfeTipoCampo::tcStr, "P32", "xNome", 2, 60, 1, det.xNome);
            g.wCampo(TnfeTipoCampo::tcDe6, "P33", "latGPS", 1, 10, 0, det.latGPS);
            g.wCampo(TnfeTipoCampo::tcDe6, "P34", "longGPS", 1, 11, 0, det.longGPS);
            g.wCampo(TnfeTipoCampo::tcStr, "P35", "hashComprovante", 28, 28, 1,
                     det.hashComprovante);
            g.wCampo(TnfeTipoCampo::tcStr, "P36", "dhHashComprovante", 25, 25, 1,
                     dataHoraDoEstado(det.dhHashComprovante, det.cOrgaoAutor));
            break;
        case T::teCancComprEntregaNFe:
            autorDoEvento();
            g.wCampo(TnfeTipoCampo::tcStr, "P23", "nProtEvento", 15, 15, 1, det.nProtEvento);
            break;
        case T::teAtorInteressadoNFe:
            autorDoEvento();
            for (const TautXMLCollectionItem &a : det.autXML) {
                g.wGrupo("autXML");
                g.wCampoCNPJCPF("P24", "P25", a.CNPJCPF);
                g.wGrupo("/autXML");
            }
            g.wCampo(TnfeTipoCampo::tcStr, "P26", "tpAutorizacao", 1, 1, 1,
                     codes::AutorizacaoToStr(det.tpAutorizacao));
            // The conditions go out only with a permission, and as the fixed text; det.xCondUso()
            // is not consulted for this event.
            if (det.tpAutorizacao == codes::TAutorizacao::taPermite)
                g.wCampo(TnfeTipoCampo::tcStr, "P27", "xCondUso", 1, 255, 1,
                         std::string(CondicoesDeUsoAtorInteressado));
            break;
        default:
            break;
        }
    }

private:
    xml::TGerador &g;
    const TInfEvento &ev;
    const TDetEvento &det;
};

// Pads to two digits for the end of the event Id: 3 gives "03" and 12 stays "12". A longer number
// is not cut.
std::string sequencia(int n)
{
    std::string s = std::to_string(n);
    if (s.size() < 2)
        s.insert(0, 2 - s.size(), '0');
    return s;
}

} // namespace

// Returns true when no alert was raised. The XML is left in Gerador.ArquivoFormatoXML either way,
// so a caller that gets false can read both the text and ListaDeAlertas.
bool TEventoNFe::GerarXML()
{
    // Both are emptied so that a second call neither appends to the earlier XML nor fails on
    // earlier alerts.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("envEvento xmlns=\"" + NameSpaceNFe + "\" versao=\"" + Versao + "\"");
    Gerador.wCampo(TnfeTipoCampo::tcInt64, "HP03", "idLote", 1, 15, 1, idLote, "Numero do Lote");

    for (TInfEventoCollectionItem &item : Evento) {
        TInfEvento &ev = item.InfEvento;
        // The Id is stored back in the event, replacing what was there. Its parts add up to 54
        // characters: 2 for "ID", 6 for the type code, 44 for the key and 2 for the sequence. A
        // key with missing digits makes it shorter, which the length test below reports.
        ev.id = "ID" + ev.TipoEvento() + digitos(ev.chNFe) + sequencia(ev.nSeqEvento);

        // The namespace is declared again although envEvento has it, so an evento taken out of the
        // lot still carries its own.
        Gerador.wGrupo("evento xmlns=\"" + NameSpaceNFe + "\" versao=\"" + Versao + "\"");
        Gerador.wGrupo("infEvento Id=\"" + ev.id + "\"");
        if (ev.id.size() < 54)
            Gerador.wAlerta("HP07", "ID", "", "ID de Evento inválido");
        // The accessor is used rather than the stored value, so an event left at 0 goes out with
        // the state of its key.
        Gerador.wCampo(TnfeTipoCampo::tcInt, "HP08", "cOrgao", 1, 2, 1, ev.cOrgao());
        Gerador.wCampo(TnfeTipoCampo::tcStr, "HP09", "tpAmb", 1, 1, 1,
                       codes::TipoAmbienteToStr(ev.tpAmb), "Identificação do Ambiente");
        Escritor escritor(Gerador, ev);
        escritor.autor();
        Gerador.wCampo(TnfeTipoCampo::tcStr, "HP12", "chNFe", 44, 44, 1, ev.chNFe, "Chave do DFe");
        if (!xml::ValidarChaveAcesso(ev.chNFe))
            Gerador.wAlerta("HP12", "chNFe", "Chave do DFe", "Chave de NFe inválida");
        Gerador.wCampo(TnfeTipoCampo::tcStr, "HP13", "dhEvento", 1, 50, 1,
                       dataHoraDoEstado(ev.dhEvento, ev.cOrgao()));
        // std::stoi needs digits, so tpEvento must be a type that has a numeric code.
        Gerador.wCampo(TnfeTipoCampo::tcInt, "HP14", "tpEvento", 6, 6, 1,
                       std::stoi(ev.TipoEvento()));
        Gerador.wCampo(TnfeTipoCampo::tcInt, "HP15", "nSeqEvento", 1, 2, 1, ev.nSeqEvento);
        Gerador.wCampo(TnfeTipoCampo::tcStr, "HP16", "verEvento", 1, 4, 1, Versao);
        Gerador.wGrupo("detEvento versao=\"" + Versao + "\"");
        // The minimum of 4 matches the shortest description in the table, "EPEC".
        Gerador.wCampo(TnfeTipoCampo::tcStr, "HP19", "descEvento", 4, 60, 1, ev.DescEvento());
        escritor.detalhe();
        Gerador.wGrupo("/detEvento");
        Gerador.wGrupo("/infEvento");

        // A signature without a URI counts as absent, so an event not yet signed goes out without
        // the group. One that is known follows infEvento, inside evento.
        if (!item.signature.URI.empty()) {
            xml::TSignature assinatura(item.signature);
            // The signature is built by a generator of its own, so the indentation choice must be
            // copied before GerarXML runs.
            assinatura.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
            assinatura.GerarXML();
            Gerador.wTexto(assinatura.Gerador.ArquivoFormatoXML);
        }
        Gerador.wGrupo("/evento");
    }
    Gerador.wGrupo("/envEvento");
    return Gerador.ListaDeAlertas.empty();
}

// The name depends on the type passed in, not on the types in the list. Lot 12 gives "12-cce.xml"
// for a correction letter, while EPEC and extension requests are named by key. Types without a
// case, such as teAtorInteressadoNFe, raise an exception.
std::string TEventoNFe::ObterNomeArquivo(TnfeTpEvento tipo) const
{
    const std::string lote = std::to_string(idLote);
    // Only the first event lends its key; the test keeps an empty lot from being indexed and gives
    // an empty key instead.
    const std::string chave = Evento.Empty() ? std::string() : Evento[0].InfEvento.chNFe;
    switch (tipo) {
    case T::teCCe:
        return lote + "-cce.xml";
    case T::teCancelamento:
    case T::teCancSubst:
        return lote + "-can-eve.xml";
    case T::teManifDestConfirmacao:
    case T::teManifDestCiencia:
    case T::teManifDestDesconhecimento:
    case T::teManifDestOperNaoRealizada:
        return lote + "-man-des.xml";
    case T::teEPECNFe:
        return chave + "-ped-epec.xml";
    case T::tePedProrrog1:
    case T::tePedProrrog2:
        return chave + "-ped-prorr.xml";
    case T::teCanPedProrrog1:
    case T::teCanPedProrrog2:
        return chave + "-can-prorr.xml";
    default:
        throw EventoException("Obter nome do arquivo de Evento não Implementado!");
    }
}

namespace {

// "dd/mm/yyyy hh:nn:ss", or its date alone; "0" or an empty text is no date.
DateTime lerDataIni(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return {};
    // Day, month and hour may have one digit, and the time, or just its seconds, may be missing.
    // The anchors reject any other text around the date. Being static, the expression is built
    // once.
    static const QRegularExpression formato(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = formato.match(t);
    DateTime d;
    if (m.hasMatch())
        d = DateTime::fromDateTime(m.captured(3).toInt(), m.captured(2).toInt(),
                                   m.captured(1).toInt(), m.captured(4).toInt(),
                                   m.captured(5).toInt(), m.captured(6).toInt());
    // Text that did not match leaves d as it was constructed, so this one test catches both a
    // wrong format and a null result from fromDateTime.
    if (d.isNull())
        throw EventoException("\"" + t.toStdString() + "\" não é uma data e hora válida.");
    return d;
}

// Accepts a decimal comma: "12,50" is parsed as "12.50". Unlike a bad date, text that cannot be
// parsed raises nothing and gives a default Decimal4.
Decimal4 lerDecimalIni(const QString &texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto valor = Decimal4::parse(t.toStdString());
    return valor ? *valor : Decimal4();
}

// Takes a comma or a point for the decimals but no thousands separator: "1.234,5" becomes
// "1.234.5", which does not convert and gives 0.
double lerDoubleIni(const QString &texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// Turns a code into its enum value through the converter passed in, and gives padrao when the
// converter reports failure. An unreadable code therefore passes silently.
template<typename E>
E lerCodigoIni(const QString &texto, E (*conversao)(bool &, std::string_view), E padrao)
{
    bool ok = false;
    // The temporary string lives until the end of this statement, so the view handed to the
    // converter stays valid during the call.
    const E valor = conversao(ok, texto.trimmed().toStdString());
    return ok ? valor : padrao;
}

} // namespace

// Takes either the INI text itself or the path of an INI file. Failures raise EventoException and
// the only return value is true. The list is emptied first, so an exception halfway leaves the
// events read up to then, not the earlier ones. tpAmb is not read and keeps its default.
bool TEventoNFe::LerFromIni(const std::string &aIniString, bool cce)
{
    Evento.Clear();
    const QString texto = QString::fromStdString(aIniString);
    text::IniFile ini(text::IniFile::Encoding::Utf8);
    // Text holding all three marks is taken as INI content; anything else is tried as a path.
    const bool ehIni = texto.contains(QLatin1Char('[')) && texto.contains(QLatin1Char(']'))
                       && texto.contains(QLatin1Char('='));
    if (ehIni) {
        ini.setText(texto);
    } else {
        // An empty text, one over 254 characters or one that begins like XML is refused before the
        // disk is touched, with a message of its own.
        const bool podeSerArquivo = !texto.isEmpty() && texto.size() <= 254
                                    && !texto.trimmed().startsWith(QLatin1Char('<'));
        if (!podeSerArquivo)
            throw EventoException("String INI informada não é válida.");
        if (!QFile::exists(texto) || !ini.load(texto))
            throw EventoException("Arquivo: " + aIniString + " não encontrado.");
    }

    auto valor = [&](const QString &secao, const char *chave, const QString &padrao = {}) {
        return ini.value(secao, QString::fromLatin1(chave), padrao);
    };
    auto inteiro = [&](const QString &secao, const char *chave, int padrao) {
        return ini.intValue(secao, QString::fromLatin1(chave), padrao);
    };

    // The lot number may stand under EVENTO or, failing that, under CCE. Text that is no number
    // gives 0.
    QString lote = valor(QStringLiteral("EVENTO"), "idLote");
    if (lote.isEmpty())
        lote = valor(QStringLiteral("CCE"), "idLote");
    idLote = lote.trimmed().toLongLong();

    // Sections are numbered from EVENTO001, and the first one without a chNFe ends the reading:
    // with EVENTO001 and EVENTO003 present, only the first is read.
    for (int n = 1;; ++n) {
        const QString s = QStringLiteral("EVENTO%1").arg(n, 3, 10, QLatin1Char('0'));
        const QString chave = valor(s, "chNFe");
        if (chave.trimmed().isEmpty())
            break;
        TInfEventoCollectionItem &item = Evento.New();
        TInfEvento &ev = item.InfEvento;
        TDetEvento &det = ev.detEvento;
        ev.chNFe = chave.trimmed().toStdString();
        ev.setcOrgao(inteiro(s, "cOrgao", 0));
        ev.CNPJ = valor(s, "CNPJ").toStdString();
        ev.dhEvento = lerDataIni(valor(s, "dhEvento"));
        // With cce set, each event is a correction letter and the tpEvento in the INI is ignored.
        // An unknown code gives teNaoMapeado rather than an error.
        ev.tpEvento = cce ? T::teCCe
                          : lerCodigoIni(valor(s, "tpEvento"), codes::StrToTpEvento,
                                         T::teNaoMapeado);
        ev.nSeqEvento = inteiro(s, "nSeqEvento", 1);
        ev.versaoEvento = valor(s, "versaoEvento", QStringLiteral("1.00")).toStdString();

        // An EPEC reads its own set of fields and skips the rest of the loop, so nProt, xJust and
        // the conditions of use stay empty.
        if (ev.tpEvento == T::teEPECNFe) {
            det.cOrgaoAutor = inteiro(s, "cOrgaoAutor", 0);
            det.tpAutor = lerCodigoIni(valor(s, "tpAutor", QStringLiteral("1")),
                                       codes::StrToTipoAutor,
                                       codes::TnfeTipoAutor::taEmpresaEmitente);
            det.verAplic = valor(s, "verAplic", QStringLiteral("1.0")).toStdString();
            det.dhEmi = lerDataIni(valor(s, "dhEmi"));
            det.tpNF = lerCodigoIni(valor(s, "tpNF", QStringLiteral("1")), codes::StrToTipoNFe,
                                    codes::TnfeTipoNFe::tnSaida);
            det.IE = valor(s, "IE").toStdString();
            // This section has no number, so all EPEC events of one INI share the same recipient.
            const QString d = QStringLiteral("DEST");
            det.dest.UF = valor(d, "DestUF").toStdString();
            det.dest.CNPJCPF = valor(d, "DestCNPJCPF").toStdString();
            det.dest.IE = valor(d, "DestIE").toStdString();
            det.vNF = lerDecimalIni(valor(s, "vNF"));
            det.vICMS = lerDecimalIni(valor(s, "vICMS"));
            det.vST = lerDecimalIni(valor(s, "vST"));
            continue;
        }
        det.xCorrecao = valor(s, "xCorrecao").toStdString();
        // The setter is called even when the key is missing, which is what puts the fixed
        // conditions in a correction letter.
        det.setxCondUso(valor(s, "xCondUso").toStdString());
        det.nProt = valor(s, "nProt").toStdString();
        det.xJust = valor(s, "xJust").toStdString();
        det.cOrgaoAutor = inteiro(s, "cOrgaoAutor", 0);
        det.verAplic = valor(s, "verAplic", QStringLiteral("1.0")).toStdString();
        det.chNFeRef = valor(s, "chNFeRef").toStdString();
        det.nProtEvento = valor(s, "nProtEvento").toStdString();

        // Shared by the three types below that read tpAutor; the remaining types keep the default
        // of a new detail.
        auto tipoAutor = [&] {
            det.tpAutor = lerCodigoIni(valor(s, "tpAutor", QStringLiteral("1")),
                                       codes::StrToTipoAutor,
                                       codes::TnfeTipoAutor::taEmpresaEmitente);
        };
        if (ev.tpEvento == T::teComprEntregaNFe) {
            tipoAutor();
            det.dhEntrega = lerDataIni(valor(s, "dhEntrega"));
            det.nDoc = valor(s, "nDoc").toStdString();
            det.xNome = valor(s, "xNome").toStdString();
            det.latGPS = lerDoubleIni(valor(s, "latGPS"));
            det.longGPS = lerDoubleIni(valor(s, "longGPS"));
            det.hashComprovante = valor(s, "hashComprovante").toStdString();
            det.dhHashComprovante = lerDataIni(valor(s, "dhHashComprovante"));
        } else if (ev.tpEvento == T::teCancComprEntregaNFe) {
            tipoAutor();
        } else if (ev.tpEvento == T::teAtorInteressadoNFe) {
            tipoAutor();
            det.tpAutorizacao = lerCodigoIni(valor(s, "tpAutorizacao", QStringLiteral("0")),
                                             codes::StrToAutorizacao,
                                             codes::TAutorizacao::taNaoPermite);
            // Reads autXML01, autXML02 and so on until a section has no digits in CNPJCPF. These
            // names do not carry the event's number, so each actor event in the INI gets the same
            // list.
            for (int m = 1;; ++m) {
                const QString a = QStringLiteral("autXML%1").arg(m, 2, 10, QLatin1Char('0'));
                const std::string doc = digitos(valor(a, "CNPJCPF").toStdString());
                if (doc.empty())
                    break;
                det.autXML.New().CNPJCPF = doc;
            }
        }
    }
    return true;
}

// Loads the file and passes its text to LerXMLFromString. A standard exception from the loading is
// raised again as EventoException with the same message, so callers have one type to catch.
bool TEventoNFe::LerXML(const std::string &caminhoArquivo)
{
    xml::TLeitor leitor;
    bool lido = false;
    try {
        lido = leitor.CarregarArquivo(caminhoArquivo);
    } catch (const std::exception &e) {
        throw EventoException(e.what());
    }
    if (!lido)
        throw EventoException("Arquivo: " + caminhoArquivo + " não encontrado.");
    return LerXMLFromString(leitor.Arquivo);
}

// Adds one event to the list without clearing it, so several stored events can be gathered by
// repeated calls. The item is added even when the reader returns false, and keeps the source text
// in XML.
bool TEventoNFe::LerXMLFromString(const std::string &aXML)
{
    TRetEventoNFe leitor;
    leitor.Leitor.Arquivo = aXML;
    const bool resultado = leitor.LerXml();

    TInfEventoCollectionItem &item = Evento.New();
    item.XML = aXML;
    TInfEvento &ev = item.InfEvento;
    // The whole event as read, the reading rule of cOrgao applied.
    ev = leitor.InfEvento;
    // This must follow the assignment, which copies the stored code too. For a key starting with
    // "35" and no code read, cOrgaoInformado() then also returns 35.
    ev.setcOrgao(leitor.InfEvento.cOrgao());
    item.signature = leitor.signature;
    // Only the first result is kept, since the item stands for a single event; without one,
    // RetInfEvento stays at its defaults.
    if (!leitor.retEvento.Empty())
        item.RetInfEvento = leitor.retEvento[0];
    return resultado;
}

} // namespace kd::nfe::events
