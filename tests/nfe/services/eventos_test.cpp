/*
 * Checks the sending of NF-e events, from filling the event list to the saved procEventoNFe file.
 * The Eventos fixture sets up time zone, signing, folders and a service table that points at a
 * local server; its helpers add events to the list owned by fis. A test registers the replies
 * first, then makes the call, then inspects the recorded requests, the list and the files. Results
 * are written back into the same list items that were sent, so references to them serve both to
 * fill and to check. Shared settings, including a process-wide time zone object, are put in place
 * before each test.
 */
#include "standinfixture.h"

#include "../model/xml/notasdeteste.h"
#include "nfe/model/events/teventonfe.h"
#include "nfe/model/events/tretevento.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/services/tnfeconsulta.h"
#include "nfe/services/tnfeenvevento.h"
#include "ssl/sslteste.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>

#include <string>

// A namespace of its own: a unity build puts this file beside the lot tests, whose helpers
// have the same kind of names.
namespace kd::nfe::services::test::eventos {
namespace {

using events::TInfEvento;
using T = codes::TnfeTpEvento;

// Several of these paths end in the same file name and differ in the folder, so the recorded path
// alone tells which address of the service table was used.
const QByteArray CaminhoEvento = "/ws/NFeRecepcaoEvento4.asmx";
const QByteArray CaminhoEventoAN = "/an/NFeRecepcaoEvento4.asmx";
const QByteArray CaminhoEventoSVCAN = "/svc-an/NFeRecepcaoEvento4.asmx";
const QByteArray CaminhoSituacao = "/ws/NFeConsultaProtocolo4.asmx";
const QByteArray CaminhoEPECNFCe = "/ws/EventoEPEC.asmx";
const std::string Chave = "35190511222333000181550010000001231102938471";
const std::string Protocolo = "135220000000001";
const std::string Justificativa = "Pedido cancelado pelo cliente";

// Differs from Chave in the note number, 124 in place of 123, and in the numeric code, 10293848 in
// place of 10293847. Issuer, month, model and series are the same, so nothing but the full key
// tells the two notes apart.
std::string outraChave()
{
    return xml::GerarChaveAcesso(35, document::DateTime::fromDate(2019, 5, 1), "11222333000181", 1,
                                 124, 1, 10293848, 55);
}

QByteArray resultadoSOAP(const QByteArray &servico, const QByteArray &corpo)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
           + servico + "\">" + corpo + "</nfeResultMsg></soap12:Body></soap12:Envelope>";
}

// One registration as the authority returns it. Key, type and sequence identify the event it
// answers. An empty nProt leaves the element out, as for a refused event, and 573 switches the
// reason to the duplicate text.
QByteArray registro(const std::string &chave, const QByteArray &tipo, int seq, int cStat,
                    const QByteArray &nProt = {})
{
    return "<retEvento versao=\"1.00\"><infEvento Id=\"ID" + nProt
           + "\"><tpAmb>2</tpAmb>"
             "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>"
           + (cStat == 573 ? QByteArray("Rejeicao: Duplicidade de Evento")
                           : QByteArray("Evento registrado e vinculado a NF-e"))
           + "</xMotivo><chNFe>" + QByteArray::fromStdString(chave) + "</chNFe><tpEvento>" + tipo
           + "</tpEvento><nSeqEvento>" + QByteArray::number(seq)
           + "</nSeqEvento><dhRegEvento>2022-05-20T09:10:00-03:00</dhRegEvento>"
           + (nProt.isEmpty() ? QByteArray() : "<nProt>" + nProt + "</nProt>")
           + "</infEvento></retEvento>";
}

// The status of the lot is separate from the status of the registrations inside it. The reason
// stays "Lote de Evento Processado" whatever cStat is, which is why tests that pass 580 or 215
// expect that text as the error.
QByteArray retEnvEvento(const QByteArray &registros, int cStat = 128)
{
    return resultadoSOAP(
        "NFeRecepcaoEvento4",
        "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
        "<cOrgao>35</cOrgao><cStat>"
            + QByteArray::number(cStat) + "</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
            + registros + "</retEnvEvento>");
}

// The answer describes the note with key Chave as authorised under Protocolo. The digest is a
// parameter because it depends on the signature made during the test; callers pass the DigestValue
// of the note they have just signed.
QByteArray situacaoAutorizada(const std::string &digest)
{
    return resultadoSOAP(
        "NFeConsultaProtocolo4",
        "<retConsSitNFe versao=\"4.00\" "
        "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
        "</xMotivo><cUF>35</cUF><dhRecbto>2022-05-19T10:20:31-03:00</dhRecbto><chNFe>"
            + QByteArray::fromStdString(Chave)
            + "</chNFe><protNFe versao=\"4.00\"><infProt>"
              "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><chNFe>"
            + QByteArray::fromStdString(Chave)
            + "</chNFe><dhRecbto>2022-05-19T10:20:31-03:00"
              "</dhRecbto><nProt>"
            + QByteArray::fromStdString(Protocolo) + "</nProt><digVal>"
            + QByteArray::fromStdString(digest)
            + "</digVal><cStat>100</cStat><xMotivo>Autorizado "
              "o uso da NF-e</xMotivo></infProt></protNFe></retConsSitNFe>");
}

// The lot inside the SOAP body, as the schemas read it.
std::string loteEnviado(const QByteArray &corpo)
{
    // The opening tag is searched without its closing bracket because attributes follow it. The 12
    // added to the end position is the length of "</envEvento>", so the slice includes the closing
    // tag. If either tag isn't found the result is empty, and a schema check on it fails.
    const qsizetype a = corpo.indexOf("<envEvento");
    const qsizetype b = corpo.indexOf("</envEvento>");
    return a < 0 || b < 0 ? std::string() : corpo.mid(a, b + 12 - a).toStdString();
}

// Catches std::exception, so failures of other types also come back as text to compare. The fixed
// phrase marks a call that ended normally.
std::string erroDe(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "(nothing raised)";
}

class Eventos : public StandinTest
{
protected:
    // The base SetUp comes first, since the lines below use fis, standin and the folders of the
    // fixture. The service table is prepared last and handed over once it is on disk.
    void SetUp() override
    {
        StandinTest::SetUp();
        // This object is shared by the whole process, not owned by fis, so TearDown puts it back
        // to the system's zone. A fixed -03:00 keeps the written and parsed times independent of
        // the machine that runs the tests.
        xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
        xml::InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
        TConfiguracoesNFe &cfg = fis->Configuracoes();
        cfg.Geral().setSSLCryptLib(ssl::cryWinCrypt);
        cfg.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
        cfg.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        cfg.Arquivos().PathNFe = artefatos + QStringLiteral("/nfe");
        cfg.Arquivos().PathEvento = artefatos + QStringLiteral("/eventos");
        cfg.WebServices().TimeZoneConf.SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
        cfg.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        QByteArray tabela = readFile(
            QStringLiteral(KARDOMIR_FIXTURES "/nfe/replies/FisNFeServicos-eventos.ini"));
        // The server's port is known only at run time, so the table holds a placeholder that is
        // replaced before the file is written.
        tabela.replace("{PORT}", QByteArray::number(standin->port()));
        const QString arquivo = m_dir->filePath(QStringLiteral("eventos.ini"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tabela);
        // Closing flushes the text to disk, so the table is complete when its path is handed over
        // in the next line.
        f.close();
        cfg.Arquivos().setIniServicos(arquivo);
        // Waiting goes through this hook; an empty function lets the calls continue at once
        // instead of pausing the tests.
        fis->Aguardar = [](int) {};
    }

    void TearDown() override
    {
        xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzSistema);
        StandinTest::TearDown();
    }

