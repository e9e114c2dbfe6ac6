/*
 * Checks how a lot of NF-e events is built, written as XML, named as a file and read from INI
 * text. The writing tests share a fixture: a helper appends a preset event to the lot, the test
 * adjusts it through the returned reference, and then the lot is written and its text, alerts and
 * generated identifiers are inspected. Values such as the event's id exist only after writing, so
 * the checks must follow it. The INI tests go the other way, from text or a file path to a filled
 * lot or an exception.
 */
#include "nfe/model/events/teventonfe.h"

#include "../xml/notasdeteste.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "nfe/model/xml/timezone.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace kd::nfe::events {
namespace {

using codes::TnfeTpEvento;
using T = codes::TnfeTpEvento;

// Read by the access key layout: state 35, year and month 1905, CNPJ 11222333000181, model 55,
// series 001, number 000000123, emission type 1, code 10293847 and check digit 1. Tests expect the
// state and the CNPJ to be taken from here.
const std::string ChaveSP = "35190511222333000181550010000001231102938471";
const std::string CPFEmitente = "12345678909";

// A key of the series people issue in, with the issuer's CPF in it.
std::string chaveDaSerie(int serie, int modelo = 55, int uf = 35)
{
    // Both bounds are inclusive: series 969 still puts the CPF in the key, 970 goes back to the
    // CNPJ.
    return xml::GerarChaveAcesso(uf, DateTime::fromDate(2022, 5, 1),
                                 serie >= 910 && serie <= 969 ? CPFEmitente : "11222333000181",
                                 serie, 77, 1, 10293847, modelo);
}

std::string entre(const std::string &texto, const std::string &tag)
{
    // Matches only an opening tag without attributes. The text "(absent)" keeps a missing element
    // apart from an empty one, which gives an empty string.
    const auto a = texto.find("<" + tag + ">");
    if (a == std::string::npos)
        return "(absent)";
    // The 2 covers the angle brackets: for "<a>x</a>" and tag "a" the content starts at 0 + 1 + 2
    // = 3. Without a closing tag, the rest of the text is returned.
    const auto inicio = a + tag.size() + 2;
    return texto.substr(inicio, texto.find("</" + tag + ">", inicio) - inicio);
}

// GoogleTest makes a new fixture object for each test, so the lot starts empty every time; a test
// that loops over cases has to clear it itself.
class Pedido : public xml::teste::ComFusoFixo
{
protected:
    // Leaves the authority and the author unset, so a test that does not fill them sees what is
    // derived from the key. Tests keep several returned references while adding more events, so
    // New must not move earlier elements. Clearing the list ends the use of these references.
    TInfEvento &evento(TnfeTpEvento tipo, const std::string &chave = ChaveSP)
    {
        TInfEvento &ev = lote.Evento.New().InfEvento;
        ev.tpEvento = tipo;
        ev.chNFe = chave;
        ev.nSeqEvento = 1;
        ev.dhEvento = DateTime::fromDateTime(2022, 5, 20, 8, 40, 0);
        return ev;
    }

    // Drops the result of GerarXML, because the text is produced even when there are alerts. Tests
    // that care about the result call GerarXML themselves.
    std::string escrito()
    {
        lote.GerarXML();
        return lote.Gerador.ArquivoFormatoXML;
    }

