#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/eventcodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/decimal4.h"
#include "nfe/model/xml/tgerador.h"
#include "nfe/model/xml/tleitor.h"

#include <cstdint>
#include <string>
#include <vector>

// The national distribution service's messages: the request distDFeInt (one query: an NSU,
// else an access key, else the last NSU received) and the reply retDistDFeInt, whose
// documents arrive as docZip items, Base64 of a gzip stream (a zlib stream or the first entry
// of a ZIP archive are taken too). An NSU is a 15-digit number and is kept as text. The
// reader raises kd::nfe::EFisDFeException for an unknown schema name, bad Base64, a stream
// that does not unpack, or one that unpacks past the size limit; the items read before stay.
namespace kd::nfe::services {

class TDistDFeInt
{
public:
    // `nameSpace` is the whole attribute text: xmlns="...".
    TDistDFeInt(std::string versao, bool gerarcUFAutor, std::string tagchDFe,
                std::string tagconsChDFe, std::string tagGrupoMsg, std::string nameSpace);

    xml::TGerador Gerador;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    int cUFAutor = 0;
    std::string CNPJCPF;
    std::string ultNSU;
    std::string NSU;
    std::string Chave;

    bool GerarXML();
    std::string ObterNomeArquivo() const;

    // The 15 digits of an NSU; a text that is no number of up to 15 digits (also an empty
    // one) is 000000000000000.
    static std::string NSUComZeros(const std::string &nsu);

private:
    std::string m_versao;
    bool m_gerarcUFAutor;
    std::string m_tagchDFe;
    std::string m_tagconsChDFe;
    std::string m_tagGrupoMsg;
    std::string m_nameSpace;
};

struct TresDFe
{
    std::string chDFe;
    std::string CNPJCPF;
    std::string xNome;
    std::string IE;
    document::DateTime dhEmi;
    codes::TnfeTipoNFe tpNF = codes::TnfeTipoNFe::tnEntrada;
    document::Decimal4 vNF;
    std::string digVal;
    document::DateTime dhRecbto;
    std::string nProt;
    codes::TSituacaoDFe cSitDFe = codes::TSituacaoDFe::snAutorizado;
};

struct TresEvento
{
    int cOrgao = 0;
    std::string CNPJCPF;
    std::string chDFe;
    document::DateTime dhEvento;
    codes::TnfeTpEvento tpEvento = codes::TnfeTpEvento::teNaoMapeado;
    std::int8_t nSeqEvento = 0;
    std::string xEvento;
    document::DateTime dhRecbto;
    std::string nProt;
};

struct TDetEventoCTe
{
    std::string chCTe;
    codes::TpcteModal modal = codes::TpcteModal::mdRodoviario;
    document::DateTime dhEmi;
    std::string nProt;
    document::DateTime dhRecbto;
};

struct TDetEventoEmit
{
    std::string CNPJ;
    std::string IE;
    std::string xNome;
};

struct TitensAverbadosCollectionItem
{
    document::DateTime dhEmbarque;
    document::DateTime dhAverbacao;
    std::string nDue;
    int nItem = 0;
    int nItemDue = 0;
    int qItem = 0;
    int motAlteracao = 0;
};

struct TprocEvento_DetEvento
{
    std::string versao;
    std::string descEvento;
    std::string nProt;
    std::string xJust;
    std::string xCorrecao;
    int tpAutor = 0;
    std::string verAplic;
    TDetEventoCTe CTe;
    TDetEventoEmit emitente; // the layout's emit, a name Qt keeps for itself
    std::vector<TitensAverbadosCollectionItem> itensAverbados;
};

struct TprocEvento_RetInfEvento
{
    std::string Id;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    std::string chDFe;
    codes::TnfeTpEvento tpEvento = codes::TnfeTpEvento::teNaoMapeado;
    std::string xEvento;
    int nSeqEvento = 0;
    std::string CNPJDest;
    std::string emailDest;
    int cOrgaoAutor = 0;
    document::DateTime dhRegEvento;
    std::string nProt;
};

struct TprocEvento
{
    std::string Id;
    int cOrgao = 0;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string CNPJ;
    std::string chDFe;
    document::DateTime dhEvento;
    codes::TnfeTpEvento tpEvento = codes::TnfeTpEvento::teNaoMapeado;
    int nSeqEvento = 0;
    std::string verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetinfEvento;
};

struct TdocZipCollectionItem
{
    std::string NSU;
    codes::TSchemaDFe schema = codes::TSchemaDFe::schresNFe;
    std::string InfZip; // the Base64 text as received
    std::string XML;    // the unpacked document element, with a UTF-8 declaration
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    std::string NomeArq; // filled by the service
};

class TRetDistDFeInt
{
public:
    // `tpDFe` is the document family ("NFe"); `limite` the largest unpacked document.
    explicit TRetDistDFeInt(std::string tpDFe = "NFe", std::int64_t limite = 10 * 1024 * 1024);

    xml::TLeitor Leitor;
    std::string XML;
    std::string versao;
    codes::TnfeTipoAmbiente tpAmb = codes::TnfeTipoAmbiente::taProducao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    document::DateTime dhResp;
    std::string ultNSU;
    std::string maxNSU;
    std::vector<TdocZipCollectionItem> docZip;

    // Reads Leitor.Arquivo. False without a retDistDFeInt element; raises for a damaged item.
    bool LerXml();
    bool LerXMLFromFile(const std::string &CaminhoArquivo);

    // Base64, then gzip, a zlib stream or the first entry of a ZIP archive, into at most
    // `limite` bytes. Raises when the text is no Base64 or the stream does not unpack.
    static std::string DescompactarDocZip(const std::string &base64, std::int64_t limite);

private:
    void lerDocumento(TdocZipCollectionItem &item, const std::string &documento);

    std::string m_tpDFe;
    std::int64_t m_limite;
};

} // namespace kd::nfe::services
