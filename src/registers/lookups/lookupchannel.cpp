#include "registers/lookups/lookupchannel.h"

#include "frame/datamodule.h"

namespace kd::lookups {

ui::LookupChannel channelOf(frame::Tfrmmodulo &modulo)
{
    ui::LookupChannel channel;
    channel.locSql = &modulo.loc_sql;
    channel.results = {&modulo.loc_retorno1, &modulo.loc_retorno2, &modulo.loc_retorno3,
                       &modulo.loc_retorno4, &modulo.loc_retorno5, &modulo.loc_retorno6,
                       &modulo.loc_retorno7, &modulo.loc_retorno8, &modulo.loc_retorno9,
                       &modulo.loc_retorno10};
    return channel;
}

} // namespace kd::lookups
