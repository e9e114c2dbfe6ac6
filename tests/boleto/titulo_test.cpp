/*
 * Checks how titles, the beneficiary and the bank object normalise, refuse or derive their values,
 * without generating a remittance. One table-driven test sends text through five setters and
 * compares either the stored form or the refusal message. Separate tests cover rounding, protest
 * dates, defaults taken at creation and what selecting a bank replaces. Each builds its own
 * TFisBoleto on the agoraFixo clock, so no state passes between them and dates don't depend on the
 * day of the run.
 */
#include "cenario.h"

#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

#include <gtest/gtest.h>

namespace kd::boleto {
namespace {

using testing::agoraFixo;

// Selects the setter and the matching getter in SetterTest. A new value needs a branch in both
// lambdas there.
enum class Campo { NossoNumero, Carteira, Conta, CodigoMora, CNPJCPF };

// One row of the table. When erro is filled the row expects a refusal and guardado is not looked
// at, because the test compares with the value read beforehand.
struct CasoSetter
{
    const char *nome;
    Campo campo;
    // False leaves the bank undefined, with a carteira size of 0.
    bool bradesco;
    QString entrada;
    QString guardado; // what the property holds afterwards
    QString erro;     // the refusal, empty when accepted
    TFisPessoa inscricao = TFisPessoa::pJuridica;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name when a
// row fails, instead of a dump of the struct's bytes.
void PrintTo(const CasoSetter &c, std::ostream *os)
{
    *os << c.nome;
}

class SetterTest : public ::testing::TestWithParam<CasoSetter>
{};

TEST_P(SetterTest, StoresTheBanksFormOrRefusesKeepingTheOldValue)
{
    const CasoSetter &c = GetParam();
    TFisBoleto boleto(agoraFixo);
    if (c.bradesco)
        boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBradesco);
    // Comes after the bank choice because selecting a bank can replace the object that holds this
    // text. The mora rows rely on it: "0" and "01" occur in "01", "2" does not.
    boleto.Banco().BancoClass().CodigosMoraAceitos = QStringLiteral("01");
    TFisTitulo &t = boleto.CriarTituloNaLista();
    TFisCedente &cedente = boleto.Cedente();
    // Has to be set before the document: 12345678909 is refused for a company but accepted and
    // formatted as a CPF for a person.
    cedente.TipoInscricao = c.inscricao;

