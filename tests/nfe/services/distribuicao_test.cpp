/*
 * Checks how distribution queries are written, how the replies are unpacked and read, and how the
 * documents found are named and saved. Helper functions build a reply from the inside out:
 * document text is compressed, encoded as Base64, wrapped in docZip items, placed in retDistDFeInt
 * and, for calls over HTTP, in a SOAP envelope. The first tests feed that text straight to the
 * reader or take the request text from the writer, with no network. The Distribuicao tests send a
 * whole call through fis to a local server, then inspect the recorded request, the parsed reply
 * and the files on disk. Expected values repeat literals from the builders, so the two must change
 * together.
 */
#include "standinfixture.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/services/distmessages.h"
#include "nfe/services/tdistribuicaodfe.h"

#include <QFileInfo>

#include <zlib.h>

namespace kd::nfe::services::test {
namespace {

const QByteArray CaminhoDistribuicao = "/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";
const std::string ChaveDoFornecedor = "35220522333444000190550010000004561000004564";
const std::string ChaveDoEvento = "35190511222333000181550010000001231102938471";

// gzip (windowBits 31), a zlib stream (15) or raw deflate (-15) of the bytes.
QByteArray compactar(const QByteArray &dados, int windowBits = 31)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}

// A ZIP archive whose first entry is the document, deflated.
QByteArray zipDe(const QByteArray &dados)
{
    const QByteArray corpo = compactar(dados, -15);
    const QByteArray nome = "doc.xml";
    // Gives the lowest bytes of v, least significant first, as ZIP headers require: le(20, 2)
    // gives 0x14 0x00. Zero bytes are appended like others, so the field width always equals the
    // count asked for.
    auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b += char((v >> (8 * i)) & 0xFF);
        return b;
    };
    return "PK\x03\x04" + le(20, 2) + le(0, 2) + le(8, 2) + le(0, 4)
           + le(quint32(crc32(0, reinterpret_cast<const Bytef *>(dados.constData()),
                              uInt(dados.size()))),
                4)
           + le(quint32(corpo.size()), 4) + le(quint32(dados.size()), 4) + le(nome.size(), 2)
           + le(0, 2) + nome + corpo;
}

// The accented name makes this text depend on UTF-8 passing unharmed through compression, Base64
// and parsing. Tests compare the unpacked item and the saved file with these exact bytes, so even
// a change of spacing here is visible to them.
QByteArray resNFe()
{
    return "<resNFe versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><chNFe>"
           + QByteArray::fromStdString(ChaveDoFornecedor)
           + "</chNFe><CNPJ>22333444000190</CNPJ><xNome>Distribuidora São João Ltda</xNome>"
             "<IE>123456789110</IE><dhEmi>2022-05-19T08:00:00-03:00</dhEmi><tpNF>1</tpNF>"
             "<vNF>1234.56</vNF><digVal>q1w2e3r4t5y6u7i8o9p0a1s2d3f=</digVal>"
             "<dhRecbto>2022-05-19T08:01:00-03:00</dhRecbto><nProt>135220000000777</nProt>"
             "<cSitNFe>1</cSitNFe></resNFe>";
}

