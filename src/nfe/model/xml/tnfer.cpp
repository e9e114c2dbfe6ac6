/*
 * Fills the document model from the XML text of one note. ler tries a hand-written pass first and,
 * when that gives up, starts again with libxml2's SAX parser; both feed one builder, which lays
 * the elements out in document order in a vector, linked by index. The Ler methods then walk that
 * tree in a fixed order: extrai makes a group current, and texto, inteiro, decimal or codigo read
 * fields below it. Names are interned for one read, so fields are found by comparing addresses.
 * The tree, the names and the text views hold only while ler runs.
 */
#include "nfe/model/xml/tnfer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "nfe/model/codes/conversion.h"
#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "platform/error/error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace kd::nfe::xml {

using namespace codes;
using document::TDetCollectionItem;
using T = TnfeTipoCampo;

namespace {

const char *const NamespaceDaNFe = "http://www.portalfiscal.inf.br/nfe";

using detail::Elemento;

std::string_view nomeDe(const Elemento *no)
{
    return reinterpret_cast<const char *>(no->name);
}

// Compares the characters, not the address, so it works whichever table holds the name. The
// searches in achar and extrai compare addresses instead and need a name that came from interno.
bool mesmoNome(const Elemento *no, std::string_view nome)
{
    return nomeDe(no) == nome;
}

// Strips blanks and control characters at both ends without copying: the result is a view into the
// same bytes. The casts to unsigned char matter, because where char is signed the bytes of an
// accented letter in UTF-8 are negative, would count as less than a space and would be cut off the
// end of a name.
std::string_view aparar(std::string_view t)
{
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.remove_suffix(1);
    return t;
}

// The longest text the layout allows for the elements that hold free text; any other text
// is held to the longest of them. A longer one is refused at read, before it reaches a
// column or a printout.
struct Limite
{
    std::string_view nome;
    // Counted in characters, not bytes: textoMedido compares it with the UTF-8 length of the text.
    std::size_t tamanho;
};
constexpr Limite limites[] = {
    {"xProd", 120},
    {"infAdProd", 500},
    {"infCpl", 5000},
    {"infAdFisco", 2000},
    {"xNome", 60},
    {"xFant", 60},
    {"xLgr", 60},
    {"nro", 60},
    {"xCpl", 60},
    {"xBairro", 60},
    {"xMun", 60},
    {"xPais", 60},
    {"xEnder", 60},
    {"natOp", 60},
    {"xTexto", 60},
    {"nLote", 20},
    {"email", 60},
    {"xMotivo", 255},
    {"xJust", 256},
    {"cProd", 60},
    {"cEAN", 14},
    {"cEANTrib", 14},
    {"cBarra", 30},
    {"cBarraTrib", 30},
    {"uCom", 6},
    {"uTrib", 6},
    {"nFat", 60},
    {"nDup", 60},
    {"xPed", 60},
    {"esp", 60},
    {"marca", 60},
    {"nVol", 60},
    {"nLacre", 60},
    {"xPag", 60},
    {"qrCode", 600},
    {"urlChave", 85},
    {"xOrgao", 60},
    {"xAgente", 60},
    {"xLocDesemb", 60},
    {"xContato", 60},
    {"xLocEmbarq", 60},
    {"xLocDespacho", 60},
    {"xCor", 40},
    {"descr", 256},
    {"xMotivoIsencao", 255},
    {"nItemPed", 6},
    {"chNFe", 44},
    {"nProt", 15},
    {"X509Certificate", 65536},
    {"SignatureValue", 4096},
    {"DigestValue", 256},
};

// Runs during compilation, when a NomeDeCampo is made, so the linear search costs nothing at read
// time. Names match whole and by case. A name the table lacks gets 5000: "xNome" gives 60, while
// "IE" gives 5000.
constexpr std::size_t tamanhoMaximo(std::string_view nome)
{
    for (const Limite &l : limites) {
        if (l.nome == nome)
            return l.tamanho;
    }
    return 5000;
}

// Every element name the reader asks for: each call names its field by its place here.
constexpr std::string_view nomesDosCampos[] = {"AAMM",
                                               "CEP",
                                               "CEST",
                                               "CFOP",
                                               "CIDE",
                                               "CMT",
                                               "CNAE",
                                               "CNPJ",
                                               "CNPJFab",
                                               "CNPJProd",
                                               "CODIF",
                                               "COFINS",
                                               "COFINSST",
                                               "CPF",
                                               "CRT",
                                               "CSOSN",
                                               "CST",
                                               "DI",
                                               "DigestValue",
                                               "EXTIPI",
                                               "ICMS",
                                               "ICMSComb",
                                               "ICMSCons",
                                               "ICMSInter",
                                               "ICMSPart",
                                               "ICMSST",
                                               "ICMSTot",
                                               "ICMSUFDest",
                                               "IE",
                                               "IEST",
                                               "II",
                                               "IM",
                                               "IPI",
                                               "IPINT",
                                               "IPITrib",
                                               "ISSQN",
                                               "ISSQNtot",
                                               "ISUF",
                                               "NCM",
                                               "NFref",
                                               "NVE",
                                               "PIS",
                                               "PISST",
                                               "RNTC",
                                               "Reference",
                                               "Signature",
                                               "SignatureValue",
                                               "UF",
                                               "UFCons",
                                               "UFDesemb",
                                               "UFEmbarq",
                                               "UFST",
                                               "UFSaidaPais",
                                               "UFTerceiro",
                                               "VIN",
                                               "X509Certificate",
                                               "adi",
                                               "anoFab",
                                               "anoMod",
                                               "arma",
                                               "autXML",
                                               "avulsa",
                                               "balsa",
                                               "cAgreg",
                                               "cAut",
                                               "cBarra",
                                               "cBarraTrib",
                                               "cBenef",
                                               "cCor",
                                               "cCorDENATRAN",
                                               "cDV",
                                               "cEAN",
                                               "cEANTrib",
                                               "cEnq",
                                               "cExportador",
                                               "cFabricante",
                                               "cListServ",
                                               "cMod",
                                               "cMsg",
                                               "cMun",
                                               "cMunFG",
                                               "cNF",
                                               "cPais",
                                               "cProd",
                                               "cProdANP",
                                               "cProdANVISA",
                                               "cRegTrib",
                                               "cSelo",
                                               "cServico",
                                               "cSitTrib",
                                               "cStat",
                                               "cUF",
                                               "cana",
                                               "card",
                                               "chNFe",
                                               "chassi",
                                               "cilin",
                                               "clEnq",
                                               "cobr",
                                               "comb",
                                               "compra",
                                               "condVeic",
                                               "dCompet",
                                               "dDI",
                                               "dDesemb",
                                               "dEmi",
                                               "dFab",
                                               "dPag",
                                               "dSaiEnt",
                                               "dVal",
                                               "dVenc",
                                               "deduc",
                                               "descANP",
                                               "descr",
                                               "dest",
                                               "det",
                                               "detExport",
                                               "detPag",
                                               "dhCont",
                                               "dhEmi",
                                               "dhRecbto",
                                               "dhSaiEnt",
                                               "digVal",
                                               "dist",
                                               "dup",
                                               "email",
                                               "emit",
                                               "encerrante",
                                               "enderDest",
                                               "enderEmit",
                                               "entrega",
                                               "esp",
                                               "espVeic",
                                               "exportInd",
                                               "exporta",
                                               "fat",
                                               "finNFe",
                                               "fone",
                                               "forDia",
                                               "hSaiEnt",
                                               "hashCSRT",
                                               "idCSRT",
                                               "idCadIntTran",
                                               "idDest",
                                               "idEstrangeiro",
                                               "ide",
                                               "imposto",
                                               "impostoDevol",
                                               "indEscala",
                                               "indFinal",
                                               "indIEDest",
                                               "indISS",
                                               "indIncentivo",
                                               "indIntermed",
                                               "indPag",
                                               "indPres",
                                               "indProc",
                                               "indSomaCOFINSST",
                                               "indSomaPISST",
                                               "indTot",
                                               "infAdFisco",
                                               "infAdProd",
                                               "infAdic",
                                               "infCpl",
                                               "infIntermed",
                                               "infNFe",
                                               "infNFeSupl",
                                               "infRespTec",
                                               "lacres",
                                               "lota",
                                               "marca",
                                               "matr",
                                               "med",
                                               "mod",
                                               "modBC",
                                               "modBCST",
                                               "modFrete",
                                               "motDesICMS",
                                               "motDesICMSST",
                                               "nAdicao",
                                               "nBico",
                                               "nBomba",
                                               "nCOO",
                                               "nCano",
                                               "nDAR",
                                               "nDI",
                                               "nDraw",
                                               "nDup",
                                               "nECF",
                                               "nFCI",
                                               "nFat",
                                               "nItemPed",
                                               "nLacre",
                                               "nLote",
                                               "nMotor",
                                               "nNF",
                                               "nProc",
                                               "nProcesso",
                                               "nProt",
                                               "nRE",
                                               "nRECOPI",
                                               "nSeqAdic",
                                               "nSerie",
                                               "nTanque",
                                               "nVol",
                                               "natOp",
                                               "nro",
                                               "obsCont",
                                               "obsFisco",
                                               "orig",
                                               "pBCOp",
                                               "pCOFINS",
                                               "pCredSN",
                                               "pDevol",
                                               "pDif",
                                               "pFCP",
                                               "pFCPDif",
                                               "pFCPST",
                                               "pFCPSTRet",
                                               "pFCPUFDest",
                                               "pGLP",
                                               "pGNi",
                                               "pGNn",
                                               "pICMS",
                                               "pICMSEfet",
                                               "pICMSInter",
                                               "pICMSInterPart",
                                               "pICMSRet",
                                               "pICMSST",
                                               "pICMSUFDest",
                                               "pIPI",
                                               "pMVAST",
                                               "pMixGN",
                                               "pPIS",
                                               "pRedBC",
                                               "pRedBCEfet",
                                               "pRedBCST",
                                               "pST",
                                               "pag",
                                               "pesoB",
                                               "pesoL",
                                               "placa",
                                               "pot",
                                               "procEmi",
                                               "procRef",
                                               "prod",
                                               "protNFe",
                                               "qBCProd",
                                               "qCom",
                                               "qExport",
                                               "qLote",
                                               "qSelo",
                                               "qTemp",
                                               "qTotAnt",
                                               "qTotGer",
                                               "qTotMes",
                                               "qTrib",
                                               "qUnid",
                                               "qVol",
                                               "qrCode",
                                               "qtde",
                                               "rastro",
                                               "reboque",
                                               "ref",
                                               "refCTe",
                                               "refNF",
                                               "refNFP",
                                               "refNFe",
                                               "repEmi",
                                               "retTransp",
                                               "retTrib",
                                               "retirada",
                                               "safra",
                                               "serie",
                                               "tBand",
                                               "tPag",
                                               "total",
                                               "tpAmb",
                                               "tpArma",
                                               "tpComb",
                                               "tpEmis",
                                               "tpImp",
                                               "tpIntegra",
                                               "tpIntermedio",
                                               "tpNF",
                                               "tpOp",
                                               "tpPint",
                                               "tpRest",
                                               "tpVeic",
                                               "tpViaTransp",
                                               "transp",
                                               "transporta",
                                               "uCom",
                                               "uTrib",
                                               "urlChave",
                                               "vAFRMM",
                                               "vAliq",
                                               "vAliqProd",
                                               "vBC",
                                               "vBCEfet",
                                               "vBCFCP",
                                               "vBCFCPST",
                                               "vBCFCPSTRet",
                                               "vBCFCPUFDest",
                                               "vBCICMS",
                                               "vBCICMSST",
                                               "vBCICMSSTCons",
                                               "vBCICMSSTDest",
                                               "vBCIRRF",
                                               "vBCRet",
                                               "vBCRetPrev",
                                               "vBCST",
                                               "vBCSTDest",
                                               "vBCSTRet",
                                               "vBCUFDest",
                                               "vCIDE",
                                               "vCOFINS",
                                               "vCredICMSSN",
                                               "vDAR",
                                               "vDed",
                                               "vDeducao",
                                               "vDesc",
                                               "vDescCond",
                                               "vDescDI",
                                               "vDescIncond",
                                               "vDespAdu",
                                               "vDup",
                                               "vEncFin",
                                               "vEncIni",
                                               "vFCP",
                                               "vFCPDif",
                                               "vFCPEfet",
                                               "vFCPST",
                                               "vFCPSTRet",
                                               "vFCPUFDest",
                                               "vFor",
                                               "vFrete",
                                               "vICMS",
                                               "vICMSDeson",
                                               "vICMSDif",
                                               "vICMSEfet",
                                               "vICMSOp",
                                               "vICMSRet",
                                               "vICMSST",
                                               "vICMSSTCons",
                                               "vICMSSTDeson",
                                               "vICMSSTDest",
                                               "vICMSSTRet",
                                               "vICMSSubstituto",
                                               "vICMSUFDest",
                                               "vICMSUFRemet",
                                               "vII",
                                               "vIOF",
                                               "vIPI",
                                               "vIPIDevol",
                                               "vIRRF",
                                               "vISS",
                                               "vISSQN",
                                               "vISSRet",
                                               "vLiq",
                                               "vLiqFor",
                                               "vNF",
                                               "vOrig",
                                               "vOutro",
                                               "vPIS",
                                               "vPMC",
                                               "vPag",
                                               "vPart",
                                               "vProd",
                                               "vRetCOFINS",
                                               "vRetCSLL",
                                               "vRetPIS",
                                               "vRetPrev",
                                               "vST",
                                               "vSeg",
                                               "vServ",
                                               "vTotDed",
                                               "vTotTrib",
                                               "vTroco",
                                               "vUnCom",
                                               "vUnTrib",
                                               "vUnid",
                                               "vagao",
                                               "veicProd",
                                               "veicTransp",
                                               "verAplic",
                                               "verProc",
                                               "vol",
                                               "xAgente",
                                               "xBairro",
                                               "xCont",
                                               "xContato",
                                               "xCor",
                                               "xCpl",
                                               "xDed",
                                               "xEnder",
                                               "xFant",
                                               "xJust",
                                               "xLgr",
                                               "xLocDesemb",
                                               "xLocDespacho",
                                               "xLocEmbarq",
                                               "xLocExporta",
                                               "xMotivo",
                                               "xMotivoIsencao",
                                               "xMsg",
                                               "xMun",
                                               "xNEmp",
                                               "xNome",
                                               "xOrgao",
                                               "xPag",
                                               "xPais",
                                               "xPed",
                                               "xProd",
                                               "xTexto"};
// The place of a name in this table is its id, and the count in the header has to follow the
// table. Adding or removing a name without changing kNomesDeCampos stops the build here.
static_assert(std::size(nomesDosCampos) == detail::kNomesDeCampos);

// Gives a name its index in the table while compiling. Being consteval, a name the table lacks
// reaches the throw, which cannot be evaluated at compile time, so a misspelt tag in a reader
// method is a build error and not a field that silently reads as empty.
consteval std::uint16_t lugarDoNome(std::string_view nome)
{
    for (std::size_t i = 0; i < std::size(nomesDosCampos); ++i) {
        if (nomesDosCampos[i] == nome)
            return static_cast<std::uint16_t>(i);
    }
    throw "the name is missing from nomesDosCampos";
}

// The n bytes at a and at b are the same. Names are short: up to sixteen bytes are compared
// as two overlapping words, without a call, and never beyond the n bytes.
bool mesmosBytes(const char *a, const char *b, std::size_t n)
{
    // The two words overlap whenever n is under sixteen: for n = 11 the first covers bytes 0 to 7
    // and the second bytes 3 to 10, so together they cover the name and stop at its last byte. The
    // differences are joined with OR, which leaves one branch instead of two.
    if (n >= 8 && n <= 16) {
        std::uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 8);
        std::memcpy(&b0, b, 8);
        std::memcpy(&a1, a + n - 8, 8);
        std::memcpy(&b1, b + n - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    // The same with words of four bytes: for n = 5 they cover bytes 0 to 3 and 1 to 4. memcpy is
    // what makes the unaligned reads legal.
    if (n >= 4 && n < 8) {
        std::uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 4);
        std::memcpy(&b0, b, 4);
        std::memcpy(&a1, a + n - 4, 4);
        std::memcpy(&b1, b + n - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    // Too short for two words of four bytes. With n = 0 the loop does not run and the answer is
    // true, which is how uriDe matches the empty prefix of a default namespace.
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    return std::memcmp(a, b, n) == 0;
}

// Empty text is refused, and the callers count on it: numeroDecimal turns down "12." and ".5"
// because one side of the point is empty, and LerDet turns down a missing nItem.
bool somenteDigitos(std::string_view t)
{
    if (t.empty())
        return false;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// "-12.34": a sign, digits and at most one point with digits after it. No thousands
// separators, no comma: "1.234,56" is refused rather than read as another number.
bool numeroDecimal(std::string_view t)
{
    // Only one sign is taken off, so "--5" fails later on its second '-', and "-" alone fails as
    // empty. A plus sign or an exponent is refused as a character that is no digit.
    if (!t.empty() && t.front() == '-')
        t.remove_prefix(1);
    const auto ponto = t.find('.');
    if (ponto == std::string_view::npos)
        return somenteDigitos(t);
    // The split is at the first point, so a second one lands in the right-hand part and fails the
    // digit test: "1.234.5" is checked as "1" and "234.5" and refused.
    return somenteDigitos(t.substr(0, ponto)) && somenteDigitos(t.substr(ponto + 1));
}

// What notes hold, "-123.45" with one to fourteen digits before the point and one to four
// after it, read in one pass; nothing for any other text, which is then read as before. The
// answer is Decimal4::parse's for the same text.
std::optional<Decimal4> decimalCurto(std::string_view t)
{
    const bool negativo = !t.empty() && t.front() == '-';
    std::size_t i = negativo ? 1 : 0;
    const std::size_t inicio = i;
    std::uint64_t unidades = 0;
    // The subtraction is made unsigned, so a character below '0' wraps round to a huge number and
    // one comparison checks both ends of the range. A very long run of digits may wrap unidades,
    // but its length is tested right after the loop and the value is then dropped.
    for (; i < t.size() && static_cast<unsigned>(t[i] - '0') < 10; ++i)
        unidades = unidades * 10 + static_cast<unsigned>(t[i] - '0');
    // Fourteen digits is what keeps the next step in range: the largest value, 99999999999999,
    // times 10000 stays under 10 to the 18th and so fits a signed 64-bit integer.
    if (i == inicio || i - inicio > 14)
        return std::nullopt;
    unidades *= 10000;
    if (i < t.size()) {
        if (t[i] != '.')
            return std::nullopt;
        // The worth of each decimal place in units of a ten-thousandth. For "-123.45" the whole
        // part gives 1230000, the 4 adds 4000 and the 5 adds 500, so the result is -1234500 units.
        static constexpr std::uint64_t casas[4] = {1000, 100, 10, 1};
        const std::size_t de = ++i;
        for (; i < t.size() && static_cast<unsigned>(t[i] - '0') < 10; ++i) {
            // A fifth decimal needs rounding, which is left to Decimal4::parse by answering
            // nothing here. The text is not refused: decimal goes on to the longer way.
            if (i - de >= 4)
                return std::nullopt;
            unidades += static_cast<unsigned>(t[i] - '0') * casas[i - de];
        }
        // Refuses a point without digits after it and anything left over behind the decimals, such
        // as a second point or a letter.
        if (i == de || i != t.size())
            return std::nullopt;
    }
    const auto exato = static_cast<std::int64_t>(unidades);
    return Decimal4::fromUnits(negativo ? -exato : exato);
}

// Both are quoted in the error so the user can find the element; the value is cut to 40 bytes so
// that a long text in the wrong element does not fill the message. It does not return, which lets
// decimal end with a call to it and no return value.
[[noreturn]] void valorInvalido(std::string_view tag, std::string_view valor)
{
    throw kd::Error(
        "Elemento <" + std::string(tag) + "> com valor inválido: '"
        + (valor.size() > 40 ? std::string(valor.substr(0, 40)) + "…" : std::string(valor)) + "'");
}

// Turns a trimmed text into an integer, with empty text, and so an absent field, giving 0. limite
// is the largest value the caller's type holds; it is tested on the digits before the sign is put
// back, so the range accepted runs from -limite to limite.
std::int64_t inteiroDoTexto(std::string_view tag, std::string_view t, std::int64_t limite)
{
    if (t.empty())
        return 0;
    std::string_view d = t;
    const bool negativo = !d.empty() && d.front() == '-';
    if (negativo)
        d.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(d.data(), d.data() + d.size(), v);
    // from_chars stops without an error at the first character it cannot use, so "12a" would come
    // out as 12: the digit test refuses it. It also catches a second minus sign, which from_chars
    // would take as its own. A number beyond 64 bits is caught by r.ec.
    if (!somenteDigitos(d) || r.ec != std::errc() || v > limite)
        valorInvalido(tag, t);
    return negativo ? -v : v;
}

// The version attribute as a number: a point or a comma, -1 when it is none.
double versaoDoAtributo(const std::string &texto)
{
    // "4.00" and "4,00" both give 4. A minus sign is refused by the character test, so -1 cannot
    // come from a written version and is free to mean that there is none.
    std::string limpo = detail::trim(texto);
    if (limpo.empty())
        return -1;
    for (char &c : limpo) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ','))
            return -1;
        if (c == ',')
            c = '.';
    }
    double v = 0;
    const auto r = std::from_chars(limpo.data(), limpo.data() + limpo.size(), v);
    // from_chars reads as much as it can and reports success: of "3.1.0" it takes "3.1" and stops.
    // Comparing the end pointer refuses such a text instead of reading half of it.
    if (r.ec != std::errc() || r.ptr != limpo.data() + limpo.size())
        return -1;
    // Rounds to two decimals, so the value is the double nearest to a number such as 3.1 and the
    // comparisons with whole layout numbers made by the readers behave as expected.
    return std::round(v * 100) / 100;
}

// An attribute's value as the parser hands it: the five entities and character references
// of the language replaced.
std::string valorDoAtributo(std::string_view bruto)
{
    // A value without '&' has nothing to replace and is copied as it is. This is reached from the
    // full parser's events only, as the direct pass gives up on an attribute that contains '&'.
    if (bruto.find('&') == std::string_view::npos)
        return std::string(bruto);
    std::string v;
    v.reserve(bruto.size());
    for (std::size_t i = 0; i < bruto.size(); ++i) {
        if (bruto[i] != '&') {
            v += bruto[i];
            continue;
        }
        const auto fim = bruto.find(';', i);
        // With no ';' after the '&' the reference is taken as empty. It then matches no name, and
        // the '&' is kept as plain text by the branch below.
        const std::string_view ref = bruto.substr(i + 1,
                                                  fim == std::string_view::npos ? 0 : fim - i - 1);
        static constexpr std::pair<std::string_view, char> nomes[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool feito = false;
        for (const auto &[n, c] : nomes) {
            if (ref == n) {
                v += c;
                feito = true;
            }
        }
        if (!feito && ref.size() > 1 && ref.front() == '#') {
            unsigned long codigo = 0;
            const bool hexa = ref[1] == 'x' || ref[1] == 'X';
            const std::string_view digitos = ref.substr(hexa ? 2 : 1);
            const auto r = std::from_chars(digitos.data(), digitos.data() + digitos.size(), codigo,
                                           hexa ? 16 : 10);
            if (r.ec == std::errc() && codigo > 0 && codigo < 0x110000) {
                // The code point is written as UTF-8, the encoding of the whole tree: 0xE7 becomes
                // the two bytes C3 A7. The buffer is larger than the four bytes a character may
                // need.
                xmlChar utf8[8] = {};
                const int n = xmlCopyCharMultiByte(utf8, static_cast<int>(codigo));
                v.append(reinterpret_cast<const char *>(utf8), static_cast<std::size_t>(n));
                feito = true;
            }
        }
        if (!feito) {
            v += '&';
            continue;
        }
        // Moves to the ';', which the loop's own increment then steps over. For a reference that
        // was not replaced this line is skipped, so the characters after the '&' are copied one by
        // one.
        i = fim;
    }
    return v;
}

// Builds the reader's tree from the parser's events: one vector of elements in document
// order, their texts in one buffer or, for the reader's own pass, left in the document, names
// held once.
struct Construtor
{
    std::vector<Elemento> &elementos;
    std::vector<detail::Atributo> &atributos;
    std::string &textos;
    // The name of each element at the same index as in elementos. achar scans this narrow array
    // instead of the elements themselves, so the two must grow and be cleared together.
    std::vector<const unsigned char *> &ordem;
    // The document the reader's own pass reads: texts found in it stay there.
    std::string_view documento;
    struct Aberto
    {
        // An index and not a pointer, since elementos may move its storage while it grows.
        int indice;
        int ultimoFilho;
    };
    std::vector<Aberto> pilha;
    // The element that was given text last: a run goes on only while no other was.
    int ultimoTexto = -1;

    // Adds an element under the one on top of the stack and links it behind the previous child.
    // For <a><b/><c/></a> the indices are a = 0, b = 1, c = 2; opening c sets proximo of b to 2.
    // proximo stays -1 for the last child, and fim stays -1 until fecha.
    void abre(const unsigned char *nome, const char *ns)
    {
        // The index the element will have once it is pushed. It must be taken before push_back, as
        // the previous sibling is linked to it first.
        const int indice = static_cast<int>(elementos.size());
        int pai = -1;
        if (!pilha.empty()) {
            Aberto &aberto = pilha.back();
            pai = aberto.indice;
            if (aberto.ultimoFilho >= 0)
                elementos[static_cast<std::size_t>(aberto.ultimoFilho)].proximo = indice;
            aberto.ultimoFilho = indice;
        }
        elementos.push_back(Elemento{.name = nome,
                                     .ns = ns ? ns : "",
                                     .textoDe = 0,
                                     .textoAte = 0,
                                     .pai = pai,
                                     .proximo = -1,
                                     .fim = -1,
                                     .atributos = static_cast<std::uint32_t>(atributos.size()),
                                     .nAtributos = 0});
        ordem.push_back(nome);
        pilha.push_back({indice, -1});
    }
    // An attribute of the element just opened.
    void atributo(const unsigned char *nome, std::string valor)
    {
        // Works on the last element, so it must be called before the next abre. This also keeps
        // the attributes of one element side by side, which is what lets an element describe them
        // by a start and a count.
        ++elementos.back().nAtributos;
        atributos.push_back({nome, std::move(valor)});
    }
    void fecha()
    {
        if (pilha.empty())
            return;
        // One past the last element inside this one: everything opened meanwhile was appended
        // after it. In <a><b/><c/></a> fim is 2 for b and 3 for both c and a. An element without
        // children has fim equal to its own index plus 1, which primeiroFilho relies on.
        elementos[static_cast<std::size_t>(pilha.back().indice)].fim = static_cast<std::int32_t>(
            elementos.size());
        pilha.pop_back();
    }
    // What is still open when the events end is closed there.
    void fechaTudo()
    {
        while (!pilha.empty())
            fecha();
    }
    // Adds a piece of text to the innermost open element. The first piece is kept as offsets into
    // the document when it lies there; a further piece forces a copy into textos, since a text
    // must be one unbroken run. Empty pieces are dropped, as otherwise they would start a run of
    // their own.
    void acrescenta(const char *ch, std::size_t n)
    {
        if (pilha.empty() || n == 0)
            return;
        const int indice = pilha.back().indice;
        Elemento &e = elementos[static_cast<std::size_t>(indice)];
        // Tells by address whether the piece can stay in place. Entity characters, the "\n" put
        // for a line end and, as documento is then empty, whatever the full parser hands over are
        // outside and are copied.
        const bool noDocumento = !documento.empty() && ch >= documento.data()
                                 && ch < documento.data() + documento.size();
        // The text of an element is the run after its last child: a leaf's whole text.
        if (ultimoTexto != indice) {
            // Another element had text since, so a new run starts and replaces what this one had:
            // in <a>x<b>y</b>z</a> the text of a ends up as "z".
            ultimoTexto = indice;
            if (noDocumento) {
                const auto de = static_cast<std::uint32_t>(ch - documento.data());
                e.textoDe = de | Elemento::kNoDocumento;
                e.textoAte = de + static_cast<std::uint32_t>(n);
                return;
            }
            e.textoDe = e.textoAte = static_cast<std::uint32_t>(textos.size());
        } else if (e.textoDe & Elemento::kNoDocumento) {
            // A run of the document followed by an entity: the text moves to the tree's own.
            const std::uint32_t de = e.textoDe & ~Elemento::kNoDocumento;
            // For "A &amp; B" the first piece "A " stays in the document. The '&' then moves it:
            // "A " is copied to the end of textos, the '&' is appended, and " B" is appended in
            // turn, which gives one run of five characters.
            const auto novo = static_cast<std::uint32_t>(textos.size());
            textos.append(documento.data() + de, e.textoAte - de);
            e.textoDe = novo;
        }
        // Appending extends this element's run because no other element was given text in between,
        // so its run is the last thing in textos.
        textos.append(ch, n);
        e.textoAte = static_cast<std::uint32_t>(textos.size());
    }

    static Construtor &de(void *ctx)
    {
        // libxml2 hands its handlers the parser context; ler puts the builder in _private before
        // the parse starts, and without that this would follow a null pointer.
        return *static_cast<Construtor *>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    }
    // The handler for a start tag. The names come from the parser's dictionary, so equal names
    // have equal addresses and stay valid as long as the parser does. That is why ler keeps the
    // parser alive until the last field is read.
    static void inicio(void *ctx, const xmlChar *localname, const xmlChar *, const xmlChar *uri,
                       int, const xmlChar **, int nAtributos, int, const xmlChar **atributos)
    {
        Construtor &c = de(ctx);
        c.abre(localname, reinterpret_cast<const char *>(uri));
        for (int i = 0; i < nAtributos; ++i) {
            // SAX2 gives five pointers for an attribute: local name, prefix, namespace, and the
            // start and end of the value. The value is not zero-terminated, so its length must
            // come from the last two.
            const xmlChar **a = atributos + 5 * i;
            c.atributo(a[0],
                       valorDoAtributo(std::string_view(reinterpret_cast<const char *>(a[3]),
                                                        static_cast<std::size_t>(a[4] - a[3]))));
        }
    }
    static void fim(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
    {
        de(ctx).fecha();
    }
    // Also set as the handler for CDATA, so both kinds of text join into one run when they meet in
    // an element.
    static void texto(void *ctx, const xmlChar *ch, int n)
    {
        de(ctx).acrescenta(reinterpret_cast<const char *>(ch), static_cast<std::size_t>(n));
    }
};

// The reader's own pass over the text, for what notes are made of: UTF-8 elements, attributes,
// text, the five entities and character references, CDATA and comments. It answers false at
// the first thing outside that (a DOCTYPE, another encoding, a processing instruction, an
// error of any kind), and the text is then read by the full parser, which also words the
// errors; so it never takes a text the full parser refuses.
class LeituraDireta
{
public:
    LeituraDireta(std::string_view doc, Construtor &c, detail::Nomes &nomes,
                  std::deque<std::string> &uris)
        : d(doc)
        , m_c(c)
        , m_nomes(nomes)
        , m_uris(uris)
    {
    }

    bool ler()
    {
        // The limit is 8 MiB, 8388608 bytes. The characters are checked once for the whole text
        // before anything else, so the steps after it can look for markup alone and need not check
        // bytes again.
        if (d.size() > (std::size_t(8) << 20) || !caracteresValidos())
            return false;
        // The blank after "<?xml" matters: a name such as "<?xml-stylesheet" is an instruction and
        // not the declaration. It then fails in the loop below and goes to the full parser. A
        // byte-order mark also ends up there, as it is neither a blank nor '<'.
        if (comeca("<?xml") && d.size() > 5 && branco(d[5]) && !declaracao())
            return false;
        // Allows blanks and comments around exactly one root element. A second element or any text
        // outside the root falls to the last branch, and an input with no root at all answers
        // false at its end.
        bool raiz = false;
        for (;;) {
            pulaBrancos();
            if (p >= d.size())
                return raiz;
            if (comeca("<!--")) {
                if (!comentario())
                    return false;
            } else if (!raiz && d[p] == '<' && p + 1 < d.size() && d[p + 1] != '!'
                       && d[p + 1] != '?' && d[p + 1] != '/') {
                if (!elemento())
                    return false;
                raiz = true;
            } else {
                return false;
            }
        }
    }

private:
    struct Prefixo
    {
        std::string_view prefixo;
        const char *uri;
        // The number of elements open when the declaring tag was met, so soltaPrefixos can drop
        // the declaration when that element closes.
        int nivel;
    };

    std::string_view d;
    std::size_t p = 0;
    Construtor &m_c;
    detail::Nomes &m_nomes;
    // A deque because the elements and prefixes hold pointers into its strings: adding at the end
    // of a deque leaves the strings already there where they are, which a vector would not do for
    // short ones.
    std::deque<std::string> &m_uris;
    std::vector<Prefixo> m_prefixos;
    // The names as written, prefix included, as views of the document. An end tag must repeat the
    // name in this form, while the tree holds just the local name.
    std::vector<std::string_view> m_abertos;
    // The attributes of the tag being read, kept until it ends: a namespace declared by a later
    // attribute already applies to the element itself, so nothing can be built before all of them
    // are known.
    std::vector<std::pair<std::string_view, std::string_view>> m_atributos;
    // Where the ':' of the name nomeXml read last stands, npos when it has none.
    std::size_t m_doisPontos = std::string_view::npos;

    // A note repeats its structure item after item: the name that followed each name last
    // is taken without a look-up in the table when the text is that name again.
    struct Seguinte
    {
        const unsigned char *depoisDe = nullptr;
        const unsigned char *nome = nullptr;
        std::size_t tamanho = 0;
    };
    // A fixed number of places with no list behind them: two names that fall on one place simply
    // overwrite each other, which costs a look-up in the table and no more.
    std::array<Seguinte, 128> m_seguintes{};
    const unsigned char *m_ultimoNome = nullptr;

    static std::size_t lugarDoSeguinte(const unsigned char *nome)
    {
        // Names are objects in memory, so the lowest bits of their addresses say little; they are
        // shifted out, and two ranges of the address are mixed. The mask keeps the result from 0
        // to 127, the range of m_seguintes.
        const auto a = reinterpret_cast<std::uintptr_t>(nome);
        return ((a >> 5) ^ (a >> 12)) & 127;
    }

    // The document's copy of an element's local name; null when the table is full.
    const unsigned char *nomeInterno(std::string_view local)
    {
        Seguinte &s = m_seguintes[lugarDoSeguinte(m_ultimoNome)];
        const unsigned char *interno = nullptr;
        // The test of s.nome is needed for the first element: m_ultimoNome is then null and equals
        // depoisDe of an unused place. The characters are compared as well, because a name may be
        // followed by a different one this time.
        if (s.depoisDe == m_ultimoNome && s.nome && s.tamanho == local.size()
            && mesmosBytes(reinterpret_cast<const char *>(s.nome), local.data(), local.size())) {
            interno = s.nome;
        } else {
            // Eight bytes may be read from the name on: it is followed by more of the document.
            const auto legiveis = static_cast<std::size_t>(d.data() + d.size() - local.data());
            // The flag tells Nomes whether it may read eight bytes at once even from a shorter
            // name. It is false for a name within the last seven bytes of the document, where such
            // a read would pass the end.
            interno = m_nomes.interna(local, legiveis >= 8);
            if (!interno)
                return nullptr;
            s = {m_ultimoNome, interno, local.size()};
        }
        m_ultimoNome = interno;
        return interno;
    }

    static bool branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool comeca(std::string_view t) const
    {
        // Compares the length left first, so the memcmp stays inside the document.
        return p <= d.size() && d.size() - p >= t.size()
               && std::memcmp(d.data() + p, t.data(), t.size()) == 0;
    }
    void pulaBrancos()
    {
        while (p < d.size() && branco(d[p]))
            ++p;
    }

    // No control character but tab and line ends, and UTF-8 that holds characters of XML.
    bool caracteresValidos() const
    {
        const auto *u = reinterpret_cast<const unsigned char *>(d.data());
        const std::size_t n = d.size();
        for (std::size_t i = 0; i < n;) {
#if defined(__SSE2__)
            // Sixteen plain characters at a time: as signed bytes, one under 0x20 or over
            // 0x7F is less than 0x20.
            if (i + 16 <= n) {
                // Read as signed bytes, control characters are 0 to 31 and bytes from 0x80 on are
                // negative, so both are less than 0x20. A block with one of them falls through to
                // the slower steps, which look at the byte itself.
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
                if (_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20))) == 0) {
                    i += 16;
                    continue;
                }
            }
#endif
            // Eight plain characters at a time: no byte under 0x20 nor over 0x7F.
            if (i + 8 <= n) {
                // Taking 0x20 from a byte under it sets its high bit (0x09 gives 0xE9), and a byte
                // of 0x80 or more has the bit in w already. If no high bit is set, all eight are
                // plain characters.
                std::uint64_t w;
                std::memcpy(&w, u + i, 8);
                constexpr std::uint64_t uns = 0x0101010101010101ull;
                if (((w - uns * 0x20) | w) & (uns * 0x80)) {
                    // some byte to look at closely
                } else {
                    i += 8;
                    continue;
                }
            }
            const unsigned char c = u[i];
            if (c >= 0x20 && c < 0x80) {
                ++i;
                continue;
            }
            if (c < 0x20) {
                if (c != '\t' && c != '\n' && c != '\r')
                    return false;
                ++i;
                continue;
            }
            int resto = 0;
            std::uint32_t cp = 0;
            // The first byte tells how many follow. 0xC0 and 0xC1 are left out because they could
            // only write a character under 0x80 in two bytes, which UTF-8 forbids, and 0xF5 and
            // above would lie beyond the last code point. "ç" is C3 A7: 3 shifted by six bits plus
            // 0x27 gives 0xE7.
            if (c >= 0xC2 && c <= 0xDF) {
                resto = 1;
                cp = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                resto = 2;
                cp = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                resto = 3;
                cp = c & 0x07;
            } else {
                return false;
            }
            // A sequence cut off by the end of the text is refused before its missing bytes are
            // read.
            if (i + static_cast<std::size_t>(resto) >= n)
                return false;
            for (int k = 1; k <= resto; ++k) {
                const unsigned char b = u[i + static_cast<std::size_t>(k)];
                if ((b & 0xC0) != 0x80)
                    return false;
                cp = (cp << 6) | (b & 0x3F);
            }
            // Refuses characters written longer than needed, the surrogates, the two code points
            // at 0xFFFE and 0xFFFF that XML does not allow, and anything above 0x10FFFF. Two-byte
            // sequences need no test here, as starting from 0xC2 already gives at least 0x80.
            if ((resto == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp >= 0xFFFE))
                || (resto == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
                return false;
            i += static_cast<std::size_t>(resto) + 1;
        }
        return true;
    }

    // For characters written as numbers, such as &#1; in a text: their digits pass
    // caracteresValidos as plain ASCII, so the code point has to be checked when it is decoded.
    static bool caracterXml(unsigned long c)
    {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
               || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    }

    // version 1.0, then an optional UTF-8 encoding and standalone, in that order.
    bool declaracao()
    {
        // Starts right after "<?xml". The caller has already seen that a blank follows.
        p = 5;
        const std::string_view nomes[] = {"version", "encoding", "standalone"};
        int proximo = 0;
        for (;;) {
            // If no blank was skipped, the attributes touch each other, which XML does not allow.
            // The closing "?>" is tested before this, because it may follow the last value
            // directly.
            const std::size_t antes = p;
            pulaBrancos();
            if (comeca("?>")) {
                p += 2;
                return proximo > 0;
            }
            if (p == antes)
                return false;
            const std::string_view nome = nomeXml();
            int qual = -1;
            // Searching from proximo on is what enforces the order and refuses repeats: after
            // encoding, proximo is 2, so a second encoding or a late version finds nothing. The
            // test below also makes version the first one.
            for (int k = proximo; k < 3; ++k) {
                if (nome == nomes[k])
                    qual = k;
            }
            if (qual < 0 || (proximo == 0 && qual != 0))
                return false;
            proximo = qual + 1;
            std::string_view valor;
            if (!igualEValor(valor))
                return false;
            if (qual == 0 && valor != "1.0")
                return false;
            if (qual == 1) {
                std::string e(valor);
                for (char &c : e)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (e != "utf-8")
                    return false;
            }
            if (qual == 2 && valor != "yes" && valor != "no")
                return false;
        }
    }

    // Reads '=' and a quoted value, with blanks allowed around the sign, and leaves p after the
    // closing quote. valor is a view of the document, which is possible because values containing
    // references, tabs or line ends are turned away.
    bool igualEValor(std::string_view &valor)
    {
        pulaBrancos();
        if (p >= d.size() || d[p] != '=')
            return false;
        ++p;
        pulaBrancos();
        if (p >= d.size() || (d[p] != '"' && d[p] != '\''))
            return false;
        // The quote that opened the value is the one that closes it; the other kind may stand
        // inside.
        const char aspa = d[p++];
        // Values that would need normalising go to the full parser.
        for (std::size_t fim = p; fim < d.size(); ++fim) {
            const char c = d[fim];
            if (c == aspa) {
                valor = d.substr(p, fim - p);
                p = fim + 1;
                return true;
            }
            if (c == '<' || c == '&' || c == '\t' || c == '\n' || c == '\r')
                return false;
        }
        return false;
    }

    // A name of ASCII letters, digits, '_', '-', '.', with at most one ':' inside.
    // What a character may be in a name: 1 a first character, 2 one after it, 0 neither.
    static constexpr std::array<std::uint8_t, 256> classes = [] {
        // A table of 256 entries made while compiling, so the test of a character is one read.
        // Bytes from 0x80 on stay 0, and nomeXml uses that to hand names with accented letters to
        // the full parser.
        std::array<std::uint8_t, 256> t{};
        for (int c = 'a'; c <= 'z'; ++c)
            t[static_cast<std::size_t>(c)] = 1;
        for (int c = 'A'; c <= 'Z'; ++c)
            t[static_cast<std::size_t>(c)] = 1;
        t['_'] = 1;
        for (int c = '0'; c <= '9'; ++c)
            t[static_cast<std::size_t>(c)] = 2;
        t['-'] = t['.'] = 2;
        return t;
    }();
    static std::uint8_t classe(char c)
    {
        return classes[static_cast<unsigned char>(c)];
    }

    // Reads a name at p and moves p behind it; an empty view means there is none this pass can
    // take. It also sets m_doisPontos, counted from the start of the name, so a caller that needs
    // the prefix must save it before reading the next name.
    std::string_view nomeXml()
    {
        const std::size_t inicio = p;
        if (p >= d.size() || classe(d[p]) != 1)
            return {};
        m_doisPontos = std::string_view::npos;
        while (p < d.size()) {
            const char c = d[p];
            if (classe(c) != 0) {
                ++p;
            } else if (c == ':' && m_doisPontos == std::string_view::npos && p + 1 < d.size()
                       && classe(d[p + 1]) == 1) {
                // Accepted once, and only when a character that can start a name follows. A second
                // ':' ends the name, and the caller then fails on it, as it is neither a blank nor
                // a tag end.
                m_doisPontos = p - inicio;
                ++p;
            } else {
                break;
            }
        }
        // The name goes on with a letter outside ASCII. Returning the part read so far would give
        // a wrong name, so the whole is given up.
        if (p < d.size() && static_cast<unsigned char>(d[p]) >= 0x80)
            return {};
        return d.substr(inicio, p - inicio);
    }

    bool comentario()
    {
        // The search starts behind "<!--", so these two dashes cannot serve as the end. XML does
        // not allow "--" inside a comment, so the first pair found must be followed by '>'.
        const std::size_t fim = d.find("--", p + 4);
        if (fim == std::string_view::npos || d.substr(fim, 3) != "-->")
            return false;
        p = fim + 3;
        return true;
    }

    const char *uriDe(std::string_view prefixo) const
    {
        // Goes from the newest declaration back, so an inner one hides an outer one with the same
        // prefix. A null uri in the list is xmlns="", which takes elements out of a default
        // namespace and reads as "".
        for (auto i = m_prefixos.rbegin(); i != m_prefixos.rend(); ++i) {
            if (i->prefixo.size() == prefixo.size()
                && mesmosBytes(i->prefixo.data(), prefixo.data(), prefixo.size()))
                return i->uri ? i->uri : "";
        }
        // Without a declaration an element with no prefix is in no namespace, "". A prefix nobody
        // declared gives null, on which abertura gives up.
        return prefixo.empty() ? "" : nullptr;
    }

    // A start tag at p; false for anything the full parser should see.
    bool abertura(bool &vazio)
    {
        ++p;
        const std::string_view nome = nomeXml();
        if (nome.empty())
            return false;
        // Saved now because reading the attribute names below overwrites m_doisPontos.
        const std::size_t doisPontos = m_doisPontos;
        m_atributos.clear();
        // Taken before this element joins m_abertos: 0 for the root, 1 for its children. After an
        // element closes, the size of m_abertos is again this number, which is what soltaPrefixos
        // is given.
        const int nivel = static_cast<int>(m_abertos.size());
        for (;;) {
            const std::size_t antes = p;
            pulaBrancos();
            if (p >= d.size())
                return false;
            if (d[p] == '>') {
                ++p;
                vazio = false;
                break;
            }
            if (comeca("/>")) {
                p += 2;
                vazio = true;
                break;
            }
            if (p == antes)
                return false;
            const std::string_view atributo = nomeXml();
            std::string_view valor;
            if (atributo.empty() || !igualEValor(valor))
                return false;
            // XML forbids the same attribute twice in one tag. Comparing each new name with the
            // earlier ones is enough, as tags in a note have few attributes.
            for (const auto &[n, v] : m_atributos) {
                if (n == atributo)
                    return false;
            }
            m_atributos.emplace_back(atributo, valor);
        }
        // Counts the attributes that belong in the tree, as opposed to namespace declarations.
        // When it stays 0 the second loop over the attributes is skipped.
        std::size_t proprios = 0;
        for (const auto &[n, v] : m_atributos) {
            const bool prefixado = n.find(':') != std::string_view::npos;
            if (n.front() != 'x' && !prefixado) {
                ++proprios;
            } else if (n == "xmlns") {
                // The declarations are recorded before uriDe is asked about the element's own
                // prefix, since a tag may use a prefix that it declares itself.
                m_prefixos.push_back({{}, v.empty() ? nullptr : guarda(v), nivel});
            } else if (n.starts_with("xmlns:")) {
                const std::string_view prefixo = n.substr(6);
                // These forms are errors or have special rules in XML namespaces. The same goes
                // for the branch below: an attribute with a prefix, or one starting with "xml", is
                // left to the full parser.
                if (v.empty() || prefixo == "xml" || prefixo == "xmlns")
                    return false;
                m_prefixos.push_back({prefixo, guarda(v), nivel});
            } else if (prefixado || n.starts_with("xml")) {
                return false;
            } else {
                ++proprios;
            }
        }
        const std::string_view prefixo = doisPontos == std::string_view::npos
                                             ? std::string_view()
                                             : nome.substr(0, doisPontos);
        const std::string_view local = doisPontos == std::string_view::npos
                                           ? nome
                                           : nome.substr(doisPontos + 1);
        const char *uri = uriDe(prefixo);
        const unsigned char *interno = nomeInterno(local);
        // Three reasons to give up: a prefix without a declaration, a full name table, or more
        // than 200 elements already open. Nothing has been added to the tree for this element yet,
        // though what came before it has, and ler clears that.
        if (!uri || !interno || m_abertos.size() > 200)
            return false;
        m_c.abre(interno, uri);
        if (proprios) {
            for (const auto &[n, v] : m_atributos) {
                // Any other name starting with "xml" was refused in the loop above, so this skips
                // exactly the namespace declarations.
                if (n.starts_with("xmlns"))
                    continue;
                const unsigned char *a = m_nomes.interna(n);
                if (!a)
                    return false;
                m_c.atributo(a, std::string(v));
            }
        }
        // An element written as <a/> gets no end tag, so it is closed here and its own
        // declarations are dropped at once. It never joins m_abertos, which is how elemento comes
        // to finish at once for an empty root.
        if (vazio) {
            m_c.fecha();
            soltaPrefixos(nivel);
        } else {
            m_abertos.push_back(nome);
        }
        return true;
    }

    // Keeps one copy of each namespace, zero-terminated as Elemento needs it, which a view of the
    // document is not. A note uses few of them, so a walk through the list will do.
    const char *guarda(std::string_view uri)
    {
        for (const std::string &u : m_uris) {
            if (u == uri)
                return u.c_str();
        }
        return m_uris.emplace_back(uri).c_str();
    }

    void soltaPrefixos(int nivel)
    {
        while (!m_prefixos.empty() && m_prefixos.back().nivel >= nivel)
            m_prefixos.pop_back();
    }

    // Text up to the next markup; line ends as the language reads them.
    bool texto(std::string_view t)
    {
        // XML reads both CR LF and a lone CR as one LF. "a\r\nb" is passed on as "a", "\n" and
        // "b", and the builder joins them into "a\nb" in its own buffer.
        std::size_t de = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            if (c == '\r') {
                m_c.acrescenta(t.data() + de, i - de);
                m_c.acrescenta("\n", 1);
                if (i + 1 < t.size() && t[i + 1] == '\n')
                    ++i;
                de = i + 1;
            }
        }
        m_c.acrescenta(t.data() + de, t.size() - de);
        return true;
    }

