#include "standinfixture.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/services/cadmessages.h"
#include "nfe/services/cscmessages.h"
#include "nfe/services/tadministrarcscnfce.h"
#include "nfe/services/tnfeconsultacadastro.h"
#include "nfe/services/tnfeenviowebservice.h"

#include <QDirIterator>

// The registry query, the NFC-e security codes and the generic sender.
namespace kd::nfe::services::test {
namespace {

const QByteArray CaminhoCadastroSP = "/ws/cadconsultacadastro4.asmx";
const QByteArray CaminhoCadastroMT = "/nfews/v2/services/CadConsultaCadastro4";
const QByteArray CaminhoCSC = "/ws/CscNFCe";

// Fills in the state and version first, so the callback can replace them. Only the first alert is
// appended, after the closing tag, which lets one search cover both the end of the document and
// the presence of an alert.
std::string consCad(const std::function<void(TConsCad &)> &preencher)
{
    TConsCad pedido;
    pedido.UF = "SP";
    pedido.Versao = "2.00";
    preencher(pedido);
    pedido.GerarXML();
    const auto &alertas = pedido.Gerador.ListaDeAlertas;
    return pedido.Gerador.ArquivoFormatoXML
           + (alertas.empty() ? "" : " ALERTA:" + alertas.front());
}

TEST(TConsCad, TheFirstIdentifierGivenIsTheQuery)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TConsCad &)> preencher;
        const char *esperado;
    };
    // With both given, IE wins over CNPJ. Punctuation is dropped, so 11.222.333/0001-81 becomes
    // 11222333000181. Thirteen digits are padded with a zero on the left to 01222333000181 and
    // still raise an alert, while eleven digits set as CNPJ go out as a CPF. Each expected text
    // runs up to the closing tags, so a second identifier after the first would fail the check.
    const Caso casos[] = {
        {"IE before CNPJ",
         [](TConsCad &p) {
             p.IE = "110042490114";
             p.CNPJ = "11222333000181";
         },
         "<UF>SP</UF><IE>110042490114</IE></infCons></ConsCad>"},
        {"punctuated CNPJ", [](TConsCad &p) { p.CNPJ = "11.222.333/0001-81"; },
         "<UF>SP</UF><CNPJ>11222333000181</CNPJ></infCons></ConsCad>"},
        {"13 digits", [](TConsCad &p) { p.CNPJ = "1222333000181"; },
         "<CNPJ>01222333000181</CNPJ></infCons></ConsCad> ALERTA:"},
        {"11 digits as CNPJ", [](TConsCad &p) { p.CNPJ = "12345678909"; },
         "<UF>SP</UF><CPF>12345678909</CPF></infCons></ConsCad>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string xml = consCad(c.preencher);
        EXPECT_NE(xml.find(c.esperado), std::string::npos) << xml;
    }
    EXPECT_NE(consCad([](TConsCad &p) { p.CNPJ = "1222333000181"; }).find("Conteúdo inválido"),
              std::string::npos);
    // With 0 as its position, rfind tries only the start of the text, so a result of 0 means that
    // the document begins with this prefix.
    EXPECT_EQ(
        consCad([](TConsCad &p) { p.IE = "1"; })
            .rfind(
                "<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
                "<xServ>CONS-CAD</xServ>",
                0),
        0u);
}

QByteArray retConsCad(int cStat, const QByteArray &xMotivo, const QByteArray &cadastros)
{
    // The CNPJ has thirteen digits, as if its leading zero had been lost, so that the reader's
    // padding to fourteen is exercised.
    return "<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infCons>"
           "<verAplic>SP-CAD_1.0</verAplic><cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo
           + "</xMotivo><UF>SP</UF><CNPJ>1222333000181</CNPJ>"
             "<dhCons>2022-05-19T10:20:30-03:00</dhCons><cUF>35</cUF>"
           + cadastros + "</infCons></retConsCad>";
}

