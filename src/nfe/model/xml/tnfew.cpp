/*
 * Turns a fiscal document held in memory into the XML text of an NF-e or NFC-e. GerarXml derives
 * the access key, opens the outer groups and lets the GerarGrupo methods write their parts in
 * layout order through the shared Gerador, which gathers both the text and the alerts. Invalid
 * content does not stop the writing: it is reported with wAlerta, and GerarXml returns false if an
 * alert was collected. The layout version and the model decide which tags exist, how many decimals
 * they take and where they stand. The document is also changed on the way: the key's parts and a
 * few defaults are written back into it, so the key must be built before the groups are.
 */
#include "nfe/model/xml/tnfew.h"

#include <charconv>
#include <stdexcept>

#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/model/xml/tsignature.h"

namespace kd::nfe::xml {

using namespace codes;
using T = TnfeTipoCampo;
using detail::somenteNumeros;
using detail::trim;
using detail::upper;

namespace {

// Declared on the NFe group and, when the note carries a protocol, on the nfeProc group around it
// as well.
const char *const NameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";
// Takes the place of the recipient's name whenever the note is issued in the test environment,
// whatever name the document holds.
const char *const TextoHomologacaoDest
    = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
// Takes the place of the product description, but only in item number 1 of an NFC-e issued in the
// test environment.
const char *const TextoHomologacaoProd
    = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
// The limit is appended straight to this text, so the blank at its end matters: with "500" it
// reads "Máximo 500".
const char *const MaximoExcedido = "Número de ocorrências maior que o máximo permitido - Máximo ";

// Goes over the input once and appends to a new string, so the ampersands it writes are not
// escaped a second time. Text that is already escaped would be escaped again, so callers must pass
// raw text. The apostrophe stays as it is, which suits the one attribute built with it here, as
// that is enclosed in double quotes.
std::string escaparXML(const std::string &texto)
{
    std::string r;
    // Only a lower bound: each replaced character makes the result longer, and the string grows by
    // itself then.
    r.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

// Puts the value between the tags untouched, so a caller with free text has to pass it through
// escaparXML first. An empty value still gives an opening and a closing tag; nothing is left out
// here.
std::string elemento(const std::string &tag, const std::string &valor)
{
    return "<" + tag + ">" + valor + "</" + tag + ">";
}

// State registrations are written as digits, "ISENTO" as it stands.
std::string inscricao(const std::string &ie)
{
    const std::string limpo = trim(ie);
    // The comparison ignores case but the text goes back as typed, so " Isento " gives "Isento",
    // while "12.345-6" gives "123456". Blank input ends up as an empty string.
    return upper(limpo) == "ISENTO" ? limpo : somenteNumeros(limpo);
}

// A number kept as text; what is not a number counts as 0.
int inteiro(const std::string &texto)
{
    // from_chars does not skip leading blanks, so they have to go first or " 12" would count as 0.
    const std::string t = trim(texto);
    int valor = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
    // The whole text must be consumed: "007" gives 7, while "12a", an empty text and a number too
    // large for int all give 0.
    return erro == std::errc() && fim == t.data() + t.size() ? valor : 0;
}

} // namespace

// Sets up the generator once for the lifetime of the writer; what belongs to a single document is
// reset at the start of each GerarXml.
TNFeW::TNFeW(document::TNFe &nfe)
    : NFe(nfe)
{
    // The entries for groups with attributes repeat the beginning of the text handed to wGrupo,
    // such as "NFe xmlns". Opening one of those groups in another way means looking at this list
    // too.
    Gerador.IgnorarTagNivel = "|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|";
    Gerador.Opcoes.QuebraLinha = ";";
}

// Asked for the test texts of the recipient and the first item, and by ForcarTagRejeicao938.
bool TNFeW::homologacao() const
{
    return NFe.Ide.tpAmb == TnfeTipoAmbiente::taHomologacao;
}

// Appends the offset of the issuer's state to the local date and time. The moment is passed to the
// offset lookup too, as an offset can depend on the date. The result fills the 25 characters its
// fields ask for: 19 for "2024-05-10T14:30:00" and 6 for "-03:00".
std::string TNFeW::dataHoraComFuso(DateTime momento) const
{
    return DataHoraParaXML(momento) + FusoHorarioDaUF(CodigoParaUF(NFe.Ide.cUF), momento);
}

// Keeps only the digits of the identifier, so the "NFe" in front of the key is dropped. Before an
// identifier exists the name is just "-nfe.xml", so call it after GerarXml or on a note that
// already has its ID.
std::string TNFeW::ObterNomeArquivo() const
{
    return somenteNumeros(NFe.infNFe.ID) + "-nfe.xml";
}

// Builds the key first, since the Id attribute, the check digit, the signature reference and the
// CSRT hash all come from it, and only then writes the groups. A false result means there are
// alerts to read; the text has still been generated up to its last closing tag.
bool TNFeW::GerarXml()
{
    // Alerts of an earlier run would otherwise make this run report failure.
    Gerador.ListaDeAlertas.clear();
    // wPercentual reads this flag for each rate it writes, so it has to be set before the first
    // group is generated.
    Usar_tcDe4 = versao() >= 3.10;
    const std::string atributoVersao = NFe.infNFe.VersaoStr();
    // Picks the bare number out of the attribute text: from versao="4.00" the quote is at position
    // 7 and the four characters after it give 4.00. Text without a quote is taken whole.
    const size_t aspas = atributoVersao.find('"');
    Versao = aspas == std::string::npos ? atributoVersao : atributoVersao.substr(aspas + 1, 4);

    // For a note issued by the tax office on someone's behalf, the office's CNPJ goes into the key
    // in place of the issuer's number. The same test on Avulsa.CNPJ decides later whether the
    // avulsa group is written.
    const std::string documento = trim(NFe.Avulsa.CNPJ).empty() ? NFe.Emit.CNPJCPF
                                                                : NFe.Avulsa.CNPJ;
    int tpEmis = 0;
    try {
        // stoi throws invalid_argument for text that is no number and out_of_range for one too
        // long; both derive from logic_error, so the one handler below covers them.
        tpEmis = std::stoi(TipoEmissaoToStr(NFe.Ide.tpEmis));
    } catch (const std::logic_error &) {
        // No number (or too long): the key carries 0 and the schema check names the field.
        tpEmis = 0;
    }
    // The key is kept in a member because GerarGrupoInfRespTec needs it again for the hash. The
    // document number goes in as digits only, so punctuation in the stored CNPJ or CPF does no
    // harm.
    ChaveNFe = GerarChaveAcesso(NFe.Ide.cUF, NFe.Ide.dEmi, somenteNumeros(documento),
                                NFe.Ide.serie, NFe.Ide.nNF, tpEmis, NFe.Ide.cNF, NFe.Ide.modelo);
    NFe.infNFe.ID = "NFe" + ChaveNFe;
    // The check digit and the numeric code are read back from the finished key, so that the cDV
    // and cNF tags agree with the Id attribute. This must stay ahead of GerarGrupoIde, which
    // writes both.
    NFe.Ide.cDV = DigitoDaChave(NFe.infNFe.ID);
    NFe.Ide.cNF = CodigoNumericoDaChave(NFe.infNFe.ID);

    // The generator appends to its texts, so a second call on the same writer would otherwise add
    // a second document after the first.
    Gerador.LayoutArquivoTXT.clear();
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();

    // A protocol number marks the note as already authorised. It is then wrapped in nfeProc and
    // followed by its protocol; a note without one has NFe as its root.
    const bool proc = !NFe.procNFe.nProt.empty();
    if (proc)
        Gerador.wGrupo("nfeProc " + atributoVersao + " xmlns=\"" + NameSpaceNFe + "\"");
    Gerador.wGrupo(std::string("NFe xmlns=\"") + NameSpaceNFe + "\"");
    Gerador.wGrupo("infNFe " + atributoVersao + " Id=\"" + NFe.infNFe.ID + "\"");
    GerarGrupoInfNFe();
    Gerador.wGrupo("/infNFe");
    // The layout wants the supplement with the QR code after infNFe is closed and before the
    // signature, so it is not part of the infNFe element that the signature refers to.
    if (!NFe.infNFeSupl.qrCode.empty())
        GerarGrupoSupl();
    GerarGrupoAssinatura();
    Gerador.wGrupo("/NFe");
    if (proc) {
        GerarGrupoProtNFe();
        Gerador.wGrupo("/nfeProc");
    }
    Gerador.gtAjustarRegistros(NFe.infNFe.ID);
    // Only an empty alert list counts as success; the generated text stays available in Gerador
    // either way.
    return Gerador.ListaDeAlertas.empty();
}

// The order of the calls is the order of the elements in the layout's schema, which is a fixed
// sequence: moving a call gives a document that fails validation even if each group is right in
// itself. Most of the optional groups test for content themselves; those whose condition needs
// other data are tested here.
void TNFeW::GerarGrupoInfNFe()
{
    GerarGrupoIde();
    GerarGrupoEmit();
    if (!trim(NFe.Avulsa.CNPJ).empty())
        GerarGrupoAvulsa();
    // Model 55 gets the recipient in every case. An NFC-e gets one only if the buyer is known in
    // some way: by CNPJ or CPF, by a foreign document, or by an address abroad.
    if (!NFe.Dest.CNPJCPF.empty() || !NFe.Dest.idEstrangeiro.empty()
        || NFe.Dest.EnderDest.UF == "EX" || !nfce())
        GerarGrupoDest();
    // The street stands for the whole address: without it, the other fields of a pickup or
    // delivery place are ignored.
    if (!trim(NFe.Retirada.xLgr).empty())
        GerarGrupoLocal(NFe.Retirada, "retirada", 'F', true);
    if (!trim(NFe.Entrega.xLgr).empty())
        GerarGrupoLocal(NFe.Entrega, "entrega", 'G', false);
    GerarGrupoAutXML();
    GerarGrupoDet();
    GerarGrupoTotal();
    GerarGrupoTransp();
    GerarGrupoCobr();
    // In the 3.x layouts only the models other than 55 carry payments; from 4.00 on all models do.
    // So a model 55 note in 3.10 has no such group and a model 65 note in 3.10 has one.
    if ((versao() >= 3.00 && NFe.Ide.modelo != 55) || versao() >= 4.00)
        GerarGrupoPag();
    if (versao() >= 4.00)
        GerarGrupoInfIntermed();
    GerarGrupoInfAdic();
    GerarGrupoExporta();
    GerarGrupoCompra();
    GerarGrupoCana();
    if (versao() >= 4.00)
        GerarGrupoInfRespTec();
}

// Writes the identification of the note. Three things move with the layout version: the dates, the
// place of the referenced documents, and the payment indicator, which from 4.00 on belongs to each
// payment in GerarGrupoPag.
void TNFeW::GerarGrupoIde()
{
    const auto &ide = NFe.Ide;
    const double v = versao();
    Gerador.wGrupo("ide", "B01");
    // In these calls the three numbers after the tag are the smallest size, the largest size and
    // the occurrences: 1 for a required field, 0 for an optional one. The same pattern holds for
    // the wCampo calls in all the groups below.
    Gerador.wCampo(T::tcInt, "B02", "cUF", 2, 2, 1, ide.cUF,
                   "Código do UF (Unidade da Federação)");
    // Like the other checks against code tables, this comes after the field has been written: the
    // invalid value stays in the XML and the alert names it.
    if (!ValidarCodigoUF(ide.cUF))
        Gerador.wAlerta("B02", "cUF", "Código do UF (Unidade da Federação)", "Conteúdo inválido");
    // Written as text so that the leading zeros survive: 123 becomes 00000123. The value is the
    // one GerarXml read back from the key.
    Gerador.wCampo(T::tcStr, "B03", "cNF", 8, 8, 1, ZerosAEsquerda(ide.cNF, 8),
                   "Número da Nota Fiscal Eletrônica");
    Gerador.wCampo(T::tcStr, "B04", "natOp", 1, 60, 1, ide.natOp,
                   "Descrição da Natureza da Operação");
    if (v < 4.00)
        Gerador.wCampo(T::tcStr, "B05", "indPag", 1, 1, 1, IndicadorPagamentoToStr(ide.indPag),
                       "Indicador da forma de pagamento");
    Gerador.wCampo(T::tcInt, "B06", "mod", 2, 2, 1, ide.modelo, "Modelo");
    Gerador.wCampo(T::tcInt, "B07", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal");
    Gerador.wCampo(T::tcInt, "B08", "nNF", 1, 9, 1, ide.nNF, "Número do Documento Fiscal");
    // From 3.00 on, date and time share one field with the offset of the state; before that there
    // is a plain date, with the time of exit in a field of its own.
    if (v >= 3.00) {
        Gerador.wCampo(T::tcStr, "B09", "dhEmi", 25, 25, 1, dataHoraComFuso(ide.dEmi),
                       "Data de emissão");
        // An NFC-e has no exit date, so it is left out there even if the document holds one.
        if (!nfce() && !ide.dSaiEnt.isNull())
            Gerador.wCampo(T::tcStr, "B10", "dhSaiEnt", 25, 25, 0, dataHoraComFuso(ide.dSaiEnt),
                           "Data de saída ou entrada da mercadoria/produto");
    } else {
        Gerador.wCampo(T::tcDat, "B09", "dEmi", 10, 10, 1, ide.dEmi, "Data de emissão");
        Gerador.wCampo(T::tcDat, "B10", "dSaiEnt", 10, 10, 0, ide.dSaiEnt,
                       "Data de saída ou entrada da mercadoria/produto");
        // The time says nothing without its date, so it is written only along with dSaiEnt.
        if (!ide.dSaiEnt.isNull())
            Gerador.wCampo(T::tcHor, "B10a", "hSaiEnt", 8, 8, 0, ide.hSaiEnt,
                           "Hora de saída ou entrada da mercadoria/produto");
    }
    Gerador.wCampo(T::tcStr, "B11", "tpNF", 1, 1, 1, TipoNFeToStr(ide.tpNF),
                   "Tipo do Documento Fiscal");
    if (v >= 3.00)
        Gerador.wCampo(T::tcStr, "B11a", "idDest", 1, 1, 1, DestinoOperacaoToStr(ide.idDest),
                       "Destino da Operação");
    Gerador.wCampo(T::tcInt, "B12", "cMunFG", 7, 7, 1, ide.cMunFG, "Código do Município FG");
    if (!ValidarCodigoMunicipio(ide.cMunFG))
        Gerador.wAlerta("B12", "cMunFG", "Código do Município FG", "Conteúdo inválido");
    // Up to the 2.x layouts the referenced documents follow cMunFG; from 3.00 on they close the
    // ide group. The two opposite tests make sure that they are written exactly once.
    if (v < 3.00)
        GerarGrupoNFref();
    Gerador.gtNivel("B01");
    Gerador.wCampo(T::tcStr, "B21", "tpImp", 1, 1, 1, TipoImpressaoToStr(ide.tpImp),
                   "Formato de Impressão do Documento Auxiliar");
    Gerador.wCampo(T::tcStr, "B22", "tpEmis", 1, 1, 1, TipoEmissaoToStr(ide.tpEmis),
                   "Forma de Emissão do DF-e");
    Gerador.wCampo(T::tcInt, "B23", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador");
    Gerador.wCampo(T::tcStr, "B24", "tpAmb", 1, 1, 1, TipoAmbienteToStr(ide.tpAmb),
                   "Identificação do Ambiente");
    Gerador.wCampo(T::tcStr, "B25", "finNFe", 1, 1, 1, FinalidadeNFeToStr(ide.finNFe),
                   "Finalidade de emissão da NFe");
    if (v >= 3.00) {
        Gerador.wCampo(T::tcStr, "B25a", "indFinal", 1, 1, 1, ConsumidorFinalToStr(ide.indFinal),
                       "Indicador de Operação com Consumidor Final");
        Gerador.wCampo(T::tcStr, "B25b", "indPres", 1, 1, 1, PresencaCompradorToStr(ide.indPres),
                       "Indicador de Presença do Consumidor Final");
    }
    if (v >= 4.00)
        Gerador.wCampo(T::tcStr, "B25b", "indIntermed", 1, 1, 0, IndIntermedToStr(ide.indIntermed),
                       "Indicador de Intermediador/marketplace");
    Gerador.wCampo(T::tcStr, "B26", "procEmi", 1, 1, 1, ProcessoEmissaoToStr(ide.procEmi),
                   "Processo de emissão do DF-e");
    Gerador.wCampo(T::tcStr, "B27", "verProc", 1, 20, 1, ide.verProc,
                   "Versão do Processo de emissão do DF-e");
    // Either the time or the reason is enough to mark contingency, and then both tags are written
    // as required, so that a half-filled contingency shows up rather than passing in silence.
    if (!ide.dhCont.isNull() || !ide.xJust.empty()) {
        // The field is 25 characters long with the offset and 19 without it; the sizes have to
        // change together with the way the text is built.
        if (v >= 3.00)
            Gerador.wCampo(T::tcStr, "B28", "dhCont", 25, 25, 1, dataHoraComFuso(ide.dhCont),
                           "Data e Hora de entrada em contingencia");
        else
            Gerador.wCampo(T::tcStr, "B28", "dhCont", 19, 19, 1, DataHoraParaXML(ide.dhCont),
                           "Data e Hora de entrada em contingencia");
        Gerador.wCampo(T::tcStr, "B29", "xJust", 1, 256, 1, ide.xJust,
                       "Justificativa de entrada em contingencia");
    }
    if (v >= 3.00)
        GerarGrupoNFref();
    Gerador.gtNivel("B01");
    Gerador.wGrupo("/ide");
}

// Writes one NFref group for each referenced document. What kind of reference an entry is follows
// from which of its parts is filled; there is no type field to look at, and an entry with no part
// filled gives an empty group.
void TNFeW::GerarGrupoNFref()
{
    const auto &refs = NFe.Ide.NFref;
    for (std::size_t i = 0; i < refs.Count(); ++i) {
        const auto &r = refs.Items(i);
        Gerador.wGrupo("NFref", "B12a");
        if (!r.refNFe.empty()) {
            // The key is reduced to digits before it is written and checked, so a key stored with
            // blanks or with its "NFe" prefix is accepted.
            const std::string chave = somenteNumeros(r.refNFe);
            Gerador.wCampo(T::tcEsp, "B13", "refNFe", 44, 44, 1, chave,
                           "Chave de acesso das NF-e referenciadas");
            if (!ValidarChaveAcesso(chave))
                Gerador.wAlerta("B13", "refNFe", "Chave de acesso das NF-e referenciadas",
                                "Conteúdo inválido");
        }
        // A number above 0 marks this part as used; the same holds for the rural producer's note
        // below.
        if (r.RefNF.nNF > 0) {
            Gerador.wGrupo("refNF", "B14");
            // Both paper note types begin with state and period, which differ only in their
            // identifiers, so they share wUFAnoMes.
            wUFAnoMes("B15", "B16", r.RefNF.cUF, r.RefNF.AAMM);
            Gerador.wCampoCNPJCPF("B17", "B17", r.RefNF.CNPJ);
            Gerador.wCampo(T::tcInt, "B18", "mod", 2, 2, 1, r.RefNF.modelo, "Modelo");
            // The version is passed along, as the models that may be referred to depend on the
            // layout.
            if (!ValidarModeloReferenciado(r.RefNF.modelo, versao()))
                Gerador.wAlerta("B18", "mod", "Modelo", "Modelo de documento inválido");
            Gerador.wCampo(T::tcInt, "B19", "serie", 1, 3, 1, r.RefNF.serie,
                           "Série do Documento Fiscal");
            Gerador.wCampo(T::tcInt, "B20", "nNF", 1, 9, 1, r.RefNF.nNF,
                           "Número do Documento Fiscal");
            Gerador.wGrupo("/refNF");
        }
        if (r.RefNFP.nNF > 0) {
            const auto &p = r.RefNFP;
            Gerador.wGrupo("refNFP", "B20a");
            wUFAnoMes("B20b", "B20c", p.cUF, p.AAMM);
            Gerador.wCampoCNPJCPF("B20d", "B20e", p.CNPJCPF);
            Gerador.wCampo(T::tcStr, "B20f", "IE", 1, 14, 1, p.IE, "Inscrição Estadual");
            // This model is kept as text, unlike the one of refNF, and inteiro turns anything that
            // is not a number into 0.
            Gerador.wCampo(T::tcInt, "B20f", "mod", 2, 2, 1, inteiro(p.modelo), "Modelo");
            Gerador.wCampo(T::tcInt, "B20g", "serie", 1, 3, 1, p.serie,
                           "Série do Documento Fiscal");
            Gerador.wCampo(T::tcInt, "B20h", "nNF", 1, 9, 1, p.nNF, "Número do Documento Fiscal");
            Gerador.wGrupo("/refNFP");
        }
        if (!r.refCTe.empty()) {
            const std::string chave = somenteNumeros(r.refCTe);
            const char *desc = "Chave de acesso do CT-e referenciado";
            Gerador.wCampo(T::tcEsp, "B20i", "refCTe", 44, 44, 1, chave, desc);
            if (!ValidarChaveAcesso(chave))
                Gerador.wAlerta("B20i", "refCTe", desc, "Conteúdo inválido");
        }
        // The counter is text here, so being filled is what marks the receipt as used. inteiro
        // then makes both counters numeric.
        if (!r.RefECF.nCOO.empty()) {
            const auto &e = r.RefECF;
            Gerador.wGrupo("refECF", "B20j");
            Gerador.wCampo(T::tcStr, "B20k", "mod", 2, 2, 1, ECFModRefToStr(e.modelo), "Modelo");
            Gerador.wCampo(T::tcInt, "B20l", "nECF", 3, 3, 1, inteiro(e.nECF),
                           "Número de ordem seqüencial do ECF");
            Gerador.wCampo(T::tcInt, "B20m", "nCOO", 6, 6, 1, inteiro(e.nCOO),
                           "Número do Contador de Ordem de Operação - COO");
            Gerador.wGrupo("/refECF");
        }
        Gerador.wGrupo("/NFref");
    }
    // The limit is checked after the loop, so the entries past it are written too: 500 give no
    // alert, 501 give one. The other lists with a limit work the same way.
    if (refs.Count() > 500)
        Gerador.wAlerta("B12a", "NFref", "Quantidade de Documento Fiscal",
                        std::string(MaximoExcedido) + "500");
}

// Writes the state and the period of a paper note. AAMM holds two digits for the year and two for
// the month, so May 2024 is "2405". Both values are checked after they are written, under the
// identifiers the caller gives.
void TNFeW::wUFAnoMes(const std::string &IDUF, const std::string &IDAnoMes, int cUF,
                      const std::string &AAMM)
{
    const char *descUF = "Código do UF (Unidade da Federação)";
    Gerador.wCampo(T::tcInt, IDUF, "cUF", 2, 2, 1, cUF, descUF);
    if (!ValidarCodigoUF(cUF))
        Gerador.wAlerta(IDUF, "cUF", descUF, "Conteúdo inválido");
    Gerador.wCampo(T::tcEsp, IDAnoMes, "AAMM", 4, 4, 1, AAMM, "Ano e Mês");
    if (!ValidarAnoMes(AAMM))
        Gerador.wAlerta(IDAnoMes, "AAMM", "Ano e Mês", "Periodo inválido");
}

// Writes the issuer. The group's address comes in the middle, as the layout wants it between the
// names and the state registration.
void TNFeW::GerarGrupoEmit()
{
    const auto &emitente = NFe.Emit;
    Gerador.wGrupo("emit", "C01");
    Gerador.wCampoCNPJCPF("C02", "C02a", emitente.CNPJCPF);
    Gerador.wCampo(T::tcStr, "C03", "xNome", 2, 60, 1, emitente.xNome, "Razão Social ou Nome");
    Gerador.wCampo(T::tcStr, "C04", "xFant", 1, 60, 0, emitente.xFant, "Nome de Fantasia");
    GerarGrupoEnderEmit();
    Gerador.gtNivel("C01");
    Gerador.wCampo(T::tcStr, "C17", "IE", 0, 14, 1, inscricao(emitente.IE), "Inscrição Estadual");
    // Notes issued by the tax office for others are exempt from this check. The state the
    // registration is checked against comes from cUF of the note, not from the issuer's address.
    if (Opcoes.ValidarInscricoes && NFe.Ide.procEmi != TnfeProcessoEmissao::peAvulsaFisco) {
        if (emitente.IE.empty())
            Gerador.wAlerta("C17", "IE", "Inscrição Estadual", "Nenhum valor informado");
        else if (!InscricaoEstadualValida(emitente.IE, CodigoParaUF(NFe.Ide.cUF)))
            Gerador.wAlerta("C17", "IE", "Inscrição Estadual", "Conteúdo inválido");
    }
    Gerador.wCampo(T::tcStr, "C18", "IEST", 2, 14, 0, emitente.IEST,
                   "Inscrição Estadual do Substituto tributário");
    Gerador.wCampo(T::tcStr, "C19", "IM", 1, 15, 0, emitente.IM, "Inscrição Municipal");
    // CNAE belongs to the municipal registration in the layout, so it is dropped when there is no
    // IM, even if the document has one.
    if (!emitente.IM.empty())
        Gerador.wCampo(T::tcStr, "C20", "CNAE", 7, 7, 0, emitente.CNAE,
                       "Classificação Nacional de Atividades Econômicas");
    Gerador.wCampo(T::tcStr, "C21", "CRT", 1, 1, 1, CRTToStr(emitente.CRT),
                   "Código de Regime Tributário");
    Gerador.wGrupo("/emit");
}

// Completes the municipality of an address in the caller's own copies, so the document itself
// stays as it was. Callers must run it before they write cMun, xMun and UF, and must use the
// copies afterwards, for the checks as well.
void TNFeW::wMunicipio(int &cMun, std::string &xMun, std::string &UF, int cPais)
{
    // Abroad the layout wants the fixed code and name.
    if (cPais != 1058) {
        cMun = 9999999;
        xMun = "EXTERIOR";
        UF = "EX";
        return;
    }
    // With the option off, a home address is written just as the document gives it, gaps included,
    // and the municipality file is not consulted.
    if (!Opcoes.NormatizarMunicipios)
        return;
    // Only a missing half is filled in: code 0 with "São Paulo" and "SP" gets its code, and code
    // 3550308 with an empty name gets its name. If both are present neither is touched, even if
    // they do not match. The values used for addresses abroad are kept out of the lookup.
    if (cMun == 0 && xMun != "EXTERIOR")
        cMun = ObterCodigoMunicipio(xMun, UF, Opcoes.PathArquivoMunicipios);
    else if (xMun.empty() && cMun != 9999999)
        xMun = ObterNomeMunicipio(UF, cMun, Opcoes.PathArquivoMunicipios);
}

// Writes the issuer's address. The copies of municipality and state exist so that wMunicipio can
// complete them without changing the document.
void TNFeW::GerarGrupoEnderEmit()
{
    const auto &e = NFe.Emit.EnderEmit;
    int cMun = e.cMun;
    std::string xMun = e.xMun, UF = e.UF;
    // The issuer is taken to be in Brazil, whatever country the document holds: 1058 is passed
    // here and written as cPais below, so the branch for addresses abroad does not apply.
    wMunicipio(cMun, xMun, UF, 1058);
    Gerador.wGrupo("enderEmit", "C05");
    Gerador.wCampo(T::tcStr, "C06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
    Gerador.wCampo(T::tcStr, "C07", "nro", 1, 60, 1, e.nro, "Número");
    Gerador.wCampo(T::tcStr, "C08", "xCpl", 1, 60, 0, e.xCpl, "Complemento (Endereço)");
    Gerador.wCampo(T::tcStr, "C09", "xBairro", 2, 60, 1, e.xBairro, "Bairro");
    Gerador.wCampo(T::tcInt, "C10", "cMun", 1, 7, 1, cMun, "Código do Município");
    if (!ValidarCodigoMunicipio(cMun))
        Gerador.wAlerta("C10", "cMun", "Código do Município", "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, "C11", "xMun", 2, 60, 1, xMun, "Nome do Município");
    Gerador.wCampo(T::tcStr, "C12", "UF", 2, 2, 1, UF, "Sigla da UF");
    if (!ValidarUF(UF))
        Gerador.wAlerta("C12", "UF", "Sigla da UF", "Conteúdo inválido");
    Gerador.wCampo(T::tcInt, "C13", "CEP", 8, 8, 1, e.CEP, "CEP");
    Gerador.wCampo(T::tcInt, "C14", "cPais", 4, 4, 0, 1058, "Código do País");
    Gerador.wCampo(T::tcStr, "C15", "xPais", 1, 60, 0, e.xPais, "Nome do País");
    Gerador.wCampo(T::tcStr, "C16", "fone", 6, 14, 0, somenteNumeros(e.fone), "Telefone");
    Gerador.wGrupo("/enderEmit");
}

// Writes the data of the tax office that issued the note. GerarGrupoInfNFe calls it only if the
// office's CNPJ is filled, which is also the case in which that CNPJ goes into the key.
void TNFeW::GerarGrupoAvulsa()
{
    const auto &a = NFe.Avulsa;
    Gerador.wGrupo("avulsa", "D01");
    Gerador.wCampo(T::tcStr, "D02", "CNPJ", 14, 14, 1, a.CNPJ, "CNPJ(MF)");
    Gerador.wCampo(T::tcStr, "D03", "xOrgao", 1, 60, 1, a.xOrgao, "Orgão emitente");
    Gerador.wCampo(T::tcStr, "D04", "matr", 1, 60, 1, a.matr, "Matrícula do agente");
    Gerador.wCampo(T::tcStr, "D05", "xAgente", 1, 60, 1, a.xAgente, "Nome do agente");
    Gerador.wCampo(T::tcStr, "D06", "fone", 6, 14, 0, somenteNumeros(a.fone), "Telefone");
    Gerador.wCampo(T::tcStr, "D07", "UF", 2, 2, 1, a.UF, "Sigla da UF");
    if (!ValidarUF(a.UF))
        Gerador.wAlerta("D07", "UF", "Sigla da UF", "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, "D08", "nDAR", 1, 60, 0, a.nDAR,
                   "Número do Documento Arrecadação de Receita");
    Gerador.wCampo(T::tcDat, "D09", "dEmi", 10, 10, 0, a.dEmi, "Data de emissão");
    Gerador.wCampo(T::tcDe2, "D10", "vDAR", 1, 15, 0, a.vDAR,
                   "Valor total constante no Documento de arrecadação de Receita");
    Gerador.wCampo(T::tcStr, "D11", "repEmi", 1, 60, 1, a.repEmi, "Repartição Fiscal emitente");
    Gerador.wCampo(T::tcDat, "D12", "dPag", 10, 10, 0, a.dPag,
                   "Data de pagamento do Documento de Arrecadação");
    Gerador.wGrupo("/avulsa");
}

// Writes the recipient, from whom an NFC-e demands much less than model 55. The address is written
// half-way and hands back its state, which the check of the state registration needs.
void TNFeW::GerarGrupoDest()
{
    // Not const, because the registration indicator is set here for the older layouts.
    auto &dest = NFe.Dest;
    // Serves as the number of occurrences: name and document number are required for model 55 and
    // optional for an NFC-e.
    const int ocorrencia55 = nfce() ? 0 : 1;
    Gerador.wGrupo("dest", "E01");
    const int cPais = dest.EnderDest.cPais;
    // A foreign buyer is recognised by the document or by a country other than 1058; 0 counts as
    // no country given. The field is required with a smallest size of 0, so a foreign buyer
    // without a document still gets the tag, which tells the reader why there is no CNPJ or CPF.
    if (versao() >= 3.00 && (!dest.idEstrangeiro.empty() || (cPais != 0 && cPais != 1058)))
        Gerador.wCampo(T::tcStr, "E03a", "idEstrangeiro", 0, 20, 1, dest.idEstrangeiro,
                       "Documento de Identificação do Estrangeiro");
    else
        Gerador.wCampoCNPJCPF("E02", "E03", dest.CNPJCPF, ocorrencia55 == 1);
    Gerador.wCampo(T::tcStr, "E04", "xNome", 2, 60, ocorrencia55,
                   homologacao() ? std::string(TextoHomologacaoDest) : dest.xNome,
                   "Razão Social ou Nome");
    std::string UF;
    // An NFC-e needs no address, so it gets one only if a street is given; UF stays empty in the
    // other case.
    if (!nfce() || !dest.EnderDest.xLgr.empty())
        UF = GerarGrupoEnderDest();
    Gerador.gtNivel("E01");
    // The older layouts have no tag for the indicator. Setting it to contributor keeps a value
    // left in the document from suppressing the IE tag in the test below. The change stays in the
    // document after the call.
    if (versao() < 3.10)
        dest.indIEDest = TnfeindIEDest::inContribuinte;
    else
        Gerador.wCampo(T::tcStr, "E16a", "indIEDest", 1, 1, 1, indIEDestToStr(dest.indIEDest),
                       "Indicador da IE do Destinatário");
    // An exempt recipient gets no IE tag. Otherwise a filled registration is written, and below
    // 3.00 the tag is written even when empty, as it was required there.
    if (dest.indIEDest != TnfeindIEDest::inIsento && (!dest.IE.empty() || versao() < 3.00)) {
        const std::string ie = inscricao(dest.IE);
        // On an NFC-e, a registration made up of blanks alone would give an empty tag, so it is
        // left out.
        if (!(nfce() && trim(dest.IE).empty() && !dest.IE.empty()))
            Gerador.wCampo(T::tcStr, "E17", "IE", 0, 14, 1, ie, "Inscrição Estadual");
        // "ISENTO" is a word and not a number, so it is kept away from the check. The state is the
        // one returned by GerarGrupoEnderDest, already completed.
        if (Opcoes.ValidarInscricoes && !dest.IE.empty() && upper(trim(dest.IE)) != "ISENTO"
            && !InscricaoEstadualValida(dest.IE, UF))
            Gerador.wAlerta("E17", "IE", "Inscrição Estadual", "Conteúdo inválido");
    }
    Gerador.wCampo(T::tcStr, "E18", "ISUF", 8, 9, 0, dest.ISUF, "Inscrição na SUFRAMA");
    if (Opcoes.ValidarInscricoes && !dest.ISUF.empty() && !InscricaoSUFRAMAValida(dest.ISUF))
        Gerador.wAlerta("E18", "ISUF", "Inscrição na SUFRAMA", "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, "E18a", "IM", 1, 15, 0, dest.IM, "Inscrição Municipal");
    Gerador.wCampo(T::tcStr, "E19", "email", 1, 60, 0, dest.Email, "Endereço de Email");
    Gerador.wGrupo("/dest");
}

// Writes the recipient's address and returns the state as written, which is "EX" for an address
// abroad whatever the document holds. GerarGrupoDest relies on this when it checks the
// registration.
std::string TNFeW::GerarGrupoEnderDest()
{
    const auto &e = NFe.Dest.EnderDest;
    int cMun = e.cMun;
    std::string xMun = e.xMun, UF = e.UF;
    wMunicipio(cMun, xMun, UF, e.cPais);
    Gerador.wGrupo("enderDest", "E05");
    Gerador.wCampo(T::tcStr, "E06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
    Gerador.wCampo(T::tcStr, "E07", "nro", 1, 60, 1, e.nro, "Número");
    Gerador.wCampo(T::tcStr, "E08", "xCpl", 1, 60, 0, e.xCpl, "Complemento (Endereço)");
    Gerador.wCampo(T::tcStr, "E09", "xBairro", 1, 60, 1, e.xBairro, "Bairro");
    Gerador.wCampo(T::tcInt, "E10", "cMun", 1, 7, 1, cMun, "Código do Município");
    if (!ValidarCodigoMunicipio(cMun))
        Gerador.wAlerta("E10", "cMun", "Código do Município", "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, "E11", "xMun", 2, 60, 1, xMun, "Nome do Município");
    Gerador.wCampo(T::tcStr, "E12", "UF", 2, 2, 1, UF, "Sigla da UF");
    if (!ValidarUF(UF))
        Gerador.wAlerta("E12", "UF", "Sigla da UF", "Conteúdo inválido");
    Gerador.wCampo(T::tcInt, "E13", "CEP", 8, 8, 0, e.CEP, "CEP");
    Gerador.wCampo(T::tcInt, "E14", "cPais", 2, 4, 0, e.cPais, "Código do País");
    // Country 0 means that none was given, which is allowed as the field is optional, so only a
    // positive code is checked.
    if (e.cPais > 0 && ValidarCodigoPais(e.cPais) != 1)
        Gerador.wAlerta("E14", "cPais", "Código do País", "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, "E15", "xPais", 2, 60, 0, e.xPais, "Nome do País");
    Gerador.wCampo(T::tcStr, "E16", "fone", 6, 14, 0, somenteNumeros(e.fone), "Telefone");
    Gerador.wGrupo("/enderDest");
    return UF;
}

// Writes a pickup or delivery place, both of the same shape. The letter makes the identifiers:
// with 'F' the group is F01 and the street F03, with 'G' they are G01 and G03. The flag decides
// whether the municipality is completed with wMunicipio, which is done for the pickup place only.
void TNFeW::GerarGrupoLocal(const document::TLocal &local, const std::string &tag, char letra,
                            bool normalizar)
{
    const std::string L(1, letra);
    int cMun = local.cMun;
    std::string xMun = local.xMun, UF = local.UF;
    if (normalizar)
        wMunicipio(cMun, xMun, UF, NFe.Emit.EnderEmit.cPais);
    Gerador.wGrupo(tag, L + "01");
    Gerador.wCampoCNPJCPF(L + "02", L + "02a", local.CNPJCPF, true, false);
    Gerador.wCampo(T::tcStr, L + "02b", "xNome", 2, 60, 0, local.xNome, "Razão Social ou Nome");
    Gerador.wCampo(T::tcStr, L + "03", "xLgr", 2, 60, 1, local.xLgr, "Logradouro");
    Gerador.wCampo(T::tcStr, L + "04", "nro", 1, 60, 1, local.nro, "Número");
    Gerador.wCampo(T::tcStr, L + "05", "xCpl", 1, 60, 0, local.xCpl, "Complemento (Endereço)");
    Gerador.wCampo(T::tcStr, L + "06", "xBairro", 1, 60, 1, local.xBairro, "Bairro");
    Gerador.wCampo(T::tcInt, L + "07", "cMun", 1, 7, 1, cMun, "Código do Município");
    if (!ValidarCodigoMunicipio(cMun))
        Gerador.wAlerta(L + "07", "cMun", "Código do Município", "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, L + "08", "xMun", 2, 60, 1, xMun, "Nome do Município");
    Gerador.wCampo(T::tcStr, L + "09", "UF", 2, 2, 1, UF, "Sigla da UF");
    if (!ValidarUF(UF))
        Gerador.wAlerta(L + "09", "UF", "Sigla da UF", "Conteúdo inválido");
    Gerador.wCampo(T::tcInt, L + "10", "CEP", 8, 8, 0, local.CEP, "CEP");
    Gerador.wCampo(T::tcInt, L + "11", "cPais", 2, 4, 0, local.cPais, "Código do País");
    if (local.cPais > 0 && ValidarCodigoPais(local.cPais) != 1)
        Gerador.wAlerta(L + "11", "cPais", "Código do País", "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, L + "12", "xPais", 2, 60, 0, local.xPais, "Nome do País");
    Gerador.wCampo(T::tcStr, L + "13", "fone", 6, 14, 0, somenteNumeros(local.fone), "Telefone");
    Gerador.wCampo(T::tcStr, L + "14", "email", 1, 60, 0, local.Email, "Endereço de Email");
    const std::string ie = inscricao(local.IE);
    // The exemption word is written as a required field. Digits are optional with at least two
    // characters, so a place without a registration gets no IE tag and no alert for lacking one.
    if (ie == "ISENTO" || upper(ie) == "ISENTO")
        Gerador.wCampo(T::tcStr, L + "15", "IE", 0, 14, 1, ie, "Inscrição Estadual");
    else
        Gerador.wCampo(T::tcStr, L + "15", "IE", 2, 14, 0, ie, "Inscrição Estadual");
    Gerador.wGrupo("/" + tag);
}

// Lists who else may fetch the XML of the note, one group for each CNPJ or CPF. Ten entries are
// allowed; an eleventh is written but raises the alert.
void TNFeW::GerarGrupoAutXML()
{
    for (std::size_t i = 0; i < NFe.autXML.Count(); ++i) {
        Gerador.wGrupo("autXML", "G50");
        Gerador.wCampoCNPJCPF("G51", "G52", NFe.autXML.Items(i).CNPJCPF);
        Gerador.wGrupo("/autXML");
    }
    if (NFe.autXML.Count() > 10)
        Gerador.wAlerta("G50", "autXML", "", std::string(MaximoExcedido) + "10");
}

// Writes the items in the order of the list. The methods called for an item get its index and
// fetch the item from the document again, so the list must not change while this runs.
void TNFeW::GerarGrupoDet()
{
    for (std::size_t i = 0; i < NFe.Det.Count(); ++i) {
        auto &det = NFe.Det.Items(i);
        // The number comes from the item itself and not from its place in the list, so whoever
        // fills the document has to number the items.
        Gerador.wGrupo("det nItem=\"" + std::to_string(det.Prod.nItem) + "\"", "H01");
        GerarGrupoProd(i);
        GerarGrupoImposto(i);
        // The returned share decides alone: with 0 %, a returned IPI value in the item is not
        // written.
        if (det.pDevol > Decimal4()) {
            Gerador.wGrupo("impostoDevol", "U50");
            Gerador.wCampo(T::tcDe2, "U51", "pDevol", 1, 5, 1, det.pDevol,
                           "Percentual da Mercadoria Devolvida");
            Gerador.wGrupo("IPI", "U60");
            Gerador.wCampo(T::tcDe2, "U61", "vIPIDevol", 1, 15, 1, det.vIPIDevol,
                           "Valor do IPI Devolvido");
            Gerador.wGrupo("/IPI");
            Gerador.wGrupo("/impostoDevol");
        }
        Gerador.gtNivel("H01");
        Gerador.wCampo(T::tcStr, "V01", "infAdProd", 1, 500, 0, det.infAdProd,
                       "Informações adicionais do Produto");
        Gerador.wGrupo("/det");
    }
    // 990 items are the most the layout takes; the check stands after the loop and does not cut
    // the list.
    if (NFe.Det.Count() > 990)
        Gerador.wAlerta("H02", "nItem", "Numero do item", std::string(MaximoExcedido) + "990");
}

// Writes the goods data of one item, with the groups for special goods before its end. The layout
// fixes the order of the tags, so new ones have to go in at their place and not at the end.
void TNFeW::GerarGrupoProd(std::size_t i)
{
    auto &p = NFe.Det.Items(i).Prod;
    const double v = versao();
    // From 4.00 on a product without a bar code has to say so in words. The text is put into the
    // document itself, so it is still there after generation; below 4.00 the code stays empty.
    if (v >= 4.00) {
        if (trim(p.cEAN).empty())
            p.cEAN = "SEM GTIN";
        if (trim(p.cEANTrib).empty())
            p.cEANTrib = "SEM GTIN";
    }
    Gerador.wGrupo("prod", "I01");
    Gerador.wCampo(T::tcStr, "I02", "cProd", 1, 60, 1, p.cProd, "Código do produto ou serviço");
    Gerador.wCampo(T::tcStr, "I03", "cEAN", 0, 14, 1, p.cEAN, "Código de Barra do Item");
    // Neither an empty code nor the fixed text is a real number with a check digit, so both are
    // kept away from the check.
    if (!p.cEAN.empty() && p.cEAN != "SEM GTIN" && !GTINValido(p.cEAN))
        Gerador.wAlerta("I03", "cEAN", "Código de Barra do Item", "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, "I03a", "cBarra", 3, 30, 0, p.cBarra,
                   "Código de Barras próprio ou de terceiros");
    // The test text goes by the item's own number: an NFC-e whose items begin at 2 would keep all
    // its descriptions. A model 55 note carries its test text in the recipient's name instead.
    const bool textoHomologacao = p.nItem == 1 && homologacao() && nfce();
    Gerador.wCampo(T::tcStr, "I04", "xProd", 1, 120, 1,
                   textoHomologacao ? std::string(TextoHomologacaoProd) : p.xProd,
                   "Descrição do Produto ou Serviço");
    Gerador.wCampo(T::tcStr, "I05", "NCM", 2, 8, v >= 2.00 ? 1 : 0, p.NCM, "Código NCM");
    // Only the digits are counted, so "8471.30.12" has the full 8. Two digits are accepted too,
    // for items without a complete classification such as "00"; four digits raise the alert.
    const auto ncm = somenteNumeros(p.NCM).size();
    if (ncm != 2 && ncm != 8)
        Gerador.wAlerta("I05", "NCM", "Código NCM", "Conteúdo inválido");
    for (std::size_t n = 0; n < p.NVE.Count(); ++n) {
        const std::string &nve = p.NVE.Items(n).NVE;
        Gerador.wCampo(T::tcStr, "I05a", "NVE", 6, 6, 0, nve,
                       "Nomenclatura de Valor Aduaneiro e Estatística");
        if (!ValidarNVE(nve))
            Gerador.wAlerta("I05a", "NVE", "Nomenclatura de Valor Aduaneiro e Estatística",
                            "Conteúdo inválido");
    }
    if (p.NVE.Count() > 8)
        Gerador.wAlerta("I05a", "NVE", "Numero do item", std::string(MaximoExcedido) + "8");
    const std::string cest = somenteNumeros(p.CEST);
    // From 4.00 on the scale indicator and the maker's CNPJ hang on the CEST and are dropped
    // without it, while the benefit code stands alone. The older layouts know only the CEST, as an
    // optional field.
    if (v >= 4.00) {
        if (!cest.empty()) {
            Gerador.wCampo(T::tcStr, "I05c", "CEST", 7, 7, 1, cest,
                           "Código Identificador da Substitução Tributária");
            Gerador.wCampo(T::tcStr, "I05d", "indEscala", 1, 1, 0, IndEscalaToStr(p.indEscala),
                           "Indicador de Escala de Produção");
            Gerador.wCampo(T::tcStr, "I05e", "CNPJFab", 14, 14, 0, p.CNPJFab,
                           "CNPJ do Fabricante da Mercadoria");
        }
        Gerador.wCampo(T::tcStr, "I05f", "cBenef", 8, 10, 0, p.cBenef,
                       "Código de Benefício Fiscal na UF aplicado ao item");
    } else {
        Gerador.wCampo(T::tcStr, "I05w", "CEST", 7, 7, 0, cest,
                       "Código Identificador da Substitução Tributária");
    }
    Gerador.wCampo(T::tcStr, "I06", "EXTIPI", 2, 3, 0, p.EXTIPI, "EX_TIPI");
    Gerador.wCampo(T::tcEsp, "I08", "CFOP", 4, 4, 1, somenteNumeros(p.CFOP), "CFOP");
    Gerador.wCampo(T::tcStr, "I09", "uCom", 1, 6, 1, p.uCom, "Unidade Comercial");
    Gerador.wCampo(T::tcDe4, "I10", "qCom", 0, 15, 1, p.qCom, "Quantidade Comercial");
    // Unit prices take up to ten decimals from 2.00 on and four before. The type is chosen once,
    // so that the commercial and the taxable price are treated alike.
    const T unitario = v >= 2.00 ? T::tcDe10 : T::tcDe4;
    Gerador.wCampo(unitario, "I10a", "vUnCom", 0, 21, 1, p.vUnCom,
                   "Valor Unitário de Comercialização");
    Gerador.wCampo(T::tcDe2, "I11", "vProd", 0, 15, 1, p.vProd,
                   "Valor Total Bruto dos Produtos ou Serviços");
    Gerador.wCampo(T::tcStr, "I12", "cEANTrib", 0, 14, 1, p.cEANTrib,
                   "Código de Barra do Item Tributação");
    if (!p.cEANTrib.empty() && p.cEANTrib != "SEM GTIN" && !GTINValido(p.cEANTrib))
        Gerador.wAlerta("I12", "cEANTrib", "Código de Barra do Item Tributação",
                        "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, "I12a", "cBarraTrib", 3, 30, 0, p.cBarraTrib,
                   "Código de Barras próprio ou de terceiros (Tributação)");
    Gerador.wCampo(T::tcStr, "I13", "uTrib", 1, 6, 1, p.uTrib, "Unidade Tributável");
    Gerador.wCampo(T::tcDe4, "I14", "qTrib", 0, 15, 1, p.qTrib, "Quantidade Tributável");
    Gerador.wCampo(unitario, "I14a", "vUnTrib", 0, 21, 1, p.vUnTrib,
                   "Valor unitário de Tributação");
    Gerador.wCampo(T::tcDe2, "I15", "vFrete", 0, 15, 0, p.vFrete, "Valor Total do Frete");
    Gerador.wCampo(T::tcDe2, "I16", "vSeg", 0, 15, 0, p.vSeg, "Valor Total do Seguro");
    Gerador.wCampo(T::tcDe2, "I17", "vDesc", 0, 15, 0, p.vDesc, "Valor do desconto");
    Gerador.wCampo(T::tcDe2, "I17a", "vOutro", 0, 15, 0, p.vOutro, "Outras Despesas Acessórias");
    if (v >= 2.00)
        Gerador.wCampo(T::tcStr, "I17b", "indTot", 1, 1, 1, IndicadorTotalToStr(p.IndTot),
                       "Indicador de soma no total da NFe");
    // Import and export data come after the totals of the item and before the order number.
    GerarGrupoDI(i);
    GerarGrupoDetExport(i);
    Gerador.wCampo(T::tcStr, "I30", "xPed", 1, 15, 0, p.xPed, "Pedido");
    Gerador.wCampo(T::tcStr, "I31", "nItemPed", 1, 6, 0, somenteNumeros(p.nItemPed),
                   "Item do Pedido de Compra da DI – adição");
    Gerador.wCampo(T::tcStr, "I70", "nFCI", 36, 36, 0, p.nFCI, "Número de Controle da FCI");
    // Lots have their own group from 4.00 on; in the older layouts the lot data of medicines are
    // written by GerarGrupoMed.
    if (v >= 4.00)
        GerarGrupoRastro(i);
    // Each of these four looks at its own data and writes nothing if there is none, so they can be
    // called for any kind of product.
    GerarGrupoVeicProd(i);
    GerarGrupoMed(i);
    GerarGrupoArma(i);
    GerarGrupoComb(i);
    Gerador.wCampo(T::tcStr, "L109", "nRECOPI", 20, 20, 0, p.nRECOPI, "Número do RECOPI");
    // The number is optional, and blanks count as not given, so that ordinary products raise no
    // alert.
    if (!trim(p.nRECOPI).empty() && !ValidarNumeroRECOPI(p.nRECOPI))
        Gerador.wAlerta("L109", "nRECOPI", "Número do RECOPI", "Conteúdo inválido");
    Gerador.wGrupo("/prod");
}

// Writes the import declarations of an item, each with its additions inside. The two indexes are
// handed on to GerarGrupoAdi, which finds the declaration by them.
void TNFeW::GerarGrupoDI(std::size_t i)
{
    const auto &p = NFe.Det.Items(i).Prod;
    const double v = versao();
    for (std::size_t d = 0; d < p.DI.Count(); ++d) {
        const auto &di = p.DI.Items(d);
        Gerador.wGrupo("DI", "I18");
        Gerador.wCampo(T::tcStr, "I19", "nDI", 1, 15, 1, di.nDi,
                       "Numero do Documento de Importação DI/DSI/DA");
        Gerador.wCampo(T::tcDat, "I20", "dDI", 10, 10, 1, di.dDi, "Data de registro da DI/DSI/DA");
        Gerador.wCampo(T::tcStr, "I21", "xLocDesemb", 1, 60, 1, di.xLocDesemb,
                       "Local de Desembaraço");
        const char *descUF = "Sigla da UF onde ocorreu o Desembaraço Aduaneiro";
        Gerador.wCampo(T::tcStr, "I22", "UFDesemb", 2, 2, 1, di.UFDesemb, descUF);
        if (!ValidarUF(di.UFDesemb))
            Gerador.wAlerta("I22", "UFDesemb", descUF, "Conteúdo inválido");
        Gerador.wCampo(T::tcDat, "I23", "dDesemb", 10, 10, 1, di.dDesemb,
                       "Data do Desembaraço Aduaneiro");
        // Way of transport, freight fee, form of import and the third party came with 3.00; in
        // older layouts these values are ignored even if filled.
        if (v >= 3.00) {
            Gerador.wCampo(T::tcStr, "I23a", "tpViaTransp", 1, 2, 1,
                           TipoViaTranspToStr(di.tpViaTransp), "Via de Transporte Internacional");
            // The merchant-marine fee is required only for sea transport.
            Gerador.wCampo(T::tcDe2, "I23b", "vAFRMM", 0, 15,
                           di.tpViaTransp == TnfeTipoViaTransp::tvMaritima ? 1 : 0, di.vAFRMM,
                           "Valor da AFRMM");
            Gerador.wCampo(T::tcStr, "I23c", "tpIntermedio", 1, 1, 1,
                           TipoIntermedioToStr(di.tpIntermedio), "Forma de Importação");
            Gerador.wCampo(T::tcStr, "I23d", "CNPJ", 14, 14, 0, di.CNPJ, "CNPJ(MF)");
            Gerador.wCampo(T::tcStr, "I23e", "UFTerceiro", 2, 2, 0, di.UFTerceiro, "Sigla da UF");
            // The third party's state is optional, so it is checked only when it holds more than
            // blanks, unlike the state of clearance above.
            if (!trim(di.UFTerceiro).empty() && !ValidarUF(di.UFTerceiro))
                Gerador.wAlerta("I23e", "UFTerceiro", "Sigla da UF", "Conteúdo inválido");
        }
        Gerador.wCampo(T::tcStr, "I24", "cExportador", 1, 60, 1, di.cExportador,
                       "Código do exportador");
        GerarGrupoAdi(i, d);
        Gerador.wGrupo("/DI");
    }
    if (p.DI.Count() > 100)
        Gerador.wAlerta("I18", "DI", "Numero do item", std::string(MaximoExcedido) + "100");
}

// Writes the additions of declaration d of item i. It must be called while the DI group is open,
// since the additions are its children and follow cExportador.
void TNFeW::GerarGrupoAdi(std::size_t i, std::size_t d)
{
    const auto &adis = NFe.Det.Items(i).Prod.DI.Items(d).adi;
    for (std::size_t a = 0; a < adis.Count(); ++a) {
        const auto &adi = adis.Items(a);
        Gerador.wGrupo("adi", "I25");
        Gerador.wCampo(T::tcInt, "I26", "nAdicao", 1, 3, 0, adi.nAdicao, "Numero da Adição");
        Gerador.wCampo(T::tcInt, "I27", "nSeqAdic", 1, 5, 1, adi.nSeqAdi,
                       "Numero seqüencial do item dentro da adição");
        Gerador.wCampo(T::tcStr, "I28", "cFabricante", 1, 60, 1, adi.cFabricante, "Fabricante");
        Gerador.wCampo(T::tcDe2, "I29", "vDescDI", 0, 15, 0, adi.vDescDI,
                       "Valor do desconto do item da DI – adição");
        wDrawback("I29a", adi.nDraw);
        Gerador.wGrupo("/adi");
    }
    if (adis.Count() > 999)
        Gerador.wAlerta("I25", "adi", "Numero do item", std::string(MaximoExcedido) + "999");
}

// Writes an optional drawback number, used both for the additions of an import and for export
// details. A number that is empty or blank is not checked.
void TNFeW::wDrawback(const std::string &ID, const std::string &nDraw)
{
    Gerador.wCampo(T::tcStr, ID, "nDraw", 1, 20, 0, nDraw, "Número do Drawback");
    if (!trim(nDraw).empty() && !ValidarNumeroDrawback(nDraw))
        Gerador.wAlerta(ID, "nDraw", "Número do Drawback", "Conteúdo inválido");
}

// Writes the export details of an item. An entry may hold a drawback number alone; the inner group
// for indirect export depends on other fields.
void TNFeW::GerarGrupoDetExport(std::size_t i)
{
    const auto &lista = NFe.Det.Items(i).Prod.detExport;
    for (std::size_t n = 0; n < lista.Count(); ++n) {
        const auto &e = lista.Items(n);
        Gerador.wGrupo("detExport", "I50");
        wDrawback("I51", e.nDraw);
        // Either the registration or the key opens the group, and then both are written as
        // required, since the layout wants them together. An entry with only a registration
        // therefore raises the alert for its missing key.
        if (!e.nRE.empty() || !e.chNFe.empty()) {
            Gerador.wGrupo("exportInd", "I52");
            const char *descRE = "Número do Registro de Exportação";
            Gerador.wCampo(T::tcStr, "I53", "nRE", 0, 12, 1, e.nRE, descRE);
            if (!ValidarNumeroRE(e.nRE))
                Gerador.wAlerta("I53", "nRE", descRE, "Conteúdo inválido");
            const std::string chave = somenteNumeros(e.chNFe);
            const char *descChave = "Chave de acesso das NF-e referenciadas";
            Gerador.wCampo(T::tcEsp, "I54", "chNFe", 44, 44, 1, chave, descChave);
            if (!ValidarChaveAcesso(chave))
                Gerador.wAlerta("I54", "chNFe", descChave, "Conteúdo inválido");
            Gerador.wCampo(T::tcDe4, "I55", "qExport", 0, 15, 1, e.qExport, "Qtde Exportada");
            Gerador.wGrupo("/exportInd");
        }
        Gerador.wGrupo("/detExport");
    }
    if (lista.Count() > 500)
        Gerador.wAlerta("I50", "detExport", "Numero do item", std::string(MaximoExcedido) + "500");
}

// Writes the lots of an item, called from 4.00 on only. Each entry gives a group with its number,
// quantity and both dates required; only the aggregation code may be missing.
void TNFeW::GerarGrupoRastro(std::size_t i)
{
    const auto &lista = NFe.Det.Items(i).Prod.rastro;
    for (std::size_t n = 0; n < lista.Count(); ++n) {
        const auto &r = lista.Items(n);
        Gerador.wGrupo("rastro", "I80");
        Gerador.wCampo(T::tcStr, "I81", "nLote", 1, 20, 1, r.nLote,
                       "Número do Lote do medicamento");
        Gerador.wCampo(T::tcDe3, "I82", "qLote", 0, 11, 1, r.qLote,
                       "Quantidade de produto no Lote do medicamento");
        Gerador.wCampo(T::tcDat, "I83", "dFab", 10, 10, 1, r.dFab, "Data de fabricação");
        Gerador.wCampo(T::tcDat, "I84", "dVal", 10, 10, 1, r.dVal, "Data de validade");
        Gerador.wCampo(T::tcStr, "I85", "cAgreg", 1, 20, 0, r.cAgreg, "Código de Agregação");
        Gerador.wGrupo("/rastro");
    }
    if (lista.Count() > 500)
        Gerador.wAlerta("I80", "rastro", "Numero do item", std::string(MaximoExcedido) + "500");
}

// Writes the data of a new vehicle. Without a chassis number nothing is written, whatever else is
// filled; with one, nearly all fields are required, which is why many have a smallest size of 0
// and can appear as empty tags.
void TNFeW::GerarGrupoVeicProd(std::size_t i)
{
    const auto &vp = NFe.Det.Items(i).Prod.veicProd;
    if (trim(vp.chassi).empty())
        return;
    const bool atual = versao() >= 2.00;
    Gerador.wGrupo("veicProd", "J01");
    Gerador.wCampo(T::tcStr, "J02", "tpOp", 1, 1, 1, TipoOperacaoToStr(vp.tpOP),
                   "Tipo da operação");
    Gerador.wCampo(T::tcStr, "J03", "chassi", 17, 17, 1, vp.chassi, "Número do chassi");
    Gerador.wCampo(T::tcStr, "J04", "cCor", 1, 4, 1, vp.cCor, "Cor do Veículo");
    Gerador.wCampo(T::tcStr, "J05", "xCor", 1, 40, 1, vp.xCor, "Descrição da Cor");
    Gerador.wCampo(T::tcStr, "J06", "pot", 1, 4, 1, vp.pot, "Potência Motor");
    // The tag changed its name and its size rule with 2.00: "cilin" takes 1 to 4 characters, the
    // older "CM3" exactly 4. The traction field below follows the same pattern, with 9 in place of
    // 4.
    Gerador.wCampo(T::tcStr, "J07", atual ? "cilin" : "CM3", atual ? 1 : 4, 4, 1, vp.Cilin,
                   "Cilindradas");
    Gerador.wCampo(T::tcStr, "J08", "pesoL", 0, 9, 1, vp.pesoL, "Peso Líquido (em kg)");
    Gerador.wCampo(T::tcStr, "J09", "pesoB", 0, 9, 1, vp.pesoB, "Peso Bruto (em kg)");
    Gerador.wCampo(T::tcStr, "J10", "nSerie", 0, 9, 1, vp.nSerie, "Número de série");
    Gerador.wCampo(T::tcStr, "J11", "tpComb", 2, 2, 1, vp.tpComb, "Tipo de combustível");
    Gerador.wCampo(T::tcStr, "J12", "nMotor", 0, 21, 1, vp.nMotor, "Número de Motor");
    Gerador.wCampo(T::tcStr, "J13", atual ? "CMT" : "CMKG", atual ? 1 : 9, 9, 1, vp.CMT,
                   "Capacidade Máxima de Tração");
    Gerador.wCampo(T::tcStr, "J14", "dist", 0, 4, 1, vp.dist, "Distância entre os eixos");
    Gerador.wCampo(T::tcInt, "J16", "anoMod", 0, 4, 1, vp.anoMod, "Ano do Modelo de Fabricação");
    Gerador.wCampo(T::tcInt, "J17", "anoFab", 0, 4, 1, vp.anoFab, "Ano de Fabricação");
    Gerador.wCampo(T::tcStr, "J18", "tpPint", 0, 1, 1, vp.tpPint, "Tipo de Pintura");
    Gerador.wCampo(T::tcInt, "J19", "tpVeic", 0, 2, 1, vp.tpVeic, "Tipo de Veículo");
    Gerador.wCampo(T::tcInt, "J20", "espVeic", 0, 1, 1, vp.espVeic, "Espécie de veículo");
    Gerador.wCampo(T::tcStr, "J21", "VIN", 0, 1, 1, vp.VIN, "Condição do VIN");
    Gerador.wCampo(T::tcStr, "J22", "condVeic", 0, 1, 1, CondicaoVeiculoToStr(vp.condVeic),
                   "Condições do Veículo");
    Gerador.wCampo(T::tcStr, "J23", "cMod", 0, 6, 1, vp.cMod, "Modelo do Veículo");
    // These three fields do not exist before 2.00 and would make an older document invalid.
    if (atual) {
        Gerador.wCampo(T::tcStr, "J24", "cCorDENATRAN", 0, 2, 1, vp.cCorDENATRAN,
                       "Código da Cor DENATRAN");
        Gerador.wCampo(T::tcInt, "J25", "lota", 1, 3, 1, vp.lota, "Indicador de lotação");
        Gerador.wCampo(T::tcInt, "J26", "tpRest", 1, 1, 1, vp.tpRest, "Restrição");
    }
    Gerador.wGrupo("/veicProd");
}

// Accepts the word "ISENTO" in capitals or exactly 13 digits. Comparing the code with its own
// digits rejects letters and punctuation, which a test of the length alone would let through:
// "12345678901-3" has 13 characters but fails.
bool TNFeW::CodigoANVISAValido(const std::string &codigo)
{
    return codigo == "ISENTO" || (codigo.size() == 13 && somenteNumeros(codigo) == codigo);
}

// Writes the data of medicines in one of two forms. From 4.00 on it is the registration code with
// a reason for exemption; before, it is the lot data, which have since moved to GerarGrupoRastro.
// The highest consumer price is common to both.
void TNFeW::GerarGrupoMed(std::size_t i)
{
    const auto &lista = NFe.Det.Items(i).Prod.med;
    const bool atual = versao() >= 4.00;
    for (std::size_t n = 0; n < lista.Count(); ++n) {
        const auto &m = lista.Items(n);
        Gerador.wGrupo("med", "K01");
        if (atual) {
            const char *desc = "Código de Produto da ANVISA";
            // The sizes fit both accepted forms: 6 characters for "ISENTO" and 13 for a number.
            // Lengths in between are caught by the check that follows.
            Gerador.wCampo(T::tcStr, "K01a", "cProdANVISA", 6, 13, 1, m.cProdANVISA, desc);
            if (!CodigoANVISAValido(m.cProdANVISA))
                Gerador.wAlerta("K01a", "cProdANVISA", desc, "Valor inválido.");
            Gerador.wCampo(T::tcStr, "K01b", "xMotivoIsencao", 1, 255, 0, m.xMotivoIsencao,
                           "Motivo da isenção da ANVISA");
        } else {
            Gerador.wCampo(T::tcStr, "K02", "nLote", 1, 20, 1, m.nLote,
                           "Número do Lote do medicamento");
            Gerador.wCampo(T::tcDe3, "K03", "qLote", 0, 11, 1, m.qLote,
                           "Quantidade de produto no Lote do medicamento");
            Gerador.wCampo(T::tcDat, "K04", "dFab", 10, 10, 1, m.dFab, "Data de fabricação");
            Gerador.wCampo(T::tcDat, "K05", "dVal", 10, 10, 1, m.dVal, "Data de validade");
        }
        Gerador.wCampo(T::tcDe2, "K06", "vPMC", 0, 15, 1, m.vPMC, "Preço Máximo ao Consumidor");
        Gerador.wGrupo("/med");
    }
    // With the lots gone, an item describes a single medicine from 4.00 on, so a second entry
    // already raises the alert, where the older layouts allow 500.
    const std::size_t limite = atual ? 1 : 500;
    if (lista.Count() > limite)
        Gerador.wAlerta("K01", "med", "Numero do item",
                        std::string(MaximoExcedido) + std::to_string(limite));
}

// Writes one group for each firearm, since each has its own serial and barrel number; all four
// fields are required.
void TNFeW::GerarGrupoArma(std::size_t i)
{
    const auto &lista = NFe.Det.Items(i).Prod.arma;
    for (std::size_t n = 0; n < lista.Count(); ++n) {
        const auto &a = lista.Items(n);
        Gerador.wGrupo("arma", "L01");
        Gerador.wCampo(T::tcStr, "L02", "tpArma", 1, 1, 1, TipoArmaToStr(a.tpArma),
                       "Indicador do tipo de arma de fogo");
        Gerador.wCampo(T::tcStr, "L03", "nSerie", 1, 15, 1, a.nSerie, "Número de série");
        Gerador.wCampo(T::tcStr, "L04", "nCano", 1, 15, 1, a.nCano, "Numero de série do cano");
        Gerador.wCampo(T::tcStr, "L05", "descr", 1, 256, 1, a.descr, "Descrição completa");
        Gerador.wGrupo("/arma");
    }
    if (lista.Count() > 500)
        Gerador.wAlerta("L01", "arma", "Numero do item", std::string(MaximoExcedido) + "500");
}

// Writes the state of consumption. It is called either directly under comb or inside ICMSCons,
// depending on the branch GerarGrupoComb takes, but not in both places for the same item.
void TNFeW::wUFCons(const std::string &uf)
{
    Gerador.wCampo(T::tcStr, "L120", "UFCons", 2, 2, 1, uf, "Sigla da UF de consumo");
    if (!ValidarUF(uf))
        Gerador.wAlerta("L120", "UFcons", "Sigla da UF de consumo", "Conteúdo inválido");
}

// Writes the fuel data of an item. An ANP code of 0 or less means that the item is no fuel. There
// are two shapes: the current one with state, CIDE and pump readings, and an older one that
// carries ICMS values inside the group.
void TNFeW::GerarGrupoComb(std::size_t i)
{
    const auto &c = NFe.Det.Items(i).Prod.comb;
    if (c.cProdANP <= 0)
        return;
    const double v = versao();
    Gerador.wGrupo("comb", "L01");
    Gerador.wCampo(T::tcInt, "L102", "cProdANP", 9, 9, 1, c.cProdANP, "Código do produto ANP");
    if (v >= 4.00) {
        Gerador.wCampo(T::tcStr, "LA03", "descANP", 2, 95, 1, c.descANP,
                       "Descrição do produto conforme ANP");
        // The shares of petroleum gas and of national and imported natural gas, like the starting
        // value, are written for this one product code only; the other fuels skip all four tags.
        if (c.cProdANP == 210203001) {
            // A whole 100 % is optional and short; any other share is required with four places.
            auto percentual = [&](const char *ID, const char *TAG, Decimal4 valor,
                                  const char *desc) {
                if (valor == Decimal4(100))
                    Gerador.wCampo(T::tcDe2, ID, TAG, 1, 7, 0, valor, desc);
                else
                    Gerador.wCampo(T::tcDe4, ID, TAG, 1, 7, 1, valor, desc);
            };
            percentual("LA03a", "pGLP", c.pGLP,
                       "Percentual do GLP derivado do petróleo no produto GLP");
            percentual("LA03b", "pGNn", c.pGNn,
                       "Percentual de Gás Natural Nacional – GLGNn para o produto GLP");
            percentual("LA03c", "pGNi", c.pGNi,
                       "Percentual de Gás Natural Importado – GLGNi para o produto GLP");
            Gerador.wCampo(T::tcDe2, "LA03d", "vPart", 1, 15, 1, c.vPart, "Valor de partida");
        }
    } else {
        // The share of natural gas exists only below 4.00 and is optional there.
        Gerador.wCampo(T::tcDe4, "L102a", "pMixGN", 0, 6, 0, c.pMixGN,
                       "Percentual de Gás Natural");
    }
    if (!trim(c.CODIF).empty())
        Gerador.wCampo(T::tcEsp, "L103", "CODIF", 0, 21, 1, c.CODIF,
                       "Código de autorização / registro do CODIF");
    // Compared with zero and not tested for being positive, so that a negative correction is
    // written too.
    if (c.qTemp != Decimal4())
        Gerador.wCampo(T::tcDe4, "L104", "qTemp", 1, 16, 1, c.qTemp,
                       "Quantidade de combustível faturada à temperatura ambiente.");
    const Decimal4 zero;
    // True when none of the eight ICMS amounts is positive. An old layout without such amounts
    // then takes the current shape, since the ICMSComb group would only hold zeros.
    const bool semValores = c.ICMS.vBCICMS <= zero && c.ICMS.vICMS <= zero
                            && c.ICMS.vBCICMSST <= zero && c.ICMS.vICMSST <= zero
                            && c.ICMSInter.vBCICMSSTDest <= zero && c.ICMSInter.vICMSSTDest <= zero
                            && c.ICMSCons.vBCICMSSTCons <= zero && c.ICMSCons.vICMSSTCons <= zero;
    // The state of consumption comes before CIDE in this shape. In the other one CIDE comes first
    // and the state belongs to ICMSCons, so the two branches cannot be merged by moving a call.
    if (v >= 2.00 || semValores) {
        wUFCons(c.UFcons);
        GerarGrupoCIDE(c.CIDE);
        // A nozzle number above 0 tells that pump readings were taken; tank and both readings are
        // then required, while the pump number may be missing.
        if (c.encerrante.nBico > 0) {
            const auto &e = c.encerrante;
            Gerador.wGrupo("encerrante", "LA11");
            Gerador.wCampo(T::tcInt, "LA12", "nBico", 1, 3, 1, e.nBico,
                           "Número de identificação do bico");
            Gerador.wCampo(T::tcInt, "LA13", "nBomba", 1, 3, 0, e.nBomba,
                           "Número de identificação da bomba");
            Gerador.wCampo(T::tcInt, "LA14", "nTanque", 1, 3, 1, e.nTanque,
                           "Número de identificação do tanque");
            Gerador.wCampo(T::tcDe3, "LA15", "vEncIni", 1, 15, 1, e.vEncIni,
                           "Valor do Encerrante no início do abastecimento");
            Gerador.wCampo(T::tcDe3, "LA16", "vEncFin", 1, 15, 1, e.vEncFin,
                           "Valor do Encerrante no final do abastecimento");
            Gerador.wGrupo("/encerrante");
        }
    } else {
        GerarGrupoCIDE(c.CIDE);
        Gerador.wGrupo("ICMSComb", "L109");
        Gerador.wCampo(T::tcDe2, "L110", "vBCICMS", 1, 15, 1, c.ICMS.vBCICMS, "BC do ICMS");
        Gerador.wCampo(T::tcDe2, "L111", "vICMS", 1, 15, 1, c.ICMS.vICMS, "Valor do ICMS");
        Gerador.wCampo(T::tcDe2, "L112", "vBCICMSST", 1, 15, 1, c.ICMS.vBCICMSST,
                       "BC do ICMS ST retido");
        Gerador.wCampo(T::tcDe2, "L113", "vICMSST", 1, 15, 1, c.ICMS.vICMSST,
                       "Valor do ICMS Substituição Tributaria");
        Gerador.wGrupo("/ICMSComb");
        const auto &in = c.ICMSInter;
        // The amounts for the state of destination are optional as a pair: one of them is enough
        // to write both, the other then as zero.
        if (in.vBCICMSSTDest > zero || in.vICMSSTDest > zero) {
            Gerador.wGrupo("ICMSInter", "L114");
            Gerador.wCampo(T::tcDe2, "L115", "vBCICMSSTDest", 1, 15, 1, in.vBCICMSSTDest,
                           "BC do ICMS ST da UF de destino");
            Gerador.wCampo(T::tcDe2, "L116", "vICMSSTDest", 1, 15, 1, in.vICMSSTDest,
                           "Valor do ICMS Substituição Tributaria da UF de Destino");
            Gerador.wGrupo("/ICMSInter");
        }
        const auto &co = c.ICMSCons;
        // Here a filled state opens the group too, even with both amounts at zero.
        if (co.vBCICMSSTCons > zero || co.vICMSSTCons > zero || !trim(co.UFcons).empty()) {
            Gerador.wGrupo("ICMSCons", "L117");
            Gerador.wCampo(T::tcDe2, "L118", "vBCICMSSTCons", 1, 15, 1, co.vBCICMSSTCons,
                           "Valor do ICMS ST da UF de consumo");
            Gerador.wCampo(T::tcDe2, "L119", "vICMSSTCons", 1, 15, 1, co.vICMSSTCons,
                           "Valor do ICMS Substituição Tributaria da UF de Consumo");
            wUFCons(co.UFcons);
            Gerador.wGrupo("/ICMSCons");
        }
    }
    Gerador.wGrupo("/comb");
}

// Writes the fuel levy if the quantity, the rate or the amount is positive. One positive value
// brings out all three, since the layout has them all required inside the group.
void TNFeW::GerarGrupoCIDE(const document::TCIDE &cide)
{
    const Decimal4 zero;
    if (!(cide.qBCProd > zero || cide.vAliqProd > zero || cide.vCIDE > zero))
        return;
    Gerador.wGrupo("CIDE", "L105");
    Gerador.wCampo(T::tcDe4, "L106", "qBCProd", 1, 16, 1, cide.qBCProd, "BC da CIDE");
    Gerador.wCampo(T::tcDe4, "L107", "vAliqProd", 1, 15, 1, cide.vAliqProd,
                   "Valor da alíquota (em reais)");
    Gerador.wCampo(T::tcDe2, "L108", "vCIDE", 1, 15, 1, cide.vCIDE, "Valor da CIDE");
    Gerador.wGrupo("/CIDE");
}

// Writes a rate with the precision of the layout: below 3.10 with two decimals and up to 5
// characters, from 3.10 on with four and up to 7, so that 18 % appears as 18.00 or as 18.0000. It
// depends on Usar_tcDe4, which GerarXml sets. Fields that keep two decimals in all layouts do not
// go through here.
void TNFeW::wPercentual(const std::string &ID, const std::string &TAG, int ocorrencias,
                        Decimal4 valor, const std::string &Descricao)
{
    if (Usar_tcDe4)
        Gerador.wCampo(T::tcDe4, ID, TAG, 1, 7, ocorrencias, valor, Descricao);
    else
        Gerador.wCampo(T::tcDe2, ID, TAG, 1, 5, ocorrencias, valor, Descricao);
}

// Writes the taxes of an item. An item is either a service under ISSQN or goods under ICMS, IPI
// and import tax; PIS and COFINS apply to both and follow in either case.
void TNFeW::GerarGrupoImposto(std::size_t i)
{
    auto &det = NFe.Det.Items(i);
    auto &imp = det.Imposto;
    Gerador.wGrupo("imposto", "M01");
    Gerador.wCampo(T::tcDe2, "M02", "vTotTrib", 1, 15, 0, imp.vTotTrib,
                   "Valor Total Aproximado dos Tributos");
    // A service is known by its ISSQN tax situation, or after 3.00 also by an item of the service
    // list alone. Older layouts need the tax situation, since it is a tag of its own there.
    const bool servico = imp.ISSQN.cSitTrib != TnfeISSQNcSitTrib::ISSQNcSitTribVazio
                         || (versao() > 3.00 && !imp.ISSQN.cListServ.empty());
    if (servico) {
        // A service item may carry IPI only from 3.00 on, and it has to stand before ISSQN.
        if (versao() >= 3.00)
            GerarGrupoIPI(imp.IPI);
        GerarGrupoISSQN(imp.ISSQN);
    } else {
        GerarGrupoICMS(imp.ICMS);
        GerarGrupoIPI(imp.IPI);
        // The CFOP goes along because an import code brings out the group even if all its amounts
        // are zero.
        GerarGrupoII(imp.II, det.Prod.CFOP);
    }
    GerarGrupoPIS(imp.PIS);
    GerarGrupoPISST(imp.PISST);
    GerarGrupoCOFINS(imp.COFINS);
    GerarGrupoCOFINSST(imp.COFINSST);
    // The share between the states decides whether the tax for the state of destination is
    // written; with 0 the other values of that group are ignored.
    if (imp.ICMSUFDest.pICMSInterPart > Decimal4())
        GerarGrupoICMSUFDest(imp.ICMSUFDest);
    Gerador.wGrupo("/imposto");
}

// Turns the option into 1 or 0. The result is used as the number of occurrences of two tags and
// also as a flag that brings out a withheld tax group with nothing but zeros. With the setting for
// production only, a note in the test environment gets 0.
int TNFeW::ForcarTagRejeicao938() const
{
    switch (Opcoes.ForcarGerarTagRejeicao938) {
    case TForcarGeracaoTag::fgtSempre:
        return 1;
    case TForcarGeracaoTag::fgtSomenteProducao:
        return homologacao() ? 0 : 1;
    case TForcarGeracaoTag::fgtSomenteHomologacao:
        return homologacao() ? 1 : 0;
    case TForcarGeracaoTag::fgtNunca:
        break;
    }
    return 0;
}

// Gives the ending of the group name, which is not the same as the tax code: 40, 41 and 50 share
// ICMS40, both shared-tax codes use ICMSPart, and the transfer codes use ICMSST. A code that is
// not listed gives an empty ending, and the group is then called just ICMS.
std::string TNFeW::SufixoGrupoICMS(TnfeCSTIcms cst) const
{
    switch (cst) {
    case TnfeCSTIcms::cst00:
        return "00";
    case TnfeCSTIcms::cst10:
        return "10";
    case TnfeCSTIcms::cst20:
        return "20";
    case TnfeCSTIcms::cst30:
        return "30";
    case TnfeCSTIcms::cst40:
    case TnfeCSTIcms::cst41:
    case TnfeCSTIcms::cst50:
        return "40";
    case TnfeCSTIcms::cst51:
        return "51";
    case TnfeCSTIcms::cst60:
        return "60";
    case TnfeCSTIcms::cst70:
        return "70";
    case TnfeCSTIcms::cst80:
        return "80";
    case TnfeCSTIcms::cst81:
        return "81";
    case TnfeCSTIcms::cst90:
        return "90";
    case TnfeCSTIcms::cstPart10:
    case TnfeCSTIcms::cstPart90:
        return "Part";
    case TnfeCSTIcms::cstRep41:
        return "ST";
    case TnfeCSTIcms::cstRep60:
        // The transfer form of code 60 goes into ICMS60 below 4.00 and into ICMSST from then on,
        // while that of code 41 uses ICMSST in all versions.
        return versao() < 4.00 ? "60" : "ST";
    default:
        return "";
    }
}

// Writes the ICMS of an item. The small functions at the top each write one block of tags, and the
// two switches below put them together for each tax code. The order of the calls within a case is
// the order of the layout, and amounts are written as the document gives them, without any
// computing.
void TNFeW::GerarGrupoICMS(const document::TICMS &icms)
{
    const Decimal4 zero;
    const double v = versao();
    const int forcar = ForcarTagRejeicao938();
    auto de2 = [&](const char *id, const char *tag, int occ, Decimal4 valor, const char *desc) {
        Gerador.wCampo(T::tcDe2, id, tag, 1, 15, occ, valor, desc);
    };
    auto modBC = [&] {
        Gerador.wCampo(T::tcStr, "N13", "modBC", 1, 1, 1, DeterminacaoBaseIcmsToStr(icms.modBC),
                       "Modalidade de determinação da BC do ICMS");
    };
    // The number of occurrences is left to the caller: the reduction is required where it defines
    // the tax code, as in 20 and 70, and optional for 90.
    auto pRedBC = [&](int occ) {
        wPercentual("N14", "pRedBC", occ, icms.pRedBC, "Percentual da Redução de BC");
    };
    auto vBC = [&] { de2("N15", "vBC", 1, icms.vBC, "Valor da BC do ICMS"); };
    auto pICMS = [&] { wPercentual("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto"); };
    auto vICMS = [&](int occ) { de2("N17", "vICMS", occ, icms.vICMS, "Valor do ICMS"); };
    // The poverty fund of the own operation exists from 4.00 on and is left out when base, rate
    // and amount are all zero. If one is positive all three are offered, and occ tells whether the
    // zero ones are required.
    auto fcp = [&](int occ) {
        if (v < 4.00 || (icms.vBCFCP <= zero && icms.pFCP <= zero && icms.vFCP <= zero))
            return;
        de2("N17a", "vBCFCP", occ, icms.vBCFCP, "Valor da Base de Cálculo do FCP");
        wPercentual("N17b", "pFCP", occ, icms.pFCP,
                    "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
        de2("N17c", "vFCP", occ, icms.vFCP,
            "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
    };
    // The tax substitution block, with base and amount required and margin and reduction optional.
    // The flag keeps the margin at two decimals, which only code 90 and its shared form ask for;
    // the others use the precision of wPercentual.
    auto st = [&](bool pMVASTde2) {
        Gerador.wCampo(T::tcStr, "N18", "modBCST", 1, 1, 1,
                       DeterminacaoBaseIcmsSTToStr(icms.modBCST),
                       "Modalidade de determinação da BC do ICMS ST");
        if (pMVASTde2)
            Gerador.wCampo(T::tcDe2, "N19", "pMVAST", 1, 5, 0, icms.pMVAST,
                           "Percentual da margem de valor Adicionado do ICMS ST");
        else
            wPercentual("N19", "pMVAST", 0, icms.pMVAST,
                        "Percentual da margem de valor Adicionado do ICMS ST");
        wPercentual("N20", "pRedBCST", 0, icms.pRedBCST, "Percentual da Redução de BC do ICMS ST");
        de2("N21", "vBCST", 1, icms.vBCST, "Valor da BC do ICMS ST");
        wPercentual("N22", "pICMSST", 1, icms.pICMSST, "Alíquota do imposto do ICMS ST");
        de2("N23", "vICMSST", 1, icms.vICMSST, "Valor do ICMS Substituição Tributaria");
    };
    // The counterpart of fcp for tax substitution, with the same test of version and content.
    auto fcpst = [&](int occ) {
        if (v < 4.00 || (icms.vBCFCPST <= zero && icms.pFCPST <= zero && icms.vFCPST <= zero))
            return;
        de2("N23a", "vBCFCPST", occ, icms.vBCFCPST,
            "Valor da Base de Cálculo do FCP por Substituição Tributária");
        wPercentual("N23b", "pFCPST", occ, icms.pFCPST,
                    "Percentual do FCP retido por Substituição Tributária");
        de2("N23d", "vFCPST", occ, icms.vFCPST, "Valor do FCP retido por Substituição Tributária");
    };
    // Tax withheld at an earlier stage. With nothing but zeros the block is skipped, unless the
    // option asks for the tags to be forced, in which case the zeros are written. That avoids a
    // rejection of notes that lack them.
    auto retido = [&](const char *descBase, int occPST) {
        if (icms.vBCSTRet <= zero && icms.pST <= zero && icms.vICMSSubstituto <= zero
            && icms.vICMSSTRet <= zero && forcar == 0)
            return;
        de2("N26", "vBCSTRet", 1, icms.vBCSTRet, descBase);
        if (v >= 4.00) {
            wPercentual("N26a", "pST", occPST, icms.pST,
                        "Alíquota suportada pelo Consumidor Final");
            // The occurrences come from the option: forced means that a zero is written too,
            // otherwise the amount is optional.
            de2("N26b", "vICMSSubstituto", forcar, icms.vICMSSubstituto,
                "Valor do ICMS Substituto");
        }
        de2("N27", "vICMSSTRet", 1, icms.vICMSSTRet,
            "Valor do ICMS Substituição Tributaria Retido");
    };
    // Has no test of the version itself; the cases for CSOSN 500 and CST 60 make it before they
    // call.
    auto fcpstRet = [&](int occ) {
        if (icms.vBCFCPSTRet <= zero && icms.pFCPSTRet <= zero && icms.vFCPSTRet <= zero)
            return;
        de2("N27a", "vBCFCPSTRet", occ, icms.vBCFCPSTRet,
            "Valor da Base de Cálculo do FCP por Substituição Tributária");
        wPercentual("N27b", "pFCPSTRet", occ, icms.pFCPSTRet,
                    "Percentual do FCP retido anteriormente por Substituição Tributária");
        de2("N27d", "vFCPSTRet", occ, icms.vFCPSTRet,
            "Valor do FCP retido por Substituição Tributária");
    };
    // The effective tax of a sale whose tax was already withheld. It is optional as a whole, but
    // one positive value brings out all four tags, as they are required inside the block.
    auto efetivo = [&] {
        if (icms.pRedBCEfet <= zero && icms.vBCEfet <= zero && icms.pICMSEfet <= zero
            && icms.vICMSEfet <= zero)
            return;
        wPercentual("N34", "pRedBCEfet", 1, icms.pRedBCEfet,
                    "Percentual de redução da base de cálculo efetiva");
        de2("N35", "vBCEfet", 1, icms.vBCEfet, "Valor da base de cálculo efetiva");
        wPercentual("N36", "pICMSEfet", 1, icms.pICMSEfet, "Alíquota do ICMS efetiva");
        de2("N37", "vICMSEfet", 1, icms.vICMSEfet, "Valor do ICMS efetivo");
    };
    // The identifiers are passed in because the same two tags carry N27a and N28 in most groups
    // but N13a and N13b in ICMS40. Amount and reason go together: without an amount the reason is
    // not written.
    auto desoneracao = [&](const char *idValor, const char *idMotivo) {
        if (icms.vICMSDeson <= zero)
            return;
        de2(idValor, "vICMSDeson", 1, icms.vICMSDeson, "Valor do ICMS Desoneração");
        Gerador.wCampo(T::tcStr, idMotivo, "motDesICMS", 1, 2, 1,
                       MotivoDesoneracaoICMSToStr(icms.motDesICMS),
                       "Motivo da desoneração do ICMS");
    };
    // Tests the version itself, so codes 10, 70 and 90 can call it without a condition of their
    // own.
    auto desoneracaoST = [&] {
        if (v < 4.00 || icms.vICMSSTDeson <= zero)
            return;
        de2("N33a", "vICMSSTDeson", 1, icms.vICMSSTDeson, "Valor do ICMS- ST desonerado");
        Gerador.wCampo(T::tcStr, "N33b", "motDesICMSST", 1, 2, 1,
                       MotivoDesoneracaoICMSToStr(icms.motDesICMSST),
                       "Motivo da desoneração do ICMS- ST");
    };
    // Only for the two shared-tax forms. Either a state or a share is enough, and both tags then
    // become required.
    auto partilha = [&] {
        if (icms.UFST.empty() && icms.pBCOp == zero)
            return;
        wPercentual("N25", "pBCOp", 1, icms.pBCOp, "Percentual da BC operação própria");
        Gerador.wCampo(T::tcStr, "N24", "UFST", 2, 2, 1, icms.UFST,
                       "UF para qual é devido o ICMS ST");
    };
    auto credito = [&] {
        wPercentual("N29", "pCredSN", 1, icms.pCredSN,
                    "Alíquota aplicável de cálculo do crédito (Simples Nacional).");
        de2("N30", "vCredICMSSN", 1, icms.vCredICMSSN,
            "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 "
            "(Simples Nacional)");
    };
    auto orig = [&] {
        Gerador.wCampo(T::tcStr, "N11", "orig", 1, 1, 1, OrigemMercadoriaToStr(icms.orig),
                       "Origem da mercadoria");
    };
    // Own-operation tax for codes 90 and 900, where the whole block is optional. Note the order:
    // the reduction follows the base here, while codes 20, 51 and 70 have it in front. That is why
    // this is not put together from their sequence.
    auto propria90 = [&] {
        if (icms.vBC <= zero && icms.vICMS <= zero)
            return;
        modBC();
        vBC();
        pRedBC(0);
        pICMS();
        vICMS(1);
    };

    Gerador.wGrupo("ICMS", "N01");
    // The issuer's tax regime chooses the code table: the simplified regime uses CSOSN, all others
    // CST. The field of the other table is ignored, so a filled CST has no effect for a simplified
    // issuer.
    if (NFe.Emit.CRT == TnfeCRT::crtSimplesNacional) {
        const auto csosn = icms.CSOSN;
        // The name is kept in a variable because the closing tag at the end has to repeat it.
        const std::string grupo = "ICMSSN" + CSOSNIcmsToGrupo(csosn);
        Gerador.wGrupo(grupo, "N" + CSOSNIcmsToIdGrupo(csosn));
        orig();
        Gerador.wCampo(T::tcStr, "N12a", "CSOSN", 3, 3, 1, CSOSNIcmsToStr(csosn),
                       "Código de Situação da Operação – Simples Nacional");
        // Codes without a case of their own stop after origin and code, which is a complete group
        // for them.
        switch (csosn) {
        case TnfeCSOSNIcms::csosn101:
            credito();
            break;
        case TnfeCSOSNIcms::csosn201:
            // Code 201 is the substitution block of 202 and 203 with the credit added at its end.
            st(false);
            fcpst(1);
            credito();
            break;
        case TnfeCSOSNIcms::csosn202:
        case TnfeCSOSNIcms::csosn203:
            st(false);
            fcpst(1);
            break;
        case TnfeCSOSNIcms::csosn500:
            retido("Valor da BC do ICMS ST Retido", 1);
            // The fund withheld earlier and the effective tax came with 4.00, and the two
            // functions do not check that themselves.
            if (v >= 4.00) {
                fcpstRet(1);
                efetivo();
            }
            break;
        case TnfeCSOSNIcms::csosn900:
            // Everything under 900 is optional, so each block depends on its own amounts, and a
            // note without any of them has only origin and code.
            propria90();
            if (icms.vBCST > zero || icms.vICMSST > zero)
                st(false);
            fcpst(1);
            if (icms.pCredSN > zero)
                credito();
            break;
        default:
            break;
        }
        Gerador.wGrupo("/" + grupo);
    } else {
        const auto cst = icms.CST;
        const std::string grupo = "ICMS" + SufixoGrupoICMS(cst);
        Gerador.wGrupo(grupo, "N" + CSTIcmsToIdGrupo(cst));
        orig();
        Gerador.wCampo(T::tcStr, "N12", "CST", 2, 2, 1, CSTIcmsToStr(cst),
                       "Código da situação tributária");
        switch (cst) {
        // Code 00 writes rate and amount of the fund directly instead of calling fcp, because its
        // group has no tag for the fund's base.
        case TnfeCSTIcms::cst00:
            modBC();
            vBC();
            pICMS();
            vICMS(1);
            if (v >= 4.00 && (icms.pFCP > zero || icms.vFCP > zero)) {
                wPercentual("N17b", "pFCP", 1, icms.pFCP,
                            "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
                de2("N17c", "vFCP", 1, icms.vFCP,
                    "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
            }
            break;
        case TnfeCSTIcms::cst10:
        case TnfeCSTIcms::cstPart10: {
            // The plain and the shared form of code 10 differ in three ways: the shared one may
            // have a reduction of the base, placed after it and with two decimals; it carries no
            // fund values; and it ends with share and state instead of the relief on the
            // substitution tax.
            const bool part = cst == TnfeCSTIcms::cstPart10;
            modBC();
            vBC();
            if (part)
                Gerador.wCampo(T::tcDe2, "N14", "pRedBC", 1, 5, 0, icms.pRedBC,
                               "Percentual da Redução de BC");
            pICMS();
            vICMS(1);
            if (!part)
                fcp(1);
            st(false);
            if (!part)
                fcpst(1);
            if (part)
                partilha();
            else
                desoneracaoST();
            break;
        }
        // Here the reduction is what defines the code, so it is required and stands before the
        // base.
        case TnfeCSTIcms::cst20:
            modBC();
            pRedBC(1);
            vBC();
            pICMS();
            vICMS(1);
            fcp(1);
            if (v >= 3.10)
                desoneracao("N27a", "N28");
            break;
        // Code 30 has no own-operation tax, so the group begins with the substitution block.
        case TnfeCSTIcms::cst30:
            st(false);
            fcpst(1);
            if (v >= 3.10)
                desoneracao("N27a", "N28");
            break;
        case TnfeCSTIcms::cst40:
        case TnfeCSTIcms::cst41:
        case TnfeCSTIcms::cst50:
            // Below 3.10 the relieved tax is carried by vICMS itself, with the reason only if the
            // amount is positive. From 3.10 on there are separate tags, which do not read vICMS at
            // all.
            if (v < 3.10) {
                vICMS(0);
                if (icms.vICMS > zero)
                    Gerador.wCampo(T::tcStr, "N28", "motDesICMS", 1, 1, 0,
                                   MotivoDesoneracaoICMSToStr(icms.motDesICMS),
                                   "Motivo da desoneração do ICMS");
            } else {
                desoneracao("N13a", "N13b");
            }
            break;
        case TnfeCSTIcms::cst51:
            // The way the base was found may be missing for deferred tax, so the tag appears only
            // if one was chosen.
            if (icms.modBC != TnfeDeterminacaoBaseIcms::dbiNenhum)
                modBC();
            pRedBC(1);
            vBC();
            pICMS();
            // The three amounts belong together: tax on the operation, part deferred, and what is
            // left in vICMS. For 180.00 with a third deferred that is 180.00, 60.00 and 120.00.
            // They are written as given, so the document has to hold matching figures.
            de2("N16a", "vICMSOp", 1, icms.vICMSOp, "Valor do ICMS");
            wPercentual("N16b", "pDif", 1, icms.pDif, "Alíquota do imposto");
            de2("N16c", "vICMSDif", 1, icms.vICMSDif, "Valor do ICMS");
            vICMS(1);
            fcp(1);
            // The deferred part of the fund repeats this pattern from 4.00 on; the effective
            // amount alone is optional.
            if (v >= 4.00
                && (icms.pFCPDif > zero || icms.vFCPDif > zero || icms.vFCPEfet > zero)) {
                wPercentual("N17d", "pFCPDif", 1, icms.pFCPDif,
                            "Percentual do diferimento do ICMS relativo ao Fundo de Combate à "
                            "Pobreza (FCP)");
                de2("N17e", "vFCPDif", 1, icms.vFCPDif,
                    "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP) diferido");
                de2("N17f", "vFCPEfet", 0, icms.vFCPEfet,
                    "Valor efetivo do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
            }
            break;
        case TnfeCSTIcms::cst60:
            // Before 2.00 the tax withheld earlier used the ordinary substitution tags, so its
            // amounts are read from vBCST and vICMSST and not from the withheld fields.
            if (v >= 2.00) {
                retido("Valor da BC do ICMS ST Retido", 1);
                if (v >= 4.00) {
                    fcpstRet(1);
                    efetivo();
                }
            } else {
                de2("N21", "vBCST", 1, icms.vBCST, "Valor da BC do ICMS ST");
                de2("N23", "vICMSST", 1, icms.vICMSST, "Valor do ICMS Substituição Tributaria");
            }
            break;
        case TnfeCSTIcms::cst70:
            modBC();
            pRedBC(1);
            vBC();
            pICMS();
            vICMS(1);
            fcp(1);
            st(false);
            fcpst(1);
            if (v >= 3.00)
                desoneracao("N27a", "N28");
            desoneracaoST();
            break;
        // In code 90 every block is optional and depends on its own amounts. The shared form
        // leaves out the fund values and the relief and ends with share and state instead.
        case TnfeCSTIcms::cst90:
        case TnfeCSTIcms::cstPart90: {
            const bool part = cst == TnfeCSTIcms::cstPart90;
            propria90();
            if (!part)
                fcp(0);
            if (icms.vBCST > zero || icms.vICMSST > zero)
                st(true);
            if (!part) {
                fcpst(0);
                if (v >= 3.10)
                    desoneracao("N27a", "N28");
            } else {
                partilha();
            }
            if (!part)
                desoneracaoST();
            break;
        }
        // Passes tax already withheld on to the state of destination. Unlike in the retido block,
        // base and amount are written even when zero, and the option alone decides whether zero
        // values of pST and vICMSSubstituto appear.
        case TnfeCSTIcms::cstRep41:
        case TnfeCSTIcms::cstRep60:
            de2("N26", "vBCSTRet", 1, icms.vBCSTRet, "BC do ICMS ST retido");
            if (v >= 4.00) {
                wPercentual("N26a", "pST", forcar, icms.pST,
                            "Alíquota suportada pelo Consumidor Final");
                de2("N26b", "vICMSSubstituto", forcar, icms.vICMSSubstituto,
                    "Valor do ICMS Substituto");
            }
            de2("N27", "vICMSSTRet", 1, icms.vICMSSTRet,
                "Valor do ICMS Substituição Tributaria Retido");
            fcpstRet(0);
            de2("N31", "vBCSTDest", 1, icms.vBCSTDest, "BC do ICMS ST da UF de destino");
            de2("N32", "vICMSSTDest", 1, icms.vICMSSTDest,
                "Valor do ICMS Substituição Tributaria da UF de Destino");
            efetivo();
            break;
        default:
            break;
        }
        Gerador.wGrupo("/" + grupo);
    }
    Gerador.wGrupo("/ICMS");
}

// Writes the IPI, for model 55 only. The parameter is not const because a missing legal code is
// filled in, which leaves the default in the document.
void TNFeW::GerarGrupoIPI(document::TIPI &ipi)
{
    const Decimal4 zero;
    // Relies on the order of the enumeration: the codes from ipi01 on count as not taxed, so the
    // taxed ones must be declared before it. A new code in the wrong place would change its group
    // here.
    const bool naoTributado = ipi.CST >= TnfeCstIpi::ipi01;
    if (NFe.Ide.modelo != 55 || (naoTributado && !Opcoes.GerarTagIPIparaNaoTributado))
        return;
    // The first code together with no legal code and only zero amounts is what an untouched record
    // looks like, so it is taken as no IPI at all. A legal code alone is enough to write the
    // group.
    if (ipi.cEnq.empty() && ipi.CST == TnfeCstIpi::ipi00 && ipi.vBC == zero && ipi.qUnid == zero
        && ipi.vUnid == zero && ipi.pIPI == zero && ipi.vIPI == zero)
        return;
    Gerador.wGrupo("IPI", "O01");
    // The tag is required, so 999 stands in for a missing code. This has to come after the test
    // above, which uses the empty code as a sign that nothing was given.
    if (ipi.cEnq.empty())
        ipi.cEnq = "999";
    if (versao() < 4.00)
        Gerador.wCampo(T::tcStr, "O02", "clEnq", 1, 5, 0, ipi.clEnq,
                       "Classe de enquadramento do IPI para Cigarros e Bebidas");
    Gerador.wCampo(T::tcStr, "O03", "CNPJProd", 14, 14, 0, ipi.CNPJProd,
                   "CNPJ do produtor da mercadoria, quando diferente do emitente");
    Gerador.wCampo(T::tcStr, "O04", "cSelo", 1, 60, 0, ipi.cSelo, "Código do selo");
    Gerador.wCampo(T::tcInt64, "O05", "qSelo", 1, 12, 0, ipi.qSelo,
                   "Quantidade de selo de controle");
    Gerador.wCampo(T::tcStr, "O06", "cEnq", 3, 3, 1, ipi.cEnq,
                   "Código de Enquadramento Legal do IPI");
    const char *descCST = "Código da situação tributária ";
    if (naoTributado) {
        Gerador.wGrupo("IPINT", "O08");
        Gerador.wCampo(T::tcStr, "O09", "CST", 2, 2, 1, CstIpiToStr(ipi.CST), descCST);
        Gerador.wGrupo("/IPINT");
    } else {
        Gerador.wGrupo("IPITrib", "O07");
        // Each sum is a short test for either part being positive. It assumes that amounts are not
        // negative, as opposite signs would cancel out.
        const bool percentual = ipi.pIPI + ipi.vBC > zero;
        const bool unidade = ipi.vUnid + ipi.qUnid > zero;
        if (percentual && unidade)
            Gerador.wAlerta("O07", "IPITrib", "IPI Tributável",
                            "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as "
                            "TAG <qUnid> e <vUnid>");
        Gerador.wCampo(T::tcStr, "O09", "CST", 2, 2, 1, CstIpiToStr(ipi.CST), descCST);
        // Tax is by percentage or by unit. If both are filled the alert has been raised, and the
        // unit values are the ones written. With neither filled, the percentage tags appear with
        // zeros.
        if (!unidade) {
            Gerador.wCampo(T::tcDe2, "O10", "vBC", 1, 15, 1, ipi.vBC, "Valor da BC do ICMS");
            wPercentual("O13", "pIPI", 1, ipi.pIPI, "Alíquota do IPI");
        } else {
            Gerador.wCampo(T::tcDe4, "O11", "qUnid", 1, 16, 1, ipi.qUnid,
                           "Quantidade total na unidade padrão para tributação (somente para "
                           "os produtos tributados por unidade)");
            Gerador.wCampo(T::tcDe4, "O12", "vUnid", 1, 15, 1, ipi.vUnid,
                           "Valor por Unidade Tributável");
        }
        Gerador.wCampo(T::tcDe2, "O14", "vIPI", 1, 15, 1, ipi.vIPI,
                       "Valor do Imposto sobre Produtos Industrializados");
        Gerador.wGrupo("/IPITrib");
    }
    Gerador.wGrupo("/IPI");
}

// Writes the import tax if one of its amounts is positive, or if the CFOP begins with 3, the
// series for goods coming in from abroad: with 3102 the group appears even when all amounts are
// zero.
void TNFeW::GerarGrupoII(const document::TII &ii, const std::string &cfop)
{
    const Decimal4 zero;
    if (ii.vBc <= zero && ii.vDespAdu <= zero && ii.vII <= zero && ii.vIOF <= zero
        && (cfop.empty() || cfop[0] != '3'))
        return;
    Gerador.wGrupo("II", "P01");
    Gerador.wCampo(T::tcDe2, "P02", "vBC", 1, 15, 1, ii.vBc, "Valor da BC do ICMS");
    Gerador.wCampo(T::tcDe2, "P03", "vDespAdu", 1, 15, 1, ii.vDespAdu,
                   "Valor das despesas aduaneiras");
    Gerador.wCampo(T::tcDe2, "P04", "vII", 1, 15, 1, ii.vII, "Valor do Imposto de Importação");
    Gerador.wCampo(T::tcDe2, "P05", "vIOF", 1, 15, 1, ii.vIOF,
                   "Valor do Imposto sobre operações Financeiras");
    Gerador.wGrupo("/II");
}

// PIS and COFINS share their shape; only names, identifiers and texts differ.
struct TNFeW::Contribuicao
{
    // The descriptions in GerarGrupoPIS and GerarGrupoCOFINS are filled by position, and nearly
    // all fields have the same type, so a field moved or added here must be moved in both lists;
    // the compiler would not notice a swap.
    const char *grupo;    // "PIS"
    char letra;           // 'Q'
    const char *aliquota; // "pPIS"
    const char *descAliquota;
    const char *valor; // "vPIS"
    const char *descValor;
    // These three are spelled out because the numbers do not run alike: amount, quantity and rate
    // per unit are Q09, Q10 and Q11 for PIS but S11, S09 and S10 for COFINS. The other identifiers
    // are the letter with a common number.
    const char *idValor;    // Q09
    const char *idQtd;      // Q10
    const char *idAliqProd; // Q11
    const char *alertaOutr;
};

// Writes PIS or COFINS in one of four subgroups chosen by the tax code. Names, identifiers and
// texts come from c, and the amounts are passed one by one because the two records name their
// fields differently.
void TNFeW::GerarGrupoContribuicao(const Contribuicao &c, int cst, const std::string &codigo,
                                   Decimal4 vBC, Decimal4 aliquota, Decimal4 valor,
                                   Decimal4 qBCProd, Decimal4 vAliqProd)
{
    const Decimal4 zero;
    // cst is the ordinal: 0-1 rate, 2 quantity, 3-8 not taxed, 9 on other operations.
    const bool naoTributado = cst >= 3 && cst <= 8;
    // Model 55 gets the group in every case. Other models leave it out if all amounts are zero,
    // unless the code by itself says something, as the untaxed ones and 99 do.
    if (NFe.Ide.modelo != 55 && vBC == zero && aliquota == zero && valor == zero && qBCProd == zero
        && vAliqProd == zero && !naoTributado && cst != 9 && codigo != "99")
        return;
    const std::string L(1, c.letra);
    const std::string g = c.grupo;
    auto campoCST = [&] {
        Gerador.wCampo(T::tcStr, L + "06", "CST", 2, 2, 1, codigo,
                       "Código da situação tributária ");
    };
    auto percentual = [&] {
        Gerador.wCampo(T::tcDe2, L + "07", "vBC", 1, 15, 1, vBC, "Valor da BC do ICMS");
        wPercentual(L + "08", c.aliquota, 1, aliquota, c.descAliquota);
    };
    auto quantidade = [&] {
        Gerador.wCampo(T::tcDe4, c.idQtd, "qBCProd", 1, 16, 1, qBCProd, "BC da CIDE");
        Gerador.wCampo(T::tcDe4, c.idAliqProd, "vAliqProd", 1, 15, 1, vAliqProd,
                       "Valor da alíquota (em reais)");
    };
    auto campoValor = [&] {
        Gerador.wCampo(T::tcDe2, c.idValor, c.valor, 1, 15, 1, valor, c.descValor);
    };
    Gerador.wGrupo(g, L + "01");
    // Codes 0 and 1 are taxed by rate: the subgroup has base, rate and amount, with no choice to
    // make.
    if (cst <= 1) {
        Gerador.wGrupo(g + "Aliq", L + "02");
        campoCST();
        percentual();
        campoValor();
        Gerador.wGrupo("/" + g + "Aliq");
    } else if (cst == 2) {
        Gerador.wGrupo(g + "Qtde", L + "03");
        campoCST();
        quantidade();
        campoValor();
        Gerador.wGrupo("/" + g + "Qtde");
    } else if (naoTributado) {
        Gerador.wGrupo(g + "NT", L + "04");
        campoCST();
        Gerador.wGrupo("/" + g + "NT");
    } else {
        Gerador.wGrupo(g + "Outr", L + "05");
        // Only this subgroup lets the document choose between rate and quantity, so only here can
        // both be filled by mistake.
        if (aliquota + vBC > zero && vAliqProd + qBCProd > zero)
            Gerador.wAlerta(L + "05", g + "Outr", "Grupo PIS outras operações", c.alertaOutr);
        campoCST();
        // Quantity wins if both are given, as with IPI; if neither is, base and rate are written
        // as zeros.
        if (vAliqProd + qBCProd <= zero)
            percentual();
        else
            quantidade();
        campoValor();
        Gerador.wGrupo("/" + g + "Outr");
    }
    Gerador.wGrupo("/" + g);
}

void TNFeW::GerarGrupoPIS(const document::TPIS &pis)
{
    // Built once and shared by all items and writers, which is possible as it holds nothing but
    // fixed texts.
    static const Contribuicao c{"PIS",
                                'Q',
                                "pPIS",
                                "Alíquota do PIS (em percentual)",
                                "vPIS",
                                "Valor do PIS",
                                "Q09",
                                "Q10",
                                "Q11",
                                "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com "
                                "as TAG <qBCProd> e <vAliqProd>"};
    // The code goes in twice: as its place in the enumeration, which selects the subgroup, and as
    // text for the CST tag. The selection therefore depends on the order in which the PIS codes
    // are declared.
    GerarGrupoContribuicao(c, int(pis.CST), CstPisToStr(pis.CST), pis.vBC, pis.pPIS, pis.vPIS,
                           pis.qBCProd, pis.vAliqProd);
}

void TNFeW::GerarGrupoCOFINS(const document::TCOFINS &cof)
{
    static const Contribuicao c{"COFINS",
                                'S',
                                "pCOFINS",
                                "Alíquota da COFINS (em percentual)",
                                "vCOFINS",
                                "Valor do COFINS",
                                "S11",
                                "S09",
                                "S10",
                                "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto "
                                "com as TAG <qBCProd> e <vAliqProd>"};
    // Works as for PIS, so the COFINS codes have to be declared in the same order as those of PIS.
    GerarGrupoContribuicao(c, int(cof.CST), CstCofinsToStr(cof.CST), cof.vBC, cof.pCOFINS,
                           cof.vCOFINS, cof.qBCProd, cof.vAliqProd);
}

// Writes PIS or COFINS under tax substitution. There are no subgroups: the same group name is used
// for both ways of taxing, and the tags inside show which one it is. If no amount is positive
// nothing is written.
void TNFeW::GerarGrupoContribuicaoST(const ContribuicaoST &c, Decimal4 vBC, Decimal4 aliquota,
                                     Decimal4 qBCProd, Decimal4 vAliqProd, Decimal4 valor,
                                     const std::string &indSoma)
{
    const Decimal4 zero;
    if (vBC <= zero && aliquota <= zero && qBCProd <= zero && vAliqProd <= zero && valor <= zero)
        return;
    const std::string L(1, c.letra);
    if (aliquota + vBC > zero && vAliqProd + qBCProd > zero)
        Gerador.wAlerta(L + "01", c.grupo, c.descGrupo, c.alerta);
    // Writes the amount, which both forms share, and closes the group, so it has to be the last
    // call in each branch.
    auto fim = [&] {
        Gerador.wCampo(T::tcDe2, L + "06", c.valor, 1, 15, 1, valor, c.descValor);
        // Whether the amount counts towards the total of the note is told from 4.00 on, and only
        // if an indicator was chosen.
        if (versao() >= 4.00 && !indSoma.empty())
            Gerador.wCampo(T::tcStr, L + "07", c.indSoma, 1, 1, 1, indSoma, c.descIndSoma);
        Gerador.wGrupo(std::string("/") + c.grupo);
    };
    // The two tests do not exclude each other: with rate and quantity both filled, two groups are
    // written, and the alert raised above points to it. An amount without rate, base or quantity
    // passes the first test but writes no group.
    if (aliquota + vBC > zero) {
        Gerador.wGrupo(c.grupo, L + "01");
        Gerador.wCampo(T::tcDe2, L + "02", "vBC", 1, 15, 1, vBC, "Valor da BC do ICMS");
        wPercentual(L + "03", c.aliquota, 1, aliquota, c.descAliquota);
        fim();
    }
    if (vAliqProd + qBCProd > zero) {
        Gerador.wGrupo(c.grupo, L + "01");
        Gerador.wCampo(T::tcDe4, L + "04", "qBCProd", 1, 16, 1, qBCProd, "BC da CIDE");
        Gerador.wCampo(T::tcDe4, L + "05", "vAliqProd", 1, 15, 1, vAliqProd,
                       "Valor da alíquota (em reais)");
        fim();
    }
}

void TNFeW::GerarGrupoPISST(const document::TPISST &st)
{
    // Filled by position like the description of the ordinary contributions; the letter 'R' gives
    // R01 to R07 here, and 'T' gives T01 to T07 for COFINS.
    static const ContribuicaoST c{
        "PISST",
        'R',
        "Grupo PIS outras operações",
        "pPIS",
        "Alíquota do PIS (em percentual)",
        "vPIS",
        "Valor do PIS",
        "indSomaPISST",
        "Indica se o valor do PIS ST compõe o valor total da NF-e",
        "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
        "<vAliqProd>"};
    GerarGrupoContribuicaoST(c, st.vBc, st.pPis, st.qBCProd, st.vAliqProd, st.vPIS,
                             IndSomaPISSTToStr(st.indSomaPISST));
}

void TNFeW::GerarGrupoCOFINSST(const document::TCOFINSST &st)
{
    static const ContribuicaoST c{
        "COFINSST",
        'T',
        "Grupo de COFINS Substituição Tributária",
        "pCOFINS",
        "Alíquota da COFINS (em percentual)",
        "vCOFINS",
        "Valor do COFINS",
        "indSomaCOFINSST",
        "Indica se o valor da COFINS ST compõe o valor total da NF-e",
        "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
        "<vAliqProd>"};
    GerarGrupoContribuicaoST(c, st.vBC, st.pCOFINS, st.qBCProd, st.vAliqProd, st.vCOFINS,
                             IndSomaCOFINSSTToStr(st.indSomaCOFINSST));
}

// Writes the municipal service tax. Amounts, a municipality or a service code are each enough for
// the group; without them nothing is written, even if GerarGrupoImposto took the item for a
// service.
void TNFeW::GerarGrupoISSQN(const document::TISSQN &iss)
{
    const Decimal4 zero;
    if (iss.vBC <= zero && iss.vAliq <= zero && iss.vISSQN <= zero && iss.cMunFG < 1
        && iss.cListServ.empty())
        return;
    const double v = versao();
    auto de2 = [&](const char *id, const char *tag, int occ, Decimal4 valor, const char *desc) {
        Gerador.wCampo(T::tcDe2, id, tag, 1, 15, occ, valor, desc);
    };
    Gerador.wGrupo("ISSQN", "U01");
    de2("U02", "vBC", 1, iss.vBC, "Valor da Base de Cálculo do ISSQN");
    wPercentual("U03", "vAliq", 1, iss.vAliq, "Alíquota");
    de2("U04", "vISSQN", 1, iss.vISSQN, "Valor do Imposto sobre Serviço de Qualquer Natureza");
    Gerador.wCampo(T::tcInt, "U05", "cMunFG", 7, 7, 1, iss.cMunFG, "Código do Município FG");
    if (!ValidarCodigoMunicipio(iss.cMunFG))
        Gerador.wAlerta("U05", "cMunFG", "Código do Município FG", "Conteúdo inválido");
    // The copy is what gets checked. Below 3.10 the code has no dot and can be used as it is; the
    // newer form has to be put together first.
    std::string conferir = iss.cListServ;
    if (v < 3.10) {
        Gerador.wCampo(T::tcStr, "U06", "cListServ", 3, 4, 1, iss.cListServ,
                       "Lista Prestação de Serviços");
    } else {
        Gerador.wCampo(T::tcStr, "U06", "cListServ", 5, 5, 1, iss.cListServ,
                       "Lista Prestação de Serviços");
        // Cuts out the dot, so "14.01" becomes "1401". The length is tested because substr throws
        // if it starts beyond the end, which a code of one or two characters would cause.
        conferir = iss.cListServ.substr(0, 2)
                   + (iss.cListServ.size() > 3 ? iss.cListServ.substr(3, 2) : "");
    }
    if (Opcoes.ValidarListaServicos && !iss.cListServ.empty()) {
        int codigo = 0;
        try {
            codigo = std::stoi(conferir);
        } catch (const std::logic_error &) {
            // Not a number: 0 is no item of the list, so the alert below is given.
            codigo = 0;
        }
        if (!ValidarItemListaServico(codigo))
            Gerador.wAlerta("U06", "cListServ", "Lista Prestação de Serviços",
                            "Conteúdo inválido");
    }
    // The tax situation has a tag only in the 2.x layouts; elsewhere the value serves
    // GerarGrupoImposto alone, to recognise a service.
    if (v >= 2.00 && v < 3.00)
        Gerador.wCampo(T::tcStr, "U07", "cSitTrib", 1, 1, 1, ISSQNcSitTribToStr(iss.cSitTrib),
                       "Código de Tributação do ISSQN");
    // From 3.10 on U07 stands for the deduction. Deductions and discounts are optional, but the
    // indicators of liability and of incentive are required.
    if (v >= 3.10) {
        de2("U07", "vDeducao", 0, iss.vDeducao, "Valor da Dedução");
        de2("U08", "vOutro", 0, iss.vOutro, "Valor Outras Deduções");
        de2("U09", "vDescIncond", 0, iss.vDescIncond, "Valor Desconto Incondicionado");
        de2("U10", "vDescCond", 0, iss.vDescCond, "Valor Desconto Condicionado");
        de2("U12", "vISSRet", 0, iss.vISSRet, "Valor Retenção ISS");
        Gerador.wCampo(T::tcStr, "U13", "indISS", 1, 1, 1, indISSToStr(iss.indISS),
                       "Indicador da Exigibilidade do ISS");
        Gerador.wCampo(T::tcStr, "U14", "cServico", 1, 20, 0, iss.cServico, "Código do Serviço");
        Gerador.wCampo(T::tcInt, "U15", "cMun", 1, 7, 0, iss.cMun, "Código do Município");
        Gerador.wCampo(T::tcInt, "U16", "cPais", 1, 4, 0, iss.cPais, "Código do País");
        Gerador.wCampo(T::tcStr, "U17", "nProcesso", 1, 30, 0, iss.nProcesso,
                       "Número do Processo");
        Gerador.wCampo(T::tcStr, "U18", "indIncentivo", 1, 1, 1,
                       indIncentivoToStr(iss.indIncentivo), "Indicador de Incentivo Fiscal");
    }
    Gerador.wGrupo("/ISSQN");
}

// Writes the split of the tax between the states of a sale to a final consumer elsewhere. It is
// called only with a positive share, and then all values are required, zeros included.
void TNFeW::GerarGrupoICMSUFDest(const document::TICMSUFDest &d)
{
    auto de2 = [&](const char *id, const char *tag, Decimal4 valor, const char *desc) {
        Gerador.wCampo(T::tcDe2, id, tag, 1, 15, 1, valor, desc);
    };
    Gerador.wGrupo("ICMSUFDest", "NA01");
    de2("NA03", "vBCUFDest", d.vBCUFDest, "Valor da BC do ICMS na UF do destinatário");
    if (versao() >= 4.00)
        de2("NA04", "vBCFCPUFDest", d.vBCFCPUFDest, "Valor da BC do ICMS na UF do destinatário");
    wPercentual("NA05", "pFCPUFDest", 1, d.pFCPUFDest,
                "Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza");
    wPercentual("NA07", "pICMSUFDest", 1, d.pICMSUFDest, "Alíquota interna da UF do destinatário");
    // The rate between states keeps two decimals in all layouts, so it does not go through
    // wPercentual like its neighbours.
    Gerador.wCampo(T::tcDe2, "NA09", "pICMSInter", 1, 5, 1, d.pICMSInter,
                   "Alíquota interestadual das UF envolvidas");
    wPercentual("NA11", "pICMSInterPart", 1, d.pICMSInterPart,
                "Percentual provisório de partilha entre os Estados");
    de2("NA13", "vFCPUFDest", d.vFCPUFDest,
        "Valor do ICMS realtivo ao Fundo de Combate à Pobreza");
    de2("NA15", "vICMSUFDest", d.vICMSUFDest,
        "Valor do ICMS de partilha para a UF do destinatário");
    de2("NA17", "vICMSUFRemet", d.vICMSUFRemet,
        "Valor do ICMS de partilha para a UF do remetente");
    Gerador.wGrupo("/ICMSUFDest");
}

// Writes the totals just as the document holds them. Nothing is added up from the items, so a
// program that changes an item has to update the totals before generating.
void TNFeW::GerarGrupoTotal()
{
    const auto &t = NFe.Total.ICMSTot;
    const Decimal4 zero;
    const double v = versao();
    auto de2 = [&](const char *id, const char *tag, int occ, Decimal4 valor, const char *desc) {
        Gerador.wCampo(T::tcDe2, id, tag, 1, 15, occ, valor, desc);
    };
    Gerador.wGrupo("total", "W01");
    Gerador.wGrupo("ICMSTot", "W02");
    de2("W03", "vBC", 1, t.vBC, "Valor da BC do ICMS");
    de2("W04", "vICMS", 1, t.vICMS, "Valor do ICMS");
    // Each version put its new totals between existing ones, which is why the tests are spread
    // over the sequence rather than gathered at the end.
    if (v >= 3.10) {
        de2("W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor do ICMS Desoneração");
        de2("W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor do ICMS");
        de2("W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor do ICMS");
        de2("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor do ICMS");
    }
    if (v >= 4.00)
        de2("W04h", "vFCP", 1, t.vFCP,
            "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
    de2("W05", "vBCST", 1, t.vBCST, "Valor da BC do ICMS ST");
    de2("W06", "vST", 1, t.vST, "Valor TOTAL Icms substituição Tributária");
    if (v >= 4.00) {
        de2("W06a", "vFCPST", 1, t.vFCPST, "Valor do FCP retido por Substituição Tributária");
        de2("W06b", "vFCPSTRet", 1, t.vFCPSTRet,
            "Valor do FCP retido por Substituição Tributária");
    }
    de2("W07", "vProd", 1, t.vProd, "Valor Total Bruto dos Produtos ou Serviços");
    de2("W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
    de2("W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
    de2("W10", "vDesc", 1, t.vDesc, "Valor do desconto");
    de2("W11", "vII", 1, t.vII, "Valor do Imposto de Importação");
    de2("W12", "vIPI", 1, t.vIPI, "Valor do Imposto sobre Produtos Industrializados");
    if (v >= 4.00)
        de2("W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor do IPI Devolvido");
    de2("W13", "vPIS", 1, t.vPIS, "Valor do PIS");
    de2("W14", "vCOFINS", 1, t.vCOFINS, "Valor do COFINS");
    de2("W15", "vOutro", 1, t.vOutro, "Outras Despesas Acessórias");
    de2("W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
    de2("W16a", "vTotTrib", 0, t.vTotTrib, "Valor Aproximado Total de Tributos");
    Gerador.wGrupo("/ICMSTot");

    const auto &iss = NFe.Total.ISSQNtot;
    // Only these five amounts open the group; a deduction or a retention alone does not.
    if (iss.vServ > zero || iss.vBC > zero || iss.vISS > zero || iss.vPIS > zero
        || iss.vCOFINS > zero) {
        Gerador.wGrupo("ISSQNtot", "W17");
        de2("W18", "vServ", 0, iss.vServ,
            "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do "
            "Serviço");
        de2("W19", "vBC", 0, iss.vBC, "Valor da BC do ICMS");
        de2("W20", "vISS", 0, iss.vISS, "Valor do Imposto sobre Serviço");
        de2("W21", "vPIS", 0, iss.vPIS, "Valor do PIS");
        de2("W22", "vCOFINS", 0, iss.vCOFINS, "Valor do COFINS");
        if (v >= 3.10) {
            // The date of service is the one required field of this group, so leaving it empty in
            // a note with services is noticed.
            Gerador.wCampo(T::tcDat, "W22a", "dCompet", 10, 10, 1, iss.dCompet,
                           "Data da Prestação do Serviço");
            de2("W22b", "vDeducao", 0, iss.vDeducao, "Valor da Dedução");
            de2("W22c", "vOutro", 0, iss.vOutro, "Valor Outras Deduções");
            de2("W22d", "vDescIncond", 0, iss.vDescIncond, "Valor Desconto Incondicionado");
            de2("W22e", "vDescCond", 0, iss.vDescCond, "Valor Desconto Condicionado");
            de2("W22f", "vISSRet", 0, iss.vISSRet, "Valor Retenção ISS");
            // No special regime is the normal case and has no code to write, so the tag is left
            // out.
            if (iss.cRegTrib != TnfeRegTribISSQN::RTISSNenhum)
                Gerador.wCampo(T::tcStr, "W22g", "cRegTrib", 1, 1, 0,
                               RegTribISSQNToStr(iss.cRegTrib),
                               "Código do Regime Especial de Tributação");
        }
        Gerador.wGrupo("/ISSQNtot");
    }

    const auto &r = NFe.Total.retTrib;
    // One withheld amount or base is enough for the group; the fields inside are optional, so
    // those at zero need not appear.
    if (r.vRetPIS > zero || r.vRetCOFINS > zero || r.vRetCSLL > zero || r.vBCIRRF > zero
        || r.vIRRF > zero || r.vBCRetPrev > zero || r.vRetPrev > zero) {
        Gerador.wGrupo("retTrib", "W23");
        de2("W24", "vRetPIS", 0, r.vRetPIS, "Valor Retido do PIS");
        de2("W25", "vRetCOFINS", 0, r.vRetCOFINS, "Valor Retido do COFINS");
        de2("W26", "vRetCSLL", 0, r.vRetCSLL,
            "Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO");
        de2("W27", "vBCIRRF", 0, r.vBCIRRF, "Base de Cálculo do IRRF");
        de2("W28", "vIRRF", 0, r.vIRRF, "Valor do Imposto de Renda Retido na Fonte");
        de2("W29", "vBCRetPrev", 0, r.vBCRetPrev,
            "Base de Cálculo da Retenção da Previdência Social");
        de2("W30", "vRetPrev", 0, r.vRetPrev, "Valor da Retenção da Previdência Social");
        Gerador.wGrupo("/retTrib");
    }
    Gerador.wGrupo("/total");
}

// Writes the transport data. The group and its freight mode are present in every note, even
// without transport; carrier, withheld tax, vehicle, trailers and volumes follow only if they are
// filled.
void TNFeW::GerarGrupoTransp()
{
    const auto &tr = NFe.Transp;
    const Decimal4 zero;
    // For the plates, where the state is optional: an empty one is neither written as required nor
    // checked.
    auto uf = [&](const std::string &id, const std::string &valor) {
        Gerador.wCampo(T::tcStr, id, "UF", 2, 2, 0, valor, "Sigla da UF");
        if (!valor.empty() && !ValidarUF(valor))
            Gerador.wAlerta(id, "UF", "Sigla da UF", "Conteúdo inválido");
    };
    Gerador.wGrupo("transp", "X01");
    Gerador.wCampo(T::tcStr, "X02", "modFrete", 1, 1, 1, ModalidadeFreteToStr(tr.modFrete),
                   "Modalidade do Frete");

    const auto &c = tr.Transporta;
    // Joining the trimmed fields and testing the result once is the same as asking whether any of
    // them has content.
    if (!(trim(c.CNPJCPF) + trim(c.xNome) + trim(c.IE) + trim(c.xEnder) + trim(c.xMun)
          + trim(c.UF))
             .empty()) {
        Gerador.wGrupo("transporta", "X03");
        if (!trim(c.CNPJCPF).empty())
            Gerador.wCampoCNPJCPF("X04", "X05", c.CNPJCPF);
        Gerador.wCampo(T::tcStr, "X06", "xNome", 1, 60, 0, c.xNome, "Razão Social ou Nome");
        // The exemption word is recognised only in capitals here. Anything else is reduced to
        // digits and, if the option is on, checked against the carrier's own state.
        if (trim(c.IE) == "ISENTO") {
            Gerador.wCampo(T::tcStr, "X07", "IE", 2, 14, 0, c.IE, "Inscrição Estadual");
        } else {
            Gerador.wCampo(T::tcStr, "X07", "IE", 2, 14, 0, somenteNumeros(c.IE),
                           "Inscrição Estadual");
            if (Opcoes.ValidarInscricoes && !c.IE.empty() && !InscricaoEstadualValida(c.IE, c.UF))
                Gerador.wAlerta("X07", "IE", "Inscrição Estadual", "Conteúdo inválido");
        }
        Gerador.wCampo(T::tcStr, "X08", "xEnder", 1, 60, 0, c.xEnder, "Endereço Completo");
        Gerador.wCampo(T::tcStr, "X09", "xMun", 1, 60, 0, c.xMun, "Nome do Município");
        if (!trim(c.UF).empty()) {
            Gerador.wCampo(T::tcStr, "X10", "UF", 1, 2, 0, c.UF, "Sigla da UF");
            if (!ValidarUF(c.UF))
                Gerador.wAlerta("X10", "UF", "Sigla da UF", "Conteúdo inválido");
        }
        Gerador.wGrupo("/transporta");
    }

    const auto &rt = tr.retTransp;
    // An operation code or a municipality also opens the group, and then all six fields are
    // required.
    if (rt.vServ > zero || rt.vBCRet > zero || rt.pICMSRet > zero || rt.vICMSRet > zero
        || !trim(rt.CFOP).empty() || rt.cMunFG > 0) {
        Gerador.wGrupo("retTransp", "X11");
        Gerador.wCampo(T::tcDe2, "X12", "vServ", 1, 15, 1, rt.vServ,
                       "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS "
                       " / Valor do Serviço");
        Gerador.wCampo(T::tcDe2, "X13", "vBCRet", 1, 15, 1, rt.vBCRet, "BC da Retenção do ICMS");
        Gerador.wCampo(T::tcDe2, "X14", "pICMSRet", 1, 5, 1, rt.pICMSRet, "Alíquota da Retenção");
        Gerador.wCampo(T::tcDe2, "X15", "vICMSRet", 1, 15, 1, rt.vICMSRet, "Valor do ICMS Retido");
        Gerador.wCampo(T::tcEsp, "X16", "CFOP", 4, 4, 1, somenteNumeros(rt.CFOP), "CFOP");
        Gerador.wCampo(T::tcStr, "X17", "cMunFG", 7, 7, 1, std::to_string(rt.cMunFG),
                       "Código do Município FG");
        if (!ValidarCodigoMunicipio(rt.cMunFG))
            Gerador.wAlerta("X17", "cMunFG", "Código do Município FG", "Conteúdo inválido");
        Gerador.wGrupo("/retTransp");
    }

    const auto &vt = tr.veicTransp;
    // A vehicle counts as given if one of its three fields is filled; the plate is then required,
    // so a lone state points to the missing plate.
    if (!(trim(vt.placa) + trim(vt.UF) + trim(vt.RNTC)).empty()) {
        Gerador.wGrupo("veicTransp", "X18");
        Gerador.wCampo(T::tcStr, "X19", "placa", 6, 7, 1, vt.placa, "Placa do Veículo");
        uf("X20", vt.UF);
        Gerador.wCampo(T::tcStr, "X21", "RNTC", 1, 20, 0, vt.RNTC,
                       "Registro Nacional de Transportador de Carga (ANTT)");
        Gerador.wGrupo("/veicTransp");
    }

    if (tr.Reboque.Count() > 5)
        Gerador.wAlerta("X22", "reboque", "Reboque", std::string(MaximoExcedido) + "5");
    // A note may have several trailers, each in a group of its own; the limit of 5 has been
    // reported above, and all of them are written.
    for (std::size_t i = 0; i < tr.Reboque.Count(); ++i) {
        const auto &r = tr.Reboque.Items(i);
        Gerador.wGrupo("reboque", "X22");
        Gerador.wCampo(T::tcStr, "X23", "placa", 6, 7, 1, r.placa, "Placa do Veículo");
        uf("X24", r.UF);
        Gerador.wCampo(T::tcStr, "X25", "RNTC", 1, 20, 0, r.RNTC,
                       "Registro Nacional de Transportador de Carga (ANTT)");
        Gerador.wGrupo("/reboque");
    }
    Gerador.wCampo(T::tcStr, "X25a", "vagao", 1, 20, 0, tr.vagao, "Identificação do vagão");
    Gerador.wCampo(T::tcStr, "X25b", "balsa", 1, 20, 0, tr.balsa, "Identificação da balsa");

    // Volumes have a required quantity and otherwise optional fields, and there is no limit on
    // their number here.
    for (std::size_t i = 0; i < tr.Vol.Count(); ++i) {
        const auto &vol = tr.Vol.Items(i);
        Gerador.wGrupo("vol", "X26");
        Gerador.wCampo(T::tcInt64, "X27", "qVol", 1, 15, 1, vol.qVol,
                       "Quantidade de volumes transportados");
        Gerador.wCampo(T::tcStr, "X28", "esp", 1, 60, 0, vol.esp,
                       "Espécie dos volumes transportados");
        Gerador.wCampo(T::tcStr, "X29", "marca", 1, 60, 0, vol.marca,
                       "Marca dos volumes transportados");
        Gerador.wCampo(T::tcStr, "X30", "nVol", 1, 60, 0, vol.nVol,
                       "Numeração dos volumes transportados");
        Gerador.wCampo(T::tcDe3, "X31", "pesoL", 1, 15, 0, vol.pesoL, "Peso Líquido (em kg)");
        Gerador.wCampo(T::tcDe3, "X32", "pesoB", 1, 15, 0, vol.pesoB, "Peso Bruto (em kg)");
        // Each seal gets its own lacres group inside its volume, so they must be written before
        // the volume is closed.
        for (std::size_t l = 0; l < vol.Lacres.Count(); ++l) {
            Gerador.wGrupo("lacres", "X33");
            Gerador.wCampo(T::tcStr, "X34", "nLacre", 1, 60, 1, vol.Lacres.Items(l).nLacre,
                           "Número dos Lacres");
            Gerador.wGrupo("/lacres");
        }
        Gerador.wGrupo("/vol");
    }
    Gerador.wGrupo("/transp");
}

// Writes the invoice and its instalments. Each part is optional, but the outer group must not be
// empty, so the method leaves early if there is neither.
void TNFeW::GerarGrupoCobr()
{
    const auto &c = NFe.Cobr;
    const Decimal4 zero;
    const bool fat = !trim(c.Fat.nFat).empty() || c.Fat.vOrig > zero || c.Fat.vDesc > zero
                     || c.Fat.vLiq > zero;
    if (!fat && c.Dup.Count() == 0)
        return;
    const bool v4 = versao() >= 4.00;
    Gerador.wGrupo("cobr", "Y01");
    if (fat) {
        // The invoice fields become required only if the option asks for it and the layout is 4.00
        // or later; a zero discount is then written instead of left out.
        const int occ = Opcoes.CamposFatObrigatorios && v4 ? 1 : 0;
        Gerador.wGrupo("fat", "Y02");
        Gerador.wCampo(T::tcStr, "Y03", "nFat", 1, 60, occ, c.Fat.nFat, "Número da fatura");
        Gerador.wCampo(T::tcDe2, "Y04", "vOrig", 1, 15, occ, c.Fat.vOrig,
                       "Valor Original da Fatura");
        Gerador.wCampo(T::tcDe2, "Y05", "vDesc", 1, 15, occ, c.Fat.vDesc, "Valor do desconto");
        Gerador.wCampo(T::tcDe2, "Y06", "vLiq", 1, 15, occ, c.Fat.vLiq, "Valor Líquido da Fatura");
        Gerador.wGrupo("/fat");
    }
    for (std::size_t i = 0; i < c.Dup.Count(); ++i) {
        const auto &d = c.Dup.Items(i);
        Gerador.wGrupo("dup", "Y07");
        // Number and due date of an instalment are required from 4.00 on, the amount in all
        // versions.
        Gerador.wCampo(T::tcStr, "Y08", "nDup", 1, 60, v4 ? 1 : 0, d.nDup, "Número da duplicata");
        Gerador.wCampo(T::tcDat, "Y09", "dVenc", 10, 10, v4 ? 1 : 0, d.dVenc,
                       "Data de vencimento");
        Gerador.wCampo(T::tcDe2, "Y10", "vDup", 1, 15, 1, d.vDup, "Valor da duplicata");
        Gerador.wGrupo("/dup");
    }
    if (c.Dup.Count() > 120)
        Gerador.wAlerta("Y07", "dup", "Numero do item", std::string(MaximoExcedido) + "120");
    Gerador.wGrupo("/cobr");
}

// Writes the payments. From 4.00 on there is one pag group with a detPag for each payment and the
// change at its end; before that each payment is a pag group of its own and there is no change.
// The caller has already made sure that the model carries payments in this version.
void TNFeW::GerarGrupoPag()
{
    const auto &pag = NFe.pag;
    const bool v4 = versao() >= 4.00;
    if (v4)
        Gerador.wGrupo("pag", "YA01");
    for (std::size_t i = 0; i < pag.Count(); ++i) {
        const auto &p = pag.Items(i);
        // The name is chosen once for opening and closing, since the two layouts use "pag" at
        // different levels.
        const char *grupo = v4 ? "detPag" : "pag";
        Gerador.wGrupo(grupo, v4 ? "YA01a" : "YA01");
        if (v4)
            Gerador.wCampo(T::tcStr, "YA01b", "indPag", 1, 1, 0, IndicadorPagamentoToStr(p.indPag),
                           "Indicador da forma de pagamento");
        Gerador.wCampo(T::tcStr, "YA02", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag),
                       "Forma de Pagamento");
        Gerador.wCampo(T::tcStr, "YA02a", "xPag", 2, 60, 0, p.xPag,
                       "Descrição da forma de Pagamento");
        Gerador.wCampo(T::tcDe2, "YA03", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento");
        const bool cartao = p.tPag == TnfeFormaPagamento::fpCartaoCredito
                            || p.tPag == TnfeFormaPagamento::fpCartaoDebito;
        // A card group that holds the acquirer's data (read from a note paid by PIX, say) is
        // written back whatever the form of payment.
        const bool integracao = p.tpIntegra != TtpIntegra::tiNaoInformado;
        const bool dadosDoCartao = !p.CNPJ.empty() || !p.cAut.empty();
        // A card payment needs the acquirer's CNPJ or a type of integration; other forms need
        // integration together with a CNPJ or an authorisation. So a credit card without further
        // data has no card group, while a PIX payment with authorisation number and integration
        // type has one.
        if ((cartao && (!p.CNPJ.empty() || integracao)) || (dadosDoCartao && integracao)) {
            Gerador.wGrupo("card", "YA04");
            Gerador.wCampo(T::tcStr, "YA04a", "tpIntegra", 1, 1, 1, tpIntegraToStr(p.tpIntegra),
                           "Tipo de Integração para pagamento");
            Gerador.wCampo(T::tcStr, "YA05", "CNPJ", 14, 14, 0, p.CNPJ, "CNPJ(MF)");
            Gerador.wCampo(T::tcStr, "YA06", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand),
                           "Bandeira da Operadora de Cartão");
            Gerador.wCampo(T::tcStr, "YA07", "cAut", 1, 20, 0, p.cAut, "Número da Autorização");
            Gerador.wGrupo("/card");
        }
        Gerador.wGrupo(std::string("/") + grupo);
    }
    if (v4) {
        // The change belongs to the note as a whole, so it is written after the last payment and
        // before the outer group is closed.
        Gerador.wCampo(T::tcDe2, "YA09", "vTroco", 1, 15, 0, pag.vTroco, "Valor do Pagamento");
        Gerador.wGrupo("/pag");
    }
    if (pag.Count() > 100)
        Gerador.wAlerta("YA01", "pag", "", std::string(MaximoExcedido) + "100");
}

// Writes the marketplace through which the sale was made, from 4.00 on. Either field opens the
// group, and both are then required.
void TNFeW::GerarGrupoInfIntermed()
{
    const auto &i = NFe.infIntermed;
    if (trim(i.CNPJ).empty() && trim(i.idCadIntTran).empty())
        return;
    Gerador.wGrupo("infIntermed", "YB01");
    Gerador.wCampo(T::tcStr, "YB02", "CNPJ", 14, 14, 1, i.CNPJ,
                   "CNPJ do Intermediador da Transação");
    Gerador.wCampo(T::tcStr, "YB03", "idCadIntTran", 2, 60, 1, i.idCadIntTran,
                   "Nome do usuário ou identificação do perfil do vendedor no site do "
                   "intermediador");
    Gerador.wGrupo("/infIntermed");
}

// Writes free texts, named remarks and related proceedings. The method leaves early if all five
// are empty, as the layout does not want an empty group.
void TNFeW::GerarGrupoInfAdic()
{
    const auto &a = NFe.InfAdic;
    if (trim(a.infAdFisco).empty() && trim(a.infCpl).empty() && a.obsCont.Count() == 0
        && a.obsFisco.Count() == 0 && a.procRef.Count() == 0)
        return;
    Gerador.wGrupo("infAdic", "Z01");
    Gerador.wCampo(T::tcStr, "Z02", "infAdFisco", 1, 2000, 0, a.infAdFisco,
                   "Informações adicionais de interesse do Fisco");
    Gerador.wCampo(T::tcStr, "Z03", "infCpl", 1, 5000, 0, a.infCpl,
                   "Informações complementares de interesse do contribuinte");
    // The contributor's xCampo keeps its blanks; the authority's is trimmed.
    auto obs = [&](const char *tag, const char *id, const char *idCampo, const char *idTexto,
                   const std::string &xCampo, const std::string &xTexto) {
        // The field name is an attribute and put together by hand, so it must be escaped here; a
        // quote in it would otherwise end the attribute early.
        Gerador.wGrupo(std::string(tag) + " xCampo=\"" + escaparXML(xCampo) + "\"", id);
        const std::string limpo = trim(xCampo);
        // Counted in characters and not in bytes, on the trimmed and unescaped name: "Observação"
        // is 10 long although it takes 12 bytes in UTF-8. The blanks that the written name keeps
        // are not counted.
        if (detail::tamanhoUtf8(limpo) > 20)
            Gerador.wAlerta(idCampo, "xCampo", "Identificação do Campo",
                            "Tamanho maior que o máximo permitido");
        if (limpo.empty())
            Gerador.wAlerta(idCampo, "xCampo", "Identificação do Campo", "Nenhum valor informado");
        Gerador.wCampo(T::tcStr, idTexto, "xTexto", 1, 60, 1, xTexto, "Conteúdo do Campo");
        Gerador.wGrupo(std::string("/") + tag);
    };
    if (a.obsCont.Count() > 10)
        Gerador.wAlerta("Z04", "obsCont", "Observações de interesse do contribuite",
                        std::string(MaximoExcedido) + "10");
    // The raw name is passed on for the contributor, while the loop for the authority trims it
    // first; both loops share everything else.
    for (std::size_t i = 0; i < a.obsCont.Count(); ++i)
        obs("obsCont", "Z04", "ZO5", "Z06", a.obsCont.Items(i).xCampo, a.obsCont.Items(i).xTexto);
    if (a.obsFisco.Count() > 10)
        Gerador.wAlerta("Z07", "obsFisco", "Observações de interesse do fisco",
                        std::string(MaximoExcedido) + "10");
    for (std::size_t i = 0; i < a.obsFisco.Count(); ++i)
        obs("obsFisco", "Z07", "ZO8", "Z09", trim(a.obsFisco.Items(i).xCampo),
            a.obsFisco.Items(i).xTexto);
    for (std::size_t i = 0; i < a.procRef.Count(); ++i) {
        const auto &p = a.procRef.Items(i);
        Gerador.wGrupo("procRef", "Z10");
        Gerador.wCampo(T::tcStr, "Z11", "nProc", 1, 60, 1, p.nProc,
                       "Identificador do processo ou ato concessório");
        Gerador.wCampo(T::tcStr, "Z12", "indProc", 1, 1, 1, IndicadorProcessoToStr(p.indProc),
                       "Indicador da origem do processo");
        Gerador.wGrupo("/procRef");
    }
    Gerador.wGrupo("/infAdic");
}

// Writes where the goods leave the country. With 3.10 both the tags and the fields of the document
// changed, so values entered for the other version are not seen: a 3.10 note with only UFembarq
// filled gets no group.
void TNFeW::GerarGrupoExporta()
{
    const auto &e = NFe.exporta;
    const bool antigo = versao() < 3.10;
    const std::string uf = antigo ? e.UFembarq : e.UFSaidaPais;
    const std::string local = antigo ? e.xLocEmbarq : e.xLocExporta;
    if (trim(uf).empty() && trim(local).empty())
        return;
    const char *tagUF = antigo ? "UFEmbarq" : "UFSaidaPais";
    const char *descUF = "Sigla da UF onde ocorrerá o embarque dos produtos";
    Gerador.wGrupo("exporta", "ZA01");
    Gerador.wCampo(T::tcStr, "ZA02", tagUF, 2, 2, 1, uf, descUF);
    if (!ValidarUF(uf))
        Gerador.wAlerta("ZA02", tagUF, descUF, "Conteúdo inválido");
    Gerador.wCampo(T::tcStr, "ZA03", antigo ? "xLocEmbarq" : "xLocExporta", 1, 60, 1, local,
                   "Local onde ocorrerá o embarque dos produtos");
    // The place of customs dispatch came with the newer form and is optional.
    if (!antigo)
        Gerador.wCampo(T::tcStr, "ZA04", "xLocDespacho", 1, 60, 0, e.xLocDespacho,
                       "Local de Despacho");
    Gerador.wGrupo("/exporta");
}

// Writes the references to a purchase by public bodies or by contract. One filled field is enough,
// and the others are left out since all are optional.
void TNFeW::GerarGrupoCompra()
{
    const auto &c = NFe.compra;
    if (trim(c.xNEmp).empty() && trim(c.xPed).empty() && trim(c.xCont).empty())
        return;
    Gerador.wGrupo("compra", "ZB01");
    Gerador.wCampo(T::tcStr, "ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de Empenho");
    Gerador.wCampo(T::tcStr, "ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido");
    Gerador.wCampo(T::tcStr, "ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato");
    Gerador.wGrupo("/compra");
}

// Writes the supply of sugar cane: the harvest, the deliveries by day, the quantities, the
// deductions and the amounts. Totals are taken from the document and not added up from the days or
// the deductions.
void TNFeW::GerarGrupoCana()
{
    const auto &c = NFe.cana;
    if (trim(c.safra).empty() && trim(c.ref).empty() && c.fordia.Count() == 0
        && c.deduc.Count() == 0)
        return;
    auto de2 = [&](const char *id, const char *tag, Decimal4 valor, const char *desc) {
        Gerador.wCampo(T::tcDe2, id, tag, 1, 15, 1, valor, desc);
    };
    Gerador.wGrupo("cana", "ZC01");
    Gerador.wCampo(T::tcStr, "ZC02", "safra", 4, 9, 0, c.safra, "Identificação da safra");
    Gerador.wCampo(T::tcStr, "ZC03", "ref", 4, 9, 0, c.ref, "Mês e ano de referência");
    // One entry for each day of a month, hence 31.
    if (c.fordia.Count() > 31)
        Gerador.wAlerta("ZC04", "forDia", "Grupo de Fornecimento diário de cana",
                        std::string(MaximoExcedido) + "31");
    for (std::size_t i = 0; i < c.fordia.Count(); ++i) {
        const auto &d = c.fordia.Items(i);
        // The day is an attribute of the group and not a tag, so it is part of the opening text.
        Gerador.wGrupo("forDia dia=\"" + std::to_string(d.dia) + "\"", "ZC04");
        Gerador.wCampo(T::tcDe10, "ZC06", "qtde", 11, 21, 1, d.qtde, "Quantidade");
        Gerador.wGrupo("/forDia");
    }
    // The three quantities are required even when there are no daily entries, and they must come
    // between the days and the deductions.
    Gerador.wCampo(T::tcDe10, "ZC07", "qTotMes", 1, 21, 1, c.qTotMes, "Quantidade Total do Mês");
    Gerador.wCampo(T::tcDe10, "ZC08", "qTotAnt", 1, 21, 1, c.qTotAnt, "Quantidade Total Anterior");
    Gerador.wCampo(T::tcDe10, "ZC09", "qTotGer", 1, 21, 1, c.qTotGer, "Quantidade Total Geral");
    if (c.deduc.Count() > 10)
        Gerador.wAlerta("ZC10", "deduc", "Grupo de Deduções – Taxas e Contribuições",
                        std::string(MaximoExcedido) + "10");
    for (std::size_t i = 0; i < c.deduc.Count(); ++i) {
        const auto &d = c.deduc.Items(i);
        Gerador.wGrupo("deduc", "ZC10");
        Gerador.wCampo(T::tcStr, "ZC11", "xDed", 1, 60, 1, d.xDed, "Descrição da Dedução");
        de2("ZC12", "vDed", d.vDed, "Valor da Dedução");
        Gerador.wGrupo("/deduc");
    }
    de2("ZC13", "vFor", c.vFor, "Valor dos Fornecimentos");
    de2("ZC14", "vTotDed", c.vTotDed, "Valor Total da Dedução");
    de2("ZC15", "vLiqFor", c.vLiqFor, "Valor Líquido dos Fornecimentos");
    Gerador.wGrupo("/cana");
}

// Writes who answers for the issuing software, from 4.00 on. Without a CNPJ nothing is written;
// with one, contact, email and telephone are required.
void TNFeW::GerarGrupoInfRespTec()
{
    const auto &r = NFe.infRespTec;
    if (r.CNPJ.empty())
        return;
    Gerador.wGrupo("infRespTec", "#081");
    Gerador.wCampoCNPJ("#82", r.CNPJ, 1058, true);
    Gerador.wCampo(T::tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome do Contato");
    Gerador.wCampo(T::tcStr, "#084", "email", 6, 60, 1, r.email, "Endereço de Email");
    Gerador.wCampo(T::tcStr, "#085", "fone", 7, 12, 1, r.fone, "Telefone");
    // The CSRT itself never leaves the program: only its hash with the key.
    if (IdCSRT != 0 && !CSRT.empty()) {
        // Identifier and hash are written as a pair, as the identifier tells which code the hash
        // was made with. The hash covers ChaveNFe, so it belongs to this one note and needs the
        // key that GerarXml has set. Its 28 characters are the Base64 length of a 20-byte digest.
        Gerador.wCampo(T::tcInt, "#086", "idCSRT", 2, 2, 1, IdCSRT,
                       "Identificador CSRT - Código de Segurança do Responsável Técnico");
        Gerador.wCampo(T::tcStr, "#087", "hashCSRT", 28, 28, 1, CalcularHashCSRT(CSRT, ChaveNFe),
                       "Hash do CSRT - Código de Segurança do Responsável Técnico");
    }
    Gerador.wGrupo("/infRespTec");
}

// Writes the addresses printed on the receipt of an NFC-e: the QR code and, from 4.00 on, the page
// for looking up the key. GerarXml calls it only if there is a QR code.
void TNFeW::GerarGrupoSupl()
{
    const auto &s = NFe.infNFeSupl;
    // An address with a single "?p=" parameter needs no protection. The older form joins its
    // parameters with ampersands, which are legal in XML text only inside a CDATA section, so it
    // is wrapped in one.
    const std::string qr = s.qrCode.find("?p=") != std::string::npos
                               ? s.qrCode
                               : "<![CDATA[" + s.qrCode + "]]>";
    Gerador.wGrupo("infNFeSupl");
    Gerador.wCampo(T::tcStr, "ZX02", "qrCode", 100, 600, 1, qr,
                   "Texto com o QR-Code impresso no DANFE NFC-e.", false);
    if (versao() >= 4.00)
        Gerador.wCampo(T::tcStr, "ZX03", "urlChave", 21, 85, 1, s.urlChave,
                       "URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", false);
    Gerador.wGrupo("/infNFeSupl");
}

// Decides by the option whether a signature group is written, and places it between infNFe or its
// supplement and the end of NFe.
void TNFeW::GerarGrupoAssinatura()
{
    const auto &sig = NFe.signature;
    // A signature counts as present only with all three parts and as missing only with none. If
    // just some are filled, both conditional settings write nothing.
    const bool todos = !sig.DigestValue.empty() && !sig.SignatureValue.empty()
                       && !sig.X509Certificate.empty();
    const bool nenhum = sig.DigestValue.empty() && sig.SignatureValue.empty()
                        && sig.X509Certificate.empty();
    bool gerar = false;
    switch (Opcoes.GerarTagAssinatura) {
    case TnfeTagAssinatura::taSempre:
        gerar = true;
        break;
    case TnfeTagAssinatura::taNunca:
        gerar = false;
        break;
    case TnfeTagAssinatura::taSomenteSeAssinada:
        gerar = todos;
        break;
    case TnfeTagAssinatura::taSomenteParaNaoAssinada:
        gerar = nenhum;
        break;
    }
    if (!gerar)
        return;
    // The reference has to equal the Id attribute of infNFe with a "#" in front, or the signature
    // would point to nothing. Rebuilding it from the digits keeps it right for a key that was just
    // generated again.
    NFe.signature.URI = "#NFe" + somenteNumeros(NFe.infNFe.ID);
    TSignature assinatura(NFe.signature);
    // The signature is generated by a separate writer, so the indentation setting has to be handed
    // over to make its text match the rest.
    assinatura.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
    assinatura.GerarXML();
    // The finished text is inserted as a whole and not tag by tag.
    Gerador.wTexto(assinatura.Gerador.ArquivoFormatoXML);
}

// Writes the authority's reply after the closed NFe, as the second child of nfeProc. The text is
// put together by hand, so unlike in the other groups no sizes are checked and no alerts arise.
void TNFeW::GerarGrupoProtNFe()
{
    const auto &p = NFe.procNFe;
    std::string dhRecbto = DataHoraParaXML(p.dhRecbto);
    // From 3.10 on the time of receipt carries the offset of the issuer's state, like the other
    // times of the note; before, it is written without one.
    if (versao() >= 3.10)
        dhRecbto += FusoHorarioDaUF(CodigoParaUF(NFe.Ide.cUF), p.dhRecbto);
    // The authority's texts are escaped: a bare "&" or "<" would break the document.
    std::string t = "<protNFe " + NFe.infNFe.VersaoStr() + "><infProt>";
    t += elemento("tpAmb", TipoAmbienteToStr(p.tpAmb));
    t += elemento("verAplic", escaparXML(p.verAplic));
    t += elemento("chNFe", escaparXML(p.chNFe));
    t += elemento("dhRecbto", dhRecbto);
    t += elemento("nProt", escaparXML(p.nProt));
    t += elemento("digVal", escaparXML(p.digVal));
    t += elemento("cStat", std::to_string(p.cStat));
    t += elemento("xMotivo", escaparXML(p.xMotivo));
    // The extra message is optional. A code above 0 or a text is enough, and both tags are then
    // written, the text possibly empty.
    if (p.cMsg > 0 || !p.xMsg.empty()) {
        t += elemento("cMsg", std::to_string(p.cMsg));
        t += elemento("xMsg", escaparXML(p.xMsg));
    }
    t += "</infProt></protNFe>";
    Gerador.wTexto(t);
}

} // namespace kd::nfe::xml
