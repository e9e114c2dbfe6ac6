/*
 * Turns a voiding request into XML and reads a stored one back. GerarXML first puts the result of
 * GerarID in ID, then appends the groups and fields to Gerador in document order, collecting
 * alerts on the way. LerXML only fetches the bytes for LerXMLFromString, which scans one text
 * several times through Leitor and then hands the same text to a fresh TRetInutNFe for the reply.
 * ObterNomeArquivo depends on ID, so it is useful only after one of these has filled it.
 */
#include "nfe/model/voiding/tinutnfe.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"

#include <QStringDecoder>

#include <fstream>
#include <sstream>

namespace kd::nfe::voiding {

using codes::TnfeTipoCampo;
using xml::detail::somenteNumeros;

namespace {

// Zero-filled on the left to the width; a longer number keeps its leftmost digits.
std::string parteDoId(long long valor, int largura)
{
    // The sign is dropped before padding, so the part holds digits only: 7 in width 3 gives 007.
    std::string texto = std::to_string(valor < 0 ? -valor : valor);
    if (int(texto.size()) < largura)
        texto.insert(0, largura - texto.size(), '0');
    return texto.substr(0, largura);
}

std::string quebrasComoPontoEVirgula(std::string texto)
{
    // The pair must go first: replacing the single characters before it would turn one Windows
    // line break into two semicolons.
    xml::detail::substituirTodos(texto, "\r\n", ";");
    xml::detail::substituirTodos(texto, "\n", ";");
    xml::detail::substituirTodos(texto, "\r", ";");
    return texto;
}

// Whether the bytes are UTF-8; an 8-bit text is read as Windows-1252, the code page of
// files written by other programs.
bool ehUtf8(const std::string &bytes)
{
    // The decoded text is not used; decoding is what sets the error flag. Plain ASCII passes,
    // while E7 61, which is "ça" in Windows-1252, fails because E7 must be followed by
    // continuation bytes in UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString texto = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

} // namespace

std::string TinutNFe::GerarID() const
{
    // Widening to four digits lets both forms of the year give the same two characters: 2024 stays
    // 2024 and 24 becomes 0024, and both yield 24.
    const std::string ano4 = parteDoId(ano, 4);
    std::string emitente = somenteNumeros(CNPJ);
    // An 11-digit CPF is filled to the 14 places of a CNPJ, so the parts still add up to 2 + 2 + 2
    // + 14 + 2 + 3 + 9 + 9 = 43.
    if (cUF == 51 && emitente.size() == 11)
        emitente = "000" + emitente;
    return "ID" + parteDoId(cUF, 2) + ano4.substr(2, 2) + emitente + parteDoId(modelo, 2)
           + parteDoId(serie, 3) + parteDoId(nNFIni, 9) + parteDoId(nNFFin, 9);
}

bool TinutNFe::GerarXML()
{
    ID = GerarID();
    // Text and alerts of an earlier call are dropped, otherwise the new request would be appended
    // to them and the result would reflect old alerts.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + Versao
                   + "\"");
    Gerador.wGrupo("infInut Id=\"" + ID + "\"");
    // The other parts have a fixed width, so only an issuer with fewer than 14 digits makes the
    // identifier short.
    if (ID.size() < 43)
        Gerador.wAlerta("DP04", "ID", "ID", "ID de inutilização inválido");

    Gerador.wCampo(TnfeTipoCampo::tcStr, "DP05", "tpAmb", 1, 1, 1,
                   codes::TipoAmbienteToStr(tpAmb), "Identificação do Ambiente");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "DP06", "xServ", 10, 10, 1, std::string("INUTILIZAR"),
                   "Descrição do serviço");
    Gerador.wCampo(TnfeTipoCampo::tcInt, "DP07", "cUF", 2, 2, 1, cUF,
                   "Código do UF (Unidade da Federação)");
    if (!xml::ValidarCodigoUF(cUF))
        Gerador.wAlerta("DP07", "cUF", "Código do UF (Unidade da Federação)",
                        "Conteúdo inválido");
    // This changes the member itself, after the identifier was formed. A second call gives the
    // same identifier, since only the last two digits of the year enter it.
    if (ano > 2000)
        ano -= 2000;
    Gerador.wCampo(TnfeTipoCampo::tcInt, "DP08", "ano", 2, 2, 1, ano, "Ano");
    if (cUF == 51) {
        Gerador.wCampoCNPJCPF("DP09", "DP09", CNPJ, true, true);
    } else {
        const std::string digitos = somenteNumeros(CNPJ);
        Gerador.wCampo(TnfeTipoCampo::tcStr, "DP09", "CNPJ", 14, 14, 1, digitos, "CNPJ(MF)");
        if (!xml::CNPJValido(digitos))
            Gerador.wAlerta("DP09", "CNPJ", "CNPJ(MF)", "Conteúdo inválido");
    }
    Gerador.wCampo(TnfeTipoCampo::tcInt, "DP10", "mod", 2, 2, 1, modelo, "Modelo");
    Gerador.wCampo(TnfeTipoCampo::tcInt, "DP11", "serie", 1, 3, 1, serie,
                   "Série do Documento Fiscal");
    Gerador.wCampo(TnfeTipoCampo::tcInt, "DP12", "nNFIni", 1, 9, 1, nNFIni, "Numero inicial");
    Gerador.wCampo(TnfeTipoCampo::tcInt, "DP13", "nNFFin", 1, 9, 1, nNFFin, "Numero final");
    // Equal numbers are accepted: that request voids a single number.
    if (nNFFin < nNFIni)
        Gerador.wAlerta("DP13", "nNFFin", "Numero final",
                        "O numero final não pode ser menor que o inicial");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "DP14", "xJust", 15, 255, 1,
                   quebrasComoPontoEVirgula(xJust), "Justificativa");
    Gerador.wGrupo("/infInut");

    // An unset URI means the request is not signed yet, and no Signature group is written. The
    // group is produced from a copy, which takes over this writer's indentation option and leaves
    // the member unchanged.
    if (!signature.URI.empty()) {
        xml::TSignature assinatura(signature);
        assinatura.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
        assinatura.GerarXML();
        Gerador.wTexto(assinatura.Gerador.ArquivoFormatoXML);
    }
    Gerador.wGrupo("/inutNFe");
    // The text is complete in Gerador even when the answer is false; alerts do not stop the
    // writing.
    return Gerador.ListaDeAlertas.empty();
}

