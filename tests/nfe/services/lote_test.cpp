#include "standinfixture.h"

#include "../model/xml/notasdeteste.h"
#include "nfe/model/notes/tfisdfedanfereport.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/services/tnferecepcao.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <zlib.h>

#include <vector>

// Inside the fixture's namespace rather than with using-directives, which a unity build would
// carry into the next test file.
namespace kd::nfe::services::test {
namespace {

const QByteArray CaminhoLote = "/ws/NFeAutorizacao4.asmx";
const QByteArray CaminhoRecibo = "/ws/NFeRetAutorizacao4.asmx";
// The key of note 123 from CNPJ 11222333000181; both numbers can be read in it, the note's as
// 000000123. Replies and expected file names are built from it.
const std::string ChaveFixa = "35190511222333000181550010000001231102938471";
const QByteArray Recibo = "351000000000001";

// Wraps the lot's replies and the receipt's alike, so both carry the same result namespace.
QByteArray envelopeDeResposta(const QByteArray &corpo)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"
           + corpo + "</nfeResultMsg></soap12:Body></soap12:Envelope>";
}

// The lot is accepted but not yet judged: the reply holds a receipt number and no protocol, so the
// result has to be fetched with a second request.
QByteArray retEnvi103()
{
    return envelopeDeResposta(
        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
        "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2022-05-19T10:20:30-03:00</dhRecbto><infRec><nRec>"
        + Recibo + "</nRec><tMed>1</tMed></infRec></retEnviNFe>");
}

// One note's verdict inside a reply. An empty digVal leaves the element out, and a test that does
// so switches ValidarDigest off as well.
QByteArray protocolo(const std::string &chave, int cStat, const QByteArray &xMotivo,
                     const std::string &digVal)
{
    // Only an authorised (100) or denied (302) note gets a protocol number; a rejection such as
    // 204 comes without nProt.
    const bool comProtocolo = cStat == 100 || cStat == 302;
    return "<protNFe versao=\"4.00\"><infProt Id=\"ID135220000000001\"><tpAmb>2</tpAmb>"
           "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>"
           + QByteArray::fromStdString(chave)
           + "</chNFe><dhRecbto>2022-05-19T10:20:31-03:00</dhRecbto>"
           + (comProtocolo ? QByteArray("<nProt>135220000000001</nProt>") : QByteArray())
           + (digVal.empty() ? QByteArray()
                             : "<digVal>" + QByteArray::fromStdString(digVal) + "</digVal>")
           + "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo
           + "</xMotivo></infProt></protNFe>";
}

// Status 105 makes the reply that asks for another try; other codes count as a processed lot. The
// protocols are joined one after another, one for each note, and go last.
QByteArray retReci(int cStat, const QByteArray &protocolos = {})
{
    const QByteArray motivo = cStat == 105 ? "Lote em processamento" : "Lote processado";
    return envelopeDeResposta(
        "<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>"
        + Recibo + "</nRec><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo
        + "</xMotivo><cUF>35</cUF><dhRecbto>2022-05-19T10:20:31-03:00</dhRecbto>" + protocolos
        + "</retConsReciNFe>");
}

// The root an authority gives a synchronous answer.
QByteArray retEnviSincrono(const QByteArray &protocolos)
{
    // The protocol comes straight in the answer to the lot and there is no infRec, hence nothing
    // to poll for.
    return envelopeDeResposta(
        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
        "<cUF>35</cUF><dhRecbto>2022-05-19T10:20:31-03:00</dhRecbto>"
        + protocolos + "</retEnviNFe>");
}

QByteArray gunzip(const QByteArray &dados)
{
    z_stream z{};
    // A window of 15 bits plus 16 tells zlib to accept the gzip format only, so a plain zlib
    // stream would fail the test.
    inflateInit2(&z, 15 + 16);
    // Room for 4 MiB, inflated in a single call. A longer text would not reach Z_STREAM_END and
    // would fail the check below.
    QByteArray saida(1 << 22, '\0');
    // The cast is there because next_in is declared without const in default zlib builds; inflate
    // only reads from it.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = inflate(&z, Z_FINISH);
    // Cuts the zero padding off, leaving just the bytes inflate wrote.
    saida.resize(qsizetype(z.total_out));
    inflateEnd(&z);
    EXPECT_EQ(r, Z_STREAM_END);
    return saida;
}

QByteArray conteudo(const QByteArray &texto, const QByteArray &elemento)
{
    // Matches the beginning of a name, so asking for nfeDadosMsg can stop at nfeDadosMsgZip. The
    // closing tag is then not found and the result is empty, not the wrong text.
    const qsizetype a = texto.indexOf("<" + elemento);
    if (a < 0)
        return {};
    // Moves past the whole opening tag, so attributes such as xmlns are not part of the result.
    const qsizetype inicio = texto.indexOf('>', a) + 1;
    const qsizetype fim = texto.indexOf("</" + elemento + ">", inicio);
    return fim < 0 ? QByteArray() : texto.mid(inicio, fim - inicio);
}

// A report that prints nothing and only notes which documents it was asked to print. The remaining
// overrides are empty because the tests look at ImprimirDANFE alone.
class DanfeDoLote : public notes::TFisDFeDANFeReport
{
public:
    std::vector<std::string> impressas;
    void ImprimirDANFE(const document::TNFe *nfe) override
    {
        // A null pointer is recorded as "todas", which keeps it apart from a call for one note.
        impressas.push_back(nfe ? nfe->infNFe.ID : "todas");
    }
    void ImprimirDANFECancelado(const document::TNFe *) override {}
    void ImprimirDANFEResumido(const document::TNFe *) override {}
    void ImprimirDANFEPDF(const document::TNFe *) override {}
    void ImprimirDANFEPDF(QIODevice &, const document::TNFe *) override {}
    void ImprimirDANFEResumidoPDF(const document::TNFe *) override {}
    void ImprimirDANFEResumidoPDF(QIODevice &, const document::TNFe *) override {}
    void ImprimirEVENTO() override {}
    void ImprimirEVENTOPDF() override {}
    void ImprimirINUTILIZACAO() override {}
    void ImprimirINUTILIZACAOPDF() override {}
    QString ArquivoPDF() const override { return {}; }
};

// The fixed note of the writer tests sent to the stand-in, the waits recorded instead of slept.
class Lote : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // This setting is shared by the whole process, so TearDown has to put it back. A fixed
        // offset keeps the dates written into the XML the same on every machine.
        xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
        xml::InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
        TConfiguracoesNFe &cfg = fis->Configuracoes();
        cfg.Geral().setSSLCryptLib(ssl::cryWinCrypt);
        cfg.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
        cfg.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        cfg.Arquivos().PathNFe = artefatos + QStringLiteral("/nfe");
        cfg.WebServices().TimeZoneConf.SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
        cfg.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        // The three values differ so that esperas tells the waits apart: 3000 comes before the
        // first receipt query and 1500 before a repeated one.
        cfg.WebServices().AguardarConsultaRet = 3000;
        cfg.WebServices().setIntervaloTentativas(1500);
        cfg.WebServices().setTentativas(3);
        // Replaces the real sleep, so the polling tests take no time and can compare the exact
        // waits.
        fis->Aguardar = [this](int ms) { esperas.push_back(ms); };
    }

    void TearDown() override
    {
        // Back to the system's zone, or tests that run later in this process would inherit the
        // manual mode.
        xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzSistema);
        StandinTest::TearDown();
    }

    // The fixed note, numbered n; its access key follows its number.
    notes::NotaFiscal &nota(int nNF = 123)
    {
        // The note stays in the component's list and the caller gets a reference to it. Clearing
        // the list ends that note, so take a new reference afterwards.
        notes::NotaFiscal &n = fis->NotasFiscais().Add();
        n.NFe() = xml::teste::notaCompleta();
        // Starts unsigned, so a digest found later comes from signing in the test.
        n.NFe().signature.Clear();
        if (nNF != 123) {
            n.NFe().Ide.nNF = nNF;
            // The ID belongs to number 123. Left in place, it would give the second note the first
            // one's key.
            n.NFe().infNFe.ID.clear();
        }
        return n;
    }

    // The digest the note will carry once signed.
    std::string digestDe(notes::NotaFiscal &n)
    {
        // Signing here and again in Enviar must give the same digest, so the note must not be
        // altered between this call and sending.
        n.Assinar();
        return n.NFe().signature.DigestValue;
    }

    // Keeps the order of arrival, so index 0 is the first request to that path.
    QList<kd::nfe::test::RecordedRequest> pedidosEm(const QByteArray &caminho) const
    {
        QList<kd::nfe::test::RecordedRequest> lista;
        for (const auto &p : standin->requests())
            if (p.path == caminho)
                lista << p;
        return lista;
    }

    // The fixed note signed, written outside the NF-e folder and loaded from there.
    QString carregadaDeOutraPasta(std::string &digest)
    {
        notes::NotaFiscal &n = nota();
        digest = digestDe(n);
        const QString outra = artefatos + QStringLiteral("/outra/nota.xml");
        QDir().mkpath(artefatos + QStringLiteral("/outra"));
        QFile f(outra);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(n.XMLAssinado()));
        // Closed before loading, so that buffered bytes are on disk when LoadFromFile reads them.
        f.close();
        // Drops the original, leaving the loaded note alone at index 0; n must not be used from
        // here on.
        fis->NotasFiscais().Clear();
        EXPECT_TRUE(fis->NotasFiscais().LoadFromFile(outra));
        return outra;
    }

    QString arquivoPadrao(notes::NotaFiscal &n) { return n.CalcularNomeArquivoCompleto(); }

    std::vector<int> esperas;
};