    // The fixed note of the writer tests, signed.
    notes::NotaFiscal &notaAssinada()
    {
        notes::NotaFiscal &n = fis->NotasFiscais().Add();
        n.NFe() = xml::teste::notaCompleta();
        n.NFe().signature.Clear();
        fis->Configuracoes().Arquivos().Salvar = false;
        n.Assinar();
        fis->Configuracoes().Arquivos().Salvar = true;
        return n;
    }

    // Appends a correction letter to the event list and returns the stored item. The text isn't
    // checked here: a letter that is too short is accepted now and refused when the lot is sent.
    TInfEvento &carta(const std::string &chave, int seq, const std::string &texto)
    {
        TInfEvento &ev = fis->EventoNFe().Evento.New().InfEvento;
        ev.tpEvento = T::teCCe;
        ev.chNFe = chave;
        ev.CNPJ = "11222333000181";
        ev.nSeqEvento = seq;
        ev.dhEvento = document::DateTime::fromDateTime(2022, 5, 20, 9, 0, 0);
        ev.detEvento.xCorrecao = texto;
        return ev;
    }

    // Fills what the kinds of event have in common. nSeqEvento is left unset and the details are
    // up to the caller, which lets tests see what the sending code fills in by itself.
    TInfEvento &evento(T tipo, const std::string &chave = Chave)
    {
        TInfEvento &ev = fis->EventoNFe().Evento.New().InfEvento;
        ev.tpEvento = tipo;
        ev.chNFe = chave;
        ev.CNPJ = "11222333000181";
        ev.dhEvento = document::DateTime::fromDateTime(2022, 5, 20, 9, 0, 0);
        return ev;
    }

