#pragma once

// The sale's auto-parts product search: the catalogue's auto-parts search (same fields,
// statement and keys) with the sale's caption, only products that are not inactive, the
// description pre-filled from what was typed in the item entry, and a double-click that
// takes the product as Enter does. Results as the catalogue's: codigo_produto_loc and
// loc_retorno1 for a chosen product, codigoProdutoAuto() for the one under the cursor.

#include "catalogue/product/tfrmloc_produto_auto.h"

namespace kd::sales {

class Tfrmloc_venda_produto_auto : public catalogue::Tfrmloc_produto_auto
{
    Q_OBJECT

public:
    Tfrmloc_venda_produto_auto(frame::Tfrmmodulo &modulo, const QString &produto = {},
                               QWidget *owner = nullptr);

    static QString caption();
};

} // namespace kd::sales
