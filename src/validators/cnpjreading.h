#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

// A typed CNPJ read in one pass, its check digits taken as the digits come: no cleaned copy,
// no message. The validator and the registers' own check (TestaCnpj, on QString's UTF-16)
// read it with this one routine.
namespace kd::validators {

enum class LeituraCnpj {
    Valido,
    Zeros,        // fourteen zeros: their check digits fit, but no one has that number
    DigitoErrado, // fourteen digits whose check digits do not fit
    NaoCnpj,      // anything else but fourteen digits among "./-" (blanks too)
};

namespace detail {

// The places of the digits in a CNPJ typed bare and typed as 00.000.000/0000-00.
inline constexpr std::size_t kBarePlaces[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
inline constexpr std::size_t kMaskPlaces[14] = {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 16, 17};

// The fourteen digits at places of typed, each checked with no branch; false when one is none.
template<class Char>
constexpr bool digitsAt(std::basic_string_view<Char> typed, const std::size_t (&places)[14],
                        int (&d)[14])
{
    bool ok = true;
    for (std::size_t i = 0; i < 14; ++i) {
        const unsigned digit = static_cast<unsigned>(typed[places[i]]) - unsigned{'0'};
        ok &= digit <= 9;
        d[i] = static_cast<int>(digit);
    }
    return ok;
}

// lerCnpj, or (fitsOnly) whether it is Valido or Zeros, told without a branch on the check
// digits: the registers ask only that.
template<class Char, bool fitsOnly>
constexpr std::conditional_t<fitsOnly, bool, LeituraCnpj> readCnpj(
    std::basic_string_view<Char> typed)
{
    using Answer = std::conditional_t<fitsOnly, bool, LeituraCnpj>;
    constexpr Answer kNaoCnpj = fitsOnly ? Answer(false) : Answer(LeituraCnpj::NaoCnpj);
    int d[14];
    if (typed.size() == 14) {
        if (!detail::digitsAt(typed, detail::kBarePlaces, d))
            return kNaoCnpj;
    } else if (typed.size() == 18 && typed[2] == '.' && typed[6] == '.' && typed[10] == '/'
               && typed[15] == '-') {
        if (!detail::digitsAt(typed, detail::kMaskPlaces, d))
            return kNaoCnpj;
    } else {
        // Any other layout of "./-" among the digits, in one pass with no branch per
        // character: each is written at the place of the next digit, which only a digit
        // moves on. Fourteen digits and a mark between each two at most.
        constexpr std::size_t kLongest = 27;
        if (typed.size() > kLongest)
            return kNaoCnpj;
        int all[kLongest + 1];
        std::size_t count = 0;
        bool ok = true;
        for (const Char c : typed) {
            const auto unit = static_cast<unsigned>(c);
            const unsigned digit = unit - unsigned{'0'};
            const bool isDigit = digit <= 9;
            ok &= isDigit | (unit == '.') | (unit == '/') | (unit == '-');
            all[count] = static_cast<int>(digit);
            count += isDigit;
        }
        if (!ok || count != 14)
            return kNaoCnpj;
        for (std::size_t i = 0; i < 14; ++i)
            d[i] = all[i];
    }
    // Modulus 11 with the weights 5..2, 9..2 and then 6..2, 9..2; a remainder of 0 or 1
    // gives 0.
    const int head = d[0] * 5 + d[1] * 4 + d[2] * 3 + d[3] * 2 + d[4] * 9 + d[5] * 8 + d[6] * 7
                     + d[7] * 6 + d[8] * 5 + d[9] * 4 + d[10] * 3 + d[11] * 2;
    const int r1 = head % 11;
    const int first = r1 < 2 ? 0 : 11 - r1;
    // The second weights are the first plus one (9 + 1 wraps to 2 at the fifth digit).
    const int tail = head + d[0] + d[1] + d[2] + d[3] - 7 * d[4] + d[5] + d[6] + d[7] + d[8] + d[9]
                     + d[10] + d[11] + first * 2;
    const int r2 = tail % 11;
    const int second = r2 < 2 ? 0 : 11 - r2;
    if constexpr (fitsOnly) {
        return (first == d[12]) & (second == d[13]);
    } else {
        if (first != d[12] || second != d[13])
            return LeituraCnpj::DigitoErrado;
        return head == 0 ? LeituraCnpj::Zeros : LeituraCnpj::Valido;
    }
}

} // namespace detail

template<class Char>
constexpr LeituraCnpj lerCnpj(std::basic_string_view<Char> typed)
{
    return detail::readCnpj<Char, false>(typed);
}

// The registers' own rule: fourteen digits among "./-" whose check digits fit, fourteen
// zeros too (they fit).
template<class Char>
constexpr bool cnpjFits(std::basic_string_view<Char> typed)
{
    return detail::readCnpj<Char, true>(typed);
}

// The registers' rule on a text of UTF-16 units (a QString): "./-" passed over, no blank
// anywhere, fourteen zeros taken. A template, so that the validators need no Qt.
template<class Text>
bool TestaCnpj(const Text &xCNPJ)
{
    return cnpjFits(std::u16string_view(reinterpret_cast<const char16_t *>(xCNPJ.utf16()),
                                        static_cast<std::size_t>(xCNPJ.size())));
}

} // namespace kd::validators
