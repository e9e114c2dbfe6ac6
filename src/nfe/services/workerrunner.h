#pragma once

#include <functional>

// Runs one operation of the NF-e component (a status call, a lot, an event) on a worker
// thread while the calling thread keeps its event loop, so the window stays alive during a
// long call. OnStatusChange reaches the calling thread by queued calls, all of them before
// run returns. A component that already runs an operation refuses another
// (kd::nfe::EFisDFeException); the operation's own exception is raised again on the calling
// thread.
namespace kd::nfe::services {

class TFisNFe;

class WorkerRunner
{
public:
    explicit WorkerRunner(TFisNFe &fisNFe);

    bool run(const std::function<bool()> &operacao);

private:
    TFisNFe &m_fisNFe;
};

} // namespace kd::nfe::services