    // Selects the recorded requests for one path, in the order they arrived. The record grows
    // during a test, so a test with several calls has to compare counts before and after.
    QList<kd::nfe::test::RecordedRequest> pedidosEm(const QByteArray &caminho) const
    {
        QList<kd::nfe::test::RecordedRequest> lista;
        for (const auto &p : standin->requests())
            if (p.path == caminho)
                lista << p;
        return lista;
    }

    QStringList eventosSalvos() const
    {
        QStringList nomes;
        QDirIterator it(artefatos + QStringLiteral("/eventos"),
                        {QStringLiteral("*-procEventoNFe.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // Paths are made relative to the events folder: 9 is the length of "/eventos/". They are
        // sorted because QDirIterator promises no order, and comparisons with a fixed list need
        // one.
        while (it.hasNext())
            nomes << it.next().mid(artefatos.size() + 9);
        nomes.sort();
        return nomes;
    }

    // Stores the document as an artifact and has the xmlsec1 tool check its signature against the
    // company's certificate, independently of the code that signed it.
    bool xmlsec1Verifica(const QString &nome, const QByteArray &documento)
    {
        const QString pem = certificados().empresa.pem;
        return ssl::test::xmlsec1Verifies(ssl::test::keepArtifact(nome, documento, pem), pem,
                                          "infEvento");
    }
};

// One call makes two requests: the note's situation is queried first, because the cancellation has
// to quote the protocol in that reply, and then the event is posted. The test follows the result
// through the lot sent, the list item, the file name and the saved document.
TEST_F(Eventos, AnAuthorisedNoteIsCancelledUnderTheProtocolTheQueryGave)
{
    notes::NotaFiscal &n = notaAssinada();
    // Adds folders named after the kind of event, which is why the path checked below ends in
    // Evento/Cancelamento/ plus the file name.
    fis->Configuracoes().Arquivos().AdicionarLiteral = true;
    standin->answer(CaminhoSituacao,
                    Reply::with(200, situacaoAutorizada(n.NFe().signature.DigestValue)));
    standin->answer(CaminhoEvento, Reply::with(200, retEnvEvento(registro(Chave, "110111", 1, 135,
                                                                          "135220000000077"))));

    EXPECT_TRUE(fis->Cancelamento(QString::fromStdString(Justificativa), 3));

    const auto pedidos = standin->requests();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].path, CaminhoSituacao);
    EXPECT_EQ(pedidos[1].path, CaminhoEvento);
    EXPECT_EQ(pedidos[1].header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento\"");
    const std::string lote = loteEnviado(pedidos[1].body);
    xml::teste::guardarArtefato("envEvento.xml", lote);
    // An empty string means the schema check found no errors; otherwise the text itself appears in
    // the failure.
    EXPECT_EQ(xml::teste::validarEsquema(lote, "../envEvento_v1.00.xsd"), "");
    EXPECT_EQ(QByteArray::fromStdString(lote).count("<evento "), 1);
    EXPECT_NE(lote.find("<idLote>3</idLote>"), std::string::npos);
    EXPECT_NE(lote.find("<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"),
              std::string::npos);
    EXPECT_NE(lote.find("<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>"
                        + Protocolo + "</nProt><xJust>" + Justificativa + "</xJust></detEvento>"),
              std::string::npos)
        << lote;

    const events::TInfEventoCollectionItem &item = fis->EventoNFe().Evento[0];
    EXPECT_EQ(item.InfEvento.id, "ID110111" + Chave + "01");
    // Two letters, six digits of type, 44 of key and two of sequence make 54. A sequence written
    // without its leading zero would give 53.
    EXPECT_EQ(item.InfEvento.id.size(), 54u);
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_EQ(item.RetInfEvento.nProt, "135220000000077");
    EXPECT_EQ(item.RetInfEvento.dhRegEvento,
              document::DateTime::fromDateTime(2022, 5, 20, 9, 10, 0));

    const QString nome = QString::fromStdString("110111" + Chave + "01-procEventoNFe.xml");
    const QString arquivo = QString::fromStdString(item.RetInfEvento.NomeArquivo);
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("Evento/Cancelamento/") + nome))
        << arquivo.toStdString();
    const QByteArray salvo = readFile(arquivo);
    ASSERT_FALSE(salvo.isEmpty());
    EXPECT_TRUE(salvo.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\""));
    EXPECT_EQ(xml::teste::validarEsquema(salvo.toStdString(), "../procEventoCancNFe_v1.00.xsd"),
              "");
    EXPECT_TRUE(xmlsec1Verifica(nome, salvo));
    // The document kept in memory and the file have to be identical, so later code may use either
    // one.
    EXPECT_EQ(item.RetInfEvento.XML, salvo.toStdString());
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);
}

