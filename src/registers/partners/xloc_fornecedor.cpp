#include "registers/partners/xloc_fornecedor.h"

#include "frame/datamodule.h"
#include "registers/lookups/lookupchannel.h"

namespace kd::partners {

ui::SearchSpec Tfrmxloc_fornecedor::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral("FORNECEDOR | Localizar");
    spec.table = QStringLiteral("c000009");
    // The look-up window binds the pattern as a long text, so a pattern with its "%" around a
    // whole code or document, longer than the column, is not refused as a truncation.
    const auto searched = [](const char *column) { return QString::fromLatin1(column); };
    spec.items = {{QStringLiteral("NOME"), searched("NOME")},
                  {QStringLiteral("CODIGO"), searched("CODIGO")},
                  {QStringLiteral("CPF/CNPJ"), searched("CNPJ")},
                  {QStringLiteral("FANTASIA"), searched("FANTASIA")}};
    spec.preselectedItem = 0;
    spec.preselectedReference = 1;
    spec.locSql = ui::LocSqlUse::Filter;
    spec.returns = {{QStringLiteral("CODIGO")}, {QStringLiteral("NOME")}};
    spec.escClears = 2;
    spec.closeClearsLocSql = false;
    spec.columns = {{QStringLiteral("CODIGO"), 7, QStringLiteral("CÓDIGO")},
                    {QStringLiteral("NOME"), 40, QStringLiteral("NOME/RAZÃO SOCIAL")},
                    {QStringLiteral("FANTASIA"), 31, QStringLiteral("FANTASIA")},
                    {QStringLiteral("CNPJ"), 17, QStringLiteral("CNPJ/CPF")}};
    spec.registerCaption = QStringLiteral("F2 | Cadastrar ");
    return spec;
}

Tfrmxloc_fornecedor::Tfrmxloc_fornecedor(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, lookups::channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("frmxloc_fornecedor"));
}

} // namespace kd::partners