TEST_F(Lote, AnAsynchronousLotIsPolledAndTheAuthorisedNoteSaved)
{
    notes::NotaFiscal &n = nota();
    // Signed before the replies are built, because the protocol has to quote this digest to be
    // accepted.
    const std::string digest = digestDe(n);
    standin->answer(CaminhoLote, Reply::with(200, retEnvi103()));
    // Used up by the first query; the second then gets the lasting answer with the verdict. The
    // lot is thus polled exactly twice.
    standin->answerOnce(CaminhoRecibo, Reply::with(200, retReci(105)));
    standin->answer(CaminhoRecibo,
                    Reply::with(200, retReci(104, protocolo(ChaveFixa, 100,
                                                            "Autorizado o uso da NF-e", digest))));
    std::vector<codes::TStatusFisNFe> estados;
    fis->OnStatusChange = [&](TFisNFe &f) { estados.push_back(f.Status()); };

    EXPECT_TRUE(fis->Enviar(0, false));

    const auto lote = pedidosEm(CaminhoLote);
    ASSERT_EQ(lote.size(), 1);
    std::string nfe = n.XMLAssinado();
    // Leaves only the NFe element, without the XML declaration before it; the 6 is the length of
    // the closing tag. The lot must contain the signed note byte for byte.
    nfe = nfe.substr(nfe.find("<NFe"));
    nfe = nfe.substr(0, nfe.find("</NFe>") + 6);
    const QByteArray esperado = "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                "versao=\"4.00\"><idLote>0</idLote><indSinc>0</indSinc>"
                                + QByteArray::fromStdString(nfe) + "</enviNFe>";
    EXPECT_EQ(conteudo(lote[0].body, "nfeDadosMsg"), esperado);
    EXPECT_EQ(lote[0].header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote\"");
    const auto recibos = pedidosEm(CaminhoRecibo);
    ASSERT_EQ(recibos.size(), 2);
    EXPECT_TRUE(recibos[0].body.contains("<nRec>351000000000001</nRec>"));
    EXPECT_EQ(
        recibos[0].header("SOAPAction"),
        "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4/nfeRetAutorizacaoLote\"");
    // One wait before the first query, then one shorter wait after the 105.
    EXPECT_EQ(esperas, (std::vector<int>{3000, 1500}));

    EXPECT_TRUE(n.Autorizada());
    EXPECT_FALSE(n.Denegada());
    EXPECT_EQ(n.NFe().procNFe.nProt, "135220000000001");
    EXPECT_EQ(n.NFe().procNFe.digVal, digest);
    EXPECT_EQ(fis->WebServices().Retorno().Protocolo, QStringLiteral("135220000000001"));
    const std::string proc = n.XMLOriginal();
    EXPECT_NE(proc.find("<nfeProc versao=\"4.00\""), std::string::npos);
    // The joined document has to satisfy the published schema as a whole, not just hold a
    // protocol.
    EXPECT_EQ(xml::teste::validarEsquema(proc, "procNFe_v4.00.xsd"), "");
    xml::teste::guardarArtefato("nfeProc.xml", proc);
    const QString padrao = arquivoPadrao(n);
    EXPECT_TRUE(padrao.endsWith(QString::fromStdString(ChaveFixa) + QStringLiteral("-nfe.xml")));
    EXPECT_EQ(readFile(padrao).toStdString(), proc);
    // The lot's files are named after the lot number given to Enviar, here 0, and the query's
    // files after the receipt number.
    for (const char *arquivo : {"0-env-lot.xml", "0-rec.xml", "351000000000001-ped-rec.xml",
                                "351000000000001-pro-rec.xml"})
        EXPECT_TRUE(arquivosSalvos().contains(QString::fromLatin1(arquivo))) << arquivo;
    // Only the last state and the passage through stNFeRetRecepcao are checked, so added states in
    // between won't break the test.
    EXPECT_EQ(estados.back(), codes::TStatusFisNFe::stIdle);
    EXPECT_NE(std::find(estados.begin(), estados.end(), codes::TStatusFisNFe::stNFeRetRecepcao),
              estados.end());
}