// Registrations are matched to events by key, type and sequence and not by position. The reply
// lists sequence 2 first, with 573, and sequence 1 second, with 135; matching by position would
// swap the two results.
TEST_F(Eventos, EachEventTakesTheRegistrationOfItsOwnKeyTypeAndSequence)
{
    // Through the correction letter, whose events go out as letters whatever their type.
    events::TEventoNFe &cce = fis->CartaCorrecao().CCe;
    for (int seq : {1, 2}) {
        TInfEvento &ev = cce.Evento.New().InfEvento;
        // The second item is deliberately given another type. It still has to go out as a letter,
        // and the reply's type 110110 would not match it otherwise.
        ev.tpEvento = seq == 1 ? T::teCCe : T::teManifDestCiencia;
        ev.chNFe = Chave;
        ev.CNPJ = "11222333000181";
        ev.nSeqEvento = seq;
        ev.dhEvento = document::DateTime::fromDateTime(2022, 5, 20, 9, 0, 0);
        ev.detEvento.xCorrecao = "Corrige o peso bruto dos volumes, numero " + std::to_string(seq);
    }
    // The authority answers the second letter first.
    standin->answer(
        CaminhoEvento,
        Reply::with(200, retEnvEvento(registro(Chave, "110110", 2, 573)
                                      + registro(Chave, "110110", 1, 135, "135220000000031"))));

    // The call succeeds although one of the two letters was refused. A caller has to look at cStat
    // of the individual items to learn which events were registered.
    EXPECT_TRUE(fis->EnviarCartaCorrecao(8));

    const auto &lista = fis->EventoNFe().Evento;
    ASSERT_EQ(lista.Count(), 2u);
    EXPECT_EQ(lista[1].InfEvento.tpEvento, T::teCCe);
    EXPECT_EQ(lista[0].InfEvento.detEvento.xCondUso(), events::CondicoesDeUsoCCe);
    EXPECT_EQ(lista[0].RetInfEvento.cStat, 135);
    EXPECT_EQ(lista[0].RetInfEvento.nProt, "135220000000031");
    EXPECT_FALSE(lista[0].RetInfEvento.XML.empty());
    EXPECT_EQ(lista[1].RetInfEvento.cStat, 573);
    EXPECT_EQ(lista[1].RetInfEvento.nProt, "");
    // A refused event gets its status but no document and no file name, and so the folder holds
    // one file for two events sent.
    EXPECT_TRUE(lista[1].RetInfEvento.XML.empty());
    EXPECT_TRUE(lista[1].RetInfEvento.NomeArquivo.empty());
    EXPECT_EQ(eventosSalvos(),
              QStringList{QString::fromStdString("110110" + Chave + "01-procEventoNFe.xml")});
    EXPECT_EQ(fis->WebServices().EnvEvento().EventoRetorno().retEvento.Count(), 2u);
}