QByteArray procEventoNFe(const QByteArray &id = {})
{
    const QByteArray chave = QByteArray::fromStdString(ChaveDoEvento);
    // The default Id is "ID", the event type 210200, the 44-digit key and the two-digit sequence
    // 01, 54 characters in all. The digits of this Id later become the file name, so the type and
    // sequence here have to agree with the tpEvento and nSeqEvento elements below.
    const QByteArray idEvento = id.isEmpty() ? "ID210200" + chave + "01" : id;
    return "<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<evento versao=\"1.00\"><infEvento Id=\""
           + idEvento
           + "\"><cOrgao>91</cOrgao>"
             "<tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>"
           + chave
           + "</chNFe>"
             "<dhEvento>2022-05-20T09:00:00-03:00</dhEvento><tpEvento>210200</tpEvento>"
             "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
             "<descEvento>Confirmação da Operação</descEvento></detEvento></infEvento></evento>"
             "<retEvento versao=\"1.00\"><infEvento Id=\"ID891220000000001\"><tpAmb>2</tpAmb>"
             "<verAplic>AN_1.4.0</verAplic><cOrgao>91</cOrgao><cStat>135</cStat>"
             "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>"
           + chave
           + "</chNFe>"
             "<tpEvento>210200</tpEvento><xEvento>Confirmação da Operação</xEvento>"
             "<nSeqEvento>1</nSeqEvento><CNPJDest>11222333000181</CNPJDest>"
             "<dhRegEvento>2022-05-20T09:00:05-03:00</dhRegEvento><nProt>891220000000001</nProt>"
             "</infEvento></retEvento></procEventoNFe>";
}

// The content goes in untouched, which lets a test pass damaged Base64 as easily as good. The NSU
// is also written as given, without padding.
QByteArray docZip(const char *nsu, const char *schema, const QByteArray &conteudo)
{
    return QByteArray("<docZip NSU=\"") + nsu + "\" schema=\"" + schema + "\">" + conteudo
           + "</docZip>";
}

// An empty itens leaves out the loteDistDFeInt element altogether, as in a reply that found
// nothing. xMotivo is inserted without escaping, so a caller may pass character references such as
// &#231; and have the reader decode them. ultNSU and maxNSU are fixed at 202 and 310 whatever the
// items hold.
QByteArray retDist(int cStat, const QByteArray &xMotivo, const QByteArray &itens)
{
    return "<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<tpAmb>2</tpAmb><verAplic>1.4.0</verAplic><cStat>"
           + QByteArray::number(cStat) + "</cStat><xMotivo>" + xMotivo
           + "</xMotivo><dhResp>2022-05-20T10:00:00-03:00"
             "</dhResp><ultNSU>000000000000202</ultNSU><maxNSU>000000000000310</maxNSU>"
           + (itens.isEmpty() ? QByteArray() : "<loteDistDFeInt>" + itens + "</loteDistDFeInt>")
           + "</retDistDFeInt>";
}

QByteArray doisItens()
{
    return docZip("000000000000201", "resNFe_v1.01", compactar(resNFe()).toBase64())
           + docZip("000000000000202", "procEventoNFe_v1.00",
                    compactar(procEventoNFe()).toBase64());
}

// Parses a reply that is expected to be good. EXPECT is used because the ASSERT macros of
// GoogleTest return without a value and so can't stand in a function that returns one; callers
// check the item count themselves before indexing.
TRetDistDFeInt lido(const QByteArray &texto, std::int64_t limite = 10 * 1024 * 1024)
{
    TRetDistDFeInt ret("NFe", limite);
    ret.Leitor.Arquivo = texto.toStdString();
    EXPECT_TRUE(ret.LerXml());
    return ret;
}

// Returns the text of the exception, or a fixed phrase when nothing was raised, so that a
// comparison fails with a readable message. Exceptions of other types pass through and fail the
// test.
std::string mensagemDoLeitor(const QByteArray &texto, std::int64_t limite = 10 * 1024 * 1024)
{
    TRetDistDFeInt ret("NFe", limite);
    ret.Leitor.Arquivo = texto.toStdString();
    try {
        ret.LerXml();
    } catch (const EFisDFeException &e) {
        return e.what();
    }
    return "(nothing raised)";
}