// Only the state registration, street and city vary, which is enough to tell two establishments
// apart. The CNPJ lacks its leading zero here too.
QByteArray estabelecimento(const QByteArray &ie, const QByteArray &rua, const QByteArray &cidade)
{
    return "<infCad><IE>" + ie
           + "</IE><CNPJ>1222333000181</CNPJ><UF>SP</UF><cSit>1</cSit>"
             "<indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>Empresa Teste Ltda"
             "</xNome><xRegApur>NORMAL - REGIME PERIÓDICO DE APURAÇÃO</xRegApur><CNAE>4711302"
             "</CNAE><dIniAtiv>2010-01-04</dIniAtiv><dUltSit>2010-01-04</dUltSit><ender><xLgr>"
           + rua + "</xLgr><nro>100</nro><xBairro>Centro</xBairro><cMun>3550308</cMun><xMun>"
           + cidade + "</xMun><CEP>1001000</CEP></ender></infCad>";
}

TEST(TRetConsCad, EachEstablishmentIsAnItemWithItsAddress)
{
    TRetConsCad ret;
    ret.Leitor.Arquivo = retConsCad(112, "Consulta cadastro com mais de uma ocorrência",
                                    estabelecimento("110042490114", "Rua A", "São Paulo")
                                        + estabelecimento("110042490115", "Rua B", "Campinas"))
                             .toStdString();
    // LerXML works on the text held in Leitor.Arquivo, so that has to be assigned first.
    ASSERT_TRUE(ret.LerXML());
    EXPECT_EQ(ret.versao, "2.00");
    EXPECT_EQ(ret.cStat, 112);
    // The reply says 1222333000181; the reader is expected to hand back fourteen digits, both here
    // and in each item.
    EXPECT_EQ(ret.CNPJ, "01222333000181");
    EXPECT_EQ(ret.cUF, 35);
    ASSERT_EQ(ret.InfCad.size(), 2u);
    EXPECT_EQ(ret.InfCad[0].IE, "110042490114");
    EXPECT_EQ(ret.InfCad[0].xLgr, "Rua A");
    EXPECT_EQ(ret.InfCad[0].xMun, "São Paulo");
    EXPECT_EQ(ret.InfCad[0].CNPJ, "01222333000181");
    EXPECT_EQ(ret.InfCad[0].CNAE, 4711302);
    EXPECT_EQ(ret.InfCad[0].CEP, 1001000);
    EXPECT_EQ(ret.InfCad[0].dIniAtiv, document::DateTime::fromDate(2010, 1, 4));
    // The second item is checked for its own address too, since reading from the whole reply
    // instead of from its own infCad would repeat Rua A.
    EXPECT_EQ(ret.InfCad[1].IE, "110042490115");
    EXPECT_EQ(ret.InfCad[1].xLgr, "Rua B");
    EXPECT_EQ(ret.InfCad[1].xMun, "Campinas");

    TRetConsCad rejeicao;
    rejeicao.Leitor.Arquivo
        = retConsCad(259, "Rejeição: CNPJ da consulta não cadastrado", {}).toStdString();
    ASSERT_TRUE(rejeicao.LerXML());
    // A reply without any infCad still leaves one item, with empty fields. The size of the list
    // does not tell whether an establishment was found; cStat or an empty IE does.
    ASSERT_EQ(rejeicao.InfCad.size(), 1u);
    EXPECT_EQ(rejeicao.InfCad[0].IE, "");
    EXPECT_EQ(rejeicao.InfCad[0].xNome, "");
}

// Wraps a reply in a SOAP 1.2 envelope under the result element the service is expected to look
// for. The element name is a parameter because it differs by state and by version.
QByteArray envelopeComResultado(const QByteArray &elemento, const QByteArray &corpo)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><"
           + elemento + " xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/x\">" + corpo + "</"
           + elemento + "></soap12:Body></soap12:Envelope>";
}

class Cadastro : public StandinTest
{
protected:
    // Each call gives the same service object, so properties set through one call are still there
    // for the next.
    TNFeConsultaCadastro &servico() { return fis->WebServices().ConsultaCadastro(); }
};

