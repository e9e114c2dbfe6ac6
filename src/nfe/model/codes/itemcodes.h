/*
 * Pairs the enums of an item's codes with constant tables of text and value rows, which the
 * conversion functions search in either direction. Enumerator positions often differ from the
 * codes, so a conversion has to go through a table and not through a cast. Two orders matter
 * separately: the first row is the fallback for an unknown text, while the first enumerator is
 * what a zero-initialised variable holds. Some tables have a row for the empty text, which makes
 * an absent code a known one; in the others it is a failure. ICMS values also lead to the group
 * they are written in.
 */
#pragma once

#include <string>
#include <string_view>

#include "nfe/model/codes/conversion.h"

// Codes of an item: origin of the goods, the tax situations of ICMS (normal regime and Simples
// Nacional), IPI, PIS, COFINS and ISSQN, the ICMS bases and relief, the ISSQN indicators and
// regime, whether an item counts in the total, and the import declaration's transport codes.
// Tables keep the layout's order: an unknown code gives the first row's value with ok false.
namespace kd::nfe::codes {

// orig
enum class TnfeOrigemMercadoria {
    // Positions 0 to 9 agree with the codes "0" to "9", but oeVazio stands at position 10 and has
    // the empty code, so a cast to a number would write "10" for it.
    oeNacional,
    oeEstrangeiraImportacaoDireta,
    oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40,
    oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40,
    oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar,
    oeNacionalConteudoImportacaoSuperior70,
    // Has a row of its own, so "9" is read as a known code. A caller that wants to refuse the
    // reserved origin must test for this value, not for ok.
    oeReservadoParaUsoFuturo,
    // An origin that was not given. It is distinct from oeNacional, whose code is "0", so an
    // absent code and national goods stay apart.
    oeVazio
};
// With oeNacional in the first row, a text such as "X" gives oeNacional and ok false. Ignoring ok
// would make a bad code look like national goods.
inline constexpr CodeEntry<TnfeOrigemMercadoria> OrigemMercadoriaTable[] = {
    {"0", TnfeOrigemMercadoria::oeNacional},
    {"1", TnfeOrigemMercadoria::oeEstrangeiraImportacaoDireta},
    {"2", TnfeOrigemMercadoria::oeEstrangeiraAdquiridaBrasil},
    {"3", TnfeOrigemMercadoria::oeNacionalConteudoImportacaoSuperior40},
    {"4", TnfeOrigemMercadoria::oeNacionalProcessosBasicos},
    {"5", TnfeOrigemMercadoria::oeNacionalConteudoImportacaoInferiorIgual40},
    {"6", TnfeOrigemMercadoria::oeEstrangeiraImportacaoDiretaSemSimilar},
    {"7", TnfeOrigemMercadoria::oeEstrangeiraAdquiridaBrasilSemSimilar},
    {"8", TnfeOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70},
    {"9", TnfeOrigemMercadoria::oeReservadoParaUsoFuturo},
    {"", TnfeOrigemMercadoria::oeVazio},
};
std::string OrigemMercadoriaToStr(TnfeOrigemMercadoria value);
TnfeOrigemMercadoria StrToOrigemMercadoria(bool &ok, std::string_view code);

// CST of ICMS. The partition, repass and other-state values write the plain CST of the
// layout but are read only from the suffixed codes a caller composes ("10part", "41rep",
// "91"...), so the two directions have tables of their own, in the same order of values.
enum class TnfeCSTIcms {
    // A zero-initialised variable holds this real tax situation and not the empty one. Set
    // cstVazio explicitly where no CST is meant.
    cst00,
    cst10,
    cst20,
    cst30,
    cst40,
    cst41,
    cst45,
    cst50,
    cst51,
    cst60,
    cst70,
    cst80,
    cst81,
    cst90,
    // This value and cstPart90, cstRep41 and cstRep60 write the same digits as a plain value. The
    // enum is where the difference survives, so code that chooses a group must test the value and
    // not its text.
    cstPart10,
    cstPart90,
    cstRep41,
    // Stands late in the enum but in the first row of both tables, so an unknown text gives this
    // value and not cst00. Only ok separates that case from a text that was really empty.
    cstVazio,
    // Written as "90" but read from "91", because "90" on reading already belongs to cst90.
    cstICMSOutraUF,
    cstICMSSN,
    cstRep60
};
// Fit for writing only, since texts repeat: "10", "41" and "60" stand in two rows each and "90" in
// three. A search by text would meet several values for one code.
inline constexpr CodeEntry<TnfeCSTIcms> CSTIcmsToStrTable[] = {
    {"", TnfeCSTIcms::cstVazio},    {"00", TnfeCSTIcms::cst00},
    {"10", TnfeCSTIcms::cst10},     {"20", TnfeCSTIcms::cst20},
    {"30", TnfeCSTIcms::cst30},     {"40", TnfeCSTIcms::cst40},
    {"41", TnfeCSTIcms::cst41},     {"45", TnfeCSTIcms::cst45},
    {"50", TnfeCSTIcms::cst50},     {"51", TnfeCSTIcms::cst51},
    {"60", TnfeCSTIcms::cst60},     {"70", TnfeCSTIcms::cst70},
    {"80", TnfeCSTIcms::cst80},     {"81", TnfeCSTIcms::cst81},
    {"90", TnfeCSTIcms::cst90},     {"90", TnfeCSTIcms::cstICMSOutraUF},
    {"SN", TnfeCSTIcms::cstICMSSN}, {"10", TnfeCSTIcms::cstPart10},
    {"90", TnfeCSTIcms::cstPart90}, {"41", TnfeCSTIcms::cstRep41},
    {"60", TnfeCSTIcms::cstRep60},
};
// Each text stands in one row, which is what lets a code lead to a single value. It covers the
// same 21 values as CSTIcmsToStrTable; a new value needs a row in both, or it could be written and
// not read, or the reverse.
inline constexpr CodeEntry<TnfeCSTIcms> StrToCSTIcmsTable[] = {
    {"", TnfeCSTIcms::cstVazio},        {"00", TnfeCSTIcms::cst00},
    {"10", TnfeCSTIcms::cst10},         {"20", TnfeCSTIcms::cst20},
    {"30", TnfeCSTIcms::cst30},         {"40", TnfeCSTIcms::cst40},
    {"41", TnfeCSTIcms::cst41},         {"45", TnfeCSTIcms::cst45},
    {"50", TnfeCSTIcms::cst50},         {"51", TnfeCSTIcms::cst51},
    {"60", TnfeCSTIcms::cst60},         {"70", TnfeCSTIcms::cst70},
    {"80", TnfeCSTIcms::cst80},         {"81", TnfeCSTIcms::cst81},
    {"90", TnfeCSTIcms::cst90},         {"91", TnfeCSTIcms::cstICMSOutraUF},
    {"SN", TnfeCSTIcms::cstICMSSN},     {"10part", TnfeCSTIcms::cstPart10},
    {"90part", TnfeCSTIcms::cstPart90}, {"41rep", TnfeCSTIcms::cstRep41},
    {"60rep", TnfeCSTIcms::cstRep60},
};
std::string CSTIcmsToStr(TnfeCSTIcms value);
// Reading back what CSTIcmsToStr wrote loses the suffix: "41rep" gives cstRep41, that writes "41",
// and "41" gives cst41.
TnfeCSTIcms StrToCSTIcms(bool &ok, std::string_view code);

// The suffix of the identifier of an item's ICMS group ("N" followed by it); values without
// a group of their own give the empty text.
inline constexpr CodeEntry<TnfeCSTIcms> CSTIcmsIdGrupoTable[] = {
    {"02", TnfeCSTIcms::cst00},      {"03", TnfeCSTIcms::cst10},
    {"04", TnfeCSTIcms::cst20},      {"05", TnfeCSTIcms::cst30},
    {"06", TnfeCSTIcms::cst40},      {"06", TnfeCSTIcms::cst41},
    {"06", TnfeCSTIcms::cst50},      {"07", TnfeCSTIcms::cst51},
    {"08", TnfeCSTIcms::cst60},      {"09", TnfeCSTIcms::cst70},
    {"10", TnfeCSTIcms::cst80},      {"11", TnfeCSTIcms::cst81},
    {"12", TnfeCSTIcms::cst90},      {"10a", TnfeCSTIcms::cstPart10},
    {"10a", TnfeCSTIcms::cstPart90}, {"10b", TnfeCSTIcms::cstRep41},
    {"10b", TnfeCSTIcms::cstRep60},
};
// The result names a group, not a CST, and the two are easy to confuse: cst80 gives "10", so the
// group is N10, while cst10 gives "03". Values that share a group share a suffix, as cst40, cst41
// and cst50 do with "06", so the value cannot be recovered from it.
std::string CSTIcmsToIdGrupo(TnfeCSTIcms value);

// CSOSN
enum class TnfeCSOSNIcms {
    // First both here and in the table, so a zero-initialised variable and an unknown text end at
    // the same empty value.
    csosnVazio,
    csosn101,
    csosn102,
    csosn103,
    csosn201,
    csosn202,
    csosn203,
    csosn300,
    csosn400,
    csosn500,
    csosn900
};
// Unlike the two group tables below, the texts here are all different, which is why this is the
// table used for reading as well.
inline constexpr CodeEntry<TnfeCSOSNIcms> CSOSNIcmsTable[] = {
    {"", TnfeCSOSNIcms::csosnVazio},  {"101", TnfeCSOSNIcms::csosn101},
    {"102", TnfeCSOSNIcms::csosn102}, {"103", TnfeCSOSNIcms::csosn103},
    {"201", TnfeCSOSNIcms::csosn201}, {"202", TnfeCSOSNIcms::csosn202},
    {"203", TnfeCSOSNIcms::csosn203}, {"300", TnfeCSOSNIcms::csosn300},
    {"400", TnfeCSOSNIcms::csosn400}, {"500", TnfeCSOSNIcms::csosn500},
    {"900", TnfeCSOSNIcms::csosn900},
};
std::string CSOSNIcmsToStr(TnfeCSOSNIcms value);
TnfeCSOSNIcms StrToCSOSNIcms(bool &ok, std::string_view code);

// The group name ("ICMSSN" followed by it) and identifier suffix of a Simples Nacional item.
inline constexpr CodeEntry<TnfeCSOSNIcms> CSOSNIcmsGrupoTable[] = {
    {"", TnfeCSOSNIcms::csosnVazio},  {"101", TnfeCSOSNIcms::csosn101},
    {"102", TnfeCSOSNIcms::csosn102}, {"102", TnfeCSOSNIcms::csosn103},
    {"201", TnfeCSOSNIcms::csosn201}, {"202", TnfeCSOSNIcms::csosn202},
    {"202", TnfeCSOSNIcms::csosn203}, {"102", TnfeCSOSNIcms::csosn300},
    {"102", TnfeCSOSNIcms::csosn400}, {"500", TnfeCSOSNIcms::csosn500},
    {"900", TnfeCSOSNIcms::csosn900},
};
// Splits the values into the same six groups as CSOSNIcmsGrupoTable: 103, 300 and 400 go with 102,
// and 203 goes with 202. Moving a value to another group means changing its row in both tables, or
// the name and the identifier would disagree.
inline constexpr CodeEntry<TnfeCSOSNIcms> CSOSNIcmsIdGrupoTable[] = {
    {"", TnfeCSOSNIcms::csosnVazio},  {"10c", TnfeCSOSNIcms::csosn101},
    {"10d", TnfeCSOSNIcms::csosn102}, {"10d", TnfeCSOSNIcms::csosn103},
    {"10e", TnfeCSOSNIcms::csosn201}, {"10f", TnfeCSOSNIcms::csosn202},
    {"10f", TnfeCSOSNIcms::csosn203}, {"10d", TnfeCSOSNIcms::csosn300},
    {"10d", TnfeCSOSNIcms::csosn400}, {"10g", TnfeCSOSNIcms::csosn500},
    {"10h", TnfeCSOSNIcms::csosn900},
};
// The group's number can differ from the item's own code: csosn300 gives "102", so the group is
// ICMSSN102, while CSOSNIcmsToStr still gives "300" for the code inside it.
std::string CSOSNIcmsToGrupo(TnfeCSOSNIcms value);
std::string CSOSNIcmsToIdGrupo(TnfeCSOSNIcms value);

// modBC
enum class TnfeDeterminacaoBaseIcms {
    dbiMargemValorAgregado,
    dbiPauta,
    dbiPrecoTabelado,
    dbiValorOperacao,
    // The base was not given. It stands last in the enum and in the table, so an unknown text does
    // not lead here but to dbiMargemValorAgregado, with ok false.
    dbiNenhum
};
inline constexpr CodeEntry<TnfeDeterminacaoBaseIcms> DeterminacaoBaseIcmsTable[] = {
    {"0", TnfeDeterminacaoBaseIcms::dbiMargemValorAgregado},
    {"1", TnfeDeterminacaoBaseIcms::dbiPauta},
    {"2", TnfeDeterminacaoBaseIcms::dbiPrecoTabelado},
    {"3", TnfeDeterminacaoBaseIcms::dbiValorOperacao},
    {"", TnfeDeterminacaoBaseIcms::dbiNenhum},
};
std::string DeterminacaoBaseIcmsToStr(TnfeDeterminacaoBaseIcms value);
TnfeDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool &ok, std::string_view code);