TEST_F(Lote, RefusedAndDeniedNotesAreNotAuthorised)
{
    struct Caso
    {
        int cStat;
        QByteArray xMotivo;
        bool nfeProc;
    };
    for (const Caso &caso :
         {Caso{204, "Rejeicao: Duplicidade de NF-e", false},
          Caso{302, "Uso Denegado: Irregularidade fiscal do destinatario", true}}) {
        SCOPED_TRACE(caso.cStat);
        // Both cases use the same key and therefore the same file, so the list and the file are
        // cleared to keep one case from passing on what the other left.
        fis->NotasFiscais().Clear();
        QFile::remove(artefatos + QStringLiteral("/nfe/") + QString::fromStdString(ChaveFixa)
                      + QStringLiteral("-nfe.xml"));
        DanfeDoLote danfe;
        fis->setDANFE(&danfe);
        notes::NotaFiscal &n = nota();
        const std::string digest = digestDe(n);
        fis->Configuracoes().Arquivos().Salvar = false; // only the attachment may save
        n.Assinar();
        fis->Configuracoes().Arquivos().Salvar = true;
        standin->answer(CaminhoLote, Reply::with(200, retEnvi103()));
        standin->answer(CaminhoRecibo,
                        Reply::with(200, retReci(104, protocolo(ChaveFixa, caso.cStat,
                                                                caso.xMotivo, digest))));

        // The only note of the lot was turned down, so Enviar raises, listing
        // number->status-reason with a line break after each entry.
        EXPECT_EQ(mensagemDe([&] { fis->Enviar(0, true); }),
                  "Nota(s) não confirmadas:\r\n123->" + std::to_string(caso.cStat) + "-"
                      + caso.xMotivo.toStdString() + "\r\n");
        EXPECT_EQ(n.cStat(), caso.cStat);
        EXPECT_EQ(n.Msg(), caso.xMotivo.toStdString());
        EXPECT_FALSE(n.Autorizada());
        // A rejected note is neither authorised nor denied; 302 alone sets Denegada.
        EXPECT_EQ(n.Denegada(), caso.cStat == 302);
        // The denial came with a protocol, so it is joined to the note like an authorisation,
        // while a rejection leaves the note without nfeProc.
        EXPECT_EQ(n.XMLOriginal().find("<nfeProc") != std::string::npos, caso.nfeProc);
        // The refused note's file keeps the signed note; the denied one's holds its nfeProc.
        EXPECT_EQ(readFile(arquivoPadrao(n)).contains("<nfeProc"), caso.nfeProc);
        // Printing was asked for with the second argument, yet nothing that failed authorisation
        // may be printed.
        EXPECT_TRUE(danfe.impressas.empty());
        // The report lives on this loop's stack, so the component must let go of it before the
        // iteration ends.
        fis->setDANFE(nullptr);
    }
}

