/*
 * Pins down how the document tree behaves as a value: what a new tree contains, how its lists grow
 * and shrink, and that copies are deep and compare equal. The copy and equality tests start from
 * filledTree(), which runs the Filler over a whole TNFe, then change one side and look at the
 * other. The remaining tests build small pieces by hand to check defaults, version text, the
 * signature's Assign, fuel captions and the fuel group.
 */
#include "nfe/model/document/tnfe.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>
#include <type_traits>

#include "treefiller.h"

namespace kd::nfe::document {
namespace {

using namespace kd::nfe::codes;

// Each call starts a fresh Filler, and two calls must give equal trees. The copy test asserts this
// first and then uses a second tree as its untouched reference.
TNFe filledTree()
{
    TNFe tree;
    testing::Filler().fill(tree);
    return tree;
}

TEST(DocumentTree, ANewTreeHasItsDefaults)
{
    const TNFe nfe;
    EXPECT_EQ(nfe.infNFe.Versao(), 2.00);
    EXPECT_EQ(nfe.infNFe.VersaoStr(), "versao=\"2.00\"");
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
    EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
    // The country defaults belong to the issuer's and recipient's addresses alone. Pickup and
    // delivery places have the same fields but start with an empty name and code 0.
    EXPECT_EQ(nfe.Retirada.xPais, "");
    EXPECT_EQ(nfe.Entrega.cPais, 0);
    EXPECT_EQ(nfe.Emit.CRT, TnfeCRT::crtRegimeNormal);
    EXPECT_EQ(nfe.Ide.tpAmb, TnfeTipoAmbiente::taProducao);
    EXPECT_EQ(nfe.Ide.indPag, TnfeIndicadorPagamento::ipVista);
    EXPECT_EQ(nfe.Ide.indIntermed, TindIntermed::iiSemOperacao);
    EXPECT_TRUE(nfe.Ide.dEmi.isNull());
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, TnfeRegTribISSQN::RTISSMicroempresaMunicipal);
    EXPECT_EQ(nfe.Transp.modFrete, TnfeModalidadeFrete::mfContaEmitente);
    EXPECT_EQ(nfe.Total, TTotal());
    EXPECT_TRUE(nfe.Det.Empty());
    EXPECT_TRUE(nfe.pag.Empty());
    EXPECT_EQ(nfe.pag.vTroco, 0);
    EXPECT_EQ(nfe.signature, TSignature());
    EXPECT_EQ(nfe.procNFe.cStat, 0);
}

TEST(DocumentTree, ANewItemHasEveryGroupEmptyAndItsDefaults)
{
    TNFe nfe;
    TDetCollectionItem &item = nfe.Det.New();
    EXPECT_EQ(item.Prod.indEscala, TnfeIndEscala::ieNenhum);
    EXPECT_EQ(item.Prod.IndTot, TnfeIndicadorTotal::itSomaTotalNFe);
    EXPECT_TRUE(item.Prod.DI.Empty());
    EXPECT_EQ(item.Prod.veicProd, TveicProd());
    EXPECT_EQ(item.Prod.comb, TComb());
    EXPECT_EQ(item.Imposto.ICMS.CST, TnfeCSTIcms::cst00);
    EXPECT_EQ(item.Imposto.ICMS.CSOSN, TnfeCSOSNIcms::csosnVazio);
    EXPECT_EQ(item.Imposto.PIS.CST, TnfeCstPis::pis01);
    EXPECT_EQ(item.Imposto.ISSQN.indISSRet, TnfeindISSRet::iirSim);
    EXPECT_EQ(item.Imposto.ISSQN.indIncentivo, TnfeindIncentivo::iiSim);

    TpagCollectionItem &pagamento = nfe.pag.New();
    // The same enum starts at ipVista in Ide but at ipNenhum in a payment, so the default is set
    // by the owning type and not by the enum.
    EXPECT_EQ(pagamento.indPag, TnfeIndicadorPagamento::ipNenhum);
    EXPECT_EQ(pagamento.tBand, TnfeBandeiraCartao::bcSemBandeira);
    EXPECT_EQ(BandeiraCartaoToStr(pagamento.tBand), "");
    EXPECT_EQ(pagamento.tPag, TnfeFormaPagamento::fpDinheiro);
    EXPECT_EQ(pagamento.tpIntegra, TtpIntegra::tiNaoInformado);

    TNFrefCollectionItem &ref = nfe.Ide.NFref.New();
    EXPECT_EQ(ref.RefNF, TRefNF());
    EXPECT_EQ(ref.RefECF.modelo, TnfeECFModRef::ECFModRefVazio);
    EXPECT_TRUE(nfe.Transp.Vol.New().Lacres.Empty());
    EXPECT_EQ(nfe.InfAdic.procRef.New().indProc, TnfeIndicadorProcesso::ipSEFAZ);
}

TEST(DocumentTree, VersionTextUsesAPointUnderAnyLocale)
{
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale owns the facet and deletes it, so there is no delete here. A locale built
    // from a loose facet has no name, and making it global leaves the C locale as it was; hence
    // the separate setlocale call below.
    const std::locale previous = std::locale::global(std::locale(std::locale(), new Comma));
    // Where the machine has a Brazilian locale, the C functions see a comma too.
    const char *cLocale = std::setlocale(LC_NUMERIC, "pt_BR.UTF-8");

    TInfNFe inf;
    inf.setVersao(3.1);
    EXPECT_EQ(inf.VersaoStr(), "versao=\"3.10\"");
    inf.setVersao(4);
    EXPECT_EQ(inf.VersaoStr(), "versao=\"4.00\"");
    // A negative version is not stored: it brings back 2.00, even though 4 was set just before.
    inf.setVersao(-1);
    EXPECT_EQ(inf.Versao(), 2.00);
    EXPECT_EQ(inf.VersaoStr(), "versao=\"2.00\"");

    // A null result means setlocale changed nothing, so there is nothing to undo. Both settings
    // are process-wide and would leak into later tests; the checks above use EXPECT, not ASSERT,
    // so a mismatch still reaches these lines.
    if (cLocale)
        std::setlocale(LC_NUMERIC, "C");
    std::locale::global(previous);
}

TEST(DocumentTree, NewAndAddBothAppendAndTheirReferencesStayValid)
{
    TNFe nfe;
    TDetCollectionItem &first = nfe.Det.New();
    first.Prod.cProd = "A";
    TDetCollectionItem &second = nfe.Det.Add();
    second.Prod.cProd = "B";
    // A hundred more appends make the list grow well past its first size. Storage that moved its
    // elements would leave first dangling, and the address comparison below would fail.
    for (int i = 0; i < 100; ++i)
        nfe.Det.New();
    EXPECT_EQ(nfe.Det.Count(), 102u);
    EXPECT_EQ(&first, &nfe.Det[0]);
    EXPECT_EQ(first.Prod.cProd, "A");
    EXPECT_EQ(nfe.Det.Items(1).Prod.cProd, "B");

    TDetCollectionItem replacement;
    replacement.Prod.cProd = "C";
    nfe.Det.SetItems(0, replacement);
    EXPECT_EQ(nfe.Det[0].Prod.cProd, "C");
    nfe.Det.Delete(1);
    EXPECT_EQ(nfe.Det.Count(), 101u);
    // Deleting index 1 removes "B" and closes the gap, so index 1 now holds the first of the
    // hundred blank items.
    EXPECT_EQ(nfe.Det[1].Prod.cProd, "");
    // With 101 items the last valid index is 100, so 101 is the nearest index that must throw.
    EXPECT_THROW(nfe.Det.Items(101), std::out_of_range);
    EXPECT_THROW(nfe.Det.Delete(101), std::out_of_range);
    int count = 0;
    for (const TDetCollectionItem &item : nfe.Det)
        count += item.Prod.cProd.empty() ? 1 : 0;
    // Of the 101 items left, only the "C" at index 0 has a code.
    EXPECT_EQ(count, 100);
    nfe.Det.Clear();
    EXPECT_TRUE(nfe.Det.Empty());
}

TEST(DocumentTree, ACopySharesNothingWithItsSource)
{
    // The source lives on the heap so that it can be destroyed before the copies are compared for
    // the last time.
    auto source = std::make_unique<TNFe>(filledTree());
    const TNFe expected = filledTree();
    ASSERT_EQ(*source, expected);
    // Guards the test itself: if the Filler wrote nothing, every comparison below would pass on
    // empty trees.
    ASSERT_NE(expected, TNFe());

    TNFe copy;
    copy.Assign(*source);
    TNFe constructed(*source);
    EXPECT_EQ(copy, expected);
    EXPECT_NE(&copy.Det[0].Prod.DI[0].adi[0], &source->Det[0].Prod.DI[0].adi[0]);

    // Change, clear and finally destroy the source.
    source->Det[0].Prod.DI[0].adi[1].nDraw = "mudou";
    source->Det[1].Imposto.ICMS.vBC = 1;
    source->Transp.Vol[0].Lacres.Clear();
    source->pag.vTroco = 0;
    source->pag.Clear();
    source->InfAdic.obsCont[1].xTexto.clear();
    source->cana.deduc.Delete(0);
    source->Emit.EnderEmit.xPais = "ARGENTINA";
    source->signature.Clear();
    source->Det.Clear();
    // Compared once while the source still exists, to catch shared elements, and again after
    // reset(), to catch references into memory that is gone.
    EXPECT_EQ(copy, expected);
    source.reset();
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(constructed, expected);

    EXPECT_EQ(copy.Det.Count(), 2u);
    EXPECT_EQ(copy.Det[1].Prod.DI[1].adi.Count(), 2u);
    EXPECT_EQ(copy.Transp.Vol[1].Lacres.Count(), 2u);
    EXPECT_EQ(copy.pag.Count(), 2u);
    EXPECT_EQ(copy.infNFe.Versao(), 4.0);
}

TEST(DocumentTree, EqualityLooksIntoTheDeepestList)
{
    const TNFe expected = filledTree();
    TNFe copy = expected;
    copy.Det[1].Prod.DI[1].adi[1].nDraw += "x";
    EXPECT_NE(copy, expected);
    // Restoring the copy before each change leaves one difference at a time, so no inequality can
    // be owed to an earlier edit.
    copy = expected;
    // The added element is blank, so only the length of the list differs.
    copy.Transp.Vol[1].Lacres.New();
    EXPECT_NE(copy, expected);
    copy = expected;
    copy.pag.vTroco += 1;
    EXPECT_NE(copy, expected);
}

TEST(DocumentTree, SettingAListCopiesTheGivenElementsAndLeavesTheGivenListAlone)
{
    TNFe nfe;
    nfe.autXML.New().CNPJCPF = "old";
    TautXMLCollection given;
    given.New().CNPJCPF = "1";
    given.New().CNPJCPF = "2";
    nfe.autXML = given;
    given[0].CNPJCPF = "9";
    ASSERT_EQ(nfe.autXML.Count(), 2u);
    EXPECT_EQ(nfe.autXML[0].CNPJCPF, "1");
    EXPECT_EQ(nfe.autXML[1].CNPJCPF, "2");
    EXPECT_EQ(given.Count(), 2u);
    EXPECT_EQ(given[0].CNPJCPF, "9");
}

TEST(DocumentTree, ANeverSetVersionCopiesAs200)
{
    TNFe source;
    TNFe copy;
    // Starting from 4 shows that Assign overwrites the target with the source's default rather
    // than skipping a version nobody set.
    copy.infNFe.setVersao(4);
    copy.Assign(source);
    EXPECT_EQ(copy.infNFe.Versao(), 2.00);
    EXPECT_EQ(copy.infNFe.VersaoStr(), "versao=\"2.00\"");
}

TEST(DocumentTree, PaymentListsCopyTheChangeAndNewPayments)
{
    TpagCollection pag;
    pag.vTroco = 5;
    TpagCollection copy;
    // The target begins with one payment, so assigning an empty list has to remove it and still
    // carry vTroco across.
    copy.New();
    copy.Assign(pag);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.vTroco, 5);