TEST_F(Eventos, LettersForTwoKeysGiveTwoDocumentsEachWithItsOwnSignature)
{
    // Both letters share type and sequence 1, so the key is the one thing that separates their
    // registrations.
    const std::string segunda = outraChave();
    carta(Chave, 1, "Corrige o peso bruto dos volumes");
    carta(segunda, 1, "Corrige a especie dos volumes");
    standin->answer(
        CaminhoEvento,
        Reply::with(200, retEnvEvento(registro(Chave, "110110", 1, 135, "135220000000041")
                                      + registro(segunda, "110110", 1, 136, "135220000000042"))));

    EXPECT_TRUE(fis->EnviarEvento(9));

    const auto &lista = fis->EventoNFe().Evento;
    const std::string primeiro = lista[0].RetInfEvento.XML;
    const std::string segundo = lista[1].RetInfEvento.XML;
    ASSERT_FALSE(primeiro.empty());
    ASSERT_FALSE(segundo.empty()) << "a registration 136 still gives the document";
    // In the event sent, dhEvento follows chNFe, whereas in the registration tpEvento does. The
    // longer search text therefore pins the check to the half that was sent.
    EXPECT_NE(primeiro.find("<chNFe>" + Chave + "</chNFe><dhEvento>"), std::string::npos);
    EXPECT_NE(primeiro.find("<nProt>135220000000041</nProt>"), std::string::npos);
    EXPECT_NE(segundo.find("<chNFe>" + segunda + "</chNFe><dhEvento>"), std::string::npos);
    EXPECT_NE(segundo.find("<nProt>135220000000042</nProt>"), std::string::npos);
    // The slice keeps the opening tag, which doesn't matter when two slices are compared. Without
    // the tag, find gives npos and substr throws, so an unsigned document fails the test instead
    // of passing as equal or different.
    auto valor = [](const std::string &texto) {
        const auto a = texto.find("<SignatureValue>");
        return texto.substr(a, texto.find("</SignatureValue>") - a);
    };
    EXPECT_NE(valor(primeiro), valor(segundo));
    EXPECT_TRUE(
        xmlsec1Verifica(QStringLiteral("primeiro.xml"), QByteArray::fromStdString(primeiro)));
    EXPECT_TRUE(
        xmlsec1Verifica(QStringLiteral("segundo.xml"), QByteArray::fromStdString(segundo)));
    EXPECT_EQ(eventosSalvos().size(), 2);
}

// The address depends on both the kind of event and the form of emission. Manifestations and the
// EPEC of an NF-e go to the national address even under normal emission, while a letter follows
// the form of emission: the state's address normally, the SVC-AN address under teSVCAN.
TEST_F(Eventos, EventsGoToTheAddressOfTheirKind)
{
    struct Caso
    {
        const char *nome;
        T tipo;
        codes::TnfeTipoEmissao emissao;
        QByteArray caminho;
    };
    const Caso casos[] = {
        {"manifestation", T::teManifDestCiencia, codes::TnfeTipoEmissao::teNormal,
         CaminhoEventoAN},
        {"EPEC of an NF-e", T::teEPECNFe, codes::TnfeTipoEmissao::teNormal, CaminhoEventoAN},
        {"letter under SVC-AN", T::teCCe, codes::TnfeTipoEmissao::teSVCAN, CaminhoEventoSVCAN},
        {"letter", T::teCCe, codes::TnfeTipoEmissao::teNormal, CaminhoEvento},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A refused lot is enough here, because the address is settled before the reply is read.
        // The call then raises the lot's reason, which is checked too.
        standin->answer(c.caminho, Reply::with(200, retEnvEvento({}, 580)));
        fis->Configuracoes().Geral().FormaEmissao = c.emissao;
        fis->EventoNFe().Evento.Clear();
        TInfEvento &ev = evento(c.tipo);
        // The same details are filled for all cases, so that whichever fields a kind requires are
        // present and the lot gets as far as being posted.
        ev.detEvento.xCorrecao = "Corrige o peso bruto dos volumes";
        ev.detEvento.cOrgaoAutor = 35;
        ev.detEvento.verAplic = "Kardomir";
        ev.detEvento.dhEmi = document::DateTime::fromDateTime(2022, 5, 20, 8, 0, 0);
        ev.detEvento.IE = "111222333444";
        ev.detEvento.dest.UF = "RJ";
        ev.detEvento.dest.CNPJCPF = "33000167000101";
        if (c.tipo == T::teEPECNFe)
            ev.setcOrgao(91);
        // Two of the cases use the same path and requests accumulate through the loop, so the
        // check is for one more than before, not for a total of one.
        const std::size_t antes = pedidosEm(c.caminho).size();

        EXPECT_EQ(erroDe([&] { fis->EnviarEvento(1); }), "Lote de Evento Processado");

        EXPECT_EQ(pedidosEm(c.caminho).size(), antes + 1);
    }
}

