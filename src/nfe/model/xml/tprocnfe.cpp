/*
 * Joins a signed NFe and its protocol into one nfeProc text. GerarXML first fills XML_NFe and
 * XML_prot when both are empty, taking the protocol from a receipt reply, a status reply or the
 * object's own values, and then writes the joined document if no alert arose. Gathered texts stay
 * in the object, so a later call reuses them unless both are emptied. Gathering also replaces
 * chNFe, and the receipt path can replace nProt.
 */
#include "nfe/model/xml/tprocnfe.h"

#include <algorithm>
#include <filesystem>

#include "nfe/model/codes/conversion.h"
#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/model/xml/tleitor.h"

namespace kd::nfe::xml {

using detail::trim;

namespace {

const char *const NaoEncontrado = "Arquivo não encontrado";
const char *const NenhumValor = "Nenhum valor informado";

// The protocol's texts come from the tax authority or the caller: a bare "&" or "<" in them
// would break the authorised document.
std::string escaparTextoDoProtocolo(const std::string &texto)
{
    // Goes byte by byte, which is sound for UTF-8 because the bytes of a multibyte character never
    // equal these ASCII signs. The text must arrive unescaped: an "&" that already begins an
    // entity would be escaped again.
    std::string saida;
    saida.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
        case '&':
            saida += "&amp;";
            break;
        case '<':
            saida += "&lt;";
            break;
        case '>':
            saida += "&gt;";
            break;
        case '"':
            saida += "&quot;";
            break;
        case '\'':
            saida += "&#39;";
            break;
        default:
            saida += c;
        }
    }
    return saida;
}

// Inserts the value as it stands. Callers escape plain text first, while text cut from a reply is
// XML already and must not be escaped twice.
std::string elementoDoProtocolo(const std::string &tag, const std::string &valor)
{
    return "<" + tag + ">" + valor + "</" + tag + ">";
}

// The text between the first start and end tags of the element in the source, as it stands.
std::string entreTags(const std::string &fonte, const std::string &tag)
{
    // Only a start tag without attributes matches. A missing start or end tag gives an empty text,
    // the same result as an empty element.
    const std::string abre = "<" + tag + ">";
    const auto a = fonte.find(abre);
    if (a == std::string::npos)
        return {};
    const auto inicio = a + abre.size();
    const auto b = fonte.find("</" + tag + ">", inicio);
    if (b == std::string::npos)
        return {};
    return fonte.substr(inicio, b - inicio);
}

// Returns what lies between the first "de" and the next "ate" after it, without either. With
// "xabcdz", "ab" and "z", a is 1 and b is 5, so 2 characters from position 3 give "cd".
std::string entre(const std::string &fonte, const std::string &de, const std::string &ate)
{
    const auto a = fonte.find(de);
    if (a == std::string::npos)
        return {};
    const auto b = fonte.find(ate, a + de.size());
    if (b == std::string::npos)
        return {};
    return fonte.substr(a + de.size(), b - a - de.size());
}

std::string lerTexto(const std::string &caminho)
{
    TLeitor leitor;
    leitor.CarregarArquivo(caminho);
    return leitor.Arquivo;
}

} // namespace

