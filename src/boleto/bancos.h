#pragma once

#include "boleto/tipos.h"

#include <QList>
#include <QString>

#include <optional>

namespace kd::boleto {

// A bank the program prints slips and writes remittances for, by its clearing number.
struct BancoComLayout
{
    QString numero; // three digits: "001"
    QString nome;
    TFisTipoCobranca cobranca;
};

// The banks with a slip layout, by number.
const QList<BancoComLayout> &bancosComLayout();

// The typed bank number as three digits ("1" and "001" are "001"); empty when the text is
// not one to three digits.
QString numeroDoBanco(const QString &texto);

// The layout of a bank number (typed as numeroDoBanco reads it); nullopt for a bank
// without one.
std::optional<TFisTipoCobranca> cobrancaDoNumero(const QString &numero);

} // namespace kd::boleto
