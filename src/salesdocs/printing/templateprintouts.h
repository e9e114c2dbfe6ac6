#pragma once

#include "salesdocs/printing/salecontext.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::lookups {
class ReportHeader;
} // namespace kd::lookups
namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::salesdocs {

// Dialog indexes of the layouts printed through templates.
inline constexpr int kLayoutRazao = 3;          // "04 - Formulário Contínuo - Razão"
inline constexpr int kLayoutContrato = 6;       // "07 - Contrato/Guia de Entrega/Carnê"
inline constexpr int kLayoutContratoCapa = 11;  // "12 - ...Carnê+Capa"
inline constexpr int kLayoutPedidoCarne = 13;   // "14 - Pedido + Carnê"
inline constexpr int kLayoutContratoCarne = 14; // "15 - Contrato/Carnê"
inline constexpr int kLayoutPedidoBarras = 15;  // "16 - Pedido + Carnê com código de barras"
inline constexpr int kLayoutPapelRazao = 9;     // "10 - Papel Razão - Laser / Tinta"
inline constexpr int kLayoutRazaoLaser = 16;    // "17 - Razão Laser - 2"

bool isTemplateLayout(int index);

// What a template layout does: the receivables it selects (in its order), the header row it
// fills and the templates it shows, one after another.
struct TemplatePlan
{
    QList<SaleReceivable> receivables;
    QStringList templates; // "rel\\f000048.fr3"
    // The name a saved PDF of a template is offered under, where not the template's own.
    QHash<QString, QString> documentNames;
};

// Fills the header row for the layout and answers the plan. `avisar` is told the amount in
// words' message (an amount out of its range). Pure apart from the header.
TemplatePlan planTemplateLayout(int index, const SalePrintContext &venda,
                                lookups::ReportHeader &header,
                                const std::function<void(const QString &)> &avisar = {});

// Shows the plan's templates, loaded from the "rel" folder under programFolder, each with
// the datasets fsvenda (this sale), fsvenda_produto, fscontasreceber, FSCLIENTE, fxemitente
// and fxrelatorio; `show` runs the preview of each prepared report. A template missing or
// broken is reported through kd::dialogs and the layout goes on with the next. Answers the
// templates shown.
QStringList runTemplateLayout(const TemplatePlan &plan, const SalePrintContext &venda,
                              lookups::ReportHeader &header, const QString &programFolder,
                              const std::function<void(report::Report &)> &show);

} // namespace kd::salesdocs
