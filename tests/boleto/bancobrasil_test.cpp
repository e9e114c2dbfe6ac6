/*
 * Checks how Banco do Brasil titles get their own number, check digit, barcode and digitable line,
 * depending on the size of the agreement and on the carteira. The fixture selects the bank and
 * fills in the beneficiary; titulo() then adds titles to that one boleto. The agreement sits on
 * the shared beneficiary, so each title must be examined before the next call changes it. Refusals
 * are compared as text through falhaBB.
 */
#include "cenario.h"

#include "../support/qtprinters.h"
#include "boleto/tfisbancobrasil.h"
#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

#include <gtest/gtest.h>

namespace kd::boleto {
namespace {

using testing::agoraFixo;

// Turns a refusal into its text and acceptance into "aceito", so a missing refusal fails as a
// readable mismatch. Exceptions of other types pass through and fail the test.
QString falhaBB(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const kd::Error &e) {
        return e.text();
    }
    return QStringLiteral("aceito");
}

class BancoBrasilTest : public ::testing::Test
{
protected:
    BancoBrasilTest()
    {
        m_boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBancoDoBrasil);
        testing::preencherCedente(m_boleto);
    }

    // The cast holds only while the bank chosen in the constructor stays selected.
    TFisBancoBrasil &bb() { return static_cast<TFisBancoBrasil &>(m_boleto.Banco().BancoClass()); }

    // The order matters: setNossoNumero refuses a title whose agreement or carteira is still
    // missing, so both are set before it.
    TFisTitulo &titulo(const QString &convenio, const QString &carteira, const QString &nosso)
    {
        m_boleto.Cedente().Convenio = convenio;
        TFisTitulo &t = m_boleto.CriarTituloNaLista();
        t.setVencimento(QDate(2022, 5, 19));
        t.setValorDocumento(150.00);
        t.setCarteira(carteira);
        t.setNossoNumero(nosso);
        return t;
    }

    // The injected fixed clock keeps results independent of the day the tests run.
    TFisBoleto m_boleto{agoraFixo};
};

TEST_F(BancoBrasilTest, OwnNumberBySizeOfAgreementAndCarteira)
{
    struct Caso
    {
        const char *convenio, *carteira, *nosso, *guardado, *combinado, *slip;
    };
    // Seven digits of agreement take a ten-digit number, six take five, and four take seven. A
    // five-digit agreement is padded to six: 12345 with 5 gives 012345 and 00005. The 17-digit
    // results print without a check digit; 12345600042 prints with -4. A null slip skips that
    // comparison.
    const Caso casos[] = {
        {"1234567", "17", "1", "0000000001", "12345670000000001", "12345670000000001"},
        {"123456", "18", "42", "00042", "12345600042", "12345600042-4"},
        {"1234", "17", "5", "0000005", "12340000005", "12340000005-4"},
        {"12345", "17", "5", "00005", "01234500005", nullptr},
        // Carteira 16 stores 11 digits, which then measure as the 17-digit number.
        {"123456", "16", "1", "00000000001", "00000000000000001", "00000000000000001"},
        // Other carteiras of a 6-digit agreement hold five digits beside it: each title keeps
        // its own number instead of the first five digits of eleven.
        {"123456", "11", "1234", "01234", "12345601234", nullptr},
        {"123456", "31", "98765", "98765", "12345698765", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.convenio) + "/" + c.carteira + "/" + c.nosso);
        TFisTitulo &t = titulo(QString::fromLatin1(c.convenio), QString::fromLatin1(c.carteira),
                               QString::fromLatin1(c.nosso));
        EXPECT_EQ(t.NossoNumero(), QString::fromLatin1(c.guardado));
        EXPECT_EQ(bb().MontarNossoNumeroConvenio(t), QString::fromLatin1(c.combinado));
        if (c.slip) {
            EXPECT_EQ(m_boleto.Banco().MontarCampoNossoNumero(t), QString::fromLatin1(c.slip));
        }
        const QString barras = m_boleto.Banco().MontarCodigoBarras(t);
        testing::registrarBoleto(t, barras, m_boleto.Banco().MontarLinhaDigitavel(barras, t));
    }
    // A six-digit number does not fit beside the six-digit agreement, and it is refused rather
    // than cut.
    TFisTitulo &t = titulo(QStringLiteral("123456"), QStringLiteral("11"), QStringLiteral("1"));
    EXPECT_EQ(falhaBB([&] { t.setNossoNumero(QStringLiteral("123456")); }),
              u"Tamanho Máximo do Nosso Número é: 5");
}

