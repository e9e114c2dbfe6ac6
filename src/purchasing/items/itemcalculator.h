#pragma once

// The figures of one purchase item, computed from what was typed in it and the note's typed
// totals: packing, amounts and shares, ICMS by CST, tax substitution, IPI, "other values"
// and the save's checks. Pure: no database, no widget; every function changes the item only.

#include "purchasing/note/purchasenote.h"

#include <QString>
#include <QStringList>

namespace kd::purchasing::items {

// The note's typed figures an item reads.
struct NoteFigures
{
    double frete = 0, seguro = 0, outras = 0, desconto = 0, totalProdutos = 0;
    double icmsCreditoPerc = 0, baseSub = 0, valorSub = 0, especialTotal = 0;
    // "Desconto na Nota": the discount is the note's, not taken from the items' totals.
    bool descontoNaNota = false;
    // "= Produtos + Frete + Outras": the ICMS base includes freight and other expenses.
    bool baseComFreteOutras = true;

    static NoteFigures of(const ColumnRow &header);
};

// What the packing rule reads of the product.
struct ProductFacts
{
    QString unidade, cst, classificacao;
    double qtdeEmbalagem = 0;
};

namespace calc {

// FRACAO from the product's packing; without packing also the unit, CST, NCM and quantity 1.
void applyPacking(PurchaseItem &item, const ProductFacts &product);

// A share of one of the note's figures by the item's amount; 0 while the note's products
// total is 0 (nothing to share by).
double share(double noteFigure, double amount, const NoteFigures &note);
void applyShares(PurchaseItem &item, const NoteFigures &note);

// Leaving the quantity, the unit price (false: the price is 0), the discount percent and
// the discount.
void quantityLeft(PurchaseItem &item, const NoteFigures &note);
bool unitPriceLeft(PurchaseItem &item, const NoteFigures &note);
void discountPercentLeft(PurchaseItem &item, double percent);
void discountLeft(PurchaseItem &item, const NoteFigures &note);

bool rateAccepted(double rate);
inline QString rateRefusal()
{
    return QStringLiteral("Aliquota fora da faixa!");
}

// ICMS by CST, then other values; false (the rate set to 0) when the rate is not one of
// the list.
bool icmsByCst(PurchaseItem &item, const NoteFigures &note);
void icmsBaseLeft(PurchaseItem &item);
void cstLeft(PurchaseItem &item);
// The ST figures: leaving the ST products total and the ST base.
void stProductsLeft(PurchaseItem &item, const NoteFigures &note);
void stBaseLeft(PurchaseItem &item, const NoteFigures &note);
// IPI: the kind chosen (0 none), leaving the rate / freight / insurance, leaving the base.
void ipiKindChosen(PurchaseItem &item, int kind);
void ipiRateLeft(PurchaseItem &item);
void ipiBaseLeft(PurchaseItem &item);
// "calcula valor de outras".
void otherValues(PurchaseItem &item);

// The save's required fields that are missing (by column): empty texts and zero numbers.
QStringList missingFields(const PurchaseItem &item);
// ICMS credit, PIS and COFINS of the item from the percentages of its product's price
// record.
void applyCredits(PurchaseItem &item, double icmsPerc, double pisPerc, double cofinsPerc);

// Product units of the item (QTDE x FRACAO; the quantity alone without a fraction).
double productUnits(const ColumnRow &item);

} // namespace calc

} // namespace kd::purchasing::items
