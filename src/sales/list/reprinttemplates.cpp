/*
 * Decides which report templates a reprint uses and fills the header lines they show.
 * planReprintTemplates() selects and orders the receivables for the model, writes the values into
 * the caller's header and returns a plan with the receivables, the templates in order and any
 * document names. The order chosen for the receivables also decides how the instalment text reads
 * and which amount counts as the last one. Nothing is printed here.
 */
#include "sales/list/reprinttemplates.h"

#include "platform/text/dates.h"
#include "platform/text/extenso.h"
#include "platform/textprint/textdocument.h"
#include "registers/lookups/reportwindow.h"
#include "salesdocs/printing/textreceipts.h"

#include <algorithm>

namespace kd::sales {

using salesdocs::SalePrintContext;
using salesdocs::SaleReceivable;

namespace {

enum class Due { Earliest, Latest };

// Works on a copy, so the context keeps its own order. With openOnly, only receivables whose
// situacao() is 1 remain. The sort is stable: receivables due on the same day stay in the order
// they were read.
QList<SaleReceivable> receivablesOf(const SalePrintContext &v, bool openOnly, Due order)
{
    QList<SaleReceivable> out;
    for (const SaleReceivable &r : v.contasReceber) {
        if (!openOnly || r.situacao() == 1)
            out << r;
    }
    std::stable_sort(out.begin(), out.end(),
                     [order](const SaleReceivable &a, const SaleReceivable &b) {
                         return order == Due::Earliest ? a.vencimento() < b.vencimento()
                                                       : a.vencimento() > b.vencimento();
                     });
    return out;
}

// The texts are cut to these lengths before they go into the header.
constexpr int kLineWidth = 200;    // LINHA1..LINHA8
constexpr int kBigTextWidth = 300; // TEXTO_GRANDE

} // namespace

// Lists the same models as the switch in planReprintTemplates(). A model added to only one of them
// would either never be planned or give an empty plan.
bool isReprintTemplateModel(int model)
{
    return model == kModelRazao || model == kModelContrato || model == kModelPedidoCarne
           || model == kModelPedidoBarras || model == kModelLaser2 || model == kVisualizar;
}

// Each entry is put in front of the earlier ones, so the text runs opposite to the list: rows A,
// B, C give "C | B | A | ", with the separator left at the end. A list read latest first therefore
// reads earliest first. An entry with " | " takes 10 + 6 + 8 + 3 = 27 characters, so a cut at 200
// keeps seven whole ones and part of an eighth.
QString reprintInstalmentList(const SalePrintContext &v, const QList<SaleReceivable> &read,
                              const QString &separator)
{
    QString text;
    for (const SaleReceivable &r : read)
        text.prepend(
            textprint::leftAligned(r.vencimento().toString(QStringLiteral("dd/MM/yyyy")), 10)
            + QStringLiteral(" - R$ ")
            + textprint::rightAligned(salesdocs::money(v, r.valorOriginal()), 8) + separator);
    return text;
}

salesdocs::TemplatePlan planReprintTemplates(int model, const SalePrintContext &v,
                                             lookups::ReportHeader &h, const QString &condicao,
                                             const std::function<void(const QString &)> &avisar)
{
    salesdocs::TemplatePlan plan;
    const salesdocs::SaleRecord &s = v.venda;
    auto m = [&v](double value) { return salesdocs::money(v, value); };
    // Uses the date of the sale, not the day of the reprint.
    const QString place = text::placeAndDate(v.emitente.cidade, s.data);
    // Kept as a function so that the amount is spelled out, and avisar possibly called, only for
    // the models that show it.
    auto words = [&] { return text::extenso(s.total, avisar).toUpper(); };
    const QString itemCount = QString::number(v.itens.size());
    // VALOR_ATUAL of the row the query stands on once the list was read (the first without one).
    auto lastValue = [&](bool listRead) {
        if (plan.receivables.isEmpty())
            return m(0.0);
        return m((listRead ? plan.receivables.last() : plan.receivables.first()).valorAtual());
    };

    switch (model) {
    case kVisualizar:
    case kModelContrato:
        plan.receivables = receivablesOf(v, false, Due::Earliest);
        if (!plan.receivables.isEmpty() || model == kVisualizar) {
            h.setLine(1, place);
            h.setLine(2, words());
            h.setLine(3, QString::number(plan.receivables.size()));
            // "a primeira de R$": the first one still to pay; a paid one is worth 0,00 now.
            const QList<SaleReceivable> open = receivablesOf(v, true, Due::Earliest);
            h.setLine(4, m(open.isEmpty() ? 0.0 : open.first().valorAtual()));
        }
        if (model == kModelContrato)
            plan.documentNames.insert(QStringLiteral("rel\\f000074.fr3"),
                                      QStringLiteral("Contrato_") + s.codigo.trimmed());
        h.setLine(6, itemCount);
        // The choice rests on all receivables, paid ones included, since the list was read without
        // the open filter.
        if (plan.receivables.isEmpty())
            plan.templates << QStringLiteral("rel\\f000050.fr3");
        else
            plan.templates << QStringLiteral("rel\\f000074.fr3")
                           << QStringLiteral("rel\\f000153.fr3");
        break;

    case kModelRazao:
        // Latest first, because reprintInstalmentList() turns the order round and the text then
        // begins with the earliest; the cut to 200 drops the latest ones.
        plan.receivables = receivablesOf(v, false, Due::Latest);
        h.setLine(8, QString(""));
        if (plan.receivables.isEmpty()) {
            h.setLine(8, QStringLiteral("A VISTA"));
        } else {
            h.setLine(7, condicao);
            h.setLine(8, reprintInstalmentList(v, plan.receivables, QStringLiteral(" | "))
                             .left(kLineWidth));
        }
        h.setLine(1, m(s.meio_dinheiro));
        h.setLine(2, m(s.meio_chequeav));
        h.setLine(3, m(s.meio_chequeap));
        h.setLine(4, m(s.meio_cartaodeb));
        h.setLine(5, m(s.meio_cartaocred));
        plan.templates << QStringLiteral("rel\\f000110.fr3");
        break;

    case kModelPedidoCarne:
    case kModelPedidoBarras:
        // Only open receivables count here, so a sale whose instalments are all paid prints as "A
        // VISTA" and gets just the first template.
        plan.receivables = receivablesOf(v, true, Due::Earliest);
        h.setLine(8, QString(""));
        h.setLine(8, plan.receivables.isEmpty()
                         ? QStringLiteral("A VISTA")
                         : reprintInstalmentList(v, plan.receivables, QStringLiteral(" | "))
                               .left(kLineWidth));
        h.setLine(1, place);
        h.setLine(2, words());
        h.setLine(3, QString::number(plan.receivables.size()));
        // With the earliest first, the last row is the open receivable due latest, or 0 when there
        // is none.
        h.setLine(4, lastValue(true));
        h.setLine(6, itemCount);
        if (model == kModelPedidoCarne) {
            plan.templates << QStringLiteral("rel\\f000110.fr3");
            if (!plan.receivables.isEmpty())
                plan.templates << QStringLiteral("rel\\f000049.fr3");
        } else {
            plan.templates << QStringLiteral("rel\\f000154.fr3");
            if (!plan.receivables.isEmpty())
                plan.templates << QStringLiteral("rel\\f000153.fr3");
        }
        break;

    case kModelLaser2:
        // Read latest first, so the text starts with the earliest and lastValue() gives the amount
        // of the open receivable due first. Entries are 10 + 6 + 8 + 1 = 25 characters, so twelve
        // fit into 300.
        plan.receivables = receivablesOf(v, true, Due::Latest);
        h.setValue(
            QStringLiteral("TEXTO_GRANDE"),
            reprintInstalmentList(v, plan.receivables, QStringLiteral(" ")).left(kBigTextWidth));
        h.setLine(1, place);
        h.setLine(2, words());
        h.setLine(3, QString::number(plan.receivables.size()));
        h.setLine(4, lastValue(true));
        // 24 items give "1", 25 give "2".
        h.setLine(6, v.itens.size() < 25 ? QStringLiteral("1") : QStringLiteral("2"));
        plan.templates << QStringLiteral("rel\\f000155.fr3");
        break;

    // Another model returns an empty plan and leaves the header untouched.
    default:
        break;
    }
    return plan;
}

} // namespace kd::sales