    bool entidade()
    {
        const std::size_t fim = d.find(';', p);
        // A ';' further than 12 bytes away does not belong to a reference this pass knows; the
        // longest needed, such as &#1114111;, is shorter. Giving up here also keeps a stray '&'
        // from pairing with some later ';'.
        if (fim == std::string_view::npos || fim - p > 12)
            return false;
        const std::string_view ref = d.substr(p + 1, fim - p - 1);
        p = fim + 1;
        static constexpr std::pair<std::string_view, char> nomes[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto &[n, c] : nomes) {
            if (ref == n) {
                // c lives in the table and not in the document, so acrescenta copies it and moves
                // any text before it along.
                m_c.acrescenta(&c, 1);
                return true;
            }
        }
        if (ref.size() < 2 || ref.front() != '#')
            return false;
        // XML accepts just the small x here. For "&#XE7;" the digits are read as decimal, fail on
        // the 'X' and the reference is refused.
        const bool hexa = ref[1] == 'x';
        const std::string_view digitos = ref.substr(hexa ? 2 : 1);
        unsigned long codigo = 0;
        const auto r = std::from_chars(digitos.data(), digitos.data() + digitos.size(), codigo,
                                       hexa ? 16 : 10);
        // The end pointer must be the end of the digits, so "&#12a;" is not taken for 12.
        // from_chars also reports a number too large for codigo.
        if (digitos.empty() || r.ec != std::errc() || r.ptr != digitos.data() + digitos.size()
            || !caracterXml(codigo))
            return false;
        xmlChar utf8[8] = {};
        const int n = xmlCopyCharMultiByte(utf8, static_cast<int>(codigo));
        if (n <= 0)
            return false;
        m_c.acrescenta(reinterpret_cast<const char *>(utf8), static_cast<std::size_t>(n));
        return true;
    }

