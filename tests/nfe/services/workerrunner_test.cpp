#include "standinfixture.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/services/workerrunner.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

using namespace kd::nfe;
using namespace kd::nfe::services;
using namespace kd::nfe::services::test;

namespace {

// Reuses an application that already exists, as Qt allows just one per process. QApplication keeps
// references to argc and argv, so these are static and live as long as it does.
QApplication &aplicacao()
{
    static int argc = 1;
    static char nome[] = "test_nfe_services";
    static char *argv[] = {nome, nullptr};
    static QApplication *app = QApplication::instance()
                                   ? qobject_cast<QApplication *>(QApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

using WorkerRunnerCall = StandinTest;

TEST_F(WorkerRunnerCall, TheWindowKeepsItsEventLoopWhileTheStatusCallRuns)
{
    aplicacao();
    QWidget janela;
    janela.show();
    // The answer is held until the refusals below are done: however slow the machine, the
    // call is still running when they are tried.
    standin->answer("/ws/NFeStatusServico4.asmx",
                    kd::nfe::test::StandinReply::heldUntilReleased(
                        200, reply(QStringLiteral("status-107.xml"))));

    WorkerRunner runner(*fis);
    int disparos = 0;
    int recusas = 0;
    QTimer relogio(&janela);
    QObject::connect(&relogio, &QTimer::timeout, &janela, [&] {
        // The refusals are tried on the first tick only. The release has to follow them, and must
        // happen: without it the held answer would not come and run could not return normally.
        ++disparos;
        // A second operation while one runs is refused, from the runner and directly.
        if (disparos == 1) {
            try {
                runner.run([] { return true; });
            } catch (const EFisDFeException &) {
                ++recusas;
            }
            try {
                status().Executar();
            } catch (const EFisDFeException &) {
                ++recusas;
            }
            standin->release();
        }
    });
    relogio.start(20);

    std::vector<codes::TStatusFisNFe> estados;
    bool sempreNaJanela = true;
    // The handler fills `estados` without a lock, which relies on it running on the window's
    // thread; the flag turns false for good if one call does not.
    fis->OnStatusChange = [&](TFisNFe &sender) {
        estados.push_back(sender.Status());
        sempreNaJanela = sempreNaJanela && QThread::currentThread() == janela.thread();
    };

    EXPECT_TRUE(runner.run([this] { return status().Executar(); }));

    EXPECT_GT(disparos, 0);
    EXPECT_EQ(recusas, 2);
    EXPECT_TRUE(sempreNaJanela);
    // One change into the service status and one back to idle.
    EXPECT_EQ(estados.size(), 2u);
    EXPECT_EQ(status().cStat, 107);
    EXPECT_FALSE(fis->ocupado());
}

TEST_F(WorkerRunnerCall, TheOperationsExceptionArrivesOnTheCallingThread)
{
    aplicacao();
    standin->answer(
        "/ws/NFeStatusServico4.asmx",
        kd::nfe::test::StandinReply::with(500, reply(QStringLiteral("soap-fault.xml"))));
    WorkerRunner runner(*fis);
    EXPECT_THROW(runner.run([this] { return status().Executar(); }), EFisDFeException);
    // A failed operation must free the component too, or later calls would be refused as busy.
    EXPECT_FALSE(fis->ocupado());
    EXPECT_EQ(fis->Status(), codes::TStatusFisNFe::stIdle);
}

} // namespace
