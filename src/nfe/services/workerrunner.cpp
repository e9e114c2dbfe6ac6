/*
 * Runs an operation on its own thread while the caller waits in a local event loop. The worker
 * starts blocked, because the component has to accept its thread id before any work is done.
 * Results, errors and status calls travel back through locals of run, which outlive the worker
 * because it is joined before run ends.
 */
#include "nfe/services/workerrunner.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/services/tfisnfe.h"

#include <QEventLoop>
#include <QObject>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace kd::nfe::services {

WorkerRunner::WorkerRunner(TFisNFe &fisNFe)
    : m_fisNFe(fisNFe)
{
}

bool WorkerRunner::run(const std::function<bool()> &operacao)
{
    QObject contexto; // lives on the calling thread: queued calls run there
    QEventLoop loop;
    std::mutex mutex;
    std::condition_variable sinal;
    enum class Partida { esperando, vai, desiste } partida = Partida::esperando;
    bool resultado = false;
    std::exception_ptr erro;

    std::thread worker([&] {
        {
            std::unique_lock lock(mutex);
            sinal.wait(lock, [&] { return partida != Partida::esperando; });
            if (partida == Partida::desiste)
                return;
        }
        try {
            resultado = operacao();
        } catch (...) {
            erro = std::current_exception();
        }
        // The component is released before the loop is told to quit, so it can take another
        // operation once run returns.
        m_fisNFe.encerrarOperacao();
        // Queued, so a worker that finishes before loop.exec() starts still ends the loop; a
        // direct quit at that moment would be lost.
        QMetaObject::invokeMethod(
            &contexto, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    auto partir = [&](Partida p) {
        {
            std::lock_guard lock(mutex);
            partida = p;
        }
        sinal.notify_one();
    };
    if (!m_fisNFe.iniciarOperacao(worker.get_id())) {
        // The worker must be woken and joined before the throw, since destroying a joinable
        // std::thread terminates the program.
        partir(Partida::desiste);
        worker.join();
        throw EFisDFeException(
            "O componente já está executando outra operação. Aguarde o seu término.");
    }
    // The hook is exchanged while the worker still waits, so the operation never sees it change.
    const auto original = m_fisNFe.OnStatusChange;
    if (original)
        m_fisNFe.OnStatusChange = [&contexto, original](TFisNFe &sender) {
            TFisNFe *origem = &sender;
            QMetaObject::invokeMethod(
                &contexto, [original, origem] { original(*origem); }, Qt::QueuedConnection);
        };
    partir(Partida::vai);
    loop.exec();
    // After the join, resultado and erro can be read without the lock.
    worker.join();
    m_fisNFe.OnStatusChange = original;
    if (erro)
        std::rethrow_exception(erro);
    return resultado;
}

} // namespace kd::nfe::services
