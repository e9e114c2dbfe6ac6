#pragma once

#include <cstddef>
#include <string_view>

namespace kd::validators::detail {

// The state registration mask of a state (upper case) for a number of n characters, whose
// first is a P or not; empty for a state without one (its number is shown as typed). The
// punctuated form the registers show, and the form the check reads in place.
constexpr std::string_view ieMask(std::string_view uf, std::size_t n, bool letterP)
{
    if (uf == "AC")
        return "**.***.***/***-**";
    if (uf == "AL" || uf == "AP" || uf == "ES" || uf == "MA" || uf == "PI")
        return "*********";
    if (uf == "AM" || uf == "GO" || uf == "MS" || uf == "SE")
        return "**.***.***-*";
    if (uf == "BA")
        return "*******-**";
    if (uf == "CE" || uf == "PB" || uf == "RR")
        return "********-*";
    if (uf == "DF")
        return "***********-**";
    if (uf == "MT")
        return "**********-*";
    if (uf == "MG")
        return "***.***.***/****";
    if (uf == "PA")
        return "**-******-*";
    if (uf == "PR")
        return "***.*****-**";
    if (uf == "PE")
        return n > 9 ? "**.*.***.*******-*" : "*******-**";
    if (uf == "RJ")
        return "**.***.**-*";
    if (uf == "RN")
        return n > 9 ? "**.*.***.***-*" : "**.***.***-*";
    if (uf == "RS")
        return "***/*******";
    if (uf == "RO")
        return n > 13 ? "*************-*" : "***.*****-*";
    if (uf == "SC")
        return "***.***.***";
    if (uf == "SP")
        return n >= 2 && letterP ? "*-********.*/***" : "***.***.***.***";
    if (uf == "TO")
        return n == 11 ? "**.**.******-*" : "**.***.***-*";
    return {};
}

} // namespace kd::validators::detail