TEST_F(Cadastro, TheLastIdentifierSetIsSentAndTwoEstablishmentsAreTwoItems)
{
    // The ê is sent as the character reference &#234; and is expected back as a plain letter in
    // xMotivo. The accented text therefore passes through both the envelope and the reply reader.
    standin->answer(CaminhoCadastroSP,
                    Reply::with(200, envelopeComResultado(
                                         "nfeResultMsg",
                                         retConsCad(112,
                                                    "Consulta cadastro com mais de uma "
                                                    "ocorr&#234;ncia",
                                                    estabelecimento("1", "Rua A", "X")
                                                        + estabelecimento("2", "Rua B", "Y")))));
    servico().setCNPJ(QStringLiteral("11222333000181"));
    // Setting the IE empties the CNPJ set just before it, so the order of these two lines decides
    // what is sent.
    servico().setIE(QStringLiteral("110042490114"));
    EXPECT_TRUE(servico().CNPJ().isEmpty());
    EXPECT_TRUE(servico().Executar());

    const QByteArray corpo = standin->requests().front().body;
    EXPECT_NE(corpo.indexOf("<IE>110042490114</IE></infCons>"), -1) << corpo.toStdString();
    EXPECT_EQ(corpo.indexOf("<CNPJ>"), -1);
    // The query stays at version 2.00 while its service name ends in 4: the layout version does
    // not follow that of the service.
    EXPECT_NE(corpo.indexOf("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                            "versao=\"2.00\">"),
              -1)
        << "the registry layout has one version";
    EXPECT_NE(corpo.indexOf("<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                            "CadConsultaCadastro4\"><ConsCad"),
              -1);
    EXPECT_EQ(servico().UF, QStringLiteral("SP")) << "the settings' state stays";
    EXPECT_EQ(servico().cStat, 112);
    EXPECT_EQ(servico().xMotivo, QStringLiteral("Consulta cadastro com mais de uma ocorrência"));
    EXPECT_EQ(servico().RetConsCad().InfCad.size(), 2u);
}

TEST_F(Cadastro, MatoGrossoTakesItsOwnBodyElementForOneCallOnly)
{
    standin->answer(CaminhoCadastroMT,
                    Reply::with(200, envelopeComResultado(
                                         "consultaCadastro4Result",
                                         retConsCad(259, "Rejeição: CNPJ não cadastrado", {}))));
    standin->answer(
        CaminhoCadastroSP,
        Reply::with(200, envelopeComResultado("nfeResultMsg", retConsCad(111, "Consulta", {}))));
    // Lower case is deliberate: the state has to be recognised both for the address and for the
    // body element.
    servico().UF = QStringLiteral("mt");
    servico().setCNPJ(QStringLiteral("11222333000181"));
    // Status 259 makes Executar return false, yet the reply is still read, so cStat, Msg and the
    // one empty item are available afterwards.
    EXPECT_FALSE(servico().Executar());
    EXPECT_EQ(servico().cStat, 259);
    EXPECT_EQ(servico().Msg, QStringLiteral("Rejeição: CNPJ não cadastrado"));
    ASSERT_EQ(servico().RetConsCad().InfCad.size(), 1u);
    EXPECT_TRUE(servico().RetConsCad().InfCad[0].IE.empty());

    // Mato Grosso wraps nfeDadosMsg in consultaCadastro and moves the namespace to that outer
    // element, so nfeDadosMsg itself carries none.
    const QByteArray mt = standin->requests().front().body;
    EXPECT_NE(mt.indexOf("<soap12:Body><consultaCadastro xmlns=\"http://www.portalfiscal.inf.br/"
                         "nfe/wsdl/CadConsultaCadastro4\"><nfeDadosMsg><ConsCad"),
              -1)
        << mt.toStdString();
    // The special body element must be undone after the call, or the next state's request would go
    // out in the wrong wrapper.
    EXPECT_EQ(servico().BodyElement, QStringLiteral("nfeDadosMsg"));

    // Only the state changes; the same object is used again, which would show anything left over
    // from the first call.
    servico().UF = QStringLiteral("SP");
    EXPECT_TRUE(servico().Executar());
    const QByteArray sp = standin->requests().back().body;
    EXPECT_NE(sp.indexOf("<soap12:Body><nfeDadosMsg xmlns="), -1) << sp.toStdString();
    EXPECT_EQ(sp.indexOf("consultaCadastro"), -1);
}

