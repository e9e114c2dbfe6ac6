#include "validators/textrules.h"

namespace kd::validators::detail {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAllDigits(std::string_view text)
{
    for (char c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

std::string digitsOnly(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (isDigit(c))
            result.push_back(c);
    }
    return result;
}

std::string trim(std::string_view text)
{
    // Control characters count as blanks, as in the usual trimming of typed text.
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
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

std::string zeroFill(std::string_view text, std::size_t n)
{
    if (text.size() >= n)
        return std::string(text.substr(0, n));
    return std::string(n - text.size(), '0') + std::string(text);
}

std::string zeroPad(std::string_view text, std::size_t n)
{
    if (text.size() >= n)
        return std::string(text);
    return std::string(n - text.size(), '0') + std::string(text);
}

static std::size_t nextCodePoint(std::string_view text, std::size_t i, char32_t &cp)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    if (b0 >= 0xC0 && b0 < 0xE0)
        len = 2;
    else if (b0 >= 0xE0 && b0 < 0xF0)
        len = 3;
    else if (b0 >= 0xF0 && b0 < 0xF8)
        len = 4;
    if (len == 1 || i + len > text.size()) {
        cp = b0;
        return 1;
    }
    char32_t value = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            cp = b0;
            return 1;
        }
        value = (value << 6) | (b & 0x3F);
    }
    cp = value;
    return len;
}

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        i += nextCodePoint(text, i, cp);
        result.push_back(cp);
    }
    return result;
}

std::string removeCodePoints(std::string_view text, std::string_view ignored)
{
    if (ignored.empty())
        return std::string(text);
    const std::u32string drop = decodeUtf8(ignored);
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = nextCodePoint(text, i, cp);
        if (drop.find(cp) == std::u32string::npos)
            result.append(text.substr(i, len));
        i += len;
    }
    return result;
}

} // namespace kd::validators::detail