    TpagCollectionItem &first = pag.New();
    first.tPag = TnfeFormaPagamento::fpCartaoCredito;
    first.tBand = TnfeBandeiraCartao::bcElo;
    pag.New();
    copy.Assign(pag);
    ASSERT_EQ(copy.Count(), 2u);
    EXPECT_EQ(copy[0].tBand, TnfeBandeiraCartao::bcElo);
    EXPECT_EQ(copy[1].tBand, TnfeBandeiraCartao::bcSemBandeira);
    EXPECT_EQ(copy[1].indPag, TnfeIndicadorPagamento::ipNenhum);
    first.tBand = TnfeBandeiraCartao::bcVisa;
    EXPECT_EQ(copy[0].tBand, TnfeBandeiraCartao::bcElo);
}

// Asks whether the Assign call compiles, which lets the test state that a mismatched call is
// rejected instead of breaking the build.
template<typename Target, typename Source>
concept Assigns = requires(Target target, const Source &source)
{
    target.Assign(source);
};

TEST(DocumentTree, TheSignatureTakesOnlyASignature)
{
    static_assert(Assigns<TSignature, TSignature>);
    static_assert(!Assigns<TSignature, TProcNFe>);
    static_assert(!Assigns<TSignature, TinfNFeSupl>);
    // Both types derive from TEndereco, yet a common base must not be enough to assign one to the
    // other.
    static_assert(!Assigns<TenderEmit, TenderDest>);

    TSignature signature;
    signature.URI = "#NFe1";
    signature.DigestValue = "d";
    signature.SignatureValue = "s";
    signature.X509Certificate = "c";
    TSignature copy;
    copy.Assign(signature);
    EXPECT_EQ(copy, signature);
    signature.Clear();
    EXPECT_EQ(signature, TSignature());
    EXPECT_EQ(copy.X509Certificate, "c");
}