// The CNPJ is set with its punctuation, while the tests look for 11222333000181, so the writer has
// to reduce it to digits. preencher runs after the common fields and before GerarXML, so a case
// can override what is set here.
std::string pedidoDist(const std::function<void(TDistDFeInt &)> &preencher)
{
    TDistDFeInt pedido("1.01", true, "chNFe", "consChNFe", "nfeDadosMsg",
                       "xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    pedido.CNPJCPF = "11.222.333/0001-81";
    preencher(pedido);
    pedido.GerarXML();
    return pedido.Gerador.ArquivoFormatoXML;
}

// Exactly one kind of query goes out even when several fields are filled. A single NSU wins over a
// key, and a key wins over the last NSU; with nothing filled the query is for a last NSU of zero.
// NSU values are padded to 15 digits: "123" becomes 000000000000123, and 3000000000, which exceeds
// a signed 32-bit integer, becomes 000003000000000.
TEST(TDistDFeInt, OneQueryIsWrittenInTheOrderNsuKeyLastNsu)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TDistDFeInt &)> preencher;
        const char *consulta;
    };
    const Caso casos[] = {
        {"last NSU", [](TDistDFeInt &p) { p.ultNSU = "123"; },
         "<distNSU><ultNSU>000000000000123</ultNSU></distNSU>"},
        {"first query", [](TDistDFeInt &) {},
         "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"},
        {"beyond 32 bits", [](TDistDFeInt &p) { p.ultNSU = "3000000000"; },
         "<distNSU><ultNSU>000003000000000</ultNSU></distNSU>"},
        {"NSU and key",
         [](TDistDFeInt &p) {
             p.NSU = "77";
             p.Chave = ChaveDoEvento;
         },
         "<consNSU><NSU>000000000000077</NSU></consNSU>"},
        {"key",
         [](TDistDFeInt &p) {
             p.Chave = ChaveDoEvento;
             p.ultNSU = "5";
         },
         "<consChNFe><chNFe>35190511222333000181550010000001231102938471</chNFe></consChNFe>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string xml = pedidoDist(c.preencher);
        // Joining the CNPJ and the query in one search string also proves that the query comes
        // directly after the CNPJ.
        EXPECT_NE(xml.find(std::string("<CNPJ>11222333000181</CNPJ>") + c.consulta),
                  std::string::npos)
            << xml;
        for (const char *outra : {"<distNSU>", "<consNSU>", "<consChNFe>"}) {
            // rfind with position 0 tests for a prefix, so the case's own kind of query is skipped
            // and the other two must be absent.
            if (std::string(c.consulta).rfind(outra, 0) != 0) {
                EXPECT_EQ(xml.find(outra), std::string::npos) << outra;
            }
        }
    }

    // A cUFAutor of zero leaves the element out, so CNPJ follows tpAmb directly. With 35 the
    // element stands between the two.
    const std::string semUF = pedidoDist([](TDistDFeInt &p) { p.cUFAutor = 0; });
    EXPECT_EQ(semUF.rfind("<nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                          "versao=\"1.01\"><tpAmb>2</tpAmb><CNPJ>",
                          0),
              0u)
        << semUF;
    const std::string comUF = pedidoDist([](TDistDFeInt &p) { p.cUFAutor = 35; });
    EXPECT_NE(comUF.find("<tpAmb>2</tpAmb><cUFAutor>35</cUFAutor><CNPJ>"), std::string::npos);
}

