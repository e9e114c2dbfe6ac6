/*
 * Times the reading of one distribution answer that carries 50 compressed documents. Three
 * functions write the XML of a summary, an event and a whole note; each is compressed and
 * Base64-encoded once, and resposta() repeats the results in numbered docZip elements. The
 * benchmark builds that text before its loop and hands it to a new reader object in each
 * iteration, so the clock covers the parsing and not the building.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <string>

#include <zlib.h>

#include "nfe/model/xml/timezone.h"
#include "nfe/model/xml/tnfew.h"
#include "nfe/services/distmessages.h"
#include "nfebancada.h"

using namespace kd::nfe;

namespace {

QByteArray gzipDe(const std::string &dados)
{
    // Zeroed fields make zlib use its own allocator; they must be set before deflateInit2 reads
    // them.
    z_stream z{};
    // The window bits of 31 are 15 + 16: the largest window, 32 KB, plus the request for a gzip
    // header and trailer instead of the zlib ones.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can reach, so a single deflate call with
    // Z_FINISH has room to end the stream.
    QByteArray saida(int(deflateBound(&z, uLong(dados.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.data()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from its upper bound to the bytes really written; otherwise the zeros left
    // at the end would be encoded too.
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}

const std::string Chave = "35190511222333000181550010000001231102938471";

std::string resumo()
{
    return "<resNFe versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><chNFe>" + Chave
           + "</chNFe><CNPJ>22333444000190</CNPJ><xNome>Distribuidora São João Ltda</xNome>"
             "<IE>123456789110</IE><dhEmi>2022-05-19T08:00:00-03:00</dhEmi><tpNF>1</tpNF>"
             "<vNF>1234.56</vNF><digVal>q1w2e3r4t5y6u7i8o9p0a1s2d3f=</digVal><dhRecbto>"
             "2022-05-19T08:01:00-03:00</dhRecbto><nProt>135220000000777</nProt><cSitNFe>1"
             "</cSitNFe></resNFe>";
}

std::string evento()
{
    // The Id is put together from ID, the event type 210200, the 44-digit key and the sequence 01,
    // 54 characters in all. It has to agree with the tpEvento, chNFe and nSeqEvento written
    // further on.
    return "<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento "
           "versao=\"1.00\"><infEvento Id=\"ID210200"
           + Chave
           + "01\"><cOrgao>91</cOrgao><tpAmb>2"
             "</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>"
           + Chave
           + "</chNFe><dhEvento>"
             "2022-05-20T09:00:00-03:00</dhEvento><tpEvento>210200</tpEvento><nSeqEvento>1"
             "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
             "Confirmação da Operação</descEvento></detEvento></infEvento></evento><retEvento "
             "versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</"
             "cOrgao>"
             "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>"
           + Chave
           + "</chNFe>"
             "<tpEvento>210200</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>"
             "2022-05-20T09:00:05-03:00</dhRegEvento><nProt>891220000000001</nProt></infEvento>"
             "</retEvento></procEventoNFe>";
}

// A whole NF-e of 30 items with its protocol, as the recipient receives it.
std::string notaCompleta()
{
    // Fixes the offset at -03:00 before the XML is generated, so the text does not depend on the
    // time zone of the machine.
    xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
    xml::InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
    document::TNFe nfe = bancada::notaDeBancada(30);
    xml::TNFeW w(nfe);
    w.GerarXml();
    // Reads the text that GerarXml left in the generator, so it must follow that call; the
    // protocol is then joined on by hand.
    return "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           + w.Gerador.ArquivoFormatoXML
           + "<protNFe versao=\"4.00\"><infProt><digVal>abc=</digVal><dhRecbto>"
             "2022-05-19T08:01:00-03:00</dhRecbto><nProt>135220000000777</nProt><cStat>100"
             "</cStat></infProt></protNFe></nfeProc>";
}

// 30 summaries, 10 events and 10 whole notes, as one answer of the national service.
std::string resposta()
{
    const QByteArray r = gzipDe(resumo()).toBase64();
    const QByteArray e = gzipDe(evento()).toBase64();
    const QByteArray n = gzipDe(notaCompleta()).toBase64();
    std::string texto
        = "<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
          "<tpAmb>1</tpAmb><verAplic>1.4.0</verAplic><cStat>138</cStat><xMotivo>"
          "Documento localizado</xMotivo><dhResp>2022-05-20T10:00:00-03:00</dhResp>"
          "<ultNSU>000000000000050</ultNSU><maxNSU>000000000000050</maxNSU>"
          "<loteDistDFeInt>";
    // The remainder by 5 sets the mix: 1 is an event, 2 to 4 are summaries, 5 is a note, and so
    // on. That makes 10 events, 30 summaries and 10 notes, and the last NSU, 50, matches the
    // ultNSU above.
    for (int i = 1; i <= 50; ++i) {
        const char *schema = i % 5 == 0   ? "procNFe_v4.00"
                             : i % 5 == 1 ? "procEventoNFe_v1.00"
                                          : "resNFe_v1.01";
        // Repeats the conditions used for schema, and the two must stay in step or a document
        // would be announced as another kind. The reference avoids copying the encoded text.
        const QByteArray &conteudo = i % 5 == 0 ? n : i % 5 == 1 ? e : r;
        texto += "<docZip NSU=\"" + std::to_string(i) + "\" schema=\"" + schema + "\">"
                 + conteudo.toStdString() + "</docZip>";
    }
    return texto + "</loteDistDFeInt></retDistDFeInt>";
}

void BM_LerDistribuicao50Itens(benchmark::State &state)
{
    const std::string texto = resposta();
    for (auto _ : state) {
        // A new object in each iteration, so no documents are carried over from the reading
        // before.
        services::TRetDistDFeInt ret;
        ret.Leitor.Arquivo = texto;
        ret.LerXml();
        benchmark::DoNotOptimize(ret.docZip.size());
    }
    // The 50 is the number of docZip elements that resposta() writes; change both together or the
    // rate is wrong.
    state.counters["itens/s"] = benchmark::Counter(50.0 * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LerDistribuicao50Itens)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