    auto atribuir = [&] {
        switch (c.campo) {
        case Campo::NossoNumero:
            t.setNossoNumero(c.entrada);
            break;
        case Campo::Carteira:
            t.setCarteira(c.entrada);
            break;
        case Campo::Conta:
            cedente.setConta(c.entrada);
            break;
        case Campo::CodigoMora:
            t.setCodigoMora(c.entrada);
            break;
        case Campo::CNPJCPF:
            cedente.setCNPJCPF(c.entrada);
            break;
        }
    };
    auto lido = [&] {
        switch (c.campo) {
        case Campo::NossoNumero:
            return t.NossoNumero();
        case Campo::Carteira:
            return t.Carteira();
        case Campo::Conta:
            return cedente.Conta();
        case Campo::CodigoMora:
            return t.CodigoMora();
        case Campo::CNPJCPF:
            return cedente.CNPJCPF();
        }
        // Not reached with the enumerators above, but it gives the lambda a return on the path
        // after the switch.
        return QString();
    };
    // Read before the setter runs, so that a refusal can be shown to leave the property as it was.
    const QString antes = lido();
    if (c.erro.isEmpty()) {
        atribuir();
        EXPECT_EQ(lido(), c.guardado);
    } else {
        try {
            atribuir();
            // FAIL() returns from the test, so a value accepted by mistake is reported once,
            // without the comparison below.
            FAIL() << "accepted " << c.entrada.toStdString();
        } catch (const kd::Error &e) {
            EXPECT_EQ(e.text(), c.erro);
        }
        EXPECT_EQ(lido(), antes);
    }
}

// The 11 is Bradesco's own-number length, so a change to that length also changes this text.
const QString kTamanhoNossoNumero = QStringLiteral("Tamanho Máximo do Nosso Número é: 11");
const QString kMora = QStringLiteral(
    "Código de Mora/Juros informado não é permitido para este banco!");

// Rows list name, setter, whether Bradesco is selected, input, stored text and refusal; the kind
// of person is optional and defaults to a company. The last argument turns the name into the
// test's name, so it must be unique and made of letters and digits. Padding follows the bank's
// sizes: own number "12.345-6" loses its punctuation and becomes "00000123456", carteira "0009"
// drops its zeros and is filled again to "09", while "0" and "1A" stay as typed.
INSTANTIATE_TEST_SUITE_P(
    Boleto, SetterTest,
    ::testing::Values(
        CasoSetter{"OwnNumberFilled", Campo::NossoNumero, true, "123", "00000000123", ""},
        CasoSetter{"OwnNumberDigitsOnly", Campo::NossoNumero, true, "12.345-6", "00000123456", ""},
        CasoSetter{"OwnNumberEmpty", Campo::NossoNumero, true, "", "00000000000", ""},
        CasoSetter{"OwnNumberTooLong", Campo::NossoNumero, true, "123456789012", "",
                   kTamanhoNossoNumero},
        CasoSetter{"CarteiraFilled", Campo::Carteira, true, "9", "09", ""},
        CasoSetter{"CarteiraZeroStays", Campo::Carteira, true, "0", "0", ""},
        CasoSetter{"CarteiraLettersStay", Campo::Carteira, true, "1A", "1A", ""},
        CasoSetter{"CarteiraNoBankEmpty", Campo::Carteira, false, "18", "", ""},
        CasoSetter{"CarteiraLeadingZerosGo", Campo::Carteira, true, "0009", "09", ""},
        CasoSetter{"CarteiraTooLong", Campo::Carteira, true, "123", "",
                   "Carteira excede 2 dígitos: 123"},
        CasoSetter{"ContaTooLong", Campo::Conta, true, "123456789", "",
                   "Conta excede 7 dígitos: 123456789"},
        CasoSetter{"ContaLeadingZerosGo", Campo::Conta, true, "0001234567", "1234567", ""},
        CasoSetter{"ContaTextStays", Campo::Conta, true, "12-3", "12-3", ""},
        CasoSetter{"MoraZeroInCodes", Campo::CodigoMora, false, "0", "0", ""},
        CasoSetter{"MoraWholeCodes", Campo::CodigoMora, false, "01", "01", ""},
        CasoSetter{"MoraNotAccepted", Campo::CodigoMora, false, "2", "", kMora},
        CasoSetter{"DocumentEmpty", Campo::CNPJCPF, false, "./-", "", ""},
        CasoSetter{"CpfForACompany", Campo::CNPJCPF, false, "12345678909", "",
                   "CNPJ deve ter 14 dígitos. (Apenas números)"},
        CasoSetter{"CnpjReformatted", Campo::CNPJCPF, false, "11222333000181",
                   "11.222.333/0001-81", ""},
        CasoSetter{"CnpjForOutras", Campo::CNPJCPF, false, "11.222.333/0001-81",
                   "11.222.333/0001-81", "", TFisPessoa::pOutras},
        CasoSetter{"CpfFormatted", Campo::CNPJCPF, false, "12345678909", "123.456.789-09", "",
                   TFisPessoa::pFisica},
        CasoSetter{"CpfAllEqual", Campo::CNPJCPF, false, "11111111111", "", "CPF inválido !",
                   TFisPessoa::pFisica},
        CasoSetter{"CpfWrongDigits", Campo::CNPJCPF, false, "12345678900", "", "CPF inválido.",
                   TFisPessoa::pFisica},
        CasoSetter{"CnpjWrongDigits", Campo::CNPJCPF, false, "11222333000182", "",
                   "CNPJ inválido."}),
    [](const auto &info) { return std::string(info.param.nome); });

// Starts from a stored "1", unlike the rows above that start from a new title, so keeping the old
// value can be told apart from clearing it.
TEST(TituloTest, MoraCodeCannotBeEmptiedOnceSet)
{
    TFisBoleto boleto(agoraFixo);
    TFisTitulo &t = boleto.CriarTituloNaLista();
    t.setCodigoMora(QStringLiteral("1"));
    EXPECT_THROW(t.setCodigoMora(QString()), kd::Error);
    EXPECT_EQ(t.CodigoMora(), u"1");
}

TEST(TituloTest, FaceValueRoundsHalfToEvenFromItsDecimalText)
{
    TFisBoleto boleto(agoraFixo);
    TFisTitulo &t = boleto.CriarTituloNaLista();
    // 10.125 and 10.135 are ties in their decimal text and go to the even cent, 10.12 and 10.14.
    // 2.675 also counts as a tie and gives 2.68, although its binary value lies slightly below.
    // 10.12501 rounds up, so the text must not be cut to four places first: 10.1250 would be a tie
    // and give 10.12.
    const std::pair<double, const char *> casos[] = {{10.125, "10.12"},
                                                     {10.135, "10.14"},
                                                     {10.1251, "10.13"},
                                                     {2.675, "2.68"},
                                                     {10.12501, "10.13"}};
    for (const auto &[entrada, esperado] : casos) {
        SCOPED_TRACE(entrada);
        t.setValorDocumento(entrada);
        // Four places are printed to show that the stored value itself was rounded to cents, not
        // just its display.
        EXPECT_EQ(t.ValorDocumento().toString(4), std::string(esperado) + "00");
    }
    // 101250 units are 10.1250, so a Valor argument follows the same tie rule as a double.
    t.setValorDocumento(Valor::fromUnits(101250));
    EXPECT_EQ(t.ValorDocumento().toString(2), "10.12");
}

TEST(TituloTest, ProtestDateFollowsTheDueDateInWorkingOrCalendarDays)
{
    TFisBoleto boleto(agoraFixo);
    const QDate sexta(2022, 5, 20);
    TFisTitulo &uteis = boleto.CriarTituloNaLista();
    uteis.DiasDeProtesto = 3;
    uteis.TipoDiasProtesto = TFisTipoDiasIntrucao::diUteis;
    // Days and kind of day are set first because setVencimento() works out the protest date from
    // them. Friday 20 May plus three working days skips the weekend: 23, 24, 25 May.
    uteis.setVencimento(sexta);
    EXPECT_EQ(uteis.DataProtesto, QDate(2022, 5, 25));

    // The kind of day is left at its default, which counts calendar days: 20 + 3 = 23 May. The
    // first title is used again below, so adding this one must not move it in memory.
    TFisTitulo &corridos = boleto.CriarTituloNaLista();
    corridos.DiasDeProtesto = 3;
    corridos.setVencimento(sexta);
    EXPECT_EQ(corridos.DataProtesto, QDate(2022, 5, 23));

    // A set protest date gives the days instead: Friday to Wednesday is 3 working days.
    uteis.setVencimento(QDate(2022, 5, 13));
    EXPECT_EQ(uteis.DataProtesto, QDate(2022, 5, 25));
    // From Friday 13 May to 25 May there are five working days in the first week, 16 to 20, and
    // three in the next, 23 to 25.
    EXPECT_EQ(uteis.DiasDeProtesto, 8);
}

TEST(TituloTest, NewTitleTakesTheBeneficiarysDefaultsAndTheClock)
{
    TFisBoleto boleto(agoraFixo);
    boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBradesco);
    boleto.Cedente().ResponEmissao = TFisResponEmissao::tbBancoEmite;
    boleto.Cedente().CaracTitulo = TFisCaracTitulo::tcVinculada;
    TFisTitulo &t = boleto.CriarTituloNaLista();
    // Changed after the title exists: CarteiraEnvio below still shows tceBanco, so the default is
    // taken once, at creation.
    boleto.Cedente().ResponEmissao = TFisResponEmissao::tbCliEmite;
    EXPECT_EQ(t.CarteiraEnvio, TFisCarteiraEnvio::tceBanco);
    EXPECT_EQ(t.CaracTitulo, TFisCaracTitulo::tcVinculada);
    EXPECT_EQ(t.DataProcessamento, agoraFixo());
    EXPECT_EQ(t.LocalPagamento, u"Pagar preferencialmente nas agencias do BRADESCO");
    EXPECT_EQ(boleto.ListadeBoletos().IndexOf(t), 0);
}

TEST(BancoTest, SelectingBradescoReplacesTheLayoutWithItsOwnValues)
{
    TFisBoleto boleto(agoraFixo);
    TFisBanco &banco = boleto.Banco();
    EXPECT_EQ(banco.Numero(), 0);
    EXPECT_EQ(banco.Nome(), u"Não definido");
    EXPECT_EQ(banco.TamanhoCarteira(), 0);
    EXPECT_EQ(banco.LocalPagamento(), u"Pagar preferencialmente nas agencias do Não definido");

    // This 10 is lost when the bank changes to Bradesco, which brings its own 11.
    banco.setTamanhoMaximoNossoNum(10);
    banco.setTipoCobranca(TFisTipoCobranca::cobBradesco);
    EXPECT_EQ(banco.Numero(), 237);
    EXPECT_EQ(banco.Digito(), 2);
    EXPECT_EQ(banco.TamanhoMaximoNossoNum(), 11);
    EXPECT_EQ(banco.LocalPagamento(), u"Pagar preferencialmente nas agencias do BRADESCO");

    banco.setTamanhoMaximoNossoNum(12);
    // Selecting the bank that is already active keeps the 12 set just before, so the layout is
    // replaced on a real change only.
    banco.setTipoCobranca(TFisTipoCobranca::cobBradesco);
    EXPECT_EQ(banco.TamanhoMaximoNossoNum(), 12);
}

TEST(BancoTest, AOwnPlaceOfPaymentSurvivesABankChange)
{
    TFisBoleto boleto(agoraFixo);
    // The derived text names the bank and follows a change of bank. Once a text has been set, it
    // is kept instead.
    boleto.Banco().setLocalPagamento(QStringLiteral("Em qualquer banco"));
    boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBradesco);
    EXPECT_EQ(boleto.Banco().LocalPagamento(), u"Em qualquer banco");
}