TEST_F(Lote, OneAuthorisedNoteOfTwoIsASuccessListingTheOther)
{
    notes::NotaFiscal &primeira = nota();
    // Its key isn't known until signing, so segunda.NumID() is read only after digestDe.
    notes::NotaFiscal &segunda = nota(124);
    DanfeDoLote danfe;
    fis->setDANFE(&danfe);
    const std::string d1 = digestDe(primeira);
    const std::string d2 = digestDe(segunda);
    standin->answer(CaminhoLote, Reply::with(200, retEnvi103()));
    standin->answer(CaminhoRecibo,
                    Reply::with(200, retReci(104, protocolo(ChaveFixa, 100, "Autorizado", d1)
                                                      + protocolo(segunda.NumID(), 204,
                                                                  "Rejeicao: Duplicidade", d2))));

    // One authorised note is enough for true; the exception of the previous test is for lots where
    // none passed.
    EXPECT_TRUE(fis->Enviar(0, true));
    // The rejected note is reported through Msg, in the same format the exception would have.
    EXPECT_EQ(fis->WebServices().Retorno().Msg,
              QStringLiteral("Nota(s) não confirmadas:\r\n124->204-Rejeicao: Duplicidade\r\n"));
    // Exactly one entry: the authorised note is printed, the rejected one is not.
    EXPECT_EQ(danfe.impressas, (std::vector<std::string>{primeira.NFe().infNFe.ID}));
    fis->setDANFE(nullptr);
}

TEST_F(Lote, ALotStillInProcessAfterTheRetriesRaisesTheReason)
{
    nota();
    standin->answer(CaminhoLote, Reply::with(200, retEnvi103()));
    standin->answer(CaminhoRecibo, Reply::with(200, retReci(105)));
    // One retry means two queries in total, since the first one isn't counted as a retry.
    fis->Configuracoes().WebServices().setTentativas(1);

    // When the retries run out, the exception carries the authority's last reason.
    EXPECT_EQ(mensagemDe([&] { fis->Enviar(0, false); }), "Lote em processamento");
    EXPECT_EQ(pedidosEm(CaminhoRecibo).size(), 2);
    EXPECT_EQ(esperas, (std::vector<int>{3000, 1500}));
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);
}

TEST_F(Lote, ASynchronousAuthorisationNeedsNoReceipt)
{
    notes::NotaFiscal &n = nota();
    const std::string digest = digestDe(n);
    standin->answer(
        CaminhoLote,
        Reply::with(200, retEnviSincrono(protocolo(ChaveFixa, 100, "Autorizado", digest))));

    // Lot 7, no printing, synchronous. The lot number returns below in idLote and in the name of
    // the saved reply.
    EXPECT_TRUE(fis->Enviar(7, false, true));

    // The verdict was already in the lot's answer, so neither a receipt query nor a wait may
    // happen.
    EXPECT_TRUE(pedidosEm(CaminhoRecibo).isEmpty());
    EXPECT_TRUE(pedidosEm(CaminhoLote)[0].body.contains("<idLote>7</idLote><indSinc>1</indSinc>"));
    EXPECT_TRUE(n.Autorizada());
    EXPECT_EQ(fis->WebServices().Enviar().Protocolo, QStringLiteral("135220000000001"));
    EXPECT_EQ(xml::teste::validarEsquema(n.XMLOriginal(), "procNFe_v4.00.xsd"), "");
    EXPECT_TRUE(arquivosSalvos().contains(QStringLiteral("7-pro-lot.xml")));
    EXPECT_TRUE(esperas.empty());
}

