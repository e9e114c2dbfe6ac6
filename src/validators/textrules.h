#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Small text helpers shared by the rules and the formatting routines. Texts are UTF-8;
// document numbers themselves are ASCII, so most helpers work on bytes.
namespace kd::validators::detail {

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether the eight bytes at text are all digits: a byte is one when its high half is 3
// and adding 6 to it leaves the high half 3 (no carry leaves a byte that passes the first
// test).
inline bool eightDigits(const char *text)
{
    constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t kThrees = 0x3030303030303030;
    constexpr std::uint64_t kSixes = 0x0606060606060606;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, 8);
    return (bytes & kHighHalves) == kThrees && ((bytes + kSixes) & kHighHalves) == kThrees;
}

inline bool isAllDigits(std::string_view text)
{
    if (text.size() < 8) {
        for (char c : text) {
            if (!isDigit(c))
                return false;
        }
        return true;
    }
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        if (!eightDigits(text.data() + at))
            return false;
    }
    // The last bytes, read with some already seen.
    return at == text.size() || eightDigits(text.data() + text.size() - 8);
}

std::string digitsOnly(std::string_view text);
std::string trim(std::string_view text);
std::string upperAscii(std::string_view text);

// Zeros on the left up to n characters; a longer text is cut to its first n.
std::string zeroFill(std::string_view text, std::size_t n);
// Zeros on the left up to n characters; a longer text is left as it is.
std::string zeroPad(std::string_view text, std::size_t n);

// The UTF-8 text split into its code points (an invalid byte counts as one code point).
std::u32string decodeUtf8(std::string_view text);

// The characters a validator drops from a document (its IgnorarChar), looked at once
// rather than for every character typed.
class IgnoredChars
{
public:
    constexpr explicit IgnoredChars(std::string_view chars)
        : m_text(chars)
    {
        for (char c : chars) {
            const auto b = static_cast<unsigned char>(c);
            m_ascii = m_ascii && b < 0x80;
            m_anyDigit = m_anyDigit || isDigit(c);
            if (b < 64)
                m_low |= std::uint64_t{1} << b;
            else if (b < 128)
                m_high |= std::uint64_t{1} << (b - 64);
        }
    }

    std::string_view text() const { return m_text; }
    // True when every character is ASCII: then bytes can be compared alone.
    bool ascii() const { return m_ascii; }
    bool anyDigit() const { return m_anyDigit; }
    // Whether the ASCII byte b is one of them; a byte beyond ASCII never is.
    bool hasByte(unsigned char b) const
    {
        if (b < 64)
            return m_low >> b & 1;
        return b < 128 && (m_high >> (b - 64) & 1);
    }

private:
    std::string_view m_text;
    bool m_ascii = true;
    bool m_anyDigit = false;
    std::uint64_t m_low = 0; // the ASCII ones, a bit each; two words stay in registers
    std::uint64_t m_high = 0;
};

// A document as the validator reads it: every code point of ignored dropped, ASCII letters
// upper-cased, blanks and control characters trimmed. Writes to out, which holds as many
// bytes as typed, and answers the cleaned length.
std::size_t cleanDocument(std::string_view typed, const IgnoredChars &ignored, char *out);

// The cleaned document on the stack, where the checks that must not allocate read it. Only
// a text typed longer than any document goes to the heap.
class CleanedText
{
public:
    // Zeros stand before the text (kZeros of them, fewer once zeroPad took some), so that a
    // check may read the kZeros bytes that end where the text ends, and zeroPad moves no
    // character.
    static constexpr std::size_t kZeros = 16;

    CleanedText(std::string_view typed, const IgnoredChars &ignored);
    // A text already cleaned, taken as it is.
    struct AlreadyCleaned
    {};
    CleanedText(std::string_view cleaned, AlreadyCleaned);
    CleanedText(const CleanedText &) = delete;
    CleanedText &operator=(const CleanedText &) = delete;

    std::string_view view() const { return {m_data, m_size}; }
    bool empty() const { return m_size == 0; }
    // Zeros on the left up to n characters (n at most kZeros); a longer text is left as it
    // is.
    void zeroPad(std::size_t n);

private:
    static constexpr std::size_t kCapacity = 40;

    // Where the text goes: on the stack, or for a text typed longer than any document on
    // the heap, after the zeros either way.
    char *place(std::size_t size);

    char m_small[kZeros + kCapacity];
    std::string m_large;
    char *m_data = m_small + kZeros;
    std::size_t m_size = 0;
};

} // namespace kd::validators::detail
