#include "nfe/services/twebservices.h"

#include "nfe/services/tnfestatusservico.h"

namespace kd::nfe::services {

TWebServices::TWebServices(TFisNFe &owner)
    : m_owner(owner)
    , m_statusServico(std::make_unique<TNFeStatusServico>(owner))
{}

TWebServices::~TWebServices() = default;

} // namespace kd::nfe::services
