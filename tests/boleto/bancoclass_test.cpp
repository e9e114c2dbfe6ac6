/*
 * Checks the pieces from which remittance records are made: the code and value texts of the base
 * bank class, the CNAB 240 headers, single fields of Bradesco's 400 and 240 records, and the final
 * conversion of entries to bytes. The two larger tests are tables whose lambdas set up a boleto
 * and title. Each case gets a new pair, so a layout or setting changed by one case does not reach
 * the next.
 */
#include "cenario.h"

#include "boleto/textoremessa.h"
#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

#include <gtest/gtest.h>

#include <functional>

namespace kd::boleto {
namespace {

using testing::agoraFixo;

// The code operations every bank's records are built from, on the plain layout.
TEST(BancoClassTest, CodeOperationsOfTheBaseLayout)
{
    struct Caso
    {
        const char *nome;
        // Sets what the case needs and returns the text to compare; the loop below supplies an
        // otherwise untouched boleto and title.
        std::function<QString(TFisBoleto &, TFisTitulo &)> calcular;
        const char *esperado;
    };
    const QDate venc(2022, 5, 19);
    const std::vector<Caso> casos = {
        {"SpeciesLowerCase400",
         [](auto &, auto &t) {
             t.EspecieDoc = QStringLiteral("dm");
             return t.FisBoleto().Banco().BancoClass().CodigoEspecieDoc(t);
         },
         "01"},
        {"UnknownSpecies400Stays",
         [](auto &, auto &t) {
             // In the 400 layout an unknown species goes out as typed, while the 240 layout
             // replaces it with 99.
             t.EspecieDoc = QStringLiteral("XY");
             return t.FisBoleto().Banco().BancoClass().CodigoEspecieDoc(t);
         },
         "XY"},
        {"UnknownSpecies240",
         [](auto &b, auto &t) {
             b.LayoutRemessa = TFisLayoutRemessa::c240;
             t.EspecieDoc = QStringLiteral("XY");
             return b.Banco().BancoClass().CodigoEspecieDoc(t);
         },
         "99"},
        {"LastSpecies240",
         [](auto &b, auto &t) {
             b.LayoutRemessa = TFisLayoutRemessa::c240;
             t.EspecieDoc = QStringLiteral("cpr");
             return b.Banco().BancoClass().CodigoEspecieDoc(t);
         },
         "25"},
        {"InterestTwoPlaces",
         [](auto &b, auto &t) {
             // The amount is written without a decimal separator: 1.5 with two places becomes 150,
             // filled with zeros to the width asked for. With three places, as in the next case,
             // it becomes 1500.
             t.ValorMoraJuros = 1.5;
             return b.Banco().BancoClass().FormatarValorMoraJuros(15, t);
         },
         "000000000000150"},
        {"InterestThreePlaces",
         [](auto &b, auto &t) {
             t.ValorMoraJuros = 1.5;
             b.Banco().setCasasDecimaisMoraJuros(3);
             return b.Banco().BancoClass().FormatarValorMoraJuros(6, t);
         },
         "001500"},
        {"InterestHalfToEven",
         [](auto &b, auto &t) {
             t.ValorMoraJuros = 0.0125;
             return b.Banco().BancoClass().FormatarValorMoraJuros(3, t);
         },
         "001"},
        {"InterestWithoutDate",
         [](auto &b, auto &t) {
             // Interest without a date fills the field with zeros in the width of the date format.
             t.ValorMoraJuros = 1;
             return b.Banco().BancoClass().TextoDataMoraJuros(t, QStringLiteral("ddmmyyyy"));
         },
         "00000000"},
        {"FineDateIsTheDayAfterDue",
         [&](auto &b, auto &t) {
             // No fine date is given, so it is derived from the due date: 19 May 2022 gives 20
             // May.
             t.setVencimento(venc);
             t.PercentualMulta = 2;
             return b.Banco().BancoClass().TextoDataMulta(t, QStringLiteral("ddmmyyyy"));
         },
         "20052022"},
        {"MoraCodeMonthlyRate",
         [](auto &b, auto &t) {
             t.ValorMoraJuros = 1;
             t.CodigoMoraJuros = TFisCodigoJuros::cjTaxaMensal;
             return b.Banco().BancoClass().TextoCodigoMora(t);
         },
         "2"},
        {"MoraCodeNone",
         [](auto &b, auto &t) { return b.Banco().BancoClass().TextoCodigoMora(t); }, "3"},
        {"ProtestInstructions",
         [&](auto &b, auto &t) {
             // The result is two pairs of digits: 06 for the protest, then the 5 days as 05.
             t.DiasDeProtesto = 5;
             t.setVencimento(venc);
             return b.Banco().BancoClass().MontarInstrucoes400(t);
         },
         "0605"},
        {"WriteOffInstructions",
         [&](auto &b, auto &t) {
             // Here the second instruction supplies the first pair, 3 becoming 03, and the second
             // pair holds the 10 days between due date and write-off.
             t.setVencimento(venc);
             t.Instrucao2 = QStringLiteral("3");
             t.DataBaixa = venc.addDays(10);
             return b.Banco().BancoClass().MontarInstrucoes400(t);
         },
         "0310"},
        {"PlainInstructions",
         [](auto &b, auto &t) {
             // With neither protest nor write-off, both instructions are fitted to two characters:
             // " 1" is trimmed and padded to 01, and "123" is cut to 12.
             t.Instrucao1 = QStringLiteral(" 1");
             t.Instrucao2 = QStringLiteral("123");
             return b.Banco().BancoClass().MontarInstrucoes400(t);
         },
         "0112"},
        {"OtherPayerByCnpj",
         [](auto &b, auto &t) {
             // When the person type does not settle it, the document does: a CNPJ gives 02, a CPF
             // gives 01, and no document gives 99.
             t.Sacado.Pessoa = TFisPessoa::pOutras;
             t.Sacado.CNPJCPF = QStringLiteral("11.222.333/0001-81");
             return b.Banco().BancoClass().CodigoTipoSacado(t);
         },
         "02"},
        {"OtherPayerByCpf",
         [](auto &b, auto &t) {
             t.Sacado.Pessoa = TFisPessoa::pNenhum;
             t.Sacado.CNPJCPF = QStringLiteral("12345678909");
             return b.Banco().BancoClass().CodigoTipoSacado(t);
         },
         "01"},
        {"OtherPayerWithoutDocument",
         [](auto &b, auto &t) {
             t.Sacado.Pessoa = TFisPessoa::pOutras;
             return b.Banco().BancoClass().CodigoTipoSacado(t);
         },
         "99"},
        {"OutrasBeneficiaryIsACompany",
         [](auto &b, auto &) {
             b.Cedente().TipoInscricao = TFisPessoa::pOutras;
             return b.Banco().BancoClass().CodigoTipoInscricao();
         },
         "2"},
        {"BankNumbersTheTitles",
         [](auto &b, auto &t) {
             // The bank assigns the number in this mode, so the 7 set here is ignored and number
             // and digit together come out as eleven zeros.
             b.Cedente().ResponEmissao = TFisResponEmissao::tbBancoEmite;
             t.setNossoNumero(QStringLiteral("7"));
             auto [n, d] = b.Banco().BancoClass().MontarNossoNumeroEDV(t);
             return n + d;
         },
         "00000000000"},
    };
    for (const Caso &c : casos) {
        // Names the case in a failure, since the cases share one assertion.
        SCOPED_TRACE(c.nome);
        TFisBoleto boleto(agoraFixo);
        TFisTitulo &t = boleto.CriarTituloNaLista();
        EXPECT_EQ(c.calcular(boleto, t), QString::fromLatin1(c.esperado));
    }
}

TEST(BancoClassTest, Cnab240HeadersTakeTheJointDigitFromATwoCharacterAccountDigit)
{
    TFisBoleto boleto(agoraFixo);
    testing::prepararBradesco(boleto);
    // The second character is taken as the joint digit of agency and account. It is stored back
    // into the beneficiary, and in the first record it follows the account digit, giving "12" at
    // index 70.
    boleto.Cedente().ContaDigito = QStringLiteral("12");
    // Longer than the 30 places of the name field, so both records must cut it. The accented
    // letter counts as one character.
    boleto.Cedente().Nome = QStringLiteral("Uma razão social de trinta e cinco");
    const QStringList linhas = boleto.Banco().GerarRegistroHeader240(7).split(
        QStringLiteral("\r\n"));
    // Fatal on purpose, because the lines are indexed below.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(boleto.Cedente().DigitoVerificadorAgenciaConta, u"2");
    EXPECT_EQ(linhas[0].mid(70, 2), u"12");
    EXPECT_EQ(linhas[0].mid(72, 30), u"Uma razão social de trinta e c");
    EXPECT_EQ(linhas[1].mid(73, 30), u"Uma razão social de trinta e c");
    // The 7 passed to the generator appears in the second record, padded to eight digits.
    EXPECT_EQ(linhas[1].mid(183, 8), u"00000007");
}

// Bradesco's records field by field, where the goldens do not reach.
TEST(BradescoTest, DetailFieldsOfBothLayouts)
{
    struct Caso
    {
        const char *nome;
        TFisLayoutRemessa layout;
        std::function<void(TFisBoleto &, TFisTitulo &)> preparar;
        int linha; // 0-based record of the title's entry
        // First and last position of the field, counted from 1 and both included, as record
        // layouts are written. The loop converts them: 109 to 110 becomes mid(108, 2).
        int de;
        int ate;
        const char *esperado;
    };
    using L = TFisLayoutRemessa;
    const std::vector<Caso> casos = {
        {"BankIssuesButNumberAssigned", L::c400,
         [](auto &b, auto &) { b.Cedente().ResponEmissao = TFisResponEmissao::tbBancoEmite; }, 0,
         71, 82, "00000000002P"},
        {"FixedFineAsPercentage", L::c400,
         [](auto &, auto &t) {
             // A fixed fine is converted to a percentage of the amount: 5 out of 250 is 2 percent,
             // written as 0200 after the leading 2.
             t.setValorDocumento(250.0);
             t.PercentualMulta = 5;
             t.MultaValorFixo = true;
         },
         0, 66, 70, "20200"},
        {"NoFine", L::c400, [](auto &, auto &t) { t.PercentualMulta = 0; }, 0, 66, 70, "00000"},
        {"WriteOff400", L::c400,
         [](auto &, auto &t) { t.OcorrenciaOriginal.Tipo = TFisTipoOcorrencia::toRemessaBaixar; },
         0, 109, 110, "02"},
        {"CancelProtest400", L::c400,
         [](auto &, auto &t) {
             t.OcorrenciaOriginal.Tipo = TFisTipoOcorrencia::toRemessaCancelarInstrucaoProtesto;
         },
         0, 109, 110, "19"},
        {"CancelProtest240", L::c240,
         [](auto &, auto &t) {
             // The same occurrence has a different code in each layout: 11 here, 19 in the 400
             // records.
             t.OcorrenciaOriginal.Tipo = TFisTipoOcorrencia::toRemessaCancelarInstrucaoProtesto;
         },
         0, 16, 17, "11"},
        {"WriteOffInTenDays", L::c240,
         [](auto &, auto &t) { t.DataBaixa = t.Vencimento().addDays(10); }, 0, 224, 227, "1010"},
        {"NoWriteOff", L::c240, [](auto &, auto &) {}, 0, 224, 227, "2000"},
        {"EmptyCep", L::c240, [](auto &, auto &t) { t.Sacado.CEP.clear(); }, 1, 129, 136,
         "00000   "},
        {"DiscountBefore2000", L::c400,
         [](auto &, auto &t) {
             // The discount has a value, but its date before 2000 is written as zeros.
             t.ValorDesconto = 1;
             t.DataDesconto = QDate(1999, 12, 31);
         },
         0, 174, 179, "000000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFisBoleto boleto(agoraFixo);
        testing::prepararBradesco(boleto);
        boleto.LayoutRemessa = c.layout;
        TFisTitulo &t = testing::tituloPessoa(boleto);
        // Runs after the title is filled in, so the case overrides the common data and not the
        // reverse.
        c.preparar(boleto, t);
        QStringList linhas;
        // The two layouts deliver differently: 400 appends to the list it is given, 240 returns
        // its records in one string joined by line breaks.
        if (c.layout == L::c400)
            boleto.Banco().GerarRegistroTransacao400(t, linhas);
        else
            linhas = boleto.Banco().GerarRegistroTransacao240(t).split(QStringLiteral("\r\n"));
        // Guards the index below. A failure here ends the whole test, so later cases do not run,
        // whereas a failed EXPECT lets them go on.
        ASSERT_GT(linhas.size(), c.linha);
        EXPECT_EQ(linhas[c.linha].mid(c.de - 1, c.ate - c.de + 1),
                  QString::fromLatin1(c.esperado));
    }
}

TEST(BradescoTest, ANegativeAmountIsRefusedNotWrittenWithASign)
{
    TFisBoleto boleto(agoraFixo);
    testing::prepararBradesco(boleto);
    TFisTitulo &t = testing::tituloPessoa(boleto);
    t.ValorAbatimento = -1;
    QStringList linhas;
    EXPECT_THROW(boleto.Banco().GerarRegistroTransacao400(t, linhas), kd::Error);
    // The list must stay empty too, so that a refused title leaves no partial record behind.
    EXPECT_TRUE(linhas.isEmpty());
}

} // namespace
} // namespace kd::boleto

namespace kd::boleto {
namespace {

// Entries are split at their line breaks before the width is measured, so the ten-character entry
// passes as two lines of four. Letters go out in capitals without accents, º as O and a tab as a
// blank, and the last line also ends with a line break. A line of three is refused, not padded.
TEST(TextoRemessaTest, EntriesSplitIntoLinesOfTheirWidthOrAreRefused)
{
    const QString a(4, u'a');
    const QString b(4, u'b');
    EXPECT_EQ(bytesRemessa({a + QStringLiteral("\r\n") + b, QStringLiteral("çº\tx")}, 4),
              QByteArray("AAAA\r\nBBBB\r\nCO X\r\n"));
    EXPECT_THROW(bytesRemessa({a, QStringLiteral("abc")}, 4), kd::Error);
}

} // namespace
} // namespace kd::boleto