    // The first '<', '&', ']' or CR at or after i (the size when none): what ends a run of
    // text or must be looked at inside one.
    std::size_t marcante(std::size_t i) const
    {
        const char *s = d.data();
        const std::size_t n = d.size();
#if defined(__SSE2__)
        const __m128i menor = _mm_set1_epi8('<');
        const __m128i e = _mm_set1_epi8('&');
        const __m128i colchete = _mm_set1_epi8(']');
        const __m128i cr = _mm_set1_epi8('\r');
        // Stops while sixteen bytes are still left, so the load does not pass the end of the text;
        // the loop after it looks at the rest one by one.
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            const __m128i achados = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, menor), _mm_cmpeq_epi8(v, e)),
                _mm_or_si128(_mm_cmpeq_epi8(v, colchete), _mm_cmpeq_epi8(v, cr)));
            // The mask has one bit for each byte, the lowest for the first, so counting its
            // trailing zeros gives the offset of the first match in the block: a mask of binary
            // 1000 means i + 3.
            if (const int m = _mm_movemask_epi8(achados))
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
        }
#endif
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '<' || c == '&' || c == ']' || c == '\r')
                return i;
        }
        return n;
    }

    // The root element and all inside it.
    bool elemento()
    {
        // Walks the element with a loop and the m_abertos stack instead of calling itself, so deep
        // nesting does not use up the call stack. Each round takes one run of text and the markup
        // that ends it.
        bool vazio = false;
        if (!abertura(vazio))
            return false;
        while (!m_abertos.empty()) {
            std::size_t menor = p;
            bool linha = false;
            for (;;) {
                // A ']' or a CR does not end the text, so the search goes on behind it. '<' and
                // '&' do, as does the end of the document, which inside an open element means that
                // the text is cut short.
                menor = marcante(menor);
                if (menor >= d.size() || d[menor] == '<' || d[menor] == '&')
                    break;
                // XML forbids "]]>" in plain text; a lone ']' is allowed.
                if (d[menor] == ']' && d.substr(menor, 3) == "]]>")
                    return false;
                // Remembered so that the slower walk over line ends is made only for a run that
                // has a CR. Other runs go to the builder in one piece and can stay in the
                // document.
                linha |= d[menor] == '\r';
                ++menor;
            }
            if (menor >= d.size())
                return false;
            // Most tags meet with no text between them.
            if (linha)
                texto(d.substr(p, menor - p));
            else if (menor > p)
                m_c.acrescenta(d.data() + p, menor - p);
            p = menor;
            const char seguinte = p + 1 < d.size() ? d[p + 1] : '\0';
            if (d[p] == '&') {
                if (!entidade())
                    return false;
            } else if (seguinte == '/') {
                p += 2;
                // The name must be the open element's, whole.
                const std::string_view aberto = m_abertos.back();
                // Three tests: there is at least one byte after the name, the bytes are the same,
                // and the byte behind them does not go on with the name. Without the last,
                // </prodX> would close <prod>.
                if (d.size() - p <= aberto.size()
                    || !mesmosBytes(d.data() + p, aberto.data(), aberto.size())
                    || classe(d[p + aberto.size()]) != 0 || d[p + aberto.size()] == ':')
                    return false;
                p += aberto.size();
                pulaBrancos();
                if (p >= d.size() || d[p] != '>')
                    return false;
                ++p;
                m_abertos.pop_back();
                m_c.fecha();
                // The element just closed is already off the stack, so its size is the level the
                // element was opened at, and the prefixes it declared go with it.
                soltaPrefixos(static_cast<int>(m_abertos.size()));
            } else if (seguinte != '!' && seguinte != '?') {
                if (!abertura(vazio))
                    return false;
            } else if (comeca("<!--")) {
                if (!comentario())
                    return false;
            } else if (comeca("<![CDATA[")) {
                // The text starts nine bytes on, after "<![CDATA[". It goes through texto because
                // line ends are read the same way in it, while '&' and '<' stay as they are.
                const std::size_t fim = d.find("]]>", p + 9);
                if (fim == std::string_view::npos)
                    return false;
                texto(d.substr(p + 9, fim - p - 9));
                p = fim + 3;
            } else {
                return false;
            }
        }
        return true;
    }
};

