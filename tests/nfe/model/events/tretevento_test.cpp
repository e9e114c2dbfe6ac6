/*
 * Checks how event XML is read back, both from replies of the authority and from stored events
 * with their registration. One reader takes its text through Leitor.Arquivo, which must be set
 * before LerXml, and splits it into the event, its signature and a list of results. The lot's own
 * loaders take text or a file path and append one item per call, holding the same three parts.
 * Expected values come from fixture files or from XML written in the test.
 */
#include "nfe/model/events/tretevento.h"

#include "../xml/notasdeteste.h"
#include "nfe/model/events/teventonfe.h"

#include <gtest/gtest.h>

#include <string>

namespace kd::nfe::events {
namespace {

using T = codes::TnfeTpEvento;

const std::string ChaveLida = "35190511222333000181550010000001231102938471";

std::string fixtureDeEvento(const std::string &nome)
{
    // The name may include a subfolder, since it is joined to the fixture directory as a path.
    return xml::teste::lerArquivo(xml::teste::Fixtures / nome);
}

TEST(RespostaDeEvento, AReplyGivesOneResultPerEventInOrder)
{
    TRetEventoNFe r;
    // Receives the XML text itself, not a file name.
    r.Leitor.Arquivo = fixtureDeEvento("replies/retenvevento-135-573.xml");

    EXPECT_TRUE(r.LerXml());

    EXPECT_EQ(r.versao, "1.00");
    EXPECT_EQ(r.idLote, 7);
    EXPECT_EQ(r.cStat, 128);
    EXPECT_EQ(r.cOrgao, 35);
    EXPECT_EQ(r.xMotivo, "Lote de Evento Processado");
    // A reply to a lot carries results only, so the part for the event sent stays empty.
    EXPECT_TRUE(r.InfEvento.id.empty());
    EXPECT_TRUE(r.InfEvento.chNFe.empty());
    ASSERT_EQ(r.retEvento.Count(), 2u);
    const TRetInfEvento &primeiro = r.retEvento[0];
    EXPECT_EQ(primeiro.Id, "ID135220000000031");
    EXPECT_EQ(primeiro.cStat, 135);
    EXPECT_EQ(primeiro.tpEvento, T::teCCe);
    EXPECT_EQ(primeiro.xEvento, "Carta de Correção registrada");
    EXPECT_EQ(primeiro.CNPJDest, "99999999000191");
    EXPECT_EQ(primeiro.emailDest, "compras@cliente.com.br");
    EXPECT_EQ(primeiro.nProt, "135220000000031");
    // rfind with position 0 can match only at the start, so this is a prefix test: the result
    // keeps its own infEvento, preceded by an XML declaration.
    EXPECT_EQ(primeiro.XML.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><infEvento", 0), 0u)
        << primeiro.XML;
    const TRetInfEvento &segundo = r.retEvento[1];
    EXPECT_EQ(segundo.cStat, 573);
    EXPECT_EQ(segundo.nSeqEvento, 2);
    // The second event was not registered, so its protocol is empty rather than carried over from
    // the first.
    EXPECT_EQ(segundo.nProt, "");
    ASSERT_EQ(segundo.chNFePend.Count(), 2u);
    EXPECT_EQ(segundo.chNFePend[1].ChavePend, "35190511222333000181550010000001251102938470");
}

TEST(RespostaDeEvento, AStoredCancellationGivesTheEventItsSignatureAndItsRegistration)
{
    TRetEventoNFe r;
    r.Leitor.Arquivo = fixtureDeEvento("procevento-cancelamento.xml");

    EXPECT_TRUE(r.LerXml());

    const TInfEvento &ev = r.InfEvento;
    EXPECT_EQ(ev.id, "ID110111" + ChaveLida + "01");
    EXPECT_EQ(ev.tpEvento, T::teCancelamento);
    EXPECT_EQ(ev.cOrgao(), 35);
    EXPECT_EQ(ev.CNPJ, "11222333000181");
    EXPECT_EQ(ev.chNFe, ChaveLida);
    EXPECT_EQ(ev.dhEvento, DateTime::fromDateTime(2022, 5, 20, 8, 40, 0));
    EXPECT_EQ(ev.versaoEvento, "1");
    EXPECT_EQ(ev.detEvento.descEvento, "Cancelamento");
    EXPECT_EQ(ev.detEvento.nProt, "135220000000001");
    // XML text cannot hold a bare ampersand, so this also shows that the escaped form is decoded.
    EXPECT_EQ(ev.detEvento.xJust, "Pedido cancelado pelo cliente & devolvido");
    EXPECT_EQ(r.signature.URI, "#ID110111" + ChaveLida + "01");
    EXPECT_EQ(r.signature.DigestValue, "q2W1sVGa9yyEKp0qZ2o1nqz0h5o=");
    EXPECT_EQ(r.signature.SignatureValue, "SGFuZCB3cml0dGVuIHNpZ25hdHVyZSB2YWx1ZQ==");
    EXPECT_EQ(r.signature.X509Certificate, "TUlJQ2VydGlmaWNhZG9EZVRlc3Rl");
    ASSERT_EQ(r.retEvento.Count(), 1u);
    const TRetInfEvento &reg = r.retEvento[0];
    EXPECT_EQ(reg.cStat, 135);
    EXPECT_EQ(reg.nProt, "135220000000020");
    // Despite its name, the field also holds an 11-digit CPF.
    EXPECT_EQ(reg.CNPJDest, "12345678909");
    // The wall-clock time written, whatever its offset.
    EXPECT_EQ(reg.dhRegEvento, DateTime::fromDateTime(2022, 5, 20, 8, 45, 0));
}

TEST(RespostaDeEvento, AStoredActorEventKeepsBothDownloaders)
{
    // Kept in a variable because both readers get the same text, and the lot must return it
    // unchanged.
    const std::string texto = fixtureDeEvento("procevento-ator-interessado.xml");
    TRetEventoNFe r;
    r.Leitor.Arquivo = texto;
    EXPECT_TRUE(r.LerXml());
    ASSERT_EQ(r.InfEvento.detEvento.autXML.Count(), 2u);
    EXPECT_EQ(r.InfEvento.detEvento.autXML[0].CNPJCPF, "33000167000101");
    EXPECT_EQ(r.InfEvento.detEvento.autXML[1].CNPJCPF, "12345678909");
    EXPECT_EQ(r.InfEvento.detEvento.cOrgaoAutor, 35);
    EXPECT_EQ(r.signature.DigestValue, "YXRvcmludGVyZXNzYWRvZGlnZXN0MQ==");

    TEventoNFe lote;
    EXPECT_TRUE(lote.LerXMLFromString(texto));
    ASSERT_EQ(lote.Evento.Count(), 1u);
    const TInfEventoCollectionItem &item = lote.Evento[0];
    ASSERT_EQ(item.InfEvento.detEvento.autXML.Count(), 2u);
    EXPECT_EQ(item.InfEvento.detEvento.autXML[1].CNPJCPF, "12345678909");
    EXPECT_EQ(item.InfEvento.cOrgao(), 91);
    EXPECT_EQ(item.signature.SignatureValue, "YXRvcmludGVyZXNzYWRvYXNzaW5hdHVyYQ==");
    // In the lot, the registration is stored in the item beside the event, while the other reader
    // puts it in the retEvento list.
    EXPECT_EQ(item.RetInfEvento.nProt, "891220000000007");
    EXPECT_EQ(item.XML, texto);
}

TEST(RespostaDeEvento, ADetailWithoutConditionsGetsTheFixedText)
{
    TRetEventoNFe r;
    // A bare evento without registration, with a zero authority and no xCondUso, so the reader has
    // to fill in the conditions.
    r.Leitor.Arquivo
        = "<evento versao=\"1.00\"><infEvento Id=\"ID110110" + ChaveLida
          + "01\"><cOrgao>0</cOrgao>"
            "<chNFe>"
          + ChaveLida
          + "</chNFe><tpEvento>110110</tpEvento><detEvento versao=\"1.00\">"
            "<descEvento>Carta de Correcao</descEvento><xCorrecao>Corrige o peso bruto</xCorrecao>"
            "</detEvento></infEvento></evento>";
    EXPECT_TRUE(r.LerXml());
    EXPECT_EQ(r.InfEvento.detEvento.xCondUso(), CondicoesDeUsoCCe);
    EXPECT_EQ(r.InfEvento.detEvento.xCorrecao, "Corrige o peso bruto");
    EXPECT_TRUE(r.retEvento.Empty());

    TEventoNFe lote;
    // Loading stores the derived state in the field itself. An event built in memory differs: its
    // cOrgaoInformado stays 0.
    lote.LerXMLFromString(r.Leitor.Arquivo);
    // The state of the key stands in for a zero authority.
    EXPECT_EQ(lote.Evento[0].InfEvento.cOrgaoInformado(), 35);
}

TEST(RespostaDeEvento, EachLoadAppendsAnEventAndAnUnreadableTextStillOne)
{
    const std::string texto = fixtureDeEvento("procevento-cancelamento.xml");
    TEventoNFe lote;
    EXPECT_TRUE(lote.LerXMLFromString(texto));
    EXPECT_TRUE(lote.LerXMLFromString(texto));
    // The item is added even though reading fails, so a caller that gets false is left with an
    // empty event at the end of the list.
    EXPECT_FALSE(lote.LerXMLFromString("<nada/>"));
    ASSERT_EQ(lote.Evento.Count(), 3u);
    EXPECT_EQ(lote.Evento[1].RetInfEvento.cStat, 135);
    EXPECT_EQ(lote.Evento[1].InfEvento.detEvento.nProt, "135220000000001");
    EXPECT_TRUE(lote.Evento[2].InfEvento.chNFe.empty());

    EXPECT_TRUE(lote.LerXML((xml::teste::Fixtures / "procevento-cancelamento.xml").string()));
    EXPECT_EQ(lote.Evento.Count(), 4u);
    // A missing file raises, whereas unreadable text only returns false.
    EXPECT_THROW(lote.LerXML("/nao/existe-procEventoNFe.xml"), EventoException);
}

} // namespace
} // namespace kd::nfe::events
