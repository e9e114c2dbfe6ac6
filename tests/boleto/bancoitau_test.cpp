/*
 * Builds slips for one Itaú beneficiary and compares their printed fields, barcode and typed line
 * with values worked out beforehand. The fixture picks the bank and fills in the beneficiary; each
 * test then adds titles through titulo() and hands them to the bank object, whose barcode is the
 * input of the typed line. The bank comes first because the length limit that setNossoNumero
 * applies is the bank's.
 */
#include "cenario.h"

#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

#include "../support/qtprinters.h"

#include <gtest/gtest.h>

namespace kd::boleto {
namespace {

using testing::agoraFixo;

class BancoItauTest : public ::testing::Test
{
protected:
    BancoItauTest()
    {
        m_boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobItau);
        testing::preencherCedente(m_boleto);
        // Replaces the fixture's agency 1234, so leading zeros must survive into slip and barcode.
        m_boleto.Cedente().setAgencia(QStringLiteral("0057"));
        m_boleto.Cedente().setConta(QStringLiteral("12345"));
        m_boleto.Cedente().ContaDigito = QStringLiteral("6");
    }

    TFisTitulo &titulo(const QString &carteira, const QString &nosso, double valor = 150.99)
    {
        TFisTitulo &t = m_boleto.CriarTituloNaLista();
        t.setVencimento(QDate(2022, 5, 19));
        t.setValorDocumento(valor);
        t.setCarteira(carteira);
        t.setNossoNumero(nosso);
        return t;
    }

    TFisBoleto m_boleto{agoraFixo};
};

TEST_F(BancoItauTest, SlipTextsBarcodeAndLine)
{
    TFisTitulo &t = titulo(QStringLiteral("109"), QStringLiteral("12345678"));
    TFisBanco &b = m_boleto.Banco();
    EXPECT_EQ(b.MontarCampoNossoNumero(t), u"109/12345678-0");
    EXPECT_EQ(b.MontarCampoCodigoCedente(t), u"0057/12345-6");
    const QString barras = b.MontarCodigoBarras(t);
    const QString linha = b.MontarLinhaDigitavel(barras, t);
    testing::registrarBoleto(t, barras, linha);
    // Read in order: 341, 9, check digit 8, due-date factor 8990, value 0000015099, then carteira
    // 109, own number 12345678 and its digit 0, agency 0057, account 12345-6 and 000.
    EXPECT_EQ(barras, u"34198899000000150991091234567800057123456000");
    EXPECT_EQ(linha, u"34191.09123 34567.800056 71234.560002 8 89900000015099");
}

TEST_F(BancoItauTest, CheckDigitLeavesAgencyAndAccountOutForTheListedCarteiras)
{
    // Carteira 112 is listed: 11200000001 alone gives 1. Carteira 109 is not: 0057 12345 109
    // 00000001 gives 6.
    const std::pair<const char *, const char *> casos[] = {{"112", "112/00000001-1"},
                                                           {"109", "109/00000001-6"}};
    for (const auto &[carteira, slip] : casos) {
        SCOPED_TRACE(carteira);
        TFisTitulo &t = titulo(QString::fromLatin1(carteira), QStringLiteral("1"));
        EXPECT_EQ(m_boleto.Banco().MontarCampoNossoNumero(t), QString::fromLatin1(slip));
        const QString barras = m_boleto.Banco().MontarCodigoBarras(t);
        testing::registrarBoleto(t, barras, m_boleto.Banco().MontarLinhaDigitavel(barras, t));
    }
    TFisTitulo &t = titulo(QStringLiteral("109"), QStringLiteral("1"));
    try {
        // The setter itself throws, so a ninth digit is stopped before a slip is built.
        t.setNossoNumero(QStringLiteral("123456789"));
        FAIL() << "aceito";
    } catch (const kd::Error &e) {
        EXPECT_EQ(e.text(), u"Tamanho Máximo do Nosso Número é: 8");
    }
}

TEST_F(BancoItauTest, AccountOfAnotherSizeGivesNoBarcode)
{
    TFisTitulo &t = titulo(QStringLiteral("109"), QStringLiteral("1"));
    // A second digit would make the account part seven long and the barcode 45, so the build must
    // throw.
    m_boleto.Cedente().ContaDigito = QStringLiteral("61");
    EXPECT_THROW(m_boleto.Banco().MontarCodigoBarras(t), kd::Error);
}

} // namespace
} // namespace kd::boleto
