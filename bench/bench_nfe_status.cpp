#include <benchmark/benchmark.h>

#include "companycertificates.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfestatusservico.h"
#include "nfe/services/twebservices.h"
#include "taxauthoritystandin.h"

#include <QDir>
#include <QFile>

using namespace kd::nfe;
using namespace kd::nfe::services;

namespace {

constexpr int kCalls = 1'000;

const QByteArray resposta
    = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeResultMsg "
      "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><retConsStatServ "
      "versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><verAplic>SP"
      "</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>"
      "2026-12-17T10:20:30-03:00</dhRecbto><tMed>1</tMed></retConsStatServ></nfeResultMsg>"
      "</soap12:Body></soap12:Envelope>";

// The component of a shop against the loopback stand-in; no files saved.
struct Bancada
{
    const ssl::test::CompanyCertificates &cc = ssl::test::CompanyCertificates::get();
    kd::nfe::test::TaxAuthorityStandin standin{cc.servidorPem, cc.servidorKey, cc.caPem};
    TFisNFe fis;

    Bancada()
    {
        standin.answer("/ws/NFeStatusServico4.asmx",
                       kd::nfe::test::StandinReply::with(200, resposta));
        const QString pasta = QDir::temp().filePath(QStringLiteral("bench_nfe_status"));
        QDir().mkpath(pasta + QStringLiteral("/schemas"));
        // Leaves an empty file of that name: WriteOnly creates or truncates it, and the temporary
        // QFile closes it at the end of the statement.
        QFile(pasta + QStringLiteral("/schemas/consStatServ_v4.00.xsd"))
            .open(QIODevice::WriteOnly);
        QFile tabela(pasta + QStringLiteral("/servicos.ini"));
        tabela.open(QIODevice::WriteOnly);
        tabela.write("[NFe_SP_H]\nNfeStatusServico_4.00="
                     + standin.url(QStringLiteral("/ws/NFeStatusServico4.asmx")).toUtf8() + "\n");
        // Flushes the table to disk before its name is passed to the component.
        tabela.close();
        TConfiguracoesNFe &cfg = fis.Configuracoes();
        cfg.Geral().setSSLLib(TSSLLib::libOpenSSL);
        cfg.Geral().Salvar = false;
        cfg.Certificados().setArquivoPFX(cc.empresa.pfx);
        cfg.Certificados().setSenha(cc.empresa.password.toUtf8());
        cfg.WebServices().setUF(QStringLiteral("SP"));
        cfg.WebServices().setArquivoCA(cc.caPem);
        cfg.Arquivos().setPathSchemas(pasta + QStringLiteral("/schemas"));
        cfg.Arquivos().setIniServicos(tabela.fileName());
    }
};

void BM_StatusCalls(benchmark::State &state)
{
    // Built on the first call, before the timed loop starts, and kept until the program ends.
    static Bancada bancada;
    TNFeStatusServico &status = bancada.fis.WebServices().StatusServico();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(status.Executar());
    // Taken over this thread's CPU time, as no UseRealTime is set: 1,000 calls costing 0.5 s of it
    // show as 2,000.
    state.counters["calls/s"] = benchmark::Counter(double(kCalls) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_StatusCalls)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
