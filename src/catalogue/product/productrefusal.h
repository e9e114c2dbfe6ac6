#pragma once

#include "catalogue/product/productregister.h"

class QWidget;

namespace kd::catalogue {

// The register's rules asked by a product window before it saves: a refusal is shown and
// its box gets the focus. False when the save must not go on.
bool passesProductRules(const ProductRegister &rules, const ProductRegister::Draft &draft,
                        QWidget *barcodeBox, QWidget *codeBox = nullptr);

} // namespace kd::catalogue
