#include "cenario.h"

#include "boleto/registro.h"
#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kd::boleto {
namespace {

using namespace kd::boleto::testing;

class RemessaTest : public ::testing::Test
{
protected:
    RemessaTest()
        : m_pasta(qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
                  + QStringLiteral("/boleto-XXXXXX"))
    {
        QDir().mkpath(qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath()));
        m_tmp = std::make_unique<QTemporaryDir>(m_pasta);
        prepararBradesco(m_boleto);
        m_boleto.DirArqRemessa = m_tmp->path() + QStringLiteral("/remessa");
    }

    // The run's file, left beside the test's other artifacts.
    QString gerar(int numero = 1)
    {
        const QString caminho = m_boleto.GerarRemessa(numero);
        guardarRemessa(caminho);
        for (int i = 0; i < m_boleto.ListadeBoletos().Count(); ++i) {
            TFisTitulo &t = m_boleto.ListadeBoletos().Objects(i);
            const QString barras = m_boleto.Banco().MontarCodigoBarras(t);
            registrarBoleto(t, barras, m_boleto.Banco().MontarLinhaDigitavel(barras, t));
        }
        return caminho;
    }

    QString erro(const std::function<void()> &acao)
    {
        try {
            acao();
        } catch (const kd::Error &e) {
            return e.text();
        }
        return QStringLiteral("aceito");
    }

    QString m_pasta;
    std::unique_ptr<QTemporaryDir> m_tmp;
    TFisBoleto m_boleto{agoraFixo};
};

TEST_F(RemessaTest, Cnab400OfTwoTitlesEqualsItsGolden)
{
    tituloPessoa(m_boleto);
    tituloEmpresa(m_boleto);
    const QString caminho = gerar();
    EXPECT_EQ(caminho, m_boleto.DirArqRemessa + QStringLiteral("/cb100501.rem"));
    const QByteArray bytes = lerArquivo(caminho);
    EXPECT_EQ(
        diferencasPosicionais(lerArquivo(golden(QStringLiteral("bradesco/c400-dois-titulos.rem"))),
                              bytes, QStringLiteral("campos-400.tsv")),
        "");
    // Four lines of 400 each ended by CR LF: the address's line break stayed inside its field.
    EXPECT_EQ(bytes.size(), 4 * 402);
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_EQ(bytes.mid(402 + 234, 18), QByteArray("MARIA DA CONCEICAO"));
}

TEST_F(RemessaTest, Cnab240OfTwoTitlesEqualsItsGolden)
{
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    tituloPessoa(m_boleto);
    tituloEmpresa(m_boleto);
    const QByteArray bytes = lerArquivo(gerar());
    EXPECT_EQ(
        diferencasPosicionais(lerArquivo(golden(QStringLiteral("bradesco/c240-dois-titulos.rem"))),
                              bytes, QStringLiteral("campos-240.tsv")),
        "");
    // The counters serve one file only.
    EXPECT_EQ(m_boleto.Banco().BancoClass().QtdRegsLote, 0);
}

TEST_F(RemessaTest, ThreeMessageLinesAddARecord2WithTheNextSequence)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.Mensagem << QStringLiteral("Segunda linha, não pagável") << QStringLiteral("terceira");
    const QList<QByteArray> linhas = lerArquivo(gerar()).split('\n');
    ASSERT_EQ(linhas.size(), 5); // header, detail, message, trailer and the end
    const QByteArray msg = linhas[2].chopped(1);
    ASSERT_EQ(msg.size(), 400);
    EXPECT_EQ(msg.left(1), "2");
    EXPECT_EQ(msg.mid(1, 80).trimmed(), "SEGUNDA LINHA, NAO PAGAVEL");
    EXPECT_EQ(msg.mid(81, 80).trimmed(), "TERCEIRA");
    EXPECT_EQ(msg.mid(161, 160), QByteArray(160, ' '));
    EXPECT_EQ(msg.mid(366, 16), "0090123400123456");
    EXPECT_EQ(msg.mid(382, 12), "00000000002P");
    EXPECT_EQ(msg.right(6), "000003");
    EXPECT_EQ(linhas[3].chopped(1).right(6), "000004");
}

TEST_F(RemessaTest, TextStepWritesUpperCaseAsciiWithoutAccents)
{
    TFisTitulo &t = tituloPessoa(m_boleto);
    t.Sacado.NomeSacado = QStringLiteral("São Ωmega Comércio nº 1");
    QBuffer arquivo;
    arquivo.open(QIODevice::WriteOnly);
    m_boleto.GerarRemessaStream(1, arquivo);
    EXPECT_EQ(arquivo.data().mid(402 + 234, 23), QByteArray("SAO  MEGA COMERCIO NO 1"));
    // The stream run writes no file.
    EXPECT_FALSE(QDir(m_boleto.DirArqRemessa).exists());
}

