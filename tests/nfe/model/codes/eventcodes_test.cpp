/*
 * Checks the event and distribution code conversions. Loops run the rows of each table through its
 * conversion functions, and written-out cases then tie single enumerators to their codes, names
 * and ordinals. Reading an event code by document kind goes through a registry that the fixture
 * fills and that keeps its entries from one test to the next. Most readers report an unknown code
 * through an ok flag, while StrToSchemaDFe throws ConversionError.
 */
#include "nfe/model/codes/eventcodes.h"

#include <gtest/gtest.h>

#include "nfe/model/codes/nfeeventcodes.h"
#include "tablecheck.h"

namespace kd::nfe::codes {
namespace {

using testing::expectBothWays;
using testing::read;

// The registry is process-wide: every test registers the NF-e as the program does at start.
class EventCodes : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so from the second test on it registers a kind that is
    // already there; that must leave the first converter in place.
    void SetUp() override { registerNFeEventCodes(); }
};

TEST_F(EventCodes, EveryTableConvertsEveryEntryBothWays)
{
    // 69 codes stand against 62 names below: the seven ordinals 55 to 61 have a code but an empty
    // name.
    EXPECT_EQ(std::size(TpEventoCodigos), 69u);
    // The array has no value column: the position is the ordinal. The named cases in the next test
    // tie enumerators to codes, so a value inserted in the middle of the enumeration shows up
    // there.
    for (std::size_t i = 0; i < std::size(TpEventoCodigos); ++i)
        EXPECT_EQ(TpEventoToStr(static_cast<TnfeTpEvento>(i)), TpEventoCodigos[i]) << i;
    EXPECT_EQ(std::size(TpEventoNomeTable), 62u);
    testing::expectWrites(TpEventoNomeTable, TpEventoToNome);

    EXPECT_EQ(std::size(TipoAutorTable), 6u);
    expectBothWays(TipoAutorTable, TipoAutorToStr, StrToTipoAutor);
    EXPECT_EQ(std::size(IndOperacaoTable), 3u);
    expectBothWays(IndOperacaoTable, IndOperacaoToStr, StrToIndOperacao);
    EXPECT_EQ(std::size(IndicadorEmissorTable), 2u);
    testing::expectReads(IndicadorEmissorTable, StrToIndicadorEmissor);
    EXPECT_EQ(std::size(SituacaoDFeTable), 4u);
    testing::expectReads(SituacaoDFeTable, StrToSituacaoDFe);
    EXPECT_EQ(std::size(ModalCTeTable), 6u);
    testing::expectReads(ModalCTeTable, StrToModalCTe);

    EXPECT_EQ(std::size(SchemaDFeTable), 15u);
    for (const CodeEntry<TSchemaDFe> &entry : SchemaDFeTable) {
        EXPECT_EQ(StrToSchemaDFe(entry.code), entry.value) << entry.code;
        // substr(3) takes the "sch" off the table's code, so "schresNFe" goes in as
        // "resNFe_v1.00". The reader must cut the version and put the prefix back to find the row.
        EXPECT_EQ(StrToSchemaDFe(std::string(entry.code.substr(3)) + "_v1.00"), entry.value)
            << entry.code;
    }
}

TEST_F(EventCodes, CodesAndNamesByOrdinal)
{
    EXPECT_EQ(TpEventoToStr(TnfeTpEvento::teNaoMapeado), "-99999");
    EXPECT_EQ(TpEventoToStr(TnfeTpEvento::teCTeAutorizado), "000000");
    EXPECT_EQ(TpEventoToStr(TnfeTpEvento::teCCe), "110110");
    // Two values write 110112, so the code alone does not identify the value; the NF-e converter
    // reads it as teCancSubst.
    EXPECT_EQ(TpEventoToStr(TnfeTpEvento::teCancSubst), "110112");
    EXPECT_EQ(TpEventoToStr(TnfeTpEvento::teEncerramento), "110112");
    EXPECT_EQ(TpEventoToStr(TnfeTpEvento::teCancComprEntregaCTe), "610131");
    EXPECT_EQ(TpEventoToNome(TnfeTpEvento::teCancSubst), "CancelamentoPorSubstituicao");
    // This name keeps the "te" of its enumerator, while the names around it drop it.
    EXPECT_EQ(TpEventoToNome(TnfeTpEvento::teComprEntregaNFe), "teComprEntregaNFe");
    EXPECT_EQ(TpEventoToNome(TnfeTpEvento::teautorizadoServMultimodal),
              "AutorizadoServMultimodal");
    for (int o = 55; o <= 61; ++o)
        EXPECT_EQ(TpEventoToNome(static_cast<TnfeTpEvento>(o)), "") << o;
    EXPECT_EQ(TpEventoToNome(TnfeTpEvento::teComprEntrega), "");
}

TEST_F(EventCodes, TheRegistryFindsTheNFeConverterByKindInAnyCase)
{
    // The lambda fixes the document kind, which lets read() call the three-argument function as a
    // plain code reader.
    EXPECT_EQ(read([](bool &ok, std::string_view c) { return StrToTpEventoDFe(ok, c, "nfe"); },
                   "210200"),
              std::pair(TnfeTpEvento::teManifDestConfirmacao, true));
    EXPECT_EQ(read([](bool &ok, std::string_view c) { return StrToTpEventoDFe(ok, c, "NFe"); },
                   "110111"),
              std::pair(TnfeTpEvento::teCancelamento, true));
    EXPECT_EQ(read([](bool &ok, std::string_view c) { return StrToTpEventoDFe(ok, c, "NFE"); },
                   "999999"),
              std::pair(TnfeTpEvento::teNaoMapeado, false));
    // 210200 is known to the NF-e converter, so the failure comes from the kind: an unregistered
    // kind does not fall back to the NF-e. No test in this process may register "CTe" without
    // breaking this.
    EXPECT_EQ(read([](bool &ok, std::string_view c) { return StrToTpEventoDFe(ok, c, "CTe"); },
                   "210200"),
              std::pair(TnfeTpEvento::teNaoMapeado, false));
}

// Answers teCCe with ok true whatever the code, so the result of a lookup shows which converter
// ran.
TnfeTpEvento alwaysCCe(bool &ok, std::string_view)
{
    ok = true;
    return TnfeTpEvento::teCCe;
}

TEST_F(EventCodes, ASecondRegistrationOfAKindLeavesTheFirst)
{
    registerNFeEventCodes();
    RegistrarStrToTpEventoDFe(&alwaysCCe, "NFE");
    RegistrarStrToTpEventoDFe(&alwaysCCe, "nfe");
    bool ok = false;
    // alwaysCCe would give teCCe here. The manifest value proves that neither spelling of the kind
    // replaced the first converter.
    EXPECT_EQ(StrToTpEventoDFe(ok, "210200", "NFe"), TnfeTpEvento::teManifDestConfirmacao);
    EXPECT_TRUE(ok);

    // A new kind is accepted and then found in another case. The entry stays in the registry for
    // later tests, so its name must not be one they expect to be absent.
    RegistrarStrToTpEventoDFe(&alwaysCCe, "outroDFe");
    EXPECT_EQ(StrToTpEventoDFe(ok, "x", "OUTRODFE"), TnfeTpEvento::teCCe);
    EXPECT_TRUE(ok);
}

TEST_F(EventCodes, OtherEventAndDistributionCodes)
{
    EXPECT_EQ(TipoAutorToStr(TnfeTipoAutor::taFisco), "5");
    EXPECT_EQ(read(StrToTipoAutor, "4"), std::pair(TnfeTipoAutor::taEmpresaEmitente, false));
    // Codes match whole, with no zero padding. mdRodoviario is the first row given for an unknown
    // code, as the false flag shows.
    EXPECT_EQ(read(StrToModalCTe, "1"), std::pair(TpcteModal::mdRodoviario, false));
    EXPECT_EQ(read(StrToModalCTe, "06"), std::pair(TpcteModal::mdMultimodal, true));
    EXPECT_EQ(read(StrToSituacaoDFe, "4"), std::pair(TSituacaoDFe::snEncerrado, true));
    EXPECT_EQ(read(StrToIndicadorEmissor, "1"),
              std::pair(TnfeIndicadorEmissor::ieRaizCNPJDiferente, true));
}

TEST_F(EventCodes, DistributedSchemaNamesConvertOrRaise)
{
    EXPECT_EQ(StrToSchemaDFe("resNFe_v1.01"), TSchemaDFe::schresNFe);
    EXPECT_EQ(StrToSchemaDFe("procEventoNFe_v1.00"), TSchemaDFe::schprocEventoNFe);
    // A name that already has the lower-case prefix gets no second one, and the version suffix may
    // be missing.
    EXPECT_EQ(StrToSchemaDFe("schprocGTVe"), TSchemaDFe::schprocGTVe);
    EXPECT_EQ(StrToSchemaDFe("RESNFE"), TSchemaDFe::schresNFe);
    EXPECT_EQ(StrToSchemaDFe("RESNFE_v1.01"), TSchemaDFe::schresNFe);
    try {
        StrToSchemaDFe("resXYZ_v1.01");
        // FAIL() ends the test here; without it, a call that raised nothing would pass unnoticed.
        FAIL() << "no error raised";
    } catch (const ConversionError &error) {
        // The message quotes the name as it was looked up, with the prefix added and the version
        // cut, not the text passed in.
        EXPECT_STREQ(error.what(), "\"schresXYZ\" não é um valor TSchemaDFe válido.");
    }
    // A capital "SCH" is no prefix: it gets a second one.
    try {
        StrToSchemaDFe("SCHresNFe_v1.01");
        FAIL() << "no error raised";
    } catch (const ConversionError &error) {
        EXPECT_STREQ(error.what(), "\"schSCHresNFe\" não é um valor TSchemaDFe válido.");
    }
    EXPECT_THROW(StrToSchemaDFe(""), ConversionError);
}

} // namespace
} // namespace kd::nfe::codes