TEST_F(Cadastro, BeforeLayoutFourTheHeaderCarriesTheQueriedState)
{
    // Set before Executar because it decides the address, the action and the header: the path and
    // the SOAPAction now end in 2, and the reply comes under consultaCadastro2Result.
    fis->Configuracoes().Geral().VersaoDF = codes::TnfeVersaoDF::ve310;
    standin->answer("/ws/cadconsultacadastro2.asmx",
                    Reply::with(200, envelopeComResultado("consultaCadastro2Result",
                                                          retConsCad(111, "Consulta", {}))));
    servico().setCPF(QStringLiteral("123.456.789-09"));
    EXPECT_TRUE(servico().Executar());
    const auto pedido = standin->requests().front();
    // The 35 is the code of SP, the state queried, and 3.10 comes from the version set above, not
    // from the 2.00 layout of the query.
    EXPECT_NE(pedido.body.indexOf("<cUF>35</cUF><versaoDados>3.10</versaoDados>"), -1)
        << pedido.body.toStdString();
    EXPECT_NE(pedido.body.indexOf("<CPF>12345678909</CPF>"), -1);
    EXPECT_EQ(pedido.header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro2\"");
}

// --- NFC-e security codes

std::string admCsc(codes::TnfeIndOperacao op)
{
    // All the fields are filled in for every operation, so a missing dadosCsc is the writer's
    // choice by indOP and not the effect of an empty value.
    TAdmCSCNFCe pedido;
    pedido.Versao = "1.00";
    pedido.indOP = op;
    pedido.raizCNPJ = "11222333";
    pedido.idCsc = 2;
    pedido.codigoCsc = "A1B2C3D4E5F6G7H8";
    pedido.GerarXML();
    return pedido.Gerador.ArquivoFormatoXML;
}

TEST(TAdmCSCNFCe, OnlyARevocationCarriesTheCode)
{
    // The number 2 is padded to six digits, 000002. The environment is not set by the helper, so
    // the tpAmb of 2 is the object's initial value.
    EXPECT_EQ(admCsc(codes::TnfeIndOperacao::ioRevogaCSC),
              "<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
              "<tpAmb>2</tpAmb><indOp>3</indOp><raizCNPJ>11222333</raizCNPJ><dadosCsc>"
              "<idCsc>000002</idCsc><codigoCsc>A1B2C3D4E5F6G7H8</codigoCsc></dadosCsc>"
              "</admCscNFCe>");
    for (const auto op :
         {codes::TnfeIndOperacao::ioConsultaCSC, codes::TnfeIndOperacao::ioNovoCSC})
        EXPECT_EQ(admCsc(op).find("dadosCsc"), std::string::npos);

    // Four digits are too few for the root of a CNPJ, which elsewhere in these tests has eight, so
    // GerarXML has to report failure.
    TAdmCSCNFCe curto;
    curto.raizCNPJ = "1122";
    EXPECT_FALSE(curto.GerarXML());
}

// The status is repeated in the reason text, so that Motivo 154, for instance, shows which of
// several replies a message came from.
QByteArray retCsc(int cStat, const QByteArray &codigos)
{
    return "<retAdmCscNFCe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<tpAmb>2</tpAmb><indOp>1</indOp><cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>Motivo " + QByteArray::number(cStat)
           + "</xMotivo>" + codigos + "</retAdmCscNFCe>";
}

// The codes differ in every character, so a mix-up between the items shows, and so does either
// code when it is searched for in the saved files.
const QByteArray DoisCodigos
    = "<dadosCsc><idCsc>000001</idCsc><codigoCsc>AAAABBBBCCCCDDDD</codigoCsc></dadosCsc>"
      "<dadosCsc><idCsc>000002</idCsc><codigoCsc>EEEEFFFFGGGGHHHH</codigoCsc></dadosCsc>";

