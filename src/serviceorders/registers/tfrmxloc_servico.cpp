#include "serviceorders/registers/tfrmxloc_servico.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::serviceorders {

Tfrmxloc_servico::Tfrmxloc_servico(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_servico"));
}

ui::SearchSpec Tfrmxloc_servico::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("SERVIÇOS | Localizar");
    // Enabled where the services register can be opened over it.
    spec.registerCaption = QStringLiteral("F2 | Cadastrar");
    spec.table = QStringLiteral("c000011");
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("SERVICO")},
        {QStringLiteral("CÓDIGO"), QStringLiteral("CODIGO")},
    };
    spec.returns = {
        {QStringLiteral("CODIGO")}, {QStringLiteral("SERVICO")}, {QStringLiteral("VALOR")}};
    // A caller reading the value of a close without a choice must not take an older one.
    spec.escClears = 3;
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("CODIGO")},
        {QStringLiteral("SERVICO"), 50, QStringLiteral("SERVIÇO")},
        {QStringLiteral("VALOR"), 12, QStringLiteral("VALOR")},
    };
    return spec;
}

} // namespace kd::serviceorders
