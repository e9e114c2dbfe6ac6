/*
 * Checks the conversions that concern the note as a whole: web-service layouts and their schemas,
 * document models, layout versions, and the texts printed for vehicles, weapons and freight. The
 * first test drives the tables through their functions, and the others fix the cases that a table
 * does not show. Those are chains from one conversion to the next, version numbers that go by
 * ranges, and the texts given for codes in no table. The functions called here keep no state
 * between calls, so the tests can run in any order.
 */
#include "nfe/model/codes/nfecodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tablecheck.h"

namespace kd::nfe::codes {
namespace {

using testing::expectBothWays;
using testing::ordinal;
using testing::read;

TEST(NFeCodes, EveryTableConvertsEveryEntryBothWays)
{
    EXPECT_EQ(std::size(LayOutServicoTable), 17u);
    // Several layouts share one service name. The helper expects the last of them when reading, so
    // the order of those rows decides the result.
    expectBothWays(LayOutServicoTable, LayOutToServico, ServicoToLayOut);
    EXPECT_EQ(std::size(LayOutSchemaTable), 17u);
    for (std::size_t i = 0; i < std::size(LayOutSchemaTable); ++i) {
        // Row i must hold the layout with ordinal i. With 17 rows this also shows that the
        // ordinals 0 to 16 have one row each.
        EXPECT_EQ(ordinal(LayOutSchemaTable[i].key), static_cast<int>(i));
        EXPECT_EQ(LayOutToSchema(LayOutSchemaTable[i].key), LayOutSchemaTable[i].value) << i;
    }
    EXPECT_EQ(std::size(SchemaNFeTable), 31u);
    testing::expectWrites(SchemaNFeTable, SchemaNFeToStr);
    EXPECT_EQ(std::size(SchemaEventoTable), 16u);
    testing::expectWrites(SchemaEventoTable, TpEventoToSchemaEvento);

    expectBothWays(ModeloDFTable, ModeloDFToStr, StrToModeloDF);
    testing::expectReads(IndicadorNFeTable, StrToIndicadorNFe);
    testing::expectWrites(VersaoQrCodeTable, VersaoQrCodeToStr);
    expectBothWays(TipoOperacaoTable, TipoOperacaoToStr, StrToTipoOperacao);
    expectBothWays(CondicaoVeiculoTable, CondicaoVeiculoToStr, StrToCondicaoVeiculo);
    expectBothWays(TipoArmaTable, TipoArmaToStr, StrToTipoArma);
    expectBothWays(IndEscalaTable, IndEscalaToStr, StrToIndEscala);
    expectBothWays(ModalidadeFreteTable, ModalidadeFreteToStr, StrToModalidadeFrete);
    expectBothWays(AutorizacaoTable, AutorizacaoToStr, StrToAutorizacao);

    testing::expectWrites(VersaoDFTable, VersaoDFToStr);
    // The numbers are compared exactly. Going back from number to version also shows that the
    // lower limit of each range belongs to that range.
    for (const MapEntry<TnfeVersaoDF, double> &entry : VersaoDFNumeroTable) {
        EXPECT_EQ(VersaoDFToDbl(entry.key), entry.value);
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, entry.value), entry.key);
        EXPECT_TRUE(ok);
    }

    for (const auto &entry : RestricaoVeiculoTable)
        EXPECT_EQ(DescricaoRestricaoVeiculo(entry.key), entry.value);
    // The table's keys are integers but the function takes text, so the loop passes the number
    // without a leading zero.
    for (const auto &entry : CorVeiculoTable)
        EXPECT_EQ(DescricaoCorVeiculo(std::to_string(entry.key)), entry.value);
    for (const auto &entry : EspecieVeiculoTable)
        EXPECT_EQ(DescricaoEspecieVeiculo(entry.key), entry.value);
    for (const auto &entry : TipoVeiculoTable)
        EXPECT_EQ(DescricaoTipoVeiculo(entry.key), entry.value);
    for (const auto &entry : CombustivelVeiculoTable)
        EXPECT_EQ(DescricaoCombustivelVeiculo(std::to_string(entry.key)), entry.value);
    EXPECT_EQ(std::size(RestricaoVeiculoTable), 6u);
    EXPECT_EQ(std::size(CorVeiculoTable), 16u);
    EXPECT_EQ(std::size(EspecieVeiculoTable), 7u);
    EXPECT_EQ(std::size(TipoVeiculoTable), 26u);
    EXPECT_EQ(std::size(CombustivelVeiculoTable), 18u);
    testing::expectWrites(CondicaoVeiculoDescricaoTable, DescricaoCondicaoVeiculo);
    testing::expectWrites(TipoOperacaoVeiculoDescricaoTable, DescricaoTipoOperacaoVeiculo);
    testing::expectWrites(TipoArmaDescricaoTable, DescricaoTipoArma);
    // The three versions before 4.00 share one set of freight texts, and 4.00 has its own table
    // below. The lambdas fix the version so that the helper can call the function with the value
    // alone.
    for (TnfeVersaoDF versao : {TnfeVersaoDF::ve200, TnfeVersaoDF::ve300, TnfeVersaoDF::ve310})
        testing::expectWrites(ModalidadeFreteDescricaoTable, [versao](TnfeModalidadeFrete v) {
            return DescricaoModalidadeFrete(v, versao);
        });
    testing::expectWrites(ModalidadeFreteDescricao400Table, [](TnfeModalidadeFrete v) {
        return DescricaoModalidadeFrete(v, TnfeVersaoDF::ve400);
    });
}

