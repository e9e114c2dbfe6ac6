#pragma once

// The card search ("CARTÃO | Localizar"): the rows of c000013 that are cards
// (CARTAO_CREDITO = 1), searched by name or number; an empty text lists none. The chosen
// card goes back in loc_retorno1 (NUMERO), loc_retorno2 (BANCO), loc_retorno3 and 4 (the
// debit and credit days) and loc_retorno5 and 6 (the debit and credit fees), as text.

#include "platform/ui/lookupwindow.h"

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cards {

class Tfrmxloc_cartao : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_cartao(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

// The register's own search: every row of c000013 by name or number; the chosen row's
// NUMERO goes back in loc_retorno1.
class Tfrmxloc_banco : public ui::SearchWindow
{
    Q_OBJECT

public:
    explicit Tfrmxloc_banco(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    static ui::SearchSpec searchSpec();
};

} // namespace kd::cards
