/*
 * Measures signing, signature checking and schema validation through TDFeSSL, and signing with the
 * key held on a SoftHSM2 token. The function setup() builds one shared Setup on first use, with a
 * certificate, a twenty-item note and a BareRsa on the same key; the sign and verify benchmarks
 * time the bare operation beside each note and report the ratio. BM_SignOnToken takes only the
 * note's text from there and signs through its own TokenSetup. Both setups call makeCertificate,
 * and the later call replaces the files of the earlier one in the shared folder.
 */
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <memory>

#include "nfe/services/ssl/backends.h"
#include "nfe/services/ssl/tdfessl.h"

#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <ctime>

using namespace kd::nfe::ssl;

namespace {

constexpr int kDocuments = 1'000;

// The bench's own folder in the temp folder, gone with the bench.
const QString &benchFolder()
{
    // The folder is made on the first call, and as both are static the returned reference stays
    // valid until the program ends.
    static const QTemporaryDir folder;
    static const QString path = folder.path();
    return path;
}

// A throw-away company certificate made with the openssl command in the bench's folder; its
// key stays there as k.pem.
QString makeCertificate()
{
    const QString &dir = benchFolder();
    const QString pfx = dir + QStringLiteral("/empresa.pfx");
    QProcess p;
    // The bare names k.pem and c.pem in both commands resolve against this folder.
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             QStringLiteral("k.pem"), QStringLiteral("-out"), QStringLiteral("c.pem"),
             QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
             QStringLiteral("/CN=EMPRESA TESTE LTDA:11222333000181")});
    // The second command reads the k.pem and c.pem that the first writes, and one QProcess cannot
    // start again while it is still running.
    p.waitForFinished();
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
             QStringLiteral("k.pem"), QStringLiteral("-in"), QStringLiteral("c.pem"),
             QStringLiteral("-out"), pfx, QStringLiteral("-passout"),
             QStringLiteral("pass:bench")});
    p.waitForFinished();
    return pfx;
}

// The thread's own processor time: a busy machine slows the note and the bare operation
// alike.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The nanoseconds hold only the part below a second: 2 s and 500000000 ns give 2.5.
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The bare RSA-2048 operations with the certificate's own key (PKCS#1 v1.5 over a SHA-1
// digest, as the notes are signed): what one note's signature and check are measured against.
struct BareRsa
{
    // This and both contexts stay null when the PEM file cannot be read. The benchmarks test key
    // before they call sign or verify, and the OpenSSL free functions in the destructor accept
    // null.
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *signing = nullptr;
    EVP_PKEY_CTX *verifying = nullptr;
    unsigned char digest[20] = {};
    // An RSA signature is as long as the key's modulus, 256 bytes for 2048 bits, so this holds one
    // with room to spare.
    unsigned char signature[512] = {};
    size_t signatureSize = 0;

    explicit BareRsa(const QString &pemFile)
    {
        FILE *f = std::fopen(pemFile.toLocal8Bit().constData(), "r");
        key = f ? PEM_read_PrivateKey(f, nullptr, nullptr, nullptr) : nullptr;
        if (f)
            std::fclose(f);
        if (!key)
            return;
        // Hashed once here, so that sign and verify cost the RSA operation alone.
        EVP_Digest("bare", 4, digest, nullptr, EVP_sha1(), nullptr);
        signing = EVP_PKEY_CTX_new(key, nullptr);
        verifying = EVP_PKEY_CTX_new(key, nullptr);
        // A context must be given its operation before it accepts a digest type, hence init first
        // in each pair. The padding is left at OpenSSL's default for RSA keys, PKCS#1 v1.5.
        EVP_PKEY_sign_init(signing);
        EVP_PKEY_CTX_set_signature_md(signing, EVP_sha1());
        EVP_PKEY_verify_init(verifying);
        EVP_PKEY_CTX_set_signature_md(verifying, EVP_sha1());
        // Leaves a signature in the buffer for verify, since BM_Verify does not call sign itself.
        sign();
    }
    ~BareRsa()
    {
        EVP_PKEY_CTX_free(signing);
        EVP_PKEY_CTX_free(verifying);
        EVP_PKEY_free(key);
    }
    bool sign()
    {
        // EVP_PKEY_sign reads this as the room in the buffer and overwrites it with the length
        // written, 256 for this key, so it is set again before each call.
        signatureSize = sizeof signature;
        return EVP_PKEY_sign(signing, signature, &signatureSize, digest, sizeof digest) == 1;
    }
    bool verify()
    {
        return EVP_PKEY_verify(verifying, signature, signatureSize, digest, sizeof digest) == 1;
    }
};

