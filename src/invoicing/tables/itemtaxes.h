#pragma once

// The tax rules of an invoice item, one place for every item editor. Amounts come back
// rounded to 2 decimals (PIS and COFINS to 3), quantities to 4.

#include <QString>

#include <optional>

namespace kd::invoicing {

struct ItemTaxInput
{
    bool simples = false;    // the branch's OPTANTE_SIMPLES is not "N"
    bool substitute = false; // the branch's SUBSTITUTO_TRIBUTARIO is "S"
    double total = 0;        // the item's total (subtotal less discount)
    double rate = 0;         // ICMS rate
    double reduction = 0;    // reduction of the base, in percent
    double mva = 0;          // added-value margin of the substitution
    QString cst;
    QString cfop;
    double pisRate = 0;
    double cofinsRate = 0;
};

struct ItemTaxResult
{
    double base = 0, value = 0, stBase = 0, stValue = 0, outras = 0;
    double pisBase = 0, pisValue = 0, cofinsBase = 0, cofinsValue = 0;
    bool pisCofinsSet = false; // PIS and COFINS were computed (else kept as they were)
};

class ItemTaxes
{
public:
    // "060", "010" and "070".
    static bool isSubstitution(const QString &cst);

    // The ICMS, substitution, other-costs and PIS/COFINS figures of an item. A reduction D
    // gives the base T x (100 - D) / 100; on a substitution CST of a substitute branch the
    // substitution base is T without a reduction and T x MVA / 100 x D / 100 with one.
    static ItemTaxResult compute(const ItemTaxInput &in);

    // PIS and COFINS of a product that bears them (its PISCOFINS "S") as its quantity, price
    // or total change: both bases the total, each value base x its rate / 100, whatever
    // the CST.
    static ItemTaxResult productPisCofins(const ItemTaxInput &in);

    // CST "060" with CFOP "5656" or "6656" is stored as "060rep".
    static QString storedCst(const QString &cst, const QString &cfop);

    struct Line
    {
        double subtotal = 0;
        double total = 0;
    };
    // quantity x unit price, less the discount.
    static Line line(double qtde, double unitario, double desconto);
    // The quantity that gives `total` at `unitario` ("Lançar pelo total?"); none at price 0.
    static std::optional<double> quantityForTotal(double total, double desconto, double unitario);
};

} // namespace kd::invoicing
