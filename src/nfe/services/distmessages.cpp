/*
 * Writes the distribution query and unpacks its reply down to the fields of each delivered
 * document. LerXml reads the reply's header fields, then takes each docZip in turn through
 * DescompactarDocZip, which decodes and inflates it, and lerDocumento, which recognises the
 * document by its root element. The unpacking is bounded by a size limit fixed when the reader is
 * built. Failures in this path surface as EFisDFeException, and items already appended to docZip
 * stay there.
 */
#include "nfe/services/distmessages.h"

#include "nfe/model/codes/nfeeventcodes.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/services/statusmessages.h"

#include <QByteArray>
#include <QDateTime>

#include <zlib.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace kd::nfe::services {

using codes::TnfeTipoCampo;

namespace {

// Put before each extracted element, since the extraction yields the element alone and item.XML is
// to stand as a complete document.
const std::string DeclaracaoDistribuicao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Reads a little-endian number by starting at the highest byte: 08 00 gives 0, then 0 * 256 + 8 =
// 8. The caller must ensure that pos + bytes lies within the text, and bytes may be at most 4 to
// fit the result.
std::uint32_t lerLE(const std::string &d, std::size_t pos, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(d[pos + i]);
    return v;
}

// Inflates into at most `limite` bytes: a longer document is refused before it is held.
std::string inflar(const char *dados, std::size_t tamanho, int windowBits, std::int64_t limite)
{
    // windowBits selects the framing zlib expects: negative for raw deflate, MAX_WBITS + 32 for
    // automatic gzip or zlib detection. Once this call succeeds, every way out has to pass
    // inflateEnd, or the inflater's state leaks.
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK)
        throw EFisDFeException("Falha ao iniciar a descompactação do docZip.");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados));
    z.avail_in = static_cast<uInt>(tamanho);
    std::string saida;
    char bloco[65536];
    int r = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef *>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        // A stream cut short ends here too: with no input left zlib reports Z_BUF_ERROR, usually
        // without a message, hence the fallback text. The message is copied before inflateEnd
        // because z.msg belongs to the stream state.
        if (r != Z_OK && r != Z_STREAM_END) {
            const std::string motivo = z.msg ? z.msg : "fluxo incompleto";
            inflateEnd(&z);
            throw EFisDFeException("Falha ao descompactar o docZip: " + motivo);
        }
        const std::size_t produzido = sizeof bloco - z.avail_out;
        // Tested before the append, so the held text never exceeds the limit and the excess is at
        // most one 64 KiB block. With a limit of 100000, a first full block of 65536 passes and a
        // second full one, making 131072, is refused.
        if (std::int64_t(saida.size() + produzido) > limite) {
            inflateEnd(&z);
            throw EFisDFeException("Documento do docZip maior que o limite de "
                                   + std::to_string(limite) + " bytes.");
        }
        saida.append(bloco, produzido);
        // No input left and nothing produced means no further progress; without this exit the loop
        // could not end on such a stream.
        if (r == Z_OK && z.avail_in == 0 && produzido == 0) {
            inflateEnd(&z);
            throw EFisDFeException("Falha ao descompactar o docZip: fluxo incompleto");
        }
    } while (r != Z_STREAM_END);
    inflateEnd(&z);
    return saida;
}

codes::TnfeTipoAmbiente lerAmbiente(const xml::TLeitor &leitor)
{
    return lerTipoAmbiente(leitor);
}

std::string texto(const xml::TLeitor &l, const char *tag)
{
    return l.rCampo(TnfeTipoCampo::tcStr, tag).AsString();
}

int inteiro(const xml::TLeitor &l, const char *tag)
{
    return l.rCampo(TnfeTipoCampo::tcInt, tag).AsInteger();
}

document::DateTime dataHora(const xml::TLeitor &l, const char *tag)
{
    return l.rCampo(TnfeTipoCampo::tcDatHor, tag).AsDateTime();
}

