/*
 * Checks the code tables for the tax and product fields of a note's item. The first test runs the
 * tables through their conversion functions, and the later ones fix results that depend on row
 * order, on ordinals, or on several values sharing one code. Two rules recur: a code in no row
 * gives the first row's value with ok false, and an empty text is accepted where the table lists
 * an empty code. Callers must therefore look at ok, because the value alone may be the same in
 * both cases.
 */
#include "nfe/model/codes/itemcodes.h"

#include <gtest/gtest.h>

#include "tablecheck.h"

namespace kd::nfe::codes {
namespace {

using testing::expectBothWays;
using testing::ordinal;
using testing::read;

TEST(ItemCodes, EveryTableConvertsEveryEntryBothWays)
{
    // The size checks make a lost or added row fail here, since the loops would simply run over
    // whatever rows are left.
    EXPECT_EQ(std::size(OrigemMercadoriaTable), 11u);
    expectBothWays(OrigemMercadoriaTable, OrigemMercadoriaToStr, StrToOrigemMercadoria);
    EXPECT_EQ(std::size(CSOSNIcmsTable), 11u);
    expectBothWays(CSOSNIcmsTable, CSOSNIcmsToStr, StrToCSOSNIcms);
    EXPECT_EQ(std::size(DeterminacaoBaseIcmsTable), 5u);
    expectBothWays(DeterminacaoBaseIcmsTable, DeterminacaoBaseIcmsToStr,
                   StrToDeterminacaoBaseIcms);
    EXPECT_EQ(std::size(DeterminacaoBaseIcmsSTTable), 7u);
    expectBothWays(DeterminacaoBaseIcmsSTTable, DeterminacaoBaseIcmsSTToStr,
                   StrToDeterminacaoBaseIcmsST);
    EXPECT_EQ(std::size(MotivoDesoneracaoICMSTable), 14u);
    expectBothWays(MotivoDesoneracaoICMSTable, MotivoDesoneracaoICMSToStr,
                   StrToMotivoDesoneracaoICMS);
    EXPECT_EQ(std::size(CstIpiTable), 14u);
    expectBothWays(CstIpiTable, CstIpiToStr, StrToCstIpi);
    EXPECT_EQ(std::size(CstPisTable), 33u);
    expectBothWays(CstPisTable, CstPisToStr, StrToCstPis);
    EXPECT_EQ(std::size(CstCofinsTable), 33u);
    expectBothWays(CstCofinsTable, CstCofinsToStr, StrToCstCofins);
    EXPECT_EQ(std::size(ISSQNcSitTribTable), 5u);
    expectBothWays(ISSQNcSitTribTable, ISSQNcSitTribToStr, StrToISSQNcSitTrib);
    EXPECT_EQ(std::size(indISSTable), 7u);
    expectBothWays(indISSTable, indISSToStr, StrToindISS);
    EXPECT_EQ(std::size(indIncentivoTable), 2u);
    expectBothWays(indIncentivoTable, indIncentivoToStr, StrToindIncentivo);
    EXPECT_EQ(std::size(RegTribISSQNTable), 7u);
    expectBothWays(RegTribISSQNTable, RegTribISSQNToStr, StrToRegTribISSQN);
    EXPECT_EQ(std::size(IndicadorTotalTable), 2u);
    expectBothWays(IndicadorTotalTable, IndicadorTotalToStr, StrToIndicadorTotal);
    EXPECT_EQ(std::size(IndSomaPISSTTable), 3u);
    expectBothWays(IndSomaPISSTTable, IndSomaPISSTToStr, StrToIndSomaPISST);
    EXPECT_EQ(std::size(IndSomaCOFINSSTTable), 3u);
    expectBothWays(IndSomaCOFINSSTTable, IndSomaCOFINSSTToStr, StrToIndSomaCOFINSST);
    EXPECT_EQ(std::size(TipoViaTranspTable), 13u);
    expectBothWays(TipoViaTranspTable, TipoViaTranspToStr, StrToTipoViaTransp);
    EXPECT_EQ(std::size(TipoIntermedioTable), 3u);
    expectBothWays(TipoIntermedioTable, TipoIntermedioToStr, StrToTipoIntermedio);

    // The ICMS situation has one table for writing and another for reading, because several values
    // write the same code. Each gets the check for its own direction, not expectBothWays.
    EXPECT_EQ(std::size(CSTIcmsToStrTable), 21u);
    testing::expectWrites(CSTIcmsToStrTable, CSTIcmsToStr);
    EXPECT_EQ(std::size(StrToCSTIcmsTable), 21u);
    testing::expectReads(StrToCSTIcmsTable, StrToCSTIcms);
    // Four rows fewer than the 21 values: cst45, cstVazio, cstICMSOutraUF and cstICMSSN belong to
    // no group and give an empty id, as a later test checks.
    EXPECT_EQ(std::size(CSTIcmsIdGrupoTable), 17u);
    testing::expectWrites(CSTIcmsIdGrupoTable, CSTIcmsToIdGrupo);
    testing::expectWrites(CSOSNIcmsGrupoTable, CSOSNIcmsToGrupo);
    testing::expectWrites(CSOSNIcmsIdGrupoTable, CSOSNIcmsToIdGrupo);
}

TEST(ItemCodes, PisAndCofinsCodesAreTheTwoDigitsOfTheirNames)
{
    EXPECT_EQ(CstPisToStr(TnfeCstPis::pis01), "01");
    EXPECT_EQ(CstPisToStr(TnfeCstPis::pis56), "56");
    EXPECT_EQ(CstPisToStr(TnfeCstPis::pis60), "60");
    EXPECT_EQ(CstPisToStr(TnfeCstPis::pis75), "75");
    EXPECT_EQ(CstPisToStr(TnfeCstPis::pis99), "99");
    // The ordinal is the position, not the number in the name: 33 values counted from 0 put pis99
    // at 32. Casting a code's number to the enumeration would give a wrong value.
    EXPECT_EQ(ordinal(TnfeCstPis::pis99), 32);
    EXPECT_EQ(CstCofinsToStr(TnfeCstCofins::cof09), "09");
    EXPECT_EQ(CstCofinsToStr(TnfeCstCofins::cof98), "98");
    // The codes have gaps. "10" and "48" are in no row, so they give the first entry with ok
    // false.
    EXPECT_EQ(read(StrToCstPis, "10"), std::pair(TnfeCstPis::pis01, false));
    EXPECT_EQ(read(StrToCstCofins, "48"), std::pair(TnfeCstCofins::cof01, false));
}

TEST(ItemCodes, IcmsSituationWritesThePlainCstAndReadsOnlySuffixedCodesAsSpecialValues)
{
    // Writing loses the distinction: cstPart90 and cstICMSOutraUF both write "90", which reads
    // back as cst90. A value that must survive a round trip needs its suffixed or special code
    // kept elsewhere.
    EXPECT_EQ(CSTIcmsToStr(TnfeCSTIcms::cstPart90), "90");
    EXPECT_EQ(CSTIcmsToStr(TnfeCSTIcms::cstICMSOutraUF), "90");
    EXPECT_EQ(CSTIcmsToStr(TnfeCSTIcms::cstRep60), "60");
    EXPECT_EQ(CSTIcmsToStr(TnfeCSTIcms::cstICMSSN), "SN");
    EXPECT_EQ(CSTIcmsToStr(TnfeCSTIcms::cstVazio), "");

    EXPECT_EQ(read(StrToCSTIcms, "90"), std::pair(TnfeCSTIcms::cst90, true));
    EXPECT_EQ(read(StrToCSTIcms, "90part"), std::pair(TnfeCSTIcms::cstPart90, true));
    // "91" exists for reading alone: it gives cstICMSOutraUF, which itself writes "90".
    EXPECT_EQ(read(StrToCSTIcms, "91"), std::pair(TnfeCSTIcms::cstICMSOutraUF, true));
    // Suffixes match in any case, as "60REP" and the lower-case "sn" below show.
    EXPECT_EQ(read(StrToCSTIcms, "60REP"), std::pair(TnfeCSTIcms::cstRep60, true));
    EXPECT_EQ(read(StrToCSTIcms, "sn"), std::pair(TnfeCSTIcms::cstICMSSN, true));
    EXPECT_EQ(read(StrToCSTIcms, "10"), std::pair(TnfeCSTIcms::cst10, true));
    EXPECT_EQ(read(StrToCSTIcms, "41"), std::pair(TnfeCSTIcms::cst41, true));
    // An unknown code and an empty one both give cstVazio; ok is what tells them apart.
    EXPECT_EQ(read(StrToCSTIcms, "99"), std::pair(TnfeCSTIcms::cstVazio, false));
    EXPECT_EQ(read(StrToCSTIcms, ""), std::pair(TnfeCSTIcms::cstVazio, true));

    // The ordinals are not the table order: a new item holds cst00, not cstVazio.
    EXPECT_EQ(ordinal(TnfeCSTIcms::cst00), 0);
    // The empty value sits between the plain situations and the special ones, so code must not
    // take ordinal 0 or the last ordinal to mean "none".
    EXPECT_EQ(ordinal(TnfeCSTIcms::cstVazio), 17);
    EXPECT_EQ(ordinal(TnfeCSTIcms::cstRep60), 20);
}

TEST(ItemCodes, IcmsGroupsAreNamedAndIdentified)
{
    EXPECT_EQ(CSTIcmsToIdGrupo(TnfeCSTIcms::cst41), "06");
    EXPECT_EQ(CSTIcmsToIdGrupo(TnfeCSTIcms::cst90), "12");
    // A letter keeps the special situations apart from the plain ones: cstPart10 is "10a" and
    // cstRep60 is "10b", although cstRep60 writes the code "60".
    EXPECT_EQ(CSTIcmsToIdGrupo(TnfeCSTIcms::cstPart10), "10a");
    EXPECT_EQ(CSTIcmsToIdGrupo(TnfeCSTIcms::cstRep60), "10b");
    // These four have no group, and the result is an empty text instead of an error.
    for (TnfeCSTIcms none : {TnfeCSTIcms::cst45, TnfeCSTIcms::cstVazio,
                             TnfeCSTIcms::cstICMSOutraUF, TnfeCSTIcms::cstICMSSN})
        EXPECT_EQ(CSTIcmsToIdGrupo(none), "") << ordinal(none);

    // A group can carry the number of another code: csosn400 falls in group "102" and csosn203 in
    // "202". The group cannot be derived from CSOSNIcmsToStr.
    EXPECT_EQ(CSOSNIcmsToGrupo(TnfeCSOSNIcms::csosn400), "102");
    EXPECT_EQ(CSOSNIcmsToGrupo(TnfeCSOSNIcms::csosn203), "202");
    EXPECT_EQ(CSOSNIcmsToGrupo(TnfeCSOSNIcms::csosnVazio), "");
    // The ids share the "10" of the special CST groups and go on with later letters: csosn101
    // gives "10c", csosn203 "10f" and csosn900 "10h".
    EXPECT_EQ(CSOSNIcmsToIdGrupo(TnfeCSOSNIcms::csosn203), "10f");
    EXPECT_EQ(CSOSNIcmsToIdGrupo(TnfeCSOSNIcms::csosn101), "10c");
    EXPECT_EQ(CSOSNIcmsToIdGrupo(TnfeCSOSNIcms::csosn900), "10h");
    EXPECT_EQ(CSOSNIcmsToIdGrupo(TnfeCSOSNIcms::csosnVazio), "");
}

TEST(ItemCodes, UnknownCodesFallBackToTheFirstEntry)
{
    EXPECT_EQ(read(StrToCSOSNIcms, "0"), std::pair(TnfeCSOSNIcms::csosnVazio, false));
    EXPECT_EQ(CSOSNIcmsToStr(TnfeCSOSNIcms::csosn900), "900");
    // Here the empty value is not the first row. Empty text matches oeVazio with ok true, while
    // the unknown "A" falls back to oeNacional with ok false, so ignoring ok would turn a bad
    // origin into a valid one.
    EXPECT_EQ(read(StrToOrigemMercadoria, ""), std::pair(TnfeOrigemMercadoria::oeVazio, true));
    EXPECT_EQ(read(StrToOrigemMercadoria, "A"),
              std::pair(TnfeOrigemMercadoria::oeNacional, false));
    EXPECT_EQ(read(StrToDeterminacaoBaseIcms, ""),
              std::pair(TnfeDeterminacaoBaseIcms::dbiNenhum, true));
    EXPECT_EQ(DeterminacaoBaseIcmsToStr(TnfeDeterminacaoBaseIcms::dbiNenhum), "");
    // The code comes from the table, not from the position: a list of 14 reasons reaches "16" and
    // "90" and has no "13", which falls back to mdiTaxi below.
    EXPECT_EQ(MotivoDesoneracaoICMSToStr(TnfeMotivoDesoneracaoICMS::mdiOlimpiadaRio2016), "16");
    EXPECT_EQ(MotivoDesoneracaoICMSToStr(TnfeMotivoDesoneracaoICMS::mdiSolicitadoFisco), "90");
    EXPECT_EQ(read(StrToMotivoDesoneracaoICMS, "13"),
              std::pair(TnfeMotivoDesoneracaoICMS::mdiTaxi, false));
    // The leading zero is part of the code: "5" is unknown and gives ipi00, while "05" gives
    // ipi05.
    EXPECT_EQ(read(StrToCstIpi, "5"), std::pair(TnfeCstIpi::ipi00, false));
    EXPECT_EQ(read(StrToCstIpi, "05"), std::pair(TnfeCstIpi::ipi05, true));
    EXPECT_EQ(read(StrToISSQNcSitTrib, "r"),
              std::pair(TnfeISSQNcSitTrib::ISSQNcSitTribRETIDA, true));
    EXPECT_EQ(IndSomaPISSTToStr(TIndSomaPISST::ispNenhum), "");
    EXPECT_EQ(IndSomaPISSTToStr(TIndSomaPISST::ispPISSTCompoe), "1");
    EXPECT_EQ(TipoViaTranspToStr(TnfeTipoViaTransp::tvPorReboque), "13");
}

// Fallback goes by table row, default values by ordinal, and in these two enumerations they
// differ. The value with ordinal 0 stands in the second row, while the first row holds the one an
// unknown code gives.
TEST(ItemCodes, ServiceRegimeAndTotalIndicatorStartWithTheirTablesSecondRow)
{
    EXPECT_EQ(ordinal(TnfeRegTribISSQN::RTISSMicroempresaMunicipal), 0);
    EXPECT_EQ(ordinal(TnfeRegTribISSQN::RTISSNenhum), 6);
    EXPECT_EQ(RegTribISSQNToStr(TnfeRegTribISSQN::RTISSNenhum), "0");
    EXPECT_EQ(RegTribISSQNToStr(TnfeRegTribISSQN::RTISSMEEPP), "6");
    // "7" is in no row, so the result is the first row, RTISSNenhum, whose ordinal is 6 and whose
    // code is "0".
    EXPECT_EQ(read(StrToRegTribISSQN, "7"), std::pair(TnfeRegTribISSQN::RTISSNenhum, false));

    // Ordinal and code run against each other: itSomaTotalNFe is 0 and writes "1". A
    // zero-initialised item counts towards the total, whereas an unknown code reads as
    // itNaoSomaTotalNFe.
    EXPECT_EQ(ordinal(TnfeIndicadorTotal::itSomaTotalNFe), 0);
    EXPECT_EQ(IndicadorTotalToStr(TnfeIndicadorTotal::itSomaTotalNFe), "1");
    EXPECT_EQ(read(StrToIndicadorTotal, "2"),
              std::pair(TnfeIndicadorTotal::itNaoSomaTotalNFe, false));
}

} // namespace
} // namespace kd::nfe::codes