TEST_F(Lote, AZippedLotIsBase64OfGzipUnderItsOwnActionAndElement)
{
    nota();
    standin->answer(CaminhoLote, Reply::with(200, retEnvi103()));
    standin->answer(CaminhoRecibo,
                    Reply::with(200, retReci(104, protocolo(ChaveFixa, 100, "Autorizado", ""))));
    // The protocol in this reply has no digVal to compare, as the digest isn't what is tested
    // here.
    fis->Configuracoes().Geral().ValidarDigest = false;

    // The fourth argument asks for the zipped form; indSinc stays asynchronous, so the receipt is
    // still queried.
    EXPECT_TRUE(fis->Enviar(0, false, false, true));

    const auto lote = pedidosEm(CaminhoLote);
    ASSERT_EQ(lote.size(), 1);
    EXPECT_TRUE(lote[0].header("SOAPAction").endsWith("/nfeAutorizacaoLoteZIP\""));
    // The compressed text travels in an element of its own, and an empty result here would mean
    // the plain element was used.
    const QByteArray base64 = conteudo(lote[0].body, "nfeDadosMsgZip");
    ASSERT_FALSE(base64.isEmpty());
    const QByteArray texto = gunzip(QByteArray::fromBase64(base64));
    // Unzipped, the text begins with an XML declaration, which the plain lot inside the envelope
    // doesn't have.
    EXPECT_TRUE(texto.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns="));
    EXPECT_TRUE(texto.endsWith("</NFe></enviNFe>"));
}

TEST_F(Lote, WhatStopsALotBeforeItIsSent)
{
    // Runs first, while the list is still empty.
    EXPECT_EQ(mensagemDe([&] { fis->Enviar(0, false); }), "ERRO: Nenhuma NF-e adicionada ao Lote");

    // One more than the 50 allowed. The notes can be blank because the count is checked before
    // their content is looked at.
    for (int i = 0; i < 51; ++i)
        fis->NotasFiscais().Add();
    EXPECT_EQ(
        mensagemDe([&] { fis->Enviar(0, false); }),
        "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51");
    // Nothing was signed.
    EXPECT_TRUE(fis->NotasFiscais()[0].NFe().signature.DigestValue.empty());

    fis->NotasFiscais().Clear();
    // A note marked for production while the component is set up otherwise must stop here, before
    // it is posted.
    nota().NFe().Ide.tpAmb = codes::TnfeTipoAmbiente::taProducao;
    EXPECT_EQ(mensagemDe([&] { fis->Enviar(0, false); }),
              "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
              "(Configuracoes.WebServices.Ambiente)");
    // Covers all three attempts at once.
    EXPECT_TRUE(standin->requests().isEmpty());
}

TEST_F(Lote, ADigestThatDiffersIsRefused)
{
    notes::NotaFiscal &n = nota();
    standin->answer(CaminhoLote, Reply::with(200, retEnvi103()));
    standin->answer(CaminhoRecibo,
                    Reply::with(200, retReci(104, protocolo(ChaveFixa, 100, "Autorizado",
                                                            "AAAAAAAAAAAAAAAAAAAAAAAAAAA="))));

    EXPECT_EQ(mensagemDe([&] { fis->Enviar(0, false); }),
              "DigestValue do documento " + ChaveFixa + " não confere.");
    // The refused protocol left the note as it was signed.
    EXPECT_EQ(n.XMLOriginal().find("<nfeProc"), std::string::npos);
}

TEST_F(Lote, AReceiptQueryNeverAnsweredEndsInTheTimeOut)
{
    notes::NotaFiscal &n = nota();
    standin->answer(CaminhoLote, Reply::with(200, retEnvi103()));
    // The lot itself is accepted; it is the query for its result that gets no answer, so the
    // message has to name that second service.
    standin->answer(CaminhoRecibo, Reply::silence());
    fis->Configuracoes().WebServices().TimeOut = 1000;

    const std::string mensagem = mensagemDe([&] { fis->Enviar(0, false); });
    EXPECT_NE(mensagem.find("WebService Retorno de Recepção:"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("Erro Interno: 28"), std::string::npos) << mensagem;
    // No verdict arrived, so the note keeps status 0 and isn't marked as rejected. The lot may
    // still have been judged by then.
    EXPECT_EQ(n.cStat(), 0);
    EXPECT_EQ(n.XMLOriginal().find("<nfeProc"), std::string::npos);
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);
}

TEST_F(Lote, ANoteLoadedFromAnotherFolderIsRewrittenThereAndSavedUnderItsStandardName)
{
    std::string digest;
    // After this the list holds just the loaded note, which remembers the folder it came from.
    const QString outra = carregadaDeOutraPasta(digest);
    notes::NotaFiscal &carregada = fis->NotasFiscais()[0];
    standin->answer(CaminhoLote, Reply::with(200, retEnvi103()));
    standin->answer(
        CaminhoRecibo,
        Reply::with(200, retReci(104, protocolo(ChaveFixa, 100, "Autorizado", digest))));

    EXPECT_TRUE(fis->Enviar(0, false));

    EXPECT_TRUE(readFile(outra).contains("<nfeProc"));
    // Two copies are kept, one where the note was loaded and one under its standard name, and both
    // have to hold the same bytes.
    EXPECT_EQ(readFile(outra), readFile(carregada.CalcularNomeArquivoCompleto()));
}

TEST_F(Lote, ASynchronousLotAnsweredWithAReceiptRaisesUnlessTheHookHandlesIt)
{
    nota();
    fis->Configuracoes().Geral().ValidarDigest = false;
    // Written out here because the receipt number stands directly under the root, not inside
    // infRec as in retEnvi103().
    standin->answer(
        CaminhoLote,
        Reply::with(200,
                    envelopeDeResposta(
                        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                        "<tpAmb>2</tpAmb><verAplic>SP</verAplic><nRec>"
                        + Recibo
                        + "</nRec><cStat>103</cStat><xMotivo>Lote recebido com sucesso"
                          "</xMotivo><cUF>35</cUF></retEnviNFe>")));
    standin->answer(CaminhoRecibo,
                    Reply::with(200, retReci(104, protocolo(ChaveFixa, 100, "Autorizado", ""))));

    // A synchronous request that gets 103 has no verdict, which counts as a failure unless the log
    // hook marks it as handled.
    EXPECT_EQ(mensagemDe([&] { fis->Enviar(0, false, true); }), "Lote recebido com sucesso");
    EXPECT_TRUE(pedidosEm(CaminhoRecibo).isEmpty());

    // With the failure handled, sending goes on to the receipt query and ends as an asynchronous
    // lot does.
    fis->OnGerarLog = [](const QString &, bool &tratado) { tratado = true; };
    EXPECT_TRUE(fis->Enviar(0, false, true));
    // One in total over both calls, which shows the first call never asked for the receipt.
    EXPECT_EQ(pedidosEm(CaminhoRecibo).size(), 1);
    EXPECT_TRUE(arquivosSalvos().contains(QStringLiteral("351000000000001-pro-rec.xml")));
    EXPECT_TRUE(fis->NotasFiscais()[0].Autorizada());
}

} // namespace
} // namespace kd::nfe::services::test