// With the model set to NFC-e, the same event type that goes to the national address for an NF-e
// goes to the state's EPEC service. The 11-digit recipient document is written as CPF, and vICMS
// appears as 0.00 though the test never sets it.
TEST_F(Eventos, AnNFCeEpecOfSaoPauloGoesToTheStatesEpecService)
{
    fis->Configuracoes().Geral().setModeloDF(codes::TnfeModeloDF::moNFCe);
    standin->answer(CaminhoEPECNFCe, Reply::with(200, retEnvEvento({})));
    // The last argument, 65, is the NFC-e model, in line with the model configured above; the
    // other keys in these tests use 55.
    const std::string chave = xml::GerarChaveAcesso(35, document::DateTime::fromDate(2022, 5, 1),
                                                    "11222333000181", 1, 55, 9, 10293849, 65);
    TInfEvento &ev = evento(T::teEPECNFe, chave);
    ev.detEvento.cOrgaoAutor = 35;
    ev.detEvento.verAplic = "Kardomir";
    ev.detEvento.dhEmi = document::DateTime::fromDateTime(2022, 5, 20, 8, 0, 0);
    ev.detEvento.IE = "111222333444";
    ev.detEvento.vNF = document::Decimal4(10);
    ev.detEvento.dest.UF = "SP";
    ev.detEvento.dest.CNPJCPF = "12345678909";

    EXPECT_TRUE(fis->EnviarEvento(1));

    const auto pedidos = pedidosEm(CaminhoEPECNFCe);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].body.contains("<dest><UF>SP</UF><CPF>12345678909</CPF></dest>"
                                         "<vNF>10.00</vNF><vICMS>0.00</vICMS></detEvento>"));
}

TEST_F(Eventos, AnNFCeEpecOfAnUnidentifiedConsumerIsSentAndAccepted)
{
    fis->Configuracoes().Geral().setModeloDF(codes::TnfeModeloDF::moNFCe);
    const std::string chave = xml::GerarChaveAcesso(35, document::DateTime::fromDate(2022, 5, 1),
                                                    "11222333000181", 1, 56, 9, 10293849, 65);
    standin->answer(
        CaminhoEPECNFCe,
        Reply::with(200, retEnvEvento(registro(chave, "110140", 1, 135, "135220000000099"))));
    TInfEvento &ev = evento(T::teEPECNFe, chave);
    ev.detEvento.cOrgaoAutor = 35;
    ev.detEvento.verAplic = "Kardomir";
    ev.detEvento.dhEmi = document::DateTime::fromDateTime(2022, 5, 20, 8, 0, 0);
    ev.detEvento.IE = "111222333444";
    // Neither dest.UF nor dest.CNPJCPF is filled. The lot has to carry UF as SP all the same, with
    // an empty idEstrangeiro in place of a CPF or CNPJ, and it must still pass the schema.
    ev.detEvento.vNF = document::Decimal4(10);

    EXPECT_TRUE(fis->EnviarEvento(1));

    const auto pedidos = pedidosEm(CaminhoEPECNFCe);
    ASSERT_EQ(pedidos.size(), 1);
    const std::string lote = loteEnviado(pedidos[0].body);
    xml::teste::guardarArtefato("envEvento.xml", lote);
    EXPECT_EQ(xml::teste::validarEsquema(lote, "../envEvento_v1.00.xsd"), "");
    EXPECT_NE(lote.find("<dest><UF>SP</UF><idEstrangeiro></idEstrangeiro></dest>"
                        "<vNF>10.00</vNF><vICMS>0.00</vICMS></detEvento>"),
              std::string::npos)
        << lote;
    EXPECT_EQ(fis->EventoNFe().Evento[0].RetInfEvento.cStat, 135);
    EXPECT_EQ(fis->EventoNFe().Evento[0].RetInfEvento.nProt, "135220000000099");
}