TEST(NFeCodes, ServicesLayoutsAndSchemas)
{
    EXPECT_EQ(read(ServicoToLayOut, "nfeautorizacao"),
              std::pair(TLayOut::LayNfeAutorizacao, true));
    // LayNFeCCe writes this same name, but the name reads back as LayNFeEventoAN, the last row
    // that has it. Layout to service and back does not always return the starting layout.
    EXPECT_EQ(read(ServicoToLayOut, "RecepcaoEvento"), std::pair(TLayOut::LayNFeEventoAN, true));
    EXPECT_EQ(read(ServicoToLayOut, "Foo"), std::pair(TLayOut::LayNfeRecepcao, false));
    EXPECT_EQ(LayOutToServico(TLayOut::LayNFeCCe), "RecepcaoEvento");
    // Sending and authorising share the schema schNfe, so a schema does not tell which of the two
    // layouts it came from.
    EXPECT_EQ(LayOutToSchema(TLayOut::LayNfeRecepcao), TSchemaNFe::schNfe);
    EXPECT_EQ(LayOutToSchema(TLayOut::LayNfeAutorizacao), TSchemaNFe::schNfe);
    EXPECT_EQ(LayOutToSchema(TLayOut::LayNfeRetAutorizacao), TSchemaNFe::schretEnviNFe);
    // 99 lies beyond the 17 layouts and must give schErro.
    EXPECT_EQ(LayOutToSchema(static_cast<TLayOut>(99)), TSchemaNFe::schErro);
    EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schNfe), "Nfe");
    EXPECT_EQ(SchemaNFeToStr(TSchemaNFe::schconsReciNFe), "consReciNFe");

    // The web-service layer's chain from a service name to a schema base name.
    bool ok = false;
    // One call feeds the next: service name to layout, layout to schema, schema to its name. An
    // unknown service would still give a name, that of the first layout's schema, so callers of
    // such a chain have to look at ok.
    EXPECT_EQ(SchemaNFeToStr(LayOutToSchema(ServicoToLayOut(ok, "NfeConsultaProtocolo"))),
              "consSitNFe");

    EXPECT_EQ(TpEventoToSchemaEvento(TSchemaNFe::schEnvCCe), "e110110");
    // Two schemas lead to the same event file, e110111: the cancellation itself and the message
    // that sends it.
    EXPECT_EQ(TpEventoToSchemaEvento(TSchemaNFe::schcancNFe), "e110111");
    EXPECT_EQ(TpEventoToSchemaEvento(TSchemaNFe::schEnvEventoCancNFe), "e110111");
    EXPECT_EQ(TpEventoToSchemaEvento(TSchemaNFe::schAtorInteressadoNFe), "e110150");
    // A schema that is not an event gives an empty text, not an error.
    EXPECT_EQ(TpEventoToSchemaEvento(TSchemaNFe::schNfe), "");
}

TEST(NFeCodes, ModelsAndQrCodeVersions)
{
    EXPECT_EQ(ModeloDFToStr(TnfeModeloDF::moNFCe), "65");
    // "57" is not among the models listed here, so it reads as moNFe with ok false.
    EXPECT_EQ(read(StrToModeloDF, "57"), std::pair(TnfeModeloDF::moNFe, false));
    EXPECT_EQ(ModeloDFToPrefixo(TnfeModeloDF::moNFCe), "NFCe");
    EXPECT_EQ(ModeloDFToPrefixo(TnfeModeloDF::moNFe), "NFe");
    EXPECT_EQ(VersaoQrCodeToDbl(TnfeVersaoQrCode::veqr000), 0);
    EXPECT_EQ(VersaoQrCodeToDbl(TnfeVersaoQrCode::veqr100), 1);
    EXPECT_EQ(VersaoQrCodeToDbl(TnfeVersaoQrCode::veqr200), 2);
    EXPECT_EQ(read(StrToIndEscala, ""), std::pair(TnfeIndEscala::ieNenhum, true));
    EXPECT_EQ(read(StrToIndEscala, "s"), std::pair(TnfeIndEscala::ieRelevante, true));
    EXPECT_EQ(read(StrToTipoOperacao, "0"), std::pair(TnfeTipoOperacao::toOutros, true));
}

