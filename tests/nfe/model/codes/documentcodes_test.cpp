/*
 * Checks the document code tables of the NF-e against the functions that read and write them. The
 * shared helpers run each table through its reader and writer, and the number of rows is fixed
 * beside it, so a row added or lost is noticed. The remaining tests cover what a plain round trip
 * does not show: fallback values, empty codes, two codes for one value, and the state and
 * description texts.
 */
#include "nfe/model/codes/documentcodes.h"

#include <gtest/gtest.h>

#include "tablecheck.h"

namespace kd::nfe::codes {
namespace {

using testing::expectBothWays;
using testing::ordinal;
using testing::read;

TEST(DocumentCodes, EveryTableConvertsEveryEntryBothWays)
{
    // The sizes are asserted separately because the helper works from the table itself and would
    // not notice a row missing from it. Whoever adds a code must raise the number here.
    EXPECT_EQ(std::size(IndicadorPagamentoTable), 4u);
    expectBothWays(IndicadorPagamentoTable, IndicadorPagamentoToStr, StrToIndicadorPagamento);
    EXPECT_EQ(std::size(TipoImpressaoTable), 6u);
    expectBothWays(TipoImpressaoTable, TipoImpressaoToStr, StrToTipoImpressao);
    EXPECT_EQ(std::size(TipoEmissaoTable), 9u);
    expectBothWays(TipoEmissaoTable, TipoEmissaoToStr, StrToTipoEmissao);
    EXPECT_EQ(std::size(TipoAmbienteTable), 2u);
    expectBothWays(TipoAmbienteTable, TipoAmbienteToStr, StrToTipoAmbiente);
    EXPECT_EQ(std::size(ProcessoEmissaoTable), 4u);
    expectBothWays(ProcessoEmissaoTable, ProcessoEmissaoToStr, StrToProcessoEmissao);
    EXPECT_EQ(std::size(TipoNFeTable), 2u);
    expectBothWays(TipoNFeTable, TipoNFeToStr, StrToTipoNFe);
    EXPECT_EQ(std::size(DestinoOperacaoTable), 3u);
    expectBothWays(DestinoOperacaoTable, DestinoOperacaoToStr, StrToDestinoOperacao);
    EXPECT_EQ(std::size(ConsumidorFinalTable), 2u);
    expectBothWays(ConsumidorFinalTable, ConsumidorFinalToStr, StrToConsumidorFinal);
    EXPECT_EQ(std::size(PresencaCompradorTable), 7u);
    expectBothWays(PresencaCompradorTable, PresencaCompradorToStr, StrToPresencaComprador);
    EXPECT_EQ(std::size(CRTTable), 4u);
    expectBothWays(CRTTable, CRTToStr, StrToCRT);
    EXPECT_EQ(std::size(indIEDestTable), 3u);
    expectBothWays(indIEDestTable, indIEDestToStr, StrToindIEDest);
    EXPECT_EQ(std::size(ECFModRefTable), 4u);
    expectBothWays(ECFModRefTable, ECFModRefToStr, StrToECFModRef);
    EXPECT_EQ(std::size(FinalidadeNFeTable), 4u);
    expectBothWays(FinalidadeNFeTable, FinalidadeNFeToStr, StrToFinalidadeNFe);
    EXPECT_EQ(std::size(IndIntermedTable), 3u);
    expectBothWays(IndIntermedTable, IndIntermedToStr, StrToIndIntermed);
    EXPECT_EQ(std::size(IndicadorProcessoTable), 5u);
    expectBothWays(IndicadorProcessoTable, IndicadorProcessoToStr, StrToIndicadorProcesso);

    // Descriptions are only written, never read back, so this table is checked in one direction.
    EXPECT_EQ(std::size(IndicadorProcessoDescricaoTable), 5u);
    testing::expectWrites(IndicadorProcessoDescricaoTable, IndicadorProcessoToDescricao);
}

TEST(DocumentCodes, EveryStateCodeGivesItsAbbreviation)
{
    // Must hold before the loop, which uses one index for both the abbreviations and the numeric
    // codes: the two arrays have to stay in the same order.
    ASSERT_EQ(std::size(DFeUF), 27u);
    for (std::size_t i = 0; i < std::size(DFeUF); ++i)
        EXPECT_EQ(CUFtoUF(DFeUFCodigo[i]), DFeUF[i]);
    EXPECT_EQ(DFeUF[0], "AC");
    EXPECT_EQ(DFeUF[26], "TO");
    EXPECT_EQ(CUFtoUF(35), "SP");
    EXPECT_EQ(CUFtoUF(53), "DF");
    // A number that belongs to no state gives the empty text, not the first state, unlike the code
    // readers below that fall back to a first entry.
    EXPECT_EQ(CUFtoUF(0), "");
    EXPECT_EQ(CUFtoUF(99), "");
}

TEST(DocumentCodes, UnknownOrUntrimmedCodesFallBackToTheFirstEntry)
{
    EXPECT_EQ(read(StrToTipoAmbiente, "2"), std::pair(TnfeTipoAmbiente::taHomologacao, true));
    // Each pair holds the value read and the success flag. An unknown "3" gives the same
    // taProducao that a valid production code would, so only the flag tells them apart.
    EXPECT_EQ(read(StrToTipoAmbiente, "3"), std::pair(TnfeTipoAmbiente::taProducao, false));
    EXPECT_EQ(read(StrToTipoAmbiente, ""), std::pair(TnfeTipoAmbiente::taProducao, false));
    EXPECT_EQ(read(StrToTipoNFe, " 1"), std::pair(TnfeTipoNFe::tnEntrada, false));
    EXPECT_EQ(read(StrToTipoNFe, "1 "), std::pair(TnfeTipoNFe::tnEntrada, false));
    EXPECT_EQ(read(StrToTipoEmissao, "0"), std::pair(TnfeTipoEmissao::teNormal, false));
    // Codes are compared as text, not as numbers: "01" is not "1", and a space on either side is
    // enough to miss.
    EXPECT_EQ(read(StrToTipoEmissao, "01"), std::pair(TnfeTipoEmissao::teNormal, false));
    EXPECT_EQ(read(StrToPresencaComprador, "6"), std::pair(TnfePresencaComprador::pcNao, false));
    EXPECT_EQ(read(StrToindIEDest, "3"), std::pair(TnfeindIEDest::inContribuinte, false));
    // Letter case is ignored, so "2c" finds 2C, while the unlisted "2E" falls back to the empty
    // model with the flag false.
    EXPECT_EQ(read(StrToECFModRef, "2c"), std::pair(TnfeECFModRef::ECFModRef2C, true));
    EXPECT_EQ(read(StrToECFModRef, "2E"), std::pair(TnfeECFModRef::ECFModRefVazio, false));
    EXPECT_EQ(read(StrToFinalidadeNFe, "4"), std::pair(TnfeFinalidadeNFe::fnDevolucao, true));
    EXPECT_EQ(TipoEmissaoToStr(TnfeTipoEmissao::teOffLine), "9");
    EXPECT_EQ(ProcessoEmissaoToStr(TnfeProcessoEmissao::peContribuinteAplicativoFisco), "3");
}

TEST(DocumentCodes, TheEmptyCodeIsARealEntryWhereListed)
{
    // The flag is true here because these tables list the empty text as a code. For
    // StrToTipoAmbiente, which has no such entry, the same input fails.
    EXPECT_EQ(read(StrToIndicadorPagamento, ""),
              std::pair(TnfeIndicadorPagamento::ipNenhum, true));
    EXPECT_EQ(IndicadorPagamentoToStr(TnfeIndicadorPagamento::ipNenhum), "");
    EXPECT_EQ(read(StrToIndIntermed, ""), std::pair(TindIntermed::iiSemOperacao, true));
    EXPECT_EQ(IndIntermedToStr(TindIntermed::iiSemOperacao), "");
    EXPECT_EQ(read(StrToECFModRef, ""), std::pair(TnfeECFModRef::ECFModRefVazio, true));
}

TEST(DocumentCodes, TaxRegimeReadsEmptyAndThreeAsNormalAndWritesThree)
{
    // The ordinals run from 0 while the codes run from "1", so an ordinal must not be written out
    // as a code: the normal regime is ordinal 2 but code "3".
    EXPECT_EQ(ordinal(TnfeCRT::crtSimplesNacional), 0);
    EXPECT_EQ(ordinal(TnfeCRT::crtSimplesExcessoReceita), 1);
    EXPECT_EQ(ordinal(TnfeCRT::crtRegimeNormal), 2);
    EXPECT_EQ(CRTToStr(TnfeCRT::crtRegimeNormal), "3");
    // Two codes lead to the normal regime, yet writing it gives only "3", so an empty code that is
    // read and written again comes back as "3".
    EXPECT_EQ(read(StrToCRT, ""), std::pair(TnfeCRT::crtRegimeNormal, true));
    EXPECT_EQ(read(StrToCRT, "3"), std::pair(TnfeCRT::crtRegimeNormal, true));
    EXPECT_EQ(read(StrToCRT, "1"), std::pair(TnfeCRT::crtSimplesNacional, true));
    // The fallback happens to be the normal regime too, so "4" differs from "3" only in the flag.
    EXPECT_EQ(read(StrToCRT, "4"), std::pair(TnfeCRT::crtRegimeNormal, false));
}

TEST(DocumentCodes, ProcessOriginsHaveTheirDanfeTexts)
{
    // These texts are compared exactly, including the accent and the spaces around the slash,
    // since they are printed as they stand.
    EXPECT_EQ(IndicadorProcessoToDescricao(TnfeIndicadorProcesso::ipSEFAZ), "SEFAZ");
    EXPECT_EQ(IndicadorProcessoToDescricao(TnfeIndicadorProcesso::ipJusticaFederal),
              "JUSTIÇA FEDERAL");
    EXPECT_EQ(IndicadorProcessoToDescricao(TnfeIndicadorProcesso::ipSecexRFB), "SECEX / RFB");
    EXPECT_EQ(IndicadorProcessoToDescricao(TnfeIndicadorProcesso::ipOutros), "OUTROS");
}

} // namespace
} // namespace kd::nfe::codes