TEST(BancoTest, ABankWithoutItsLayoutIsRefusedAndTheSelectionKept)
{
    TFisBoleto boleto(agoraFixo);
    // A selection other than the initial one is needed here; otherwise a refused change that reset
    // the bank would look the same as one that kept it.
    boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBradesco);
    // Every bank of the list has its layout now: a code outside the list stands for one without.
    EXPECT_THROW(boleto.Banco().setTipoCobranca(static_cast<TFisTipoCobranca>(4)), kd::Error);
    EXPECT_EQ(boleto.Banco().TipoCobranca(), TFisTipoCobranca::cobBradesco);
    EXPECT_EQ(boleto.Banco().Numero(), 237);
}

TEST(BancoTest, ConfigurationCodesNameTheSixBanksOnly)
{
    EXPECT_EQ(TipoCobrancaDoCodigo(QStringLiteral("237")), TFisTipoCobranca::cobBradesco);
    // Two codes, "353" and "033", lead to the same bank, so the mapping can't be turned back into
    // a unique code.
    EXPECT_EQ(TipoCobrancaDoCodigo(QStringLiteral("353")), TFisTipoCobranca::cobSantander);
    EXPECT_EQ(TipoCobrancaDoCodigo(QStringLiteral("033")), TFisTipoCobranca::cobSantander);
    EXPECT_EQ(TipoCobrancaDoCodigo(QStringLiteral("041")), TFisTipoCobranca::cobBanrisul);
    // An unknown or null code gives an empty result rather than an exception, and the caller has
    // to test it before use.
    EXPECT_FALSE(TipoCobrancaDoCodigo(QStringLiteral("999")));
    EXPECT_FALSE(TipoCobrancaDoCodigo(QString()));
}

} // namespace
} // namespace kd::boleto