#include "nfe/services/tnfeconsulta.h"

namespace kd::nfe::services::test {
namespace {

const QByteArray CaminhoConsulta = "/ws/NFeConsultaProtocolo4.asmx";

// The reply to a query about the fixed key. The last argument goes in after chNFe, and may be a
// protocol, events, both or nothing.
QByteArray retConsSit(int cStat, const QByteArray &xMotivo, const QByteArray &grupos)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4\">"
           "<retConsSitNFe versao=\"4.00\" "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
           "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo
           + "</xMotivo><cUF>35</cUF>"
             "<dhRecbto>2022-05-20T09:00:00-03:00</dhRecbto><chNFe>"
           + QByteArray::fromStdString(ChaveFixa) + "</chNFe>" + grupos
           + "</retConsSitNFe></nfeResultMsg></soap12:Body></soap12:Envelope>";
}

// An event together with its registration. The protocol number and time come from the registration
// half, and the type is repeated in both halves.
QByteArray procEvento(const QByteArray &tpEvento, const QByteArray &id, const QByteArray &nProt,
                      const QByteArray &dhReg)
{
    return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"" + id
           + "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>"
           + QByteArray::fromStdString(ChaveFixa)
           + "</chNFe>"
             "<dhEvento>2022-05-20T08:00:00-03:00</dhEvento><tpEvento>"
           + tpEvento
           + "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento "
             "versao=\"1.00\"><descEvento>Evento</descEvento></detEvento></infEvento></evento>"
             "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
             "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>"
           + QByteArray::fromStdString(ChaveFixa) + "</chNFe><tpEvento>" + tpEvento
           + "</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>" + dhReg + "</dhRegEvento><nProt>"
           + nProt + "</nProt></infEvento></retEvento></procEventoNFe>";
}

using Consulta = Lote;

TEST_F(Consulta, TheKeyIsKeptAsDigitsAndAWrongOneRaises)
{
    TNFeConsulta &c = fis->WebServices().Consulta();
    // Eleven groups of four digits, 44 once the dots are gone.
    c.setNFeChave(QStringLiteral("3519.0511.2223.3300.0181.5500.1000.0001.2311.0293.8471"));
    EXPECT_EQ(c.NFeChave().toStdString(), ChaveFixa);
    // Only the last digit is changed, from 1 to 0, so length and content look right and the check
    // digit alone gives it away.
    EXPECT_EQ(mensagemDe([&] {
                  c.setNFeChave(QStringLiteral("35190511222333000181550010000001231102938470"));
              }),
              "Chave \"35190511222333000181550010000001231102938470\" inválida.");
    // A refused key must not replace the good one set before.
    EXPECT_EQ(c.NFeChave().toStdString(), ChaveFixa);
    // A key set on the service isn't enough here: without an argument, Consultar works on the
    // loaded notes, and there are none.
    EXPECT_EQ(mensagemDe([&] { fis->Consultar(); }),
              "ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
}

TEST_F(Consulta, AKeyOfSaoPauloAsksSaoPauloWhateverTheSettings)
{
    // The key begins with 35, São Paulo's code, and that decides the address even though the
    // settings say MG.
    fis->Configuracoes().WebServices().setUF(QStringLiteral("MG"));
    standin->answer(CaminhoConsulta,
                    Reply::with(200, retConsSit(217, "Rejeicao: NF-e nao consta", {})));

    // True although the answer is a rejection: the query itself worked, and the status has to be
    // read from cStat.
    EXPECT_TRUE(fis->Consultar(QString::fromStdString(ChaveFixa)));

    const auto pedidos = pedidosEm(CaminhoConsulta);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].body.contains(
        "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
        "<xServ>CONSULTAR</xServ><chNFe>"
        + QByteArray::fromStdString(ChaveFixa) + "</chNFe></consSitNFe>"));
    EXPECT_EQ(pedidos[0].header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF\"");
    EXPECT_EQ(fis->WebServices().Consulta().cStat, 217);
    EXPECT_TRUE(
        arquivosSalvos().contains(QString::fromStdString(ChaveFixa) + QStringLiteral("-sit.xml")));
}