struct LiberaParser
{
    // The document is freed first, as myDoc can no longer be reached once the context is gone.
    void operator()(xmlParserCtxt *c) const
    {
        // A DOCTYPE with no handler of ours makes the parser keep a document of its own for
        // the entities it declares, which freeing the context leaves behind.
        if (c->myDoc)
            xmlFreeDoc(c->myDoc);
        xmlFreeParserCtxt(c);
    }
};

} // namespace

namespace detail {

// The tag parameters of the reader methods are of this type, so a literal such as "xNome" is
// turned into text, length, id and limit while compiling. At run time nothing is looked up in
// nomesDosCampos or limites.
consteval NomeDeCampo::NomeDeCampo(const char *nome)
    : texto(nome)
    , tamanho(static_cast<std::uint16_t>(std::char_traits<char>::length(nome)))
    , id(lugarDoNome(nome))
    , limite(static_cast<std::uint32_t>(tamanhoMaximo(nome)))
{
}

// The size must be a power of two: interna and procura find a place with hash & (size - 1). With
// 1024 places the table takes 512 names before interna answers null.
Nomes::Nomes()
    : m_tabela(1024)
{
}

// Packs the first eight bytes of the name into a number, with zeros behind a shorter one. The ways
// of doing it must agree, because interna may use the fast read while procura uses the loop: both
// put the first character in the lowest byte, on a little-endian machine.
std::uint64_t Nomes::cabeca(std::string_view nome, bool oitoLegiveis)
{
    std::uint64_t w = 0;
    if (nome.size() >= 8) {
        std::memcpy(&w, nome.data(), 8);
        return w;
    }
    if (oitoLegiveis) {
        std::memcpy(&w, nome.data(), 8);
        // Blanks out the bytes read beyond the name: for "CST" the mask is 2 to the 24th minus 1,
        // which keeps three bytes. The size is under 8 here, so the shift stays below 64.
        return w & ((std::uint64_t(1) << (8 * nome.size())) - 1);
    }
    for (std::size_t k = 0; k < nome.size(); ++k)
        w |= std::uint64_t(static_cast<unsigned char>(nome[k])) << (8 * k);
    return w;
}

std::uint32_t Nomes::hash(std::string_view nome, std::uint64_t cabeca)
{
    // Most names are eight characters or fewer: their first word and length are the name.
    std::uint64_t h = (cabeca ^ (nome.size() * 0xFF51AFD7ED558CCDull)) * 0x9E3779B97F4A7C15ull;
    if (nome.size() > 8) {
        // The last eight bytes, which overlap the first for names of up to fifteen. In a name over
        // sixteen the middle does not enter the hash; igual compares the whole name, so two such
        // names can share a hash and still be kept apart.
        std::uint64_t cauda;
        std::memcpy(&cauda, nome.data() + nome.size() - 8, 8);
        h = (h ^ cauda) * 0xC4CEB9FE1A85EC53ull;
    }
    return static_cast<std::uint32_t>(h >> 32) | 1u; // never 0, which marks a free place
}

bool Nomes::igual(const Entrada &e, std::string_view nome, std::uint64_t cabeca)
{
    // Up to eight characters, length and first word together are the name, so no other memory is
    // touched. Longer names are compared in full.
    return e.tamanho == nome.size() && e.cabeca == cabeca
           && (nome.size() <= 8 || mesmosBytes(e.nome->data(), nome.data(), nome.size()));
}

// Returns the one address for this name, adding it when it is new. Places are tried one after
// another from the hash on until the name or a free place turns up. The search ends because half
// the table stays free. The name is copied, so the result does not depend on the document.
const unsigned char *Nomes::interna(std::string_view nome, bool oitoLegiveis)
{
    const std::uint64_t c = cabeca(nome, oitoLegiveis);
    const std::uint32_t h = hash(nome, c);
    const std::size_t mascara = m_tabela.size() - 1;
    for (std::size_t i = h & mascara;; i = (i + 1) & mascara) {
        Entrada &e = m_tabela[i];
        if (e.hash == 0) {
            // Half full is full: a document of that many names goes to the full parser.
            if (m_nomes.size() >= m_tabela.size() / 2)
                return nullptr;
            e.hash = h;
            e.tamanho = nome.size();
            e.cabeca = c;
            e.nome = &m_nomes.emplace_back(nome);
            return reinterpret_cast<const unsigned char *>(e.nome->c_str());
        }
        if (e.hash == h && igual(e, nome, c))
            return reinterpret_cast<const unsigned char *>(e.nome->c_str());
    }
}

// As interna, but a name that is absent gives null and is not added. Looking for optional fields
// therefore does not fill the table.
const unsigned char *Nomes::procura(std::string_view nome) const
{
    const std::uint64_t c = cabeca(nome, false);
    const std::uint32_t h = hash(nome, c);
    const std::size_t mascara = m_tabela.size() - 1;
    for (std::size_t i = h & mascara;; i = (i + 1) & mascara) {
        const Entrada &e = m_tabela[i];
        if (e.hash == 0)
            return nullptr;
        if (e.hash == h && igual(e, nome, c))
            return reinterpret_cast<const unsigned char *>(e.nome->c_str());
    }
}

void Nomes::limpa()
{
    // An unused table is clean already, and skipping it saves writing over its 1024 places.
    // Otherwise both are emptied together, since the entries point at the names.
    if (m_nomes.empty())
        return;
    std::fill(m_tabela.begin(), m_tabela.end(), Entrada{});
    m_nomes.clear();
}

} // namespace detail

TNFeR::TNFeR(document::TNFe &AOwner)
    : NFe(AOwner)
{
}

// Gives the address the current tree uses for a name, or null when no element has it; achar
// answers null at once for such a name, without a search. Which table is asked depends on which
// pass built the tree, as addresses from one mean nothing in the other.
const unsigned char *TNFeR::interno(std::string_view tag) const
{
    // Element names are held once in the document's table: a name it lacks is in no
    // element, and one it has is compared by its address.
    if (tag.empty() || tag.size() > 255)
        return nullptr;
    if (m_usaProprios)
        return m_proprios.procura(tag);
    if (!m_nomes)
        return nullptr;
    return xmlDictExists(m_nomes, reinterpret_cast<const xmlChar *>(tag.data()),
                         static_cast<int>(tag.size()));
}

// Keeps the answer of interno for each field name during one read. A place belongs to this read
// when its geracao equals m_geracao, so starting a new read makes all of them stale without
// touching them. A null answer is kept too, so an absent field costs one look-up in the read.
[[gnu::always_inline]] inline const unsigned char *TNFeR::internoDoCampo(
    detail::NomeDeCampo tag) const
{
    NomeGuardado &g = m_guardados[tag.id];
    if (g.geracao != m_geracao) {
        g.geracao = m_geracao;
        g.nome = interno(std::string_view(tag.texto, tag.tamanho));
    }
    return g.nome;
}