TEST(TRetDistDFeInt, TheItemsAreUnpackedAndReadInOrder)
{
    const TRetDistDFeInt ret = lido(retDist(138, "Documento localizado", doisItens()));
    EXPECT_EQ(ret.cStat, 138);
    EXPECT_EQ(ret.ultNSU, "000000000000202");
    EXPECT_EQ(ret.maxNSU, "000000000000310");
    // The count has to be an ASSERT: the references taken below would index past the end of a
    // shorter list.
    ASSERT_EQ(ret.docZip.size(), 2u);

    const TdocZipCollectionItem &resumo = ret.docZip[0];
    EXPECT_EQ(resumo.NSU, "000000000000201");
    EXPECT_EQ(resumo.schema, codes::TSchemaDFe::schresNFe);
    // The item keeps the unpacked text with an XML declaration put in front, not the compressed
    // form. The same text is expected in the saved file further down.
    EXPECT_EQ(resumo.XML, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + resNFe().toStdString());
    EXPECT_EQ(resumo.resDFe.chDFe, ChaveDoFornecedor);
    EXPECT_EQ(resumo.resDFe.xNome, "Distribuidora São João Ltda");
    EXPECT_EQ(resumo.resDFe.CNPJCPF, "22333444000190");
    EXPECT_EQ(resumo.resDFe.tpNF, codes::TnfeTipoNFe::tnSaida);
    EXPECT_EQ(resumo.resDFe.vNF, *document::Decimal4::parse("1234.56"));
    EXPECT_EQ(resumo.resDFe.nProt, "135220000000777");
    EXPECT_EQ(resumo.resDFe.cSitDFe, codes::TSituacaoDFe::snAutorizado);

    const TdocZipCollectionItem &evento = ret.docZip[1];
    EXPECT_EQ(evento.schema, codes::TSchemaDFe::schprocEventoNFe);
    EXPECT_EQ(evento.procEvento.Id, "ID210200" + ChaveDoEvento + "01");
    EXPECT_EQ(evento.procEvento.tpEvento, codes::TnfeTpEvento::teManifDestConfirmacao);
    EXPECT_EQ(evento.procEvento.nSeqEvento, 1);
    EXPECT_EQ(evento.procEvento.chDFe, ChaveDoEvento);
    EXPECT_EQ(evento.procEvento.detEvento.descEvento, "Confirmação da Operação");
    // RetinfEvento is filled from the retEvento half of the document, while the fields checked
    // above come from the evento half. Both halves have an infEvento element, so this shows that
    // they aren't mixed up.
    EXPECT_EQ(evento.procEvento.RetinfEvento.cStat, 135);
    EXPECT_EQ(evento.procEvento.RetinfEvento.nProt, "891220000000001");
    EXPECT_EQ(evento.procEvento.RetinfEvento.xEvento, "Confirmação da Operação");
}

TEST(TRetDistDFeInt, AZlibStreamAndTheFirstEntryOfAZipAreTakenToo)
{
    // A full note of layout 3.10 instead of a summary. It has no chNFe element, so the key can
    // only come from the Id of infNFe without its "NFe" prefix. The issuer has a CPF in place of a
    // CNPJ, the issue date has no time, and the status sits in the protocol.
    const QByteArray nfeProc
        = "<nfeProc versao=\"3.10\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe "
          "Id=\"NFe"
          + QByteArray::fromStdString(ChaveDoFornecedor)
          + "\" versao=\"3.10\"><ide>"
            "<dEmi>2014-03-02</dEmi><tpNF>1</tpNF></ide><emit><CPF>12345678909</CPF>"
            "<xNome>José Ferreira</xNome><IE>ISENTO</IE></emit><total><ICMSTot><vNF>99.90</vNF>"
            "</ICMSTot></total></infNFe></NFe><protNFe "
            "versao=\"3.10\"><infProt><digVal>abc=</digVal>"
            "<dhRecbto>2014-03-02T10:00:00</dhRecbto><nProt>135140000000001</nProt>"
            "<cStat>101</cStat></infProt></protNFe></nfeProc>";
    const TRetDistDFeInt ret = lido(
        retDist(138, "Documento localizado",
                docZip("1", "procNFe_v3.10", compactar(nfeProc, 15).toBase64())
                    + docZip("2", "resNFe_v1.01", zipDe(resNFe()).toBase64())));
    ASSERT_EQ(ret.docZip.size(), 2u);
    const TresDFe &nota = ret.docZip[0].resDFe;
    EXPECT_EQ(nota.chDFe, ChaveDoFornecedor);
    EXPECT_EQ(nota.CNPJCPF, "12345678909");
    EXPECT_EQ(nota.xNome, "José Ferreira");
    EXPECT_EQ(nota.dhEmi, document::DateTime::fromDate(2014, 3, 2));
    EXPECT_EQ(nota.vNF, *document::Decimal4::parse("99.90"));
    // The protocol's cStat of 101 becomes the cancelled status, although the document has no
    // cSitNFe element as the summary does.
    EXPECT_EQ(nota.cSitDFe, codes::TSituacaoDFe::snCancelado);
    EXPECT_EQ(ret.docZip[1].resDFe.xNome, "Distribuidora São João Ltda");
}

