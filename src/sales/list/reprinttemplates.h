#pragma once

// The reprint models printed through report templates ("04", "07", "14", "16", "17" and
// "Visualizar"): each fills the report header row (kept in memory, per window) from the
// stored sale, selects the receivables it hands the templates and names the templates to
// show, one after the other.

#include "salesdocs/printing/templateprintouts.h"

#include <QString>

namespace kd::sales {

// Model indexes of the reprint window's list.
inline constexpr int kModelRazao = 3;         // "04 - Formulário Contínuo - Razão"
inline constexpr int kModelContrato = 6;      // "07 - Contrato | Guia de Entrega | Carnê"
inline constexpr int kModelPedidoCarne = 13;  // "14 - Pedido + Carnê"
inline constexpr int kModelPedidoBarras = 15; // "16 - Pedido + Carnê com código de barras"
inline constexpr int kModelLaser2 = 16;       // "17 - Papel Razão - Laser / Tinta 2 "
inline constexpr int kVisualizar = -1;        // the window's "Visualizar"

bool isReprintTemplateModel(int model);

// The instalment list of the templates: each receivable read puts "due date - R$ value" and
// the separator in front of the text built so far, the value cut to its first 8 characters.
QString reprintInstalmentList(const salesdocs::SalePrintContext &venda,
                              const QList<salesdocs::SaleReceivable> &read,
                              const QString &separator);

// Fills the header for the model and answers the plan. `condicao` is the payment condition
// last chosen (LINHA7 of "04"); `avisar` hears the amount-in-words' message.
salesdocs::TemplatePlan planReprintTemplates(
    int model, const salesdocs::SalePrintContext &venda, lookups::ReportHeader &header,
    const QString &condicao = {}, const std::function<void(const QString &)> &avisar = {});

} // namespace kd::sales