// The two elements are alternatives; CPF is looked up only when CNPJ is absent or empty. The
// search covers the group Leitor currently holds, so callers select the right element first.
std::string cnpjOuCpf(const xml::TLeitor &l)
{
    std::string valor = texto(l, "CNPJ");
    return valor.empty() ? texto(l, "CPF") : valor;
}

} // namespace

// --- TDistDFeInt

TDistDFeInt::TDistDFeInt(std::string versao, bool gerarcUFAutor, std::string tagchDFe,
                         std::string tagconsChDFe, std::string tagGrupoMsg, std::string nameSpace)
    : m_versao(std::move(versao))
    , m_gerarcUFAutor(gerarcUFAutor)
    , m_tagchDFe(std::move(tagchDFe))
    , m_tagconsChDFe(std::move(tagconsChDFe))
    , m_tagGrupoMsg(std::move(tagGrupoMsg))
    , m_nameSpace(std::move(nameSpace))
{
}

// Pads on the left after trimming: " 123 " becomes twelve zeros followed by 123. Text that is too
// long or not numeric yields the same zeros as an empty one, with no alert raised.
std::string TDistDFeInt::NSUComZeros(const std::string &nsu)
{
    const std::string limpo = xml::detail::trim(nsu);
    if (limpo.empty() || limpo.size() > 15 || !xml::TextoNumerico(limpo))
        return std::string(15, '0');
    return std::string(15 - limpo.size(), '0') + limpo;
}

bool TDistDFeInt::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    // The outer group is optional; an empty m_tagGrupoMsg makes distDFeInt the root. The same test
    // guards the closing tag below, and the two must stay in step.
    if (!m_tagGrupoMsg.empty())
        Gerador.wGrupo(m_tagGrupoMsg);
    Gerador.wGrupo("distDFeInt " + m_nameSpace + " versao=\"" + m_versao + "\"");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "A03", "tpAmb", 1, 1, 1, codes::TipoAmbienteToStr(tpAmb),
                   "Identificação do Ambiente");
    if (m_gerarcUFAutor)
        Gerador.wCampo(TnfeTipoCampo::tcInt, "A04", "cUFAutor", 2, 2, 0, cUFAutor, "Sigla da UF");
    Gerador.wCampoCNPJCPF("A05", "A06", CNPJCPF, true, true);
    // Exactly one query group is written. A filled NSU wins over Chave even when both are set, and
    // distNSU is the fallback when both are empty, with an empty ultNSU sent as fifteen zeros.
    if (!NSU.empty()) {
        Gerador.wGrupo("consNSU");
        Gerador.wCampo(TnfeTipoCampo::tcStr, "A10", "NSU", 1, 15, 1, NSUComZeros(NSU),
                       "NSU específico");
        Gerador.wGrupo("/consNSU");
    } else if (!Chave.empty()) {
        Gerador.wGrupo(m_tagconsChDFe);
        Gerador.wCampo(TnfeTipoCampo::tcStr, "A12", m_tagchDFe, 44, 44, 1, Chave, "Chave do DFe");
        // An invalid key does not stop the writing: the XML is still completed, but the alert
        // makes the method return false.
        if (!xml::ValidarChaveAcesso(Chave))
            Gerador.wAlerta("A12", m_tagchDFe, "Chave do DFe", "Chave do DFe inválida");
        Gerador.wGrupo("/" + m_tagconsChDFe);
    } else {
        Gerador.wGrupo("distNSU");
        Gerador.wCampo(TnfeTipoCampo::tcStr, "A08", "ultNSU", 1, 15, 1, NSUComZeros(ultNSU),
                       "Último NSU recebido pela Empresa");
        Gerador.wGrupo("/distNSU");
    }
    Gerador.wGrupo("/distDFeInt");
    if (!m_tagGrupoMsg.empty())
        Gerador.wGrupo("/" + m_tagGrupoMsg);
    return Gerador.ListaDeAlertas.empty();
}

std::string TDistDFeInt::ObterNomeArquivo() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toStdString()
           + "-con-dist-dfe.xml";
}

// --- TRetDistDFeInt

