/*
 * Turns a fuel code into its caption; the fallback 0 has no row, so non-numeric text comes back
 * unchanged.
 */
#include "nfe/model/document/items.h"

namespace kd::nfe::document {

std::string TveicProd::CombDescricao() const
{
    const std::string_view caption = codes::MapLookup(codes::textToInt(tpComb, 0),
                                                      CombDescricaoTable, std::string_view());
    return caption.empty() ? tpComb : std::string(caption);
}

} // namespace kd::nfe::document
