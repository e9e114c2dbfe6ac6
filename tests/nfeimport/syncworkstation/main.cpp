// A workstation synchronising with the distribution service on the test server: reads the
// database to reach, the company certificate (file, password), the authority's CA, the
// services table, the CNPJ and whether to stop; with "stop" it says "step" after the first
// answer was stored and waits for a line (to be killed, or let go). It ends saying "done" and
// the status text.
#include "../../sales/terminalprocess.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/codes/nfeeventcodes.h"
#include "nfe/services/tfisnfe.h"
#include "nfeimport/manifestation/tsincronizamanifestacao.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    kd::nfe::codes::registerNFeEventCodes();
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString pfx = in.readLine();
    const QString password = in.readLine();
    const QString ca = in.readLine();
    const QString services = in.readLine();
    const QString cnpj = in.readLine();
    const bool stop = in.readLine() == QLatin1String("stop");
    try {
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        kd::nfe::services::TFisNFe fis;
        auto &cfg = fis.Configuracoes();
        cfg.Geral().setSSLLib(kd::nfe::services::TSSLLib::libOpenSSL);
        cfg.Certificados().setArquivoPFX(pfx);
        cfg.Certificados().setSenha(password.toUtf8());
        cfg.WebServices().setUF(QStringLiteral("SP"));
        cfg.WebServices().Ambiente = kd::nfe::codes::TnfeTipoAmbiente::taHomologacao;
        cfg.WebServices().setArquivoCA(ca);
        cfg.Arquivos().Salvar = false;
        cfg.Arquivos().setIniServicos(services);
        cfg.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        fis.Aguardar = [](int) {};
        bool running = false;
        kd::nfeimport::manifestation::TSincronizaManifestacao sync(connection, fis, running, cnpj);
        QString status;
        sync.AtualizaFrmManifestacao = [&status](const QString &text, bool) { status = text; };
        bool stopped = false;
        sync.aposResposta = [&] {
            if (!stop || stopped)
                return;
            stopped = true;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        };
        sync.Sincroniza();
        std::printf("done %s\n", qPrintable(status));
        std::fflush(stdout);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
