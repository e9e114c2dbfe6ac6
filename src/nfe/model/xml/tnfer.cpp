#include "nfe/model/xml/tnfer.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "nfe/model/codes/conversion.h"
#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "platform/error/error.h"

namespace kd::nfe::xml {

using namespace codes;
using document::TDetCollectionItem;
using T = TnfeTipoCampo;

namespace {

// The decimal-integer conversion of the platform: the whole text, or the conversion error.
int inteiroEstrito(const std::string &texto)
{
    const int invalido = std::numeric_limits<int>::min();
    const int valor = textToInt(texto, invalido);
    if (valor == invalido)
        throw kd::Error("'" + texto + "' não é um valor inteiro válido");
    return valor;
}

// The version attribute as a number: a point or a comma, -1 when it is none.
double versaoDoAtributo(const std::string &texto)
{
    const std::string limpo = detail::trim(texto);
    if (limpo.empty())
        return -1;
    for (char c : limpo) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ','))
            return -1;
    }
    // Read as a decimal field is, so 4,00 and 4.00 are both 4.
    TLeitor leitor;
    leitor.Grupo = "<v>" + limpo + "</v>";
    return leitor.rCampo(T::tcDe2, "v").AsFloat();
}

} // namespace

TNFeR::TNFeR(document::TNFe &AOwner)
    : NFe(AOwner)
{
}

void TNFeR::anotarNomes(std::string_view texto)
{
    // One pass: a name (an end tag's with its '/') runs from '<' to the first '>', ' ' or ':'
    // (a '<' first ends it unnoted), hashed as it is read.
    const char *s = texto.data();
    const std::size_t n = texto.size();
    std::size_t i = 0;
    while (true) {
        // Tags stand a few characters apart: a plain walk to the next '<' costs less than
        // setting up a library search for each.
        std::size_t menor = i;
        while (menor < n && s[menor] != '<')
            ++menor;
        if (menor >= n)
            break;
        std::uint32_t h = detail::kSementeDoNome;
        std::size_t fim = menor + 1;
        for (; fim < n && s[fim] != '<' && !detail::fechaNome(s[fim]); ++fim)
            h = detail::passoDoNome(h, s[fim]);
        if (fim < n && s[fim] != '<')
            m_nomes.set(detail::fimDoNome(h));
        i = fim;
    }
}

const std::string &TNFeR::extrai(int nivel, const std::string &TagInicio,
                                 const std::string &TagFim, int item)
{
    // rExtrai looks for "<name>", "<name " or "<name:" in a level, which is part of a text
    // noted: when none of those texts has it, the cut finds nothing.
    if (nivel >= 1 && nivel <= 10 && detail::nomeSimples(TagInicio)
        && !m_nomes.test(detail::hashDoNome(TagInicio))) {
        static const std::string nenhum;
        Leitor.Grupo.clear();
        return nenhum;
    }
    return Leitor.rExtrai(nivel, TagInicio, TagFim, item);
}

bool TNFeR::ausente(const detail::NomeDeCampo &tag) const
{
    // rCampo reads a field from "<TAG>" and "</TAG>" of the group, letter case aside: with
    // neither in any text noted, it reads what an empty group gives.
    return tag.simples && !m_nomes.test(tag.abre) && !m_nomes.test(tag.fecha);
}

TLeitorValor TNFeR::campo(TnfeTipoCampo tipo, const detail::NomeDeCampo &tag) const
{
    if (ausente(tag)) {
        TLeitor vazio;
        return vazio.rCampo(tipo, tag.texto);
    }
    return Leitor.rCampo(tipo, tag.texto);
}

std::string TNFeR::texto(const detail::NomeDeCampo &tag) const
{
    if (ausente(tag)) {
        static const std::string vazio = TLeitor().rCampo(T::tcStr, "X").AsString();
        return vazio;
    }
    return Leitor.rCampo(T::tcStr, tag.texto).AsString();
}

std::string TNFeR::bruto(const detail::NomeDeCampo &tag) const
{
    if (ausente(tag)) {
        static const std::string vazio = TLeitor().rCampo(T::tcEsp, "X").AsString();
        return vazio;
    }
    return Leitor.rCampo(T::tcEsp, tag.texto).AsString();
}

int TNFeR::inteiro(const detail::NomeDeCampo &tag) const
{
    if (ausente(tag)) {
        static const int vazio = TLeitor().rCampo(T::tcInt, "X").AsInteger();
        return vazio;
    }
    return Leitor.rCampo(T::tcInt, tag.texto).AsInteger();
}

