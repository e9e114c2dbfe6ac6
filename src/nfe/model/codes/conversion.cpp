/*
 * Small helpers that compare, upper-case and read code texts without regard to the locale; only
 * the ASCII letters change case, other bytes stay as they are.
 */
#include "nfe/model/codes/conversion.h"

#include <charconv>
#include <limits>

namespace kd::nfe::codes {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool sameText(std::string_view a, std::string_view b)
{
    // Equal length is checked first, so the loop can index both texts by a's size.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

std::string upperAscii(std::string_view text)
{
    std::string result(text);
    for (char &c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

// The whole text must be a number after leading blanks and one sign: " +12" gives 12, while "",
// "12 " and "12a" give the fallback.
int textToInt(std::string_view text, int fallback)
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    text.remove_prefix(start);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes a minus itself, so without this digit check "--5" would be read as 5.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return fallback;
    // The wider type holds 2147483648, so the lowest int can be read before its sign is applied.
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return fallback;
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(value);
}

} // namespace kd::nfe::codes
