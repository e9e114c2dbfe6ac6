/*
 * Keeps the amounts of a quote draft consistent while it is edited. Changes to items, discount or
 * increase end in retotal, which derives the total; sums are made in Money, so they are exact to
 * the cent where doubles would drift. Instalments are a separate step: instalmentsFrom proposes
 * them from a payment condition, enterInstalment spreads a typed value, and saveCheck compares
 * them with the total. Retotalling does not touch the instalments, so a later change of the total
 * can leave them apart until they are made again.
 */
#include "quotes/quotedraft.h"

#include "platform/text/money.h"
#include "receivables/instalmentplan.h"

#include <cmath>

namespace kd::quotes {

using text::Money;

void retotal(QuoteDraft &draft)
{
    draft.subtotal = text::roundToCents(draft.subtotal);
    draft.desconto = text::roundToCents(draft.desconto);
    draft.acrescimo = text::roundToCents(draft.acrescimo);
    draft.total
        = (Money(draft.subtotal) + Money(draft.acrescimo) - Money(draft.desconto)).toDouble();
}

void postItem(QuoteDraft &draft, QuoteItem item)
{
    // Rounded before it is added, so that removeItem later takes off exactly the amount that was
    // put on.
    item.total = text::roundToCents(item.total);
    draft.subtotal = (Money(draft.subtotal) + Money(item.total)).toDouble();
    draft.items << std::move(item);
    retotal(draft);
}

// Rebuilds the subtotal from the items instead of adjusting it, for when item totals were changed
// in place.
void recount(QuoteDraft &draft)
{
    Money sum;
    for (const QuoteItem &item : std::as_const(draft.items))
        sum += Money(item.total);
    draft.subtotal = sum.toDouble();
    retotal(draft);
}

std::optional<QString> removalRefusal(const QuoteItem &item)
{
    if (item.tipo == 21 || item.tipo == 11)
        return QStringLiteral("Este produto é integrante de uma troca de serial! É necessário o "
                              "cancelamento da venda para excluir esta troca!");
    if (item.tipo == 22 || item.tipo == 12)
        return QStringLiteral("Este produto é integrante de uma troca com numeração (Grade)! É "
                              "necessário o cancelamento da venda para excluir esta troca!");
    return std::nullopt;
}

void removeItem(QuoteDraft &draft, int index)
{
    // A bad index or a refused item leaves the draft as it was, with no message; a caller that
    // wants to tell the user why asks removalRefusal itself.
    if (index < 0 || index >= draft.items.size() || removalRefusal(draft.items.at(index)))
        return;
    // The item's total is needed here, so the subtraction comes before the removal.
    draft.subtotal = (Money(draft.subtotal) - Money(draft.items.at(index).total)).toDouble();
    draft.items.removeAt(index);
    retotal(draft);
    // Closes the gap in the numbering: with 002 removed from three items, the old 003 becomes 002.
    for (int i = 0; i < draft.items.size(); ++i)
        draft.items[i].item = itemNumber(i + 1);
}

void setDiscountPercent(QuoteDraft &draft, double percent)
{
    // Zero or a negative percentage keeps the present discount; setDiscountMoney can set it to
    // zero. On a subtotal of 200.00, 7.5 percent gives 15.00.
    if (percent > 0)
        draft.desconto = text::roundToCents(draft.subtotal * percent / 100.0);
    retotal(draft);
}

void setDiscountMoney(QuoteDraft &draft, double money)
{
    draft.desconto = money;
    retotal(draft);
}

void setIncreasePercent(QuoteDraft &draft, double percent)
{
    if (percent > 0)
        draft.acrescimo = text::roundToCents(draft.subtotal * percent / 100.0);
    retotal(draft);
}

void setIncreaseMoney(QuoteDraft &draft, double money)
{
    draft.acrescimo = money;
    retotal(draft);
}

QList<QuoteInstalment> instalmentsFrom(const receivables::Condition &condition,
                                       const QDate &quoteDate, double total)
{
    QList<double> weights;
    double whole = 0;
    for (const receivables::ConditionRow &row : condition.rows) {
        weights << row.percentual;
        // The amount to split follows the percentages, not the total: three rows of 33.33 on
        // 100.00 make 99.99.
        whole += total * row.percentual / 100.0;
    }
    QList<double> shares;
    try {
        for (Money m : Money::split(Money(whole), weights))
            shares << m.toDouble();
    } catch (const text::SplitRefused &) {
        // A total too small for a cent in every row: each row its own rounded share.
        shares.clear();
        for (double w : std::as_const(weights))
            shares << text::roundToCents(total * w / 100.0);
    }
    QList<QuoteInstalment> out;
    for (int i = 0; i < condition.rows.size(); ++i) {
        const receivables::ConditionRow &row = condition.rows.at(i);
        QuoteInstalment p;
        p.prestacao = i + 1;
        // The days count from the quote's date, not from the previous instalment.
        p.vencimento = quoteDate.addDays(row.dias);
        p.valor = shares.at(i);
        // Interest is added per row after the split: 100.00 at 2 percent becomes 102.00.
        if (row.juros > 0)
            p.valor = text::roundToCents(p.valor * (1 + row.juros / 100.0));
        p.tipo = row.tipo;
        out << p;
    }
    return out;
}

bool isPaymentForm(const QString &typed, const QStringList &forms)
{
    for (const QString &form : forms) {
        // A case-sensitive match on the beginning, so part of a form's name is enough, and an
        // empty text matches the first form of a list that has one.
        if (form.startsWith(typed))
            return true;
    }
    return false;
}

QString tooLargeText()
{
    return QStringLiteral("A soma das parcelas anteriores + a parcela atual\ré maior que o total "
                          "da venda, verifique.!\rPois irá gerar parcela com valor 0.00");
}

GridEnter enterInstalment(QuoteDraft &draft, int k, double value)
{
    // The spreading works on a copy of the values, and the draft receives only what is copied back
    // below.
    QList<receivables::PlanRow> rows;
    for (const QuoteInstalment &p : std::as_const(draft.instalments)) {
        receivables::PlanRow row;
        row.valor = p.valor;
        rows << row;
    }
    if (k < 0 || k >= rows.size())
        return GridEnter::NothingAfter;
    Money before;
    for (int i = 0; i < k; ++i)
        before += Money(rows.at(i).valor);
    // Reaching the total is already too much, since nothing would be left for later rows: with a
    // total of 100.00 and 50.00 before, typing 50.00 is refused. The typed value is kept in its
    // row, and the others stay unchanged.
    if (Money(draft.total) <= before + Money(value)) {
        draft.instalments[k].valor = text::roundToCents(value);
        return GridEnter::TooLarge;
    }
    const auto result = receivables::redistribute(rows, k, value, draft.total);
    draft.instalments[k].valor = rows.at(k).valor;
    if (result == receivables::Redistribution::TooLarge)
        return GridEnter::TooLarge;
    if (k == rows.size() - 1)
        return GridEnter::NothingAfter;
    // Only the rows after the typed one are rewritten; earlier instalments keep their values.
    for (int i = k + 1; i < rows.size(); ++i)
        draft.instalments[i].valor = rows.at(i).valor;
    return GridEnter::Spread;
}

std::optional<Refusal> saveCheck(const QuoteDraft &draft)
{
    const QString title = QStringLiteral("Atenção!");
    // The checks run in order and the first failure is the one returned: no instalments, then
    // instalments without a payment form, then a wrong sum.
    if (draft.instalments.isEmpty())
        return Refusal{dialogs::Icon::Warning, title,
                       QStringLiteral(" Defina as Condições de Pagamento!")};
    int empty = 0;
    Money sum;
    for (const QuoteInstalment &p : draft.instalments) {
        if (p.tipo.trimmed().isEmpty())
            ++empty;
        sum += Money(p.valor);
    }
    if (empty > 0)
        return Refusal{dialogs::Icon::Warning, title,
                       QStringLiteral("Existe ") + QString::number(empty)
                           + QStringLiteral(" Condições de Pagamento Inválida!")};
    // One cent of difference is tolerated: for a total of 100.00, instalments of 99.99 pass and
    // 99.98 are refused.
    const std::int64_t diff = std::llabs((Money(draft.total) - sum).cents());
    if (diff > 1)
        return Refusal{dialogs::Icon::Critical, QStringLiteral("Erro"),
                       QStringLiteral("Valor total das parcelas difere do total da Venda.!!")};
    return std::nullopt;
}

QStringList checkListItems(const QString &setting)
{
    QStringList parts = setting.split(QLatin1Char(';'));
    // Each item is ended by a semicolon, so the piece after the last one is dropped: "A;B;" gives
    // A and B. An empty setting splits into one empty piece and so gives an empty list.
    parts.removeLast();
    return parts;
}

QString itemNumber(int n)
{
    // Pads to three digits without cutting: 7 becomes 007, and 1000 stays 1000.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace kd::quotes