// A numeric field takes digits only: a text there is refused with the field's name rather
// than zero-filled as it stands.
TEST(RegistroTest, TextInANumericFieldIsRefusedByName)
{
    for (const QString valor : {QStringLiteral("AB-12"), QStringLiteral("-5"),
                                QStringLiteral(" 12"), QStringLiteral("1.2")}) {
        Registro r(10, QStringLiteral("BANCO detalhe"), QStringLiteral("000123-1"));
        QString e;
        try {
            r.n(1, 10, QStringLiteral("Sacado.CEP"), valor);
        } catch (const kd::Error &erro) {
            e = erro.text();
        }
        EXPECT_EQ(e, QStringLiteral("Campo BANCO detalhe Sacado.CEP (posições 1-10) não comporta "
                                    "%1 (só dígitos) no título 000123-1")
                         .arg(valor));
    }
    Registro r(10, QStringLiteral("BANCO"));
    EXPECT_EQ(r.n(1, 5, QStringLiteral("a"), QString()).n(6, 10, QStringLiteral("b"), 42).texto(),
              u"0000000042");
}

// Every golden remittance of every bank holds what a bank's validator takes.
TEST(RemessasGolden, EveryGoldenFileIsOneABankTakes)
{
    int arquivos = 0;
    const QDir raiz(golden(QString()));
    for (const QString &banco : raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir pasta(raiz.filePath(banco));
        for (const QString &nome : pasta.entryList({QStringLiteral("*.rem")}, QDir::Files)) {
            ++arquivos;
            EXPECT_EQ(faltasDaRemessa(lerArquivo(pasta.filePath(nome))), "")
                << (banco + u'/' + nome).toStdString();
        }
    }
    EXPECT_GE(arquivos, 12);
}

TEST_F(RemessaTest, RefusalsComeBeforeAnythingIsWritten)
{
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }), u"Lista de Boletos está vazia");
    tituloPessoa(m_boleto);
    m_boleto.Cedente().AgenciaDigito.clear();
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }), u"Dígito da agência não informado");
    m_boleto.Cedente().Nome.clear();
    m_boleto.Cedente().setConta(QString());
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }), u"Nome do cedente não informado");
    EXPECT_FALSE(QDir(m_boleto.DirArqRemessa).exists());

    TFisBoleto outro(agoraFixo);
    preencherCedente(outro);
    outro.CriarTituloNaLista();
    outro.DirArqRemessa = m_boleto.DirArqRemessa;
    EXPECT_EQ(erro([&] { outro.GerarRemessa(1); }),
              u"Banco não definido, impossivel listar boleto");
    EXPECT_EQ(erro([&] { outro.Imprimir(); }), u"Nenhum componente \"FisBoletoFC\" associado");
    outro.DirArqRemessa.clear();
    outro.Banco().setTipoCobranca(TFisTipoCobranca::cobBradesco);
    EXPECT_EQ(erro([&] { outro.GerarRemessa(1); }), u"Unable to create directory");
    EXPECT_FALSE(QDir(m_boleto.DirArqRemessa).exists());
}

TEST_F(RemessaTest, AFolderThatCannotBeMadeIsNamed)
{
    tituloPessoa(m_boleto);
    QFile arquivo(m_tmp->path() + QStringLiteral("/ocupado"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    m_boleto.DirArqRemessa = arquivo.fileName() + QStringLiteral("/sub");
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(1); }),
              QStringLiteral("Diretório inválido:\r\n") + m_boleto.DirArqRemessa);
}

TEST_F(RemessaTest, AnErrorAtTheSecondTitleLeavesTheOlderFileWhole)
{
    m_boleto.LayoutRemessa = TFisLayoutRemessa::c240;
    m_boleto.NomeArqRemessa = QStringLiteral("\\E100001.REM");
    tituloPessoa(m_boleto);
    const QString caminho = gerar();
    EXPECT_EQ(caminho, m_boleto.DirArqRemessa + QStringLiteral("/E100001.REM"));
    const QByteArray antes = lerArquivo(caminho);

    TFisTitulo &segundo = tituloEmpresa(m_boleto);
    segundo.DiasDeProtesto = 100;
    EXPECT_EQ(erro([&] { m_boleto.GerarRemessa(2); }),
              u"Campo BRADESCO segmento P DiasDeProtesto (posições 222-223) não comporta 100 no "
              u"título 000124-1");
    EXPECT_EQ(lerArquivo(caminho), antes);
    EXPECT_EQ(QDir(m_boleto.DirArqRemessa).entryList(QDir::Files),
              QStringList{QStringLiteral("E100001.REM")});

    // A run that succeeds replaces it whole.
    segundo.DiasDeProtesto = 5;
    gerar(2);
    EXPECT_EQ(lerArquivo(caminho).count("\r\n"), 10);
}