// Finds the item-th element of that name inside grupo, at any depth, counting from 1 in document
// order. grupo itself is not looked at. Because depth does not count, a field inside a nested
// group answers for the outer one when it comes first; the readers use this on purpose for groups
// such as ICMS.
TNFeR::No *TNFeR::achar(No *grupo, const unsigned char *nome, int item) const
{
    if (!grupo || !nome)
        return nullptr;
    // Depth first is document order, the order the tree is held in: the elements inside the
    // group are the run after it, and their names are searched along m_ordem.
    const Elemento *base = m_elementos.data();
    const unsigned char *const *nomes = m_ordem.data();
    // Bounds the search to the group: elements from fim on lie outside it, so a field missing here
    // is not picked up from the next group.
    const auto ate = static_cast<std::size_t>(grupo->fim);
    for (auto i = static_cast<std::size_t>(grupo - base) + 1; i < ate; ++i) {
        // item goes down only when the name matches, so with item = 3 the first two matches pass
        // and the third is returned.
        if (nomes[i] == nome && --item == 0)
            return base + i;
    }
    return nullptr;
}

TNFeR::No *TNFeR::primeiroFilho(No *no) const
{
    // The first child, if there is one, comes right after its parent. An element whose fim is the
    // very next index has none.
    const auto i = static_cast<std::size_t>(no - m_elementos.data()) + 1;
    return static_cast<std::int32_t>(i) < no->fim ? &m_elementos[i] : nullptr;
}

TNFeR::No *TNFeR::proximo(No *no) const
{
    return no->proximo < 0 ? nullptr : &m_elementos[static_cast<std::size_t>(no->proximo)];
}

TNFeR::No *TNFeR::pai(No *no) const
{
    return no->pai < 0 ? nullptr : &m_elementos[static_cast<std::size_t>(no->pai)];
}

// A view into the document or into m_textos, by the flag in textoDe, which has to be masked off
// before the offset is used. It must not be kept after ler, which empties both.
[[gnu::always_inline]] inline std::string_view TNFeR::textoDe(No *no) const
{
    if (no->textoDe & Elemento::kNoDocumento) {
        const std::uint32_t de = no->textoDe & ~Elemento::kNoDocumento;
        return m_documento.substr(de, no->textoAte - de);
    }
    return std::string_view(m_textos).substr(no->textoDe, no->textoAte - no->textoDe);
}

std::string TNFeR::atributoDe(No *no, const char *nome) const
{
    // Names are compared by their characters, with regard to case. A missing element and a missing
    // attribute both give an empty string, so callers that need the attribute must test for that.
    if (!no)
        return {};
    for (const detail::Atributo &a :
         std::span(m_atributos).subspan(no->atributos, no->nAtributos)) {
        if (std::strcmp(reinterpret_cast<const char *>(a.nome), nome) == 0)
            return a.valor;
    }
    return {};
}

// Makes the item-th group called tag current, searching inside the group last cut at nivel - 1.
// When found it becomes m_grupo, which the field methods read, and m_nivel[nivel], where the next
// level is searched. When absent m_grupo is null, so fields read as empty, and m_nivel[nivel]
// keeps what it had.
const std::string &TNFeR::extrai(int nivel, detail::NomeDeCampo tag, std::string_view, int item)
{
    // Callers only test the result for emptiness.
    static const std::string presente = "<>";
    static const std::string ausente;
    const unsigned char *nome = internoDoCampo(tag);
    No *no = nullptr;
    if (nivel == 1 && nome && m_nivel[0]) {
        // The groups of infNFe are its children: found there without a walk through the items.
        int restam = item;
        for (No *filho = primeiroFilho(m_nivel[0]); filho && !no; filho = proximo(filho)) {
            if (filho->name == nome && --restam == 0)
                no = filho;
        }
    }
    if (!no && nivel >= 1 && nivel <= 10)
        no = achar(m_nivel[nivel - 1], nome, item);
    m_grupo = no;
    if (!no)
        return ausente;
    m_nivel[nivel] = no;
    return presente;
}

[[gnu::always_inline]] inline TNFeR::No *TNFeR::campoDoGrupo(detail::NomeDeCampo tag) const
{
    // A group that is its own field (NVE, nLacre) reads as itself.
    const unsigned char *n = internoDoCampo(tag);
    if (m_grupo && n && m_grupo->name == n)
        return m_grupo;
    return achar(m_grupo, n);
}

bool TNFeR::conteudo(detail::NomeDeCampo tag, std::string &saida) const
{
    No *no = campoDoGrupo(tag);
    if (!no) {
        saida.clear();
        return false;
    }
    saida.assign(aparar(textoDe(no)));
    return true;
}

// The trimmed text of a field without a copy. An absent field and an empty one look the same;
// conteudo and existe tell them apart.
[[gnu::always_inline]] inline std::string_view TNFeR::vista(detail::NomeDeCampo tag) const
{
    No *no = campoDoGrupo(tag);
    return no ? aparar(textoDe(no)) : std::string_view();
}

std::string_view TNFeR::textoMedido(detail::NomeDeCampo tag) const
{
    const std::string_view t = vista(tag);
    // Only a text longer in bytes than its limit can be longer in characters, and no limit
    // is under six.
    if (t.size() <= 6)
        return t;
    const std::size_t limite = tag.limite;
    // The byte count is compared first since it is at hand, and characters are counted only when
    // it is over. A name of sixty "ç" has 120 bytes but 60 characters, so it passes the 60 of
    // xNome.
    if (t.size() > limite && detail::tamanhoUtf8(t) > static_cast<int>(limite))
        throw kd::Error("Elemento <" + std::string(tag.texto) + "> com "
                        + std::to_string(detail::tamanhoUtf8(t))
                        + " caracteres; o leiaute admite até " + std::to_string(limite));
    return t;
}

bool TNFeR::existe(detail::NomeDeCampo tag) const
{
    return campoDoGrupo(tag) != nullptr;
}

// For dates and times, which TLeitor::Converter reads and checks; numbers and texts have their own
// shorter ways here.
TLeitorValor TNFeR::campo(TnfeTipoCampo tipo, detail::NomeDeCampo tag) const
{
    std::string t;
    conteudo(tag, t);
    return TLeitor::Converter(tipo, t, tag.texto);
}

std::string TNFeR::texto(detail::NomeDeCampo tag) const
{
    return std::string(textoMedido(tag));
}

std::string TNFeR::bruto(detail::NomeDeCampo tag) const
{
    return texto(tag);
}

// An absent field gives 0. Numbers beyond an int are refused by the limit and not cut down by the
// cast.
int TNFeR::inteiro(detail::NomeDeCampo tag) const
{
    const std::string_view t = vista(tag);
    return static_cast<int>(inteiroDoTexto(tag.texto, t, std::numeric_limits<int>::max()));
}

std::int64_t TNFeR::inteiroLongo(detail::NomeDeCampo tag) const
{
    return inteiroDoTexto(tag.texto, vista(tag), std::numeric_limits<std::int64_t>::max());
}

Decimal4 TNFeR::decimal(detail::NomeDeCampo tag) const
{
    const std::string_view t = vista(tag);
    // An absent or empty field is zero, not an error: many groups of a note leave out amounts that
    // do not apply.
    if (t.empty())
        return Decimal4();
    // Three steps, the quick one first: decimalCurto takes the common forms; anything else must
    // look like a plain decimal of at most 32 characters; Decimal4::parse then has the last word,
    // and a number it cannot hold is refused as well.
    if (const auto curto = decimalCurto(t))
        return *curto;
    if (t.size() > 32 || !numeroDecimal(t))
        valorInvalido(tag.texto, t);
    if (auto exato = Decimal4::parse(t))
        return *exato;
    valorInvalido(tag.texto, t);
}

// For numbers that may carry more than the four decimals of Decimal4, such as unit prices. The
// text is checked first, because from_chars alone would accept an exponent or stop early at a
// strange character.
double TNFeR::real(detail::NomeDeCampo tag) const
{
    const std::string_view t = vista(tag);
    if (t.empty())
        return 0;
    double v = 0;
    if (t.size() > 32 || !numeroDecimal(t)
        || std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc())
        valorInvalido(tag.texto, t);
    return v;
}

DateTime TNFeR::data(detail::NomeDeCampo tag) const
{
    return campo(T::tcDat, tag).AsDateTime();
}

DateTime TNFeR::dataHora(detail::NomeDeCampo tag) const
{
    return campo(T::tcDatHor, tag).AsDateTime();
}

std::string TNFeR::cnpjCpf() const
{
    // CNPJ is tried first and CPF only when it is absent or empty. Both are searched at any depth
    // of the current group.
    std::string r = texto("CNPJ");
    if (r.empty())
        r = texto("CPF");
    return r;
}

std::string TNFeR::atributo(const char *nome) const
{
    return atributoDe(m_grupo, nome);
}

TNFeR::CodigoGuardado &TNFeR::codigoGuardado(std::uintptr_t conversao, std::uint32_t chave) const
{
    // Each pair of conversion and key has one place, and a later pair may take it over. The shift
    // by 58 leaves the top six bits, 0 to 63; the mask then fits them to the array, whose size
    // must be a power of two.
    const std::uint64_t h = ((conversao >> 4) ^ (std::uint64_t(chave) << 20))
                            * 0x9E3779B97F4A7C15ull;
    return m_codigos[(h >> 58) & (m_codigos.size() - 1)];
}

template<typename E>
E TNFeR::codigo(detail::NomeDeCampo tag, E (*conversao)(bool &, std::string_view)) const
{
    // Reads the text and turns it into an enumerated value through one of the StrTo functions.
    // What an absent or unknown text gives is decided by that function.
    const std::string_view t = textoMedido(tag);
    // A note repeats its codes item after item: each answer is kept for the read beside the
    // conversion and the text that gave it. The conversions are plain look-ups of the text.
    const auto funcao = reinterpret_cast<std::uintptr_t>(conversao);
    CodigoGuardado &g = codigoGuardado(funcao, tag.id);
    // The tag is not compared: two tags with the same conversion and the same text have the same
    // answer, so sharing a place does no harm. The read counter is compared because the kept text
    // belongs to that read.
    if (g.geracao == m_geracao && g.conversao == funcao && g.porNumero == false && g.texto == t)
        return static_cast<E>(g.valor);
    bool ok = false;
    const E valor = conversao(ok, t);
    g = {m_geracao, false, 0, funcao, t, static_cast<std::int64_t>(valor)};
    return valor;
}

template<typename E>
E TNFeR::codigoNumerico(int numero, E (*conversao)(bool &, std::string_view)) const
{
    const auto funcao = reinterpret_cast<std::uintptr_t>(conversao);
    // The high bit keeps these keys away from the ids of tags, which are small. Even if both met
    // in one place, porNumero tells a number's answer from a text's.
    CodigoGuardado &g = codigoGuardado(funcao, static_cast<std::uint32_t>(numero) ^ 0x80000000u);
    if (g.geracao == m_geracao && g.conversao == funcao && g.porNumero && g.numero == numero)
        return static_cast<E>(g.valor);
    bool ok = false;
    // Writing the number out again gives the conversion one form to know: a field with "01" is
    // read as 1 and looked up as "1". An absent field comes in as 0 and is looked up as "0".
    const E valor = conversao(ok, std::to_string(numero));
    g = {m_geracao, true, numero, funcao, {}, static_cast<std::int64_t>(valor)};
    return valor;
}

bool TNFeR::LerXml()
{
    return ler(Leitor.Arquivo);
}