TRetDistDFeInt::TRetDistDFeInt(std::string tpDFe, std::int64_t limite)
    : m_tpDFe(std::move(tpDFe))
    , m_limite(limite)
{
}

// Works in three steps: strip whitespace, decode strictly, then choose the unpacking by the first
// bytes. ZIP is recognised by its signature, and everything else is handed to zlib, which raises
// if the header is neither gzip nor zlib.
std::string TRetDistDFeInt::DescompactarDocZip(const std::string &base64, std::int64_t limite)
{
    QByteArray limpo;
    limpo.reserve(qsizetype(base64.size()));
    // Line breaks and indentation are legal inside the XML element, but the strict decoding below
    // would reject them.
    for (const char c : base64)
        if (!std::isspace(static_cast<unsigned char>(c)))
            limpo += c;
    const auto decodificado = QByteArray::fromBase64Encoding(
        limpo, QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado || decodificado.decoded.isEmpty())
        throw EFisDFeException("Conteúdo do docZip não está em Base64.");
    const std::string dados = decodificado.decoded.toStdString();

    // A ZIP local file header has 30 fixed bytes, so the size test comes first and keeps the
    // fixed-offset reads below in range.
    if (dados.size() >= 30 && dados.compare(0, 4, "PK\x03\x04") == 0) {
        const std::uint32_t metodo = lerLE(dados, 8, 2);
        const std::uint32_t tamanho = lerLE(dados, 18, 4);
        // The data begins after the fixed header, the file name and the extra field: a 5-character
        // name with no extra field puts it at 30 + 5 + 0 = 35.
        const std::size_t inicio = 30 + lerLE(dados, 26, 2) + lerLE(dados, 28, 2);
        if (inicio > dados.size())
            throw EFisDFeException("Falha ao descompactar o docZip: arquivo ZIP incompleto");
        // Method 0 is a stored entry, copied without inflating. inflar is not involved here, so
        // the limit has to be checked against the size given in the header.
        if (metodo == 0) {
            if (std::int64_t(tamanho) > limite)
                throw EFisDFeException("Documento do docZip maior que o limite de "
                                       + std::to_string(limite) + " bytes.");
            return dados.substr(inicio, tamanho);
        }
        if (metodo != 8)
            throw EFisDFeException("Falha ao descompactar o docZip: método ZIP "
                                   + std::to_string(metodo) + " não suportado");
        // A ZIP entry holds raw deflate data with no zlib header, hence the negative window bits.
        // The deflate stream marks its own end, so the header's size is not needed and whatever
        // follows the entry is ignored.
        return inflar(dados.data() + inicio, dados.size() - inicio, -MAX_WBITS, limite);
    }
    // gzip or zlib, told apart by their headers.
    return inflar(dados.data(), dados.size(), MAX_WBITS + 32, limite);
}

// Loads the file's bytes into Leitor.Arquivo and continues as LerXml does. A file that cannot be
// opened raises instead of returning false, so false still means that the root element is missing.
bool TRetDistDFeInt::LerXMLFromFile(const std::string &CaminhoArquivo)
{
    std::ifstream arquivo(CaminhoArquivo, std::ios::binary);
    if (!arquivo)
        throw EFisDFeException("Arquivo não encontrado: " + CaminhoArquivo);
    std::ostringstream conteudo;
    conteudo << arquivo.rdbuf();
    Leitor.Arquivo = conteudo.str();
    return LerXml();
}