TEST_F(Consulta, AnAuthorisedNoteLoadedFromAnotherFolderIsRewrittenAndSavedAgain)
{
    std::string digest;
    const QString outra = carregadaDeOutraPasta(digest);
    standin->answer(CaminhoConsulta,
                    Reply::with(200, retConsSit(100, "Autorizado o uso da NF-e",
                                                protocolo(ChaveFixa, 100,
                                                          "Autorizado o uso da NF-e", digest))));

    // Without a key the loaded note is queried, and the protocol in the reply is attached to it.
    EXPECT_TRUE(fis->Consultar());

    notes::NotaFiscal &carregada = fis->NotasFiscais()[0];
    EXPECT_EQ(carregada.cStat(), 100);
    EXPECT_EQ(fis->WebServices().Consulta().Protocolo, QStringLiteral("135220000000001"));
    EXPECT_EQ(xml::teste::validarEsquema(carregada.XMLOriginal(), "procNFe_v4.00.xsd"), "");
    EXPECT_TRUE(readFile(outra).contains("<nfeProc"));
    // As after sending a lot, the file it was loaded from and the standard one end up identical.
    EXPECT_EQ(readFile(outra), readFile(carregada.CalcularNomeArquivoCompleto()));
}

TEST_F(Consulta, ACancellationEventGivesTheSituationAndTheCombinedDocument)
{
    notes::NotaFiscal &n = nota();
    const std::string digest = digestDe(n);
    fis->Configuracoes().Arquivos().PathEvento = artefatos + QStringLiteral("/eventos");
    // Two events besides the authorisation: 110110 registered at 8:30 and 110111, the
    // cancellation, at 8:45. The three protocol numbers differ so that each result can be traced
    // to its source.
    standin->answer(
        CaminhoConsulta,
        Reply::with(
            200,
            retConsSit(101, "Cancelamento de NF-e homologado",
                       protocolo(ChaveFixa, 100, "Autorizado o uso da NF-e", digest)
                           + procEvento("110110",
                                        "ID1101103519051122233300018155001000000123110293847101",
                                        "135220000000010", "2022-05-20T08:30:00-03:00")
                           + procEvento("110111",
                                        "ID1101113519051122233300018155001000000123110293847101",
                                        "135220000000020", "2022-05-20T08:45:00-03:00"))));
    TNFeConsulta &c = fis->WebServices().Consulta();
    // Set directly because Executar takes no arguments; through Consultar it is the second
    // parameter.
    c.ExtrairEventos = true;
    c.setNFeChave(QString::fromStdString(ChaveFixa));

    EXPECT_TRUE(c.Executar());

    // The cancellation's number, not the authorisation's ending in 01. The date below is likewise
    // its 8:45, not the 9:00 of the reply.
    EXPECT_EQ(c.Protocolo, QStringLiteral("135220000000020"));
    EXPECT_EQ(c.DhRecbto, document::DateTime::fromDateTime(2022, 5, 20, 8, 45, 0));
    ASSERT_EQ(c.procEventoNFe.size(), 2u);
    // AtualizarXMLCancelado is off, but the authorisation protocol still updates the note.
    EXPECT_EQ(n.NFe().procNFe.nProt, "135220000000001");
    EXPECT_NE(n.XMLOriginal().find("<nfeProc"), std::string::npos);
    EXPECT_TRUE(c.RetNFeDFe.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\">")));
    // The closing tag appears twice because the events are gathered in a group that bears the same
    // name as each event.
    EXPECT_TRUE(c.RetNFeDFe.endsWith(QStringLiteral("</procEventoNFe></procEventoNFe></NFeDFe>")));
    // The combined document is expected beside the note's standard file.
    const QString pasta = QFileInfo(n.CalcularNomeArquivoCompleto()).absolutePath();
    EXPECT_TRUE(QFileInfo::exists(pasta + QLatin1Char('/') + QString::fromStdString(ChaveFixa)
                                  + QStringLiteral("-NFeDFe.xml")));
    QStringList eventos;
    // Searched with subfolders, so the test doesn't depend on how the events folder is divided.
    QDirIterator it(artefatos + QStringLiteral("/eventos"), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        eventos << QFileInfo(it.next()).fileName();
    // The iterator promises no order, so the names are sorted before the comparison. Each one is
    // the event's Id without its ID prefix.
    eventos.sort();
    EXPECT_EQ(eventos,
              (QStringList{
                  QStringLiteral(
                      "1101103519051122233300018155001000000123110293847101-procEventoNFe.xml"),
                  QStringLiteral(
                      "1101113519051122233300018155001000000123110293847101-procEventoNFe.xml")}));
}