// modBCST
enum class TnfeDeterminacaoBaseIcmsST {
    // The numbering is not that of TnfeDeterminacaoBaseIcms: "0" is the listed price here and the
    // added margin there, and the added margin is "4" here. Never pass a code of one to the reader
    // of the other.
    dbisPrecoTabelado,
    dbisListaNegativa,
    dbisListaPositiva,
    dbisListaNeutra,
    dbisMargemValorAgregado,
    dbisPauta,
    dbisValordaOperacao
};
// There is no empty row and no value for "not given". An absent code gives dbisPrecoTabelado with
// ok false, so a caller with an optional element must check for its presence itself.
inline constexpr CodeEntry<TnfeDeterminacaoBaseIcmsST> DeterminacaoBaseIcmsSTTable[] = {
    {"0", TnfeDeterminacaoBaseIcmsST::dbisPrecoTabelado},
    {"1", TnfeDeterminacaoBaseIcmsST::dbisListaNegativa},
    {"2", TnfeDeterminacaoBaseIcmsST::dbisListaPositiva},
    {"3", TnfeDeterminacaoBaseIcmsST::dbisListaNeutra},
    {"4", TnfeDeterminacaoBaseIcmsST::dbisMargemValorAgregado},
    {"5", TnfeDeterminacaoBaseIcmsST::dbisPauta},
    {"6", TnfeDeterminacaoBaseIcmsST::dbisValordaOperacao},
};
std::string DeterminacaoBaseIcmsSTToStr(TnfeDeterminacaoBaseIcmsST value);
TnfeDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool &ok, std::string_view code);

