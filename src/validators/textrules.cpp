/*
 * Cleans typed document text and pads, trims or splits strings. CleanedText picks a buffer, puts
 * zeros in front and has cleanDocument write the kept characters behind them, so later padding
 * only moves the start pointer back. cleanDocument filters, upper-cases and trims in one pass,
 * bytewise when the ignored set is ASCII and by code point otherwise. The helpers that return
 * strings stand apart from that route.
 */
#include "validators/textrules.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace kd::validators::detail {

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
    // With n of 3, "7" becomes "007" and "12345" becomes "123"; zeroPad differs only in returning
    // "12345" whole.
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

// Reads the code point at i, which must be below text.size(), and returns the bytes used. That is
// at least 1 even for malformed input, so the loops that add it to i always advance.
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
    // The mask strips the length bits of the lead byte. For C3 A7, 0x7F >> 2 is 0x1F, which leaves
    // 3; shifting by 6 and adding 0x27 gives 0xE7.
    char32_t value = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        // Only the lead byte is used up, so the byte that broke the sequence is decoded by itself
        // on the next call.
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

namespace {

// True when the code point cp occurs in ignored.
bool isIgnored(char32_t cp, std::string_view ignored)
{
    for (std::size_t i = 0; i < ignored.size();) {
        char32_t other = 0;
        i += nextCodePoint(ignored, i, other);
        if (other == cp)
            return true;
    }
    return false;
}

bool isBlank(char c)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::size_t cleanDocument(std::string_view typed, const IgnoredChars &ignored, char *out)
{
    std::size_t size = 0; // bytes kept
    std::size_t end = 0;  // size up to the last byte that is not blank
    const auto keep = [&](char c) {
        if (size == 0 && isBlank(c))
            return;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out[size++] = c;
        // Inner blanks are written at once but enter the result only when something follows: " ab
        // c " leaves size at 5 and end at 4.
        if (!isBlank(c))
            end = size;
    };

    if (ignored.ascii()) {
        // No byte of a longer code point (nor a stray byte, which counts as the code point
        // of its value) can equal an ASCII one, so bytes are compared alone. Digits, most of
        // any document, are kept straight.
        // A run of eight digits is copied whole.
        const bool digitsKept = !ignored.anyDigit();
        for (std::size_t i = 0; i < typed.size();) {
            const std::size_t stop = std::min(i + 8, typed.size());
            if (digitsKept && stop - i == 8 && eightDigits(typed.data() + i)) {
                std::memcpy(out + size, typed.data() + i, 8);
                size += 8;
                end = size;
                i = stop;
                continue;
            }
            for (; i < stop; ++i) {
                const char c = typed[i];
                if (digitsKept && isDigit(c)) {
                    out[size++] = c;
                    end = size;
                } else if (!ignored.hasByte(static_cast<unsigned char>(c))) {
                    keep(c);
                }
            }
        }
        return end;
    }
    for (std::size_t i = 0; i < typed.size();) {
        char32_t cp = 0;
        const std::size_t len = nextCodePoint(typed, i, cp);
        // The comparison sees the character as typed, before keep upper-cases it, so an ignored x
        // does not drop X.
        if (!isIgnored(cp, ignored.text())) {
            for (std::size_t k = 0; k < len; ++k)
                keep(typed[i + k]);
        }
        i += len;
    }
    return end;
}

char *CleanedText::place(std::size_t size)
{
    char *zeros = m_small;
    // size is the length before cleaning, an upper bound for what gets written. Up to 40 bytes fit
    // m_small; 41 make m_large 57 bytes long.
    if (size > kCapacity) {
        m_large.resize(kZeros + size);
        zeros = m_large.data();
    }
    std::memset(zeros, '0', kZeros);
    return zeros + kZeros;
}

CleanedText::CleanedText(std::string_view typed, const IgnoredChars &ignored)
{
    m_data = place(typed.size());
    m_size = cleanDocument(typed, ignored, m_data);
}

CleanedText::CleanedText(std::string_view cleaned, AlreadyCleaned)
{
    m_data = place(cleaned.size());
    std::memcpy(m_data, cleaned.data(), cleaned.size());
    m_size = cleaned.size();
}

void CleanedText::zeroPad(std::size_t n)
{
    if (m_size >= n)
        return;
    [[maybe_unused]] const char *zeros = m_large.empty() ? m_small : m_large.data();
    assert(n - m_size <= static_cast<std::size_t>(m_data - zeros));
    // The zeros are already there: going from 9 to 11 characters moves the start back by 2 and
    // leaves 14 in front.
    m_data -= n - m_size;
    m_size = n;
}

} // namespace kd::validators::detail