    TEventoNFe lote;
};

TEST_F(Pedido, ACancellationCarriesItsIdentifierProtocolAndJustification)
{
    lote.idLote = 12;
    TInfEvento &ev = evento(T::teCancelamento);
    // Given with punctuation on purpose: the expected XML has the 14 digits only.
    ev.CNPJ = "11.222.333/0001-81";
    ev.detEvento.nProt = "135220000000001";
    ev.detEvento.xJust = "Pedido cancelado pelo cliente";

    // The streamed message is evaluated only when the check fails, so front() is not called on the
    // empty alert list of a successful write.
    EXPECT_TRUE(lote.GerarXML()) << lote.Gerador.ListaDeAlertas.front();

    const std::string xml = lote.Gerador.ArquivoFormatoXML;
    xml::teste::guardarArtefato("envEvento.xml", xml);
    // Writing fills the id in the event itself, which is why it is read through the reference
    // after GerarXML.
    EXPECT_EQ(ev.id, "ID110111" + ChaveSP + "01");
    // 2 for "ID", 6 for the event type, 44 for the key and 2 for the sequence.
    EXPECT_EQ(ev.id.size(), 54u);
    // Comparing the whole text also fixes the order of the elements. cOrgao was never set; its 35
    // is the state at the start of the key.
    EXPECT_EQ(
        xml,
        "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
        "<idLote>12</idLote><evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"1.00\"><infEvento Id=\""
            + ev.id
            + "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
              "<CNPJ>11222333000181</CNPJ><chNFe>"
            + ChaveSP
            + "</chNFe>"
              "<dhEvento>2022-05-20T08:40:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
              "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
              "<descEvento>Cancelamento</descEvento><nProt>135220000000001</nProt>"
              "<xJust>Pedido cancelado pelo cliente</xJust></detEvento></infEvento></evento>"
              "</envEvento>");
    // The detail as its own schema wants it.
    const auto a = xml.find('>', xml.find("<detEvento")) + 1;
    // The cut starts after the end of the opening tag, attributes included, so only the children
    // of detEvento remain.
    const std::string detalhe = xml.substr(a, xml.find("</detEvento>") - a);
    // The wrapper is added back with its own xmlns, because in the lot the namespace is declared
    // on elements outside the cut. An empty result means that the schema found nothing to report.
    EXPECT_EQ(xml::teste::validarEsquema(
                  "<detEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                      + detalhe + "</detEvento>",
                  "../e110111_v1.00.xsd"),
              "");
}

TEST_F(Pedido, TheAuthorFollowsTheKeyTheSeriesAndTheEventType)
{
    struct Caso
    {
        const char *nome;
        TnfeTpEvento tipo;
        std::string chave;
        std::string cnpj;
        std::string esperado;
    };
    // The series decides between CPF and CNPJ, not the length of the text: "000" plus the CPF has
    // 14 digits, yet comes out as an 11-digit CPF. A manifestation is the exception, as its author
    // is the recipient and not the issuer named in the key. Series 970 lies just past the CPF
    // range.
    const Caso casos[] = {
        {"empty CNPJ takes the key's", T::teCCe, ChaveSP, "", "<CNPJ>11222333000181</CNPJ>"},
        {"series 920 gives a CPF", T::teCCe, chaveDaSerie(920), "",
         "<CPF>" + CPFEmitente + "</CPF>"},
        {"a 14-digit CPF of series 920", T::teCancelamento, chaveDaSerie(920), "000" + CPFEmitente,
         "<CPF>" + CPFEmitente + "</CPF>"},
        {"a manifestation keeps the CNPJ", T::teManifDestCiencia, chaveDaSerie(920),
         "11222333000181", "<CNPJ>11222333000181</CNPJ>"},
        {"series 970 is a company's", T::teCCe, chaveDaSerie(970), "11222333000181",
         "<CNPJ>11222333000181</CNPJ>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this, events of earlier cases would stay in the lot and their author could
        // satisfy the search below.
        lote.Evento.Clear();
        evento(c.tipo, c.chave).CNPJ = c.cnpj;
        const std::string xml = escrito();
        // Including both neighbours in the search proves that the author is the only element
        // between tpAmb and chNFe.
        EXPECT_NE(xml.find("</tpAmb>" + c.esperado + "<chNFe>"), std::string::npos) << xml;
    }
}

TEST_F(Pedido, ABadAuthorOrKeyIsAnAlertAndStillWritten)
{
    // Replaces the final check digit 1 with 0 and leaves the other 43 digits intact, so only the
    // check digit is wrong.
    TInfEvento &ev = evento(T::teCCe, ChaveSP.substr(0, 43) + "0");
    // The valid number ends in 81, so this one fails on its last check digit.
    ev.CNPJ = "11222333000182";
    ev.detEvento.xCorrecao = "Corrige o peso bruto dos volumes";
    // Passing an empty string fills in the fixed conditions, so the missing text cannot add a
    // third alert.
    ev.detEvento.setxCondUso("");

    EXPECT_FALSE(lote.GerarXML());

    const auto &alertas = lote.Gerador.ListaDeAlertas;
    // Fatal on purpose: the lines below index the list. Alerts come in writing order, author
    // before key.
    ASSERT_EQ(alertas.size(), 2u);
    EXPECT_NE(alertas[0].find("HP10/CNPJ(CNPJ(MF)) - Conteúdo inválido"), std::string::npos)
        << alertas[0];
    EXPECT_NE(alertas[1].find("HP12/chNFe(Chave do DFe) - Chave de NFe inválida"),
              std::string::npos)
        << alertas[1];
    // An alert does not hold back the value: the rejected CNPJ is in the text as given.
    EXPECT_NE(lote.Gerador.ArquivoFormatoXML.find("<CNPJ>11222333000182</CNPJ>"),
              std::string::npos);
}

TEST_F(Pedido, TheAuthorityOfAZeroCodeIsTheKeysStateAndItsOffsetIsThatStatesOne)
{
    // Set outside the lot, yet it changes how the lot is written: in this mode the offset follows
    // the state of each event, -03:00 for 35 and -04:00 for 13.
    xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzPCN);
    TInfEvento &sp = evento(T::teManifDestCiencia);
    TInfEvento &amazonas = evento(T::teManifDestCiencia, chaveDaSerie(1, 55, 13));
    amazonas.setcOrgao(13);
    TInfEvento &nacional = evento(T::teManifDestCiencia);
    // The key is of state 35, so this shows that an authority set explicitly wins over the key.
    nacional.setcOrgao(91);

    const std::string xml = escrito();

    // The getter works out the state when the field is zero, without storing it: cOrgaoInformado
    // still gives 0 after the lot was written.
    EXPECT_EQ(sp.cOrgao(), 35);
    EXPECT_EQ(sp.cOrgaoInformado(), 0);
    const auto primeiro = xml.find("<cOrgao>35</cOrgao>");
    ASSERT_NE(primeiro, std::string::npos);
    EXPECT_NE(xml.find("<dhEvento>2022-05-20T08:40:00-03:00</dhEvento>", primeiro),
              std::string::npos);
    EXPECT_NE(xml.find("<cOrgao>13</cOrgao>"), std::string::npos);
    EXPECT_NE(xml.find("<dhEvento>2022-05-20T08:40:00-04:00</dhEvento>"), std::string::npos);
    EXPECT_NE(xml.find("<cOrgao>91</cOrgao>"), std::string::npos);

    TInfEvento semChave;
    // The first two characters are not digits, so no state can be derived and the getter gives 0
    // instead of raising.
    semChave.chNFe = "AB1905";
    EXPECT_EQ(semChave.cOrgao(), 0);
}

TEST_F(Pedido, ACorrectionTextOutsideItsSizesIsAnAlert)
{
    struct Caso
    {
        std::string texto;
        const char *alerta;
    };
    // "Corrige ncm" has 11 characters and falls below the minimum; 1200 exceeds the maximum. The
    // 32-character correction used by other tests passes.
    const Caso casos[] = {
        {"Corrige ncm", "Tamanho menor que o mínimo permitido"},
        {std::string(1200, 'x'), "Tamanho maior que o máximo permitido"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.alerta);
        lote.Evento.Clear();
        TInfEvento &ev = evento(T::teCCe);
        ev.detEvento.xCorrecao = c.texto;
        ev.detEvento.setxCondUso("");
        EXPECT_FALSE(lote.GerarXML());
        // Exactly one alert: the size is the only problem, since the conditions were filled in
        // above.
        ASSERT_EQ(lote.Gerador.ListaDeAlertas.size(), 1u);
        const std::string &alerta = lote.Gerador.ListaDeAlertas[0];
        EXPECT_NE(alerta.find("HP20/xCorrecao"), std::string::npos) << alerta;
        EXPECT_NE(alerta.find(c.alerta), std::string::npos) << alerta;
    }
}

TEST_F(Pedido, ALetterWithoutConditionsCarriesTheFixedText)
{
    TDetEvento det;
    // A new detail has no conditions at all. The fixed text appears only once the setter is called
    // with an empty string, so tests of letters make that call.
    EXPECT_EQ(det.xCondUso(), "");
    det.setxCondUso("");
    EXPECT_EQ(det.xCondUso(), CondicoesDeUsoCCe);
    det.setxCondUso("Outro texto");
    EXPECT_EQ(det.xCondUso(), "Outro texto");

    TInfEvento &ev = evento(T::teCCe);
    ev.detEvento.xCorrecao = "Corrige o peso bruto dos volumes";
    ev.detEvento.setxCondUso("");
    EXPECT_EQ(entre(escrito(), "xCondUso"), CondicoesDeUsoCCe);
}

TEST_F(Pedido, AnEpecWritesTheRecipientBlockOfItsModel)
{
    // The return type must be spelled out. With a deduced type the lambda would return a copy, and
    // changes made by the caller would not reach the event in the lot.
    auto epec = [&](const std::string &chave) -> TDetEvento & {
        TInfEvento &ev = evento(T::teEPECNFe, chave);
        ev.setcOrgao(91);
        TDetEvento &d = ev.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = "Kardomir 1.0";
        d.dhEmi = DateTime::fromDateTime(2022, 5, 20, 8, 0, 0);
        d.IE = "111222333444";
        d.vNF = Decimal4(150.5);
        d.vICMS = Decimal4(27.09);
        d.vST = Decimal4(3);
        return d;
    };
    TDetEvento &nfe = epec(ChaveSP);
    nfe.dest.UF = "RJ";
    // Writing removes the punctuation and picks the element by what is left: 14 digits give CNPJ,
    // 11 give CPF.
    nfe.dest.CNPJCPF = "33.000.167/0001-01";
    nfe.dest.IE = "12345678";
    const std::string xmlNFe = escrito();
    // The totals sit inside dest, after the recipient's own data, and amounts take two decimals:
    // 150.5 becomes 150.50 and 3 becomes 3.00.
    EXPECT_NE(xmlNFe.find("<IE>111222333444</IE><dest><UF>RJ</UF><CNPJ>33000167000101</CNPJ>"
                          "<IE>12345678</IE><vNF>150.50</vNF><vICMS>27.09</vICMS><vST>3.00</vST>"
                          "</dest></detEvento>"),
              std::string::npos)
        << xmlNFe;
    // tpNF was not set by the test; 1 is what a new detail carries.
    EXPECT_NE(xmlNFe.find("<dhEmi>2022-05-20T08:00:00-03:00</dhEmi><tpNF>1</tpNF>"),
              std::string::npos);

    // An NFC-e's detail always names its consumer, an unidentified one by an empty foreign id
    // in the state of the note; either way the detail is what its schema wants.
    struct Caso
    {
        const char *nome, *uf, *documento;
        std::string dest;
    };
    // The first case leaves the state empty and still expects SP, the state of the note.
    const Caso casos[] = {
        {"unidentified consumer", "", "", "<dest><UF>SP</UF><idEstrangeiro/></dest>"},
        {"unidentified consumer of a state", "SP", "", "<dest><UF>SP</UF><idEstrangeiro/></dest>"},
        {"consumer by CPF", "SP", "123.456.789-09",
         "<dest><UF>SP</UF><CPF>12345678909</CPF></dest>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        lote.Evento.Clear();
        // Model 65 in the key is what selects the other layout; the rest of the detail is filled
        // as for the NF-e.
        TDetEvento &nfce = epec(chaveDaSerie(1, 65));
        nfce.dest.UF = c.uf;
        nfce.dest.CNPJCPF = c.documento;
        const std::string xmlNFCe = escrito();
        // Here the totals follow dest instead of sitting inside it, and vST is left out although
        // the helper set it to 3.
        EXPECT_NE(xmlNFCe.find("<IE>111222333444</IE>" + c.dest
                               + "<vNF>150.50</vNF><vICMS>27.09</vICMS></detEvento>"),
                  std::string::npos)
            << xmlNFCe;
        const auto a = xmlNFCe.find('>', xmlNFCe.find("<detEvento")) + 1;
        const std::string detalhe = xmlNFCe.substr(a, xmlNFCe.find("</detEvento>") - a);
        EXPECT_EQ(xml::teste::validarEsquema(
                      "<detEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                          + detalhe + "</detEvento>",
                      "../e110140NFCe_v1.00.xsd"),
                  "");
    }
}

TEST_F(Pedido, AnActorEventWritesEachDownloaderInOrder)
{
    TInfEvento &ev = evento(T::teAtorInteressadoNFe);
    ev.setcOrgao(91);
    ev.detEvento.cOrgaoAutor = 35;
    ev.detEvento.verAplic = "Kardomir";
    ev.detEvento.autXML.New().CNPJCPF = "33000167000101";
    ev.detEvento.autXML.New().CNPJCPF = "123.456.789-09";
    ev.detEvento.tpAutorizacao = codes::TAutorizacao::taPermite;
    // The fixed text is compared letter for letter with its constant, so accents must not be
    // stripped on writing.
    lote.Gerador.Opcoes.RetirarAcentos = false;

    const std::string xml = escrito();

    // The test never sets xCondUso: the writer supplies the text that belongs to this event type,
    // not the one of the correction letter.
    EXPECT_NE(xml.find("<verAplic>Kardomir</verAplic><autXML><CNPJ>33000167000101</CNPJ></autXML>"
                       "<autXML><CPF>12345678909</CPF></autXML><tpAutorizacao>1</tpAutorizacao>"
                       "<xCondUso>"
                       + std::string(CondicoesDeUsoAtorInteressado) + "</xCondUso>"),
              std::string::npos)
        << xml;
}

TEST_F(Pedido, ASignedEventCarriesItsSignatureAfterInfEvento)
{
    // The signature belongs to the list item, beside InfEvento, so the fixture's helper, which
    // returns only the inner event, is not enough here.
    TInfEventoCollectionItem &item = lote.Evento.New();
    item.InfEvento.tpEvento = T::teManifDestCiencia;
    item.InfEvento.chNFe = ChaveSP;
    item.InfEvento.nSeqEvento = 1;
    // The reference must be "#" plus the id that writing gives the event: type 210210, the key and
    // sequence 01.
    item.signature.URI = "#ID210210" + ChaveSP + "01";
    item.signature.DigestValue = "ZGlnZXN0";
    item.signature.SignatureValue = "YXNzaW5hdHVyYQ==";
    item.signature.X509Certificate = "Y2VydA==";

    const std::string xml = escrito();

    const auto fim = xml.find("</infEvento>");
    ASSERT_NE(fim, std::string::npos);
    // Comparing positions proves that nothing stands between the closing infEvento tag and the
    // signature.
    EXPECT_EQ(xml.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
              fim + std::string("</infEvento>").size());
    EXPECT_NE(xml.find("<Reference URI=\"#ID210210" + ChaveSP + "01\">"), std::string::npos);
    EXPECT_NE(xml.find("</Signature></evento></envEvento>"), std::string::npos);
}

TEST_F(Pedido, ALotWithoutEventsHoldsItsNumberAlone)
{
    lote.idLote = 5;
    // An empty lot counts as a success and gives no alert for the missing events.
    EXPECT_TRUE(lote.GerarXML());
    EXPECT_EQ(lote.Gerador.ArquivoFormatoXML,
              "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
              "<idLote>5</idLote></envEvento>");
}

TEST_F(Pedido, ASequenceOfAHundredTakesThreeDigits)
{
    TInfEvento &ev = evento(T::teCCe);
    // Two digits are a minimum, not a fixed width: 1 gives "01", while 100 is kept whole and makes
    // the id 55 characters long.
    ev.nSeqEvento = 100;
    escrito();
    EXPECT_EQ(ev.id, "ID110110" + ChaveSP + "100");
}

TEST(TiposDeEvento, DescriptionsAndTitles)
{
    struct Linha
    {
        TnfeTpEvento tipo;
        const char *codigo;
        const char *desc;
        const char *titulo;
    };
    // Code 110112 belongs to two types, so a code alone does not identify the type. A type may
    // also have a code and no texts, as teGTV: its description is then empty and its title "Não
    // Definido".
    const Linha linhas[] = {
        {T::teCCe, "110110", "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
        {T::teCancelamento, "110111", "Cancelamento", "CANCELAMENTO DE NF-e"},
        {T::teCancSubst, "110112", "Cancelamento por substituicao",
         "Cancelamento por substituicao"},
        {T::teManifDestCiencia, "210210", "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"},
        {T::teManifDestOperNaoRealizada, "210240", "Operacao nao Realizada",
         "OPERAÇÃO NÃO REALIZADA"},
        {T::teEncerramento, "110112", "Encerramento", "ENCERRAMENTO"},
        {T::teRegistroCTe, "610600", "CT-e Autorizado para NF-e", "CT-e Autorizado para NF-e"},
        {T::teNaoMapeado, "-99999", "", "Não Definido"},
        {T::teGTV, "110170", "", "Não Definido"},
    };
    for (const Linha &l : linhas) {
        SCOPED_TRACE(l.codigo);
        TInfEvento ev;
        ev.tpEvento = l.tipo;
        EXPECT_EQ(ev.TipoEvento(), l.codigo);
        EXPECT_EQ(ev.DescEvento(), l.desc);
        EXPECT_EQ(TInfEvento::DescricaoTipoEvento(l.tipo), l.titulo);
    }
}

TEST(NomeDoArquivoDoLote, ByEventType)
{
    TEventoNFe lote;
    lote.idLote = 42;
    // Some names are built from the event's key instead of the lot number, so the lot needs an
    // event before they are asked for.
    lote.Evento.New().InfEvento.chNFe = ChaveSP;
    EXPECT_EQ(lote.ObterNomeArquivo(T::teCCe), "42-cce.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(T::teCancSubst), "42-can-eve.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(T::teManifDestDesconhecimento), "42-man-des.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(T::teEPECNFe), ChaveSP + "-ped-epec.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(T::tePedProrrog2), ChaveSP + "-ped-prorr.xml");
    EXPECT_EQ(lote.ObterNomeArquivo(T::teCanPedProrrog1), ChaveSP + "-can-prorr.xml");
    // Caught by hand because the message is checked too; ADD_FAILURE covers the case where the
    // call returns normally.
    try {
        lote.ObterNomeArquivo(T::teAtorInteressadoNFe);
        ADD_FAILURE() << "nothing raised";
    } catch (const EventoException &e) {
        EXPECT_STREQ(e.what(), "Obter nome do arquivo de Evento não Implementado!");
    }
}

TEST(LoteDeIni, ReadsNumberedSectionsUpToTheFirstGap)
{
    TEventoNFe lote;
    // Present before reading to show that the lot is replaced, not extended: the count below is 1.
    lote.Evento.New();
    // Section 002 is missing, so reading stops after 001 and the event in 003 is never taken.
    const std::string ini = "[CCE]\nidLote=9\n"
                            "[EVENTO001]\nchNFe="
                            + ChaveSP
                            + "\ncOrgao=35\nCNPJ=11222333000181\n"
                              "dhEvento=20/05/2022 08:30:15\ntpEvento=110111\nnSeqEvento=2\n"
                              "nProt=135220000000001\nxJust=Pedido cancelado pelo cliente\n"
                              "[EVENTO003]\nchNFe="
                            + ChaveSP + "\ntpEvento=110110\n";

    EXPECT_TRUE(lote.LerFromIni(ini));

    ASSERT_EQ(lote.Evento.Count(), 1u);
    EXPECT_EQ(lote.idLote, 9);
    const TInfEvento &ev = lote.Evento[0].InfEvento;
    EXPECT_EQ(ev.tpEvento, T::teCancelamento);
    EXPECT_EQ(ev.dhEvento, DateTime::fromDateTime(2022, 5, 20, 8, 30, 15));
    EXPECT_EQ(ev.nSeqEvento, 2);
    // The INI text gives neither version, conditions nor verAplic; these are the values the reader
    // fills in. The letter's conditions are set even on this cancellation.
    EXPECT_EQ(ev.versaoEvento, "1.00");
    EXPECT_EQ(ev.detEvento.nProt, "135220000000001");
    EXPECT_EQ(ev.detEvento.xCondUso(), CondicoesDeUsoCCe);
    EXPECT_EQ(ev.detEvento.verAplic, "1.0");

    // With the second argument true the event comes out as a correction letter, although the text
    // says 110111.
    EXPECT_TRUE(lote.LerFromIni(ini, true));
    EXPECT_EQ(lote.Evento[0].InfEvento.tpEvento, T::teCCe);
}

TEST(LoteDeIni, ReadsTheRecipientOfAnEpecAndTheDownloadersOfAnActorEvent)
{
    TEventoNFe lote;
    // Amounts may use a comma or a point, as vNF and vICMS show. The autXML sections follow the
    // gap rule too: 03 is missing, so 04 is ignored.
    EXPECT_TRUE(lote.LerFromIni("[EVENTO001]\nchNFe=" + ChaveSP
                                + "\ntpEvento=110140\n"
                                  "dhEmi=20/05/2022 08:00:00\nIE=111222333444\nvNF=150,50\n"
                                  "vICMS=27.09\n[DEST]\nDestUF=RJ\nDestCNPJCPF=33000167000101\n"
                                  "[EVENTO002]\nchNFe="
                                + ChaveSP
                                + "\ntpEvento=110150\n"
                                  "tpAutorizacao=1\n[autXML01]\nCNPJCPF=33.000.167/0001-01\n"
                                  "[autXML02]\nCNPJCPF=12345678909\n[autXML04]\nCNPJCPF=1\n"));
    ASSERT_EQ(lote.Evento.Count(), 2u);
    const TDetEvento &epec = lote.Evento[0].InfEvento.detEvento;
    EXPECT_EQ(epec.dest.UF, "RJ");
    EXPECT_EQ(epec.vNF, Decimal4(150.5));
    EXPECT_EQ(epec.vICMS, Decimal4(27.09));
    EXPECT_EQ(epec.dhEmi, DateTime::fromDateTime(2022, 5, 20, 8, 0, 0));
    const TDetEvento &ator = lote.Evento[1].InfEvento.detEvento;
    EXPECT_EQ(ator.tpAutorizacao, codes::TAutorizacao::taPermite);
    ASSERT_EQ(ator.autXML.Count(), 2u);
    // Punctuation is already removed on reading, so the stored value has digits only.
    EXPECT_EQ(ator.autXML[0].CNPJCPF, "33000167000101");
    EXPECT_EQ(ator.autXML[1].CNPJCPF, "12345678909");
}

TEST(LoteDeIni, WhatCannotBeReadRaises)
{
    QTemporaryDir pasta;
    const std::string arquivo = (pasta.path() + QStringLiteral("/eventos.ini")).toStdString();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read.
    std::ofstream(arquivo) << "[EVENTO001]\nchNFe=" << ChaveSP << "\ndhEvento=0\n";
    TEventoNFe lote;
    // The same method takes a path or the INI text itself.
    EXPECT_TRUE(lote.LerFromIni(arquivo));
    ASSERT_EQ(lote.Evento.Count(), 1u);
    // A date of 0 means no date and is accepted; malformed text raises, as the last case below
    // shows.
    EXPECT_TRUE(lote.Evento[0].InfEvento.dhEvento.isNull());

    struct Caso
    {
        std::string texto;
        std::string mensagem;
    };
    // The path case shows that text which looks like a file name is reported as a missing file,
    // not as bad INI. The date fails because it is not in the day/month/year form.
    const Caso casos[] = {
        {"<evento/>", "String INI informada não é válida."},
        {"", "String INI informada não é válida."},
        {"/nao/existe.ini", "Arquivo: /nao/existe.ini não encontrado."},
        {"[EVENTO001]\nchNFe=" + ChaveSP + "\ndhEvento=2022-05-20 08:30\n",
         "\"2022-05-20 08:30\" não é uma data e hora válida."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        try {
            lote.LerFromIni(c.texto);
            ADD_FAILURE() << "nothing raised";
        } catch (const EventoException &e) {
            EXPECT_EQ(e.what(), c.mensagem);
        }
    }
}

} // namespace
} // namespace kd::nfe::events