TEST(TRetAdmCSCNFCe, TheCodesListedAreItemsAndNoneIsOneEmptyItem)
{
    TRetAdmCSCNFCe ret;
    ret.Leitor.Arquivo = retCsc(150, DoisCodigos).toStdString();
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.dadosCsc.size(), 2u);
    EXPECT_EQ(ret.dadosCsc[0].idCsc, 1);
    EXPECT_EQ(ret.dadosCsc[1].codigoCsc, "EEEEFFFFGGGGHHHH");

    TRetAdmCSCNFCe vazio;
    vazio.Leitor.Arquivo = retCsc(151, {}).toStdString();
    ASSERT_TRUE(vazio.LerXml());
    // As with the registry, a reply without codes leaves one item, with number 0 and an empty
    // code, and not an empty list.
    ASSERT_EQ(vazio.dadosCsc.size(), 1u);
    EXPECT_EQ(vazio.dadosCsc[0].idCsc, 0);
    EXPECT_TRUE(vazio.dadosCsc[0].codigoCsc.empty());
}

class CSC : public StandinTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the next line already uses fis.
        StandinTest::SetUp();
        fis->Configuracoes().Geral().setModeloDF(codes::TnfeModeloDF::moNFCe);
    }
    TAdministrarCSCNFCe &servico() { return fis->WebServices().AdministrarCSCNFCe(); }
};

TEST_F(CSC, AnswersFrom150To153AreASuccess)
{
    // One reply is queued per status and used up in order, one for each Executar below. The values
    // reach one step beyond the accepted range on each side, which pins both ends: 149 and 154
    // must fail.
    for (const int cStat : {149, 150, 151, 152, 153, 154})
        standin->answerOnce(CaminhoCSC, Reply::with(200, envelopeComResultado("cscNFCeResult",
                                                                              retCsc(cStat, {}))));
    std::vector<int> aceitos;
    // The count must equal the number of replies queued above.
    for (int i = 0; i < 6; ++i) {
        servico().RaizCNPJ = QStringLiteral("11222333");
        servico().indOP = codes::TnfeIndOperacao::ioConsultaCSC;
        if (servico().Executar())
            aceitos.push_back(servico().retAdmCSCNFCe().cStat);
    }
    EXPECT_EQ(aceitos, (std::vector<int>{150, 151, 152, 153}));
    // The last call failed with 154, and its reason still has to reach Msg.
    EXPECT_EQ(servico().Msg, QStringLiteral("Motivo 154"));
    const auto pedido = standin->requests().front();
    EXPECT_EQ(pedido.header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe/admCscNFCe\"");
    EXPECT_NE(pedido.body.indexOf("<indOp>1</indOp><raizCNPJ>11222333</raizCNPJ></admCscNFCe>"),
              -1)
        << pedido.body.toStdString();
}