// A cancellation and a letter have different detail layouts but travel in one lot, so each detail
// needs the schema of its own type. The protocol is given up front and no note is loaded, so no
// query comes before the single request.
TEST_F(Eventos, AMixedLotChecksEachDetailAgainstItsOwnSchema)
{
    TInfEvento &cancelamento = evento(T::teCancelamento);
    cancelamento.detEvento.nProt = Protocolo;
    cancelamento.detEvento.xJust = Justificativa;
    carta(outraChave(), 1, "Corrige o peso bruto dos volumes");
    standin->answer(CaminhoEvento, Reply::with(200, retEnvEvento({})));

    EXPECT_TRUE(fis->EnviarEvento(1));
    EXPECT_EQ(pedidosEm(CaminhoEvento).size(), 1);
}

// Lots that must be refused locally: a text below the minimum length, too many events, none at
// all, a type with no detail schema, and a key that no loaded note has. The final check covers all
// cases together: the server recorded no request.
TEST_F(Eventos, WhatStopsALotBeforeAnythingIsPosted)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> preparar;
        std::string inicio;
    };
    const Caso casos[] = {
        {"a letter of ten characters", [&] { carta(Chave, 1, "Corrige nc"); },
         "Falha na validação dos dados do Evento: o campo texto da correção (xCorrecao) tem 10 "
         "caracteres, e o mínimo é 15."},
        {"twenty-one events",
         [&] {
             // One above the limit of 20; the test after this one sends exactly 20, so the two
             // together fix the boundary.
             for (int i = 1; i <= 21; ++i)
                 carta(Chave, i, "Corrige o peso bruto dos volumes");
         },
         "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"},
        {"no event", [] {}, "ERRO: Nenhum Evento adicionado ao Lote"},
        {"a kind without a detail schema", [&] { evento(T::teRegistroCTe); },
         "Falha na validação da Mensagem do Evento: "},
        {"a key no loaded note has",
         [&] {
             // Loading a note is what brings this check into play. With no notes loaded, letters
             // for the same other key are sent without complaint in the tests above.
             notaAssinada();
             carta(outraChave(), 1, "Corrige o peso bruto dos volumes");
         },
         "Não existe NFe com a chave [" + outraChave() + "] carregada"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both lists outlive a case. Left uncleared, earlier events would add to the count of the
        // next case, and a loaded note could trigger the key check where another error is
        // expected.
        fis->EventoNFe().Evento.Clear();
        fis->NotasFiscais().Clear();
        c.preparar();
        const std::string erro = erroDe([&] { fis->EnviarEvento(1); });
        // Compares the beginning only, because the schema message continues with details that
        // aren't part of the expected text.
        EXPECT_EQ(erro.rfind(c.inicio, 0), 0u) << erro;
    }
    EXPECT_TRUE(standin->requests().isEmpty());
}

TEST_F(Eventos, TwentyEventsAreOneLot)
{
    for (int i = 1; i <= 20; ++i)
        carta(Chave, i, "Corrige o peso bruto dos volumes");
    standin->answer(CaminhoEvento, Reply::with(200, retEnvEvento({})));
    EXPECT_TRUE(fis->EnviarEvento(1));
    const auto pedidos = pedidosEm(CaminhoEvento);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].body.count("<evento "), 20);
    // The lot was accepted but the reply holds no registrations, and without a registration no
    // event document is saved.
    EXPECT_TRUE(eventosSalvos().isEmpty());
}

TEST_F(Eventos, AVoidingWithoutProtocolAsksForItFirst)
{
    notes::NotaFiscal &n = notaAssinada();
    TInfEvento &ev = evento(T::teCancelamento);
    // Protocol, sequence and CNPJ are all left open. Sending has to fill them in the listed item
    // itself: the protocol from the situation query, sequence 1, and the CNPJ from the note's
    // issuer. That is why ev is read again after the call.
    ev.CNPJ.clear();
    ev.detEvento.xJust = Justificativa;
    standin->answer(CaminhoSituacao,
                    Reply::with(200, situacaoAutorizada(n.NFe().signature.DigestValue)));
    standin->answer(CaminhoEvento, Reply::with(200, retEnvEvento(registro(Chave, "110111", 1, 135,
                                                                          "135220000000078"))));

    EXPECT_TRUE(fis->EnviarEvento(4));

    const auto pedidos = standin->requests();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].path, CaminhoSituacao);
    EXPECT_TRUE(
        pedidos[1].body.contains(QByteArray::fromStdString("<nProt>" + Protocolo + "</nProt>")));
    EXPECT_EQ(ev.nSeqEvento, 1);
    EXPECT_EQ(ev.CNPJ, n.NFe().Emit.CNPJCPF);
    EXPECT_TRUE(pedidos[1].body.contains("<CNPJ>11222333000181</CNPJ>"));
    EXPECT_EQ(ev.tpAmb, codes::TnfeTipoAmbiente::taHomologacao);
}

