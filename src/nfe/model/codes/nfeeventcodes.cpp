/*
 * Reads NF-e event codes through the header's table and registers that reader for "NFe".
 */
#include "nfe/model/codes/nfeeventcodes.h"

namespace kd::nfe::codes {

TnfeTpEvento StrToTpEvento(bool &ok, std::string_view s)
{
    return StrToEnumerado(ok, s, NFeTpEventoTable);
}

void registerNFeEventCodes()
{
    RegistrarStrToTpEventoDFe(&StrToTpEvento, "NFe");
}

} // namespace kd::nfe::codes
