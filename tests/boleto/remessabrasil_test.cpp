#include "cenario.h"

#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

#include "../support/qtprinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kd::boleto {
namespace {

using namespace kd::boleto::testing;

class RemessaBrasilTest : public ::testing::Test
{
protected:
    RemessaBrasilTest()
        : m_tmp(std::make_unique<QTemporaryDir>(
            qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
            + QStringLiteral("/boleto-bb-XXXXXX")))
    {
        m_boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBancoDoBrasil);
        preencherCedente(m_boleto);
        m_boleto.Cedente().Convenio = QStringLiteral("1234567");
        m_boleto.DirArqRemessa = m_tmp->path() + QStringLiteral("/remessa");
    }

    // The file's lines without their CR LF, the file and its slips left as artifacts.
    QList<QByteArray> gerar()
    {
        const QString caminho = m_boleto.GerarRemessa(1);
        guardarRemessa(caminho);
        for (int i = 0; i < m_boleto.ListadeBoletos().Count(); ++i) {
            TFisTitulo &t = m_boleto.ListadeBoletos().Objects(i);
            const QString barras = m_boleto.Banco().MontarCodigoBarras(t);
            registrarBoleto(t, barras, m_boleto.Banco().MontarLinhaDigitavel(barras, t));
        }
        m_bytes = lerArquivo(caminho);
        QList<QByteArray> linhas = m_bytes.split('\n');
        linhas.removeLast();
        for (QByteArray &l : linhas)
            l.chop(1);
        return linhas;
    }

    static QByteArray campo(const QByteArray &linha, int de, int ate)
    {
        return linha.mid(de - 1, ate - de + 1);
    }

    std::unique_ptr<QTemporaryDir> m_tmp;
    TFisBoleto m_boleto{agoraFixo};
    QByteArray m_bytes;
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
    EXPECT_EQ(campo(linhas[0], 130, 136), "       ");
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

} // namespace
} // namespace kd::boleto
