#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include "nfe/services/ssl/tdfessl.h"

using namespace kd::nfe::ssl;

namespace {

constexpr int kDocuments = 1'000;

// A throw-away company certificate made with the openssl command in the temp folder.
QString makeCertificate()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("bench_nfe_ssl"));
    QDir().mkpath(dir);
    const QString pfx = dir + QStringLiteral("/empresa.pfx");
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             QStringLiteral("k.pem"), QStringLiteral("-out"), QStringLiteral("c.pem"),
             QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
             QStringLiteral("/CN=EMPRESA TESTE LTDA:11222333000181")});
    p.waitForFinished();
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
             QStringLiteral("k.pem"), QStringLiteral("-in"), QStringLiteral("c.pem"),
             QStringLiteral("-out"), pfx, QStringLiteral("-passout"),
             QStringLiteral("pass:bench")});
    p.waitForFinished();
    return pfx;
}

struct Setup
{
    TDFeSSL ssl;
    QByteArray xml;
    Setup()
    {
        ssl.setSSLCryptLib(cryWinCrypt);
        ssl.setSSLXmlSignLib(xsLibXml2);
        ssl.setArquivoPFX(makeCertificate());
        ssl.setSenha("bench");
        QByteArray itens;
        for (int i = 1; i <= 20; ++i)
            itens += "<det nItem=\"" + QByteArray::number(i) + "\"><prod><cProd>PRD-"
                     + QByteArray::number(i)
                     + "</cProd><xProd>Parafuso sextavado &amp; porca</xProd><qCom>12.5000</qCom>"
                       "<vProd>33.44</vProd></prod></det>";
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe "
              "xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
              "<infNFe versao=\"4.00\" Id=\"NFe35240111222333000181550010000000011000000010\">"
              "<ide><cUF>35</cUF><natOp>VENDA</natOp></ide>"
              + itens + "</infNFe></NFe>";
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_Sign(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state)
        for (int i = 0; i < kDocuments; ++i)
            benchmark::DoNotOptimize(
                s.ssl.Assinar(s.xml, QStringLiteral("NFe"), QStringLiteral("infNFe")));
    state.counters["docs/s"] = benchmark::Counter(double(kDocuments) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// Each check also reloads the company's certificate for the next signing, as in use.
void BM_Verify(benchmark::State &state)
{
    Setup &s = setup();
    const QByteArray signed_ = s.ssl.Assinar(s.xml, QStringLiteral("NFe"),
                                             QStringLiteral("infNFe"));
    QString msg;
    for (auto _ : state)
        for (int i = 0; i < kDocuments; ++i)
            benchmark::DoNotOptimize(
                s.ssl.VerificarAssinatura(signed_, msg, QStringLiteral("infNFe")));
    state.counters["docs/s"] = benchmark::Counter(double(kDocuments) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void BM_Validate(benchmark::State &state)
{
    Setup &s = setup();
    const QByteArray xml
        = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
          "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
    // build/bin/bench_nfe_ssl sits two levels under the tree that ships runtime/.
    const QString tree = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()
                         + QStringLiteral("/../../..");
    const QString schema = QDir::cleanPath(
        tree + QStringLiteral("/runtime/Schemas/consStatServ_v4.00.xsd"));
    QString msg;
    for (auto _ : state)
        for (int i = 0; i < kDocuments; ++i)
            benchmark::DoNotOptimize(s.ssl.Validar(xml, schema, msg));
    state.counters["docs/s"] = benchmark::Counter(double(kDocuments) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// The same certificate and key on a SoftHSM2 token of its own, under a PIN drawn now.
struct TokenSetup
{
    TDFeSSL ssl;
    bool ok = false;
    TokenSetup()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("bench_nfe_ssl"));
        QDir(dir + QStringLiteral("/tokens")).removeRecursively();
        QDir().mkpath(dir + QStringLiteral("/tokens"));
        QFile conf(dir + QStringLiteral("/softhsm2.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return;
        conf.write("directories.tokendir = " + dir.toLocal8Bit() + "/tokens\nlog.level = ERROR\n");
        conf.close();
        qputenv("SOFTHSM2_CONF", conf.fileName().toLocal8Bit());
        QString modulo;
        for (const char *path : {"/usr/lib/softhsm/libsofthsm2.so",
                                 "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so"})
            if (QFileInfo::exists(QLatin1String(path)))
                modulo = QLatin1String(path);
        QString pin;
        for (int i = 0; i < 8; ++i)
            pin += QChar(u'0' + QRandomGenerator::system()->bounded(10));
        const QString pfx = makeCertificate();
        auto run = [&dir](const QString &program, const QStringList &arguments) {
            QProcess p;
            p.setWorkingDirectory(dir);
            p.start(program, arguments);
            return p.waitForFinished(60000) && p.exitCode() == 0;
        };
        const QStringList login{QStringLiteral("--module"), modulo, QStringLiteral("--login"),
                                QStringLiteral("--pin"),    pin,    QStringLiteral("--id"),
                                QStringLiteral("01")};
        ok = !modulo.isEmpty()
             && run(QStringLiteral("softhsm2-util"),
                    {QStringLiteral("--init-token"), QStringLiteral("--free"),
                     QStringLiteral("--label"), QStringLiteral("BENCH"), QStringLiteral("--pin"),
                     pin, QStringLiteral("--so-pin"), pin})
             && run(QStringLiteral("pkcs11-tool"),
                    login
                        + QStringList{QStringLiteral("--write-object"), QStringLiteral("k.pem"),
                                      QStringLiteral("--type"), QStringLiteral("privkey"),
                                      QStringLiteral("--usage-sign"),
                                      QStringLiteral("--sensitive")})
             && run(QStringLiteral("pkcs11-tool"),
                    login
                        + QStringList{QStringLiteral("--write-object"), QStringLiteral("c.pem"),
                                      QStringLiteral("--type"), QStringLiteral("cert")});
        QFile::remove(pfx);
        ssl.setSSLCryptLib(cryWinCrypt);
        ssl.setSSLXmlSignLib(xsLibXml2);
        ssl.ModuloPKCS11 = modulo;
        ssl.LerCertificadosStore();
        ok = ok && ssl.ListaCertificados.size() == 1;
        if (ok)
            ssl.setNumeroSerie(ssl.ListaCertificados.at(0).NumeroSerie);
        ssl.setSenha(pin.toUtf8());
    }
};

void BM_SignOnToken(benchmark::State &state)
{
    constexpr int kTokenDocuments = 100;
    static TokenSetup t;
    if (!t.ok) {
        state.SkipWithError("no SoftHSM2 token");
        return;
    }
    const QByteArray xml = setup().xml;
    for (auto _ : state)
        for (int i = 0; i < kTokenDocuments; ++i)
            benchmark::DoNotOptimize(
                t.ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")));
    state.counters["docs/s"] = benchmark::Counter(
        double(kTokenDocuments) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_Sign)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SignOnToken)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