TEST_F(CSC, ARevocationGoesOutWithTheCodeWhichNoSavedFileHolds)
{
    // The first reply serves the revocation and the second, with the refused status 149, serves
    // the call at the end that has to throw.
    standin->answerOnce(
        CaminhoCSC,
        Reply::with(200, envelopeComResultado("cscNFCeResult", retCsc(150, DoisCodigos))));
    standin->answerOnce(CaminhoCSC,
                        Reply::with(200, envelopeComResultado("cscNFCeResult", retCsc(149, {}))));
    // Turns on the saving of messages; without files to search, the check for leaked codes would
    // prove nothing.
    fis->Configuracoes().Geral().Salvar = true;
    EXPECT_TRUE(fis->AdministrarCSC(QStringLiteral("11222333"),
                                    codes::TnfeIndOperacao::ioRevogaCSC, 2,
                                    QStringLiteral("A1B2C3D4E5F6G7H8")));
    // The code does go out on the wire, so keeping it out of the files must not alter the request
    // itself.
    EXPECT_NE(standin->requests().front().body.indexOf(
                  "<dadosCsc><idCsc>000002</idCsc><codigoCsc>A1B2C3D4E5F6G7H8</codigoCsc>"),
              -1);
    EXPECT_EQ(servico().retAdmCSCNFCe().dadosCsc.size(), 2u);

    int arquivos = 0;
    // Looks through every file saved under the artifact folder, at any depth, for the code sent
    // and for both codes received.
    for (QDirIterator it(artefatos, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        // next() moves to the entry and returns its path, after which filePath() in the message
        // below names that same file.
        const QByteArray conteudo = readFile(it.next());
        ++arquivos;
        for (const char *codigo : {"A1B2C3D4E5F6G7H8", "AAAABBBBCCCCDDDD", "EEEEFFFFGGGGHHHH"})
            EXPECT_EQ(conteudo.indexOf(codigo), -1) << it.filePath().toStdString();
    }
    // Guards against a loop that passes because it found nothing to read.
    EXPECT_GE(arquivos, 2);

    // A status that makes Executar return false becomes an exception when the call goes through
    // AdministrarCSC.
    EXPECT_THROW(
        fis->AdministrarCSC(QStringLiteral("11222333"), codes::TnfeIndOperacao::ioNovoCSC, 0, {}),
        EFisDFeException);
}

// --- The generic sender

class EnvioGenerico : public StandinTest
{
protected:
    TNFeEnvioWebService &servico() { return fis->WebServices().EnvioWebService(); }

    void preparar()
    {
        servico().XMLEnvio = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                             "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS"
                             "</xServ></consStatServ>";
        servico().URLEnvio
            = QStringLiteral("https://127.0.0.1:%1/ws/generico.asmx").arg(standin->port());
        servico().SoapActionEnvio = QStringLiteral("http://exemplo/wsdl/Generico/acao");
    }
};

TEST_F(EnvioGenerico, TheReadyMessageGoesOutAndTheBodyComesBack)
{
    standin->answer("/ws/generico.asmx",
                    Reply::with(200, "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/"
                                     "soap-envelope\"><soap:Body><qualquer>1</qualquer>"
                                     "</soap:Body></soap:Envelope>"));
    preparar();
    // The settings say 3.10 while the message says versao 4.00. The header is expected to carry
    // 4.00, so that number is taken from the message; the setting only decides whether there is a
    // header.
    fis->Configuracoes().Geral().VersaoDF = codes::TnfeVersaoDF::ve310;
    EXPECT_TRUE(servico().Executar());
    // RetWS gets what stands inside the SOAP Body, without the envelope.
    EXPECT_EQ(servico().RetWS, "<qualquer>1</qualquer>");
    const auto antes = standin->requests().back();
    EXPECT_EQ(antes.header("SOAPAction"), "\"http://exemplo/wsdl/Generico/acao\"");
    EXPECT_NE(antes.body.indexOf("<versaoDados>4.00</versaoDados>"), -1)
        << antes.body.toStdString();
    // The action serves as the namespace of nfeDadosMsg too, and the message goes in unchanged.
    EXPECT_NE(antes.body.indexOf("<nfeDadosMsg xmlns=\"http://exemplo/wsdl/Generico/acao\">"
                                 + servico().XMLEnvio + "</nfeDadosMsg>"),
              -1);

    // From 4.00 on, the same message is sent with no header at all.
    fis->Configuracoes().Geral().VersaoDF = codes::TnfeVersaoDF::ve400;
    EXPECT_TRUE(servico().Executar());
    const auto depois = standin->requests().back();
    EXPECT_EQ(depois.body.indexOf("Header"), -1) << depois.body.toStdString();
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);
}

TEST_F(EnvioGenerico, WithoutAddressOrActionNothingIsSent)
{
    preparar();
    servico().URLEnvio.clear();
    EXPECT_EQ(mensagemDe([&] { servico().Executar(); }),
              "URL não definida para: TNFeEnvioWebService");
    // Puts the address back, so that the second message can only come from the missing action.
    preparar();
    servico().SoapActionEnvio.clear();
    EXPECT_EQ(mensagemDe([&] { servico().Executar(); }),
              "SoapAction não definido para: TNFeEnvioWebService");
    // Checked once at the end, which covers both attempts: each has to stop before anything
    // reaches the server.
    EXPECT_TRUE(standin->requests().isEmpty());
}

} // namespace
} // namespace kd::nfe::services::test
