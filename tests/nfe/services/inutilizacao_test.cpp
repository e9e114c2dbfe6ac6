#include "standinfixture.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/services/tnfeinutilizacao.h"
#include "ssl/sslteste.h"

#include <QFileInfo>

namespace kd::nfe::services::test {
namespace {

const QByteArray CaminhoInutilizacao = "/ws/NFeInutilizacao4.asmx";
const QString CNPJDaEmpresa = QStringLiteral("11.222.333/0001-81");
const QString JustificativaPadrao = QStringLiteral("Numeracao pulada por erro no sistema");
// Made from the helper's default arguments: 35, year 22, the CNPJ's 14 digits, model 55, series
// 001, then 000000010 and 000000012 for the range 10 to 12. Changing a default means changing this
// too.
const QString IdDaFaixa = QStringLiteral("35221122233300018155001000000010000000012");

// The element with its tags, as it stands in the text.
QByteArray elementoInteiro(const QByteArray &texto, const QByteArray &nome)
{
    // The space after the name means the opening tag must carry an attribute, and keeps a longer
    // name with the same beginning from matching.
    const qsizetype inicio = texto.indexOf("<" + nome + " ");
    const QByteArray fecho = "</" + nome + ">";
    const qsizetype fim = texto.indexOf(fecho, inicio);
    // A missing start is -1, which the second search reads as the last character, so both results
    // are checked only here.
    if (inicio < 0 || fim < 0)
        return {};
    return texto.mid(inicio, fim + fecho.size() - inicio);
}

class Inutilizacao : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        TConfiguracoesNFe &cfg = fis->Configuracoes();
        cfg.Geral().setSSLCryptLib(ssl::cryWinCrypt);
        cfg.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
        cfg.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        // arquivoProc() looks under this same folder, so the two have to change together.
        cfg.Arquivos().PathInu = artefatos + QStringLiteral("/inu");
    }

    // The defaults describe a range that is accepted; a refusal test replaces just the argument it
    // is about.
    bool inutilizar(const QString &justificativa = JustificativaPadrao, int inicial = 10,
                    int final = 12, const QString &cnpj = CNPJDaEmpresa)
    {
        return fis->Inutilizar(cnpj, justificativa, 2022, 1, inicial, final);
    }

    TNFeInutilizacao &servico() { return fis->WebServices().Inutilizacao(); }

    // Holds for the default range only, and only while SepararPorCNPJ adds no folder to the path.
    QString arquivoProc() const
    {
        return artefatos + QStringLiteral("/inu/") + IdDaFaixa
               + QStringLiteral("-procInutNFe.xml");
    }
};

