#pragma once

#include <QString>

#include <functional>

// Amounts of money in Portuguese words for promissory notes, booklets, contracts and
// trade bills.
namespace kd::text {

// The message shown for an amount below zero, above 999 999,99 or not a number.
QString extensoForaDoIntervalo();

// Words of a group of three digit characters ("123"); empty for "000".
QString extenso_centena(const QString &grupo);

// The amount from 0 to 999 999,99 in words with "Real"/"Reais" and "Centavo"/"Centavos"
// ("Um Mil,  e Um Reais." for 1001, two blanks included); zero and amounts below half a
// cent give the empty text. Outside the range `avisar` is given the message (callers pass
// kd::dialogs; this library knows no windows) and the result is empty.
QString extenso(double valor, const std::function<void(const QString &)> &avisar = {});

} // namespace kd::text
