#pragma once

// The totals of a purchase note: the typed note total (from the paper invoice), the special
// items with ICMS, and the totals summed from the items. They change the document only.

#include "purchasing/note/purchasenote.h"

namespace kd::purchasing {

// The typed field just left that recomputes the typed note total.
enum class TypedField { Produtos, IcmsRetido, Other };

// CONF_TOTALNOTA = products + ST part (the withheld ICMS when positive, else the typed ST
// value) + freight + insurance + other expenses + special part + IPI, less the discount when
// "Desconto na Nota" is ticked; the special part is ITEM_ESPECIAL_TOTAL after the products
// total, CONF_ITEM_ESPECIAL after any other field. Leaving the withheld ICMS also sets its
// percentage of the typed ICMS.
void typedNoteTotal(ColumnRow &header, TypedField left);

// The six special items: a positive value with base 0 takes the value as base; a positive
// base and rate give ICMS = rate / 100 x base. Then their value and ICMS totals and
// TOTAL_NOTA (without discount); the display shows the new total and special ICMS.
void specialItems(PurchaseNote &note);

// The totals summed from the items, into the header's computed columns and the display.
// typedDiscount: the discount on screen (a discount typed but not yet stored counts 0).
void itemTotals(PurchaseNote &note, double typedDiscount);

// The display loaded from the stored totals when the form opens.
ComputedDisplay storedDisplay(const ColumnRow &header);

// The CFOP's first digit against the states: "1" within the company's state, "2" outside.
bool cfopFitsStates(const QString &cfop, const QString &supplierUf, const QString &companyUf);

} // namespace kd::purchasing