// motDesICMS and motDesICMSST
enum class TnfeMotivoDesoneracaoICMS {
    mdiTaxi,
    mdiDeficienteFisico,
    mdiProdutorAgropecuario,
    mdiFrotistaLocadora,
    mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio,
    mdiSuframa,
    mdiVendaOrgaosPublicos,
    mdiOutros,
    mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor,
    mdiOrgaoFomento,
    mdiOlimpiadaRio2016,
    mdiSolicitadoFisco
};
// The codes follow the enum with an offset of one up to "12" and then jump: mdiOlimpiadaRio2016 is
// at position 12 with code "16", and mdiSolicitadoFisco at position 13 with code "90". Arithmetic
// on the position would fail for these two.
inline constexpr CodeEntry<TnfeMotivoDesoneracaoICMS> MotivoDesoneracaoICMSTable[] = {
    {"1", TnfeMotivoDesoneracaoICMS::mdiTaxi},
    {"2", TnfeMotivoDesoneracaoICMS::mdiDeficienteFisico},
    {"3", TnfeMotivoDesoneracaoICMS::mdiProdutorAgropecuario},
    {"4", TnfeMotivoDesoneracaoICMS::mdiFrotistaLocadora},
    {"5", TnfeMotivoDesoneracaoICMS::mdiDiplomaticoConsular},
    {"6", TnfeMotivoDesoneracaoICMS::mdiAmazoniaLivreComercio},
    {"7", TnfeMotivoDesoneracaoICMS::mdiSuframa},
    {"8", TnfeMotivoDesoneracaoICMS::mdiVendaOrgaosPublicos},
    {"9", TnfeMotivoDesoneracaoICMS::mdiOutros},
    {"10", TnfeMotivoDesoneracaoICMS::mdiDeficienteCondutor},
    {"11", TnfeMotivoDesoneracaoICMS::mdiDeficienteNaoCondutor},
    {"12", TnfeMotivoDesoneracaoICMS::mdiOrgaoFomento},
    {"16", TnfeMotivoDesoneracaoICMS::mdiOlimpiadaRio2016},
    {"90", TnfeMotivoDesoneracaoICMS::mdiSolicitadoFisco},
};
std::string MotivoDesoneracaoICMSToStr(TnfeMotivoDesoneracaoICMS value);
TnfeMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool &ok, std::string_view code);