// Both validators the shop's accountant may use: libxml2's xmllint and python3-xmlschema.
QString validadoresRecusam(const QString &arquivo, const QString &xsd)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, arquivo});
    // A program that can't be started or runs out of time also lands here, and the prefix keeps
    // the result from being empty, so it never passes for acceptance.
    if (!xmllint.waitForFinished(60000) || xmllint.exitCode() != 0)
        return QStringLiteral("xmllint: ") + QString::fromUtf8(xmllint.readAllStandardError());
    QProcess xmlschema;
    // The paths are handed over as arguments and not pasted into the script, so no character in
    // them needs quoting.
    xmlschema.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, xmlschema\n"
                                    "xmlschema.XMLSchema(sys.argv[1]).validate(sys.argv[2])\n"),
                     xsd, arquivo});
    // Only the end of the output is kept, where Python prints the error itself.
    if (!xmlschema.waitForFinished(120000) || xmlschema.exitCode() != 0)
        return QStringLiteral("xmlschema: ")
               + QString::fromUtf8(xmlschema.readAllStandardError().right(800));
    return {};
}

TEST_F(Consulta, ASavedEventKeepsItsOwnVersionAndPassesTheEventSchema)
{
    fis->Configuracoes().Arquivos().PathEvento = artefatos + QStringLiteral("/eventos");
    // The signed cancellation as the authority hands it back inside a 4.00 reply.
    QByteArray evento = readFile(
        QStringLiteral(KARDOMIR_FIXTURES "/nfe/procevento-cancelamento.xml"));
    // The fixture is a whole document, and an XML declaration may stand only at the start of one,
    // so it is cut off before the event goes inside the reply.
    evento = evento.mid(evento.indexOf("?>") + 2).trimmed();
    standin->answer(CaminhoConsulta,
                    Reply::with(200, retConsSit(101, "Cancelamento de NF-e homologado", evento)));

    EXPECT_TRUE(fis->Consultar(QString::fromStdString(ChaveFixa), true));

    QStringList salvos;
    QDirIterator it(artefatos + QStringLiteral("/eventos"), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        salvos << it.next();
    // Stops here unless there is exactly one file, because salvos[0] is read next.
    ASSERT_EQ(salvos.size(), 1);
    const QByteArray salvo = readFile(salvos[0]);
    // The reply around it is version 4.00, but the event has to be saved as 1.00 or the event
    // schema would refuse it.
    EXPECT_TRUE(salvo.contains("?><procEventoNFe versao=\"1.00\" ")) << salvo.left(120).data();
    EXPECT_EQ(validadoresRecusam(
                  salvos[0],
                  QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/procEventoNFe_v1.00.xsd")),
              QString());
}

TEST_F(Consulta, AnEventIdentifierCannotLeaveTheEventsFolder)
{
    fis->Configuracoes().Arquivos().PathEvento = artefatos + QStringLiteral("/eventos");
    standin->answer(
        CaminhoConsulta,
        Reply::with(200, retConsSit(101, "Cancelamento de NF-e homologado",
                                    procEvento("110111", "ID../../../../tmp/x110111351905",
                                               "135220000000020", "2022-05-20T08:45:00-03:00"))));

    EXPECT_TRUE(fis->Consultar(QString::fromStdString(ChaveFixa), true));

    QStringList eventos;
    // Looks through the whole test folder, not just the events folder, so an event file saved
    // elsewhere under it would be found too.
    QDirIterator it(artefatos, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.endsWith(QStringLiteral("-procEventoNFe.xml")))
            eventos << f.mid(artefatos.size());
    }
    ASSERT_EQ(eventos.size(), 1);
    EXPECT_TRUE(eventos[0].startsWith(QStringLiteral("/eventos/"))) << eventos[0].toStdString();
    // Of the identifier only its digits are left, with the slashes, dots and letters dropped.
    EXPECT_TRUE(eventos[0].endsWith(QStringLiteral("/110111351905-procEventoNFe.xml")))
        << eventos[0].toStdString();
}

} // namespace
} // namespace kd::nfe::services::test