TEST_F(RemessaTest, DefaultNamesCountThroughTheDayAndStopAt99)
{
    TFisBoleto boleto([] { return QDateTime(QDate(2025, 3, 5), QTime(9, 0)); });
    prepararBradesco(boleto);
    tituloPessoa(boleto);
    boleto.DirArqRemessa = m_tmp->path() + QStringLiteral("/a/b/c/");
    QDir().mkpath(boleto.DirArqRemessa);
    for (const char *nome : {"cb050301.rem", "cb050302.rem"}) {
        QFile f(boleto.DirArqRemessa + QString::fromLatin1(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(boleto.GerarRemessa(1), m_tmp->path() + QStringLiteral("/a/b/c/cb050303.rem"));
    for (int n = 4; n <= 99; ++n) {
        QFile f(boleto.DirArqRemessa
                + QStringLiteral("cb0503%1.rem").arg(n, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(erro([&] { boleto.GerarRemessa(1); }),
              QStringLiteral("Não há nome livre para a remessa do dia em ")
                  + boleto.DirArqRemessa);
}

TEST_F(RemessaTest, MissingFolderIsMadeWithItsParents)
{
    tituloPessoa(m_boleto);
    m_boleto.DirArqRemessa = m_tmp->path() + QStringLiteral("/x/y/z");
    EXPECT_TRUE(QFile::exists(gerar()));
}

class ImpressoraDeTeste : public TFisBoletoFCClass
{
public:
    void Imprimir() override { ++vezes; }
    int vezes = 0;
};

TEST_F(RemessaTest, PrintingGoesToTheLinkedPrinterWhileItLives)
{
    tituloPessoa(m_boleto);
    {
        ImpressoraDeTeste impressora;
        impressora.setFisBoleto(&m_boleto);
        EXPECT_EQ(m_boleto.FisBoletoFC(), &impressora);
        m_boleto.Imprimir();
        EXPECT_EQ(impressora.vezes, 1);
    }
    EXPECT_EQ(m_boleto.FisBoletoFC(), nullptr);
    EXPECT_EQ(erro([&] { m_boleto.Imprimir(); }), u"Nenhum componente \"FisBoletoFC\" associado");
}

TEST(MensagensPadroesTest, StandardTextsOfATitle)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFisTitulo &)> preparar;
        QStringList esperado;
    };
    const QDate venc(2022, 5, 19);
    const std::vector<Caso> casos = {
        {"FineCutToTheCent",
         [](TFisTitulo &t) {
             t.setValorDocumento(150.99);
             t.PercentualMulta = 2;
         },
         {QStringLiteral("Multa de R$ 3,01 após o vencimento.")}},
        {"FixedFine",
         [&](TFisTitulo &t) {
             t.PercentualMulta = 1234.5;
             t.MultaValorFixo = true;
             t.DataMulta = venc.addDays(2);
         },
         {QStringLiteral("Cobrar multa de R$ 1.234,50 para pagamento a partir de 21/05/2022")}},
        {"InterestPerDay",
         [&](TFisTitulo &t) {
             t.ValorMoraJuros = 0.5;
             t.DataMoraJuros = venc;
         },
         {QStringLiteral(
             "Cobrar juros de R$ 0,50 por dia de atraso para pagamento após o vencimento.")}},
        {"InterestPerMonth",
         [](TFisTitulo &t) {
             t.ValorMoraJuros = 1.5;
             t.CodigoMoraJuros = TFisCodigoJuros::cjTaxaMensal;
         },
         {QStringLiteral("Cobrar juros de 1,5% ao mês de atraso")}},
        {"ProtestAndRebate",
         [&](TFisTitulo &t) {
             t.DataProtesto = venc.addDays(3);
             t.TipoDiasProtesto = TFisTipoDiasIntrucao::diUteis;
             t.ValorAbatimento = 10;
             t.DataAbatimento = venc;
             t.ValorDesconto2 = 2;
         },
         {QStringLiteral("Protestar no 1º dia útil após o vencimento"),
          QStringLiteral("Conceder abatimento de R$ 10,00 para pagamento ate 19/05/2022"),
          QStringLiteral("Conceder desconto de R$ 2,00 por dia de antecipaçao")}},
        {"NegativationAndLimitOnTheDueDate",
         [&](TFisTitulo &t) {
             t.DataNegativacao = venc.addDays(10);
             t.DataLimitePagto = venc;
         },
         {QStringLiteral("Negativar em 10 dias corridos após o vencimento"),
          QStringLiteral("Não Receber após o Vencimento")}},
        {"PaymentLimit",
         [&](TFisTitulo &t) { t.DataLimitePagto = venc.addDays(30); },
         {QStringLiteral("Não Receber após 30 dias")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFisBoleto boleto(agoraFixo);
        TFisTitulo &t = boleto.CriarTituloNaLista();
        t.setVencimento(venc);
        c.preparar(t);
        QStringList linhas;
        boleto.AdicionarMensagensPadroes(t, linhas);
        EXPECT_EQ(linhas, c.esperado);
        boleto.ImprimirMensagemPadrao = false;
        QStringList nenhuma;
        boleto.AdicionarMensagensPadroes(t, nenhuma);
        EXPECT_TRUE(nenhuma.isEmpty());
    }
}

} // namespace
} // namespace kd::boleto