// CST of IPI
enum class TnfeCstIpi {
    // The order is not numeric: 00, 49, 50 and 99 come first and the others follow, so ipi01 is
    // greater than ipi99. Comparing values with < or testing a range gives no sensible set of
    // codes; list the values instead.
    ipi00,
    ipi49,
    ipi50,
    ipi99,
    ipi01,
    ipi02,
    ipi03,
    ipi04,
    ipi05,
    ipi51,
    ipi52,
    ipi53,
    ipi54,
    ipi55
};
// The leading zero is part of the text, so the row is "01" and not "1". An unknown text gives
// ipi00 with ok false, which is itself a valid situation.
inline constexpr CodeEntry<TnfeCstIpi> CstIpiTable[] = {
    {"00", TnfeCstIpi::ipi00}, {"49", TnfeCstIpi::ipi49}, {"50", TnfeCstIpi::ipi50},
    {"99", TnfeCstIpi::ipi99}, {"01", TnfeCstIpi::ipi01}, {"02", TnfeCstIpi::ipi02},
    {"03", TnfeCstIpi::ipi03}, {"04", TnfeCstIpi::ipi04}, {"05", TnfeCstIpi::ipi05},
    {"51", TnfeCstIpi::ipi51}, {"52", TnfeCstIpi::ipi52}, {"53", TnfeCstIpi::ipi53},
    {"54", TnfeCstIpi::ipi54}, {"55", TnfeCstIpi::ipi55},
};
std::string CstIpiToStr(TnfeCstIpi value);
TnfeCstIpi StrToCstIpi(bool &ok, std::string_view code);

