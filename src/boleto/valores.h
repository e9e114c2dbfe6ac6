#pragma once

#include "platform/text/decimal4.h"

#include <QDate>
#include <QString>

#include <cstdint>

// The slips' rules for amounts and dates. Amounts are kd::text::Decimal4 (four decimals, as
// the bank records carry them); what goes into a file or a barcode is in cents, rounded half
// to even (ABNT NBR 5891) from the value's shortest decimal text, so 2.675 is 268 cents
// whatever the double underneath holds.
namespace kd::boleto {

using Valor = kd::text::Decimal4;

// units / divisor (divisor > 0), half to even.
std::int64_t dividirMeioPar(std::int64_t units, std::int64_t divisor);
// Cents of an amount, half to even.
std::int64_t centavos(Valor valor);
// A double (a percentage, a total kept as a double) times 10^casas, half to even, from its
// shortest decimal text.
std::int64_t arredondarMeioPar(double valor, int casas);
// The amount rounded to cents, half to even, from its shortest decimal text.
Valor valorEmCentavos(double valor);
// The double as its shortest decimal text read into four decimals.
Valor valorDeDouble(double valor);

// "R$ 1.234,50": pt-BR separators whatever the workstation's locale.
QString formatarReais(std::int64_t centavos);
// "0,5": the shortest decimal form with a comma.
QString decimalCurto(Valor valor);

// `formato` is "ddmmyy" or "ddmmyyyy"; a null date gives as many zeros as it has characters.
QString formatarData(const QDate &data, const QString &formato);
// "dd/mm/yyyy" of the slip texts.
QString dataBarra(const QDate &data);

// Working days are Monday to Friday; no holiday calendar.
QDate somarDiasUteis(const QDate &data, int dias);
// Working days after `de` up to and including `ate`; 0 when `ate` is not after `de`.
int diasUteisEntre(const QDate &de, const QDate &ate);
// Whole days between the two dates, without sign.
int diasEntre(const QDate &a, const QDate &b);

// The decimal digits of a text.
QString somenteDigitos(const QString &texto);
// A trimmed text of digits (an optional "+") that fits 32 bits, as its value; -1 otherwise.
std::int64_t inteiroPositivo(const QString &texto);
// Letters a to z upper-cased, everything else as it stands.
QString maiusculasAscii(const QString &texto);

} // namespace kd::boleto