// Items are read in order, and the first bad one stops the reading with an exception. What was
// read before it stays in docZip, and the bad item itself is already counted there, hence a size
// of 2 with a complete first entry.
TEST(TRetDistDFeInt, ADamagedItemRaisesAndKeepsTheItemsBefore)
{
    const QByteArray bom = docZip("1", "resNFe_v1.01", compactar(resNFe()).toBase64());
    // Twenty megabytes of blanks pack into a few kilobytes.
    const QByteArray bomba = compactar(QByteArray(20 * 1024 * 1024, ' ')).toBase64();
    struct Caso
    {
        const char *nome;
        QByteArray item;
        const char *mensagem;
    };
    // Each case fails at a different stage: decoding Base64, recognising the compression, reaching
    // the end of the stream, staying within the size limit, and mapping the schema name. The
    // truncated case keeps 20 bytes, so the stream starts properly but never ends. The last
    // message shows the mapping: the part of "resXYZ_v1.00" before the underscore, with "sch" in
    // front.
    const Caso casos[] = {
        {"bad Base64", docZip("2", "resNFe_v1.01", "isto não é base64!!"), "Base64"},
        {"not compressed", docZip("2", "resNFe_v1.01", QByteArray("texto simples").toBase64()),
         "Falha ao descompactar"},
        {"truncated", docZip("2", "resNFe_v1.01", compactar(resNFe()).left(20).toBase64()),
         "Falha ao descompactar"},
        {"past the limit", docZip("2", "resNFe_v1.01", bomba), "maior que o limite"},
        {"unknown schema", docZip("2", "resXYZ_v1.00", compactar(resNFe()).toBase64()),
         "\"schresXYZ\" não é um valor TSchemaDFe válido."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray texto = retDist(138, "Documento localizado", bom + c.item);
        EXPECT_NE(mensagemDoLeitor(texto).find(c.mensagem), std::string::npos)
            << mensagemDoLeitor(texto);
        // The helper's reader is gone once it returns its message, so a second reader parses the
        // same text and remains available after the throw.
        TRetDistDFeInt ret;
        ret.Leitor.Arquivo = texto.toStdString();
        EXPECT_THROW(ret.LerXml(), EFisDFeException);
        EXPECT_EQ(ret.docZip.size(), 2u);
        EXPECT_EQ(ret.docZip[0].resDFe.chDFe, ChaveDoFornecedor);
    }
    // The same good item fails once the limit is 100 bytes, since its unpacked text is longer. The
    // limit therefore follows the constructor argument and isn't a fixed constant.
    EXPECT_NE(mensagemDoLeitor(retDist(138, "x", bom), 100).find("maior que o limite"),
              std::string::npos)
        << "the limit is the reader's";

    // A different root element makes LerXml return false; it doesn't raise as a damaged item does.
    TRetDistDFeInt semRaiz;
    semRaiz.Leitor.Arquivo = "<retConsStatServ/>";
    EXPECT_FALSE(semRaiz.LerXml());
}

// Names are built from digits plus a suffix for the schema. An event summary gives type, key and
// two-digit sequence, so sequence 1 becomes 01. For a full event the digits come from its Id,
// which the sender chose: "../../etc/ID1102" is reduced to 1102, so no path separators reach the
// file name. Without digits the name is empty.
TEST(TDistribuicaoDFe, FileNamesAreTheDigitsOfTheirKind)
{
    TdocZipCollectionItem resumoEvento;
    resumoEvento.schema = codes::TSchemaDFe::schresEvento;
    resumoEvento.resEvento.tpEvento = codes::TnfeTpEvento::teCancelamento;
    resumoEvento.resEvento.chDFe = ChaveDoEvento;
    resumoEvento.resEvento.nSeqEvento = 1;
    EXPECT_EQ(TDistribuicaoDFe::NomeDoDocumento(resumoEvento).toStdString(),
              "110111" + ChaveDoEvento + "01-resEventoNFe.xml");

    TdocZipCollectionItem hostil;
    hostil.schema = codes::TSchemaDFe::schprocEventoNFe;
    hostil.procEvento.Id = "../../etc/ID1102";
    EXPECT_EQ(TDistribuicaoDFe::NomeDoDocumento(hostil), QStringLiteral("1102-procEventoNFe.xml"));
    hostil.procEvento.Id = "../..";
    EXPECT_TRUE(TDistribuicaoDFe::NomeDoDocumento(hostil).isEmpty());

    TdocZipCollectionItem nota;
    nota.schema = codes::TSchemaDFe::schprocNFe;
    nota.resDFe.chDFe = ChaveDoFornecedor;
    EXPECT_EQ(TDistribuicaoDFe::NomeDoDocumento(nota).toStdString(),
              ChaveDoFornecedor + "-nfe.xml");
    // The key is still set here, so the empty name results from the schema alone.
    nota.schema = codes::TSchemaDFe::schprocCTe;
    EXPECT_TRUE(TDistribuicaoDFe::NomeDoDocumento(nota).isEmpty());
}

QByteArray envelopeDist(const QByteArray &corpo)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<nfeDistDFeInteresseResponse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
           "NFeDistribuicaoDFe\"><nfeDistDFeInteresseResult>"
           + corpo
           + "</nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse></soap:Body>"
             "</soap:Envelope>";
}