// A number takes the version of the range it falls in: below 3.00 gives 2.00, from 3.00 gives
// 3.00, from 3.1 gives 3.10, and from 4.00 gives 4.00. Numbers between two published versions are
// therefore accepted, with ok true.
TEST(NFeCodes, VersionNumbersGoByRanges)
{
    struct Case
    {
        double number;
        TnfeVersaoDF expected;
    };
    // There is no lower bound, so 0 and -1 give ve200. The nextafter row is the largest double
    // below 3.1; it must still give ve300, which shows that the limit is exact and has no
    // tolerance.
    const Case cases[] = {
        {0, TnfeVersaoDF::ve200},
        {1.10, TnfeVersaoDF::ve200},
        {2.00, TnfeVersaoDF::ve200},
        {2.99, TnfeVersaoDF::ve200},
        {3.00, TnfeVersaoDF::ve300},
        {3.05, TnfeVersaoDF::ve300},
        {3.1, TnfeVersaoDF::ve310},
        {3.10, TnfeVersaoDF::ve310},
        {3.99, TnfeVersaoDF::ve310},
        {4.00, TnfeVersaoDF::ve400},
        {4.01, TnfeVersaoDF::ve400},
        {-1, TnfeVersaoDF::ve200},
        {std::nextafter(3.1, 0.0), TnfeVersaoDF::ve300},
    };
    for (const Case &c : cases) {
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, c.number), c.expected) << c.number;
        EXPECT_TRUE(ok) << c.number;
    }
    // ok starts as true, so the false below must come from the function. NaN compares false with
    // any number and so fits no range; it ends in ve310 with ok false.
    bool ok = true;
    EXPECT_EQ(DblToVersaoDF(ok, std::numeric_limits<double>::quiet_NaN()), TnfeVersaoDF::ve310);
    EXPECT_FALSE(ok);
    EXPECT_EQ(VersaoDFToStr(TnfeVersaoDF::ve310), "3.10");
    EXPECT_EQ(VersaoDFToDbl(TnfeVersaoDF::ve310), 3.10);
}

TEST(NFeCodes, DanfeTextsOfUnknownCodesRepeatTheCode)
{
    // A known text has a dash after the code, as in "05-CINZA". An unknown code is repeated with
    // the text straight after it: "17" gives "17NÃO DEFINIDA".
    EXPECT_EQ(DescricaoCorVeiculo("17"), "17NÃO DEFINIDA");
    EXPECT_EQ(DescricaoCorVeiculo("XY"), "XYNÃO DEFINIDA");
    // The leading zero does not stop the match with the integer key.
    EXPECT_EQ(DescricaoCorVeiculo("05"), "05-CINZA");
    // With an empty code there is nothing to repeat, so the plain text is left.
    EXPECT_EQ(DescricaoCorVeiculo(""), "NÃO DEFINIDA");
    EXPECT_EQ(DescricaoTipoVeiculo(27), "27NÃO DEFINIDO");
    EXPECT_EQ(DescricaoRestricaoVeiculo(5), "5NÃO DEFINIDO");
    EXPECT_EQ(DescricaoRestricaoVeiculo(0), "0-NÃO HÁ");
    EXPECT_EQ(DescricaoEspecieVeiculo(8), "8NÃO DEFINIDA");
    EXPECT_EQ(DescricaoCombustivelVeiculo("19"), "19NÃO DEFINIDO");
    EXPECT_EQ(DescricaoCombustivelVeiculo("02"), "02-GASOLINA");
    EXPECT_EQ(DescricaoVINVeiculo("R"), "R-REMARCADO");
    EXPECT_EQ(DescricaoVINVeiculo("N"), "N-NORMAL");
    // This text has two exceptions: the code matches in its own case, and an unknown one is not
    // repeated.
    EXPECT_EQ(DescricaoVINVeiculo("n"), "NÃO DEFINIDA");
    // The same value, printed as 0, names the issuer up to 3.10 and the sender from 4.00, so the
    // printed text needs the version of the note.
    EXPECT_EQ(DescricaoModalidadeFrete(TnfeModalidadeFrete::mfContaEmitente, TnfeVersaoDF::ve310),
              "0 - EMITENTE");
    EXPECT_EQ(DescricaoModalidadeFrete(TnfeModalidadeFrete::mfContaEmitente, TnfeVersaoDF::ve400),
              "0 - REMETENTE");
    EXPECT_EQ(DescricaoTipoOperacaoVeiculo(TnfeTipoOperacao::toFaturamentoDireto),
              "2-FAT. DIRETO CONS. FINAL");
    // An enumeration value in no row has no code text to repeat and gives an empty string.
    EXPECT_EQ(DescricaoCondicaoVeiculo(static_cast<TnfeCondicaoVeiculo>(7)), "");
}

} // namespace
} // namespace kd::nfe::codes