bool TRetDistDFeInt::LerXml()
{
    // The raw text is kept and the old items are dropped before the root is checked. After a false
    // result docZip is therefore empty, while the header fields still hold what they had before.
    XML = Leitor.Arquivo;
    docZip.clear();
    Leitor.Grupo = Leitor.Arquivo;
    if (Leitor.rExtrai(1, "retDistDFeInt").empty())
        return false;
    try {
        versao = Leitor.rAtributo("versao", "retDistDFeInt");
        tpAmb = lerAmbiente(Leitor);
        verAplic = texto(Leitor, "verAplic");
        cStat = inteiro(Leitor, "cStat");
        xMotivo = texto(Leitor, "xMotivo");
        dhResp = dataHora(Leitor, "dhResp");
        ultNSU = texto(Leitor, "ultNSU");
        maxNSU = texto(Leitor, "maxNSU");

        for (int n = 1;; ++n) {
            // Repeated docZip elements are fetched by position from 1, until an extraction comes
            // back empty.
            const std::string grupo = Leitor.rExtrai(2, "docZip", "", n);
            if (grupo.empty())
                break;
            // Appended before it is filled: if a later step raises, the last element of docZip is
            // the damaged item, with only the fields set up to that point.
            TdocZipCollectionItem &item = docZip.emplace_back();
            item.NSU = Leitor.rAtributo("NSU");
            item.schema = codes::StrToSchemaDFe(Leitor.rAtributo("schema"));
            const std::size_t inicio = grupo.find('>');
            const std::size_t fim = grupo.find("</docZip");
            // Takes what lies between the end of the opening tag and the closing tag: <docZip
            // NSU="1">QUJD</docZip> gives QUJD. An element without a closing tag gives empty text,
            // which DescompactarDocZip then refuses.
            item.InfZip = inicio == std::string::npos || fim == std::string::npos || fim < inicio
                              ? std::string()
                              : grupo.substr(inicio + 1, fim - inicio - 1);
            lerDocumento(item, DescompactarDocZip(item.InfZip, m_limite));
        }
    } catch (const std::exception &e) {
        // Every failure leaves as one exception type, so callers need to catch only
        // EFisDFeException. Just the message text is carried over.
        throw EFisDFeException(e.what());
    }
    return true;
}