// CST of PIS
enum class TnfeCstPis {
    // Values rise in the order of their codes, but with gaps: pis49 follows pis09 directly, so a
    // position says nothing about the code. There is no value for an absent CST; a
    // zero-initialised variable already holds pis01.
    pis01,
    pis02,
    pis03,
    pis04,
    pis05,
    pis06,
    pis07,
    pis08,
    pis09,
    pis49,
    pis50,
    pis51,
    pis52,
    pis53,
    pis54,
    pis55,
    pis56,
    pis60,
    pis61,
    pis62,
    pis63,
    pis64,
    pis65,
    pis66,
    pis67,
    pis70,
    pis71,
    pis72,
    pis73,
    pis74,
    pis75,
    pis98,
    pis99
};
// Has neither a "00" nor an empty row. Either text gives pis01 with ok false, so dropping the flag
// would turn a missing CST into a real one.
inline constexpr CodeEntry<TnfeCstPis> CstPisTable[] = {
    {"01", TnfeCstPis::pis01}, {"02", TnfeCstPis::pis02}, {"03", TnfeCstPis::pis03},
    {"04", TnfeCstPis::pis04}, {"05", TnfeCstPis::pis05}, {"06", TnfeCstPis::pis06},
    {"07", TnfeCstPis::pis07}, {"08", TnfeCstPis::pis08}, {"09", TnfeCstPis::pis09},
    {"49", TnfeCstPis::pis49}, {"50", TnfeCstPis::pis50}, {"51", TnfeCstPis::pis51},
    {"52", TnfeCstPis::pis52}, {"53", TnfeCstPis::pis53}, {"54", TnfeCstPis::pis54},
    {"55", TnfeCstPis::pis55}, {"56", TnfeCstPis::pis56}, {"60", TnfeCstPis::pis60},
    {"61", TnfeCstPis::pis61}, {"62", TnfeCstPis::pis62}, {"63", TnfeCstPis::pis63},
    {"64", TnfeCstPis::pis64}, {"65", TnfeCstPis::pis65}, {"66", TnfeCstPis::pis66},
    {"67", TnfeCstPis::pis67}, {"70", TnfeCstPis::pis70}, {"71", TnfeCstPis::pis71},
    {"72", TnfeCstPis::pis72}, {"73", TnfeCstPis::pis73}, {"74", TnfeCstPis::pis74},
    {"75", TnfeCstPis::pis75}, {"98", TnfeCstPis::pis98}, {"99", TnfeCstPis::pis99},
};
std::string CstPisToStr(TnfeCstPis value);
TnfeCstPis StrToCstPis(bool &ok, std::string_view code);

