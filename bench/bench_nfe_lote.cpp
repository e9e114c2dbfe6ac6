#include <benchmark/benchmark.h>

#include "companycertificates.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/twebservices.h"
#include "nfebancada.h"
#include "taxauthoritystandin.h"

#include <QDir>
#include <QFile>

using namespace kd::nfe;
using namespace kd::nfe::services;

namespace {

constexpr int kNotasPorLote = 50;
constexpr int kItens = 3; // 50 notes of 10 items pass the 500 KB a lot may hold

// The body goes in as it stands, with no escaping, so corpo must already be well-formed XML
// without a declaration of its own.
QByteArray envelopeLote(const QByteArray &corpo)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeResultMsg "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"
           + corpo + "</nfeResultMsg></soap12:Body></soap12:Envelope>";
}

// A lot of 50 notes sent, polled and attached end to end against the loopback stand-in; the
// waits are not slept and no file is written.
struct BancadaLote
{
    // Declared ahead of standin, whose initialiser reads it: members are initialised in the order
    // of declaration.
    const ssl::test::CompanyCertificates &cc = ssl::test::CompanyCertificates::get();
    kd::nfe::test::TaxAuthorityStandin standin{cc.servidorPem, cc.servidorKey, cc.caPem};
    TFisNFe fis;

    BancadaLote()
    {
        const QString pasta = QDir::temp().filePath(QStringLiteral("bench_nfe_lote"));
        QDir().mkpath(pasta);
        QFile tabela(pasta + QStringLiteral("/servicos.ini"));
        tabela.open(QIODevice::WriteOnly);
        tabela.write("[NFe_SP_H]\nNfeAutorizacao_4.00="
                     + standin.url(QStringLiteral("/ws/NFeAutorizacao4.asmx")).toUtf8()
                     + "\nNfeRetAutorizacao_4.00="
                     + standin.url(QStringLiteral("/ws/NFeRetAutorizacao4.asmx")).toUtf8() + "\n");
        // Closing flushes the buffered lines to disk before the component is given the file's
        // name.
        tabela.close();
        TConfiguracoesNFe &cfg = fis.Configuracoes();
        cfg.Geral().setSSLLib(TSSLLib::libOpenSSL);
        cfg.Geral().setSSLCryptLib(ssl::cryWinCrypt);
        cfg.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
        cfg.Geral().Salvar = false;
        cfg.Arquivos().Salvar = false;
        cfg.WebServices().Salvar = false;
        cfg.Certificados().setArquivoPFX(cc.empresa.pfx);
        cfg.Certificados().setSenha(cc.empresa.password.toUtf8());
        cfg.WebServices().setUF(QStringLiteral("SP"));
        cfg.WebServices().Ambiente = codes::TnfeTipoAmbiente::taHomologacao;
        cfg.WebServices().setArquivoCA(cc.caPem);
        // A fixed offset keeps the machine's own time zone out of the notes.
        cfg.WebServices().TimeZoneConf.SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
        cfg.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        cfg.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        cfg.Arquivos().setIniServicos(tabela.fileName());
        fis.Aguardar = [](int) {};

        const document::TNFe modelo = bancada::notaDeBancada(kItens);
        for (int n = 0; n < kNotasPorLote; ++n) {
            notes::NotaFiscal &nota = fis.NotasFiscais().Add();
            nota.NFe() = modelo;
            // The number is part of the access key, so the copies, numbered 1 to 50, get different
            // keys; left equal, the protocols below could not tell them apart.
            nota.NFe().Ide.nNF = n + 1;
            nota.NFe().Ide.tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
        }
        // Signing has to come before the protocols are built, as the next loop reads each note's
        // DigestValue.
        fis.NotasFiscais().Assinar();

        // One protocol for each note. Counting from 10000 keeps the suffix at five digits, so
        // nProt has fifteen throughout: 135220000010000 for the first note, 135220000010049 for
        // the last.
        QByteArray protocolos;
        for (int n = 0; n < kNotasPorLote; ++n) {
            notes::NotaFiscal &nota = fis.NotasFiscais()[n];
            protocolos
                += "<protNFe versao=\"4.00\"><infProt Id=\"ID1352200000"
                   + QByteArray::number(10000 + n)
                   + "\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>"
                   + QByteArray::fromStdString(nota.NumID())
                   + "</chNFe><dhRecbto>2022-05-19T10:20:31-03:00</dhRecbto><nProt>1352200000"
                   + QByteArray::number(10000 + n) + "</nProt><digVal>"
                   + QByteArray::fromStdString(nota.NFe().signature.DigestValue)
                   + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                     "</infProt></protNFe>";
        }
        // The lot is accepted with a receipt, nRec, and the reply to the poll below repeats the
        // same number.
        standin.answer(
            "/ws/NFeAutorizacao4.asmx",
            kd::nfe::test::StandinReply::with(
                200,
                envelopeLote(
                    "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                    "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>103</cStat>"
                    "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                    "<infRec><nRec>351000000000001</nRec><tMed>1</tMed></infRec>"
                    "</retEnviNFe>")));
        // Status 104 reports the lot as processed, so the first poll already brings all fifty
        // protocols.
        standin.answer(
            "/ws/NFeRetAutorizacao4.asmx",
            kd::nfe::test::StandinReply::with(
                200,
                envelopeLote(
                    "<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                    "<tpAmb>2</tpAmb><verAplic>SP</verAplic><nRec>351000000000001</nRec>"
                    "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                    + protocolos + "</retConsReciNFe>")));
    }
};

void BM_LoteDe50Notas(benchmark::State &state)
{
    BancadaLote b;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.fis.Enviar(0, false));
    // With no UseRealTime, the rate is taken over this thread's CPU time, not the wall clock: 5
    // lots costing 2 s of it show as 2.5 lots and 125 notes a second.
    state.counters["lotes/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["notas/s"] = benchmark::Counter(
        double(kNotasPorLote) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// A fixed count also stops the library from calling the function again with growing counts, where
// each call would build and sign the fifty notes anew.
BENCHMARK(BM_LoteDe50Notas)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