class Distribuicao : public StandinTest
{
protected:
    // Gives the service object of the current fis by reference, so what the tests read from it is
    // the state left by the last call.
    TDistribuicaoDFe &servico() { return fis->WebServices().DistribuicaoDFe(); }
};

// Makes the same call twice against the same reply. The first time the summary is saved and the
// event is merely named; after SalvarEvento is switched on, the second call also writes the event.
TEST_F(Distribuicao, DocumentsFoundAreNamedAndSavedEventsOnlyWhenAsked)
{
    standin->answer(
        CaminhoDistribuicao,
        Reply::with(200, envelopeDist(retDist(138, "Documento localizado", doisItens()))));
    ASSERT_TRUE(fis->DistribuicaoDFePorUltNSU(35, QStringLiteral("11222333000181"),
                                              QStringLiteral("3000000000")));

    ASSERT_EQ(standin->requests().size(), 1);
    const auto pedido = standin->requests().front();
    EXPECT_EQ(pedido.header("SOAPAction"), "\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                           "NFeDistribuicaoDFe/nfeDistDFeInteresse\"");
    EXPECT_EQ(pedido.body.indexOf("Header>"), -1) << pedido.body.toStdString();
    EXPECT_NE(pedido.body.indexOf("<nfeDistDFeInteresse xmlns=\"http://www.portalfiscal.inf.br/"
                                  "nfe/wsdl/NFeDistribuicaoDFe\"><nfeDadosMsg><distDFeInt "),
              -1)
        << pedido.body.toStdString();
    EXPECT_NE(pedido.body.indexOf("versao=\"1.01\""), -1);
    EXPECT_NE(pedido.body.indexOf("<cUFAutor>35</cUFAutor>"), -1);
    EXPECT_NE(pedido.body.indexOf("<ultNSU>000003000000000</ultNSU>"), -1);

    const QString digitosEvento = QString::fromStdString("210200" + ChaveDoEvento + "01");
    // ListaArqs names both documents even though the event hasn't been written, so an entry in it
    // is no proof that a file exists.
    EXPECT_EQ(servico().ListaArqs,
              QStringList({QString::fromStdString(ChaveDoFornecedor) + "-resNFe.xml",
                           digitosEvento + "-procEventoNFe.xml"}));
    const TRetDistDFeInt &ret = servico().retDistDFeInt();
    ASSERT_EQ(ret.docZip.size(), 2u);
    EXPECT_EQ(ret.docZip[0].resDFe.xNome, "Distribuidora São João Ltda");
    const QString resumo = QString::fromStdString(ret.docZip[0].NomeArq);
    // A copy of the path, taken now because the second call below reads a new reply into the
    // service; the copy is then used to look for the file.
    const QString evento = QString::fromStdString(ret.docZip[1].NomeArq);
    EXPECT_EQ(readFile(resumo), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + resNFe());
    EXPECT_FALSE(evento.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(evento)) << "events are saved only with SalvarEvento";

    fis->Configuracoes().Arquivos().SalvarEvento = true;
    ASSERT_TRUE(fis->DistribuicaoDFePorUltNSU(35, QStringLiteral("11222333000181"),
                                              QStringLiteral("3000000000")));
    EXPECT_TRUE(QFileInfo::exists(evento)) << evento.toStdString();
    EXPECT_EQ(QFileInfo(evento).fileName(), digitosEvento + "-procEventoNFe.xml");
}

