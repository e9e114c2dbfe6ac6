/*
 * Puts values into the fields of an invoice tree, so that the copy and equality tests have
 * something to lose. fill(TNFe) is the way in: it calls the overloads for nested groups and
 * fillList for repeating ones, down to leaves that take their values from number(), text(),
 * amount(), moment() and other(). The static type of each member picks the overload. A field with
 * no line here keeps its default, and a copy that dropped it would still compare equal, so a new
 * document field needs a line in the matching overload.
 */
#include "treefiller.h"

namespace kd::nfe::document::testing {

void Filler::fill(TRefNF &x)
{
    x.cUF = number();
    x.AAMM = text();
    x.CNPJ = text();
    x.modelo = number();
    x.serie = number();
    x.nNF = number();
}

void Filler::fill(TRefNFP &x)
{
    x.cUF = number();
    x.AAMM = text();
    x.CNPJCPF = text();
    x.IE = text();
    // The field named modelo is a string here, a number in TRefNF and an enum in TRefECF, so these
    // lines cannot be moved between the three overloads unchanged.
    x.modelo = text();
    x.serie = number();
    x.nNF = number();
}

void Filler::fill(TRefECF &x)
{
    // The call has no argument from which the enum could be deduced, so the type is spelt out.
    // Enums do not convert into one another, so naming the wrong one fails to compile.
    x.modelo = other<codes::TnfeECFModRef>();
    x.nECF = text();
    x.nCOO = text();
}

// All the kinds of reference are filled at once, although a real entry would carry just one. The
// aim is to give each field a value, not to build a valid invoice.
void Filler::fill(TNFrefCollectionItem &x)
{
    x.refNFe = text();
    x.refCTe = text();
    fill(x.RefNF);
    fill(x.RefNFP);
    fill(x.RefECF);
}

void Filler::fill(TIde &x)
{
    x.cUF = number();
    x.cNF = number();
    x.natOp = text();
    x.indPag = other<codes::TnfeIndicadorPagamento>();
    x.modelo = number();
    x.serie = number();
    x.nNF = number();
    x.dEmi = moment();
    x.dSaiEnt = moment();
    x.hSaiEnt = moment();
    x.tpNF = other<codes::TnfeTipoNFe>();
    x.idDest = other<codes::TnfeDestinoOperacao>();
    x.cMunFG = number();
    fillList(x.NFref);
    x.tpImp = other<codes::TnfeTipoImpressao>();
    x.tpEmis = other<codes::TnfeTipoEmissao>();
    x.cDV = number();
    x.tpAmb = other<codes::TnfeTipoAmbiente>();
    x.finNFe = other<codes::TnfeFinalidadeNFe>();
    x.indFinal = other<codes::TnfeConsumidorFinal>();
    x.indPres = other<codes::TnfePresencaComprador>();
    x.indIntermed = other<codes::TindIntermed>();
    x.procEmi = other<codes::TnfeProcessoEmissao>();
    x.verProc = text();
    x.dhCont = moment();
    x.xJust = text();
}

// Common to the issuer's and recipient's addresses and to the pickup and delivery places, so a
// field added here reaches all four. It also overwrites the "BRASIL" and 1058 that the first two
// start with.
void Filler::fill(TEndereco &x)
{
    x.xLgr = text();
    x.nro = text();
    x.xCpl = text();
    x.xBairro = text();
    x.cMun = number();
    x.xMun = text();
    x.UF = text();
    x.CEP = number();
    x.cPais = number();
    x.xPais = text();
    x.fone = text();
}

void Filler::fill(TenderEmit &x)
{
    // The cast selects the TEndereco overload. Without it the call would pick this same function
    // and recurse without end. Casting to a reference keeps the writes in x instead of a sliced
    // copy.
    fill(static_cast<TEndereco &>(x));
}

void Filler::fill(TenderDest &x)
{
    fill(static_cast<TEndereco &>(x));
}

void Filler::fill(TEmit &x)
{
    x.CNPJCPF = text();
    x.xNome = text();
    x.xFant = text();
    fill(x.EnderEmit);
    x.IE = text();
    x.IEST = text();
    x.IM = text();
    x.CNAE = text();
    x.CRT = other<codes::TnfeCRT>();
}

void Filler::fill(TAvulsa &x)
{
    x.CNPJ = text();
    x.xOrgao = text();
    x.matr = text();
    x.xAgente = text();
    x.fone = text();
    x.UF = text();
    x.nDAR = text();
    x.dEmi = moment();
    x.vDAR = amount();
    x.repEmi = text();
    x.dPag = moment();
}

void Filler::fill(TDest &x)
{
    x.CNPJCPF = text();
    x.idEstrangeiro = text();
    x.xNome = text();
    fill(x.EnderDest);
    x.indIEDest = other<codes::TnfeindIEDest>();
    x.IE = text();
    x.ISUF = text();
    x.IM = text();
    x.Email = text();
}

void Filler::fill(TLocal &x)
{
    // The address part comes from the base overload; the four fields below are those TLocal adds
    // to it.
    fill(static_cast<TEndereco &>(x));
    x.CNPJCPF = text();
    x.xNome = text();
    x.Email = text();
    x.IE = text();
}

void Filler::fill(TRetirada &x)
{
    // Goes up one level only: TLocal fills its own fields and passes the rest on to TEndereco. A
    // cast straight to TEndereco would compile too, but would leave CNPJCPF, xNome, Email and IE
    // at their defaults.
    fill(static_cast<TLocal &>(x));
}

void Filler::fill(TEntrega &x)
{
    fill(static_cast<TLocal &>(x));
}

void Filler::fill(TautXMLCollectionItem &x)
{
    x.CNPJCPF = text();
}

void Filler::fill(TinfIntermed &x)
{
    x.CNPJ = text();
    x.idCadIntTran = text();
}

void Filler::fill(TinfRespTec &x)
{
    x.CNPJ = text();
    x.xContato = text();
    // Lower case here, but Email in TDest and TLocal.
    x.email = text();
    x.fone = text();
    x.idCSRT = number();
    x.hashCSRT = text();
}

void Filler::fill(TinfNFeSupl &x)
{
    x.qrCode = text();
    x.urlChave = text();
}

void Filler::fill(TSignature &x)
{
    x.URI = text();
    x.DigestValue = text();
    x.SignatureValue = text();
    x.X509Certificate = text();
}

void Filler::fill(TProcNFe &x)
{
    x.PathNFe = text();
    x.PathRetConsReciNFe = text();
    x.PathRetConsSitNFe = text();
    x.tpAmb = other<codes::TnfeTipoAmbiente>();
    x.verAplic = text();
    x.chNFe = text();
    x.dhRecbto = moment();
    x.nProt = text();
    x.digVal = text();
    x.cStat = number();
    x.xMotivo = text();
    // A plain text field in this type, unlike the version in TInfNFe, which is a number and goes
    // through a setter.
    x.Versao = text();
    x.cMsg = number();
    x.xMsg = text();
    x.XML_NFe = text();
    x.XML_prot = text();
}

void Filler::fill(TNVECollectionItem &x)
{
    x.NVE = text();
}

void Filler::fill(TAdiCollectionItem &x)
{
    x.nAdicao = number();
    x.nSeqAdi = number();
    x.cFabricante = text();
    x.vDescDI = amount();
    // The equality test appends to this string in the last adi of the last DI of the last item, so
    // it must be reachable through three nested lists.
    x.nDraw = text();
}

void Filler::fill(TDICollectionItem &x)
{
    x.nDi = text();
    x.dDi = moment();
    x.xLocDesemb = text();
    x.UFDesemb = text();
    x.dDesemb = moment();
    x.tpViaTransp = other<codes::TnfeTipoViaTransp>();
    x.vAFRMM = amount();
    x.tpIntermedio = other<codes::TnfeTipoIntermedio>();
    x.CNPJ = text();
    x.UFTerceiro = text();
    x.cExportador = text();
    // Lists nest here: each item has DI entries and each of those has its own adi. At two elements
    // per list, as the tests count for Det and adi, one tree holds 2 x 2 x 2 = 8 of them.
    fillList(x.adi);
}

void Filler::fill(TdetExportCollectionItem &x)
{
    x.nDraw = text();
    x.nRE = text();
    x.chNFe = text();
    x.qExport = amount();
}

void Filler::fill(TRastroCollectionItem &x)
{
    x.nLote = text();
    x.qLote = amount();
    x.dFab = moment();
    x.dVal = moment();
    x.cAgreg = text();
}

void Filler::fill(TmedCollectionItem &x)
{
    x.cProdANVISA = text();
    x.xMotivoIsencao = text();
    x.nLote = text();
    // Lot, quantity and the two dates also occur in TRastroCollectionItem, but the overloads share
    // no code, so a change to one has to be repeated in the other.
    x.qLote = amount();
    x.dFab = moment();
    x.dVal = moment();
    x.vPMC = amount();
}

void Filler::fill(TarmaCollectionItem &x)
{
    x.tpArma = other<codes::TnfeTipoArma>();
    x.nSerie = text();
    x.nCano = text();
    x.descr = text();
}

void Filler::fill(TveicProd &x)
{
    x.tpOP = other<codes::TnfeTipoOperacao>();
    x.chassi = text();
    x.cCor = text();
    x.xCor = text();
    x.pot = text();
    x.Cilin = text();
    // Weights are strings in the vehicle group, whereas the fields of the same names in
    // TVolCollectionItem take amounts.
    x.pesoL = text();
    x.pesoB = text();
    x.nSerie = text();
    // This is a string, so it need not hold a code from the caption table; CombDescricao() returns
    // codes it does not know as they are.
    x.tpComb = text();
    x.nMotor = text();
    x.CMT = text();
    x.dist = text();
    x.anoMod = number();
    x.anoFab = number();
    x.tpPint = text();
    x.tpVeic = number();
    x.espVeic = number();
    x.VIN = text();
    x.condVeic = other<codes::TnfeCondicaoVeiculo>();
    x.cMod = text();
    x.cCorDENATRAN = text();
    x.lota = number();
    x.tpRest = number();
}

void Filler::fill(TCIDE &x)
{
    x.qBCProd = amount();
    x.vAliqProd = amount();
    x.vCIDE = amount();
}

void Filler::fill(TICMSComb &x)
{
    x.vBCICMS = amount();
    x.vICMS = amount();
    x.vBCICMSST = amount();
    x.vICMSST = amount();
}

void Filler::fill(TICMSInter &x)
{
    x.vBCICMSSTDest = amount();
    x.vICMSSTDest = amount();
}

void Filler::fill(TICMSCons &x)
{
    x.vBCICMSSTCons = amount();
    x.vICMSSTCons = amount();
    x.UFcons = text();
}

void Filler::fill(Tencerrante &x)
{
    x.nBico = number();
    x.nBomba = number();
    x.nTanque = number();
    x.vEncIni = amount();
    x.vEncFin = amount();
}

void Filler::fill(TComb &x)
{
    x.cProdANP = number();
    x.pMixGN = amount();
    x.descANP = text();
    x.pGLP = amount();
    x.pGNn = amount();
    x.pGNi = amount();
    // Stored in ten-thousandths, as the fuel test shows with 1.0001 and 10001 units, so digits
    // beyond the fourth decimal have no place in this field.
    x.vPart = amount();
    x.CODIF = text();
    x.qTemp = amount();
    x.UFcons = text();
    fill(x.CIDE);
    // Despite its name this member is not the tax group of TImposto: its type leads to the
    // TICMSComb overload, with four amounts.
    fill(x.ICMS);
    fill(x.ICMSInter);
    fill(x.ICMSCons);
    fill(x.encerrante);
}

void Filler::fill(TProd &x)
{
    x.cProd = text();
    x.nItem = number();
    x.cEAN = text();
    x.cBarra = text();
    x.xProd = text();
    x.NCM = text();
    fillList(x.NVE);
    x.EXTIPI = text();
    x.CFOP = text();
    x.uCom = text();
    x.qCom = amount();
    // The quarter gives the unit price a fractional part, which a copy passing through an integer
    // would lose. 0.25 is exact in binary floating point, so it adds no rounding of its own to the
    // equality checks.
    x.vUnCom = number() + 0.25;
    x.vProd = amount();
    x.cEANTrib = text();
    x.cBarraTrib = text();
    x.uTrib = text();
    x.qTrib = amount();
    x.vUnTrib = number() + 0.25;
    x.vFrete = amount();
    x.vSeg = amount();
    x.vDesc = amount();
    x.vOutro = amount();
    x.IndTot = other<codes::TnfeIndicadorTotal>();
    fillList(x.DI);
    x.xPed = text();
    x.nItemPed = text();
    fillList(x.detExport);
    fillList(x.rastro);
    // Vehicle, medicine, weapon and fuel details are filled side by side, although no real product
    // is all of these. Choosing one would leave the others at their defaults and their copying
    // untested.
    fill(x.veicProd);
    fillList(x.med);
    fillList(x.arma);
    fill(x.comb);
    x.nRECOPI = text();
    x.nFCI = text();
    x.CEST = text();
    x.indEscala = other<codes::TnfeIndEscala>();
    x.CNPJFab = text();
    x.cBenef = text();
}

void Filler::fill(TICMS &x)
{
    x.orig = other<codes::TnfeOrigemMercadoria>();
    // CST and CSOSN belong to different tax regimes, and an invoice item uses one or the other.
    // Both are set here because both have to survive a copy.
    x.CST = other<codes::TnfeCSTIcms>();
    x.CSOSN = other<codes::TnfeCSOSNIcms>();
    x.modBC = other<codes::TnfeDeterminacaoBaseIcms>();
    x.pRedBC = amount();
    x.vBC = amount();
    x.pICMS = amount();
    x.vICMS = amount();
    x.modBCST = other<codes::TnfeDeterminacaoBaseIcmsST>();
    x.pMVAST = amount();
    x.pRedBCST = amount();
    x.vBCST = amount();
    x.pICMSST = amount();
    x.vICMSST = amount();
    x.UFST = text();
    x.pBCOp = amount();
    x.vBCSTRet = amount();
    x.vICMSSTRet = amount();
    x.motDesICMS = other<codes::TnfeMotivoDesoneracaoICMS>();
    x.pCredSN = amount();
    x.vCredICMSSN = amount();
    x.vBCSTDest = amount();
    x.vICMSSTDest = amount();
    x.vICMSDeson = amount();
    x.vICMSOp = amount();
    x.pDif = amount();
    x.vICMSDif = amount();
    x.vBCFCP = amount();
    x.pFCP = amount();
    x.vFCP = amount();
    x.vBCFCPST = amount();
    x.pFCPST = amount();
    x.vFCPST = amount();
    x.vBCFCPSTRet = amount();
    x.pFCPSTRet = amount();
    x.vFCPSTRet = amount();
    x.pST = amount();
    x.pRedBCEfet = amount();
    x.vBCEfet = amount();
    x.pICMSEfet = amount();
    x.vICMSEfet = amount();
    x.vICMSSubstituto = amount();
    x.vICMSSTDeson = amount();
    // Has the same enum type as motDesICMS, so the compiler would accept either in the other's
    // place; only the separate lines keep them apart.
    x.motDesICMSST = other<codes::TnfeMotivoDesoneracaoICMS>();
    x.pFCPDif = amount();
    x.vFCPDif = amount();
    x.vFCPEfet = amount();
}

void Filler::fill(TIPI &x)
{
    x.clEnq = text();
    x.CNPJProd = text();
    x.cSelo = text();
    x.qSelo = number();
    x.cEnq = text();
    x.CST = other<codes::TnfeCstIpi>();
    x.vBC = amount();
    x.qUnid = amount();
    x.vUnid = amount();
    x.pIPI = amount();
    x.vIPI = amount();
}

void Filler::fill(TII &x)
{
    // Spelt vBc, where TICMS, TIPI and TPIS have vBC. Names are case-sensitive, so a line pasted
    // from those overloads will not compile.
    x.vBc = amount();
    x.vDespAdu = amount();
    x.vII = amount();
    x.vIOF = amount();
}

void Filler::fill(TPIS &x)
{
    x.CST = other<codes::TnfeCstPis>();
    x.vBC = amount();
    // The percentage fields and the per-quantity fields further down are two ways to work out the
    // same tax. Both sets get values, whatever the CST above says.
    x.pPIS = amount();
    x.vPIS = amount();
    x.qBCProd = amount();
    x.vAliqProd = amount();
}

void Filler::fill(TPISST &x)
{
    x.vBc = amount();
    // Both vBc and pPis differ in case from their counterparts in TPIS.
    x.pPis = amount();
    x.qBCProd = amount();
    x.vAliqProd = amount();
    x.vPIS = amount();
    x.indSomaPISST = other<codes::TIndSomaPISST>();
}

void Filler::fill(TCOFINS &x)
{
    x.CST = other<codes::TnfeCstCofins>();
    x.vBC = amount();
    x.pCOFINS = amount();
    x.vCOFINS = amount();
    // TCOFINS has vBCProd as well as qBCProd, which differ by one letter; TPIS has only the
    // second.
    x.vBCProd = amount();
    x.vAliqProd = amount();
    x.qBCProd = amount();
}

void Filler::fill(TCOFINSST &x)
{
    x.vBC = amount();
    x.pCOFINS = amount();
    x.qBCProd = amount();
    x.vAliqProd = amount();
    x.vCOFINS = amount();
    // TPISST has a similar flag, but its enum is a separate type, so the two lines are not
    // interchangeable.
    x.indSomaCOFINSST = other<codes::TIndSomaCOFINSST>();
}

void Filler::fill(TISSQN &x)
{
    x.vBC = amount();
    x.vAliq = amount();
    x.vISSQN = amount();
    x.cMunFG = number();
    x.cListServ = text();
    x.cSitTrib = other<codes::TnfeISSQNcSitTrib>();
    x.vDeducao = amount();
    x.vOutro = amount();
    x.vDescIncond = amount();
    x.vDescCond = amount();
    x.indISSRet = other<codes::TnfeindISSRet>();
    x.vISSRet = amount();
    x.indISS = other<codes::TnfeindISS>();
    x.cServico = text();
    x.cMun = number();
    x.cPais = number();
    x.nProcesso = text();
    x.indIncentivo = other<codes::TnfeindIncentivo>();
}

void Filler::fill(TICMSUFDest &x)
{
    x.vBCUFDest = amount();
    x.vBCFCPUFDest = amount();
    x.pFCPUFDest = amount();
    x.pICMSUFDest = amount();
    x.pICMSInter = amount();
    x.pICMSInterPart = amount();
    x.vFCPUFDest = amount();
    x.vICMSUFDest = amount();
    x.vICMSUFRemet = amount();
}

// Taxes on goods and the ISSQN on services are filled together, with no look at what the item is.
// A new tax group needs its own overload and a call here.
void Filler::fill(TImposto &x)
{
    x.vTotTrib = amount();
    fill(x.ICMS);
    fill(x.IPI);
    fill(x.II);
    fill(x.PIS);
    fill(x.PISST);
    fill(x.COFINS);
    fill(x.COFINSST);
    fill(x.ISSQN);
    fill(x.ICMSUFDest);
}

void Filler::fill(TDetCollectionItem &x)
{
    fill(x.Prod);
    fill(x.Imposto);
    x.pDevol = amount();
    x.vIPIDevol = amount();
    x.infAdProd = text();
}

// These totals are filler values and not sums over the items: vNF does not follow from vProd,
// vDesc or the taxes. The tree therefore suits copy and equality checks, not tests of the
// arithmetic.
void Filler::fill(TICMSTot &x)
{
    x.vBC = amount();
    x.vICMS = amount();
    x.vICMSDeson = amount();
    x.vFCPUFDest = amount();
    x.vICMSUFDest = amount();
    x.vICMSUFRemet = amount();
    x.vFCP = amount();
    x.vBCST = amount();
    x.vST = amount();
    x.vFCPST = amount();
    x.vFCPSTRet = amount();
    x.vProd = amount();
    x.vFrete = amount();
    x.vSeg = amount();
    x.vDesc = amount();
    x.vII = amount();
    x.vIPI = amount();
    x.vIPIDevol = amount();
    x.vPIS = amount();
    x.vCOFINS = amount();
    x.vOutro = amount();
    x.vNF = amount();
    x.vTotTrib = amount();
}

void Filler::fill(TISSQNtot &x)
{
    x.vServ = amount();
    x.vBC = amount();
    x.vISS = amount();
    x.vPIS = amount();
    x.vCOFINS = amount();
    // The one date among the amounts of this group.
    x.dCompet = moment();
    x.vDeducao = amount();
    x.vOutro = amount();
    x.vDescIncond = amount();
    x.vDescCond = amount();
    x.vISSRet = amount();
    x.cRegTrib = other<codes::TnfeRegTribISSQN>();
}

void Filler::fill(TretTrib &x)
{
    x.vRetPIS = amount();
    x.vRetCOFINS = amount();
    x.vRetCSLL = amount();
    x.vBCIRRF = amount();
    x.vIRRF = amount();
    x.vBCRetPrev = amount();
    x.vRetPrev = amount();
}

void Filler::fill(TTotal &x)
{
    fill(x.ICMSTot);
    fill(x.ISSQNtot);
    fill(x.retTrib);
}

void Filler::fill(TTransporta &x)
{
    x.CNPJCPF = text();
    x.xNome = text();
    x.IE = text();
    x.xEnder = text();
    x.xMun = text();
    x.UF = text();
}

void Filler::fill(TretTransp &x)
{
    x.vServ = amount();
    x.vBCRet = amount();
    x.pICMSRet = amount();
    x.vICMSRet = amount();
    x.CFOP = text();
    x.cMunFG = number();
}

void Filler::fill(TVeiculo &x)
{
    x.placa = text();
    x.UF = text();
    x.RNTC = text();
}

void Filler::fill(TveicTransp &x)
{
    // The towing vehicle and each trailer derive from TVeiculo, so plate, state and RNTC are
    // written in one place. The cast is needed for the same reason as in the address overloads: to
    // avoid calling itself.
    fill(static_cast<TVeiculo &>(x));
}

void Filler::fill(TreboqueCollectionItem &x)
{
    fill(static_cast<TVeiculo &>(x));
}

void Filler::fill(TLacresCollectionItem &x)
{
    x.nLacre = text();
}

void Filler::fill(TVolCollectionItem &x)
{
    x.qVol = number();
    x.esp = text();
    x.marca = text();
    x.nVol = text();
    x.pesoL = amount();
    x.pesoB = amount();
    // A list inside a list element: the tests expect two seals in the second volume of a copied
    // tree, and they clear or extend this inner list to see whether copies share it.
    fillList(x.Lacres);
}

void Filler::fill(TTransp &x)
{
    x.modFrete = other<codes::TnfeModalidadeFrete>();
    fill(x.Transporta);
    fill(x.retTransp);
    fill(x.veicTransp);
    fillList(x.Vol);
    fillList(x.Reboque);
    x.vagao = text();
    x.balsa = text();
}

void Filler::fill(TFat &x)
{
    x.nFat = text();
    x.vOrig = amount();
    x.vDesc = amount();
    x.vLiq = amount();
}

void Filler::fill(TDupCollectionItem &x)
{
    x.nDup = text();
    x.dVenc = moment();
    x.vDup = amount();
}

void Filler::fill(TCobr &x)
{
    fill(x.Fat);
    fillList(x.Dup);
}

void Filler::fill(TpagCollectionItem &x)
{
    x.indPag = other<codes::TnfeIndicadorPagamento>();
    x.tPag = other<codes::TnfeFormaPagamento>();
    x.xPag = text();
    x.vPag = amount();
    x.tpIntegra = other<codes::TtpIntegra>();
    x.CNPJ = text();
    x.tBand = other<codes::TnfeBandeiraCartao>();
    x.cAut = text();
}

void Filler::fill(TpagCollection &x)
{
    // fillList adds the payments, whereas fill(x) would choose this overload again and never
    // return.
    fillList(x);
    // The change is a field of the list itself and not of a payment, so filling the elements alone
    // would miss it.
    x.vTroco = amount();
}

void Filler::fill(TObsCampo &x)
{
    x.xCampo = text();
    x.xTexto = text();
}

void Filler::fill(TobsContCollectionItem &x)
{
    // Both kinds of remark add no fields of their own here and pass through to TObsCampo, which
    // sets the field name and its text.
    fill(static_cast<TObsCampo &>(x));
}

void Filler::fill(TobsFiscoCollectionItem &x)
{
    fill(static_cast<TObsCampo &>(x));
}

void Filler::fill(TprocRefCollectionItem &x)
{
    x.nProc = text();
    x.indProc = other<codes::TnfeIndicadorProcesso>();
}

void Filler::fill(TInfAdic &x)
{
    x.infAdFisco = text();
    x.infCpl = text();
    // obsCont and obsFisco hold different item types, even though both end in the same base
    // overload.
    fillList(x.obsCont);
    fillList(x.obsFisco);
    fillList(x.procRef);
}

void Filler::fill(TExporta &x)
{
    x.UFembarq = text();
    x.xLocEmbarq = text();
    x.UFSaidaPais = text();
    x.xLocExporta = text();
    x.xLocDespacho = text();
}

void Filler::fill(TCompra &x)
{
    x.xNEmp = text();
    x.xPed = text();
    x.xCont = text();
}

void Filler::fill(TForDiaCollectionItem &x)
{
    x.dia = number();
    x.qtde = amount();
}

void Filler::fill(TDeducCollectionItem &x)
{
    x.xDed = text();
    x.vDed = amount();
}

void Filler::fill(TCana &x)
{
    x.safra = text();
    x.ref = text();
    fillList(x.fordia);
    // The three quantities get a quarter for the same reason as the unit prices in TProd: a
    // fraction that must come through a copy intact.
    x.qTotMes = number() + 0.25;
    x.qTotAnt = number() + 0.25;
    x.qTotGer = number() + 0.25;
    fillList(x.deduc);
    x.vFor = amount();
    x.vTotDed = amount();
    x.vLiqFor = amount();
}

void Filler::fill(TInfNFe &x)
{
    x.ID = text();
    // Set through the setter, as the tree offers no field to assign. 4.0 is chosen against the
    // default of 2.00, so a copy that forgot the version would show; the copy test looks for
    // exactly this value.
    x.setVersao(4.0);
}

// Visits the top-level groups of the invoice one by one. A group left out here stays at its
// defaults in filledTree(), and nothing in the copy tests would then notice if it were not copied.
void Filler::fill(TNFe &x)
{
    fill(x.infNFe);
    fill(x.Ide);
    fill(x.Emit);
    fill(x.Avulsa);
    fill(x.Dest);
    fill(x.Retirada);
    fill(x.Entrega);
    fillList(x.autXML);
    fillList(x.Det);
    fill(x.Total);
    fill(x.Transp);
    fill(x.Cobr);
    // Uses fill, unlike the lists above, because the payment list has its own overload that also
    // sets vTroco. With fillList the payments would be there but the change would stay 0.
    fill(x.pag);
    fill(x.infIntermed);
    fill(x.InfAdic);
    fill(x.exporta);
    fill(x.compra);
    fill(x.cana);
    fill(x.infNFeSupl);
    fill(x.signature);
    fill(x.procNFe);
    fill(x.infRespTec);
}

} // namespace kd::nfe::document::testing