TEST_F(BancoBrasilTest, CheckDigitIsXForRemainder10AndZeroForRemainder0)
{
    // 1234 + 7 digits, weights 9..2 from the right: 1234 weighs 7+16+27+8 = 58 and the last
    // digit 9 times itself, so 0 leaves 3, 5 leaves 4, 2 leaves 10 and 7 leaves 0.
    const std::pair<const char *, const char *> casos[] = {
        {"0", "3"}, {"5", "4"}, {"2", "X"}, {"7", "0"}};
    // The products of the last digit are added to 58: 2 gives 76, which is 6 x 11 + 10, hence X; 7
    // gives 121, which is 11 x 11, hence 0.
    for (const auto &[nosso, dv] : casos) {
        SCOPED_TRACE(nosso);
        TFisTitulo &t = titulo(QStringLiteral("1234"), QStringLiteral("17"),
                               QString::fromLatin1(nosso));
        EXPECT_EQ(m_boleto.Banco().BancoClass().CalcularDigitoVerificador(t),
                  QString::fromLatin1(dv));
    }
}

TEST_F(BancoBrasilTest, AgreementIsRequiredBeforeTheCarteira)
{
    // Created directly and not through titulo(), which would fill in the very fields whose absence
    // is tested. The agreement is checked first, so the second message appears only once it is
    // set.
    TFisTitulo &t = m_boleto.CriarTituloNaLista();
    EXPECT_EQ(falhaBB([&] { t.setNossoNumero(QStringLiteral("1")); }),
              u"Banco do Brasil requer que o Convênio do Cedente seja informado.");
    m_boleto.Cedente().Convenio = QStringLiteral("1234567");
    EXPECT_EQ(falhaBB([&] { t.setNossoNumero(QStringLiteral("1")); }),
              u"Banco do Brasil requer que a carteira seja informada antes do Nosso Número.");
}

TEST_F(BancoBrasilTest, BarcodesAndDigitableLines)
{
    struct Caso
    {
        const char *convenio, *nosso, *barras, *linha;
    };
    m_boleto.Cedente().setAgencia(QStringLiteral("0123"));
    m_boleto.Cedente().setConta(QStringLiteral("12345"));
    // The last 25 digits of each barcode are the free field. With agreement 1234567 it is 000000,
    // the agreement, 0000000001 and carteira 17. With 1234 it is the agreement, 0000005, agency
    // 0123, account 00012345 and 17, which is why agency and account are set above.
    const Caso casos[] = {
        {"1234567", "1", "00198899000000150000000001234567000000000117",
         "00190.00009 01234.567004 00000.001172 8 89900000015000"},
        {"1234", "5", "00191899000000150001234000000501230001234517",
         "00191.23405 00000.501239 00012.345179 1 89900000015000"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.convenio);
        TFisTitulo &t = titulo(QString::fromLatin1(c.convenio), QStringLiteral("17"),
                               QString::fromLatin1(c.nosso));
        const QString barras = m_boleto.Banco().MontarCodigoBarras(t);
        const QString linha = m_boleto.Banco().MontarLinhaDigitavel(barras, t);
        testing::registrarBoleto(t, barras, linha);
        EXPECT_EQ(barras, QString::fromLatin1(c.barras));
        EXPECT_EQ(linha, QString::fromLatin1(c.linha));
    }
    TFisTitulo &t16 = titulo(QStringLiteral("123456"), QStringLiteral("16"), QStringLiteral("1"));
    // From index 19 on there is the free field alone: agreement 123456, the number in 17 digits,
    // and a closing 21 where the other cases have the carteira.
    EXPECT_EQ(m_boleto.Banco().MontarCodigoBarras(t16).mid(19), u"1234560000000000000000121");
    EXPECT_EQ(m_boleto.Banco().MontarCampoCodigoCedente(t16), u"0123-5/12345-6");
    // Read when the field is built, so it takes effect on a title that already exists.
    m_boleto.Cedente().Modalidade = QStringLiteral("019");
    EXPECT_EQ(m_boleto.Banco().MontarCampoCarteira(t16), u"16/019");
}

TEST_F(BancoBrasilTest, AgreementOfEightDigitsOrOddCarteiraGivesNoBarcode)
{
    // Both titles accept their data when created; the refusal comes only when the barcode is
    // built.
    const QString invalido = QStringLiteral("Código de barras inválido");
    TFisTitulo &oito = titulo(QStringLiteral("12345678"), QStringLiteral("17"),
                              QStringLiteral("1"));
    EXPECT_EQ(falhaBB([&] { m_boleto.Banco().MontarCodigoBarras(oito); }), invalido);
    TFisTitulo &tres = titulo(QStringLiteral("1234567"), QStringLiteral("AB1"),
                              QStringLiteral("1"));
    EXPECT_EQ(falhaBB([&] { m_boleto.Banco().MontarCodigoBarras(tres); }), invalido);
}

} // namespace
} // namespace kd::boleto