// CST of COFINS
enum class TnfeCstCofins {
    // Has the same 33 codes as TnfeCstPis but is a type of its own, so the compiler refuses a PIS
    // value where a COFINS one is expected. Going from one to the other takes the text: pis06
    // writes "06", which reads as cof06.
    cof01,
    cof02,
    cof03,
    cof04,
    cof05,
    cof06,
    cof07,
    cof08,
    cof09,
    cof49,
    cof50,
    cof51,
    cof52,
    cof53,
    cof54,
    cof55,
    cof56,
    cof60,
    cof61,
    cof62,
    cof63,
    cof64,
    cof65,
    cof66,
    cof67,
    cof70,
    cof71,
    cof72,
    cof73,
    cof74,
    cof75,
    cof98,
    cof99
};
// A code added to CstPisTable does not appear here by itself; each tax is read and written from
// its own rows.
inline constexpr CodeEntry<TnfeCstCofins> CstCofinsTable[] = {
    {"01", TnfeCstCofins::cof01}, {"02", TnfeCstCofins::cof02}, {"03", TnfeCstCofins::cof03},
    {"04", TnfeCstCofins::cof04}, {"05", TnfeCstCofins::cof05}, {"06", TnfeCstCofins::cof06},
    {"07", TnfeCstCofins::cof07}, {"08", TnfeCstCofins::cof08}, {"09", TnfeCstCofins::cof09},
    {"49", TnfeCstCofins::cof49}, {"50", TnfeCstCofins::cof50}, {"51", TnfeCstCofins::cof51},
    {"52", TnfeCstCofins::cof52}, {"53", TnfeCstCofins::cof53}, {"54", TnfeCstCofins::cof54},
    {"55", TnfeCstCofins::cof55}, {"56", TnfeCstCofins::cof56}, {"60", TnfeCstCofins::cof60},
    {"61", TnfeCstCofins::cof61}, {"62", TnfeCstCofins::cof62}, {"63", TnfeCstCofins::cof63},
    {"64", TnfeCstCofins::cof64}, {"65", TnfeCstCofins::cof65}, {"66", TnfeCstCofins::cof66},
    {"67", TnfeCstCofins::cof67}, {"70", TnfeCstCofins::cof70}, {"71", TnfeCstCofins::cof71},
    {"72", TnfeCstCofins::cof72}, {"73", TnfeCstCofins::cof73}, {"74", TnfeCstCofins::cof74},
    {"75", TnfeCstCofins::cof75}, {"98", TnfeCstCofins::cof98}, {"99", TnfeCstCofins::cof99},
};
std::string CstCofinsToStr(TnfeCstCofins value);
TnfeCstCofins StrToCstCofins(bool &ok, std::string_view code);