// Reads the whole note: builds the tree, finds infNFe, checks its namespace, Id and version, and
// runs the group readers. Values go straight into NFe as they are read. arquivo is not copied, so
// it must stay unchanged until the call returns.
bool TNFeR::ler(std::string_view arquivo)
{
    m_documento = arquivo;
    // libxml2 takes the size as an int, so a larger text could not be passed on.
    if (arquivo.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw kd::Error("XML grande demais");
    // The tree's storage is kept by the thread from note to note: a note of many items
    // would otherwise take several megabytes fresh from the system each time.
    struct Rascunho
    {
        std::vector<detail::Elemento> elementos;
        std::vector<const unsigned char *> ordem;
        std::string textos;
        // Set while a reader has the storage. A second reader started on the same thread meanwhile
        // finds it set and works with its own vectors instead of taking the ones in use.
        bool emUso = false;
    };
    thread_local Rascunho rascunho;
    struct Emprestimo
    {
        Rascunho &r;
        TNFeR &leitor;
        bool tomado;
        Emprestimo(Rascunho &r, TNFeR &leitor)
            : r(r)
            , leitor(leitor)
            , tomado(!r.emUso)
        {
            if (tomado) {
                r.emUso = true;
                // Swapping hands over the memory without copying. The destructor swaps it back,
                // also when an exception leaves ler, so the next note on this thread finds the
                // storage again.
                leitor.m_elementos.swap(r.elementos);
                leitor.m_ordem.swap(r.ordem);
                leitor.m_textos.swap(r.textos);
            }
        }
        ~Emprestimo()
        {
            if (!tomado)
                return;
            leitor.m_elementos.clear();
            leitor.m_ordem.clear();
            leitor.m_textos.clear();
            leitor.m_elementos.swap(r.elementos);
            leitor.m_ordem.swap(r.ordem);
            leitor.m_textos.swap(r.textos);
            // Storage for more than 262144 elements is given back to the system, so one very large
            // note does not hold its memory for the life of the thread.
            if (r.elementos.capacity() > (std::size_t(1) << 18)) {
                r.elementos = {};
                r.ordem = {};
                r.textos = {};
            }
            r.emUso = false;
        }
    } emprestimo(rascunho, *this);
    m_elementos.clear();
    m_atributos.clear();
    m_textos.clear();
    m_uris.clear();
    m_nomes = nullptr;
    m_proprios.limpa();
    // Makes the names and codes kept from an earlier read invalid at once. Their addresses belong
    // to a table that has just been emptied or to a parser that is gone.
    ++m_geracao;
    // An element of a note takes some 15 bytes or more of text (a short name, its end tag
    // and a short value); the texts of the reader's own pass stay in the document.
    m_elementos.reserve(arquivo.size() / 12 + 8);
    m_ordem.reserve(arquivo.size() / 12 + 8);
    m_textos.reserve(arquivo.size() / 8 + 8);
    Construtor construtor{m_elementos, m_atributos, m_textos, m_ordem, arquivo, {}};
    construtor.pilha.reserve(16);
    std::unique_ptr<xmlParserCtxt, LiberaParser> parser;
    // The reader's own pass takes what notes are made of; anything else, errors included,
    // is read again by the full parser.
    m_usaProprios = LeituraDireta(arquivo, construtor, m_proprios, m_uris).ler();
    if (!m_usaProprios) {
        // The direct pass may have built part of the tree before it gave up. All of that goes, the
        // builder's stack and last text included, so the full parser starts from nothing.
        m_elementos.clear();
        m_ordem.clear();
        m_atributos.clear();
        m_textos.clear();
        construtor.pilha.clear();
        construtor.ultimoTexto = -1;
        // The parser's texts are its own buffers: they are copied.
        construtor.documento = {};
        // One pass of the parser builds the reader's own tree, with no node per blank or per
        // attribute and no text copied but once.
        parser.reset(xmlCreateMemoryParserCtxt(arquivo.data(), static_cast<int>(arquivo.size())));
        if (!parser)
            throw kd::Error("XML mal formado");
        xmlSAXHandler &sax = *parser->sax;
        // With the handlers cleared, the parser reports just the four events set below and builds
        // no tree of its own elements. The SAX2 mark is needed, as libxml2 calls the handlers with
        // namespaces only when it is there.
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &Construtor::inicio;
        sax.endElementNs = &Construtor::fim;
        sax.characters = &Construtor::texto;
        sax.cdataBlock = &Construtor::texto;
        parser->_private = &construtor;
        // No access to the network, and no messages printed by the library: errors are reported
        // through the exception below.
        xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        xmlParseDocument(parser.get());
        // The elements seen before an error are in the tree by now, so this test is what keeps
        // half a note from being read. The line and the reason come from the parser when it gives
        // them.
        if (!parser->wellFormed) {
            const xmlError *erro = xmlCtxtGetLastError(parser.get());
            std::string motivo = erro && erro->message ? detail::trim(erro->message) : "";
            throw kd::Error(
                "XML mal formado"
                + (erro ? " (linha " + std::to_string(erro->line) + ")" : std::string())
                + (motivo.empty() ? "" : ": " + motivo));
        }
        // The elements' names are in this dictionary, and interno searches it from now on. It
        // belongs to the parser, which lives to the end of ler.
        m_nomes = parser->dict;
    }
    construtor.fechaTudo();
    No *raiz = m_elementos.empty() ? nullptr : &m_elementos.front();
    // infNFe may be the root itself or lie inside NFe, with or without an envelope around it; in
    // the latter cases the first one in document order is taken.
    No *infNFe = raiz && mesmoNome(raiz, "infNFe") ? raiz : achar(raiz, interno("infNFe"));
    if (!infNFe)
        throw kd::Error("Não encontrei o atributo: Id");
    // infNFe and the NFe around it are in the NF-e's namespace, or in none.
    No *nfeEnvolta = pai(infNFe) && mesmoNome(pai(infNFe), "NFe") ? pai(infNFe) : nullptr;
    // Either entry may pass: nfeEnvolta is null when infNFe has no NFe as its parent, and an
    // element without a namespace has "". Only a different, non-empty namespace is refused.
    for (No *no : {nfeEnvolta, infNFe}) {
        const char *ns = no ? no->ns : "";
        if (*ns && std::strcmp(ns, NamespaceDaNFe) != 0)
            throw kd::Error("Elemento <" + std::string(nomeDe(no)) + "> no namespace '" + ns
                            + "'; o da NF-e é " + NamespaceDaNFe);
    }
    m_nivel[0] = infNFe;
    m_grupo = infNFe;

    const std::string id = atributoDe(infNFe, "Id");
    // An Id without a single digit is treated like a missing one. The value is stored as written,
    // with any letters before the number.
    if (detail::somenteNumeros(id).empty())
        throw kd::Error("Não encontrei o atributo: Id");
    NFe.infNFe.ID = id;

    const double v = versaoDoAtributo(atributoDe(infNFe, "versao"));
    if (v == -1)
        throw kd::Error("Não encontrei o atributo: versao");
    // Stored before the groups are read, since LerIde, LerDest, LerProd, LerTotal and LerPag
    // choose their fields by versao().
    NFe.infNFe.setVersao(v);

    // ide comes first for a reason: LerImposto looks at NFe.Ide.tpNF to choose the default
    // situation code of IPI. Up to LerFechamento, level 0 is infNFe.
    LerIde();
    LerEmit();
    LerAvulsa();
    LerDest();
    LerLocal(NFe.Retirada, "retirada");
    LerLocal(NFe.Entrega, "entrega");
    LerAutXML();
    LerDet();
    LerTotal();
    LerTransp();
    LerCobr();
    LerPag();
    if (!extrai(1, "infIntermed").empty()) {
        NFe.infIntermed.CNPJ = texto("CNPJ");
        NFe.infIntermed.idCadIntTran = texto("idCadIntTran");
    }
    LerInfAdic();
    LerFechamento();
    // The signature, the supplement and the protocol stand beside infNFe.
    m_nivel[0] = raiz;
    // With the root at level 0, extrai looks at the root's children and then at all depths. So
    // these groups are found both in a bare NFe and in an envelope, where Signature lies one level
    // further down than protNFe.
    LerAssinatura();
    if (!extrai(1, "infNFeSupl").empty()) {
        NFe.infNFeSupl.qrCode = texto("qrCode");
        NFe.infNFeSupl.urlChave = texto("urlChave");
    }
    LerProtNFe();
    // What follows lets go of everything that points into the text, the tree or the parser, as
    // these end with this call.
    m_nivel[0] = nullptr;
    m_documento = {};
    m_grupo = nullptr;
    m_nomes = nullptr;
    m_usaProprios = false;
    m_elementos.clear();
    m_ordem.clear();
    m_atributos.clear();
    m_textos.clear();
    return true;
}

void TNFeR::LerIde()
{
    if (extrai(1, "ide").empty())
        return;
    auto &ide = NFe.Ide;
    // Fields are searched through all of ide, where NFref repeats tags such as cUF, mod, serie and
    // nNF. The first in document order wins, so those of ide itself are read because they stand
    // before NFref.
    ide.cUF = inteiro("cUF");
    ide.cNF = inteiro("cNF");
    // -2 keeps a numeric code of 0 when the key is built again.
    if (ide.cNF == 0)
        ide.cNF = -2;
    ide.natOp = texto("natOp");
    ide.indPag = codigo("indPag", StrToIndicadorPagamento);
    ide.modelo = inteiro("mod");
    ide.serie = inteiro("serie");
    ide.nNF = inteiro("nNF");
    // From layout 3 on, date and time come in one field. Before it they were two, and the time of
    // dSaiEnt is kept apart in hSaiEnt.
    if (versao() >= 3) {
        ide.dEmi = dataHora("dhEmi");
        ide.dSaiEnt = dataHora("dhSaiEnt");
    } else {
        ide.dEmi = data("dEmi");
        ide.dSaiEnt = data("dSaiEnt");
        ide.hSaiEnt = campo(T::tcHor, "hSaiEnt").AsDateTime();
    }
    ide.tpNF = codigo("tpNF", StrToTipoNFe);
    if (versao() >= 3)
        ide.idDest = codigo("idDest", StrToDestinoOperacao);
    ide.cMunFG = inteiro("cMunFG");
    ide.tpImp = codigo("tpImp", StrToTipoImpressao);
    ide.tpEmis = codigo("tpEmis", StrToTipoEmissao);
    ide.cDV = inteiro("cDV");
    ide.tpAmb = codigo("tpAmb", StrToTipoAmbiente);
    ide.finNFe = codigo("finNFe", StrToFinalidadeNFe);
    if (versao() >= 3) {
        ide.indFinal = codigo("indFinal", StrToConsumidorFinal);
        ide.indPres = codigo("indPres", StrToPresencaComprador);
    }
    if (versao() >= 4)
        ide.indIntermed = codigo("indIntermed", StrToIndIntermed);
    ide.procEmi = codigo("procEmi", StrToProcessoEmissao);
    ide.verProc = texto("verProc");
    ide.dhCont = dataHora("dhCont");
    ide.xJust = texto("xJust");
    // Comes last because it moves the current group away from ide.
    LerNFref();
}

void TNFeR::LerNFref()
{
    // Makes ide level 1 again, so that the search for NFref at level 2 does not depend on what was
    // cut before.
    extrai(1, "ide");
    NFe.Ide.NFref.Clear();
    // The pattern for repeated groups in this reader: ask for item 1, 2, 3 and so on until extrai
    // finds none. The list is cleared first, so reading into a used document does not add to old
    // entries.
    for (int i = 1; !extrai(2, "NFref", "", i).empty(); ++i) {
        auto &ref = NFe.Ide.NFref.New();
        ref.refNFe = bruto("refNFe");
        // The inner group is only tested for, not cut: its fields are read from NFref, where achar
        // finds them one level further down.
        if (existe("refNF")) {
            ref.RefNF.cUF = inteiro("cUF");
            ref.RefNF.AAMM = bruto("AAMM");
            ref.RefNF.CNPJ = bruto("CNPJ");
            ref.RefNF.modelo = inteiro("mod");
            ref.RefNF.serie = inteiro("serie");
            ref.RefNF.nNF = inteiro("nNF");
        }
        if (existe("refNFP")) {
            ref.RefNFP.cUF = inteiro("cUF");
            ref.RefNFP.AAMM = bruto("AAMM");
            ref.RefNFP.CNPJCPF = cnpjCpf();
            ref.RefNFP.IE = bruto("IE");
            // The model is a text in the document model, so it passes through a number: "04" is
            // stored as "4", and an absent one as "0".
            ref.RefNFP.modelo = std::to_string(inteiro("mod"));
            ref.RefNFP.serie = inteiro("serie");
            ref.RefNFP.nNF = inteiro("nNF");
        }
        ref.refCTe = bruto("refCTe");
        ref.RefECF.modelo = codigo("mod", StrToECFModRef);
        ref.RefECF.nECF = texto("nECF");
        ref.RefECF.nCOO = texto("nCOO");
    }
}

// Both addresses of the parties: Brazil when the country is missing.
void TNFeR::lerEndereco(document::TEndereco &e)
{
    // Reads from the current group, so the caller must have cut the address group and found it.
    // LerLocal reads the same fields itself, without filling in a country.
    e.xLgr = texto("xLgr");
    e.nro = texto("nro");
    e.xCpl = texto("xCpl");
    e.xBairro = texto("xBairro");
    e.cMun = inteiro("cMun");
    e.xMun = texto("xMun");
    e.UF = texto("UF");
    e.CEP = inteiro("CEP");
    e.cPais = inteiro("cPais");
    e.xPais = texto("xPais");
    e.fone = texto("fone");
    if (e.cPais == 0)
        e.cPais = 1058;
    if (e.xPais.empty())
        e.xPais = "BRASIL";
}

void TNFeR::LerEmit()
{
    if (extrai(1, "emit").empty())
        return;
    auto &emitente = NFe.Emit;
    emitente.CNPJCPF = cnpjCpf();
    emitente.xNome = texto("xNome");
    emitente.xFant = texto("xFant");
    emitente.IE = texto("IE");
    emitente.IEST = texto("IEST");
    emitente.IM = texto("IM");
    emitente.CNAE = texto("CNAE");
    emitente.CRT = codigo("CRT", StrToCRT);
    // After the emitter's own fields, because extrai makes the address the current group and the
    // fields of emit could no longer be read.
    if (!extrai(2, "enderEmit").empty())
        lerEndereco(emitente.EnderEmit);
}

void TNFeR::LerAvulsa()
{
    if (extrai(1, "avulsa").empty())
        return;
    auto &a = NFe.Avulsa;
    a.CNPJ = texto("CNPJ");
    a.xOrgao = texto("xOrgao");
    a.matr = texto("matr");
    a.xAgente = texto("xAgente");
    a.fone = texto("fone");
    a.UF = texto("UF");
    a.nDAR = texto("nDAR");
    a.dEmi = data("dEmi");
    a.vDAR = decimal("vDAR");
    a.repEmi = texto("repEmi");
    a.dPag = data("dPag");
}

void TNFeR::LerDest()
{
    if (extrai(1, "dest").empty()) {
        // A note without a recipient is given this value explicitly, since there is no indIEDest
        // to read. The other fields of Dest are left as they are.
        NFe.Dest.indIEDest = TnfeindIEDest::inNaoContribuinte;
        return;
    }
    auto &d = NFe.Dest;
    d.CNPJCPF = cnpjCpf();
    // These fields are asked for from layout 3 on; for an older note the members keep the value
    // they had.
    if (versao() >= 3)
        d.idEstrangeiro = texto("idEstrangeiro");
    d.xNome = texto("xNome");
    d.IE = texto("IE");
    d.ISUF = texto("ISUF");
    if (versao() >= 3) {
        d.IM = texto("IM");
        d.indIEDest = codigo("indIEDest", StrToindIEDest);
    }
    d.Email = texto("email");
    if (!extrai(2, "enderDest").empty())
        lerEndereco(d.EnderDest);
}

void TNFeR::LerLocal(document::TLocal &local, detail::NomeDeCampo tag)
{
    // Serves both places of collection and delivery. The tag comes in as NomeDeCampo, with its id
    // already fixed by the call, so the look-up is the same as for a literal.
    if (extrai(1, tag).empty())
        return;
    local.CNPJCPF = cnpjCpf();
    local.xNome = texto("xNome");
    local.xLgr = texto("xLgr");
    local.nro = texto("nro");
    local.xCpl = texto("xCpl");
    local.xBairro = texto("xBairro");
    local.cMun = inteiro("cMun");
    local.xMun = texto("xMun");
    local.UF = texto("UF");
    local.CEP = inteiro("CEP");
    local.cPais = inteiro("cPais");
    local.xPais = texto("xPais");
    local.fone = texto("fone");
    local.Email = texto("email");
    local.IE = texto("IE");
}

void TNFeR::LerAutXML()
{
    NFe.autXML.Clear();
    for (int i = 1; !extrai(1, "autXML", "", i).empty(); ++i)
        NFe.autXML.New().CNPJCPF = cnpjCpf();
}

void TNFeR::LerDet()
{
    NFe.Det.Clear();
    std::vector<int> numeros;
    int maior = 0;
    No *infNFe = m_nivel[0];
    const unsigned char *det = interno("det");
    // Goes from sibling to sibling rather than asking extrai for item i, which would start at the
    // first child each time and make a note of many items slow. Other children are passed over. If
    // no element is called det, the address is null and the loop does not start.
    for (No *no = primeiroFilho(infNFe); det && no; no = proximo(no)) {
        if (no->name != det)
            continue;
        const std::string escrito = atributoDe(no, "nItem");
        const std::string numeroEscrito(aparar(escrito));
        // Nine digits at most keeps std::stoi in range: 999999999 fits an int. A missing nItem is
        // an empty text and is refused too.
        if (!somenteDigitos(numeroEscrito) || numeroEscrito.size() > 9)
            throw kd::Error("Elemento <det> com nItem inválido: '" + escrito + "'");
        const int numero = std::stoi(numeroEscrito);
        // Items come numbered upwards: only a number not above the largest yet can repeat one.
        if (!numeros.empty() && numero <= maior
            && std::find(numeros.begin(), numeros.end(), numero) != numeros.end())
            throw kd::Error("Elemento <det> com nItem " + std::to_string(numero) + " repetido");
        maior = numeros.empty() ? numero : std::max(maior, numero);
        numeros.push_back(numero);

        // Does by hand what extrai does for a group it finds: the item becomes level 1 and the
        // current group, so LerProd and LerImposto can cut their groups at level 2.
        m_nivel[1] = no;
        m_grupo = no;
        auto &det = NFe.Det.New();
        det.Prod.nItem = numero;
        // Read before LerProd, which moves the current group into prod.
        det.infAdProd = texto("infAdProd");
        LerProd(det);
        LerImposto(det);
    }
}

void TNFeR::LerProd(TDetCollectionItem &det)
{
    auto &p = det.Prod;
    extrai(2, "prod");
    p.cProd = texto("cProd");
    p.cEAN = texto("cEAN");
    p.cBarra = texto("cBarra");
    p.xProd = texto("xProd");
    p.NCM = texto("NCM");
    p.CEST = texto("CEST");
    if (versao() >= 4) {
        p.indEscala = codigo("indEscala", StrToIndEscala);
        p.CNPJFab = texto("CNPJFab");
        p.cBenef = texto("cBenef");
    }
    p.EXTIPI = texto("EXTIPI");
    p.CFOP = bruto("CFOP");
    p.uCom = texto("uCom");
    p.qCom = decimal("qCom");
    // Unit prices are read as doubles and the amounts as Decimal4, which holds four decimals: a
    // price may be written with more, and they would be rounded away.
    p.vUnCom = real("vUnCom");
    p.vProd = decimal("vProd");
    p.cEANTrib = texto("cEANTrib");
    p.cBarraTrib = texto("cBarraTrib");
    p.uTrib = texto("uTrib");
    p.qTrib = decimal("qTrib");
    p.vUnTrib = real("vUnTrib");
    p.vFrete = decimal("vFrete");
    p.vSeg = decimal("vSeg");
    p.vDesc = decimal("vDesc");
    p.vOutro = decimal("vOutro");
    // Read as a decimal and rounded, so "1" and "1.00" both become 1 and reach the conversion as
    // "1". An absent indTot is looked up as "0".
    p.IndTot = codigoNumerico(static_cast<int>(std::lround(real("indTot"))), StrToIndicadorTotal);
    p.xPed = texto("xPed");
    p.nItemPed = texto("nItemPed");
    p.nRECOPI = texto("nRECOPI");
    p.nFCI = texto("nFCI");

    p.NVE.Clear();
    // NVE has no inner elements. The group cut here is the field itself, and campoDoGrupo gives
    // its own text back.
    for (int i = 1; !extrai(3, "NVE", "", i).empty(); ++i)
        p.NVE.New().NVE = texto("NVE");

    p.DI.Clear();
    for (int i = 1; !extrai(3, "DI", "", i).empty(); ++i) {
        auto &di = p.DI.New();
        di.nDi = texto("nDI");
        di.dDi = data("dDI");
        di.xLocDesemb = texto("xLocDesemb");
        di.UFDesemb = texto("UFDesemb");
        di.dDesemb = data("dDesemb");
        di.tpViaTransp = codigoNumerico(inteiro("tpViaTransp"), StrToTipoViaTransp);
        di.vAFRMM = decimal("vAFRMM");
        di.tpIntermedio = codigoNumerico(inteiro("tpIntermedio"), StrToTipoIntermedio);
        di.CNPJ = cnpjCpf();
        di.UFTerceiro = texto("UFTerceiro");
        di.cExportador = texto("cExportador");
        di.adi.Clear();
        // The declaration's own fields are read before this loop, which moves the current group to
        // each adi. The outer loop is not disturbed: it searches from prod at level 2, which the
        // cuts at levels 3 and 4 leave alone.
        for (int j = 1; !extrai(4, "adi", "", j).empty(); ++j) {
            auto &adi = di.adi.New();
            adi.nAdicao = inteiro("nAdicao");
            adi.nSeqAdi = inteiro("nSeqAdic");
            adi.cFabricante = texto("cFabricante");
            adi.vDescDI = decimal("vDescDI");
            adi.nDraw = texto("nDraw");
        }
    }

    p.detExport.Clear();
    for (int i = 1; !extrai(3, "detExport", "", i).empty(); ++i) {
        auto &ex = p.detExport.New();
        ex.nDraw = texto("nDraw");
        // nDraw belongs to detExport and is read first. If exportInd is absent there is no current
        // group, so nRE and chNFe come out empty and qExport as 0.
        extrai(4, "exportInd");
        ex.nRE = texto("nRE");
        ex.chNFe = texto("chNFe");
        ex.qExport = decimal("qExport");
    }

    p.rastro.Clear();
    for (int i = 1; !extrai(3, "rastro", "", i).empty(); ++i) {
        auto &r = p.rastro.New();
        r.nLote = texto("nLote");
        r.qLote = decimal("qLote");
        r.dFab = data("dFab");
        r.dVal = data("dVal");
        r.cAgreg = texto("cAgreg");
    }

    if (!extrai(3, "veicProd").empty()) {
        auto &v = p.veicProd;
        // Read once, without an index: an item has a single vehicle group, unlike the lists of
        // medicines and weapons after it.
        v.tpOP = codigo("tpOp", StrToTipoOperacao);
        v.chassi = texto("chassi");
        v.cCor = texto("cCor");
        v.xCor = texto("xCor");
        v.pot = texto("pot");
        v.Cilin = texto("cilin");
        v.pesoL = texto("pesoL");
        v.pesoB = texto("pesoB");
        v.nSerie = texto("nSerie");
        v.tpComb = texto("tpComb");
        v.nMotor = texto("nMotor");
        v.CMT = texto("CMT");
        v.dist = texto("dist");
        v.anoMod = inteiro("anoMod");
        v.anoFab = inteiro("anoFab");
        v.tpPint = texto("tpPint");
        v.tpVeic = inteiro("tpVeic");
        v.espVeic = inteiro("espVeic");
        v.VIN = texto("VIN");
        v.condVeic = codigo("condVeic", StrToCondicaoVeiculo);
        v.cMod = texto("cMod");
        v.cCorDENATRAN = texto("cCorDENATRAN");
        v.lota = inteiro("lota");
        v.tpRest = inteiro("tpRest");
    }

    p.med.Clear();
    for (int i = 1; !extrai(3, "med", "", i).empty(); ++i) {
        auto &m = p.med.New();
        m.cProdANVISA = texto("cProdANVISA");
        m.xMotivoIsencao = texto("xMotivoIsencao");
        m.nLote = texto("nLote");
        m.qLote = decimal("qLote");
        m.dFab = data("dFab");
        m.dVal = data("dVal");
        m.vPMC = decimal("vPMC");
    }

    p.arma.Clear();
    for (int i = 1; !extrai(3, "arma", "", i).empty(); ++i) {
        auto &a = p.arma.New();
        a.tpArma = codigo("tpArma", StrToTipoArma);
        a.nSerie = texto("nSerie");
        a.nCano = texto("nCano");
        a.descr = texto("descr");
    }

    // Last in the method, as LerComb cuts level 4 below this level 3 group and reads its fields
    // from the current group.
    if (!extrai(3, "comb").empty())
        LerComb(p.comb);
}

void TNFeR::LerComb(document::TComb &comb)
{
    // Expects comb to be the current group and at level 3. Its own fields come before the first
    // cut at level 4.
    comb.cProdANP = inteiro("cProdANP");
    comb.pMixGN = decimal("pMixGN");
    comb.descANP = texto("descANP");
    comb.pGLP = decimal("pGLP");
    comb.pGNn = decimal("pGNn");
    comb.pGNi = decimal("pGNi");
    comb.vPart = decimal("vPart");
    comb.CODIF = bruto("CODIF");
    comb.qTemp = decimal("qTemp");
    comb.UFcons = texto("UFCons");
    // A starting value, which is replaced below when the note has an ICMSCons group.
    comb.ICMSCons.UFcons = comb.UFcons;
    if (!extrai(4, "CIDE").empty()) {
        comb.CIDE.qBCProd = decimal("qBCProd");
        comb.CIDE.vAliqProd = decimal("vAliqProd");
        comb.CIDE.vCIDE = decimal("vCIDE");
    }
    if (!extrai(4, "encerrante").empty()) {
        comb.encerrante.nBico = inteiro("nBico");
        comb.encerrante.nBomba = inteiro("nBomba");
        comb.encerrante.nTanque = inteiro("nTanque");
        comb.encerrante.vEncIni = decimal("vEncIni");
        comb.encerrante.vEncFin = decimal("vEncFin");
    }
    if (!extrai(4, "ICMSComb").empty()) {
        comb.ICMS.vBCICMS = decimal("vBCICMS");
        comb.ICMS.vICMS = decimal("vICMS");
        comb.ICMS.vBCICMSST = decimal("vBCICMSST");
        comb.ICMS.vICMSST = decimal("vICMSST");
    }
    if (!extrai(4, "ICMSInter").empty()) {
        comb.ICMSInter.vBCICMSSTDest = decimal("vBCICMSSTDest");
        comb.ICMSInter.vICMSSTDest = decimal("vICMSSTDest");
    }
    if (!extrai(4, "ICMSCons").empty()) {
        comb.ICMSCons.vBCICMSSTCons = decimal("vBCICMSSTCons");
        comb.ICMSCons.vICMSSTCons = decimal("vICMSSTCons");
        comb.ICMSCons.UFcons = texto("UFCons");
    }
}

void TNFeR::LerImposto(TDetCollectionItem &det)
{
    auto &imp = det.Imposto;
    extrai(2, "imposto");
    // Must be read before the tax groups are cut, while imposto is still the current group.
    imp.vTotTrib = decimal("vTotTrib");

    if (!extrai(3, "ICMS").empty()) {
        // The inner group (ICMS00 ... ICMSSN900) is not told apart: every field by its tag.
        auto &i = imp.ICMS;
        i.orig = codigo("orig", StrToOrigemMercadoria);
        i.CST = codigo("CST", StrToCSTIcms);
        // Goes through a number, unlike CST beside it, so leading zeros do not matter and an
        // absent CSOSN is looked up as "0".
        i.CSOSN = codigoNumerico(inteiro("CSOSN"), StrToCSOSNIcms);
        i.modBC = codigo("modBC", StrToDeterminacaoBaseIcms);
        i.modBCST = codigo("modBCST", StrToDeterminacaoBaseIcmsST);
        i.motDesICMS = codigo("motDesICMS", StrToMotivoDesoneracaoICMS);
        i.motDesICMSST = codigo("motDesICMSST", StrToMotivoDesoneracaoICMS);
        i.UFST = texto("UFST");
        i.pRedBC = decimal("pRedBC");
        i.vBC = decimal("vBC");
        i.pICMS = decimal("pICMS");
        i.vICMSOp = decimal("vICMSOp");
        i.pDif = decimal("pDif");
        i.vICMSDif = decimal("vICMSDif");
        i.vICMS = decimal("vICMS");
        i.vBCFCP = decimal("vBCFCP");
        i.pFCP = decimal("pFCP");
        i.vFCP = decimal("vFCP");
        i.pMVAST = decimal("pMVAST");
        i.pRedBCST = decimal("pRedBCST");
        i.vBCST = decimal("vBCST");
        i.pICMSST = decimal("pICMSST");
        i.vICMSST = decimal("vICMSST");
        i.vBCFCPST = decimal("vBCFCPST");
        i.pFCPST = decimal("pFCPST");
        i.vFCPST = decimal("vFCPST");
        i.pBCOp = decimal("pBCOp");
        i.vBCSTRet = decimal("vBCSTRet");
        i.vICMSSTRet = decimal("vICMSSTRet");
        i.vICMSDeson = decimal("vICMSDeson");
        i.vBCFCPSTRet = decimal("vBCFCPSTRet");
        i.pFCPSTRet = decimal("pFCPSTRet");
        i.vFCPSTRet = decimal("vFCPSTRet");
        i.pST = decimal("pST");
        i.pCredSN = decimal("pCredSN");
        i.vCredICMSSN = decimal("vCredICMSSN");
        i.vBCSTDest = decimal("vBCSTDest");
        i.vICMSSTDest = decimal("vICMSSTDest");
        i.pRedBCEfet = decimal("pRedBCEfet");
        i.vBCEfet = decimal("vBCEfet");
        i.pICMSEfet = decimal("pICMSEfet");
        i.vICMSEfet = decimal("vICMSEfet");
        i.vICMSSTDeson = decimal("vICMSSTDeson");
        i.pFCPDif = decimal("pFCPDif");
        i.vFCPDif = decimal("vFCPDif");
        i.vFCPEfet = decimal("vFCPEfet");
        i.vICMSSubstituto = decimal("vICMSSubstituto");
        // Two groups share their situation codes with others: told apart by element name.
        if (!extrai(4, "ICMSPart").empty()) {
            // Code 10 or 90 inside ICMSPart becomes its own value, so later code can tell it from
            // the same code in the ordinary group. This comes after all fields of ICMS have been
            // read, because the cut at level 4 moves the current group. Other codes stay as read.
            if (i.CST == TnfeCSTIcms::cst10)
                i.CST = TnfeCSTIcms::cstPart10;
            else if (i.CST == TnfeCSTIcms::cst90)
                i.CST = TnfeCSTIcms::cstPart90;
        } else if (!extrai(4, "ICMSST").empty()) {
            // The same for ICMSST with codes 41 and 60. It is looked for only when there is no
            // ICMSPart.
            if (i.CST == TnfeCSTIcms::cst41)
                i.CST = TnfeCSTIcms::cstRep41;
            else if (i.CST == TnfeCSTIcms::cst60)
                i.CST = TnfeCSTIcms::cstRep60;
        }
    }

    if (!extrai(3, "ICMSUFDest").empty()) {
        auto &u = imp.ICMSUFDest;
        u.vBCUFDest = decimal("vBCUFDest");
        u.vBCFCPUFDest = decimal("vBCFCPUFDest");
        u.pFCPUFDest = decimal("pFCPUFDest");
        u.pICMSUFDest = decimal("pICMSUFDest");
        u.pICMSInter = decimal("pICMSInter");
        u.pICMSInterPart = decimal("pICMSInterPart");
        u.vFCPUFDest = decimal("vFCPUFDest");
        u.vICMSUFDest = decimal("vICMSUFDest");
        u.vICMSUFRemet = decimal("vICMSUFRemet");
    }

    if (!extrai(3, "IPI").empty()) {
        auto &ipi = imp.IPI;
        ipi.clEnq = texto("clEnq");
        ipi.CNPJProd = texto("CNPJProd");
        ipi.cSelo = texto("cSelo");
        ipi.qSelo = inteiroLongo("qSelo");
        ipi.cEnq = texto("cEnq");
        // A default for an IPI group that has neither IPITrib nor IPINT: 53 for an incoming note,
        // 03 for any other. Either inner group, when present, replaces it with the code it
        // carries.
        ipi.CST = NFe.Ide.tpNF == TnfeTipoNFe::tnEntrada ? TnfeCstIpi::ipi53 : TnfeCstIpi::ipi03;
        // Cut at level 3 although it lies inside IPI: the search starts from imposto at level 2
        // and goes to any depth. IPINT after it is searched from imposto too, so replacing level 3
        // here does not hide it.
        if (!extrai(3, "IPITrib").empty()) {
            ipi.CST = codigo("CST", StrToCstIpi);
            ipi.vBC = decimal("vBC");
            ipi.qUnid = decimal("qUnid");
            ipi.vUnid = decimal("vUnid");
            ipi.pIPI = decimal("pIPI");
            ipi.vIPI = decimal("vIPI");
        }
        if (!extrai(3, "IPINT").empty())
            ipi.CST = codigo("CST", StrToCstIpi);
    }

    if (!extrai(3, "II").empty()) {
        imp.II.vBc = decimal("vBC");
        imp.II.vDespAdu = decimal("vDespAdu");
        imp.II.vII = decimal("vII");
        imp.II.vIOF = decimal("vIOF");
    }

    if (!extrai(3, "PIS").empty()) {
        auto &pis = imp.PIS;
        // The inner group that holds these fields is not cut; they are found below PIS by tag.
        // PISST is a different name and a group of its own, so its fields do not mix with these.
        pis.CST = codigo("CST", StrToCstPis);
        pis.vBC = decimal("vBC");
        pis.pPIS = decimal("pPIS");
        pis.vPIS = decimal("vPIS");
        pis.qBCProd = decimal("qBCProd");
        pis.vAliqProd = decimal("vAliqProd");
    }

    if (!extrai(3, "PISST").empty()) {
        auto &st = imp.PISST;
        st.vBc = decimal("vBC");
        st.pPis = decimal("pPIS");
        st.qBCProd = decimal("qBCProd");
        st.vAliqProd = decimal("vAliqProd");
        st.vPIS = decimal("vPIS");
        st.indSomaPISST = codigo("indSomaPISST", StrToIndSomaPISST);
    }

    if (!extrai(3, "COFINS").empty()) {
        auto &c = imp.COFINS;
        c.CST = codigo("CST", StrToCstCofins);
        c.vBC = decimal("vBC");
        c.pCOFINS = decimal("pCOFINS");
        c.qBCProd = decimal("qBCProd");
        c.vAliqProd = decimal("vAliqProd");
        c.vCOFINS = decimal("vCOFINS");
    }

    if (!extrai(3, "COFINSST").empty()) {
        auto &st = imp.COFINSST;
        st.vBC = decimal("vBC");
        st.pCOFINS = decimal("pCOFINS");
        st.qBCProd = decimal("qBCProd");
        st.vAliqProd = decimal("vAliqProd");
        st.vCOFINS = decimal("vCOFINS");
        st.indSomaCOFINSST = codigo("indSomaCOFINSST", StrToIndSomaCOFINSST);
    }

    if (!extrai(3, "ISSQN").empty()) {
        auto &iss = imp.ISSQN;
        iss.vBC = decimal("vBC");
        iss.vAliq = decimal("vAliq");
        iss.vISSQN = decimal("vISSQN");
        iss.cMunFG = inteiro("cMunFG");
        iss.cListServ = texto("cListServ");
        iss.cSitTrib = codigo("cSitTrib", StrToISSQNcSitTrib);
        iss.vDeducao = decimal("vDeducao");
        iss.vOutro = decimal("vOutro");
        iss.vDescIncond = decimal("vDescIncond");
        iss.vDescCond = decimal("vDescCond");
        iss.vISSRet = decimal("vISSRet");
        iss.indISS = codigo("indISS", StrToindISS);
        iss.cServico = texto("cServico");
        iss.cMun = inteiro("cMun");
        iss.cPais = inteiro("cPais");
        iss.nProcesso = texto("nProcesso");
        iss.indIncentivo = codigo("indIncentivo", StrToindIncentivo);
    }

    // A sibling of imposto, so this cut replaces level 2 and has to come after the last tax group.
    // The IPI asked for below is then the one inside impostoDevol and not the item's tax. pDevol
    // is read before that cut.
    if (!extrai(2, "impostoDevol").empty()) {
        det.pDevol = decimal("pDevol");
        if (!extrai(3, "IPI").empty())
            det.vIPIDevol = decimal("vIPIDevol");
    }
}

void TNFeR::LerTotal()
{
    if (extrai(1, "total").empty())
        return;
    auto &t = NFe.Total;
    // Each group of totals is cut from total at level 1, so they may come in any order and any of
    // them may be missing; the members of a missing one are left as they were.
    if (!extrai(2, "ICMSTot").empty()) {
        auto &i = t.ICMSTot;
        i.vBC = decimal("vBC");
        i.vICMS = decimal("vICMS");
        i.vICMSDeson = decimal("vICMSDeson");
        i.vFCPUFDest = decimal("vFCPUFDest");
        i.vICMSUFDest = decimal("vICMSUFDest");
        i.vICMSUFRemet = decimal("vICMSUFRemet");
        i.vFCP = decimal("vFCP");
        i.vBCST = decimal("vBCST");
        i.vST = decimal("vST");
        i.vFCPST = decimal("vFCPST");
        i.vFCPSTRet = decimal("vFCPSTRet");
        i.vProd = decimal("vProd");
        i.vFrete = decimal("vFrete");
        i.vSeg = decimal("vSeg");
        i.vDesc = decimal("vDesc");
        i.vII = decimal("vII");
        i.vIPI = decimal("vIPI");
        i.vIPIDevol = decimal("vIPIDevol");
        i.vPIS = decimal("vPIS");
        i.vCOFINS = decimal("vCOFINS");
        i.vOutro = decimal("vOutro");
        i.vNF = decimal("vNF");
        i.vTotTrib = decimal("vTotTrib");
    }
    if (!extrai(2, "ISSQNtot").empty()) {
        auto &i = t.ISSQNtot;
        i.vServ = decimal("vServ");
        i.vBC = decimal("vBC");
        i.vISS = decimal("vISS");
        i.vPIS = decimal("vPIS");
        i.vCOFINS = decimal("vCOFINS");
        // Fields of ISSQNtot asked for from layout 3 on.
        if (versao() >= 3) {
            i.dCompet = data("dCompet");
            i.vDeducao = decimal("vDeducao");
            i.vOutro = decimal("vOutro");
            i.vDescIncond = decimal("vDescIncond");
            i.vDescCond = decimal("vDescCond");
            i.vISSRet = decimal("vISSRet");
            i.cRegTrib = codigo("cRegTrib", StrToRegTribISSQN);
        }
    }
    if (!extrai(2, "retTrib").empty()) {
        auto &r = t.retTrib;
        r.vRetPIS = decimal("vRetPIS");
        r.vRetCOFINS = decimal("vRetCOFINS");
        r.vRetCSLL = decimal("vRetCSLL");
        r.vBCIRRF = decimal("vBCIRRF");
        r.vIRRF = decimal("vIRRF");
        r.vBCRetPrev = decimal("vBCRetPrev");
        r.vRetPrev = decimal("vRetPrev");
    }
}

void TNFeR::LerTransp()
{
    if (extrai(1, "transp").empty())
        return;
    auto &t = NFe.Transp;
    // The fields of transp itself come first, before the current group moves to the carrier, the
    // vehicles or the volumes.
    t.modFrete = codigo("modFrete", StrToModalidadeFrete);
    t.vagao = texto("vagao");
    t.balsa = texto("balsa");
    if (!extrai(2, "transporta").empty()) {
        t.Transporta.CNPJCPF = cnpjCpf();
        t.Transporta.xNome = texto("xNome");
        t.Transporta.IE = texto("IE");
        t.Transporta.xEnder = texto("xEnder");
        t.Transporta.xMun = texto("xMun");
        t.Transporta.UF = texto("UF");
    }
    if (!extrai(2, "retTransp").empty()) {
        t.retTransp.vServ = decimal("vServ");
        t.retTransp.vBCRet = decimal("vBCRet");
        t.retTransp.pICMSRet = decimal("pICMSRet");
        t.retTransp.vICMSRet = decimal("vICMSRet");
        t.retTransp.CFOP = bruto("CFOP");
        {
            // inteiro gives 0 for an absent field, which would pass for a municipality. So the
            // text is looked at first and its absence is an error, unlike for the other fields of
            // retTransp.
            std::string municipio;
            conteudo("cMunFG", municipio);
            if (municipio.empty())
                throw kd::Error("Elemento <cMunFG> de retTransp ausente");
            t.retTransp.cMunFG = inteiro("cMunFG");
        }
    }
    if (!extrai(2, "veicTransp").empty()) {
        t.veicTransp.placa = texto("placa");
        t.veicTransp.UF = texto("UF");
        t.veicTransp.RNTC = texto("RNTC");
    }
    t.Reboque.Clear();
    for (int i = 1; !extrai(2, "reboque", "", i).empty(); ++i) {
        auto &r = t.Reboque.New();
        r.placa = texto("placa");
        r.UF = texto("UF");
        r.RNTC = texto("RNTC");
    }
    t.Vol.Clear();
    for (int i = 1; !extrai(2, "vol", "", i).empty(); ++i) {
        auto &v = t.Vol.New();
        v.qVol = inteiroLongo("qVol");
        v.esp = texto("esp");
        v.marca = texto("marca");
        v.nVol = texto("nVol");
        v.pesoL = decimal("pesoL");
        v.pesoB = decimal("pesoB");
        v.Lacres.Clear();
        // Seals are cut at level 3 inside the current volume, so those of the next volume are not
        // counted here. The volume's own fields are read before this loop.
        for (int j = 1; !extrai(3, "lacres", "", j).empty(); ++j)
            v.Lacres.New().nLacre = texto("nLacre");
    }
}

void TNFeR::LerCobr()
{
    if (extrai(1, "cobr").empty())
        return;
    auto &c = NFe.Cobr;
    // The invoice and its instalments are independent: without fat its members are left alone, and
    // the instalments are still read.
    if (!extrai(2, "fat").empty()) {
        c.Fat.nFat = texto("nFat");
        c.Fat.vOrig = decimal("vOrig");
        c.Fat.vDesc = decimal("vDesc");
        c.Fat.vLiq = decimal("vLiq");
    }
    c.Dup.Clear();
    for (int i = 1; !extrai(2, "dup", "", i).empty(); ++i) {
        auto &d = c.Dup.New();
        d.nDup = texto("nDup");
        d.dVenc = data("dVenc");
        d.vDup = decimal("vDup");
    }
}

void TNFeR::LerPag()
{
    // For layouts before 3 the method does nothing, and the list of payments is not cleared
    // either.
    if (versao() < 3)
        return;
    NFe.pag.Clear();
    // Layout 4.00 keeps each payment in a detPag of the one pag; 3.10 has one pag for each.
    detail::NomeDeCampo elemento = "pag";
    int nivel = 1;
    if (versao() >= 4) {
        if (extrai(1, "pag").empty())
            return;
        // The change belongs to pag and is read before the first detPag becomes the current group.
        NFe.pag.vTroco = decimal("vTroco");
        elemento = "detPag";
        nivel = 2;
    }
    // With layout 4 this asks for detPag at level 2, inside the pag cut above, and card at level
    // 3. With 3.10 it asks for pag itself at level 1 and card at level 2. Using nivel and elemento
    // lets one loop serve both.
    for (int i = 1; !extrai(nivel, elemento, "", i).empty(); ++i) {
        auto &p = NFe.pag.New();
        p.indPag = codigo("indPag", StrToIndicadorPagamento);
        p.tPag = codigo("tPag", StrToFormaPagamento);
        p.xPag = texto("xPag");
        p.vPag = decimal("vPag");
        if (!extrai(nivel + 1, "card").empty()) {
            p.tpIntegra = codigo("tpIntegra", StrTotpIntegra);
            p.CNPJ = texto("CNPJ");
            p.tBand = codigo("tBand", StrToBandeiraCartao);
            p.cAut = texto("cAut");
        }
    }
}

void TNFeR::LerInfAdic()
{
    if (extrai(1, "infAdic").empty())
        return;
    auto &a = NFe.InfAdic;
    a.infAdFisco = texto("infAdFisco");
    a.infCpl = texto("infCpl");
    a.obsCont.Clear();
    for (int i = 1; !extrai(2, "obsCont", "", i).empty(); ++i) {
        auto &o = a.obsCont.New();
        // The name of the field is an attribute of the group itself, so it is read with atributo,
        // while its text is an element inside.
        o.xCampo = atributo("xCampo");
        o.xTexto = texto("xTexto");
    }
    a.obsFisco.Clear();
    for (int i = 1; !extrai(2, "obsFisco", "", i).empty(); ++i) {
        auto &o = a.obsFisco.New();
        o.xCampo = atributo("xCampo");
        o.xTexto = texto("xTexto");
    }
    a.procRef.Clear();
    for (int i = 1; !extrai(2, "procRef", "", i).empty(); ++i) {
        auto &p = a.procRef.New();
        p.nProc = texto("nProc");
        p.indProc = codigo("indProc", StrToIndicadorProcesso);
    }
}

void TNFeR::LerFechamento()
{
    if (!extrai(1, "exporta").empty()) {
        auto &e = NFe.exporta;
        e.UFembarq = texto("UFEmbarq");
        e.xLocEmbarq = texto("xLocEmbarq");
        e.UFSaidaPais = texto("UFSaidaPais");
        e.xLocExporta = texto("xLocExporta");
        e.xLocDespacho = texto("xLocDespacho");
    }
    if (!extrai(1, "compra").empty()) {
        NFe.compra.xNEmp = texto("xNEmp");
        NFe.compra.xPed = texto("xPed");
        NFe.compra.xCont = texto("xCont");
    }
    if (!extrai(1, "cana").empty()) {
        auto &c = NFe.cana;
        c.safra = texto("safra");
        c.ref = texto("ref");
        // Read as doubles, so decimals beyond four are kept, while the amounts of money below are
        // Decimal4.
        c.qTotMes = real("qTotMes");
        c.qTotAnt = real("qTotAnt");
        c.qTotGer = real("qTotGer");
        c.vFor = decimal("vFor");
        c.vTotDed = decimal("vTotDed");
        c.vLiqFor = decimal("vLiqFor");
        c.fordia.Clear();
        for (int i = 1; !extrai(2, "forDia", "", i).empty(); ++i) {
            auto &f = c.fordia.New();
            {
                const std::string dia(aparar(atributo("dia")));
                // A missing attribute is empty and is refused here. One or two digits pass, which
                // also keeps std::stoi from failing; whether the number is a day of some month is
                // not asked.
                if (!somenteDigitos(dia) || dia.size() > 2)
                    throw kd::Error("Elemento <forDia> com dia inválido: '" + dia + "'");
                f.dia = std::stoi(dia);
            }
            f.qtde = decimal("qtde");
        }
        c.deduc.Clear();
        for (int i = 1; !extrai(2, "deduc", "", i).empty(); ++i) {
            auto &d = c.deduc.New();
            d.xDed = texto("xDed");
            d.vDed = decimal("vDed");
        }
    }
    if (!extrai(1, "infRespTec").empty()) {
        auto &r = NFe.infRespTec;
        r.CNPJ = texto("CNPJ");
        r.xContato = texto("xContato");
        r.email = texto("email");
        r.fone = texto("fone");
        r.idCSRT = inteiro("idCSRT");
        r.hashCSRT = texto("hashCSRT");
    }
}

void TNFeR::LerAssinatura()
{
    auto &s = NFe.signature;
    // Cleared first, so that reading an unsigned note into a document that held a signed one
    // leaves no old signature behind.
    s.URI.clear();
    s.DigestValue.clear();
    s.SignatureValue.clear();
    s.X509Certificate.clear();
    if (extrai(1, "Signature").empty())
        return;
    // URI is an attribute of Reference and not of Signature, so the current group is moved there
    // for one read and then put back for the fields below. When there is no Reference the group is
    // null and URI reads as empty.
    No *assinatura = m_grupo;
    m_grupo = achar(assinatura, interno("Reference"));
    s.URI = atributo("URI");
    m_grupo = assinatura;
    s.DigestValue = texto("DigestValue");
    s.SignatureValue = texto("SignatureValue");
    s.X509Certificate = texto("X509Certificate");
}

void TNFeR::LerProtNFe()
{
    // Present when the note comes with its protocol beside it; without one the members of procNFe
    // are left as they were. It is searched from the root, as it is not inside infNFe.
    if (extrai(1, "protNFe").empty())
        return;
    auto &p = NFe.procNFe;
    p.tpAmb = codigo("tpAmb", StrToTipoAmbiente);
    p.verAplic = texto("verAplic");
    p.chNFe = texto("chNFe");
    p.dhRecbto = dataHora("dhRecbto");
    p.nProt = texto("nProt");
    p.digVal = texto("digVal");
    p.cStat = inteiro("cStat");
    p.xMotivo = texto("xMotivo");
    p.cMsg = inteiro("cMsg");
    p.xMsg = texto("xMsg");
}

void SetXMLString(document::TNFe &nfe, const std::string &AValue)
{
    // Read where it stands: a copy of a note of many items costs a megabyte or more.
    TNFeR leitor(nfe);
    // ler fills nfe directly and lets go of AValue before it returns, so AValue has to outlive
    // only this call. Errors come out as kd::Error.
    leitor.ler(AValue);
}

} // namespace kd::nfe::xml
