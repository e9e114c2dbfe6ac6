#include "remessabanco.h"

#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

#include "../support/qtprinters.h"

#include <gtest/gtest.h>

namespace kd::boleto {
namespace {

using namespace kd::boleto::testing;

class RemessaBrasilTest : public RemessaBancoTest
{
protected:
    RemessaBrasilTest()
        : RemessaBancoTest(TFisTipoCobranca::cobBancoDoBrasil)
    {
        m_boleto.Cedente().Convenio = QStringLiteral("1234567");
    }
};

TEST_F(RemessaBrasilTest, Cnab400OfTwoTitlesEqualsItsGolden)
{
    TFisTitulo &t1 = tituloPessoa(m_boleto);
    tituloEmpresa(m_boleto);
    const QList<QByteArray> linhas = gerar();
    EXPECT_EQ(diferencasPosicionais(lerArquivo(golden(QStringLiteral("bb/c400-dois-titulos.rem"))),
                                    m_bytes, QStringLiteral("bb/campos-400.tsv")),
              "");
    EXPECT_EQ(m_bytes.size(), 6 * 402);
    // No protest date: the title leaves with instruction 07, written back.
    EXPECT_EQ(t1.Instrucao1, u"07");
}

TEST_F(RemessaBrasilTest, HeaderNameIsFoldedBeforeUpperCasing)
{
    m_boleto.Cedente().Nome = QStringLiteral("Padaria São João");
    tituloPessoa(m_boleto);
    EXPECT_EQ(campo(gerar().at(0), 47, 76).trimmed(), "PADARIA SAO JOAO");
}

TEST_F(RemessaBrasilTest, WriteOffHasNoFineRecord)
{
    tituloPessoa(m_boleto).OcorrenciaOriginal.Tipo = TFisTipoOcorrencia::toRemessaBaixar;
    const QList<QByteArray> linhas = gerar();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(campo(linhas[1], 109, 110), "02");
    EXPECT_EQ(campo(linhas[2], 1, 1), "9");
    EXPECT_EQ(campo(linhas[2], 395, 400), "000003");
}

TEST_F(RemessaBrasilTest, InstructionsAndProtestDays)
{
    struct Caso
    {
        const char *nome;
        int diasProtesto;
        const char *instrucao1;
        int negativacao;
        const char *instrucoes, *dias, *instrucao1Depois;
    };
    const Caso casos[] = {
        {"protesto em 5 dias", 5, "", 0, "0500", "  ", ""},
        {"protesto em 10 dias", 10, "", 0, "0600", "10", ""},
        {"sem protesto", 0, "", 0, "0700", "  ", "07"},
        {"instrucao 88", 12, "88", 0, "8800", "12", "88"},
        {"negativacao", 10, "", 15, "0600", "15", ""},
        {"instrucao propria", 10, "09", 0, "0900", "10", "09"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        m_boleto.ListadeBoletos().Clear();
        TFisTitulo &t = tituloPessoa(m_boleto);
        t.Instrucao1 = QString::fromLatin1(c.instrucao1);
        t.DiasDeNegativacao = c.negativacao;
        t.DiasDeProtesto = c.diasProtesto;
        t.DataProtesto = c.diasProtesto > 0 ? t.Vencimento().addDays(c.diasProtesto) : QDate();
        const QList<QByteArray> linhas = gerar();
        EXPECT_EQ(campo(linhas[1], 157, 160), c.instrucoes);
        EXPECT_EQ(campo(linhas[1], 392, 393), c.dias);
        EXPECT_EQ(t.Instrucao1, QString::fromLatin1(c.instrucao1Depois));
    }
}

TEST_F(RemessaBrasilTest, DiscountDateBefore2000IsSevens)
{
    TFisTitulo &t = tituloEmpresa(m_boleto);
    t.DataDesconto = QDate(1999, 12, 31);
    EXPECT_EQ(campo(gerar().at(1), 174, 179), "777777");
    t.ValorDesconto = Valor();
    EXPECT_EQ(campo(gerar().at(1), 174, 179), "000000");
}

TEST_F(RemessaBrasilTest, SixDigitAgreementWritesRecord1WithTheDigit)
{
    m_boleto.Cedente().Convenio = QStringLiteral("123456");
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.setNossoNumero(QStringLiteral("42"));
    QList<QByteArray> linhas = gerar();
    EXPECT_EQ(campo(linhas[0], 41, 46), "123456");
    // The leader agreement is numeric: zeros when the agreement is not of 7 digits.
    EXPECT_EQ(campo(linhas[0], 130, 136), "0000000");
    EXPECT_EQ(campo(linhas[1], 1, 1), "1");
    EXPECT_EQ(campo(linhas[1], 32, 37), "123456");
    EXPECT_EQ(campo(linhas[1], 63, 74), "123456000424");
    EXPECT_EQ(campo(linhas[1], 75, 78), "0000");

    // Carteira 11 registers at the bank: no own number, a blank digit.
    t.setCarteira(QStringLiteral("11"));
    linhas = gerar();
    EXPECT_EQ(campo(linhas[1], 63, 74), "00000000000 ");
    EXPECT_EQ(campo(linhas[1], 107, 108), "11");
}

TEST_F(RemessaBrasilTest, FineRecordCarriesItsDateOrZerosAndTheLimitDays)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.DataBaixa = t.Vencimento().addDays(30);
    QList<QByteArray> linhas = gerar();
    // A fine without a date is written as zeros, never as 30/12/1899.
    EXPECT_EQ(campo(linhas[2], 1, 25), "5992000000000000000200030");
    t.DataMulta = QDate(2022, 5, 20);
    t.MultaValorFixo = true;
    t.PercentualMulta = 3.5;
    linhas = gerar();
    EXPECT_EQ(campo(linhas[2], 1, 25), "5991200522000000000350030");
    EXPECT_EQ(campo(linhas[1], 1, 1), "7");
}

TEST_F(RemessaBrasilTest, NonNumericCarteiraIsRefused)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.setCarteira(QStringLiteral("1A"));
    try {
        m_boleto.GerarRemessa(1);
        FAIL() << "aceito";
    } catch (const kd::Error &e) {
        EXPECT_EQ(e.text(), u"'1A' is not a valid integer value");
    }
}

class RemessaBrasil240Test : public RemessaBrasilTest
{
protected:
    RemessaBrasil240Test() { m_boleto.LayoutRemessa = TFisLayoutRemessa::c240; }
};

TEST_F(RemessaBrasil240Test, OneTitleEqualsItsGolden)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    gerar();
    EXPECT_EQ(diferencasPosicionais(lerArquivo(golden(QStringLiteral("bb/c240-um-titulo.rem"))),
                                    m_bytes, QStringLiteral("bb/campos-240.tsv")),
              "");
    EXPECT_EQ(m_bytes.size(), 7 * 242);
    // Species and interest code are left on the title as written.
    EXPECT_EQ(t.EspecieDoc, u"02");
    EXPECT_EQ(t.CodigoMora(), u"1");
}