// cSitTrib
enum class TnfeISSQNcSitTrib {
    // Both the first enumerator and the first row, so an unset variable, an empty text and an
    // unknown letter all end here. Only ok tells the unknown letter from the empty text.
    ISSQNcSitTribVazio,
    ISSQNcSitTribNORMAL,
    ISSQNcSitTribRETIDA,
    ISSQNcSitTribSUBSTITUTA,
    ISSQNcSitTribISENTA
};
inline constexpr CodeEntry<TnfeISSQNcSitTrib> ISSQNcSitTribTable[] = {
    {"", TnfeISSQNcSitTrib::ISSQNcSitTribVazio},
    {"N", TnfeISSQNcSitTrib::ISSQNcSitTribNORMAL},
    {"R", TnfeISSQNcSitTrib::ISSQNcSitTribRETIDA},
    {"S", TnfeISSQNcSitTrib::ISSQNcSitTribSUBSTITUTA},
    {"I", TnfeISSQNcSitTrib::ISSQNcSitTribISENTA},
};
std::string ISSQNcSitTribToStr(TnfeISSQNcSitTrib value);
TnfeISSQNcSitTrib StrToISSQNcSitTrib(bool &ok, std::string_view code);

// indISS
enum class TnfeindISS {
    iiExigivel,
    iiNaoIncidencia,
    iiIsencao,
    iiExportacao,
    iiImunidade,
    iiExigSuspDecisaoJudicial,
    iiExigSuspProcessoAdm
};
// Codes start at "1" while positions start at 0, so iiExigivel is position 0 with code "1".
// Neither "0" nor the empty text has a row, and both give iiExigivel with ok false.
inline constexpr CodeEntry<TnfeindISS> indISSTable[] = {
    {"1", TnfeindISS::iiExigivel},
    {"2", TnfeindISS::iiNaoIncidencia},
    {"3", TnfeindISS::iiIsencao},
    {"4", TnfeindISS::iiExportacao},
    {"5", TnfeindISS::iiImunidade},
    {"6", TnfeindISS::iiExigSuspDecisaoJudicial},
    {"7", TnfeindISS::iiExigSuspProcessoAdm},
};
std::string indISSToStr(TnfeindISS value);
TnfeindISS StrToindISS(bool &ok, std::string_view code);

// indIncentivo
enum class TnfeindIncentivo { iiSim, iiNao };
// The negative answer is "2" and not "0". A "0" is unknown here and gives iiSim with ok false, the
// opposite of what a reader used to 0 and 1 flags would expect.
inline constexpr CodeEntry<TnfeindIncentivo> indIncentivoTable[] = {
    {"1", TnfeindIncentivo::iiSim},
    {"2", TnfeindIncentivo::iiNao},
};
std::string indIncentivoToStr(TnfeindIncentivo value);
TnfeindIncentivo StrToindIncentivo(bool &ok, std::string_view code);

// cRegTrib of ISSQNtot
enum class TnfeRegTribISSQN {
    RTISSMicroempresaMunicipal,
    RTISSEstimativa,
    RTISSSociedadeProfissionais,
    RTISSCooperativa,
    RTISSMEI,
    RTISSMEEPP,
    // Written as "0" although it stands last in the enum. Since its row is the first of the table,
    // an unknown text gives this value, while a zero-initialised variable holds
    // RTISSMicroempresaMunicipal.
    RTISSNenhum
};
// Sorting these rows by enumerator would put RTISSMicroempresaMunicipal first and so change what
// an unknown text returns.
inline constexpr CodeEntry<TnfeRegTribISSQN> RegTribISSQNTable[] = {
    {"0", TnfeRegTribISSQN::RTISSNenhum},
    {"1", TnfeRegTribISSQN::RTISSMicroempresaMunicipal},
    {"2", TnfeRegTribISSQN::RTISSEstimativa},
    {"3", TnfeRegTribISSQN::RTISSSociedadeProfissionais},
    {"4", TnfeRegTribISSQN::RTISSCooperativa},
    {"5", TnfeRegTribISSQN::RTISSMEI},
    {"6", TnfeRegTribISSQN::RTISSMEEPP},
};
std::string RegTribISSQNToStr(TnfeRegTribISSQN value);
TnfeRegTribISSQN StrToRegTribISSQN(bool &ok, std::string_view code);

// indTot
enum class TnfeIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
// Position and code are reversed: itSomaTotalNFe is position 0 with code "1", and
// itNaoSomaTotalNFe is position 1 with code "0". A cast in place of the table would invert whether
// the item counts in the total.
inline constexpr CodeEntry<TnfeIndicadorTotal> IndicadorTotalTable[] = {
    {"0", TnfeIndicadorTotal::itNaoSomaTotalNFe},
    {"1", TnfeIndicadorTotal::itSomaTotalNFe},
};
std::string IndicadorTotalToStr(TnfeIndicadorTotal value);
TnfeIndicadorTotal StrToIndicadorTotal(bool &ok, std::string_view code);