bool TProcNFe::GerarXML()
{
    // Must come first: the joining step and the result both depend on this list being empty, so an
    // old alert would block a good run.
    Gerador.ListaDeAlertas.clear();

    // One filled text is enough to skip the gathering; the join below still needs both.
    if (XML_NFe.empty() && XML_prot.empty()) {
        std::string textoNFe;
        if (std::filesystem::is_regular_file(PathNFe))
            textoNFe = lerTexto(PathNFe);
        else
            Gerador.wAlerta("XR04", "NFE", "NFE", NaoEncontrado);

        // Takes the key from the Id attribute, without its "NFe" prefix, and replaces any key set
        // before. With no file the text is empty, so XR01 follows XR04.
        chNFe = entre(textoNFe, "Id=\"NFe", "\"");
        if (trim(chNFe).empty())
            Gerador.wAlerta("XR01", "ID/NFE", "Numero da chave da NFe", NenhumValor);

        std::string protocolo;
        const bool recibo = !PathRetConsReciNFe.empty();
        const bool situacao = !PathRetConsSitNFe.empty();
        // Exactly one reply path selects that reply. With neither, the object's own values serve,
        // provided the key or the protocol number is filled.
        if (!recibo && !situacao) {
            if (trim(chNFe).empty() && trim(nProt).empty())
                Gerador.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", NaoEncontrado);
            else
                protocolo = protocoloDasPropriedades();
        } else if (recibo && !situacao) {
            protocolo = protocoloDoRecibo(chNFe);
        } else if (situacao && !recibo) {
            protocolo = protocoloDaSituacao();
        }
        XML_NFe = textoNFe;
        XML_prot = protocolo;
    }

    if (Gerador.ListaDeAlertas.empty() && !XML_NFe.empty() && !XML_prot.empty()) {
        // Searching for the start tag skips an XML declaration or anything else in front of the
        // NFe, which could not stand inside nfeProc.
        const auto inicio = XML_NFe.find("<NFe xmlns");
        if (inicio == std::string::npos) {
            // Without its start tag the NFe cannot be copied whole: no broken document.
            Gerador.wAlerta("XR04", "NFE", "NFE", NenhumValor);
            return false;
        }
        // 10 is the length of "<NFe xmlns", which is written again below. The copy therefore
        // starts at the equals sign, and the two must change together.
        const auto corpo = inicio + 10;
        const auto fim = XML_NFe.find("</NFe>", corpo);
        Gerador.ArquivoFormatoXML.clear();
        Gerador.wTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        Gerador.wTexto("<nfeProc versao=\"" + Versao
                       + "\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">");
        Gerador.wTexto("<NFe xmlns");
        // The content is copied untouched because the signature covers it; reformatting would
        // invalidate it. Text after the end tag is dropped, and without an end tag the copy runs
        // to the end.
        Gerador.wTexto(
            XML_NFe.substr(corpo, fim == std::string::npos ? std::string::npos : fim - corpo));
        Gerador.wTexto("</NFe>");
        Gerador.wTexto(XML_prot);
        Gerador.wTexto("</nfeProc>");
    }
    return Gerador.ListaDeAlertas.empty();
}

std::string TProcNFe::protocoloDasPropriedades() const
{
    // The application version usually starts with the state, which sets the time offset. "SV" is
    // no state, so the key's first two digits decide instead: 35 gives SP.
    std::string uf = verAplic.substr(0, std::min<std::size_t>(2, verAplic.size()));
    if (uf == "SV")
        uf = CodigoParaUF(
            codes::textToInt(chNFe.substr(0, std::min<std::size_t>(2, chNFe.size())), 0));

    std::string dh = DataHoraParaXML(dhRecbto);
    // Compares text, not numbers: "4.00" passes and "2.00" does not. This holds while the part
    // before the point has one digit.
    if (Versao >= "3.10")
        dh += FusoHorarioDaUF(uf, dhRecbto);

    // The prefix is added only when the number does not contain it, so "135" becomes "ID135". The
    // nProt element below keeps the number as held.
    const std::string id = nProt.find("ID") != std::string::npos ? nProt : "ID" + nProt;
    std::string t = "<protNFe versao=\"" + Versao + "\"><infProt Id=\""
                    + escaparTextoDoProtocolo(id) + "\">";
    t += elementoDoProtocolo("tpAmb", codes::TipoAmbienteToStr(tpAmb));
    t += elementoDoProtocolo("verAplic", escaparTextoDoProtocolo(verAplic));
    t += elementoDoProtocolo("chNFe", escaparTextoDoProtocolo(chNFe));
    t += elementoDoProtocolo("dhRecbto", dh);
    t += elementoDoProtocolo("nProt", escaparTextoDoProtocolo(nProt));
    t += elementoDoProtocolo("digVal", escaparTextoDoProtocolo(digVal));
    t += elementoDoProtocolo("cStat", std::to_string(cStat));
    t += elementoDoProtocolo("xMotivo", escaparTextoDoProtocolo(xMotivo));
    t += elementoDoProtocolo("cMsg", std::to_string(cMsg));
    t += elementoDoProtocolo("xMsg", escaparTextoDoProtocolo(xMsg));
    t += "</infProt></protNFe>";
    return t;
}

// Walks the protocols of a batch reply, counted from 1, until one has this key and a filled
// number. If the second of three matches, the alert left by the first is cut off and the second is
// returned whole. If none matches, the alerts stay and stop the joining.
std::string TProcNFe::protocoloDoRecibo(const std::string &chave)
{
    if (!std::filesystem::is_regular_file(PathRetConsReciNFe)) {
        Gerador.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", NaoEncontrado);
        return {};
    }
    TLeitor leitor;
    leitor.CarregarArquivo(PathRetConsReciNFe);
    // The protocols passed over are forgiven once this key's is found; a missing NF-e file
    // or key is not.
    const std::size_t alertasAntes = Gerador.ListaDeAlertas.size();
    for (int i = 1; !leitor.rExtrai(1, "protNFe", "", i).empty(); ++i) {
        // Only the protocol of this key: a number set before never picks another note's.
        if (!trim(chave).empty()
            && leitor.rCampo(codes::TnfeTipoCampo::tcStr, "chNFe").AsString() == chave) {
            nProt = leitor.rCampo(codes::TnfeTipoCampo::tcStr, "nProt").AsString();
            // A matching key with a blank number is not accepted: it gets an alert and the search
            // goes on.
            if (!trim(nProt).empty()) {
                Gerador.ListaDeAlertas.resize(alertasAntes);
                return leitor.Grupo;
            }
        }
        Gerador.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", NenhumValor);
    }
    return {};
}

std::string TProcNFe::protocoloDaSituacao()
{
    if (!std::filesystem::is_regular_file(PathRetConsSitNFe)) {
        Gerador.wAlerta("XR06", "SITUAÇÃO", "SITUAÇÃO", NaoEncontrado);
        return {};
    }
    const std::string resposta = lerTexto(PathRetConsSitNFe);
    // A missing or unreadable status becomes 0 and is treated as not cancelled.
    const int situacao = codes::textToInt(trim(entreTags(resposta, "cStat")), 0);
    const bool cancelada = situacao == 101 || situacao == 151 || situacao == 155;
    // For a cancelled note, date and number come from the cancellation block. The cut begins
    // inside the start tag, which does no harm because the fields are found by their full tags.
    const std::string parte = cancelada ? entre(resposta, "<infCanc", "</infCanc>")
                                        : entre(resposta, "<infProt", "</infProt>");
    // No escaping here, since the text is still XML source. A field absent from the reply becomes
    // an empty element.
    auto campo = [](const std::string &fonte, const std::string &tag) {
        return elementoDoProtocolo(tag, entreTags(fonte, tag));
    };
    std::string t = "<protNFe versao=\"" + Versao + "\"><infProt Id=\"ID"
                    + entreTags(parte, "nProt") + "\">";
    t += campo(resposta, "tpAmb");
    t += campo(resposta, "verAplic");
    t += campo(resposta, "chNFe");
    // Date and number are sought in the chosen block only; the whole reply may hold others
    // earlier.
    t += campo(parte, "dhRecbto");
    t += campo(parte, "nProt");
    t += campo(resposta, "digVal");
    t += campo(resposta, "cStat");
    t += campo(resposta, "xMotivo");
    t += campo(resposta, "cMsg");
    t += campo(resposta, "xMsg");
    t += "</infProt></protNFe>";
    return t;
}

} // namespace kd::nfe::xml