Decimal4 TNFeR::decimal(const detail::NomeDeCampo &tag) const
{
    if (ausente(tag)) {
        static const Decimal4 vazio = TLeitor().rCampo(T::tcDe10, "X").AsDecimal();
        return vazio;
    }
    return Leitor.rCampo(T::tcDe10, tag.texto).AsDecimal();
}

double TNFeR::real(const detail::NomeDeCampo &tag) const
{
    if (ausente(tag)) {
        static const double vazio = TLeitor().rCampo(T::tcDe10, "X").AsFloat();
        return vazio;
    }
    return Leitor.rCampo(T::tcDe10, tag.texto).AsFloat();
}

DateTime TNFeR::data(const detail::NomeDeCampo &tag) const
{
    return campo(T::tcDat, tag).AsDateTime();
}

DateTime TNFeR::dataHora(const detail::NomeDeCampo &tag) const
{
    return campo(T::tcDatHor, tag).AsDateTime();
}

template<typename E>
E TNFeR::codigo(const detail::NomeDeCampo &tag, E (*conversao)(bool &, std::string_view)) const
{
    bool ok = false;
    return conversao(ok, texto(tag));
}

template<typename E>
E TNFeR::codigoNumerico(int numero, E (*conversao)(bool &, std::string_view)) const
{
    bool ok = false;
    return conversao(ok, std::to_string(numero));
}

bool TNFeR::LerXml()
{
    Leitor.Grupo = Leitor.Arquivo;
    anotarNomes(Leitor.Arquivo);
    m_aspas = Leitor.Arquivo.find("versao=\"") != std::string::npos ? '"' : '\'';

    const std::string id = Leitor.rAtributo("Id=", "infNFe");
    if (detail::somenteNumeros(id).empty())
        throw kd::Error("Não encontrei o atributo: Id");
    NFe.infNFe.ID = id;

    const double v = versaoDoAtributo(Leitor.rAtributo("versao=", "infNFe"));
    if (v == -1)
        throw kd::Error("Não encontrei o atributo: versao");
    NFe.infNFe.setVersao(v);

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
    LerAssinatura();
    if (!extrai(1, "infNFeSupl").empty()) {
        std::string qr = texto("qrCode");
        if (auto p = qr.find("<![CDATA["); p != std::string::npos)
            qr.erase(p, 9);
        if (auto p = qr.find("]]>"); p != std::string::npos)
            qr.erase(p, 3);
        NFe.infNFeSupl.qrCode = qr;
        NFe.infNFeSupl.urlChave = texto("urlChave");
    }
    LerProtNFe();
    return true;
}