TEST_F(Distribuicao, NothingNewIsASuccessAndARefusalRaisesTheReason)
{
    // Two one-time answers for the same path, used in the order they are queued: the NSU query
    // gets 137 and the key query gets 656.
    standin->answerOnce(
        CaminhoDistribuicao,
        Reply::with(200, envelopeDist(retDist(137, "Nenhum documento localizado", {}))));
    standin->answerOnce(
        CaminhoDistribuicao,
        Reply::with(200, envelopeDist(retDist(656, "Rejei&#231;&#227;o: Consumo Indevido", {}))));
    EXPECT_TRUE(
        fis->DistribuicaoDFePorNSU(0, QStringLiteral("11222333000181"), QStringLiteral("202")));
    EXPECT_TRUE(servico().ListaArqs.isEmpty());
    EXPECT_EQ(servico().retDistDFeInt().ultNSU, "000000000000202");
    EXPECT_EQ(servico().Msg, QStringLiteral("Nenhum documento localizado"));
    EXPECT_EQ(standin->requests().front().body.indexOf("cUFAutor"), -1);

    try {
        fis->DistribuicaoDFePorChaveNFe(35, QStringLiteral("11222333000181"),
                                        QString::fromStdString(ChaveDoFornecedor));
        ADD_FAILURE() << "a refusal must raise";
    } catch (const EFisDFeException &e) {
        // The reply spells the accented letters as &#231; and &#227;, so this also checks that the
        // reason is decoded before it is raised, with no prefix added.
        EXPECT_STREQ(e.what(), "Rejeição: Consumo Indevido");
    }
    EXPECT_NE(standin->requests().back().body.indexOf(
                  "<consChNFe><chNFe>" + QByteArray::fromStdString(ChaveDoFornecedor)),
              -1);
    // The status has to return to idle when the call ends with an exception too; otherwise fis
    // would still look busy.
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);
}

// A reply that arrives but can't be unpacked raises with the service's name in front, unlike a
// refusal, whose text is the authority's reason alone.
TEST_F(Distribuicao, ADamagedItemFailsTheCallWithTheService)
{
    standin->answer(CaminhoDistribuicao,
                    Reply::with(200, envelopeDist(retDist(138, "Documento localizado",
                                                          docZip("1", "resNFe_v1.01", "@@@")))));
    try {
        fis->DistribuicaoDFePorUltNSU(35, QStringLiteral("11222333000181"), QStringLiteral("0"));
        ADD_FAILURE() << "a damaged item must raise";
    } catch (const EFisDFeException &e) {
        EXPECT_EQ(std::string(e.what()).rfind("WebService Distribuição de DFe:", 0), 0u)
            << e.what();
    }
}

} // namespace
} // namespace kd::nfe::services::test