// indSomaPISST
enum class TIndSomaPISST { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };
// Three states, not two: the empty text means the indicator was not given, which differs from an
// explicit "0". Treating ispNenhum as ispPISSTNaoCompoe would write an element the document did
// not have.
inline constexpr CodeEntry<TIndSomaPISST> IndSomaPISSTTable[] = {
    {"", TIndSomaPISST::ispNenhum},
    {"0", TIndSomaPISST::ispPISSTNaoCompoe},
    {"1", TIndSomaPISST::ispPISSTCompoe},
};
std::string IndSomaPISSTToStr(TIndSomaPISST value);
TIndSomaPISST StrToIndSomaPISST(bool &ok, std::string_view code);

// indSomaCOFINSST
enum class TIndSomaCOFINSST { iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe };
// Same texts as the PIS indicator but a separate type, so the two can be set independently and not
// exchanged by mistake.
inline constexpr CodeEntry<TIndSomaCOFINSST> IndSomaCOFINSSTTable[] = {
    {"", TIndSomaCOFINSST::iscNenhum},
    {"0", TIndSomaCOFINSST::iscCOFINSSTNaoCompoe},
    {"1", TIndSomaCOFINSST::iscCOFINSSTCompoe},
};
std::string IndSomaCOFINSSTToStr(TIndSomaCOFINSST value);
TIndSomaCOFINSST StrToIndSomaCOFINSST(bool &ok, std::string_view code);

// tpViaTransp of DI
enum class TnfeTipoViaTransp {
    tvMaritima,
    tvFluvial,
    tvLacustre,
    tvAerea,
    tvPostal,
    tvFerroviaria,
    tvRodoviaria,
    tvConduto,
    tvMeiosProprios,
    tvEntradaSaidaFicta,
    tvCourier,
    tvEmMaos,
    tvPorReboque
};
// The code is the position plus one, from "1" to "13", and is written without a leading zero. A
// value added in the middle of the enum would break code that relies on the offset, but not this
// table.
inline constexpr CodeEntry<TnfeTipoViaTransp> TipoViaTranspTable[] = {
    {"1", TnfeTipoViaTransp::tvMaritima},      {"2", TnfeTipoViaTransp::tvFluvial},
    {"3", TnfeTipoViaTransp::tvLacustre},      {"4", TnfeTipoViaTransp::tvAerea},
    {"5", TnfeTipoViaTransp::tvPostal},        {"6", TnfeTipoViaTransp::tvFerroviaria},
    {"7", TnfeTipoViaTransp::tvRodoviaria},    {"8", TnfeTipoViaTransp::tvConduto},
    {"9", TnfeTipoViaTransp::tvMeiosProprios}, {"10", TnfeTipoViaTransp::tvEntradaSaidaFicta},
    {"11", TnfeTipoViaTransp::tvCourier},      {"12", TnfeTipoViaTransp::tvEmMaos},
    {"13", TnfeTipoViaTransp::tvPorReboque},
};
std::string TipoViaTranspToStr(TnfeTipoViaTransp value);
TnfeTipoViaTransp StrToTipoViaTransp(bool &ok, std::string_view code);

// tpIntermedio of DI
enum class TnfeTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
// Has no empty row, so an absent code gives tiContaPropria with ok false.
inline constexpr CodeEntry<TnfeTipoIntermedio> TipoIntermedioTable[] = {
    {"1", TnfeTipoIntermedio::tiContaPropria},
    {"2", TnfeTipoIntermedio::tiContaOrdem},
    {"3", TnfeTipoIntermedio::tiEncomenda},
};
std::string TipoIntermedioToStr(TnfeTipoIntermedio value);
TnfeTipoIntermedio StrToTipoIntermedio(bool &ok, std::string_view code);

// Has no code table: only the model's ISSQN group holds it.
enum class TnfeindISSRet { iirSim, iirNao };

} // namespace kd::nfe::codes