TEST_F(RemessaBrasil240Test, VersionsFollowTheFileVersion)
{
    tituloPessoa(m_boleto);
    m_boleto.Banco().BancoClass().LayoutVersaoArquivo = 87;
    const QList<QByteArray> linhas = gerar();
    EXPECT_EQ(campo(linhas[0], 164, 166), "087");
    EXPECT_EQ(campo(linhas[0], 223, 228), "      ");
    EXPECT_EQ(campo(linhas[1], 14, 16), "045");
    m_boleto.Banco().BancoClass().LayoutVersaoArquivo = 85;
    EXPECT_EQ(campo(gerar().at(0), 164, 166), "030");
}

TEST_F(RemessaBrasil240Test, EmailSegmentKeepsTheNumberingGaplessAndTheCountsTrue)
{
    tituloPessoa(m_boleto);
    TFisTitulo &t2 = tituloEmpresa(m_boleto);
    t2.CarteiraEnvio = TFisCarteiraEnvio::tceBancoEmail;
    t2.Sacado.Email = QStringLiteral("compras@padaria.com.br");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const QList<QByteArray> linhas = gerar();
        ASSERT_EQ(linhas.size(), 11);
        EXPECT_EQ(segmentos(linhas), (QList<QByteArray>{"00001P", "00002Q", "00003R", "00004P",
                                                        "00005Q", "00006R", "00007S"}));
        EXPECT_EQ(campo(linhas[8], 21, 44).trimmed(), "COMPRAS@PADARIA.COM.BR");
        EXPECT_EQ(campo(linhas[9], 18, 23), "000009");
        EXPECT_EQ(campo(linhas[10], 24, 29), "000011");
        // The beneficiary issues its slips; by e-mail the bank sends them: 13 with tbBancoEmite.
        EXPECT_EQ(campo(linhas[5], 61, 62), "22");
    }
    // A run refused before its trailer leaves nothing behind for the next file.
    m_boleto.Cedente().ResponEmissao = TFisResponEmissao::tbBancoEmite;
    TFisTitulo &ruim = tituloPessoa(m_boleto);
    ruim.setValorDocumento(-1.0);
    EXPECT_THROW(gerar(), kd::Error);
    m_boleto.ListadeBoletos().Clear();
    tituloPessoa(m_boleto).CarteiraEnvio = TFisCarteiraEnvio::tceBancoEmail;
    const QList<QByteArray> linhas = gerar();
    EXPECT_EQ(segmentos(linhas), (QList<QByteArray>{"00001P", "00002Q", "00003R", "00004S"}));
    EXPECT_EQ(campo(linhas[2], 61, 62), "13");
    EXPECT_EQ(campo(linhas[7], 24, 29), "000008");
}

