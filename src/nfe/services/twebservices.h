#pragma once

#include <memory>

// The component's long-lived service objects, one per service; callers read their reply
// fields after a call. Lot authorisation, queries, events, voiding and distribution add
// their objects here.
namespace kd::nfe::services {

class TFisNFe;
class TNFeStatusServico;

class TWebServices
{
public:
    explicit TWebServices(TFisNFe &owner);
    ~TWebServices();
    TWebServices(const TWebServices &) = delete;
    TWebServices &operator=(const TWebServices &) = delete;

    TFisNFe &FisNFe() const { return m_owner; }
    TNFeStatusServico &StatusServico() const { return *m_statusServico; }

private:
    TFisNFe &m_owner;
    std::unique_ptr<TNFeStatusServico> m_statusServico;
};

} // namespace kd::nfe::services
