/*
 * Copies, compares and prints the version through Versao(), so an unset one counts as 2.00: a
 * fresh TInfNFe equals one set to 2.00.
 */
#include "nfe/model/document/identification.h"

namespace kd::nfe::document {

TInfNFe::TInfNFe(const TInfNFe &other)
    : ID(other.ID)
    , m_versao(other.Versao())
{
}

TInfNFe &TInfNFe::operator=(const TInfNFe &other)
{
    ID = other.ID;
    m_versao = other.Versao();
    return *this;
}

std::string TInfNFe::VersaoStr() const
{
    return "versao=\"" + Decimal4(Versao()).toString(2) + "\"";
}

bool TInfNFe::operator==(const TInfNFe &other) const
{
    return ID == other.ID && Versao() == other.Versao();
}

} // namespace kd::nfe::document