TEST(DocumentTree, FuelCaptionOfAVehicle)
{
    struct Case
    {
        const char *tpComb;
        const char *caption;
    };
    // Codes match by number, so "2" and "02" share a caption. Anything outside the table, such as
    // 19, 0, "XX" or an empty string, comes back unchanged.
    const Case cases[] = {
        {"2", "02 - GASOLINA"}, {"02", "02 - GASOLINA"},
        {"1", "01 - ALCOOL"},   {"18", "18 - GASOLINA/ELETRICO"},
        {"19", "19"},           {"0", "0"},
        {"XX", "XX"},           {"", ""},
    };
    for (const Case &c : cases) {
        TveicProd veiculo;
        veiculo.tpComb = c.tpComb;
        EXPECT_EQ(veiculo.CombDescricao(), c.caption) << c.tpComb;
    }
    EXPECT_EQ(std::size(CombDescricaoTable), 18u);
    for (const auto &entry : CombDescricaoTable) {
        TveicProd veiculo;
        // to_string writes no leading zero, so keys below 10 are looked up here in their one-digit
        // form.
        veiculo.tpComb = std::to_string(entry.key);
        EXPECT_EQ(veiculo.CombDescricao(), entry.value);
    }
}

TEST(DocumentTree, CopyingAFuelGroupCopiesTheGasShares)
{
    TComb comb;
    // The shares all differ, so a copy that mixed up two of them would not compare equal.
    comb.pGLP = 10.5;
    comb.pGNn = 20.25;
    comb.pGNi = 30.125;
    comb.vPart = 1.0001;
    comb.encerrante.vEncFin = 99;
    TComb copy;
    copy.Assign(comb);
    EXPECT_EQ(copy, comb);
    EXPECT_EQ(copy.pGNi, 30.125);
    // 1.0001 is held as 10001 units, that is, in ten-thousandths.
    EXPECT_EQ(copy.vPart.units(), 10001);
}

} // namespace
} // namespace kd::nfe::document