struct Setup
{
    TDFeSSL ssl;
    QByteArray xml;
    std::unique_ptr<BareRsa> bare;
    Setup()
    {
        ssl.setSSLCryptLib(cryWinCrypt);
        ssl.setSSLXmlSignLib(xsLibXml2);
        ssl.setArquivoPFX(makeCertificate());
        // Must match the pass:bench that makeCertificate gives the pfx.
        ssl.setSenha("bench");
        // Can only come after makeCertificate, which leaves k.pem in the folder as a by-product.
        bare = std::make_unique<BareRsa>(benchFolder() + QStringLiteral("/k.pem"));
        QByteArray itens;
        for (int i = 1; i <= 20; ++i)
            itens += "<det nItem=\"" + QByteArray::number(i) + "\"><prod><cProd>PRD-"
                     + QByteArray::number(i)
                     + "</cProd><xProd>Parafuso sextavado &amp; porca</xProd><qCom>12.5000</qCom>"
                       "<vProd>33.44</vProd></prod></det>";
        // The signature refers to infNFe by its Id, so the attribute has to be present. The note
        // is one run of text with no white space between elements.
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe "
              "xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
              "<infNFe versao=\"4.00\" Id=\"NFe35240111222333000181550010000000011000000010\">"
              "<ide><cUF>35</cUF><natOp>VENDA</natOp></ide>"
              + itens + "</infNFe></NFe>";
    }
};

Setup &setup()
{
    // The first caller pays for the key pair and the certificate, ahead of its timed loop; later
    // callers get the same object.
    static Setup s;
    return s;
}

// Each note's signature, and beside it the bare RSA signature with the same key: the
// counter sign_ratio is what a note costs in bare signatures. The note is in the plain form
// notes take, which the signer reads and writes straight in its text (libxml2 reads any
// other document).
void BM_Sign(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.bare->key) {
        state.SkipWithError("the certificate's key could not be read");
        return;
    }
    double notes = 0;
    double bares = 0;
    for (auto _ : state) {
        for (int i = 0; i < kDocuments; ++i) {
            const double t0 = threadSeconds();
            benchmark::DoNotOptimize(
                s.ssl.Assinar(s.xml, QStringLiteral("NFe"), QStringLiteral("infNFe")));
            // This reading ends the note and starts the bare signature. As the two alternate, a
            // change in the processor's speed falls on both sums alike.
            const double t1 = threadSeconds();
            benchmark::DoNotOptimize(s.bare->sign());
            const double t2 = threadSeconds();
            notes += t1 - t0;
            bares += t2 - t1;
        }
    }
    // The bare signatures run inside the same timed loop, so docs/s includes their time too;
    // sign_ratio is the figure that keeps the two apart.
    state.counters["docs/s"] = benchmark::Counter(double(kDocuments) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    // 1 when the plain reader signed the notes, 0 when libxml2's path did.
    state.counters["plain_reader"] = ultimoLeitorAssinatura() == LeitorAssinatura::Simples;
    // Both sums cover the same number of operations, so they divide directly: 1.2 s of notes over
    // 1.0 s of bare signatures gives 1.2, a fifth on top of the RSA work.
    state.counters["sign_ratio"] = notes / bares;
    // Seconds to microseconds for one signature: 0.8 s over 1,000 documents gives 800.
    state.counters["bare_sign_us"] = bares * 1e6
                                     / (double(kDocuments) * double(state.iterations()));
}