TEST_F(Eventos, AVoidingTakesTheProtocolOfTheAuthorisedNote)
{
    notes::NotaFiscal &n = notaAssinada();
    // With a protocol already on the loaded note the situation query isn't needed, so the event is
    // the only request. The value differs from Protocolo, which shows where it came from.
    n.NFe().procNFe.nProt = "135220000000099";
    evento(T::teCancelamento).detEvento.xJust = Justificativa;
    standin->answer(CaminhoEvento, Reply::with(200, retEnvEvento({})));

    EXPECT_TRUE(fis->EnviarEvento(1));

    const auto pedidos = standin->requests();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].body.contains("<nProt>135220000000099</nProt>"));
}

TEST_F(Eventos, ASilentAuthorityGivesTheTimeOutAndSavesNothing)
{
    carta(Chave, 1, "Corrige o peso bruto dos volumes");
    standin->answer(CaminhoEvento, Reply::silence());
    // Set low so that the test ends soon; the server accepts the request and never answers.
    fis->Configuracoes().WebServices().TimeOut = 1000;

    const std::string erro = erroDe([&] { fis->EnviarEvento(1); });

    EXPECT_EQ(erro.rfind("WebService Evento:", 0), 0u) << erro;
    EXPECT_NE(erro.find("Erro Interno: 28"), std::string::npos) << erro;
    EXPECT_TRUE(eventosSalvos().isEmpty());
    // The item remains in the list with a status of 0, so an event that got no answer can be told
    // from a refused one.
    EXPECT_EQ(fis->EventoNFe().Evento[0].RetInfEvento.cStat, 0);
}

TEST_F(Eventos, ACancellationThatFailsRaisesTheAuthoritysReason)
{
    notes::NotaFiscal &n = notaAssinada();
    standin->answer(CaminhoSituacao,
                    Reply::with(200, situacaoAutorizada(n.NFe().signature.DigestValue)));
    // The note's situation is fine, and it is the lot that is refused with 215. Cancelamento has
    // to raise the reason from the event reply and not report success because the first request
    // worked.
    standin->answer(CaminhoEvento, Reply::with(200, retEnvEvento({}, 215)));

    EXPECT_EQ(erroDe([&] { fis->Cancelamento(QString::fromStdString(Justificativa)); }),
              "Lote de Evento Processado");

    // Without notes there is nothing to cancel, and the call stops with its own message before
    // using the replies registered above.
    fis->NotasFiscais().Clear();
    EXPECT_EQ(erroDe([&] { fis->Cancelamento(QString::fromStdString(Justificativa)); }),
              "ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
}

TEST_F(Eventos, TheStreamHoldsTheRequestInWindows1252)
{
    TInfEvento &ev = evento(T::teCancelamento);
    ev.detEvento.nProt = Protocolo;
    ev.detEvento.xJust = "Devolução do pedido";
    // With this option off the accents stay in the text; otherwise the check of the encoding below
    // would have no accented letters to look at.
    fis->EventoNFe().Gerador.Opcoes.RetirarAcentos = false;
    QBuffer fluxo;
    // The data has to be set before opening, as QBuffer ignores setData while it is open. The old
    // content is longer than nothing on purpose: GravarStream has to replace it, not append to it.
    fluxo.setData("conteudo anterior que nao fica");
    fluxo.open(QIODevice::ReadWrite);

    EXPECT_TRUE(fis->GravarStream(fluxo));

    const QByteArray bytes = fluxo.data();
    EXPECT_TRUE(bytes.startsWith("<envEvento")) << bytes.toStdString();
    // In Windows-1252 the two accented letters are single bytes, E7 and E3. UTF-8 would need two
    // bytes for each, so this search fails if the conversion is skipped.
    EXPECT_TRUE(bytes.contains("<xJust>Devolu\xE7\xE3o do pedido</xJust>"));
    EXPECT_FALSE(bytes.contains("conteudo anterior"));
}

} // namespace
} // namespace kd::nfe::services::test::eventos
