#pragma once

// The price step of a purchased product: its price record (c000026, by column name) prepared
// from the item, the cost build-up and the sale price by division markup (profit and sale
// costs are percentages of the sale price). Pure: the record is a value; the item's
// attachment carries it to the note's save.

#include "purchasing/note/purchasenote.h"

#include <QString>
#include <QVariantMap>

namespace kd::purchasing::items {

struct PriceContext
{
    bool newRecord = true;
    bool pisCofins = false;      // the product's PISCOFINS is "S"
    bool optanteSimples = false; // the note's company under the simplified regime
    double filialPis = 0, filialCofins = 0;
};

namespace price {

inline QString markupRefusal()
{
    return QStringLiteral("Lucro e custos somam 100% ou mais! Verifique.");
}

double get(const QVariantMap &record, const char *column);
void put(QVariantMap &record, const char *column, double value);

// The record prepared from the item's figures (per product unit).
void prepare(QVariantMap &record, const PurchaseItem &item, const PriceContext &context);
// The cost at opening, as the record stands.
void opening(QVariantMap &record);
// The credit amounts from their percentages of the purchase price.
void creditsFromPercentages(QVariantMap &record);
// Cost, sale costs, sale price and the sale amounts. False (the record unchanged) when the
// profit and the sale costs leave nothing of the price.
bool compute(QVariantMap &record);

} // namespace price

} // namespace kd::purchasing::items
