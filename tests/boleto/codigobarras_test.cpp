/*
 * Checks the numbers that go on a bank slip: the due date factor, the check digits, the 44-digit
 * barcode and the digitable line derived from it. Tests that need a beneficiary call
 * prepararBradesco first, then take a title from the slip list and hand it to the bank. A
 * TFisBoleto built alone has no bank selected, which is enough for the factor and check digit
 * tests and for the first refusals. Expected values are literals, so a shifted position or a
 * changed weight shows up as a text difference.
 */
#include "cenario.h"

#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

#include <gtest/gtest.h>

namespace kd::boleto {
namespace {

using testing::agoraFixo;

TEST(CodigoBarrasTest, DueDateFactorRunsFromJuly2000AndWrapsEvery9000Days)
{
    TFisBoleto boleto(agoraFixo);
    TFisBancoClass &banco = boleto.Banco().BancoClass();
    // Factor 1000 falls on 2000-07-03, so 2022-05-19, 7990 days later, gives 8990. 2025-02-21
    // reaches 9999 and the next day starts again at 1000. 1997-10-07 is day zero; earlier days and
    // a null date also give 0000.
    const std::pair<QDate, const char *> casos[] = {
        {QDate(2000, 7, 3), "1000"},  {QDate(2022, 5, 19), "8990"},
        {QDate(2025, 2, 21), "9999"}, {QDate(2025, 2, 22), "1000"},
        {QDate(1997, 10, 8), "0001"}, {QDate(1997, 10, 7), "0000"},
        {QDate(1990, 1, 1), "0000"},  {QDate(), "0000"}};
    for (const auto &[data, fator] : casos) {
        SCOPED_TRACE(data.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(banco.TextoFatorVencimento(data), QString::fromLatin1(fator));
    }
}

TEST(CodigoBarrasTest, CheckDigitIsOneForRemainders0And1And10)
{
    TFisBoleto boleto(agoraFixo);
    TFisBancoClass &banco = boleto.Banco().BancoClass();
    const QString zeros(42, u'0');
    // The last digit weighs 2: 0 leaves 0, 6 leaves 1, 5 leaves 10, 1 leaves 2 (digit 9).
    EXPECT_EQ(banco.CalcularDVCodigoBarras(zeros + u'0'), u"1");
    EXPECT_EQ(banco.CalcularDVCodigoBarras(zeros + u'6'), u"1");
    EXPECT_EQ(banco.CalcularDVCodigoBarras(zeros + u'5'), u"1");
    EXPECT_EQ(banco.CalcularDVCodigoBarras(zeros + u'1'), u"9");
}

TEST(CodigoBarrasTest, BradescoOwnNumberDigitIsPForRemainder1)
{
    TFisBoleto boleto(agoraFixo);
    testing::prepararBradesco(boleto);
    TFisTitulo &t = boleto.CriarTituloNaLista();
    t.setCarteira(QStringLiteral("09"));
    const QString esperados = QStringLiteral("1P86420970975");
    // Modulo 11 over the carteira and the number padded to 11 digits, with weights 2 to 7 from the
    // right. The 9 of 09 adds 63 each time: number 1 gives 65, remainder 10, digit 1; number 2
    // gives 67, remainder 1, and 11 - 1 is no single digit, hence P; number 7 gives 77, remainder
    // 0, digit 0.
    for (int n = 1; n <= 13; ++n) {
        SCOPED_TRACE(n);
        t.setNossoNumero(QString::number(n));
        EXPECT_EQ(boleto.Banco().BancoClass().CalcularDigitoVerificador(t),
                  esperados.mid(n - 1, 1));
    }
    t.setNossoNumero(QStringLiteral("2"));
    EXPECT_EQ(boleto.Banco().MontarCampoNossoNumero(t), u"09/00000000002-P");
}

TEST(CodigoBarrasTest, BradescoBarcodeAndDigitableLine)
{
    TFisBoleto boleto(agoraFixo);
    testing::prepararBradesco(boleto);
    TFisTitulo &t = testing::tituloPessoa(boleto);
    const QString barras = boleto.Banco().MontarCodigoBarras(t);
    const QString linha = boleto.Banco().MontarLinhaDigitavel(barras, t);
    testing::registrarBoleto(t, barras, linha);
    // Splits into 237, 9, check digit 1, factor 8990, 0000015000 in cents, then the free field
    // 1234, 09, 00000000002, 0012345, 0.
    EXPECT_EQ(barras, u"23791899000000150001234090000000000200123450");
    EXPECT_EQ(linha, u"23791.23405 90000.000001 02001.234505 1 89900000015000");

    // The account's last seven characters go into the free field.
    boleto.Cedente().setConta(QStringLiteral("98-7654321"));
    // Position 36 is the 19 digits before the free field plus its first 4 + 2 + 11.
    EXPECT_EQ(boleto.Banco().MontarCodigoBarras(t).mid(36, 7), u"7654321");
}

TEST(CodigoBarrasTest, LineAlwaysCarriesCurrency9WhateverTheBarcodeHolds)
{
    TFisBoleto boleto(agoraFixo);
    TFisTitulo &t = boleto.CriarTituloNaLista();
    const QString barras = QStringLiteral("23701899000000150001234090000000000200123450");
    const QString linha = boleto.Banco().MontarLinhaDigitavel(barras, t);
    testing::registrarBoleto(t, barras, linha);
    // The field's own digit is computed with the 9 already in place: modulo 10 over 237912340 sums
    // 35 and gives 5, while 237012340 would sum 26 and give 4.
    EXPECT_EQ(linha.left(11), u"23791.23405");
}

TEST(CodigoBarrasTest, AnythingButFortyFourDigitsIsRefused)
{
    TFisBoleto boleto(agoraFixo);
    TFisTitulo &t = boleto.CriarTituloNaLista();
    t.setVencimento(QDate(2022, 5, 19));
    t.setValorDocumento(150.0);
    auto mensagem = [](auto &&acao) {
        try {
            acao();
        } catch (const kd::Error &e) {
            return e.text();
        }
        // Differs from the expected message, so an input that is accepted fails the comparison.
        return QStringLiteral("aceito");
    };
    const QString invalido = QStringLiteral("Código de barras inválido");
    // No bank: an empty free field gives 19 digits.
    EXPECT_EQ(mensagem([&] { boleto.Banco().MontarCodigoBarras(t); }), invalido);
    // One digit short here, then the right length with a letter at the end: length and content
    // both count.
    EXPECT_EQ(mensagem([&] { boleto.Banco().MontarLinhaDigitavel(QString(43, u'1'), t); }),
              invalido);
    EXPECT_EQ(mensagem([&] { boleto.Banco().MontarLinhaDigitavel(QString(43, u'1') + u'A', t); }),
              invalido);

    testing::prepararBradesco(boleto);
    TFisTitulo &outro = testing::tituloPessoa(boleto);
    // Two characters like 09, so the barcode keeps its 44 positions and only the letter can cause
    // the refusal.
    outro.setCarteira(QStringLiteral("1A"));
    EXPECT_EQ(mensagem([&] { boleto.Banco().MontarCodigoBarras(outro); }), invalido);
}

} // namespace
} // namespace kd::boleto