std::string TinutNFe::ObterNomeArquivo() const
{
    return somenteNumeros(ID) + "-ped-inu.xml";
}

bool TinutNFe::LerXML(const std::string &CaminhoArquivo)
{
    // Binary mode keeps the bytes exactly as stored, which the encoding test in LerXMLFromString
    // relies on.
    std::ifstream arquivo(CaminhoArquivo, std::ios::binary);
    if (!arquivo)
        throw EFisDFeException("Arquivo não encontrado: " + CaminhoArquivo);
    std::ostringstream conteudo;
    conteudo << arquivo.rdbuf();
    return LerXMLFromString(conteudo.str());
}

bool TinutNFe::LerXMLFromString(const std::string &AXML)
{
    // From here on all reading uses the converted text, while XML keeps the bytes as they were
    // passed in.
    const std::string texto = ehUtf8(AXML) ? AXML : xml::detail::deWindows1252(AXML);

    Leitor.Arquivo = texto;
    Leitor.Grupo = texto;
    if (!Leitor.rExtrai(1, "inutNFe").empty()) {
        const std::string versao = Leitor.rAtributo("versao", "inutNFe");
        if (!versao.empty())
            Versao = versao;
    }
    // The search restarts from the whole text, not from what the previous extraction left. When a
    // group is absent, its members keep the values they had before the call.
    Leitor.Grupo = texto;
    if (!Leitor.rExtrai(1, "infInut").empty()) {
        XML = AXML;
        ID = Leitor.rAtributo("Id", "infInut");
        tpAmb = lerAmbienteInutilizacao(Leitor);
        cUF = Leitor.rCampo(TnfeTipoCampo::tcInt, "cUF").AsInteger();
        ano = Leitor.rCampo(TnfeTipoCampo::tcInt, "ano").AsInteger();
        CNPJ = Leitor.rCampo(TnfeTipoCampo::tcStr, "CNPJ").AsString();
        // The CPF tag is consulted only for state 51, and its value is held in the same CNPJ
        // member.
        if (cUF == 51 && CNPJ.empty())
            CNPJ = Leitor.rCampo(TnfeTipoCampo::tcStr, "CPF").AsString();
        modelo = Leitor.rCampo(TnfeTipoCampo::tcInt, "mod").AsInteger();
        serie = Leitor.rCampo(TnfeTipoCampo::tcInt, "serie").AsInteger();
        nNFIni = Leitor.rCampo(TnfeTipoCampo::tcInt, "nNFIni").AsInteger();
        nNFFin = Leitor.rCampo(TnfeTipoCampo::tcInt, "nNFFin").AsInteger();
        xJust = Leitor.rCampo(TnfeTipoCampo::tcStr, "xJust").AsString();
    }

    Leitor.Grupo = texto;
    if (!Leitor.rExtrai(1, "Signature").empty()) {
        signature.URI = Leitor.rAtributo("Reference URI=");
        signature.DigestValue =
            Leitor.rCampo(TnfeTipoCampo::tcStr, "DigestValue").AsString();
        signature.SignatureValue =
            Leitor.rCampo(TnfeTipoCampo::tcStr, "SignatureValue").AsString();
        signature.X509Certificate =
            Leitor.rCampo(TnfeTipoCampo::tcStr, "X509Certificate").AsString();
    }

    // A new reader starts from default values, so nothing of a reply loaded earlier survives in
    // the copy below.
    TRetInutNFe retorno;
    retorno.Leitor.Arquivo = texto;
    const bool lido = retorno.LerXml();
    // Applies only if neither this text nor an earlier load supplied an identifier; the
    // environment is then replaced too.
    if (ID.empty()) {
        ID = retorno.Id;
        tpAmb = retorno.tpAmb;
    }
    // The fields are copied even when the read failed, leaving defaults or whatever was read
    // before the failure. RetInutNFe's own Leitor is left alone.
    RetInutNFe.versao = retorno.versao;
    RetInutNFe.Id = retorno.Id;
    RetInutNFe.tpAmb = retorno.tpAmb;
    RetInutNFe.verAplic = retorno.verAplic;
    RetInutNFe.cStat = retorno.cStat;
    RetInutNFe.xMotivo = retorno.xMotivo;
    RetInutNFe.cUF = retorno.cUF;
    RetInutNFe.xJust = retorno.xJust;
    RetInutNFe.ano = retorno.ano;
    RetInutNFe.CNPJ = retorno.CNPJ;
    RetInutNFe.Modelo = retorno.Modelo;
    RetInutNFe.Serie = retorno.Serie;
    RetInutNFe.nNFIni = retorno.nNFIni;
    RetInutNFe.nNFFin = retorno.nNFFin;
    RetInutNFe.dhRecbto = retorno.dhRecbto;
    RetInutNFe.nProt = retorno.nProt;
    return lido;
}

} // namespace kd::nfe::voiding