TEST_F(RemessaBrasil240Test, SpeciesAndInterestCodesWrittenBackToTheTitle)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    // A species the bank has no code for is refused by name: its field is numeric.
    t.EspecieDoc = QStringLiteral("XY");
    t.ValorMoraJuros = Valor();
    QString recusa;
    try {
        m_boleto.GerarRemessa(1);
    } catch (const kd::Error &e) {
        recusa = e.text();
    }
    EXPECT_EQ(recusa,
              u"Campo Banco do Brasil segmento P EspecieDoc (posições 107-108) não comporta XY "
              u"(só dígitos) no título 000123-1");
    EXPECT_TRUE(QDir(m_boleto.DirArqRemessa).entryList(QDir::Files).isEmpty());
    // Its letters in any case are the bank's code.
    t.EspecieDoc = QStringLiteral("dm");
    QList<QByteArray> linhas = gerar();
    EXPECT_EQ(campo(linhas[2], 107, 108), "02");
    EXPECT_EQ(campo(linhas[2], 118, 141), "3" + QByteArray(23, '0'));
    EXPECT_EQ(t.EspecieDoc, u"02");
    EXPECT_EQ(t.CodigoMora(), u"3");

    TFisTitulo &t2 = tituloPessoa(m_boleto);
    t2.ValorMoraJuros = Valor::fromUnits(15000);
    linhas = gerar();
    EXPECT_EQ(campo(linhas[5], 118, 141), "120052022000000000000150");
}

TEST_F(RemessaBrasil240Test, CarteiraProtestAndOwnNumberCodes)
{
    struct Caso
    {
        const char *nome, *carteira;
        TFisCaracTitulo carac;
        TFisCodigoNegativacao negativacao;
        int diasProtesto, diasNegativacao;
        TFisTipoDiasIntrucao tipoDias;
        const char *carteiraCodigo, *protesto;
    };
    using N = TFisCodigoNegativacao;
    using D = TFisTipoDiasIntrucao;
    const Caso casos[] = {
        {"17 simples", "17", TFisCaracTitulo::tcSimples, N::cnNenhum, 0, 0, D::diCorridos, "7",
         "300"},
        {"11 simples", "11", TFisCaracTitulo::tcSimples, N::cnNegativar, 0, 30, D::diCorridos, "1",
         "830"},
        {"31 vendor", "31", TFisCaracTitulo::tcVendor, N::cnNaoProtestar, 5, 0, D::diCorridos, "5",
         "300"},
        {"51 simples", "51", TFisCaracTitulo::tcSimples, N::cnNenhum, 5, 0, D::diUteis, "1",
         "205"},
        {"17 descontada", "17", TFisCaracTitulo::tcDescontada, N::cnProtestarCorrido, 7, 0,
         D::diUteis, "4", "107"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        m_boleto.ListadeBoletos().Clear();
        TFisTitulo &t = tituloPessoa(m_boleto);
        t.setCarteira(QString::fromLatin1(c.carteira));
        t.setNossoNumero(QStringLiteral("5"));
        t.CaracTitulo = c.carac;
        t.CodigoNegativacao = c.negativacao;
        t.DiasDeProtesto = c.diasProtesto;
        t.DiasDeNegativacao = c.diasNegativacao;
        t.TipoDiasProtesto = c.tipoDias;
        const QList<QByteArray> linhas = gerar();
        EXPECT_EQ(campo(linhas[2], 58, 58), c.carteiraCodigo);
        EXPECT_EQ(campo(linhas[2], 221, 223), c.protesto);
        // A 7-digit agreement: the combined own number alone, three spaces after it.
        EXPECT_EQ(campo(linhas[2], 38, 57), "12345670000000005   ");
    }

    // Registered by the bank with no own number: twenty zeros.
    m_boleto.Cedente().ResponEmissao = TFisResponEmissao::tbBancoEmite;
    m_boleto.ListadeBoletos().Clear();
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.setCarteira(QStringLiteral("17"));
    t.setNossoNumero(QStringLiteral("0"));
    EXPECT_EQ(campo(gerar().at(2), 38, 57), QByteArray(20, '0'));
    // Shorter agreements carry the check digit.
    m_boleto.Cedente().Convenio = QStringLiteral("1234");
    t.setNossoNumero(QStringLiteral("5"));
    EXPECT_EQ(campo(gerar().at(2), 38, 57), "123400000054        ");
}

TEST_F(RemessaBrasil240Test, HeaderNameIsFoldedThenUpperCasedInBothHeaders)
{
    m_boleto.Cedente().Nome = QStringLiteral("Padaria São João");
    tituloPessoa(m_boleto);
    const QList<QByteArray> linhas = gerar();
    EXPECT_EQ(campo(linhas[0], 73, 102).trimmed(), "PADARIA SAO JOAO");
    EXPECT_EQ(campo(linhas[1], 74, 103).trimmed(), "PADARIA SAO JOAO");
}

} // namespace
} // namespace kd::boleto