void TNFeR::LerIde()
{
    if (extrai(1, "ide").empty())
        return;
    auto &ide = NFe.Ide;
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
    if (versao() >= 3) {
        ide.dEmi = dataHora("dhEmi");
        ide.dSaiEnt = dataHora("dhSaiEnt");
    } else {
        ide.dEmi = data("dEmi");
        ide.dSaiEnt = data("dSaiEnt");
        ide.hSaiEnt = Leitor.rCampo(T::tcHor, "hSaiEnt").AsDateTime();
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
    LerNFref();
}

void TNFeR::LerNFref()
{
    extrai(1, "ide");
    NFe.Ide.NFref.Clear();
    for (int i = 1; !extrai(2, "NFref", "", i).empty(); ++i) {
        auto &ref = NFe.Ide.NFref.New();
        ref.refNFe = bruto("refNFe");
        if (!detail::trim(bruto("refNF")).empty()) {
            ref.RefNF.cUF = inteiro("cUF");
            ref.RefNF.AAMM = bruto("AAMM");
            ref.RefNF.CNPJ = bruto("CNPJ");
            ref.RefNF.modelo = inteiro("mod");
            ref.RefNF.serie = inteiro("serie");
            ref.RefNF.nNF = inteiro("nNF");
        }
        if (!detail::trim(bruto("refNFP")).empty()) {
            ref.RefNFP.cUF = inteiro("cUF");
            ref.RefNFP.AAMM = bruto("AAMM");
            ref.RefNFP.CNPJCPF = Leitor.rCampoCNPJCPF();
            ref.RefNFP.IE = bruto("IE");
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
static void lerEnderecoComPais(document::TEndereco &e, const TLeitor &leitor)
{
    auto t = [&](const char *tag) { return leitor.rCampo(T::tcStr, tag).AsString(); };
    auto n = [&](const char *tag) { return leitor.rCampo(T::tcInt, tag).AsInteger(); };
    e.xLgr = t("xLgr");
    e.nro = t("nro");
    e.xCpl = t("xCpl");
    e.xBairro = t("xBairro");
    e.cMun = n("cMun");
    e.xMun = t("xMun");
    e.UF = t("UF");
    e.CEP = n("CEP");
    e.cPais = n("cPais");
    e.xPais = t("xPais");
    e.fone = t("fone");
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
    emitente.CNPJCPF = Leitor.rCampoCNPJCPF();
    emitente.xNome = texto("xNome");
    emitente.xFant = texto("xFant");
    emitente.IE = texto("IE");
    emitente.IEST = texto("IEST");
    emitente.IM = texto("IM");
    emitente.CNAE = texto("CNAE");
    emitente.CRT = codigo("CRT", StrToCRT);
    if (!extrai(2, "enderEmit").empty())
        lerEnderecoComPais(emitente.EnderEmit, Leitor);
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
        NFe.Dest.indIEDest = TnfeindIEDest::inNaoContribuinte;
        return;
    }
    auto &d = NFe.Dest;
    d.CNPJCPF = Leitor.rCampoCNPJCPF();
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
        lerEnderecoComPais(d.EnderDest, Leitor);
}

void TNFeR::LerLocal(document::TLocal &local, const char *tag)
{
    if (extrai(1, tag).empty())
        return;
    local.CNPJCPF = Leitor.rCampoCNPJCPF();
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
        NFe.autXML.New().CNPJCPF = Leitor.rCampoCNPJCPF();
}

void TNFeR::LerDet()
{
    // Moved out and back rather than copied: the whole note is held once.
    std::string inteiroTexto = std::move(Leitor.Arquivo);
    const auto inicio = inteiroTexto.find("<det nItem=");
    const auto total = inteiroTexto.find("<total");
    if (inicio == std::string::npos || total == std::string::npos) {
        Leitor.Arquivo = std::move(inteiroTexto);
        return;
    }
    // The items are the text between the first item and the first total.
    std::string itens = total > inicio ? inteiroTexto.substr(inicio, total - inicio) : "";
    const std::size_t antes = itens.size();
    detail::substituirTodos(itens, "\r\n", "");
    // Joining lines can make a name the note did not have.
    if (itens.size() != antes)
        anotarNomes(itens);

    // Each item is read from a copy of its own text, so no lookup strays into another item.
    // An item read is taken out of the text; what is left starts at `resto`, so items that
    // follow one another are passed over instead of moving the rest of the text each time.
    std::size_t resto = 0;
    std::size_t itemEm = 0;
    auto proximo = [&itens, &resto, &itemEm]() -> std::string {
        const auto a = AcharTexto(itens, "<det nItem=", resto);
        const auto b = AcharTexto(itens, "</det>", resto);
        if (a == std::string::npos || b == std::string::npos || b < a)
            return {};
        itemEm = a;
        return itens.substr(a, b + 6 - a);
    };
    auto tirar = [&itens, &resto, &itemEm](std::size_t tamanho) {
        if (itemEm == resto) {
            resto += tamanho;
        } else {
            itens.erase(itemEm, tamanho);
            itens.erase(0, resto);
            resto = 0;
        }
    };

    NFe.Det.Clear();
    std::string item = proximo();
    try {
        while (item.find("<det nItem=") != std::string::npos) {
            const auto p = item.find("nItem=") + 7;
            const auto fim = item.find(m_aspas, p);
            const std::string numeroEscrito = item.substr(
                p, fim == std::string::npos ? std::string::npos : fim - p);
            const int numero = inteiroEstrito(numeroEscrito);

            tirar(item.size());
            Leitor.Arquivo = std::move(item);
            item = proximo();

            // The number as written, so one with leading zeros finds its own item.
            extrai(1, std::string("det nItem=") + m_aspas + numeroEscrito + m_aspas, "det");
            auto &det = NFe.Det.New();
            det.Prod.nItem = numero;
            det.infAdProd = texto("infAdProd");
            LerProd(det);
            LerImposto(det);
        }
    } catch (...) {
        Leitor.Arquivo = std::move(inteiroTexto);
        throw;
    }
    Leitor.Arquivo = std::move(inteiroTexto);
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
    p.IndTot = codigoNumerico(static_cast<int>(std::lround(real("indTot"))), StrToIndicadorTotal);
    p.xPed = texto("xPed");
    p.nItemPed = texto("nItemPed");
    p.nRECOPI = texto("nRECOPI");
    p.nFCI = texto("nFCI");

    p.NVE.Clear();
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
        di.CNPJ = Leitor.rCampoCNPJCPF();
        di.UFTerceiro = texto("UFTerceiro");
        di.cExportador = texto("cExportador");
        di.adi.Clear();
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

    if (!extrai(3, "comb").empty())
        LerComb(p.comb);
}

void TNFeR::LerComb(document::TComb &comb)
{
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
    imp.vTotTrib = decimal("vTotTrib");

    if (!extrai(3, "ICMS").empty()) {
        // The inner group (ICMS00 ... ICMSSN900) is not told apart: every field by its tag.
        auto &i = imp.ICMS;
        i.orig = codigo("orig", StrToOrigemMercadoria);
        i.CST = codigo("CST", StrToCSTIcms);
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
            if (i.CST == TnfeCSTIcms::cst10)
                i.CST = TnfeCSTIcms::cstPart10;
            else if (i.CST == TnfeCSTIcms::cst90)
                i.CST = TnfeCSTIcms::cstPart90;
        } else if (!extrai(4, "ICMSST").empty()) {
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
        ipi.qSelo = inteiro("qSelo");
        ipi.cEnq = texto("cEnq");
        ipi.CST = NFe.Ide.tpNF == TnfeTipoNFe::tnEntrada ? TnfeCstIpi::ipi53 : TnfeCstIpi::ipi03;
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
    t.modFrete = codigo("modFrete", StrToModalidadeFrete);
    t.vagao = texto("vagao");
    t.balsa = texto("balsa");
    if (!extrai(2, "transporta").empty()) {
        t.Transporta.CNPJCPF = Leitor.rCampoCNPJCPF();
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
        t.retTransp.cMunFG = inteiroEstrito(texto("cMunFG"));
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
        v.qVol = inteiro("qVol");
        v.esp = texto("esp");
        v.marca = texto("marca");
        v.nVol = texto("nVol");
        v.pesoL = decimal("pesoL");
        v.pesoB = decimal("pesoB");
        v.Lacres.Clear();
        for (int j = 1; !extrai(3, "lacres", "", j).empty(); ++j)
            v.Lacres.New().nLacre = texto("nLacre");
    }
}

void TNFeR::LerCobr()
{
    if (extrai(1, "cobr").empty())
        return;
    auto &c = NFe.Cobr;
    if (!extrai(1, "fat").empty()) {
        c.Fat.nFat = texto("nFat");
        c.Fat.vOrig = decimal("vOrig");
        c.Fat.vDesc = decimal("vDesc");
        c.Fat.vLiq = decimal("vLiq");
    }
    c.Dup.Clear();
    for (int i = 1; !extrai(1, "dup", "", i).empty(); ++i) {
        auto &d = c.Dup.New();
        d.nDup = texto("nDup");
        d.dVenc = data("dVenc");
        d.vDup = decimal("vDup");
    }
}

void TNFeR::LerPag()
{
    if (versao() < 3)
        return;
    NFe.pag.Clear();
    const char *elemento = "pag";
    if (versao() >= 4) {
        if (!extrai(1, "pag").empty())
            NFe.pag.vTroco = decimal("vTroco");
        elemento = "detPag";
    }
    for (int i = 1; !extrai(1, elemento, "", i).empty(); ++i) {
        auto &p = NFe.pag.New();
        p.indPag = codigo("indPag", StrToIndicadorPagamento);
        p.tPag = codigo("tPag", StrToFormaPagamento);
        p.xPag = texto("xPag");
        p.vPag = decimal("vPag");
        if (!extrai(2, "card").empty()) {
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
        o.xCampo = Leitor.rAtributo("xCampo");
        o.xTexto = texto("xTexto");
    }
    a.obsFisco.Clear();
    for (int i = 1; !extrai(2, "obsFisco", "", i).empty(); ++i) {
        auto &o = a.obsFisco.New();
        o.xCampo = Leitor.rAtributo("xCampo");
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
        c.qTotMes = real("qTotMes");
        c.qTotAnt = real("qTotAnt");
        c.qTotGer = real("qTotGer");
        c.vFor = decimal("vFor");
        c.vTotDed = decimal("vTotDed");
        c.vLiqFor = decimal("vLiqFor");
        c.fordia.Clear();
        for (int i = 1; !extrai(2, "forDia", "", i).empty(); ++i) {
            auto &f = c.fordia.New();
            f.dia = inteiroEstrito(Leitor.rAtributo("dia"));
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
    Leitor.Grupo = Leitor.Arquivo;
    auto &s = NFe.signature;
    s.URI = Leitor.rAtributo("Reference URI=");
    s.DigestValue = texto("DigestValue");
    s.SignatureValue = texto("SignatureValue");
    s.X509Certificate = texto("X509Certificate");
}

void TNFeR::LerProtNFe()
{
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
    TNFeR leitor(nfe);
    leitor.Leitor.Arquivo = AValue;
    leitor.LerXml();
}

} // namespace kd::nfe::xml
