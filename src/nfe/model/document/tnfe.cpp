/*
 * A new document starts with Brazil's name and code in both addresses, so only foreign parties
 * need them overwritten.
 */
#include "nfe/model/document/tnfe.h"

namespace kd::nfe::document {

namespace {

constexpr int codigoBrasil = 1058;

void putInBrazil(TEndereco &endereco)
{
    endereco.xPais = "BRASIL";
    endereco.cPais = codigoBrasil;
}

} // namespace

TNFe::TNFe()
{
    putInBrazil(Emit.EnderEmit);
    putInBrazil(Dest.EnderDest);
}

} // namespace kd::nfe::document