// Tries the four document shapes in turn: summary, event summary, full document with its protocol,
// and event with its reply. The root element decides, not item.schema. A document with none of
// these roots leaves item.XML and the three records at their defaults, without an error.
void TRetDistDFeInt::lerDocumento(TdocZipCollectionItem &item, const std::string &documento)
{
    xml::TLeitor l;
    l.Arquivo = documento;
    std::string familiaMinuscula = m_tpDFe;
    for (char &c : familiaMinuscula)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // NFe events are mapped by their own function; other families need the family name to
    // interpret the same code. The ok flag is not passed on, so tpEvento takes whatever the
    // mapping returns for an unknown code.
    auto tipoEvento = [&](const std::string &codigo) {
        bool ok = false;
        if (xml::detail::upper(m_tpDFe) == "NFE")
            return codes::StrToTpEvento(ok, codigo);
        return codes::StrToTpEventoDFe(ok, codigo, m_tpDFe);
    };

    // Each attempt first resets Grupo to the whole document, because an extraction changes the
    // group that later searches and field reads work on.
    l.Grupo = documento;
    std::string grupo = l.rExtrai(1, "res" + m_tpDFe);
    if (!grupo.empty()) {
        item.XML = DeclaracaoDistribuicao + grupo;
        TresDFe &r = item.resDFe;
        // The key's tag is built from the family: chNFe for NFe.
        r.chDFe = texto(l, ("ch" + m_tpDFe).c_str());
        r.CNPJCPF = cnpjOuCpf(l);
        r.xNome = texto(l, "xNome");
        r.IE = texto(l, "IE");
        r.dhEmi = dataHora(l, "dhEmi");
        bool ok = false;
        r.tpNF = codes::StrToTipoNFe(ok, texto(l, "tpNF"));
        r.vNF = l.rCampo(TnfeTipoCampo::tcDe2, "vNF").AsDecimal();
        r.digVal = texto(l, "digVal");
        r.dhRecbto = dataHora(l, "dhRecbto");
        r.nProt = texto(l, "nProt");
        const auto situacao = codes::StrToSituacaoDFe(ok, texto(l, "cSitNFe"));
        // cSitDFe changes only for a recognised code; otherwise it keeps its default,
        // snAutorizado.
        if (ok)
            r.cSitDFe = situacao;
    }

    l.Grupo = documento;
    grupo = l.rExtrai(1, "resEvento");
    if (!grupo.empty()) {
        item.XML = DeclaracaoDistribuicao + grupo;
        TresEvento &r = item.resEvento;
        r.cOrgao = inteiro(l, "cOrgao");
        r.CNPJCPF = cnpjOuCpf(l);
        r.chDFe = texto(l, ("ch" + m_tpDFe).c_str());
        r.dhEvento = dataHora(l, "dhEvento");
        r.tpEvento = tipoEvento(texto(l, "tpEvento"));
        r.nSeqEvento = static_cast<std::int8_t>(inteiro(l, "nSeqEvento"));
        r.xEvento = texto(l, "xEvento");
        r.dhRecbto = dataHora(l, "dhRecbto");
        r.nProt = texto(l, "nProt");
    }

    l.Grupo = documento;
    // The processed document's root uses the family in lower case: nfeProc for NFe. If that is
    // absent the OS variant is tried, such as cteOSProc for CTe.
    grupo = l.rExtrai(1, familiaMinuscula + "Proc");
    if (grupo.empty()) {
        l.Grupo = documento;
        grupo = l.rExtrai(1, familiaMinuscula + "OSProc");
    }
    if (!grupo.empty()) {
        item.XML = DeclaracaoDistribuicao + grupo;
        TresDFe &r = item.resDFe;
        // The CT-e information element is spelled infCte, so joining "inf" to a family name such
        // as CTe would miss it; NFe gives infNFe directly.
        const std::string grupoInf = xml::detail::upper(m_tpDFe) == "CTE" ? std::string("infCte")
                                                                          : "inf" + m_tpDFe;
        l.Grupo = grupo;
        const std::string id = l.rAtributo("Id", grupoInf);
        // The Id carries the family name before the key: for NFe, the three letters are skipped
        // and the following 44 characters are kept. An Id without that prefix leaves chDFe empty.
        if (id.rfind(m_tpDFe, 0) == 0)
            r.chDFe = id.substr(m_tpDFe.size(), 44);
        // Names and numbers are read only after narrowing to emit, as other parties in the
        // document use the same tags.
        if (!l.rExtrai(2, "emit").empty()) {
            r.CNPJCPF = cnpjOuCpf(l);
            r.xNome = texto(l, "xNome");
            r.IE = texto(l, "IE");
        }
        if (!l.rExtrai(2, "ide").empty()) {
            r.dhEmi = dataHora(l, "dhEmi");
            // Documents that state only the issue date carry it in dEmi, which is read when dhEmi
            // yields nothing.
            if (r.dhEmi.isNull())
                r.dhEmi = l.rCampo(TnfeTipoCampo::tcDat, "dEmi").AsDateTime();
            bool ok = false;
            r.tpNF = codes::StrToTipoNFe(ok, texto(l, "tpNF"));
        }
        if (!l.rExtrai(2, "total").empty()) {
            r.vNF = l.rCampo(TnfeTipoCampo::tcDe2, "vNF").AsDecimal();
            if (r.vNF == document::Decimal4() && !l.rExtrai(3, "vPrest").empty())
                r.vNF = l.rCampo(TnfeTipoCampo::tcDe2, "vTPrest").AsDecimal();
        }
        if (!l.rExtrai(2, "infProt").empty()) {
            r.digVal = texto(l, "digVal");
            r.dhRecbto = dataHora(l, "dhRecbto");
            r.nProt = texto(l, "nProt");
            // The protocol's status sets the document's situation: 100 gives snAutorizado and 101
            // gives snCancelado, for instance. Codes not listed leave cSitDFe as it was.
            switch (inteiro(l, "cStat")) {
            case 100:
                r.cSitDFe = codes::TSituacaoDFe::snAutorizado;
                break;
            case 101:
                r.cSitDFe = codes::TSituacaoDFe::snCancelado;
                break;
            case 110:
                r.cSitDFe = codes::TSituacaoDFe::snDenegado;
                break;
            case 132:
                r.cSitDFe = codes::TSituacaoDFe::snEncerrado;
                break;
            default:
                break;
            }
        }
    }

    l.Grupo = documento;
    grupo = l.rExtrai(1, "procEvento" + m_tpDFe);
    if (!grupo.empty()) {
        item.XML = DeclaracaoDistribuicao + grupo;
        TprocEvento &p = item.procEvento;
        p.Id = l.rAtributo("Id");
        p.cOrgao = inteiro(l, "cOrgao");
        p.tpAmb = lerAmbiente(l);
        p.CNPJ = texto(l, "CNPJ");
        p.chDFe = texto(l, ("ch" + m_tpDFe).c_str());
        p.dhEvento = dataHora(l, "dhEvento");
        p.tpEvento = tipoEvento(texto(l, "tpEvento"));
        p.nSeqEvento = inteiro(l, "nSeqEvento");
        p.verEvento = texto(l, "verEvento");
        if (!l.rExtrai(2, "detEvento").empty()) {
            TprocEvento_DetEvento &d = p.detEvento;
            d.versao = l.rAtributo("versao", "detEvento");
            // These fields must be read before the level 3 extractions below: the CTe group has an
            // nProt of its own, which belongs in d.CTe.nProt.
            d.nProt = texto(l, "nProt");
            d.xJust = texto(l, "xJust");
            d.xCorrecao = texto(l, "xCorrecao");
            d.descEvento = texto(l, "descEvento");
            d.tpAutor = inteiro(l, "tpAutor");
            d.verAplic = texto(l, "verAplic");
            if (!l.rExtrai(3, "CTe").empty()) {
                d.CTe.chCTe = texto(l, "chCTe");
                bool ok = false;
                const auto modal = codes::StrToModalCTe(ok, texto(l, "modal"));
                // An unrecognised modal keeps the default, mdRodoviario.
                if (ok)
                    d.CTe.modal = modal;
                d.CTe.dhEmi = dataHora(l, "dhEmi");
                d.CTe.nProt = texto(l, "nProt");
                d.CTe.dhRecbto = dataHora(l, "dhRecbto");
            }
            if (!l.rExtrai(3, "emit").empty()) {
                d.emitente.CNPJ = texto(l, "CNPJ");
                d.emitente.IE = texto(l, "IE");
                d.emitente.xNome = texto(l, "xNome");
            }
            // One item is added per itensAverbados element; an event without any leaves the list
            // empty.
            for (int n = 1;; ++n) {
                if (l.rExtrai(3, "itensAverbados", "", n).empty())
                    break;
                TitensAverbadosCollectionItem &i = d.itensAverbados.emplace_back();
                i.dhEmbarque = dataHora(l, "dhEmbarque");
                i.dhAverbacao = dataHora(l, "dhAverbacao");
                i.nDue = texto(l, "nDue");
                i.nItem = inteiro(l, "nItem");
                i.nItemDue = inteiro(l, "nItemDue");
                i.qItem = inteiro(l, "qItem");
                i.motAlteracao = inteiro(l, "motAlteracao");
            }
        }
        // The reply may be named with or without the family suffix, retEvento or retEventoNFe. The
        // second extraction runs only if the first finds nothing, so the reads below work on
        // whichever was found.
        if (!l.rExtrai(2, "retEvento").empty() || !l.rExtrai(2, "retEvento" + m_tpDFe).empty()) {
            TprocEvento_RetInfEvento &r = p.RetinfEvento;
            r.Id = l.rAtributo("Id");
            r.tpAmb = lerAmbiente(l);
            r.verAplic = texto(l, "verAplic");
            r.cOrgao = inteiro(l, "cOrgao");
            r.cStat = inteiro(l, "cStat");
            r.xMotivo = texto(l, "xMotivo");
            r.chDFe = texto(l, ("ch" + m_tpDFe).c_str());
            r.tpEvento = tipoEvento(texto(l, "tpEvento"));
            r.xEvento = texto(l, "xEvento");
            r.nSeqEvento = inteiro(l, "nSeqEvento");
            r.CNPJDest = texto(l, "CNPJDest");
            r.dhRegEvento = dataHora(l, "dhRegEvento");
            r.nProt = texto(l, "nProt");
        }
    }
}

} // namespace kd::nfe::services