TEST_F(Inutilizacao, AGrantedVoidingIsSignedSentAndKeptAsItsProcessedDocument)
{
    standin->answer(CaminhoInutilizacao, Reply::with(200, reply("retinutnfe-102.xml")));
    ASSERT_TRUE(inutilizar());

    ASSERT_EQ(standin->requests().size(), 1);
    const auto pedido = standin->requests().front();
    EXPECT_EQ(pedido.path, CaminhoInutilizacao);
    EXPECT_EQ(pedido.header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4/nfeInutilizacaoNF\"");
    // Cut out of the envelope with its tags, because the signature check and the comparison with
    // the saved file both need the posted bytes unchanged.
    const QByteArray inutNFe = elementoInteiro(pedido.body, "inutNFe");
    EXPECT_NE(inutNFe.indexOf("<infInut Id=\"ID" + IdDaFaixa.toUtf8() + "\">"), -1)
        << inutNFe.toStdString();
    // The year goes in as 2022 and is sent as two digits.
    EXPECT_NE(inutNFe.indexOf("<ano>22</ano>"), -1);
    EXPECT_NE(inutNFe.indexOf("<CNPJ>11222333000181</CNPJ>"), -1);
    EXPECT_NE(inutNFe.indexOf("<Signature"), -1);
    const QString pem = certificados().empresa.pem;
    EXPECT_TRUE(ssl::test::xmlsec1Verifies(ssl::test::keepArtifact("inutNFe.xml", inutNFe, pem),
                                           pem, "infInut"));

    EXPECT_EQ(servico().cStat, 102);
    EXPECT_EQ(servico().Protocolo, QStringLiteral("135220000000099"));
    EXPECT_EQ(servico().xMotivo, QStringLiteral("Inutilização de número homologado"));
    EXPECT_EQ(servico().NomeArquivo, arquivoProc());
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);

    // The signed request as sent, followed by the answer.
    const QByteArray proc = readFile(arquivoProc());
    ASSERT_FALSE(proc.isEmpty()) << arquivoProc().toStdString();
    EXPECT_EQ(proc, servico().XML_ProcInutNFe);
    // The posted element must stand in the saved document byte for byte; writing it anew could
    // break its signature.
    EXPECT_TRUE(proc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe "
                                "versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                + inutNFe + "<retInutNFe"))
        << proc.toStdString();
    QString erro;
    EXPECT_TRUE(fis->SSL().Validar(
        proc, QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/procInutNFe_v4.00.xsd"), erro))
        << erro.toStdString();
    // Verified once more from disk, now inside the ProcInutNFe root, to show that the wrapping
    // left the signed part intact.
    EXPECT_TRUE(ssl::test::xmlsec1Verifies(arquivoProc(), pem, "infInut"));

    // Loaded back, the stored voiding brings its reply; the component keeps it too.
    voiding::TinutNFe doArquivo;
    EXPECT_TRUE(doArquivo.LerXML(arquivoProc().toStdString()));
    // The same checks run on the component's own object and on one filled purely from the file, so
    // a field lost in writing or reading shows up.
    for (const voiding::TinutNFe *lido : {&fis->InutNFe(), &doArquivo}) {
        EXPECT_EQ(lido->ID, "ID" + IdDaFaixa.toStdString());
        EXPECT_EQ(lido->Versao, "4.00");
        EXPECT_EQ(lido->nNFFin, 12);
        EXPECT_EQ(lido->RetInutNFe.cStat, 102);
        EXPECT_EQ(lido->RetInutNFe.nProt, "135220000000099");
        EXPECT_FALSE(lido->signature.SignatureValue.empty());
    }
}

TEST_F(Inutilizacao, ARangeAlreadyVoidedIsSavedAndRaisesTheReason)
{
    // Adds the CNPJ's digits to the folder, which is why this test reads NomeArquivo instead of
    // using arquivoProc().
    fis->Configuracoes().Arquivos().SepararPorCNPJ = true;
    standin->answer(CaminhoInutilizacao, Reply::with(200, reply("retinutnfe-563.xml")));
    // The rejection raises, yet the document is saved all the same, as the checks below show.
    EXPECT_EQ(mensagemDe([&] { inutilizar(); }), "Rejeição: Faixa de numeração já inutilizada");
    EXPECT_EQ(servico().cStat, 563);
    const QFileInfo salvo(servico().NomeArquivo);
    EXPECT_TRUE(salvo.exists()) << servico().NomeArquivo.toStdString();
    EXPECT_EQ(salvo.fileName(), IdDaFaixa + QStringLiteral("-procInutNFe.xml"));
    EXPECT_TRUE(salvo.path().contains(QStringLiteral("11222333000181")))
        << salvo.path().toStdString();
}

TEST_F(Inutilizacao, WhatIsRefusedBeforeAnythingIsPosted)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> acao;
        std::string mensagem;
    };
    // With its outer spaces the first text is longer than fifteen characters, so its refusal shows
    // they aren't counted. Spaces alone get the message for a missing text, not the one for a
    // short text. The CNPJ differs from the good one in its last digit only.
    const Caso casos[] = {
        {"14 characters", [this] { inutilizar(QStringLiteral("  Nota pulada 1  ")); },
         "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no "
         "minimo 15 caracteres"},
        {"empty", [this] { inutilizar(QStringLiteral("   ")); },
         "Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica"},
        {"invalid CNPJ",
         [this] { inutilizar(JustificativaPadrao, 10, 12, QStringLiteral("11.222.333/0001-82")); },
         "CNPJ: 11222333000182, inválido."},
        {"model",
         [this] {
             // Called on WebServices because fis->Inutilizar takes no model.
             fis->WebServices().Inutiliza(CNPJDaEmpresa, JustificativaPadrao, 2022, 57, 1, 10, 12);
         },
         "Modelo Inválido: 57"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(mensagemDe(c.acao), c.mensagem);
    }

    // The writer's own alerts stop the request before it is signed.
    const std::string invertida = mensagemDe([&] { inutilizar(JustificativaPadrao, 12, 10); });
    EXPECT_NE(invertida.find("O numero final não pode ser menor que o inicial"), std::string::npos)
        << invertida;
    // Has to come before the last call of this test, which does post.
    EXPECT_TRUE(standin->requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(arquivoProc()));

    // Fifteen characters are enough.
    standin->answer(CaminhoInutilizacao, Reply::with(200, reply("retinutnfe-102.xml")));
    // The text is exactly fifteen characters long, the lowest length accepted.
    EXPECT_TRUE(inutilizar(QStringLiteral("Nota pulada 12.")));
}

TEST_F(Inutilizacao, ARefusalTheLogHandledSendsNothing)
{
    QStringList vistos;
    fis->OnGerarLog = [&](const QString &msg, bool &tratado) {
        if (msg.startsWith(QStringLiteral("ERRO: "))) {
            vistos << msg;
            // Marking the error as handled turns the exception into a plain false from Inutilizar.
            tratado = true;
        }
    };
    EXPECT_FALSE(inutilizar(QStringLiteral("curta")));
    EXPECT_EQ(vistos.size(), 1);
    EXPECT_TRUE(standin->requests().isEmpty());
}

TEST_F(Inutilizacao, ASilentAuthorityEndsInTheTimeOutAndSavesNothing)
{
    standin->answer(CaminhoInutilizacao, Reply::silence());
    fis->Configuracoes().WebServices().TimeOut = 1000;
    const std::string mensagem = mensagemDe([&] { inutilizar(); });
    EXPECT_NE(mensagem.find("WebService Inutilização:"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("Erro Interno: 28"), std::string::npos) << mensagem;
    // Unlike a rejection, which is an answer and gets saved, a missing answer leaves no document
    // on disk or in the service.
    EXPECT_FALSE(QFileInfo::exists(arquivoProc()));
    EXPECT_TRUE(servico().XML_ProcInutNFe.isEmpty());
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);
}

} // namespace
} // namespace kd::nfe::services::test