// Each check also reloads the company's certificate for the next signing, as in use; beside
// it the bare RSA check with the same key (verify_ratio).
void BM_Verify(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.bare->key) {
        state.SkipWithError("the certificate's key could not be read");
        return;
    }
    // Signed once, outside the timing; each check then reads this same text.
    const QByteArray signed_ = s.ssl.Assinar(s.xml, QStringLiteral("NFe"),
                                             QStringLiteral("infNFe"));
    QString msg;
    double notes = 0;
    double bares = 0;
    bool all = true;
    for (auto _ : state) {
        for (int i = 0; i < kDocuments; ++i) {
            const double t0 = threadSeconds();
            // The &= still makes the call after an earlier failure, where && would skip it, so
            // both sums keep covering the same number of checks. One failure leaves all false for
            // good.
            all &= s.ssl.VerificarAssinatura(signed_, msg, QStringLiteral("infNFe"));
            const double t1 = threadSeconds();
            all &= s.bare->verify();
            const double t2 = threadSeconds();
            notes += t1 - t0;
            bares += t2 - t1;
        }
    }
    if (!all)
        state.SkipWithError("a signature did not verify");
    state.counters["docs/s"] = benchmark::Counter(double(kDocuments) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["plain_reader"] = ultimoLeitorAssinatura() == LeitorAssinatura::Simples;
    state.counters["verify_ratio"] = notes / bares;
    state.counters["bare_verify_us"] = bares * 1e6
                                       / (double(kDocuments) * double(state.iterations()));
}

// Validates a short status request, not the note from setup(), so its docs/s does not compare with
// the signing rates.
void BM_Validate(benchmark::State &state)
{
    Setup &s = setup();
    const QByteArray xml
        = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
          "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
    // build/bin/bench_nfe_ssl sits two levels under the tree that ships runtime/.
    const QString tree = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()
                         + QStringLiteral("/../../..");
    // Here cleanPath works on the text alone and counts the program's name as a level:
    // /t/build/bin/bench_nfe_ssl/../../.. becomes /t. Left as it was, the path would step through
    // a file as if it were a folder and fail to open.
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
    // Stays false if the configuration file cannot be written; otherwise it ends true only when
    // each command succeeds and exactly one certificate is found.
    bool ok = false;
    TokenSetup()
    {
        const QString &dir = benchFolder();
        QDir(dir + QStringLiteral("/tokens")).removeRecursively();
        QDir().mkpath(dir + QStringLiteral("/tokens"));
        QFile conf(dir + QStringLiteral("/softhsm2.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return;
        conf.write("directories.tokendir = " + dir.toLocal8Bit() + "/tokens\nlog.level = ERROR\n");
        conf.close();
        // SoftHSM2 finds its configuration through this variable. It has to be set before the
        // module is loaded here and before the tools start, as they inherit the environment.
        qputenv("SOFTHSM2_CONF", conf.fileName().toLocal8Bit());
        QString modulo;
        // With no break, the later path wins when both exist. When neither does, modulo stays
        // empty and no command below is run.
        for (const char *path : {"/usr/lib/softhsm/libsofthsm2.so",
                                 "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so"})
            if (QFileInfo::exists(QLatin1String(path)))
                modulo = QLatin1String(path);
        QString pin;
        for (int i = 0; i < 8; ++i)
            pin += QChar(u'0' + QRandomGenerator::system()->bounded(10));
        const QString pfx = makeCertificate();
        // False when the program cannot be started, takes longer than 60 s or ends with a code
        // other than 0.
        auto run = [&dir](const QString &program, const QStringList &arguments) {
            QProcess p;
            p.setWorkingDirectory(dir);
            p.start(program, arguments);
            return p.waitForFinished(60000) && p.exitCode() == 0;
        };
        // Shared by both writes below, so the key and the certificate get the same id, 01, which
        // is what pairs them on the token.
        const QStringList login{QStringLiteral("--module"), modulo, QStringLiteral("--login"),
                                QStringLiteral("--pin"),    pin,    QStringLiteral("--id"),
                                QStringLiteral("01")};
        // The && chain keeps the order and stops at the first failure: the token must exist before
        // objects can be written to it, and the PIN set here is the one that login uses.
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
        // The size is tested before at(0) is read below, and a count of one leaves no doubt about
        // which certificate is meant.
        ok = ok && ssl.ListaCertificados.size() == 1;
        if (ok)
            ssl.setNumeroSerie(ssl.ListaCertificados.at(0).NumeroSerie);
        // For a key on a token the password is the PIN, not that of a pfx file.
        ssl.setSenha(pin.toUtf8());
    }
};

void BM_SignOnToken(benchmark::State &state)
{
    // Fewer documents than in the other benchmarks; the counter below uses the same constant, so
    // docs/s is still a rate per document.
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

// The token benchmark comes last because its setup replaces and then deletes the empresa.pfx that
// the signer in setup() was pointed at.
BENCHMARK(BM_Sign)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SignOnToken)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
